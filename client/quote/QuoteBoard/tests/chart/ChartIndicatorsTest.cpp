// Indicators on charts from QuoteBoard's factory with the IndicatorHub fake:
// the groups' lines (palette, decimals, titles, ranges) and their pictures,
// the facade's indicator operations, the indicator menu, the parameter
// dialog, the option-chain commands and the tool-bar tools.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <vector>

#include "BoardContext.h"
#include "BoardFixture.h"
#include "ChartFacade.h"
#include "ChartGlobals.h"
#include "ChartSkin.h"
#include "ChartSpiStubs.h"
#include "QuoteSkin.h"
#include "FakeFuncPanels.h"
#include "FakeIndicatorHub.h"
#include "IndicatorParamStore.h"
#include "IndicatorSeries.h"
#include "KLineControl.h"
#include "KLineControlTestAccess.h"
#include "QuoteBoardFactory.h"
#include "QuoteSettings.h"
#include "RelayIds.h"
#include "korvane/IndicatorHubApi.h"
#include "korvane/vorn/VCMenu.h"
#include "platform/gfx/Gfx.h"

namespace boardtest {
namespace {

using fakes::FakeColumn;
using fakes::FakePlot;
using fakes::FakePoint;
using fakes::FakeSegment;
using korvane::CltHisQuoteData;
using quoteboard::CIndicatorGroup;
using quoteboard::KLineControl;
using quoteboard::QChartControl;

// A quiet NaN marks a bar at which an indicator has no value. It compares unequal even to itself,
// so code that meets it has to test for NaN rather than compare with this constant.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
// Multiplying a yyyymmdd number by this leaves nine zero digits below the date, so 20230601
// becomes 20230601000000000. That needs 64 bits, which the unsigned long long type provides.
constexpr std::uint64_t kDayUnit = 1000000000ULL;

// Builds a bar whose fields all follow from the index, the close and the volume. The date is the
// first date plus i by plain addition, which keeps the stamps unique and rising with the index.
// The prices lie around the close: for close 100 the open is 99, the high 102 and the low 98.
CltHisQuoteData DayBar(int i, double close, std::uint64_t volume) {
  CltHisQuoteData b{};
  b.Index = static_cast<std::uint32_t>(i);
  b.TradeDate = 20230601 + static_cast<std::uint32_t>(i);
  b.DateTimeStamp = std::uint64_t(b.TradeDate) * kDayUnit;
  b.Open = close - 1;
  b.High = close + 2;
  b.Low = close - 2;
  b.Close = close;
  b.Qty = volume;
  return b;
}

// A plot record over caller-kept points.
korvane::PlotRecord PlotOf(const std::wstring& name, int kind, std::vector<korvane::PlotPoint>& points) {
  korvane::PlotRecord r{};
  // The name is written at the record's own address, so this line relies on the name field being
  // the first member of PlotRecord, with room for 21 UTF-16 units.
  quoteboard::ToUtf16Field(name, &r, 21);
  r.Kind = kind;
  r.Width = 1;
  // The record borrows the vector's storage. The vector must outlive the record and must not grow
  // while it is in use, or the pointer dangles. The parameter is therefore a non-const reference,
  // which refuses a temporary.
  r.Points = points.data();
  r.PointCount = static_cast<std::int32_t>(points.size());
  return r;
}

// Fixture for the indicator tests: it starts the board with the fake hub registered, keeps the
// list of charts to release, and offers helpers that feed bars, paint into an image and read back
// the panes' groups as text.
class IndicatorTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    // The fake has to be in the loader's table before Start(), because the board takes up its
    // plug-in interfaces while it starts.
    loader_.apis[L"IndicatorHub"] = hub_.Api();
    Start();
    cu_ = link_.AddContract("SHFE|F|CU|2309");
    link_.SetCommodityTerms("SHFE|F|CU", 0, 10, 1, 5, 1);
  }
  void TearDown() override {
    // The last painted image is written out only when the test failed and actually painted
    // something; target_ stays null in tests that never call Paint.
    if (HasFailure() && target_)
      target_->SavePng(folder_ + "/../indicators-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                       ".png");
    // The control is fetched through the chart, so it has to be deleted before the factory frees
    // the chart object. A test that releases a chart completely by itself must also take it off
    // charts_, as LiveBarsReachTheIndicators does.
    for (auto* c : charts_) {
      delete c->GetCtrl();
      factory_->FreeChartCtrl(c);
    }
    Pump();
    // Charts() is shared by the whole process and tests change it, for example the indicator
    // chosen for history charts. Without this reset a later test would start with MACD where it
    // expects VOL.
    quoteboard::Charts() = quoteboard::ChartGlobals{};
    quoteboard::ResetQuoteSettingsForTest();
    BoardTest::TearDown();
    // The parameter store is a singleton that outlives the fixture. Values confirmed in a dialog
    // or written to its file by one test would otherwise remain in memory for the next, so it is
    // loaded again here.
    quoteboard::IndicatorParamStore::Instance().Load();
  }
  // Creates a 660 by 400 daily chart on the copper contract and records it for TearDown. It has no
  // bars and no indicators yet; tests add both, in the order they need.
  QChartControl* Make() {
    auto* chart = static_cast<QChartControl*>(factory_->CreateChartCtrl(0));
    charts_.push_back(chart);
    chart->SetRect(0, 0, 660, 400);
    chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
    return chart;
  }
  // Delivers bars the way the quote link would. The page key is read from the chart at each call,
  // so after a SetContract the bars go to the new contract's page. The third OnKLine argument is
  // false here, while the live update test passes true.
  void Push(QChartControl* chart, const std::vector<CltHisQuoteData>& bars) {
    char key[21] = {};
    chart->GetPageKey(key);
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) {
      s->OnKLine(key, 0, false, bars.data(), static_cast<std::uint32_t>(bars.size()));
    });
  }
  // Closes run 100, 101, 102 and so on, and volumes 1000, 1010, 1020. The last of 30 bars
  // therefore has close 129 and volume 1290, which makes every bar's volume distinguishable in the
  // checks.
  std::vector<CltHisQuoteData> Bars(int n) {
    std::vector<CltHisQuoteData> bars;
    for (int i = 0; i < n; ++i) bars.push_back(DayBar(i, 100 + i, 1000 + 10 * std::uint64_t(i)));
    return bars;
  }
  // Paints the control into a new image of its own size, replacing the previous one. Painting also
  // brings the bar axis up to date with the bars, so BarX, LineY and At are meaningful only after
  // it.
  void Paint(QChartControl* chart) {
    KLineControl* control = chart->chart();
    float w = 0, h = 0;
    control->GetSize(w, h);
    target_ = platform::gfx::RenderTarget::CreateImageTarget(static_cast<int>(w), static_cast<int>(h));
    target_->BeginDraw();
    control->PaintTo(target_.get(), true);
    target_->EndDraw();
  }
  // The mask drops the top byte of the pixel, so results compare directly with 24-bit colour
  // constants.
  std::uint32_t At(int x, int y) const { return target_->ReadPixel(x, y) & 0xFFFFFF; }
  // Gives the middle x of bar i: the left edge of the band, plus the pixels from the first visible
  // bar, plus half a bar. Indices are absolute, so a bar left of firstBar yields an x outside the
  // band.
  int BarX(KLineControl* c, int i) const {
    const quoteboard::BarAxis& a = c->axis();
    return static_cast<int>(a.band[0]) + a.BarsToPixels(i - a.firstBar) + static_cast<int>(a.BarWidth()) / 2;
  }
  // Names of pane i's groups in key order, with their parameters.
  std::vector<std::wstring> Groups(KLineControl* c, int pane) {
    // Parameters are cut to whole numbers, so a group named MA with 5, 10 and 20 reads "MA 5 10
    // 20", but 12.5 would read 12. A key without a group gives "?", so a mismatch shows up in the
    // comparison instead of crashing.
    std::vector<std::wstring> out;
    std::vector<int> keys;
    c->Area(pane)->CollectIndicatorKeys(keys);
    for (int key : keys) {
      CIndicatorGroup* g = c->Area(pane)->FindIndicator(key);
      std::wstring text = g ? g->name : L"?";
      for (int i = 0; g && i < g->paramCount; ++i) text += L" " + std::to_wstring(static_cast<int>(g->params[i]));
      out.push_back(text);
    }
    return out;
  }

  // Declared before the factory object, so it is destroyed after it. Charts and the factory may
  // then still refer to the hub while they go away.
  fakes::FakeIndicatorHub hub_;
  quoteboard::QuoteBoardFactory factoryObject_;
  korvane::IQuoteBoardFactoryApi* factory_ = &factoryObject_;
  const korvane::TContractEntry* cu_ = nullptr;
  // Plain pointers; TearDown releases them through the factory, not the vector's destructor.
  std::vector<QChartControl*> charts_;
  std::unique_ptr<platform::gfx::RenderTarget> target_;
};

// ---- Groups ---------------------------------------------------------------------------------

TEST_F(IndicatorTest, PaletteEntriesRunOnAcrossAPanesGroupsAndWrapAtFifteen) {
  // All sixteen point vectors exist before the first record is made, because each record keeps a
  // raw pointer into its vector.
  std::vector<std::vector<korvane::PlotPoint>> points(16, std::vector<korvane::PlotPoint>{FakePoint(1)});
  std::vector<korvane::PlotRecord> records;
  for (int i = 0; i < 16; ++i) records.push_back(PlotOf(L"L" + std::to_wstring(i), 1, points[std::size_t(i)]));
  korvane::IndexResults first{records.data(), 10, 0}, second{records.data() + 10, 6, 0};
  CIndicatorGroup a(nullptr), b(nullptr);
  a.name = L"A";
  b.name = L"B";
  int counter = 0;
  a.SetResult(&first, 0, counter, false);
  b.SetResult(&second, 0, counter, false);
  // The counter is passed by reference and keeps running over both groups. It is not wrapped
  // itself: it ends at 16, while the palette index is its value modulo 15, so the line that saw
  // counter 15 gets entry 0.
  EXPECT_EQ(counter, 16);
  EXPECT_EQ(a.series[9]->paletteIndex, 9);
  EXPECT_EQ(b.series[0]->paletteIndex, 10);
  EXPECT_EQ(b.series[5]->paletteIndex, 0);  // the 16th line
  // A result with fewer lines drops the surplus ones.
  korvane::IndexResults fewer{records.data(), 2, 0};
  // The same group is filled a second time, now with two lines, so eight of its ten earlier series
  // have to go.
  a.SetResult(&fewer, 0, counter, false);
  EXPECT_EQ(a.series.size(), 2u);
}

TEST_F(IndicatorTest, DecimalsByGroupAndPrecision) {
  struct Case {
    const wchar_t* group;
    int precision;
    bool shortDecimals;
    int decimals;
    int kind;
  };
  // Columns are group, contract precision, short-decimals flag, expected decimals and expected
  // kind. Volume-like groups print none. The others print the precision but at least 4, so
  // precision 2 gives 4 and 5 stays 5. For MA the short flag lowers that floor to 2, giving 2 for
  // precision 1 and 3 for precision 3; for CCI the flag changes nothing.
  const Case cases[] = {
      {L"VOL", 2, false, 0, 0}, {L"CCL", 3, false, 0, 4}, {L"MACD", 2, false, 4, 2}, {L"KDJ", 5, false, 5, 3},
      {L"CCI", 1, true, 4, 5},  {L"MA", 1, true, 2, 1},   {L"MA", 1, false, 4, 1}, {L"MA", 3, true, 3, 1},
  };
  for (const Case& c : cases) {
    std::vector<korvane::PlotPoint> points{FakePoint(1)};
    korvane::PlotRecord r = PlotOf(L"X", 1, points);
    korvane::IndexResults result{&r, 1, 0};
    CIndicatorGroup g(nullptr);
    g.name = c.group;
    int counter = 0;
    g.SetResult(&result, c.precision, counter, c.shortDecimals);
    EXPECT_EQ(g.series[0]->decimals, c.decimals) << g.name << " " << c.precision;
    EXPECT_EQ(g.groupKind, c.kind) << g.name;
  }
}

TEST_F(IndicatorTest, LinesTakeTheirFirstValueAndNeverTheSecondAxis) {
  // Two leading NaN points push the first index to 2, the position of the first real value. The
  // width of 0 set below must come out as 1, so that the line stays visible.
  std::vector<korvane::PlotPoint> points{FakePoint(kNoValue), FakePoint(kNoValue), FakePoint(3)};
  korvane::PlotRecord r = PlotOf(L"POS", 1, points);
  r.Special = 1;  // the host's mark of the name, not an axis choice
  r.Width = 0;
  korvane::IndexResults result{&r, 1, 0};
  CIndicatorGroup g(nullptr);
  g.name = L"X";
  int counter = 0;
  g.SetResult(&result, 2, counter, false);
  EXPECT_EQ(g.series[0]->firstIndex, 2);
  EXPECT_EQ(g.series[0]->lineWidth, 1);
  EXPECT_FALSE(g.series[0]->onSecondAxis);
  EXPECT_FALSE(g.HasSecondAxisSeries());
}

TEST_F(IndicatorTest, TitlesPrintParametersWithoutTrailingZeros) {
  CIndicatorGroup macd(nullptr);
  macd.name = L"MACD";
  macd.paramCount = 3;
  // These whole numbers must print without decimals although the group's values use four, which
  // shows that the title does not format parameters with MaxDecimals().
  macd.params[0] = 12, macd.params[1] = 26, macd.params[2] = 9;
  std::vector<korvane::PlotPoint> points{FakePoint(1)};
  korvane::PlotRecord r = PlotOf(L"DIF", 1, points);
  korvane::IndexResults result{&r, 1, 0};
  int counter = 0;
  macd.SetResult(&result, 2, counter, false);
  EXPECT_EQ(macd.MaxDecimals(), 4);
  EXPECT_EQ(macd.FormatTitle(), L"MACD(12,26,9)");
  CIndicatorGroup plain(nullptr);
  // This group has no series and no name: decimals fall back to 2 and the title is the bracketed
  // list alone. With no parameters, further down, the brackets disappear and only the name
  // remains.
  plain.paramCount = 2;
  plain.params[0] = 12.5f, plain.params[1] = 26;
  EXPECT_EQ(plain.MaxDecimals(), 2);
  EXPECT_EQ(plain.FormatTitle(), L"(12.5,26)");
  plain.name = L"VOL";
  plain.paramCount = 0;
  EXPECT_EQ(plain.FormatTitle(), L"VOL");
}

TEST_F(IndicatorTest, ASecondAxisLineWidensOnlyItsOwnAxis) {
  QChartControl* chart = Make();
  Push(chart, Bars(20));
  Paint(chart);  // the bar axis takes the bars
  KLineControl* c = chart->chart();
  CIndicatorGroup g(c->Area(0));
  // The group borrows the control's bar axis to know which bars are visible, so it may not outlive
  // the chart. Here it is a local that ends before TearDown deletes the control.
  g.axis = &c->axis();
  g.name = L"Q";
  std::vector<korvane::PlotPoint> low(20, FakePoint(5)), high(20, FakePoint(1000));
  // One point of 9 among the 5s gives the first line a real range of 5 to 9. If the 1000s of the
  // other line leaked into the group's range, the upper end would be 1000 instead.
  low[3] = FakePoint(9);
  korvane::PlotRecord records[2] = {PlotOf(L"A", 1, low), PlotOf(L"B", 1, high)};
  korvane::IndexResults result{records, 2, 0};
  int counter = 0;
  g.SetResult(&result, 0, counter, false);
  g.series[1]->onSecondAxis = true;  // as a quant strategy's line on its second axis
  g.series[1]->valueAxis.SetEmpty();
  double lo = 0, hi = 0;
  // This call has two results: it returns the range of the lines on the main axis, and it fills
  // the value axis of every second-axis line. The third argument, 100, becomes that axis's
  // multiplier, so the constant 1000 is stored as 1000 * 100 = 100000 for both low and high.
  ASSERT_TRUE(g.GetGroupRange(lo, hi, 100));
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 9);
  EXPECT_EQ(g.series[1]->valueAxis.multiplier, 100);
  EXPECT_EQ(g.series[1]->valueAxis.low, 100000);
  EXPECT_EQ(g.series[1]->valueAxis.high, 100000);
  // Unlike the axis fields, this range comes back in plain values, 1000 and not 100000.
  ASSERT_TRUE(g.GetSecondAxisRange(lo, hi));
  EXPECT_EQ(lo, 1000);
}

// ---- Pictures of lines --------------------------------------------------------------------

class IndicatorPictureTest : public IndicatorTest {
 protected:
  // A chart of `bars` bars with the indicator `name` alone in pane 1, its
  // formula replaced by `plots`, computed and painted.
  KLineControl* Show(const std::wstring& name, int bars, std::function<std::vector<FakePlot>(int)> plots) {
    // The formula must be in place before the indicator is added, as adding computes with it. The
    // lambda copies plots because the hub calls it later, on every computation, after Show has
    // returned.
    hub_.SetFormula(name, [plots](const fakes::FakeCalcInput& in) { return plots(in.count); });
    QChartControl* chart = Make();
    chart->SetZoomLevel(12);
    Push(chart, Bars(bars));
    KLineControl* c = chart->chart();
    // With false as its first argument AddArea leaves the pane empty, so the indicator under test
    // is alone there, its first line takes palette entry 0 and the pane's range depends on nothing
    // else.
    c->AddArea(false, true);
    // No parameters are passed, so the indicator takes its default ones. A negative result means
    // that it was not added.
    EXPECT_GE(chart->AddIndicatorWithParams(1, name.c_str(), 0, nullptr, true), 0);
    Paint(chart);
    return c;
  }
  // Converts a value to a y with the scale the last paint left on the first line. Pane 1 must hold
  // an indicator with at least one series, which Show sets up.
  int LineY(KLineControl* c, double value) {
    CIndicatorGroup* g = c->Area(1)->FindIndicator(FirstKey(c));
    return g->series[0]->valueAxis.ValueToY(value, true, false);
  }
  int FirstKey(KLineControl* c) {
    std::vector<int> keys;
    c->Area(1)->CollectIndicatorKeys(keys);
    return keys.empty() ? -1 : keys.front();
  }
};

TEST_F(IndicatorPictureTest, AMissingValueBreaksThePolyline) {
  KLineControl* c = Show(L"RSI", 10, [](int n) {
    FakePlot line;
    line.name = L"RSI1";
    line.width = 3;
    // Bars 3, 4, 5, 7, 8 and 9 have the value 50; bars 0 to 2 and bar 6 have none. All values
    // being equal makes the line horizontal, so one y serves every sample.
    for (int i = 0; i < n; ++i) line.points.push_back(FakePoint(i >= 3 && i != 6 ? 50.0 : kNoValue));
    return std::vector<FakePlot>{line};
  });
  const std::uint32_t colour = quoteboard::ChartIndicatorColour(0);
  const int y = LineY(c, 50);
  EXPECT_EQ(At((BarX(c, 4) + BarX(c, 5)) / 2, y), colour);
  EXPECT_EQ(At((BarX(c, 7) + BarX(c, 8)) / 2, y), colour);
  // Samples between two bars tell whether they are joined. Bar 6 has no value, so nothing may run
  // from it to bar 7, while 4 to 5 and 7 to 8 above are joined in the line's colour.
  EXPECT_NE(At((BarX(c, 6) + BarX(c, 7)) / 2, y), colour);
  EXPECT_NE(At((BarX(c, 1) + BarX(c, 2)) / 2, y), colour);
}

TEST_F(IndicatorPictureTest, AHollowColumnIsOutlinedAndAFilledOneFilled) {
  KLineControl* c = Show(L"BIAS", 10, [](int n) {
    FakePlot columns;
    columns.name = L"B";
    columns.kind = 2;
    for (int i = 0; i < n; ++i) columns.points.push_back(FakeColumn(kNoValue, 0, 0, false));
    // The last argument of FakeColumn asks for a hollow column: bar 5 is filled, bar 7 only
    // outlined. Both reach from 0 to 10 in the same colour, so the two differ in nothing else.
    columns.points[5] = FakeColumn(10, 0, 0x0000FF, false);
    columns.points[7] = FakeColumn(10, 0, 0x0000FF, true);
    return std::vector<FakePlot>{columns};
  });
  // Halfway between the y of 0 and of 10 the sample is well away from the top and bottom edges, so
  // a filled column shows its colour there and a hollow one does not.
  const int mid = (LineY(c, 10) + LineY(c, 0)) / 2;
  EXPECT_EQ(At(BarX(c, 5), mid), 0x0000FFu);
  EXPECT_NE(At(BarX(c, 7), mid), 0x0000FFu);
  bool outlined = false;
  const quoteboard::BarAxis& a = c->axis();
  // The outline's exact x depends on the zoom, so the loop scans from the bar's left edge up to
  // its middle and accepts the colour anywhere in between.
  const int left = static_cast<int>(a.band[0]) + a.BarsToPixels(7 - a.firstBar);
  for (int x = left; x < BarX(c, 7); ++x) outlined = outlined || At(x, mid) == 0x0000FFu;
  EXPECT_TRUE(outlined);
}

TEST_F(IndicatorPictureTest, ASegmentReachesItsOtherBar) {
  KLineControl* c = Show(L"WR", 60, [](int n) {
    FakePlot segment;
    segment.name = L"S";
    segment.kind = 5;
    for (int i = 0; i < n; ++i) segment.points.push_back(FakePoint(kNoValue));
    // The record sits at bar 45 and names bar 40 as its other end, with value 20 at both, so the
    // segment is horizontal. Every other bar has no value.
    segment.points[45] = FakeSegment(20, 40, 20, 0xFF00FF, 3);
    return std::vector<FakePlot>{segment};
  });
  // At this zoom not all 60 bars need fit. If bar 38 were scrolled out on the left, the sample
  // beyond the segment's end would lie outside the band and prove nothing.
  ASSERT_LE(c->axis().firstBar, 38);
  const int y = LineY(c, 20);
  EXPECT_EQ(At(BarX(c, 41), y), 0xFF00FFu);
  EXPECT_EQ(At(BarX(c, 40) + 1, y), 0xFF00FFu);
  EXPECT_NE(At(BarX(c, 38), y), 0xFF00FFu);
}

// ---- The facade -------------------------------------------------------------------------------

TEST_F(IndicatorTest, VolumeAtTheNewestBarIsThatBarsVolume) {
  QChartControl* chart = Make();
  const std::vector<CltHisQuoteData> bars = Bars(30);
  Push(chart, bars);
  chart->AddDefaultIndicators();
  KLineControl* c = chart->chart();
  ASSERT_EQ(c->AreaCount(), 2);
  EXPECT_EQ(Groups(c, 0), (std::vector<std::wstring>{L"MA 5 10 20"}));
  EXPECT_EQ(Groups(c, 1), (std::vector<std::wstring>{L"VOL 5 10"}));
  std::vector<int> keys;
  c->Area(1)->CollectIndicatorKeys(keys);
  CIndicatorGroup* vol = c->Area(1)->FindIndicator(keys.front());
  ASSERT_TRUE(vol && !vol->series.empty());
  // The newest of 30 bars has index 29 and volume 1000 + 10 * 29 = 1290. An indicator computed one
  // bar short would give 1280 or no value at all.
  EXPECT_EQ(static_cast<double>(vol->series[0]->GetAt(29).Value), static_cast<double>(bars.back().Qty));
  EXPECT_EQ(vol->groupKind, 0);
  EXPECT_EQ(hub_.LastContract(L"MA"), "SHFE|F|CU|2309");
  // Once there are indicators nothing is added again.
  chart->AddDefaultIndicators();
  EXPECT_EQ(chart->indicators().size(), 2u);
}

// Live bars (an update of the page: the newest bar trading on, a new bar
// opening) reach the indicators too: the volume column of each is its
// bar's volume, computed from the newest computed bar on.
TEST_F(IndicatorTest, LiveBarsReachTheIndicators) {
  QChartControl* chart = Make();
  auto form = std::make_unique<VLForm>(nullptr);  // a shown chart computes its indicators
  form->SetSize(660.0f, 400.0f);
  form->AddInline(chart->GetCtrl());
  form->Show();
  std::vector<CltHisQuoteData> bars = Bars(30);
  Push(chart, bars);
  chart->AddDefaultIndicators();
  Pump();
  KLineControl* c = chart->chart();
  std::vector<int> keys;
  c->Area(1)->CollectIndicatorKeys(keys);
  ASSERT_FALSE(keys.empty());
  // Bar 29 now has volume 1290 + 7 = 1297 and bar 30 opens with 5. Sending both in one update
  // checks the recomputing of an existing value and the appending of a new one.
  bars.back().Qty += 7;
  bars.push_back(DayBar(30, 131, 5));
  char key[21] = {};
  chart->GetPageKey(key);
  // Cleared after the first full computation, so the counts below concern the live update alone:
  // one incremental CalculateNew and no full Calculate.
  hub_.ClearCalls();
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) {
    s->OnKLine(key, 0, true, bars.data(), static_cast<std::uint32_t>(bars.size()));
  });
  Pump();
  CIndicatorGroup* vol = c->Area(1)->FindIndicator(keys.front());
  ASSERT_TRUE(vol && !vol->series.empty());
  ASSERT_EQ(vol->series[0]->GetCount(), 31);
  EXPECT_EQ(static_cast<double>(vol->series[0]->GetAt(29).Value), static_cast<double>(bars[29].Qty));
  EXPECT_EQ(static_cast<double>(vol->series[0]->GetAt(30).Value), 5.0);
  const std::vector<std::string> calls = hub_.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "CalculateNew VOL"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Calculate VOL"), 0);
  // The control sits in a form that is local to this test and is destroyed before TearDown runs.
  // The chart is therefore released while the form still exists, and charts_ is emptied so that
  // TearDown does not release it twice.
  delete chart->GetCtrl();
  factory_->FreeChartCtrl(chart);
  charts_.clear();
}

TEST_F(IndicatorTest, AQuotePlateHostGetsOnlyTheMovingAverage) {
  struct PlateZone final : VLCtrlZone {
    void SetZoneSize(float, float) override {}
    void OnZoneEvent(void*, int64_t, int64_t) override {}
    const wchar_t* GetZoneName() override { return L"QuotePlate"; }
    VLCtrl* GetCtrl() override { return nullptr; }
  } zone;
  QChartControl* chart = Make();
  chart->SetClient(&zone);
  chart->AddDefaultIndicators();
  EXPECT_EQ(chart->chart()->AreaCount(), 1);
  EXPECT_EQ(Groups(chart->chart(), 0), (std::vector<std::wstring>{L"MA 5 10 20"}));
  // The zone is a local that ends with the test body, while the chart lives until TearDown, so the
  // chart must let go of it first.
  chart->SetClient(nullptr);
}

TEST_F(IndicatorTest, NewPanesTakeTheNextDefaultIndicatorUntilAllSixAreShown) {
  QChartControl* chart = Make();
  KLineControl* c = chart->chart();
  // With true as its first argument AddArea also gives the new pane the next default indicator not
  // yet shown, so six calls use up the list.
  for (int i = 0; i < 6; ++i) c->AddArea(true, true);
  std::vector<std::wstring> names;
  for (int p = 1; p < c->AreaCount(); ++p)
    for (const std::wstring& g : Groups(c, p)) names.push_back(g.substr(0, g.find(L' ')));
  EXPECT_EQ(names, (std::vector<std::wstring>{L"VOL", L"MACD", L"KDJ", L"RSI", L"WR", L"BIAS"}));
  EXPECT_EQ(chart->NextDefaultIndicator(), nullptr);
  // Removing a pane releases its indicator objects.
  c->RemoveArea();
  EXPECT_EQ(hub_.LiveObjects(), 5);
  EXPECT_EQ(chart->indicators().size(), 5u);
  // The parameters: the catalogue's, a default of 0 standing for the
  // alternative value (RSI's second).
  EXPECT_EQ(Groups(c, 4), (std::vector<std::wstring>{L"RSI 6 12 24"}));
}

TEST_F(IndicatorTest, WithoutIndicatorHubNothingIsAdded) {
  // Taken away after the start, so the charts find no hub when they ask. Panes can still be added;
  // only the indicators are missing, and a direct attempt to add one returns -1.
  quoteboard::Context().indicatorHub = nullptr;
  QChartControl* chart = Make();
  chart->AddDefaultIndicators();
  chart->chart()->AddArea(true, true);
  EXPECT_EQ(chart->NextDefaultIndicator(), nullptr);
  EXPECT_TRUE(chart->indicators().empty());
  EXPECT_EQ(chart->AddIndicatorWithParams(0, L"MA", 0, nullptr, true), -1);
}

TEST_F(IndicatorTest, ThePaneAnIndicatorGoesTo) {
  QChartControl* chart = Make();
  KLineControl* c = chart->chart();
  EXPECT_EQ(chart->ResolveIndicatorPane(3, true), 0);
  // This query changes the chart: with only the main pane present, a sub-pane indicator has
  // nowhere to go, so a pane is created for it. The count of 2 on the next line depends on that.
  EXPECT_EQ(chart->ResolveIndicatorPane(0, false), 1);  // a new sub-pane
  EXPECT_EQ(c->AreaCount(), 2);
  c->AddArea(false, true);
  c->AddArea(false, true);
  EXPECT_EQ(chart->ResolveIndicatorPane(2, false), 2);
  // Panes now run from 0 to 3. A number past the end is refused with -1 instead of being moved to
  // the nearest pane.
  EXPECT_EQ(chart->ResolveIndicatorPane(7, false), -1);
  EXPECT_EQ(chart->ResolveIndicatorPane(-1, false), 3);  // the last pane
  quoteboard::KLineControlTestAccess::SetSelectedArea(*c, 2);
  // The main pane cannot take a sub-pane indicator, so 0 falls back to the selected sub-pane,
  // which is 2 here.
  EXPECT_EQ(chart->ResolveIndicatorPane(0, false), 2);
}

TEST_F(IndicatorTest, ApplyIndicatorReplacesTheMainOrTheFirstSubPaneIndicator) {
  QChartControl* chart = Make();
  KLineControl* c = chart->chart();
  chart->AddDefaultIndicators();
  chart->ApplyIndicator(L"BOLL");
  EXPECT_EQ(Groups(c, 0), (std::vector<std::wstring>{L"BOLL 20 2"}));
  chart->ApplyIndicator(L"KDJ");
  EXPECT_EQ(Groups(c, 1), (std::vector<std::wstring>{L"KDJ 9 3 3"}));
  // One object per pane: those of the replaced MA and VOL have been given back to the hub.
  EXPECT_EQ(hub_.LiveObjects(), 2);
}

TEST_F(IndicatorTest, RebuildingKeepsNamesPanesAndParameters) {
  QChartControl* chart = Make();
  KLineControl* c = chart->chart();
  Push(chart, Bars(30));
  c->AddArea(false, true);
  c->AddArea(false, true);
  // These differ from the default parameters (KDJ's are 9, 3, 3), so a rebuild that fell back to
  // the defaults would be noticed. VOL, added last although its pane comes before KDJ's, covers an
  // indicator on default parameters.
  const float ma[2] = {7, 8}, kdj[3] = {11, 4, 2};
  chart->AddIndicatorWithParams(0, L"MA", 2, ma, false);
  chart->AddIndicatorWithParams(2, L"KDJ", 3, kdj, false);
  chart->AddIndicatorWithParams(1, L"VOL", 0, nullptr, true);
  const auto before = std::vector<std::vector<std::wstring>>{Groups(c, 0), Groups(c, 1), Groups(c, 2)};
  hub_.ClearCalls();
  c->RebuildIndicators();
  EXPECT_EQ((std::vector<std::vector<std::wstring>>{Groups(c, 0), Groups(c, 1), Groups(c, 2)}), before);
  EXPECT_EQ(hub_.LiveObjects(), 3);
  EXPECT_EQ(hub_.LastParams(L"KDJ"), (std::vector<float>{11, 4, 2}));
  const std::vector<std::string> calls = hub_.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "DeleteIndexObject MA"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Calculate KDJ"), 1);
}

// MainShell's skin event and the skin dialog (239) apply the theme and
// rebuild the indicators (their names, panes and parameters kept); a chart
// that ended hears no skin event.
TEST_F(IndicatorTest, ASkinChangeRebuildsTheIndicatorsOfEveryLiveChart) {
  struct SkinSpi final : korvane::stubs::QChartSpiStub {
    int skinChanged = 0;
    void OnSkinChanged() override { ++skinChanged; }
  } spi;
  QChartControl* chart = Make();
  chart->SetSpi(&spi);
  KLineControl* c = chart->chart();
  Push(chart, Bars(30));
  const float ma[2] = {7, 8};
  chart->AddIndicatorWithParams(0, L"MA", 2, ma, true);
  const auto before = Groups(c, 0);
  const std::size_t sinks = shell_.sinks.size();
  ASSERT_GE(sinks, 2u);  // the plug-in's and the chart's
  hub_.ClearCalls();
  // Set before the event goes out, because the event carries no skin number and the handlers have
  // to ask the shell for it.
  shell_.skinId = 2;
  // The loop runs over a copy of the list, so a handler that registers or removes a sink cannot
  // invalidate the iteration.
  for (korvane::IFrameEvent* sink : std::vector<korvane::IFrameEvent*>(shell_.sinks))
    sink->OnFrameEvent(korvane::kFrameEventSkin, 0, 0);
  EXPECT_EQ(quoteboard::QuoteSkinConfig::Instance().Colour(0), 0xE6E8ECu);  // the dark set
  std::vector<std::string> calls = hub_.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "DeleteIndexObject MA"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Calculate MA"), 1);
  EXPECT_EQ(Groups(c, 0), before);
  // The dialog: declined changes nothing; confirmed applies and saves the
  // edited set, tells the owner and rebuilds.
  fakes::FakeQuoteSkin* declined = panels_.OfferQuoteSkin();
  declined->confirm = false;
  hub_.ClearCalls();
  c->OnMenuCommand(0, 239);
  EXPECT_EQ(declined->shown, 1);
  EXPECT_TRUE(declined->darkShown);
  // Still zero after both MainShell's event and the declined dialog: the owner is told only of a
  // change confirmed in the chart's own dialog.
  EXPECT_EQ(spi.skinChanged, 0);
  EXPECT_TRUE(hub_.Calls().empty());
  fakes::FakeQuoteSkin* dialog = panels_.OfferQuoteSkin();
  // The dialog edits a raw block of four colour sets. The size is checked before the cast, and set
  // 0 turns out below to be the dark one.
  dialog->edit = [](void* sets, int bytes) {
    ASSERT_EQ(bytes, static_cast<int>(4 * sizeof(korvane::QuoteColourSet)));
    static_cast<korvane::QuoteColourSet*>(sets)[0].Colours[0] = 0x102030;
  };
  c->OnMenuCommand(0, 239);
  EXPECT_EQ(quoteboard::QuoteSkinConfig::Instance().dark().Colours[0], 0x102030u);
  EXPECT_EQ(spi.skinChanged, 1);
  calls = hub_.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Calculate MA"), 1);
  // The value in memory is wiped before Load(), so finding it again proves that it came from the
  // saved file.
  quoteboard::QuoteSkinConfig::Instance().dark().Colours[0] = 0;
  EXPECT_TRUE(quoteboard::QuoteSkinConfig::Instance().Load());
  EXPECT_EQ(quoteboard::QuoteSkinConfig::Instance().dark().Colours[0], 0x102030u);  // saved
  // Ended, the chart leaves MainShell's sinks.
  delete chart->GetCtrl();
  EXPECT_EQ(shell_.sinks.size(), sinks - 1);
  // Sent once more after the control is gone. A sink left registered would now be called on a
  // destroyed object.
  for (korvane::IFrameEvent* sink : std::vector<korvane::IFrameEvent*>(shell_.sinks))
    sink->OnFrameEvent(korvane::kFrameEventSkin, 0, 0);
}

TEST_F(IndicatorTest, IndicatorHubComputesWithoutTheHoldersLock) {
  QChartControl* chart = Make();
  Push(chart, Bars(20));
  chart->AddIndicatorWithParams(0, L"MA", 0, nullptr, false);
  quoteboard::KLineContract* holder = chart->holder();
  bool readerWaited = false;
  // It lives outside the callback because the destructor of a future from std::async waits for its
  // task. Were it local there and the lock held, the callback would never return and the test
  // would hang instead of failing.
  std::future<char> reader;  // ends after the computation, whatever happened
  hub_.WhileCalculating([&] {
    // ClientLink's reader thread storing data meanwhile: it needs the lock.
    reader = std::async(std::launch::async, [holder] { return holder->periodKind(); });
    // When the lock is free the reader finishes at once and the wait ends early. The ten seconds
    // are spent only in the failing case, where the status is not ready.
    readerWaited = reader.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
  });
  chart->RecalcIndicators(false);
  // The callback captures locals by reference, so it is removed before they go out of scope.
  hub_.WhileCalculating(nullptr);
  if (reader.valid()) reader.get();
  EXPECT_FALSE(readerWaited);
}

// The implied-volatility indicator (kind 7) is the option indicator only on
// an option contract: there it takes the option's minute values at each
// bar; on a futures contract it shows nothing, also after a switch back.
TEST_F(IndicatorTest, AKindSevenIndicatorTakesOptionValuesOnlyOnAnOption) {
  link_.AddContract("SHFE|O|CU|2309C68000", 'O');
  const korvane::TContractEntry* option = nullptr;
  link_.Api()->GetContracts("", "SHFE|O|CU|2309C68000", &option, 1, false);
  ASSERT_NE(option, nullptr);
  QChartControl* chart = Make();
  KLineControl* k = chart->chart();
  // The group is looked up anew at each use, so no pointer is kept across a contract switch or a
  // recalculation that might replace it.
  auto ivGroup = [&]() -> CIndicatorGroup* {
    for (int p = 0; p < k->AreaCount(); ++p) {
      const int key = k->Area(p)->FindIndicatorKey(L"IV", false);
      if (key >= 0) return k->Area(p)->FindIndicator(key);
    }
    return nullptr;
  };
  const int onFuture = chart->AddIndicatorWithParams(chart->ResolveIndicatorPane(-1, false), L"IV", 0, nullptr, false);
  ASSERT_GE(onFuture, 0);
  EXPECT_FALSE(chart->IsOptionIndicator(onFuture));
  Push(chart, Bars(5));
  chart->RecalcIndicators(false);
  ASSERT_NE(ivGroup(), nullptr);
  ASSERT_EQ(ivGroup()->series.size(), 1u);
  EXPECT_EQ(ivGroup()->series[0]->GetCount(), 0);  // no line of zeros

  // The key from the futures chart stays valid through the switch; only the answer whether it is
  // an option indicator changes with the contract.
  chart->SetContract(option, 'D', 1, 'K', false, true, false, 1);
  EXPECT_TRUE(chart->IsOptionIndicator(onFuture));
  const std::vector<CltHisQuoteData> bars = Bars(5);
  Push(chart, bars);
  std::vector<korvane::TTimeLinePoint> minutes(2);
  // The minute values carry the exact stamps of bars 1 and 3, and each holds until the next one.
  // Bar 0 therefore gets 0, bars 1 and 2 get 0.25, and bars 3 and 4 get 0.3.
  minutes[0].DateTimeStamp = bars[1].DateTimeStamp;
  minutes[0].ImpliedVolatility = 0.25;
  minutes[1].DateTimeStamp = bars[3].DateTimeStamp;
  minutes[1].ImpliedVolatility = 0.3;
  char key[21] = {};
  // Read again, since the switch to the option gave the chart another page.
  chart->GetPageKey(key);
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnTimeLine(key, false, minutes.data(), 2); });
  chart->RecalcIndicators(false);
  quoteboard::CIndicatorSeries& line = *ivGroup()->series[0];
  ASSERT_EQ(line.GetCount(), 5);
  EXPECT_EQ(line.GetAt(0).Value, 0);  // before the first minute value
  EXPECT_EQ(line.GetAt(2).Value, 0.25);
  EXPECT_EQ(line.GetAt(4).Value, 0.3);

  chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  EXPECT_FALSE(chart->IsOptionIndicator(onFuture));
  EXPECT_EQ(ivGroup()->series[0]->GetCount(), 0);
}

TEST_F(IndicatorTest, TheMainPaneHoldsFiveIndicatorsAtMost) {
  QChartControl* chart = Make();
  KLineControl* c = chart->chart();
  // The same indicator may be added repeatedly, which fills the pane to its limit of five without
  // needing five different names.
  for (int i = 0; i < 5; ++i) chart->AddIndicatorWithParams(0, L"MA", 0, nullptr, false);
  // Showing the menu assigns the command ids, 1000 upward for main-pane indicators and 2000 upward
  // for the others, so it has to come before any name lookup or command.
  c->ShowIndicatorMenu(true, 0, 0);
  ASSERT_EQ(c->IndicatorMenuName(1001), L"BOLL");
  quoteboard::KLineControlTestAccess::SetSelectedArea(*c, 0);
  c->OnIndicatorMenuCommand(1001);
  EXPECT_EQ(c->Area(0)->IndicatorCount(), 5);
  EXPECT_EQ(panels_.BoxTexts(), (std::vector<std::wstring>{L"#424"}));
  // Choosing a shown one removes it.
  c->OnIndicatorMenuCommand(1000);
  EXPECT_EQ(c->Area(0)->IndicatorCount(), 4);
  c->OnIndicatorMenuCommand(1001);
  EXPECT_EQ(c->Area(0)->FindIndicatorKey(L"BOLL", false) >= 0, true);
}

TEST_F(IndicatorTest, TheIndicatorMenusListTheCatalogueByGroup) {
  QChartControl* chart = Make();
  KLineControl* c = chart->chart();
  chart->AddIndicatorWithParams(0, L"BOLL", 0, nullptr, false);
  c->ShowIndicatorMenu(true, 0, 0);
  VCMenu* m = c->indicatorMenu();
  ASSERT_EQ(m->GetCount(), 4u);
  EXPECT_EQ(m->GetMenuId(0), 1000u);
  EXPECT_EQ(m->GetChecked(0), 0);
  EXPECT_NE(m->GetChecked(1), 0);  // BOLL is shown
  EXPECT_EQ(m->GetMenuId(2), 209u);
  EXPECT_EQ(m->GetMenuId(3), 211u);
  // Showing the sub-pane menu replaces the contents of the first, so the menu has to be fetched
  // again before its entries are checked.
  c->ShowIndicatorMenu(false, 0, 0);
  // Type 3 hot (VOL, MACD, KDJ), type 4 (RSI, WR, BIAS), type 7 (IV), user
  // hot and not main (ZC).
  std::vector<std::wstring> names;
  for (int id = 2000; id < 2008; ++id) names.push_back(c->IndicatorMenuName(id));
  EXPECT_EQ(names, (std::vector<std::wstring>{L"VOL", L"MACD", L"KDJ", L"RSI", L"WR", L"BIAS", L"IV", L"ZC"}));
  EXPECT_EQ(c->indicatorMenu()->GetMenuId(4), 210u);
  // A sub-pane choice replaces the selected pane's indicator.
  c->AddArea(false, true);
  chart->AddIndicatorWithParams(1, L"VOL", 0, nullptr, false);
  quoteboard::KLineControlTestAccess::SetSelectedArea(*c, 1);
  c->OnIndicatorMenuCommand(2001);
  EXPECT_EQ(Groups(c, 1), (std::vector<std::wstring>{L"MACD 12 26 9"}));
  // Command 211 empties the selected pane but keeps the pane. The one object still alive
  // afterwards is BOLL in the main pane.
  c->OnIndicatorMenuCommand(211);
  EXPECT_TRUE(Groups(c, 1).empty());
  EXPECT_EQ(hub_.LiveObjects(), 1);
}

// History time-sharing charts share one indicator: applying it replaces
// what the chart shows; the indicator menu of a history chart chooses it
// for every history chart, that of any other chart does not.
TEST_F(IndicatorTest, HistoryTimeSharingChartsShowTheIndicatorLastChosenOnOne) {
  QChartControl* past = Make();
  past->ShowHistoryDay(cu_, 20230105);
  KLineControl* c = past->chart();
  ASSERT_TRUE(c->hisTLine());
  const float ma[2] = {5, 10};
  past->AddIndicatorWithParams(0, L"MA", 2, ma, false);
  // MA was added by hand in the main pane. Applying the shared indicator removes it and shows VOL,
  // the initial choice, in a sub-pane, so a single object remains.
  c->ApplyHisTLineIndex();
  ASSERT_EQ(c->AreaCount(), 2);
  EXPECT_TRUE(Groups(c, 0).empty());
  EXPECT_EQ(Groups(c, 1), (std::vector<std::wstring>{L"VOL 5 10"}));  // its default parameters
  EXPECT_EQ(hub_.LiveObjects(), 1);
  // Chosen on a live chart: kept to that chart.
  QChartControl* live = Make();
  live->chart()->AddArea(false, true);
  quoteboard::KLineControlTestAccess::SetSelectedArea(*live->chart(), 1);
  live->chart()->ShowIndicatorMenu(false, 0, 0);
  live->chart()->OnIndicatorMenuCommand(2002);  // KDJ
  EXPECT_EQ(quoteboard::Charts().hisTLineIndex, L"VOL");
  // Chosen on the history chart: every history chart shows it.
  quoteboard::KLineControlTestAccess::SetSelectedArea(*c, 1);
  c->ShowIndicatorMenu(false, 0, 0);
  c->OnIndicatorMenuCommand(2001);  // MACD
  EXPECT_EQ(quoteboard::Charts().hisTLineIndex, L"MACD");
  EXPECT_EQ(Groups(c, 1), (std::vector<std::wstring>{L"MACD 12 26 9"}));
  QChartControl* other = Make();
  other->ShowHistoryDay(cu_, 20230106);
  // A history chart without an indicator takes it at its day switch.
  EXPECT_EQ(Groups(other->chart(), 1), (std::vector<std::wstring>{L"MACD 12 26 9"}));
  // Applying it a second time must not add a second MACD.
  other->chart()->ApplyHisTLineIndex();
  EXPECT_EQ(Groups(other->chart(), 1), (std::vector<std::wstring>{L"MACD 12 26 9"}));
  // Not on a chart of today.
  const int objects = hub_.LiveObjects();
  live->chart()->ApplyHisTLineIndex();
  EXPECT_EQ(hub_.LiveObjects(), objects);
}

TEST_F(IndicatorTest, ConfirmedParametersReachTheObjectTheStoreAndTheNextChart) {
  lang_.texts[102] = L"%s %d parameters";  // a translator's slip: one conversion too many
  fakes::FakeModifyParam* dialog = panels_.OfferModifyParam();
  QChartControl* chart = Make();
  KLineControl* c = chart->chart();
  Push(chart, Bars(30));
  // The temporary vector lives until the end of the full expression, so the pointer is good for
  // this call only; the chart must not keep it.
  const int key = chart->AddIndicatorWithParams(0, L"MA", 3, std::vector<float>{5, 10, 20}.data(), true);
  // Runs while the dialog is open, as a user's confirmation would, so the command below returns
  // with the new values already applied.
  dialog->whileShown = [](fakes::FakeModifyParam& d) { d.Confirm({6, 12, 24}); };
  quoteboard::KLineControlTestAccess::SetSelectedArea(*c, 0);
  c->OnIndicatorMenuCommand(209);
  EXPECT_EQ(dialog->shown, 1);
  // The title shows the name; the stray conversion stays text.
  EXPECT_NE(dialog->title.find(L"MA"), std::wstring::npos) << dialog->title;
  EXPECT_NE(dialog->title.find(L"%d"), std::wstring::npos) << dialog->title;
  ASSERT_EQ(dialog->paramsSet, 1);
  EXPECT_EQ(quoteboard::FromUtf16Field(&dialog->params.Params[1], 11), L"N2");
  EXPECT_EQ(Groups(c, 0), (std::vector<std::wstring>{L"MA 6 12 24"}));
  // The key from before the dialog still finds the indicator: confirming changes its parameters
  // and keeps its identity.
  EXPECT_EQ(chart->indicators().at(key)->Params[2], 24);
  EXPECT_EQ(hub_.LastParams(L"MA"), (std::vector<float>{6, 12, 24}));
  EXPECT_NE(ReadFile(quoteboard::IndicatorParamStore::JsonPath()).find(R"("ParamName":"MA")"), std::string::npos);
  // A new chart reloads the store and takes the confirmed values.
  QChartControl* next = Make();
  next->AddDefaultIndicators();
  EXPECT_EQ(Groups(next->chart(), 0), (std::vector<std::wstring>{L"MA 6 12 24"}));
}

TEST_F(IndicatorTest, TheEditorsSaveReloadsParametersCatalogueAndIndicators) {
  QChartControl* chart = Make();
  KLineControl* c = chart->chart();
  chart->AddIndicatorWithParams(0, L"MA", 1, std::vector<float>{5}.data(), false);
  // Changes the file behind the store's back, as the editor does, so the value 9 can reach memory
  // only through a reload.
  WriteFile(quoteboard::IndicatorParamStore::JsonPath(),
            R"({"nMapParamSize":1,"mapParam":[{"ParamName":"MA","vParramSize":1,"vParams":[{"Value":9}]}]})");
  hub_.ClearCalls();
  c->OnMsg(quoteboard::kMsgEditorResponse, nullptr);
  // This message reloads the catalogue and the store but computes and rebuilds nothing, so it is
  // the hub's only call.
  EXPECT_EQ(hub_.Calls(), (std::vector<std::string>{"ReloadCatalog"}));
  quoteboard::IndicatorParamList list;
  ASSERT_TRUE(quoteboard::IndicatorParamStore::Instance().GetParams(L"MA", list));
  EXPECT_EQ(static_cast<float>(list.at(0).Value), 9);
  // Every chart rebuilds its groups; an open parameter dialog is refilled.
  fakes::FakeModifyParam* dialog = panels_.OfferModifyParam();
  dialog->whileShown = [c](fakes::FakeModifyParam&) { c->OnMsg(quoteboard::kMsgEditorAll, nullptr); };
  quoteboard::KLineControlTestAccess::SetSelectedArea(*c, 0);
  c->OnIndicatorMenuCommand(209);
  // Filled once on opening and once more when the message arrived while it was open.
  EXPECT_EQ(dialog->paramsSet, 2);
  // The rebuild keeps the chart's own parameter 5 although the store now says 9: stored values
  // serve newly added indicators, not those already shown.
  EXPECT_EQ(Groups(c, 0), (std::vector<std::wstring>{L"MA 5"}));
  const std::vector<std::string> calls = hub_.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "DeleteIndexObject MA"), 1);
}

// ---- Option chain and tool bar ------------------------------------------------------------------

TEST_F(IndicatorTest, OptionChainCommandsGoToTheirGroups) {
  struct Zone final : VLCtrlZone {
    void SetZoneSize(float, float) override {}
    void OnZoneEvent(void*, int64_t, int64_t) override {}
    const wchar_t* GetZoneName() override { return L"QuoteFrames"; }
    VLCtrl* GetCtrl() override { return nullptr; }
  } zone;
  const korvane::TContractEntry* m = link_.AddContract("DCE|F|M|2309");
  QChartControl* chart = Make();
  chart->SetClient(&zone);
  // The option command is derived from the contract on the chart: DCE|F|M|2309 becomes
  // DCE|O|M|2309, with only the type letter exchanged.
  chart->SetContract(m, 'D', 1, 'K', false, true, false, 1);
  shell_.sent.clear();
  // Both commands send the same option series. 269 goes to group 7 along with the chart's own zone
  // as the window, 270 to group 1 without a window.
  chart->chart()->OnMenuCommand(0, 269);
  chart->chart()->OnMenuCommand(0, 270);
  ASSERT_EQ(shell_.sent.size(), 2u);
  EXPECT_EQ(shell_.sent[0].group, 7);
  EXPECT_EQ(shell_.sent[0].window, static_cast<void*>(&zone));
  EXPECT_EQ(shell_.sent[0].sender, "OptionLink");
  EXPECT_EQ(shell_.sent[0].command, "DCE|O|M|2309");
  EXPECT_EQ(shell_.sent[0].text, "");
  EXPECT_EQ(shell_.sent[1].group, 1);
  EXPECT_EQ(shell_.sent[1].window, nullptr);
  EXPECT_EQ(shell_.sent[1].command, "DCE|O|M|2309");
  chart->SetClient(nullptr);
}

TEST_F(IndicatorTest, ToolBarRecordsBecomeButtonsOfTheMainBar) {
  QChartControl* chart = Make();
  // Button ids are 201 plus an offset that is not the tool's number: tool 3 has offset 4, while
  // tool 23, confirmed below, has offset 3.
  shell_.toolbar = {201, 201 + 4, 201 + 33, 500};  // tools 0, 3, 22 and another command
  fakes::FakeDrawToolsSetting* dialog = panels_.OfferDrawToolsSetting();
  EXPECT_EQ(chart->SelectDrawTool(true, 0), 1);
  EXPECT_EQ(dialog->shownTools, (std::vector<int>{0, 3}));
  korvane::DrawToolEntry shown{}, hidden{};
  shown.ToolType = 23;
  shown.Shown = 1;
  // 0xE6A1 does not fit a signed 16-bit field and is stored as a negative number, so the code must
  // widen it without its sign for the button to get the same glyph back.
  shown.Glyph = static_cast<std::int16_t>(0xE6A1);
  hidden.ToolType = 3;
  // Tool 23 is marked shown and not yet on the bar, so it is added; tool 3 is on the bar but not
  // marked, so it is removed. Tool 0 is in neither record and stays untouched.
  dialog->tools = {shown, hidden};
  shell_.added.clear();
  dialog->Confirm();
  ASSERT_EQ(shell_.added.size(), 1u);
  EXPECT_EQ(shell_.added[0].bar, 0);
  EXPECT_EQ(shell_.added[0].id, 201 + 3);
  EXPECT_EQ(shell_.added[0].caption, L"#399");
  EXPECT_EQ(shell_.added[0].glyph, static_cast<wchar_t>(0xE6A1));
  EXPECT_EQ(shell_.added[0].command, "DrawTools");
  EXPECT_EQ(shell_.added[0].parameter, "23");
  EXPECT_EQ(shell_.removed, (std::vector<int>{201 + 4}));
}

}  // namespace
}  // namespace boardtest
