// The strategy panel's arithmetic: half-away-from-zero rounding, the normal
// distribution and the placement of values on the panel's axes.
#include <cmath>

#include "OptionStrategyCtrl.h"

namespace quoteboard {

namespace {
// Stateless helpers for the rest of the panel. RoundHalfAway underlies RoundTo and PlaceY, while
// PlaceX truncates or, with exact set, keeps the fraction. Both placements return false and leave
// their output untouched when the axis has no extent or the result lies too far out.
constexpr double kInt64Edge = 9.2e18;  // below 2^63: trunc to int64 is defined
constexpr double kPixelEdge = 1e7;     // positions beyond are no positions
}  // namespace

double RoundHalfAway(double v) {
  // The negated test also catches NaN, which returns unchanged like the values too large to
  // convert.
  if (!(std::fabs(v) < kInt64Edge)) return v;
  const std::int64_t whole = static_cast<std::int64_t>(v);
  const double dropped = std::fabs(v - static_cast<double>(whole));
  // -2.5 truncates to -2 and drops 0.5, so it becomes -3.
  if (dropped >= 0.5) return static_cast<double>(v > 0 ? whole + 1 : whole - 1);
  return static_cast<double>(whole);
}

double RoundTo(double v, int n) {
  const double scale = n == 2 ? 100.0 : n == -2 ? 0.01 : std::pow(10.0, n);
  return RoundHalfAway(v * scale) / scale;
}

double NormalCdf(double x) {
  // The tails are cut to exactly 1 and 0; NaN fails both tests and is returned below.
  if (x > 6) return 1;
  if (x < -6) return 0;
  if (std::isnan(x)) return x;
  // Abramowitz and Stegun 26.2.17.
  const double t = 1 / (1 + 0.2316419 * std::fabs(x));
  const double density = std::exp(-x * x / 2) / std::sqrt(2 * M_PI);
  const double n =
      1 - density * t *
              (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
  return x < 0 ? 1 - n : n;
}

double NormalPdf(double x, double mean, double deviation) {
  return std::exp(-(x - mean) * (x - mean) / (2 * deviation * deviation)) / (std::sqrt(2 * M_PI) * deviation);
}

bool PlaceY(double v, double top, double bottom, double pixTop, double pixBottom, double* y) {
  if (top == bottom) return false;
  const double r = RoundHalfAway((top - v) / (top - bottom) * (pixBottom - pixTop) + pixTop);
  // Negated so that NaN is refused too.
  if (!(std::fabs(r) < kPixelEdge)) return false;
  *y = r;
  return true;
}

bool PlaceX(double p, double low, double high, double left, double right, double* x, bool exact) {
  if (high == low) return false;
  double r = (p - low) / (high - low) * (right - left) + left;
  if (!(std::fabs(r) < kPixelEdge)) return false;
  *x = exact ? r : std::trunc(r);
  return true;
}

}  // namespace quoteboard
