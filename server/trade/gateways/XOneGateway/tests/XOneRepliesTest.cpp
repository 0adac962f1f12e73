// XOneGateway's query replies, account services and bank callbacks on a
// stub hub: API records go straight into the adapter, the hub records what
// it is handed. The rates merged and the holdings and fills priced again,
// the statement, the notices, the exchange states, the password change and
// every form of the transfer records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CtpTestLoader.h"
#include "GatewaySecrets.h"
#include "RawTradeSpiStubs.h"
#include "XOneTrade.h"
#include "korvane/LogApi.h"
#include "korvane/VornApi.h"
#include "xone/Account.h"
#include "xone/Fills.h"

using gateway::copy_field;
using gateway::field_text;
using korvane::IRawTradeApi;


namespace {

// The hub's holdings and fills of the login, as GetPositions and
// GetMatches hand them out.
class ReplyHub : public ctptest::HubOrderData {
 public:
  // Hands out the addresses of the stored records, in insertion order and whatever user is asked
  // for. The callbacks the tests check therefore follow the order in which Holding added the
  // records.
  void GetPositions(korvane::IDataContainer* out, const char*) override {
    for (const korvane::TPosition& p : positions) out->Add(&p);
  }
  void GetMatches(korvane::IDataContainer* out, int, const char*) override {
    for (const korvane::TMatch& m : fills) out->Add(&m);
  }
  // One commodity answers for every key, so copper and aluminium share the contract size 5 that
  // SetUp stores. A test tells products apart by their codes, never by this record.
  const korvane::TCommodity* GetCommodity(const void*) override { return &commodity; }
  // A deque, because emplace_back leaves references to its elements valid. Holding and Fill return
  // such references, and a test may still hold one while it adds more records; a vector could move
  // them.
  std::deque<korvane::TPosition> positions;
  std::deque<korvane::TMatch> fills;
  korvane::TCommodity commodity{};
};

class ReplyLog : public ILogClient {
 public:
  // The handle is a non-null token, not a real TLog. WriteLog below ignores it, so it must never
  // be dereferenced.
  TLog* OpenLog(const wchar_t*, bool, bool, bool) override { return reinterpret_cast<TLog*>(this); }
  void WriteLog(TLog*, char, int, const char* data, int length) override {
    std::lock_guard<std::mutex> g(lock);
    // The line is built from pointer and length, so the text needs no terminating zero.
    lines.emplace_back(data, static_cast<size_t>(length));
  }
  // Counts lines, not occurrences: a line that holds the part twice still adds one. It takes the
  // lock WriteLog takes, so it may run while lines are being added.
  size_t Count(const std::string& part) {
    std::lock_guard<std::mutex> g(lock);
    size_t n = 0;
    for (const std::string& line : lines) n += line.find(part) != std::string::npos;
    return n;
  }
  std::mutex lock;
  std::vector<std::string> lines;
};

class ReplyLoader : public TModuleLoaderApi {
 public:
  // The result travels as void*, so each object is first cast to the interface the caller asks for
  // by name. Without that cast the address could be that of another base and the caller's cast
  // back would be wrong. Other names get null.
  void* CreatePluginApi(const wchar_t* name, const wchar_t*) override {
    if (std::wstring(name) == L"NativeGateway") return static_cast<korvane::ITradeApi*>(&hub);
    if (std::wstring(name) == L"LogServer") return static_cast<ILogClient*>(&log);
    return nullptr;
  }
  void FreePluginApi(const wchar_t*, void*) override {}
  ctptest::TestHubApi<ReplyHub> hub;
  ReplyLog log;
};

// Keeps a copy of what the adapter reports, because the pointers are parameters of the callback
// and the tests read the records after it has returned. Records and their last flags go into
// parallel vectors, so index i means the same callback in both; a test that clears one and checks
// the other must clear both.
struct ReplySpi : korvane::stubs::IRawTradeSpiStub {
  void OnPosition(IRawTradeApi*, const korvane::TPosition* p, int, char last) override {
    positions.push_back(*p);
    positionLast.push_back(last);
  }
  void OnMatch(IRawTradeApi*, const korvane::TMatch* m, int, char last) override {
    fills.push_back(*m);
    fillLast.push_back(last);
  }
  void OnCalcParam(IRawTradeApi*, const korvane::TCalcParam* p, int, char) override { params.push_back(*p); }
  void OnBill(IRawTradeApi*, const korvane::TBillHead* bill, int) override {
    bills.push_back(*bill);
    // The statement text lies directly behind the head: bill + 1 is the first byte after the
    // TBillHead, and TextLength gives the size. Notices are read the same way below.
    billTexts.emplace_back(reinterpret_cast<const char*>(bill + 1), static_cast<size_t>(bill->TextLength));
  }
  void OnNotice(IRawTradeApi*, const korvane::TNotice* n, int, char) override {
    notices.emplace_back(reinterpret_cast<const char*>(n + 1), static_cast<size_t>(n->TextLength));
  }
  void OnExchangeState(IRawTradeApi*, const korvane::TExchangeState* s, int, char last) override {
    states.push_back(*s);
    stateLast.push_back(last);
  }
  void OnBankTransfer(IRawTradeApi*, const korvane::TBankTransfer* t, int error, char last) override {
    // A null record is legal here and means that the error stands alone. An empty record is stored
    // in its place so that the four transfer vectors keep equal lengths, and transferNull tells it
    // from a real one.
    transfers.push_back(t != nullptr ? *t : korvane::TBankTransfer{});
    transferNull.push_back(t == nullptr);
    transferErrors.push_back(error);
    transferLast.push_back(last);
  }
  void OnBankAccount(IRawTradeApi*, const korvane::TBankAccount* a, int, char) override { accounts.push_back(*a); }
  void OnUserInfo(IRawTradeApi*, const korvane::TUserInfo* u, int, char) override { users.push_back(*u); }
  std::vector<korvane::TPosition> positions;
  std::vector<korvane::TMatch> fills;
  std::vector<char> positionLast, fillLast, stateLast, transferLast;
  std::vector<korvane::TCalcParam> params;
  std::vector<korvane::TBillHead> bills;
  std::vector<std::string> billTexts, notices;
  std::vector<korvane::TExchangeState> states;
  std::vector<korvane::TBankTransfer> transfers;
  std::vector<bool> transferNull;
  std::vector<int> transferErrors;
  std::vector<korvane::TBankAccount> accounts;
  std::vector<korvane::TUserInfo> users;
};

// Opens the adapter's protected login state to the tests. No front is connected: replies are fed
// in by calling the OnRsp and OnRtn methods directly, and the login is written by hand.
class ReplyTrade : public xone::XOneTrade {
 public:
  // Shutdown runs here, while the adapter's own members still exist, and not after their
  // destruction has begun.
  ~ReplyTrade() override { Shutdown(); }
  // The day is written with dashes, as in "2023-06-01", whereas the API records in these tests
  // carry "20230601".
  void Login(const char* sign, const char* user, const char* day) {
    copy_field(login_.Sign, sign);
    copy_field(login_.UserNo, user);
    copy_field(login_.BrokerNo, "9999");
    copy_field(login_.TradeDate, day);
  }
  korvane::TLogin& login() { return login_; }
  void SetState(int status, char ok) {
    set_login_status(status);
    set_login_ok(ok);
  }
  int State() const { return login_status(); }
  char Ok() const { return login_ok(); }
};

// Error 0 stands for success. The record starts zeroed, so without a text the message is empty.
xone::CThostFtdcRspInfoField ReplyInfo(int error, const char* utf8 = "") {
  xone::CThostFtdcRspInfoField info{};
  info.ErrorID = error;
  copy_field(info.ErrorMsg, utf8);
  return info;
}

class XOneReplies : public ::testing::Test {
 protected:
  // The adapter gets its loader first, then the callback object, then a login for user 10001 whose
  // sign "xone" is also the one Fill passes on. Contract size 5 enters the expected amounts: a
  // margin of 0.1 on one lot at 70000 is 70000 x 5 x 0.1 = 35000.
  void SetUp() override {
    trade_ = std::make_unique<ReplyTrade>();
    trade_->Init(&loader_);
    trade_->SetSpi(&spi_);
    trade_->Login("xone", "10001", "2023-06-01");
    loader_.hub.data.commodity.Core.ContractSize = 5;
    loader_.hub.data.commodity.Core.CoverMode = 'N';
  }
  // A holding of the hub (sign, contract, hedge 'T') with the given margin.
  korvane::TPosition& Holding(const char* exchange, const char* code, double margin, char type = 'F') {
    // Builds the contract with the adapter's own code_to_local, so the holding's key has the form
    // the adapter compares with. That call has a lasting effect too: it makes the exchange of the
    // commodity known to the adapter.
    korvane::TPosition p{};
    korvane::TLegSignKey leg{};
    trade_->code_to_local(exchange, code, leg);
    // Copies the key over the start of the position, which relies on TPosition beginning with the
    // same layout as TLegSignKey.
    std::memcpy(&p, &leg, sizeof leg);
    // With 'F' the type found by code_to_local stays; another letter replaces it, as the option
    // holdings do with 'O'.
    p.Contract.CommodityType = type == 'F' ? p.Contract.CommodityType : type;
    copy_field(p.UserNo, "10001");
    p.Hedge = 'T';
    p.Direct = 'B';
    p.PositionQty = 1;
    p.OpenPrice = 70000;
    p.Deposit = margin;
    // The number of holdings so far makes the position number unique even for equal contracts: two
    // of cu2309 become "cu2309-0" and "cu2309-1".
    copy_field(p.PositionNo, std::string(code) + "-" + std::to_string(loader_.hub.data.positions.size()));
    // The reference is to the hub's own element, so a change such as .Direct = 'S' on the result
    // alters what GetPositions hands out later.
    return loader_.hub.data.positions.emplace_back(p);
  }
  // Adds an opening buy of one lot at 70000, converted from an API trade record by fill_to_local.
  // It is an opening fill so that the open rate set by Fee applies to it.
  korvane::TMatch& Fill(const char* exchange, const char* code, const char* id) {
    XOneTradePlatform::CThostFtdcTradeField t{};
    copy_field(t.InvestorID, "10001");
    copy_field(t.ExchangeID, exchange);
    copy_field(t.InstrumentID, code);
    copy_field(t.TradeID, id);
    t.Direction = '0';
    t.OffsetFlag = '0';
    t.HedgeFlag = '1';
    t.Price = 70000;
    t.Volume = 1;
    copy_field(t.TradeDate, "20230601");
    korvane::TMatch m{};
    xone::fill_to_local(m, t, "xone", nullptr);
    return loader_.hub.data.fills.emplace_back(m);
  }
  // Long and short get the same ratio and the amounts per lot stay 0. Hedge flag '1' fills the
  // speculation margins of a rate entry and '3' the hedge margins, so a test needs both to
  // complete an entry.
  static XOneTradePlatform::CThostFtdcInstrumentMarginRateField Margin(const char* code, char hedge, double ratio) {
    XOneTradePlatform::CThostFtdcInstrumentMarginRateField r{};
    copy_field(r.InstrumentID, code);
    copy_field(r.InvestorID, "10001");
    r.HedgeFlag = hedge;
    r.LongMarginRatioByMoney = r.ShortMarginRatioByMoney = ratio;
    return r;
  }
  // Only the open rate is set. For a fill made by Fill it gives 0.00005 x 70000 x 5 = 17.5. The
  // investor may be empty, as in a reply given per product.
  static XOneTradePlatform::CThostFtdcInstrumentCommissionRateField Fee(const char* investor, const char* code) {
    XOneTradePlatform::CThostFtdcInstrumentCommissionRateField r{};
    copy_field(r.InvestorID, investor);
    copy_field(r.InstrumentID, code);
    r.OpenRatioByMoney = 0.00005;
    return r;
  }
  ReplyLoader loader_;
  ReplySpi spi_;
  std::unique_ptr<ReplyTrade> trade_;
};

TEST_F(XOneReplies, MarginRepliesPriceTheHoldingsWithoutAMarginByTheMatchingRules) {
  korvane::TLegSignKey probe{};
  trade_->code_to_local("SHFE", "cu2309", probe);  // the commodity's exchange is known
  // This holding already has a margin of 100 and must not appear among the reported ones, though
  // its contract is the very one the reply names.
  const korvane::TPosition& priced = Holding("SHFE", "cu2309", 100);
  (void)priced;
  Holding("SHFE", "cu2309", 0);
  Holding("SHFE", "cu2310", 0);  // another contract of the commodity
  Holding("SHFE", "al2309", 0);
  xone::CThostFtdcRspInfoField ok = ReplyInfo(0);
  auto margin = Margin("cu2309", '1', 0.1);
  // A request number never stored: keyed by the reply's own contract.
  trade_->OnRspQryInstrumentMarginRate(&margin, &ok, 777, true);
  gateway::RateEntry entry;
  // Hedge 'T' ends the key in "^1", so the entry is looked up as "10001^SHFE^cu2309^1". The reply
  // itself carries no exchange.
  ASSERT_TRUE(trade_->FindRates(xone::XOneTrade::rate_key("10001", "SHFE", "cu2309", 'T'), &entry));
  EXPECT_TRUE(entry.specMarginSet);
  EXPECT_FALSE(entry.feeSet);
  EXPECT_TRUE(spi_.params.empty()) << "no commission yet: not complete";
  // Both copper holdings without a margin, not the one with one nor the
  // aluminium: 'N' each, the last once more 'Y'.
  ASSERT_EQ(spi_.positions.size(), 3u);
  EXPECT_EQ(field_text(spi_.positions[0].Contract.ContractNo1), "2309");
  EXPECT_EQ(field_text(spi_.positions[1].Contract.ContractNo1), "2310");
  EXPECT_DOUBLE_EQ(spi_.positions[0].Deposit, 70000 * 5 * 0.1);
  // Two holdings give three callbacks: 2309 with 'N', 2310 with 'N', then 2310 again with 'Y'. The
  // repeat marks the end, so a count of callbacks is one more than the count of holdings.
  EXPECT_EQ(std::string(spi_.positionLast.begin(), spi_.positionLast.end()), "NNY");

  // An option reply counts only its own contract; holdings that have a
  // margin are not reported again.
  spi_.positions.clear();
  spi_.positionLast.clear();
  // Gives every holding so far a margin, which leaves the two options added next as the ones still
  // without.
  for (korvane::TPosition& p : loader_.hub.data.positions) p.Deposit = 1;
  Holding("SHFE", "cu2309C70000", 0, 'O').Direct = 'S';
  Holding("SHFE", "cu2310C70000", 0, 'O').Direct = 'S';
  XOneTradePlatform::CThostFtdcOptionInstrTradeCostField cost{};
  copy_field(cost.InstrumentID, "cu2309C70000");
  copy_field(cost.InvestorID, "10001");
  cost.HedgeFlag = '1';
  // A + C is 100 + 50 = 150 and B is 120, so 150 is stored as the margin per lot. With a
  // MiniMargin above 150 that amount would be stored instead.
  cost.FixedMargin = 100;
  cost.Royalty = 50;
  cost.MiniMargin = 120;
  trade_->OnRspQryOptionInstrTradeCost(&cost, &ok, 778, true);
  // One option matches and is reported twice, by the same closing repeat as above. The option on
  // cu2310 is left out, whereas the futures reply did reach the other contract of its commodity.
  ASSERT_EQ(spi_.positions.size(), 2u);
  EXPECT_EQ(field_text(spi_.positions[0].Contract.ContractNo1), "2309");
  ASSERT_TRUE(trade_->FindRates(xone::XOneTrade::rate_key("10001", "SHFE", "cu2309C70000", 'T'), &entry));
  EXPECT_DOUBLE_EQ(entry.param.SpecLongMarginPerLot, 150) << "the larger of B and A + C";
  // Nothing at all: no holding needs a margin.
  spi_.positions.clear();
  // The futures have margin 1 from the loop above, and a futures margin reply does not report the
  // two options.
  trade_->OnRspQryInstrumentMarginRate(&margin, &ok, 779, true);
  EXPECT_TRUE(spi_.positions.empty());
}

TEST_F(XOneReplies, CommissionRepliesCompleteFromTheStoredRequestAndPriceTheFills) {
  korvane::TLegSignKey probe{};
  trade_->code_to_local("SHFE", "cu2309", probe);
  Fill("SHFE", "cu2309", "1");
  Fill("SHFE", "cu2310", "2");
  Fill("SHFE", "al2309", "3");
  // The request is stored under its number even though no API object takes it.
  const int32_t number = trade_->NextRequestId() + 1;
  trade_->QryCommission("10001", "SHFE", "cu2309", 'T', 0);
  xone::CThostFtdcRspInfoField ok = ReplyInfo(0);
  // The broker answers per product, without investor or instrument.
  auto fee = Fee("", "cu");
  trade_->OnRspQryInstrumentCommissionRate(&fee, &ok, number, false);
  gateway::RateEntry entry;
  // The entry stands under the contract that was asked for, cu2309, though the reply named only
  // the product "cu" and no investor. Both come from the stored request.
  ASSERT_TRUE(trade_->FindRates(xone::XOneTrade::rate_key("10001", "SHFE", "cu2309", 'T'), &entry));
  EXPECT_TRUE(entry.feeSet);
  // Every copper fill priced (not the aluminium): 0.00005 x 70000 x 5; the
  // last once more with 'Y'.
  ASSERT_EQ(spi_.fills.size(), 3u);
  EXPECT_DOUBLE_EQ(spi_.fills[0].MatchFee, 0.00005 * 70000 * 5);
  EXPECT_EQ(field_text(spi_.fills[1].Contract.ContractNo1), "2310");
  EXPECT_EQ(std::string(spi_.fillLast.begin(), spi_.fillLast.end()), "NNY");
  // A reply that is not the last kept the request; the last removes it.
  spi_.fills.clear();
  trade_->OnRspQryInstrumentCommissionRate(&fee, &ok, number, true);
  EXPECT_EQ(spi_.fills.size(), 3u) << "the second reply found the stored request";
  spi_.fills.clear();
  trade_->OnRspQryInstrumentCommissionRate(&fee, &ok, number, true);
  EXPECT_TRUE(spi_.fills.empty()) << "no stored request and no codes: dropped";
  EXPECT_EQ(loader_.log.Count("without a stored request or codes dropped"), 1u);
  // A reply of its own codes without a stored request is kept.
  auto own = Fee("10001", "cu2310");
  trade_->OnRspQryInstrumentCommissionRate(&own, &ok, 4242, true);
  EXPECT_FALSE(spi_.fills.empty());
  EXPECT_TRUE(trade_->FindRates(xone::XOneTrade::rate_key("10001", "SHFE", "cu2310", 'T'), &entry));

  // Complete once both hedges' margins are in: reported with the exchange.
  auto speculation = Margin("cu2309", '1', 0.1), hedge = Margin("cu2309", '3', 0.08);
  trade_->OnRspQryInstrumentMarginRate(&speculation, &ok, 0, true);
  EXPECT_TRUE(spi_.params.empty());
  // The entry of cu2309 now holds the commission from the stored request, the speculation margin
  // 0.1 and the hedge margin 0.08. This reply supplies the last missing part, so the parameters go
  // out once, here and not earlier.
  trade_->OnRspQryInstrumentMarginRate(&hedge, &ok, 0, true);
  ASSERT_EQ(spi_.params.size(), 1u);
  EXPECT_EQ(field_text(spi_.params[0].Contract.ExchangeNo), "SHFE");
  EXPECT_DOUBLE_EQ(spi_.params[0].HedgeLongMarginRate, 0.08);
  EXPECT_DOUBLE_EQ(spi_.params[0].OpenFeeRate, 0.00005);
}

TEST_F(XOneReplies, CachedRatesOfAnUnknownExchangeAreReportedOnceItIsKnown) {
  xone::CThostFtdcRspInfoField ok = ReplyInfo(0);
  auto speculation = Margin("rb2310", '1', 0.1);
  trade_->OnRspQryInstrumentMarginRate(&speculation, &ok, 0, true);
  EXPECT_FALSE(trade_->report_cached_calc_param("10001", "SHFE", "rb2310", 'B')) << "no hedge margin";
  // True says that the cached rates suffice for this hedge, not that something was sent: the
  // speculation margin is there, even without a commission, but the callback is held back while
  // the exchange is unknown.
  EXPECT_TRUE(trade_->report_cached_calc_param("10001", "SHFE", "rb2310", 'T'));
  EXPECT_TRUE(spi_.params.empty()) << "the exchange is still unknown";
  korvane::TLegSignKey probe{};
  // Called for its side effect; the key it fills is not used. From here on the adapter knows that
  // rb belongs to SHFE, and the same cached margin can be reported.
  trade_->code_to_local("SHFE", "rb2310", probe);
  EXPECT_TRUE(trade_->report_cached_calc_param("10001", "SHFE", "rb2310", 'S'));
  ASSERT_EQ(spi_.params.size(), 1u);
  EXPECT_EQ(field_text(spi_.params[0].Contract.ExchangeNo), "SHFE");
  // The code "rb2310" comes out split, with the product in capitals.
  EXPECT_EQ(field_text(spi_.params[0].Contract.CommodityNo), "RB");
  EXPECT_EQ(field_text(spi_.params[0].Contract.ContractNo1), "2310");
  // The exchange is known but nothing was ever cached for this contract, so there is nothing to
  // report.
  EXPECT_FALSE(trade_->report_cached_calc_param("10001", "SHFE", "hc2310", 'T'));
}

TEST_F(XOneReplies, TheStatementTheNoticesAndTheInvestor) {
  xone::CThostFtdcRspInfoField ok = ReplyInfo(0);
  // A statement over two replies, no request stored: the daily default head.
  XOneTradePlatform::CThostFtdcSettlementInfoField page{};
  copy_field(page.InvestorID, "10001");
  copy_field(page.TradingDay, "20230601");
  copy_field(page.Content, "first ");
  // Not the last reply, so the text is held back. The bill goes out with the reply that carries
  // the last flag, as one text in order of arrival.
  trade_->OnRspQrySettlementInfo(&page, &ok, 5, false);
  copy_field(page.Content, "second");
  trade_->OnRspQrySettlementInfo(&page, &ok, 5, true);
  ASSERT_EQ(spi_.bills.size(), 1u);
  EXPECT_EQ(spi_.billTexts[0], "first second");
  EXPECT_EQ(spi_.bills[0].BillFlag1, 'D');
  EXPECT_EQ(spi_.bills[0].BillFlag2, 'T');
  EXPECT_EQ(field_text(spi_.bills[0].BillText), "xone");
  EXPECT_EQ(field_text(spi_.bills[0].UserNo), "10001");

  // A statement over 16 MiB stops collecting (one log line) and goes out as
  // far as it came; the next one starts empty.
  std::string chunk(499, 'x');
  copy_field(page.Content, chunk);
  // 16 MiB is 16777216 bytes, so 33621 pages of 499 bytes fit (16776879 bytes). Ten more bring the
  // input to 16781869 bytes, which is over the limit with several pages still to come. That is
  // what shows that the log line is written once and not per page.
  const size_t pages = (16u << 20) / chunk.size() + 10;
  for (size_t i = 0; i < pages; ++i) trade_->OnRspQrySettlementInfo(&page, &ok, 6, i + 1 == pages);
  ASSERT_EQ(spi_.bills.size(), 2u);
  EXPECT_LE(spi_.billTexts[1].size(), 16u << 20);
  // The text may fall short of the limit by less than one page: collecting must go on until the
  // next page no longer fits.
  EXPECT_GT(spi_.billTexts[1].size(), (16u << 20) - chunk.size());
  EXPECT_EQ(loader_.log.Count("settlement statement over"), 1u);
  copy_field(page.Content, "next");
  // Shows that the end of the oversized statement also cleared the collected text and the stop;
  // otherwise "next" would be lost or appended.
  trade_->OnRspQrySettlementInfo(&page, &ok, 7, true);
  EXPECT_EQ(spi_.billTexts[2], "next");

  // Notices: markup only reports nothing and is kept for the next query.
  XOneTradePlatform::CThostFtdcNoticeField notice{};
  copy_field(notice.BrokerID, "9999");
  copy_field(notice.Content, "<p></p>");
  trade_->OnRspQryNotice(&notice, &ok, 1, true);
  EXPECT_TRUE(spi_.notices.empty());
  // The tags must go and the entity must be decoded, so the hub sees "margin&call". The check
  // below is a search because the notice may hold more than the content.
  copy_field(notice.Content, "<b>margin&amp;call</b>");
  trade_->OnRspQryNotice(&notice, &ok, 2, true);
  ASSERT_EQ(spi_.notices.size(), 1u);
  EXPECT_NE(spi_.notices[0].find("margin&call"), std::string::npos) << spi_.notices[0];
  EXPECT_EQ(spi_.notices[0].find('<'), std::string::npos);

  XOneTradePlatform::CThostFtdcInvestorField investor{};
  copy_field(investor.InvestorID, "10001");
  copy_field(investor.InvestorName, "Trader");
  copy_field(investor.Telephone, "021");
  // Both numbers are filled so that the choice shows: the mobile number becomes Phone, not the
  // telephone.
  copy_field(investor.Mobile, "139");
  copy_field(investor.OpenDate, "20200102");
  trade_->OnRspQryInvestor(&investor, &ok, 3, true);
  ASSERT_EQ(spi_.users.size(), 1u);
  EXPECT_EQ(field_text(spi_.users[0].Remark), "OpenDate->2020-01-02");
  EXPECT_EQ(field_text(spi_.users[0].Phone), "139");
  EXPECT_EQ(spi_.users[0].UserKind, 'P');
}

TEST(XOneAccountHelpers, BillDatesStatesAndTransferStates) {
  EXPECT_EQ(xone::bill_date_text("2024-03-15", 'M'), "202403");
  EXPECT_EQ(xone::bill_date_text("2024-03-15", 'D'), "20240315");
  // A date that is not in year-month-day form with dashes gives an empty text, not a wrongly cut
  // one.
  EXPECT_EQ(xone::bill_date_text("15.03.2024", 'D'), "");
  // The letter at place n is the state for status 'n': '0' gives 'R', '2' gives '3', '5' gives
  // '2'. Status '6' gives '5', and an unknown status gives a zero character.
  const char* states = "R43162";
  for (char status = '0'; status <= '5'; ++status) EXPECT_EQ(xone::trade_state_of(status), states[status - '0']);
  EXPECT_EQ(xone::trade_state_of('6'), '5');
  EXPECT_EQ(xone::trade_state_of('9'), 0);
  struct Row { char status; int error; char state; };
  // An error turns '0' and '2' into 'F', but '1' stays 's' with or without one, so a reversal is
  // never shown as failed.
  for (const Row& row : {Row{'0', 0, 'S'}, Row{'0', 5, 'F'}, Row{'1', 0, 's'}, Row{'1', 5, 's'}, Row{'2', 0, 'N'},
                         Row{'2', 5, 'F'}})
    EXPECT_EQ(xone::transfer_state(row.status, row.error), row.state) << row.status << " " << row.error;
}

TEST_F(XOneReplies, BillRequestsExchangeStatesAndPasswordChanges) {
  korvane::TBillQry bill{};
  copy_field(bill.UserNo, "10001");
  bill.BillType = 'M';
  copy_field(bill.BillDate, "2024-03-15");
  EXPECT_EQ(trade_->QryBill(&bill), 0);
  EXPECT_EQ(trade_->QryBill(&bill), 0);
  EXPECT_EQ(trade_->PendingQueryCount(), 1u) << "a second equal request waits as one";
  // Same user and date, but another bill type makes it a different request, so it waits beside the
  // monthly one.
  bill.BillType = 'D';
  EXPECT_EQ(trade_->QryBill(&bill), 0);
  EXPECT_EQ(trade_->PendingQueryCount(), 2u);

  // No states: nothing sent.
  EXPECT_EQ(trade_->QryExchangeState(), 0);
  EXPECT_TRUE(spi_.states.empty());
  XOneTradePlatform::CThostFtdcInstrumentStatusField status{};
  copy_field(status.ExchangeID, "SHFE");
  copy_field(status.InstrumentID, "cu");
  status.InstrumentStatus = '2';
  // Taken before the pushes, so the state time can be compared with it. The five seconds allow for
  // slow runs and for the text holding whole seconds.
  const std::time_t before = std::time(nullptr);
  for (int i = 0; i < 3; ++i) trade_->OnRtnInstrumentStatus(&status);
  ASSERT_EQ(spi_.states.size(), 3u) << "each push reaches the hub";
  EXPECT_EQ(spi_.states[0].State, '3');
  EXPECT_EQ(field_text(spi_.states[0].ExchangeNo), "SHFE");
  EXPECT_EQ(field_text(spi_.states[0].CommodityNo), "CU");
  std::tm at{};
  ASSERT_TRUE(xone::ParseTime(field_text(spi_.states[0].StateTime).data(), "%Y-%m-%d %H:%M:%S", &at));
  EXPECT_LE(std::llabs(static_cast<long long>(std::mktime(&at) - before)), 5) << "SHFE's clock, no offset yet";
  spi_.states.clear();
  spi_.stateLast.clear();
  // The answer comes from the cache that the pushes filled, without a connection. Three records
  // arrive and the third carries 'Y'; here the last one is not repeated as it is for holdings and
  // fills.
  EXPECT_EQ(trade_->QryExchangeState(), 0);
  EXPECT_EQ(std::string(spi_.stateLast.begin(), spi_.stateLast.end()), "NNY");

  // Another password type: 0, nothing sent (the trading password without an
  // API object answers -1).
  korvane::TLogin change = trade_->login();
  change.PswState = 'X';
  EXPECT_EQ(trade_->ChangePsw(&change), 0);
  // 'T': the request becomes the next login's, the adapter stays ready.
  trade_->SetState(26, 'Y');
  change.PswState = 'T';
  gateway::scramble(change.NewPassword, "n3w-secret");
  // The request deliberately carries a status and an OK flag that differ from the adapter's.
  // Taking them over with the rest would make a ready adapter look logged out, so 26 and 'Y' must
  // survive.
  change.Status = 0;
  change.LoginOk = 'N';
  // There is no API object, so sending fails with -1. The new password is nevertheless already in
  // the login afterwards.
  EXPECT_EQ(trade_->ChangePsw(&change), -1);
  EXPECT_EQ(gateway::unscramble(trade_->login().NewPassword), "n3w-secret");
  EXPECT_EQ(trade_->State(), 26);
  EXPECT_EQ(trade_->Ok(), 'Y');
  // The plain password must not reach the log on any path, including the failed send.
  EXPECT_EQ(loader_.log.Count("n3w-secret"), 0u);
}

// The bank callbacks' records.
XOneTradePlatform::CThostFtdcRspTransferField Push(const char* time, int serial) {
  // A successful transfer of 1000: status '0' without an error becomes state 'S'. With serial 0
  // the adapter has to make up a number, and the time decides which one.
  XOneTradePlatform::CThostFtdcRspTransferField r{};
  copy_field(r.AccountID, "10001");
  copy_field(r.BankID, "1");
  copy_field(r.BankAccount, "6222");
  copy_field(r.CurrencyID, "CNY");
  copy_field(r.TradeDate, "20230601");
  copy_field(r.TradeTime, time);
  copy_field(r.BankSerial, "88");
  r.TradeAmount = 1000;
  r.FutureSerial = serial;
  r.TransferStatus = '0';
  return r;
}

TEST_F(XOneReplies, TransferRecordsOfEveryForm) {
  auto push = Push("10:00:00", 0);
  trade_->OnRtnFromBankToFutureByBank(&push);
  // The same push again, as a repeated notice. Equal trade times share a made-up serial, so the
  // hub can recognise it as one transfer; the push one second later gets the next number.
  trade_->OnRtnFromBankToFutureByBank(&push);
  auto other = Push("10:00:01", 0);
  trade_->OnRtnFromFutureToBankByFuture(&other);
  ASSERT_EQ(spi_.transfers.size(), 3u);
  EXPECT_EQ(spi_.transfers[0].TransferSource, 'B');
  EXPECT_EQ(spi_.transfers[0].TransferDirect, 'I');
  EXPECT_EQ(spi_.transfers[0].TransferState, 'S');
  EXPECT_EQ(spi_.transfers[0].BankSerialNo, 88);
  EXPECT_EQ(field_text(spi_.transfers[0].TransferTime), "2023-06-01 10:00:00");
  EXPECT_EQ(spi_.transfers[0].TransferSerialNo, 1000000000) << "the first made-up serial";
  EXPECT_EQ(spi_.transfers[1].TransferSerialNo, 1000000000) << "one trade time, one number";
  EXPECT_EQ(spi_.transfers[2].TransferSerialNo, 1000000001);
  EXPECT_EQ(spi_.transfers[2].TransferSource, 'F');
  EXPECT_EQ(spi_.transfers[2].TransferDirect, 'O');

  // A reversal with status '1'.
  XOneTradePlatform::CThostFtdcRspRepealField repeal{};
  copy_field(repeal.AccountID, "10001");
  copy_field(repeal.TradeDate, "20230601");
  copy_field(repeal.TradeTime, "11:00:00");
  repeal.TransferStatus = '1';
  // A serial given by the front is kept as it is. Made-up numbers start at 1000000000, well above
  // this one.
  repeal.FutureSerial = 7;
  trade_->OnRtnRepealFromBankToFutureByBank(&repeal);
  EXPECT_EQ(spi_.transfers.back().TransferState, 's');
  EXPECT_EQ(spi_.transfers.back().TransferSerialNo, 7);

  // Responses: 'R' without an error, 'F' with the converted text.
  XOneTradePlatform::CThostFtdcReqTransferField answer{};
  // No status is set, because for a response the error decides: 0 gives 'R' and any other number
  // here gives 'F' with the code and text copied into the record.
  copy_field(answer.AccountID, "10001");
  copy_field(answer.TradeDate, "20230601");
  copy_field(answer.TradeTime, "12:00:00");
  xone::CThostFtdcRspInfoField ok = ReplyInfo(0);
  trade_->OnRspFromBankToFutureByFuture(&answer, &ok, 1, true);
  EXPECT_EQ(spi_.transfers.back().TransferState, 'R');
  const char* refused = "XOne:\xe4\xbd\x99\xe9\xa2\x9d\xe4\xb8\x8d\xe8\xb6\xb3";  // 余额不足
  xone::CThostFtdcRspInfoField bad = ReplyInfo(120, refused);
  trade_->OnRspFromFutureToBankByFuture(&answer, &bad, 2, true);
  EXPECT_EQ(spi_.transfers.back().TransferState, 'F');
  EXPECT_EQ(spi_.transfers.back().ErrorCode, 120);
  // The expected text goes through ApiText as well, so the check compares converted text and does
  // not depend on how the raw message is encoded.
  EXPECT_EQ(field_text(spi_.transfers.back().ErrorText), xone::ApiText(refused));
  // Without a record: the error alone, with the callback's last flag.
  trade_->OnRspFromBankToFutureByFuture(nullptr, &bad, 3, false);
  EXPECT_TRUE(spi_.transferNull.back());
  EXPECT_EQ(spi_.transferErrors.back(), 120);
  EXPECT_EQ(spi_.transferLast.back(), 'N');
  // An error return without a trade time: the local time.
  XOneTradePlatform::CThostFtdcReqRepealField failed{};
  copy_field(failed.AccountID, "10001");
  // Read before the callback, so the time filled in cannot be earlier. Hours, minutes and seconds
  // have fixed widths, so comparing the texts compares the times; the date takes characters 0 to 9
  // and the time starts at 11.
  const std::string now = xone::NowTime();
  trade_->OnErrRtnRepealBankToFutureByFutureManual(&failed, &bad);
  const std::string time(field_text(spi_.transfers.back().TransferTime));
  EXPECT_EQ(time.substr(0, 10), xone::TodayDate());
  EXPECT_GE(time.substr(11), now);

  // A serial of trade code 102002: the bank's, out of the futures account.
  XOneTradePlatform::CThostFtdcTransferSerialField serial{};
  copy_field(serial.TradeCode, "102002");
  copy_field(serial.TradeDate, "20230601");
  copy_field(serial.TradeTime, "13:00:00");
  serial.FutureSerial = 55;
  trade_->OnRspQryTransferSerial(&serial, &ok, 4, true);
  EXPECT_EQ(spi_.transfers.back().TransferSource, 'B');
  EXPECT_EQ(spi_.transfers.back().TransferDirect, 'O');
  EXPECT_EQ(spi_.transfers.back().TransferState, 'S');
  EXPECT_EQ(spi_.transfers.back().TransferSerialNo, 55);

  // Direction 'X': -3, nothing sent.
  korvane::TBankTransferReq request{};
  request.TransferDirect = 'X';
  EXPECT_EQ(trade_->BankTransfer(&request), -3);
  // The bank accounts carry the names of the contract banks.
  XOneTradePlatform::CThostFtdcContractBankField bank{};
  copy_field(bank.BankID, "1");
  copy_field(bank.BankName, "Bank One");
  // The banks must arrive before the account registrations, because the names are looked up when a
  // registration is reported.
  trade_->OnRspQryContractBank(&bank, &ok, 5, true);
  XOneTradePlatform::CThostFtdcAccountregisterField reg{};
  copy_field(reg.BankID, "1");
  copy_field(reg.AccountID, "10001");
  trade_->OnRspQryAccountregister(&reg, &ok, 6, false);
  copy_field(reg.BankID, "2");
  // No contract bank has the number "2", so its number stands in for the name. Each registration
  // is reported once as it arrives, which gives two accounts and no closing repeat.
  trade_->OnRspQryAccountregister(&reg, &ok, 6, true);
  ASSERT_EQ(spi_.accounts.size(), 2u);
  EXPECT_EQ(field_text(spi_.accounts[0].BankName), "Bank One");
  EXPECT_EQ(field_text(spi_.accounts[1].BankName), "2") << "an unknown bank by its number";
}

}  // namespace
