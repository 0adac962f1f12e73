// Drawing shapes: the shape core (default ratios, copies, presses, drags,
// times and hit tests) and the line tools' figures on a pane painted to an
// image; then the shape sets charts from the factory show (shape keys,
// copies from other periods, what the store keeps) and how long an erased
// shape lives while a copy or another chart still refers to it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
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
#include "FigureShapes.h"
#include "KLineControl.h"
#include "LineShapes.h"
#include "PriceSeries.h"
#include "QuoteBoardFactory.h"
#include "QuoteSettings.h"
#include "ShapeFactory.h"
#include "ShapeFixtures.h"
#include "ShapeStore.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/gfx/Gfx.h"

namespace boardtest {
namespace {

// The benches' names: gfx, CltHisQuoteData, RatioLine, the shape types.
using namespace shapetest;

// ---- Core ----------------------------------------------------------------------------------

TEST_F(ShapeBench, NewShapesTakeTheirKindsDefaultRatios) {
  const struct {
    int kind;
    std::vector<RatioLine> given, want;
  } rows[] = {
      {0, {}, {{0, 1.02f}, {0, 1.01f}, {1, 1.00f}, {0, 0.99f}, {0, 0.98f}}},
      {1, {}, {}},
      {3, {}, {}},
      {8, {}, {{1, 0.382f}, {1, 0.618f}, {1, 1.382f}, {1, 1.618f}}},
      {9, {}, {{0, 0.0f}, {1, 0.25f}, {1, 0.5f}, {1, 0.75f}, {0, 1.0f}}},
      {0, {{1, 0.5f}}, {{1, 0.5f}}},  // a list given is kept as it is
  };
  for (const auto& r : rows) {
    ShapePtr s = Make(r.kind, {G(1, 100)}, r.given);
    ASSERT_TRUE(s) << r.kind;
    EXPECT_EQ(s->Type, r.kind);
    ASSERT_EQ(s->vRadios.size(), r.want.size()) << r.kind;
    for (std::size_t i = 0; i < r.want.size(); ++i) {
      const int check = s->vRadios[i].LineCheck, wantCheck = r.want[i].LineCheck;
      const float ratio = s->vRadios[i].LineRadio, wantRatio = r.want[i].LineRadio;
      EXPECT_EQ(check, wantCheck) << r.kind << " " << i;
      EXPECT_FLOAT_EQ(ratio, wantRatio) << r.kind << " " << i;
    }
  }
  // Kinds without a class make nothing.
  for (int kind : {-1, 19, 20, 22, 34})
    EXPECT_FALSE(Make(kind, {G(1, 100), G(2, 100)})) << kind;
}

TEST_F(ShapeBench, ACopyKeepsItsOwnRecordStateAndRefersToItsSourceWeakly) {
  ShapePtr source = Make(3, {G(5, 100, 42), G(9, 120)});
  source->Version = 7;
  source->CrossPeriod = 1;
  source->Deleted = 1;
  source->Selected = 1;
  source->ActiveGriper = 1;
  source->bExtend = 1;
  source->StrKey = "SHFE|F|CU|2309_15_M_K";
  std::wcscpy(source->Text, L"note");
  ShapePtr copy = ShapeFactory::Instance().CloneShape(*source);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Version, 8);
  EXPECT_EQ(copy->CrossPeriod, 0);
  EXPECT_EQ(copy->Deleted, 0);
  EXPECT_EQ(copy->Source.lock(), source);
  EXPECT_EQ(copy->Type, 3);
  EXPECT_EQ(copy->Selected, 1);
  EXPECT_EQ(copy->ActiveGriper, 1);
  EXPECT_EQ(copy->bExtend, 1);
  EXPECT_EQ(copy->StrKey, source->StrKey);
  EXPECT_STREQ(copy->Text, L"note");
  ASSERT_EQ(copy->vGriper.size(), 2u);
  EXPECT_EQ(copy->vGriper[0].Tm, 42u);
  EXPECT_EQ(copy->vGriper[1].X, 9);

  // The copy writes back while its source lives, never after.
  copy->vGriper[1].X = 11;
  copy->IsLock = 1;
  EXPECT_TRUE(copy->WriteBackToSource());
  EXPECT_EQ(source->vGriper[1].X, 11);
  EXPECT_EQ(source->IsLock, 1);
  source.reset();
  EXPECT_TRUE(copy->Source.expired());
  EXPECT_FALSE(copy->WriteBackToSource());
  copy->MarkSourceDeleted();  // nothing to mark
}

TEST_F(ShapeBench, PressingUnselectsASelectedShapeAndNeverSelectsALockedOne) {
  ShapePtr s = Make(3, {G(10, 150), G(20, 150)});
  Paint(*s);
  const D2D_POINT_2F middle = At(15, 150);
  s->Pick(middle, true);
  EXPECT_EQ(s->Selected, 1);
  EXPECT_EQ(s->ActiveGriper, -1);
  EXPECT_EQ(s->DragAnchor.x, middle.x);
  s->Pick(middle, true);
  EXPECT_EQ(s->Selected, 0);
  s->Pick(At(20, 150), true);
  EXPECT_EQ(s->Selected, 1);
  EXPECT_EQ(s->ActiveGriper, 1);
  s->Pick(At(20, 150), true);
  EXPECT_EQ(s->ActiveGriper, -1);
  // A miss selects only without the must-hit flag.
  s->Pick(D2D_POINT_2F{300, 300}, true);
  EXPECT_EQ(s->Selected, 0);
  s->Pick(D2D_POINT_2F{300, 300}, false);
  EXPECT_EQ(s->Selected, 1);
  s->SetSelected(false, -1);

  s->IsLock = 1;
  for (int i = 0; i < 3; ++i) {
    s->Pick(middle, true);
    EXPECT_EQ(s->Selected, 0) << i;
  }
}

TEST_F(ShapeBench, AWholeShapeDragPinsAtThePaneEdgesAOneGriperDragNever) {
  // Gripers on bars 5 and 15 at 150 and 170: pixels (93, 170) and (153, 150).
  const struct {
    const char* name;
    int bars;
    bool onGriper;  // press on the second griper, else on the middle
    int dx, dy;
    int x0, x1;
    double y0, y1;
  } rows[] = {
      {"free move", 60, false, 60, 0, 15, 25, 150, 170},
      {"past the left edge: first griper on it", 60, false, -100, 10, 0, 10, 140, 160},
      {"past the right edge: last griper on it", 60, false, 480, -20, 80, 90, 170, 190},
      {"one griper past the right edge", 60, true, 480, 0, 5, 95, 150, 170},
      {"a chart of one bar does not move shapes", 1, false, 60, 10, 5, 15, 150, 170},
  };
  for (const auto& r : rows) {
    Bars(r.bars, 'K');
    ShapePtr s = Make(3, {G(5, 150), G(15, 170)});
    Paint(*s);
    const D2D_POINT_2F press = r.onGriper ? At(15, 170) : D2D_POINT_2F{123, 160};
    s->Pick(press, true);
    ASSERT_EQ(s->Selected, 1) << r.name;
    s->Drag(D2D_POINT_2F{press.x + r.dx, press.y + r.dy});
    ASSERT_EQ(s->vGriper.size(), 2u) << r.name;
    EXPECT_EQ(s->vGriper[0].X, r.x0) << r.name;
    EXPECT_EQ(s->vGriper[1].X, r.x1) << r.name;
    EXPECT_DOUBLE_EQ(s->vGriper[0].Y, r.y0) << r.name;
    EXPECT_DOUBLE_EQ(s->vGriper[1].Y, r.y1) << r.name;
  }
}

TEST_F(ShapeBench, GripersGetTheirBarsTimesOrTheSessionsBeyondTheNewestBar) {
  struct Call {
    std::string code;
    char kind;
    std::uint32_t period, n;
    std::uint64_t from;
  };
  std::vector<Call> calls;
  link_.SetOffsetBars([&](const std::string& code, char kind, std::uint32_t period, std::uint64_t from,
                          std::uint32_t* n, bool) -> std::uint64_t {
    calls.push_back({code, kind, period, *n, from});
    return 20240101ULL * kShapeDay + *n;
  });
  ShapePtr s = Make(24, {G(10, 100), G(62, 100), G(59, 100), G(-3, 100)});
  s->Area = &pane_;
  s->ResolveTimes(&axis_);
  EXPECT_EQ(s->vGriper[0].Tm, std::uint64_t(bars_[10].TradeDate) * kShapeDay);  // a day chart: the trading date
  EXPECT_EQ(s->vGriper[1].Tm, 20240101ULL * kShapeDay + 3);
  EXPECT_EQ(s->vGriper[2].Tm, 20240101ULL * kShapeDay);
  EXPECT_EQ(s->vGriper[3].Tm, 0u);  // left of the first shown bar, without a time: none
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].code, "SHFE|F|CU|2309");
  EXPECT_EQ(calls[0].kind, 'D');
  EXPECT_EQ(calls[0].period, 1u);
  EXPECT_EQ(calls[0].n, 3u);
  EXPECT_EQ(calls[0].from, bars_[59].DateTimeStamp);
  EXPECT_EQ(calls[1].n, 0u);
  // The offset of a griper without a time stays as it is.
  s->BindAxis(&axis_);
  EXPECT_EQ(s->vGriper[3].X, -3);
  EXPECT_EQ(s->vGriper[0].X, 10);

  // A minute chart takes the bar's own time; a tick chart the time of its
  // last shown bar beyond the newest one.
  period_.kind = 'M';
  ShapePtr m = Make(3, {G(10, 100), G(70, 100)});
  m->Area = &pane_;
  axis_.kind = 'T';
  calls.clear();
  m->ResolveTimes(&axis_);
  EXPECT_EQ(m->vGriper[0].Tm, bars_[10].DateTimeStamp);
  EXPECT_EQ(m->vGriper[1].Tm, bars_[59].DateTimeStamp);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ShapeBench, AGriperWithinFivePixelsWinsOverTheFigure) {
  ShapePtr s = Make(3, {G(10, 150), G(20, 150)});  // (123, 170) to (183, 170)
  Paint(*s);
  EXPECT_EQ(s->HitTest(D2D_POINT_2F{123 + 4.99f, 170}), 0);
  EXPECT_EQ(s->HitTest(D2D_POINT_2F{183 - 4.99f, 172}), 1);
  EXPECT_EQ(s->HitTest(D2D_POINT_2F{123 + 5.0f, 170}), -2);
  EXPECT_EQ(s->HitTest(D2D_POINT_2F{150, 200}), -1);
  // Moved gripers are hit where they are; the figure where it was painted.
  s->vGriper[1].X = 30;
  EXPECT_EQ(s->HitTest(At(30, 150)), 1);
  EXPECT_EQ(s->HitTest(D2D_POINT_2F{180, 170}), -2);
}

// The period-kind field of a shape key decides whether a copy matches whole
// trading days; a contract text holding a 'D' (DCE) does not.
TEST_F(ShapeBench, CopiesFromDayChartsMatchTradingDaysByTheKeysPeriodField) {
  const struct {
    const char* key;
    char kind;
    bool day;
  } keys[] = {
      {"DCE|F|M|2309_5_M_K", 'M', false},  {"DCE|F|M|2309_1_D_K", 'D', true}, {"SHFE|F|CU|2309_1_D_K", 'D', true},
      {"SHFE|F|CU|2309_0_T_T", 'T', false}, {"DCE|F|D|2309_15_M_K", 'M', false}, {"DCE_K", 0, false},
      {"", 0, false},
  };
  for (const auto& k : keys) {
    EXPECT_EQ(quoteboard::ShapeKeyPeriodKind(k.key), k.kind) << k.key;
    EXPECT_EQ(quoteboard::IsDayShapeKey(k.key), k.day) << k.key;
  }

  std::vector<std::uint64_t> asked;
  link_.SetTradingDay([&](const std::string&, std::uint64_t t) {
    asked.push_back(t);
    return t / kShapeDay * kShapeDay;
  });
  period_.kind = 'M';
  for (const auto& k : keys) {
    asked.clear();
    ShapePtr s = Make(3, {G(0, 100, bars_[10].DateTimeStamp), G(0, 100)});
    s->CrossPeriod = 1;
    s->StrKey = k.key;
    s->Area = &pane_;
    s->BindAxis(&axis_);
    EXPECT_EQ(asked.size(), k.day ? 1u : 0u) << k.key;
    EXPECT_EQ(s->vGriper[0].X, 10) << k.key;
    EXPECT_EQ(s->vGriper[1].X, 0) << k.key;  // no time: the offset stays
  }
  // A chart's own shapes never go by trading day.
  asked.clear();
  ShapePtr own = Make(3, {G(0, 100, bars_[10].DateTimeStamp), G(0, 100)});
  own->StrKey = "SHFE|F|CU|2309_1_D_K";
  own->Area = &pane_;
  own->BindAxis(&axis_);
  EXPECT_TRUE(asked.empty());
}

// ---- Line shapes --------------------------------------------------------------------------------

TEST_F(ShapeBench, RaysAndFullLinesRunToTheFarEdges) {
  auto target = gfx::RenderTarget::CreateImageTarget(100, 100);
  target->BeginDraw();
  quoteboard::D2dPainter painter(target.get());
  const auto seg = [](const quoteboard::HitSegment& s) {
    return Segment{static_cast<int>(s.x1), static_cast<int>(s.y1), static_cast<int>(s.x2), static_cast<int>(s.y2)};
  };
  using quoteboard::DrawFullLine;
  using quoteboard::DrawRay;
  EXPECT_EQ(seg(DrawRay(painter, {183, 170}, {123, 160}, kInk, 1, 0)), (Segment{183, 170, 0, 139}));      // left
  EXPECT_EQ(seg(DrawRay(painter, {123, 170}, {183, 160}, kInk, 1, 0)), (Segment{123, 170, 10000, -1476}));
  EXPECT_EQ(seg(DrawRay(painter, {123, 170}, {123, 100}, kInk, 1, 0)), (Segment{123, 170, 123, 0}));     // up
  EXPECT_EQ(seg(DrawRay(painter, {123, 170}, {123, 200}, kInk, 1, 0)), (Segment{123, 170, 123, 10000})); // down
  EXPECT_EQ(seg(DrawRay(painter, {123, 170}, {123, 170}, kInk, 1, 0)), (Segment{123, 170, 123, 170}));
  EXPECT_EQ(seg(DrawFullLine(painter, {123, 170}, {183, 160}, kInk, 1, 60, 600, 0)), (Segment{60, 180, 600, 90}));
  EXPECT_EQ(seg(DrawFullLine(painter, {123, 170}, {183, 170}, kInk, 1, 60, 600, 0)), (Segment{60, 170, 600, 170}));
  EXPECT_EQ(seg(DrawFullLine(painter, {123, 170}, {123, 100}, kInk, 1, 60, 600, 0)),
            (Segment{123, -10000, 123, 10000}));
  target->EndDraw();
}

TEST_F(ShapeBench, LineShapesFigures) {
  const auto checkOnly = [](std::size_t at) {
    return [at](TShape& s) {
      for (std::size_t i = 0; i < s.vRadios.size(); ++i) s.vRadios[i].LineCheck = i == at ? 1 : 0;
    };
  };
  const struct {
    const char* name;
    int kind;
    std::vector<ShapePoint> gripers;
    std::function<void(TShape&)> setUp;
    std::vector<Segment> want;
    std::vector<std::wstring> labels;  // checked when not empty
  } rows[] = {
      {"horizontal line: one line at the griper", 0, {G(10, 150)}, nullptr, {{60, 170, 600, 170}}, {L"150"}},
      {"horizontal line with 1.02: a line 9 pixels above, the same price", 0, {G(10, 150)},
       [](TShape& s) { s.vRadios[0].LineCheck = 1; }, {{60, 161, 600, 161}, {60, 170, 600, 170}}, {L"150", L"150"}},
      {"horizontal line, 1.00 unchecked and 0.98 checked: a guide at the griper", 0, {G(10, 150)}, checkOnly(4),
       {{60, 170, 600, 170}, {60, 179, 600, 179}}, {L"150", L"150"}},
      {"vertical line spans the pane whatever the price", 1, {G(10, 290)}, nullptr, {{123, 20, 123, 320}}, {}},
      {"straight line across the pane", 2, {G(10, 150), G(20, 160)}, nullptr, {{60, 180, 600, 90}}, {}},
      {"segment", 3, {G(10, 150), G(20, 160)}, nullptr, {{123, 170, 183, 160}}, {}},
      {"arrow", 4, {G(10, 150), G(20, 160)}, nullptr, {{123, 170, 183, 160}}, {}},
      {"ray to the left: the continuation is no segment", 23, {G(20, 150), G(10, 160)}, nullptr,
       {{183, 170, 123, 160}}, {}},
      {"channel with its third griper 4 pixels off the line: one line", 5, {G(10, 150), G(20, 150), G(15, 154)},
       nullptr, {{123, 170, 183, 170}}, {}},
      {"channel: the parallel through the third griper", 5, {G(10, 150), G(20, 150), G(15, 160)}, nullptr,
       {{123, 170, 183, 170}, {60, 160, 600, 160}}, {}},
      {"polyline", 24, {G(10, 150), G(20, 160), G(30, 140)}, nullptr,
       {{123, 170, 183, 160}, {183, 160, 243, 180}}, {}},
      {"angle line and its mirror", 26, {G(10, 150), G(20, 170)}, nullptr,
       {{123, 170, 183, 150}, {183, 150, 183, 170}, {183, 150, 600, 289}}, {}},
      {"speed lines drawn right to left: nothing", 12, {G(20, 150), G(10, 200)}, nullptr, {}, {}},
      {"speed lines: three rays from the first griper", 12, {G(10, 150), G(20, 180)}, nullptr,
       {{123, 170, 10000, -4768}, {123, 170, 10000, -1476}, {123, 170, 10000, -3122}}, {}},
      {"cycle lines every 5 bars up to the last bar", 10, {G(5, 150), G(10, 150)}, nullptr,
       {{93, 20, 93, 320},
        {123, 20, 123, 320},
        {153, 20, 153, 320},
        {183, 20, 183, 320},
        {213, 20, 213, 320},
        {243, 20, 243, 320},
        {273, 20, 273, 320},
        {303, 20, 303, 320},
        {333, 20, 333, 320},
        {363, 20, 363, 320},
        {393, 20, 393, 320}},
       {}},
      {"Fibonacci time zones: the line at 1 bar twice", 11, {G(5, 150)}, nullptr,
       {{93, 20, 93, 320},
        {99, 20, 99, 320},
        {99, 20, 99, 320},
        {105, 20, 105, 320},
        {111, 20, 111, 320},
        {123, 20, 123, 320},
        {141, 20, 141, 320},
        {171, 20, 171, 320},
        {219, 20, 219, 320},
        {297, 20, 297, 320},
        {423, 20, 423, 320}},
       {}},
      {"Fibonacci extension", 31, {G(10, 150), G(15, 150)}, nullptr,
       {{123, 20, 123, 320},
        {153, 20, 153, 320},
        {171, 20, 171, 320},
        {183, 20, 183, 320},
        {201, 20, 201, 320},
        {231, 20, 231, 320}},
       {L"5", L"1.000", L"1.618", L"2.000", L"2.618", L"3.618"}},
      {"golden section ends at the second griper", 8, {G(10, 150), G(20, 250)},
       [](TShape& s) { s.ShowPrice = 0; },
       {{123, 70, 183, 70}, {123, 170, 183, 170}, {123, 131, 183, 131}, {123, 108, 183, 108}, {123, 31, 183, 31},
        {123, 8, 183, 8}},
       {L"0.000", L"1.000", L"0.382", L"0.618", L"1.382", L"1.618"}},
      {"golden section with bExtend runs to the pane's right edge", 8, {G(10, 150), G(20, 250)},
       [](TShape& s) { s.bExtend = 1; },
       {{123, 70, 600, 70}, {123, 170, 600, 170}, {123, 131, 600, 131}, {123, 108, 600, 108}, {123, 31, 600, 31},
        {123, 8, 600, 8}},
       {}},
      {"percentage lines: 0 and 1 only as the base lines", 9, {G(10, 100), G(20, 200)}, nullptr,
       {{123, 120, 183, 120}, {123, 220, 183, 220}, {123, 195, 183, 195}, {123, 170, 183, 170}, {123, 145, 183, 145}},
       {}},
      {"regression over one bar: only its two verticals", 14, {G(10, 100), G(11, 200)}, nullptr,
       {{123, 20, 123, 320}, {129, 20, 129, 320}}, {}},
      {"a shape short of gripers draws nothing", 5, {G(10, 100), G(11, 200)}, nullptr, {}, {}},
  };
  for (const auto& r : rows) {
    ShapePtr s = Make(r.kind, r.gripers);
    ASSERT_TRUE(s) << r.name;
    if (r.setUp) r.setUp(*s);
    Paint(*s);
    EXPECT_EQ(Segments(*s), r.want) << r.name;
    if (!r.labels.empty()) {
      EXPECT_EQ(texts_, r.labels) << r.name;
    }
  }
}

TEST_F(ShapeBench, TheThirdCycleLineOnIsDashDotted) {
  ShapePtr s = Make(10, {G(5, 150), G(10, 150)});
  Paint(*s);
  // Width 2 from x 92 to 94: columns 92 and 93 are fully covered.
  EXPECT_EQ(InkRows(92), 299);
  EXPECT_EQ(InkRows(122), 299);
  const int third = InkRows(152);
  EXPECT_GT(third, 50);
  EXPECT_LT(third, 280);
}

TEST_F(ShapeBench, TheRegressionChannelFitsTheClosesBetweenItsGripers) {
  // Closes on bars 0..4 at y 220, 217, 202, 205, 196: the fit y = 280 - x
  // through x 60 + 6 j, the farthest close 6 pixels off it.
  const double closes[] = {100, 103, 118, 115, 124};
  for (int j = 0; j < 5; ++j) bars_[static_cast<std::size_t>(j)].Close = closes[j];
  series_.SetBars(bars_.data(), static_cast<int>(bars_.size()));
  ShapePtr s = Make(14, {G(0, 100), G(5, 100)});
  Paint(*s);
  EXPECT_EQ(Segments(*s), (std::vector<Segment>{{63, 20, 63, 320},
                                                {93, 20, 93, 320},
                                                {60, 220, 600, -320},
                                                {60, 214, 600, -326},
                                                {60, 226, 600, -314}}));
}

// Less than a whole pixel per bar (a long time-sharing chart).
TEST_F(ShapeBench, WithoutAWholePixelPerBarTheExtensionDrawsNothing) {
  Bars(2000, 'D');  // 540 pixels for 2000 minutes
  ASSERT_LT(axis_.BarWidth(), 1.0);
  ShapePtr ext = Make(31, {G(100, 150), G(400, 150)});
  Paint(*ext);
  EXPECT_TRUE(ext->HitSegments.empty());
  EXPECT_TRUE(texts_.empty());
  // Bars 1 and 2 share a pixel column: no regression line fits them.
  ShapePtr fit = Make(14, {G(1, 100), G(3, 200)});
  Paint(*fit);
  EXPECT_EQ(fit->HitSegments.size(), 2u);
  // Every Fibonacci zone falls on the griper: one line.
  ShapePtr zones = Make(11, {G(100, 150)});
  Paint(*zones);
  EXPECT_EQ(zones->HitSegments.size(), 1u);
}

// ---- Figures, marks and rulers ---------------------------------------------------------------------

TEST_F(ShapeBench, FiguresAreHitOnTheirOutlines) {
  // A filled triangle: on its edges, not inside.
  ShapePtr triangle = Make(6, {G(10, 100), G(30, 100), G(20, 200)});
  triangle->bFilled = 1;
  Paint(*triangle);
  EXPECT_EQ(triangle->HitTest(D2D_POINT_2F{At(20, 100).x, At(20, 100).y}), -2);
  EXPECT_EQ(triangle->HitTest(D2D_POINT_2F{At(20, 130).x, At(20, 130).y}), -1);
  EXPECT_EQ(InkRows(At(20, 0).x), 0) << "no outline drawn";
  // A rectangle from the lower right to the upper left: all four edges.
  ShapePtr rect = Make(7, {G(40, 50), G(20, 150)});
  Paint(*rect);
  const D2D_POINT_2F tl = At(20, 150), br = At(40, 50);
  for (const D2D_POINT_2F p : {D2D_POINT_2F{(tl.x + br.x) / 2, tl.y}, D2D_POINT_2F{(tl.x + br.x) / 2, br.y},
                               D2D_POINT_2F{tl.x, (tl.y + br.y) / 2}, D2D_POINT_2F{br.x, (tl.y + br.y) / 2}})
    EXPECT_EQ(rect->HitTest(p), -2) << p.x << "," << p.y;
  EXPECT_EQ(rect->HitTest(D2D_POINT_2F{(tl.x + br.x) / 2, (tl.y + br.y) / 2}), -1);
  // An arc whose second griper is level with the first is a line.
  ShapePtr arc = Make(15, {G(10, 100), G(20, 100)});
  Paint(*arc);
  EXPECT_EQ(arc->HitTest(D2D_POINT_2F{At(25, 100).x, At(25, 100).y}), -2);
  EXPECT_EQ(arc->HitTest(D2D_POINT_2F{At(25, 120).x, At(25, 120).y}), -1);
  // An arc up from the first griper: hit on its upper half only.
  ShapePtr up = Make(15, {G(10, 100), G(20, 160)});
  Paint(*up);
  const D2D_POINT_2F centre{At(20, 100).x, At(20, 100).y};  // radius 60 both ways
  EXPECT_EQ(up->HitTest(D2D_POINT_2F{centre.x + 42.4f, centre.y - 42.4f}), -2);
  EXPECT_EQ(up->HitTest(D2D_POINT_2F{centre.x + 42.4f, centre.y + 42.4f}), -1);
  EXPECT_EQ(up->HitTest(D2D_POINT_2F{At(20, 40).x, At(20, 40).y}), -1);
  // A circle through its second griper; an ellipse in its rectangle.
  ShapePtr circle = Make(27, {G(20, 150), G(30, 150)});
  Paint(*circle);
  EXPECT_EQ(circle->HitTest(D2D_POINT_2F{At(20, 150).x, At(20, 150).y - 60}), -2);
  EXPECT_EQ(circle->HitTest(D2D_POINT_2F{At(20, 150).x + 20, At(20, 150).y}), -1);
  ShapePtr ellipse = Make(28, {G(10, 200), G(30, 100)});
  Paint(*ellipse);
  EXPECT_EQ(ellipse->HitTest(D2D_POINT_2F{At(20, 200).x, At(20, 200).y}), -2);  // top of the ellipse
  EXPECT_EQ(ellipse->HitTest(D2D_POINT_2F{At(20, 150).x, At(20, 150).y}), -1);  // its centre
  // A sine curve whose gripers share an x is a line hit along P1-P2.
  ShapePtr flat = Make(25, {G(20, 100), G(20, 200)});
  Paint(*flat);
  EXPECT_EQ(std::static_pointer_cast<quoteboard::TSinShape>(flat)->Factor, 0);
  EXPECT_EQ(flat->HitTest(D2D_POINT_2F{At(20, 150).x, At(20, 150).y}), -2);
  EXPECT_EQ(flat->HitTest(D2D_POINT_2F{At(20, 250).x, At(20, 250).y}), -1);
  ShapePtr wave = Make(25, {G(20, 150), G(30, 200)});
  Paint(*wave);
  EXPECT_EQ(wave->HitTest(D2D_POINT_2F{At(30, 200).x + 1, At(30, 200).y}), 1);
  EXPECT_EQ(wave->HitTest(D2D_POINT_2F{At(40, 150).x, At(40, 150).y}), -2);  // the next zero crossing
}

TEST_F(ShapeBench, HalfCirclesNeedTenPixelsAndGrowByAnEighth) {
  const auto radii = [&](float dy) {
    auto shape = std::static_pointer_cast<quoteboard::TCircleShape>(Make(16, {G(20, 150), G(20, 150 + dy)}));
    Paint(*shape);
    std::vector<int> out;
    for (const D2D_RECT_F& r : shape->ArcRects) out.push_back(static_cast<int>((r.right - r.left) / 2));
    return out;
  };
  EXPECT_TRUE(radii(9).empty());
  EXPECT_EQ(radii(24), (std::vector<int>{8, 11, 14}));
}

TEST_F(ShapeBench, AnEmptyNoteKeepsItsRectangleAnIconMarkIsItsSquare) {
  auto note = Make(18, {G(20, 150)});
  std::wcscpy(note->Text, L"Note");
  Paint(*note);
  const D2D_RECT_F first = note->TextRect;
  EXPECT_GT(first.right - first.left, 10);
  const D2D_POINT_2F inside{(first.left + first.right) / 2, (first.top + first.bottom) / 2};
  EXPECT_EQ(note->HitTest(inside), -2);
  note->Text[0] = 0;
  note->vGriper[0] = G(40, 50);
  Paint(*note);
  EXPECT_EQ(note->TextRect.left, first.left);
  EXPECT_EQ(note->TextRect.top, first.top);
  auto icon = Make(17, {G(20, 150)});
  Paint(*icon);
  const D2D_POINT_2F p = At(20, 150);
  EXPECT_EQ(icon->TextRect.left, p.x - 8);
  EXPECT_EQ(icon->HitTest(p), -2);
  EXPECT_EQ(icon->HitTest(D2D_POINT_2F{p.x + 8, p.y}), -1);  // strictly inside
}

TEST_F(ShapeBench, RulerLabels) {
  // A wave ruler labels its ticks from a wave of more than 12 / 0.118 pixels.
  for (const auto& [height, labelled] : {std::pair{100, false}, std::pair{102, true}}) {
    ShapePtr ruler = Make(29, {G(10, 100), G(20, 100 + height), G(30, 50)});
    Paint(*ruler);
    EXPECT_EQ(ruler->vRadios.size(), 9u);
    EXPECT_EQ(texts_.size(), labelled ? 9u : 0u) << height;
  }
  // A price ruler down from 200 to 110: negative differences and ratios.
  ShapePtr spread = Make(33, {G(10, 200), G(20, 110)});
  Paint(*spread);
  ASSERT_GE(texts_.size(), 3u);
  EXPECT_EQ(texts_[0].rfind(L"-30", 0), 0u) << texts_[0];
  EXPECT_NE(texts_[0].find(L"   -15.00%"), std::wstring::npos) << texts_[0];
  EXPECT_EQ(texts_[2].rfind(L"-90", 0), 0u) << texts_[2];
}

// Bars and calendar days of a time ruler: one bar, two trading days in a
// row, and the daily bars of Friday 26 and Monday 29 May 2023.
TEST_F(ShapeBench, TheTimeRulerCountsBarsAndCalendarDays) {
  lang_.texts[441] = L"%d bars %d days";
  lang_.texts[442] = L"vol %d avg %d";
  lang_.texts[443] = L"oi %d";
  for (int i = 0; i < 60; ++i) {
    bars_[static_cast<std::size_t>(i)].TradeDate = i < 30 ? 20230500 + static_cast<std::uint32_t>(i) : 20230529;
    bars_[static_cast<std::size_t>(i)].Qty = 10 + static_cast<std::uint32_t>(i);
    bars_[static_cast<std::size_t>(i)].PositionQty = 1000 + static_cast<std::uint32_t>(i) * 5;
  }
  bars_[27].TradeDate = 20230529;  // after the Friday, bar 26
  series_.SetBars(bars_.data(), 60);
  axis_.SetBarStore(&series_.bars());
  const struct {
    int a, b;
    const wchar_t* first;
  } rows[] = {{12, 12, L"1 bars 1 days"}, {12, 13, L"2 bars 2 days"}, {26, 27, L"2 bars 4 days"}};
  for (const auto& row : rows) {
    ShapePtr ruler = Make(32, {G(row.a, 100), G(row.b, 150)});
    Paint(*ruler);
    ASSERT_EQ(texts_.size(), 3u);
    EXPECT_EQ(texts_[0], row.first);
  }
  EXPECT_EQ(texts_[1], L"vol 73 avg 36");
  EXPECT_EQ(texts_[2], L"oi 5");
}

// ---- Shape sets ------------------------------------------------------------------------------------

TEST(ShapeKeys, CompareShapeKeysOrdersPeriodsOfOneContractsKLines) {
  const struct {
    const char* stored;
    const char* chart;
    int want;
  } rows[] = {
      {"ZCE|F|AP|605_15_M_K", "ZCE|F|AP|605_5_M_K", 1},
      {"ZCE|F|AP|605_5_M_K", "ZCE|F|AP|605_1_D_K", -1},
      {"ZCE|F|AP|605_5_M_K", "ZCE|F|AP|605_5_M_D", 0},  // a time-sharing chart
      {"ZCE|F|AP|605_1_D_D", "ZCE|F|AP|605_5_M_K", 0},
      {"ZCE|F|AP|605_5_M_K", "ZCE|F|AP|605_5_M_K", 0},
      {"ZCE|F|AP|605_5_M_K", "ZCE|F|AP|605_5_T_K", 1},
      {"ZCE|F|AP|605_30_T_K", "ZCE|F|AP|605_1_M_K", -1},
      {"ZCE|F|AP|605_60_M_K", "ZCE|F|AP|605_60_M_K_", -1},  // equal lengths
      {"ZCE|F|AP|605_1_D_K", "ZCE|F|AP|605_1_M_K", 1},
      {"ZCE|F|AP|605_5_M_K", "ZCE|F|AP|606_1_M_K", 0},  // another contract
      {"ZCE|F|AP|605_15_M", "ZCE|F|AP|605_5_M", 1},     // no kinds: 'M' and 'K'
      {"ZCE|F|AP|605_5", "ZCE|F|AP|605_1", -1},         // no second '_': length 1
      {"ZCE|F|AP|605", "ZCE|F|AP|605_3", -1},           // no length: 1
  };
  for (const auto& r : rows)
    EXPECT_EQ(quoteboard::CompareShapeKeys(r.stored, r.chart), r.want) << r.stored << " vs " << r.chart;
}


TEST_F(ShapeSetTest, TheCrossPeriodSwitchesChooseTheCopiesAChartShows) {
  quoteboard::KLineControl* chart = Chart('M', 5);
  const std::string own = Key(chart);
  EXPECT_EQ(own, "SHFE|F|CU|2309_5_M_K");
  ShapePtr s5 = Shape(1), s15 = Shape(2), sDay = Shape(3), s1 = Shape(4), erased = Shape(5), other = Shape(6);
  erased->Deleted = 1;
  quoteboard::mapKeyShapes = {{own, {s5}},
                              {"SHFE|F|CU|2309_15_M_K", {s15}},
                              {"SHFE|F|CU|2309_1_D_K", {sDay, erased}},
                              {"SHFE|F|CU|2309_1_M_K", {s1}},
                              {"SHFE|F|CU|2309_15_M_D", {other}},
                              {"SHFE|F|AL|2309_15_M_K", {other}}};
  const struct {
    bool longer, shorter;
    std::vector<ShapePtr> sources;  // the copies' sources in order, then the own shape
  } rows[] = {
      {false, false, {s5}},
      {true, false, {s15, sDay, s5}},
      {false, true, {s1, s5}},
      {true, true, {s15, sDay, s1, s5}},
  };
  for (const auto& r : rows) {
    CrossPeriod(r.longer, r.shorter);
    const ShapeList shown = chart->ShapesToShow();
    ASSERT_EQ(shown.size(), r.sources.size()) << r.longer << r.shorter;
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
      EXPECT_EQ(shown[i]->CrossPeriod, 1) << i;
      EXPECT_EQ(shown[i]->Source.lock(), r.sources[i]) << i;
      EXPECT_EQ(shown[i]->Area, chart->Area(0)) << i;
      EXPECT_EQ(shown[i]->Axis, &chart->axis()) << i;
    }
    EXPECT_EQ(shown.back(), s5);
    EXPECT_EQ(shown.back()->CrossPeriod, 0);
  }
  // Loading gives the layer that list; storing hands back the own shape only.
  CrossPeriod(true, true);
  chart->LoadShapes();
  chart->StoreShapes();
  EXPECT_EQ(quoteboard::mapKeyShapes[own], ShapeList{s5});
  EXPECT_EQ(s5->Area, nullptr);  // no longer this chart's
}

TEST_F(ShapeSetTest, AShapeOfAPaneTheChartLacksKeepsItsPane) {
  quoteboard::KLineControl* chart = Chart('M', 5);
  chart->AddArea(false, true);
  ASSERT_EQ(chart->AreaCount(), 2);
  ShapePtr third = Shape(1, 3), second = Shape(2, 1);
  quoteboard::mapKeyShapes[Key(chart)] = {third, second};
  chart->LoadShapes();
  ShapeList shown = chart->ShapesToShow();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(third->ChartId, 3);
  EXPECT_EQ(third->Area, nullptr);
  EXPECT_EQ(second->Area, chart->Area(1));
  chart->AddArea(false, true);
  chart->AddArea(false, true);
  chart->LoadShapes();
  EXPECT_EQ(third->Area, chart->Area(3));
  chart->StoreShapes();
  EXPECT_EQ(quoteboard::mapKeyShapes[Key(chart)], (ShapeList{third, second}));
}

// Two charts of one key each drew a shape: storing one never drops what
// the other drew, nor does storing twice or reloading before a store.
TEST_F(ShapeSetTest, StoringKeepsTheShapesOtherChartsOfTheKeyDrew) {
  quoteboard::KLineControl* a = Chart('M', 5);
  quoteboard::KLineControl* b = Chart('M', 5);
  const std::string key = Key(a);
  ShapePtr stored = Shape(1), fromA = Shape(2), fromB = Shape(3), later = Shape(4);
  quoteboard::mapKeyShapes[key] = {stored};
  a->LoadShapes();
  b->LoadShapes();
  Draw(a, fromA);
  Draw(b, fromB);
  a->StoreShapes();
  b->StoreShapes();
  EXPECT_EQ(quoteboard::mapKeyShapes[key], (ShapeList{stored, fromA, fromB}));
  a->StoreShapes();  // the layer was handed back already
  EXPECT_EQ(quoteboard::mapKeyShapes[key], (ShapeList{stored, fromA, fromB}));
  a->LoadShapes();
  Draw(a, later);
  a->LoadShapes();  // a refresh before the next store
  a->StoreShapes();
  EXPECT_EQ(quoteboard::mapKeyShapes[key], (ShapeList{stored, fromA, fromB, later}));
  // An erased shape leaves the store at the next store.
  fromA->Deleted = 1;
  b->StoreShapes();
  EXPECT_EQ(quoteboard::mapKeyShapes[key], (ShapeList{stored, fromB, later}));
  // The key's list replaced (a drawing-object file read): what a chart
  // loaded before is gone, what it drew since stays.
  b->LoadShapes();
  ShapeList layer = b->ShapesToShow();
  ASSERT_EQ(layer.size(), 3u);
  ShapePtr replacement = Shape(8), sinceThen = Shape(9);
  quoteboard::mapKeyShapes[key] = {replacement};
  layer.push_back(sinceThen);
  b->drawLayer().SetShapes(layer);
  b->LoadShapes();
  EXPECT_EQ(quoteboard::mapKeyShapes[key], (ShapeList{replacement, sinceThen}));
}

// A shape stored under the 15-minute key, copied onto a 5-minute chart and
// held by a second 15-minute chart, is erased; the charts store, load,
// refresh and end in turn. The copy writes back while its source lives and
// skips the write once the source is gone (AddressSanitizer sees any use of
// a freed shape).
TEST_F(ShapeSetTest, AnErasedShapeLivesWhileAChartHoldsItAndItsCopyThenSkipsTheWriteBack) {
  CrossPeriod(true, false);
  quoteboard::KLineControl* first = Chart('M', 15);
  quoteboard::KLineControl* copies = Chart('M', 5);
  quoteboard::KLineControl* third = Chart('M', 15);
  quoteboard::QChartControl* copiesFacade = charts_[1];
  quoteboard::QChartControl* thirdFacade = charts_[2];
  const std::string key15 = Key(first);
  quoteboard::mapKeyShapes[key15] = {Shape(2)};
  const std::weak_ptr<TShape> source = quoteboard::mapKeyShapes[key15].front();
  first->LoadShapes();
  third->LoadShapes();
  const auto showCopy = [&] {
    ShapeList shown = copies->ShapesToShow();
    EXPECT_EQ(shown.size(), 1u);
    ShapePtr copy = shown.empty() ? nullptr : shown.front();
    copies->drawLayer().SetShapes(shown);
    return copy;
  };
  ShapePtr copy = showCopy();
  ASSERT_TRUE(copy);
  copy->vGriper[0].X = 8;
  copies->LoadShapes();  // a refresh: the copy's move reaches its source first
  ASSERT_FALSE(source.expired());
  EXPECT_EQ(source.lock()->vGriper[0].X, 8);
  copy = showCopy();
  ASSERT_TRUE(copy);

  // Erased on the first chart: it leaves the store while the third chart
  // still holds it.
  source.lock()->Deleted = 1;
  first->StoreShapes();
  EXPECT_TRUE(quoteboard::mapKeyShapes[key15].empty());
  EXPECT_FALSE(source.expired());
  third->StoreShapes();  // hands back nothing: the last holder lets go
  EXPECT_TRUE(source.expired());
  copy->vGriper[0].X = 12;
  copies->StoreShapes();  // no source to write to
  EXPECT_TRUE(copy->Source.expired());

  copies->LoadShapes();
  third->LoadShapes();
  first->LoadShapes();
  Free(thirdFacade);
  copies->LoadShapes();
  Free(copiesFacade);
  first->StoreShapes();
  EXPECT_TRUE(quoteboard::mapKeyShapes[key15].empty());
  // The copies' chart drew nothing of its own: it added no key (a store
  // without keys writes no drawing file).
  EXPECT_EQ(quoteboard::mapKeyShapes.count("SHFE|F|CU|2309_5_M_K"), 0u);
}

// Two charts show one key's shape; the one that bound it last ends: the
// shape refers to none of its panes any more, and what it drew is kept.
TEST_F(ShapeSetTest, AChartThatEndsLeavesNoShapeBoundToItsPanes) {
  quoteboard::KLineControl* a = Chart('M', 5);
  quoteboard::KLineControl* b = Chart('M', 5);
  quoteboard::QChartControl* bFacade = charts_[1];
  const std::string key = Key(a);
  ShapePtr shared = Shape(2), drawn = Shape(4);
  quoteboard::mapKeyShapes[key] = {shared};
  a->LoadShapes();
  b->LoadShapes();
  Draw(b, drawn);
  ASSERT_EQ(shared->Area, b->Area(0));
  Free(bFacade);
  EXPECT_EQ(shared->Area, nullptr);
  EXPECT_EQ(shared->Axis, nullptr);
  EXPECT_EQ(shared->HitTest(D2D_POINT_2F{100, 100}), -1);  // the first chart's hover before it paints again
  EXPECT_EQ(quoteboard::mapKeyShapes[key], (ShapeList{shared, drawn}));
}

TEST_F(ShapeSetTest, TheControlPointRecordOfAPoint) {
  quoteboard::KLineControl* chart = Chart('D', 1);
  const quoteboard::BarAxis& axis = chart->axis();
  const std::vector<CltHisQuoteData> bars = ShapeDays(40);
  korvane::ControlPointRecord record{};
  chart->FillBarInfo(record, G(12 - axis.firstBar, 123, 777));
  EXPECT_EQ(record.Time, 777u);
  EXPECT_EQ(record.BarIndex, 12);
  EXPECT_EQ(record.LastBar, axis.lastBar);
  EXPECT_EQ(record.IsKLine, 1);
  const auto text = [&record](std::size_t offset) {
    char16_t units[101];
    std::memcpy(units, reinterpret_cast<const char*>(&record) + offset, sizeof units);
    std::wstring out;
    for (int i = 0; i < 101 && units[i]; ++i) out += static_cast<wchar_t>(units[i]);
    return out;
  };
  EXPECT_EQ(text(offsetof(korvane::ControlPointRecord, Open)), axis.PriceText(bars[12].Open));
  EXPECT_EQ(text(offsetof(korvane::ControlPointRecord, Close)), axis.PriceText(bars[12].Close));
  EXPECT_EQ(text(offsetof(korvane::ControlPointRecord, Value)), L"123");
  // A point past the bars: its own time, no bar prices.
  chart->FillBarInfo(record, G(60 - axis.firstBar, 130, 0));
  EXPECT_EQ(record.Time, 0u);
  EXPECT_EQ(record.BarIndex, 60);
  EXPECT_EQ(text(offsetof(korvane::ControlPointRecord, High)), L"");
}

}  // namespace
}  // namespace boardtest
