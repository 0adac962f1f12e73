// Chart state kept once for the whole plug-in (UI thread): the time-sharing
// value-axis type every time-sharing chart follows (1 symmetric about the
// reference, 2 limit prices, 3 the middle of the prices) and whether candle
// series mark price gaps; the indicator history time-sharing charts show.
#pragma once
#include <string>

namespace quoteboard {

struct ChartGlobals {
  int tLineType = 1;
  bool displayGaps = false;
  std::wstring hisTLineIndex = L"VOL";
};

ChartGlobals& Charts();

}  // namespace quoteboard
