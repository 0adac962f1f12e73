#include "LineRatioMaps.h"

namespace quoteboard {
namespace {

bool FlagOr(const std::map<int, bool>& map, int kind, bool fallback) {
  auto found = map.find(kind);
  return found != map.end() ? found->second : fallback;
}

}  // namespace

bool LineRatioMaps::ShowPrice(int kind) const { return FlagOr(showPrice, kind, true); }
bool LineRatioMaps::Filled(int kind) const { return FlagOr(filled, kind, false); }
bool LineRatioMaps::Extend(int kind) const { return FlagOr(extend, kind, false); }

const std::vector<korvane::RatioLine>* LineRatioMaps::Ratios(int kind) const {
  auto found = ratios.find(kind);
  return found != ratios.end() ? &found->second : nullptr;
}

LineRatioMaps& LineRatios() {
  static LineRatioMaps maps;
  return maps;
}

}  // namespace quoteboard
