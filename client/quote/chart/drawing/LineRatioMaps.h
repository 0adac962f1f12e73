// The settings a user last confirmed in a shape's settings dialog, per
// drawing kind: the ratio levels, show-price, filled and extend. New shapes
// of a kind begin with them; a kind not held takes the pen's own defaults
// (its ratio list, show price on, not filled, not extended). Held once for
// the plug-in, ordered by kind; UI thread only. They stay empty until the
// line-ratio settings file is read into them.
#pragma once
#include <map>
#include <vector>

#include "korvane/FuncPanelsApi.h"

namespace quoteboard {

struct LineRatioMaps {
  std::map<int, std::vector<korvane::RatioLine>> ratios;
  std::map<int, bool> showPrice;
  std::map<int, bool> filled;
  std::map<int, bool> extend;

  // Show price, filled and extend of a kind, with the defaults for one not held.
  bool ShowPrice(int kind) const;
  bool Filled(int kind) const;
  bool Extend(int kind) const;
  // The kind's ratio list; null when not held.
  const std::vector<korvane::RatioLine>* Ratios(int kind) const;
};

LineRatioMaps& LineRatios();

}  // namespace quoteboard
