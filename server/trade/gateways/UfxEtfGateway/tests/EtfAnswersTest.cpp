// The stock-option build's answers as the T2 link hands them over: messages
// made with the T2 stand-in's own packer go to OnReceivedBizMsg of an adapter
// without a connection (its hub a fake), and the hub events are recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "CtpTestLoader.h"
#include "EtfMessages.h"
#include "EtfTrade.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "RawTradeSpiStubs.h"
#include "UfxRows.h"

namespace {

using korvane::IRawTradeApi;
using Row = std::vector<std::string>;

struct Seen {
  std::string kind;
  int code = 0;
  int context = 0;
  std::string text;
  char last = 0;
  double value = 0;
};

class Spi : public korvane::stubs::IRawTradeSpiStub {
 public:
  void OnLogin(IRawTradeApi*, const korvane::TLogin* l, int error) override { add({"login", error, 0, l->ErrorText}); }
  void OnError(IRawTradeApi*, const korvane::TErrorInfo* e) override {
    add({"error", e->ErrorCode, e->Request, e->ErrorText});
  }
  void OnInitProgress(IRawTradeApi*, const korvane::TLogin* l, int error, int status) override {
    add({"progress", status, error, l->UserNo});
  }
  void OnMoney(IRawTradeApi*, const korvane::TMoney* m, int, char last) override {
    const double available = m->Available;
    add({"money", 0, 0, std::string(m->CurrencyNo) + "|" + m->UserNo + "|" + m->CurrencyGroupNo, last, available});
  }
  void OnCurrency(IRawTradeApi*, const korvane::TUserCurrency* c, int, char last) override {
    add({"currency", 0, 0, c->CurrencyNo, last});
  }
  void OnUserInfo(IRawTradeApi*, const korvane::TUserInfo* u, int, char) override {
    add({"userinfo", 0, 0, std::string(u->BrokerUserNo) + "|" + u->Phone});
  }
  void OnExchange(IRawTradeApi*, const korvane::TTradeExchange* e, int, char) override {
    add({"exchange", 0, 0, e->ExchangeNo});
  }
  void OnChangePsw(IRawTradeApi*, const korvane::TLogin*, int error) override { add({"password", error, 0, ""}); }
  void OnNotice(IRawTradeApi*, const korvane::TNotice* n, int, char) override {
    add({"notice", 0, 0, std::string(n->Title) + "|" + n->BrokerNo});
  }
  std::vector<Seen> All(const std::string& kind = {}) {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<Seen> out;
    for (const Seen& s : seen_)
      if (kind.empty() || s.kind == kind) out.push_back(s);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(lock_);
    seen_.clear();
  }

 private:
  void add(Seen s) {
    std::lock_guard<std::mutex> g(lock_);
    seen_.push_back(std::move(s));
  }
  std::mutex lock_;
  std::vector<Seen> seen_;
};

// The adapter with its login record and tables in reach of the test.
class Adapter : public ufxetf::EtfTrade {
 public:
  Adapter() : EtfTrade(ufxetf::TerminalIdentity{"203.0.113.7", "02-42-AC-11-00-02"}) {}
  void SetLogin(const korvane::TLogin& l) { store_login(l); }
  korvane::TLogin Login() const { return Snapshot(); }
  std::map<std::string, ufx::ArSite> Sites() const {
    std::lock_guard<std::mutex> g(connLock_);
    return plainSites_;
  }
  std::string Cursor(int which) const { return Paging(which); }
  void SetCursor(int which, const std::string& v) { SetPaging(which, v); }
  double PreSettle(const std::string& key) const {
    auto it = settlePrices_.find(key);
    return it != settlePrices_.end() ? it->second : -1;
  }
};

class EtfAnswers : public ::testing::Test {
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
    gateway::scramble(l.Password, "old12345");
    l.OpenCount = 1;
    loader_.hub.data.login = l;
    adapter_->SetLogin(l);
  }
  void TearDown() override { adapter_.reset(); }
  void Deliver(int function, const std::vector<std::string>& names, const std::vector<Row>& rows, int issue = 0) {
    etftest::deliver_sets(*adapter_, function, {{names, rows}}, issue);
  }
  static korvane::TLogin Record(const korvane::TLogin& from) { return from; }
  ctptest::TestLoader<ctptest::HubOrderData> loader_;
  Spi spi_;
  std::unique_ptr<Adapter> adapter_;
};

// A failed login reaches the hub as its result unchanged and as an error
// record whose small codes are moved below -100.
TEST_F(EtfAnswers, AFailedLoginIsReportedTwice) {
  struct Case {
    std::string error;
    int record;
  };
  for (const Case& c : {Case{"-1", -101}, Case{"2", -98}, Case{"3", 3}, Case{"-3", -3}}) {
    spi_.Clear();
    Deliver(331100, {"error_no", "error_info"}, {{c.error, "bad login"}});
    const auto login = spi_.All("login"), error = spi_.All("error");
    ASSERT_EQ(login.size(), 1u) << c.error;
    EXPECT_EQ(login[0].code, std::stoi(c.error));
    ASSERT_EQ(error.size(), 1u) << c.error;
    EXPECT_EQ(error[0].code, c.record);
    EXPECT_EQ(error[0].context, 5);
    EXPECT_EQ(adapter_->Login().LoginOk, 'N');
    EXPECT_EQ(adapter_->Login().UserType, 'c');
  }
  // A content without "error_no" is a success.
  spi_.Clear();
  Deliver(331100, {"init_date", "branch_no", "fund_account", "tabconfirm_flag"}, {{"20250109", "12", "20001", "1"}});
  ASSERT_EQ(spi_.All("login").size(), 1u);
  EXPECT_EQ(spi_.All("login")[0].code, 0);
  EXPECT_EQ(adapter_->Login().LoginOk, 'Y');
  EXPECT_STREQ(adapter_->Login().TradeDate, "2025-01-09");
  EXPECT_STREQ(adapter_->Login().BrokerNo, "12");
}

// The settlement flag decides the first step; a second login of the same
// day keeps the reference cursors, a new day empties them; the session's
// cursors go at every login.
TEST_F(EtfAnswers, TheLoginAnswerChoosesTheStepAndTheResets) {
  Deliver(331100, {"init_date", "fund_account", "tabconfirm_flag"}, {{"20250109", "20001", "1"}});
  ASSERT_FALSE(spi_.All("progress").empty());
  EXPECT_EQ(spi_.All("progress")[0].code, 7);
  spi_.Clear();
  adapter_->SetCursor(ufx::rows::kPSettlePrices, "0000000050");
  adapter_->SetCursor(ufx::rows::kPOrders, "0000000007");
  Deliver(331100, {"init_date", "fund_account", "tabconfirm_flag"}, {{"20250109", "20001", "0"}});
  ASSERT_FALSE(spi_.All("progress").empty());
  EXPECT_EQ(spi_.All("progress")[0].code, 11);
  EXPECT_EQ(adapter_->Cursor(ufx::rows::kPSettlePrices), "0000000050");
  EXPECT_EQ(adapter_->Cursor(ufx::rows::kPOrders), "");
  adapter_->SetCursor(ufx::rows::kPOrders, "0000000007");
  Deliver(331100, {"init_date", "fund_account", "tabconfirm_flag"}, {{"20250110", "20001", "0"}});
  EXPECT_EQ(adapter_->Cursor(ufx::rows::kPSettlePrices), "");
  EXPECT_EQ(adapter_->Cursor(ufx::rows::kPOrders), "");
}

TEST_F(EtfAnswers, TheStepTable) {
  EXPECT_EQ(adapter_->LoginStep(2, 0), 1);
  EXPECT_EQ(adapter_->LoginStep(5, 0), 1);
  EXPECT_TRUE(spi_.All("progress").empty());
  EXPECT_EQ(adapter_->LoginStep(0, 5), 0);
  ASSERT_EQ(spi_.All("progress").size(), 1u);
  EXPECT_EQ(spi_.All("progress")[0].code, 0);
  EXPECT_EQ(spi_.All("progress")[0].context, 5);
  // The hub's record is written and the copy reported.
  EXPECT_EQ(spi_.All("progress")[0].text, "20001");
  struct Case {
    int step, status;
  };
  for (const Case& c : {Case{0, 11}, Case{3, 7}, Case{1, 28}, Case{11, 21}, Case{12, 20}, Case{13, 23}}) {
    spi_.Clear();
    EXPECT_EQ(adapter_->LoginStep(c.step, 0), 0);
    ASSERT_EQ(spi_.All("progress").size(), 1u) << c.step;
    EXPECT_EQ(spi_.All("progress")[0].code, c.status);
    EXPECT_EQ(loader_.hub.data.login.Status, c.status);
  }
  // The hub without this login: nothing is written.
  gateway::copy_field(loader_.hub.data.login.UserNo, "other");
  spi_.Clear();
  EXPECT_EQ(adapter_->LoginStep(0, 0), 1);
  EXPECT_TRUE(spi_.All("progress").empty());
}

TEST_F(EtfAnswers, ClientInformationAndFunds) {
  Deliver(331150, {"client_name", "mobiletelephone", "phonecode"}, {{"Option One", "", "0571-1234"}});
  ASSERT_EQ(spi_.All("userinfo").size(), 1u);
  EXPECT_EQ(spi_.All("userinfo")[0].text, "20001|0571-1234");
  std::vector<std::string> exchanges;
  for (const auto& e : spi_.All("exchange")) exchanges.push_back(e.text);
  EXPECT_EQ(exchanges, (std::vector<std::string>{"ZCE", "DCE", "SHFE", "INE", "CFFEX", "SSE", "SZSE"}));
  EXPECT_EQ(spi_.All("progress").back().code, 28);

  spi_.Clear();
  Deliver(332254, {"money_type", "current_balance", "enable_balance", "fetch_balance"},
          {{"1", "1000", "800", "700"}, {"", "2000", "1500", "1400"}});
  std::vector<std::string> order;
  for (const Seen& s : spi_.All())
    if (s.kind == "money" || s.kind == "currency") order.push_back(s.kind + ":" + s.text + ":" + s.last);
  EXPECT_EQ(order, (std::vector<std::string>{"currency:USD:Y", "money:USD|20001|UFX:N", "currency:CNY:Y",
                                             "money:CNY|20001|UFX:N"}));
  EXPECT_EQ(spi_.All("money")[1].value, 1500);
  EXPECT_EQ(adapter_->funds_hold_off(), 0);

  // A failed funds answer holds the timer's poll 60 ticks back.
  spi_.Clear();
  Deliver(332254, {"error_no", "error_info"}, {{"777701", "funds not ready"}});
  ASSERT_EQ(spi_.All("error").size(), 1u);
  EXPECT_EQ(spi_.All("error")[0].context, 0);
  EXPECT_EQ(adapter_->funds_hold_off(), 60);
  EXPECT_TRUE(spi_.All("money").empty());
}

// The broker's error text reaches the records cut before its first '('
// when it is longer than 200 characters.
TEST_F(EtfAnswers, LongErrorTextsAreCutAtTheirParenthesis) {
  struct Case {
    size_t length, paren, kept;
  };
  for (const Case& c : {Case{250, 40, 40}, Case{250, 999, 200}, Case{200, 40, 200}}) {
    std::string text(c.length, 'e');
    if (c.paren < c.length) text[c.paren] = '(';
    spi_.Clear();
    Deliver(331300, {"error_no", "error_info"}, {{"777702", text}});
    ASSERT_EQ(spi_.All("error").size(), 1u);
    EXPECT_EQ(spi_.All("error")[0].text.size(), c.kept) << c.length << " " << c.paren;
  }
  Deliver(331300, {"stock_account"}, {{"A20001"}});
  EXPECT_EQ(adapter_->stock_account(), "A20001");
}

TEST_F(EtfAnswers, SessionIdsAndTheMessagesPush) {
  const std::string qh = std::string("20250109\x01") + "93015\x01" + "broker\x01" + "0\x01" + "Title\x01" + "Body";
  Deliver(620003, {"QH"}, {{qh}}, 32);
  EXPECT_TRUE(spi_.All("notice").empty());  // no look-through session
  // An id that does not fit the session field is no session.
  Deliver(331480, {"session_id"}, {{std::string(64, 's')}});
  EXPECT_FALSE(adapter_->has_session_id());
  Deliver(620003, {"QH"}, {{qh}}, 32);
  EXPECT_TRUE(spi_.All("notice").empty());
  Deliver(331480, {"session_id"}, {{std::string(63, 's')}});
  EXPECT_TRUE(adapter_->has_session_id());
  Deliver(620003, {"QH"}, {{qh}}, 32);
  ASSERT_EQ(spi_.All("notice").size(), 1u);
  EXPECT_EQ(spi_.All("notice")[0].text, "Title|Hundsun");
  // No id: the plain login follows, and the messages stop.
  Deliver(331480, {"branch_no"}, {{"1"}});
  EXPECT_FALSE(adapter_->has_session_id());
}

TEST_F(EtfAnswers, SitesPasswordsAndBankFollowUps) {
  Deliver(338415, {"ar_name", "ar_server"}, {{"one", "127.0.0.1:1"}, {"two", "noport"}});
  const auto sites = adapter_->Sites();
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_EQ(sites.at("127.0.0.1:1").host, "127.0.0.1");
  EXPECT_EQ(sites.at("127.0.0.1:1").port, 1);
  EXPECT_EQ(sites.at("noport").host, "");
  EXPECT_EQ(sites.at("noport").port, 0);

  // Only a change of the trade password replaces the stored one.
  for (char type : {'M', 'T'}) {
    korvane::TLogin l = adapter_->Login();
    l.PswState = type;
    gateway::scramble(l.NewPassword, "new67890");
    adapter_->SetLogin(l);
    Deliver(331101, {"error_no"}, {{"0"}});
    EXPECT_EQ(gateway::unscramble(adapter_->Login().Password), type == 'T' ? "new67890" : "old12345") << type;
  }
  EXPECT_EQ(spi_.All("password").size(), 2u);

  Deliver(332253, {"error_no", "error_info"}, {{"777703", "bank down"}});
  EXPECT_EQ(spi_.All("error").back().context, 14);
  EXPECT_EQ(adapter_->bank_follow_up(), 8);
}

}  // namespace

namespace {

// The option contracts of the four ETF underlyings are registered (the first
// price and code of a key stay); every row's position counts for the paging.
TEST_F(EtfAnswers, OptionContractsPageAndRegister) {
  std::vector<Row> page;
  for (int i = 0; i < 50; ++i) {
    char id[32], code[16], position[16];
    std::snprintf(id, sizeof id, "510050C2406M0%04d", 2000 + i * 50);
    std::snprintf(code, sizeof code, "%d", 10005000 + i);
    std::snprintf(position, sizeof position, "%010d", i + 1);
    page.push_back({id, code, "1", "0.1", position});
  }
  page[49] = {"588000C2406M01000", "10009999", "1", "0.2", "0000000050"};
  const std::vector<std::string> names = {"optcontract_id", "option_code", "exchange_type", "pre_square_price",
                                          "position_str"};
  Deliver(338000, names, page);
  EXPECT_TRUE(spi_.All("progress").empty());  // a full page asks for the next
  EXPECT_EQ(adapter_->Cursor(ufx::rows::kPSettlePrices), "0000000050");
  EXPECT_EQ(adapter_->option_code_of("510050M2406C02000"), "10005000");
  EXPECT_EQ(adapter_->option_code_of("588000M2406C01000"), "");

  Deliver(338000, names, {{"510050C2406M02000", "10007777", "1", "0.5", "0000000051"},
                          {"159919P2406A04000", "90001001", "2", "0.3", "0000000052"}});
  EXPECT_EQ(adapter_->option_code_of("510050M2406C02000"), "10005000");
  EXPECT_EQ(adapter_->PreSettle("510050M2406C02000"), 0.1);
  EXPECT_EQ(adapter_->option_code_of("159919A2406P04000"), "90001001");
  ASSERT_EQ(spi_.All("progress").size(), 1u);
  EXPECT_EQ(spi_.All("progress")[0].code, 21);
  EXPECT_EQ(adapter_->Cursor(ufx::rows::kPSettlePrices), "0000000050");
}

}  // namespace
