/*
 * Draws the chart's figures, marks and measuring rulers and finds which part of one the pointer is
 * over. Each Draw() stops when CanDraw() refuses, then reads its gripers' screen positions through
 * P(). The triangle, the rectangle and the rulers record their lines with AddSegment(); the other
 * shapes store geometry that their own HitTest() reads later, so those tests depend on the last
 * Draw(). The HitTest() overrides return -2 for the body and -1 for a miss, and those that look at
 * the gripers first return a griper's index. The time and price-difference rulers both take their
 * bar counts from MeasureBarSpan().
 */
#include "FigureShapes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cwchar>
#include <string>

#include "BarAxis.h"
#include "ChartArea.h"
#include "ChartSkin.h"
#include "D2dPainter.h"
#include "GridUtils.h"
#include "QuoteSkin.h"

namespace quoteboard {
namespace {

constexpr float kHalfAlpha = 0.5f;
constexpr int kIconSheet = 107;

D2D_POINT_2F FigurePt(double x, double y) { return D2D_POINT_2F{static_cast<float>(x), static_cast<float>(y)}; }

// Calendar days from one yyyymmdd date to another, both counted; 0 when
// the second is earlier or a date is no date.
long long DaysInclusive(std::uint32_t first, std::uint32_t last) {
  using namespace std::chrono;
  // Splits by division: 20240228 gives 2024, 2 and 28. Any number splits this way, real date or
  // not, so ok() has to pass before the day difference means anything.
  const auto ymd = [](std::uint32_t d) {
    return year_month_day{year{static_cast<int>(d / 10000)}, month{d / 100 % 100}, std::chrono::day{d % 100}};
  };
  const year_month_day a = ymd(first), b = ymd(last);
  if (!a.ok() || !b.ok()) return 0;
  const long long n = (sys_days{b} - sys_days{a}).count();
  // The +1 counts the first day too: 20240228 to 20240301 lie 2 days apart in a leap year and give
  // 3, and a date paired with itself gives 1.
  return n < 0 ? 0 : n + 1;
}

double Distance(D2D_POINT_2F a, D2D_POINT_2F b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); }

// Takes the first griper whose screen position is less than 5 pixels away both across and down, so
// where two overlap the lower index wins. hit is written only when the result is true.
bool NearGriperFirst(const TShape& shape, D2D_POINT_2F point, int& hit) {
  for (std::size_t i = 0; i < shape.vGriper.size(); ++i) {
    const D2D_POINT_2F g = shape.GriperToScreen(shape.vGriper[i]);
    if (std::fabs(point.x - g.x) < 5 && std::fabs(point.y - g.y) < 5) {
      hit = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

bool MeasureBarSpan(const BarAxis& axis, float paneLeft, float x1, float x2, BarSpan& out) {
  const int count = axis.BarCount();
  // With no bars the clamp below would get an upper bound of -1, under its lower bound, which
  // std::clamp does not allow.
  if (count == 0) return false;
  // Turns a screen x into a bar index: the pixel offset from the pane's left edge becomes a bar
  // offset, counted from firstBar. The clamp makes a ruler pulled past either end of the data
  // measure up to the first or last bar.
  const auto barAt = [&](float x) {
    return std::clamp(axis.firstBar + axis.PixelsToBars(ShapeTrunc(double(x) - paneLeft)), 0, count - 1);
  };
  // Sorted by index, so the span is the same whichever way the ruler was dragged. Two positions on
  // one bar give a span of 1, so out.bars is never 0 when this function returns true.
  const int first = std::min(barAt(x1), barAt(x2)), last = std::max(barAt(x1), barAt(x2));
  out.bars = last - first + 1;
  out.volume = 0;
  for (int i = first; i <= last; ++i) out.volume += static_cast<std::uint32_t>(axis.BarAt(i).Qty);
  const korvane::CltHisQuoteData& a = axis.BarAt(first);
  const korvane::CltHisQuoteData& b = axis.BarAt(last);
  out.days = DaysInclusive(a.TradeDate, b.TradeDate);
  // Widened before subtracting, so that a fall in open interest comes out negative.
  out.change = static_cast<long long>(b.PositionQty) - static_cast<long long>(a.PositionQty);
  return true;
}

void AppendWaveRulerRatios(std::vector<korvane::RatioLine>& out) {
  for (float r : {0.0f, 0.382f, 0.5f, 0.618f, 1.0f, 1.382f, 1.5f, 1.618f, 2.0f}) out.push_back({1, r});
}

bool HitHalfEllipse(D2D_POINT_2F point, const D2D_RECT_F& rect, bool upper) {
  const double cx = (double(rect.left) + rect.right) / 2, cy = (double(rect.top) + rect.bottom) / 2;
  const double rx = std::fabs(double(rect.right) - rect.left) / 2, ry = std::fabs(double(rect.bottom) - rect.top) / 2;
  const double dx = point.x - cx, dy = point.y - cy;
  // Flat boxes are handled first because ry and rx are divisors further down. A box flat both ways
  // ends here as a horizontal line.
  if (ry < 1) return std::fabs(dy) < 5 && std::fabs(dx) < rx + 5;
  if (rx < 1) return std::fabs(dx) < 5 && std::fabs(dy) < ry + 5 && (upper ? dy <= 5 : dy >= -5);
  // Points on the side of the half that isn't drawn are dropped, with 5 pixels of slack so the
  // arc's ends can still be hit.
  if (upper ? dy > 5 : dy < -5) return false;
  // d is 1 on the ellipse, below 1 inside and above 1 outside. Multiplying its distance from 1 by
  // the shorter semi-axis turns it back into pixels: with rx 100 and ry 20, a point 24 above the
  // centre has d = 1.2, and 0.2 * 20 = 4 is a hit on the upper half.
  const double d = std::sqrt(dx * dx / (rx * rx) + dy * dy / (ry * ry));
  return std::fabs(d - 1) * std::min(rx, ry) < 5;
}

// ---- Figures ------------------------------------------------------------------------------------

void TTriangle::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_POINT_2F p1 = P(0), p2 = P(1), p3 = P(2);
  if (bFilled) {
    painter.DrawPolyline({p1, p2, p3}, Color, kHalfAlpha, true, true, PenWid, LineType);
  } else {
    PenLine(painter, p1, p2, true);
    PenLine(painter, p1, p3, true);
    PenLine(painter, p3, p2, true);
  }
  // Hit on its edges only, filled or not.
  AddSegment(p1, p2);
  AddSegment(p1, p3);
  AddSegment(p3, p2);
}

void TRectShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  const D2D_RECT_F r{p1.x, p1.y, p2.x, p2.y};
  if (bFilled)
    painter.FillRect(r, Color, kHalfAlpha);
  else
    painter.DrawRect(r, Color, static_cast<float>(PenWid), LineType);
  // The hit segments use whole pixels while the drawing above keeps the fractions. Only the four
  // sides are recorded, so a filled rectangle isn't hit by its inside either.
  const float x1 = static_cast<float>(ShapeTrunc(p1.x)), y1 = static_cast<float>(ShapeTrunc(p1.y));
  const float x2 = static_cast<float>(ShapeTrunc(p2.x)), y2 = static_cast<float>(ShapeTrunc(p2.y));
  AddSegment(x1, y1, x2, y1);
  AddSegment(x1, y1, x1, y2);
  AddSegment(x1, y2, x2, y2);
  AddSegment(x2, y1, x2, y2);
}

void TArcShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  // The first griper is an end of the base and the second the apex, so the full ellipse is twice
  // as wide and twice as high as the distance between them. Gripers (100,200) and (150,160) give w
  // = 100, h = 80, left = 100, top = 160, a base at y 200 from x 100 to 200, and radii 50 and 40.
  const double w = std::fabs(2.0 * (double(p2.x) - p1.x)), h = std::fabs(2.0 * (double(p2.y) - p1.y));
  const bool upper = p2.y < p1.y;
  const int iw = ShapeTrunc(w), ih = ShapeTrunc(h);
  const int left = p2.x > p1.x ? ShapeTrunc(p1.x) : ShapeTrunc(p1.x - iw);
  const int top = upper ? ShapeTrunc(p2.y) : ShapeTrunc(p2.y - ih);
  const int cy = ih / 2 + top;
  const D2D_POINT_2F a = FigurePt(left, cy), b = FigurePt(left + iw, cy);
  const float rx = static_cast<float>(iw / 2), ry = static_cast<float>(ih / 2);
  // Nothing else in the call tells which way the arc bulges, so the order of its two ends selects
  // the half.
  if (upper)
    painter.DrawArc(Color, rx, ry, a, b, static_cast<float>(PenWid), LineType);
  else
    painter.DrawArc(Color, rx, ry, b, a, static_cast<float>(PenWid), LineType);
  // HitTest() gets the rectangle of the whole ellipse and needs UpperHalf to know which half of it
  // was drawn.
  UpperHalf = upper ? 1 : 0;
  ArcRect = D2D_RECT_F{static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + iw),
                       static_cast<float>(top + ih)};
}

int TArcShape::HitTest(D2D_POINT_2F point) {
  int hit = -1;
  if (NearGriperFirst(*this, point, hit)) return hit;
  return HitHalfEllipse(point, ArcRect, UpperHalf != 0) ? -2 : -1;
}

void TCircleShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  // Cleared before the distance check, so a figure too small to draw leaves no earlier arcs behind
  // to be hit.
  ArcRects.clear();
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  const int d = ShapeTrunc(Distance(p1, p2));
  if (d < 10) return;
  const bool upper = p2.y < p1.y;
  for (int k = 0; k < 3; ++k) {
    // Integer steps: a griper distance of 48 gives radii 16, 22 and 28. The largest is about 7/12
    // of the distance, so the first griper sets size and side but lies outside the arcs.
    const int r = d / 3 + k * (d / 8);
    const float fr = static_cast<float>(r);
    const D2D_POINT_2F a = FigurePt(p2.x - fr, p2.y), b = FigurePt(p2.x + fr, p2.y);
    if (upper)
      painter.DrawArc(Color, fr, fr, a, b, static_cast<float>(PenWid), LineType);
    else
      painter.DrawArc(Color, fr, fr, b, a, static_cast<float>(PenWid), LineType);
    ArcRects.push_back(D2D_RECT_F{p2.x - fr, p2.y - fr, p2.x + fr, p2.y + fr});
  }
  UpperHalf = upper ? 1 : 0;
}

int TCircleShape::HitTest(D2D_POINT_2F point) {
  int hit = -1;
  if (NearGriperFirst(*this, point, hit)) return hit;
  for (const D2D_RECT_F& r : ArcRects)
    if (HitHalfEllipse(point, r, UpperHalf != 0)) return -2;
  return -1;
}

void TRealCircleShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  Radius = ShapeTrunc(Distance(p1, p2));
  const float r = static_cast<float>(Radius);
  const D2D_RECT_F square{p1.x - r, p1.y - r, p1.x + r, p1.y + r};
  if (bFilled)
    painter.FillEllipse(square, Color, kHalfAlpha);
  else
    painter.DrawEllipse(square, Color, static_cast<float>(PenWid), LineType);
}

int TRealCircleShape::HitTest(D2D_POINT_2F point) {
  if (vGriper.size() != 2) return -1;
  int hit = -1;
  if (NearGriperFirst(*this, point, hit)) return hit;
  // Compares the pointer's distance from the centre with the radius of the last Draw(), so only
  // the rim is hit, even on a filled circle. The griper count is checked first because P(0) is
  // read here again.
  return std::abs(ShapeTrunc(Distance(P(0), point)) - Radius) < 5 ? -2 : -1;
}

void TEllipseShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  const D2D_RECT_F r{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
  if (bFilled)
    painter.FillEllipse(r, Color, kHalfAlpha);
  else
    painter.DrawEllipse(r, Color, static_cast<float>(PenWid), LineType);
  const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
  // The semi-axes keep the sign of the drag: gripers (200,100) and (100,140) give SemiMajor -50,
  // SemiMinor 20 and centre (150,120). HitTest() squares its quotients, so the sign drops out
  // there; other uses would have to take the absolute value.
  XMajor = std::fabs(dx) > std::fabs(dy) ? 1 : 0;
  SemiMajor = ShapeTrunc(0.5 * (XMajor ? dx : dy));
  SemiMinor = ShapeTrunc(0.5 * (XMajor ? dy : dx));
  CenterX = ShapeTrunc(0.5 * dx + p1.x);
  CenterY = ShapeTrunc(0.5 * dy + p1.y);
}

int TEllipseShape::HitTest(D2D_POINT_2F point) {
  if (vGriper.size() != 2) return -1;
  int hit = -1;
  if (NearGriperFirst(*this, point, hit)) return hit;
  const double ax = XMajor ? SemiMajor : SemiMinor, ay = XMajor ? SemiMinor : SemiMajor;
  // A flat ellipse (a semi-axis of 0) has no inside to measure against.
  if (ax == 0 || ay == 0) return -1;
  const double ex = (CenterX - double(point.x)) / ax, ey = (CenterY - double(point.y)) / ay;
  // The sum is 1 on the outline. The band of 0.25 grows with the ellipse: along a semi-axis of 100
  // pixels it reaches from about 87 to 112.
  return std::fabs(ex * ex + ey * ey - 1) < 0.25 ? -2 : -1;
}

void TSinShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  Amplitude = ShapeTrunc(double(p1.y) - p2.y);
  Phase = -ShapeTrunc(p1.x);
  Baseline = ShapeTrunc(p1.y);
  // Gripers in one column would make the divisor of Factor 0. The figure becomes a plain line, and
  // Factor = 0 tells HitTest() to test that line instead of the curve.
  if (p1.x == p2.x) {
    PenLine(painter, p1, p2, false);
    Factor = 0;
    return;
  }
  // The gripers lie a quarter wave apart, so Factor is pi / 2 over their horizontal distance,
  // negative when the second is on the right. For (100,200) and (150,160), Amplitude is 40, Phase
  // -100 and Factor about -0.0314; at x = 150 the sine is -1 and y = 200 - 40 = 160, the second
  // griper.
  Factor = 1 / ((double(p1.x) - p2.x) / 3.1415926 * 2);
  const D2D_RECT_F& pane = Area->rcPane;
  std::vector<D2D_POINT_2F> points;
  const auto yAt = [&](int x) { return std::sin((x + Phase) * Factor) * Amplitude + Baseline; };
  for (int x = ShapeTrunc(pane.left); x < pane.right; ++x) {
    // Starts one pixel left of the pane, so the curve reaches its edge and even a pane one pixel
    // wide yields the two points a line needs.
    if (points.empty()) points.push_back(FigurePt(x - 1, yAt(x - 1)));
    points.push_back(FigurePt(x, yAt(x)));
  }
  if (points.size() >= 2) painter.DrawPolyline(points, Color, 1.0f, false, false, PenWid, LineType);
}

int TSinShape::HitTest(D2D_POINT_2F point) {
  if (vGriper.size() != 2) return -1;
  int hit = -1;
  if (NearGriperFirst(*this, point, hit)) return hit;
  if (Factor == 0) return HitTestLine(point, P(0), P(1), false) ? -2 : -1;
  if (std::abs(ShapeTrunc(std::sin((Phase + point.x) * Factor) * Amplitude + Baseline) - ShapeTrunc(point.y)) < 10)
    return -2;
  // On a steep stretch the pointer can be close sideways yet far off vertically, so the curve is
  // also solved for x. asin() yields angles from -pi/2 to pi/2, which covers a quarter wave on
  // either side of the first griper. The checks keep out a division by 0 and values asin() isn't
  // defined for.
  if (Amplitude != 0) {
    const double s = (point.y - Baseline) / double(Amplitude);
    if (s >= -1 && s <= 1 && std::abs(ShapeTrunc(std::asin(s) / Factor - Phase) - ShapeTrunc(point.x)) < 10)
      return -2;
  }
  return -1;
}

// ---- Marks --------------------------------------------------------------------------------------

void DotShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_POINT_2F p = P(0);
  if (Type == ShapeKind::kIcon) {
    // Set before the checks below, so the mark can be hit even when no image is drawn.
    TextRect = D2D_RECT_F{p.x - 8, p.y - 8, p.x + 8, p.y + 8};
    if (!painter.target() || Icon < 0) return;
    // The sheet is loaded on each paint; an icon past its end shows nothing.
    if (std::unique_ptr<platform::gfx::Bitmap> sheet = LoadPngResource(*painter.target(), kIconSheet)) {
      // Icons sit side by side in cells of 16 pixels: Icon 3 is cut from x 48 to 64.
      const float sx = 16.0f * static_cast<float>(Icon);
      painter.DrawBitmap(*sheet, TextRect, D2D_RECT_F{sx, 0, sx + 16, 16});
    }
    return;
  }
  // The length is capped at 256 characters, so a text that fills its buffer without a terminator
  // isn't read past that.
  const std::wstring text(Text, wcsnlen(Text, 256));
  if (text.empty()) return;  // keeps the rectangle it had
  const D2D_SIZE_F size = ChartMeasure(text, ChartFont::kNote);
  TextRect = D2D_RECT_F{p.x, p.y, p.x + size.width + 10, p.y + size.height + 10};
  if (TxtFrame) painter.DrawRect(TextRect, Color, 1, 0);
  ChartText(painter, text, ChartFont::kNote, TextRect, 1 | 4, ChartRole::kLabelText, Color);
}

// Tests only the rectangle left by Draw() and never returns a griper index.
int DotShape::HitTest(D2D_POINT_2F point) {
  return point.x > TextRect.left && point.x < TextRect.right && point.y > TextRect.top && point.y < TextRect.bottom
             ? -2
             : -1;
}

// ---- Rulers -------------------------------------------------------------------------------------

void TWaveRulerShape::InitRatios() {
  // Only an empty list is filled, so levels already present are kept.
  if (vRadios.empty()) AppendWaveRulerRatios(vRadios);
}

void TWaveRulerShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_POINT_2F p1 = P(0), p2 = P(1), p3 = P(2);
  const int dy = ShapeTrunc(double(p2.y) - p1.y);
  // 0.118 is the smallest gap between the default levels (0.5 to 0.618, for one). Labels appear
  // once that gap exceeds 12 pixels, which takes a wave of at least 102 pixels.
  const bool labels = std::abs(dy) * 0.118 > 12;
  GuideLine(painter, p1, p2);
  GuideLine(painter, p2, p3);
  AddSegment(ShapeTrunc(p1.x), ShapeTrunc(p1.y), ShapeTrunc(p2.x), ShapeTrunc(p2.y));
  AddSegment(ShapeTrunc(p2.x), ShapeTrunc(p2.y), ShapeTrunc(p3.x), ShapeTrunc(p3.y));
  PenLine(painter, p3, FigurePt(p3.x, p3.y + 2.0 * dy), false);
  AddSegment(ShapeTrunc(p3.x), ShapeTrunc(p3.y), ShapeTrunc(p3.x), ShapeTrunc(p3.y + 2.0 * dy));
  for (std::size_t j = 0; j < vRadios.size(); ++j) {
    if (!vRadios[j].LineCheck) continue;
    const double r = vRadios[j].LineRadio;
    const double y = dy * r + p3.y;
    // The first entry's tick goes at p3.y without using its ratio, while its label uses y, so the
    // list has to begin with level 0 for the two to agree.
    if (j == 0)
      GuideLine(painter, FigurePt(p3.x - 10, p3.y), FigurePt(p3.x + 10, p3.y));
    else
      PenLine(painter, FigurePt(p3.x - 10, y), FigurePt(p3.x + 10, y), false);
    if (!ShowPrice || !labels) continue;
    wchar_t ratio[32];
    std::swprintf(ratio, 32, L"(%0.3f)", r);
    const std::wstring text = PriceTextAt(y) + ratio;
    const D2D_SIZE_F size = ChartMeasure(text, ChartFont::kSmall);
    Label(painter, text, D2D_RECT_F{p3.x + 14, static_cast<float>(y - size.height / 2), p3.x + 18 + size.width,
                                    static_cast<float>(y + size.height / 2)});
  }
}

void TMeasuringShape::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_RECT_F& pane = Area->rcPane;
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  const int d = ShapeTrunc(double(p2.y) - p1.y);
  for (int k = 0; k < 10; ++k) {
    const double y = p1.y + double(k) * d;
    PenLine(painter, FigurePt(pane.left, y), FigurePt(pane.right, y), false);
    AddSegment(ShapeTrunc(pane.left), ShapeTrunc(y), ShapeTrunc(pane.right), ShapeTrunc(y));
    if (!ShowPrice) continue;
    const std::wstring text = PriceTextAt(y);
    const D2D_SIZE_F size = ChartMeasure(text, ChartFont::kSmall);
    D2D_RECT_F r{pane.right - size.width - 3, static_cast<float>(y - size.height - 3), pane.right,
                 static_cast<float>(y - 3)};
    // A label that would stick out above the pane moves below its line.
    if (r.top < pane.top) r = D2D_RECT_F{r.left, static_cast<float>(y + 1), pane.right, static_cast<float>(y + 1 + size.height)};
    Label(painter, text, r);
  }
}

void TimeRuler_Shap::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  GuideLine(painter, p1, FigurePt(p1.x, p2.y), static_cast<float>(PenWid));
  AddSegment(ShapeTrunc(p1.x), ShapeTrunc(p1.y), ShapeTrunc(p1.x), ShapeTrunc(p2.y));
  PenLine(painter, FigurePt(p1.x, p2.y), p2, true);
  AddSegment(ShapeTrunc(p1.x), ShapeTrunc(p2.y), ShapeTrunc(p2.x), ShapeTrunc(p2.y));
  // The ticks point away from the first griper; the text rows go on the other side of the line.
  const float g = p2.y > p1.y ? 8.0f : -8.0f;
  const int dx = ShapeTrunc(double(p2.x) - p1.x);
  for (int k = 0; k < 4; ++k) {
    // Multiplied before dividing, so the last tick lands on the end: dx = 100 gives 0, 33, 66 and
    // 100.
    const float x = p1.x + static_cast<float>(k * dx / 3);
    painter.DrawLine(FigurePt(x, p2.y), FigurePt(x, p2.y + g), Color, 1, false, 0);
    AddSegment(ShapeTrunc(x), ShapeTrunc(p2.y), ShapeTrunc(x), ShapeTrunc(p2.y + g));
  }
  BarSpan span;
  if (!MeasureBarSpan(*Axis, Area->rcPane.left, p1.x, p2.x, span)) return;
  // span.bars is at least 1 here, so the division can't fail; the average is rounded down.
  const unsigned long long average = span.volume / static_cast<unsigned long long>(span.bars);
  const std::wstring rows[3] = {
      FormatLangText(441, {span.bars, span.days}),
      FormatLangText(442, {static_cast<long long>(span.volume), static_cast<long long>(average)}),
      FormatLangText(443, {span.change}),
  };
  const float left = std::min(p1.x, p2.x) + 5;
  // 53 is three rows of 16 plus a gap of 5.
  const float top = g < 0 ? p2.y + 5 : p2.y - 53;
  for (int i = 0; i < 3; ++i) {
    const float y = top + 16.0f * static_cast<float>(i);
    Label(painter, rows[i], D2D_RECT_F{left, y, left + 220, y + 16});
  }
}

void SpreadRuler_Shap::Draw(D2dPainter& painter) {
  if (!CanDraw()) return;
  const D2D_POINT_2F p1 = P(0), p2 = P(1);
  GuideLine(painter, p1, FigurePt(p2.x, p1.y), static_cast<float>(PenWid));
  AddSegment(ShapeTrunc(p1.x), ShapeTrunc(p1.y), ShapeTrunc(p2.x), ShapeTrunc(p1.y));
  PenLine(painter, FigurePt(p2.x, p1.y), p2, true);
  AddSegment(ShapeTrunc(p2.x), ShapeTrunc(p1.y), ShapeTrunc(p2.x), ShapeTrunc(p2.y));
  const double base = Area->YToValue(ShapeTrunc(p1.y), false);
  const int d = ShapeTrunc(double(p2.y) - p1.y);
  for (int k = 0; k < 4; ++k) {
    const double y = d * k / 3 + double(p1.y);
    // The tick at the first griper's level gets no label, its difference being 0. For a base of
    // 50, a tick at 52 shows the difference of 2 and 4.00%.
    if (k >= 1) {
      const double value = Area->YToValue(ShapeTrunc(y), false);
      std::wstring text = Area->FormatPrice(value - base);
      // From a value of 0 there is no ratio to show.
      if (base != 0) {
        wchar_t ratio[48];
        std::swprintf(ratio, 48, L"   %0.2f%%", (value - base) / base * 100);
        text += ratio;
      }
      const D2D_SIZE_F size = ChartMeasure(text, ChartFont::kSmall);
      Label(painter, text, D2D_RECT_F{p2.x + 15, static_cast<float>(y - size.height / 2), p2.x + 115,
                                      static_cast<float>(y + size.height / 2)});
    }
    painter.DrawLine(FigurePt(p2.x, y), FigurePt(p2.x + 8, y), Color, 1, false, 0);
    AddSegment(ShapeTrunc(p2.x), ShapeTrunc(y), ShapeTrunc(p2.x + 8), ShapeTrunc(y));
  }
  BarSpan span;
  if (!MeasureBarSpan(*Axis, Area->rcPane.left, p1.x, p2.x, span)) return;
  const float left = std::min(p1.x, p2.x) + 5;
  // Keeps the text on the side of the horizontal leg away from the vertical one; 21 is a row of 16
  // plus a gap of 5.
  const float top = p1.y > p2.y ? p1.y + 5 : p1.y - 21;
  Label(painter, FormatLangText(441, {span.bars, span.days}), D2D_RECT_F{left, top, left + 220, top + 16});
}

}  // namespace quoteboard
