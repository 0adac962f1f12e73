// Rates: the broker's rate answers into rate entries and when an entry is
// reported, the margin of a position, the commission of a fill, and the
// today-volume book the commission reads.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "CtpHubStubs.h"
#include "CtpOrders.h"
#include "CtpRates.h"
#include "CtpTestLoader.h"
#include "CtpctTrade.h"
#include "RawTradeSpiStubs.h"
#include "korvane/PluginApi.h"
#include "korvane/VornApi.h"

namespace ctp {
namespace {

using korvane::TCalcParam;
using korvane::TMatch;
using korvane::TPosition;

TPosition option_position(const char* exchange, char callOrPut, char direct) {
  TPosition p{};
  leg_to_local(nullptr, "sim", "SHFE", callOrPut == 'C' ? "cu2309C3100" : "cu2309P3100",
               *reinterpret_cast<gateway::SingleLeg*>(&p));
  gateway::copy_field(p.Contract.ExchangeNo, exchange);
  p.Direct = direct;
  p.Hedge = 'T';
  p.OpenPrice = 50;
  p.PositionQty = 1;
  return p;
}

TEST(CtpMargins, FuturesAndOptionsByExchange) {
  TCalcParam rates{};
  rates.SpecLongMarginRate = 0.1;
  rates.SpecShortMarginRate = 0.1;
  gateway::SingleLeg future{};
  leg_to_local(nullptr, "sim", "SHFE", "cu2309", future);
  const std::string futureCode = gateway::leg_code(future);
  std::vector<std::string> asked;
  SettleLookup settle = [&](const std::string& code, double* price) {
    asked.push_back(code);
    *price = 3000;
    return true;
  };
  SettleLookup none = [](const std::string&, double*) { return false; };

  TPosition longFuture{};
  std::memcpy(&longFuture, &future, sizeof future);
  longFuture.Direct = 'B';
  longFuture.Hedge = 'T';
  longFuture.OpenPrice = 3000;
  longFuture.PositionQty = 2;
  EXPECT_DOUBLE_EQ(position_margin(longFuture, rates, 10, settle), 6000);
  longFuture.Hedge = 'B';  // the hedge block holds nothing
  EXPECT_DOUBLE_EQ(position_margin(longFuture, rates, 10, settle), 0);

  struct Case {
    const char* exchange;
    char callOrPut;
    double margin;
  } cases[] = {
      {"SHFE", 'C', 3000},   // 500 + max(1500, 3000 - 500)
      {"ZCE", 'C', 3000},    // 500 + 3000 - 0.5 x min(1000, 3000)
      {"DCE", 'C', 3000},
      {"INE", 'C', 500},     // premium alone
      {"GFEX", 'C', 500},
      {"CFFEX", 'C', 2500},  // 500 + max(3000 - 1000, 1500)
      {"CFFEX", 'P', 3500},  // in the money: 500 + max(3000, 0.5 x 3100)
      {"SHFE", 'P', 3500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exchange) + c.callOrPut);
    asked.clear();
    TPosition sold = option_position(c.exchange, c.callOrPut, 'S');
    EXPECT_DOUBLE_EQ(position_margin(sold, rates, 10, settle), c.margin);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], futureCode);  // the underlying future's own code
  }
  TPosition sold = option_position("SHFE", 'C', 'S');
  EXPECT_DOUBLE_EQ(position_margin(sold, rates, 10, none), 500);  // no underlying price: the premium
  TPosition bought = option_position("SHFE", 'C', 'B');
  EXPECT_DOUBLE_EQ(position_margin(bought, TCalcParam{}, 10, none), 0);
}

TMatch dce_fill(char direct, char offset, int qty, const char* tradeId) {
  TMatch m{};
  leg_to_local(nullptr, "sim", "DCE", "m2309", *reinterpret_cast<gateway::SingleLeg*>(&m));
  m.Direct = direct;
  m.Offset = offset;
  m.Hedge = 'T';
  m.MatchQty = qty;
  m.MatchPrice = 3000;
  gateway::copy_field(m.MatchNo, tradeId);
  return m;
}

TEST(CtpFees, CloseTodayFirstAndTheBookMovesOncePerFill) {
  TCalcParam rates{};
  rates.CloseFeeRate = 0.0001;
  rates.CloseTodayFeeRate = 0.0002;
  rates.OpenFeeRate = 0.0001;
  TodayVolumeBook book;
  TMatch open = dce_fill('B', 'O', 3, "F1");
  EXPECT_EQ(book.Take(open, 'C'), 0u);
  EXPECT_DOUBLE_EQ(fill_fee(open, rates, 10, 0, 'C'), 9);
  const std::string key = TodayVolumeBook::key_of(open);
  EXPECT_EQ(book.Units(key), 3u);
  // A close of 5 after 3 opened today: 3 at the close-today rate, 2 at the close rate.
  TMatch close = dce_fill('S', 'C', 5, "F2");
  EXPECT_EQ(TodayVolumeBook::key_of(close), key);
  std::uint32_t today = book.Take(close, 'C');
  EXPECT_EQ(today, 3u);
  EXPECT_DOUBLE_EQ(fill_fee(close, rates, 10, today, 'C'), 24);
  EXPECT_EQ(book.Units(key), 0u);
  // Priced again (a later commission answer): the count it saw, the book stays.
  EXPECT_EQ(book.Take(close, 'C'), 3u);
  EXPECT_EQ(book.Peek(close), 3u);
  EXPECT_EQ(book.Take(open, 'C'), 0u);
  EXPECT_EQ(book.Units(key), 0u);

  // SHFE in close-today mode: offset 'C' is all at the close rate whatever
  // the book holds, and the book is left alone.
  TMatch shfeOpen = dce_fill('B', 'O', 3, "S1");
  gateway::copy_field(shfeOpen.Contract.ExchangeNo, "SHFE");
  book.Take(shfeOpen, 'T');
  EXPECT_EQ(book.Units(TodayVolumeBook::key_of(shfeOpen)), 0u);
  TMatch shfeClose = shfeOpen;
  shfeClose.Direct = 'S';
  shfeClose.Offset = 'C';
  gateway::copy_field(shfeClose.MatchNo, "S2");
  EXPECT_DOUBLE_EQ(fill_fee(shfeClose, rates, 10, 3, 'T'), 9);
  shfeClose.Offset = 'T';
  EXPECT_DOUBLE_EQ(fill_fee(shfeClose, rates, 10, 0, 'T'), 18);
  // ZCE keys carry no hedge letter.
  TMatch zce = open;
  gateway::copy_field(zce.Contract.ExchangeNo, "ZCE");
  EXPECT_EQ(TodayVolumeBook::key_of(zce).back(), 'B');
}

TEST(CtpRateAnswers, EntriesFromEachAnswer) {
  RateEntry entry;
  CThostFtdcInstrumentMarginRateField margin{};
  margin.LongMarginRatioByMoney = 0.1;
  margin.ShortMarginRatioByVolume = 7;
  margin.HedgeFlag = '5';
  margin_rate_to_entry(margin, entry);
  EXPECT_FALSE(entry.specMarginSet || entry.hedgeMarginSet || entry.arbMarginSet);
  EXPECT_EQ(+entry.param.SpecLongMarginRate, 0);
  struct Case {
    char flag;
    bool RateEntry::*set;
    size_t offset;  // of the block (the record is packed)
  } cases[] = {{'1', &RateEntry::specMarginSet, offsetof(TCalcParam, SpecLongMarginRate)},
               {'2', &RateEntry::arbMarginSet, offsetof(TCalcParam, ArbLongMarginRate)},
               {'3', &RateEntry::hedgeMarginSet, offsetof(TCalcParam, HedgeLongMarginRate)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    RateEntry e;
    margin.HedgeFlag = c.flag;
    margin_rate_to_entry(margin, e);
    EXPECT_TRUE(e.*c.set);
    double block[4];
    std::memcpy(block, reinterpret_cast<const char*>(&e.param) + c.offset, sizeof block);
    EXPECT_DOUBLE_EQ(block[0], 0.1);
    EXPECT_DOUBLE_EQ(block[3], 7);  // short by volume, last of the block
  }
  commission_to_entry(1, 2, 3, 4, 5, 6, entry);
  EXPECT_TRUE(entry.feeSet);
  EXPECT_EQ(+entry.param.OpenFeeRate, 1);
  EXPECT_EQ(+entry.param.OpenFeePerLot, 2);
  EXPECT_EQ(+entry.param.CloseFeeRate, 3);
  EXPECT_EQ(+entry.param.CloseFeePerLot, 4);
  EXPECT_EQ(+entry.param.CloseTodayFeeRate, 5);
  EXPECT_EQ(+entry.param.CloseTodayFeePerLot, 6);
  EXPECT_EQ(+entry.param.ClosePrevFeeRate, 3);  // the strike ratios carry the close ratios
  EXPECT_EQ(+entry.param.ClosePrevFeePerLot, 4);
  CThostFtdcOptionInstrTradeCostField cost{};
  cost.FixedMargin = 100;
  cost.Royalty = 20;
  cost.MiniMargin = 150;
  cost.HedgeFlag = '1';
  RateEntry option;
  option_cost_to_entry(cost, option);
  EXPECT_TRUE(option.specMarginSet);
  EXPECT_DOUBLE_EQ(+option.param.SpecLongMarginPerLot, 150);
  EXPECT_DOUBLE_EQ(+option.param.SpecShortMarginPerLot, 150);
  EXPECT_EQ(+option.param.SpecLongMarginRate, 0);
  EXPECT_EQ(rate_instrument("m2309-C-3000"), "m2309");
  EXPECT_EQ(rate_instrument("cu2309C60000"), "cu2309");
  EXPECT_EQ(rate_instrument("cu2309"), "cu2309");
}

// The adapter fed rate answers directly, with a hub that holds one fill.
class RateHub : public korvane::stubs::ITradeDataStub {
 public:
  void GetMatches(korvane::IDataContainer* out, int, const char*) override {
    for (const TMatch& m : fills) out->Add(&m);
  }
  const korvane::TCommodity* GetCommodity(const void*) override { return &commodity; }
  std::vector<TMatch> fills;
  korvane::TCommodity commodity{};
};

using RateLoader = ctptest::TestLoader<RateHub>;

class RateSpi : public korvane::stubs::IRawTradeSpiStub {
 public:
  void OnCalcParam(korvane::IRawTradeApi*, const TCalcParam* p, int, char) override {
    reported.push_back(std::string(p->Contract.CommodityNo) + p->Contract.ContractNo1 + p->Contract.CallOrPutFlag1);
    complete.push_back(p->Complete);
  }
  void OnMatch(korvane::IRawTradeApi*, const TMatch* m, int, char last) override {
    fees.push_back(m->MatchFee);
    lasts.push_back(last);
  }
  std::vector<std::string> reported;
  std::vector<int> complete;
  std::vector<double> fees;
  std::vector<char> lasts;
};

TEST(CtpRateAnswers, ReportedWhenCompleteAndFillsPricedAgain) {
  RateLoader loader;
  loader.hub.data.commodity.Core.ContractSize = 5;
  loader.hub.data.commodity.Core.CoverMode = 'T';
  CThostFtdcTradeField trade{};
  std::strcpy(trade.ExchangeID, "SHFE");
  std::strcpy(trade.InstrumentID, "cu2309");
  std::strcpy(trade.InvestorID, "10001");
  std::strcpy(trade.TradeID, "1");
  std::strcpy(trade.TradeDate, "20230601");
  trade.Direction = '0';
  trade.OffsetFlag = '0';
  trade.HedgeFlag = '1';
  trade.Volume = 2;
  trade.Price = 68000;
  TMatch fill{};
  ASSERT_TRUE(match_from_trade(trade, "sim", nullptr, fill));
  loader.hub.data.fills.push_back(fill);

  CtpctTrade adapter(CtpBuild{true, "CtpV6Gateway", "none.so"});
  adapter.Init(&loader);
  RateSpi spi;
  adapter.SetSpi(&spi);
  gateway::copy_field(adapter.GetLogin()->Sign, "sim");
  gateway::copy_field(adapter.GetLogin()->UserNo, "10001");
  adapter.instrument_exchanges().Set("cu", "SHFE");

  // A future: its commission, then the speculation margin report nothing;
  // the hedge margin completes it.
  CThostFtdcInstrumentCommissionRateField fee{};
  std::strcpy(fee.InstrumentID, "cu");  // answered per product
  std::strcpy(fee.InvestorID, "10001");
  fee.OpenRatioByMoney = 0.00005;
  adapter.OnRspQryInstrumentCommissionRate(&fee, nullptr, 99, true);
  EXPECT_TRUE(spi.reported.empty());
  // The fills of the product's answer are the ones of the asked
  // instrument only; this answer named none (its request is unknown).
  EXPECT_TRUE(spi.fees.empty());
  std::strcpy(fee.InstrumentID, "cu2309");
  adapter.OnRspQryInstrumentCommissionRate(&fee, nullptr, 100, true);
  EXPECT_TRUE(spi.reported.empty());
  // Priced again: 68000 x 5 x 0.00005 x 2 units, reported 'N' then once more 'Y'.
  ASSERT_EQ(spi.fees.size(), 2u);
  EXPECT_DOUBLE_EQ(spi.fees[0], 68000 * 5 * 0.00005 * 2);
  EXPECT_EQ(spi.lasts, (std::vector<char>{'N', 'Y'}));
  CThostFtdcInstrumentMarginRateField margin{};
  std::strcpy(margin.InstrumentID, "cu2309");
  std::strcpy(margin.InvestorID, "10001");
  margin.HedgeFlag = '1';
  adapter.OnRspQryInstrumentMarginRate(&margin, nullptr, 101, true);
  EXPECT_TRUE(spi.reported.empty());
  margin.HedgeFlag = '3';
  adapter.OnRspQryInstrumentMarginRate(&margin, nullptr, 102, true);
  ASSERT_EQ(spi.reported.size(), 1u);
  EXPECT_EQ(spi.reported[0], "CU2309N");
  EXPECT_EQ(spi.complete[0], 1);
  EXPECT_TRUE(adapter.rates_ready("10001", "cu2309", 'N'));  // (which reports the entry as well)
  spi.reported.clear();

  // An option reports on its commission, and again after its margin.
  CThostFtdcOptionInstrCommRateField optionFee{};
  std::strcpy(optionFee.InstrumentID, "cu2309C60000");
  std::strcpy(optionFee.InvestorID, "10001");
  adapter.OnRspQryOptionInstrCommRate(&optionFee, nullptr, 103, true);
  ASSERT_EQ(spi.reported.size(), 1u);
  EXPECT_EQ(spi.reported[0], "CU2309C");
  CThostFtdcOptionInstrTradeCostField cost{};
  std::strcpy(cost.InstrumentID, "cu2309C60000");
  std::strcpy(cost.InvestorID, "10001");
  cost.HedgeFlag = '1';
  adapter.OnRspQryOptionInstrTradeCost(&cost, nullptr, 104, true);
  EXPECT_EQ(spi.reported.size(), 2u);

  // A rate of a product never seen is kept but never reported.
  std::strcpy(fee.InstrumentID, "zz2309");
  adapter.OnRspQryInstrumentCommissionRate(&fee, nullptr, 105, true);
  std::strcpy(margin.InstrumentID, "zz2309");
  adapter.OnRspQryInstrumentMarginRate(&margin, nullptr, 106, true);
  margin.HedgeFlag = '1';
  adapter.OnRspQryInstrumentMarginRate(&margin, nullptr, 107, true);
  EXPECT_EQ(spi.reported.size(), 2u);
}

}  // namespace
}  // namespace ctp
