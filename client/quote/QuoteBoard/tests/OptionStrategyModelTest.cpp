// The option-strategy panel's computations: profits at and before expiry,
// break-evens, graph ranges, Greeks, the range buttons' adjustments and the
// records the option chain hands over.
#include <cmath>
#include <cstring>
#include <limits>

#include "EditControls.h"
#include "StrategyFixture.h"

namespace boardtest {
namespace {

using korvane::kLegLongCall;
using korvane::kLegLongPut;
using korvane::kLegLongUnderlying;
using korvane::kLegShortCall;
using korvane::kLegShortPut;
using quoteboard::RoundTo;

TEST(StrategyRecords, FieldsLieWhereTheOptionChainWritesThem) {
  korvane::StrategyRecord record{};
  record.Message[0] = u'A';
  record.Legs[1].Kind = kLegShortPut;
  record.Legs[1].Strike = 2800;
  std::strcpy(record.Legs[1].Code, "DCE|O|M|2605P2800");
  record.Legs[1].Quantity = 3;
  record.Count = 2;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  EXPECT_EQ(bytes[0], 'A');
  EXPECT_EQ(bytes[1], 0);
  const std::size_t leg = 102 + 133;
  EXPECT_EQ(bytes[leg], 6);
  double strike = 0;
  std::memcpy(&strike, bytes + leg + 4, 8);
  EXPECT_EQ(strike, 2800);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + leg + 28)), "DCE|O|M|2605P2800");
  EXPECT_EQ(bytes[leg + 129], 3);
  EXPECT_EQ(bytes[1432], 2);

  korvane::StrikeInterestRow rows[2]{};
  std::strcpy(rows[1].Strike, "2900");
  rows[1].PutInterest = 0x0102;
  const auto* r = reinterpret_cast<const unsigned char*>(rows);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 43)), "2900");
  EXPECT_EQ(r[43 + 19], 0x02);
  EXPECT_EQ(r[43 + 20], 0x01);
  korvane::UnderlyingField field{1, 2.5};
  const auto* f = reinterpret_cast<const unsigned char*>(&field);
  double value = 0;
  std::memcpy(&value, f + 1, 8);
  EXPECT_EQ(f[0], 1);
  EXPECT_EQ(value, 2.5);
}

TEST(StrategyMath, RoundingIsHalfAwayFromZeroAndTheNormalTailsAreExact) {
  struct Case {
    double value;
    int decimals;
    double rounded;
  } cases[] = {
      {2.345, 2, 2.35}, {-2.345, 2, -2.35}, {1250, -2, 1300}, {-1250, -2, -1300}, {0.5, 0, 1},
      {-0.5, 0, -1},    {0.49, 0, 0},       {1.000004, 5, 1}, {-0.000006, 5, -0.00001},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundTo(c.value, c.decimals), c.rounded) << c.value;
  // Beyond the 64-bit range, infinite and NaN values come back as they are
  // (truncating them to an integer is undefined).
  EXPECT_DOUBLE_EQ(RoundTo(1e300, 5), 1e300);
  EXPECT_TRUE(std::isnan(RoundTo(std::nan(""), 2)));
  EXPECT_EQ(quoteboard::NormalCdf(6.5), 1);
  EXPECT_EQ(quoteboard::NormalCdf(-6.5), 0);
  EXPECT_NEAR(quoteboard::NormalCdf(0), 0.5, 1e-7);
  EXPECT_NEAR(quoteboard::NormalCdf(1.96), 0.9750021, 1e-6);
  EXPECT_NEAR(quoteboard::NormalCdf(-1.0), 0.1586553, 1e-6);
  EXPECT_NEAR(quoteboard::NormalPdf(0.1, 0.1, 0.2), 1 / (std::sqrt(2 * M_PI) * 0.2), 1e-12);
  double y = 0;
  EXPECT_FALSE(quoteboard::PlaceY(1, 5, 5, 0, 100, &y));  // no span
  EXPECT_FALSE(quoteboard::PlaceX(1, 5, 5, 0, 100, &y));
  EXPECT_FALSE(quoteboard::PlaceY(std::nan(""), 5, 0, 0, 100, &y));
  ASSERT_TRUE(quoteboard::PlaceY(2.5, 5, 0, 0, 100, &y));
  EXPECT_EQ(y, 50);
  ASSERT_TRUE(quoteboard::PlaceX(3, 0, 4, 0, 10, &y));
  EXPECT_EQ(y, 7);  // 7.5 truncated
}

TEST_F(StrategyTest, SingleLongCallGivesItsRangeBreakEvenAndLoss) {
  chain_.AddLeg(kLegLongCall, 100, 5, 2, "DCE|O|M|2605C100");
  MakePanel();
  ClickTab(2);
  const auto s = panel_->state();
  EXPECT_FALSE(s.rangeSet);  // no reference price yet
  EXPECT_TRUE(s.graphReady);
  EXPECT_DOUBLE_EQ(s.graphLow, 90);
  EXPECT_DOUBLE_EQ(s.graphHigh, 110);
  ASSERT_EQ(s.breakEvenCount, 1);
  EXPECT_DOUBLE_EQ(s.breakEvens[0], 105);
  EXPECT_DOUBLE_EQ(panel_->ExpiryProfit(95), -5 * 10 * 2);
  EXPECT_DOUBLE_EQ(panel_->ExpiryProfit(108), 3 * 10 * 2);
  // The profit axis: 10/9 of the largest profit at the strike and the ends.
  EXPECT_DOUBLE_EQ(s.profitTop, 10 * 100.0 / 9);
  EXPECT_DOUBLE_EQ(s.profitBottom, -10 * 100.0 / 9);
}

TEST_F(StrategyTest, BreakEvensOfStrategies) {
  struct LegSpec {
    int kind;
    double strike, price;
    int quantity;
  };
  struct Case {
    const char* name;
    std::vector<LegSpec> legs;
    std::vector<double> breakEvens;
  } cases[] = {
      {"butterfly ascending", {{kLegLongCall, 2800, 150, 1}, {kLegShortCall, 2900, 80, 2}, {kLegLongCall, 3000, 30, 1}},
       {2820, 2980}},
      {"butterfly descending", {{kLegLongCall, 3000, 30, 1}, {kLegShortCall, 2900, 80, 2}, {kLegLongCall, 2800, 150, 1}},
       {2820, 2980}},
      {"long straddle", {{kLegLongCall, 100, 5, 1}, {kLegLongPut, 100, 4, 1}}, {91, 109}},
      // Profit of one sign everywhere with flat outer segments.
      {"credit call spread above zero", {{kLegLongCall, 100, 1, 1}, {kLegShortCall, 110, 2, 1}}, {}},
      {"lone break-even below zero", {{kLegLongPut, 10, 20, 1}}, {}},
      {"first of two below zero", {{kLegLongCall, 10, 8, 1}, {kLegLongPut, 10, 8, 1}}, {26}},
      // A leg of quantity 0 still takes part in the search.
      {"quantity zero", {{kLegLongCall, 100, 5, 1}, {kLegShortCall, 120, 2, 0}}, {105}},
      // Three break-evens keep one at or below 0.
      {"underlying with short calls",
       {{kLegLongUnderlying, 0, 20, 1}, {kLegShortCall, 50, 5, 2}, {kLegShortCall, 120, 30, 1}},
       {-20, 120, 120}},
  };
  chain_.AddLeg(kLegLongCall, 100, 5, 1, "x");
  MakePanel();
  ClickTab(2);
  for (const Case& c : cases) {
    chain_.strategy = {};
    for (const LegSpec& l : c.legs) chain_.AddLeg(l.kind, l.strike, l.price, l.quantity, "DCE|O|M|2605C100");
    panel_->Refresh();
    const auto s = panel_->state();
    ASSERT_EQ(s.breakEvenCount, int(c.breakEvens.size())) << c.name;
    for (std::size_t i = 0; i < c.breakEvens.size(); ++i) EXPECT_NEAR(s.breakEvens[i], c.breakEvens[i], 1e-9) << c.name;
  }
}

TEST_F(StrategyTest, ProfitsUseTheUnroundedWeightAndGreeksTheTruncatedOne) {
  SetOptionTerms(3.5);
  option_ = link_.AddContract("DCE|O|M|2605C100");
  chain_.AddLeg(kLegLongCall, 100, 5, 3, "DCE|O|M|2605C100");
  chain_.fields[4] = 100;
  korvane::OptionPriceResult r{};
  r.CallPrice = 7;
  r.CallDelta = 0.5;
  r.CallGamma = 0.02;
  r.CallTheta = -0.3;
  r.CallVega = 0.1;
  ScriptPrice(r);
  ScriptImplied(0.25);
  MakePanel();
  ClickTab(2);
  EXPECT_DOUBLE_EQ(panel_->ExpiryProfit(90), 3 * -5 * 3.5);
  EXPECT_DOUBLE_EQ(panel_->TheoreticalProfit(100, true), 3 * 2 * 3.5);
  EXPECT_DOUBLE_EQ(panel_->TheoreticalProfit(100, false), 3 * 2);
  const double volatility = panel_->strategy().Legs[0].Volatility;  // packed: by value
  EXPECT_DOUBLE_EQ(volatility, 0.25);
  const quoteboard::GreeksRecord g = panel_->ComputeGreeks(100);
  EXPECT_DOUBLE_EQ(g.delta, 5);  // weight 10, not 10.5
  EXPECT_DOUBLE_EQ(g.gamma, 0.2);
  EXPECT_DOUBLE_EQ(g.theta, -3);
  EXPECT_DOUBLE_EQ(g.vega, 1);
}

TEST_F(StrategyTest, GreeksEdgeCases) {
  chain_.AddLeg(kLegShortPut, 100, 5, 1, "DCE|O|M|2605C100");
  chain_.fields[4] = 100;
  MakePanel();
  ClickTab(2);
  struct Case {
    const char* name;
    double volatility;
    korvane::OptionPriceResult result;
    quoteboard::GreeksRecord expected;
  } cases[] = {
      // A tiny volatility keeps delta only.
      {"volatility 0.00005", 0.00005, {0, 0, 0, -0.4, 0, 0.03, 0, -0.2, 0, 0.15, 0, 0}, {4, 0, 0, 0}},
      {"not a number and beyond 1e10", 0.3,
       {0, 0, 0, std::nan(""), 0, 2e10, 0, std::numeric_limits<double>::infinity(), 0, 0.123456, 0, 0},
       {0, 0, 0, -1.23456}},
      {"rounded to five decimals", 0.3, {0, 0, 0, -0.1234567, 0, 0, 0, 0, 0, 0, 0, 0}, {1.23457, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    panel_->mutableStrategy().Legs[0].Volatility = c.volatility;
    ScriptPrice(c.result);
    const quoteboard::GreeksRecord g = panel_->ComputeGreeks(100);
    EXPECT_DOUBLE_EQ(g.delta, c.expected.delta) << c.name;
    EXPECT_DOUBLE_EQ(g.gamma, c.expected.gamma) << c.name;
    EXPECT_DOUBLE_EQ(g.theta, c.expected.theta) << c.name;
    EXPECT_DOUBLE_EQ(g.vega, c.expected.vega) << c.name;
  }
  // A leg ClientLink does not hold adds nothing to the Greeks.
  std::strcpy(panel_->mutableStrategy().Legs[0].Code, "DCE|O|M|2605P999");
  EXPECT_DOUBLE_EQ(panel_->ComputeGreeks(100).delta, 0);
}

TEST_F(StrategyTest, TheoreticalValuesNearZeroCountAsZeroButExpiryValuesDoNot) {
  SetOptionTerms(1);
  option_ = link_.AddContract("DCE|O|M|2605C100");
  chain_.AddLeg(kLegLongCall, 100, 5, 1, "DCE|O|M|2605C100");
  korvane::OptionPriceResult r{};
  r.CallPrice = 5.004;
  ScriptPrice(r);
  MakePanel();
  ClickTab(2);
  EXPECT_DOUBLE_EQ(panel_->TheoreticalProfit(100, true), 0);
  EXPECT_NEAR(panel_->ExpiryProfit(105.004), 0.004, 1e-9);
}

TEST_F(StrategyTest, ValuationDaysAboveExpiryUseExpiryLessOne) {
  chain_.AddLeg(kLegLongCall, 100, 5, 1, "DCE|O|M|2605C100");
  MakePanel();
  ClickTab(2);
  link_.ClearOptionCalls();
  panel_->daysEdit()->SetText(L"12");
  panel_->TheoreticalProfit(100, true);
  ASSERT_FALSE(link_.OptionCalls().empty());
  EXPECT_EQ(link_.OptionCalls().back().days, -12);
  EXPECT_EQ(link_.OptionCalls().back().strike, "100.000000");
  EXPECT_EQ(link_.OptionCalls().back().series, kSeries);
  EXPECT_DOUBLE_EQ(link_.OptionCalls().back().rate, 0.03);
  // The series' days to expiry fall below the edit's value (ClientLink
  // updates the record in place): valued at days to expiry - 1.
  link_.SetSeriesTerms(kSeries, kUnderlying, 8);
  EXPECT_EQ(panel_->ValuationDays(), 7);
  EXPECT_EQ(panel_->DayOffset(), -7);
  panel_->TheoreticalProfit(100, true);
  EXPECT_EQ(link_.OptionCalls().back().days, -7);
}

TEST_F(StrategyTest, HasLegComparesWholeCodes) {
  chain_.AddLeg(kLegLongCall, 100, 5, 1, "DCE|O|M|2605C100");
  chain_.AddLeg(kLegShortCall, 110, 2, 1, "DCE|O|M|2605C110");
  MakePanel();
  EXPECT_FALSE(panel_->HasLeg("DCE|O|M|2605C100"));  // page 1 fetches no strategy
  ClickTab(2);
  EXPECT_TRUE(panel_->HasLeg("DCE|O|M|2605C100"));
  EXPECT_TRUE(panel_->HasLeg("DCE|O|M|2605C110"));
  EXPECT_FALSE(panel_->HasLeg("DCE|O|M|2605C1"));
  EXPECT_FALSE(panel_->HasLeg("DCE|O|M|2605C1000"));
  EXPECT_FALSE(panel_->HasLeg(nullptr));
  EXPECT_FALSE(panel_->IsEmpty());
}

TEST_F(StrategyTest, AStrategyCountBeyondTenLegsIsReadAsNone) {
  chain_.AddLeg(kLegLongCall, 100, 5, 1, "DCE|O|M|2605C100");
  chain_.strategy.Count = 4000;
  MakePanel();
  ClickTab(2);
  const int count = panel_->strategy().Count;
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(panel_->HasLeg("DCE|O|M|2605C100"));
  Pump();  // drawn without legs
}

TEST_F(StrategyTest, DistributionIsTakenOnPageTwoOnly) {
  chain_.AddLeg(kLegLongCall, 100, 5, 1, "DCE|O|M|2605C100");
  chain_.fields[0] = 100;
  MakePanel();
  for (int page : {1, 3}) {
    ClickTab(page);
    panel_->SetDistribution(0.05, 0.4);
    const auto s = panel_->state();
    EXPECT_EQ(s.mean, 0) << page;
    EXPECT_EQ(s.volatility, 0.2) << page;
  }
  ClickTab(2);
  panel_->SetDistribution(0.05, 0.4);
  const auto s = panel_->state();
  EXPECT_EQ(s.mean, 0.05);
  EXPECT_EQ(s.volatility, 0.4);
  EXPECT_TRUE(s.rangeSet);
  // Range 80-120 widened by the graph 90-110: min and max of both.
  EXPECT_DOUBLE_EQ(s.rangeLow, 80);
  EXPECT_DOUBLE_EQ(s.rangeHigh, 120);
  EXPECT_DOUBLE_EQ(s.graphLow, 80);
}

TEST_F(StrategyTest, RangeButtonsShiftAndZoomWithinPositivePrices) {
  SetOptionTerms(10, 1, 0.01);  // step 8
  chain_.AddLeg(kLegLongCall, 100, 5, 1, "DCE|O|M|2605C100");
  chain_.fields[0] = 100;
  MakePanel();
  // Before the range is set a pan changes nothing; a zoom waits.
  ClickTab(2);
  const int w = 700;
  Click(w - 80, 38);  // pan left: range set and graph ready
  auto s = panel_->state();
  EXPECT_DOUBLE_EQ(s.rangeLow, 80 - 8);
  EXPECT_DOUBLE_EQ(s.rangeHigh, 120 - 8);
  Click(w - 37, 38);  // zoom in: narrower by a step on each side
  s = panel_->state();
  EXPECT_DOUBLE_EQ(s.rangeLow, 72 + 8);
  EXPECT_DOUBLE_EQ(s.rangeHigh, 112 - 8);
  // Pans that would put the low end at 0 or below leave the range.
  for (int i = 0; i < 20; ++i) Click(w - 80, 38);
  s = panel_->state();
  EXPECT_GT(s.rangeLow, 0);
  const double low = s.rangeLow, high = s.rangeHigh;
  Click(w - 80, 38);
  s = panel_->state();
  EXPECT_DOUBLE_EQ(s.rangeLow, low);
  EXPECT_DOUBLE_EQ(s.rangeHigh, high);
  EXPECT_EQ(s.panShift, 0);
}

TEST_F(StrategyTest, AZoomBeforeTheRangeIsSetWaitsForTheNextAdjustment) {
  SetOptionTerms(10, 1, 0.01);
  chain_.AddLeg(kLegLongCall, 100, 5, 1, "DCE|O|M|2605C100");
  MakePanel();
  ClickTab(2);
  Click(700 - 80, 38);  // pan: refused without a range
  Click(700 - 12, 38);  // zoom out, kept
  auto s = panel_->state();
  EXPECT_FALSE(s.rangeSet);
  EXPECT_EQ(s.panShift, 0);
  EXPECT_DOUBLE_EQ(s.zoomStep, -8);
  chain_.fields[0] = 100;
  panel_->Refresh();
  s = panel_->state();
  EXPECT_DOUBLE_EQ(s.rangeLow, 72);
  EXPECT_DOUBLE_EQ(s.rangeHigh, 128);
  EXPECT_EQ(s.zoomStep, 0);
}

TEST_F(StrategyTest, WithoutLegsNothingIsSoughtAndTheRangeStays) {
  chain_.AddLeg(kLegLongCall, 100, 5, 1, "DCE|O|M|2605C100");
  MakePanel();
  ClickTab(2);
  const auto before = panel_->state();
  chain_.strategy = {};
  panel_->Refresh();
  const auto after = panel_->state();
  EXPECT_EQ(after.breakEvenCount, before.breakEvenCount);
  EXPECT_EQ(after.graphLow, before.graphLow);
  EXPECT_EQ(after.graphHigh, before.graphHigh);
  EXPECT_EQ(after.profitTop, before.profitTop);
  EXPECT_EQ(after.graphReady, before.graphReady);
}

TEST_F(StrategyTest, ALegWithoutAValidPriceShowsTheMessage) {
  lang_.texts[284] = L"No price";
  chain_.AddLeg(kLegLongCall, 100, 0, 1, "DCE|O|M|2605C100");
  MakePanel();
  ClickTab(2);
  EXPECT_EQ(std::u16string(panel_->strategy().Message), u"No price");
}

TEST_F(StrategyTest, GreeksCurveSamplesFiftyOnePricesReadBackInTheUnderlyingsPrecision) {
  chain_.AddLeg(kLegLongCall, 100, 5, 1, "DCE|O|M|2605C100");
  korvane::OptionPriceResult r{};
  r.CallDelta = 0.5;
  ScriptPrice(r);
  ScriptImplied(0.2);
  chain_.fields[4] = 100;
  MakePanel();
  ClickTab(3);  // draws the curve over 90-110
  const auto& curve = panel_->greeksCurve();
  EXPECT_FALSE(panel_->state().greeksDirty);
  // 51 prices; the underlying has no decimals, so many share a key.
  for (const auto& [price, g] : curve) EXPECT_EQ(price, std::round(price));
  EXPECT_TRUE(curve.count(90) && curve.count(110) && curve.count(100));
  EXPECT_EQ(panel_->GreekMax(0), 5);  // weight 10 x 0.5
  EXPECT_EQ(panel_->GreekMin(0), 0);  // every scale holds 0
}

TEST_F(StrategyTest, NoGreeksOnTheDayOfExpiry) {
  link_.SetSeriesTerms(kSeries, kUnderlying, 0);
  chain_.AddLeg(kLegLongCall, 100, 5, 1, "DCE|O|M|2605C100");
  korvane::OptionPriceResult r{};
  r.CallDelta = 0.5;
  ScriptPrice(r);
  chain_.fields[4] = 100;
  MakePanel();
  ClickTab(3);
  EXPECT_TRUE(panel_->greeksCurve().empty() || panel_->GreekMax(0) == 0);
  EXPECT_EQ(panel_->ComputeGreeks(100).delta, 0);
}

TEST(StrategyTable, GammaBelowOneTenthShowsFourDecimals) {
  EXPECT_EQ(quoteboard::GreekCellText(1, 0.05), L"0.0500");
  EXPECT_EQ(quoteboard::GreekCellText(1, -0.05), L"-0.0500");
  EXPECT_EQ(quoteboard::GreekCellText(1, 0.5), L"0.50");
  EXPECT_EQ(quoteboard::GreekCellText(0, 0.05), L"0.05");
  EXPECT_EQ(quoteboard::GreekCellText(3, 12.345), L"12.35");
}

}  // namespace
}  // namespace boardtest
