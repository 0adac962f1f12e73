// Raw events from the fake adapters into the store and out to subscribers:
// session states, batching, dropped-connection texts, late release of
// replaced records and a sweep of malformed events.
#include <atomic>
#include <map>
#include <random>
#include <thread>

#include "HubFixture.h"
#include "korvane/LoginRecordState.h"

namespace korvane::hub::test {
namespace {

TEST_F(HubTest, SessionEventsOfOneLoginAreMergedWithinABatchOrderEventsNot) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  TOrderInsert order = NewOrder('2', 'O', 1);
  const int id = trade->InsertOrder(&order);
  ASSERT_TRUE(recorder.WaitCount(28, 1));
  // Hold the notification thread inside the next callback so that what
  // follows lands in one batch.
  recorder.Hold();
  Cmd("connect 1");
  ASSERT_TRUE(recorder.WaitHeld());
  const int logins = recorder.Count(5);
  Cmd("login 1 0");
  Cmd("login 1 0");
  Cmd("order 1 " + std::to_string(id) + " 4 0 X1");
  Cmd("order 1 " + std::to_string(id) + " 5 0 X1");
  recorder.Release();
  ASSERT_TRUE(recorder.WaitCount(28, 3));
  ASSERT_TRUE(recorder.WaitCount(5, logins + 1));
  Cmd("progress 1 26");  // a later batch
  ASSERT_TRUE(recorder.WaitCount(8, 2));
  EXPECT_EQ(recorder.Count(5), logins + 1);
  EXPECT_EQ(recorder.Count(28), 3);
}

TEST_F(HubTest, DisconnectReasonGetsTheSessionTextOfTheLanguage) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Cmd("connect 1");
  Cmd("disconnect 1 2");
  ASSERT_TRUE(recorder.WaitCount(3, 1));
  auto events = recorder.Events();
  EXPECT_EQ(events.back().text, "Network connection failed");
  EXPECT_EQ(events.back().error, 2);
  Cmd("disconnect 1 4");  // reason 4 keeps the adapter's text (empty here)
  ASSERT_TRUE(recorder.WaitCount(3, 2));
  EXPECT_EQ(recorder.Events().back().text, "");
}

// An adapter hands the hub its own live login record, whose session state
// its broker's, timer's and pool's threads keep writing (atomically) while
// the hub takes the event in on another: the hub copies the record with the
// same accessors (a plain copy is a race the race detector reports), and
// what it stores is one state the adapter wrote.
TEST_F(HubTest, AnAdaptersLoginRecordIsCopiedWhileItsThreadsWriteItsState) {
  MakeHub();
  auto* hub = dynamic_cast<IRawTradeSpi*>(trade->GetTradeData());
  ASSERT_NE(hub, nullptr);
  alignas(8) TLogin live{};
  Put(live.UserNo, "u7");
  Put(live.Sign, "race-site");
  StoreLoginStatus(live, 0);
  StoreLoginOk(live, 'N');
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (std::int32_t step = 0; !stop.load(); step = (step + 1) % kTipReady) {
      StoreLoginStatus(live, step);
      StoreLoginOk(live, step % 2 == 0 ? 'Y' : 'N');
    }
  });
  for (int i = 0; i < 400; ++i) hub->OnInitProgress(nullptr, &live, 0, i % kTipReady);
  stop.store(true);
  writer.join();
  ASSERT_TRUE(recorder.WaitCount(8, 1));
  const TLogin* stored = trade->GetTradeData()->GetLogin("u7", "race-site");
  ASSERT_NE(stored, nullptr);
  trade->GetTradeData()->LockData();
  const std::int32_t status = stored->Status;
  trade->GetTradeData()->UnlockData();
  EXPECT_GE(status, 0);
  EXPECT_LT(status, kTipReady);
}

// The hub counts each time a login reaches its ready step (ClientLink's
// ready count, which tells a dropped login from one never ready), also when
// the gateway wrote the step into the hub's record before reporting it.
TEST_F(HubTest, EveryReadyStepOfALoginIsCountedOnceHoweverTheGatewayReportsIt) {
  MakeHub();
  ASSERT_EQ(OpenSession("u1"), 0);
  const std::string sign = SignOf();
  auto count = [&] {
    ITradeData* data = trade->GetTradeData();
    const TLogin* stored = data->GetLogin("u1", sign.c_str());
    if (stored == nullptr) return -1;
    data->LockData();
    const int n = stored->LoginState;
    data->UnlockData();
    return n;
  };
  struct Step {
    const char* command;
    int event;  // the one the hub publishes for it
    int count;
  };
  std::map<int, int> published;
  for (const Step& k : {Step{"login 1 0", 5, 0}, Step{"progress-hub 1 26", 8, 1}, Step{"progress-hub 1 26", 8, 1},
                        Step{"disconnect 1 2", 3, 1}, Step{"login 1 0", 5, 1}, Step{"progress-hub 1 5", 8, 1},
                        Step{"progress-hub 1 26", 8, 2}, Step{"disconnect 1 2", 3, 2}, Step{"login 1 0", 5, 2},
                        Step{"progress 1 26", 8, 3}}) {
    ASSERT_EQ(Cmd(k.command), "ok") << k.command;
    ASSERT_TRUE(recorder.WaitCount(k.event, ++published[k.event])) << k.command;
    EXPECT_EQ(count(), k.count) << k.command;
  }
}

// The open rules read the stored sessions while the ready one's adapter
// events update it in place: under the store's lock (the race detector
// reports a read without it). A ready session of a single-account type
// refuses every further open.
TEST_F(HubTest, OpenRulesReadTheSessionsWhileTheirEventsUpdateThem) {
  MakeHub();
  ASSERT_EQ(OpenSession("u1"), 0);
  Ready();
  std::atomic<bool> stop{false};
  std::thread events([&] {
    while (!stop.load()) {
      Cmd("login 1 0");
      Cmd("progress 1 26");
    }
  });
  for (int i = 0; i < 100; ++i) EXPECT_EQ(OpenSession("u2", "DolveGateway"), 953012);
  stop.store(true);
  events.join();
}

TEST_F(HubTest, OrderEventsOfALoadingSessionAreStoredNotPublished) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Cmd("login 1 0");
  Cmd("progress 1 19");
  TOrder order{};
  Put(order.Insert.Sign, SignOf().c_str());
  Put(order.OrderNo, "B77");
  order.OrderState = '4';
  Cmd("raw 1 28 " + std::to_string(sizeof order) + " Y 0 " + Hex(&order, sizeof order));
  EXPECT_NE(trade->GetTradeData()->FindOrderByNo("B77", SignOf().c_str()), nullptr);
  Cmd("progress 1 26");
  ASSERT_TRUE(recorder.WaitCount(8, 2));
  EXPECT_EQ(recorder.Count(28), 0);
}

TEST_F(HubTest, ReplacedRecordStaysReadableWhileADeliveryIsHeld) {
  HubTiming timing;
  timing.store.recycleMinAgeMs = 20;
  timing.store.recyclePeriodMs = 5;
  MakeHub(timing);
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  ASSERT_TRUE(recorder.WaitCount(8, 1));  // the session's own events are through
  TBankBalance balance{};
  Put(balance.Sign, SignOf().c_str());
  Put(balance.BankNo, "first");
  std::string seen;
  recorder.Hold([&](const Recorder::Event& e) {
    // The second answer replaces the kept copy while this delivery runs;
    // the copy in hand must stay whole until the delivery has ended.
    Put(balance.BankNo, "second");
    Cmd("raw 1 14 338 Y 0 " + Hex(&balance, sizeof balance));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < deadline) std::this_thread::yield();  // past the minimum age
    seen = static_cast<const TBankBalance*>(e.record)->BankNo;
  });
  Cmd("raw 1 14 338 Y 0 " + Hex(&balance, sizeof balance));
  ASSERT_TRUE(recorder.WaitHeld());
  recorder.Release();
  ASSERT_TRUE(recorder.WaitCount(14, 2));
  EXPECT_EQ(seen, "first");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (trade->Data().RecyclePending() != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(trade->Data().RecyclePending(), 0u);
}

TEST_F(HubTest, UnregisterFromACallbackReturnsAtOnce) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  std::atomic<bool> returned{false};
  recorder.Hold([&](const Recorder::Event&) {
    trade->GetTradeData()->UnregisterSpi(&recorder);
    returned = true;
  });
  Cmd("connect 1");
  ASSERT_TRUE(recorder.WaitHeld());
  recorder.Release();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!returned && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(returned);
  Cmd("login 1 0");
  TDataContainer logins;
  trade->GetTradeData()->GetLogins(&logins, "");  // the hub still serves
  EXPECT_EQ(logins.Count(), 1);
}

TEST_F(HubTest, NoticeTextLengthsOutsideTheBoundsAreDropped) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  struct Case {
    std::int32_t length;
    bool stored;
  } cases[] = {{0, false}, {-5, false}, {16 * 1024 * 1024 + 1, false}, {4, true}};
  std::int32_t seq = 1;
  for (const auto& c : cases) {
    std::vector<std::uint8_t> record(sizeof(TNotice) + 5, 0);
    auto* n = reinterpret_cast<TNotice*>(record.data());
    Put(n->Sign, SignOf().c_str());
    n->Seq = seq++;
    n->TextLength = c.length;
    std::memcpy(record.data() + sizeof(TNotice), "text", 4);
    Cmd("raw 1 36 207 Y 0 " + Hex(record.data(), record.size()));
    TDataContainer notices;
    trade->GetTradeData()->GetNotices(&notices, "");
    EXPECT_EQ(notices.Count(), c.stored ? 1 : 0) << c.length;
  }
  ASSERT_TRUE(recorder.WaitCount(36, 1));
  EXPECT_EQ(recorder.Count(36), 1);
}

TEST_F(HubTest, MalformedEventSweepKeepsTheHubServing) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  std::mt19937 random(7);
  std::vector<std::uint8_t> noise(4096);
  for (int code = 0; code < 256; ++code) {
    for (int size : {0, 1, 60, 207, 1653, 4096}) {
      for (auto& b : noise) b = static_cast<std::uint8_t>(random());
      // Bill and notice texts follow their records: keep the lengths within
      // what the fake adapter's buffer holds (their bounds have their own test).
      if (code == 25 && size >= 60) std::memset(noise.data() + 55, 0, 4);
      if (code == 36 && size >= 207) std::memset(noise.data() + 202, 0, 4);
      const std::string head = std::to_string(code) + " " + std::to_string(size) + " Y " + std::to_string(code);
      Cmd("raw 1 " + head + " " + Hex(noise.data(), static_cast<std::size_t>(size)));
      Cmd("rawnull 1 " + head);
    }
  }
  // Still serving: a fresh event reaches the subscriber, the store answers
  // queries, and a fresh login answer is taken in (the sweep stored logins
  // of random user types, so it may be refused as a second user type:
  // then it is closed with reason 10).
  TErrorInfo error{};
  std::strcpy(error.ErrorText, "after the sweep");
  const int errors = recorder.Count(52);
  Cmd(FormatText("raw 1 52 %zu Y 0 ", sizeof error) + Hex(&error, sizeof error));
  EXPECT_TRUE(recorder.WaitCount(52, errors + 1));
  const int before = recorder.Count(5);
  Cmd("login 1 0");
  Cmd("raw 1 52 " + std::to_string(sizeof error) + " Y 0 " + Hex(&error, sizeof error));
  EXPECT_TRUE(recorder.WaitCount(52, errors + 2));
  // A refused login is closed by the hub's worker, after the events above.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  auto taken = [&] { return recorder.Count(5) > before || Occurrences(Trace(), "Close 10") > 0; };
  while (!taken() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(taken()) << Trace();
  EXPECT_LE(Occurrences(Trace(), "Close 10"), 1);
}

TEST_F(HubTest, ShutDownClosesAndHandsBackEveryAdapterAndWritesTheParameters) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  TCalcParam param{};
  Put(param.Sign, SignOf().c_str());
  Put(param.UserNo, "u1");
  param.OpenFeeRate = 0.5;
  Cmd("raw 1 59 306 Y 0 " + Hex(&param, sizeof param));
  trade->Shutdown();
  const std::string trace = Trace();
  EXPECT_NE(trace.find("#1 Close 1"), std::string::npos) << trace;
  std::FILE* f = std::fopen((root + "/config/TvTrade.CalcParam.pri").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::uint32_t head[2] = {};
  EXPECT_EQ(std::fread(head, 4, 2, f), 2u);
  TCalcParam back{};
  EXPECT_EQ(std::fread(&back, sizeof back, 1, f), 1u);
  std::fclose(f);
  EXPECT_EQ(head[0], 306u);
  EXPECT_EQ(head[1], 1u);
  const double rate = back.OpenFeeRate;
  EXPECT_EQ(rate, 0.5);
  EXPECT_EQ(+back.Complete, 1);
  // A new hub reads it back.
  trade.reset();
  MakeHub();
  TCalcParamKey key{};
  std::memcpy(&key, &param, sizeof key);
  EXPECT_EQ(trade->Data().CalcParams().size(), 1u);
}

}  // namespace
}  // namespace korvane::hub::test
