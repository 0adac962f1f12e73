// Fees and margins of stock options and securities, the option trade cost,
// and the stock-option adapter's own state kept in process: its pending
// query list, the depth progress report, lock positions and error answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

#include "CtpetfTrade.h"
#include "EtfRates.h"
#include "EtfTestHub.h"

using ctpetf::TodayVolumeBook;
using gateway::copy_field;
using korvane::TCalcParam;
using korvane::TMatch;

namespace {

TMatch Fill(char type, char direct, char offset, int qty, double price) {
  TMatch m{};
  copy_field(m.Sign, "S1");
  copy_field(m.Contract.ExchangeNo, "SSE");
  m.Contract.CommodityType = type;
  copy_field(m.Contract.CommodityNo, type == 'O' ? "510050M" : "ASHARES");
  copy_field(m.Contract.ContractNo1, type == 'O' ? "2306" : "600000");
  m.Direct = direct;
  m.Offset = offset;
  m.Hedge = 'T';
  m.MatchQty = qty;
  m.MatchPrice = price;
  return m;
}

}  // namespace

TEST(EtfRates, OptionMarginsArePremiumsOfSoldOptions) {
  TCalcParam rates{};
  rates.SpecLongMarginRate = 0.2;
  rates.SpecShortMarginRate = 0.3;
  rates.SpecShortMarginPerLot = 5;
  EXPECT_DOUBLE_EQ(ctpetf::deposit_of('O', 'B', 'T', 0.2, 3, rates, 10000), 0.0);
  EXPECT_DOUBLE_EQ(ctpetf::deposit_of('O', 'S', 'T', 0.2, 3, rates, 10000), 6000.0);
  // A security takes its ratios: (10 x 100 x 0.3 + 5) x 2.
  EXPECT_DOUBLE_EQ(ctpetf::deposit_of('T', 'S', 'T', 10, 2, rates, 100), 610.0);
}

TEST(EtfRates, OptionClosesGoAtCloseRates) {
  TCalcParam rates{};
  rates.OpenFeePerLot = 1.3;
  rates.CloseFeePerLot = 2;
  rates.CloseTodayFeePerLot = 7;
  rates.CloseFeeRate = 0.001;
  TodayVolumeBook book;
  // Two option units opened today, then five closed: all five at the close rates.
  EXPECT_DOUBLE_EQ(ctpetf::fee_of(Fill('O', 'B', 'O', 2, 0.1), rates, 10000, 'C', book), 2 * 1.3);
  EXPECT_DOUBLE_EQ(ctpetf::fee_of(Fill('O', 'S', 'C', 5, 0.1), rates, 10000, 'C', book), 5 * (0.1 * 0.001 * 10000 + 2));
  // A security's today's units close first at the close-today rates.
  EXPECT_DOUBLE_EQ(ctpetf::fee_of(Fill('T', 'B', 'O', 2, 10), rates, 1, 'C', book), 2 * 1.3);
  EXPECT_DOUBLE_EQ(ctpetf::fee_of(Fill('T', 'S', 'C', 5, 10), rates, 1, 'C', book), 2 * 7 + 3 * (10 * 0.001 + 2));
}

TEST(EtfRates, CommissionAndMarginAnswersIntoTheEntry) {
  CThostFtdcOptionInstrCommRateField commission{};
  commission.OpenRatioByVolume = 1.3;
  commission.CloseRatioByVolume = 1.4;
  commission.CloseRatioByMoney = 0.0002;
  commission.StrikeRatioByVolume = 9;
  ctp::RateEntry entry;
  ctpetf::commission_to_entry(commission, entry);
  EXPECT_TRUE(entry.feeSet);
  EXPECT_EQ(+entry.param.OpenFeePerLot, 1.3);
  EXPECT_EQ(+entry.param.ClosePrevFeePerLot, 1.4);  // the strike ratios carry the close ones
  EXPECT_EQ(+entry.param.ClosePrevFeeRate, 0.0002);
  CThostFtdcInstrumentMarginRateField margin{};
  margin.HedgeFlag = '5';
  margin.LongMarginRatioByMoney = 0.1;
  ctp::margin_rate_to_entry(margin, entry);
  EXPECT_FALSE(entry.specMarginSet || entry.hedgeMarginSet || entry.arbMarginSet);
  margin.HedgeFlag = '3';
  ctp::margin_rate_to_entry(margin, entry);
  EXPECT_TRUE(entry.hedgeMarginSet);
  EXPECT_EQ(+entry.param.HedgeLongMarginRate, 0.1);
}

TEST(EtfRates, OptionTradeCost) {
  CThostFtdcOptionInstrTradeCostField cost{};
  cost.FixedMargin = 1000;
  cost.Royalty = 200;
  cost.MiniMargin = 1500;
  cost.HedgeFlag = '4';
  korvane::TMoney funds{};
  funds.Available = 10000;
  struct Case {
    const char* name;
    double available;
    bool withFunds;
    int maxQty;
  } cases[] = {
      {"funds cover 6", 10000, true, 6},
      {"no funds record", 10000, false, 0},
      {"beyond an i32", 1e300, true, std::numeric_limits<std::int32_t>::max()},
      {"not a number", std::nan(""), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    funds.Available = c.available;
    korvane::TOptionMargin out{};
    ctpetf::option_margin_of(cost, c.withFunds ? &funds : nullptr, out);
    EXPECT_EQ(+out.MarginPerLot, 1500.0);
    EXPECT_EQ(+out.FixedMargin, 200.0);  // the royalty
    EXPECT_EQ(+out.MaxQty, c.maxQty);
    EXPECT_EQ(out.Hedge, 'R');
  }
  cost.MiniMargin = 0;
  cost.FixedMargin = 0;
  cost.Royalty = 0;
  korvane::TOptionMargin none{};
  ctpetf::option_margin_of(cost, &funds, none);
  EXPECT_EQ(+none.MaxQty, 0);
}

namespace {

// The adapter made in process against the test hub, never connected.
class EtfAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    copy_field(loader.hub.data.login.UserNo, "20001");
    copy_field(loader.hub.data.login.Sign, "etf");
    adapter = std::make_unique<ctpetf::CtpetfTrade>();
    adapter->Init(&loader);
    adapter->SetSpi(&spi);
    std::memcpy(adapter->GetLogin(), &loader.hub.data.login, sizeof(korvane::TLogin));
  }
  void TearDown() override { adapter.reset(); }
  // A login answer of broker 2001's user 20001 on that trading day.
  void LogIn(const char* day, int frontId = 0, int sessionId = 0) {
    CThostFtdcRspUserLoginField answer{};
    copy_field(answer.TradingDay, day);
    copy_field(answer.BrokerID, "2001");
    copy_field(answer.UserID, "20001");
    answer.FrontID = frontId;
    answer.SessionID = sessionId;
    adapter->OnRspUserLogin(&answer, nullptr, 1, true);
  }
  etftest::TestLoader loader;
  etftest::RecordingSpi spi;
  std::unique_ptr<ctpetf::CtpetfTrade> adapter;
};

}  // namespace

TEST_F(EtfAdapter, PendingQueriesKeepOneOfEachRateButAnyCombination) {
  EXPECT_TRUE(adapter->post_query_task(ctp::make_task(11, "20001", "10005001")));
  EXPECT_FALSE(adapter->post_query_task(ctp::make_task(11, "20001", "10005001")));
  EXPECT_TRUE(adapter->post_query_task(ctp::make_task(10, "20001", "600000", 'T')));
  EXPECT_TRUE(adapter->post_query_task(ctp::make_task(10, "20001", "600000", 'B')));
  EXPECT_TRUE(adapter->post_query_task(ctp::make_task(18, "20001")));
  EXPECT_TRUE(adapter->post_query_task(ctp::make_task(18, "20001")));
  EXPECT_EQ(adapter->pending_query_count(), 5u);
}

// Another terminal's combination is stored under "C" and its local id; its
// next return finds that order again rather than reporting a second one.
TEST_F(EtfAdapter, AnotherTerminalsCombinationIsFoundAgainByItsNumber) {
  spi.data = &loader.hub.data;  // reported orders are taken into the hub
  CThostFtdcCombActionField comb{};
  copy_field(comb.BrokerID, "2001");
  comb.FrontID = 9;
  comb.SessionID = 99;
  copy_field(comb.ActionLocalID, "123");
  copy_field(comb.InstrumentID, "10005001");
  copy_field(comb.ExchangeID, "SSE");
  comb.CombDirection = '0';
  comb.Volume = 2;
  comb.ActionStatus = 'a';
  adapter->OnRtnCombAction(&comb);
  ASSERT_EQ(loader.hub.data.orders.size(), 1u);
  const std::uint32_t id = loader.hub.data.orders.begin()->first;
  EXPECT_STREQ(loader.hub.data.orders[id].OrderNo, "C0000000000000000123");
  comb.ActionStatus = 'b';
  adapter->OnRtnCombAction(&comb);
  ASSERT_EQ(loader.hub.data.orders.size(), 1u);
  EXPECT_EQ(loader.hub.data.orders[id].OrderState, '3');
}

TEST_F(EtfAdapter, DepthProgressAtATenthOfTheInstruments) {
  for (int i = 0; i < 250; ++i) {
    CThostFtdcInstrumentField instrument{};
    copy_field(instrument.ExchangeID, "SSE");
    copy_field(instrument.InstrumentID, std::to_string(10006000 + i));
    copy_field(instrument.InstrumentCode, "510050C2306M0" + std::to_string(2000 + i));
    adapter->OnRspQryInstrument(&instrument, nullptr, 1, false);
  }
  for (int i = 0; i < 30; ++i) {
    CThostFtdcDepthMarketDataField depth{};
    copy_field(depth.InstrumentID, std::to_string(10006000 + i));
    adapter->OnRspQryDepthMarketData(&depth, nullptr, 2, false);
    EXPECT_EQ(spi.Count("progress"), i >= 24 ? 1 : 0) << "after depth record " << i + 1;
  }
  EXPECT_EQ(spi.Steps(), std::vector<int>{16});
  EXPECT_EQ(loader.hub.data.login.Status, 16);
}

TEST_F(EtfAdapter, LockPositionsReportedWhenNewOrChanged) {
  CThostFtdcLockPositionField lock{};
  copy_field(lock.ExchangeID, "SSE");
  copy_field(lock.InstrumentID, "510050");
  copy_field(lock.InvestorID, "20001");
  lock.Volume = 10000;
  lock.FrozenVolume = 2000;
  adapter->store_lock_position(lock);
  adapter->store_lock_position(lock);
  ASSERT_EQ(spi.Count("lock"), 1);
  EXPECT_EQ(spi.All("lock")[0].code, 10000);
  // By the slots' meaning: nothing lockable known, 8000 unlockable of the
  // 10000 locked, 2000 held by covered calls.
  EXPECT_EQ(spi.All("lock values")[0].text, "0,8000,10000,2000");
  lock.FrozenVolume = 0;
  adapter->store_lock_position(lock);
  EXPECT_EQ(spi.Count("lock"), 2);
  // A contract that is neither an option nor a security is kept, not reported.
  copy_field(lock.InstrumentID, "10009999");
  adapter->store_lock_position(lock);
  EXPECT_EQ(spi.Count("lock"), 2);
}

TEST_F(EtfAdapter, ErrorAnswersCarryTheStepUntilReady) {
  CThostFtdcRspInfoField info{};
  info.ErrorID = 9;
  copy_field(info.ErrorMsg, "abc");
  adapter->GetLogin()->Status = 11;
  adapter->OnRspError(&info, 1, true);
  adapter->GetLogin()->Status = 26;
  adapter->OnRspError(&info, 2, true);
  std::vector<etftest::Event> errors = spi.All("error");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].text, "abc, Step:11");
  EXPECT_EQ(errors[0].context, 52);
  EXPECT_EQ(errors[1].text, "abc");
}

TEST_F(EtfAdapter, CombinationLegsMakeOnePosition) {
  CThostFtdcInvestorPositionCombineDetailField leg{};
  copy_field(leg.ExchangeID, "SSE");
  copy_field(leg.InvestorID, "20001");
  copy_field(leg.ComTradeID, "K1");
  copy_field(leg.OpenDate, "20230601");
  copy_field(leg.TradingDay, "20230601");
  leg.LegID = 0;
  leg.Direction = '0';
  leg.HedgeFlag = '1';
  leg.TotalAmt = 2;
  leg.Margin = 100;
  adapter->OnRspQryInvestorPositionCombineDetail(&leg, nullptr, 1, false);
  leg.LegID = 1;
  leg.Direction = '1';
  leg.HedgeFlag = '4';
  leg.TotalAmt = 2;
  leg.Margin = 50;
  adapter->OnRspQryInvestorPositionCombineDetail(&leg, nullptr, 1, true);
  std::vector<etftest::Event> combs = spi.All("comb");
  ASSERT_EQ(combs.size(), 1u);
  EXPECT_EQ(combs[0].code, 2);  // the first leg's quantity only
  EXPECT_EQ(combs[0].context, 'N');
  EXPECT_EQ(combs[0].text.substr(0, 3), "BTR");
  EXPECT_EQ(std::stod(combs[0].text.substr(4)), 150.0);  // both legs' margins
  EXPECT_EQ(spi.Count("comb end"), 1);
}

TEST_F(EtfAdapter, RatesLastTheTradingDay) {
  ::setenv("KORVANE_GATEWAY_PAUSE_MS", "100", 1);
  CThostFtdcInstrumentField option{};
  copy_field(option.ExchangeID, "SSE");
  copy_field(option.InstrumentID, "10005001");
  copy_field(option.InstrumentCode, "510050C2306M02700");
  adapter->OnRspQryInstrument(&option, nullptr, 1, false);
  auto login = [&](const char* day) { LogIn(day); };
  login("20230601");
  CThostFtdcOptionInstrCommRateField rate{};
  copy_field(rate.InstrumentID, "10005001");
  copy_field(rate.InvestorID, "20001");
  rate.OpenRatioByVolume = 1.3;
  adapter->OnRspQryOptionInstrCommRate(&rate, nullptr, 99, true);
  TMatch fill = Fill('O', 'B', 'O', 2, 0.15);
  copy_field(fill.Sign, "etf");
  copy_field(fill.UserNo, "20001");
  copy_field(fill.Contract.StrikePrice1, "02700");
  fill.Contract.CallOrPutFlag1 = 'C';
  EXPECT_DOUBLE_EQ(adapter->get_fee(fill), 2.6);
  login("20230601");  // the same day keeps the rates
  EXPECT_DOUBLE_EQ(adapter->get_fee(fill), 2.6);
  login("20230602");  // a new day asks again
  EXPECT_DOUBLE_EQ(adapter->get_fee(fill), 0.0);
}

namespace {

void ListOption(ctpetf::CtpetfTrade& adapter, const char* id, const char* code) {
  CThostFtdcInstrumentField instrument{};
  copy_field(instrument.ExchangeID, "SSE");
  copy_field(instrument.InstrumentID, id);
  copy_field(instrument.InstrumentCode, code);
  adapter.OnRspQryInstrument(&instrument, nullptr, 1, false);
}

CThostFtdcInvestorPositionCombineDetailField CombLeg(const char* combination, int legId, const char* instrument,
                                                     char direction, const char* tradeId, const char* openDate) {
  CThostFtdcInvestorPositionCombineDetailField leg{};
  copy_field(leg.ExchangeID, "SSE");
  copy_field(leg.InvestorID, "20001");
  copy_field(leg.ComTradeID, combination);
  copy_field(leg.InstrumentID, instrument);
  copy_field(leg.TradeID, tradeId);
  copy_field(leg.OpenDate, openDate);
  copy_field(leg.TradingDay, "20230601");
  leg.LegID = legId;
  leg.LegMultiple = 1;
  leg.Direction = direction;
  leg.HedgeFlag = '1';
  leg.TotalAmt = 1;
  return leg;
}

}  // namespace

// A combination's price is its legs' open prices (first leg less second):
// legs opened on earlier days from the loaded position details, legs opened
// today from the fills of two-leg orders.
TEST_F(EtfAdapter, CombinationPriceFromTheLegsOpenPrices) {
  ListOption(*adapter, "10005001", "510050C2306M02700");
  ListOption(*adapter, "10005002", "510050C2306M02800");
  ASSERT_EQ(adapter->trade_init(13, 0), 0);  // ready: returns are handled at once

  // Earlier days: a bought and a sold leg of one combination.
  for (auto [instrument, direction, tradeId, price] :
       {std::tuple{"10005001", '0', "T0", 0.20}, std::tuple{"10005002", '1', "T9", 0.08}}) {
    CThostFtdcInvestorPositionDetailField detail{};
    copy_field(detail.ExchangeID, "SSE");
    copy_field(detail.InstrumentID, instrument);
    copy_field(detail.InvestorID, "20001");
    copy_field(detail.TradeID, tradeId);
    copy_field(detail.OpenDate, "20230531");
    copy_field(detail.TradingDay, "20230601");
    detail.Direction = direction;
    detail.HedgeFlag = '1';
    detail.TradeType = '4';  // derived from a combination
    detail.Volume = 1;
    detail.OpenPrice = price;
    detail.Margin = 10;
    adapter->OnRspQryInvestorPositionDetail(&detail, nullptr, 1, false);
  }

  // Today: the first leg of a two-leg order fills at 0.16.
  korvane::TOrderInsert insert{};
  copy_field(insert.Sign, "etf");
  copy_field(insert.Contract.ExchangeNo, "SSE");
  insert.Contract.CommodityType = 'O';
  copy_field(insert.Contract.CommodityNo, "510050M");
  copy_field(insert.Contract.ContractNo1, "2306");
  copy_field(insert.Contract.ContractNo2, "2306");
  copy_field(insert.UserNo, "20001");
  insert.Direct = 'B';
  insert.OrderQty = 1;
  loader.hub.data.NewOrder(50, insert);
  copy_field(loader.hub.data.orders[50].OrderNo, "0000000000000000007o");
  CThostFtdcTradeField trade{};
  copy_field(trade.ExchangeID, "SSE");
  copy_field(trade.InstrumentID, "10005001");
  copy_field(trade.InvestorID, "20001");
  copy_field(trade.TradeID, "T1");
  copy_field(trade.TradeDate, "20230601");
  copy_field(trade.TradeTime, "10:00:00");
  trade.BrokerOrderSeq = 7;
  trade.Direction = '0';
  trade.OffsetFlag = '0';
  trade.HedgeFlag = '1';
  trade.Price = 0.16;
  trade.Volume = 1;
  adapter->OnRtnTrade(&trade);
  ASSERT_EQ(spi.Count("match"), 1);

  auto earlierFirst = CombLeg("K2", 0, "10005001", '0', "T0", "20230531");
  auto earlierSecond = CombLeg("K2", 1, "10005002", '1', "T9", "20230531");
  auto today = CombLeg("K1", 0, "10005001", '0', "T1", "20230601");
  adapter->OnRspQryInvestorPositionCombineDetail(&earlierFirst, nullptr, 2, false);
  adapter->OnRspQryInvestorPositionCombineDetail(&earlierSecond, nullptr, 2, false);
  adapter->OnRspQryInvestorPositionCombineDetail(&today, nullptr, 2, true);
  std::vector<double> prices;
  for (const etftest::Event& e : spi.All("comb")) {
    const size_t blank = e.text.rfind(' ');
    ASSERT_NE(blank, std::string::npos) << e.text;
    prices.push_back(std::stod(e.text.substr(blank + 1)));
  }
  // Reported in the order of their keys: K1 (today's fill), then K2.
  ASSERT_EQ(prices.size(), 2u);
  EXPECT_NEAR(prices[0], 0.16, 1e-9);
  EXPECT_NEAR(prices[1], 0.20 - 0.08, 1e-9);
}

// A request for quotes before the login is ready waits for the replay.
TEST_F(EtfAdapter, QuoteRequestNoticesWaitForReadiness) {
  ListOption(*adapter, "10005001", "510050C2306M02700");
  CThostFtdcForQuoteRspField notice{};
  copy_field(notice.TradingDay, "20230601");
  copy_field(notice.InstrumentID, "10005001");
  copy_field(notice.ForQuoteSysID, "7");
  copy_field(notice.ForQuoteTime, "09:31:00");
  copy_field(notice.ExchangeID, "SSE");
  adapter->OnRtnForQuoteRsp(&notice);
  adapter->OnRtnForQuoteRsp(nullptr);
  EXPECT_EQ(spi.Count("enquiry"), 0);
  ASSERT_EQ(adapter->trade_init(13, 0), 0);
  std::vector<etftest::Event> notices = spi.All("enquiry");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "etf|SSE|O|510050M|2306|C02700|7|AP|20230601 09:31:00");
  adapter->OnRtnForQuoteRsp(&notice);  // ready: at once
  EXPECT_EQ(spi.Count("enquiry"), 2);
}

// Broker quantities are checked where they enter, as the futures gateway
// does: a negative volume (or a price that is no number) is logged and
// nothing is reported.
TEST_F(EtfAdapter, ExerciseAndQuoteReturnsWithBadFiguresAreSkipped) {
  ASSERT_EQ(adapter->trade_init(13, 0), 0);  // ready: returns are handled at once
  CThostFtdcExecOrderField exec{};
  copy_field(exec.ExecOrderRef, "1");
  copy_field(exec.InstrumentID, "10005001");
  exec.Volume = -1;
  adapter->OnRtnExecOrder(&exec);
  CThostFtdcQuoteField quote{};
  copy_field(quote.QuoteRef, "2");
  copy_field(quote.InstrumentID, "10005001");
  quote.BidVolume = 1;
  quote.AskVolume = -3;
  adapter->OnRtnQuote(&quote);
  quote.AskVolume = 1;
  quote.BidPrice = std::numeric_limits<double>::quiet_NaN();
  adapter->OnRtnQuote(&quote);
  EXPECT_EQ(spi.Count("order"), 0);
  exec.Volume = 1;  // a sound one still goes through
  adapter->OnRtnExecOrder(&exec);
  EXPECT_EQ(spi.Count("order"), 1);
}

// Bank answers without their record still reach the hub with the error;
// the balance answer carries the error in its record too.
TEST_F(EtfAdapter, BankAnswersWithoutRecordsCarryTheError) {
  CThostFtdcRspInfoField info{};
  info.ErrorID = 15;
  copy_field(info.ErrorMsg, "refused");
  adapter->OnRspFromBankToFutureByFuture(nullptr, &info, 3, true);
  adapter->OnRspFromFutureToBankByFuture(nullptr, &info, 4, true);
  std::vector<etftest::Event> transfers = spi.All("transfer");
  ASSERT_EQ(transfers.size(), 2u);
  for (const etftest::Event& e : transfers) {
    EXPECT_EQ(e.code, 15);
    EXPECT_EQ(e.text, "none");
  }
  EXPECT_EQ(spi.Count("error"), 2);  // each answer's error reported as a transfer error
  for (const etftest::Event& e : spi.All("error")) EXPECT_EQ(e.context, 15);

  adapter->OnRspQueryBankAccountMoneyByFuture(nullptr, &info, 5, true);
  CThostFtdcNotifyQueryAccountField push{};
  copy_field(push.AccountID, "20001");
  copy_field(push.BankID, "1");
  push.BankFetchAmount = 2500.5;
  adapter->OnRtnQueryBankBalanceByFuture(&push);
  adapter->OnRtnQueryBankBalanceByFuture(nullptr);
  std::vector<etftest::Event> balances = spi.All("balance");
  ASSERT_EQ(balances.size(), 2u);
  EXPECT_EQ(balances[0].code, 15);
  EXPECT_EQ(balances[0].text, "//0.000000");
  EXPECT_EQ(balances[1].code, 0);
  EXPECT_EQ(balances[1].context, 'Y');
  EXPECT_EQ(balances[1].text, "20001/1/2500.500000");
}

// The broker fills a reference field to its last byte with no terminator
// after it. A return of this session must be found by the 13 digits of its
// reference, not by them run on into the user field that follows (which made
// "0000000000007" read as 720001 and report the order a second time).
TEST_F(EtfAdapter, FullReferenceFieldsAreReadWithinTheirBytes) {
  spi.data = &loader.hub.data;
  LogIn("20230601", 3, 33);
  ASSERT_EQ(adapter->trade_init(13, 0), 0);  // ready: returns are handled at once
  ListOption(*adapter, "10005001", "510050C2306M02700");
  korvane::TOrderInsert insert{};
  copy_field(insert.Sign, "etf");
  copy_field(insert.UserNo, "20001");
  insert.OrderQty = 100;
  loader.hub.data.NewOrder(7, insert);
  constexpr char kFullRef[13] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '7'};
  // A return of this session on the listed option, its reference full.
  auto own = [&](auto& record, char (&ref)[13]) {
    copy_field(record.BrokerID, "2001");
    copy_field(record.InvestorID, "20001");
    copy_field(record.ExchangeID, "SSE");
    copy_field(record.InstrumentID, "10005001");
    std::memcpy(ref, kFullRef, sizeof ref);
    copy_field(record.UserID, "20001");
    record.FrontID = 3;
    record.SessionID = 33;
  };

  const struct {
    const char* what;
    std::function<void()> send;
    char state;  // the hub's order afterwards (0: not checked)
  } returns[] = {
      {"order",
       [&] {
         CThostFtdcOrderField order{};
         own(order, order.OrderRef);
         order.VolumeTotalOriginal = 100;
         order.OrderStatus = '3';
         order.OrderSubmitStatus = '0';
         adapter->OnRtnOrder(&order);
       },
       0},
      {"lock",
       [&] {
         CThostFtdcLockField lock{};
         own(lock, lock.LockRef);
         lock.Volume = 100;
         lock.LockStatus = 'b';
         adapter->OnRtnLock(&lock);
       },
       '6'},
  };
  for (const auto& r : returns) {
    SCOPED_TRACE(r.what);
    const size_t before = spi.All("order").size();
    r.send();
    std::vector<etftest::Event> reported = spi.All("order");
    ASSERT_EQ(reported.size(), before + 1);
    EXPECT_EQ(reported.back().code, 7);  // the hub's order 7, not a new one
    EXPECT_EQ(loader.hub.data.orders.size(), 1u);
    if (r.state != 0) {
      EXPECT_EQ(loader.hub.data.orders[7].OrderState, r.state);
    }
  }
}
