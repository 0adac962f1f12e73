// A pane's value labels: built on every paint from the pane's range (price
// labels in four styles, the symmetric labels of a time-sharing chart, the
// indicator labels), the values under the cross-hair, and their drawing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "BarAxis.h"
#include "BoardContext.h"
#include "ChartArea.h"
#include "ChartGlobals.h"
#include "ChartSkin.h"
#include "D2dPainter.h"
#include "GridUtils.h"
#include "KLineControl.h"
#include "PriceSeries.h"
#include "QuoteSettings.h"

namespace quoteboard {
namespace {

ChartRole SignRole(double d) { return d > 0 ? ChartRole::kUp : d < 0 ? ChartRole::kDown : ChartRole::kFlat; }

// Cuts the text at 50 characters and writes the terminator behind them, so `label.text` needs room
// for 51.
void SetText(AxisLabel& label, const std::wstring& text) {
  const std::size_t n = std::min<std::size_t>(text.size(), 50);
  std::wmemcpy(label.text, text.data(), n);
  label.text[n] = 0;
}

// Resets the whole label first, which also clears `step`; a caller that wants a step must set it
// after this call, as BuildPriceLabels does.
void FillLabel(AxisLabel& label, int pos, const std::wstring& text, ChartRole role, bool dashed, bool solid) {
  label = AxisLabel{};
  label.shown = 1;
  label.dashedLine = dashed ? 1 : 0;
  label.solidLine = solid ? 1 : 0;
  label.pos = pos;
  label.role = static_cast<std::uint8_t>(role);
  label.colour = static_cast<std::int32_t>(ChartColour(role));
  SetText(label, text);
}

// "+1.25%", "-0.50%", "0.00%": a signed percentage with two decimals.
std::wstring Percent(double value) {
  std::wstring out = value > 0 ? L"+" : value < 0 ? L"-" : L"";
  return out + FormatPriceText(std::fabs(value), 2, 1) + L"%";
}

// A label value (scaled) of a pane whose values are whole numbers (volume,
// open interest: kinds 0 and 4) moved down to a whole number; NaN where it
// falls to zero or repeats the label below it (`last`, updated), so that a
// pane of small values is not labelled 0, 0, 1, 1. Values of other kinds
// pass unchanged.
double WholeLabelValue(int kind, double scaled, double multiplier, double& last) {
  // With a multiplier of 100, a scaled 250 becomes 2 and returns 200; a following 290 is also 2,
  // so it gives NaN. Kind 4 may be labelled zero or below, kind 0 may not. `last` must start below
  // every possible value, hence the callers' minus infinity.
  if (kind != 0 && kind != 4) return scaled;
  const double whole = std::floor(scaled / multiplier);
  if (!std::isfinite(whole) || whole <= last || (kind == 0 && whole <= 0)) return std::nan("");
  last = whole;
  return whole * multiplier;
}

}  // namespace

// The result is in scaled units, like `mainAxis.base`, which stands in when there is no owner or
// the snapshot slot is absent. A price of 12.5678 with multiplier 1000 gives 12567.
std::int64_t ChartArea::ReferencePrice() const {
  if (!owner_) return static_cast<std::int64_t>(mainAxis.base);
  const SnapshotSlot slot = SnapshotSlotAt(ReferencedSnapshot(owner_->snapshot()), 9);
  const double m = static_cast<double>(mainAxis.multiplier);
  if (!slot.present) return static_cast<std::int64_t>(mainAxis.base);
  // A historical time-sharing chart measures against the close of the bar at `firstBar` instead of
  // the snapshot's value.
  if (owner_->hisTLine() && axis_ && axis_->tradeDates[0] != 0 && axis_->BarCount() > 0)
    return static_cast<std::int64_t>(axis_->BarAt(axis_->firstBar).Close * m);
  return static_cast<std::int64_t>(slot.value * m);
}

ValueAxis& ChartArea::PriceLabelAxis() {
  return QuoteSettings().Base.cKlineYAxis != 0 ? secondAxis : mainAxis;
}

void ChartArea::BuildTimeSharingLabels() {
  // `n` counts divisions on each side of the middle, one per 60 pixels of height and at most six.
  // Slot 0 is the middle, 1 to n lie above it and n+1 to 2n below.
  const int n = std::min(6, static_cast<int>((rcDraw.bottom - rcDraw.top) / 60));
  if (n < 1 || mainAxis.Empty() || !axis_) return;
  const double m = static_cast<double>(mainAxis.multiplier);
  // The tick in scaled units, at least 1 because it is a divisor below.
  std::int64_t t = static_cast<std::int64_t>(axis_->tick * m);
  if (t < 1) t = 1;
  const double base = mainAxis.base;
  const double d = mainAxis.high - base;
  // The half range in ticks, beyond `d` and for types other than 3 a multiple of n, so that each
  // division is a whole number of ticks. With d 250, t 10 and n 4, k is 28 and the half range 280,
  // 70 per division; type 3 gives 26 ticks, or 260.
  const std::int64_t k = Charts().tLineType == 3 ? static_cast<std::int64_t>(d / double(t) + 1)
                                                 : static_cast<std::int64_t>(d / double(n * t) + 1) * n;
  // The pane's own range is widened here, before any label is placed, because ValueToY below works
  // from it.
  mainAxis.high = base + double(k * t);
  mainAxis.low = base - (mainAxis.high - base);
  const std::int64_t r = ReferencePrice();
  // The percentages divide by r. Without a reference the range stays widened but no labels are
  // made.
  if (r == 0) return;
  const double bandHeight = mainAxis.band[3] - mainAxis.band[1];
  const int middle = static_cast<int>(bandHeight * 0.5);
  const auto percentOf = [&](double v) { return Percent((v - double(r)) * 100 / double(r)); };
  // Colour and percentage compare with r, not with the middle, so the middle label can itself be
  // coloured when `base` differs from the reference.
  FillLabel(mainAxis.labels[0], middle, FormatPrice(base / m), SignRole(base - double(r)), false, true);
  FillLabel(secondAxis.labels[0], middle, percentOf(base), SignRole(base - double(r)), false, true);
  const double span = mainAxis.high - mainAxis.low;
  for (int i = 1; i <= n; ++i) {
    const double values[2] = {std::trunc(base + span * i / (2 * n)), std::trunc(base - span * i / (2 * n))};
    const int slots[2] = {i, n + i};
    for (int side = 0; side < 2; ++side) {
      const std::size_t slot = static_cast<std::size_t>(slots[side]);
      if (slot >= mainAxis.labels.size()) continue;
      const double v = values[side];
      // Positions count from the top of the band, which DrawValueLabels adds back. The left and
      // right labels share one position, so price and percentage line up.
      const int pos = mainAxis.ValueToY(v, false, true) - static_cast<int>(mainAxis.band[1]);
      const ChartRole role = SignRole(v - double(r));
      FillLabel(mainAxis.labels[slot], pos, FormatPrice(v / m), role, true, false);
      FillLabel(secondAxis.labels[slot], pos, percentOf(v), role, true, false);
    }
  }
}

void ChartArea::BuildPriceLabels() {
  ValueAxis& target = PriceLabelAxis();
  const int n = std::min(maxPriceLabels, static_cast<int>((rcDraw.bottom - rcDraw.top) / 60));
  if (n < 1 || !axis_ || mainAxis.Empty()) return;
  const double m = static_cast<double>(mainAxis.multiplier);
  const double low = mainAxis.low, high = mainAxis.high;
  const float top = mainAxis.band[1], bottom = mainAxis.band[3];
  std::size_t next = 0;
  // Labels fill consecutive slots and extra ones are dropped. The position comes from `mainAxis`
  // even when the labels go to the second axis, and an inverted axis measures it from the bottom,
  // as DrawValueLabels expects.
  const auto add = [&](double v, double step) {
    if (next >= target.labels.size()) return;
    const int y = mainAxis.ValueToY(v, false, false);
    const int pos = mainAxis.inverted ? static_cast<int>(bottom) - y : y - static_cast<int>(top);
    AxisLabel& label = target.labels[next++];
    FillLabel(label, pos, FormatPrice(v / m), ChartRole::kAxisText, true, false);
    label.step = step;
  };
  // A flat range has no span to divide, so its single price is put at mid-height.
  if (high == low) {
    if (next < target.labels.size())
      FillLabel(target.labels[next++], static_cast<int>((bottom - top) / 2), FormatPrice(low / m), ChartRole::kAxisText, true,
           false);
    return;
  }
  if (high < low) return;
  const double tick = axis_->isSpread ? axis_->spreadTick : axis_->tick;
  std::int64_t t = static_cast<std::int64_t>(m * tick);
  if (t < 1) t = 1;
  switch (QuoteSettings().Base.cKLineAxisScale) {
    case 1: {
      // Dividing by n + 1 keeps labels off both ends: from 1000 to 2000 with n 4 the step is 200,
      // giving 1200, 1400, 1600 and 1800.
      const float step = static_cast<float>((high - low) / (n + 1));
      for (int i = 1; i <= n; ++i) {
        const double v = std::trunc(low + static_cast<double>(static_cast<std::int64_t>(i * step)));
        if (v >= high) break;
        add(v, 0);
      }
      break;
    }
    case 2: {
      // Each factor is taken as a share of 5.236, so 0 lies on the low and 2.618 at half the
      // range.
      static constexpr float kGolden[] = {0.0f, 1.0f, 2.0f, 2.618f, 3.236f, 4.236f, 5.236f};
      for (float f : kGolden) {
        const double v = low + static_cast<double>(f) * (high - low) / 5.236;
        if (v >= high) break;
        add(v, 0);
      }
      break;
    }
    case 3: {
      if (!mainSeries || mainSeries->bars().GetCount() < 2 || !owner_) break;
      double at130 = 0;  // the newest bar's open: the grid's base
      std::memcpy(&at130, reinterpret_cast<const std::uint8_t*>(&owner_->snapshot()) + 130, 8);
      const double b = at130 * m;
      if (b == 0) break;
      // `s` is the spacing as a fraction of the base `b`. From 9000 to 11500 with b 10000 and n 4
      // it is 0.0625, and the labels are 11250, 10625, 10000 and 9375. The label at the base has
      // step 0 and is therefore drawn without a percentage.
      const double s = (high - low) / b / n;
      for (int j = 30; j >= -29; --j) {
        const double v = std::trunc((j * s + 1) * b);
        if (v > low && v < high) add(v, j * s);
      }
      break;
    }
    default: {
      // `u` is the number of ticks per step, at least 1, and labels sit on multiples of u * t
      // above the low. From 1003 to 1100 with t 5 and n 4, u is 5 and the step 25: 1025, 1050 and
      // 1075 are added, while 1100 is no longer below the high.
      const std::int64_t u = static_cast<std::int64_t>((high - low) / double(t)) / n + 1;
      double v = double((static_cast<std::int64_t>(low / double(u * t)) + 1) * u * t);
      for (int i = 0; i < n && v < high; ++i, v += double(u * t)) add(v, 0);
      break;
    }
  }
}

void ChartArea::BuildIndicatorLabels(int kind, int decimals, bool isTimeSharing) {
  const double low = mainAxis.low, high = mainAxis.high;
  // Positions below divide by high - low, so an empty or flat range gets no labels.
  if (!(low < high)) return;
  const int m = std::min(3, static_cast<int>((rcDraw.bottom - rcDraw.top) / 60));
  if (m < 1) return;
  const double mult = static_cast<double>(mainAxis.multiplier != 0 ? mainAxis.multiplier : 1);
  const double H = mainAxis.band[3] - mainAxis.band[1];
  ValueAxis& target = QuoteSettings().Base.cKlineYAxis != 0 ? secondAxis : mainAxis;
  const auto text = [&](double v) {
    wchar_t out[64];
    if (kind == 0 || kind == 4)
      std::swprintf(out, 64, L"%lld", static_cast<long long>(v / mult));
    else
      std::swprintf(out, 64, L"%.*f", std::clamp(decimals, 0, 10), v / mult);
    return std::wstring(out);
  };
  std::size_t next = 0;
  const auto add = [&](ValueAxis& into, std::size_t slot, double pos, const std::wstring& label) {
    if (slot >= into.labels.size()) return;
    FillLabel(into.labels[slot], static_cast<int>(pos), label, ChartRole::kAxisText, true, false);
  };
  if (kind == 2) {
    // Zero is labelled only when it lies strictly inside the range.
    if (low < 0 && 0 < high) {
      const double pos = mainAxis.inverted ? -H * low / (high - low) : H * high / (high - low);
      add(target, next++, pos, L"0.00");
    }
  } else if (kind == 3 || kind == 5) {
    static constexpr int kLevels3[] = {0, 20, 50, 80, 100};
    static constexpr int kLevels5[] = {-100, 0, 100};
    const int* levels = kind == 3 ? kLevels3 : kLevels5;
    const int count = kind == 3 ? 5 : 3;
    for (int i = 0; i < count; ++i) {
      wchar_t out[16];
      std::swprintf(out, 16, L"%d", levels[i]);
      // The levels are unscaled and need the multiplier. One above the high can get a negative
      // position; it keeps its slot and is passed over when drawn.
      add(target, next++, (high - levels[i] * mult) * H / (high - low), out);
    }
  } else if (isTimeSharing) {
    // One division per 20 pixels, at most five, with labels on the inner borders only: a band 90
    // high has four divisions and up to three labels.
    const int e = std::min(5, static_cast<int>(H / 20));
    const bool ownSecond = kind == 0 && !secondAxis.Empty();
    const double sm = static_cast<double>(secondAxis.multiplier != 0 ? secondAxis.multiplier : 1);
    const double none = -std::numeric_limits<double>::infinity();
    double last = none, lastSecond = none;
    std::size_t nextSecond = 0;
    for (int i = 1; i < e; ++i) {
      // Kind 0 is divided from zero, other kinds from the low. With a high of 500, multiplier 1
      // and e 5, volume labels read 100, 200, 300 and 400.
      const double v = WholeLabelValue(kind, kind == 0 ? i * high / e : low + (high - low) * i / e, mult, last);
      // The slot advances only for a value that is kept. A gap would hide the labels after it,
      // because drawing stops at the first slot not shown.
      if (!std::isnan(v)) add(mainAxis, next++, (high - v) * H / (high - low), text(v));
      if (ownSecond && secondAxis.high > secondAxis.low) {
        const double span = secondAxis.high - secondAxis.low;
        // The second axis has its own range, multiplier and last value, so its labels can be
        // dropped independently of the left ones.
        const double v2 = WholeLabelValue(0, secondAxis.low + span * i / e, sm, lastSecond);
        if (!std::isnan(v2)) {
          wchar_t out[32];
          std::swprintf(out, 32, L"%lld", static_cast<long long>(v2 / sm));
          add(secondAxis, nextSecond++, (secondAxis.high - v2) * H / span, out);
        }
      }
    }
  } else {
    double last = -std::numeric_limits<double>::infinity();
    for (int j = 1; j <= m - 1; ++j) {
      // With m 3 this gives labels at one third and two thirds of the range, or of the high for
      // kind 0.
      const double v = WholeLabelValue(kind, kind == 0 ? j * high / m : low + (high - low) * j / m, mult, last);
      if (std::isnan(v)) continue;
      add(target, next++, (high - v) * H / (high - low), text(v));
    }
  }
  // The right axis of a time-sharing pane repeats the left one unless a line
  // of the pane is drawn on its own scale there.
  if (isTimeSharing && (kind != 0 || secondAxis.Empty())) secondAxis.labels = mainAxis.labels;
}

void ChartArea::UpdateCrossValues(bool isMain, bool isTimeSharing) {
  if (!owner_ || !owner_->crossShown()) return;
  const int y = owner_->crossY();
  const float top = mainAxis.band[1];
  // The main pane follows the cursor down to the pane's edge, an indicator pane only to the end of
  // its band.
  const float limit = isMain ? rcPane.bottom : mainAxis.band[3];
  if (y < top || y >= limit) return;
  const double m = static_cast<double>(mainAxis.multiplier != 0 ? mainAxis.multiplier : 1);
  if (isMain) {
    const double price = mainAxis.YToValue(y, isTimeSharing);
    std::wstring second;
    const std::int64_t r = isTimeSharing ? ReferencePrice() : 0;
    // `price` is unscaled and `r` scaled, hence the factor m: 10.5 with m 1000 and r 10000 gives
    // +5.00%.
    if (isTimeSharing && r != 0) second = Percent((price * m - double(r)) * 100 / double(r));
    owner_->SetCrossValues(FormatPrice(price), second);
    return;
  }
  int kind = -1, decimals = 2;
  {
    // The indicator with the lowest key decides the number format; in a pane without any, kind
    // stays -1 and two decimals are used. The lock is released before the owner is called.
    std::lock_guard<std::mutex> guard(lock_);
    if (!indicators_.empty()) {
      kind = indicators_.begin()->second->AxisKind();
      decimals = indicators_.begin()->second->Decimals();
    }
  }
  const double bottom = mainAxis.band[3];
  if (bottom <= top || mainAxis.Empty()) return;
  const double from = mainAxis.inverted ? bottom - y : y - top;
  // Linear between high and low: for a band from 100 to 300, a range of -20 to 80 and m 1, y 150
  // reads 55. An inverted axis measures from the bottom.
  const double value = (mainAxis.high - from * (mainAxis.high - mainAxis.low) / (bottom - top)) / m;
  wchar_t out[64];
  if (kind == 0 || kind == 4)
    std::swprintf(out, 64, L"%lld", static_cast<long long>(value));
  else
    std::swprintf(out, 64, L"%.*f", std::clamp(decimals, 0, 10), value);
  std::wstring second;
  if (isTimeSharing && kind == 0 && !secondAxis.Empty()) {
    const double t2 = rcRightAxis.top, b2 = rcRightAxis.bottom;
    if (b2 > t2) {
      // The second value is measured over the height of the right strip, not over the band used
      // for the first.
      const double f2 = secondAxis.inverted ? b2 - y : y - t2;
      const double sm = static_cast<double>(secondAxis.multiplier != 0 ? secondAxis.multiplier : 1);
      wchar_t s2[32];
      std::swprintf(s2, 32, L"%lld",
                    static_cast<long long>((secondAxis.high - f2 * (secondAxis.high - secondAxis.low) / (b2 - t2)) / sm));
      second = s2;
    }
  }
  owner_->SetCrossValues(out, second);
}

void ChartArea::DrawValueLabels(D2dPainter& painter, bool isMain) {
  if (!visible) return;
  const bool timeSharing = ChartKind() == 'D';
  const korvane::TBaseQuoteCfg settings = QuoteSettings().Base;
  const bool grid = settings.bShowKlineXAxis != 0 || timeSharing;
  const float top = mainAxis.band[1], bottom = mainAxis.band[3];
  for (int which = 0; which < 2; ++which) {
    const ValueAxis& axis = which == 0 ? mainAxis : secondAxis;
    const D2D_RECT_F strip = which == 0 ? rcLeftAxis : rcRightAxis;
    if (which == 1 && strip.right <= strip.left) continue;
    for (const AxisLabel& label : axis.labels) {
      // Builders fill slots from 0 without gaps, so the first one not shown ends the list; a
      // negative position only skips its own label.
      if (!label.shown) break;
      if (label.pos < 0) continue;
      // Undoes the measure used when the label was built: from the bottom for an inverted axis,
      // otherwise from the top.
      const float y = mainAxis.inverted && !timeSharing ? bottom - label.pos : top + label.pos;
      const ChartRole role = static_cast<ChartRole>(label.role);
      const std::uint32_t colour = static_cast<std::uint32_t>(label.colour);
      // Labels with a step show two texts, the price above the line and the distance from the base
      // as a percentage below it.
      if (label.step != 0 && !timeSharing && isMain) {
        const D2D_RECT_F above{strip.left + 5, y - 18, strip.right - 5, y};
        ChartText(painter, label.text, ChartFont::kSmall, above, (which == 0 ? 2 : 0) | 8, role, colour);
        const int d = FirstNonZeroDecimal(label.step);
        // Multiplying by 100 moves the first significant digit two places left, so a `d` of 3
        // needs one decimal; the result is held between 0 and 2.
        const int decimals = std::min(2, std::max(0, d - 2));
        wchar_t format[16], out[32];
        // Builds the format for the next call: one decimal gives "%.1f%%", whose doubled sign
        // prints a single percent sign.
        std::swprintf(format, 16, L"%%.%df%%%%", decimals);
        std::swprintf(out, 32, format, label.step * 100);
        ChartText(painter, out, ChartFont::kSmall, D2D_RECT_F{strip.left + 5, y, strip.right - 5, y + 16},
                  which == 0 ? 2 : 0, role, colour);
      } else {
        D2D_RECT_F r = which == 0 ? D2D_RECT_F{strip.left, y - 30, strip.right - 5, y + 30}
                                  : D2D_RECT_F{strip.left + 5, y - 30, strip.right, y + 30};
        int flags = (which == 0 ? 2 : 0) | 4;
        // The usual box reaches 30 pixels above the line, which for a label at position 0 is
        // outside the band, so this box starts at the band's top instead.
        if (timeSharing && which == 0 && label.pos == 0) {
          r.top = top;
          r.bottom = top + 60;
          flags = 2;
        }
        ChartText(painter, label.text, ChartFont::kSmall, r, flags, role, colour);
      }
      if (grid && (label.dashedLine || label.solidLine)) {
        const D2D_POINT_2F a{rcDraw.left, y}, b{rcDraw.right, y};
        const std::uint32_t frame = ChartColour(ChartRole::kChartFrame);
        if (label.dashedLine)
          painter.DrawDashDotLine(a, b, frame, 1);
        else
          painter.DrawLine(a, b, frame, which == 0 ? 2.0f : 1.0f, false);
      }
    }
  }
}

}  // namespace quoteboard
