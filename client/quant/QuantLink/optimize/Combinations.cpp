#include "optimize/Combinations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace korvane::quantlink {
namespace {

constexpr double kMarker = std::numeric_limits<double>::max();

// A count of a packed record, at most 30 (by value: packed fields bind no reference).
std::uint32_t Bound(std::uint32_t n) { return n < 30 ? n : 30; }

double StepOf(const OptimizeTask& task, std::uint32_t d) { return task.Step[d] > 0 ? task.Step[d] : 0; }

bool IsMarker(const OptimizeTask& task, std::uint32_t index) {
  const std::uint8_t type = task.Params[index].ValueType;
  return type == 2 || type == 3;
}

bool Holds(const ParamConstraint& c, const std::array<double, 30>& v) {
  const std::uint32_t a = c.First, b = c.Second;  // packed fields
  if (a >= 30 || b >= 30) return false;
  const double l = v[a], r = v[b];
  switch (c.Relation) {
    case 'G':
      return l >= r;
    case 'L':
      return l <= r;
    case 'g':
      return l > r;
    case 'l':
      return l < r;
    case 'N':
      return l == r;
    default:
      return false;
  }
}

// The walk both the count and the enumeration take; visit(values) is called
// for each combination at the innermost depth and answers whether to go on.
template <typename Visit>
void Walk(const OptimizeTask& task, Visit&& visit) {
  const std::uint32_t params = Bound(task.ParamCount);
  if (params == 0) return;
  std::array<double, 30> v{};
  bool goOn = true;
  auto walk = [&](auto&& self, std::uint32_t d) -> void {
    const double step = StepOf(task, d);
    const double end = task.End[d];
    for (double x = task.Start[d]; goOn && x <= end; x += step) {
      v[d] = IsMarker(task, d) ? kMarker : x;
      if (d + 1 == params)
        goOn = visit(v);
      else
        self(self, d + 1);
      if (step == 0) break;
    }
  };
  walk(walk, 0);
}

}  // namespace

std::uint32_t CountValidCombinations(const OptimizeTask& task) {
  const std::uint32_t constraints = Bound(task.ConstraintCount);
  std::uint32_t valid = 0, rejected = 0;
  Walk(task, [&](const std::array<double, 30>& v) {
    bool ok = true;
    for (std::uint32_t i = 0; i < constraints && ok; ++i) {
      const ParamConstraint& c = task.Constraints[i];
      const std::uint32_t a = c.First, b = c.Second;
      // StrategyHost checks the text and truth parameters' relations.
      if (a < 30 && b < 30 && (IsMarker(task, a) || IsMarker(task, b))) continue;
      ok = Holds(c, v);
    }
    ++(ok ? valid : rejected);
    if (valid >= kMaxCombinations) return false;
    if (rejected >= kMaxRejected) {
      valid = kMaxCombinations;
      return false;
    }
    return true;
  });
  return std::min(valid, kMaxCombinations);
}

std::vector<std::vector<double>> EnumerateCombinations(const OptimizeTask& task, std::uint32_t first,
                                                       std::uint32_t count) {
  const std::uint32_t params = Bound(task.ParamCount);
  const std::uint32_t constraints = Bound(task.ConstraintCount);
  std::vector<std::vector<double>> rows;
  std::uint32_t passed = 0;
  Walk(task, [&](const std::array<double, 30>& v) {
    bool ok = true;
    for (std::uint32_t i = 0; i < constraints && ok; ++i) ok = Holds(task.Constraints[i], v);
    if (ok) {
      if (passed >= first) rows.emplace_back(v.begin(), v.begin() + params);
      ++passed;
    }
    return rows.size() < count;
  });
  return rows;
}

std::vector<WorkerSlice> SliceCombinations(std::uint32_t total, std::uint32_t maxWorkers,
                                           std::uint32_t hardwareThreads) {
  std::uint32_t w = std::min(maxWorkers, std::max<std::uint32_t>(16, hardwareThreads));
  if (w == 0) w = 1;
  const std::uint32_t d = total / w;
  std::vector<WorkerSlice> slices;
  for (std::uint32_t i = 0; i + 1 < w; ++i)
    if (d > 0) slices.push_back({i * d, d});
  const std::uint32_t rest = total - d * (w - 1);
  if (rest > 0) slices.push_back({(w - 1) * d, rest});
  return slices;
}

std::string ResultKey(const OptimizeResult& result) {
  std::string key = "[";
  const std::uint32_t n = Bound(result.ParamCount);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (i > 0) key += ',';
    const StrategyParam& p = result.Param[i];
    char text[400] = "";
    if (p.ValueType == 0) {
      std::int32_t value;
      std::memcpy(&value, &p.Value, sizeof value);
      std::snprintf(text, sizeof text, "%d", value);
    } else if (p.ValueType == 1) {
      double value;
      std::memcpy(&value, &p.Value, sizeof value);
      std::snprintf(text, sizeof text, "%.2f", value);
    }
    key += text;
  }
  key += ']';
  if (key.size() > 1023) key.resize(1023);
  return key;
}

}  // namespace korvane::quantlink
