// How the quote panel divides its area: the metrics every panel of the
// process shares, the rectangles of one panel and the depth geometry its
// mouse clicks are matched against. Pure computation, no drawing.
#pragma once
#include <cstdint>

#include "platform/WinTypes.h"

namespace quoteboard {

struct PanelMetrics {
  int defaultWidth = 320;
  int h1 = 29, h2 = 29;  // one-level ask and bid rows
  int r0 = 25, r = 20;   // first and other depth rows of the 5/10-level view
  int t = 26;            // tick rows
  int c = 42;            // tick columns
  int k = 70;            // depth columns
};
// Shared by every panel (UI thread).
PanelMetrics& SharedPanelMetrics();

// The size steps of the settings block set the row heights and the four
// font sizes (one-level price, first depth row, other depth rows, ticks); a
// step outside 0-3 leaves its values.
void ApplySizeSteps(int firstStep, int otherStep, int tickStep, PanelMetrics& m, int fonts[4]);

struct PanelShape {
  int W = 0, H = 0;
  int levels = 1;
  int tab = 0;
  bool showDetail = true;
  int detailRows = 5;
  bool linkEnabled = false;
};

struct PanelRects {
  D2D_RECT_F header{}, linkMark{}, title{}, levelsButton{}, depth{}, quote{}, lower{}, tabStrip{}, tab1Area{},
      tab1Info{}, tab2Upper{}, tab2Lower{}, checkBox{}, unfold{};
  int D = 0, Q = 0, U = 0, m = 0;
  bool oneLevel = true;  // the depth shows the one-level view
};

PanelRects LayoutPanel(const PanelShape& s, const PanelMetrics& m);

// Rows of the quote block for a quote-block style.
int DetailRowsFor(int style, bool zce);

// The depth row under a point. Returns the level index (0 level 1; 10 is a
// margin row of the ten-level view that names no level), -1 for no row;
// side 0 ask, 1 bid; *select the row the panel marks (-1 none).
int DepthHit(const PanelShape& s, const PanelRects& r, const PanelMetrics& m, int x, int y, int* side,
             int* select);

}  // namespace quoteboard
