// Page 1 of the strategy panel: the pain of every strike of the series
// (what the holders of all open calls and puts would be paid at that
// settlement) with the maximum-pain strike, or the calls' and puts' implied
// volatility across the strikes. The option chain's tables are fetched
// again once a second while the page is shown.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BoardContext.h"
#include "PanelDrawing.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteboard {

using namespace strategy;

namespace {

// Bars, lines, legends and cursor boxes share these colours, so calls and puts look alike in both
// views.
constexpr std::uint32_t kCallColour = 0xDAA520;
constexpr std::uint32_t kPutColour = 0x5F9EA0;
constexpr std::uint32_t kMarkerColour = 0xA9A9A9;

// A strike text of a table row (11 bytes, terminated or not).
std::string StrikeOf(const char (&text)[11]) { return std::string(text, strnlen(text, sizeof text)); }
// Reads the leading digits only; an empty row gives 0. The result is the unscaled strike, which
// FormatStrike multiplies by strikeScale for display.
long long StrikeInteger(const char (&text)[11]) { return std::strtoll(StrikeOf(text).c_str(), nullptr, 10); }

// count x distance truncated toward zero; the 64-bit range holds it.
std::uint64_t PainProduct(std::uint64_t interest, long long distance) {
  const double product = std::trunc(double(interest) * double(distance));
  if (!(product > 0)) return 0;
  // Converting a double beyond the 64-bit range is undefined in C++, so products near 2^64 (about
  // 1.84e19) are capped first.
  if (product >= 1.8e19) return UINT64_MAX;
  return static_cast<std::uint64_t>(product);
}

}  // namespace

// Fetches the strike tables, works out the pain of each row, and derives what the drawing code
// needs: the range of rows with pain, the extremes, the amount unit and the volatility range. The
// results stay in pain_ until the next call.
void QOptionStrategyCtrl::ComputeMaxPain() {
  korvane::IClientLink* link = Context().clientLink;
  if (page_ != 1 || !spi_ || !HasUnderlying() || !contract_) return;
  spi_->PrepareStrikeTables();
  // Rows the fetches do not fill must read as empty: a zero first byte in Strike is what
  // FormatStrike tests for.
  std::memset(interest_, 0, sizeof interest_);
  std::memset(volatilityRows_, 0, sizeof volatilityRows_);
  spi_->GetStrikeInterest(interest_, sizeof interest_);
  spi_->GetStrikeVolatility(volatilityRows_, sizeof volatilityRows_);

  const int a = UnderlyingPrecision();
  const double c = OptionCommodity() ? OptionCommodity()->Core.StrikeMultiplier : 1.0f;
  const double power = std::pow(10.0, a);
  // Rounds the multiplier to a decimals by adding half a unit and truncating: with a = 2, 0.05
  // becomes 5.5, then 5, then 0.05. A multiplier that rounds to zero, such as 0.4 with a = 0, is
  // kept unrounded by the next line.
  pain_.strikeScale = std::trunc(power * (c + 0.5 / power)) / power;
  if (pain_.strikeScale == 0) pain_.strikeScale = c;
  pain_.precision = a;
  pain_.maxTotal = pain_.minTotal = 0;
  pain_.unit = 0;
  pain_.firstRow = pain_.maxPainRow = pain_.lastRow = -1;

  const korvane::TStrikeEntry* strikes[korvane::kStrikeTableRows] = {};
  // Only the number of strikes is used. The clamp below keeps it inside the tables, and without a
  // link it is 0, which leaves the row numbers at -1.
  int n = link ? link->GetOptionContractsByIndex(series_->SeriesNo, 0, strikes, korvane::kStrikeTableRows, true) : 0;
  n = std::clamp(n, 0, korvane::kStrikeTableRows);
  // Each row's strike m is tried as the settlement: calls struck below it pay m - k, puts struck
  // above it k - m. Take strikes 100, 110 and 120 with call interest 10, 5, 0 and put interest 0,
  // 5, 10. At 110 the calls cost 100 and the puts 100, together 200; at 100 and at 120 the total
  // is 250. So 110 is the maximum-pain strike.
  for (int i = 0; i < n; ++i) {
    const long long m = StrikeInteger(interest_[i].Strike);
    std::uint64_t call = 0, put = 0;
    for (int j = 0; j < n; ++j) {
      const long long k = StrikeInteger(interest_[j].Strike);
      call += PainProduct(interest_[j].CallInterest, std::max(m - k, 0LL));
      put += PainProduct(interest_[j].PutInterest, std::max(k - m, 0LL));
    }
    interest_[i].CallPain = double(call);
    interest_[i].PutPain = double(put);
    // A row without pain on either side takes no part in the extremes and does not extend the
    // range from firstRow to lastRow.
    if (call == 0 && put == 0) continue;
    pain_.lastRow = i;
    const std::uint64_t total = call + put;
    if (pain_.firstRow < 0) {
      pain_.firstRow = i;
      pain_.minTotal = total;
      pain_.maxPainRow = i;
    }
    if (total > pain_.maxTotal) pain_.maxTotal = total;
    // maxPainRow is the row with the smallest total, where the holders as a whole receive least.
    // The strict comparison keeps the earlier row on a tie.
    if (total < pain_.minTotal) {
      pain_.minTotal = total;
      pain_.maxPainRow = i;
    }
  }
  const std::uint64_t hi = pain_.maxTotal, lo = pain_.minTotal;
  // The later tests override the earlier ones, and both extremes must pass, so that even the
  // smallest total shows as at least 0.1 of the unit. Totals from 150000 to 2000000 give unit 2; a
  // minimum of 500 holds the unit at 1.
  if (hi > 99 && lo > 99) pain_.unit = 1;
  if (hi > 99999 && lo > 99999) pain_.unit = 2;
  if (hi > 99999999 && lo > 99999999) pain_.unit = 3;
  pain_.volMax = 0;
  // Volatilities are fractions here, so 100 is a starting value above ordinary readings; NaN
  // entries are skipped.
  pain_.volMin = 100;
  bool any = false;
  for (int i = std::max(pain_.firstRow, 0); pain_.firstRow >= 0 && i <= pain_.lastRow; ++i) {
    for (double v : {volatilityRows_[i].CallVolatility, volatilityRows_[i].PutVolatility}) {
      if (std::isnan(v)) continue;
      pain_.volMax = std::max(pain_.volMax, v);
      pain_.volMin = std::min(pain_.volMin, v);
      any = true;
    }
  }
  // With no reading, or no spread between them, the scale starts at zero so that it can still have
  // a height.
  if (!any || !(pain_.volMin < pain_.volMax)) pain_.volMin = 0;
}

// From one whole unit up the amount is cut to an integer, below that it keeps one decimal: in unit
// 2, 2750000 becomes 2M and 640000 becomes 0.6M.
std::wstring QOptionStrategyCtrl::FormatAmount(std::uint64_t amount, int unit) const {
  const unsigned long long v = amount;
  switch (unit) {
    case 3:
      return v > 999999999ULL ? Printf(L"%llu%ls", v / 1000000000ULL, L"B") : Printf(L"%0.1f%ls", v / 1e9, L"B");
    case 2: return v > 999999ULL ? Printf(L"%llu%ls", v / 1000000ULL, L"M") : Printf(L"%0.1f%ls", v / 1e6, L"M");
    case 1: return v >= 1000ULL ? Printf(L"%llu%ls", v / 1000ULL, L"T") : Printf(L"%0.1f%ls", v / 1e3, L"T");
    default: return Printf(L"%llu", v);
  }
}

// A scaled strike is the table's number times strikeScale: 325 at 0.05 with precision 2 gives
// 16.25. Precisions outside 1 to 3 print four decimals. A missing row gives dashes in the caption
// and an empty text elsewhere.
std::wstring QOptionStrategyCtrl::FormatStrike(int row, bool caption) const {
  const std::wstring prefix = caption ? Text(486) : L"";
  if (row < 0 || row >= korvane::kStrikeTableRows || !interest_[row].Strike[0])
    return caption ? prefix + L"------" : L"";
  const std::string text = StrikeOf(interest_[row].Strike);
  if (pain_.strikeScale != 1) {
    const int decimals = pain_.precision >= 1 && pain_.precision <= 3 ? pain_.precision : 4;
    return prefix + Printf(L"%.*f", decimals, std::strtod(text.c_str(), nullptr) * pain_.strikeScale);
  }
  return prefix + Printf(L"%lld", std::strtoll(text.c_str(), nullptr, 10));
}

PanelRect QOptionStrategyCtrl::LowerHalf() const { return {1, h_ / 2 + 6, w_ - 1, h_ - 1}; }

// The margins hold what is drawn outside the frame: the scale on the left, the caption above, and
// the strike labels and legends below.
PanelRect QOptionStrategyCtrl::InterestFrame() const {
  const PanelRect l = LowerHalf();
  return {l.left + 36, l.top + 30, l.right - 10, l.bottom - 45};
}

void QOptionStrategyCtrl::DrawInterestPage(D2dPainter& p) {
  combo_->SetFrameColour(Slot(63));
  combo_->SetBackColour(Slot(127));
  // The tables are fetched and summed only after something has set the flag; other repaints, such
  // as those for the cursor, reuse pain_.
  if (interestDirty_) {
    ComputeMaxPain();
    interestDirty_ = false;
  }
  const PanelRect lower = LowerHalf();
  const bool volatility = view_ == 1;
  DrawInterestFrame(p, lower, volatility);
  p.DrawLine({0, h_ / 2.0f}, {float(w_), h_ / 2.0f}, Slot(75));
}

void QOptionStrategyCtrl::DrawInterestFrame(D2dPainter& p, const PanelRect& lower, bool volatility) {
  const PanelRect f = InterestFrame();
  const float th = LineHeight(0);
  TextFrom(p, volatility ? std::wstring(Text(483)) : FormatStrike(pain_.maxPainRow, true), 0, lower.left + 40.0f,
           lower.top + 10.0f, lower.top + 10.0f + th, Slot(76));
  p.DrawRect(Rf(f), Slot(75));
  const int last = pain_.lastRow, first = pain_.firstRow;
  if (last < 0 || (pain_.maxTotal == 0 && last == 0) || first < 0) return;
  // The width of one column: 600 usable pixels and last = 29 give 20 each. The bar, line and
  // cursor routines repeat this formula, so all four must change together.
  const double g = double(f.right - f.left - 1) / (last + 1);
  // Too many strikes for the frame's width: no column to draw in.
  if (!(g > 0)) return;
  const float fb = float(f.bottom);
  if (volatility) {
    // A tenth of margin at each end, in percent: readings from 18 to 27 give a scale from 16.2 to
    // 30. A lower end under 10 drops to zero. DrawVolatilityLines repeats the calculation and must
    // match it.
    double m = pain_.volMin * 100 * 0.9;
    if (m < 10) m = 0;
    const double top = pain_.volMax * 100 / 0.9;
    TextUpTo(p, Printf(L"%.0f", m), 0, lower.left + 32.0f, fb - th / 2, fb + th / 2, Slot(76));
    for (int k = 50; k < 1000; k += 50) {
      const int y = f.bottom - k;
      // Lines climb in fixed steps from the bottom and stop 22 pixels short of the top edge.
      if (f.top + 22 > y) break;
      p.DrawLine({float(f.left), float(y)}, {float(f.right), float(y)}, Slot(75));
      const double value = top - double(y - f.top) * (top - m) / (f.bottom - f.top);
      TextUpTo(p, Printf(L"%.0f", value), 0, lower.left + 32.0f, y - th / 2, y + th / 2, Slot(76));
    }
  } else {
    TextUpTo(p, L"0", 0, lower.left + 35.0f, fb - th / 2, fb + th / 2, Slot(76));
    const std::uint64_t mt = pain_.maxTotal;
    const std::uint64_t smallEdge[4] = {0, 10000ULL, 10000000ULL, 10000000000ULL};
    const std::uint64_t tinyEdge[4] = {0, 5000ULL, 5000000ULL, 5000000000ULL};
    const int u = pain_.unit;
    const int s = u > 0 && mt < tinyEdge[u] ? 150 : u > 0 && mt < smallEdge[u] ? 100 : 50;
    // The frame's top stands for the maximum divided by 0.9, so a maximum of 9000 gives a scale of
    // about 10000 and the tallest bar fills about nine tenths. The bars and the cursor use the
    // same divisor.
    const double d = std::trunc(double(mt) / 0.9);
    for (int k = 1; k <= 19; ++k) {
      const int y = f.bottom - k * s;
      if (f.top + 22 > y) break;
      p.DrawDashDotLine({float(f.left), float(y)}, {float(f.right), float(y)}, Slot(75), 1);
      const double amount = std::trunc(d - double(y - f.top) / (f.bottom - f.top) * d);
      TextUpTo(p, FormatAmount(amount > 0 ? std::uint64_t(amount) : 0, u), 0, lower.left + 35.0f, y - th / 2,
               y + th / 2, Slot(76));
    }
  }
  // Strike labels.
  const int step = (last - first) / 3;
  for (int j : {0, step, 2 * step, last - first}) {
    const float x = float(f.left + j * g + g / 2);
    p.DrawLine({x, fb}, {x, fb + 4}, Slot(75));
    TextAround(p, FormatStrike(first + j, false), 0, x, fb + 4, fb + 4 + th, Slot(76));
  }
  if (volatility)
    DrawVolatilityLines(p, f);
  else
    DrawPainBars(p, f);
  DrawLegends(p, f, lower);
  DrawInterestCursor(p, f, volatility);
}

void QOptionStrategyCtrl::DrawPainBars(D2dPainter& p, const PanelRect& f) {
  const int last = pain_.lastRow;
  const double g = double(f.right - f.left - 1) / (last + 1);
  const double e = std::trunc(double(f.bottom - f.top - 1));
  const double d = std::trunc(double(pain_.maxTotal) / 0.9);
  auto columnX = [&](int i) { return float(std::trunc(i * g + f.left + 1)); };
  // The marker's outline is drawn before the bars, which are then painted over it.
  if (pain_.maxPainRow >= 0) {
    const float x = columnX(pain_.maxPainRow);
    p.DrawRect({x, float(f.top + 1), x + float(g) - 1, float(f.bottom)}, kMarkerColour);
  }
  for (int i = 0; i <= last; ++i) {
    const float x = columnX(i);
    const double y1 = d == 0 ? f.top + 1 : std::trunc(f.bottom - e * interest_[i].CallPain / d);
    // The put bar stands on top of the call bar, so the column's height is the total pain. With e
    // = 300 and d = 10000, a call pain of 3000 takes 90 pixels and a put pain of 6000 another 180.
    const double y2 = d == 0 ? y1 : std::trunc(y1 - e * interest_[i].PutPain / d);
    p.FillRect({x, float(y1), x + float(g) - 1, float(f.bottom - 1)}, kCallColour);
    p.FillRect({x, float(y2), x + float(g) - 1, float(y1)}, kPutColour);
  }
}

void QOptionStrategyCtrl::DrawVolatilityLines(D2dPainter& p, const PanelRect& f) {
  const int last = pain_.lastRow;
  const double g = double(f.right - f.left - 1) / (last + 1);
  const double e = std::trunc(double(f.bottom - f.top - 1));
  // The same lower end as the labels in DrawInterestFrame, or the lines would not fit their scale.
  double m = pain_.volMin * 100 * 0.9;
  if (m < 10) m = 0;
  const double top = pain_.volMax * 100 / 0.9;
  // Equal extremes leave the scale without height.
  if (top == m) return;
  std::vector<D2D_POINT_2F> calls, puts;
  for (int i = 0; i <= last; ++i) {
    const float x = float(std::trunc(i * g + f.left + 1));
    calls.push_back({x, float(f.bottom - (volatilityRows_[i].CallVolatility * 100 - m) * e / (top - m))});
    puts.push_back({x, float(f.bottom - (volatilityRows_[i].PutVolatility * 100 - m) * e / (top - m))});
  }
  // Both lists have one point per row, so one test serves both; a single point makes no line.
  if (calls.size() >= 2) {
    p.DrawPolyline(calls, kCallColour, 1, false, false, 1, 0);
    p.DrawPolyline(puts, kPutColour, 1, false, false, 1, 0);
  }
}

void QOptionStrategyCtrl::DrawLegends(D2dPainter& p, const PanelRect& f, const PanelRect& lower) {
  const float th = LineHeight(0);
  const float y = float(lower.bottom - 20);
  const float span = float(f.right - f.left - 1);
  const struct {
    int text;
    std::uint32_t colour;
    float centre;
  } items[2] = {{488, kPutColour, f.left + 1 + span / 3}, {487, kCallColour, f.left + 1 + 2 * span / 3}};
  for (const auto& item : items) {
    const std::wstring text = Text(item.text);
    // The coloured square, as wide as the text is high, a gap of 5 and the text are centred as one
    // group, so the legend stays centred in any language.
    const float width = th + 5 + Measure(text, 0).width;
    const float left = item.centre - width / 2;
    D2D_RECT_F square{left, y, left + th, y + th};
    if (English()) InflateRectF(&square, -2, -2);
    p.FillRect(square, item.colour);
    TextFrom(p, text, 0, left + th + 5, y, y + th, Slot(76));
  }
}

void QOptionStrategyCtrl::DrawInterestCursor(D2dPainter& p, const PanelRect& f, bool volatility) {
  const int mx = static_cast<int>(mouseX_), my = static_cast<int>(mouseY_);
  if (!f.Holds(mx, my)) return;
  const int first = pain_.firstRow, last = pain_.lastRow;
  const double g = double(f.right - f.left - 1) / (last + 1);
  // Finds the column under the mouse by its right edge: with columns of 20 pixels and the mouse 45
  // from the frame's left, the edges at 20 and 40 are passed and i ends at 2. A mouse past the
  // last column draws nothing.
  int i = 0;
  while (mx > std::trunc((i + 1) * g + f.left) && i <= last - first) ++i;
  if (i > last - first) return;
  const int r = first + i;
  const float x = float(f.left + i * g + g / 2);
  p.DrawLine({x, float(f.top + 1)}, {x, float(f.bottom - 1)}, Slot(86));
  const std::wstring strike = FormatStrike(r, false);
  const D2D_SIZE_F size = Measure(strike, 24);
  const float edge = float(f.right - (volatility ? 10 : 5));
  float boxLeft = std::trunc(x + 1);
  bool flipped = false;
  // A box that would cross the right edge moves to the other side of the line: with x = 559, width
  // 50 and an edge at 595 it starts at 508 instead of 560.
  if (boxLeft + size.width > edge) {
    boxLeft = std::trunc(x - 1) - size.width;
    flipped = true;
  }
  const D2D_RECT_F strikeBox{boxLeft, float(f.top + 1), boxLeft + size.width, f.top + 1 + size.height};
  p.DrawText(strike, Fmt(24), strikeBox, 1 | 4, Slot(76));
  if (volatility) {
    const double values[2] = {volatilityRows_[r].CallVolatility, volatilityRows_[r].PutVolatility};
    const std::uint32_t colours[2] = {kCallColour, kPutColour};
    float top = strikeBox.bottom;
    for (int k = 0; k < 2; ++k) {
      const std::wstring text = Printf(L"%.2f%ls", values[k] * 100, L"%");
      const D2D_SIZE_F s = Measure(text, 24);
      // The value boxes hang below the strike text and share the edge next to the cursor line,
      // which is the right one once flipped.
      const float left = flipped ? strikeBox.right - s.width : strikeBox.left;
      D2D_RECT_F box{left, top, left + s.width, top + s.height};
      p.FillRect(box, colours[k]);
      InflateRectF(&box, -1, -1);
      p.DrawText(text, Fmt(24), box, 4, Slot(28));
      top += s.height;
    }
    return;
  }
  const double d = std::trunc(double(pain_.maxTotal) / 0.9);
  if (d == 0) return;
  const double total = interest_[r].CallPain + interest_[r].PutPain;
  // The level line marks the top of the stacked column, since it uses the call and put pain
  // together on the bars' scale.
  const float y = float(std::trunc(f.bottom - total * (f.bottom - f.top) / d));
  p.DrawLine({float(f.left), y}, {float(f.right), y}, Slot(86));
  const std::wstring amount =
      FormatAmount(total > 0 && total < 1.8e19 ? std::uint64_t(total) : 0, pain_.unit);
  const D2D_SIZE_F s = Measure(amount, 24);
  const D2D_RECT_F box{f.left - s.width - 6, y - s.height - 2, float(f.left), y};
  // The box lies over the scale's labels left of the frame, so it is filled first to keep the
  // amount readable.
  p.FillRect(box, Slot(127));
  p.DrawRect(box, kMarkerColour);
  TextFrom(p, amount, 24, box.left + 2, box.top, box.bottom, Slot(76));
}

}  // namespace quoteboard
