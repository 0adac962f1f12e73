/*
 * Turns the gripers of the line tools into strokes on the painter and into the segments that later
 * hit tests use. Each Draw first asks CanDraw, which makes sure of the pane, the axis and the
 * number of gripers, then works out its lines in pixels and records them as it paints. The Draw
 * methods only append to HitSegments, so the list must be emptied before each of them runs, as
 * BeginPaint does. InitRatios fills in default levels where a shape has none, and needs Type to be
 * set by then.
 */
#include "LineShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BarAxis.h"
#include "ChartArea.h"
#include "ChartSkin.h"
#include "D2dPainter.h"
#include "GridUtils.h"
#include "PriceSeries.h"

namespace quoteboard {
namespace {

// Ends rays that run right or down and, with both signs, upright full lines. The pane's size plays
// no part in it.
constexpr float kFarEdge = 10000;

D2D_POINT_2F LinePt(double x, double y) { return D2D_POINT_2F{static_cast<float>(x), static_cast<float>(y)}; }
// Cuts toward zero, so 3.9 gives 3 and -3.9 gives -3.
int LineTrunc(double v) { return ClampToInt(std::trunc(v)); }
// An exact comparison: it keeps out the pair of points that gives no direction, not points that
// are merely close.
bool SamePoint(D2D_POINT_2F a, D2D_POINT_2F b) { return a.x == b.x && a.y == b.y; }

// Where a ray from a through b leaves the drawing: x 10000 or 0 (y on the
// line, truncated); a vertical one at y 0 or 10000.
D2D_POINT_2F RayEnd(D2D_POINT_2F a, D2D_POINT_2F b) {
  if (b.x != a.x) {
    // The slope is carried on to the far x. From (100, 200) through (200, 250) the end is x 10000
    // and y 9900 * 50 / 100 + 200 = 5150.
    const double ex = b.x > a.x ? kFarEdge : 0;
    return LinePt(ex, LineTrunc((ex - a.x) * (double(b.y) - a.y) / (double(b.x) - a.x) + a.y));
  }
  // Equal points would come out here as a ray running down, so both callers test SamePoint first.
  return LinePt(a.x, b.y < a.y ? 0 : kFarEdge);
}

HitSegment SegmentOf(D2D_POINT_2F a, D2D_POINT_2F b) { return HitSegment{a.x, a.y, b.x, b.y}; }

std::wstring RatioText(const wchar_t* format, double value) {
  wchar_t text[64] = {};
  std::swprintf(text, 64, format, value);
  return text;
}

}  // namespace

// The segment handed back is the stroke as drawn, so a caller that stores it makes the ray hit
// beyond b as well.
HitSegment DrawRay(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b, std::uint32_t colour, float width,
                   int lineType) {
  if (SamePoint(a, b)) return SegmentOf(a, a);
  const D2D_POINT_2F e = RayEnd(a, b);
  painter.DrawLine(a, e, colour, width, true, lineType, 1.0f, false);
  return SegmentOf(a, e);
}

HitSegment DrawFullLine(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b, std::uint32_t colour, float width,
                        float left, float right, int lineType) {
  D2D_POINT_2F p, q;
  if (a.x != b.x && a.y != b.y) {
    // For (100, 100) and (200, 150) between x 0 and 400, k is 0.5 and the line runs from (0, 50)
    // to (400, 250). The ends are not limited in y.
    const double k = (double(b.y) - a.y) / (double(b.x) - a.x);
    p = LinePt(left, a.y + (left - double(a.x)) * k);
    q = LinePt(right, a.y + (right - double(a.x)) * k);
  } else if (a.y == b.y) {
    // Equal points land here too and give a level line across.
    p = LinePt(left, a.y);
    q = LinePt(right, a.y);
  } else {
    p = LinePt(a.x, -kFarEdge);
    q = LinePt(a.x, kFarEdge);
  }
  painter.DrawLine(p, q, colour, width, true, lineType, 1.0f, false);
  return SegmentOf(p, q);
}

// ---- Horizontal and vertical lines ---------------------------------------------------

void THorizVertLine::InitRatios() {
  if (Type != ShapeKind::kHorizontal || !vRadios.empty()) return;
  // Gives the ratios 1.02, 1.01, 1.00, 0.99 and 0.98, with only the middle one checked, so a new
  // horizontal line begins as a single line.
  for (int i = 0; i < 5; ++i)
    vRadios.push_back(korvane::RatioLine{static_cast<std::uint8_t>(i == 2 ? 1 : 0), static_cast<float>(1.02 - i * 0.01)});
}

void THorizVertLine::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_RECT_F& pane = Area->rcPane;
  const D2D_POINT_2F p = P(0);
  if (Type == ShapeKind::kVertical) {
    PenLine(painter, LinePt(p.x, pane.top), LinePt(p.x, pane.bottom), true);
    AddSegment(LineTrunc(p.x), LineTrunc(pane.top), LineTrunc(p.x), LineTrunc(pane.bottom));
    return;
  }
  if (Type != ShapeKind::kHorizontal) return;
  const std::wstring price = ShowPrice ? Area->FormatPrice(vGriper[0].Y) : std::wstring();
  const D2D_SIZE_F size = ChartMeasure(price, ChartFont::kSmall);
  for (const korvane::RatioLine& r : vRadios) {
    // The line at ratio exactly 1 is the griper's own. Unchecked, it is still drawn as a dash-dot
    // guide, while other unchecked levels are skipped.
    if (!r.LineCheck && r.LineRadio != 1.0f) continue;
    // The distance is in pixels, 500 to a whole ratio, and does not follow the price scale: 0.75
    // lies 125 pixels below the griper. Ratios above 1 go up; 1.02 as a float is slightly under
    // 1.02, so it cuts to 9 pixels.
    const double y = p.y + LineTrunc((1 - double(r.LineRadio)) * 500);
    if (ShowPrice) Label(painter, price, D2D_RECT_F{pane.right - size.width - 10, float(y - size.height - 3), pane.right, float(y)});
    if (r.LineCheck)
      PenLine(painter, LinePt(pane.left, y), LinePt(pane.right, y), true);
    else
      GuideLine(painter, LinePt(pane.left, y), LinePt(pane.right, y));
    AddSegment(LineTrunc(pane.left), LineTrunc(y), LineTrunc(pane.right), LineTrunc(y));
  }
}

// ---- Straight lines, segments, arrows and rays ------------------------------------------

void TNormalLine::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_RECT_F& pane = Area->rcPane;
  // Reading the second point is sound because CanDraw has asked for exactly two gripers for these
  // types.
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  switch (Type) {
    case ShapeKind::kStraight: {
      // The segment returned is stored whole, so a straight line is hit across the pane and not
      // just between its gripers.
      const HitSegment s = DrawFullLine(painter, p1, p2, Color, float(PenWid), float(LineTrunc(pane.left)),
                                        float(LineTrunc(pane.right)), LineType);
      HitSegments.push_back(s);
      return;
    }
    case ShapeKind::kSegment:
    case ShapeKind::kRay:
      // Both kinds have this solid part. A ray's dash-dot line starts again from p1, so it runs
      // over the solid part before going on past p2.
      PenLine(painter, p1, p2, true);
      AddSegment(p1, p2);
      // The ray's continuation is drawn but not hit.
      if (Type == ShapeKind::kRay && !SamePoint(p1, p2))
        painter.DrawDashDotLine(p1, RayEnd(p1, p2), Color, float(PenWid));
      return;
    case ShapeKind::kArrow:
      painter.DrawArrowLine(p1, p2, Color, float(PenWid), LineType);
      AddSegment(p1, p2);
      return;
    default:
      return;
  }
}

// ---- Parallel channel -------------------------------------------------------------------

void TPXX::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_RECT_F& pane = Area->rcPane;
  const float left = float(LineTrunc(pane.left)), right = float(LineTrunc(pane.right));
  const D2D_POINT_2F p1 = P(0), p2 = P(1), p3 = P(2);
  DrawFullLine(painter, p1, p2, Color, float(PenWid), left, right, LineType);
  // The part between the gripers is enough here, as HitTest asks for full lines and so reaches
  // beyond the ends.
  AddSegment(p1, p2);
  const D2D_POINT_2F foot = FootOfPerpendicular(p1, p2, p3);
  // With the third griper less than 5 pixels from the line, the channel stays a single line.
  if (PointLineDistance(p3, p1, p2) < 5) return;
  // The step from the foot to p3 is square to the line, so moving p1 and p2 by it gives the
  // parallel through p3. For (0, 0), (100, 0) and p3 (40, 30) the foot is (40, 0), and the second
  // line passes (0, 30) and (100, 30). Both points move by the same whole pixels, which keeps the
  // lines parallel.
  const int ox = LineTrunc(double(p3.x) - foot.x), oy = LineTrunc(double(p3.y) - foot.y);
  HitSegments.push_back(DrawFullLine(painter, LinePt(p1.x + ox, p1.y + oy), LinePt(p2.x + ox, p2.y + oy), Color,
                                     float(PenWid), left, right, LineType));
}

int TPXX::HitTest(D2D_POINT_2F point) { return HitGripersThenSegments(point, true); }

// ---- Polyline ----------------------------------------------------------------------------

void TBrokenLine::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  // CanDraw accepts two or more gripers for a polyline; four give three segments. Adding to i, not
  // subtracting from the unsigned size, keeps the test right for an empty list too.
  for (std::size_t i = 0; i + 1 < vGriper.size(); ++i) {
    const D2D_POINT_2F a = P(i), b = P(i + 1);
    PenLine(painter, a, b, false);
    AddSegment(a, b);
  }
}

// ---- Angle line --------------------------------------------------------------------------

void TSangleShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_RECT_F& pane = Area->rcPane;
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  if (SamePoint(p1, p2)) return;
  if (p1.x == p2.x) {
    // The mirror of an upright line runs back over it: with p1 at y 100 and p2 at y 200, the
    // stroke goes from 200 up through p1 to the pane's top.
    const float edge = p2.y > p1.y ? pane.top : pane.bottom;
    PenLine(painter, p2, LinePt(p2.x, edge), false);
    AddSegment(LineTrunc(p2.x), LineTrunc(p2.y), LineTrunc(p2.x), LineTrunc(edge));
    return;
  }
  if (p1.y == p2.y) {
    // A level line is its own mirror, so one stroke from p1 through p2 to the edge covers both
    // parts.
    const float edge = p2.x > p1.x ? pane.right : pane.left;
    PenLine(painter, p1, LinePt(edge, p1.y), false);
    AddSegment(LineTrunc(p1.x), LineTrunc(p1.y), LineTrunc(edge), LineTrunc(p1.y));
    return;
  }
  PenLine(painter, p1, p2, false);
  AddSegment(p1, p2);
  // The leg from p2 to the level of p1, which shows the height of the turn.
  PenLine(painter, p2, LinePt(p2.x, p1.y), false);
  AddSegment(LineTrunc(p2.x), LineTrunc(p2.y), LineTrunc(p2.x), LineTrunc(p1.y));
  // The slope with its sign turned, so the line leaves p2 as steeply as it came. From (100, 300)
  // to (200, 200) s is 1, and at a right edge of 500 the mirror reaches y 200 + 300 = 500. A line
  // drawn leftward goes on to the left edge.
  const double s = (double(p1.y) - p2.y) / (double(p2.x) - p1.x);
  const double t = p2.x > p1.x ? pane.right : pane.left;
  const D2D_POINT_2F mirror = LinePt(t, p2.y + (t - p2.x) * s);
  PenLine(painter, p2, mirror, false);
  AddSegment(p2, mirror);
}

// ---- Speed-resistance lines and Gann fan -------------------------------------------------

void TSZX_GSXShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  // Drawn only while the second griper is not left of the first. Otherwise no segments are stored
  // either, and just the gripers can be hit.
  if (p1.x > p2.x) return;
  // The box is not stored for hit tests; the rays are.
  painter.DrawRect(D2D_RECT_F{p1.x, std::min(p1.y, p2.y), p2.x, std::max(p1.y, p2.y)}, Color, float(PenWid),
                   LineType);
  const float width = float(PenWid);
  HitSegments.push_back(DrawRay(painter, p1, p2, Color, width, LineType));
  // A level is a share of the box's height or width measured from p1, so 0 is p1 and 1 is p2.
  const auto levelY = [&](double r) { return float(LineTrunc((double(p2.y) - p1.y) * r + p1.y)); };
  const auto levelX = [&](double r) { return float(LineTrunc((double(p2.x) - p1.x) * r + p1.x)); };
  if (Type == ShapeKind::kSpeedLines) {
    for (double r : {1.0 / 3, 2.0 / 3})
      HitSegments.push_back(DrawRay(painter, p1, LinePt(p2.x, levelY(r)), Color, width, LineType));
  } else if (Type == ShapeKind::kGannFan) {
    for (double r : {0.125, 0.25, 0.33, 0.5}) {
      // Each share gives two rays, one through the box's far side and one through its p2 edge.
      // With p1 (0, 400), p2 (400, 0) and 0.25 they pass (400, 300) and (100, 0). Four shares and
      // the diagonal make nine rays.
      HitSegments.push_back(DrawRay(painter, p1, LinePt(p2.x, levelY(r)), Color, width, LineType));
      HitSegments.push_back(DrawRay(painter, p1, LinePt(levelX(r), p2.y), Color, width, LineType));
    }
  }
}

// ---- Regression channel ------------------------------------------------------------------

void TXXHG_Shape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const int x1 = vGriper[0].X, x2 = vGriper[1].X;
  // Both gripers on one bar leave no span to fit.
  if (x1 == x2) return;
  const D2D_RECT_F& pane = Area->rcPane;
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  // The two upright lines come before the fit, so they show and can be hit even when no channel
  // can be made.
  for (const D2D_POINT_2F& p : {p1, p2}) {
    PenLine(painter, LinePt(p.x, pane.top), LinePt(p.x, pane.bottom), true);
    AddSegment(LineTrunc(p.x), LineTrunc(pane.top), LineTrunc(p.x), LineTrunc(pane.bottom));
  }
  const int low = std::min(x1, x2), high = std::max(x1, x2);
  const int left = LineTrunc(pane.left);
  // The closes of the bars that exist between the gripers, in pixels.
  const int from = std::max(low, -Axis->firstBar), to = std::min(high, Axis->BarCount() - Axis->firstBar);
  // When the span lies wholly off the loaded bars, to falls below from. With firstBar 100, 150
  // bars and gripers at 60 and 80, from is 60 and to is 50; the max stops the negative size from
  // turning into a huge unsigned one.
  const auto points = std::make_unique<double[][2]>(static_cast<std::size_t>(std::max(0, to - from)));
  int count = 0;
  for (int j = from; j < to; ++j) {
    const int index = Axis->firstBar + j;
    // BarsToPixels counts from the first visible bar, while BarAt takes the index among the loaded
    // bars, hence j here and firstBar + j below. The fit is made in pixels, with y growing
    // downward.
    points[count][0] = Axis->BarsToPixels(j) + left;
    points[count][1] = LineTrunc(Area->ValueToY(Axis->BarAt(index).Close, false));
    ++count;
  }
  double slope = 0, intercept = 0;
  // No bars, one bar, or bars of one x: no line fits.
  if (count == 0 || LinearRegression(points.get(), count, &intercept, &slope, nullptr) != 0) return;
  // The fitted line is read at the gripers' own bars, on the same x scale as the points, even
  // where the loaded bars end sooner.
  const double u = Axis->BarsToPixels(low) + left, w = Axis->BarsToPixels(high) + left;
  const int v = LineTrunc(u * slope + intercept), a = LineTrunc(w * slope + intercept);
  int spread = 0;
  for (int k = 0; k < count; ++k)
    spread = std::max(spread, LineTrunc(std::fabs(points[k][1] - (slope * points[k][0] + intercept))));
  const float l = float(left), r = float(LineTrunc(pane.right));
  // The middle line, then one above and one below by the spread, each carried across the pane. A
  // spread of 0 puts the three on one another.
  for (int shift : {0, -spread, spread})
    HitSegments.push_back(DrawFullLine(painter, LinePt(u, v + shift), LinePt(w, a + shift), Color, float(PenWid), l, r,
                                       LineType));
}

// ---- Cycle lines ---------------------------------------------------------------------------

void TZQXShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const int count = Axis->BarCount();
  const int from = vGriper[0].X, step = vGriper[1].X - vGriper[0].X;
  // A step of 0 would keep the loop below on one bar for good.
  if (step == 0 || std::abs(from) >= count) return;
  const D2D_RECT_F& pane = Area->rcPane;
  const int half = LineTrunc(Axis->BarWidth()) / 2;
  int i = 0;
  // A negative step walks left. The 64-bit h cannot overflow when a large step is added, and the
  // test on its size keeps the cast to int below exact. From 3 with step 5 the lines stand at 3,
  // 8, 13 and so on.
  for (long long h = from; std::llabs(h) < count; h += step, ++i) {
    const int x = LineTrunc(Axis->BarsToPixels(int(h)) + double(pane.left) + half);
    if (x > pane.right) break;
    // The first two lines stand on the gripers and take the pen's style; the repeats are dash-dot
    // guides.
    if (i <= 1)
      PenLine(painter, LinePt(x, pane.top), LinePt(x, pane.bottom), true);
    else
      GuideLine(painter, LinePt(x, pane.top), LinePt(x, pane.bottom), float(PenWid));
    AddSegment(float(x), float(LineTrunc(pane.top)), float(x), float(LineTrunc(pane.bottom)));
  }
}

// ---- Fibonacci time zones and extension ------------------------------------------------------

void TFBLQShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_RECT_F& pane = Area->rcPane;
  const int w = LineTrunc(Axis->BarWidth());
  const double px = P(0).x;
  double previous = 0, current = 0;  // the counts 0, 1, 1, 2, 3, 5 ...
  for (int i = 0; i < 10000; ++i) {
    // The first rounds give 0, 1, 1, 2, 3, 5. With w 8 and px 100 the lines stand at x 100, 108,
    // 108, 116, 124 and 140.
    const double f = i == 0 ? 0 : (i == 1 ? 1 : previous + current);
    if (i >= 1) previous = current;
    current = f;
    const double at = f * w + px;
    // Tested as a double, before the cut to int. With a whole pixel or more per bar the counts
    // reach the pane's edge or this limit long before 10000 rounds.
    if (at > 2e9) break;
    const int x = LineTrunc(at);
    if (x > pane.right) break;
    PenLine(painter, LinePt(x, pane.top), LinePt(x, pane.bottom), true);
    AddSegment(float(x), float(LineTrunc(pane.top)), float(x), float(LineTrunc(pane.bottom)));
    // Without a whole pixel per bar every zone falls on the griper: one line.
    if (w <= 0) break;
  }
}

void TFBLQExShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const int w = LineTrunc(Axis->BarWidth());
  // Less than a whole pixel per bar (a long time-sharing chart): no bar
  // count between the gripers can be read off the screen, so nothing is
  // drawn.
  if (w <= 0) return;
  const D2D_RECT_F& pane = Area->rcPane;
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  // Whole bars between the gripers, negative when the second is to the left, which puts the lines
  // on that side. A distance of 85 pixels at w 8 gives 10.
  const int n = LineTrunc(double(p2.x) - p1.x) / w;
  const struct {
    int multiple;
    double ratio;
  } lines[] = {{0, 0},
               {n, 1.0},
               {LineTrunc(n * 1.618), 1.618},
               {2 * n, 2.0},
               {LineTrunc(n * 2.618), 2.618},
               {LineTrunc(n * 3.618), 3.618}};
  // With n 10 the multiples are 0, 10, 16, 20, 26 and 36 bars, each cut to a whole bar before it
  // is turned into pixels.
  for (std::size_t k = 0; k < std::size(lines); ++k) {
    const double x = double(lines[k].multiple) * w + p1.x;
    PenLine(painter, LinePt(x, pane.top), LinePt(x, pane.bottom), false);
    AddSegment(float(LineTrunc(x)), float(LineTrunc(pane.top)), float(LineTrunc(x)), float(LineTrunc(pane.bottom)));
    // The line at the first griper shows the bar count; the others show their ratio.
    const std::wstring text = k == 0 ? std::to_wstring(n) : RatioText(L"%0.3f", lines[k].ratio);
    const D2D_SIZE_F size = ChartMeasure(text, ChartFont::kSmall);
    Label(painter, text, D2D_RECT_F{float(x + 4), pane.bottom - size.height, float(x + 4 + size.width), pane.bottom});
  }
}

// ---- Golden-section and percentage lines -------------------------------------------------------

void THJFG_BFBShape::InitRatios() {
  if (!vRadios.empty()) return;
  if (Type == ShapeKind::kGolden) {
    // Ratios 0 and 1 are not listed, as Draw marks both gripers' levels by itself.
    for (float r : {0.382f, 0.618f, 1.382f, 1.618f}) vRadios.push_back(korvane::RatioLine{1, r});
  } else if (Type == ShapeKind::kPercent) {
    // Gives 0, 0.25, 0.5, 0.75 and 1. The two ends stay unchecked because Draw already puts guides
    // there.
    for (int i = 0; i < 5; ++i)
      vRadios.push_back(korvane::RatioLine{static_cast<std::uint8_t>(i == 0 || i == 4 ? 0 : 1), static_cast<float>(i * 0.25)});
  }
}

void THJFG_BFBShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_RECT_F& pane = Area->rcPane;
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  const float c = bExtend ? pane.right : p2.x;
  GuideLine(painter, p1, LinePt(c, p1.y));
  GuideLine(painter, LinePt(p1.x, p2.y), LinePt(c, p2.y));
  AddSegment(LineTrunc(p1.x), LineTrunc(p2.y), LineTrunc(c), LineTrunc(p2.y));
  AddSegment(LineTrunc(p1.x), LineTrunc(p1.y), LineTrunc(c), LineTrunc(p1.y));
  // One width serves the ratio labels, so they begin at the same x whatever their digits.
  const float w618 = ChartMeasure(L"0.618", ChartFont::kSmall).width;
  const int dy = LineTrunc(double(p2.y) - p1.y);
  // Prices sit above their line and ratios below it, so the two do not cover each other.
  const auto priceLabel = [&](double y) {
    if (!ShowPrice) return;
    const std::wstring price = PriceTextAt(y);
    const D2D_SIZE_F size = ChartMeasure(price, ChartFont::kSmall);
    Label(painter, price, D2D_RECT_F{c - size.width - 10, float(y - size.height - 3), c, float(y)});
  };
  for (double ratio : {0.0, 1.0}) {
    const double y = ratio * dy + p1.y;
    priceLabel(y);
    Label(painter, RatioText(L"%.3f", ratio), D2D_RECT_F{c - w618 - 10, float(LineTrunc(y)), c, float(LineTrunc(y + 40))});
  }
  for (const korvane::RatioLine& r : vRadios) {
    if (!r.LineCheck) continue;
    // Ratio 0 is p1 and 1 is p2. With y 100 and 300, 0.382 gives 176.4 and a line at 176, while
    // 1.382 lands at 376, beyond p2. PriceTextAt cuts y in the same way, so the price is that of
    // the drawn line.
    const double y = dy * double(r.LineRadio) + p1.y;
    const int o = LineTrunc(y);
    PenLine(painter, LinePt(p1.x, o), LinePt(c, o), true);
    AddSegment(LineTrunc(p1.x), o, LineTrunc(c), o);
    priceLabel(y);
    Label(painter, RatioText(L"%.3f", double(r.LineRadio)), D2D_RECT_F{c - w618 - 10, float(o), c, float(LineTrunc(y + 40))});
  }
}

}  // namespace quoteboard
