// DolveGateway installed in a temporary installation and loaded as the hub
// loads it, its adapters talking to a real simfront's order cloud (TLS
// checked against simfront's certificate): the session's events 80 and 81,
// the login record's state, the held orders' reports, and a fired order
// heard by the account's CTP session.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "CtpTestLoader.h"
#include "CtpTestPlugin.h"
#include "RawTradeSpiStubs.h"
#include "SimFrontProcess.h"
#include "TraderClient.h"
#include "korvane/LogApi.h"
#include "platform/Codepage.h"

namespace {

using korvane::IRawTradeApi;
using korvane::TLogin;
using korvane::TOrder;

// Keeps names and lines in memory under one lock, so writes may come from several threads. The
// lines of all logs go into one vector.
class LogFake : public ILogClient {
 public:
  TLog* OpenLog(const wchar_t* name, bool, bool, bool) override {
    std::lock_guard<std::mutex> g(lock);
    names.push_back(platform::FromWide(name));
    // Only a non-null handle is needed: WriteLog ignores it, and nothing here reads a TLog through
    // it.
    return reinterpret_cast<TLog*>(&names);
  }
  void WriteLog(TLog*, char, int, const char* data, int length) override {
    std::lock_guard<std::mutex> g(lock);
    lines.emplace_back(data, static_cast<size_t>(length));
  }
  std::mutex lock;
  std::vector<std::string> names, lines;
};

class Loader : public TModuleLoaderApi {
 public:
  void* CreatePluginApi(const wchar_t* name, const wchar_t*) override {
    // A void* keeps no type, so each object is first cast to the interface it will be used as;
    // without that the address could be that of another base.
    if (std::wstring(name) == L"NativeGateway") return static_cast<korvane::ITradeApi*>(&hub);
    if (std::wstring(name) == L"LogServer") return static_cast<ILogClient*>(&log);
    return nullptr;
  }
  void FreePluginApi(const wchar_t*, void*) override {}
  ctptest::TestHubApi<ctptest::HubOrderData> hub;
  LogFake log;
};

Loader& TheLoader() {
  static Loader loader;
  return loader;
}
ctptest::Plugin& ThePlugin() {
  // TheLoader() is finished before plugin is, so at exit it is destroyed after it, and the address
  // handed over stays good for the plugin's whole life.
  static ctptest::Plugin plugin("DolveGateway", &TheLoader());
  return plugin;
}

// What the adapter reports, in order, with the thread it came on.
class Spi : public korvane::stubs::IRawTradeSpiStub {
 public:
  // The code is what the tests look for: 28 for an order, 86 and 92 for the two kinds of extension
  // record. Only the record that belongs to the code is filled; the others stay zero.
  struct Event {
    int code;
    TLogin login{};
    TOrder order{};
    int error;
    korvane::TExt1Record ext1{};
    korvane::TExt2Record ext2{};
  };
  void OnEvent80(IRawTradeApi*, const TLogin* l, int error) override { Add(80, l, nullptr, error); }
  void OnEvent81(IRawTradeApi*, const TLogin* l, int error) override { Add(81, l, nullptr, error); }
  void OnOrder(IRawTradeApi*, const TOrder* o, int error, char) override { Add(28, nullptr, o, error); }
  void OnExt1(IRawTradeApi*, const korvane::TExt1Record* r, int error, char) override {
    // Add carries only a login or an order, so this record is copied in here before the event is
    // queued under the same lock.
    Event e{86, {}, {}, error};
    e.ext1 = *r;
    std::lock_guard<std::mutex> g(lock_);
    events_.push_back(e);
    cv_.notify_all();
  }
  void OnExt2(IRawTradeApi*, const korvane::TExt2Record* r, int error, char) override {
    Event e{92, {}, {}, error};
    e.ext2 = *r;
    std::lock_guard<std::mutex> g(lock_);
    events_.push_back(e);
    cv_.notify_all();
  }
  void OnEvent94(IRawTradeApi*, const void*, int error, char) override { Add(94, nullptr, nullptr, error); }
  // These three are queued so that a session event the adapter should not send turns up ahead of
  // the 80 a test expects first.
  void OnConnect(IRawTradeApi*, const TLogin*) override { Add(2, nullptr, nullptr, 0); }
  void OnLogin(IRawTradeApi*, const TLogin*, int e) override { Add(5, nullptr, nullptr, e); }
  void OnDisconnect(IRawTradeApi*, const TLogin*, int e) override { Add(3, nullptr, nullptr, e); }
  // Takes the oldest event off the queue. One that came before the call is found at once, since
  // the condition is tested before waiting; on a timeout *out is left as it was.
  bool Next(Event* out, int timeoutMs = 15000) {
    std::unique_lock<std::mutex> g(lock_);
    if (!cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return !events_.empty(); })) return false;
    *out = events_.front();
    events_.pop_front();
    return true;
  }
  // The next order report that fits.
  bool NextOrder(TOrder* out, const std::function<bool(const TOrder&)>& fits) {
    // Events that do not fit are taken off and lost, an 81 among them, so a test has to ask for
    // things in the order they arrive. The 15 s start anew with each event.
    Event e;
    while (Next(&e))
      if (e.code == 28 && fits(e.order)) {
        *out = e.order;
        return true;
      }
    return false;
  }

 private:
  void Add(int code, const TLogin* l, const TOrder* o, int error) {
    Event e{code, {}, {}, error};
    if (l) e.login = *l;
    if (o) e.order = *o;
    std::lock_guard<std::mutex> g(lock_);
    events_.push_back(e);
    cv_.notify_all();
  }
  std::mutex lock_;
  std::condition_variable cv_;
  std::deque<Event> events_;
};

// N comes from the array itself, so text that is too long is cut to N - 1 characters and still
// ends in a zero.
template <size_t N>
void Put(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

struct DolveFixture : ::testing::Test {
  std::unique_ptr<simtest::SimFrontProcess> sim;
  void SetUp() override {
    ASSERT_NE(ThePlugin().create, nullptr) << dlerror();
    // A fresh simfront for each test keeps held orders and refusals out of the next one.
    // 86,400,000 ms is a day, far longer than a test runs; the prices a test needs are set by
    // Control.
    sim = std::make_unique<simtest::SimFrontProcess>("", std::vector<std::string>{"--tick-ms", "86400000"});
    std::string error;
    ASSERT_TRUE(sim->Start(&error)) << error;
    // Has to follow Start, since the certificate's path is asked of the running process, and to
    // come before a test opens its adapter.
    setenv("SIMFRONT_CA_FILE", sim->ports().cert.c_str(), 1);
  }
  void TearDown() override { unsetenv("SIMFRONT_CA_FILE"); }
  // Sign is the main session's and CloudSign the cloud session's; they differ so that a test can
  // tell which of the two a record carries.
  TLogin Main() const {
    TLogin l{};
    Put(l.Sign, "MAIN-SIGN");
    Put(l.UserNo, "10001");
    Put(l.Password, "sim123456");
    l.UserType = 'c';
    Put(l.CloudSign, "CLOUD-SIGN");
    Put(l.CloudCompanyNo, "SIM");
    Put(l.CloudSiteNo, "SimCloud");
    Put(l.CloudAddress, "127.0.0.1");
    l.CloudPort = static_cast<std::uint16_t>(sim->ports().cloud);
    l.Status = 26;
    l.LoginOk = 'Y';
    return l;
  }
  // A buy of one lot of cu2309 that is held until the price reaches trigger: with 68030 it stays
  // held at 68000 and fires at 68030 itself.
  static TOrder Condition(double trigger) {
    TOrder o{};
    Put(o.Insert.Sign, "MAIN-SIGN");
    Put(o.Insert.Contract.ExchangeNo, "SHFE");
    o.Insert.Contract.CommodityType = 'F';
    Put(o.Insert.Contract.CommodityNo, "CU");
    Put(o.Insert.Contract.ContractNo1, "2309");
    Put(o.Insert.UserNo, "10001");
    o.Insert.OrderType = '2';
    o.Insert.OrderWay = 'g';
    o.Insert.ValidType = '0';
    o.Insert.Direct = 'B';
    o.Insert.Offset = 'O';
    o.Insert.Hedge = 'T';
    o.Insert.TriggerMode = 'L';
    o.Insert.TriggerCondition = 'G';
    o.Insert.TriggerPrice = trigger;
    o.Insert.OrderQty = 1;
    o.Insert.StrategyType = 'D';
    o.Insert.ReqFlag5 = 'M';
    o.Insert.ReqFlag6 = 'N';
    o.Insert.ReqFlag7 = 'N';
    return o;
  }
};

TEST_F(DolveFixture, TheCloudSessionReportsItsLoginAndItsEnd) {
  Spi spi;
  ctptest::Adapter adapter(ThePlugin(), spi);
  ASSERT_NE(adapter.get(), nullptr);
  TLogin main = Main();
  // 0 says only that the attempt is under way; how the login went comes with event 80.
  ASSERT_EQ(adapter->Open(&main), 0);
  Spi::Event e;
  ASSERT_TRUE(spi.Next(&e));
  ASSERT_EQ(e.code, 80);  // no session events of its own before it
  EXPECT_EQ(e.login.Cloud, 'Y');
  EXPECT_EQ(e.login.CloudResult, 0);
  EXPECT_STREQ(e.login.Sign, "MAIN-SIGN");  // a copy of the main login
  EXPECT_EQ(e.login.Password[0], 0);        // without its secret
  EXPECT_STREQ(adapter->GetLogin()->Sign, "CLOUD-SIGN");
  EXPECT_EQ(adapter->GetLogin()->LoginOk, 'Y');
  EXPECT_EQ(adapter->GetLogin()->Status, 26);
  ASSERT_EQ(adapter->Open(&main), 0);  // logged in: changes nothing
  // The number in the answer is how many links were cut: none for another user, one for 10001
  // further down.
  EXPECT_EQ(sim->Control("cloud-drop 10002"), "OK 0");

  TOrder order = Condition(999990);
  ASSERT_EQ(adapter->InsertOrder(&order, 31), 0);
  TOrder held;
  ASSERT_TRUE(spi.NextOrder(&held, [](const TOrder& o) { return o.OrderId == 31; }));
  EXPECT_EQ(held.OrderState, '2');
  EXPECT_EQ(held.Insert.OrderWay, 'E');
  EXPECT_EQ(std::string(held.OrderNo).substr(0, 3), "CLD");
  EXPECT_STREQ(held.Insert.Sign, "MAIN-SIGN");
  // 0 means the request went out. Its effect is seen in the next report for the order, here state
  // 'D'.
  ASSERT_EQ(adapter->SuspendOrder(31), 0);
  ASSERT_TRUE(spi.NextOrder(&held, [](const TOrder& o) { return o.OrderId == 31; }));
  EXPECT_EQ(held.OrderState, 'D');

  // The link goes: 81 with 'N', the record shows it, requests are refused.
  EXPECT_EQ(sim->Control("cloud-drop 10001"), "OK 1");
  ASSERT_TRUE(spi.Next(&e));
  EXPECT_EQ(e.code, 81);
  EXPECT_EQ(e.login.Cloud, 'N');
  EXPECT_EQ(adapter->GetLogin()->LoginOk, 'N');
  EXPECT_EQ(adapter->GetLogin()->Status, 0);
  // With the link down both requests answer 1 at once instead of waiting for the reopen.
  EXPECT_EQ(adapter->ResumeOrder(31), 1);
  EXPECT_EQ(adapter->InsertOrder(&order, 32), 1);

  // Opened again (the hub's reopen): the held order comes back as it was.
  ASSERT_EQ(adapter->Open(&main), 0);
  ASSERT_TRUE(spi.Next(&e));
  EXPECT_EQ(e.code, 80);
  EXPECT_EQ(e.login.Cloud, 'Y');
  // No request was made for this report: held orders are listed after the login, and the
  // suspension outlived the link. Open takes main as const, so its password was still there for
  // the second login.
  ASSERT_TRUE(spi.NextOrder(&held, [](const TOrder& o) { return o.OrderId == 31; }));
  EXPECT_EQ(held.OrderState, 'D');
  ASSERT_EQ(adapter->CancelOrder(31), 0);
  ASSERT_TRUE(spi.NextOrder(&held, [](const TOrder& o) { return o.OrderId == 31; }));
  EXPECT_EQ(held.OrderState, '9');
  EXPECT_EQ(adapter->Close(0), 0);
  ASSERT_TRUE(spi.Next(&e));
  EXPECT_EQ(e.code, 81);
  EXPECT_EQ(adapter->Request38(nullptr), -1);
}

// A strategy order record (request 36) is held as it came, listed again at a
// reopen and cancelled by request 37.
TEST_F(DolveFixture, StrategyOrderRecordsAreHeldListedAndCancelled) {
  Spi spi;
  ctptest::Adapter adapter(ThePlugin(), spi);
  TLogin main = Main();
  ASSERT_EQ(adapter->Open(&main), 0);
  Spi::Event e;
  ASSERT_TRUE(spi.Next(&e));
  ASSERT_EQ(e.login.Cloud, 'Y');
  korvane::TExt1Record record{};
  Put(record.Insert.Text0, "MAIN-SIGN");
  Put(record.Insert.Text21, "10001");
  record.Insert.RecordId = 12;
  record.State = '0';
  // Does not survive the insert: the held record comes back with a KeyText that begins with CLD.
  Put(record.KeyText, "grid-1");
  // A spread the cloud works: cu2309 against cu2310, waiting for a spread it never reaches.
  record.Insert.LegCount = 2;
  Put(record.Insert.LegText[0], "SHFE|F|CU|2309");
  Put(record.Insert.LegText[1], "SHFE|F|CU|2310");
  record.Insert.LegByte1[0] = 'B';
  record.Insert.LegByte1[1] = 'S';
  record.Insert.LegValue1[0] = record.Insert.LegValue1[1] = 1;
  record.Insert.Ext1Type = '0';
  record.Insert.Byte478 = 'B';
  record.Insert.Value529 = 1;
  record.Insert.Byte546 = 'L';
  record.Insert.Value537 = -99999;
  // Events of other kinds are skipped, but the first record report decides: in another state it
  // gives an empty record, whose RecordId 0 fails the check that follows. An unexpected report in
  // between is thus not passed over.
  auto next = [&](char state) {
    Spi::Event x;
    while (spi.Next(&x))
      if (x.code == 86) return x.ext1.State == state ? x.ext1 : korvane::TExt1Record{};
    return korvane::TExt1Record{};
  };
  ASSERT_EQ(adapter->InsertExt1(&record, 12), 0);
  korvane::TExt1Record held = next('2');
  EXPECT_EQ(held.Insert.RecordId, 12u);
  EXPECT_EQ(std::string(held.KeyText).rfind("CLD", 0), 0u) << held.KeyText;  // the cloud's number
  EXPECT_EQ(sim->Control("cloud-drop 10001"), "OK 1");
  ASSERT_TRUE(spi.Next(&e));
  ASSERT_EQ(e.code, 81);
  EXPECT_EQ(adapter->CancelExt1(12), 1);
  ASSERT_EQ(adapter->Open(&main), 0);
  ASSERT_EQ(next('2').Insert.RecordId, 12u);  // listed at the login
  ASSERT_EQ(adapter->CancelExt1(12), 0);
  EXPECT_EQ(next('9').Insert.RecordId, 12u);
  // The second cancel answers 0 like the first; that it was refused shows only in the report.
  ASSERT_EQ(adapter->CancelExt1(12), 0);
  korvane::TExt1Record again = next('9');
  EXPECT_NE(again.Value956, 0);  // no longer held: refused, unchanged
  // One the cloud cannot work (no legs) is refused.
  korvane::TExt1Record bare{};
  Put(bare.Insert.Text21, "10001");
  // LegCount stays 0 here. InsertExt1 itself still answers 0, and the refusal is a report in state
  // 'B' with Value956 set.
  bare.Insert.RecordId = 13;
  ASSERT_EQ(adapter->InsertExt1(&bare, 13), 0);
  korvane::TExt1Record refused = next('B');
  EXPECT_EQ(refused.Insert.RecordId, 13u);
  EXPECT_NE(refused.Value956, 0);
}

// A strategy order through the adapter: held running ('L') with its first
// log line, cancelled ('A'); down, the requests answer 1.
TEST_F(DolveFixture, StrategyOrdersAreHeldLoggedAndCancelled) {
  Spi spi;
  ctptest::Adapter adapter(ThePlugin(), spi);
  TLogin main = Main();
  ASSERT_EQ(adapter->Open(&main), 0);
  Spi::Event e;
  ASSERT_TRUE(spi.Next(&e));
  ASSERT_EQ(e.login.Cloud, 'Y');
  korvane::TExt2Record record{};
  Put(record.Insert.Sign, "MAIN-SIGN");
  Put(record.Insert.UserNo, "10001");
  Put(record.Insert.Text1, "SHFE|F|CU|2309");
  record.Insert.Flag4 = 'B';
  record.Insert.Flag5 = 'O';
  record.Insert.ParamKind = 'C';
  record.Insert.Flag7 = 'Q';
  record.Insert.Count = 2;
  // The parameter is copied in as raw bytes: it fills the first four of Params, and the rest stay
  // zero.
  const std::uint32_t one = 1;
  std::memcpy(record.Insert.Params, &one, 4);
  record.RecordId = 31;
  ASSERT_EQ(adapter->InsertExt2(&record, 31), 0);
  // Drops events of other codes on its way, so next(92) followed by next(94) needs the log line to
  // come after the held report. On a timeout the event is empty, and its code 0 matches nothing.
  auto next = [&](int code) {
    Spi::Event x{};
    while (spi.Next(&x))
      if (x.code == code) return x;
    return Spi::Event{};
  };
  Spi::Event held = next(92);
  EXPECT_EQ(held.ext2.RecordId, 31u);
  EXPECT_EQ(held.ext2.State, 'L');
  EXPECT_EQ(std::string(held.ext2.KeyText).rfind("CLD", 0), 0u);
  EXPECT_EQ(next(94).code, 94);  // its first log line
  const korvane::TExt2Action cancel{31, 'C'};
  ASSERT_EQ(adapter->ActionExt2(&cancel), 0);
  // This has to be the very next 92 after the held one; a further report in 'L' would fail the
  // check.
  Spi::Event cancelled = next(92);
  EXPECT_EQ(cancelled.ext2.State, 'A');
  EXPECT_EQ(sim->Control("cloud-drop 10001"), "OK 1");
  ASSERT_EQ(next(81).code, 81);
  EXPECT_EQ(adapter->ActionExt2(&cancel), 1);
  EXPECT_EQ(adapter->InsertExt2(&record, 32), 1);
}

TEST_F(DolveFixture, ARefusedOrUnreachableCloudGivesEightyWithN) {
  struct Case {
    const char* name;
    bool refuse;
    int port;  // 0: the cloud's
    // 3 comes when the cloud answers the login with a refusal, -1 when there is no connection to
    // ask over.
    int result;
  } cases[] = {{"refused", true, 0, 3}, {"nobody there", false, 1, -1}};
  for (const Case& c : cases) {
    if (c.refuse) {
      ASSERT_EQ(sim->Control("refuse-login 10001"), "OK") << c.name;
    }
    Spi spi;
    ctptest::Adapter adapter(ThePlugin(), spi);
    TLogin main = Main();
    if (c.port) main.CloudPort = static_cast<std::uint16_t>(c.port);
    ASSERT_EQ(adapter->Open(&main), 0) << c.name;
    Spi::Event e;
    ASSERT_TRUE(spi.Next(&e)) << c.name;
    EXPECT_EQ(e.code, 80) << c.name;
    EXPECT_EQ(e.login.Cloud, 'N') << c.name;
    EXPECT_EQ(e.login.CloudResult, c.result) << c.name;
    EXPECT_NE(e.login.CloudText[0], 0) << c.name;
    EXPECT_EQ(adapter->GetLogin()->LoginOk, 'N') << c.name;
    TOrder order = Condition(1);
    EXPECT_EQ(adapter->InsertOrder(&order, 1), 1) << c.name;
    // Clears the refusal set above, so the second case fails for its port alone.
    sim->Control("clear");
  }
}

TEST_F(DolveFixture, AFiredOrderReachesTheAccountsCtpSession) {
  simtest::TraderClient ctp("thosttraderapi_ctv6", "_ZN19CThostFtdcTraderApi19CreateFtdcTraderApiEPKc");
  ASSERT_TRUE(ctp.Connect(sim->FrontAddress()));
  ASSERT_EQ(ctp.Login("10001").errorId, 0);
  ctp.Confirm("10001");
  // The price has to be below the trigger before the order goes in, or the order could fire before
  // it was seen held.
  ASSERT_EQ(sim->Control("price cu2309 68000"), "OK");
  Spi spi;
  ctptest::Adapter adapter(ThePlugin(), spi);
  TLogin main = Main();
  ASSERT_EQ(adapter->Open(&main), 0);
  Spi::Event e;
  ASSERT_TRUE(spi.Next(&e));
  ASSERT_EQ(e.login.Cloud, 'Y');
  TOrder order = Condition(68030);
  ASSERT_EQ(adapter->InsertOrder(&order, 5), 0);
  TOrder r;
  ASSERT_TRUE(spi.NextOrder(&r, [](const TOrder& o) { return o.OrderState == '2'; }));
  ASSERT_EQ(sim->Control("price cu2309 68030"), "OK");
  // Reports in state 'H' that do not carry the match yet are passed over.
  ASSERT_TRUE(spi.NextOrder(&r, [](const TOrder& o) { return o.OrderState == 'H' && o.MatchQty == 1; }));
  simtest::Event placed;
  // The account's own CTP session is the second witness: it has to hear of the order too. Orders
  // with another FrontID are skipped.
  ASSERT_TRUE(ctp.spi.log.Next("OnRtnOrder", &placed, 15000, [](const simtest::Event& x) {
    return x.As<CThostFtdcOrderField>().FrontID == 5;
  }));
  char system[32];
  // Nineteen digits and an 'o': a BrokerOrderSeq of 12 gives 0000000000000000012o. Finding it in
  // SystemNo ties the cloud's report to the order the CTP session saw.
  std::snprintf(system, sizeof system, "%019do", placed.As<CThostFtdcOrderField>().BrokerOrderSeq);
  EXPECT_STREQ(r.SystemNo, system);
  // 10 above the 68030 that fired the order: the report carries the price of the match, not the
  // trigger.
  EXPECT_EQ(r.MatchPrice, 68040);

  // An order that fires while the link is down shows as fired at the reopen.
  TOrder second = Condition(68100);
  // 68100 is above the 68030 now set, so this order is held at first.
  ASSERT_EQ(adapter->InsertOrder(&second, 6), 0);
  ASSERT_TRUE(spi.NextOrder(&r, [](const TOrder& o) { return o.OrderId == 6 && o.OrderState == '2'; }));
  ASSERT_EQ(sim->Control("cloud-drop 10001"), "OK 1");
  ASSERT_TRUE(spi.Next(&e));
  ASSERT_EQ(e.code, 81);
  EXPECT_EQ(adapter->CancelOrder(6), 1);  // the hub answers 953001
  ASSERT_EQ(sim->Control("price cu2309 68100"), "OK");
  // The link is still down, so order 6 fired without the adapter: both 5 and 6 are listed with
  // 'H'. Asking before the reopen also makes sure the firing is over by then.
  EXPECT_EQ(sim->Control("cloud-orders 10001"), "OK 2 1 5 D H 2 6 D H");
  ASSERT_EQ(adapter->Open(&main), 0);
  // Order 5 may be listed as well, and the filter skips it. The first report for 6 already has to
  // show 'H'.
  ASSERT_TRUE(spi.NextOrder(&r, [](const TOrder& o) { return o.OrderId == 6; }));
  EXPECT_EQ(r.OrderState, 'H');
}

}  // namespace
