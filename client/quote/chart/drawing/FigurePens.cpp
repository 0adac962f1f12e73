// Previews of the figure, curve and measuring pens, and the rulers' info box.
#include <algorithm>
#include <cmath>
#include <cwchar>

#include "BarAxis.h"
#include "ChartArea.h"
#include "ChartSkin.h"
#include "D2dPainter.h"
#include "FigureShapes.h"
#include "GridUtils.h"
#include "ShapePen.h"

namespace quoteboard {

// The first click is one end of a level base and the mouse is the arc's peak, so the base is twice
// their horizontal distance. A click at (100, 200) and the mouse at (140, 170) give dx 40 and dy
// 30, a base from (100, 200) to (180, 200) and an arc above it.
void ArcPen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || points.size() != 1 || screenPoints.empty()) return;
  const D2D_POINT_2F p1 = Click(0);
  const float dx = std::fabs(mouse.x - p1.x), dy = std::fabs(mouse.y - p1.y);
  const bool right = mouse.x > p1.x;
  const D2D_POINT_2F left{right ? p1.x : p1.x - 2 * dx, p1.y};
  const D2D_POINT_2F end{right ? p1.x + 2 * dx : p1.x, p1.y};
  painter.DrawDashDotLine(left, end, colour, static_cast<float>(width));
  painter.DrawDashDotLine(mouse, {(left.x + end.x) / 2, p1.y}, colour, static_cast<float>(width));
  // Clockwise on the screen: from the right end the arc passes below.
  if (mouse.y >= p1.y)
    painter.DrawArc(colour, dx, dy, end, left, static_cast<float>(width), lineType);
  else
    painter.DrawArc(colour, dx, dy, left, end, static_cast<float>(width), lineType);
}

void CirclePen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || points.size() != 1 || screenPoints.empty()) return;
  const D2D_POINT_2F p1 = Click(0);
  painter.DrawDashDotLine(p1, mouse, colour, static_cast<float>(width));
  const int r = static_cast<int>(std::hypot(mouse.x - p1.x, mouse.y - p1.y));
  // Below this the arcs would be too small to tell apart.
  if (r < 10) return;
  // Swapping the end points flips the half circles, because arcs run clockwise on the screen.
  const bool below = p1.y <= mouse.y;  // away from the first click
  // Whole-number division throughout: a distance of 48 gives radii 16, 22 and 28 around the mouse.
  for (int radius : {r / 3, r / 3 + r / 8, r / 3 + 2 * (r / 8)}) {
    const D2D_POINT_2F a{mouse.x - radius, mouse.y}, b{mouse.x + radius, mouse.y};
    const float f = static_cast<float>(radius);
    if (below)
      painter.DrawArc(colour, f, f, b, a, static_cast<float>(width), lineType);
    else
      painter.DrawArc(colour, f, f, a, b, static_cast<float>(width), lineType);
  }
}

// Takes any number of placed points, unlike the pens that preview only after exactly one: it joins
// them in order and adds a loose segment to the mouse.
void BrokenPen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || screenPoints.empty()) return;
  for (std::size_t i = 1; i < screenPoints.size(); ++i) MarkLine(painter, screenPoints[i - 1], screenPoints[i], false);
  MarkLine(painter, screenPoints.back(), mouse, false);
}

void SanglePen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || points.size() != 1 || screenPoints.empty()) return;
  const D2D_POINT_2F p1 = Click(0);
  const D2D_RECT_F plot = Plot();
  const float w = static_cast<float>(width);
  // With both points equal there is no direction to draw in.
  if (mouse.x == p1.x && mouse.y == p1.y) return;
  if (mouse.x != p1.x && mouse.y != p1.y) {
    MarkLine(painter, p1, mouse, true, w);
    MarkLine(painter, mouse, {mouse.x, p1.y}, true, w);
    // The slope is mirrored at the mouse, so the line comes back at the angle it arrived. From
    // (100, 200) to (140, 170) `s` is 0.75, and with the plot's right edge at 300 the line ends at
    // 170 + 160 * 0.75 = 290. The test above keeps the divisor from being zero.
    const float s = (p1.y - mouse.y) / (mouse.x - p1.x);
    const float t = mouse.x > p1.x ? plot.right : plot.left;
    MarkLine(painter, mouse, {t, mouse.y + (t - mouse.x) * s}, true, w);
  } else if (mouse.y == p1.y) {
    MarkLine(painter, p1, {mouse.x > p1.x ? plot.right : plot.left, p1.y}, true, w);
  } else {
    // A vertical move also turns back: with the mouse below the click the line runs up to the
    // plot's top, otherwise down to its bottom.
    MarkLine(painter, mouse, {mouse.x, mouse.y > p1.y ? plot.top : plot.bottom}, true, w);
  }
}

void RealCirclePen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || points.size() != 1 || screenPoints.empty()) return;
  const D2D_POINT_2F c = Click(0);
  // The click is the centre, and the radius is cut to whole pixels.
  const float r = std::trunc(std::hypot(mouse.x - c.x, mouse.y - c.y));
  painter.DrawEllipse({c.x - r, c.y - r, c.x + r, c.y + r}, GetInvertedSkinColour(), static_cast<float>(width),
                      lineType);
}

void EllipsePen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || points.size() != 1 || screenPoints.empty()) return;
  const D2D_POINT_2F p1 = Click(0);
  // The two points may be any opposite corners, so the box is put in order with min and max.
  painter.DrawEllipse({std::min(p1.x, mouse.x), std::min(p1.y, mouse.y), std::max(p1.x, mouse.x),
                       std::max(p1.y, mouse.y)},
                      GetInvertedSkinColour(), static_cast<float>(width), lineType);
}

void WaveRulerPen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || screenPoints.empty()) return;
  const std::uint32_t mark = GetInvertedSkinColour();
  const D2D_POINT_2F p1 = Click(0);
  // Two stages: after one click only a guide line to the mouse, after two the scale hanging from
  // the mouse.
  if (points.size() == 1) {
    painter.DrawDashDotLine(p1, mouse, mark, 1);
    return;
  }
  if (points.size() != 2 || screenPoints.size() < 2) return;
  const D2D_POINT_2F p2 = Click(1);
  // Keeps its sign, so the scale runs the same way as the first two clicks. From y 300 to y 200
  // `h` is -100, the 0.5 mark lies 50 pixels above the mouse and the axis ends 200 above it.
  const float h = std::trunc(p2.y - p1.y);
  painter.DrawDashDotLine(p1, p2, mark, 1);
  painter.DrawDashDotLine(p2, mouse, mark, 1);
  MarkLine(painter, mouse, {mouse.x, mouse.y + 2 * h}, true);
  painter.DrawDashDotLine({mouse.x - 10, mouse.y}, {mouse.x + 10, mouse.y}, mark, 1);
  for (float r : {0.382f, 0.5f, 0.618f, 1.0f, 1.382f, 1.5f, 1.618f, 2.0f}) {
    const float y = mouse.y + h * r;
    MarkLine(painter, {mouse.x - 10, y}, {mouse.x + 10, y}, false);
  }
}

// Repeats the distance from click to mouse as ten level lines, the first through the click, each
// labelled with its price. A click at y 100 and the mouse at 120.6 give a step of 20 and lines
// from 100 to 280; an upward move gives a negative step.
void MeasuringPen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || points.size() != 1 || screenPoints.empty()) return;
  const D2D_RECT_F plot = Plot();
  const D2D_POINT_2F p1 = Click(0);
  const float d = std::trunc(mouse.y - p1.y);
  const std::uint32_t mark = GetInvertedSkinColour();
  for (int k = 0; k < 10; ++k) {
    const float y = p1.y + static_cast<float>(k) * d;
    MarkLine(painter, {plot.left, y}, {plot.right, y}, false);
    const std::wstring price = area->FormatPrice(area->mainAxis.YToValue(static_cast<int>(y), false));
    const D2D_SIZE_F size = ChartMeasure(price, ChartFont::kSmall);
    D2D_RECT_F box{plot.right - size.width - 3, y - size.height - 3, plot.right - 3, y - 3};
    // A label that would rise above the plot goes below its line instead.
    if (box.top < plot.top) box = D2D_RECT_F{box.left, y + 1, box.right, y + 1 + size.height};
    ChartText(painter, price, ChartFont::kSmall, box, 2, ChartRole::kLabelText, mark);
  }
}

void FBLQEXPen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || points.size() != 1 || screenPoints.empty()) return;
  const D2D_POINT_2F p1 = Click(0);
  // The distance keeps its sign, so the lines also extend leftwards. A click at x 100 and the
  // mouse at 150 put the second line at 200.
  for (float r : {1.618f, 2.0f, 2.618f, 3.618f})
    PlotVertical(painter, p1.x + (mouse.x - p1.x) * r, GetInvertedSkinColour(), 1, false);
}

void RulerPen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || points.size() != 1 || screenPoints.empty()) return;
  const D2D_POINT_2F p1 = Click(0);
  painter.DrawDashDotLine(p1, mouse, colour, static_cast<float>(width));
  AngleLabel(painter, p1, mouse);
  InfoBox(painter, p1, mouse);
}

void RulerPen::InfoBox(D2dPainter& painter, D2D_POINT_2F p1, D2D_POINT_2F m) const {
  const D2D_RECT_F plot = Plot();
  // Kind 32 shows three rows and kind 33 a single one, hence the two sizes.
  const float w = kind == 32 ? 200.0f : 120.0f, h = kind == 32 ? 55.0f : 27.0f;
  D2D_RECT_F box{m.x + 10, m.y + 10, m.x + 10 + w, m.y + 10 + h};
  // The box flips to the mouse's left at the right edge, and the left check below must follow
  // because the flip can overshoot. In a plot from 0 to 300 with the mouse at 200, a box 200 wide
  // moves to -10 and is then set to 10..210.
  if (box.right >= plot.right) box.left = m.x - 10 - w, box.right = m.x - 10;
  if (box.bottom >= plot.bottom) box.top = plot.bottom - h, box.bottom = plot.bottom;
  if (box.left < plot.left) box.left = plot.left + 10, box.right = box.left + w;
  if (box.top < plot.top) box.top = plot.top + 10, box.bottom = box.top + h;
  painter.FillRect(box, ChartColour(ChartRole::kInfoBack));
  painter.DrawRect(box, ChartColour(ChartRole::kTipFrame), static_cast<float>(width), lineType);
  if (kind == 33) {
    const double v1 = area->mainAxis.YToValue(static_cast<int>(p1.y), false);
    const double v2 = area->mainAxis.YToValue(static_cast<int>(m.y), false);
    std::wstring text = area->FormatPrice(v2 - v1);
    // A first point at a value of 0 has no ratio to show.
    if (v1 != 0) {
      wchar_t ratio[48];
      // The change relative to the first point: from 50 to 55 gives (10.00%).
      std::swprintf(ratio, 48, L"(%0.2f%%)", (v2 - v1) / v1 * 100);
      text += ratio;
    }
    ChartText(painter, text, ChartFont::kText, box, 4, ChartRole::kLabelText);
    return;
  }
  if (!axis || axis->BarCount() == 0) return;
  BarSpan span;
  // If the span cannot be measured, the frame already drawn stays empty.
  if (!MeasureBarSpan(*axis, plot.left, p1.x, m.x, span)) return;
  const long long n = span.bars, days = span.days, held = span.change;
  const unsigned long long volume = span.volume;
  // The second row shows total volume and volume per bar, the latter in whole numbers: 1000 over 3
  // bars reads 333.
  const std::wstring rows[3] = {
      FormatLangText(441, {n, days}),
      FormatLangText(442, {static_cast<long long>(volume), static_cast<long long>(volume / static_cast<unsigned long long>(n))}),
      FormatLangText(443, {held}),
  };
  for (int i = 0; i < 3; ++i) {
    // Rows start 0, 16 and 32 below the box's top, so the last ends at 48, inside the height of
    // 55.
    const float top = box.top + 16.0f * static_cast<float>(i);
    ChartText(painter, rows[i], ChartFont::kText, D2D_RECT_F{box.left + 4, top, box.right - 4, top + 16}, 4,
              ChartRole::kLabelText);
  }
}

}  // namespace quoteboard
