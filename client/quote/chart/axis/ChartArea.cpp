/*
 * Scales and paints a chart pane: its candle series, indicators, price marker and status text.
 * UpdateScales gathers the value ranges into mainAxis and secondAxis, builds the labels and then
 * hands copies of the axes to the series and indicators, so it has to run before drawing whenever
 * data or layout change. Series are plain pointers that the pane does not own, while indicators
 * belong to it. lock_ guards the indicator map and is not recursive, so a method that takes it
 * must not be called while it is held.
 */
#include "ChartArea.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "BarAxis.h"
#include "BoardContext.h"
#include "ChartFacade.h"
#include "ChartSkin.h"
#include "D2dPainter.h"
#include "GridUtils.h"
#include "KLineControl.h"
#include "PriceSeries.h"
#include "QuoteSettings.h"

namespace quoteboard {

ChartArea::~ChartArea() {
  // Released when this body ends, before the members, lock_ among them, are destroyed.
  std::lock_guard<std::mutex> guard(lock_);
  indicators_.clear();
  tradePoints_.clear();  // Layouts, trade points and quant
  reviewPoints_.reset();
}

// Removes every entry with this id and keeps the order of the rest, so the last one is still the
// newest for DrawStatusText.
void ChartArea::RemoveStatusText(int id) {
  statusTexts.erase(std::remove(statusTexts.begin(), statusTexts.end(), id), statusTexts.end());
}

// Id 0 marks the main series, which is reachable both through mainSeries and slot 0. A second
// series with the same id replaces the first in the map.
void ChartArea::AddSeries(CCandleSeries* series) {
  if (!series) return;
  if (series->id == 0) {
    mainSeries = series;
    seriesMap[0] = series;
    series->valueAxis.CopyFrom(mainAxis, true);
  } else {
    seriesMap[series->id] = series;
    series->valueAxis.CopyFrom(mainAxis, false);
  }
}

// Forgets the pointers without deleting the series; it must run before their owner destroys them.
void ChartArea::ReleaseSeries() {
  seriesMap.clear();
  mainSeries = nullptr;
}

// Takes ownership, and an indicator already under this key is destroyed. The axes are set before
// it enters the map, so drawing never meets it without them.
void ChartArea::AddIndicator(int key, std::unique_ptr<IPaneIndicator> indicator) {
  if (!indicator) return;
  std::lock_guard<std::mutex> guard(lock_);
  indicator->SetAxes(mainAxis, secondAxis);
  indicators_[key] = std::move(indicator);
}

void ChartArea::RemoveIndicator(int key) {
  std::lock_guard<std::mutex> guard(lock_);
  indicators_.erase(key);
  tradePoints_.erase(key);  // Layouts, trade points and quant
}

// Takes lock_ itself, which is why ComputeRange calls IndicatorsSkipped before taking its own
// guard.
bool ChartArea::HasIndicators() {
  std::lock_guard<std::mutex> guard(lock_);
  return !indicators_.empty();
}

char ChartArea::ChartKind() const { return owner_ ? owner_->chartKind() : 'K'; }

char ChartArea::PeriodKind() const { return owner_ ? owner_->AxisPeriodKind() : 'M'; }

double ChartArea::ValueToY(double value, bool linearOnly) const {
  return static_cast<double>(mainAxis.ValueToY(value, true, linearOnly));
}

double ChartArea::YToValue(int y, bool linearOnly) const { return mainAxis.YToValue(y, linearOnly); }

std::wstring ChartArea::FormatPrice(double price) const {
  return axis_ ? axis_->PriceText(price) : FormatPriceText(price, 2, 1);
}

// ---- Scales --------------------------------------------------------------------------

bool ChartArea::IndicatorsSkipped(bool isMain, bool isTimeSharing) {
  if (isMain && isTimeSharing) return true;
  // Any setting but 0 leaves the indicators out of the main pane's range, so the series alone
  // decide it.
  if (isMain && QuoteSettings().Base.cKLineYAxisRange != 0) return true;
  return !HasIndicators();
}

// The order matters: multiplier and bands are set before ComputeRange, the labels need the
// finished range, and the copies go out after that.
void ChartArea::UpdateScales(bool isMain, bool isTimeSharing, int dragShift, int overlayType) {
  if (!visible) return;
  for (AxisLabel& label : mainAxis.labels) label = AxisLabel{};
  secondAxis = ValueAxis{};
  // Stays 0 unless ComputeRange meets an indicator that uses the second scale.
  secondAxis.multiplier = 0;
  mainAxis.SetEmpty();
  secondAxis.SetEmpty();
  // Scaled units: 10^(decimals + 2) for decimal prices, denominator x 100 for fractions.
  const bool spread = axis_ && axis_->isSpread;
  const int decimals = axis_ ? (spread ? axis_->spreadPrecision : axis_->precision) : 0;
  const int denominator = axis_ ? axis_->denominator : 1;
  // Two decimals give 10^4 = 10000, a denominator of 32 gives 3200.
  mainAxis.multiplier =
      denominator < 2 ? static_cast<std::int64_t>(std::pow(10.0, decimals + 2)) : std::int64_t(denominator) * 100;
  const auto setBand = [](ValueAxis& axis, const D2D_RECT_F& r) {
    axis.band[0] = r.left;
    axis.band[1] = r.top;
    axis.band[2] = r.right;
    axis.band[3] = r.bottom;
  };
  setBand(mainAxis, rcLeftAxis);
  setBand(secondAxis, rcRightAxis);
  ComputeRange(isMain, isTimeSharing, dragShift, overlayType);
  if (isMain) {
    if (isTimeSharing && owner_)
      BuildTimeSharingLabels();
    else
      BuildPriceLabels();
  } else {
    // Copied out under the lock, which is released before the labels are built. The pane's first
    // indicator sets the style; -1 means there is none and no labels are made.
    int kind = -1, dec = 0;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!indicators_.empty()) {
        kind = indicators_.begin()->second->AxisKind();
        dec = indicators_.begin()->second->Decimals();
      }
    }
    if (kind >= 0) BuildIndicatorLabels(kind, dec, isTimeSharing);
  }
  PropagateAxes(isMain, isTimeSharing, dragShift, overlayType);
  UpdateCrossValues(isMain, isTimeSharing);
}

void ChartArea::ComputeRange(bool isMain, bool isTimeSharing, int dragShift, int overlayType) {
  if (mainSeries) {
    // The series needs the current multiplier and band on its own axis before it is asked for its
    // range.
    mainSeries->valueAxis.CopyFrom(mainAxis, false);
    double low = 0, high = 0;
    if (mainSeries->GetValueRange(low, high)) {
      // A time-sharing series settles its base on its own copy of the axis.
      if (isTimeSharing) mainAxis.base = mainSeries->valueAxis.base;
      mainAxis.Include(low, high, dragShift, false);
      // Set again so that the series' base is the one that stands after Include.
      if (isTimeSharing) mainAxis.base = mainSeries->valueAxis.base;
    }
  }
  // Overlays widen the main range only when they share its scale; with other overlay types
  // PropagateAxes gives them a range of their own.
  if (overlayType == 1 && ChartKind() != 'T') {
    for (auto& [id, series] : seriesMap) {
      if (!series || !series->isOverlay) continue;
      double low = 0, high = 0;
      if (series->GetValueRange(low, high)) mainAxis.Include(low, high, dragShift, true);
    }
  }
  if (IndicatorsSkipped(isMain, isTimeSharing)) return;
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& [key, indicator] : indicators_) {
    double low = 0, high = 0;
    if (!indicator->ValueRange(mainAxis.multiplier, low, high)) continue;
    const int kind = indicator->AxisKind();
    // These kinds are drawn from zero: a range of 500 to 900 becomes 0 to 900.
    if (kind == 0 || kind == 3) low = std::min(low, 0.0);
    // Volume that is zero throughout still stands on the pane's floor: the
    // range reaches one lot above it (a range of no height maps every value
    // to the middle).
    if (kind == 0 && high <= low) high = low + 1;
    // The drag moves the main pane's scale and leaves the indicator panes where they are.
    mainAxis.Include(low, high, isMain ? dragShift : 0, false);
    if (kind == 0 || indicator->UsesSecondScale()) {
      double l2 = 0, h2 = 0;
      secondAxis.multiplier = mainAxis.multiplier;
      if (indicator->SecondRange(mainAxis.multiplier, l2, h2)) secondAxis.Include(l2, h2, 0, false);
    }
  }
}

void ChartArea::PropagateAxes(bool isMain, bool isTimeSharing, int dragShift, int overlayType) {
  const bool tick = ChartKind() == 'T';
  if (mainSeries) {
    // CopyFrom may overwrite the base the time-sharing series settled for itself, so it is saved
    // and put back.
    const double base = mainSeries->valueAxis.base;
    mainSeries->valueAxis.CopyFrom(mainAxis, true);
    if (isTimeSharing) mainSeries->valueAxis.base = base;
  }
  for (auto& [id, series] : seriesMap) {
    if (!series || series == mainSeries || tick) continue;
    double low = 0, high = 0;
    if (!series->GetValueRange(low, high)) continue;
    // Type 1 puts the overlay on the main scale. Otherwise it gets a copy widened by its own
    // range, so that prices far from the main series' keep a readable height.
    if (overlayType == 1) {
      series->valueAxis.CopyFrom(mainAxis, true);
    } else {
      series->onSecondAxis = true;
      series->valueAxis.CopyFrom(mainAxis, false);
      series->valueAxis.Include(low, high, dragShift, false);
    }
  }
  if (isMain && isTimeSharing) return;
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& [key, indicator] : indicators_) indicator->SetAxes(mainAxis, secondAxis);
}

// ---- Painting ------------------------------------------------------------------------------

void ChartArea::DrawSeries(D2dPainter& painter, bool isMain, bool isTimeSharing, bool showMainIndicators) {
  if (!visible) return;
  // Keeps the drawing out of the title strip. The PopClip below has the same condition, and the
  // two must stay paired.
  if (!isTimeSharing) painter.PushClip(D2D_RECT_F{rcPane.left, rcStrip.bottom - 1, rcPane.right, rcPane.bottom});
  if (mainSeries) mainSeries->Draw(painter);
  for (auto& [id, series] : seriesMap)
    if (series && series != mainSeries) series->Draw(painter);
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Passed to Draw instead of skipping the call, so a hidden indicator is still called and
    // decides itself what to do.
    const bool shown = !isMain || (!isTimeSharing && showMainIndicators);
    const bool multi = owner_ && owner_->facade() && owner_->facade()->IsMultiChart();
    for (auto& [key, indicator] : indicators_) {
      indicator->Draw(painter, isTimeSharing, shown);
      // A multi-chart shows just the first indicator; DrawIndicatorTitles stops at the same one,
      // so titles and curves agree.
      if (multi) break;
    }
  }
  DrawTradePoints(painter);  // Layouts, trade points and quant
  if (!isTimeSharing) painter.PopClip();
  // Drawn after PopClip, so the marker and span text may reach beyond the pane's clip.
  if (isMain && showPriceMarker && !(owner_ && owner_->ReviewRunning())) {
    if (QuoteSettings().Base.cLastPriceLineType != 4) DrawPriceMarker(painter, isTimeSharing);
    DrawSpanText(painter, isTimeSharing);
  }
}

void ChartArea::DrawIndicatorTitles(D2dPainter& painter) {
  if (!visible) return;
  std::lock_guard<std::mutex> guard(lock_);
  const bool multi = owner_ && owner_->facade() && owner_->facade()->IsMultiChart();
  float x = rcStrip.left;
  for (auto& [key, indicator] : indicators_) {
    // Each title returns the x where the next one begins.
    x = indicator->DrawTitle(painter, rcStrip, x);
    if (multi) break;
  }
}

// Shows at most one text: the newest status text in the main pane, else the scale direction when
// the owner is reversed. For kind 'D' the main pane's status text is the sole source, and two of
// the numbers are kept silent.
void ChartArea::DrawStatusText(D2dPainter& painter, bool isMain) {
  if (!visible) return;
  int text = 0;
  if (ChartKind() == 'D') {
    if (!isMain || statusTexts.empty()) return;
    const int last = statusTexts.back();
    if (last == 353 || last == 419) return;
    text = last;
  } else if (isMain && !statusTexts.empty()) {
    text = statusTexts.back();
  } else if (owner_ && owner_->reverse()) {
    text = mainAxis.inverted ? 353 : 356;
  }
  if (text == 0) return;
  const D2D_RECT_F r{rcStrip.right - 150, rcStrip.top, rcStrip.right - 5, rcStrip.bottom};
  ChartText(painter, Text(text), ChartFont::kNote, r, 2 | 4, ChartRole::kLabelText);
}

}  // namespace quoteboard
