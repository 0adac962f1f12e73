// Previews of the line, channel and ratio pens: from the last click to the
// pointer, clipped to the pen's pane by the layer.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "BarAxis.h"
#include "ChartArea.h"
#include "ChartSkin.h"
#include "D2dPainter.h"
#include "GridUtils.h"
#include "KLineControl.h"
#include "ShapePen.h"

namespace quoteboard {

// Waits for exactly one click. While Ctrl is down, the line ends at the control's crosshair
// instead of the pointer.
void NoramlLinePen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || points.size() != 1 || screenPoints.empty()) return;
  const D2D_POINT_2F p1 = Click(0);
  D2D_POINT_2F m = mouse;
  if (control && ComGetAsyncKeyState(VK_CONTROL))
    m = D2D_POINT_2F{static_cast<float>(control->crossX()), static_cast<float>(control->crossY())};
  painter.DrawDashDotLine(p1, m, colour, static_cast<float>(width));
  AngleLabel(painter, p1, m);
  // Applied after the dash-dot guide and the angle label, so those two follow the unconstrained
  // end and only the line itself is held by Shift.
  if (ComGetAsyncKeyState(VK_SHIFT) && (kind == 3 || kind == 4 || kind == 23)) m = ShiftConstrained(p1, m);
  if (kind == 4)
    painter.DrawArrowLine(p1, m, colour, static_cast<float>(width), lineType);
  else if (kind == 2)
    FullLine(painter, p1, m);
  else
    PenLine(painter, p1, m, true);
}

// After one click the line follows the pointer. After two it is fixed, and a parallel to it is
// drawn through the pointer.
void PXXPen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || screenPoints.empty()) return;
  const D2D_POINT_2F p1 = Click(0);
  if (points.size() == 1) {
    FullLine(painter, p1, mouse);
    return;
  }
  if (points.size() != 2 || screenPoints.size() < 2) return;
  const D2D_POINT_2F p2 = Click(1);
  FullLine(painter, p1, p2);
  const D2D_POINT_2F foot = FootOfPerpendicular(p1, p2, mouse);
  const float fx = std::round(foot.x), fy = std::round(foot.y);
  // Closer than 5 pixels the parallel would all but cover the first line, so it is left out.
  if (PointLineDistance(mouse, p1, p2) < 5) return;
  // The vector from the foot to the pointer shifts both clicks: with clicks (0,100) and (200,100)
  // and the pointer at (80,60), the foot is (80,100), the shift (0,-40), and the parallel runs
  // through (0,60) and (200,60).
  const float ox = mouse.x - fx, oy = mouse.y - fy;
  FullLine(painter, {p1.x + ox, p1.y + oy}, {p2.x + ox, p2.y + oy});
}

void TrianglePen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || screenPoints.empty()) return;
  D2D_POINT_2F m{std::trunc(mouse.x), std::trunc(mouse.y)};
  SnapPoint(m);
  const D2D_POINT_2F p1 = Click(0);
  if (points.size() == 1) {
    PenLine(painter, p1, m, true);
  } else if (points.size() == 2 && screenPoints.size() >= 2) {
    const D2D_POINT_2F p2 = Click(1);
    PenLine(painter, p1, p2, true);
    PenLine(painter, p1, m, true);
    PenLine(painter, p2, m, true);
  }
}

namespace {

// Sorts the corners, so left and top are the smaller values whichever way the pointer was dragged.
D2D_RECT_F BoxOf(D2D_POINT_2F a, D2D_POINT_2F b) {
  return D2D_RECT_F{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

void RectPen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || points.size() != 1 || screenPoints.empty()) return;
  painter.DrawRect(BoxOf(Click(0), mouse), colour, static_cast<float>(width), lineType);
}

void HJF_BFBGPen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || points.size() != 1 || screenPoints.empty()) return;
  const D2D_POINT_2F p1 = Click(0);
  painter.DrawDashDotLine(p1, {mouse.x, p1.y}, colour, 1);
  painter.DrawDashDotLine({p1.x, mouse.y}, mouse, colour, 1);
  // Measured once on a sample, since the labels are all written with three decimals.
  const float w = ChartMeasure(L"0.618", ChartFont::kText).width;
  for (const korvane::RatioLine& level : ratios) {
    if (!level.LineCheck) continue;
    // Level 0 lies at the click and 1 at the pointer: from y 300 to y 200, level 0.618 falls at
    // 238.2 and is cut to 238.
    const float y = std::trunc(p1.y + (mouse.y - p1.y) * level.LineRadio);
    PenLine(painter, {p1.x, y}, {mouse.x, y}, true);
    wchar_t label[32];
    std::swprintf(label, 32, L"%.3f", static_cast<double>(level.LineRadio));
    ChartText(painter, label, ChartFont::kText, D2D_RECT_F{mouse.x - w - 10, y, mouse.x, y + 40}, 0,
              ChartRole::kLabelText, colour);
  }
}

void ZQXPen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || !axis || points.size() != 1) return;
  const D2D_RECT_F plot = Plot();
  const int a = points[0].X;
  const int b = axis->PixelsToBars(static_cast<int>(mouse.x - plot.left));
  const int bars = axis->BarCount();
  // Equal offsets would make the step 0, and the loop below would never end.
  if (a == b || std::abs(a) >= bars) return;
  const int half = static_cast<int>(axis->BarWidth()) / 2;
  int offset = a;
  // Repeats the distance between click and pointer: offsets 10 and 25 go on with 40, 55 and so on.
  // A pointer left of the click makes the step negative; then x never passes the right edge, and
  // the limit on offset ends the loop.
  for (int i = 0; std::abs(offset) < bars; ++i) {
    const float x = static_cast<float>(axis->BarsToPixels(offset)) + plot.left + static_cast<float>(half);
    if (x > plot.right) break;
    if (i <= 1)
      painter.DrawLine({x, plot.top}, {x, plot.bottom}, colour, static_cast<float>(width), true, lineType, 1.0f);
    else
      painter.DrawDashDotLine({x, plot.top}, {x, plot.bottom}, colour, static_cast<float>(width));
    offset += b - a;
  }
}

void FBLQPen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  // Shows only before the first click, as a vertical line under the pointer.
  if (!Drawable() || !points.empty()) return;
  PlotVertical(painter, mouse.x, GetInvertedSkinColour(), 1, true);
}

void SZX_GSXPen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || points.size() != 1 || screenPoints.empty()) return;
  const D2D_POINT_2F p1 = Click(0);
  painter.DrawRect(BoxOf(p1, mouse), colour, static_cast<float>(width), lineType);
  // The rays are drawn only towards the right; with the pointer left of the click just the box
  // shows.
  if (mouse.x < p1.x) return;
  Ray(painter, p1, mouse);
  const auto level = [&](double r) { return static_cast<float>(p1.y + (mouse.y - p1.y) * r); };
  // Kind 12 splits the box's height in thirds: from (100,300) to (200,180) a ray passes through
  // (200,260). The other kinds aim at fractions of both the height and the width.
  if (kind == 12) {
    for (double r : {1.0 / 3, 2.0 / 3}) Ray(painter, p1, {mouse.x, level(r)});
  } else {
    for (double r : {0.125, 0.25, 0.33, 0.5}) {
      Ray(painter, p1, {mouse.x, level(r)});
      Ray(painter, p1, {static_cast<float>(p1.x + (mouse.x - p1.x) * r), mouse.y});
    }
  }
}

void XXHG_Pen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || !axis || points.size() != 1 || screenPoints.empty()) return;
  const D2D_RECT_F plot = Plot();
  const D2D_POINT_2F p1 = Click(0);
  painter.DrawLine({p1.x, plot.top}, {p1.x, plot.bottom}, colour, static_cast<float>(width), true, lineType, 1.0f);
  painter.DrawLine({mouse.x, plot.top}, {mouse.x, plot.bottom}, colour, static_cast<float>(width), true, lineType,
                   1.0f);
  // Both are bar offsets from the plot's left edge, which is why firstBar is added before a bar is
  // read. The range leaves out its upper end: 5 and 9 fit the bars at 5 to 8.
  const int a = points[0].X;
  const int b = axis->PixelsToBars(static_cast<int>(mouse.x - plot.left));
  if (a == b) return;
  const int low = std::min(a, b), high = std::max(a, b);
  std::vector<std::array<double, 2>> xy;
  for (int j = low; j < high; ++j) {
    const int bar = axis->firstBar + j;
    if (bar < 0 || bar >= axis->BarCount()) continue;
    const double x = axis->BarsToPixels(j) + plot.left;
    // The fit is made in screen pixels, not prices, so slope and intercept hold only for the scale
    // of this paint.
    const double y = std::trunc(area->mainAxis.ValueToY(axis->BarAt(bar).Close, true, false));
    xy.push_back({x, y});
  }
  double intercept = 0, slope = 0;
  if (xy.empty() ||
      LinearRegression(reinterpret_cast<const double(*)[2]>(xy.data()), static_cast<int>(xy.size()), &intercept,
                       &slope, nullptr) != 0)
    return;  // no line fits: only the two verticals
  double spread = 0;
  // The largest vertical distance of a close from the fitted line, in whole pixels, sets how far
  // the two outer lines lie above and below it.
  for (const auto& p : xy) spread = std::max(spread, std::trunc(std::fabs(p[1] - (slope * p[0] + intercept))));
  const auto at = [&](float x, double shift) {
    return D2D_POINT_2F{x, static_cast<float>(slope * x + intercept + shift)};
  };
  for (double shift : {0.0, -spread, spread}) PenLine(painter, at(plot.left, shift), at(plot.right, shift), true);
}

}  // namespace quoteboard
