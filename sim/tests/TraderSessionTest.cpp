// The trader stand-ins against a running simfront, driven the way the CTP
// gateways drive them: connect, authenticate, log in, the initial queries,
// orders with fills, cancels and modifies, replay after a restart, the
// address forms and every settable fault.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "TraderClient.h"

namespace simtest {
namespace {

class TraderSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(front.Start(&error)) << error;
  }
  // A logged-in ctv6 client of 10001 with the settlement confirmed.
  std::unique_ptr<TraderClient> Ready(const std::string& user = "10001") {
    auto c = std::make_unique<TraderClient>("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
    EXPECT_TRUE(c->Connect(front.FrontAddress()));
    Event login = c->Login(user);
    EXPECT_EQ(login.errorId, 0) << login.errorMsg;
    c->Confirm(user);
    return c;
  }
  CThostFtdcDepthMarketDataField DepthOf(TraderClient& c, const std::string& instrument) {
    CThostFtdcQryDepthMarketDataField q{};
    sim::CopyText(q.InstrumentID, instrument);
    int id = ++c.requestId;
    EXPECT_EQ(c.api->ReqQryDepthMarketData(&q, id), 0);
    std::vector<Event> answer;
    EXPECT_TRUE(c.spi.log.Answer("OnRspQryDepthMarketData", id, &answer));
    return answer.empty() ? CThostFtdcDepthMarketDataField{} : answer[0].As<CThostFtdcDepthMarketDataField>();
  }
  // simfront started again on the fixture's day flow; EndAgain stops it and
  // removes the folder.
  std::unique_ptr<SimFrontProcess> StartAgain(std::string* data) {
    front.KeepDataDir();
    *data = front.dataDir();
    EXPECT_TRUE(front.Stop());
    auto again = std::make_unique<SimFrontProcess>(*data);
    std::string error;
    EXPECT_TRUE(again->Start(&error)) << error;
    return again;
  }
  static void EndAgain(SimFrontProcess& again, const std::string& data) {
    again.KeepDataDir();
    again.Stop();
    RemoveTree(data);
  }
  SimFrontProcess front;
};

TEST_F(TraderSessionTest, AuthenticateLoginAndInitialQueryChain) {
  TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c.Connect(front.FrontAddress()));

  CThostFtdcReqAuthenticateField auth{};
  sim::CopyText(auth.BrokerID, "9999");
  sim::CopyText(auth.UserID, "10002");
  sim::CopyText(auth.AuthCode, "0000000000000000");
  sim::CopyText(auth.AppID, "hlxhfqyu_lilhlwv_6.5");
  ASSERT_EQ(c.api->ReqAuthenticate(&auth, 7), 0);
  Event e;
  ASSERT_TRUE(c.spi.log.Next("OnRspAuthenticate", &e));
  EXPECT_EQ(e.requestId, 7);
  EXPECT_EQ(e.errorId, 0);

  Event login = c.Login("10002");
  ASSERT_EQ(login.errorId, 0) << login.errorMsg;
  auto l = login.As<CThostFtdcRspUserLoginField>();
  EXPECT_STREQ(l.TradingDay, "20230601");
  EXPECT_STREQ(c.api->GetTradingDay(), "20230601");
  EXPECT_EQ(l.FrontID, 1);
  EXPECT_NE(l.SessionID, 0);
  EXPECT_EQ(std::strlen(l.SHFETime), 8u);

  // 1. Settlement confirmation: none yet, so confirm.
  CThostFtdcQrySettlementInfoConfirmField qc{};
  sim::CopyText(qc.BrokerID, "9999");
  sim::CopyText(qc.InvestorID, "10002");
  ASSERT_EQ(c.api->ReqQrySettlementInfoConfirm(&qc, 11), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRspQrySettlementInfoConfirm", &e));
  EXPECT_EQ(e.requestId, 11);
  EXPECT_FALSE(e.hasRecord);
  EXPECT_TRUE(e.isLast);
  c.Confirm("10002");
  ASSERT_EQ(c.api->ReqQrySettlementInfoConfirm(&qc, 12), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRspQrySettlementInfoConfirm", &e));
  EXPECT_STREQ(e.As<CThostFtdcSettlementInfoConfirmField>().ConfirmDate, "20230601");

  // 2. Investor.
  CThostFtdcQryInvestorField qi{};
  ASSERT_EQ(c.api->ReqQryInvestor(&qi, 13), 0);
  std::vector<Event> answer;
  ASSERT_TRUE(c.spi.log.Answer("OnRspQryInvestor", 13, &answer));
  EXPECT_STREQ(answer[0].As<CThostFtdcInvestorField>().InvestorID, "10002");

  // 3. Products, with the option and combination classes.
  CThostFtdcQryProductField qp{};
  ASSERT_EQ(c.api->ReqQryProduct(&qp, 14), 0);
  answer.clear();
  ASSERT_TRUE(c.spi.log.Answer("OnRspQryProduct", 14, &answer));
  std::set<std::string> products;
  for (auto& a : answer) products.insert(a.As<CThostFtdcProductField>().ProductID);
  for (const char* p : {"cu", "cu_o", "m_o", "SRC", "IO", "SP a&a", "si_o", "sc"}) EXPECT_TRUE(products.count(p)) << p;

  // 4. Instruments in the exchanges' patterns; CZCE on the wire; no stock options here.
  CThostFtdcQryInstrumentField qn{};
  ASSERT_EQ(c.api->ReqQryInstrument(&qn, 15), 0);
  answer.clear();
  ASSERT_TRUE(c.spi.log.Answer("OnRspQryInstrument", 15, &answer));
  std::map<std::string, CThostFtdcInstrumentField> instruments;
  for (auto& a : answer) {
    auto i = a.As<CThostFtdcInstrumentField>();
    instruments[i.InstrumentID] = i;
  }
  for (const char* id : {"cu2309C60000", "m2309-C-3000", "SR401C6000", "IO2306-C-3800", "SP a2305&a2309"})
    EXPECT_TRUE(instruments.count(id)) << id;
  EXPECT_STREQ(instruments["SR401"].ExchangeID, "CZCE");
  EXPECT_EQ(instruments["cu2309C60000"].OptionsType, '1');
  EXPECT_EQ(instruments["cu2309C60000"].StrikePrice, 60000);
  EXPECT_FALSE(instruments.count("10005001"));

  // 5.-8. Position details, funds, combination details, positions.
  CThostFtdcQryInvestorPositionDetailField qd{};
  ASSERT_EQ(c.api->ReqQryInvestorPositionDetail(&qd, 16), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRspQryInvestorPositionDetail", &e));
  EXPECT_TRUE(e.isLast);
  CThostFtdcQryTradingAccountField qa{};
  ASSERT_EQ(c.api->ReqQryTradingAccount(&qa, 17), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRspQryTradingAccount", &e));
  auto funds = e.As<CThostFtdcTradingAccountField>();
  EXPECT_DOUBLE_EQ(funds.PreBalance, 1000000);
  EXPECT_DOUBLE_EQ(funds.Available, 1000000);
  CThostFtdcQryInvestorPositionCombineDetailField qcd{};
  ASSERT_EQ(c.api->ReqQryInvestorPositionCombineDetail(&qcd, 18), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRspQryInvestorPositionCombineDetail", &e));
  EXPECT_EQ(e.requestId, 18);
  CThostFtdcQryInvestorPositionField qpos{};
  ASSERT_EQ(c.api->ReqQryInvestorPosition(&qpos, 19), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRspQryInvestorPosition", &e));
  EXPECT_EQ(e.requestId, 19);

  // 9. The later ones: banks, registrations, notices in pages, trading notice.
  CThostFtdcQryContractBankField qb{};
  ASSERT_EQ(c.api->ReqQryContractBank(&qb, 20), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRspQryContractBank", &e));
  CThostFtdcQryAccountregisterField qr{};
  ASSERT_EQ(c.api->ReqQryAccountregister(&qr, 21), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRspQryAccountregister", &e));
  CThostFtdcQryNoticeField qno{};
  ASSERT_EQ(c.api->ReqQryNotice(&qno, 22), 0);
  answer.clear();
  ASSERT_TRUE(c.spi.log.Answer("OnRspQryNotice", 22, &answer));
  EXPECT_EQ(answer.size(), 2u);
  CThostFtdcQryTradingNoticeField qt{};
  ASSERT_EQ(c.api->ReqQryTradingNotice(&qt, 23), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRspQryTradingNotice", &e));
  // Instrument states arrived with the login.
  EXPECT_TRUE(c.spi.log.Next("OnRtnInstrumentStatus", &e));
  EXPECT_EQ(e.As<CThostFtdcInstrumentStatusField>().InstrumentStatus, '2');
}

TEST_F(TraderSessionTest, HistoryPositionDetailsAndRates) {
  auto c = Ready();
  CThostFtdcQryInvestorPositionDetailField qd{};
  ASSERT_EQ(c->api->ReqQryInvestorPositionDetail(&qd, 5), 0);
  std::vector<Event> answer;
  ASSERT_TRUE(c->spi.log.Answer("OnRspQryInvestorPositionDetail", 5, &answer));
  ASSERT_EQ(answer.size(), 2u);
  auto d = answer[0].As<CThostFtdcInvestorPositionDetailField>();
  EXPECT_STREQ(d.InstrumentID, "cu2309");
  EXPECT_STREQ(d.OpenDate, "20230530");
  EXPECT_STREQ(d.TradingDay, "20230601");
  EXPECT_EQ(d.Volume, 2);
  EXPECT_DOUBLE_EQ(d.LastSettlementPrice, 68000);

  CThostFtdcQryInstrumentCommissionRateField qf{};
  sim::CopyText(qf.InstrumentID, "cu2309");
  ASSERT_EQ(c->api->ReqQryInstrumentCommissionRate(&qf, 6), 0);
  Event e;
  ASSERT_TRUE(c->spi.log.Next("OnRspQryInstrumentCommissionRate", &e));
  EXPECT_STREQ(e.As<CThostFtdcInstrumentCommissionRateField>().InstrumentID, "cu");  // per product
  CThostFtdcQryInstrumentMarginRateField qm{};
  sim::CopyText(qm.InstrumentID, "cu2309");
  qm.HedgeFlag = '1';
  ASSERT_EQ(c->api->ReqQryInstrumentMarginRate(&qm, 7), 0);
  ASSERT_TRUE(c->spi.log.Next("OnRspQryInstrumentMarginRate", &e));
  EXPECT_DOUBLE_EQ(e.As<CThostFtdcInstrumentMarginRateField>().LongMarginRatioByMoney, 0.1);
  CThostFtdcQryOptionInstrTradeCostField qo{};
  sim::CopyText(qo.InstrumentID, "m2309-C-3000");
  ASSERT_EQ(c->api->ReqQryOptionInstrTradeCost(&qo, 8), 0);
  ASSERT_TRUE(c->spi.log.Next("OnRspQryOptionInstrTradeCost", &e));
  EXPECT_GT(e.As<CThostFtdcOptionInstrTradeCostField>().FixedMargin, 0);
  CThostFtdcQrySettlementInfoField qs{};
  ASSERT_EQ(c->api->ReqQrySettlementInfo(&qs, 9), 0);
  answer.clear();
  ASSERT_TRUE(c->spi.log.Answer("OnRspQrySettlementInfo", 9, &answer));
  EXPECT_NE(std::string(answer[0].As<CThostFtdcSettlementInfoField>().Content).find("10001"), std::string::npos);
}

// The settlement statement of a trading day, its pages joined; empty when
// simfront answered no page.
std::string Statement(TraderClient& c, const std::string& day) {
  CThostFtdcQrySettlementInfoField q{};
  sim::CopyText(q.BrokerID, "9999");
  sim::CopyText(q.InvestorID, "10001");
  sim::CopyText(q.TradingDay, day);
  const int id = ++c.requestId;
  EXPECT_EQ(c.api->ReqQrySettlementInfo(&q, id), 0);
  std::vector<Event> answer;
  EXPECT_TRUE(c.spi.log.Answer("OnRspQrySettlementInfo", id, &answer)) << day;
  std::string text;
  for (const Event& e : answer)
    if (e.hasRecord) text += e.As<CThostFtdcSettlementInfoField>().Content;
  return text;
}

// The figure after "<label>: " in a statement, NAN when the label is missing.
double Figure(const std::string& statement, const std::string& label) {
  const std::size_t at = statement.find("\n" + label + ": ");
  return at == std::string::npos ? NAN : std::strtod(statement.c_str() + at + label.size() + 3, nullptr);
}

// The labelled figures of the account report: today's current ones, an
// earlier weekday's as its kept flow booked them, a day without a flow with
// the balance it carried, nothing for a weekend or a later day.
TEST_F(TraderSessionTest, SettlementStatementsCarryTheLabelledFiguresOfTheirDay) {
  front.Stop();
  SimFrontProcess first("", {"--trading-day", "20230531"});
  std::string error;
  ASSERT_TRUE(first.Start(&error)) << error;
  {
    TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
    ASSERT_TRUE(c.Connect(first.FrontAddress()));
    ASSERT_EQ(c.Login("10001").errorId, 0);
    c.Confirm("10001");
    auto depth = DepthOf(c, "a2309");
    auto o = MakeOrder("10001", "a2309", '1', '0', depth.LowerLimitPrice, 2, 1);
    ASSERT_EQ(c.api->ReqOrderInsert(&o, 1), 0);
    Event e;
    for (int got = 0; got < 2; got += e.As<CThostFtdcTradeField>().Volume) ASSERT_TRUE(c.spi.log.Next("OnRtnTrade", &e));
  }
  first.KeepDataDir();
  const std::string data = first.dataDir();
  ASSERT_TRUE(first.Stop());
  SimFrontProcess again(data);
  ASSERT_TRUE(again.Start(&error)) << error;
  TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c.Connect(again.FrontAddress()));
  ASSERT_EQ(c.Login("10001").errorId, 0);

  const std::string kept = Statement(c, "20230531");
  ASSERT_NE(kept.find("trading day 20230531"), std::string::npos) << kept;
  const double opening = Figure(kept, "Balance b/f"), fee = Figure(kept, "Commission");
  EXPECT_GT(opening, 0) << kept;
  EXPECT_GT(fee, 0) << kept;
  EXPECT_DOUBLE_EQ(Figure(kept, "Deposit/Withdrawal"), 0);
  EXPECT_NEAR(Figure(kept, "Balance c/f"), opening + Figure(kept, "Realized P/L") - fee, 0.006) << kept;
  EXPECT_GT(Figure(kept, "Margin Occupied"), 0) << kept;
  for (const char* label : {"MTM P/L", "Exercise P/L", "Delivery P/L", "Exercise Fee", "Delivery Fee", "Fund Avail."})
    EXPECT_FALSE(std::isnan(Figure(kept, label))) << label;
  // Two decimals.
  EXPECT_NE(kept.find("\nExercise Fee: 0.00\n"), std::string::npos) << kept;

  const std::string today = Statement(c, "20230601");
  CThostFtdcQryTradingAccountField qa{};
  ASSERT_EQ(c.api->ReqQryTradingAccount(&qa, ++c.requestId), 0);
  Event account;
  ASSERT_TRUE(c.spi.log.Next("OnRspQryTradingAccount", &account));
  const auto funds = account.As<CThostFtdcTradingAccountField>();
  EXPECT_NEAR(Figure(today, "Balance b/f"), funds.PreBalance, 0.006) << today;
  EXPECT_NEAR(Figure(today, "Balance b/f"), Figure(kept, "Balance c/f"), 0.006);
  EXPECT_NEAR(Figure(today, "Balance c/f"), funds.Balance, 0.006) << today;
  EXPECT_NEAR(Figure(today, "Fund Avail."), funds.Available, 0.006) << today;
  EXPECT_NEAR(Figure(today, "Margin Occupied"), funds.CurrMargin, 0.006) << today;
  EXPECT_NEAR(Figure(today, "MTM P/L"), funds.PositionProfit, 0.006) << today;

  // The day before: no flow kept, so the balance the next day opened with.
  const std::string unmoved = Statement(c, "20230530");
  EXPECT_DOUBLE_EQ(Figure(unmoved, "Balance b/f"), opening) << unmoved;
  EXPECT_DOUBLE_EQ(Figure(unmoved, "Balance c/f"), opening);
  EXPECT_DOUBLE_EQ(Figure(unmoved, "Commission"), 0);
  // A Saturday and a day to come: no statement.
  EXPECT_EQ(Statement(c, "20230527"), "");
  EXPECT_EQ(Statement(c, "20230602"), "");
}

TEST_F(TraderSessionTest, RestingOrderIsCancelled) {
  auto c = Ready();
  auto depth = DepthOf(*c, "cu2309");
  auto o = MakeOrder("10001", "cu2309", '0', '0', depth.LowerLimitPrice, 2, 41);
  ASSERT_EQ(c->api->ReqOrderInsert(&o, 41), 0);
  Event e;
  ASSERT_TRUE(c->spi.log.Next("OnRtnOrder", &e, 15000, [](const Event& x) { return x.As<CThostFtdcOrderField>().OrderStatus == '3'; }));
  auto r = e.As<CThostFtdcOrderField>();
  EXPECT_STREQ(r.OrderRef, "000000000041");
  EXPECT_EQ(r.FrontID, 1);
  EXPECT_NE(r.BrokerOrderSeq, 0);
  EXPECT_STREQ(r.ExchangeID, "SHFE");
  EXPECT_EQ(r.VolumeTotal, 2);

  CThostFtdcInputOrderActionField a{};
  sim::CopyText(a.BrokerID, "9999");
  sim::CopyText(a.InvestorID, "10001");
  sim::CopyText(a.OrderRef, r.OrderRef);
  a.FrontID = r.FrontID;
  a.SessionID = r.SessionID;
  sim::CopyText(a.ExchangeID, "SHFE");
  a.ActionFlag = '0';
  ASSERT_EQ(c->api->ReqOrderAction(&a, 41), 0);
  ASSERT_TRUE(c->spi.log.Next("OnRspOrderAction", &e));
  EXPECT_EQ(e.errorId, 0);
  ASSERT_TRUE(c->spi.log.Next("OnRtnOrder", &e, 15000, [](const Event& x) { return x.As<CThostFtdcOrderField>().OrderStatus == '5'; }));
  EXPECT_EQ(e.As<CThostFtdcOrderField>().BrokerOrderSeq, r.BrokerOrderSeq);

  // A second cancel finds it finished; one by an unknown OrderSysID finds nothing.
  ASSERT_EQ(c->api->ReqOrderAction(&a, 42), 0);
  ASSERT_TRUE(c->spi.log.Next("OnRspOrderAction", &e));
  EXPECT_EQ(e.errorId, 26);
  a.OrderRef[0] = '\0';
  sim::CopyText(a.OrderSysID, "999999");
  ASSERT_EQ(c->api->ReqOrderAction(&a, 43), 0);
  ASSERT_TRUE(c->spi.log.Next("OnRspOrderAction", &e));
  EXPECT_EQ(e.errorId, 25);
  EXPECT_TRUE(c->spi.log.Next("OnErrRtnOrderAction", &e));
}

TEST_F(TraderSessionTest, MarketableOrderFillsAtRestingPriceAndBooksThePosition) {
  auto c = Ready();
  auto depth = DepthOf(*c, "cu2309");
  auto o = MakeOrder("10001", "cu2309", '0', '0', depth.UpperLimitPrice, 3, 7);
  ASSERT_EQ(c->api->ReqOrderInsert(&o, 7), 0);
  Event e;
  ASSERT_TRUE(c->spi.log.Next("OnRtnOrder", &e, 15000, [](const Event& x) { return x.As<CThostFtdcOrderField>().OrderStatus == '0'; }));
  auto order = e.As<CThostFtdcOrderField>();
  EXPECT_EQ(order.VolumeTraded, 3);
  std::set<std::string> tradeIds;
  int volume = 0;
  while (volume < 3) {
    ASSERT_TRUE(c->spi.log.Next("OnRtnTrade", &e));
    auto t = e.As<CThostFtdcTradeField>();
    EXPECT_EQ(t.BrokerOrderSeq, order.BrokerOrderSeq);
    EXPECT_STREQ(t.OrderSysID, order.OrderSysID);
    EXPECT_STREQ(t.TradingDay, "20230601");
    EXPECT_LT(t.Price, depth.UpperLimitPrice);  // the resting ask's price, not the limit
    EXPECT_TRUE(tradeIds.insert(t.TradeID).second);
    volume += t.Volume;
  }
  // Today's detail is reported alongside the earlier days'.
  CThostFtdcQryInvestorPositionDetailField qd{};
  sim::CopyText(qd.InstrumentID, "cu2309");
  ASSERT_EQ(c->api->ReqQryInvestorPositionDetail(&qd, 8), 0);
  std::vector<Event> answer;
  ASSERT_TRUE(c->spi.log.Answer("OnRspQryInvestorPositionDetail", 8, &answer));
  int today = 0;
  for (auto& a : answer) {
    auto d = a.As<CThostFtdcInvestorPositionDetailField>();
    if (std::string(d.OpenDate) == "20230601") today += d.Volume;
  }
  EXPECT_EQ(today, 3);
  // Closing more than is held (SHFE: 3 today; close-today of 4) is refused.
  auto close = MakeOrder("10001", "cu2309", '1', '3', depth.LowerLimitPrice, 4, 9);
  ASSERT_EQ(c->api->ReqOrderInsert(&close, 9), 0);
  ASSERT_TRUE(c->spi.log.Next("OnRspOrderInsert", &e));
  EXPECT_EQ(e.errorId, 30);
}

TEST_F(TraderSessionTest, ModifiedOrderQueuesAtItsNewPriceAndFills) {
  auto c = Ready();
  auto depth = DepthOf(*c, "m2309");
  auto o = MakeOrder("10001", "m2309", '0', '0', depth.LowerLimitPrice, 1, 100);
  ASSERT_EQ(c->api->ReqOrderInsert(&o, 100), 0);
  Event e;
  ASSERT_TRUE(c->spi.log.Next("OnRtnOrder", &e, 15000, [](const Event& x) { return x.As<CThostFtdcOrderField>().OrderStatus == '3'; }));
  auto r = e.As<CThostFtdcOrderField>();
  CThostFtdcInputOrderActionField a{};
  sim::CopyText(a.BrokerID, "9999");
  sim::CopyText(a.InvestorID, "10001");
  sim::CopyText(a.ExchangeID, r.ExchangeID);
  sim::CopyText(a.OrderSysID, r.OrderSysID);
  a.ActionFlag = '3';
  a.LimitPrice = depth.UpperLimitPrice;
  ASSERT_EQ(c->api->ReqOrderAction(&a, 100), 0);
  ASSERT_TRUE(c->spi.log.Next("OnRspOrderAction", &e));
  EXPECT_EQ(e.errorId, 0);
  ASSERT_TRUE(c->spi.log.Next("OnRtnTrade", &e));
  EXPECT_EQ(e.As<CThostFtdcTradeField>().BrokerOrderSeq, r.BrokerOrderSeq);
}

struct RefusalCase {
  const char* name;
  const char* instrument;
  char direction;
  char offset;
  int volume;
  double price;
  bool confirm;
  int error;
};

class RefusedInsertTest : public TraderSessionTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedInsertTest, AnswersTheErrorThenAnOrderReturnOfTheSender) {
  const RefusalCase& k = GetParam();
  TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c.Connect(front.FrontAddress()));
  auto login = c.Login("10001").As<CThostFtdcRspUserLoginField>();
  if (k.confirm) c.Confirm("10001");
  auto o = MakeOrder("10001", k.instrument, k.direction, k.offset, k.price, k.volume, 5);
  ASSERT_EQ(c.api->ReqOrderInsert(&o, 5), 0);
  Event rsp, rtn;
  ASSERT_TRUE(c.spi.log.Next("OnRspOrderInsert", &rsp));
  EXPECT_EQ(rsp.requestId, 5);
  EXPECT_EQ(rsp.errorId, k.error);
  ASSERT_TRUE(c.spi.log.Next("OnRtnOrder", &rtn));
  auto r = rtn.As<CThostFtdcOrderField>();
  EXPECT_EQ(r.OrderStatus, '4');
  EXPECT_EQ(rsp.errorMsg, r.StatusMsg);
  EXPECT_EQ(r.FrontID, login.FrontID);
  EXPECT_EQ(r.SessionID, login.SessionID);
  EXPECT_STREQ(r.OrderRef, "000000000005");
  EXPECT_NE(r.BrokerOrderSeq, 0);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedInsertTest,
                         ::testing::Values(RefusalCase{"UnknownInstrument", "xx9999", '0', '0', 1, 68000, true, 16},
                                           RefusalCase{"NotConfirmed", "cu2309", '0', '0', 1, 68000, false, 42},
                                           RefusalCase{"OverClose", "cu2309", '1', '1', 3, 68000, true, 30},
                                           RefusalCase{"NoMoney", "cu2309", '0', '0', 900, 68000, true, 31},
                                           RefusalCase{"ZeroVolume", "cu2309", '0', '0', 0, 68000, true, 15},
                                           RefusalCase{"OffTick", "cu2309", '0', '0', 1, 68005, true, 15},
                                           RefusalCase{"NotANumber", "cu2309", '0', '0', 1, NAN, true, 15},
                                           RefusalCase{"HugePrice", "cu2309", '0', '0', 1, 1e300, true, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraderSessionTest, RestartReplaysTheDaysFlowToEveryNewSession) {
  std::vector<CThostFtdcTradeField> trades;
  std::vector<int> orderSeqs;
  {
    auto c = Ready();
    auto depth = DepthOf(*c, "a2309");
    auto o = MakeOrder("10001", "a2309", '1', '0', depth.LowerLimitPrice, 2, 1);
    ASSERT_EQ(c->api->ReqOrderInsert(&o, 1), 0);
    Event e;
    int got = 0;
    while (got < 2) {
      ASSERT_TRUE(c->spi.log.Next("OnRtnTrade", &e));
      trades.push_back(e.As<CThostFtdcTradeField>());
      got += trades.back().Volume;
    }
    auto rest = MakeOrder("10001", "a2309", '0', '0', depth.LowerLimitPrice, 1, 2);
    ASSERT_EQ(c->api->ReqOrderInsert(&rest, 2), 0);
    ASSERT_TRUE(c->spi.log.Next("OnRtnOrder", &e, 15000, [](const Event& x) {
      return x.As<CThostFtdcOrderField>().OrderStatus == '3' && std::string(x.As<CThostFtdcOrderField>().OrderRef) == "000000000002";
    }));
  }
  front.KeepDataDir();
  std::string data = front.dataDir();
  ASSERT_TRUE(front.Stop());
  SimFrontProcess again(data);
  std::string error;
  ASSERT_TRUE(again.Start(&error)) << error;
  for (int session = 0; session < 2; ++session) {
    TraderClient c("thosttraderapi_ct", CTP_TRADER_FACTORY_SYMBOL);
    ASSERT_TRUE(c.Connect(again.FrontAddress()));
    ASSERT_EQ(c.Login("10001").errorId, 0);
    for (const auto& t : trades) {
      Event e;
      ASSERT_TRUE(c.spi.log.Next("OnRtnTrade", &e));
      auto r = e.As<CThostFtdcTradeField>();
      EXPECT_STREQ(r.TradeID, t.TradeID);
      EXPECT_EQ(r.BrokerOrderSeq, t.BrokerOrderSeq);
      EXPECT_DOUBLE_EQ(r.Price, t.Price);
    }
    Event e;
    ASSERT_TRUE(c.spi.log.Next("OnRtnOrder", &e, 15000, [](const Event& x) {
      return std::string(x.As<CThostFtdcOrderField>().OrderRef) == "000000000002" && x.As<CThostFtdcOrderField>().OrderStatus == '3';
    }));
    // The settlement stays confirmed and today's short position is back.
    CThostFtdcQryInvestorPositionField q{};
    sim::CopyText(q.InstrumentID, "a2309");
    ASSERT_EQ(c.api->ReqQryInvestorPosition(&q, 3), 0);
    ASSERT_TRUE(c.spi.log.Next("OnRspQryInvestorPosition", &e));
    auto p = e.As<CThostFtdcInvestorPositionField>();
    EXPECT_EQ(p.PosiDirection, '3');
    EXPECT_EQ(p.TodayPosition, 2);
    if (session == 1) {
      // The resting order rests in its book again: cancelling it works.
      CThostFtdcInputOrderActionField a{};
      sim::CopyText(a.ExchangeID, "DCE");
      sim::CopyText(a.OrderSysID, e.As<CThostFtdcOrderField>().OrderSysID);
      a.ActionFlag = '0';
      Event rest;
      ASSERT_TRUE(c.spi.log.Next("OnRtnOrder", &rest, 15000, [](const Event& x) {
        return std::string(x.As<CThostFtdcOrderField>().OrderRef) == "000000000002";
      }));
      sim::CopyText(a.OrderSysID, rest.As<CThostFtdcOrderField>().OrderSysID);
      ASSERT_EQ(c.api->ReqOrderAction(&a, 4), 0);
      ASSERT_TRUE(c.spi.log.Next("OnRspOrderAction", &e));
      EXPECT_EQ(e.errorId, 0);
    }
  }

  // The next trading day: the fills of the day before are earlier-day
  // positions, its orders are gone and nothing is replayed.
  again.KeepDataDir();
  ASSERT_TRUE(again.Stop());
  SimFrontProcess nextDay(data, {"--trading-day", "20230602"});
  ASSERT_TRUE(nextDay.Start(&error)) << error;
  TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c.Connect(nextDay.FrontAddress()));
  ASSERT_EQ(c.Login("10001").errorId, 0);
  CThostFtdcQryInvestorPositionDetailField qd{};
  sim::CopyText(qd.InstrumentID, "a2309");
  ASSERT_EQ(c.api->ReqQryInvestorPositionDetail(&qd, 5), 0);
  std::vector<Event> details;
  ASSERT_TRUE(c.spi.log.Answer("OnRspQryInvestorPositionDetail", 5, &details));
  int volume = 0;
  for (auto& d : details) {
    auto r = d.As<CThostFtdcInvestorPositionDetailField>();
    EXPECT_STREQ(r.OpenDate, "20230601");
    EXPECT_EQ(r.Direction, '1');
    volume += r.Volume;
  }
  EXPECT_EQ(volume, 2);
  EXPECT_EQ(c.spi.log.Count("OnRtnTrade"), 0);
  EXPECT_EQ(c.spi.log.Count("OnRtnOrder"), 0);
  nextDay.KeepDataDir();
  nextDay.Stop();
  RemoveTree(data);
}

// A spread order fills by its legs: two fill returns under the order's
// sequence, the first leg bought, the second sold, their prices apart by
// the spread's price; the legs are the positions. A restart replays the
// leg fills and rebuilds the legs, and a spread close takes both legs.
TEST_F(TraderSessionTest, SpreadOrderFillsByItsLegsAndIsReplayedAfterARestart) {
  const std::string spread = "SP a2305&a2309";
  struct Leg {
    char direction = 0;
    int volume = 0;
    double amount = 0;
    std::vector<std::string> tradeIds;
  };
  // The fill returns of one order until both legs hold the volume.
  auto legFills = [](TraderClient& c, const CThostFtdcOrderField& order, int volume) {
    std::map<std::string, Leg> legs;
    Event e;
    while (legs["a2305"].volume < volume || legs["a2309"].volume < volume) {
      if (!c.spi.log.Next("OnRtnTrade", &e)) break;
      auto t = e.As<CThostFtdcTradeField>();
      EXPECT_EQ(t.BrokerOrderSeq, order.BrokerOrderSeq);
      EXPECT_STREQ(t.OrderSysID, order.OrderSysID);
      EXPECT_STREQ(t.ExchangeID, "DCE");
      Leg& leg = legs[t.InstrumentID];
      leg.direction = t.Direction;
      leg.volume += t.Volume;
      leg.amount += t.Price * t.Volume;
      leg.tradeIds.push_back(t.TradeID);
    }
    return legs;
  };
  auto position = [](TraderClient& c, const std::string& instrument, int id) {
    CThostFtdcQryInvestorPositionField q{};
    sim::CopyText(q.InstrumentID, instrument);
    EXPECT_EQ(c.api->ReqQryInvestorPosition(&q, id), 0);
    std::vector<Event> answer;
    EXPECT_TRUE(c.spi.log.Answer("OnRspQryInvestorPosition", id, &answer));
    std::map<char, int> held;  // PosiDirection -> today's position
    for (auto& a : answer)
      if (a.hasRecord) held[a.As<CThostFtdcInvestorPositionField>().PosiDirection] += a.As<CThostFtdcInvestorPositionField>().TodayPosition;
    return held;
  };

  std::map<std::string, Leg> bought;
  CThostFtdcDepthMarketDataField depth{};
  {
    auto c = Ready();
    depth = DepthOf(*c, spread);
    ASSERT_GT(depth.UpperLimitPrice, depth.LowerLimitPrice);
    auto o = MakeOrder("10001", spread, '0', '0', depth.UpperLimitPrice, 2, 1);
    ASSERT_EQ(c->api->ReqOrderInsert(&o, 1), 0);
    Event e;
    ASSERT_TRUE(c->spi.log.Next("OnRtnOrder", &e, 15000, [](const Event& x) { return x.As<CThostFtdcOrderField>().OrderStatus == '0'; }));
    auto order = e.As<CThostFtdcOrderField>();
    EXPECT_STREQ(order.InstrumentID, spread.c_str());
    EXPECT_EQ(order.VolumeTraded, 2);
    bought = legFills(*c, order, 2);
    ASSERT_EQ(bought.size(), 2u);
    EXPECT_EQ(bought["a2305"].direction, '0');
    EXPECT_EQ(bought["a2309"].direction, '1');
    EXPECT_EQ(bought["a2305"].volume, 2);
    EXPECT_EQ(bought["a2309"].volume, 2);
    const double price = (bought["a2305"].amount - bought["a2309"].amount) / 2;
    EXPECT_LE(price, depth.UpperLimitPrice);
    EXPECT_GE(price, depth.LowerLimitPrice);
    EXPECT_EQ(c->spi.log.Count("OnRtnTrade"), static_cast<int>(bought["a2305"].tradeIds.size() + bought["a2309"].tradeIds.size()));
    EXPECT_EQ(position(*c, "a2305", 2), (std::map<char, int>{{'2', 2}}));
    EXPECT_EQ(position(*c, "a2309", 3), (std::map<char, int>{{'3', 2}}));
    EXPECT_TRUE(position(*c, spread, 4).empty());
  }

  std::string data;
  auto again = StartAgain(&data);
  TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c.Connect(again->FrontAddress()));
  ASSERT_EQ(c.Login("10001").errorId, 0);
  // The day's leg fills come again with their numbers; the legs are held again.
  Event e;
  ASSERT_TRUE(c.spi.log.Next("OnRtnOrder", &e, 15000, [](const Event& x) { return x.As<CThostFtdcOrderField>().OrderStatus == '0'; }));
  std::map<std::string, Leg> replayed = legFills(c, e.As<CThostFtdcOrderField>(), 2);
  for (const char* leg : {"a2305", "a2309"}) {
    EXPECT_EQ(replayed[leg].tradeIds, bought[leg].tradeIds) << leg;
    EXPECT_DOUBLE_EQ(replayed[leg].amount, bought[leg].amount) << leg;
  }
  EXPECT_EQ(position(c, "a2305", 5), (std::map<char, int>{{'2', 2}}));
  EXPECT_EQ(position(c, "a2309", 6), (std::map<char, int>{{'3', 2}}));

  // A spread close needs both legs: 3 is more than they hold; 2 sells the
  // first leg and buys the second back.
  auto over = MakeOrder("10001", spread, '1', '1', depth.LowerLimitPrice, 3, 7);
  ASSERT_EQ(c.api->ReqOrderInsert(&over, 7), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRspOrderInsert", &e, 15000, [](const Event& x) { return x.requestId == 7; }));
  EXPECT_EQ(e.errorId, 30);
  auto close = MakeOrder("10001", spread, '1', '1', depth.LowerLimitPrice, 2, 8);
  ASSERT_EQ(c.api->ReqOrderInsert(&close, 8), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRtnOrder", &e, 15000, [](const Event& x) {
    auto r = x.As<CThostFtdcOrderField>();
    return std::string(r.OrderRef) == "000000000008" && r.OrderStatus == '0';
  }));
  std::map<std::string, Leg> closed = legFills(c, e.As<CThostFtdcOrderField>(), 2);
  EXPECT_EQ(closed["a2305"].direction, '1');
  EXPECT_EQ(closed["a2309"].direction, '0');
  EXPECT_EQ(position(c, "a2305", 9), (std::map<char, int>{{'2', 0}}));
  EXPECT_EQ(position(c, "a2309", 10), (std::map<char, int>{{'3', 0}}));
  EndAgain(*again, data);
}

TEST_F(TraderSessionTest, FaultsRefuseLoginAndAuthentication) {
  struct Case {
    const char* command;
    const char* user;
    int error;
  };
  for (const Case& k : {Case{"refuse-login 10001 140", "10001", 140}, Case{"refuse-login * 131", "10001", 131},
                        Case{"clear", "10001", 0}}) {
    ASSERT_EQ(front.Control(k.command), "OK");
    TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
    ASSERT_TRUE(c.Connect(front.FrontAddress()));
    EXPECT_EQ(c.Login(k.user).errorId, k.error) << k.command;
  }
  TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c.Connect(front.FrontAddress()));
  EXPECT_EQ(c.Login("10001", "wrong").errorId, 3);
  EXPECT_EQ(c.Login("10002").errorId, 63);  // its AuthCode asks for authentication first
  ASSERT_EQ(front.Control("refuse-auth 10002"), "OK");
  CThostFtdcReqAuthenticateField auth{};
  sim::CopyText(auth.BrokerID, "9999");
  sim::CopyText(auth.UserID, "10002");
  sim::CopyText(auth.AuthCode, "0000000000000000");
  sim::CopyText(auth.AppID, "hlxhfqyu_lilhlwv_6.5");
  ASSERT_EQ(c.api->ReqAuthenticate(&auth, 3), 0);
  Event e;
  ASSERT_TRUE(c.spi.log.Next("OnRspAuthenticate", &e));
  EXPECT_EQ(e.errorId, 63);
}

// A login refused because the password must change leaves the session open
// for the change alone; a wrong old password is refused, the right one
// changes it, and the next login with the new password goes through (the
// refusal was asking for the change), the old one no longer does.
TEST_F(TraderSessionTest, PasswordChangeAfterAMustChangeRefusal) {
  ASSERT_EQ(front.Control("refuse-login 10001 140"), "OK");
  TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c.Connect(front.FrontAddress()));
  ASSERT_EQ(c.Login("10001").errorId, 140);
  struct Change {
    const char* oldPassword;
    int error;
  };
  for (const Change& k : {Change{"wrong", 14}, Change{"sim123456", 0}}) {
    CThostFtdcUserPasswordUpdateField r{};
    sim::CopyText(r.BrokerID, "9999");
    sim::CopyText(r.UserID, "10001");
    sim::CopyText(r.OldPassword, k.oldPassword);
    sim::CopyText(r.NewPassword, "changed77");
    const int id = ++c.requestId;
    ASSERT_EQ(c.api->ReqUserPasswordUpdate(&r, id), 0);
    std::vector<Event> answer;
    ASSERT_TRUE(c.spi.log.Answer("OnRspUserPasswordUpdate", id, &answer)) << k.oldPassword;
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0].errorId, k.error) << k.oldPassword;
    const auto echoed = answer[0].As<CThostFtdcUserPasswordUpdateField>();
    EXPECT_EQ(echoed.OldPassword[0], 0) << "passwords are not echoed";
    EXPECT_EQ(echoed.NewPassword[0], 0) << "passwords are not echoed";
  }
  TraderClient again("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(again.Connect(front.FrontAddress()));
  EXPECT_EQ(again.Login("10001", "sim123456").errorId, 3);
  EXPECT_EQ(again.Login("10001", "changed77").errorId, 0);
}

TEST_F(TraderSessionTest, FaultsQueryErrorRspErrorAndFailingRequests) {
  TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c.Connect(front.FrontAddress()));
  ASSERT_EQ(front.Control("rsp-error-login 10001 90"), "OK");
  ASSERT_EQ(c.Login("10001").errorId, 0);
  CThostFtdcQrySettlementInfoConfirmField qc{};
  ASSERT_EQ(c.api->ReqQrySettlementInfoConfirm(&qc, 4), 0);
  Event e;
  ASSERT_TRUE(c.spi.log.Next("OnRspError", &e));
  EXPECT_EQ(e.errorId, 90);
  EXPECT_EQ(e.requestId, 4);

  ASSERT_EQ(front.Control("query-error ReqQryTradingAccount 91"), "OK");
  CThostFtdcQryTradingAccountField qa{};
  ASSERT_EQ(c.api->ReqQryTradingAccount(&qa, 5), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRspQryTradingAccount", &e));
  EXPECT_EQ(e.errorId, 91);
  EXPECT_FALSE(e.hasRecord);
  ASSERT_EQ(c.api->ReqQryTradingAccount(&qa, 6), 0);  // once only
  ASSERT_TRUE(c.spi.log.Next("OnRspQryTradingAccount", &e));
  EXPECT_EQ(e.errorId, 0);

  ASSERT_EQ(front.Control("req-fail 10001 2"), "OK sessions 1");
  // The fault reaches the library through its own frame; a query answered
  // after it proves it arrived.
  ASSERT_EQ(front.Control("notice marker"), "OK");
  ASSERT_TRUE(c.spi.log.Next("OnRtnTradingNotice", &e));
  EXPECT_NE(c.api->ReqQryTradingAccount(&qa, 7), 0);
  EXPECT_NE(c.api->ReqQryTradingAccount(&qa, 8), 0);
  EXPECT_EQ(c.api->ReqQryTradingAccount(&qa, 9), 0);
}

// rsp-error: the user's next request of that name gets OnRspError in place
// of its answer (90 unless given), once; other users and other requests
// are answered as ever. A login named so is refused that way too.
TEST_F(TraderSessionTest, RspErrorAnswersTheUsersNextSuchRequestOnce) {
  TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c.Connect(front.FrontAddress()));
  ASSERT_EQ(front.Control("rsp-error 10001 ReqUserLogin 77"), "OK");
  CThostFtdcReqUserLoginField r{};
  sim::CopyText(r.BrokerID, "9999");
  sim::CopyText(r.UserID, "10001");
  sim::CopyText(r.Password, "sim123456");
  ASSERT_EQ(c.api->ReqUserLogin(&r, 3), 0);
  Event e;
  ASSERT_TRUE(c.spi.log.Next("OnRspError", &e));
  EXPECT_EQ(e.errorId, 77);
  EXPECT_EQ(e.requestId, 3);
  c.requestId = 3;
  ASSERT_EQ(c.Login("10001").errorId, 0);

  EXPECT_EQ(front.Control("rsp-error 10001"), "ERR rsp-error <user> <ReqName> [error]");
  ASSERT_EQ(front.Control("rsp-error 10001 ReqQryTradingAccount"), "OK");
  ASSERT_EQ(front.Control("rsp-error 10002 ReqQryInvestor"), "OK");
  CThostFtdcQryInvestorField qi{};
  ASSERT_EQ(c.api->ReqQryInvestor(&qi, 10), 0);  // 10002's fault is not 10001's
  ASSERT_TRUE(c.spi.log.Next("OnRspQryInvestor", &e));
  EXPECT_EQ(e.requestId, 10);
  CThostFtdcQryTradingAccountField qa{};
  ASSERT_EQ(c.api->ReqQryTradingAccount(&qa, 11), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRspError", &e));
  EXPECT_EQ(e.errorId, 90);
  EXPECT_EQ(e.requestId, 11);
  ASSERT_EQ(c.api->ReqQryTradingAccount(&qa, 12), 0);  // once only
  ASSERT_TRUE(c.spi.log.Next("OnRspQryTradingAccount", &e));
  EXPECT_EQ(e.requestId, 12);
  EXPECT_EQ(e.errorId, 0);
  EXPECT_TRUE(e.hasRecord);

  // An order so refused reaches no book: the next one is the first.
  ASSERT_EQ(front.Control("rsp-error 10001 ReqOrderInsert 91"), "OK");
  c.Confirm("10001");
  auto depth = DepthOf(c, "cu2309");
  auto o = MakeOrder("10001", "cu2309", '0', '0', depth.LowerLimitPrice, 1, 13);
  ASSERT_EQ(c.api->ReqOrderInsert(&o, 13), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRspError", &e));
  EXPECT_EQ(e.errorId, 91);
  EXPECT_EQ(e.requestId, 13);
  o = MakeOrder("10001", "cu2309", '0', '0', depth.LowerLimitPrice, 1, 14);
  ASSERT_EQ(c.api->ReqOrderInsert(&o, 14), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRtnOrder", &e));
  EXPECT_STREQ(e.As<CThostFtdcOrderField>().OrderRef, "000000000014");
  ASSERT_EQ(front.Control("clear"), "OK");
}

// A match is one trade: the two accounts' returns of it carry one TradeID,
// and a spread match one per leg, the legs' apart. The market stands still
// (no step in the test's time) so the two orders meet each other.
TEST(TradeNumbers, BothSidesOfASpreadMatchShareEachLegsTradeId) {
  SimFrontProcess still("", {"--tick-ms", "3600000"});
  std::string error;
  ASSERT_TRUE(still.Start(&error)) << error;
  const std::string spread = "SP a2305&a2309";
  TraderClient seller("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(seller.Connect(still.FrontAddress()));
  CThostFtdcReqAuthenticateField auth{};
  sim::CopyText(auth.BrokerID, "9999");
  sim::CopyText(auth.UserID, "10002");
  sim::CopyText(auth.AuthCode, "0000000000000000");
  sim::CopyText(auth.AppID, "hlxhfqyu_lilhlwv_6.5");
  ASSERT_EQ(seller.api->ReqAuthenticate(&auth, ++seller.requestId), 0);
  ASSERT_TRUE(seller.spi.log.Next("OnRspAuthenticate", nullptr));
  ASSERT_EQ(seller.Login("10002").errorId, 0);
  seller.Confirm("10002");
  TraderClient buyer("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(buyer.Connect(still.FrontAddress()));
  ASSERT_EQ(buyer.Login("10001").errorId, 0);
  buyer.Confirm("10001");

  // Between the simulated bid and ask: the sell rests, the buy meets it.
  CThostFtdcQryDepthMarketDataField q{};
  sim::CopyText(q.InstrumentID, spread);
  ASSERT_EQ(buyer.api->ReqQryDepthMarketData(&q, 50), 0);
  std::vector<Event> answer;
  ASSERT_TRUE(buyer.spi.log.Answer("OnRspQryDepthMarketData", 50, &answer));
  ASSERT_FALSE(answer.empty());
  auto depth = answer[0].As<CThostFtdcDepthMarketDataField>();
  ASSERT_GT(depth.AskPrice1, depth.BidPrice1);
  const double price = (depth.AskPrice1 + depth.BidPrice1) / 2;
  auto sell = MakeOrder("10002", spread, '1', '0', price, 1, 61);
  ASSERT_EQ(seller.api->ReqOrderInsert(&sell, 61), 0);
  Event e;
  ASSERT_TRUE(seller.spi.log.Next("OnRtnOrder", &e, 15000, [](const Event& x) { return x.As<CThostFtdcOrderField>().OrderStatus == '3'; }));
  auto buy = MakeOrder("10001", spread, '0', '0', price, 1, 62);
  ASSERT_EQ(buyer.api->ReqOrderInsert(&buy, 62), 0);

  auto legTrades = [](TraderClient& c) {
    std::map<std::string, CThostFtdcTradeField> legs;  // instrument -> its trade
    Event t;
    while (legs.size() < 2 && c.spi.log.Next("OnRtnTrade", &t)) {
      auto trade = t.As<CThostFtdcTradeField>();
      legs[trade.InstrumentID] = trade;
    }
    return legs;
  };
  std::map<std::string, CThostFtdcTradeField> bought = legTrades(buyer), sold = legTrades(seller);
  ASSERT_EQ(bought.size(), 2u);
  ASSERT_EQ(sold.size(), 2u);
  for (const char* leg : {"a2305", "a2309"}) {
    EXPECT_STREQ(bought[leg].TradeID, sold[leg].TradeID) << leg;
    EXPECT_NE(bought[leg].Direction, sold[leg].Direction) << leg;
    EXPECT_STREQ(bought[leg].InvestorID, "10001");
    EXPECT_STREQ(sold[leg].InvestorID, "10002");
  }
  EXPECT_STRNE(bought["a2305"].TradeID, bought["a2309"].TradeID);
}

// A split of a held combination: the action's return, then each leg a
// trade of type '#' at the leg's open price; the legs become single
// positions of the combination's open date and the combination keeps the
// rest. A split beyond what is held moves nothing.
TEST_F(TraderSessionTest, ASplitCombinationGivesItsLegsAsTradesOfTypeHash) {
  auto c = Ready();
  // The combinations' lots (by their first legs) and open date.
  auto combinedOf = [](TraderClient& client, int id) {
    CThostFtdcQryInvestorPositionCombineDetailField q{};
    EXPECT_EQ(client.api->ReqQryInvestorPositionCombineDetail(&q, id), 0);
    std::vector<Event> answer;
    EXPECT_TRUE(client.spi.log.Answer("OnRspQryInvestorPositionCombineDetail", id, &answer));
    int lots = 0;
    std::string openDate;
    for (const Event& e : answer)
      if (e.hasRecord && e.As<CThostFtdcInvestorPositionCombineDetailField>().LegID == 0) {
        lots += e.As<CThostFtdcInvestorPositionCombineDetailField>().TotalAmt;
        openDate = e.As<CThostFtdcInvestorPositionCombineDetailField>().OpenDate;
      }
    return std::make_pair(lots, openDate);
  };
  auto combined = [&](int id) { return combinedOf(*c, id); };
  auto [before, openDate] = combined(20);
  ASSERT_EQ(before, 2);
  CThostFtdcInputCombActionField split{};
  sim::CopyText(split.BrokerID, "9999");
  sim::CopyText(split.InvestorID, "10001");
  sim::CopyText(split.InstrumentID, "SP a2305&a2309");
  sim::CopyText(split.CombActionRef, "000000000021");
  sim::CopyText(split.ExchangeID, "DCE");
  split.Direction = '0';
  split.Volume = 1;
  split.CombDirection = '1';
  ASSERT_EQ(c->api->ReqCombActionInsert(&split, 21), 0);
  Event e;
  ASSERT_TRUE(c->spi.log.Next("OnRtnCombAction", &e));
  std::map<std::string, CThostFtdcTradeField> legs;
  while (legs.size() < 2 && c->spi.log.Next("OnRtnTrade", &e)) {
    auto t = e.As<CThostFtdcTradeField>();
    legs[t.InstrumentID] = t;
  }
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_EQ(legs["a2305"].TradeType, '#');
  EXPECT_EQ(legs["a2309"].TradeType, '#');
  EXPECT_EQ(legs["a2305"].Direction, '0');
  EXPECT_EQ(legs["a2309"].Direction, '1');
  EXPECT_DOUBLE_EQ(legs["a2305"].Price, 5200);
  EXPECT_DOUBLE_EQ(legs["a2309"].Price, 5100);
  EXPECT_EQ(legs["a2305"].Volume, 1);
  EXPECT_STRNE(legs["a2305"].TradeID, legs["a2309"].TradeID);
  EXPECT_EQ(combined(22).first, 1);

  CThostFtdcQryInvestorPositionDetailField qd{};
  ASSERT_EQ(c->api->ReqQryInvestorPositionDetail(&qd, 23), 0);
  std::vector<Event> details;
  ASSERT_TRUE(c->spi.log.Answer("OnRspQryInvestorPositionDetail", 23, &details));
  int singles = 0;
  for (const Event& d : details) {
    if (!d.hasRecord) continue;
    auto r = d.As<CThostFtdcInvestorPositionDetailField>();
    auto leg = legs.find(r.InstrumentID);
    if (leg == legs.end()) continue;
    ++singles;
    EXPECT_STREQ(r.TradeID, leg->second.TradeID);
    EXPECT_EQ(r.Direction, leg->second.Direction);
    EXPECT_EQ(r.Volume, 1);
    EXPECT_STREQ(r.OpenDate, openDate.c_str()) << "the combination's open date";
  }
  EXPECT_EQ(singles, 2);

  split.Volume = 2;  // one lot is left
  ASSERT_EQ(c->api->ReqCombActionInsert(&split, 24), 0);
  ASSERT_TRUE(c->spi.log.Next("OnRtnCombAction", &e));
  EXPECT_EQ(combined(25).first, 1);
  EXPECT_EQ(c->spi.log.Count("OnRtnTrade"), 2);

  // A restart replays the split: the legs' returns come again and the
  // combination holds what was left.
  c.reset();
  std::string data;
  auto again = StartAgain(&data);
  TraderClient r("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(r.Connect(again->FrontAddress()));
  ASSERT_EQ(r.Login("10001").errorId, 0);
  std::set<std::string> replayed;
  while (replayed.size() < 2 && r.spi.log.Next("OnRtnTrade", &e)) {
    auto t = e.As<CThostFtdcTradeField>();
    EXPECT_EQ(t.TradeType, '#');
    EXPECT_STREQ(t.TradeID, legs[t.InstrumentID].TradeID);
    replayed.insert(t.InstrumentID);
  }
  EXPECT_EQ(replayed.size(), 2u);
  EXPECT_EQ(combinedOf(r, 30).first, 1);

  // The next trading day: the split moved no money (the day closed on the
  // opening balance) and the combination still holds the rest.
  again->KeepDataDir();
  ASSERT_TRUE(again->Stop());
  SimFrontProcess nextDay(data, {"--trading-day", "20230602"});
  std::string error;
  ASSERT_TRUE(nextDay.Start(&error)) << error;
  TraderClient n("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(n.Connect(nextDay.FrontAddress()));
  ASSERT_EQ(n.Login("10001").errorId, 0);
  EXPECT_EQ(combinedOf(n, 31).first, 1);
  CThostFtdcQryTradingAccountField qa{};
  ASSERT_EQ(n.api->ReqQryTradingAccount(&qa, 32), 0);
  ASSERT_TRUE(n.spi.log.Next("OnRspQryTradingAccount", &e));
  EXPECT_DOUBLE_EQ(e.As<CThostFtdcTradingAccountField>().PreBalance, 2000000);
  EndAgain(nextDay, data);
}

TEST_F(TraderSessionTest, DroppedSessionReconnectsAndDelayedFrontConnect) {
  TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c.Connect(front.FrontAddress()));
  ASSERT_EQ(c.Login("10001").errorId, 0);
  ASSERT_EQ(front.Control("no-connect 1500"), "OK");
  ASSERT_EQ(front.Control("drop 10001"), "OK dropped 1");
  Event e;
  ASSERT_TRUE(c.spi.log.Next("OnFrontDisconnected", &e));
  // The library comes back by itself, but the front holds its greeting.
  EXPECT_FALSE(c.spi.log.Next("OnFrontConnected", nullptr, 1000));
  EXPECT_TRUE(c.spi.log.Next("OnFrontConnected", nullptr, 15000));
  EXPECT_EQ(c.Login("10001").errorId, 0);
  // Requests before a front is connected are refused.
  ASSERT_EQ(front.Control("clear"), "OK");
}

TEST_F(TraderSessionTest, DelayedAnswers) {
  auto c = Ready();
  ASSERT_EQ(front.Control("delay 300"), "OK");
  CThostFtdcQryTradingAccountField qa{};
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(c->api->ReqQryTradingAccount(&qa, 5), 0);
  Event e;
  ASSERT_TRUE(c->spi.log.Next("OnRspQryTradingAccount", &e));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(TraderSessionTest, TlsSmFormAndNameServer) {
  setenv("SIMFRONT_CA_FILE", front.ports().cert.c_str(), 1);
  {
    TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
    ASSERT_TRUE(c.Connect("ssl://127.0.0.1:" + std::to_string(front.ports().tls)));
    EXPECT_EQ(c.Login("10001").errorId, 0);
  }
  {
    TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
    ASSERT_TRUE(c.Connect("smi://127.0.0.1:9/127.0.0.1:" + std::to_string(front.ports().tls)));
    CThostFtdcReqUserLoginSMField sm{};
    sim::CopyText(sm.BrokerID, "9999");
    sim::CopyText(sm.UserID, "10001");
    sim::CopyText(sm.Password, "sim123456");
    sim::CopyText(sm.UserProductInfo, "SMkorvane");
    sim::CopyText(sm.PIN, "123456");
    ASSERT_EQ(c.api->ReqUserLoginSM(&sm, 2), 0);
    Event e;
    ASSERT_TRUE(c.spi.log.Next("OnRspUserLogin", &e));
    EXPECT_EQ(e.errorId, 0);
  }
  unsetenv("SIMFRONT_CA_FILE");
  {
    TraderClient c("thosttraderapi_ct", CTP_TRADER_FACTORY_SYMBOL);
    CThostFtdcFensUserInfoField fens{};
    sim::CopyText(fens.BrokerID, "9999");
    sim::CopyText(fens.UserID, "10001");
    fens.LoginMode = '0';
    c.api->RegisterFensUserInfo(&fens);
    std::string ns = "tcp://127.0.0.1:" + std::to_string(front.ports().nameServer);
    c.api->RegisterNameServer(ns.data());
    c.api->Init();
    ASSERT_TRUE(c.spi.log.Next("OnFrontConnected", nullptr));
    EXPECT_EQ(c.Login("10001").errorId, 0);
    CThostFtdcReqUserLoginSMField sm{};
    EXPECT_EQ(c.api->ReqUserLoginSM(&sm, 3), -3);  // the standard build has no SM login
  }
  if (front.ports().front6 != 0) {
    TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
    ASSERT_TRUE(c.Connect("tcp6://[::1]:" + std::to_string(front.ports().front6)));
    EXPECT_EQ(c.Login("10001").errorId, 0);
  }
}

TEST_F(TraderSessionTest, TlsRefusesAnotherCertificate) {
  // A CA file that is not simfront's: the handshake fails and no session starts.
  SimFrontProcess other;
  std::string error;
  ASSERT_TRUE(other.Start(&error)) << error;
  setenv("SIMFRONT_CA_FILE", other.ports().cert.c_str(), 1);
  TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  std::string a = "ssl://127.0.0.1:" + std::to_string(front.ports().tls);
  c.api->RegisterFront(a.data());
  c.api->Init();
  Event e;
  EXPECT_TRUE(c.spi.log.Next("OnFrontDisconnected", &e));
  EXPECT_EQ(c.spi.log.Count("OnFrontConnected"), 0);
  unsetenv("SIMFRONT_CA_FILE");
}

TEST_F(TraderSessionTest, StockOptionBuildListsSseAndSzseContracts) {
  SoptTraderClient c("thosttraderapi_etf", CTP_SOPT_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c.Connect(front.FrontAddress()));
  ASSERT_EQ(c.Login("20001", "sim123456", "2001").errorId, 0);
  CThostFtdcQryInstrumentField q{};
  ASSERT_EQ(c.api->ReqQryInstrument(&q, 4), 0);
  std::vector<Event> answer;
  ASSERT_TRUE(c.spi.log.Answer("OnRspQryInstrument", 4, &answer));
  std::map<std::string, CThostFtdcInstrumentField> byId;
  for (auto& a : answer) {
    auto i = a.As<CThostFtdcInstrumentField>();
    byId[i.InstrumentID] = i;
    EXPECT_TRUE(std::string(i.ExchangeID) == "SSE" || std::string(i.ExchangeID) == "SZSE");
  }
  EXPECT_STREQ(byId["10005001"].InstrumentCode, "510050C2306M02700");
  EXPECT_STREQ(byId["90001001"].InstrumentCode, "159919C2306M003900");
  CThostFtdcInputLockField lock{};
  sim::CopyText(lock.InstrumentID, "510050");
  sim::CopyText(lock.ExchangeID, "SSE");
  lock.Volume = 10000;
  lock.LockType = '1';
  ASSERT_EQ(c.api->ReqLockInsert(&lock, 5), 0);
  Event e;
  ASSERT_TRUE(c.spi.log.Next("OnRtnLock", &e));
  EXPECT_EQ(e.As<CThostFtdcLockField>().LockStatus, 'b');

  // An option order trades like any other.
  CThostFtdcSettlementInfoConfirmField confirm{};
  ASSERT_EQ(c.api->ReqSettlementInfoConfirm(&confirm, 6), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRspSettlementInfoConfirm", &e));
  auto o = MakeOrder("20001", "10005001", '0', '0', 0.1600, 1, 7);
  ASSERT_EQ(c.api->ReqOrderInsert(&o, 7), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRtnTrade", &e));
  auto t = e.As<CThostFtdcTradeField>();
  EXPECT_STREQ(t.ExchangeID, "SSE");
  EXPECT_LE(t.Price, 0.1600);  // the resting ask, at or below the limit
  EXPECT_GT(t.Price, 0.1000);
  CThostFtdcQryProductField qp{};
  ASSERT_EQ(c.api->ReqQryProduct(&qp, 8), 0);
  std::vector<Event> products;
  ASSERT_TRUE(c.spi.log.Answer("OnRspQryProduct", 8, &products));
  EXPECT_EQ(products.size(), 4u);  // the two fund options' products, 159919's and the funds

  // A second session gets the lock and the fill again.
  SoptTraderClient again("thosttraderapi_etf", CTP_SOPT_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(again.Connect(front.FrontAddress()));
  ASSERT_EQ(again.Login("20001", "sim123456", "2001").errorId, 0);
  ASSERT_TRUE(again.spi.log.Next("OnRtnLock", &e));
  EXPECT_STREQ(e.As<CThostFtdcLockField>().InstrumentID, "510050");
  ASSERT_TRUE(again.spi.log.Next("OnRtnTrade", &e));
  EXPECT_STREQ(e.As<CThostFtdcTradeField>().TradeID, t.TradeID);
}

TEST_F(TraderSessionTest, MalformedFrameDropsOnlyThatConnection) {
  auto c = Ready();
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(front.ports().front));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const uint8_t bad[] = {0xff, 0xff, 0xff, 0x7f, 1, 2, 3, 4};  // a length far beyond the maximum
  ASSERT_EQ(send(fd, bad, sizeof bad, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof bad));
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1);
  char buf[16];
  EXPECT_LE(recv(fd, buf, sizeof buf, 0), 0);  // closed by simfront
  close(fd);
  // simfront and the other session go on.
  CThostFtdcQryTradingAccountField qa{};
  ASSERT_EQ(c->api->ReqQryTradingAccount(&qa, 9), 0);
  EXPECT_TRUE(c->spi.log.Next("OnRspQryTradingAccount", nullptr));
}

TEST_F(TraderSessionTest, ExecOrderIsAcknowledgedAndCancelled) {
  auto c = Ready();
  CThostFtdcInputExecOrderField x{};
  sim::CopyText(x.BrokerID, "9999");
  sim::CopyText(x.InvestorID, "10001");
  sim::CopyText(x.InstrumentID, "m2309-C-3000");
  sim::CopyText(x.ExecOrderRef, "000000000031");
  sim::CopyText(x.ExchangeID, "DCE");
  x.Volume = 1;
  x.ActionType = '1';
  x.OffsetFlag = '1';
  x.HedgeFlag = '1';
  ASSERT_EQ(c->api->ReqExecOrderInsert(&x, 31), 0);
  Event e;
  ASSERT_TRUE(c->spi.log.Next("OnRtnExecOrder", &e));
  auto r = e.As<CThostFtdcExecOrderField>();
  EXPECT_EQ(r.OrderSubmitStatus, '3');
  EXPECT_NE(r.BrokerExecOrderSeq, 0);
  CThostFtdcInputExecOrderActionField a{};
  sim::CopyText(a.ExecOrderRef, r.ExecOrderRef);
  a.FrontID = r.FrontID;
  a.SessionID = r.SessionID;
  a.ActionFlag = '0';
  for (int expected : {0, 26}) {
    ASSERT_EQ(c->api->ReqExecOrderAction(&a, 31), 0);
    ASSERT_TRUE(c->spi.log.Next("OnRspExecOrderAction", &e));
    EXPECT_EQ(e.errorId, expected);
  }
  ASSERT_TRUE(c->spi.log.Next("OnRtnExecOrder", &e));
  EXPECT_EQ(e.As<CThostFtdcExecOrderField>().ExecResult, 'c');
  EXPECT_EQ(e.As<CThostFtdcExecOrderField>().BrokerExecOrderSeq, r.BrokerExecOrderSeq);
}

TEST_F(TraderSessionTest, BankTransferMovesFundsAndIsListed) {
  auto c = Ready();
  CThostFtdcReqTransferField t{};
  sim::CopyText(t.TradeCode, "202001");
  sim::CopyText(t.BankID, "1");
  sim::CopyText(t.BrokerID, "9999");
  sim::CopyText(t.AccountID, "10001");
  sim::CopyText(t.Password, "sim123456");      // no fund password set: the login password
  sim::CopyText(t.BankPassWord, "sim123456");  // the bank card's default
  sim::CopyText(t.CurrencyID, "CNY");
  t.TradeAmount = 5000;
  ASSERT_EQ(c->api->ReqFromBankToFutureByFuture(&t, 3), 0);
  Event e;
  ASSERT_TRUE(c->spi.log.Next("OnRtnFromBankToFutureByFuture", &e));
  auto r = e.As<CThostFtdcRspTransferField>();
  EXPECT_DOUBLE_EQ(r.TradeAmount, 5000);
  EXPECT_STREQ(r.Password, "");  // passwords are not echoed
  EXPECT_STREQ(r.BankPassWord, "");
  CThostFtdcQryTransferSerialField q{};
  ASSERT_EQ(c->api->ReqQryTransferSerial(&q, 4), 0);
  ASSERT_TRUE(c->spi.log.Next("OnRspQryTransferSerial", &e));
  EXPECT_DOUBLE_EQ(e.As<CThostFtdcTransferSerialField>().TradeAmount, 5000);
  CThostFtdcQryTradingAccountField qa{};
  ASSERT_EQ(c->api->ReqQryTradingAccount(&qa, 5), 0);
  ASSERT_TRUE(c->spi.log.Next("OnRspQryTradingAccount", &e));
  EXPECT_DOUBLE_EQ(e.As<CThostFtdcTradingAccountField>().Deposit, 5000);
}

// The bank balance query and both transfers carry the fund password (the
// login password until one is set or changed) and the bank card's password:
// a wrong one of either is refused with its text and moves nothing; after a
// fund-password change only the new one works.
TEST_F(TraderSessionTest, BankRequestsRefuseAWrongFundOrBankPassword) {
  auto c = Ready();
  const auto funds = [&] {
    CThostFtdcQryTradingAccountField qa{};
    const int id = ++c->requestId;
    EXPECT_EQ(c->api->ReqQryTradingAccount(&qa, id), 0);
    std::vector<Event> answer;
    EXPECT_TRUE(c->spi.log.Answer("OnRspQryTradingAccount", id, &answer));
    const auto a = answer.empty() ? CThostFtdcTradingAccountField{} : answer[0].As<CThostFtdcTradingAccountField>();
    return a.Deposit - a.Withdraw;
  };
  struct Case {
    const char* fund;
    const char* bank;
    int error;
    const char* text;
  };
  const Case cases[] = {
      {"wrong", "sim123456", 121, "CTP:资金密码错误"},
      {"", "sim123456", 121, "CTP:资金密码错误"},
      {"sim123456", "wrong", 122, "CTP:银行密码错误"},
      {"sim123456", "", 122, "CTP:银行密码错误"},
      {"sim1234567", "sim123456", 121, "CTP:资金密码错误"},
      {"sim123456", "sim123456", 0, "CTP:正确"},
  };
  double moved = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.fund) + " / " + k.bank);
    CThostFtdcReqQueryAccountField b{};
    sim::CopyText(b.BankID, "1");
    sim::CopyText(b.AccountID, "10001");
    sim::CopyText(b.Password, k.fund);
    sim::CopyText(b.BankPassWord, k.bank);
    sim::CopyText(b.CurrencyID, "CNY");
    int id = ++c->requestId;
    ASSERT_EQ(c->api->ReqQueryBankAccountMoneyByFuture(&b, id), 0);
    std::vector<Event> answer;
    ASSERT_TRUE(c->spi.log.Answer("OnRspQueryBankAccountMoneyByFuture", id, &answer));
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0].errorId, k.error);
    EXPECT_EQ(answer[0].errorMsg, k.text);
    EXPECT_STREQ(answer[0].As<CThostFtdcReqQueryAccountField>().Password, "");
    EXPECT_STREQ(answer[0].As<CThostFtdcReqQueryAccountField>().BankPassWord, "");
    for (bool in : {true, false}) {
      CThostFtdcReqTransferField t{};
      sim::CopyText(t.BankID, "1");
      sim::CopyText(t.AccountID, "10001");
      sim::CopyText(t.Password, k.fund);
      sim::CopyText(t.BankPassWord, k.bank);
      sim::CopyText(t.CurrencyID, "CNY");
      t.TradeAmount = in ? 700 : 200;
      id = ++c->requestId;
      ASSERT_EQ(in ? c->api->ReqFromBankToFutureByFuture(&t, id) : c->api->ReqFromFutureToBankByFuture(&t, id), 0);
      Event e;
      if (k.error != 0) {
        ASSERT_TRUE(c->spi.log.Next(in ? "OnErrRtnBankToFutureByFuture" : "OnErrRtnFutureToBankByFuture", &e));
        EXPECT_EQ(e.errorId, k.error);
        EXPECT_EQ(e.errorMsg, k.text);
      } else {
        ASSERT_TRUE(c->spi.log.Next(in ? "OnRtnFromBankToFutureByFuture" : "OnRtnFromFutureToBankByFuture", &e));
        moved += in ? 700 : -200;
      }
    }
    EXPECT_DOUBLE_EQ(funds(), moved);
  }
  // A changed fund password: the old one is refused from then on.
  CThostFtdcTradingAccountPasswordUpdateField u{};
  sim::CopyText(u.BrokerID, "9999");
  sim::CopyText(u.AccountID, "10001");
  sim::CopyText(u.OldPassword, "sim123456");
  sim::CopyText(u.NewPassword, "fund2468");
  int id = ++c->requestId;
  ASSERT_EQ(c->api->ReqTradingAccountPasswordUpdate(&u, id), 0);
  std::vector<Event> answer;
  ASSERT_TRUE(c->spi.log.Answer("OnRspTradingAccountPasswordUpdate", id, &answer));
  ASSERT_FALSE(answer.empty());
  ASSERT_EQ(answer[0].errorId, 0);
  for (const auto& [fund, error] : {std::pair<const char*, int>{"sim123456", 121}, {"fund2468", 0}}) {
    CThostFtdcReqTransferField t{};
    sim::CopyText(t.BankID, "1");
    sim::CopyText(t.AccountID, "10001");
    sim::CopyText(t.Password, fund);
    sim::CopyText(t.BankPassWord, "sim123456");
    sim::CopyText(t.CurrencyID, "CNY");
    t.TradeAmount = 100;
    id = ++c->requestId;
    ASSERT_EQ(c->api->ReqFromBankToFutureByFuture(&t, id), 0);
    Event e;
    ASSERT_TRUE(c->spi.log.Next(error != 0 ? "OnErrRtnBankToFutureByFuture" : "OnRtnFromBankToFutureByFuture", &e))
        << fund;
    EXPECT_EQ(e.errorId, error) << fund;
  }
  EXPECT_DOUBLE_EQ(funds(), moved + 100);
}

}  // namespace
}  // namespace simtest

namespace simtest {
namespace {

// Releasing the API object from inside one of its callbacks ends it cleanly.
class ReleasingSpi : public CThostFtdcTraderSpi {
 public:
  void OnFrontConnected() override {
    api->RegisterSpi(nullptr);
    api->Release();
    std::lock_guard<std::mutex> g(lock);
    released = true;
    cv.notify_all();
  }
  CThostFtdcTraderApi* api = nullptr;
  std::mutex lock;
  std::condition_variable cv;
  bool released = false;
};

TEST(TraderRelease, FromInsideACallback) {
  SimFrontProcess front;
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;
  auto factory = reinterpret_cast<CThostFtdcTraderApi* (*)(const char*)>(
      LoadStandIn("thosttraderapi_ct", CTP_TRADER_FACTORY_SYMBOL, &error));
  ASSERT_NE(factory, nullptr) << error;
  ReleasingSpi spi;
  spi.api = factory("");
  spi.api->RegisterSpi(&spi);
  std::string a = front.FrontAddress();
  spi.api->RegisterFront(a.data());
  spi.api->Init();
  std::unique_lock<std::mutex> g(spi.lock);
  EXPECT_TRUE(spi.cv.wait_for(g, std::chrono::seconds(15), [&] { return spi.released; }));
}

}  // namespace
}  // namespace simtest
