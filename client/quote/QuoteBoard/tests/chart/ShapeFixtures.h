// The benches the shape tests draw on: one pane over daily bars of CU
// painted to an image (ShapeBench), and real charts from the factory whose
// shape sets and drawing files are checked (ShapeSetTest).
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BarAxis.h"
#include "BoardFixture.h"
#include "ChartArea.h"
#include "ChartFacade.h"
#include "ChartSkin.h"
#include "ChartSpiStubs.h"
#include "D2dPainter.h"
#include "KLineControl.h"
#include "PriceSeries.h"
#include "QuoteBoardFactory.h"
#include "QuoteSettings.h"
#include "ShapeFactory.h"
#include "ShapeStore.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/gfx/Gfx.h"

namespace boardtest {
namespace shapetest {

namespace gfx = platform::gfx;
using korvane::CltHisQuoteData;
using korvane::RatioLine;
using quoteboard::ShapeFactory;
using quoteboard::ShapeList;
using quoteboard::ShapePoint;
using quoteboard::ShapePtr;
using quoteboard::TShape;
using Segment = std::array<int, 4>;

// Moves a date nine decimal digits up to leave room for the time: 20230101 with 150000000 makes
// 20230101150000000.
inline constexpr std::uint64_t kShapeDay = 1000000000ULL;
inline constexpr std::uint32_t kInk = 0x3366CC;

// Makes the same bars for the same n, so tests can work out pixels by hand. Each month gets 28
// days, which keeps the dates real: bar 30 falls on 20230203. From bar 336 on the month would be
// 13, and n must not be negative, as it is cast to an unsigned size.
inline std::vector<CltHisQuoteData> ShapeDays(int n) {
  std::vector<CltHisQuoteData> bars(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    CltHisQuoteData& b = bars[static_cast<std::size_t>(i)];
    b.Index = static_cast<std::uint32_t>(i);
    b.TradeDate = 20230101 + static_cast<std::uint32_t>(i % 28) + static_cast<std::uint32_t>(i / 28) * 100;
    b.DateTimeStamp = std::uint64_t(b.TradeDate) * kShapeDay + 150000000;
    // Closes run 100, 110, 120, 130, 140 and start again, so the lowest low is 91 and the highest
    // high 147, well inside the bench's 0..300.
    b.Close = 100 + (i % 5) * 10;
    b.Open = b.Close - 3;
    b.High = b.Close + 7;
    b.Low = b.Close - 9;
  }
  return bars;
}

// The period the bench's axis reports (a chart's facade in a real chart).
class BenchPeriod final : public quoteboard::BarAxisOwner {
 public:
  char kind = 'D';
  int value = 1;
  bool natural = false;
  char AxisPeriodKind() override { return kind; }
  int AxisPeriodValue() override { return value; }
  bool AxisNatural() override { return natural; }
};

inline ShapePoint G(int bar, double price, std::uint64_t time = 0) { return ShapePoint{time, bar, price}; }

// Cuts the coordinates to whole pixels so that tests can compare them exactly; the cast drops the
// fraction, so 62.9 becomes 62.
inline std::vector<Segment> Segments(const TShape& shape) {
  std::vector<Segment> out;
  for (const auto& s : shape.HitSegments)
    out.push_back({static_cast<int>(s.x1), static_cast<int>(s.y1), static_cast<int>(s.x2), static_cast<int>(s.y2)});
  return out;
}

// One pane over daily bars of CU: the plot is x 60..600 and y 20..320,
// prices 0..300 one per pixel (price v at y 320 - v); bars 6 pixels wide,
// bar i centred at x 63 + 6 i.
class ShapeBench : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Start();
    cu_ = link_.AddContract("SHFE|F|CU|2309");
    link_.SetCommodityTerms("SHFE|F|CU", 0, 10, 1, 5, 1);
    quoteboard::SetChartTextHook([this](const quoteboard::ChartTextRecord& r) { texts_.push_back(r.text); });
    Bars(60, 'K');
  }
  // The hook holds this fixture's address and mapKeyShapes outlives a test, so both are cleared
  // before the next one starts. The image is saved only after a failure, and only if Paint ran.
  void TearDown() override {
    quoteboard::SetChartTextHook(nullptr);
    if (HasFailure() && target_)
      target_->SavePng(folder_ + "/../shape-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                       ".png");
    quoteboard::mapKeyShapes.clear();
    BoardTest::TearDown();
  }
  // May be called again for another count or kind. Contract, bars and band go in before Relayout
  // so that it lays out the new ones, and the pane gets the series only the first time.
  void Bars(int n, char kind) {
    axis_.kind = kind;
    axis_.days = 0;
    axis_.SetContract(cu_);
    bars_ = ShapeDays(n);
    series_.SetBars(bars_.data(), n);
    series_.axis = &axis_;
    axis_.SetBarStore(&series_.bars());
    axis_.band[0] = 60;
    axis_.band[2] = 600;
    axis_.Relayout(true);
    pane_.rcPane = pane_.rcDraw = D2D_RECT_F{60, 20, 600, 320};
    pane_.mainAxis.band[1] = 20;
    pane_.mainAxis.band[3] = 320;
    pane_.mainAxis.low = 0;
    pane_.mainAxis.high = 300;
    if (!pane_.mainSeries) pane_.AddSeries(&series_);
  }
  ShapePtr Make(int kind, const std::vector<ShapePoint>& gripers, const std::vector<RatioLine>& ratios = {}) {
    return ShapeFactory::Instance().CreateShape(kind, gripers, kInk, 2, true, false, 0, ratios);
  }
  // Starts a new image and an empty text list each time, so InkRows and texts_ tell only of the
  // last shape painted.
  void Paint(TShape& shape) {
    target_ = gfx::RenderTarget::CreateImageTarget(660, 340);
    target_->BeginDraw();
    texts_.clear();
    quoteboard::D2dPainter painter(target_.get());
    shape.Paint(painter, &pane_, &axis_);
    target_->EndDraw();
  }
  // Bar 10 at price 100 gives x 123, y 220.
  D2D_POINT_2F At(int bar, double price) const { return D2D_POINT_2F{63.0f + 6 * bar, static_cast<float>(320 - price)}; }
  // Rows of the image column x in the plot drawn in the shape's colour.
  int InkRows(int x) const {
    // The mask drops alpha and the match is exact, so blended edge pixels do not count. Rows 20
    // and 320, the plot's borders, are left out. It needs a Paint first.
    int rows = 0;
    for (int y = 21; y < 320; ++y) rows += (target_->ReadPixel(x, y) & 0xFFFFFF) == kInk;
    return rows;
  }

  const korvane::TContractEntry* cu_ = nullptr;
  BenchPeriod period_;
  // Holds the address of period_, as pane_ holds that of the axis; this order of declaration
  // destroys each one before the object it points to.
  quoteboard::BarAxis axis_{&period_};
  quoteboard::CCandleSeries series_{'K'};
  std::vector<CltHisQuoteData> bars_;
  quoteboard::ChartArea pane_{&axis_, nullptr};
  std::unique_ptr<gfx::RenderTarget> target_;
  std::vector<std::wstring> texts_;
};

class ShapeSetTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Start();
    cu_ = link_.AddContract("SHFE|F|CU|2309");
    link_.SetCommodityTerms("SHFE|F|CU", 0, 10, 1, 5, 1);
  }
  void TearDown() override {
    // erase is false here because Free would otherwise change the vector being walked.
    for (auto* c : charts_) Free(c, false);
    charts_.clear();
    Pump();
    quoteboard::mapKeyShapes.clear();
    quoteboard::ResetQuoteSettingsForTest();
    BoardTest::TearDown();
  }
  // A K-line chart of CU with the period given, holding 40 bars.
  quoteboard::KLineControl* Chart(char periodKind, int periodValue) {
    auto* chart = static_cast<quoteboard::QChartControl*>(factory_->CreateChartCtrl(0));
    charts_.push_back(chart);
    chart->SetSpi(&spi_);
    chart->SetRect(0, 0, 660, 400);
    chart->SetContract(cu_, periodKind, periodValue, 'K', false, true, false, 0);
    char page[21] = {};
    // The bars are pushed under the page key, so it is read after SetContract and before the push.
    chart->GetPageKey(page);
    const std::vector<CltHisQuoteData> bars = ShapeDays(40);
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) {
      s->OnKLine(page, 0, false, bars.data(), static_cast<std::uint32_t>(bars.size()));
    });
    Pump();
    chart->chart()->PaintTo(nullptr, true);
    return chart->chart();
  }
  // Deletes the control while the chart can still name it, then gives the chart back. With erase
  // set the chart must be in charts_, as the end iterator cannot be erased. What Chart returned
  // for it must not be used afterwards.
  void Free(quoteboard::QChartControl* chart, bool erase = true) {
    delete chart->GetCtrl();
    factory_->FreeChartCtrl(chart);
    if (erase) charts_.erase(std::find(charts_.begin(), charts_.end(), chart));
  }
  std::string Key(quoteboard::KLineControl* c) {
    char key[201] = {};
    c->GetShapeKey(key, sizeof key);
    return key;
  }
  ShapePtr Shape(int bar, int pane = 0) {
    ShapePtr s = ShapeFactory::Instance().CreateShape(3, {G(bar, 100), G(bar + 3, 110)}, kInk, 2, true, false, 0, {});
    s->ChartId = pane;
    return s;
  }
  void CrossPeriod(bool longer, bool shorter) {
    korvane::QuoteSettingsBlock block = quoteboard::QuoteSettings();
    block.Base.bSaveCrossToSmall = longer ? 1 : 0;
    block.Base.bSaveCrossToLarge = shorter ? 1 : 0;
    quoteboard::SetQuoteSettings(&block);
  }
  // The layer's list gets one more shape, as a finished pen leaves it.
  void Draw(quoteboard::KLineControl* c, const ShapePtr& shape) {
    // SetShapes is given a whole list, so the new shape is added to a copy of those already shown.
    ShapeList shown = c->ShapesToShow();
    shown.push_back(shape);
    c->drawLayer().SetShapes(shown);
  }

  quoteboard::QuoteBoardFactory factoryObject_;
  korvane::IQuoteBoardFactoryApi* factory_ = &factoryObject_;
  korvane::stubs::QChartSpiStub spi_;
  const korvane::TContractEntry* cu_ = nullptr;
  std::vector<quoteboard::QChartControl*> charts_;
};

}  // namespace shapetest
}  // namespace boardtest
