/*
 * Holds the plug-in's shape map and takes shape keys apart. ShapeKeyPeriodKind reads a key from
 * its end, while SplitShapeKey, which serves CompareShapeKeys, reads from the front and fills
 * missing fields with defaults.
 */
#include "ShapeStore.h"

#include <cstdlib>
#include <cstring>

namespace quoteboard {

KeyShapeMap mapKeyShapes;

char ShapeKeyPeriodKind(const std::string& key) {
  const std::size_t last = key.rfind('_');
  // An underscore at position 0 is refused too, as last - 1 would otherwise wrap or search from
  // the wrong end.
  if (last == std::string::npos || last == 0) return 0;
  const std::size_t before = key.rfind('_', last - 1);
  if (before == std::string::npos || before + 1 >= last) return 0;
  return key[before + 1];
}

bool IsDayShapeKey(const std::string& key) { return ShapeKeyPeriodKind(key) == 'D'; }

namespace {

struct ShapeKeyParts {
  std::string contract;
  long length = 1;
  char periodKind = 'M';
  char chartKind = 'K';
};

ShapeKeyParts SplitShapeKey(const char* key) {
  ShapeKeyParts parts;
  const char* first = std::strchr(key, '_');
  if (!first) {
    parts.contract = key;
    return parts;
  }
  parts.contract.assign(key, first);
  const char* second = std::strchr(first + 1, '_');
  if (!second) return parts;
  parts.length = std::strtol(std::string(first + 1, second).c_str(), nullptr, 10);
  if (!std::strchr(second + 1, '_')) return parts;
  parts.periodKind = second[1];
  // Both characters are tested first so that index 3 is at most the terminator. In "_M_K", [1] is
  // 'M' and [3] is 'K'.
  if (second[1] != 0 && second[2] != 0) parts.chartKind = second[3];
  return parts;
}

}  // namespace

int CompareShapeKeys(const char* storedKey, const char* chartKey) {
  if (!storedKey || !chartKey || std::strcmp(storedKey, chartKey) == 0) return 0;
  const ShapeKeyParts stored = SplitShapeKey(storedKey), chart = SplitShapeKey(chartKey);
  if (stored.contract != chart.contract || stored.chartKind != 'K' || chart.chartKind != 'K') return 0;
  if (stored.periodKind == chart.periodKind) return stored.length > chart.length ? 1 : -1;
  // Across kinds the order is D over M over T and lengths are ignored: a stored 1_D against a
  // chart's 240_M gives 1.
  return stored.periodKind == 'D' || (stored.periodKind == 'M' && chart.periodKind == 'T') ? 1 : -1;
}

}  // namespace quoteboard
