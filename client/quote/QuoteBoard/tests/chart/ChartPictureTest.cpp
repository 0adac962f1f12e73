// The chart's picture: the value axis, the panes' ranges and labels, the
// price series, the layout of the control, its painting and its title row.
// Paints go to an image target; the tests read the model, the texts the
// paint wrote (through the chart's text hook) and pixel colours.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "ShippedTexts.h"
#include "ChartSpiStubs.h"
#include "ChartArea.h"
#include "ChartFacade.h"
#include "ChartGlobals.h"
#include "ChartSkin.h"
#include "D2dPainter.h"
#include "KLineControl.h"
#include "KLineControlTestAccess.h"
#include "PriceSeries.h"
#include "QuoteBoardFactory.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "TestForms.h"
#include "ValueAxis.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/QuoteBoardApi.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/TextRunWatch.h"

namespace boardtest {
namespace {

namespace gfx = platform::gfx;
using korvane::CltHisQuoteData;
using quoteboard::ChartArea;
using quoteboard::ChartRole;
using quoteboard::ChartTextRecord;
using quoteboard::KLineControl;
using quoteboard::QChartControl;
using quoteboard::ValueAxis;

constexpr std::uint64_t kDay = 1000000000ULL;

// ---- ValueAxis ---------------------------------------------------------------------

ValueAxis Axis(float top, float bottom, double low, double high) {
  ValueAxis a;
  a.band[1] = top;
  a.band[3] = bottom;
  if (low <= high) {
    a.low = low;
    a.high = high;
  }
  return a;
}

TEST(ChartValueAxis, RangesAndPixels) {
  // A 10-pixel drag in a 300-pixel band moves 100..160 by 60 x 10 / 300.
  ValueAxis drag = Axis(0, 300, 1, 0);
  drag.Include(100, 160, 10, false);
  EXPECT_DOUBLE_EQ(drag.low, 102);
  EXPECT_DOUBLE_EQ(drag.high, 162);
  EXPECT_DOUBLE_EQ(drag.base, 132);

  const struct {
    const char* name;
    ValueAxis axis;
    bool inverted;
    double value;
    int y;
  } rows[] = {
      {"flat range: the middle", Axis(0, 300, 50, 50), false, 80, 149},
      {"empty range: the bottom", Axis(0, 300, 1, 0), false, 80, 300},
      {"empty range inverted: the top", Axis(0, 300, 1, 0), true, 80, 0},
      {"linear", Axis(0, 300, 100, 160), false, 130, 150},
      {"linear inverted", Axis(0, 300, 100, 160), true, 130, 150},
      {"top value inverted", Axis(0, 300, 100, 160), true, 160, 300},
  };
  for (auto row : rows) {
    row.axis.inverted = row.inverted;
    EXPECT_EQ(row.axis.ValueToY(row.value, false, false), row.y) << row.name;
  }

  // Logarithmic with a low end at or below zero falls back to the linear formulas.
  ValueAxis log = Axis(0, 300, 1, 0);
  log.logarithmic = true;
  log.Include(-20, 100, 0, false);
  EXPECT_EQ(log.logLow, 0.0);
  EXPECT_NEAR(log.logHigh, std::log(100.0), 1e-12);
  ValueAxis linear = Axis(0, 300, -20, 100);
  EXPECT_EQ(log.ValueToY(40, false, false), linear.ValueToY(40, false, false));
  EXPECT_DOUBLE_EQ(log.YToValue(150, false), linear.YToValue(150, false));
  // A real logarithmic axis does not map 40 where the linear one does.
  ValueAxis real = Axis(0, 300, 1, 0);
  real.logarithmic = true;
  real.Include(10, 1000, 0, false);
  EXPECT_NEAR(real.ValueToY(100, false, false), 150, 1);  // halfway in logarithms (linear: 272)
  EXPECT_EQ(real.ValueToY(100, false, true), 272);
}

TEST(ChartValueAxis, ABandWithoutHeightKeepsTheRangeFinite) {
  for (float bottom : {0.0f, -5.0f}) {
    ValueAxis a = Axis(0, bottom, 1, 0);
    a.Include(100, 160, 10, false);
    EXPECT_TRUE(std::isfinite(a.low)) << bottom;
    EXPECT_TRUE(std::isfinite(a.high)) << bottom;
    EXPECT_DOUBLE_EQ(a.low, 100) << bottom;
    EXPECT_DOUBLE_EQ(a.high, 160) << bottom;
  }
}

// ---- Charts from the factory, painted to an image --------------------------------------

// The chart's host: no side panel unless told.
class RecordingSpi final : public korvane::stubs::QChartSpiStub {
 public:
  int sideDepth = 0;
  int GetSidePanelDepth() override { return sideDepth; }
};

CltHisQuoteData Bar(std::uint32_t index, std::uint64_t stamp, double open, double high, double low, double close) {
  CltHisQuoteData b{};
  b.Index = index;
  b.TradeDate = static_cast<std::uint32_t>(stamp / kDay);
  b.DateTimeStamp = stamp;
  b.Open = open;
  b.High = high;
  b.Low = low;
  b.Close = close;
  b.Qty = 10;
  return b;
}

std::vector<CltHisQuoteData> Daily(int n, double base = 68000) {
  std::vector<CltHisQuoteData> bars;
  for (int i = 0; i < n; ++i) {
    const double c = base + 10 * (i % 7) - 30;
    bars.push_back(Bar(std::uint32_t(i), (20230101ULL + std::uint64_t(i % 28)) * kDay, c - 10, c + 20, c - 20, c));
  }
  return bars;
}

class PictureTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Start();
    cu_ = link_.AddContract("SHFE|F|CU|2309");
    al_ = link_.AddContract("SHFE|F|AL|2309");
    link_.SetCommodityTerms("SHFE|F|CU", 0, 10, 1, 5, 1);
    link_.SetCommodityTerms("SHFE|F|AL", 0, 5, 1, 5, 1);
    quoteboard::SetChartTextHook([this](const ChartTextRecord& r) { texts_.push_back(r); });
  }
  void TearDown() override {
    quoteboard::SetChartTextHook(nullptr);
    if (HasFailure() && target_)
      target_->SavePng(folder_ + "/../chart-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                       ".png");
    for (auto* c : charts_) {
      delete c->GetCtrl();
      factory_->FreeChartCtrl(c);
    }
    Pump();
    quoteboard::Charts() = quoteboard::ChartGlobals{};
    quoteboard::ResetQuoteSettingsForTest();
    BoardTest::TearDown();
  }
  QChartControl* Make(bool quant = false, int w = 660, int h = 400) {
    auto* chart = static_cast<QChartControl*>(factory_->CreateChartCtrl(quant ? 1 : 0));
    charts_.push_back(chart);
    chart->SetSpi(&spi_);
    chart->SetRect(0, 0, w, h);
    return chart;
  }
  std::string Key(QChartControl* chart) {
    char key[21] = {};
    chart->GetPageKey(key);
    return key;
  }
  void Push(QChartControl* chart, const std::vector<CltHisQuoteData>& bars) {
    const std::string key = Key(chart);
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) {
      s->OnKLine(key.c_str(), 0, false, bars.data(), std::uint32_t(bars.size()));
    });
  }
  void Snapshot(QChartControl* chart, const korvane::TChartSnapshot& snapshot) {
    const std::string key = Key(chart);
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnKLineSnapshot(key.c_str(), &snapshot); });
  }
  void Paint(QChartControl* chart) {
    KLineControl* control = chart->chart();
    float w = 0, h = 0;
    control->GetSize(w, h);
    target_ = gfx::RenderTarget::CreateImageTarget(static_cast<int>(w), static_cast<int>(h));
    target_->BeginDraw();
    texts_.clear();
    control->PaintTo(target_.get(), true);
    target_->EndDraw();
  }
  std::uint32_t At(int x, int y) const { return target_->ReadPixel(x, y) & 0xFFFFFF; }
  // Whether the colour appears within `reach` rows of (x, y).
  bool ColourNear(int x, int y, std::uint32_t colour, int reach = 1) const {
    for (int dy = -reach; dy <= reach; ++dy)
      if (At(x, y + dy) == colour) return true;
    return false;
  }
  const ChartTextRecord* Find(const std::wstring& text, int role = -1) const {
    for (const auto& r : texts_)
      if (r.text == text && (role < 0 || static_cast<int>(r.role) == role)) return &r;
    return nullptr;
  }
  bool AnyContains(const std::wstring& part) const {
    return std::any_of(texts_.begin(), texts_.end(), [&](const auto& r) { return r.text.find(part) != std::wstring::npos; });
  }
  void Settings(const std::function<void(korvane::TBaseQuoteCfg&)>& change) {
    korvane::QuoteSettingsBlock block = quoteboard::QuoteSettings();
    change(block.Base);
    quoteboard::SetQuoteSettings(&block);
  }
  // The x of bar i's centre and the y of a price in pane 0.
  int BarX(KLineControl* c, int i) const {
    const quoteboard::BarAxis& a = c->axis();
    return static_cast<int>(a.band[0]) + a.BarsToPixels(i - a.firstBar) + static_cast<int>(a.BarWidth()) / 2;
  }
  int PriceY(KLineControl* c, double price) const { return static_cast<int>(c->Area(0)->ValueToY(price, false)); }

  quoteboard::QuoteBoardFactory factoryObject_;
  korvane::IQuoteBoardFactoryApi* factory_ = &factoryObject_;
  const korvane::TContractEntry* cu_ = nullptr;
  const korvane::TContractEntry* al_ = nullptr;
  RecordingSpi spi_;
  std::vector<QChartControl*> charts_;
  std::unique_ptr<gfx::RenderTarget> target_;
  std::vector<ChartTextRecord> texts_;
};

// ---- Layout --------------------------------------------------------------------------

TEST_F(PictureTest, LayoutRectanglesFollowSizeAxesAndKind) {
  const struct {
    const char* name;
    int w, h;
    std::uint16_t denominator;
    std::uint8_t precision;
    bool rightSetting, showX;
    char kind;
    float titleBottom, xAxisTop, left, right;
  } rows[] = {
      {"18 high: no title", 660, 18, 1, 0, false, true, 'K', 0, 2, 60, 660},
      {"no time axis", 660, 400, 1, 0, false, false, 'K', 19, 400, 60, 660},
      {"denominator 4: 100 wide", 660, 400, 4, 0, false, true, 'K', 19, 384, 100, 660},
      {"6 decimals: 70 wide", 660, 400, 1, 6, false, true, 'K', 19, 384, 70, 660},
      {"right-axis setting on", 660, 400, 1, 0, true, true, 'K', 19, 384, 0, 600},
      {"time-sharing: both", 660, 400, 1, 0, false, true, 'D', 19, 384, 60, 600},
      {"narrower than an axis", 50, 400, 1, 0, false, true, 'K', 19, 384, 0, 50},
  };
  for (const auto& r : rows) {
    link_.SetCommodityTerms("SHFE|F|CU", r.precision, 10, 1, 5, r.denominator);
    Settings([&](korvane::TBaseQuoteCfg& b) { b.cKlineYAxis = r.rightSetting ? 1 : 0; });
    QChartControl* chart = Make(false, r.w, r.h);
    quoteboard::KLineControlTestAccess::SetShowAxes(*chart->chart(), true, r.showX);
    chart->SetContract(cu_, r.kind == 'D' ? 'M' : 'D', 1, r.kind, false, true, false, r.kind == 'D' ? 0 : 1);
    KLineControl* c = chart->chart();
    c->Layout();
    EXPECT_EQ(c->titleRect().bottom, r.titleBottom) << r.name;
    EXPECT_EQ(c->timeAxisRect().top, r.xAxisTop) << r.name;
    EXPECT_EQ(c->leftAxisRect().right, r.left) << r.name;
    EXPECT_EQ(c->rightAxisRect().left, r.right) << r.name;
    EXPECT_EQ(c->plotRect().left, r.left) << r.name;
    EXPECT_EQ(c->plotRect().right, r.right) << r.name;
  }
}

TEST_F(PictureTest, PaneSharesAndTheSeventhPane) {
  const std::vector<std::vector<double>> shares = {
      {}, {1.0}, {0.7, 0.3}, {0.64, 0.18, 0.18}, {0.568, 0.144, 0.144, 0.144}, {0.4816, 0.1296, 0.1296, 0.1296, 0.1296},
  };
  for (int n = 1; n <= 5; ++n) {
    const std::vector<double> got = quoteboard::PaneShares(n);
    ASSERT_EQ(got.size(), shares[std::size_t(n)].size()) << n;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], shares[std::size_t(n)][i], 1e-9) << n << " " << i;
  }
  EXPECT_NEAR(quoteboard::PaneShares(6)[0], 0.37792, 1e-9);
  EXPECT_NEAR(quoteboard::PaneShares(6)[1], 0.124416, 1e-9);
  EXPECT_NEAR(quoteboard::PaneShares(7)[0], 0.253504, 1e-9);
  EXPECT_NEAR(quoteboard::PaneShares(7)[6], 0.124416, 1e-9);

  QChartControl* chart = Make();
  KLineControl* c = chart->chart();
  for (int i = 1; i < 7; ++i) c->AddArea(false, true);
  ASSERT_EQ(c->AreaCount(), 7);
  c->AddArea(false, true);
  EXPECT_EQ(c->AreaCount(), 7);
  ASSERT_EQ(panels_.BoxTexts().size(), 1u);
  EXPECT_EQ(panels_.BoxTexts()[0], L"#136");

  // Pane 3 of 5 selected and removed: four panes, shares reset, selection 0.
  while (c->AreaCount() > 5) c->RemoveArea();
  quoteboard::KLineControlTestAccess::SetSelectedArea(*c, 3);
  ChartArea* fourth = c->Area(4);
  c->RemoveArea();
  ASSERT_EQ(c->AreaCount(), 4);
  EXPECT_EQ(c->Area(3), fourth);
  EXPECT_EQ(c->selectedArea(), 0);
  EXPECT_NEAR(c->Area(0)->heightShare, 0.568, 1e-9);
  EXPECT_NEAR(c->Area(1)->heightShare, 0.144, 1e-9);
}

TEST_F(PictureTest, APaneBelowEighteenPixelsIsEighteenHigh) {
  QChartControl* chart = Make(false, 660, 100);  // plot 65 high
  KLineControl* c = chart->chart();
  c->AddArea(false, true);
  c->Area(1)->heightShare = 0.1;  // 6 pixels of 65
  c->Layout();
  EXPECT_EQ(c->Area(1)->rcPane.bottom - c->Area(1)->rcPane.top, 18);
  EXPECT_EQ(c->Area(1)->rcPane.top, c->Area(0)->rcPane.bottom + 1);
}

// ---- Panes: ranges and labels -----------------------------------------------------------

// An indicator with a fixed range (a stand-in for an indicator group), and
// with `low2` < `high2` a line on its own scale on the right axis.
class RangeIndicator final : public quoteboard::IPaneIndicator {
 public:
  RangeIndicator(int kind, double low, double high, double low2 = 0, double high2 = 0)
      : kind_(kind), low_(low), high_(high), low2_(low2), high2_(high2) {}
  int AxisKind() const override { return kind_; }
  int Decimals() const override { return 2; }
  bool ValueRange(std::int64_t, double& low, double& high) override {
    low = low_;
    high = high_;
    return true;
  }
  bool UsesSecondScale() const override { return low2_ < high2_; }
  bool SecondRange(std::int64_t, double& low, double& high) override {
    low = low2_;
    high = high2_;
    return low2_ < high2_;
  }
  void SetAxes(const ValueAxis&, const ValueAxis&) override {}
  void Draw(quoteboard::D2dPainter&, bool, bool) override {}
  float DrawTitle(quoteboard::D2dPainter&, const D2D_RECT_F&, float x) override { return x; }

 private:
  int kind_;
  double low_, high_, low2_, high2_;
};

class PaneTest : public PictureTest {
 protected:
  // A bare pane over a bar store: two bars spanning low..high.
  void Prices(double low, double high, std::uint8_t precision, double tick) {
    link_.SetCommodityTerms("SHFE|F|CU", precision, tick, 1, 5, 1);
    axis_.SetContract(cu_);
    bars_ = {Bar(0, 20230601ULL * kDay, low, high, low, high), Bar(1, 20230602ULL * kDay, high, high, low, low)};
    series_.SetBars(bars_.data(), 2);
    series_.axis = &axis_;
    axis_.SetBarStore(&series_.bars());
    axis_.band[2] = 600;
    axis_.Relayout(true);
    pane_.AddSeries(&series_);
  }
  void Size(ChartArea& pane, float height) {
    pane.rcLeftAxis = D2D_RECT_F{0, 0, 60, height};
    pane.rcDraw = D2D_RECT_F{60, 0, 600, height};
    pane.rcPane = pane.rcDraw;
  }
  std::vector<std::wstring> Labels(const ValueAxis& a) {
    std::vector<std::wstring> out;
    for (const auto& l : a.labels)
      if (l.shown) out.emplace_back(l.text);
    return out;
  }
  quoteboard::BarAxis axis_{nullptr};
  quoteboard::CCandleSeries series_{'K'};
  std::vector<CltHisQuoteData> bars_;
  ChartArea pane_{&axis_, nullptr};
};

TEST_F(PaneTest, PriceLabelStyles) {
  Size(pane_, 300);
  Prices(100, 152.36, 2, 0.01);
  Settings([](korvane::TBaseQuoteCfg& b) { b.cKLineAxisScale = 2; });
  pane_.UpdateScales(true, false, 0, 1);
  EXPECT_EQ(Labels(pane_.mainAxis),
            (std::vector<std::wstring>{L"100.00", L"110.00", L"120.00", L"126.18", L"132.36", L"142.36"}));

  Prices(3517, 3600, 0, 1);
  Settings([](korvane::TBaseQuoteCfg& b) { b.cKLineAxisScale = 0; });
  Size(pane_, 240);  // four labels at most
  pane_.UpdateScales(true, false, 0, 1);
  EXPECT_EQ(Labels(pane_.mainAxis), (std::vector<std::wstring>{L"3528", L"3549", L"3570", L"3591"}));
  // Labels are placed where their value maps.
  EXPECT_EQ(pane_.mainAxis.labels[0].pos, pane_.mainAxis.ValueToY(352800, false, false));
}

TEST_F(PaneTest, IndicatorPanesRangesAndLabels) {
  const struct {
    int kind;
    double low, high;
    float height;
    double wantLow, wantHigh;
    std::size_t labels;
  } rows[] = {
      {0, 5, 9, 300, 0, 9, 2},     // volume-like: zero always shown
      {1, 5, 9, 300, 5, 9, 2},
      {1, 0, 100, 100, 0, 100, 0}, // 100 pixels: no label
      {1, 0, 100, 200, 0, 100, 2}, // 200 pixels: two
  };
  for (const auto& r : rows) {
    ChartArea pane(&axis_, nullptr);
    Size(pane, r.height);
    pane.AddIndicator(1, std::make_unique<RangeIndicator>(r.kind, r.low, r.high));
    pane.UpdateScales(false, false, 0, 1);
    const double m = double(pane.mainAxis.multiplier);
    EXPECT_DOUBLE_EQ(pane.mainAxis.low / m, r.wantLow) << r.kind << " " << r.height;
    EXPECT_DOUBLE_EQ(pane.mainAxis.high / m, r.wantHigh) << r.kind << " " << r.height;
    EXPECT_EQ(Labels(pane.mainAxis).size(), r.labels) << r.kind << " " << r.height;
  }
}

// Volume panes label whole numbers only, each once and where its value maps,
// put zero on their floor, and their right axis never shows the value of an empty scale: a
// time-sharing chart of one minute with two lots (the first session's) read
// 1, 1, 0, 0 on the left and -9223372036854775808 on the right.
TEST_F(PaneTest, VolumePanesLabelDistinctWholeNumbersOnBothAxes) {
  using Texts = std::vector<std::wstring>;
  const struct {
    bool timeSharing;
    double high;
    float height;
    Texts left;
  } rows[] = {
      {true, 2, 200, {L"1"}},                   // one minute, two lots
      {true, 3, 200, {L"1", L"2"}},
      {true, 0, 200, {}},                       // no volume yet
      {true, 1000, 200, {L"200", L"400", L"600", L"800"}},
      {false, 2, 300, {L"1"}},                  // a K-line's volume pane
      {false, 1, 300, {}},
      {false, 9, 300, {L"3", L"6"}},
  };
  for (const auto& r : rows) {
    ChartArea pane(&axis_, nullptr);
    Size(pane, r.height);
    pane.AddIndicator(1, std::make_unique<RangeIndicator>(0, 0, r.high));
    pane.UpdateScales(false, r.timeSharing, 0, 1);
    EXPECT_EQ(Labels(pane.mainAxis), r.left) << r.high << " " << r.timeSharing;
    // No volume stands on the pane's floor, also where there is none at all.
    EXPECT_EQ(pane.mainAxis.ValueToY(0, true, true), int(r.height)) << r.high << " " << r.timeSharing;
    for (const auto& l : pane.mainAxis.labels) {
      if (!l.shown) break;
      EXPECT_EQ(l.pos, pane.mainAxis.ValueToY(std::stod(l.text), true, true)) << r.high << " " << l.text;
    }
    if (r.timeSharing) EXPECT_EQ(Labels(pane.secondAxis), r.left) << r.high;
  }
  // A line on its own scale labels the right axis from that scale.
  ChartArea pane(&axis_, nullptr);
  Size(pane, 200);
  pane.AddIndicator(1, std::make_unique<RangeIndicator>(0, 0, 2, 10000, 10004));
  pane.UpdateScales(false, true, 0, 1);
  EXPECT_EQ(Labels(pane.mainAxis), (Texts{L"1"}));
  EXPECT_EQ(Labels(pane.secondAxis), (Texts{L"10000", L"10001", L"10002", L"10003"}));
}

TEST_F(PaneTest, OverlaysFoldOrTakeTheirOwnScale) {
  Size(pane_, 300);
  Prices(100, 110, 0, 1);
  quoteboard::CCandleSeries overlay('K');
  std::vector<CltHisQuoteData> other = {Bar(0, 20230601ULL * kDay, 95, 102, 90, 96)};
  overlay.SetBars(other.data(), 1);
  overlay.axis = &axis_;
  overlay.id = 1;
  overlay.isOverlay = true;
  pane_.AddSeries(&overlay);
  const double m = 100;  // precision 0
  pane_.UpdateScales(true, false, 0, 1);  // one scale, folded about the middle 105
  EXPECT_DOUBLE_EQ(pane_.mainAxis.low / m, 90);
  EXPECT_DOUBLE_EQ(pane_.mainAxis.high / m, 120);
  EXPECT_DOUBLE_EQ(overlay.valueAxis.high / m, 120);
  pane_.UpdateScales(true, false, 0, 2);  // its own scale
  EXPECT_DOUBLE_EQ(pane_.mainAxis.low / m, 100);
  EXPECT_DOUBLE_EQ(pane_.mainAxis.high / m, 110);
  EXPECT_TRUE(overlay.onSecondAxis);
  EXPECT_DOUBLE_EQ(overlay.valueAxis.low / m, 90);
  EXPECT_DOUBLE_EQ(overlay.valueAxis.high / m, 102);
}

TEST_F(PaneTest, PriceOnlyRangeKeepsIndicatorsOutOfTheMainPane) {
  Size(pane_, 300);
  Prices(100, 110, 0, 1);
  pane_.AddIndicator(1, std::make_unique<RangeIndicator>(1, 100, 150));  // an average above the prices
  pane_.UpdateScales(true, false, 0, 1);
  EXPECT_DOUBLE_EQ(pane_.mainAxis.high / 100, 150);
  Settings([](korvane::TBaseQuoteCfg& b) { b.cKLineYAxisRange = 1; });
  pane_.UpdateScales(true, false, 0, 1);
  EXPECT_DOUBLE_EQ(pane_.mainAxis.high / 100, 110);
}

// ---- Price series ---------------------------------------------------------------------------

class SnapshotHost final : public quoteboard::PriceSeriesHost {
 public:
  korvane::TChartSnapshot snapshot{};
  const korvane::TChartSnapshot& SeriesSnapshot() const override { return snapshot; }
  bool SeriesPastDay() const override { return false; }
  bool SeriesHasMain() const override { return true; }
};

TEST_F(PaneTest, TimeSharingRangeAndEmptyLines) {
  const struct {
    double tick, half;
  } rows[] = {{0.2, 2}, {0.05, 0}};
  SnapshotHost host;
  host.snapshot.PreSettle.Set = 1;
  const double settle = 100;
  std::memcpy(host.snapshot.PreSettle.Value, &settle, 8);
  for (const auto& r : rows) {
    link_.SetCommodityTerms("SHFE|F|CU", 2, r.tick, 1, 5, 1);
    axis_.SetContract(cu_);
    quoteboard::CTLineSeries line;
    std::vector<CltHisQuoteData> empty(3);  // minutes without a price yet
    for (std::uint32_t i = 0; i < 3; ++i) empty[i].Index = i;
    line.SetBars(empty.data(), 3);
    line.axis = &axis_;
    line.host = &host;
    axis_.SetBarStore(&line.bars());
    axis_.firstBar = 0;
    axis_.lastBar = 2;
    double low = -1, high = -1;
    ASSERT_TRUE(line.GetValueRange(low, high)) << r.tick;
    EXPECT_DOUBLE_EQ(high - settle, r.half) << r.tick;
    EXPECT_DOUBLE_EQ(settle - low, r.half) << r.tick;
  }
  for (auto* series : std::initializer_list<quoteboard::CCandleSeries*>{new quoteboard::CTickSeries, new quoteboard::CForexSeries}) {
    std::unique_ptr<quoteboard::CCandleSeries> owned(series);
    series->axis = &axis_;
    double low = -7, high = -7;
    EXPECT_TRUE(series->GetValueRange(low, high)) << series->kind();
    EXPECT_EQ(low, -7) << series->kind();
    EXPECT_EQ(high, -7) << series->kind();
  }
  EXPECT_EQ(quoteboard::ExtremeWindow(0, 39, 10), 4);   // 40 bars
  EXPECT_EQ(quoteboard::ExtremeWindow(0, 100, 10), 10);  // ratio 10
}

// The last price's tag is written above its row at the plot's right edge
// and the newest candle is drawn left of it: neither reaches the edge, where
// the chart ends against its neighbour (the quote panel, the window's edge)
// and the tag's last digit was cut.
TEST_F(PictureTest, ThePriceTagAndTheNewestCandleStayInsideThePlot) {
  Settings([](korvane::TBaseQuoteCfg& b) { b.bShowKLinePrice = 1; });
  const struct {
    const char* name;
    int width, zoom;
  } rows[] = {
      {"wide bars in a narrow chart", 400, 23},
      {"the default bars", 660, 5},
      {"middle bars", 660, 12},
  };
  const std::uint32_t marker = quoteboard::ChartColour(ChartRole::kPriceMarker);
  const std::uint32_t back = quoteboard::ChartColour(ChartRole::kChartBack);
  auto distance = [](std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16}) d += std::abs(int(a >> shift & 255) - int(b >> shift & 255));
    return d;
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    QChartControl* chart = Make(false, r.width, 400);
    chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
    KLineControl* c = chart->chart();
    c->axis().zoomLevel = r.zoom;
    std::vector<CltHisQuoteData> bars = Daily(60);
    bars.back().High = 68080;
    bars.back().Close = 68070;
    Push(chart, bars);
    korvane::TChartSnapshot snapshot{};
    snapshot.Last.Set = 1;
    const double last = 68075;
    std::memcpy(snapshot.Last.Value, &last, 8);
    Snapshot(chart, snapshot);
    Paint(chart);
    if (std::getenv("QUOTEBOARD_TEST_PICTURES"))
      target_->SavePng(folder_ + "/../price-tag-" + std::to_string(r.width) + "-" + std::to_string(r.zoom) + ".png");
    const int right = static_cast<int>(c->plotRect().right);
    ASSERT_EQ(right, r.width) << "the plot reaches the control's right edge";
    const int y = PriceY(c, last);
    // The tag's text: the pixels nearer the marker's colour than the
    // background's in the rows above the price (the marker line below).
    int tagRight = -1;
    for (int row = y - 18; row < y - 1; ++row)
      for (int x = right - 80; x < right; ++x) {
        const std::uint32_t p = At(x, row);
        if (distance(p, marker) < distance(p, back)) tagRight = std::max(tagRight, x);
      }
    EXPECT_GT(tagRight, right - 60) << "the tag is written at the right edge";
    EXPECT_LE(tagRight, right - 3) << "the tag's text keeps off the plot's edge";
    // The newest candle: its body's colour on its close's row.
    const std::uint32_t up = quoteboard::ChartColour(ChartRole::kCandleUp);
    int candleRight = -1;
    for (int x = BarX(c, 59); x < right; ++x)
      if (At(x, PriceY(c, 68030)) == up) candleRight = x;
    EXPECT_GE(candleRight, BarX(c, 59)) << "the newest candle is drawn";
    EXPECT_LT(candleRight, right - 1);
  }
}

TEST_F(PictureTest, CandlesFlatByTheTickAndLineBreakReversal) {
  link_.SetCommodityTerms("SHFE|F|CU", 3, 0.01, 1, 5, 1);
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  KLineControl* c = chart->chart();
  c->axis().zoomLevel = 23;  // 81-pixel bars
  // A bar whose close is within half a tick of its open is flat.
  Push(chart, {Bar(0, 20230601ULL * kDay, 10.00, 10.05, 9.95, 10.004), Bar(1, 20230602ULL * kDay, 10.0, 10.05, 9.95, 10.02)});
  Paint(chart);
  const std::uint32_t flat = quoteboard::ChartColour(ChartRole::kCandleFlat);
  const std::uint32_t up = quoteboard::ChartColour(ChartRole::kCandleUp);
  const std::uint32_t down = quoteboard::ChartColour(ChartRole::kCandleDown);
  EXPECT_TRUE(ColourNear(BarX(c, 0) - 20, PriceY(c, 10.004), flat)) << std::hex << At(BarX(c, 0) - 20, PriceY(c, 10.004));
  EXPECT_TRUE(ColourNear(BarX(c, 1) - 20, PriceY(c, 10.02), up));  // the body's top edge

  // Line-break boxes: a rising run whose close falls below the box shows the
  // old hollow box and the new falling one at that bar.
  c->SetStyle(3);
  Push(chart, {Bar(0, 20230601ULL * kDay, 10, 11, 10, 11), Bar(1, 20230602ULL * kDay, 11, 12, 11, 12),
               Bar(2, 20230603ULL * kDay, 12, 12, 9, 9)});
  Paint(chart);
  const int x = BarX(c, 2);
  EXPECT_TRUE(ColourNear(x, PriceY(c, 12), up, 2));     // the old box's top edge
  EXPECT_EQ(At(x, PriceY(c, 10)), down);                // the new filled box
  EXPECT_EQ(At(x, PriceY(c, 11.5)), quoteboard::ChartColour(ChartRole::kChartBack));  // hollow inside
}

// The span text in the main pane's lower left corner gives way to a low-price
// label there.
TEST_F(PictureTest, TheSpanTextKeepsOffALowPriceLabelInTheCorner) {
  lang_.texts[259] = L" spanned";
  Settings([](korvane::TBaseQuoteCfg& b) { b.bShowBandHighLow = 1; });
  const struct {
    const char* name;
    int lowestBar;
    bool spanShown;
  } rows[] = {
      {"lowest low on the first bar: under its label", 0, false},
      {"lowest low on the newest bar: the corner is free", 19, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    QChartControl* chart = Make();
    chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
    KLineControl* c = chart->chart();
    std::vector<CltHisQuoteData> bars = Daily(20);
    bars[static_cast<std::size_t>(r.lowestBar)].Low = 67500;
    Push(chart, bars);
    Paint(chart);
    ASSERT_EQ(c->axis().firstBar, 0);
    const ChartTextRecord* low = Find(L"67500", static_cast<int>(ChartRole::kCandleDown));
    ASSERT_NE(low, nullptr) << "the low's label is drawn";
    EXPECT_EQ(c->mainSeries()->cornerFree, r.spanShown);
    if (std::getenv("QUOTEBOARD_TEST_PICTURES")) target_->SavePng(folder_ + "/../span-" + std::to_string(r.lowestBar) + ".png");
    const bool span = AnyContains(L" spanned");
    EXPECT_EQ(span, r.spanShown);
    if (r.spanShown) {
      const auto it = std::find_if(texts_.begin(), texts_.end(), [](const ChartTextRecord& t) {
        return t.text.find(L" spanned") != std::wstring::npos;
      });
      EXPECT_EQ(it->text, L"20 spanned");
    }
  }
}

TEST_F(PictureTest, GapsAreMarkedUpToTheNewestBar) {
  quoteboard::Charts().displayGaps = true;
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  KLineControl* c = chart->chart();
  // The last but one bar leaves a gap up to the newest bar (which is never tested itself).
  Push(chart, {Bar(0, 20230601ULL * kDay, 100, 110, 90, 100), Bar(1, 20230602ULL * kDay, 100, 110, 95, 105),
               Bar(2, 20230605ULL * kDay, 105, 110, 100, 108), Bar(3, 20230606ULL * kDay, 125, 140, 120, 130)});
  Paint(chart);
  const ChartTextRecord* gap = Find(L"120-110");
  ASSERT_NE(gap, nullptr);
  EXPECT_EQ(std::count_if(texts_.begin(), texts_.end(), [](const auto& r) { return r.role == ChartRole::kAxisText &&
                                                                                   r.text.find(L'-') != std::wstring::npos &&
                                                                                   r.text.size() == 7; }),
            1);
  // The shade reaches the newest bar's right edge.
  const quoteboard::BarAxis& a = c->axis();
  const int right = static_cast<int>(a.band[0]) + a.BarsToPixels(3 - a.firstBar) + static_cast<int>(a.BarWidth()) - 1;
  const int y = PriceY(c, 115);
  EXPECT_NE(At(right, y), quoteboard::ChartColour(ChartRole::kChartBack));
  EXPECT_EQ(At(right + 3, y), quoteboard::ChartColour(ChartRole::kChartBack));
}

// ---- Painting ---------------------------------------------------------------------------------

TEST_F(PictureTest, CursorTimeTexts) {
  lang_.texts[563] = L"Fri";
  const struct {
    const char* name;
    char period;
    std::uint64_t stamp;
    std::wstring text;
  } rows[] = {
      {"daily bar at midnight", 'D', 20240517ULL * kDay, L"2024/05/17 Fri"},
      {"monthly bar", 'D', 20240500ULL * kDay, L"2024/05"},
      {"time without date", 'M', 93000000ULL, L"09:30:00"},
  };
  for (const auto& r : rows) {
    QChartControl* chart = Make();
    chart->SetContract(cu_, r.period, 1, 'K', false, true, false, r.period == 'D');
    KLineControl* c = chart->chart();
    Push(chart, {Bar(0, r.stamp, 68000, 68100, 67900, 68050)});
    chart->SetCursorSync(1);
    Paint(chart);  // lays the bar out
    quoteboard::KLineControlTestAccess::SetCross(*c, true, BarX(c, 0), 100);
    Paint(chart);
    EXPECT_EQ(c->crossTime(), r.text) << r.name;
    EXPECT_NE(Find(r.text), nullptr) << r.name;
  }
}

// Two charts of one multi-chart frame. The frame hands the cursor one chart
// reports to every chart it holds, as QuoteFrames' chart tree does; the
// active chart is the one the user works in.
struct MultiChartFrame {
  struct Spi final : korvane::stubs::QChartSpiStub {
    MultiChartFrame* frame = nullptr;
    bool IsActiveChart() override { return frame->active == this; }
    bool IsMultiChart() override { return true; }
    void BroadcastCursor(std::uint64_t time, int date, double price, int flag) override {
      ++frame->broadcasts;
      for (QChartControl* chart : frame->charts) chart->SyncCursor(time, date, price, flag);
    }
  };
  MultiChartFrame() {
    for (Spi& spi : spis) spi.frame = this;
  }
  Spi spis[2];
  std::vector<QChartControl*> charts;
  Spi* active = nullptr;
  int broadcasts = 0;
};

TEST_F(PictureTest, SyncedCursorSitsAtTheReportedValueInTheOtherChart) {
  MultiChartFrame frame;
  const struct {
    const char* name;
    int zoom;  // of the following chart
    int otherHeight;
  } rows[] = {
      {"a shorter chart", 10, 300},
      {"one-pixel bars", 0, 400},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    frame.charts.clear();
    frame.broadcasts = 0;
    QChartControl* leading = Make(false, 660, 400);
    QChartControl* following = Make(false, 660, r.otherHeight);
    for (int i = 0; i < 2; ++i) {
      QChartControl* chart = i == 0 ? leading : following;
      chart->SetSpi(&frame.spis[i]);
      frame.charts.push_back(chart);
      chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
      Push(chart, Daily(20));
    }
    following->chart()->axis().zoomLevel = r.zoom;
    frame.active = &frame.spis[1];  // the following chart reports nothing while it is not the active one
    following->SetCursorSync(1);
    EXPECT_EQ(frame.broadcasts, 0);
    frame.active = &frame.spis[0];
    Paint(following);
    Paint(leading);
    KLineControl* lead = leading->chart();
    KLineControl* follow = following->chart();
    const int y = PriceY(lead, 68020);
    quoteboard::KLineControlTestAccess::SetCross(*lead, true, BarX(lead, 12), y);
    // Turning the synchronisation on in the active chart reports its cursor.
    leading->SetCursorSync(1);
    ASSERT_EQ(frame.broadcasts, 1);
    EXPECT_TRUE(follow->crossShown());
    EXPECT_TRUE(follow->crossFollowsMouse());
    Paint(following);
    const double value = lead->Area(0)->YToValue(y, false);
    const int expectedY = PriceY(follow, value);
    EXPECT_EQ(follow->crossY(), expectedY);
    EXPECT_GT(expectedY, static_cast<int>(follow->plotRect().top) + 20) << "well inside the plot";
    const quoteboard::BarAxis& a = follow->axis();
    const int expectedX = r.zoom == 0 ? static_cast<int>(follow->Area(0)->rcDraw.left) + a.BarsToPixels(12 - a.firstBar) - 1
                                      : BarX(follow, 12);
    EXPECT_EQ(follow->crossX(), expectedX);
    // The drawn horizontal line of the cross-hair runs along the value's row.
    const std::uint32_t cross = quoteboard::ChartColour(ChartRole::kCrossLine);
    const D2D_RECT_F plot = follow->plotRect();
    int onRow = 0, width = 0;
    for (int x = static_cast<int>(plot.left) + 1; x < static_cast<int>(plot.right) - 1; ++x, ++width)
      onRow += At(x, expectedY) == cross ? 1 : 0;
    EXPECT_GT(onRow, width * 3 / 4) << "the cross-hair's line at y " << expectedY;
    if (std::getenv("QUOTEBOARD_TEST_PICTURES")) target_->SavePng(folder_ + "/../synced-cursor-" + std::to_string(r.zoom) + ".png");
  }
}

TEST_F(PictureTest, CursorPastTheNewestBarShowsTheProjectedTime) {
  std::uint32_t allowed = 5;
  link_.SetOffsetBars([&](const std::string& code, char kind, std::uint32_t period, std::uint64_t from,
                          std::uint32_t* n, bool) -> std::uint64_t {
    EXPECT_EQ(code, "SHFE|F|CU|2309");
    EXPECT_EQ(kind, 'M');
    EXPECT_EQ(period, 5u);
    const std::uint32_t asked = *n;
    *n = std::min(asked, allowed);
    return from + std::uint64_t(*n) * 500000;  // five minutes a period
  });
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'M', 5, 'K', false, true, false, 0);
  KLineControl* c = chart->chart();
  Push(chart, {Bar(0, 20230601ULL * kDay + 100000000, 1, 2, 1, 2), Bar(1, 20230601ULL * kDay + 100500000, 1, 2, 1, 2)});
  chart->SetCursorSync(1);
  Paint(chart);
  quoteboard::KLineControlTestAccess::SetCross(*c, true, BarX(c, 1) + 2 * static_cast<int>(c->axis().BarWidth()), 100);
  Paint(chart);
  EXPECT_EQ(c->crossTime().substr(0, 19), L"2023/06/01 10:15:00");
  allowed = 1;
  Paint(chart);
  EXPECT_TRUE(c->crossTime().empty());
}

TEST_F(PictureTest, TimeLabelTexts) {
  const struct {
    std::uint64_t time, time2;
    char period;
    int days;
    std::wstring text;
  } rows[] = {
      {101500000, 103000000, 'M', 1, L"10:15/10:30"},
      {93000000, 0, 'M', 1, L"09:30:00"},
      {601ULL * kDay, 0, 'M', 3, L"06/01"},
      {20230601ULL * kDay, 0, 'M', 1, L"2023/06/01 00:00:00"},
      {20230601ULL * kDay, 0, 'D', 1, L"2023/06/01"},
      {20230600ULL * kDay, 0, 'D', 1, L"2023/06"},
      {20230000ULL * kDay, 0, 'D', 1, L"2023"},
  };
  for (const auto& r : rows) {
    quoteboard::AxisLabel label;
    label.time = r.time;
    label.time2 = r.time2;
    EXPECT_EQ(quoteboard::TimeLabelText(label, r.period, r.days), r.text);
  }
}

TEST_F(PictureTest, MeasuringBoxCountsBarsAndDays) {
  lang_.texts[441] = L"%d bars %d days";
  Settings([](korvane::TBaseQuoteCfg& b) { b.bStartCrossLine = 1; });
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  KLineControl* c = chart->chart();
  Push(chart, Daily(20));
  chart->SetCursorSync(1);
  Paint(chart);
  const int x = BarX(c, 10);
  quoteboard::KLineControlTestAccess::SetCross(*c, true, x, 150);
  quoteboard::KLineControlTestAccess::SetMeasureAnchor(*c, static_cast<float>(x), 150);
  quoteboard::KLineControlTestAccess::SetPlotButtonDown(*c, true);
  Paint(chart);
  EXPECT_NE(Find(L"1 bars 1 days"), nullptr);
  // A translation whose conversions differ is shown as it stands, then the values.
  lang_.texts[441] = L"%ls bars";
  Paint(chart);
  EXPECT_NE(Find(L"%ls bars 1 1"), nullptr);
}

TEST_F(PictureTest, TimeSharingValueLabelHasTwoRowsAndEarlierDaysAreShaded) {
  link_.SetSessions("SHFE|F|CU", {}, 100);
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'M', 1, 'D', false, true, false, 0);
  KLineControl* c = chart->chart();
  korvane::TChartSnapshot snapshot{};
  snapshot.TradingDays[0] = 20230601;
  snapshot.TradingDays[1] = 20230531;
  snapshot.TradingDays[2] = 20230530;
  snapshot.Current = 299;  // the newest real minute: the last of the three days
  snapshot.PreSettle.Set = 1;
  const double settle = 68000;
  std::memcpy(snapshot.PreSettle.Value, &settle, 8);
  Snapshot(chart, snapshot);
  c->axis().days = 3;
  std::vector<CltHisQuoteData> minutes;
  for (int d = 0; d < 3; ++d)
    for (int i = 0; i < 100; ++i)
      minutes.push_back(Bar(std::uint32_t(d * 100 + i), (20230530ULL + std::uint64_t(d)) * kDay + 90000000 + i * 100000,
                            68000, 68000 + i, 68000 - i, 68000 + (i % 10) * 10));
  Push(chart, minutes);
  chart->SetCursorSync(1);
  Paint(chart);
  EXPECT_EQ(c->axis().lastBar, 299);  // every minute up to the newest real one is shown
  // Two of three days shaded.
  const D2D_RECT_F shade = c->historyShade();
  EXPECT_EQ(shade.right - shade.left, c->axis().BarsToPixels(200));
  quoteboard::KLineControlTestAccess::SetCross(*c, true, 300, 120);
  Paint(chart);
  ASSERT_FALSE(c->crossValue2().empty());
  const int label = static_cast<int>(ChartRole::kCrossLabelText);
  const ChartTextRecord* price = Find(c->crossValue(), label);
  const ChartTextRecord* percent = Find(c->crossValue2(), label);
  ASSERT_NE(price, nullptr);
  ASSERT_NE(percent, nullptr);
  EXPECT_EQ(percent->rect.top, price->rect.top + 18);
  EXPECT_EQ(percent->rect.left, price->rect.left);
}

// The server's day series holds every minute of the session, those still to
// come filled in flat at the last price; the snapshot's day block gives the
// newest real minute. The price and average lines end there; the axis still
// spans the whole session.
TEST_F(PictureTest, TimeSharingLineEndsAtTheLastMinuteWithData) {
  link_.SetSessions("SHFE|F|CU", {}, 100);
  Settings([](korvane::TBaseQuoteCfg& base) { base.bShowEnergyColumn = 0; });
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'M', 1, 'D', false, true, false, 0);
  KLineControl* c = chart->chart();
  constexpr int kTraded = 40;  // minutes 0..39 have data, 40..99 are still to come
  std::vector<CltHisQuoteData> minutes;
  for (int i = 0; i < 100; ++i) {
    CltHisQuoteData b = Bar(std::uint32_t(i), 20230601ULL * kDay + 90000000 + std::uint64_t(i) * 100000, 68080,
                            68090, 68070, i < kTraded ? 68080 + (i % 2) * 10 : 68090);
    if (i >= kTraded) {  // filled in as the server fills a minute without a trade
      b.Open = b.High = b.Low = b.Close;
      b.Qty = 0;
    }
    minutes.push_back(b);
  }
  const struct {
    const char* name;
    std::int32_t day;      // the block's first trading day (0: no day block)
    std::int32_t current;  // the block's newest real minute
    std::int32_t past;     // a past day's chart of that date (0: the live day)
    int lastBar;
  } rows[] = {
      {"live day: up to the newest real minute", 20230601, kTraded - 1, 0, kTraded - 1},
      {"position past the bars held", 20230601, 500, 0, 99},
      {"no day block: every minute held", 0, kTraded - 1, 0, 99},
      {"a past day's chart: every minute held", 20230601, kTraded - 1, 20230531, 99},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.past != 0) c->SetHistoryDate(r.past);
    korvane::TChartSnapshot snapshot{};
    snapshot.TradingDays[0] = r.day;
    snapshot.Current = r.current;
    snapshot.PreSettle.Set = 1;
    const double settle = 68100;
    std::memcpy(snapshot.PreSettle.Value, &settle, 8);
    Snapshot(chart, snapshot);
    Push(chart, minutes);
    Paint(chart);
    const quoteboard::BarAxis& axis = c->axis();
    EXPECT_EQ(axis.lastBar, r.lastBar);
    // With its day the session spans the plot whatever the data: 100 minutes to its width.
    if (r.day != 0) EXPECT_NEAR(axis.BarWidth() * 100, axis.band[2] - axis.band[0], 0.01);
    if (r.lastBar != kTraded - 1) continue;
    // Right of the newest real minute the plot is what a chart holding the
    // traded minutes alone shows: no price line, no average line.
    const int from = BarX(c, kTraded) + 1, to = static_cast<int>(axis.band[2]) - 1;
    const int top = static_cast<int>(c->plotRect().top), bottom = static_cast<int>(c->plotRect().bottom) - 1;
    ASSERT_LT(from, to);
    ASSERT_LT(top, bottom);
    std::vector<std::uint32_t> shown;
    for (int x = from; x <= to; ++x)
      for (int y = top; y <= bottom; ++y) shown.push_back(At(x, y));
    Push(chart, std::vector<CltHisQuoteData>(minutes.begin(), minutes.begin() + kTraded));
    Paint(chart);
    ASSERT_EQ(c->axis().lastBar, kTraded - 1);
    std::size_t k = 0, differing = 0;
    for (int x = from; x <= to; ++x)
      for (int y = top; y <= bottom; ++y) differing += At(x, y) != shown[k++] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "pixels drawn for the minutes still to come";
  }
}

TEST_F(PictureTest, HoverBoxNearTheCornerOpensUpAndLeft) {
  QChartControl* chart = Make(true);
  KLineControl* c = chart->chart();
  target_ = gfx::RenderTarget::CreateImageTarget(660, 400);
  target_->BeginDraw();
  quoteboard::D2dPainter painter(target_.get());
  c->AddHoverItem({L"Buy#Price 68000#Qty 2"});
  quoteboard::KLineControlTestAccess::SetHoverItem(*c, 0);
  quoteboard::KLineControlTestAccess::SetMousePos(*c, 650, 395);
  quoteboard::KLineControlTestAccess::PaintHoverBox(*c, painter);
  target_->EndDraw();
  const D2D_RECT_F box = c->hoverBox();
  EXPECT_LE(box.right, 650);
  EXPECT_LE(box.bottom, 395);
  EXPECT_GT(box.bottom - box.top, 60);
  EXPECT_NE(Find(L"Buy"), nullptr);
  EXPECT_EQ(Find(L"Buy")->role, ChartRole::kTipTitle);
}

TEST_F(PictureTest, PaneTextsCountdownInfoPanelOverlayAndStatus) {
  EXPECT_EQ(quoteboard::CountdownText(60), L"1#26300#266");
  EXPECT_EQ(quoteboard::CountdownText(59), L"59#266");
  EXPECT_EQ(quoteboard::CountdownText(3725), L"1#2642#26305#266");

  QChartControl* chart = Make();
  chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  KLineControl* c = chart->chart();
  std::vector<CltHisQuoteData> bars = Daily(5);
  bars[0].Open = 68000;
  bars[0].Close = 68030;  // change at bar 0: close - open
  Push(chart, bars);
  ASSERT_GE(c->AddPriceSeries(al_, 'K'), 1);  // an overlay without the cursor's bar
  const std::vector<CltHisQuoteData> other = {Bar(3, 20230104ULL * kDay, 19000, 19100, 18900, 19050)};
  c->FeedOverlayBars(other.data(), 1, 1);
  chart->SetCursorSync(1);
  Paint(chart);
  quoteboard::KLineControlTestAccess::SetCross(*c, true, BarX(c, 0), 150);
  Paint(chart);
  EXPECT_NE(Find(L"+30"), nullptr);
  EXPECT_FALSE(AnyContains(L"#327"));

  // A time-sharing chart writes no reversal status.
  QChartControl* line = Make();
  line->SetContract(cu_, 'M', 1, 'D', false, true, false, 0);
  line->chart()->Area(0)->AddStatusText(353);
  Push(line, Daily(3));
  Paint(line);
  EXPECT_FALSE(AnyContains(L"#353"));
  c->ToggleReverse();
  Paint(chart);
  EXPECT_TRUE(AnyContains(L"#353"));
}

// With the installation's texts, the K-line info panel names its two
// quantity rows as a trader reads them: volume above the bar's volume and
// open interest above the bar's open interest, in Chinese as in English.
TEST_F(PictureTest, InfoPanelNamesVolumeAndOpenInterestInTheShippedTexts) {
  const struct {
    const char* name;
    int column;
    const wchar_t* volume;
    const wchar_t* openInterest;
  } languages[] = {{"Simplified Chinese", 1, L"\x6210\x4EA4\x91CF", L"\x6301\x4ED3\x91CF"},
                   {"English", 3, L"Volume", L"OI"}};
  std::vector<CltHisQuoteData> bars = Daily(5);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    bars[i].Qty = 4000 + 100 * i;
    bars[i].PositionQty = 120000 + 1000 * i;
  }
  for (const auto& l : languages) {
    SCOPED_TRACE(l.name);
    lang_.texts = ShippedBoardTexts(l.column);
    ASSERT_FALSE(lang_.texts.empty());
    QChartControl* chart = Make();
    chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
    KLineControl* c = chart->chart();
    Push(chart, bars);
    Paint(chart);
    quoteboard::KLineControlTestAccess::SetCross(*c, true, BarX(c, 3), 150);
    gfx::StartTextRunWatch();
    Paint(chart);
    const std::vector<gfx::CutTextRun> cut = gfx::StopTextRunWatch();
    // Every row of the panel shows whole in its strip.
    const float strip = c->leftAxisRect().right;
    for (const gfx::CutTextRun& run : cut)
      EXPECT_GT(run.ink.left, strip) << "cut in the info panel: " << vorntest::DescribeCutTexts({run});
    // A row's label is the text drawn one 18-pixel row above its figure.
    const auto labelAbove = [&](const std::wstring& figure) -> std::wstring {
      const ChartTextRecord* value = Find(figure);
      if (!value) return L"(no " + figure + L")";
      for (const auto& r : texts_)
        if (r.rect.left == value->rect.left && r.rect.top == value->rect.top - 18) return r.text;
      return L"(nothing above " + figure + L")";
    };
    EXPECT_EQ(labelAbove(std::to_wstring(bars[3].Qty)), std::wstring(l.volume));
    EXPECT_EQ(labelAbove(std::to_wstring(bars[3].PositionQty)), std::wstring(l.openInterest));
    EXPECT_FALSE(AnyContains(L"Turnover"));
    EXPECT_FALSE(AnyContains(L"\x6210\x4EA4\x989D"));  // turnover
    if (std::getenv("QUOTEBOARD_TEST_PICTURES"))
      target_->SavePng(folder_ + "/../info-panel-" + std::to_string(l.column) + ".png");
  }
}

// The figures column is as wide as its widest row: a day's date (eight
// digits) beside four-digit prices, whose axis strip is narrower, is drawn
// whole inside the column, not out over the plot and the legend beside it.
TEST_F(PictureTest, TheFiguresColumnHoldsItsWidestRow) {
  for (const double price : {3500.0, 68000.0}) {
    SCOPED_TRACE(price);
    QChartControl* chart = Make();
    chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
    KLineControl* c = chart->chart();
    Push(chart, Daily(5, price));
    Paint(chart);
    quoteboard::KLineControlTestAccess::SetCross(*c, true, BarX(c, 3), 150);
    gfx::StartTextRunWatch();
    Paint(chart);
    const std::vector<gfx::CutTextRun> runs = gfx::StopTextRunWatch(true);
    const ChartTextRecord* date = Find(L"20230104");
    ASSERT_NE(date, nullptr) << "the column's date row";
    int rows = 0;
    for (const ChartTextRecord& row : texts_) {
      if (row.rect.left != date->rect.left) continue;  // a row of the column
      ++rows;
      for (const gfx::CutTextRun& run : runs)
        if (run.text == row.text && std::abs(run.ink.top - row.rect.top) < 18)
          EXPECT_LE(run.ink.right, row.rect.right + 0.5f) << "past the column: " << vorntest::DescribeCutTexts({run});
    }
    EXPECT_GE(rows, 10);
    if (std::getenv("QUOTEBOARD_TEST_PICTURES"))
      target_->SavePng(folder_ + "/../figures-column-" + std::to_string(int(price)) + ".png");
  }
}

// ---- Title ----------------------------------------------------------------------------------

TEST_F(PictureTest, TitleShowsCodeMarkNameAndPeriod) {
  link_.SetContractTexts("SHFE|F|CU|2309", "Copper", "cu2309");
  link_.SetMainContract("SHFE|F|CU", "SHFE|F|CU|2309");
  lang_.texts[199] = L"%d min";
  lang_.texts[201] = L"%d hours";
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'M', 90, 'K', false, true, false, 0);
  Paint(chart);
  const ChartTextRecord* code = Find(L"cu2309");
  const ChartTextRecord* mark = Find(L"\xE743");
  const ChartTextRecord* name = Find(L" / Copper");
  ASSERT_NE(code, nullptr);
  ASSERT_NE(mark, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(mark->rect.left, code->rect.right);
  EXPECT_EQ(name->rect.left, mark->rect.right);
  EXPECT_EQ(mark->role, ChartRole::kMark);
  EXPECT_NE(Find(L"90 min"), nullptr);
  chart->SetPeriod('M', 120, 'K', 0);
  Paint(chart);
  EXPECT_NE(Find(L"2 hours"), nullptr);
  lang_.texts[201] = L"%s hours";  // not the conversion the period needs
  Paint(chart);
  EXPECT_NE(Find(L"%s hours 2"), nullptr);
}

TEST_F(PictureTest, TitleOfQuantForexAndHistoryCharts) {
  QChartControl* quant = Make(true);
  quant->SetContract(cu_, 'M', 1, 'K', false, true, false, 0);
  quant->chart()->SetStrategyTitle(7, "Alpha");
  Paint(quant);
  EXPECT_NE(Find(L"Alpha[#283 7]"), nullptr);
  const D2D_RECT_F box = quant->chart()->periodBoxRect();
  const float square = quant->chart()->titleRect().bottom;
  const std::uint32_t drop = quoteboard::ChartColour(ChartRole::kDropMark);
  bool dropSeen = false;
  for (int x = int(box.right - square); x < int(box.right); ++x)
    for (int y = 0; y < int(square); ++y) dropSeen = dropSeen || At(x, y) == drop;
  EXPECT_FALSE(dropSeen);

  QChartControl* forex = Make();
  forex->SetContract(cu_, 'M', 1, 'F', false, true, false, 0);
  Paint(forex);
  EXPECT_FALSE(AnyContains(L"#221"));  // no period text

  QChartControl* past = Make();
  past->ShowHistoryDay(cu_, 20230529);
  Paint(past);
  for (const auto& r : texts_)
    if (r.rect.bottom <= past->chart()->titleRect().bottom) EXPECT_EQ(r.text, L"SHFE|F|CU|2309");
}

}  // namespace
}  // namespace boardtest
