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

// The settings file's text read into the maps: the ratio map is emptied by
// every text that parses, each other map by one without its section; the
// first element of a kind wins. False, maps untouched, for a text that is
// not a JSON object. A member of a wrong type is skipped alone.
bool ReadLineRatioText(const std::string& text, LineRatioMaps& maps);
// The maps as the file's text (members in name order, compact; ratios as
// the single-precision value widened).
std::string WriteLineRatioText(const LineRatioMaps& maps);

std::string LineRatioFilePath();
// Reads the file into the plug-in's maps; a missing or empty file changes
// nothing.
void LoadLineRatios();
// Writes the plug-in's maps to the file in one step. False, with one log
// line, when it could not be written.
bool SaveLineRatios();

}  // namespace quoteboard
