// The axis' texts: time-label texts and their placement in the band, and
// prices in the chart's decimals and denominator.
#include <cstdio>

#include "BarAxis.h"
#include "BoardContext.h"
#include "GridUtils.h"
#include "ChartSkin.h"
#include "D2dPainter.h"

namespace quoteboard {
namespace {

// A time stamp is the date times this unit plus HHMMSSmmm, so division gives the date and the
// remainder the clock: 20240315093000000 splits into 20240315 and 93000000.
constexpr std::uint64_t kLabelDateUnit = 1000000000ULL;

// Formats up to six integers; a format that uses fewer ignores the rest. A text that does not fit
// the buffer makes swprintf return a negative number, which becomes an empty string here.
std::wstring Printed(const wchar_t* format, int a, int b = 0, int c = 0, int d = 0, int e = 0, int f = 0) {
  wchar_t buffer[128];
  const int n = std::swprintf(buffer, 128, format, a, b, c, d, e, f);
  return n > 0 ? std::wstring(buffer, static_cast<std::size_t>(n)) : std::wstring();
}

}  // namespace

// Falls back to plain decimals, with the denominator left out, when FormatPriceW reports failure.
std::wstring FormatPriceText(double price, std::uint8_t decimals, std::uint16_t denominator) {
  wchar_t out[21] = {};
  if (!FormatPriceW(Context().clientLink, price, decimals, denominator, out, true))
    std::swprintf(out, 21, L"%.*f", static_cast<int>(decimals), price);
  return out;
}

std::wstring BarAxis::PriceText(double price) const {
  return isSpread ? FormatPriceText(price, spreadPrecision, 1) : FormatPriceText(price, precision, denominator);
}

// The parts of the stamp that are zero choose the form. A day label of 315 x 10^9 has year 0 and
// reads "03/15"; 202403 without a day reads "2024/03".
std::wstring TimeLabelText(const AxisLabel& label, char periodKind, int days) {
  const std::uint64_t date = label.time / kLabelDateUnit;
  const std::uint64_t clock = label.time % kLabelDateUnit;
  const int year = static_cast<int>(date / 10000), month = static_cast<int>(date / 100 % 100),
            day = static_cast<int>(date % 100);
  const int hour = static_cast<int>(clock / 10000000), minute = static_cast<int>(clock / 100000 % 100),
            second = static_cast<int>(clock / 1000 % 100);
  // A bar stamped exactly at midnight has clock 0, so an intraday chart of one day is named here
  // to keep its 00:00:00 instead of dropping to the bare date.
  if (date != 0 && (clock != 0 || (periodKind != 'D' && days == 1)))
    return Printed(L"%04d/%02d/%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  if (date != 0) {
    if (year == 0) return Printed(L"%02d/%02d", month, day);
    if (day != 0) return Printed(L"%04d/%02d/%02d", year, month, day);
    if (month != 0) return Printed(L"%04d/%02d", year, month);
    return Printed(L"%04d", year);
  }
  // Two session points sharing one place: 113000000 with time2 130000000 reads "11:30/13:00".
  if (label.time2 % kLabelDateUnit != 0) {
    const std::uint64_t clock2 = label.time2 % kLabelDateUnit;
    return Printed(L"%02d:%02d/%02d:%02d", hour, minute, static_cast<int>(clock2 / 10000000),
                   static_cast<int>(clock2 / 100000 % 100));
  }
  return Printed(L"%02d:%02d:%02d", hour, minute, second);
}

void BarAxis::DrawTimeLabels(D2dPainter& painter) const {
  if (!contract && !(isSpread && spreadId[0])) return;
  const char periodKind = owner_ ? owner_->AxisPeriodKind() : 'M';
  for (const AxisLabel& label : timeLabels) {
    // The layouts fill the slots from 0 without gaps, so the first one not shown ends the list.
    if (!label.shown) break;
    std::wstring text = TimeLabelText(label, periodKind, days);
    if (text.size() > 127) text.resize(127);
    const float width = ChartMeasure(text, ChartFont::kSmall).width;
    float left = band[0] + static_cast<float>(label.pos) - width / 2;
    // The right edge is checked last and wins: a text wider than the band ends flush right.
    if (left < band[0]) left = band[0];
    if (left + width > band[2]) left = band[2] - width;
    ChartText(painter, text, ChartFont::kSmall, D2D_RECT_F{left, band[1] + 1, left + width, band[3]}, 1 | 4,
              ChartRole::kAxisText);
  }
}

}  // namespace quoteboard
