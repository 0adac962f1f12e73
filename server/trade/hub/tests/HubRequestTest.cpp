// Requests through the hub to the fake adapters: opening, the pending guard,
// adapter results, the adapter mark, orders and their modify by cancel and
// insert.
#include <sched.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <thread>

#include "HubFixture.h"

namespace korvane::hub::test {
namespace {

// The sign is cut at 20 characters: ten come before the adapter name and ten of its fourteen
// letters follow, so "eway" is lost. The api field of the trace still shows the full name.
TEST_F(HubTest, OpenMakesOneAdapterPerKeyWithTheDecodedPasswordAndTheSign) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  const std::string trace = Trace();
  EXPECT_EQ(Occurrences(trace, " Create"), 1) << trace;
  EXPECT_NE(trace.find("#1 Open u1 " + SignOf() + " api=CtpTestGateway pass=pw-123"), std::string::npos) << trace;
  EXPECT_EQ(SignOf(), "QzA:4j'_u3CtpTestGat");  // the sign keeps 20 characters
}

TEST_F(HubTest, SecondOpenWithinTheGuardIsRefusedThenSentAgain) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  EXPECT_EQ(OpenSession(), kHubPending);
  // Once the guard's 200 ms have passed the open goes to the same adapter.
  int result = kHubPending;
  // The deadline turns a guard that stays set into a failed check below instead of an endless
  // loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (result == kHubPending && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    result = OpenSession();
  }
  EXPECT_EQ(result, 0);
  const std::string trace = Trace();
  // Polling every 20 ms through a 200 ms guard makes about ten attempts, yet the trace holds two
  // opens: the attempts answered kHubPending stop in the hub.
  EXPECT_EQ(Occurrences(trace, "Open u1"), 2) << trace;
  EXPECT_EQ(Occurrences(trace, " Create"), 1) << trace;
}

TEST_F(HubTest, LoginAnswerClearsTheOpenGuard) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  // No sleep separates this answer from the next open. Without the answer that open would get
  // kHubPending, as in the test above.
  Cmd("login 1 0");
  EXPECT_EQ(OpenSession(), 0);
}

TEST_F(HubTest, AdapterResultsBecomeHubCodes) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  const std::string sign = SignOf();
  struct Case {
    int adapter;
    int hub;
  } cases[] = {{0, 0}, {-1, kHubNotOffered}, {5, kHubRefused}};
  for (const auto& c : cases) {
    // Sets what the fake returns before the hub calls it. The second case follows an accepted
    // query at once and still expects the adapter's own result, so a repeated QryMoney is not held
    // pending here.
    Cmd("result QryMoney " + std::to_string(c.adapter));
    EXPECT_EQ(trade->QryMoney("u1", sign.c_str()), c.hub) << c.adapter;
  }
  // Request type 12 has no adapter operation: refused without a call.
  const std::string before = Trace();
  // kHubRefused is also what an adapter result of 5 gives, so the code alone cannot show where the
  // refusal arose. The unchanged trace shows that the adapter was not called.
  EXPECT_EQ(trade->Dispatch("u1", sign, nullptr, tatQryExchangeState, 0), kHubRefused);
  EXPECT_EQ(Trace(), before);
  // Never opened: no adapter.
  EXPECT_EQ(trade->QryMoney("u2", "other-sign"), kHubNoAdapter);
}

TEST_F(HubTest, RefusedQueryClearsItsGuardAtOnce) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  const std::string sign = SignOf();
  EXPECT_EQ(trade->QryBill("u1", sign.c_str(), "2026-12-16", 'D', 'N'), 0);
  // Proves that the guard is set by an accepted query. Without this step the last check of the
  // test would also pass with no guard at all.
  EXPECT_EQ(trade->QryBill("u1", sign.c_str(), "2026-12-16", 'D', 'N'), kHubPending);
  // The answer's last record completes the request.
  TBillHead bill{};
  Put(bill.UserNo, "u1");
  Put(bill.BillDate, "2026-12-16");
  Put(bill.BillText, sign.c_str());
  std::string hex;
  // Reading the bytes as unsigned keeps two digits for each. A negative signed char would be
  // widened and print as eight, such as ffffffc4.
  for (std::size_t i = 0; i < sizeof bill; ++i) hex += FormatText("%02x", reinterpret_cast<std::uint8_t*>(&bill)[i]);
  Cmd("raw 1 25 60 Y 0 " + hex + "00");
  Cmd("result QryBill 7");
  EXPECT_EQ(trade->QryBill("u1", sign.c_str(), "2026-12-16", 'D', 'N'), kHubRefused);
  Cmd("result QryBill 0");
  // The call just before was refused by the adapter with 7. Had it left its guard set, this one
  // would return kHubPending.
  EXPECT_EQ(trade->QryBill("u1", sign.c_str(), "2026-12-16", 'D', 'N'), 0);
}

// Every thread of this process on the one processor the caller runs on, so
// that a woken thread runs before its waker goes on, as on a busy machine.
class OneProcessor {
 public:
  OneProcessor() {
    // The old mask has to be read before ForEachThread narrows it, or the destructor would put
    // back the single processor.
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t one;
    CPU_ZERO(&one);
    // The processor the caller is running on is one it may use; a fixed number such as 0 could lie
    // outside the allowed set.
    CPU_SET(sched_getcpu(), &one);
    ForEachThread(one);
  }
  ~OneProcessor() { ForEachThread(before_); }

 private:
  // sched_setaffinity changes one thread, not the process, so the thread ids are taken from the
  // directory names under /proc/self/task. Threads started later inherit the mask of the thread
  // that creates them.
  static void ForEachThread(const cpu_set_t& set) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
      sched_setaffinity(std::stoi(task.path().filename().string()), sizeof set, &set);
  }
  cpu_set_t before_{};
};

TEST_F(HubTest, TheNextQueryAskedFromInsideTheLastAnswerIsNotHeldPending) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  const std::string sign = SignOf();
  TBillHead bill{};
  Put(bill.UserNo, "u1");
  Put(bill.BillDate, "2026-12-16");
  Put(bill.BillText, sign.c_str());
  std::string hex;
  for (std::size_t i = 0; i < sizeof bill; ++i) hex += FormatText("%02x", reinterpret_cast<std::uint8_t*>(&bill)[i]);
  ASSERT_EQ(trade->QryBill("u1", sign.c_str(), "2026-12-16", 'D', 'N'), 0);
  // A statement report: each day asked from inside the day before's answer.
  std::mutex lock;
  std::condition_variable answered;
  std::vector<int> asked;
  recorder.Watch([&](const Recorder::Event& e) {
    if (e.code != 25) return;
    // Asked while the answer is still being delivered: a hub that cleared the guard after the
    // callback would return kHubPending here. The test's mutex is taken afterwards, so it is not
    // held during the hub call.
    const int result = trade->QryBill("u1", sign.c_str(), "2026-12-16", 'D', 'N');
    std::lock_guard<std::mutex> g(lock);
    asked.push_back(result);
    answered.notify_all();
  });
  {
    OneProcessor pinned;
    // Day 0 answers the query made before the loop, and its callback asks for day 1, whose result
    // is asked[0].
    for (std::size_t day = 0; day < 20; ++day) {
      Cmd("raw 1 25 60 Y 0 " + hex + "00");
      std::unique_lock<std::mutex> g(lock);
      // The predicate looks at the number of results, so an answer that arrives before the wait
      // begins is not missed.
      ASSERT_TRUE(answered.wait_for(g, std::chrono::milliseconds(kWaitMs), [&] { return asked.size() > day; })) << day;
      EXPECT_EQ(asked[day], 0) << "day " << day;
    }
  }
  // The watcher refers to lock, answered and asked, which are locals of this test, so it must be
  // gone before they are.
  recorder.Watch({});
}

TEST_F(HubTest, AdaptersAreMadeOnlyOfMarkedPlugInsByPlainNames) {
  MakeHub();
  loader.apis[L"SettingsStore"] = settings.Api();
  // One name can be loaded but belongs to no adapter, one puts a path before a name that opens in
  // other tests, and one is unknown to the loader.
  for (const char* name : {"SettingsStore", "../plugins/CtpTestGateway", "Missing"}) {
    TSiteInfo site{};
    Put(site.TradeApi, name);
    Put(site.Address, "127.0.0.1");
    site.Port = 1;
    EXPECT_EQ(trade->OpenWithSite(&site, "u1", "", "", "", "", "", 'N'), kHubNoAdapter) << name;
  }
  std::lock_guard<std::mutex> l(loader.lock);
  // The return code would be the same if the plug-in were loaded first and then rejected; the
  // loader's list shows it was not even asked for.
  for (const auto& asked : loader.asked) EXPECT_NE(asked, L"SettingsStore");
}

TEST_F(HubTest, CloudSignOpensTheDolveAdapter) {
  MakeHub();
  TLogin login{};
  Put(login.UserNo, "u1");
  Put(login.TradeApi, "CtpTestGateway");
  // The two fields disagree on purpose: the adapter named in the cloud sign wins over TradeApi.
  Put(login.CloudSign, SignOf("DolveGateway").c_str());
  EXPECT_EQ(trade->ReopenLogin(&login), 0);
  EXPECT_NE(Trace("DolveGateway").find("#1 Open u1"), std::string::npos);
  EXPECT_EQ(Trace("CtpTestGateway").find("Create"), std::string::npos);
}

// A strategy order (kind 28) and a cloud spread order (kind 24) go to the
// account's cloud adapter; without one each is kept, refused ('B').
TEST_F(HubTest, StrategyAndCloudSpreadOrdersWithoutACloudAdapterAreKeptRefused) {
  MakeHub();
  TExt2Insert strategy{};
  Put(strategy.Sign, "s9");
  Put(strategy.UserNo, "u9");
  Put(strategy.Text1, "SHFE|F|CU|2309");
  strategy.Flag1 = '2';
  strategy.Flag3 = '0';
  strategy.ParamKind = 'D';
  // The returned number is the key of the kept record, even for a refused order.
  const int second = trade->InsertExt2(&strategy);
  const TExt2Record* kept = trade->GetTradeData()->GetExt2Record(static_cast<std::uint32_t>(second));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->State, 'B');
  EXPECT_EQ(kept->Insert.Flag1, '2');
  // The test leaves Flag2 at zero, so the 'E' is filled in on the way to the record.
  EXPECT_EQ(kept->Insert.Flag2, 'E');
  EXPECT_EQ(kept->Insert.Flag3, '0');
  EXPECT_EQ(kept->Insert.ParamKind, 'D');
  EXPECT_STREQ(kept->Insert.Text1, "SHFE|F|CU|2309");
  TExt1Insert spread{};
  // Text0 carries the sign and Text21 the user, as Sign and UserNo do in the strategy order.
  Put(spread.Text0, "s9");
  Put(spread.Text21, "u9");
  const int first = trade->InsertExt1(&spread);
  const TExt1Record* keptSpread = trade->GetTradeData()->GetExt1Record(static_cast<std::uint32_t>(first));
  ASSERT_NE(keptSpread, nullptr);
  EXPECT_EQ(keptSpread->State, 'B');
  EXPECT_NE(keptSpread->Value956, 0);
}

TEST_F(HubTest, OrderOfTypeEightTakesThreeIds) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  TOrderInsert order = NewOrder('8', 'O', 1);
  const int first = trade->InsertOrder(&order);
  order.OrderType = '2';
  // If the first order gets id 5, then 6 and 7 are used up with it and the next order gets 8.
  EXPECT_EQ(trade->InsertOrder(&order), first + 3);
}

// The order's first report already names the source the broker's answers
// and a restart bring back ('E' for every source but 'S'), so a list never
// shows one order under two sources.
TEST_F(HubTest, AnOrdersFirstReportCarriesTheSourceItKeeps) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  const struct {
    char sent, shown;
  } cases[] = {{'k', 'E'}, {'U', 'E'}, {'S', 'S'}};
  // Starts from the reports already recorded, so each pass waits for exactly one more.
  int reports = recorder.Count(28);
  for (const auto& c : cases) {
    TOrderInsert order = NewOrder('2', 'O', 1);
    order.OrderWay = c.sent;
    const int id = trade->InsertOrder(&order);
    ASSERT_TRUE(recorder.WaitCount(28, ++reports)) << c.sent;
    const auto* reported = static_cast<const TOrder*>(recorder.Events().back().record);
    EXPECT_EQ(reported->OrderId, id);
    EXPECT_EQ(reported->Insert.OrderWay, c.shown) << "sent " << c.sent;
  }
}

class ModifyTest : public HubTest {
 protected:
  // An order of 10 lots, 4 filled, working at the broker.
  int WorkingOrder() {
    MakeHub();
    // The ASSERT macros return without a value and cannot be used in a function that returns an
    // id, hence EXPECT here.
    EXPECT_EQ(OpenSession(), 0);
    Ready();
    TOrderInsert order = NewOrder('2', 'C', 10);
    const int id = trade->InsertOrder(&order);
    // The insert must have reached the adapter before the broker's report on that id is played.
    EXPECT_TRUE(WaitTrace("InsertOrder " + std::to_string(id) + " qty=10"));
    EXPECT_EQ(Cmd("order 1 " + std::to_string(id) + " 5 4 B1"), "ok");
    return id;
  }
  TOrderModify Change(int id) {
    TOrderModify m{};
    m.Insert = NewOrder('2', 'C', 10);
    m.OrderId = id;
    return m;
  }
};

TEST_F(ModifyTest, ConfirmedCancelInsertsTheRestLessTheFills) {
  const int id = WorkingOrder();
  const TOrderModify m = Change(id);
  // ModifyOrder blocks until the cancel is confirmed, so it runs on its own thread while this one
  // plays the broker. If the assertion below fails, the future's destructor still waits for the
  // call, and m outlives it.
  auto result = std::async(std::launch::async, [&] { return trade->ModifyOrder(&m); });
  ASSERT_TRUE(WaitTrace("CancelOrder " + std::to_string(id)));
  EXPECT_EQ(Cmd("order 1 " + std::to_string(id) + " 9 4"), "ok");  // cancelled, 4 filled
  const int next = result.get();
  EXPECT_GT(next, id);
  // The quantity asked for covers the whole order, fills included: 10 - 4 = 6 lots are left to
  // insert.
  EXPECT_TRUE(WaitTrace("InsertOrder " + std::to_string(next) + " qty=6"));
}

TEST_F(ModifyTest, UnconfirmedCancelInsertsNothing) {
  WriteParam("[TradeParam]\nModifyWaitMs=150\n");
  const int id = WorkingOrder();
  const TOrderModify m = Change(id);
  EXPECT_EQ(trade->ModifyOrder(&m), -2);
  const std::string trace = Trace();
  // The one insert is the original order. While its cancel is unconfirmed it may still fill, and a
  // second order could then trade the same lots twice.
  EXPECT_EQ(Occurrences(trace, "InsertOrder"), 1) << trace;
  EXPECT_EQ(Occurrences(trace, "CancelOrder"), 1) << trace;
}

TEST_F(ModifyTest, FilledOrderIsNotChanged) {
  const int id = WorkingOrder();
  TOrderModify m = Change(id);
  // A new total of 4 equals the 4 lots already filled, so nothing is left to change and no cancel
  // is sent.
  m.Insert.OrderQty = 4;
  EXPECT_EQ(trade->ModifyOrder(&m), 1);
  EXPECT_EQ(Occurrences(Trace(), "CancelOrder"), 0);
}

TEST_F(HubTest, OrderLimitRefusesWithTheMapText) {
  TContractKey contract{};
  settings.SetLimit(korvane::ContractKeyText(contract), 1, 5);
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  TOrderInsert order = NewOrder('2', 'O', 1);
  const int first = trade->InsertOrder(&order);
  ASSERT_EQ(Cmd("order 1 " + std::to_string(first) + " 4 0 A1"), "ok");  // counted
  // The first report comes from the insert and the second from the broker's answer; waiting for
  // both has the action counted before the next order is tried.
  ASSERT_TRUE(recorder.WaitCount(28, 2));
  const int second = trade->InsertOrder(&order);
  ASSERT_TRUE(recorder.WaitCount(28, 3));
  // Keeps the list alive, because refused is a reference into it.
  const auto events = recorder.Events();
  const auto& refused = events.back();
  EXPECT_EQ(static_cast<const TOrder*>(refused.record)->OrderId, second);
  EXPECT_EQ(refused.text, "Order actions of the contract: 1, limit 1");
  // The refused order got an id and a report, but the adapter saw just the first one.
  EXPECT_EQ(Occurrences(Trace(), "InsertOrder"), 1);
}

}  // namespace
}  // namespace korvane::hub::test
