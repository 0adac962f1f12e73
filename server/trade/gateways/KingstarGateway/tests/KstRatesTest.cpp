// KstTrade's rates without a kit: the broker's answers fed to the adapter,
// the entries it reports, the fees of fills and the margins of positions
// priced from them, and a carried detail's settlement price for a sold
// option's underlying.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KstSessionFixture.h"

namespace {

using gateway::copy_field;
using gateway::field_text;
namespace ksr = KingstarAPI;

class KstRates : public ::testing::Test {
 protected:
  void SetUp() override {
    loader_.hub.data.AddCommodity("DCE", "M", 10, 'C');
    loader_.hub.data.AddCommodity("SHFE", "CU", 10, 'T');
    trade_ = std::make_unique<kingstar::KstTrade>();
    trade_->Init(&loader_);
    trade_->SetSpi(&spi_);
    copy_field(trade_->GetLogin()->Sign, "kst");
    copy_field(trade_->GetLogin()->UserNo, "10001");
  }
  void TearDown() override { trade_.reset(); }

  // A carried detail: names the commodity's exchange and the month's last settlement price.
  void Carried(const char* exchange, const char* instrument, double lastSettle) {
    ksr::CThostFtdcInvestorPositionDetailField d{};
    copy_field(d.InvestorID, "10001");
    copy_field(d.ExchangeID, exchange);
    copy_field(d.InstrumentID, instrument);
    copy_field(d.OpenDate, "20230530");
    copy_field(d.TradeID, "77");
    d.Direction = '0';
    d.HedgeFlag = '1';
    d.Volume = 1;
    d.OpenPrice = lastSettle;
    d.LastSettlementPrice = lastSettle;
    korvane::TPosition p{};
    trade_->ConvertPositionDetail(d, p);
  }
  void Commission(const char* instrument, double openMoney, double openLot, double closeMoney, double closeLot,
                  double todayMoney, double todayLot) {
    ksr::CThostFtdcInstrumentCommissionRateField r{};
    copy_field(r.InvestorID, "10001");
    copy_field(r.InstrumentID, instrument);
    r.OpenRatioByMoney = openMoney;
    r.OpenRatioByVolume = openLot;
    r.CloseRatioByMoney = closeMoney;
    r.CloseRatioByVolume = closeLot;
    r.CloseTodayRatioByMoney = todayMoney;
    r.CloseTodayRatioByVolume = todayLot;
    trade_->OnRspQryInstrumentCommissionRate(&r, nullptr, 0, true);
  }
  void Margin(const char* instrument, char hedge, double byMoney, double byLot) {
    ksr::CThostFtdcInstrumentMarginRateField r{};
    copy_field(r.InvestorID, "10001");
    copy_field(r.InstrumentID, instrument);
    r.HedgeFlag = hedge;
    r.LongMarginRatioByMoney = r.ShortMarginRatioByMoney = byMoney;
    r.LongMarginRatioByVolume = r.ShortMarginRatioByVolume = byLot;
    trade_->OnRspQryInstrumentMarginRate(&r, nullptr, 0, true);
  }
  korvane::TMatch Fill(const char* exchange, const char* commodity, const char* month, const char* number,
                       char direct, char offset, double price, int qty) {
    korvane::TMatch m{};
    copy_field(m.Sign, "kst");
    copy_field(m.Contract.ExchangeNo, exchange);
    m.Contract.CommodityType = 'F';
    copy_field(m.Contract.CommodityNo, commodity);
    copy_field(m.Contract.ContractNo1, month);
    m.Contract.CallOrPutFlag1 = 'N';
    copy_field(m.UserNo, "10001");
    copy_field(m.MatchNo, number);
    m.Direct = direct;
    m.Offset = offset;
    m.Hedge = 'T';
    m.MatchPrice = price;
    m.MatchQty = qty;
    return m;
  }
  korvane::TPosition Held(char type, const char* month, const char* strike, char callPut, char direct, double price,
                          int qty) {
    korvane::TPosition p{};
    copy_field(p.Sign, "kst");
    copy_field(p.Contract.ExchangeNo, "DCE");
    p.Contract.CommodityType = type;
    copy_field(p.Contract.CommodityNo, "M");
    copy_field(p.Contract.ContractNo1, month);
    copy_field(p.Contract.StrikePrice1, strike);
    p.Contract.CallOrPutFlag1 = callPut;
    copy_field(p.UserNo, "10001");
    p.Direct = direct;
    p.Hedge = 'T';
    p.OpenPrice = price;
    p.PositionQty = qty;
    return p;
  }

  Loader loader_;
  RecordingSpi spi_;
  std::unique_ptr<kingstar::KstTrade> trade_;
};

TEST_F(KstRates, EntriesReachTheHubOnceCompleteAndOnAKnownExchange) {
  // The commodity's exchange is not known yet: complete, yet not reported.
  Commission("m2309", 0, 1.5, 0, 1.5, 0, 1.5);
  Margin("m2309", '1', 0.1, 0);
  Margin("m2309", '3', 0.08, 0);
  EXPECT_EQ(spi_.Count("calcparam"), 0);
  Carried("DCE", "m2309", 3000);
  // The next answer of the month names it; fee, speculation and hedging parts make it complete.
  Margin("m2309", '2', 0.05, 0);
  ASSERT_EQ(spi_.Count("calcparam"), 1);
  korvane::TCalcParam p{};
  ASSERT_TRUE(spi_.Param("M2309", &p));
  EXPECT_EQ(field_text(p.Contract.ExchangeNo), "DCE");
  EXPECT_EQ(field_text(p.CurrencyNo), "CNY");
  EXPECT_DOUBLE_EQ(p.SpecShortMarginRate, 0.1);
  EXPECT_DOUBLE_EQ(p.HedgeLongMarginRate, 0.08);
  EXPECT_DOUBLE_EQ(p.ArbLongMarginRate, 0.05);
  EXPECT_DOUBLE_EQ(p.CloseFeePerLot, 1.5);
  // An option month needs all three parts too; margins alone report nothing.
  Margin("m2311-C-3100", '1', 0.1, 0);
  Margin("m2311-C-3100", '3', 0.1, 0);
  EXPECT_EQ(spi_.Count("calcparam"), 1);
  Commission("m2311-C-3100", 0, 1, 0, 1, 0, 1);
  EXPECT_EQ(spi_.Count("calcparam"), 2);
  // A hedge with no group changes nothing and reports the entry as it stands.
  Margin("m2309", '9', 7, 7);
  ASSERT_TRUE(spi_.Param("M2309", &p));
  EXPECT_DOUBLE_EQ(p.SpecShortMarginRate, 0.1);
}

TEST_F(KstRates, FeesOfOpensClosesAndClosesToday) {
  Carried("DCE", "m2309", 3000);
  Carried("SHFE", "cu2309", 68000);
  Commission("m2309", 0.0001, 1.5, 0.0002, 2, 0.0003, 3);
  Commission("cu2309", 0.0001, 1.5, 0.0002, 2, 0.0003, 3);
  struct Case {
    const char* name;
    korvane::TMatch fill;
    double fee;
  };
  const Case cases[] = {
      // (3000 × 0.0001 × 10 + 1.5) × 2
      {"open of 2", Fill("DCE", "M", "2309", "1", 'B', 'O', 3000, 2), 9},
      {"open of 1 more", Fill("DCE", "M", "2309", "2", 'B', 'O', 3000, 1), 4.5},
      // 3 opened today: 3 at the close-today rates, 2 at the close rates.
      {"close of 5", Fill("DCE", "M", "2309", "3", 'S', 'C', 3000, 5), (9 + 3) * 3 + (6 + 2) * 2},
      // None left from today.
      {"close of 1", Fill("DCE", "M", "2309", "4", 'S', 'C', 3000, 1), 6 + 2},
      // The fill's own offset tells close-today from close.
      {"open cu", Fill("SHFE", "CU", "2309", "5", 'B', 'O', 68000, 1), 68 + 1.5},
      {"close-today cu", Fill("SHFE", "CU", "2309", "6", 'S', 'T', 68000, 2), (204 + 3) * 2},
      {"close cu", Fill("SHFE", "CU", "2309", "7", 'S', 'C', 68000, 1), 136 + 2},
      // No rates for the month, no commodity: 0.
      {"no rates", Fill("DCE", "M", "2401", "8", 'B', 'O', 3000, 1), 0},
      {"no commodity", Fill("ZCE", "SR", "401", "9", 'B', 'O', 6000, 1), 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(trade_->get_fee(c.fill), c.fee, 1e-9) << c.name;
  // A fill priced again (delivered twice) sees the same units opened today.
  EXPECT_NEAR(trade_->get_fee(cases[2].fill), (9 + 3) * 3 + (6 + 2) * 2, 1e-9);
}

TEST_F(KstRates, MarginsOfFuturesAndOptions) {
  Carried("DCE", "m2309", 3000);  // the underlying's last settlement price
  Margin("m2309", '1', 0.1, 0);
  Margin("m2309", '3', 0.05, 2);
  Margin("m2311", '1', 0.1, 0);  // no detail of m2311: its price is unknown
  korvane::TPosition hedged = Held('F', "2309", "", 'N', 'B', 3000, 2);
  hedged.Hedge = 'B';
  struct Case {
    const char* name;
    korvane::TPosition position;
    double margin;
  };
  const Case cases[] = {
      {"future", Held('F', "2309", "", 'N', 'S', 3000, 2), 3000 * 10 * 0.1 * 2},
      {"hedged future", hedged, (3000 * 10 * 0.05 + 2) * 2},
      // premium 500, U 3000, out of the money 1000: 500 + 3000 − 500.
      {"sold call", Held('O', "2309", "3100", 'C', 'S', 50, 1), 3000},
      // In the money: 500 + 3000 − 0.
      {"sold put", Held('O', "2309", "3100", 'P', 'S', 50, 1), 3500},
      {"bought call", Held('O', "2309", "3100", 'C', 'B', 50, 1), 0},
      {"sold call without the underlying's price", Held('O', "2311", "3100", 'C', 'S', 50, 1), 0},
      {"no rates", Held('F', "2401", "", 'N', 'S', 3000, 1), 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(trade_->get_desposit(c.position), c.margin, 1e-9) << c.name;
}

TEST_F(KstRates, ExchangeStatesAndRegisteredBankAccounts) {
  const std::pair<char, char> states[] = {{'0', 'R'}, {'1', '4'}, {'2', '3'}, {'3', '1'},
                                          {'4', '6'}, {'5', '2'}, {'6', '5'}, {'9', 0}};
  for (const auto& [kit, hub] : states) {
    ksr::CThostFtdcInstrumentStatusField status{};
    copy_field(status.ExchangeID, "CZCE");
    copy_field(status.InstrumentID, "SR");
    status.InstrumentStatus = kit;
    trade_->OnRtnInstrumentStatus(&status);
    std::vector<Event> got = spi_.All("exchangestate");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().code, hub) << kit;  // an unknown state is left unset
    EXPECT_EQ(got.back().text.substr(0, 7), "ZCE|SR|");
    EXPECT_EQ(got.back().text.size(), 7u + 19u);  // "%Y-%m-%d %H:%M:%S"
  }
  // A registered account names its bank when the broker listed it, else shows its id.
  ksr::CThostFtdcContractBankField bank{};
  copy_field(bank.BankID, "1");
  copy_field(bank.BankName, "Simulated Bank");
  trade_->OnRspQryContractBank(&bank, nullptr, 0, true);
  ksr::CThostFtdcAccountregisterField account{};
  copy_field(account.AccountID, "10001");
  copy_field(account.BankAccount, "6222000000000000");
  copy_field(account.CurrencyID, "RMB");
  for (const char* id : {"1", "7"}) {
    copy_field(account.BankID, id);
    trade_->OnRspQryAccountregister(&account, nullptr, 0, true);
  }
  std::vector<Event> accounts = spi_.All("bankaccount");
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[0].text, "Simulated Bank|1|CNY");
  EXPECT_EQ(accounts[0].context, 'Y');
  EXPECT_EQ(accounts[1].text, "7|7|CNY");
}

// A combination's price sum: each leg's open price from its carried
// combination-derived detail, added for the first leg and taken off for
// the second, times the leg multiple; a leg whose detail never came adds
// nothing. An older query's answer sets the figures back to zero.
TEST_F(KstRates, ACombinationsPriceSumComesFromItsLegsOpenPrices) {
  struct Leg {
    const char* instrument;
    const char* trade;
    char direction;
    double open;
  };
  const Leg legs[] = {{"a2305", "C1-0", '0', 5200}, {"a2309", "C1-1", '1', 5100}};
  for (const Leg& leg : legs) {
    ksr::CThostFtdcInvestorPositionDetailField d{};
    copy_field(d.InvestorID, "10001");
    copy_field(d.ExchangeID, "DCE");
    copy_field(d.InstrumentID, leg.instrument);
    copy_field(d.OpenDate, "20230530");
    copy_field(d.TradingDay, "20230601");
    copy_field(d.TradeID, leg.trade);
    d.Direction = leg.direction;
    d.HedgeFlag = '1';
    d.TradeType = '4';  // derived from a combination
    d.Volume = 2;
    d.OpenPrice = leg.open;
    d.LastSettlementPrice = leg.open;
    trade_->OnRspQryInvestorPositionDetail(&d, nullptr, 0, false);
  }
  auto answer = [&](int requestId, bool withSecondDetail) {
    for (int i = 0; i < 2; ++i) {
      ksr::CThostFtdcInvestorPositionCombineDetailField r{};
      copy_field(r.TradingDay, "20230601");
      copy_field(r.OpenDate, "20230530");
      copy_field(r.ExchangeID, "DCE");
      copy_field(r.InvestorID, "10001");
      copy_field(r.ComTradeID, "C1");
      copy_field(r.TradeID, i == 1 && !withSecondDetail ? "C9-1" : legs[i].trade);
      copy_field(r.InstrumentID, legs[i].instrument);
      copy_field(r.CombInstrumentID, "SP a2305&a2309");
      r.HedgeFlag = '1';
      r.Direction = legs[i].direction;
      r.TotalAmt = 2;
      r.LegID = i + 1;
      r.LegMultiple = 1;
      r.Margin = i == 0 ? 1000 : 0;
      trade_->OnRspQryInvestorPositionCombineDetail(&r, nullptr, requestId, i == 1);
    }
  };
  answer(0, true);  // the current query (no query sent yet: id 0)
  ASSERT_EQ(spi_.combos.size(), 1u);
  EXPECT_DOUBLE_EQ(spi_.combos[0].CombPrice, 5200 - 5100);
  EXPECT_EQ(spi_.combos[0].CombQty, 2);
  EXPECT_DOUBLE_EQ(spi_.combos[0].CombAmount, 1000);
  EXPECT_EQ(spi_.combos[0].Direct, 'B');
  // An older query's answer: the cached figures go back to zero, nothing reported.
  trade_->OnRspQryInvestorPositionCombineDetail(nullptr, nullptr, 7, true);
  EXPECT_EQ(spi_.combos.size(), 1u);
  // The second leg's detail unknown: only the first leg's price counts.
  answer(0, false);
  ASSERT_EQ(spi_.combos.size(), 2u);
  EXPECT_DOUBLE_EQ(spi_.combos[1].CombPrice, 5200);
}

TEST(KstMoney, AccountRecordIntoTheHubsFunds) {
  ksr::CThostFtdcTradingAccountField a{};
  copy_field(a.AccountID, "10001");
  copy_field(a.CurrencyID, "RMB");
  a.PreBalance = 1000;
  a.PreMargin = 300;
  a.Deposit = 50;
  a.Withdraw = 20;
  a.CurrMargin = 200;
  a.PositionProfit = -40;
  a.Balance = 990;
  a.Available = 700;
  a.WithdrawQuota = 650;
  a.FundMortgageIn = 5;
  a.FundMortgageAvailable = 8;
  a.SpecProductCloseProfit = 9;
  korvane::TMoney m{};
  kingstar::ConvertMoney(a, m);
  EXPECT_EQ(field_text(m.UserNo), "10001");
  EXPECT_EQ(field_text(m.CurrencyGroupNo), "KST");
  EXPECT_EQ(field_text(m.CurrencyNo), "CNY");
  EXPECT_EQ(std::string(m.MoneyFlags, 2), "12");
  EXPECT_DOUBLE_EQ(m.PreAvailable, 700);
  EXPECT_DOUBLE_EQ(m.PreBalance, 1000);
  EXPECT_DOUBLE_EQ(m.PrevEquity, 1000);
  EXPECT_DOUBLE_EQ(m.Deposit2, 200);
  EXPECT_DOUBLE_EQ(m.StaticEquity, 1030);
  EXPECT_DOUBLE_EQ(m.NetCashInOut, 30);
  EXPECT_DOUBLE_EQ(m.CanCashOut, 650);
  EXPECT_DOUBLE_EQ(m.MortgageValues[2], 5);
  EXPECT_DOUBLE_EQ(m.MortgageValues[4], 8);
  EXPECT_DOUBLE_EQ(m.SpecProductValues[5], 9);
  EXPECT_EQ(std::string(field_text(m.UpdateTime)).size(), 8u);
  // An undefined huge pledge figure leaves the field as it was.
  a.FundMortgageAvailable = 1.8e308;
  m.MortgageValues[4] = -1;
  kingstar::ConvertMoney(a, m);
  EXPECT_DOUBLE_EQ(m.MortgageValues[4], -1);
}

}  // namespace
