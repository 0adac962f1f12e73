/*
 * Turns a panel's size and view state into rectangles and split lines, and turns a mouse point
 * back into a depth level. ApplySizeSteps and DetailRowsFor supply row heights and row counts,
 * LayoutPanel stacks the areas from them, and DepthHit reads the result. DepthHit therefore needs
 * the rectangles LayoutPanel made from the same shape and metrics, or a click names another row
 * than the one painted.
 */
#include "PanelLayout.h"

#include <algorithm>
#include <cmath>

namespace quoteboard {

PanelMetrics& SharedPanelMetrics() {
  static PanelMetrics metrics;
  return metrics;
}

void ApplySizeSteps(int firstStep, int otherStep, int tickStep, PanelMetrics& m, int fonts[4]) {
  static const int kH[] = {29, 34, 38, 48}, kR0[] = {20, 22, 24, 26}, kF1[] = {18, 25, 32, 40},
                   kF2[] = {14, 16, 20, 22}, kR[] = {20, 22, 24, 26}, kT[] = {26, 26, 27, 28},
                   kF4[] = {12, 14, 16, 18};
  if (firstStep >= 0 && firstStep <= 3) {
    m.h1 = m.h2 = kH[firstStep];
    m.r0 = kR0[firstStep];
    fonts[0] = kF1[firstStep];
    fonts[1] = kF2[firstStep];
  }
  if (otherStep >= 0 && otherStep <= 3) {
    m.r = kR[otherStep];
    fonts[2] = kF2[otherStep];
  }
  if (tickStep >= 0 && tickStep <= 3) {
    m.t = kT[tickStep];
    fonts[3] = kF4[tickStep];
  }
}

int DetailRowsFor(int style, bool zce) {
  if (style == 1) return zce ? 8 : 7;
  return style == 2 ? 5 : 4;
}

PanelRects LayoutPanel(const PanelShape& s, const PanelMetrics& m) {
  PanelRects r;
  const float W = float(s.W), H = float(s.H);
  r.header = {0, 0, W, 24};
  const float linkRight = s.linkEnabled ? std::min(25.f, W) : 0.f;
  r.linkMark = {0, 3, linkRight, 22};
  r.title = {linkRight + 13, 0, W - 30, 24};
  r.levelsButton = {W - 30, 6, W - 13, 23};
  r.oneLevel = s.levels == 1 || s.tab != 0;
  // Five levels with r0 25 and r 20 need (4 * 20 + 25) * 2 + 8 = 218, so D becomes 242 in a tall
  // panel; the caps on D and Q keep the bottom 26 pixels for the tab strip.
  int depthHeight = r.oneLevel ? m.h1 + 7 + m.h2 : ((s.levels - 1) * m.r + m.r0) * 2 + 8;
  if (s.levels != 1 && s.tab != 0) depthHeight = std::min(depthHeight, s.H - 24);
  r.D = std::min(24 + depthHeight, s.H - 26);
  r.Q = std::min(r.D + (s.showDetail ? s.detailRows * 18 + 25 : 0), s.H - 26);
  r.depth = {0, 24, W, float(r.D)};
  r.quote = {0, float(r.D), W, float(r.Q)};
  r.lower = {0, float(r.Q), W, H};
  r.tabStrip = {0, H - 26, W, H};
  r.tab1Area = {0, float(r.D), W, H - 104};
  r.tab1Info = {0, H - 104, W, H - 26};
  r.U = s.H - 156;
  // Reserves the 119 pixels PaintTradeStat uses above U, pushing the split down when the quote
  // block ends too near; the tab strip still takes precedence.
  if (r.Q > int(H - 156 - 119)) r.U = r.Q + 119;
  if (r.U > s.H - 26) r.U = s.H - 26;
  r.tab2Upper = {0, float(r.Q), W, float(r.U)};
  r.tab2Lower = {0, float(r.U), W, H - 26};
  r.checkBox = {W - 90, H - 52, W, H - 26};
  r.unfold = {W - 27, 9, W - 10, 26};
  r.m = int(std::max((r.D - 24) * 0.5 + 24, 0.0));
  return r;
}

int DepthHit(const PanelShape& s, const PanelRects& r, const PanelMetrics& m, int x, int y, int* side,
             int* select) {
  *select = -1;
  *side = 0;
  if (r.oneLevel) {
    // The view shown decides: tabs 1 and 2 show one level whatever the
    // levels setting is.
    if (y >= 24 && y < 24 + m.h1) return 0;
    if (y >= 24 + m.h1 && y < 24 + m.h1 + m.h2) return *side = 1, 0;
    if (y >= 42 + m.h1 + m.h2 && y < 60 + m.h1 + m.h2 && x >= 0 && x < s.W / 3) return 0;
    return -1;
  }
  if (s.levels != 5 && s.levels != 10) return -1;
  if (y >= 24 && y < r.m) {
    // With r.m 133, r0 25 and r 20, y 110 is level 0 and y 100 gives ceil(8 / 20) = 1, matching
    // the rows PaintDepth stacks upward.
    const int index = y >= r.m - m.r0 ? 0 : int(std::ceil(double(r.m - m.r0 - y) / m.r));
    *select = index;
    return index;
  }
  if (y >= r.m && y <= r.D) {
    const int index = y < r.m + m.r0 ? 0 : int(std::ceil(double(y - r.m - m.r0) / m.r));
    *select = index + 10;
    *side = 1;
    return index;
  }
  return -1;
}

}  // namespace quoteboard
