// The strategy's own bars, plotted lines, trade marks and plot definitions,
// kept for QuoteBoard's quant chart and QuantDesk.
#include <cmath>
#include <cstring>

#include "Lifecycle.h"
#include "engine/QuantEngine.h"

namespace korvane::quantlink {
namespace {

// Read as a double these bits are a quiet NaN, which compares unequal to every number, itself
// included. A filler can thus be told from a real value of zero.
constexpr std::uint64_t kNanBits = 0xFFF8000000000000ull;

// A filler holds its bar index in bytes 0 to 3 and the NaN in bytes 4 to 11; the rest stays zero.
// IndexOf reads the index back from the same place.
SeriesItem FillerPoint(std::uint32_t index) {
  SeriesItem p;
  std::memset(&p, 0, sizeof p);
  std::memcpy(&p, &index, sizeof index);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&p) + 4, &kNanBits, sizeof kNanBits);
  return p;
}

std::uint32_t IndexOf(const SeriesItem& p) {
  std::uint32_t i;
  std::memcpy(&i, &p, sizeof i);
  return i;
}

}  // namespace

void CStrategyUnit::OnStrategyBars(const FrameHead& head, const std::uint8_t* body, std::uint32_t size, bool one) {
  if (size < sizeof(StrategyBarsHead)) return;
  StrategyBarsHead bh;
  std::memcpy(&bh, body, sizeof bh);
  {
    std::lock_guard<std::mutex> lock(chartLock_);
    if (one) {
      if (size >= sizeof bh + sizeof(CltHisQuoteData)) {
        CltHisQuoteData bar;
        std::memcpy(&bar, body + sizeof bh, sizeof bar);
        if (bars_.empty()) {
          bars_.push_back(bar);
        } else {
          CltHisQuoteData& newest = bars_.back();
          // A single bar updates the newest one when the time stamps match or, for 'D' bars, when
          // the index matches, as a day's stamp may differ between updates. A later bar is
          // appended and an earlier one dropped.
          if (newest.DateTimeStamp == bar.DateTimeStamp ||
              (newest.Index == bar.Index && config_.ContValue[0].KLineType == 'D'))
            newest = bar;
          else if (newest.DateTimeStamp <= bar.DateTimeStamp)
            bars_.push_back(bar);
        }
      }
    } else {
      // BarCount is only a claim, so the smaller of it and what the body can hold is used: a count
      // of 5 with room for 3 gives 3. The size check at the top keeps the subtraction from
      // wrapping.
      std::uint64_t fit = (size - sizeof bh) / sizeof(CltHisQuoteData);
      std::uint64_t n = bh.BarCount < fit ? bh.BarCount : fit;
      for (std::uint64_t i = 0; i < n; ++i) {
        CltHisQuoteData bar;
        std::memcpy(&bar, body + sizeof bh + i * sizeof bar, sizeof bar);
        bars_.push_back(bar);
      }
    }
    PadPlotsLocked();
  }
  // Only the last frame of a chain raises the event. chartLock_ is released by then, so a listener
  // may call GetBars from within the event without deadlock.
  if (head.Chain == 0) {
    StrategyInfo info = GetInfo();
    engine_.Raise(one ? kQuantOneBar : kQuantBars, &info.Status, nullptr);
  }
}

// The caller holds chartLock_, and stateLock_ is taken inside it. Code that holds stateLock_ must
// therefore not ask for chartLock_.
void CStrategyUnit::PadPlotsLocked() {
  if (bars_.empty()) return;
  std::uint32_t last;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    info_.LastBarIndex = bars_.back().Index;
    last = info_.LastBarIndex;
  }
  for (auto& [name, points] : plots_) {
    std::uint32_t from = points.empty() ? 1 : IndexOf(points.back()) + 1;
    // Each line is extended to the newest bar: one ending at index 7 gets fillers 8, 9 and 10 when
    // the last bar is 10. The test for 0 ends the loop if the index wraps.
    for (std::uint32_t i = from; i <= last && i != 0; ++i) points.push_back(FillerPoint(i));
  }
}

void CStrategyUnit::OnPlotDefinition(const std::uint8_t* body, std::uint32_t size, bool signal) {
  if (size < sizeof(QuantPlotRecord)) return;
  QuantPlotRecord record;
  std::memcpy(&record, body, sizeof record);
  {
    std::lock_guard<std::mutex> lock(defLock_);
    (signal ? signalDefs_ : plotDefs_).push_back(record);
  }
  StrategyInfo info = GetInfo();
  // The event carries a pointer into the received frame, so a listener has to copy what it wants
  // to keep.
  engine_.Raise(signal ? kQuantSignalDef : kQuantPlotDef, &info.Status, body);
}

void CStrategyUnit::OnPlotPoint(const std::uint8_t* body, std::uint32_t size) {
  if (size < sizeof(PlotPointNoticeBody)) return;
  PlotPointNoticeBody b;
  std::memcpy(&b, body, sizeof b);
  b.Name[sizeof b.Name - 1] = 0;
  SeriesItem point;
  std::memcpy(&point, &b.Point, sizeof point);
  const std::uint32_t k = IndexOf(point);
  std::lock_guard<std::mutex> lock(chartLock_);
  // This creates the line even when the index is refused below, so PadPlotsLocked will fill it
  // from index 1.
  auto& points = plots_[b.Name];
  // Refuses 0 and values with the top bit set. Without this, k - 1 could wrap, or a negative index
  // could ask for billions of fillers.
  if (static_cast<std::int32_t>(k) <= 0) return;
  // The point with index k lives in slot k - 1. With three points stored, k = 2 replaces slot 1,
  // while k = 6 first adds fillers 4 and 5.
  if (k - 1 < points.size()) {
    points[k - 1] = point;
    return;
  }
  for (std::uint32_t i = static_cast<std::uint32_t>(points.size()) + 1; i < k; ++i) points.push_back(FillerPoint(i));
  points.push_back(point);
}

void CStrategyUnit::OnTradeMarks(const FrameHead& head, const std::uint8_t* body, std::uint32_t size) {
  constexpr std::size_t kFirst = offsetof(TradeMarkBody, Mark);
  std::lock_guard<std::mutex> lock(chartLock_);
  for (std::uint32_t i = 0; i < head.FieldCount; ++i) {
    const std::size_t at = kFirst + std::size_t(i) * sizeof(QuaSignalItem);
    if (at + sizeof(QuaSignalItem) > size) break;
    QuaSignalItem mark;
    std::memcpy(&mark, body + at, sizeof mark);
    marks_.push_back(mark);
  }
}

void CStrategyUnit::OnBarsDone() {
  StrategyInfo info = GetInfo();
  engine_.Raise(kQuantBarsDone, &info.Status, nullptr);
  bool pending;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // The flag is taken and cleared under one lock together with a fresh copy of the state, so
    // positions or a state notice that came earlier are announced once.
    pending = infoPending_;
    infoPending_ = false;
    info = info_;
  }
  if (pending) {
    engine_.Raise(kQuantInfo, &info.Status, &info);
    engine_.Raise(kQuantPositions, &info.Status, nullptr);
  }
}

void CStrategyUnit::ClearChartData() {
  {
    std::lock_guard<std::mutex> lock(chartLock_);
    bars_.clear();
    plots_.clear();
    marks_.clear();
  }
  std::lock_guard<std::mutex> lock(defLock_);
  plotDefs_.clear();
  signalDefs_.clear();
}

std::uint32_t CStrategyUnit::GetBarCount() {
  std::lock_guard<std::mutex> lock(chartLock_);
  return static_cast<std::uint32_t>(bars_.size());
}

std::uint32_t CStrategyUnit::GetBars(std::uint32_t skip, CltHisQuoteData* out, std::uint32_t max) {
  if (out == nullptr) return 0;
  std::lock_guard<std::mutex> lock(chartLock_);
  std::uint32_t n = 0;
  // Bars come newest first: of five bars, skip 1 and max 2 give slots 3 and 2.
  for (std::size_t i = skip; i < bars_.size() && n < max; ++i) out[n++] = bars_[bars_.size() - 1 - i];
  return n;
}

std::uint32_t CStrategyUnit::GetPlotPoints(const char* name, std::uint32_t skip, SeriesItem* out, std::int32_t max) {
  if (out == nullptr || name == nullptr || max <= 0) return 0;
  std::lock_guard<std::mutex> lock(chartLock_);
  auto found = plots_.find(name);
  if (found == plots_.end()) return 0;
  const auto& points = found->second;
  std::uint32_t n = 0;
  for (std::size_t i = skip; i < points.size() && n < std::uint32_t(max); ++i)
    out[n++] = points[points.size() - 1 - i];
  return n;
}

std::uint32_t CStrategyUnit::GetTradeMarks(std::uint32_t barIndex, QuaSignalItem* out, std::int32_t max) {
  if (out == nullptr || max <= 0) return 0;
  std::lock_guard<std::mutex> lock(chartLock_);
  std::uint32_t n = 0;
  std::int64_t before = barIndex;
  // Walks back from the newest mark, skipping those after barIndex, then stops where the index
  // rises again, which is where an earlier run of marks ends. Marks 3, 5, 9, 2, 4, 7 with barIndex
  // 5 give 4 and 2.
  for (std::size_t i = marks_.size(); i-- > 0 && n < std::uint32_t(max);) {
    const QuaSignalItem& mark = marks_[i];
    if (n == 0 && mark.BarIndex > static_cast<std::int64_t>(barIndex)) continue;
    if (mark.BarIndex > before) break;
    out[n++] = mark;
    before = mark.BarIndex;
  }
  return n;
}

std::uint32_t CStrategyUnit::GetPlotDefs(std::uint32_t skip, QuantPlotRecord* out, std::uint32_t max) {
  if (out == nullptr) return 0;
  std::lock_guard<std::mutex> lock(defLock_);
  std::uint32_t n = 0;
  // Definitions are returned in order of arrival, unlike bars and points, which come newest first.
  for (std::size_t i = skip; i < plotDefs_.size() && n < max; ++i) out[n++] = plotDefs_[i];
  return n;
}

std::uint32_t CStrategyUnit::GetSignalDefs(std::uint32_t skip, QuantPlotRecord* out, std::uint32_t max) {
  if (out == nullptr) return 0;
  std::lock_guard<std::mutex> lock(defLock_);
  std::uint32_t n = 0;
  for (std::size_t i = skip; i < signalDefs_.size() && n < max; ++i) out[n++] = signalDefs_[i];
  return n;
}

}  // namespace korvane::quantlink
