// The order side's answers and pushes of the stock-option build as the T2
// link hands them over: messages made with the T2 stand-in's packer go to
// OnReceivedBizMsg of an adapter without a connection, whose hub is a
// stand-in holding orders and fills (it takes in what it is told); the
// reports and the log lines are recorded.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CtpTestLoader.h"
#include "EtfMessages.h"
#include "EtfRecords.h"
#include "EtfTrade.h"
#include "GatewayText.h"
#include "RawTradeSpiStubs.h"
#include "UfxRows.h"
#include "korvane/LogApi.h"

namespace etforders {

using korvane::IRawTradeApi;
using korvane::TMatch;
using korvane::TOrder;
using Row = std::vector<std::string>;

class Hub : public ctptest::HubOrderData {
 public:
  void TakeMatch(const TMatch& m) {
    std::lock_guard<std::recursive_mutex> g(lock);
    matches[m.MatchNo] = m;
  }
};

class Log : public ILogClient {
 public:
  TLog* OpenLog(const wchar_t*, bool, bool, bool) override { return reinterpret_cast<TLog*>(this); }
  void WriteLog(TLog*, char, int, const char* data, int length) override {
    std::lock_guard<std::mutex> g(lock);
    lines.emplace_back(data, static_cast<size_t>(length));
  }
  int Count(const std::string& part) {
    std::lock_guard<std::mutex> g(lock);
    int n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
  std::mutex lock;
  std::vector<std::string> lines;
};

class Loader : public TModuleLoaderApi {
 public:
  void* CreatePluginApi(const wchar_t* name, const wchar_t*) override {
    if (std::wstring(name) == L"NativeGateway") return static_cast<korvane::ITradeApi*>(&api);
    if (std::wstring(name) == L"LogServer") return static_cast<ILogClient*>(&log);
    return nullptr;
  }
  void FreePluginApi(const wchar_t*, void*) override {}
  ctptest::TestHubApi<Hub> api;
  Log log;
};

struct Seen {
  std::string kind;
  TOrder order{};
  TMatch match{};
  int code = 0;
};

class Spi : public korvane::stubs::IRawTradeSpiStub {
 public:
  explicit Spi(Hub& hub) : hub_(hub) {}
  void OnOrder(IRawTradeApi*, const TOrder* o, int error, char) override {
    Seen s{"order"};
    s.order = *o;
    s.code = error;
    seen.push_back(s);
    hub_.TakeOrder(*o);
  }
  void OnMatch(IRawTradeApi*, const TMatch* m, int, char) override {
    Seen s{"match"};
    s.match = *m;
    seen.push_back(s);
    hub_.TakeMatch(*m);
  }
  void OnError(IRawTradeApi*, const korvane::TErrorInfo* e) override {
    Seen s{"error"};
    s.code = e->ErrorCode;
    s.order.Insert.OrderQty = e->Request;
    seen.push_back(s);
  }
  void OnInitProgress(IRawTradeApi*, const korvane::TLogin*, int, int status) override {
    Seen s{"progress"};
    s.code = status;
    seen.push_back(s);
  }
  std::vector<Seen> All(const std::string& kind) const {
    std::vector<Seen> out;
    for (const Seen& s : seen)
      if (s.kind == kind) out.push_back(s);
    return out;
  }
  std::vector<Seen> seen;

 private:
  Hub& hub_;
};

class Adapter : public ufxetf::EtfTrade {
 public:
  Adapter() : EtfTrade(ufxetf::TerminalIdentity{"203.0.113.7", "02-42-AC-11-00-02"}) {}
  void SetLogin(const korvane::TLogin& l) { store_login(l); }
  void File(int handle, std::int32_t id) {
    std::lock_guard<std::mutex> g(requestLock_);
    requests_[handle] = id;
  }
  void SetLive(bool live) { pushLive_.store(live); }
  void SetSession(int no) { sessionNo_.store(no); }
  std::string Cursor(int which) const { return Paging(which); }
};

// A row of named values into the names and values of a message.
struct Values {
  std::vector<std::string> names;
  Row row;
  Values& Set(const std::string& name, const std::string& value) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) {
        row[i] = value;
        return *this;
      }
    names.push_back(name);
    row.push_back(value);
    return *this;
  }
};

// A push's "QH" of values by their 0-based positions, the one-character
// positions given their character (a blank when none).
std::string Qh(const std::map<int, std::string>& values, int count, std::initializer_list<int> singles) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out.push_back('\x01');
    auto it = values.find(i);
    std::string v = it != values.end() ? it->second : std::string();
    for (int s : singles)
      if (s == i && v.empty()) v = " ";
    out += v;
  }
  return out;
}

class EtfOrderAnswers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(ufx::load_t2(std::string(T2_STANDIN_DIR) + "/", &error)) << error;
  }
  void SetUp() override {
    adapter_ = std::make_unique<Adapter>();
    adapter_->Init(&loader_);
    adapter_->SetSpi(&spi_);
    korvane::TLogin l{};
    gateway::copy_field(l.Sign, "etf");
    gateway::copy_field(l.UserNo, "20001");
    gateway::copy_field(l.TradeDate, "2024-05-06");
    l.OpenCount = 1;
    l.LoginOk = 'Y';
    hub().login = l;
    adapter_->SetLogin(l);
    // The option list: the counter's code 10005001 is 510050C2406M02400.
    Deliver(338000, {"optcontract_id", "option_code", "exchange_type", "pre_square_price"},
            {{"510050C2406M02400", "10005001", "1", "0.1"}});
    adapter_->SetLive(true);
    spi_.seen.clear();
  }
  void TearDown() override { adapter_.reset(); }
  Hub& hub() { return loader_.api.data; }
  void Deliver(int function, const std::vector<std::string>& names, const std::vector<Row>& rows, int handle = 7) {
    etftest::deliver_sets(*adapter_, function, {{names, rows}}, 0, handle);
  }
  void Deliver(int function, const Values& v, int handle = 7) { Deliver(function, v.names, {v.row}, handle); }
  // An answer carrying an error number and text.
  void DeliverError(int function, int error, int handle = 7) {
    Deliver(function, {"error_no", "error_info"}, {{std::to_string(error), "refused"}}, handle);
  }
  void Push(int issue, const Values& v) { etftest::deliver_sets(*adapter_, 620003, {{v.names, {v.row}}}, issue, 0); }
  void PushQh(int issue, const std::string& qh) { etftest::deliver_sets(*adapter_, 620003, {{{"QH"}, {{qh}}}}, issue, 0); }
  // A hub order of that id, number, type and state (510050 call, 3 lots).
  TOrder& HubOrder(std::uint32_t id, const char* no, char state, char type = '2') {
    hub().orders[id] = TOrder{};
    korvane::TOrderInsert in{};
    gateway::copy_field(in.Sign, "etf");
    gateway::copy_field(in.Contract.ExchangeNo, "SSE");
    in.Contract.CommodityType = 'O';
    gateway::copy_field(in.Contract.CommodityNo, "510050M");
    gateway::copy_field(in.Contract.ContractNo1, "2406");
    gateway::copy_field(in.Contract.StrikePrice1, "02400");
    in.Contract.CallOrPutFlag1 = 'C';
    gateway::copy_field(in.UserNo, "20001");
    in.OrderType = type;
    in.Direct = 'B';
    in.OrderQty = 5;
    hub().NewOrder(id, in);
    TOrder& o = hub().orders[id];
    gateway::copy_field(o.OrderNo, no);
    o.OrderState = state;
    return o;
  }
  TOrder LastOrder() {
    const auto orders = spi_.All("order");
    return orders.empty() ? TOrder{} : orders.back().order;
  }
  static Values OrderPush(int no, char status) {
    Values v;
    v.Set("exchange_type", "1").Set("fund_account", "20001").Set("option_code", "10005001").Set("entrust_bs", "1");
    v.Set("entrust_oc", "O").Set("covered_flag", "0").Set("entrust_status", std::string(1, status));
    v.Set("entrust_no", std::to_string(no)).Set("entrust_amount", "5").Set("opt_entrust_price", "0.12");
    v.Set("entrust_type", "0").Set("entrust_prop", "0");
    return v;
  }
  static Values FillPush(int no, const std::string& id, int qty, double price, char status = '7') {
    char p[32];
    std::snprintf(p, sizeof p, "%.4f", price);
    Values v;
    v.Set("init_date", "20240506").Set("fund_account", "20001").Set("real_type", "0").Set("exchange_type", "1");
    v.Set("option_code", "10005001").Set("entrust_bs", "1").Set("entrust_oc", "O").Set("covered_flag", "0");
    v.Set("entrust_status", std::string(1, status)).Set("entrust_no", std::to_string(no)).Set("business_id", id);
    v.Set("business_amount", std::to_string(qty)).Set("opt_business_price", p).Set("business_time", "93015");
    v.Set("report_time", "93000").Set("entrust_amount", "5").Set("opt_entrust_price", "0.12");
    v.Set("entrust_prop", "0").Set("stock_code", "510050");
    return v;
  }

  Loader loader_;
  Spi spi_{loader_.api.data};
  std::unique_ptr<Adapter> adapter_;
};

// ---- entry, withdrawal and lock answers ----------------------------------------------

TEST_F(EtfOrderAnswers, EntryAnswersNumberTimeAndStateTheOrder) {
  struct Case {
    const char* what;
    const char* no;
    const char* status;
    const char* time;
    const char* wantNo;
    char wantState;
  };
  for (const Case& c : {Case{"accepted", "123", "2", "93015", "0000000123", '4'},
                        Case{"no number keeps the old", "0", "6", "93015", "0000000077", '9'},
                        Case{"an unknown status", "124", "x", "93015", "0000000124", '1'}}) {
    SCOPED_TRACE(c.what);
    spi_.seen.clear();
    HubOrder(5, "0000000077", '0');
    adapter_->File(7, 5);
    const int locks = hub().locks.load();
    Deliver(338011, {"entrust_no", "entrust_status", "entrust_time"}, {{c.no, c.status, c.time}});
    const TOrder got = LastOrder();
    EXPECT_STREQ(got.OrderNo, c.wantNo);
    EXPECT_EQ(got.OrderState, c.wantState);
    EXPECT_STREQ(got.InsertDateTime, "2024-05-06 09:30:15");
    EXPECT_STREQ(got.OperNo, "20001");
    EXPECT_EQ(got.ErrorCode, 0);
    // The hub's own record changed, under its lock.
    EXPECT_STREQ(hub().orders[5].OrderNo, c.wantNo);
    EXPECT_GT(hub().locks.load(), locks);
  }
  // An entry without its time takes the local clock's.
  HubOrder(5, "", '0');
  Deliver(338204, {"entrust_no", "entrust_status"}, {{"125", "0"}});
  EXPECT_EQ(std::string(LastOrder().InsertDateTime).rfind("2024-05-06 ", 0), 0u);
  EXPECT_EQ(std::strlen(LastOrder().InsertDateTime), 19u);
  EXPECT_EQ(LastOrder().OrderState, '2');

  // A refusal: state 'B' with the code; a lock answer is '1' whatever it says.
  DeliverError(338011, 3001);
  EXPECT_EQ(LastOrder().OrderState, 'B');
  EXPECT_EQ(LastOrder().ErrorCode, 3001);
  EXPECT_EQ(spi_.All("order").back().code, 3001);
  Deliver(338031, {"entrust_no", "entrust_status"}, {{"126", "8"}});
  EXPECT_EQ(LastOrder().OrderState, '1');
  EXPECT_STREQ(LastOrder().OrderNo, "0000000126");
}

TEST_F(EtfOrderAnswers, WithdrawalAnswersAndUnknownHandles) {
  HubOrder(5, "0000000077", '5');
  adapter_->File(7, 5);
  Deliver(338012, {"entrust_no"}, {{"0"}});
  EXPECT_STREQ(LastOrder().OrderNo, "0000000000");
  EXPECT_EQ(LastOrder().OrderState, '5');
  EXPECT_STREQ(LastOrder().UpdateDateTime, "2024-05-06");
  HubOrder(5, "0000000077", '4');
  Deliver(338012, {"entrust_no"}, {{"77"}});
  EXPECT_EQ(LastOrder().OrderState, '9');
  EXPECT_EQ(LastOrder().WorkingQty, 5);
  // A refused withdrawal keeps the state and tells the code.
  HubOrder(5, "0000000077", '4');
  DeliverError(338012, 3002);
  EXPECT_EQ(LastOrder().OrderState, '4');
  EXPECT_EQ(LastOrder().ErrorCode, 3002);

  // Handles never filed: nothing without an error, the error's record with one.
  struct Case {
    int function, kind;
  };
  for (const Case& c : {Case{338011, 28}, Case{338031, 0}, Case{338012, 0}, Case{338205, 0}, Case{338206, 0},
                        Case{338225, 0}, Case{338226, 0}, Case{338015, 0}, Case{338219, 0}, Case{338220, 0}}) {
    SCOPED_TRACE(c.function);
    spi_.seen.clear();
    Deliver(c.function, {"entrust_no", "entrust_status"}, {{"9", "2"}}, 99);
    EXPECT_TRUE(spi_.seen.empty());
    DeliverError(c.function, 4001, 99);
    ASSERT_EQ(spi_.All("error").size(), 1u);
    EXPECT_EQ(spi_.All("error")[0].code, 4001);
    EXPECT_EQ(spi_.All("error")[0].order.Insert.OrderQty, c.kind);
    EXPECT_TRUE(spi_.All("order").empty());
  }
  // A filed handle whose order the hub no longer has: the log line only.
  adapter_->File(8, 404);
  spi_.seen.clear();
  Deliver(338011, {"entrust_no", "entrust_status"}, {{"9", "2"}}, 8);
  EXPECT_TRUE(spi_.seen.empty());
  EXPECT_EQ(loader_.log.Count("order not exist, orderid: 00000404"), 1);
}

// ---- the day's lists ----------------------------------------------------------------------

TEST_F(EtfOrderAnswers, OrderListRowsAndPaging) {
  TOrder& held = HubOrder(5, "0000000011", '4');
  held.MatchQty = 2;
  const std::vector<std::string> names = {"init_date", "entrust_no", "exchange_type", "fund_account", "optcontract_id",
                                          "stock_code", "entrust_bs", "entrust_oc", "covered_flag", "opt_entrust_price",
                                          "entrust_amount", "business_amount", "entrust_status", "entrust_time",
                                          "entrust_prop", "position_str"};
  auto row = [](const char* no, const char* status, const char* matched, const char* prop, const char* covered) {
    return Row{"20240506", no, "1", "20001", "510050C2406M02400", "510050", "1", "O", covered, "0.12", "5",
               matched, status, "93015", prop, ""};
  };
  Deliver(338020, names,
          {row("11", "2", "2", "0", "0"), row("12", "4", "0", "0", "1"), row("13", "6", "0", "0", "0"),
           row("14", "6", "3", "0", "0"), row("15", "8", "5", "OTU", "1")});
  const auto orders = spi_.All("order");
  ASSERT_EQ(orders.size(), 5u);
  // The held order gives its working quantity; the row builds the rest.
  EXPECT_EQ(orders[0].order.WorkingQty, 3);
  EXPECT_EQ(orders[0].order.OrderState, '4');
  EXPECT_STREQ(orders[0].order.Insert.Contract.CommodityNo, "510050M");
  EXPECT_STREQ(orders[0].order.Insert.ValidTime, "2024-05-06");
  EXPECT_STREQ(orders[0].order.InsertDateTime, "2024-05-06 09:30:15");
  EXPECT_STREQ(orders[0].order.OrderCurrencyNo, "CNY");
  EXPECT_EQ(orders[0].order.Insert.OrderWay, 'E');
  EXPECT_EQ(orders[1].order.OrderState, 'N');
  EXPECT_EQ(orders[1].order.Insert.Hedge, 'R');
  EXPECT_EQ(orders[2].order.OrderState, '9');
  EXPECT_EQ(orders[3].order.OrderState, 'A');
  EXPECT_EQ(orders[4].order.Insert.Hedge, 'N');
  EXPECT_EQ(orders[4].order.Insert.OrderType, 'Q');
  EXPECT_EQ(hub().orders[5].MatchQty, 2);  // the held order itself is not changed
  // Fewer than 50 rows end the list: the fills are next (20).
  ASSERT_EQ(spi_.All("progress").size(), 1u);
  EXPECT_EQ(spi_.All("progress")[0].code, 20);

  // 50 rows with a position: the next page from it; 49 end the list.
  for (size_t n : {50u, 49u}) {
    SCOPED_TRACE(n);
    spi_.seen.clear();
    std::vector<Row> page(n, row("20", "2", "0", "0", "0"));
    page.back().back() = "0000000050";
    adapter_->SetLogin(hub().login);
    Deliver(338020, names, page);
    EXPECT_EQ(spi_.All("progress").empty(), n == 50);
  }
  EXPECT_EQ(adapter_->Cursor(ufx::rows::kPOrders), "0000000050");
}

TEST_F(EtfOrderAnswers, FillListRowsReleaseTheHeldPushes) {
  HubOrder(5, "0000000011", '4');
  adapter_->SetLive(false);
  Push(33012, OrderPush(12, '2'));
  EXPECT_TRUE(spi_.All("order").empty());
  const std::vector<std::string> names = {"entrust_no", "exchange_type", "optcontract_id", "entrust_bs", "entrust_oc",
                                          "entrust_prop", "business_amount", "business_id", "opt_business_price",
                                          "business_time", "covered_flag", "stock_code", "real_type"};
  Deliver(338021, names,
          {{"11", "1", "510050C2406M02400", "1", "O", "0", "2", "T1", "0.11", "93015", "0", "510050", "0"},
           {"11", "1", "510050C2406M02400", "1", "O", "0", "2", "T2", "0.11", "93015", "0", "510050", "2"},
           {"11", "1", "510050C2406M02400", "1", "O", "OTU", "2", "T3", "0.11", "93015", "0", "510050", "0"}});
  const auto fills = spi_.All("match");
  ASSERT_EQ(fills.size(), 1u);
  const TMatch& f = fills[0].match;
  EXPECT_STREQ(f.MatchNo, "T1B");
  EXPECT_STREQ(f.SystemNo, "T1");
  EXPECT_STREQ(f.UserNo, "20001");
  EXPECT_NE(f.Order, nullptr);
  EXPECT_STREQ(f.Contract.CommodityNo, "510050M");
  EXPECT_STREQ(f.MatchDateTime2, "09:30:15");
  // The date of the local clock, not the answer's.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &local);
  EXPECT_EQ(std::string(f.MatchDateTime), std::string(day) + " 09:30:15");
  // The end of the list: the held order is reported, pushes are live, the
  // chain goes on to the funds (23).
  EXPECT_TRUE(adapter_->pushes_live());
  ASSERT_EQ(spi_.All("order").size(), 1u);
  EXPECT_STREQ(spi_.All("order")[0].order.OrderNo, "0000000012");
  EXPECT_EQ(spi_.All("progress").back().code, 23);
}

// ---- pushes -------------------------------------------------------------------------------

TEST_F(EtfOrderAnswers, OrderPushesUpdateHeldOrdersOrReportFreshOnes) {
  // Filtered: a quote-kind entry, an option code of one blank.
  Push(33012, OrderPush(20, '2').Set("entrust_type", "2"));
  Push(33012, OrderPush(20, '2').Set("option_code", " "));
  EXPECT_TRUE(spi_.seen.empty());
  // An unknown code: a fresh record of an empty contract, the login's sign.
  Push(33012, OrderPush(21, '2').Set("option_code", "99999999"));
  ASSERT_EQ(spi_.All("order").size(), 1u);
  EXPECT_STREQ(LastOrder().Insert.Contract.CommodityNo, "");
  EXPECT_STREQ(LastOrder().Insert.Sign, "etf");
  EXPECT_EQ(LastOrder().Insert.OrderWay, 'E');
  // A held order keeps its validity, its way (but 'U') and its times; '6'
  // is '9' whatever it filled.
  for (char way : {'C', 'U'}) {
    SCOPED_TRACE(way);
    TOrder& held = HubOrder(5, "0000000022", '4');
    held.Insert.ValidType = '1';
    held.Insert.OrderWay = way;
    gateway::copy_field(held.Insert.ValidTime, "2024-05-31");
    gateway::copy_field(held.InsertDateTime, "2024-05-06 09:00:00");
    held.MatchQty = 2;
    Push(33012, OrderPush(22, '6'));
    const TOrder got = LastOrder();
    EXPECT_EQ(got.OrderId, 5);
    EXPECT_EQ(got.Insert.ValidType, '1');
    EXPECT_EQ(got.Insert.OrderWay, way == 'U' ? 'E' : 'C');
    EXPECT_STREQ(got.Insert.ValidTime, "2024-05-31");
    EXPECT_STREQ(got.InsertDateTime, "2024-05-06 09:00:00");
    EXPECT_EQ(got.OrderState, '9');
    EXPECT_EQ(got.WorkingQty, 3);
    EXPECT_STREQ(got.Insert.Contract.StrikePrice1, "02400");
  }
  // While the day loads the pushes are held, the last of an order kept.
  spi_.seen.clear();
  adapter_->SetLive(false);
  Push(33012, OrderPush(23, '2'));
  Push(33012, OrderPush(23, '8'));
  EXPECT_TRUE(spi_.All("order").empty());
  EXPECT_EQ(adapter_->held_pushes(), 1u);
  adapter_->ReplayBufferedPushes();
  ASSERT_EQ(spi_.All("order").size(), 1u);
  EXPECT_EQ(LastOrder().OrderState, '6');
  EXPECT_EQ(adapter_->held_pushes(), 0u);
}

TEST_F(EtfOrderAnswers, FillPushKinds) {
  // A withdrawal ('2') even of a lock kind changes the order; a refusal of
  // a lock kind is a lock entry.
  TOrder& held = HubOrder(5, "0000000030", '4');
  gateway::copy_field(held.Insert.Sign, "hub");
  held.MatchQty = 1;
  Push(33011, FillPush(30, "X1", 0, 0, '6').Set("real_type", "2").Set("entrust_prop", "OTU"));
  ASSERT_EQ(spi_.All("order").size(), 1u);
  EXPECT_EQ(LastOrder().OrderId, 5);
  EXPECT_EQ(LastOrder().OrderState, 'A');  // filled one before: part filled, withdrawn
  EXPECT_STREQ(LastOrder().Insert.Sign, "hub");
  EXPECT_STREQ(LastOrder().InsertDateTime, "2024-05-06 09:30:00");
  EXPECT_TRUE(spi_.All("match").empty());

  Push(33011, FillPush(31, "X2", 500, 0, '9').Set("entrust_prop", "OTU").Set("option_code", ""));
  const TOrder lock = LastOrder();
  EXPECT_EQ(lock.Insert.OrderType, 'Q');
  EXPECT_EQ(lock.Insert.Hedge, 'N');
  EXPECT_EQ(lock.Insert.Offset, 'N');
  EXPECT_EQ(lock.OrderState, 'B');
  EXPECT_EQ(lock.MatchQty, 500);
  EXPECT_STREQ(lock.Insert.Contract.ContractNo1, "510050");
  EXPECT_STREQ(lock.Insert.Sign, "etf");  // a fresh record: the login's
  // Neither a fill nor a change: nothing.
  spi_.seen.clear();
  Push(33011, FillPush(32, "X3", 1, 0.1).Set("real_type", "1"));
  Push(33011, FillPush(32, "X3", 1, 0.1).Set("option_code", ""));
  EXPECT_TRUE(spi_.seen.empty());
}

TEST_F(EtfOrderAnswers, FillPushesAverageLinkAndDropRepeats) {
  TOrder& held = HubOrder(5, "0000000040", '7');
  held.MatchQty = 3;
  held.MatchPrice = 0.12;
  Push(33011, FillPush(40, "F1", 2, 0.1));
  ASSERT_EQ(spi_.All("order").size(), 1u);
  EXPECT_EQ(LastOrder().MatchQty, 5);
  EXPECT_NEAR(LastOrder().MatchPrice, 0.112, 1e-12);
  EXPECT_EQ(LastOrder().WorkingQty, 2);
  ASSERT_EQ(spi_.All("match").size(), 1u);
  const TMatch f = spi_.All("match")[0].match;
  EXPECT_STREQ(f.MatchNo, "F1B");
  EXPECT_STREQ(f.MatchDateTime, "2024-05-06 09:30:15");
  EXPECT_STREQ(f.MatchDateTime2, "2024-05-06 09:30:15");
  EXPECT_STREQ(f.Sign, "etf");
  EXPECT_EQ(f.Order, &hub().orders[5]);
  // The same fill again: the log line, nothing else.
  spi_.seen.clear();
  Push(33011, FillPush(40, "F1", 2, 0.1));
  EXPECT_TRUE(spi_.seen.empty());
  EXPECT_EQ(loader_.log.Count("MatchNo：F1B Repeat Received"), 1);
  EXPECT_EQ(hub().orders[5].MatchQty, 5);
  // Nothing filled on either side: the average stays.
  TOrder& empty = HubOrder(6, "0000000041", '4');
  empty.MatchPrice = 0.2;
  Push(33011, FillPush(41, "F2", 0, 0.1).Set("init_date", "0"));
  EXPECT_DOUBLE_EQ(LastOrder().MatchPrice, 0.2);
  EXPECT_STREQ(spi_.All("match").back().match.MatchDateTime, "");
  EXPECT_STREQ(spi_.All("match").back().match.MatchDateTime2, "");
  // A quote's selling fill goes to its sell side.
  TOrder& quote = HubOrder(7, "0000000042", '4', '8');
  quote.MatchQty2 = 1;
  quote.MatchPrice2 = 0.3;
  Push(33011, FillPush(42, "F3", 1, 0.1).Set("entrust_bs", "2"));
  EXPECT_EQ(LastOrder().MatchQty2, 2);
  EXPECT_NEAR(LastOrder().MatchPrice2, 0.2, 1e-12);
}

TEST_F(EtfOrderAnswers, HeldFillsReplayOnceAndRepeatsAreDropped) {
  TOrder& order = HubOrder(5, "0000000050", '4');
  TOrder& quote = HubOrder(6, "0000000051", '4', '8');
  order.MatchQty = 0;
  quote.MatchQty = 0;
  adapter_->SetLive(false);
  // Held twice alike: one entry; changed: replaced.
  Push(33011, FillPush(50, "H1", 1, 0.1));
  Push(33011, FillPush(50, "H1", 1, 0.1));
  EXPECT_EQ(adapter_->held_pushes(), 1u);
  Push(33011, FillPush(50, "H2", 1, 0.1));
  Push(33011, FillPush(50, "H2", 1, 0.11));
  EXPECT_EQ(adapter_->held_pushes(), 2u);
  // A buying fill of a quote counts like any order's.
  Push(33011, FillPush(51, "H3", 2, 0.2));
  EXPECT_TRUE(spi_.All("match").empty());
  // The order took each fill once when it came.
  EXPECT_EQ(hub().orders[5].MatchQty, 2);
  EXPECT_EQ(hub().orders[6].MatchQty, 2);
  EXPECT_EQ(hub().orders[6].MatchQty2, 0);
  // The day's list delivered H1 already.
  TMatch known{};
  gateway::copy_field(known.MatchNo, "H1B");
  hub().TakeMatch(known);
  spi_.seen.clear();
  adapter_->ReplayBufferedPushes();
  const auto fills = spi_.All("match");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_STREQ(fills[0].match.MatchNo, "H2B");
  EXPECT_DOUBLE_EQ(fills[0].match.MatchPrice, 0.11);
  EXPECT_EQ(fills[0].match.Order, &hub().orders[5]);
  EXPECT_STREQ(fills[1].match.MatchNo, "H3B");
  EXPECT_EQ(loader_.log.Count("Cache MatchNo：H1B Repeat Received"), 1);
  EXPECT_EQ(hub().orders[5].MatchQty, 2);
  EXPECT_EQ(adapter_->held_pushes(), 0u);
  // A fill whose order was not in the hub when it came counts at the replay.
  adapter_->SetLive(false);
  Push(33011, FillPush(52, "H4", 2, 0.3));
  HubOrder(8, "0000000052", '4');
  adapter_->ReplayBufferedPushes();
  EXPECT_EQ(hub().orders[8].MatchQty, 2);
  EXPECT_DOUBLE_EQ(hub().orders[8].MatchPrice, 0.3);
  EXPECT_EQ(spi_.All("match").back().match.Order, &hub().orders[8]);
}

// ---- exercises -----------------------------------------------------------------------------

TEST_F(EtfOrderAnswers, ExerciseAnswers) {
  HubOrder(5, "", '0', '5');
  adapter_->File(7, 5);
  Deliver(338205, {"exercise_reference", "entrust_status", "exercise_no"}, {{"5", "2", "1234"}});
  EXPECT_STREQ(LastOrder().OrderNo, "E0000001234");
  EXPECT_EQ(LastOrder().OrderState, 'E');
  EXPECT_STREQ(LastOrder().OperNo, "20001");
  // A reference that is no number names order 0.
  HubOrder(0, "", '0', '5');
  Deliver(338205, {"exercise_reference", "entrust_status", "exercise_no"}, {{"abc", "0", "0"}});
  EXPECT_EQ(LastOrder().OrderId, 0);
  EXPECT_EQ(LastOrder().OrderState, '2');
  DeliverError(338205, 5001);
  EXPECT_EQ(LastOrder().OrderState, 'B');
  // The cancel: '2' is '9', '7' stays, a refusal keeps the state.
  struct Case {
    char before;
    int error;
    char after;
  };
  for (const Case& c : {Case{'2', 0, '9'}, Case{'7', 0, '7'}, Case{'2', 5002, '2'}}) {
    HubOrder(5, "E0000001234", c.before, '5');
    if (c.error != 0)
      DeliverError(338206, c.error);
    else
      Deliver(338206, {"exercise_no"}, {{"1234"}});
    EXPECT_EQ(LastOrder().OrderState, c.after) << c.before << " " << c.error;
    EXPECT_EQ(LastOrder().ErrorCode, c.error);
  }
}

TEST_F(EtfOrderAnswers, ExerciseListAndPushes) {
  const std::vector<std::string> names = {"entrust_no", "apply_amount", "exercise_time", "exchange_type",
                                          "optcontract_id", "entrust_oc", "hedge_type", "entrust_status",
                                          "fund_account", "auto_drop_flag", "apply_flag", "position_str"};
  Deliver(339800, names,
          {{"7", "2", "93015", "1", "510050C2406M02400", "C", "0", "2", "20001", "1", "1", ""},
           {"8", "1", "93015", "1", "510050C2406M02400", "C", "0", "6", "20001", "0", "2", ""},
           {"9", "1", "93015", "1", "510050C2406M02400", "C", "0", "0", "20001", "0", "", ""}});
  auto orders = spi_.All("order");
  ASSERT_EQ(orders.size(), 3u);
  EXPECT_STREQ(orders[0].order.OrderNo, "E0000000007");
  EXPECT_EQ(orders[0].order.Insert.OrderType, '5');
  EXPECT_EQ(orders[0].order.Insert.AutoClose, 'Y');
  EXPECT_EQ(orders[0].order.OrderState, 'E');
  EXPECT_STREQ(orders[0].order.InsertDateTime, "2024-05-06 09:30:15");
  EXPECT_EQ(orders[1].order.Insert.OrderType, '6');
  EXPECT_EQ(orders[1].order.OrderState, '9');
  EXPECT_EQ(orders[2].order.Insert.OrderType, '6');
  // 50 rows with a position keep it for the next page; 49 do not.
  for (size_t n : {49u, 50u}) {
    std::vector<Row> page(n, Row{"7", "1", "93015", "1", "510050C2406M02400", "C", "0", "2", "20001", "0", "1", ""});
    page.back().back() = std::to_string(n);
    Deliver(339800, names, page);
    EXPECT_EQ(adapter_->Cursor(ufx::rows::kPExercises), n == 50 ? "50" : "");
  }

  // Pushes: this session's by its reference, another's by its number.
  const std::initializer_list<int> singles = {6, 7, 8, 9, 16, 17, 18, 19, 21};
  auto qh = [&](int no, const char* type, int amount, char status, const std::string& reference, int session) {
    return Qh({{0, std::to_string(no)}, {2, "20001"}, {4, type}, {5, "10005001"}, {7, "C"}, {8, "0"}, {9, "1"},
               {15, std::to_string(amount)}, {16, "1"}, {19, std::string(1, status)}, {22, "20240506"},
               {23, "93015"}, {27, reference}, {29, std::to_string(session)}},
              30, singles);
  };
  adapter_->SetSession(77);
  HubOrder(5, "0000000060", '2', '5');
  HubOrder(6, "E0000000061", '2', '5');
  spi_.seen.clear();
  PushQh(33110, qh(60, "1", 2, '6', "5", 77));
  EXPECT_EQ(LastOrder().OrderId, 5);
  EXPECT_STREQ(LastOrder().OrderNo, "E0000000060");
  EXPECT_EQ(LastOrder().OrderState, '9');
  EXPECT_EQ(LastOrder().Insert.OrderType, '5');
  EXPECT_EQ(LastOrder().Insert.AutoClose, 'Y');
  EXPECT_STREQ(LastOrder().InsertDateTime, "2024-05-06 09:30:15");
  PushQh(33110, qh(61, "1", 2, '4', "999", 12));
  EXPECT_EQ(LastOrder().OrderId, 6);
  EXPECT_EQ(LastOrder().OrderState, 'N');
  // DCE with no amount is an abandonment; a fresh record of the push alone.
  PushQh(33110, qh(62, "F2", 0, '2', "", 12));
  EXPECT_EQ(LastOrder().Insert.OrderType, '6');
  EXPECT_STREQ(LastOrder().Insert.Contract.ExchangeNo, "DCE");
  EXPECT_STREQ(LastOrder().Insert.Sign, "etf");
  // Early pushes are held.
  spi_.seen.clear();
  adapter_->SetLive(false);
  PushQh(33110, qh(63, "1", 1, '2', "", 12));
  EXPECT_TRUE(spi_.seen.empty());
  EXPECT_EQ(adapter_->held_pushes(), 1u);
}

// A one-character position of another length moves every later position.
TEST(EtfQhFields, OneCharacterPositionsTakeTwoBytes) {
  const ufxetf::QhFields p(std::string("a\x01") + "XY" + "\x01" + "c", {1});
  EXPECT_EQ(p.Text(0), "a");
  EXPECT_EQ(p.Text(1), "X");
  EXPECT_EQ(p.Text(2), "");  // "Y" was taken as the separator
  EXPECT_EQ(p.Text(3), "c");
  EXPECT_EQ(p.Text(9), "");
  const ufxetf::QhFields q(std::string("a\x01") + "X", {1, 2});
  EXPECT_EQ(q.Text(1), "X");
  EXPECT_EQ(q.Text(2), "");
}

// ---- offset settings and quotes -------------------------------------------------------

TEST_F(EtfOrderAnswers, OffsetSettingAnswersListsAndPushes) {
  HubOrder(5, "Z0000000001", '0', 'F');
  adapter_->File(7, 5);
  Deliver(338225, {"entrust_no", "offset_action_type"}, {{"0", "0"}});
  EXPECT_STREQ(LastOrder().OrderNo, "Z0000000001");
  EXPECT_STREQ(LastOrder().OperNo, "20001");
  EXPECT_EQ(LastOrder().OrderState, 'E');
  DeliverError(338225, 6001);
  EXPECT_EQ(LastOrder().OrderState, 'B');
  EXPECT_EQ(LastOrder().ErrorCode, 6001);
  HubOrder(5, "Z0000000001", 'E', 'F');
  DeliverError(338226, 6002);
  EXPECT_EQ(LastOrder().OrderState, 'E');
  EXPECT_EQ(LastOrder().ErrorCode, 6002);
  Deliver(338226, {"offset_action_type"}, {{"1"}});
  EXPECT_EQ(LastOrder().OrderState, '9');

  const std::vector<std::string> names = {"fund_account", "exchange_type", "option_code", "entrust_amount",
                                          "offset_type", "entrust_no", "offset_action_type", "position_str"};
  spi_.seen.clear();
  Deliver(338339, names, {{"20001", "1", "10005001", "2", "2", "3", "0", ""}, {"20001", "1", "10005001", "2", "", "4", "1", ""}});
  auto orders = spi_.All("order");
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].order.Insert.OrderType, 'H');
  EXPECT_STREQ(orders[0].order.OrderNo, "Z0000000003");
  EXPECT_EQ(orders[0].order.OrderState, 'E');
  EXPECT_STREQ(orders[0].order.Insert.Contract.CommodityNo, "510050M");
  EXPECT_EQ(orders[1].order.Insert.OrderType, 'U');
  EXPECT_EQ(orders[1].order.OrderState, '9');
  // The setting list has no numbers; a full page keeps the shared cursor.
  spi_.seen.clear();
  std::vector<Row> page(50, Row{"20001", "1", "10005001", "2", "0", "", "", ""});
  page.back().back() = "0000000050";
  Deliver(338338, names, page);
  EXPECT_STREQ(spi_.All("order")[0].order.OrderNo, "");
  EXPECT_EQ(spi_.All("order")[0].order.OrderState, 0);
  EXPECT_EQ(adapter_->Cursor(ufx::rows::kPOffsets), "0000000050");

  // The push: action '7' is no state of the table.
  const std::string qh = Qh({{0, "20001"}, {2, "9"}, {3, "1"}, {4, "10005001"}, {5, "3"}, {6, "0"}, {8, "7"}, {9, "x"}},
                            11, {6, 7, 8});
  PushQh(33117, qh);
  EXPECT_STREQ(LastOrder().OrderNo, "Z0000000009");
  EXPECT_EQ(LastOrder().OrderState, 'N');
  EXPECT_EQ(LastOrder().Insert.OrderType, 'F');
  EXPECT_EQ(LastOrder().Insert.OrderQty, 3);
}

TEST_F(EtfOrderAnswers, QuoteAnswersListsAndPushes) {
  struct Case {
    char before;
    char after;
  };
  for (const Case& c : {Case{'0', '2'}, Case{'4', '4'}}) {
    HubOrder(5, "", c.before, '8');
    Deliver(338219, {"quote_no", "quote_reference"}, {{"123", "5"}});
    EXPECT_STREQ(LastOrder().OrderNo, "Q0000000123");
    EXPECT_EQ(LastOrder().OrderState, c.after);
  }
  adapter_->File(7, 5);
  HubOrder(5, "Q0000000123", '4', '8');
  DeliverError(338220, 7001);
  EXPECT_EQ(LastOrder().OrderState, '4');
  EXPECT_EQ(LastOrder().ErrorCode, 7001);
  DeliverError(338219, 7002);
  EXPECT_EQ(LastOrder().OrderState, 'B');
  HubOrder(5, "", '0', '7');
  DeliverError(338015, 7003);
  EXPECT_EQ(LastOrder().OrderState, '0');
  Deliver(338015, {"entrust_no"}, {{"1"}});
  EXPECT_EQ(LastOrder().OrderState, '3');
  spi_.seen.clear();
  Deliver(338220, {"quote_no"}, {{"123"}});
  EXPECT_TRUE(spi_.seen.empty());

  const std::vector<std::string> names = {"quote_no", "exchange_type", "option_code", "fund_account", "buy_entrust_oc",
                                          "buy_hedge_type", "buy_quote_amount", "sell_hedge_type", "sell_entrust_oc",
                                          "quote_status", "position_str"};
  Deliver(338310, names,
          {{"1", "1", "10005001", "20001", "O", "0", "3", "1", "4", "4", ""},
           {"2", "1", "10005001", "20001", "C", "2", "3", "0", "O", "5", ""}});
  auto orders = spi_.All("order");
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_STREQ(orders[0].order.OrderNo, "Q0000000001");
  EXPECT_EQ(orders[0].order.OrderState, 'N');
  EXPECT_EQ(orders[0].order.Insert.Direct, 'A');
  EXPECT_EQ(orders[0].order.Insert.Offset2, 'T');
  EXPECT_EQ(orders[0].order.Insert.Hedge2, 'B');
  EXPECT_EQ(orders[0].order.Insert.OrderQty, 3);
  EXPECT_EQ(orders[1].order.OrderState, 'A');
  EXPECT_EQ(orders[1].order.Insert.Hedge, 'S');
  for (size_t n : {49u, 50u}) {
    std::vector<Row> page(n, Row{"3", "1", "10005001", "20001", "O", "0", "3", "1", "4", "2", ""});
    page.back().back() = "p" + std::to_string(n);
    Deliver(338310, names, page);
    EXPECT_EQ(adapter_->Cursor(ufx::rows::kPQuotes), "p" + std::to_string(n));
  }

  // The push: an empty fund account keeps the record's.
  TOrder& held = HubOrder(6, "Q0000000009", '2', '8');
  gateway::copy_field(held.Insert.UserNo, "20001");
  const std::string qh = Qh({{0, "1"}, {1, "10005001"}, {2, "O"}, {3, "0"}, {5, "4"}, {6, "C"}, {7, "0"},
                             {10, "9"}, {15, "6"}, {17, "20240506"}, {18, "93015"}},
                            29, {2, 3, 6, 7, 15});
  PushQh(33301, qh);
  EXPECT_EQ(LastOrder().OrderId, 6);
  EXPECT_STREQ(LastOrder().Insert.UserNo, "20001");
  EXPECT_EQ(LastOrder().OrderState, '9');
  EXPECT_EQ(LastOrder().Insert.OrderQty, 4);
  EXPECT_STREQ(LastOrder().InsertDateTime, "2024-05-06 09:30:15");
}

}  // namespace etforders
