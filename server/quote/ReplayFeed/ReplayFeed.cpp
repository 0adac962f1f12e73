/*
 * Plays loaded history bars from the oldest to the newest and tells the subscribers about each
 * step, while orders placed on those bars go through a simulated account. Prepare asks the feed
 * for history, and LoadBars fetches it in batches, either inside Prepare or from OnHisQuote when
 * the answer comes later. Start then lets RunReplay walk position_ down through bars_; Pause,
 * JumpTo, SetSpeed and Stop steer that thread through the flags in RunState and the wake_
 * condition. Prepare is refused while the state is running, so a running replay has to be paused,
 * stopped or finished first. Work done without the replay lock is checked against generation_
 * before its result is kept.
 */
#include "ReplayFeed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

namespace replayfeed {

using korvane::CltHisQuoteData;
using korvane::TReviewOrder;
using korvane::TReviewTrade;

// One replay thread's events: the run event (set while running), the wake
// event (ends the wait between two steps early) and the stop flag, all under
// the replay lock. Kept with its thread until the thread has ended.
struct ReplayFeed::RunState final : TRunnable {
  explicit RunState(ReplayFeed* owner) : owner(owner) {}
  void Run() override { owner->RunReplay(*this); }

  ReplayFeed* const owner;
  // Set once and not cleared again: a Start after a Stop makes a new RunState, so an old thread
  // cannot be revived by mistake.
  bool stop = false;
  bool running = false;
  // A flag, not just a notification, so a speed change that arrives while the thread is inside a
  // subscriber still ends the next wait.
  bool wake = false;
};

namespace {

// A thread that runs its target's body.
class TargetThread final : public TThread {
 public:
  explicit TargetThread(TRunnable* target) : TThread(target) {}
  void Run() override {}
};

}  // namespace

ReplayFeed::ReplayFeed(korvane::IVornApi* feed, LogSink log, ReplayTexts texts, std::uint32_t stopJoinMs)
    : feed_(feed), stopJoinMs_(stopJoinMs), texts_(std::move(texts)), log_(std::move(log)) {
  // The member initializer leaves zero here; Params reports 1 until a caller sets another value.
  params_.Multiplier = 1;
}

ReplayFeed::~ReplayFeed() { EndThreads(); }

// Both threads are moved out under the lock but joined after it is released, because RunReplay
// needs the same lock to see its stop flag and leave. The RunState objects stay in run_ and
// lingeringRun_, since the threads read them until they end. A second call finds no threads and
// does nothing, so the destructor may follow an explicit call.
void ReplayFeed::EndThreads() {
  std::unique_ptr<TThread> thread, lingering;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (run_) run_->stop = true, run_->running = true;
    if (lingeringRun_) lingeringRun_->stop = true;
    thread = std::move(thread_);
    lingering = std::move(lingering_);
  }
  wake_.notify_all();
  if (thread) thread->StopAndWait();
  if (lingering) lingering->StopAndWait();
}

void ReplayFeed::SetFeed(korvane::IVornApi* feed) { feed_.store(feed); }

void ReplayFeed::SetTexts(ReplayTexts texts) {
  std::lock_guard<std::mutex> lock(textMutex_);
  texts_ = std::move(texts);
}

void ReplayFeed::SetLog(LogSink log) {
  std::lock_guard<std::mutex> lock(textMutex_);
  log_ = std::move(log);
}

// The sink is copied and called with textMutex_ released, so a slow sink does not block SetTexts
// or SetLog. A call that already holds its copy can therefore still reach the old sink after
// SetLog has returned.
void ReplayFeed::Log(const std::u16string& text) {
  LogSink sink;
  {
    std::lock_guard<std::mutex> lock(textMutex_);
    sink = log_;
  }
  if (sink) sink(text);
}

// Types sent here: 0 bars loaded, 1 replay finished, 2 a bar, 3 an order, 4 the floating sum, 5 no
// history found. For types 2, 3 and 4 the data points to a local of the caller, so a subscriber
// must copy what it wants to keep. Delivery follows the set's pointer order, not the order of
// registration.
void ReplayFeed::Emit(std::int32_t type, const void* data) {
  std::vector<korvane::IReviewSpi*> spis;
  {
    std::lock_guard<std::mutex> lock(spiMutex_);
    spis.assign(spis_.begin(), spis_.end());
  }
  for (korvane::IReviewSpi* spi : spis) {
    // A throwing subscriber is logged and passed over; otherwise the rest would miss the event,
    // and an exception on the replay thread would leave RunReplay.
    try {
      spi->OnReviewEvent(type, data);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "ReplayFeed: a review event %d failed: %s\n", type, e.what());
    } catch (...) {
      std::fprintf(stderr, "ReplayFeed: a review event %d failed\n", type);
    }
  }
}

// ---- subscribers ----------------------------------------------------------------

std::int32_t ReplayFeed::RegisterSpi(korvane::IReviewSpi* spi) {
  if (spi == nullptr) return 0;
  std::lock_guard<std::mutex> lock(spiMutex_);
  // A set, so registering the same subscriber twice still gives one delivery per event; both calls
  // return 1.
  spis_.insert(spi);
  return 1;
}

// Returns 1 for an unknown subscriber too. An Emit that copied the list earlier may still call
// this one after the function returns.
std::int32_t ReplayFeed::UnregisterSpi(korvane::IReviewSpi* spi) {
  if (spi == nullptr) return 0;
  std::lock_guard<std::mutex> lock(spiMutex_);
  spis_.erase(spi);
  return 1;
}

// ---- the replay thread ------------------------------------------------------------

std::int32_t ReplayFeed::Start() {
  // Declared outside the locked block so that the finished thread is destroyed after mutex_ is
  // released.
  std::unique_ptr<TThread> ended;
  bool failed = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lingering_) {
      // A thread that outlived its Stop still runs: no second one beside it.
      if (!lingering_->IsFinished()) return 0;
      ended = std::move(lingering_);
      lingeringRun_.reset();  // the thread no longer reads it
    }
    if (!thread_) {
      auto run = std::make_shared<RunState>(this);
      auto thread = std::make_unique<TargetThread>(run.get());
      try {
        // The new thread blocks on mutex_ at the top of RunReplay until this block ends, so it
        // first looks at its flags after running has been set. If the start throws, run_ and
        // thread_ stay empty and the state is unchanged.
        thread->Start();
        run_ = std::move(run);
        thread_ = std::move(thread);
      } catch (...) {
        failed = true;
      }
    }
    if (!failed) {
      // Only a finished replay begins again from the oldest bar, with its orders and account
      // cleared. After a pause or a jump it goes on from position_.
      if (state_ == kFinished) RewindLocked();
      state_ = kRunning;
      run_->running = true;
    }
  }
  ended.reset();  // already ended: the join returns at once
  if (failed) {
    std::u16string text;
    {
      std::lock_guard<std::mutex> lock(textMutex_);
      text = texts_.threadFailed;
    }
    Log(text);
    return 0;
  }
  wake_.notify_all();
  return 1;
}

// The outer loop waits to be started, the inner one plays bars. bars_ is newest first, so
// position_ counts down: with 3 bars it goes 2, 1, 0 and then -1, which ends the inner loop. The
// thread then reports the end and waits for the next Start or Rewind, so one thread serves several
// runs. With no bars loaded the inner loop is skipped and the end is reported at once.
void ReplayFeed::RunReplay(RunState& run) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!run.stop) {
    wake_.wait(lock, [&] { return run.stop || run.running; });
    if (run.stop) break;
    while (position_ >= 0 && position_ < static_cast<std::int32_t>(bars_.size())) {
      wake_.wait(lock, [&] { return run.stop || run.running; });  // a pause holds here
      if (run.stop) return;
      // Checked again because the wait above releases the lock, and a Prepare during a pause may
      // have emptied bars_.
      if (position_ < 0 || position_ >= static_cast<std::int32_t>(bars_.size())) break;
      const std::int32_t taken = position_;
      const std::uint64_t generation = generation_;
      // A copy, because bars_ can be replaced while the subscribers are being called without the
      // lock.
      const CltHisQuoteData bar = bars_[static_cast<std::size_t>(taken)];
      lock.unlock();
      double sum = account_.UpdateFloating(bar.Close);
      Emit(2, &bar);
      lock.lock();
      // After a Stop or a new Prepare this sum belongs to bars that are gone, so it is not stored,
      // though the event below still goes out.
      if (generation_ == generation) floating_ = sum;
      lock.unlock();
      Emit(4, &sum);
      lock.lock();
      // A jump, Prepare or Stop meanwhile has set the position itself.
      if (generation_ == generation && position_ == taken) position_ = taken - 1;
      const std::int32_t stepMs = params_.StepMs;  // packed: read by value
      // SetSpeed refuses values below 1, but SetParams copies its block as it comes; a negative
      // step counts as 0, which means no wait between bars.
      const auto step = std::chrono::milliseconds(std::max(stepMs, 0));
      wake_.wait_for(lock, step, [&] { return run.stop || run.wake; });
      // Cleared after the wait, so one speed change shortens one step only.
      run.wake = false;
    }
    if (run.stop) break;
    if (!run.running) continue;  // paused or jumped while leaving the loop
    state_ = kFinished;
    run.running = false;
    lock.unlock();
    Emit(1, nullptr);
    lock.lock();
  }
}

// The bar being played is not cut short: its events may still go out after this returns, and the
// thread holds before the next one. A second Pause returns 0.
std::int32_t ReplayFeed::Pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ == kPaused) return 0;
  state_ = kPaused;
  // No notification is needed, since no wait ends on running becoming false.
  if (run_) run_->running = false;
  return 1;
}

// Called with mutex_ held, which keeps the lock order. The three containers are cleared together
// because orders_ and orderFills_ are matched by index.
void ReplayFeed::ClearTradesLocked() {
  std::lock_guard<std::mutex> trades(tradeMutex_);
  trades_.clear();
  orders_.clear();
  orderFills_.clear();
}

// Needs mutex_ held. The oldest bar is the last element, so 10 bars give position 9, and no bars
// give -1, which RunReplay takes as nothing to play. Parameters and bars are kept.
void ReplayFeed::RewindLocked() {
  position_ = static_cast<std::int32_t>(bars_.size()) - 1;
  ClearTradesLocked();
  floating_ = 0;
  account_.Reset();
}

std::int32_t ReplayFeed::Rewind() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    RewindLocked();
    state_ = kRunning;
    if (run_) run_->running = true;
  }
  wake_.notify_all();
  return 1;
}

std::int32_t ReplayFeed::Stop() {
  std::unique_ptr<TThread> thread;
  std::shared_ptr<RunState> run;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Setting stop alone would satisfy each wait in RunReplay; the flags are set under the lock so
    // that the thread cannot miss them between its check and its wait.
    if (run_) run_->stop = true, run_->running = true;
    thread = std::move(thread_);
    run = std::move(run_);
  }
  wake_.notify_all();
  if (!thread) return 1;
  // Joined with no lock of ours held: the thread may be inside a subscriber
  // that is waiting for one of them.
  const bool ended = thread->StopAndJoin(stopJoinMs_);
  std::string contract;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ended) {
      // Its events and object stay until it ends; Start refuses meanwhile.
      lingering_ = std::move(thread);
      lingeringRun_ = std::move(run);
    }
    state_ = kStopped;
    bars_.clear();
    position_ = -1;
    floating_ = 0;
    // Makes a LoadBars or a Prepare still in progress drop its result instead of filling bars_
    // again after the stop.
    ++generation_;
    pendingIds_.clear();
    earlyIds_.clear();
    provisional_ = false;
    // Copied under the lock because the feed is called below without it, when a new Prepare may
    // already be overwriting request_.
    contract.assign(request_.Contract, strnlen(request_.Contract, sizeof request_.Contract));
  }
  thread.reset();
  if (!ended) {
    std::u16string text;
    {
      std::lock_guard<std::mutex> lock(textMutex_);
      text = texts_.stopTimedOut;
    }
    Log(text);
  }
  account_.Reset();
  if (korvane::IVornApi* feed = Feed()) feed->UnsubscribeHisQuote(contract.c_str(), this);
  return 1;
}

// A kept thread that has since ended gives false, although its object stays until the next Start
// or EndThreads collects it.
bool ReplayFeed::HasLingeringThread() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lingering_ != nullptr && !lingering_->IsFinished();
}

// ---- moving and parameters ----------------------------------------------------------

std::int32_t ReplayFeed::JumpTo(std::int32_t position) {
  bool finished = false, send = false;
  double sum = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto count = static_cast<std::int32_t>(bars_.size());
    if (position < 0 || position > count) return 0;  // no such place: nothing moves
    state_ = kPaused;
    if (run_) run_->running = false;
    if (position > position_) {
      // Back in time: what was placed on the bars after the new point goes,
      // and the account is rebuilt from the rest.
      const std::int32_t last = count - position - 1;
      // Orders count bars from the oldest, the reverse of position. With 10 bars and a jump to 6,
      // last is 3: orders on bars 0 to 3 stay, those on 4 to 9 go. After a completed run position_
      // is -1, so a jump to 0 also comes here, but last is then 9 and nothing is dropped.
      std::lock_guard<std::mutex> trades(tradeMutex_);
      std::vector<Order> orders;
      std::vector<Fill> fills;
      for (std::size_t i = 0; i < orders_.size(); ++i) {
        // Both vectors are filtered by the same test so that index i still names the same order in
        // each.
        if (orders_[i].record.Bar > last) continue;
        orders.push_back(orders_[i]);
        fills.push_back(orderFills_[i]);
      }
      orders_ = std::move(orders);
      orderFills_ = std::move(fills);
      trades_.erase(trades_.upper_bound(last), trades_.end());
      account_.Reset();
      // The fills are applied in the order they were placed, onto an account that was just reset;
      // without the reset the kept ones would count twice.
      for (const Fill& fill : orderFills_) account_.Apply(fill);
    }
    position_ = position;
    if (position == 0) {
      state_ = kFinished;
      finished = true;
    } else if (position == count) {
      // Before the first bar there is nothing to point at, so position_ takes the oldest bar: with
      // 10 bars a jump to 10 is stored as 9, and the next Start plays from there.
      state_ = kReady;
      position_ = count - 1;
    }
    if (count > 0) {
      // The clamp is for position == count, which is one past the last element.
      const auto& bar = bars_[static_cast<std::size_t>(std::min(position, count - 1))];
      sum = account_.UpdateFloating(bar.Close);
      floating_ = sum;
      send = true;
    }
  }
  // Sent after both locks are released, so a subscriber may call back into this object.
  if (finished) Emit(1, nullptr);
  if (send) Emit(4, &sum);
  return 0;
}

std::int32_t ReplayFeed::SetSpeed(std::int32_t ms) {
  if (ms <= 0) return 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    params_.StepMs = ms;
    if (state_ != kRunning || !run_) return 1;
    // Ends the wait now in progress, so a change from a long step to a short one is felt at once
    // and not after the old step has run out.
    run_->wake = true;
  }
  wake_.notify_all();
  return 1;
}

std::int32_t ReplayFeed::SetCommission(char type, double rate) {
  // Written as a negation so that NaN is refused along with negative rates; zero is accepted.
  // SetMultiplier tests its value the same way.
  if (!(rate >= 0)) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  params_.CommissionType = static_cast<std::uint8_t>(type);
  params_.CommissionRate = rate;
  return 1;
}

std::int32_t ReplayFeed::SetMultiplier(double multiplier) {
  if (!(multiplier >= 0)) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  params_.Multiplier = multiplier;
  return 1;
}

// The caller's block must hold at least sizeof(TReviewParams) bytes. It is copied with memcpy
// because a char pointer promises no alignment, and it replaces all the parameters at once.
std::int32_t ReplayFeed::SetParams(const char* block21) {
  if (block21 == nullptr) return 0;
  korvane::TReviewParams params;
  std::memcpy(&params, block21, sizeof params);
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    params_ = params;
    if (state_ == kRunning && run_) run_->wake = wake = true;
    account_.SetParams(params.CommissionType, params.CommissionRate, params.Multiplier);
  }
  if (wake) wake_.notify_all();
  return 1;
}

korvane::TReviewParams ReplayFeed::Params() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return params_;
}

char ReplayFeed::State() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

std::int32_t ReplayFeed::Position() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return position_;
}

// ---- simulated orders ------------------------------------------------------------

std::int32_t ReplayFeed::SimOrder(double price, std::uint64_t quantity, std::int32_t reference, std::int32_t bar,
                                  std::uint32_t orderType) {
  TReviewOrder record{};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto count = static_cast<std::int32_t>(bars_.size());
    if (bar < 0 || bar >= count) return kBadOrder;
    // bar counts from the oldest while bars_ starts with the newest: with 10 bars, bar 2 is
    // element 7. The check above keeps the index in range and refuses all orders when no bars are
    // loaded.
    const CltHisQuoteData& source = bars_[static_cast<std::size_t>(count - bar - 1)];
    const auto barValue = static_cast<std::int32_t>(source.TradeDate);
    Fill fill;
    const int result = account_.Place(price, quantity, static_cast<OrderType>(orderType), bar, source.DateTimeStamp,
                                      barValue, &fill);
    // A refused order leaves no trade point and no record, and sends no event; the caller gets the
    // account's own code.
    if (result != kPlaced) return result;
    std::lock_guard<std::mutex> trades(tradeMutex_);
    // One trade point per bar: a second order on the same bar replaces the first here, while
    // orders_ keeps both. GetTradeCount can therefore be lower than GetOrderCount.
    trades_[bar] = TReviewTrade{bar, reference, fill.Direction, fill.Offset, fill.Price, fill.Quantity};
    record = TReviewOrder{fill.Id,   fill.Direction,     fill.Offset,        fill.Price, fill.BarTime,
                          barValue,  bar,                fill.Gross,         account_.LongQty(),
                          account_.ShortQty()};
    Fill input;  // what the account is rebuilt from after a jump back
    input.Id = fill.Id;
    input.Direction = fill.Direction;
    input.Offset = fill.Offset;
    input.Price = fill.Price;
    input.Quantity = fill.Quantity;
    input.BarTime = fill.BarTime;
    input.BarValue = fill.BarValue;
    input.Bar = fill.Bar;
    orders_.push_back(Order{record, fill.Quantity});
    // Pushed together with orders_ under the trade lock; JumpTo relies on the two having the same
    // length and order.
    orderFills_.push_back(std::move(input));
  }
  Emit(3, &record);
  return kPlaced;
}

// ---- history ----------------------------------------------------------------------

std::int32_t ReplayFeed::Prepare(const char* request118) {
  if (request118 == nullptr) return 0;
  korvane::TReviewRequest request;
  std::memcpy(&request, request118, sizeof request);
  // Forces an end on the contract text, which is printed with %s and passed to the feed as a C
  // string.
  request.Contract[sizeof request.Contract - 1] = '\0';
  std::uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == kRunning) return 0;
    request_ = request;
    char key[160];
    std::snprintf(key, sizeof key, "%s^%c^%d", request.Contract, request.Kind, request.Slice);
    historyKey_ = key;
    bars_.clear();
    position_ = -1;
    floating_ = 0;
    ClearTradesLocked();
    account_.Reset();
    // Raised in the same locked block that clears the bars and ids, so an id found in pendingIds_
    // belongs to the current generation.
    generation = ++generation_;
    pendingIds_.clear();
    earlyIds_.clear();
    // The provisional entry: an answer that comes before the call below has
    // returned its id is kept in earlyIds_ and matched afterwards.
    provisional_ = true;
  }
  korvane::IVornApi* feed = Feed();
  std::int32_t id = 0;
  const std::int32_t answer =
      feed == nullptr ? 0 : feed->SubscribeHisQuoteFrom(request.Contract, request.Kind, request.Start, &id, this, 0);
  bool loadNow = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation_ != generation) return answer == 0 ? 0 : id;  // a newer Prepare or a Stop took over
    provisional_ = false;
    if (answer == 2) {
      loadNow = true;
    } else if (answer != 0 && id != 0) {
      // The answer overtook the return of the subscribe call: OnHisQuote could not match the id
      // and only noted it, so the load is done here. Without this the request would wait for an
      // answer that has already come.
      if (earlyIds_.count(id) != 0) {
        loadNow = true;
      } else {
        pendingIds_.insert(id);
      }
    }
    earlyIds_.clear();
  }
  if (answer == 0) {
    std::u16string text;
    {
      std::lock_guard<std::mutex> lock(textMutex_);
      text = texts_.prepareFailed;
    }
    Log(text);
    return 0;
  }
  if (loadNow) LoadBars(generation);
  return id;
}

void ReplayFeed::OnHisQuote(const char*, char, std::int32_t requestId) {
  std::uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erasing the id while matching it means a repeated answer for the same request does not load
    // again.
    if (pendingIds_.erase(requestId) == 0) {
      if (provisional_) earlyIds_.insert(requestId);
      return;
    }
    generation = generation_;
  }
  LoadBars(generation);
}

// Fetches from newest to oldest, passing the stamp of the oldest bar held so far as the next upper
// bound. The generation is checked at the start and again before the result is installed, because
// a Stop or Prepare can come during the fetch.
void ReplayFeed::LoadBars(std::uint64_t generation) {
  korvane::TReviewRequest request;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation_ != generation) return;
    request = request_;
  }
  korvane::IVornApi* feed = Feed();
  if (feed == nullptr) return;
  std::vector<CltHisQuoteData> loaded;  // newest first
  std::vector<CltHisQuoteData> buffer(kLoadBatch);
  for (;;) {
    std::fill(buffer.begin(), buffer.end(), CltHisQuoteData{});
    const std::uint64_t from = loaded.empty() ? 0 : loaded.back().DateTimeStamp;
    const std::int32_t answered = feed->GetHisQuoteFrom(request.Contract, request.Kind, request.Start, from,
                                                        request.Slice, 1, buffer.data(), kLoadBatch, 1);
    // A negative answer counts as no bars, and a larger one cannot run past the buffer.
    const std::int32_t n = std::clamp(answered, 0, kLoadBatch);
    if (loaded.empty() && n == 0) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (generation_ != generation) return;
        bars_.clear();
        position_ = 0;
      }
      Emit(5, nullptr);
      return;
    }
    // The upper bound includes its own stamp: the bars already held at that
    // stamp come again at the top of the batch, and later bars should not
    // come at all.
    std::int32_t skip = 0;
    // Several bars can share one stamp, so the repeats are counted and not just skipped by stamp.
    // If the last two bars held are both at 900 and the batch brings 900, 900, 900, 800, held is 2
    // and skip ends at 2: the third 900 and the 800 are added.
    if (!loaded.empty()) {
      std::size_t held = 0;
      for (auto it = loaded.rbegin(); it != loaded.rend() && it->DateTimeStamp == from; ++it) ++held;
      while (skip < n && buffer[static_cast<std::size_t>(skip)].DateTimeStamp > from) ++skip;
      for (std::size_t again = 0;
           skip < n && again < held && buffer[static_cast<std::size_t>(skip)].DateTimeStamp == from; ++again)
        ++skip;
    }
    loaded.insert(loaded.end(), buffer.begin() + skip, buffer.begin() + n);
    // The skip == n test is what ends the loop when a full batch repeats only known bars; the next
    // request would have the same bound again.
    if (n < kLoadBatch || skip == n) break;  // the last batch, or one that brought nothing new
  }
  const auto count = static_cast<std::int32_t>(loaded.size());
  // Numbers the bars from the oldest: three bars get 2, 1, 0. This is the same count that SimOrder
  // takes as bar.
  for (std::int32_t i = 0; i < count; ++i) loaded[static_cast<std::size_t>(i)].Index = std::uint32_t(count - 1 - i);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation_ != generation) return;
    bars_ = std::move(loaded);
    position_ = count - 1;
  }
  Emit(0, nullptr);
}

// ---- reads ------------------------------------------------------------------------

std::int32_t ReplayFeed::GetBarCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::int32_t>(bars_.size());
}

// from is an index from the newest bar. With 10 bars, from 8 and count 5, two records are copied.
// out must have room for count records.
std::int32_t ReplayFeed::GetBars(std::int32_t from, void* out, std::int32_t count) {
  if (out == nullptr || from < 0 || count <= 0) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  const auto size = static_cast<std::int32_t>(bars_.size());
  if (from >= size) return 0;
  // size - from cannot overflow, since from was checked to lie between 0 and size - 1.
  const std::int32_t n = std::min(count, size - from);
  std::memcpy(out, bars_.data() + from, static_cast<std::size_t>(n) * sizeof(CltHisQuoteData));
  return n;
}

std::int32_t ReplayFeed::GetTradeCount() {
  std::lock_guard<std::mutex> lock(tradeMutex_);
  return static_cast<std::int32_t>(trades_.size());
}

std::int32_t ReplayFeed::GetTrades(std::int32_t from, void* out, std::int32_t count) {
  if (out == nullptr || count <= 0) return 0;
  // 64 bits wide because from is not range-checked, and a large negative value would overflow a
  // 32-bit subtraction.
  std::int64_t last = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    last = static_cast<std::int64_t>(bars_.size()) - from;
  }
  std::lock_guard<std::mutex> lock(tradeMutex_);
  std::int32_t n = 0;
  auto* records = static_cast<unsigned char*>(out);
  // The map is sorted by bar, so the first point beyond last ends the copy.
  for (const auto& [bar, trade] : trades_) {
    if (bar > last || n >= count) break;
    std::memcpy(records + static_cast<std::size_t>(n) * sizeof(TReviewTrade), &trade, sizeof trade);
    ++n;
  }
  return n;
}

std::int32_t ReplayFeed::GetOrderCount() {
  std::lock_guard<std::mutex> lock(tradeMutex_);
  return static_cast<std::int32_t>(orders_.size());
}

// Copies from the first order placed onwards, so a short buffer gets the oldest ones. Only the
// record part of each entry goes out.
std::int32_t ReplayFeed::GetOrders(void* out, std::int32_t count) {
  if (out == nullptr || count <= 0) return 0;
  std::lock_guard<std::mutex> lock(tradeMutex_);
  const std::int32_t n = std::min(count, static_cast<std::int32_t>(orders_.size()));
  auto* records = static_cast<unsigned char*>(out);
  for (std::int32_t i = 0; i < n; ++i)
    std::memcpy(records + static_cast<std::size_t>(i) * sizeof(TReviewOrder), &orders_[static_cast<std::size_t>(i)].record,
                sizeof(TReviewOrder));
  return n;
}

// Takes neither the replay nor the trade lock; out144 must have room for a whole TReviewStat.
std::int32_t ReplayFeed::GetStat(void* out144) {
  if (out144 == nullptr) return 0;
  const korvane::TReviewStat stat = account_.Stat();
  std::memcpy(out144, &stat, sizeof stat);
  return 1;
}

}  // namespace replayfeed
