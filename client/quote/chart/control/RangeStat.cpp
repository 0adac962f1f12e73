// A dragged range of bars used as a zoom box (the chart zooms and scrolls
// so that the bars fill the plot) or for range statistics (figures over
// the bars, shown in FuncPanels' interval statistics dialog). UI thread.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "BoardContext.h"
#include "ChartFacade.h"
#include "ChartSkin.h"
#include "ContractText.h"
#include "GridUtils.h"
#include "KLineControl.h"
#include "Utf16Field.h"

namespace quoteboard {

// The result is not limited to the visible bars; ComputeRangeStat clamps it for the statistics.
int KLineControl::BarAtX(int x) const {
  return axis_.firstBar + axis_.PixelsToBars(x - static_cast<int>(layout_.rcPlot.left));
}

// Ends a drag as a zoom or as statistics. The zoom box is tested first, so it wins when both flags
// are set; with neither set only the start position is reset.
void KLineControl::FinishRangeSelection() {
  ChartArea* main = Area(0);
  if (range_.bZoomBox) {
    const int c = BarAtX(range_.nRangeBeginX), e = BarAtX(range_.nRangeEndX);
    range_.bZoomBox = false;
    // A box that begins and ends on one bar zooms nothing.
    if (c != e && pChart_ && main) {
      const int available =
          std::max(0, static_cast<int>(main->rcDraw.right - main->rcDraw.left) - axis_.RightGap());
      // Both end bars count, and the drag may run either way: bars 100 and 149 give 50, so 800
      // available pixels leave 16 for each.
      const int n = std::abs(c - e) + 1;
      const int p = available / n;
      // Tries the levels from the highest down and takes the first whose bar width fits. If even
      // level 1 is too wide, the zoom stays as it is.
      for (int level = kZoomLevels - 1; level >= 1; --level) {
        if (BarWidthAt(level).width > p) continue;
        axis_.zoomLevel = level;
        break;
      }
      const int w = std::max(1, BarWidthAt(axis_.zoomLevel).width);
      // Moves the view so that the box's older edge becomes the first bar that fits. With offset
      // 0, last bar 199, older edge 100 and 800 / 16 = 50 bars, this is 0 + 99 - 50 + 1 = 50, and
      // bars 100 to 149 are shown.
      const int offset = pChart_->GetScrollOffset() + (axis_.lastBar - std::min(c, e)) - available / w + 1;
      // A negative result would lie beyond the newest bar, so it becomes 0.
      pChart_->SetScrollOffset(std::max(0, offset));
      if (pChart_->ReloadData()) {
        RedrawLater();
        SetFocus();
      }
    }
    if (pChart_) pChart_->ChartChanged(false);
    RedrawLater();
  } else if (range_.bRangeStat) {
    korvane::IFuncFactory* panels = Context().funcPanels;
    // No dialog opens for a range of a single bar, because ComputeRangeStat then returns false.
    if (ComputeRangeStat(BarAtX(range_.nRangeBeginX), BarAtX(range_.nRangeEndX)) && panels) {
      if (korvane::IIntervalStatistics* dialog = panels->CreateIntervalStatistics(GetOwnerForm())) {
        wchar_t name[101] = {};
        // Falls back to the contract code when no name is found or the name is empty.
        if (!GetContractNameW(range_.rangeStat.contract, name) || !name[0])
          Utf8ToWideBuf(range_.rangeStat.contract, name, 101);
        const std::wstring title = (std::wstring(name) + L" " + Text(309)).substr(0, 120);
        // Filled before the dialog is shown, since ShowModal is given a pointer to this record.
        FillIntervalRecord(range_.intervalRecord);
        dialog->SetTitle(title.c_str());
        dialog->SetCallback(this, &KLineControl::OnRangeStatChanged);
        dialog->ShowModal(&range_.intervalRecord);
      }
    }
    range_.bRangeStat = false;
    range_.bRangeShown = false;
    RedrawLater();
  }
  range_.nRangeBeginX = 0;
}

// Takes two bar indexes in either order, fills rangeStat from scratch and moves the selection
// edges onto the bars counted. Returns true only when the edges end up apart.
bool KLineControl::ComputeRangeStat(int a, int b) {
  if (!pChart_) return false;
  RangeStatBlock& s = range_.rangeStat;
  s = RangeStatBlock{};
  const std::string code = ChartContractId();
  std::memcpy(s.contract, code.data(), std::min<std::size_t>(code.size(), 100));
  s.periodKind = AxisPeriodKind();
  s.decimals = axis_.precision;
  s.denominator = axis_.denominator;
  // Sorts the ends and keeps them within the visible bars: 180 and 90 with 100 to 199 on screen
  // give 100 to 180, a count of 81.
  s.lo = std::max(std::min(a, b), axis_.firstBar);
  s.hi = std::min(std::max(a, b), axis_.lastBar);
  s.count = s.hi - s.lo + 1;
  s.firstBar = axis_.firstBar;
  s.lastBar = axis_.lastBar;
  const korvane::CltHisQuoteData& first = axis_.BarAt(s.lo);
  const korvane::CltHisQuoteData& last = axis_.BarAt(s.hi);
  s.firstTime = first.DateTimeStamp;
  s.open = first.Open;
  s.lastTime = last.DateTimeStamp;
  s.close = last.Close;
  // Start values outside the expected prices, so that the first bar replaces both.
  s.high = -10000000;
  s.low = 10000000;
  double sum = 0;
  for (int i = s.lo; i <= s.hi; ++i) {
    const korvane::CltHisQuoteData& bar = axis_.BarAt(i);
    // Only the low 32 bits of the quantity enter the volume and the average.
    const std::uint32_t v = static_cast<std::uint32_t>(bar.Qty & 0xFFFFFFFFu);
    s.volume += v;
    // Each close is weighted by its bar's volume: closes 10 and 20 with volumes 3 and 1 sum to 50,
    // an average of 12.5.
    sum += static_cast<double>(v) * bar.Close;
    // For period kind 'T' only the close is used for high and low, and each bar counts as flat.
    if (s.periodKind == 'T') {
      s.high = std::max(s.high, bar.Close);
      s.low = std::min(s.low, bar.Close);
      ++s.flat;
      continue;
    }
    s.high = std::max(s.high, bar.High);
    s.low = std::min(s.low, bar.Low);
    if (bar.Close > bar.Open)
      ++s.rising;
    else if (bar.Close < bar.Open)
      ++s.falling;
    else
      ++s.flat;
  }
  // Both values are made signed before subtracting, so a shrinking position gives a negative
  // change instead of wrapping.
  s.openInterestChange = static_cast<std::int64_t>(last.PositionQty) - static_cast<std::int64_t>(first.PositionQty);
  // A range without volume, or opening at 0, has no average or ratios: 0,
  // never a division by zero.
  s.average = s.volume != 0 ? sum / static_cast<double>(s.volume) : 0;
  s.change = s.close - s.open;
  s.amplitude = s.high - s.low;
  s.changeRatio = s.open != 0 ? s.change / s.open : 0;
  s.amplitudeRatio = s.open != 0 ? s.amplitude / s.open : 0;
  const ChartArea* main = Area(0);
  const float left = main ? main->rcDraw.left : layout_.rcPlot.left;
  // Half a bar's width puts the edges at the bars' centres.
  const double half = axis_.BarWidth() / 2;
  range_.nRangeEndX = static_cast<int>(left + axis_.BarsToPixels(s.hi - axis_.firstBar) + half);
  range_.nRangeBeginX = static_cast<int>(left + axis_.BarsToPixels(s.lo - axis_.firstBar) + half);
  // One bar has the same pixel for both edges: its figures are computed, but the range is not
  // shown.
  if (range_.nRangeBeginX < range_.nRangeEndX) {
    range_.bRangeShown = true;
    RedrawLater();
    return true;
  }
  return false;
}

// Turns rangeStat into the dialog's record. Prices become text in the contract's own format, while
// ratios, volumes and counts stay numbers. ComputeRangeStat must have run before.
void KLineControl::FillIntervalRecord(korvane::IntervalStatRecord& out) const {
  const RangeStatBlock& s = range_.rangeStat;
  std::memset(&out, 0, sizeof out);
  // The record is packed: its text fields are written by offset.
  const auto price = [&](double v, std::size_t offset) {
    ToUtf16Field(FormatPriceText(v, static_cast<std::uint8_t>(s.decimals), static_cast<std::uint16_t>(s.denominator)),
                 reinterpret_cast<char*>(&out) + offset, 101);
  };
  out.FirstTime = s.firstTime;
  out.LastTime = s.lastTime;
  price(s.open, offsetof(korvane::IntervalStatRecord, Open));
  price(s.high, offsetof(korvane::IntervalStatRecord, High));
  price(s.low, offsetof(korvane::IntervalStatRecord, Low));
  price(s.close, offsetof(korvane::IntervalStatRecord, Close));
  out.Volume = s.volume;
  out.OpenInterestChange = s.openInterestChange;
  price(s.average, offsetof(korvane::IntervalStatRecord, Average));
  out.ChangeRatio = s.changeRatio;
  out.AmplitudeRatio = s.amplitudeRatio;
  price(s.change, offsetof(korvane::IntervalStatRecord, Change));
  price(s.amplitude, offsetof(korvane::IntervalStatRecord, Amplitude));
  out.First = s.lo;
  out.Last = s.hi;
  out.Count = s.count;
  out.FirstBar = s.firstBar;
  out.LastBar = s.lastBar;
  out.Rising = s.rising;
  out.Falling = s.falling;
  out.Flat = s.flat;
}

// The dialog's callback, with the chart given to SetCallback as owner. It receives bar indexes,
// not pixels. The result of the computation is not used, so a single bar also refreshes the
// figures.
void KLineControl::OnRangeStatChanged(void* owner, korvane::IIntervalStatistics* dialog, int first, int last) {
  auto* chart = static_cast<KLineControl*>(owner);
  if (!chart || !dialog) return;
  chart->ComputeRangeStat(first, last);
  if (korvane::IntervalStatRecord* record = dialog->GetRecord()) {
    // Built apart and copied in one go, which replaces the dialog's whole record.
    korvane::IntervalStatRecord fresh{};
    chart->FillIntervalRecord(fresh);
    std::memcpy(record, &fresh, sizeof fresh);
  }
}

}  // namespace quoteboard
