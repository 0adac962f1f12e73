// The vertical coordinate model of a chart pane: a value range in scaled
// units (value x multiplier) mapped onto a band of pixels, linearly or
// logarithmically, upright or upside down, with the pane's value labels.
// Each pane holds two; every series keeps a copy of its pane's.
#pragma once
#include <array>
#include <cstdint>

#include "BarAxis.h"

namespace quoteboard {

struct ValueAxis {
  static constexpr double kEmptyLow = 3.4028234663852886e38;
  static constexpr double kEmptyHigh = -3.4028234663852886e38;

  std::int64_t multiplier = 1;
  double low = kEmptyLow;
  double base = 0;
  double high = kEmptyHigh;
  std::array<AxisLabel, 16> labels{};
  bool inverted = false;
  float band[4] = {0, 0, 0, 0};  // left, top, right, bottom; top and bottom map y
  bool logarithmic = false;
  double logLow = 0;
  double logHigh = 0;

  void SetEmpty() {
    low = kEmptyLow;
    high = kEmptyHigh;
  }
  bool Empty() const { return !(high >= low); }
  // Multiplier, inverted flag, band and scale kind; with `withRange` also the
  // range and its logarithms, else an empty range (base kept).
  void CopyFrom(const ValueAxis& source, bool withRange);
  // Widens the range by [lo, hi] (unscaled) moved by `shift` pixels; with
  // `symmetric` and the time-sharing axis type 1 or 2, symmetric about base.
  void Include(double lo, double hi, int shift, bool symmetric);
  int ValueToY(double value, bool applyMultiplier, bool linearOnly) const;
  // The unscaled value at a y pixel.
  double YToValue(int y, bool linearOnly) const;
};

// A double as an int, saturated (an empty or wild range never overflows).
int ClampToInt(double v);

}  // namespace quoteboard
