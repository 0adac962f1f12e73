// The strategy panel's frame: layout, the tab bar, the days row, the price
// axes and the tables of pages 2 and 3, and every mouse event.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cwchar>

#include "BoardContext.h"
#include "EditControls.h"
#include "PanelDrawing.h"
#include "Utf8Codec.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteboard {

namespace strategy {
// Lays out the panel, draws its frame and tables by page_, and turns mouse events into state
// changes. Layout fills the w_, h_ and c_ that drawing and hit tests share, so it has to run
// before either. DrawTable records how many rows fitted in rowsShown_, which then bounds scrolling
// by thumb and wheel. Clicks on a tab or range button change state first and then call Refresh, so
// the following redraw shows recomputed values.
std::wstring Printf(const wchar_t* format, ...) {
  wchar_t buffer[256];
  va_list args;
  va_start(args, format);
  // Unlike snprintf, vswprintf returns a negative value when the text does not fit, so an overlong
  // result comes back empty rather than cut.
  const int n = std::vswprintf(buffer, 256, format, args);
  va_end(args);
  return n < 0 ? std::wstring() : std::wstring(buffer, std::size_t(n));
}
}  // namespace strategy

using namespace strategy;

std::wstring GreekCellText(int g, double value) {
  // Small values in column 1, headed Gamma, get four decimals: 0.0042 would otherwise read 0.00.
  return Printf(g == 1 && std::fabs(value) < 0.1 ? L"%.4f" : L"%.2f", value);
}

namespace {
constexpr int kTabBarHeight = 25;
// One row for each step of 2 percent from +10 to -10.
constexpr int kTableRows = 11;
// The range buttons, by their distance from the right edge: pan left, pan
// right, zoom in, zoom out.
constexpr int kButtonLeft[4] = {92, 69, 46, 23};
// Gaps of 5 pixels between buttons belong to none of them. At a width of 400, pan left covers x
// from 308 up to 326.
constexpr int kButtonRight[4] = {74, 51, 28, 0};
}  // namespace

void QOptionStrategyCtrl::Layout() {
  float w = 0, h = 0;
  GetSize(w, h);
  w_ = static_cast<int>(w);
  h_ = static_cast<int>(h);
  // A height of 600 gives 200, and anything below 456 gives 152. The upper part of the panel ends
  // at twice this value.
  c_ = std::max(152, h_ / 3);
  daysEdit_->SetPos(static_cast<float>((w_ - 130) / 2), static_cast<float>(2 * c_));
  daysEdit_->SetSize(130, 25);
  daysEdit_->SetText(L"0");
  combo_->SetPos(static_cast<float>(w_ - 100), static_cast<float>(h_ / 2 + 15));
  combo_->SetSize(88, 20);
  // Layout runs at every SetRect, so without clearing, the two items would pile up.
  combo_->ClearItems();
  combo_->AddItem(0, Text(484), nullptr, false);
  combo_->AddItem(1, Text(485), nullptr, false);
  view_ = combo_->selected();
}

PanelRect QOptionStrategyCtrl::Quadrant(int g) const {
  // Neighbouring quadrants share these coordinates, so integer division leaves no gap between
  // them: with c_ at 200, midY is 217.
  const int midX = w_ / 2, midY = (35 + 2 * c_) / 2;
  switch (g) {
    case 0: return {0, 35, midX, midY};
    case 1: return {midX, 35, w_, midY};
    case 2: return {0, midY, midX, 2 * c_};
    default: return {midX, midY, w_, 2 * c_};
  }
}

void QOptionStrategyCtrl::OnDraw(void* target, char) {
  D2dPainter p(target);
  float w = 0, h = 0;
  GetSize(w, h);
  p.FillRect({0, 0, w, h}, Slot(71));
  ApplySpinEditColours(daysEdit_);
  DrawTabBar(p);
  if (page_ == 1) {
    DrawInterestPage(p);
    // The days box and the combo exclude each other: page 1 shows the combo, the other pages the
    // box.
    daysEdit_->Hide();
    combo_->Show();
    return;
  }
  if (page_ == 2) {
    DrawTitleAndProbability(p);
    DrawProfitBand(p);
    DrawTable(p, false);
    DrawDaysRow(p);
  } else {
    DrawGreeksPage(p);
  }
  daysEdit_->Show();
  combo_->Hide();
}

void QOptionStrategyCtrl::DrawTabBar(D2dPainter& p) {
  p.FillRect({0, 0, float(w_), float(kTabBarHeight)}, Slot(3));
  const std::uint32_t line = Slot(75);
  const float o = English() ? 110 : 80;
  const int selected = page_ - 1;
  for (int k = 0; k < 3; ++k) {
    // Tabs start at 8, 88 and 168, or at 8, 118 and 228 in English.
    const float a = 8 + k * o;
    const D2D_POINT_2F topLeft{k == 0 ? a + 4 : a + 2, 4}, bottomLeft{k == 0 ? a : a - 2, 25};
    const D2D_POINT_2F topRight{a + o - 2, 4}, bottomRight{a + o + 2, 25};
    p.DrawLine(topLeft, topRight, line);
    // A side of an unselected tab that meets the selected tab stops short
    // of the shared boundary.
    auto side = [&](D2D_POINT_2F top, D2D_POINT_2F bottom, bool meets) {
      // Moves the end point along the same slanted line to y = 13.5. The line falls 21 pixels,
      // from 4 to 25, so this is 9.5/21 of its run.
      if (meets) bottom = {top.x + (bottom.x - top.x) * (13.5f - 4) / 21, 13.5f};
      p.DrawLine(top, bottom, line);
    };
    side(topLeft, bottomLeft, k != selected && k - 1 == selected);
    side(topRight, bottomRight, k != selected && k + 1 == selected);
    TextAround(p, Text(480 + k), 3, a + o / 2, 4, 25, Slot(11));
  }
  const float sa = 8 + selected * o;
  const float selLeft = selected == 0 ? sa : sa - 2, selRight = sa + o + 2;
  // The base line is drawn in two pieces, leaving it open under the selected tab.
  p.DrawLine({0, 24.5f}, {selLeft, 24.5f}, line);
  p.DrawLine({selRight, 24.5f}, {float(w_), 24.5f}, line);
}

void QOptionStrategyCtrl::DrawDaysRow(D2dPainter& p) {
  const PanelRect row = daysRow();
  // Must match the edit box's position in Layout: the box is 130 wide, so both texts keep 4 pixels
  // clear of it.
  const float b = static_cast<float>((w_ - 130) / 2);
  TextUpTo(p, Text(288), 3, b - 4, row.top, row.bottom, Slot(11));
  TextFrom(p, Text(259), 3, b + 134, row.top, row.bottom, Slot(11));
}

void QOptionStrategyCtrl::DrawPriceAxis(D2dPainter& p, const PanelRect& band, const PanelRect& grid) {
  // The lowest 26 pixels of the band hold the price labels.
  const float axis = float(band.bottom - 26);
  p.DrawLine({float(band.left), axis}, {float(band.right), axis}, Slot(75));
  const korvane::TCommodityEntry* underlying = UnderlyingCommodity();
  if (!underlying) return;
  const std::uint32_t colour = Slot(77);
  TextFrom(p, PriceText(rangeLow_, underlying), 23, band.left + 3.0f, axis, band.bottom, colour);
  // A denominator below 2 gives four sections, others two. For a range of 80 to 120 the inner
  // labels are 90, 100 and 110, or just 100.
  const int n = underlying->Core.Denominator < 2 ? 4 : 2;
  const int step = (band.right - band.left) / n;
  for (int i = 1; i < n; ++i) {
    const float x = float(band.left + i * step);
    TextAround(p, PriceText(rangeLow_ + (rangeHigh_ - rangeLow_) / n * i, underlying), 23, x, axis, band.bottom,
               colour);
    p.DrawDashDotLine({x, float(grid.top)}, {x, float(grid.bottom)}, Slot(75), 1);
  }
  TextUpTo(p, PriceText(rangeHigh_, underlying), 23, band.right - 3.0f, axis, band.bottom, colour);
}

void QOptionStrategyCtrl::DrawCursorPriceBox(D2dPainter& p, int bottom) {
  const std::wstring text = PriceText(cursorPrice_, UnderlyingCommodity());
  const D2D_SIZE_F size = Measure(text, 24);
  // The box is centred on the mouse with 4 pixels to spare on each side, and stands on the given
  // bottom.
  const D2D_RECT_F box{mouseX_ - size.width / 2 - 4, bottom - size.height, mouseX_ + size.width / 2 + 4,
                       float(bottom)};
  p.FillRect(box, Slot(23));
  p.DrawRect(box, Slot(86));
  p.DrawText(text, Fmt(24), box, 1 | 4, Slot(77));
}

// ---- Tables of pages 2 and 3 ----

bool QOptionStrategyCtrl::ThumbExists() const {
  const PanelRect a = tableArea();
  // Needed only when the last drawing could not fit all rows, and possible only if the area has
  // room for the bar and the header.
  return rowsShown_ < kTableRows && a.right - a.left > 9 && a.top + 26 < a.bottom;
}

bool QOptionStrategyCtrl::ThumbRect(PanelRect* out) const {
  if (!ThumbExists()) return false;
  const PanelRect a = tableArea();
  const int h = a.bottom - a.top - 26;
  // Position and height are shares of the 11 rows: with 110 pixels below the header, first row 3
  // starts the thumb 30 down, and 5 visible rows make it 50 tall.
  const int top = a.top + 26 + std::min(firstRow_, 10) * h / kTableRows;
  *out = {a.right - 9, top, a.right - 1, top + std::min(rowsShown_, kTableRows) * h / kTableRows};
  return true;
}

void QOptionStrategyCtrl::DrawTable(D2dPainter& p, bool greeks) {
  if (!contract_ || !series_) return;
  PanelRect a = tableArea();
  a.left = std::max(a.left, 0);
  // Rows are as tall as the header. OnMouseDown uses the same 23 and 26 to turn a click into a
  // row, so the two must change together.
  const int header = greeks ? 23 : 26, rowHeight = header;
  const korvane::TCommodityEntry* priceCommodity = contract_->Commodity;
  korvane::IClientLink* link = Context().clientLink;
  const int width = a.right - a.left;
  // Columns: the price column and the values.
  const int m = a.left + width / 2;      // profit table: the halves
  const int q = width / 6;               // Greeks table: sixths
  const float hb = float(a.top + header);
  if (greeks) {
    TextAround(p, Text(287), 20, a.left + q, a.top, hb, Slot(76));
    const wchar_t* names[4] = {L"Delta", L"Gamma", L"Theta", L"Vega"};
    for (int g = 0; g < 4; ++g) TextAround(p, names[g], 20, a.left + 2 * q + g * q + q / 2.0f, a.top, hb, Slot(76));
  } else {
    p.DrawText(Text(287), Fmt(20), {float(a.left), float(a.top), float(m), hb}, 1 | 8, Slot(76));
    p.DrawText(Text(281), Fmt(20), {float(m), float(a.top), float(a.right), hb}, 1 | 8, Slot(76));
  }
  const korvane::UnderlyingField last = Field(4);
  const double u = last.Valid ? last.Value : 0;
  const korvane::UnderlyingField change = Field(112);
  int drawn = 0;
  bool ranOut = false;
  for (int i = firstRow_; i < kTableRows; ++i) {
    const int top = a.top + header + (i - firstRow_) * rowHeight;
    // A row is drawn and counted if its top lies inside the area, even when its lower part does
    // not.
    if (top >= a.bottom) {
      ranOut = true;
      break;
    }
    ++drawn;
    const float t = float(top), b = float(top + rowHeight);
    // For u = 100 the rows run 110, 108 and so on, reaching 100 at i = 5 and 90 at i = 10.
    const double price = u * 1.1 - 2 * u * 0.1 / 10 * i;
    const std::wstring priceText = PriceText(price, priceCommodity);
    std::uint32_t priceColour = Slot(18);
    if (i == 5) {
      p.FillRect({float(a.left), t, float(a.right), b}, Slot(34));
      // The middle row is the current price, coloured by the sign of the change; a zero or invalid
      // change keeps the plain colour.
      if (change.Valid && change.Value > 0) priceColour = Slot(19);
      if (change.Valid && change.Value < 0) priceColour = Slot(20);
      if (greeks)
        TextAround(p, priceText, 21, a.left + q, t, b, priceColour);
      else
        TextAround(p, priceText, 21, (a.left + m - 20) / 2.0f, t, b, priceColour);
    } else {
      const std::wstring percent = Printf(L" %d%%", 10 - 2 * i);
      if (greeks) {
        const float end = float(a.left + 6 * q / 5);
        TextUpTo(p, priceText, 21, end, t, b, priceColour);
        TextFrom(p, percent, 23, end, t, b, Slot(77));
      } else {
        const float quarter = a.left + (m - a.left) / 2.0f;
        TextUpTo(p, priceText, 21, quarter, t, b, priceColour);
        TextFrom(p, percent, 23, quarter + 10, t, b, Slot(77));
      }
    }
    if (i == selectedRow_) p.DrawRect({float(a.left) + 0.5f, t + 0.5f, float(a.right - 5), b - 0.5f}, Slot(26));
    if (greeks) {
      if (LegCount() == 0) continue;
      // The key is parsed from the text shown, as the curve's keys are; the unrounded price would
      // rarely match an exact double.
      const double read = priceText.empty() ? price : std::wcstod(priceText.c_str(), nullptr);
      auto found = curve_.find(read);
      GreeksRecord g;
      if (found != curve_.end()) {
        g = found->second;
      } else {
        // A price missing from the curve is computed once and stored for later draws. Storing it
        // may also widen the limits kept for each Greek.
        g = ComputeGreeks(read);
        StoreGreeks(read, g);
      }
      const double values[4] = {g.delta, g.gamma, g.theta, g.vega};
      for (int k = 0; k < 4; ++k) {
        const float left = float(a.left + 2 * q + k * q);
        p.DrawText(GreekCellText(k, values[k]), Fmt(21), {left, t, left + q - 2, b}, 1 | 4, Slot(18));
      }
    } else {
      const double profit = TheoreticalProfit(price, true);
      char text[64] = {};
      if (link) link->FormatPrice(profit, 2, 1, text, false, false);
      text[sizeof text - 1] = 0;
      // A profit of exactly zero takes the price's colour.
      const std::uint32_t colour = profit > 0 ? Slot(19) : profit < 0 ? Slot(20) : priceColour;
      p.DrawText(korvane::common::Utf8ToWideString(text), Fmt(21), {float(m), t, float(a.right), b}, 1 | 4, colour);
    }
  }
  // Reaching the last row from a scrolled position says nothing about how many fit, since the rows
  // above were skipped, so the former count stays.
  if (ranOut)
    rowsShown_ = drawn;
  else if (firstRow_ == 0)
    rowsShown_ = kTableRows;
  PanelRect thumb;
  // Drawn last, so it lies over the rows and uses the count just updated.
  if (ThumbRect(&thumb)) p.FillRect(Rf(thumb), Slot(31));
}

// ---- Mouse ----

bool QOptionStrategyCtrl::IsProfitArea(int x, int y) const {
  return profitPlot().Holds(x, y) || probabilityChart().Holds(x, y);
}

void QOptionStrategyCtrl::OnMouseDown(unsigned short keys, int x, int y) {
  SetFocus();
  // On Windows, 1 is the left button with no other button, Shift or Ctrl held.
  if (keys != 1) return;
  const PanelRect a = tableArea();
  const int header = page_ == 3 ? 23 : 26;
  PanelRect thumb;
  // The thumb lies within the table area, so it is tested first; otherwise grabbing it would
  // select a row.
  if (ThumbRect(&thumb) && x >= thumb.left && x < thumb.right && y >= thumb.top && y < thumb.bottom) {
    dragging_ = true;
    POINT cursor{0, 0};
    ComGetCursorPos(&cursor);
    // Dragging uses only differences from this position, so it need not be in panel coordinates.
    dragY_ = cursor.y;
    Redraw();
    return;
  }
  if (PanelRect{a.left, a.top + header, a.right, a.bottom}.Holds(x, y)) {
    // From here on the wheel may scroll the table; OnMouseWheel ignores it before a first click on
    // a row.
    tableHit_ = true;
    // A click 60 pixels below the header with rows of 26 is two rows down, counted from the first
    // visible one.
    selectedRow_ = firstRow_ + (y - (a.top + header)) / header;
    Redraw();
    return;
  }
  if (PanelRect{0, 0, w_, kTabBarHeight}.Holds(x, y)) {
    const int tab = x / (English() ? 118 : 88);
    if (tab > 2) {
      Redraw();
      return;
    }
    // Set before Refresh, which reads it to decide whether to fetch at all and whether the Greeks
    // are stale.
    page_ = tab + 1;
    greeksDirty_ = page_ == 3;
    // Only page 1 needs the one-second tick, which marks its data stale.
    SetTimer(page_ == 1 ? 1000 : 0);
    Refresh();
    Redraw();
    return;
  }
  for (int b = 0; b < 4; ++b) {
    if (!PanelRect{w_ - kButtonLeft[b], 25, w_ - kButtonRight[b], 51}.Holds(x, y)) continue;
    const double step = RangeStep();
    if (b < 2) {
      // Panning waits until both ranges exist, as there is nothing to shift before.
      if (!rangeSet_ || !graphReady_) break;
      panShift_ = b == 0 ? -step : step;
      zoomStep_ = 0;
    } else {
      // A positive step zooms in, because ApplyRangeAdjust adds it to the low end and takes it
      // from the high end.
      zoomStep_ = b == 2 ? step : -step;
      panShift_ = 0;
    }
    Refresh();
    break;
  }
  Redraw();
}

void QOptionStrategyCtrl::OnMouseMove(unsigned short, int x, int y) {
  if (!series_) return;
  if (dragging_) {
    const PanelRect a = tableArea();
    const int rowsHeight = a.bottom - a.top - 26;
    POINT cursor{0, 0};
    ComGetCursorPos(&cursor);
    if (rowsHeight > 0) {
      // Widened before multiplying to avoid overflow, and truncated to whole rows: 25 pixels of
      // 110 make 2 rows.
      const int rows = static_cast<int>(static_cast<long long>(cursor.y - dragY_) * kTableRows / rowsHeight);
      const int first = firstRow_ + rows;
      // dragY_ advances only with an accepted move, so movements too small for a row add up. With
      // 6 rows visible, the first row may be 0 to 5.
      if (rows != 0 && first >= 0 && first <= kTableRows - rowsShown_) {
        firstRow_ = first;
        dragY_ = cursor.y;
      }
    }
    Redraw();
    return;
  }
  mouseX_ = static_cast<float>(x);
  mouseY_ = static_cast<float>(y);
  if (page_ == 2 && IsProfitArea(x, y)) {
    const PanelRect plot = profitPlot();
    const korvane::TCommodityEntry* option = OptionCommodity();
    const int precision = option ? option->Core.Precision : 2;
    // Maps the position linearly onto the graph: for 90 to 110 across 400 pixels, 100 pixels in
    // reads 95. The result keeps one decimal more than the option's precision.
    cursorPrice_ = RoundTo(graphLow_ + double(x - plot.left) / (plot.right - plot.left) * (graphHigh_ - graphLow_),
                           precision + 1);
    // Computed from the rounded price, so the two figures shown belong together.
    cursorProfit_ = ExpiryProfit(cursorPrice_);
  }
  if (page_ != 1 && IsProfitArea(x, y)) Redraw();
  if (page_ == 1 && PanelRect{1, h_ / 2 + 1, w_ - 1, h_ - 1}.Holds(x, y)) Redraw();
}

void QOptionStrategyCtrl::OnMouseUp(unsigned short, int, int) { dragging_ = false; }

void QOptionStrategyCtrl::OnMouseLeave() {
  mouseX_ = 0;
  Redraw();
}

void QOptionStrategyCtrl::OnMouseWheel(unsigned short, short delta) {
  int steps = delta / 120;
  // Windows reports 120 per wheel notch. Finer devices send less, and each such event counts as
  // one full step.
  if (delta != 0 && std::abs(int(delta)) < 120) steps = delta > 0 ? 1 : -1;
  if (!ThumbExists() || !tableHit_) return;
  // Turning the wheel up gives positive steps and moves towards the first row.
  const int first = firstRow_ - steps;
  // A move past either end is refused whole, not shortened to fit.
  if (first < 0 || first > kTableRows - rowsShown_) return;
  firstRow_ = first;
  Redraw();
}

void QOptionStrategyCtrl::OnTimer() {
  // Only marks the data of page 1 as stale; any reloading is left to the drawing that follows.
  interestDirty_ = true;
  Redraw();
}

}  // namespace quoteboard
