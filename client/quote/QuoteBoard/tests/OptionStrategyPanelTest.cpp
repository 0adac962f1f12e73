// The option-strategy panel on a form: its layout, tabs, tables, wheel and
// drag, the open-interest page's maximum pain, and what it paints (pixels at
// chosen points; every picture is saved for a look).
#include <cmath>
#include <cstring>

#include "EditControls.h"
#include "QuoteSkin.h"
#include "StrategyFixture.h"
#include "TestForms.h"

namespace boardtest {
namespace {

using korvane::kLegLongCall;
using korvane::kLegLongUnderlying;
using korvane::kLegShortUnderlying;

// A skin colour laid over the background with the skin's opacity.
std::uint32_t Blend(std::uint32_t fill, std::uint32_t back, double opacity) {
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const double f = (fill >> shift) & 0xFF, b = (back >> shift) & 0xFF;
    out |= std::uint32_t(std::lround(f * opacity + b * (1 - opacity))) << shift;
  }
  return out;
}

std::uint32_t SlotColour(int slot) { return quoteboard::QuoteSkinConfig::Instance().Colour(slot); }

class StrategyPanelTest : public StrategyTest {
 protected:
  StrategyPanelTest() { iconFont_ = true; }
  // A long call of strike 100 bought at 5 on an underlying at 100.
  void LongCall() {
    chain_.AddLeg(kLegLongCall, 100, 5, 1, "DCE|O|M|2605C100");
    chain_.fields[0] = 100;
    chain_.fields[4] = 100;
    korvane::OptionPriceResult r{};
    r.CallPrice = 6;
    r.CallDelta = 0.5;
    r.CallGamma = 0.05;
    r.CallTheta = -0.2;
    r.CallVega = 0.3;
    link_.SetOptionPrice([r](const fakes::FakeClientLink::OptionCall& call, korvane::OptionPriceResult* out) {
      *out = r;
      out->CallPrice = std::max(call.underlying - 100, 0.0) + 3;
      out->CallDelta = call.underlying < 100 ? 0.3 : 0.7;
      return 1;
    });
    ScriptImplied(0.2);
  }
};

TEST_F(StrategyPanelTest, HeightSixHundredLaysOutTheBandsAndShowsSixTableRows) {
  LongCall();
  MakePanel(700, 600);
  ClickTab(2);
  const quoteboard::PanelRect plot = panel_->profitPlot();
  EXPECT_EQ(plot.top, 226);
  EXPECT_EQ(plot.bottom, 374);
  EXPECT_EQ(panel_->daysRow().top, 400);
  EXPECT_EQ(panel_->tableArea().top, 426);
  float x = 0, y = 0;
  panel_->daysEdit()->GetPos(x, y);
  EXPECT_EQ(x, 285);
  EXPECT_EQ(y, 400);
  EXPECT_EQ(panel_->state().rowsShown, 6);
  // The thumb: x 691-699, from the rows' top, 6/11 of the rows' height.
  EXPECT_TRUE(PixelIs(Pixel(695, 452 + 40), SlotColour(31))) << vorntest::Describe(Pixel(695, 492));
  EXPECT_FALSE(PixelIs(Pixel(695, 452 + 85), SlotColour(31)));
  Save("option-strategy-profit");
  // Every layout sets the days back to 0.
  panel_->daysEdit()->SetText(L"7");
  panel_->SetRect(0, 0, 700, 600);
  EXPECT_EQ(panel_->ValuationDays(), 0);
}

TEST_F(StrategyPanelTest, EnglishTabsAreWiderAndAClickBeyondThemOnlyRedraws) {
  lang_.langId = 1033;
  LongCall();
  MakePanel(700, 600);
  Click(120, 12);
  EXPECT_EQ(panel_->GetPage(), 2);
  Click(360, 12);
  EXPECT_EQ(panel_->GetPage(), 2);
  Click(300, 12);
  EXPECT_EQ(panel_->GetPage(), 3);
  EXPECT_TRUE(panel_->state().greeksDirty || !panel_->greeksCurve().empty());
  // The selected third tab (8 + 220 to 338) has no line under it; the first
  // tab has.
  EXPECT_FALSE(PixelIs(Pixel(280, 24), SlotColour(75)));
  EXPECT_TRUE(PixelIs(Pixel(60, 24), SlotColour(75))) << vorntest::Describe(Pixel(60, 24));
  Click(40, 12);
  EXPECT_EQ(panel_->GetPage(), 1);
  Save("option-strategy-english-page1");
}

TEST_F(StrategyPanelTest, WheelAndTableClicksScrollAndSelect) {
  LongCall();
  MakePanel(700, 600);
  ClickTab(2);
  Move(300, 470);
  form_->DoMouseWheel(0, -240);
  Pump();
  EXPECT_EQ(panel_->state().firstRow, 0);  // no table click yet
  Click(300, 470);
  EXPECT_TRUE(panel_->state().tableHit);
  EXPECT_EQ(panel_->state().selectedRow, 0);
  form_->DoMouseWheel(0, -240);  // two rows later
  Pump();
  EXPECT_EQ(panel_->state().firstRow, 2);
  form_->DoMouseWheel(0, 30);  // a small delta counts as one step
  Pump();
  EXPECT_EQ(panel_->state().firstRow, 1);
  for (int i = 0; i < 5; ++i) form_->DoMouseWheel(0, -120);
  Pump();
  EXPECT_EQ(panel_->state().firstRow, 5);  // 11 - 6 rows shown at most
  // Page 3: 23-pixel rows; 50 pixels below the header is the third row shown.
  ClickTab(3);
  Click(300, 426 + 23 + 50);
  EXPECT_EQ(panel_->state().selectedRow, panel_->state().firstRow + 2);
  Save("option-strategy-greeks");
}

TEST_F(StrategyPanelTest, ADragOverATableWithoutRowsAreaScrollsNothing) {
  LongCall();
  MakePanel(700, 600);
  ClickTab(2);
  // Press the thumb, then the panel shrinks under the drag.
  vorntest::MouseDown(form_, 695, 460);
  Pump();
  ASSERT_TRUE(panel_->state().dragging);
  // 356 = 2 x 152 + 52: a rows area of height 0 under the header.
  panel_->SetRect(0, 0, 700, 356);
  vorntest::MouseMove(form_, 695, 340);
  Pump();
  vorntest::MouseUp(form_, 695, 340);
  Pump();
  EXPECT_EQ(panel_->state().firstRow, 0);
  EXPECT_FALSE(panel_->state().dragging);
}

TEST_F(StrategyPanelTest, ProfitAndLossFillsFollowTheSignAtGraphLow) {
  LongCall();
  MakePanel(700, 600);
  ClickTab(2);
  const double opacity = quoteboard::QuoteSkinConfig::Instance().opacity();
  const std::uint32_t back = SlotColour(71);
  // Graph 80-120: a loss left of the break-even (105), a profit right of it.
  EXPECT_DOUBLE_EQ(panel_->state().graphLow, 80);
  const std::uint32_t loss = Pixel(60, 318), profit = Pixel(650, 270);
  EXPECT_TRUE(PixelIs(loss, Blend(SlotColour(66), back, opacity), 4)) << vorntest::Describe(loss);
  EXPECT_TRUE(PixelIs(profit, Blend(SlotColour(65), back, opacity), 4)) << vorntest::Describe(profit);
  // The probability band: the same rule under its curve.
  const std::uint32_t band = Pixel(300, 120);
  EXPECT_TRUE(PixelIs(band, Blend(SlotColour(66), back, opacity), 4)) << vorntest::Describe(band);
  // A short call turns it round.
  chain_.strategy = {};
  chain_.AddLeg(korvane::kLegShortCall, 100, 5, 1, "DCE|O|M|2605C100");
  panel_->Refresh();
  panel_->Redraw();
  Pump();
  EXPECT_TRUE(PixelIs(Pixel(60, 284), Blend(SlotColour(65), back, opacity), 4)) << vorntest::Describe(Pixel(60, 284));
  // Moving out of the panel removes the cursor lines.
  auto cursorLine = [this] {
    return PixelIs(Pixel(299, 240), SlotColour(86)) || PixelIs(Pixel(300, 240), SlotColour(86));
  };
  Move(300, 300);
  EXPECT_TRUE(cursorLine());
  vorntest::MouseLeaveWindow(form_);
  Pump();
  EXPECT_FALSE(cursorLine());
}

TEST_F(StrategyPanelTest, BothThemesPaintTheirPalette) {
  LongCall();
  MakePanel(700, 600);
  ClickTab(2);
  for (bool dark : {true, false}) {
    auto& skin = quoteboard::QuoteSkinConfig::Instance();
    dark ? skin.ApplyDarkColours() : skin.ApplyLightColours();
    panel_->Redraw();
    Pump();
    EXPECT_TRUE(PixelIs(Pixel(600, 410), SlotColour(71))) << dark;
    EXPECT_TRUE(PixelIs(Pixel(400, 28), SlotColour(3))) << dark;
    EXPECT_TRUE(PixelIs(Pixel(400, 12), SlotColour(3))) << dark;
    Save(dark ? "option-strategy-dark" : "option-strategy-light");
  }
}

TEST_F(StrategyPanelTest, SpansOfZeroAndNotANumberDrawNothingOfTheirScale) {
  struct Case {
    const char* name;
    double price;       // the leg's premium
    bool reference;     // field 0 valid
    double mean, volatility;
  } cases[] = {
      // Graph 100-100 and a profit axis of 0 (no premium), no range.
      {"graph low equals high", 0, false, 0, 0.2},
      // The density at range low is the peak: no probability scale.
      {"peak equals base", 5, true, std::log(0.8), 0.2},
      {"mean not a number", 5, true, std::nan(""), 0.2},
      {"volatility not a number", 5, true, 0, std::nan("")},
  };
  chain_.fields[4] = 100;
  MakePanel(700, 600);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chain_.strategy = {};
    chain_.AddLeg(kLegLongCall, 100, c.price, 1, "DCE|O|M|2605C100");
    if (c.reference)
      chain_.fields[0] = 100;
    else
      chain_.fields.erase(0);
    panel_->SetSeries(series_);
    ClickTab(2);
    panel_->SetDistribution(c.mean, c.volatility);
    for (int page : {2, 3}) {
      ClickTab(page);
      Move(200, 300);  // profit plot and the delta quadrant's cursor
      Move(200, 100);
      Move(500, 100);
    }
  }
  // The underlying alone: every Greek is 0, so no Greek has a scale.
  chain_.strategy = {};
  chain_.AddLeg(kLegLongUnderlying, 0, 100, 1, "DCE|F|M|2605");
  chain_.AddLeg(kLegShortUnderlying, 0, 90, 1, "DCE|F|M|2605");
  ClickTab(3);
  Move(150, 100);
  for (int g = 0; g < 4; ++g) EXPECT_EQ(panel_->GreekMax(g), panel_->GreekMin(g));
  Save("option-strategy-underlying-greeks");
}

TEST_F(StrategyPanelTest, BreakEvensAtOrBelowZeroCutTheBandAtItsLeftEdge) {
  chain_.AddLeg(kLegLongUnderlying, 0, 20, 1, "DCE|F|M|2605");
  chain_.AddLeg(korvane::kLegShortCall, 50, 5, 2, "DCE|O|M|2605C50");
  chain_.AddLeg(korvane::kLegShortCall, 120, 30, 1, "DCE|O|M|2605C120");
  chain_.fields[0] = 60;
  chain_.fields[4] = 60;
  MakePanel(700, 600);
  ClickTab(2);
  ASSERT_EQ(panel_->state().breakEvenCount, 3);
  EXPECT_EQ(panel_->state().breakEvens[0], -20);
  panel_->SetDistribution(0, 0.3);
  const auto cuts = panel_->ProbabilityCuts();
  ASSERT_EQ(cuts.size(), 3u);
  // Nothing lies below a break-even of -20: its cut is the band's lower left
  // corner with probability 0 ("0.00%"), never a logarithm of a negative.
  EXPECT_EQ(cuts[0].x, 0);
  EXPECT_EQ(cuts[0].y, panel_->probabilityChart().bottom);
  EXPECT_EQ(cuts[0].probability, 0);
  for (const auto& cut : cuts) {
    EXPECT_TRUE(std::isfinite(cut.x) && std::isfinite(cut.y) && std::isfinite(cut.probability));
    EXPECT_GE(cut.probability, 0);
  }
  EXPECT_NEAR(cuts[1].probability, quoteboard::NormalCdf(std::log(120 / 60.0) / 0.3), 1e-12);
  Move(350, 120);
  Pump();
  // Graph 0-260: a profit up to 120 (where the profit touches 0 twice), a
  // loss beyond; each painted by its own sign, not by alternation from the
  // break-even below the graph.
  EXPECT_DOUBLE_EQ(panel_->state().graphLow, 0);
  const double opacity = quoteboard::QuoteSkinConfig::Instance().opacity();
  const std::uint32_t back = SlotColour(71);
  EXPECT_TRUE(PixelIs(Pixel(100, 296), Blend(SlotColour(65), back, opacity), 4)) << vorntest::Describe(Pixel(100, 296));
  EXPECT_TRUE(PixelIs(Pixel(500, 315), Blend(SlotColour(66), back, opacity), 4)) << vorntest::Describe(Pixel(500, 315));
  Save("option-strategy-negative-break-even");
}

// ---- Page 1 ----

class InterestPageTest : public StrategyTest {
 protected:
  void Strikes(const std::vector<std::pair<std::string, std::pair<std::uint64_t, std::uint64_t>>>& rows) {
    for (const auto& [strike, oi] : rows) {
      chain_.AddStrike(strike, oi.first, oi.second, 0.2 + oi.first * 0.001, 0.25 + oi.second * 0.001);
      link_.AddStrike(kSeries, std::atof(strike.c_str()), strike);
    }
  }
};

TEST_F(InterestPageTest, PainPerStrikeAndTheMaximumPainStrike) {
  Strikes({{"2800", {10, 30}}, {"2900", {20, 20}}, {"3000", {30, 10}}});
  MakePanel(700, 600);
  panel_->SetTimer(0);  // this test counts the fetches itself
  EXPECT_GE(chain_.prepares, 1);
  const auto* rows = panel_->interestRows();
  const double pains[3][2] = {{0, 4000}, {1000, 1000}, {4000, 0}};
  for (int i = 0; i < 3; ++i) {
    const double call = rows[i].CallPain, put = rows[i].PutPain;
    EXPECT_EQ(call, pains[i][0]) << i;
    EXPECT_EQ(put, pains[i][1]) << i;
  }
  const quoteboard::MaxPainResult& r = panel_->maxPain();
  EXPECT_EQ(r.maxPainRow, 1);
  EXPECT_EQ(r.firstRow, 0);
  EXPECT_EQ(r.lastRow, 2);
  EXPECT_EQ(r.maxTotal, 4000u);
  EXPECT_EQ(r.minTotal, 2000u);
  EXPECT_EQ(r.unit, 1);
  EXPECT_EQ(panel_->FormatStrike(r.maxPainRow, false), L"2900");
  // Volatility extremes over the rows with pain.
  EXPECT_NEAR(r.volMax, 0.28, 1e-12);
  EXPECT_NEAR(r.volMin, 0.21, 1e-12);
  Move(400, 450);
  Save("option-strategy-pain");
  // The view's second item: the volatility lines, without a new fetch.
  const int fetches = chain_.fetches;
  panel_->comboBox()->SetSelected(1);
  panel_->OnSelChange(0, 1);
  Pump();
  EXPECT_EQ(chain_.fetches, fetches);
  Save("option-strategy-volatility");
  // The timer refetches.
  form_->DoTimer(panel_);
  Pump();
  EXPECT_EQ(chain_.fetches, fetches + 1);
}

TEST_F(InterestPageTest, MaximumPainEdgeCases) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::pair<std::uint64_t, std::uint64_t>>> rows;
    int listed;  // strikes ClientLink lists for the series
    int maxPainRow;
    std::uint64_t maxTotal;
    int unit;
  } cases[] = {
      // Equal lowest totals: the lower strike.
      {"tie", {{"100", {1, 1}}, {"200", {1, 1}}, {"300", {0, 0}}}, 3, 0, 300, 1},
      // 100,000 contracts 50,000 apart.
      {"large", {{"10000", {100000, 0}}, {"60000", {0, 100000}}}, 2, 0, 5000000000ULL, 3},
      // Only the strikes ClientLink lists count.
      {"listed", {{"2800", {10, 30}}, {"2900", {20, 20}}, {"3000", {30, 10}}}, 2, 1, 2000, 1},
  };
  for (const Case& c : cases) {
    chain_ = ChainDouble{};
    series_ = link_.AddSeries(std::string(kSeries) + c.name, "DCE|O|M");
    link_.SetSeriesTerms(series_->SeriesNo, kUnderlying, 30);
    int n = 0;
    for (const auto& [strike, oi] : c.rows) {
      chain_.AddStrike(strike, oi.first, oi.second);
      if (n++ < c.listed) link_.AddStrike(series_->SeriesNo, std::atof(strike.c_str()), strike);
    }
    if (!panel_) MakePanel(700, 600);
    panel_->SetSpi(&chain_);
    panel_->SetSeries(series_);
    form_->DoTimer(panel_);
    Pump();
    const quoteboard::MaxPainResult& r = panel_->maxPain();
    EXPECT_EQ(r.maxPainRow, c.maxPainRow) << c.name;
    EXPECT_EQ(r.maxTotal, c.maxTotal) << c.name;
    EXPECT_EQ(r.unit, c.unit) << c.name;
  }
}

TEST_F(InterestPageTest, AmountsAndStrikeTexts) {
  SetOptionTerms(10, 1, 0.5, 0.001f);
  link_.SetCommodityTerms("DCE|F|M", 3, 0.001, 1, 10);
  Strikes({{"2800", {10, 30}}, {"2900", {20, 20}}});
  MakePanel(700, 600);
  EXPECT_EQ(panel_->FormatStrike(0, false), L"2.800");
  lang_.texts[486] = L"Max pain ";
  EXPECT_EQ(panel_->FormatStrike(0, true), L"Max pain 2.800");
  EXPECT_EQ(panel_->FormatStrike(-1, true), L"Max pain ------");
  struct Case {
    std::uint64_t amount;
    int unit;
    const wchar_t* text;
  } cases[] = {{2222, 1, L"2T"},          {500, 1, L"0.5T"},          {999, 1, L"1.0T"},
               {1000000, 2, L"1M"},       {999999, 2, L"1.0M"},       {250000, 2, L"0.2M"},
               {5000000000ULL, 3, L"5B"}, {300000000, 3, L"0.3B"},    {1234, 0, L"1234"}};
  for (const Case& c : cases) EXPECT_EQ(panel_->FormatAmount(c.amount, c.unit), c.text) << c.amount;
}

TEST_F(InterestPageTest, ANarrowPanelDrawsNoColumns) {
  Strikes({{"2800", {10, 30}}, {"2900", {20, 20}}, {"3000", {30, 10}}});
  for (int width : {49, 40}) {
    if (form_) form_->Close();
    Pump();
    MakePanel(width, 400);
    Move(width / 2, 300);
    EXPECT_EQ(panel_->maxPain().maxPainRow, 1) << width;
  }
}

}  // namespace
}  // namespace boardtest
