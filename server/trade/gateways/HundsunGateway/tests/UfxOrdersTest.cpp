// The order side's answers and pushes as the T2 link hands them to the
// adapter: messages made with the T2 stand-in's packer go to
// OnReceivedBizMsg of an adapter without a connection, whose hub is a
// stand-in holding orders and fills; the events it sends are recorded.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CtpTestLoader.h"
#include "RawTradeSpiStubs.h"
#include "UfxCodes.h"
#include "UfxTrade.h"

namespace ufxorders {

using korvane::IRawTradeApi;
using korvane::TMatch;
using korvane::TOrder;
using Row = std::vector<std::string>;

class Hub : public ctptest::HubOrderData {
 public:
  int MakeLocalRef(const char* account, const char* login, char kind, const char* code, char* out) override {
    if (account == nullptr || login == nullptr || out == nullptr) return -1;
    auto it = numbers.emplace(std::string(account) + "^" + login, static_cast<int>(numbers.size()) + 1).first;
    std::snprintf(out, 21, "%d_%c_%s", it->second, kind, code != nullptr ? code : "");
    return 0;
  }
  void TakeMatch(const TMatch& m) {
    std::lock_guard<std::recursive_mutex> g(lock);
    matches[m.MatchNo] = m;
  }
  std::map<std::string, int> numbers;
};

class Loader : public TModuleLoaderApi {
 public:
  void* CreatePluginApi(const wchar_t* name, const wchar_t*) override {
    return std::wstring(name) == L"NativeGateway" ? static_cast<korvane::ITradeApi*>(&api) : nullptr;
  }
  void FreePluginApi(const wchar_t*, void*) override {}
  ctptest::TestHubApi<Hub> api;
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
  void OnPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override {
    Seen s{"position"};
    s.code = p->PositionQty;
    s.order.Insert.Direct = p->Direct;
    gateway::copy_field(s.order.OrderNo, gateway::field_text(p->MatchNo));
    seen.push_back(s);
  }
  void OnCloseDetail(IRawTradeApi*, const korvane::TCloseDetail* c, int, char) override {
    Seen s{"close"};
    s.code = c->Value169;
    gateway::copy_field(s.order.OrderNo, gateway::field_text(c->Text88));
    gateway::copy_field(s.order.LocalNo, gateway::field_text(c->Text67));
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

// The push's "QH" of values by position (1-based).
std::string Qh(const std::map<int, std::string>& values, int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) out.push_back('\x01');
    auto it = values.find(i);
    if (it != values.end()) out += it->second;
  }
  return out;
}

class UfxOrders : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(ufx::load_t2(std::string(T2_STANDIN_DIR) + "/", &error)) << error;
  }
  void SetUp() override {
    hub().orders.clear();
    hub().matches.clear();
    gateway::copy_field(hub().login.UserNo, "10001");
    adapter_ = std::make_unique<ufx::UfxTrade>();
    adapter_->Init(&loader_);
    adapter_->SetSpi(&spi_);
    // The login answer: the account, the trading day and the session.
    Deliver(331100, {"init_date", "branch_no", "fund_account", "client_id", "user_token", "session_no"},
            {{"20240315", "1", "10001", "10001", "T", "77"}});
    spi_.seen.clear();
  }
  void TearDown() override { adapter_.reset(); }
  Hub& hub() { return loader_.api.data; }
  void Deliver(int function, const std::vector<std::string>& names, const std::vector<Row>& rows, int issue = 0,
               int handle = 7) {
    CWrapperPackerInterface* p = ufx::t2().packer(2);
    p->BeginPack();
    for (const std::string& n : names) p->AddField(n.c_str(), 'S', 255, 4);
    for (const Row& r : rows)
      for (const std::string& v : r) p->AddStr(v.c_str());
    p->EndPack();
    CWrapperBizMessageInterface* m = ufx::t2().message();
    m->SetFunction(function);
    m->SetPacketType(1);
    if (issue != 0) m->SetIssueType(issue);
    m->SetContent(p->GetPackBuf(), p->GetPackLen());
    adapter_->OnReceivedBizMsg(nullptr, handle, m);
    m->Release();
    p->Release();
  }
  void Push(int issue, const std::string& qh, const std::string& ly = "A") {
    Deliver(620003, {"QH", "LY"}, {{qh, ly}}, issue, 0);
  }
  // An empty fill answer: the caches replay and the pushes go live.
  void GoLive() {
    Deliver(338302, {"entrust_no"}, {{"0"}});
    spi_.seen.clear();
  }
  // A hub order of that id, number, type and state.
  TOrder& HubOrder(std::uint32_t id, const char* no, char state, char type = '2', const char* exchange = "SHFE") {
    korvane::TOrderInsert in{};
    gateway::copy_field(in.Contract.ExchangeNo, exchange);
    in.Contract.CommodityType = 'F';
    gateway::copy_field(in.Contract.CommodityNo, "CU");
    gateway::copy_field(in.Contract.ContractNo1, "2409");
    gateway::copy_field(in.UserNo, "10001");
    in.OrderType = type;
    in.Direct = 'B';
    in.OrderQty = 3;
    hub().NewOrder(id, in);
    TOrder& o = hub().orders[id];
    gateway::copy_field(o.OrderNo, no);
    o.OrderState = state;
    return o;
  }
  // An order push of entrust number, status and matched quantity.
  std::string OrderQh(int no, char status, int matched, const std::string& reference = "", int session = 0) {
    return Qh({{1, std::to_string(no)}, {3, "F3"}, {4, "cu2409"}, {5, "1"}, {6, "1"}, {7, "0"}, {8, "10001"},
               {13, "3"}, {14, std::to_string(matched)}, {16, "68000"}, {17, std::string(1, status)},
               {23, "20240315"}, {24, "93005"}, {28, "F0"}, {30, reference}, {33, std::to_string(session)}},
              35);
  }
  std::string FillQh(int no, const std::string& id, double price, int qty, int matched, int date, int time,
                     const std::string& code = "cu2409", const std::string& bs = "1", const std::string& ex = "F3") {
    char p[32];
    std::snprintf(p, sizeof p, "%g", price);
    return Qh({{1, std::to_string(no)}, {3, ex}, {4, id}, {5, code}, {6, bs}, {7, "1"}, {8, p},
               {9, std::to_string(qty)}, {10, "0"}, {11, "10001"}, {17, std::to_string(matched)}, {20, "7"},
               {26, std::to_string(date)}, {27, std::to_string(time)}},
              37);
  }

  Loader loader_;
  Spi spi_{loader_.api.data};
  std::unique_ptr<ufx::UfxTrade> adapter_;
};

TEST_F(UfxOrders, StateTablesAndNumbers) {
  struct Case {
    char status;
    int matched;
    char order, request, quote;
  };
  const Case cases[] = {{'0', 0, '2', '2', '2'}, {'2', 0, '4', 'E', '4'}, {'3', 0, '7', '7', '7'},
                        {'5', 0, 'A', 'N', 'A'}, {'6', 0, '9', '9', '9'}, {'6', 3, 'A', '9', '9'},
                        {'7', 0, '5', 'N', '5'}, {'8', 0, '6', 'N', '6'}, {'9', 0, 'B', 'B', 'B'},
                        {'Z', 0, 'N', 'N', 'N'}};
  for (const Case& c : cases) {
    EXPECT_EQ(ufx::order_state_of(c.status, c.matched), c.order) << c.status << c.matched;
    EXPECT_EQ(ufx::request_state_of(c.status), c.request) << c.status;
    EXPECT_EQ(ufx::quote_state_of(c.status), c.quote) << c.status;
  }
  EXPECT_EQ(ufx::int_to_text(57, "%010d"), "0000000057");
  EXPECT_EQ(ufx::int_to_text(9, "C%010d"), "C0000000009");
  EXPECT_EQ(ufx::fill_time_text(20240315, 213005), std::string("2024-03-15\x01" "21:30:05"));
  EXPECT_EQ(ufx::fill_time_text(20240315, 145959), "2024-03-15 14:59:59");
}

TEST_F(UfxOrders, InsertAndCancelAnswers) {
  // An answer after a push moved the order changes nothing.
  HubOrder(5, "", '4');
  Deliver(338204, {"entrust_reference", "entrust_status", "entrust_no"}, {{"0000000005", "2", "9"}});
  EXPECT_TRUE(spi_.All("order").empty());
  // A ZCE spread order answered by 338204 keeps the plain number; the
  // combination answer writes the 'C' form and state '3'.
  HubOrder(6, "", '0', 'C', "ZCE");
  Deliver(338204, {"entrust_reference", "entrust_status", "entrust_no"}, {{"0000000006", "2", "9"}});
  HubOrder(7, "", '0', 'C', "DCE");
  Deliver(338224, {"entrust_reference", "entrust_no"}, {{"0000000007", "9"}});
  auto orders = spi_.All("order");
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_STREQ(orders[0].order.OrderNo, "0000000009");
  EXPECT_EQ(orders[0].order.OrderState, '4');
  EXPECT_STREQ(orders[0].order.OperNo, "10001");
  EXPECT_STREQ(orders[1].order.OrderNo, "C0000000009");
  EXPECT_EQ(orders[1].order.OrderState, '3');

  // Cancels: filed under handle 0 without a connection; a good answer turns
  // '2' into '9' and leaves '4' apart from the cancel time.
  spi_.seen.clear();
  HubOrder(8, "0000000011", '2');
  ASSERT_EQ(adapter_->CancelOrder(8), 0);
  Deliver(338217, {"entrust_no", "entrust_time"}, {{"11", "101010"}}, 0, 0);
  hub().orders[8].OrderState = '4';
  Deliver(338217, {"entrust_no", "entrust_time"}, {{"11", "101011"}}, 0, 0);
  orders = spi_.All("order");
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].order.OrderState, '9');
  EXPECT_STREQ(orders[0].order.LastDateTime, "2024-03-15 10:10:10");
  EXPECT_EQ(orders[1].order.OrderState, '4');
  EXPECT_EQ(orders[1].order.WorkingQty, 3);
  EXPECT_STREQ(orders[1].order.LastDateTime, "2024-03-15 10:10:11");
  // Two requests without a connection are both under handle 0: the table
  // keeps the first one's order.
  spi_.seen.clear();
  HubOrder(10, "0000000012", '2');
  ASSERT_EQ(adapter_->CancelOrder(10), 0);
  Deliver(338217, {"entrust_no", "entrust_time"}, {{"12", "101012"}}, 0, 0);
  ASSERT_EQ(spi_.All("order").size(), 1u);
  EXPECT_EQ(spi_.All("order")[0].order.OrderId, 8);
  spi_.seen.clear();
  hub().orders[8].OrderState = '4';
  // An unknown order id sends nothing; the modify is accepted and silent.
  EXPECT_EQ(adapter_->CancelOrder(99), 0);
  EXPECT_EQ(adapter_->ModifyOrder(nullptr), 0);
  EXPECT_TRUE(spi_.All("order").empty());
  // Not ready: an order is refused at once with -2.
  HubOrder(9, "", '0');
  korvane::TOrder* o = &hub().orders[9];
  spi_.seen.clear();
  ASSERT_EQ(adapter_->InsertOrder(o, 9), 0);
  ASSERT_EQ(spi_.All("order").size(), 1u);
  EXPECT_EQ(spi_.All("order")[0].order.ErrorCode, -2);
  EXPECT_EQ(spi_.All("order")[0].order.OrderState, 'B');
}

TEST_F(UfxOrders, OrderPushStatesAndChecks) {
  GoLive();
  HubOrder(20, "0000000020", '4');
  struct Step {
    char status;
    int matched;
    bool reported;
    char state;
  };
  // Part filled ('7', 1 lot: '5'), then a lower matched quantity
  // (dropped), filled ('8': '6'), part filled after it (dropped), filled
  // again (reported).
  const Step steps[] = {{'7', 1, true, '5'}, {'7', 0, false, 0}, {'8', 3, true, '6'}, {'7', 3, false, 0},
                        {'8', 3, true, '6'}};
  for (const Step& s : steps) {
    spi_.seen.clear();
    Push(33101, OrderQh(20, s.status, s.matched, "0000000020", 77));
    const auto orders = spi_.All("order");
    ASSERT_EQ(orders.size(), s.reported ? 1u : 0u) << s.status << s.matched;
    if (s.reported) {
      EXPECT_EQ(orders[0].order.OrderId, 20);
      EXPECT_EQ(orders[0].order.OrderState, s.state);
      EXPECT_STREQ(orders[0].order.InsertDateTime, "2024-03-15 09:30:05");
    }
  }
  // A cancelled order of no fill is '9'; another session's order is found
  // by its number, an unknown one is new.
  spi_.seen.clear();
  HubOrder(21, "0000000021", '4');
  Push(33101, OrderQh(21, '6', 0, "0000000001", 12));
  Push(33101, OrderQh(22, '2', 0, "0000000021", 12));
  const auto orders = spi_.All("order");
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].order.OrderId, 21);
  EXPECT_EQ(orders[0].order.OrderState, '9');
  EXPECT_EQ(orders[1].order.OrderId, 0);
  EXPECT_STREQ(orders[1].order.OrderNo, "0000000022");
  EXPECT_STREQ(orders[1].order.Insert.Contract.CommodityNo, "CU");
}

TEST_F(UfxOrders, FillsAverageAndLegs) {
  GoLive();
  // 2 @ 100 and 1 @ 103 with no quantity in the push: 101 over 3.
  HubOrder(30, "0000000030", '4');
  Push(33101, FillQh(30, "f1", 100, 2, 0, 20240315, 213005), "B");
  Push(33101, FillQh(30, "f2", 103, 1, 0, 20240315, 145959), "B");
  auto orders = spi_.All("order");
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_DOUBLE_EQ(orders[1].order.MatchPrice, 101);
  EXPECT_EQ(orders[1].order.MatchQty, 3);
  auto fills = spi_.All("match");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(std::string(fills[0].match.MatchDateTime), std::string("2024-03-15\x01" "21:30:05"));
  EXPECT_STREQ(fills[1].match.MatchDateTime, "2024-03-15 14:59:59");
  EXPECT_STREQ(fills[0].match.MatchNo, "f1BS");
  EXPECT_STREQ(fills[0].match.UserNo, "10001");
  // The same fill again is dropped.
  Push(33101, FillQh(30, "f1", 100, 2, 0, 20240315, 213005), "B");
  EXPECT_EQ(spi_.All("match").size(), 2u);

  // A calendar spread: leg 1 bought at 50, leg 2 sold at 45 gives 5.
  spi_.seen.clear();
  TOrder& spread = HubOrder(31, "0000000031", '4', '2', "DCE");
  spread.Insert.Contract.CommodityType = 'm';
  gateway::copy_field(spread.Insert.Contract.CommodityNo, "M");
  gateway::copy_field(spread.Insert.Contract.ContractNo2, "2501");
  Push(33101, FillQh(31, "s1", 50, 1, 0, 20240315, 100000, "m2409", "1", "F2"), "B");
  Push(33101, FillQh(31, "s2", 45, 1, 0, 20240315, 100000, "m2501", "2", "F2"), "B");
  orders = spi_.All("order");
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_DOUBLE_EQ(orders[1].order.MatchPrice, 5);
  EXPECT_EQ(orders[1].order.MatchQty, 1);
  // A straddle (two options of the month, type 'd'): 20 + 30 gives 50.
  spi_.seen.clear();
  TOrder& straddle = HubOrder(32, "0000000032", '4', '2', "DCE");
  straddle.Insert.Contract.CommodityType = 'd';
  gateway::copy_field(straddle.Insert.Contract.CommodityNo, "M");
  straddle.Insert.Contract.CallOrPutFlag1 = 'C';
  gateway::copy_field(straddle.Insert.Contract.StrikePrice1, "3000");
  straddle.Insert.Contract.CallOrPutFlag2 = 'P';
  gateway::copy_field(straddle.Insert.Contract.ContractNo2, "2409");
  gateway::copy_field(straddle.Insert.Contract.StrikePrice2, "3000");
  Push(33101, FillQh(32, "d1", 20, 1, 0, 20240315, 100000, "m2409-C-3000", "1", "F2"), "B");
  Push(33101, FillQh(32, "d2", 30, 1, 0, 20240315, 100000, "m2409-P-3000", "1", "F2"), "B");
  orders = spi_.All("order");
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_DOUBLE_EQ(orders[1].order.MatchPrice, 50);
  // A fill of an order the hub does not know changes nothing.
  spi_.seen.clear();
  Push(33101, FillQh(99, "x1", 10, 1, 0, 20240315, 100000), "B");
  EXPECT_TRUE(spi_.All("order").empty());
}

TEST_F(UfxOrders, PushesWaitWhileTheDayLoads) {
  // Not live yet: the pushes are cached, nothing is reported.
  HubOrder(40, "0000000040", '4');
  Push(33101, OrderQh(40, '7', 1, "0000000040", 77));
  Push(33101, FillQh(40, "c1", 100, 1, 1, 20240315, 100000), "B");
  Push(33101, FillQh(40, "c2", 101, 1, 2, 20240315, 100001), "B");
  EXPECT_TRUE(spi_.seen.empty());
  // An order page of 50 asks for the next page (no chain step), 49 ends the
  // order query (the fill query's step).
  std::vector<Row> page(50, Row{"1", "F3", "cu2409", "2", "1"});
  for (size_t i = 0; i < page.size(); ++i) page[i][0] = std::to_string(100 + i);
  std::vector<std::string> names{"entrust_no", "futu_exch_type", "futu_code", "entrust_status", "position_str"};
  Deliver(338301, names, page);
  EXPECT_TRUE(spi_.All("progress").empty());
  EXPECT_EQ(spi_.All("order").size(), 50u);
  page.pop_back();
  Deliver(338301, names, page);
  ASSERT_EQ(spi_.All("progress").size(), 1u);
  EXPECT_EQ(spi_.All("progress")[0].code, 20);
  spi_.seen.clear();
  // The fill query brings c1; c2 comes from the cache, once.
  Deliver(338302, {"entrust_no", "futu_exch_type", "futu_code", "entrust_bs", "futures_direction", "business_amount",
                   "business_id", "futu_business_price", "business_time", "init_date"},
          {{"40", "F3", "cu2409", "1", "1", "1", "c1", "100", "100000", "20240315"}});
  std::vector<std::string> fills;
  for (const Seen& s : spi_.All("match")) fills.push_back(s.match.MatchNo);
  EXPECT_EQ(fills, (std::vector<std::string>{"c1BS", "c2BS"}));
  // The cached order went before the cached fill.
  bool orderFirst = false;
  for (const Seen& s : spi_.seen) {
    if (s.kind == "match" && std::string(s.match.MatchNo) == "c2BS") break;
    if (s.kind == "order" && std::string(s.order.OrderNo) == "0000000040" && s.order.OrderState == '5')
      orderFirst = true;
  }
  EXPECT_TRUE(orderFirst);
  // From here pushes are reported at once.
  spi_.seen.clear();
  Push(33101, OrderQh(40, '8', 3, "0000000040", 77));
  EXPECT_EQ(spi_.All("order").size(), 1u);
}

TEST_F(UfxOrders, ExercisesOffsetsCombinationsAndQuotes) {
  GoLive();
  // An abandonment push on DCE: kind '1' with quantity 0 is '6'.
  Push(33110, Qh({{1, "123"}, {3, "10001"}, {5, "F2"}, {6, "m2409-C-3000"}, {10, "1"}, {16, "0"}, {20, "2"},
                  {23, "20240315"}, {24, "93000"}},
                 30));
  auto orders = spi_.All("order");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_STREQ(orders[0].order.OrderNo, "E0000000123");
  EXPECT_EQ(orders[0].order.Insert.OrderType, '6');
  EXPECT_EQ(orders[0].order.OrderState, 'E');
  // An offset-setting row below the setting's last entrust number sends
  // nothing; a higher one is reported.
  spi_.seen.clear();
  const std::vector<std::string> names{"fund_account", "entrust_no", "futu_exch_type", "futu_code", "entrust_amount",
                                       "offset_type", "offset_action_type"};
  Deliver(338339, names, {{"10001", "5", "F2", "!", "0", "0", "0"}});
  ASSERT_EQ(spi_.All("order").size(), 1u);
  const TOrder setting = spi_.All("order")[0].order;
  EXPECT_STREQ(setting.Insert.Contract.ContractNo1, "DCE_ALL");
  EXPECT_EQ(setting.OrderState, 'E');
  EXPECT_EQ(setting.StateValue2, 5u);
  Deliver(338339, names, {{"10001", "4", "F2", "!", "0", "0", "1"}});
  EXPECT_EQ(spi_.All("order").size(), 1u);
  Deliver(338339, names, {{"10001", "6", "F2", "!", "0", "0", "1"}});
  ASSERT_EQ(spi_.All("order").size(), 2u);
  EXPECT_EQ(spi_.All("order")[1].order.OrderState, '9');
  // A combination push in status '9' is refused ('B').
  spi_.seen.clear();
  Push(33106, Qh({{1, "9"}, {3, "F2"}, {4, "SP m2409&m2501"}, {7, "1"}, {9, "0"}, {10, "10001"}, {15, "1"},
                  {16, "9"}},
                 28));
  orders = spi_.All("order");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_STREQ(orders[0].order.OrderNo, "C0000000009");
  EXPECT_EQ(orders[0].order.OrderState, 'B');
  EXPECT_EQ(orders[0].order.Insert.OrderType, 'C');
  // A quote answer names the quote Q and ten digits; '0' becomes '2', '4' stays.
  spi_.seen.clear();
  HubOrder(50, "", '0', '8');
  HubOrder(51, "", '4', '8');
  Deliver(338219, {"quote_no", "quote_reference"}, {{"7", "0000000050"}});
  Deliver(338219, {"quote_no", "quote_reference"}, {{"8", "0000000051"}});
  orders = spi_.All("order");
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_STREQ(orders[0].order.OrderNo, "Q0000000007");
  EXPECT_EQ(orders[0].order.OrderState, '2');
  EXPECT_EQ(orders[1].order.OrderState, '4');
  // A quote page of 49 rows ends the quote pass (the order query's step).
  spi_.seen.clear();
  std::vector<Row> quotes(49, Row{"1", "F2", "m2409-C-3000", "6"});
  for (size_t i = 0; i < quotes.size(); ++i) quotes[i][0] = std::to_string(i + 1);
  Deliver(338310, {"quote_no", "futu_exch_type", "futu_code", "quote_status"}, quotes);
  EXPECT_EQ(spi_.All("order").size(), 49u);
  EXPECT_EQ(spi_.All("order")[0].order.OrderState, '9');
  ASSERT_EQ(spi_.All("progress").size(), 1u);
  EXPECT_EQ(spi_.All("progress")[0].code, 19);
}

// The book's side of the fills: closes take the group's positions in key
// order (fill-opened before queried ones), each close its own detail.
TEST_F(UfxOrders, FillsOpenAndClosePositions) {
  const std::vector<std::string> names{"futu_exch_type", "futu_code", "entrust_bs", "hedge_type", "open_date",
                                       "business_id", "futu_open_price", "begin_amount", "square_price"};
  Deliver(338326, names,
          {{"F2", "m2409", "1", "0", "20240314", "p1", "3000", "3", "3010"},
           {"F2", "m2409", "1", "0", "20240314", "p2", "3001", "4", "3010"},
           {"F3", "cu2409", "1", "0", "20240314", "y1", "68000", "2", "68100"}});
  GoLive();
  auto fill = [&](const std::string& ex, const std::string& code, const std::string& id, const std::string& bs,
                  const std::string& offset, int qty) {
    Push(33101, Qh({{1, "1"}, {3, ex}, {4, id}, {5, code}, {6, bs}, {7, offset}, {8, "3005"},
                    {9, std::to_string(qty)}, {10, "0"}, {11, "10001"}, {20, "8"}, {26, "20240315"}, {27, "100000"}},
                   37),
         "B");
  };
  // A close of 5 against 3 and 4: two closes (3, 2), 2 left; the fill is
  // reported again with the close profits.
  fill("F2", "m2409", "1234567", "2", "2", 5);
  auto closes = spi_.All("close");
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_EQ(closes[0].code, 3);
  EXPECT_STREQ(closes[0].order.OrderNo, "p1BD");
  EXPECT_EQ(closes[1].code, 2);
  EXPECT_STREQ(closes[1].order.OrderNo, "p2BD");
  // The close number: the exchange's two letters, then the tails (a
  // 9-character number gives 5 characters ending 2 before its end).
  EXPECT_EQ(std::string(closes[0].order.LocalNo), "DC    34567       p1");
  auto positions = spi_.All("position");
  ASSERT_GE(positions.size(), 2u);
  EXPECT_EQ(positions[positions.size() - 1].code, 2);
  EXPECT_EQ(spi_.All("match").size(), 2u);
  // DCE: a fill-opened position closes before the queried one left.
  spi_.seen.clear();
  fill("F2", "m2409", "o1", "1", "1", 1);
  fill("F2", "m2409", "c1", "2", "2", 1);
  closes = spi_.All("close");
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_STREQ(closes[0].order.OrderNo, "o1BD");
  // SHFE: a close-today takes today's position and spares yesterday's.
  spi_.seen.clear();
  fill("F3", "cu2409", "t1", "1", "1", 1);
  fill("F3", "cu2409", "t2", "2", "4", 1);
  closes = spi_.All("close");
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_STREQ(closes[0].order.OrderNo, "t1BS");
  // A plain close on SHFE takes yesterday's.
  spi_.seen.clear();
  fill("F3", "cu2409", "t3", "2", "2", 1);
  closes = spi_.All("close");
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_STREQ(closes[0].order.OrderNo, "y1BS");
}

}  // namespace ufxorders
