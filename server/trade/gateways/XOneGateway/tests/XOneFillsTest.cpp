// XOneGateway's fills, holdings and funds on a stub hub: the fill record,
// the order a fill moves (once per fill number, spread legs), the position
// book with X-One's keys (today's and earlier holdings on SHFE, closes over
// several holdings with their close records and profits), the position
// details loaded, and the funds record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CtpTestEvents.h"
#include "CtpTestLoader.h"
#include "XOneDepthRecord.h"
#include "GatewayText.h"
#include "RawTradeSpiStubs.h"
#include "XOneTrade.h"
#include "xone/Fills.h"
#include "xone/Keys.h"

using gateway::copy_field;
using gateway::field_text;
using korvane::IRawTradeApi;

namespace {

struct Spi : korvane::stubs::IRawTradeSpiStub {
  void OnOrder(IRawTradeApi*, const korvane::TOrder* order, int, char) override { orders.push_back(*order); }
  void OnMatch(IRawTradeApi*, const korvane::TMatch* match, int, char) override {
    matches.push_back(*match);
    // The hub keeps the fill by its number.
    if (data != nullptr) data->matches[match->MatchNo] = *match;
  }
  void OnPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override { positions.push_back(*p); }
  void OnHisPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override { history.push_back(*p); }
  void OnCloseDetail(IRawTradeApi*, const korvane::TCloseDetail* c, int, char) override { closes.push_back(*c); }
  void OnPositionNotice(IRawTradeApi*, const korvane::TPositionPrice*, int, char) override { ++notices; }
  void OnMoney(IRawTradeApi*, const korvane::TMoney* m, int, char) override { money.push_back(*m); }
  void OnCurrency(IRawTradeApi*, const korvane::TUserCurrency* c, int, char) override { currencies.push_back(*c); }
  ctptest::HubOrderData* data = nullptr;
  std::vector<korvane::TOrder> orders;
  std::vector<korvane::TMatch> matches;
  std::vector<korvane::TPosition> positions, history;
  std::vector<korvane::TCloseDetail> closes;
  std::vector<korvane::TMoney> money;
  std::vector<korvane::TUserCurrency> currencies;
  int notices = 0;
};

class BookTrade : public xonetest::DepthRecord<xone::XOneTrade> {
 public:
  ~BookTrade() override { Shutdown(); }
};

XOneTradePlatform::CThostFtdcTradeField Trade(const char* id, const char* exchange, const char* instrument,
                                              char direction, char offset, double price, int volume,
                                              const char* localId = "1") {
  XOneTradePlatform::CThostFtdcTradeField t{};
  copy_field(t.InvestorID, "10001");
  copy_field(t.ExchangeID, exchange);
  copy_field(t.InstrumentID, instrument);
  copy_field(t.TradeID, id);
  t.Direction = direction;
  t.OffsetFlag = offset;
  t.HedgeFlag = '1';
  t.Price = price;
  t.Volume = volume;
  copy_field(t.TradeDate, "20230601");
  copy_field(t.TradeTime, "09:30:00");
  copy_field(t.TradingDay, "20230601");
  copy_field(t.TraderID, "T1");
  copy_field(t.OrderLocalID, localId);
  copy_field(t.ParticipantID, "0001");
  return t;
}

XOneTradePlatform::CThostFtdcInvestorPositionDetailField Detail(const char* id, const char* exchange,
                                                                const char* instrument, char direction,
                                                                double open, int volume, const char* openDate) {
  XOneTradePlatform::CThostFtdcInvestorPositionDetailField d{};
  copy_field(d.InvestorID, "10001");
  copy_field(d.ExchangeID, exchange);
  copy_field(d.InstrumentID, instrument);
  copy_field(d.TradeID, id);
  d.Direction = direction;
  d.HedgeFlag = '1';
  copy_field(d.OpenDate, openDate);
  copy_field(d.TradingDay, "20230601");
  d.Volume = volume;
  d.OpenPrice = open;
  d.LastSettlementPrice = 66000;
  d.Margin = 5000;
  return d;
}

class XOneBook : public ::testing::Test {
 protected:
  void SetUp() override {
    trade_ = std::make_unique<BookTrade>();
    spi_.data = &loader_.hub.data;
    trade_->Init(&loader_);
    trade_->SetSpi(&spi_);
  }
  void TearDown() override { trade_.reset(); }
  ctptest::TestLoader<ctptest::HubOrderData> loader_;
  Spi spi_;
  std::unique_ptr<BookTrade> trade_;
};

TEST(XOneFillRecord, NumbersDatesAndSides) {
  korvane::TMatch m{};
  xone::fill_to_local(m, Trade("       12", "SHFE", "cu2309", '1', '3', 68000, 2, "      7"), "xone", nullptr);
  EXPECT_EQ(field_text(m.MatchNo), "20230601      12SSH");
  EXPECT_EQ(field_text(m.OrderNo), "000000000007T1o");
  EXPECT_EQ(field_text(m.SystemNo), "       12");
  EXPECT_EQ(field_text(m.MatchDateTime), "2023-06-01 09:30:00");
  EXPECT_EQ(field_text(m.MatchDateTime2), "2023-06-01 09:30:00");
  EXPECT_EQ(m.Direct, 'S');
  EXPECT_EQ(m.Offset, 'T');
  EXPECT_EQ(m.Hedge, 'T');
  EXPECT_EQ(m.MatchQty, 2);
  EXPECT_EQ(m.MatchWay, 'E');
  EXPECT_EQ(field_text(m.CurrencyNo), "CNY");
  // A trade id of 16 characters stands alone.
  xone::fill_to_local(m, Trade("1234567890123456", "CZCE", "SR401", '0', '0', 6000, 1), "xone", nullptr);
  EXPECT_EQ(field_text(m.MatchNo), "1234567890123456BZC");
  EXPECT_EQ(field_text(m.Contract.ExchangeNo), "ZCE");
}

TEST(XOneFunds, RecordCurrencyAndRiskRate) {
  XOneTradePlatform::CThostFtdcTradingAccountField a{};
  copy_field(a.AccountID, "10001");
  copy_field(a.CurrencyID, "CNY");
  a.PreBalance = 1000;
  a.PreDeposit = 900;
  a.Balance = 2000;
  a.PositionProfit = 100;
  a.CurrMargin = 300;
  a.FrozenMargin = 50;
  a.FrozenCommission = 50;
  a.Deposit = 500;
  a.Withdraw = 200;
  korvane::TMoney m{};
  xone::funds_to_local(m, a, "xone", "10:00:00");
  EXPECT_EQ(m.PreBalance, 1000);
  EXPECT_EQ(m.StaticEquity, 1900);
  EXPECT_EQ(m.NetCashInOut, 300);
  EXPECT_DOUBLE_EQ(m.RiskRate, 0.2);
  EXPECT_EQ(field_text(m.CurrencyGroupNo), "");
  copy_field(a.CurrencyID, "USD");
  a.Balance = 0;
  xone::funds_to_local(m, a, "xone", "10:00:00");
  EXPECT_EQ(m.PreBalance, 900);  // dollars start from the previous deposit
  EXPECT_EQ(m.RiskRate, 1.0);
  const korvane::TUserCurrency c = xone::currency_of(m, "USD");
  EXPECT_EQ(field_text(c.UserNo), "USD");
  EXPECT_EQ(c.IsBase, 'N');
  EXPECT_EQ(c.ExchangeRate, 1.0);
}

TEST_F(XOneBook, OnShfeACloseTodayReachesOnlyTodaysHoldingsAPlainCloseOnlyEarlierOnes) {
  trade_->load_position(Detail("100", "SHFE", "cu2309", '0', 67000, 2, "20230530"));
  ASSERT_EQ(spi_.history.size(), 1u);
  const std::string loadedNo(field_text(spi_.history[0].MatchNo));
  EXPECT_EQ(loadedNo, "20230530     100BSH");
  trade_->process_fill(Trade("1", "SHFE", "cu2309", '0', '0', 68000, 1));
  ASSERT_EQ(trade_->BookSize(), 2u);
  trade_->process_fill(Trade("2", "SHFE", "cu2309", '1', '3', 68100, 1));
  ASSERT_EQ(spi_.closes.size(), 1u);
  EXPECT_EQ(field_text(spi_.closes[0].Text88), "20230601       1BSH") << "close today took today's holding";
  EXPECT_EQ(trade_->BookSize(), 1u);
  trade_->process_fill(Trade("3", "SHFE", "cu2309", '1', '1', 68200, 1));
  ASSERT_EQ(spi_.closes.size(), 2u);
  EXPECT_EQ(field_text(spi_.closes[1].Text88), loadedNo);
  // A second close today finds no holding of today: nothing moves.
  trade_->process_fill(Trade("4", "SHFE", "cu2309", '1', '3', 68200, 1));
  EXPECT_EQ(spi_.closes.size(), 2u);
}

// An opening fill of a contract without a price asks its depth, so that
// later fills have one; a contract with a price asks nothing.
TEST_F(XOneBook, AnOpeningFillWithoutAPriceAsksTheDepth) {
  trade_->load_position(Detail("100", "SHFE", "cu2309", '0', 67000, 2, "20230530"));  // gives cu2309 a price
  trade_->process_fill(Trade("1", "SHFE", "cu2309", '0', '0', 68000, 1));
  trade_->process_fill(Trade("2", "DCE", "m2309", '0', '0', 3500, 1));
  std::vector<std::string> depths;
  ASSERT_TRUE(trade_->WaitDepths(1, &depths));
  EXPECT_EQ(depths, (std::vector<std::string>{"DCE m2309"}));
}

TEST_F(XOneBook, ACloseOverTwoHoldingsGivesTwoRecordsAndTheirSums) {
  trade_->load_position(Detail("100", "DCE", "m2309", '0', 3000, 2, "20230529"));
  trade_->load_position(Detail("101", "DCE", "m2309", '0', 3100, 1, "20230530"));
  ASSERT_EQ(spi_.history.size(), 2u);
  const size_t reported = spi_.positions.size();
  trade_->process_fill(Trade("9", "DCE", "m2309", '1', '1', 3200, 3));
  ASSERT_EQ(spi_.closes.size(), 2u);
  EXPECT_EQ(spi_.positions.size() - reported, 2u);
  EXPECT_EQ(spi_.closes[0].Value169, 2);
  EXPECT_EQ(spi_.closes[1].Value169, 1);
  // By trade against the open prices; by date against the settlement (66000
  // in the details, passed in from the last price map) for holdings of earlier days.
  EXPECT_EQ(spi_.closes[0].Values200[3], (3200 - 3000) * 2);
  EXPECT_EQ(spi_.closes[1].Values200[3], (3200 - 3100) * 1);
  EXPECT_EQ(spi_.closes[0].Values200[1], (3200 - 66000) * 2);
  EXPECT_EQ(field_text(spi_.closes[0].Text67).size(), 20u);
  ASSERT_GE(spi_.matches.size(), 2u);  // a close is reported again with its profits
  EXPECT_EQ(spi_.matches.back().MatchValue3, 500);
  EXPECT_EQ(spi_.matches.back().MatchValue2, (3200 - 66000) * 3);
  EXPECT_EQ(trade_->BookSize(), 0u);
  EXPECT_EQ(spi_.positions.back().PositionQty, 0);
}

TEST_F(XOneBook, DetailsOfTodayAreNotLoadedEarlierOnesCarryTheirFields) {
  trade_->load_position(Detail("100", "SHFE", "cu2309", '1', 67000, 2, "20230601"));
  EXPECT_EQ(spi_.history.size(), 0u);
  auto d = Detail("101", "SHFE", "cu2309", '1', 67000, 2, "20230530");
  d.CloseVolume = 1;
  d.SettlementPrice = 67500;
  trade_->load_position(d);
  ASSERT_EQ(spi_.history.size(), 1u);
  const korvane::TPosition& p = spi_.history[0];
  EXPECT_EQ(p.PositionQty, 3);
  EXPECT_EQ(p.PrePositionQty, 3);
  EXPECT_EQ(p.Deposit, 5000);
  EXPECT_EQ(p.Direct, 'S');
  EXPECT_EQ(field_text(p.PositionNo), "1000100000001");
  EXPECT_EQ(p.FloatProfit, (67500 - 66000) * 3 * -1.0);
  EXPECT_EQ(p.FloatProfitTrade, (67500 - 67000) * 3 * -1.0);
}

TEST_F(XOneBook, ARepeatedFillMovesItsOrderAndTheBookOnce) {
  korvane::TOrderInsert in{};
  copy_field(in.Contract.ExchangeNo, "SHFE");
  in.Contract.CommodityType = 'F';
  in.OrderQty = 3;
  in.Direct = 'B';
  loader_.hub.data.NewOrder(5, in);
  copy_field(loader_.hub.data.orders[5].OrderNo, xone::OrderSystemKey("1", "T1", 'o'));
  loader_.hub.data.orders[5].OrderState = '5';
  const auto fill = Trade("1", "SHFE", "cu2309", '0', '0', 68000, 2);
  trade_->process_fill(fill);
  trade_->process_fill(fill);
  ASSERT_EQ(spi_.orders.size(), 1u);
  EXPECT_EQ(spi_.orders[0].MatchQty, 2);
  EXPECT_EQ(spi_.orders[0].MatchPrice, 68000);
  EXPECT_EQ(spi_.orders[0].WorkingQty, 3);  // before the fill
  EXPECT_EQ(trade_->BookSize(), 1u);
  EXPECT_EQ(spi_.positions.size(), 1u);
  EXPECT_EQ(spi_.matches.size(), 2u);  // the hub hears of it each time
}

TEST_F(XOneBook, SpreadAveragesStraddleSumCalendarDifference) {
  struct Case {
    char type;
    double average;
  } cases[] = {{'d', 10 + 4}, {'c', 10 - 4}};
  std::uint32_t id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.type));
    const std::string local = std::to_string(id);
    korvane::TOrderInsert in{};
    copy_field(in.Contract.ExchangeNo, "SHFE");
    in.Contract.CommodityType = c.type;
    copy_field(in.Contract.CommodityNo, "CU");
    copy_field(in.Contract.ContractNo1, "2309");
    copy_field(in.Contract.ContractNo2, "2310");
    in.Contract.CallOrPutFlag1 = 'N';
    in.Direct = 'B';
    in.OrderQty = 1;
    loader_.hub.data.NewOrder(id, in);
    copy_field(loader_.hub.data.orders[id].OrderNo, xone::OrderSystemKey(local, "T1", 'o'));
    // The straddle's first leg by contract, the calendar's by direction.
    trade_->process_fill(Trade((local + "1").c_str(), "SHFE", "cu2309", '0', '0', 10, 1, local.c_str()));
    trade_->process_fill(Trade((local + "2").c_str(), "SHFE", "cu2310", c.type == 'd' ? '0' : '1', '0', 4, 1,
                               local.c_str()));
    ASSERT_FALSE(spi_.orders.empty());
    EXPECT_EQ(spi_.orders.back().MatchPrice, c.average);
    EXPECT_EQ(spi_.orders.back().MatchQty, 1);
    ++id;
  }
}

}  // namespace

namespace {

// After a new login request the day's fills come again: each takes over the
// entry of its earlier delivery (the fee the new one brings), one entry per
// delivery; a fill of another quantity is another fill.
TEST_F(XOneBook, TheFillHistoryRecognisesRedeliveries) {
  korvane::TMatch first{};
  xone::fill_to_local(first, Trade("77", "SHFE", "cu2309", '0', '0', 68000, 2), "xone", nullptr);
  first.MatchNumber = 5;
  EXPECT_EQ(gateway::fill_memory_key(first), "77^SHFE^B^2");
  korvane::TMatch twice = first;
  trade_->AddFillMap(first);
  trade_->AddFillMap(twice);  // delivered twice in one login: two entries
  EXPECT_EQ(trade_->FillMapSize(), 2u);
  trade_->reset_fill_marks();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    korvane::TMatch again = first;
    again.MatchNumber = 9;
    again.MatchFee = 3.5;
    trade_->AddFillMap(again);
    // Two free entries were there: the first two deliveries take them over.
    EXPECT_EQ(again.MatchNumber, round < 2 ? 5 : 9);
    EXPECT_EQ(again.MatchFee, 3.5);
    EXPECT_EQ(trade_->FillMapSize(), round < 2 ? 2u : 3u);
  }
  korvane::TMatch other = first;
  other.MatchQty = 1;
  trade_->AddFillMap(other);
  EXPECT_EQ(trade_->FillMapSize(), 4u);
}

}  // namespace
