/*
 * Answers each API call from scripted data under mutex_ and appends most calls to calls_ as text,
 * so a test can script, act and then read back what was asked. Events take a separate path: Fire
 * and the storm thread both go through Emit, which calls subscribers with no lock held. The
 * storm's running flag has its own stormMutex_, which lets Stop wait for the thread while other
 * calls go on. Prepare and SetParams also keep the last block they were given, for LastRequest and
 * LastParams.
 */
#include "FakeReplayFeed.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

namespace korvane::testing {

FakeReplayFeed::~FakeReplayFeed() {
  stormStop_ = true;
  if (storm_.joinable()) storm_.join();  // a test that stalled it already failed
}

void FakeReplayFeed::Record(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(line);
}

// Subscribers are called from a copy of the set, after mutex_ is released. The mutex is not
// recursive, so a subscriber that calls GetBars from its callback would otherwise deadlock.
// Registrations changed during a round count from the next event.
void FakeReplayFeed::Emit(std::int32_t type, const void* data) {
  std::vector<IReviewSpi*> spis;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    spis.assign(spis_.begin(), spis_.end());
  }
  for (IReviewSpi* spi : spis) spi->OnReviewEvent(type, data);
}

// A null pointer is recorded but refused with 0. Since spis_ is a set, registering the same
// pointer twice still delivers each event once.
std::int32_t FakeReplayFeed::RegisterSpi(IReviewSpi* spi) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back("RegisterSpi");
  if (spi == nullptr) return 0;
  spis_.insert(spi);
  return 1;
}

std::int32_t FakeReplayFeed::UnregisterSpi(IReviewSpi* spi) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back("UnregisterSpi");
  spis_.erase(spi);
  return 1;
}

std::int32_t FakeReplayFeed::Start() {
  Record("Start");
  // Record has already released mutex_ here; holding it across that call would lock it twice on
  // one thread.
  std::lock_guard<std::mutex> lock(mutex_);
  return startResult_;
}

std::int32_t FakeReplayFeed::Pause() {
  Record("Pause");
  return 1;
}

std::int32_t FakeReplayFeed::Rewind() {
  Record("Rewind");
  return 1;
}

std::int32_t FakeReplayFeed::Stop() {
  Record("Stop");
  stormStop_ = true;
  std::unique_lock<std::mutex> lock(stormMutex_);
  // The predicate holds at once when no storm has run. Otherwise the wait lasts up to 5000 ms; on
  // a timeout storm_ stays joinable, and the destructor or the next StartStorm joins it.
  if (!stormEnded_.wait_for(lock, std::chrono::milliseconds(kStopJoinMs), [&] { return !stormRunning_; })) {
    stopTimedOut_ = true;
    lock.unlock();
    Record("stop timed out");
    return 0;
  }
  lock.unlock();
  if (storm_.joinable()) storm_.join();
  return 1;
}

std::int32_t FakeReplayFeed::JumpTo(std::int32_t position) {
  Record("JumpTo " + std::to_string(position));
  return 1;
}

std::int32_t FakeReplayFeed::SetSpeed(std::int32_t ms) {
  Record("SetSpeed " + std::to_string(ms));
  return 1;
}

std::int32_t FakeReplayFeed::SetCommission(char type, double rate) {
  std::ostringstream line;
  // The cast prints the type as a number, so 'A' gives 65. The stream's default precision keeps
  // six significant digits: a rate of 0.00005 reads 5e-05 in the recorded line.
  line << "SetCommission " << static_cast<int>(type) << " " << rate;
  Record(line.str());
  return 1;
}

std::int32_t FakeReplayFeed::SetMultiplier(double multiplier) {
  std::ostringstream line;
  line << "SetMultiplier " << multiplier;
  Record(line.str());
  return 1;
}

std::int32_t FakeReplayFeed::SetParams(const char* block21) {
  if (block21 == nullptr) return 0;
  TReviewParams params;
  // Copying the bytes means the caller's block needs no particular alignment, but it must hold at
  // least sizeof params bytes. A null block returns before anything is recorded.
  std::memcpy(&params, block21, sizeof params);
  std::ostringstream line;
  line << "SetParams " << static_cast<int>(params.CommissionType) << " " << double{params.CommissionRate} << " "
       << double{params.Multiplier} << " " << std::int32_t{params.StepMs};
  std::lock_guard<std::mutex> lock(mutex_);
  params_ = params;
  calls_.push_back(line.str());
  return 1;
}

// The order is only recorded, and orders_ stays as SetOrders left it.
std::int32_t FakeReplayFeed::SimOrder(double price, std::uint64_t quantity, std::int32_t reference, std::int32_t bar,
                                      std::uint32_t orderType) {
  std::ostringstream line;
  line << "SimOrder " << price << " " << quantity << " " << reference << " " << bar << " " << orderType;
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(line.str());
  return orderResult_;
}

std::int32_t FakeReplayFeed::Prepare(const char* request118) {
  if (request118 == nullptr) return 0;
  TReviewRequest request;
  std::memcpy(&request, request118, sizeof request);
  std::ostringstream line;
  // strnlen bounds the contract by its array, so a name that fills it without a terminator is
  // still read correctly.
  line << "Prepare " << std::string(request.Contract, strnlen(request.Contract, sizeof request.Contract)) << " "
       << request.Kind << " " << std::int32_t{request.Slice} << " " << std::uint64_t{request.Start};
  std::lock_guard<std::mutex> lock(mutex_);
  request_ = request;
  calls_.push_back(line.str());
  return 1;
}

std::int32_t FakeReplayFeed::GetBarCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::int32_t>(bars_.size());
}

std::int32_t FakeReplayFeed::GetBars(std::int32_t from, void* out, std::int32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back("GetBars " + std::to_string(from) + " " + std::to_string(count));
  const auto size = static_cast<std::int32_t>(bars_.size());
  if (out == nullptr || from < 0 || from >= size || count <= 0) return 0;
  // The copy is clipped at the end of the list: with 10 bars, from 7 and count 5, n is 3. The
  // checks above keep size - from positive.
  const std::int32_t n = std::min(count, size - from);
  std::memcpy(out, bars_.data() + from, static_cast<std::size_t>(n) * sizeof(CltHisQuoteData));
  return n;
}

std::int32_t FakeReplayFeed::GetTradeCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::int32_t>(trades_.size());
}

std::int32_t FakeReplayFeed::GetTrades(std::int32_t from, void* out, std::int32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back("GetTrades " + std::to_string(from));
  if (out == nullptr || count <= 0) return 0;
  // As ReplayFeed: the points whose bar is at most the bar count less from.
  const std::int64_t last = static_cast<std::int64_t>(bars_.size()) - from;
  std::int32_t n = 0;
  for (const TReviewTrade& trade : trades_) {
    // Skipping rather than stopping lets trades_ be in any bar order; the matches are packed into
    // out without gaps.
    if (trade.Bar > last || n >= count) continue;
    std::memcpy(static_cast<char*>(out) + static_cast<std::size_t>(n) * sizeof trade, &trade, sizeof trade);
    ++n;
  }
  return n;
}

std::int32_t FakeReplayFeed::GetOrderCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::int32_t>(orders_.size());
}

std::int32_t FakeReplayFeed::GetOrders(void* out, std::int32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (out == nullptr || count <= 0) return 0;
  const std::int32_t n = std::min(count, static_cast<std::int32_t>(orders_.size()));
  std::memcpy(out, orders_.data(), static_cast<std::size_t>(n) * sizeof(TReviewOrder));
  return n;
}

std::int32_t FakeReplayFeed::GetStat(void* out144) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back("GetStat");
  if (out144 == nullptr) return 0;
  std::memcpy(out144, &stat_, sizeof stat_);
  return 1;
}

void FakeReplayFeed::SetBars(std::vector<CltHisQuoteData> newestFirst) {
  std::lock_guard<std::mutex> lock(mutex_);
  bars_ = std::move(newestFirst);
}

void FakeReplayFeed::SetTrades(std::vector<TReviewTrade> trades) {
  std::lock_guard<std::mutex> lock(mutex_);
  trades_ = std::move(trades);
}

void FakeReplayFeed::SetOrders(std::vector<TReviewOrder> orders) {
  std::lock_guard<std::mutex> lock(mutex_);
  orders_ = std::move(orders);
}

void FakeReplayFeed::SetStat(const TReviewStat& stat) {
  std::lock_guard<std::mutex> lock(mutex_);
  stat_ = stat;
}

void FakeReplayFeed::SetOrderResult(std::int32_t result) {
  std::lock_guard<std::mutex> lock(mutex_);
  orderResult_ = result;
}

void FakeReplayFeed::SetStartResult(std::int32_t result) {
  std::lock_guard<std::mutex> lock(mutex_);
  startResult_ = result;
}

void FakeReplayFeed::Fire(std::int32_t type, const void* data) { Emit(type, data); }

void FakeReplayFeed::StartStorm() {
  {
    std::lock_guard<std::mutex> lock(stormMutex_);
    if (stormRunning_) return;
    stormRunning_ = true;
  }
  // A thread that has ended is still joinable, and assigning over a joinable std::thread
  // terminates the process.
  if (storm_.joinable()) storm_.join();
  // Must be cleared before the thread starts, or a flag left by an earlier Stop would end the loop
  // at once.
  stormStop_ = false;
  storm_ = std::thread([this] {
    // Both events point at locals of this loop, so a subscriber must copy what it wants to keep
    // after its callback returns.
    CltHisQuoteData bar{};
    for (std::uint32_t index = 0; !stormStop_; ++index) {
      bar.Index = index;
      bar.TradeDate = 20240301;
      bar.DateTimeStamp = 20240301090000000ull + index;
      bar.Close = 100 + index % 10;
      Emit(2, &bar);
      const double profit = index;
      Emit(4, &profit);
      // Counts rounds, not single events: after 10 rounds it has grown by 10 while each subscriber
      // got 20 events. A new storm goes on from the old count.
      ++stormEvents_;
      if (index % 64 == 63) std::this_thread::yield();
    }
    // Changing the flag under stormMutex_ keeps Stop from missing the wake-up between testing its
    // predicate and going to sleep.
    std::lock_guard<std::mutex> lock(stormMutex_);
    stormRunning_ = false;
    stormEnded_.notify_all();
  });
}

std::vector<std::string> FakeReplayFeed::Calls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<std::string> FakeReplayFeed::Calls(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const std::string& line : calls_)
    if (line.rfind(name, 0) == 0) out.push_back(line);
  return out;
}

TReviewRequest FakeReplayFeed::LastRequest() {
  std::lock_guard<std::mutex> lock(mutex_);
  return request_;
}

TReviewParams FakeReplayFeed::LastParams() {
  std::lock_guard<std::mutex> lock(mutex_);
  return params_;
}

}  // namespace korvane::testing
