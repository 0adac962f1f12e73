// ReplayFeed against the shared MarketFeed fake (loaded as a plug-in library;
// it answers history requests and calls back from its own thread holding the
// lock its history operations take).
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <korvane/PluginApi.h>

#include "FakeMarketFeedControl.h"
#include "ReplayFeed.h"

namespace replayfeed {
namespace {

using korvane::CltHisQuoteData;
using korvane::TReviewOrder;
using korvane::TReviewTrade;
using namespace std::chrono_literals;

// Packed fields by value (gtest binds its arguments to references).
template <class T>
T V(T value) {
  return value;
}

constexpr char kCu[] = "SHFE|F|CU|2405";
constexpr std::uint64_t kFirst = 20240301090000000ull;

struct Event {
  std::int32_t type;
  std::uint32_t bar = 0;       // type 2: the bar's number
  double profit = 0;           // type 4
  TReviewOrder order{};        // type 3
};

// Records every event; a hook may run inside the callback (on ReplayFeed's
// thread) before it is recorded.
class Recorder : public korvane::IReviewSpi {
 public:
  void OnReviewEvent(std::int32_t type, const void* data) override {
    if (hook) hook(type);
    Event e{type};
    if (type == 2) e.bar = static_cast<const CltHisQuoteData*>(data)->Index;
    if (type == 3) std::memcpy(&e.order, data, sizeof e.order);
    if (type == 4) std::memcpy(&e.profit, data, 8);
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(e);
    changed.notify_all();
  }
  bool Wait(const std::function<bool(const std::vector<Event>&)>& done, std::chrono::milliseconds wait = 20s) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, wait, [&] { return done(events); });
  }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }
  std::size_t Count(std::int32_t type) {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.type == type; }));
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    events.clear();
  }
  std::function<void(std::int32_t)> hook;

 private:
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Event> events;
};

// Holds the replay thread inside the subscriber: the first Hold waits there
// until Release (later ones pass at once); WaitEntered waits, bounded, for
// that first Hold to begin.
class Gate {
 public:
  bool Hold() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (entered_) return false;
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
    return true;
  }
  bool WaitEntered() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 20s, [&] { return entered_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false, released_ = false;
};

std::function<bool(const std::vector<Event>&)> Has(std::int32_t type, std::size_t n = 1) {
  return [=](const std::vector<Event>& events) {
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(),
                                                  [&](const Event& e) { return e.type == type; })) >= n;
  };
}

korvane::TReviewRequest Request(char kind = 'M', const char* contract = kCu) {
  korvane::TReviewRequest r{};
  std::strcpy(r.Contract, contract);
  r.Kind = kind;
  r.Slice = 1;
  r.Start = kFirst;
  return r;
}

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("replayfeed_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::string error;
    korvane::testing::LoadedMarketFeed loaded;
    const bool ok = korvane::testing::LoadMarketFeedFake(MARKETFEED_FAKE_SO, dir_.string(), nullptr, &loaded, &error);
    lib_ = loaded.handle;
    ASSERT_TRUE(ok) << error;
    feed_ = loaded.api;
    control_ = std::make_unique<korvane::testing::FakeMarketFeedControl>(dir_.string());
    ASSERT_TRUE(control_->Sync());
    Make(ReplayFeed::kStopJoinMs);
  }
  void TearDown() override {
    replay_.reset();
    if (lib_ != nullptr) {
      if (auto freeAll = reinterpret_cast<OnPluginFreeFn>(::dlsym(lib_, "OnPluginFree"))) freeAll();
    }
    std::filesystem::remove_all(dir_);
  }
  void Make(std::uint32_t stopJoinMs) {
    replay_.reset();
    replay_ = std::make_unique<ReplayFeed>(
        feed_,
        [this](const std::u16string& text) {
          std::lock_guard<std::mutex> lock(logMutex_);
          log_.push_back(text);
        },
        ReplayTexts{}, stopJoinMs);
    ASSERT_EQ(replay_->RegisterSpi(&spi_), 1);
  }
  void Send(const std::string& command) {
    ASSERT_TRUE(control_->Send(command));
    ASSERT_TRUE(control_->Sync());
  }
  // Holds n bars of the contract (closes 100, 101, ...) and loads them.
  void Load(int n, char kind = 'M') {
    Send("hisanswer held");
    Send("bars " + std::string(kCu) + " " + kind + " " + std::to_string(n) + " " + std::to_string(kFirst) +
         " 1000 100 1");
    const auto request = Request(kind);
    ASSERT_NE(replay_->Prepare(reinterpret_cast<const char*>(&request)), 0);
    ASSERT_EQ(replay_->GetBarCount(), n);
  }
  std::vector<CltHisQuoteData> Bars() {
    std::vector<CltHisQuoteData> bars(static_cast<std::size_t>(replay_->GetBarCount()));
    const auto n = replay_->GetBars(0, bars.data(), static_cast<std::int32_t>(bars.size()));
    bars.resize(static_cast<std::size_t>(n));
    return bars;
  }
  std::vector<TReviewOrder> Orders() {
    std::vector<TReviewOrder> orders(static_cast<std::size_t>(replay_->GetOrderCount()));
    orders.resize(static_cast<std::size_t>(replay_->GetOrders(orders.data(), static_cast<std::int32_t>(orders.size()))));
    return orders;
  }
  std::vector<TReviewTrade> Trades(std::int32_t from = 0) {
    std::vector<TReviewTrade> trades(static_cast<std::size_t>(replay_->GetTradeCount()) + 1);
    trades.resize(static_cast<std::size_t>(
        replay_->GetTrades(from, trades.data(), static_cast<std::int32_t>(trades.size()))));
    return trades;
  }
  bool Logged(const std::u16string& text) {
    std::lock_guard<std::mutex> lock(logMutex_);
    return std::find(log_.begin(), log_.end(), text) != log_.end();
  }
  bool Stalled() {
    for (const auto& line : control_->Lines())
      if (line.rfind("error stalled", 0) == 0) return true;
    return false;
  }

  std::filesystem::path dir_;
  void* lib_ = nullptr;
  korvane::IVornApi* feed_ = nullptr;
  std::unique_ptr<korvane::testing::FakeMarketFeedControl> control_;
  Recorder spi_;
  std::unique_ptr<ReplayFeed> replay_;
  std::mutex logMutex_;
  std::vector<std::u16string> log_;
};

// ---- loading ----------------------------------------------------------------------

TEST_F(Replay, HistoryIsHeldNewestFirstAndNumberedFromTheOldest) {
  Load(5);
  const auto bars = Bars();
  ASSERT_EQ(bars.size(), 5u);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    EXPECT_EQ(bars[i].Index, 4 - i);
    EXPECT_EQ(bars[i].DateTimeStamp, kFirst + (4 - i) * 1000);
  }
  EXPECT_EQ(replay_->Position(), 4);
  EXPECT_EQ(spi_.Count(0), 1u);
  const auto calls = control_->Calls("SubscribeHisQuoteFrom");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "SubscribeHisQuoteFrom " + std::string(kCu) + " M " + std::to_string(kFirst) + " 0");
}

TEST_F(Replay, HistoryComesInBatchesOfAThousandWithoutRepeatingTheBoundBar) {
  struct Case {
    int bars;
    std::size_t calls;
  };
  for (const Case c : {Case{999, 1}, Case{1000, 2}, Case{2500, 3}}) {
    std::filesystem::remove(control_->TracePath());
    spi_.Clear();
    Send("hisanswer held");
    // Stamps 1 ms apart; the fake's upper bound includes its own stamp.
    Send("bars " + std::string(kCu) + " M " + std::to_string(c.bars) + " " + std::to_string(kFirst) + " 1 100 1");
    const auto request = Request();
    ASSERT_NE(replay_->Prepare(reinterpret_cast<const char*>(&request)), 0);
    const auto bars = Bars();
    ASSERT_EQ(bars.size(), static_cast<std::size_t>(c.bars)) << c.bars;
    for (std::size_t i = 0; i < bars.size(); ++i) {
      ASSERT_EQ(bars[i].DateTimeStamp, kFirst + (bars.size() - 1 - i)) << c.bars << " at " << i;
      ASSERT_EQ(bars[i].Index, bars.size() - 1 - i);
    }
    EXPECT_EQ(control_->Calls("GetHisQuoteFrom").size(), c.calls) << c.bars;
    EXPECT_EQ(spi_.Count(0), 1u);
  }
}

TEST_F(Replay, NoHistoryAndARefusalAreReported) {
  Send("hisanswer held");
  const auto request = Request('D');  // no bars held for kind D
  EXPECT_NE(replay_->Prepare(reinterpret_cast<const char*>(&request)), 0);
  EXPECT_EQ(spi_.Count(5), 1u);
  EXPECT_EQ(spi_.Count(0), 0u);
  EXPECT_EQ(replay_->GetBarCount(), 0);
  EXPECT_EQ(replay_->Position(), 0);

  Send("hisanswer refuse");
  EXPECT_EQ(replay_->Prepare(reinterpret_cast<const char*>(&request)), 0);
  EXPECT_TRUE(Logged(u"数据准备失败"));
  EXPECT_EQ(replay_->Prepare(nullptr), 0);
}

TEST_F(Replay, AnswersAfterAndBeforeTheRequestIdAreBothLoaded) {
  Send("bars " + std::string(kCu) + " M 3 " + std::to_string(kFirst) + " 1000 100 1");
  const auto request = Request();

  // Later: the id is recorded, the callback matches it.
  Send("hisanswer later");
  const std::int32_t id = replay_->Prepare(reinterpret_cast<const char*>(&request));
  ASSERT_NE(id, 0);
  EXPECT_EQ(replay_->GetBarCount(), 0);
  Send("hisquote");
  ASSERT_TRUE(spi_.Wait(Has(0)));
  EXPECT_EQ(replay_->GetBarCount(), 3);

  // Early: MarketFeed's thread answers, holding its lock, before Prepare
  // has the id; the answer is kept and matched once the id is known.
  spi_.Clear();
  Send("hisanswer early");
  ASSERT_NE(replay_->Prepare(reinterpret_cast<const char*>(&request)), 0);
  ASSERT_TRUE(spi_.Wait(Has(0), 5s));
  EXPECT_EQ(replay_->GetBarCount(), 3);
  EXPECT_FALSE(Stalled());
}

TEST_F(Replay, AnAnswerOfAnEarlierPrepareIsNotLoadedIntoALaterOne) {
  Send("bars " + std::string(kCu) + " M 3 " + std::to_string(kFirst) + " 1000 100 1");
  Send("hisanswer later");
  const auto first = Request();
  ASSERT_NE(replay_->Prepare(reinterpret_cast<const char*>(&first)), 0);
  const auto second = Request('D');  // nothing held for D
  ASSERT_NE(replay_->Prepare(reinterpret_cast<const char*>(&second)), 0);
  Send("hisquote");  // answers both requests
  ASSERT_TRUE(spi_.Wait(Has(5)));
  EXPECT_EQ(spi_.Count(0), 0u);
  EXPECT_EQ(replay_->GetBarCount(), 0);
}

// ---- the replay thread ----------------------------------------------------------------

TEST_F(Replay, BarsAreReplayedOldestFirstWithTheirProfitThenFinished) {
  Load(4);
  ASSERT_EQ(replay_->SetSpeed(1), 1);
  ASSERT_EQ(replay_->SimOrder(100, 1, 0, 0, 0), kPlaced);  // long 1 at 100, multiplier 1
  spi_.Clear();
  ASSERT_EQ(replay_->Start(), 1);
  ASSERT_TRUE(spi_.Wait(Has(1)));
  std::vector<std::int32_t> types;
  std::vector<std::uint32_t> bars;
  std::vector<double> profits;
  for (const Event& e : spi_.Events()) {
    types.push_back(e.type);
    if (e.type == 2) bars.push_back(e.bar);
    if (e.type == 4) profits.push_back(e.profit);
  }
  EXPECT_EQ(types, (std::vector<std::int32_t>{2, 4, 2, 4, 2, 4, 2, 4, 1}));
  EXPECT_EQ(bars, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(profits, (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(replay_->State(), kFinished);

  // Start from finished rewinds: the orders go and the bars come again.
  spi_.Clear();
  ASSERT_EQ(replay_->Start(), 1);
  ASSERT_TRUE(spi_.Wait(Has(1)));
  EXPECT_EQ(spi_.Count(2), 4u);
  EXPECT_EQ(replay_->GetOrderCount(), 0);
  EXPECT_EQ(replay_->Stop(), 1);
}

TEST_F(Replay, ANewSpeedEndsTheCurrentWaitAtOnce) {
  Load(3);
  ASSERT_EQ(replay_->SetSpeed(600000), 1);  // ten minutes a step
  ASSERT_EQ(replay_->Start(), 1);
  ASSERT_TRUE(spi_.Wait(Has(2)));
  EXPECT_EQ(replay_->SetSpeed(0), 0);
  EXPECT_EQ(replay_->SetSpeed(-5), 0);
  ASSERT_EQ(replay_->SetSpeed(1), 1);
  EXPECT_TRUE(spi_.Wait(Has(1), 10s));
  EXPECT_EQ(V(replay_->Params().StepMs), 1);
  EXPECT_EQ(replay_->Stop(), 1);
}

TEST_F(Replay, PauseHoldsTheReplayAndStartGoesOn) {
  Load(3);
  ASSERT_EQ(replay_->SetSpeed(600000), 1);
  ASSERT_EQ(replay_->Start(), 1);
  ASSERT_TRUE(spi_.Wait(Has(4)));
  EXPECT_EQ(replay_->Pause(), 1);
  EXPECT_EQ(replay_->Pause(), 0);
  EXPECT_EQ(replay_->State(), kPaused);
  ASSERT_EQ(replay_->SetSpeed(1), 1);  // not running: no wake, the wait ends on its own only after Start
  ASSERT_EQ(replay_->Start(), 1);
  EXPECT_EQ(replay_->State(), kRunning);
  EXPECT_EQ(replay_->Stop(), 1);
}

TEST_F(Replay, RewindStartsOverFromTheOldestBarWithAnEmptyAccount) {
  Load(3);
  ASSERT_EQ(replay_->SimOrder(100, 1, 0, 1, 0), kPlaced);
  ASSERT_EQ(replay_->JumpTo(1), 0);
  ASSERT_EQ(replay_->SetSpeed(1), 1);
  spi_.Clear();
  EXPECT_EQ(replay_->Rewind(), 1);
  EXPECT_EQ(replay_->State(), kRunning);
  EXPECT_EQ(replay_->GetOrderCount(), 0);
  EXPECT_EQ(replay_->GetTradeCount(), 0);
  korvane::TReviewStat stat{};
  ASSERT_EQ(replay_->GetStat(&stat), 1);
  EXPECT_EQ(V(stat.Fills), 0);
  // No thread yet: Start makes one and it replays every bar from the oldest.
  ASSERT_EQ(replay_->Start(), 1);
  ASSERT_TRUE(spi_.Wait(Has(1)));
  std::vector<std::uint32_t> bars;
  for (const Event& e : spi_.Events())
    if (e.type == 2) bars.push_back(e.bar);
  EXPECT_EQ(bars, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(replay_->Stop(), 1);
}

TEST_F(Replay, StopJoinsTheThreadClearsTheBarsAndUnsubscribes) {
  Load(3);
  ASSERT_EQ(replay_->SetSpeed(600000), 1);
  ASSERT_EQ(replay_->Start(), 1);
  ASSERT_TRUE(spi_.Wait(Has(4)));
  EXPECT_EQ(replay_->Stop(), 1);
  EXPECT_EQ(replay_->State(), kStopped);
  EXPECT_EQ(replay_->GetBarCount(), 0);
  EXPECT_FALSE(replay_->HasLingeringThread());
  EXPECT_EQ(control_->Calls("UnsubscribeHisQuote"), std::vector<std::string>{"UnsubscribeHisQuote " + std::string(kCu)});
  // A new Start makes a new thread.
  Load(2);
  ASSERT_EQ(replay_->SetSpeed(1), 1);
  spi_.Clear();
  ASSERT_EQ(replay_->Start(), 1);
  EXPECT_TRUE(spi_.Wait(Has(1)));
  EXPECT_EQ(replay_->Stop(), 1);
}

TEST_F(Replay, StopHoldsNoLockWhileTheThreadIsInsideASubscriber) {
  // The subscriber, on the replay thread, reads ReplayFeed while Stop waits
  // for that thread: a lock of ReplayFeed's held across the join would keep
  // the thread from ending.
  Load(3);
  ASSERT_EQ(replay_->SetSpeed(1), 1);
  Gate gate;
  spi_.hook = [&](std::int32_t type) {
    if (type != 2 || !gate.Hold()) return;
    for (int i = 0; i < 100; ++i) (void)replay_->GetBarCount(), (void)replay_->GetOrderCount();
  };
  ASSERT_EQ(replay_->Start(), 1);
  ASSERT_TRUE(gate.WaitEntered());
  gate.Release();
  EXPECT_EQ(replay_->Stop(), 1);
  EXPECT_FALSE(replay_->HasLingeringThread());
  EXPECT_FALSE(Logged(u"复盘线程未在2秒内结束"));
}

TEST_F(Replay, AThreadThatOutlivesStopIsKeptAndBlocksANewStartUntilItEnds) {
  Make(50);  // a short stop bound
  Load(3);
  ASSERT_EQ(replay_->SetSpeed(1), 1);
  Gate gate;
  spi_.hook = [&](std::int32_t type) {
    if (type == 2) gate.Hold();
  };
  ASSERT_EQ(replay_->Start(), 1);
  ASSERT_TRUE(gate.WaitEntered());
  EXPECT_EQ(replay_->Stop(), 1);  // the subscriber still holds the thread
  EXPECT_TRUE(Logged(u"复盘线程未在2秒内结束"));
  EXPECT_TRUE(replay_->HasLingeringThread());
  EXPECT_EQ(replay_->Start(), 0);
  gate.Release();
  // The kept thread ends by itself (it sees its stop flag); then Start works.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (replay_->HasLingeringThread() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_FALSE(replay_->HasLingeringThread());
  Load(2);
  EXPECT_EQ(replay_->Start(), 1);
  EXPECT_EQ(replay_->Stop(), 1);
}

// ---- jumps and orders --------------------------------------------------------------------

TEST_F(Replay, JumpsOutsideTheBarsAreRefusedAndTheEdgesSetTheirStates) {
  Load(5);
  struct Case {
    std::int32_t position;
    char state;
    std::int32_t after;  // the position afterwards
    std::size_t finished, profit;
  };
  const Case cases[] = {
      {-1, kReady, 4, 0, 0},  // refused: nothing moves, nothing is read
      {6, kReady, 4, 0, 0},
      {2, kPaused, 2, 0, 1},
      {0, kFinished, 0, 1, 1},
      {5, kReady, 4, 0, 1},  // the count: back to the start
  };
  for (const Case& c : cases) {
    spi_.Clear();
    EXPECT_EQ(replay_->JumpTo(c.position), 0);
    EXPECT_EQ(replay_->State(), c.state) << c.position;
    EXPECT_EQ(replay_->Position(), c.after) << c.position;
    EXPECT_EQ(spi_.Count(1), c.finished) << c.position;
    EXPECT_EQ(spi_.Count(4), c.profit) << c.position;
  }
}

TEST_F(Replay, AJumpWithoutBarsReadsNothing) {
  for (std::int32_t position : {-1, 1}) {
    EXPECT_EQ(replay_->JumpTo(position), 0);
    EXPECT_EQ(spi_.Events().size(), 0u) << position;
  }
  EXPECT_EQ(replay_->JumpTo(0), 0);  // the only place of an empty list: finished, no bar read
  EXPECT_EQ(spi_.Count(1), 1u);
  EXPECT_EQ(spi_.Count(4), 0u);
}

TEST_F(Replay, SimulatedOrdersAreCheckedRecordedAndReported) {
  Load(5);
  struct Case {
    const char* name;
    double price;
    std::uint64_t qty;
    std::int32_t bar;
    std::uint32_t type;
    std::int32_t result;
  };
  const Case cases[] = {
      {"bar before the first", 100, 1, -1, 0, kBadOrder},
      {"bar past the last", 100, 1, 5, 0, kBadOrder},
      {"zero quantity", 100, 0, 1, 0, kBadOrder},
      {"unknown type", 100, 1, 1, 9, kBadOrder},
      {"close without position", 100, 1, 1, 2, kNothingToClose},
      {"sell-open", 103, 2, 3, 1, kPlaced},
      {"buy-open while short", 100, 1, 3, 0, kOppositeOpen},
      {"close more than held", 101, 5, 4, 2, kPlaced},
  };
  for (const Case& c : cases) EXPECT_EQ(replay_->SimOrder(c.price, c.qty, 7, c.bar, c.type), c.result) << c.name;

  const auto orders = Orders();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(V(orders[0].FillId), 1);
  EXPECT_EQ(V(orders[0].Direction), 'S');
  EXPECT_EQ(V(orders[0].Offset), 'O');
  EXPECT_EQ(V(orders[0].Bar), 3);
  EXPECT_EQ(V(orders[0].BarTime), kFirst + 3 * 1000);
  EXPECT_EQ(V(orders[0].BarValue), 20240301);
  EXPECT_EQ(V(orders[0].ShortAfter), 2u);
  EXPECT_EQ(V(orders[1].Direction), 'B');
  EXPECT_EQ(V(orders[1].Offset), 'C');
  EXPECT_DOUBLE_EQ(V(orders[1].GrossProfit), 4.0);  // (103 - 101) x 2
  EXPECT_EQ(V(orders[1].ShortAfter), 0u);
  EXPECT_EQ(spi_.Count(3), 2u);

  const auto trades = Trades();
  ASSERT_EQ(trades.size(), 2u);
  EXPECT_EQ(V(trades[0].Bar), 3);
  EXPECT_EQ(V(trades[0].Reference), 7);
  EXPECT_EQ(V(trades[1].Quantity), 2u);  // the close was limited to the position
  // Trade points up to bar count - from.
  EXPECT_EQ(Trades(2).size(), 1u);

  korvane::TReviewStat stat{};
  EXPECT_EQ(replay_->GetStat(nullptr), 0);
  ASSERT_EQ(replay_->GetStat(&stat), 1);
  EXPECT_EQ(V(stat.Fills), 2);
  EXPECT_EQ(V(stat.ClosedTrades), 1);
  EXPECT_EQ(V(stat.ClosedByBuy), 1);
}

TEST_F(Replay, AJumpBackDropsLaterOrdersAndRebuildsTheAccount) {
  Load(6);
  ASSERT_EQ(replay_->SimOrder(100, 2, 0, 1, 0), kPlaced);  // buy 2 at bar 1
  ASSERT_EQ(replay_->SimOrder(104, 1, 0, 3, 2), kPlaced);  // close 1 at bar 3
  ASSERT_EQ(replay_->SimOrder(110, 1, 0, 4, 0), kPlaced);  // buy 1 more at bar 4
  ASSERT_EQ(replay_->JumpTo(1), 0);  // at the newest bar
  spi_.Clear();
  // Back to position 3: bars 0-2 remain replayed, the orders on bars 3 and 4 go.
  ASSERT_EQ(replay_->JumpTo(3), 0);
  const auto orders = Orders();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(V(orders[0].Bar), 1);
  const auto trades = Trades();
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(V(trades[0].Bar), 1);
  korvane::TReviewStat stat{};
  ASSERT_EQ(replay_->GetStat(&stat), 1);
  EXPECT_EQ(V(stat.Fills), 1);
  EXPECT_EQ(V(stat.ClosedTrades), 0);
  // Floating profit at the close of the bar at position 3 (bar number 2, close 102): (102 - 100) x 2.
  const auto events = spi_.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, 4);
  EXPECT_DOUBLE_EQ(events[0].profit, 4.0);
  // A close now takes the rebuilt position of 2.
  ASSERT_EQ(replay_->SimOrder(101, 9, 0, 2, 2), kPlaced);
  EXPECT_EQ(V(Orders().back().LongAfter), 0u);
}

TEST_F(Replay, ParametersReachTheAccountOnlyThroughTheWholeBlock) {
  Load(3);
  EXPECT_EQ(replay_->SetCommission(1, -0.5), 0);
  EXPECT_EQ(replay_->SetMultiplier(-1), 0);
  EXPECT_EQ(replay_->SetParams(nullptr), 0);
  korvane::TReviewParams params{1, 2.0, 10.0, 5};
  ASSERT_EQ(replay_->SetParams(reinterpret_cast<const char*>(&params)), 1);
  EXPECT_EQ(V(replay_->Params().StepMs), 5);
  ASSERT_EQ(replay_->SimOrder(100, 3, 0, 0, 0), kPlaced);
  korvane::TReviewStat stat{};
  ASSERT_EQ(replay_->GetStat(&stat), 1);
  EXPECT_DOUBLE_EQ(V(stat.Commission), 6.0);   // 3 lots x 2
  EXPECT_DOUBLE_EQ(V(stat.Turnover), 3000.0);  // 3 x 100 x 10
  EXPECT_EQ(replay_->GetBars(-1, &params, 1), 0);
  EXPECT_EQ(replay_->GetBars(0, nullptr, 1), 0);
}

TEST_F(Replay, SubscribersAreCountedOnce) {
  EXPECT_EQ(replay_->RegisterSpi(nullptr), 0);
  EXPECT_EQ(replay_->RegisterSpi(&spi_), 1);  // again: still one
  Load(1);
  EXPECT_EQ(spi_.Count(0), 1u);
  EXPECT_EQ(replay_->UnregisterSpi(&spi_), 1);
  EXPECT_EQ(replay_->UnregisterSpi(nullptr), 0);
  spi_.Clear();
  Load(2);
  EXPECT_EQ(spi_.Events().size(), 0u);
}

}  // namespace
}  // namespace replayfeed
