/*
 * Keeps a value range in scaled units and converts between values and y pixels. Include widens the
 * range and refreshes the cached logarithms, which ValueToY and YToValue then read together with
 * the band. Multiplier, band and logarithmic therefore have to be set before Include runs.
 */
#include "ValueAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ChartGlobals.h"

namespace quoteboard {
namespace {

// Zero and negative values give 0, which keeps infinities and NaN out of the cached bounds.
double LogOf(double v) { return v > 0 ? std::log(v) : 0.0; }

}  // namespace

int ClampToInt(double v) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

void ValueAxis::CopyFrom(const ValueAxis& source, bool withRange) {
  multiplier = source.multiplier;
  inverted = source.inverted;
  for (int i = 0; i < 4; ++i) band[i] = source.band[i];
  logarithmic = source.logarithmic;
  if (withRange) {
    low = source.low;
    base = source.base;
    high = source.high;
    logLow = source.logLow;
    logHigh = source.logHigh;
  } else {
    SetEmpty();
    logLow = logHigh = 0;
  }
}

void ValueAxis::Include(double lo, double hi, int shift, bool symmetric) {
  const double m = static_cast<double>(multiplier);
  const double h = static_cast<double>(band[3]) - static_cast<double>(band[1]);
  // A band of no height has no pixels to shift by (the range stays finite).
  const double s = h > 0 ? (hi - lo) * shift / h * m : 0.0;
  const int type = Charts().tLineType;
  if (symmetric && (type == 1 || type == 2)) {
    // With multiplier 100, a band 200 high and a shift of 10, adding 10 to 20 to an empty range
    // gives s = 50 and a range of 1050 to 2050.
    low = std::min(lo * m, low) + s;
    const double top = std::max(hi * m, high) + s;
    // The farther side sets both: base 100 with 98 to 105 becomes 95 to 105.
    const double d = std::max(std::fabs(low - base), std::fabs(top - base));
    low = base - d;
    high = base + d;
  } else {
    low = std::min(lo * m, low) + s;
    high = std::max(hi * m, high) + s;
    base = (low + high) / 2;
  }
  if (logarithmic) {
    logHigh = LogOf(high);
    logLow = LogOf(low);
  }
}

int ValueAxis::ValueToY(double v, bool applyMultiplier, bool linearOnly) const {
  const float top = band[1], bottom = band[3];
  const double H = static_cast<double>(bottom - top);
  if (applyMultiplier) v *= static_cast<double>(multiplier);
  // A flat range has no scale to divide by, so its value sits mid-band.
  if (high == low) return ClampToInt((H - 1) * 0.5 + top);
  if (!(high > low)) return ClampToInt(inverted ? top : bottom);
  double offset;
  if (logarithmic && !linearOnly && low > 0 && logHigh != logLow) {
    offset = H * (logHigh - LogOf(v)) / (logHigh - logLow);
  } else {
    // Band 10 to 110 and range 0 to 200 put 50 at offset 75: y 85, or 35 inverted.
    offset = H * (high - v) / (high - low);
  }
  const int o = ClampToInt(offset);
  return inverted ? ClampToInt(bottom - static_cast<double>(o)) : ClampToInt(top + static_cast<double>(o));
}

double ValueAxis::YToValue(int y, bool linearOnly) const {
  const double top = band[1], bottom = band[3];
  if (top == bottom) return 0;
  const double H = bottom - top;
  const double from = inverted ? bottom - y : y - top;
  double value;
  if (logarithmic && !linearOnly && low > 0) {
    value = std::exp(logHigh - from * (logHigh - logLow) / H);
  } else {
    value = high - from * (high - low) / H;
  }
  return multiplier != 0 ? value / static_cast<double>(multiplier) : value;
}

}  // namespace quoteboard
