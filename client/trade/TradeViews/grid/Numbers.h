// Comparison of prices and quantities held as doubles, as the trade views
// make it throughout.
#pragma once
#include <algorithm>
#include <cmath>

namespace tradeviews {

// |a - b| within eps; eps 0 means a relative tolerance of 1e-12 of the
// smaller magnitude, never below 1e-12.
inline bool IsNearlyEqual(double a, double b, double eps) {
  double tolerance = eps;
  if (eps == 0) tolerance = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-15 * 1000, 1e-12);
  return std::fabs(a - b) <= tolerance;
}

}  // namespace tradeviews
