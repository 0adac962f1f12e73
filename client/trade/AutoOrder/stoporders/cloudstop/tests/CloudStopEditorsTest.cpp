// The cloud stop-loss window's editors: tick steps of the wheel, the
// quantity's range, the focus fill, the trailing distance's provisional
// stop price, fraction prices and the loss or profit estimate.
#include "CloudStopFixture.h"
#include "WideFormat.h"

namespace autoorder_cloudstop_test {
namespace {

using autoorder::CloudStopLossWin;

class AutoOrderCloudStopEditors : public CloudStopFixture {
 protected:
  // A long iron-ore position of 2 lots, last 100, average as given.
  CloudStopLossWin* Loaded(int mode, char direct = 'B', double average = 0, bool lastValid = true) {
    CloudStopLossWin* w = Open(Position(kIron, direct, 2), mode);
    Push(Position(kIron, direct, 2), 100, average, lastValid);
    return w;
  }
  void Wheel(CloudStopLossWin* w, CloudStopLossWin::EditIndex edit, short delta) {
    w->WheelEdit(edit, delta);
    vorntest::RunUntilIdle();
  }
  std::wstring Shown(CloudStopLossWin* w, CloudStopLossWin::Pair pair) { return TextOf(w->Price(pair).Decimal()); }
  std::wstring Estimate(CloudStopLossWin* w) { return w->Ui().estimate->GetText(); }
};

TEST_F(AutoOrderCloudStopEditors, TheWheelStepsByTheTickFromTheLastPriceOrZero) {
  struct Row {
    int mode;
    CloudStopLossWin::EditIndex edit;
    const wchar_t* before;
    short delta;
    const wchar_t* after;
  };
  const Row rows[] = {
      {0, CloudStopLossWin::kStopEdit, L"", 120, L"100.5"},   // empty: from the last price
      {0, CloudStopLossWin::kStopEdit, L"", -120, L"99.5"},
      {0, CloudStopLossWin::kStopEdit, L"88", 120, L"88.5"},
      {0, CloudStopLossWin::kStopEdit, L"0.2", -120, L"0.0"},  // never below 0
      {1, CloudStopLossWin::kTargetEdit, L"", 120, L"0.5"},   // empty: from 0
      {1, CloudStopLossWin::kTargetEdit, L"", -120, L"0.0"},
      {2, CloudStopLossWin::kTargetEdit, L"101", 120, L"101.5"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.mode) + " " + std::to_string(r.delta));
    CloudStopLossWin* w = Loaded(r.mode);
    const auto pair = CloudStopLossWin::Pair(r.edit);
    Set(w, pair, r.before);
    Wheel(w, r.edit, r.delta);
    EXPECT_EQ(Shown(w, pair), r.after);
  }
}

TEST_F(AutoOrderCloudStopEditors, TheQuantityStaysWithinOneTo999) {
  struct Row {
    const wchar_t* before;
    short delta;
    const wchar_t* after;
  };
  const Row rows[] = {{L"", 120, L"2"}, {L"", -120, L"1"}, {L"1", -120, L"1"},
                      {L"999", 120, L"999"}, {L"998", 120, L"999"}, {L"5", -120, L"4"}};
  CloudStopLossWin* w = Loaded(0);
  for (const Row& r : rows) {
    w->Ui().qty->SetText(r.before, true);
    Wheel(w, CloudStopLossWin::kQtyEdit, r.delta);
    EXPECT_EQ(TextOf(w->Ui().qty), r.after) << "from '" << autoorder::WStringToUtf8(r.before) << "'";
  }
}

TEST_F(AutoOrderCloudStopEditors, TheFocusFillsAnEmptyPriceWithTheAverageOnTheTickElseTheLast) {
  struct Row {
    double average;
    bool lastValid;
    const wchar_t* shown;
  };
  const Row rows[] = {{100.3, true, L"100.5"}, {100.2, true, L"100.0"}, {0, true, L"100.0"}, {0, false, L""}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.average);
    for (auto pair : {CloudStopLossWin::kStopPair, CloudStopLossWin::kTargetPair}) {
      CloudStopLossWin* w = Loaded(pair == CloudStopLossWin::kStopPair ? 0 : 1, 'B', r.average, r.lastValid);
      w->Price(pair).OnDecimalFocus(w->Price(pair).Decimal());
      EXPECT_EQ(Shown(w, pair), r.shown);
      // A price typed already stays.
      Set(w, pair, L"97");
      w->Price(pair).OnDecimalFocus(w->Price(pair).Decimal());
      EXPECT_EQ(Shown(w, pair), L"97");
    }
  }
}

// With the box checked the trailing distance moves the stop price from the
// last price, away from the market, and the stop edit is not the trader's.
TEST_F(AutoOrderCloudStopEditors, TheTrailingDistanceGivesAProvisionalStopPrice) {
  for (char side : {'B', 'S'}) {
    SCOPED_TRACE(side);
    CloudStopLossWin* w = Loaded(0, side, 95);
    EXPECT_EQ(w->Price(CloudStopLossWin::kTrailingPair).Decimal()->GetEnabled(), 0);
    w->Ui().trailing->SetChecked(1);
    w->OnTrailingCheck();
    EXPECT_EQ(w->StopKind(), 'G');
    EXPECT_EQ(w->StopPriceKind(), 'D');
    Set(w, CloudStopLossWin::kTrailingPair, L"2");
    EXPECT_EQ(Shown(w, CloudStopLossWin::kStopPair), side == 'B' ? L"98.0" : L"102.0");
    EXPECT_EQ(w->Price(CloudStopLossWin::kStopPair).Decimal()->GetEnabled(), 0);
    EXPECT_EQ(Estimate(w), L"");
    Wheel(w, CloudStopLossWin::kTrailingEdit, 120);
    EXPECT_EQ(Shown(w, CloudStopLossWin::kTrailingPair), L"2.5");
    EXPECT_EQ(Shown(w, CloudStopLossWin::kStopPair), side == 'B' ? L"97.5" : L"102.5");
    // Unchecked: the distance goes back to 0 and the stop edit is free.
    w->Ui().trailing->SetChecked(0);
    w->OnTrailingCheck();
    EXPECT_EQ(w->StopKind(), 'E');
    EXPECT_EQ(Shown(w, CloudStopLossWin::kTrailingPair), L"0");
    EXPECT_NE(w->Price(CloudStopLossWin::kStopPair).Decimal()->GetEnabled(), 0);
    EXPECT_EQ(w->Price(CloudStopLossWin::kTrailingPair).Decimal()->GetEnabled(), 0);
  }
}

TEST_F(AutoOrderCloudStopEditors, TheStopShowsTheLossItLocksIn) {
  CloudStopLossWin* w = Loaded(0, 'B', 100);
  Set(w, CloudStopLossWin::kStopPair, L"98");
  // (100 - 98) x 100 a point x 2 lots, 2% of the average.
  EXPECT_EQ(Estimate(w), Filled(1902, {L"400.00", L"2.00"}));
  EXPECT_TRUE(SameColour(w->Ui().estimate->TextColor(), Sell()));
  w->Ui().qty->SetText(L"3", true);
  vorntest::RunUntilIdle();
  EXPECT_EQ(Estimate(w), Filled(1902, {L"600.00", L"2.00"}));
  for (const wchar_t* notALoss : {L"100", L"101"}) {
    Set(w, CloudStopLossWin::kStopPair, notALoss);
    EXPECT_EQ(Estimate(w), L"") << autoorder::WStringToUtf8(notALoss);
  }
  Set(w, CloudStopLossWin::kStopPair, L"98");
  w->Ui().trailing->SetChecked(1);
  w->OnTrailingCheck();
  EXPECT_EQ(Estimate(w), L"");
  // A short position loses above its average (a reload keeps the box).
  w->Ui().trailing->SetChecked(0);
  w->OnTrailingCheck();
  CloudStopLossWin* s = Loaded(0, 'S', 100);
  Set(s, CloudStopLossWin::kStopPair, L"101");
  EXPECT_EQ(Estimate(s), Filled(1902, {L"200.00", L"1.00"}));
}

TEST_F(AutoOrderCloudStopEditors, TheTargetShowsItsProfitOrLoss) {
  CloudStopLossWin* w = Loaded(1, 'B', 100);
  Set(w, CloudStopLossWin::kTargetPair, L"103.5");
  EXPECT_EQ(Estimate(w), Filled(1918, {L"3.5", L"700.00", L"3.50"}));
  EXPECT_TRUE(SameColour(w->Ui().estimate->TextColor(), Buy()));
  Set(w, CloudStopLossWin::kTargetPair, L"99");
  EXPECT_EQ(Estimate(w), Filled(1918, {L"-1.0", L"-200.00", L"-1.00"}));
  EXPECT_TRUE(SameColour(w->Ui().estimate->TextColor(), Sell()));
  // An emptied target leaves the label as it was.
  Set(w, CloudStopLossWin::kTargetPair, L"");
  EXPECT_EQ(Estimate(w), Filled(1918, {L"-1.0", L"-200.00", L"-1.00"}));
}

// Before the server gave the average there is nothing to measure from
// (the percentages would divide by 0): the label stays empty.
TEST_F(AutoOrderCloudStopEditors, NoAverageNoEstimate) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    CloudStopLossWin* w = Loaded(mode, 'B', 0);
    const auto pair = mode == 0 ? CloudStopLossWin::kStopPair : CloudStopLossWin::kTargetPair;
    Set(w, pair, mode == 0 ? L"98" : L"103");
    EXPECT_EQ(Estimate(w), L"");
  }
}

// Quarters: only the fraction edits show, with the denominator, stepping by
// the tick; the price is read from them.
TEST_F(AutoOrderCloudStopEditors, FractionPricesUseTheFractionEdits) {
  CloudStopLossWin* w = Open(Position(kBond, 'B', 1), 0);
  for (auto pair : {CloudStopLossWin::kStopPair, CloudStopLossWin::kTrailingPair}) {
    autoorder::PricePair& p = w->Price(pair);
    EXPECT_TRUE(p.FractionShown());
    EXPECT_EQ(p.Decimal()->IsShow(), 0);
    EXPECT_EQ(p.Fraction()->GetDenominator(), 4);
  }
  w->Price(CloudStopLossWin::kStopPair).Fraction()->SetValue(112.75);
  EXPECT_DOUBLE_EQ(w->ReadPrice(CloudStopLossWin::kStopPair), 112.75);
  EXPECT_FALSE(w->Price(CloudStopLossWin::kTargetPair).IsShown());
  w->OnTabChange(1);
  EXPECT_TRUE(w->Price(CloudStopLossWin::kTargetPair).FractionShown());
  EXPECT_FALSE(w->Price(CloudStopLossWin::kStopPair).IsShown());
}

}  // namespace
}  // namespace autoorder_cloudstop_test
