/*
 * Keeps the bars, added series and time-line points of one chart and pushes them to the SPI under
 * the page's key. Bars arrive newest first but are held oldest first, so the back of the list is
 * the bar that updates are compared with. After a change of bars FollowRange renews the time
 * range, and in day mode SetSnapshot copies the day list and current position into the snapshot,
 * so both must be set before it runs. Storing sends nothing by itself; the Push methods do that.
 */
#include "ChartPage.h"

#include <algorithm>
#include <cstring>

#include "FixedText.h"

namespace quotehub {

using korvane::text::CopyFixedText;
using korvane::CltHisQuoteData;

ChartPage::ChartPage(const char* key, korvane::QuoteHubSPI* spi, std::uint64_t serial) : spi_(spi), serial_(serial) {
  CopyFixedText(key_, sizeof key_, key);
}

// Clears the snapshot and its flags but not the bars, which stay until Replace, SetDaySeries or
// ClearBars.
void ChartPage::SetRequest(const ChartRequest& request) {
  request_ = request;
  std::lock_guard<std::mutex> lock(mutex_);
  snapshot_ = korvane::TChartSnapshot{};
  loaded_ = quoted_ = false;
  ++stores_;
}

bool ChartPage::Follows(const char* contract, char kind) const {
  if (contract == nullptr || request_.contract != contract) return false;
  // A tick range takes both 'M' and 'B' data, whatever kind the request names.
  if (request_.tickRange) return kind == 'M' || kind == 'B';
  return kind == request_.kind;
}

void ChartPage::Replace(const CltHisQuoteData* newestFirst, std::int32_t count,
                        const korvane::TChartSnapshot& snapshot) {
  // The bars must go first: Merge takes a whole batch only into an empty page and otherwise looks
  // at the newest bar alone.
  bars_.clear();
  current_ = -1;
  SetSnapshot(snapshot);
  Merge(newestFirst, count);
}

void ChartPage::Merge(const CltHisQuoteData* newestFirst, std::int32_t count) {
  ++stores_;
  if (newestFirst == nullptr || count <= 0) return;
  if (bars_.empty()) {
    // Reversing the batch turns stamps 3, 2, 1 into 1, 2, 3.
    bars_.assign(std::make_reverse_iterator(newestFirst + count), std::make_reverse_iterator(newestFirst));
  } else {
    const CltHisQuoteData& bar = newestFirst[0];
    CltHisQuoteData& last = bars_.back();
    // Daily bars are matched by Index alone, so a bar for the same day replaces the last one even
    // if its time stamp differs.
    if (request_.kind == 'D' && bar.Index == last.Index) {
      last = bar;
    } else if (bar.DateTimeStamp < last.DateTimeStamp ||
               (bar.DateTimeStamp == last.DateTimeStamp && bar.Index < last.Index)) {
      // older than what the page holds: dropped
    } else if (bar.DateTimeStamp == last.DateTimeStamp && bar.Index == last.Index) {
      // Same stamp and Index: the last bar has new figures and is overwritten. A higher Index
      // under the same stamp counts as a further bar and is appended below.
      last = bar;
    } else {
      bars_.push_back(bar);
    }
  }
  FollowRange();
}

void ChartPage::FollowRange() {
  // A fixed range comes from the request and does not move with the bars; the added series then
  // keep their own ranges too.
  if (request_.fixedRange) {
    firstTime_ = request_.start;
    lastTime_ = request_.end;
    return;
  }
  // An empty page keeps the range it had.
  if (bars_.empty()) return;
  firstTime_ = bars_.front().DateTimeStamp;
  lastTime_ = bars_.back().DateTimeStamp;
  for (auto& [id, entry] : series_) {
    entry.first = firstTime_;
    entry.last = lastTime_;
  }
}

void ChartPage::SetSnapshot(const korvane::TChartSnapshot& snapshot) {
  ++stores_;
  snapshot_ = snapshot;
  if (!request_.dayMode) return;
  // Takes at most the first five days and fills up with 0: two days leave the last three slots 0.
  for (std::size_t i = 0; i < 5; ++i)
    snapshot_.TradingDays[i] = i < dayList_.size() ? static_cast<std::int32_t>(dayList_[i]) : 0;
  // current_ is -1 when no position is set; the snapshot shows 0 then.
  snapshot_.Current = std::max(current_, 0);
}

void ChartPage::SetDaySeries(DaySeries series, std::vector<std::uint32_t> days,
                             const korvane::TChartSnapshot& snapshot) {
  bars_ = std::move(series.bars);
  current_ = series.current;
  dayList_ = std::move(days);
  FollowRange();
  // Comes last because it reads the current_ and dayList_ stored above.
  SetSnapshot(snapshot);
}

bool ChartPage::MergeNewest(const CltHisQuoteData& bar) {
  if (!request_.dayMode) {
    // Outside day mode the answer is true even if Merge drops the bar as too old.
    Merge(&bar, 1);
    return true;
  }
  if (!MergeDayBar(bars_, current_, bar)) return false;
  FollowRange();
  // Storing the page's own snapshot again brings its Current in line with current_.
  SetSnapshot(snapshot_);
  return true;
}

void ChartPage::AddSeries(std::int32_t id, SeriesEntry entry) {
  // A series takes the page's range once there are bars to follow; before that, or with a fixed
  // range, it keeps the one it came with.
  if (!bars_.empty() && !request_.fixedRange) {
    entry.first = firstTime_;
    entry.last = lastTime_;
  }
  series_[id] = std::move(entry);
}

// Gives the id of the first series on this contract, or -1 if there is none.
std::int32_t ChartPage::FindSeries(const std::string& contract) const {
  for (const auto& [id, entry] : series_)
    if (entry.contract == contract) return id;
  return -1;
}

std::vector<CltHisQuoteData> ChartPage::AlignSeries(const CltHisQuoteData* newestFirst, std::int32_t count) const {
  std::vector<CltHisQuoteData> out;
  if (newestFirst == nullptr || count <= 0) return out;
  std::map<std::uint64_t, const CltHisQuoteData*> byTime;
  // emplace keeps the first entry for a stamp, so among duplicates the one nearest the front of
  // the newest-first input wins.
  for (std::int32_t i = 0; i < count; ++i) byTime.emplace(newestFirst[i].DateTimeStamp, &newestFirst[i]);
  for (const CltHisQuoteData& bar : bars_) {
    const auto it = byTime.find(bar.DateTimeStamp);
    // Bars without a counterpart are left out, not filled in: page stamps 1, 2, 3 and series
    // stamps 3, 1 give 1, 3.
    if (it == byTime.end()) continue;
    CltHisQuoteData shown = *it->second;
    // The page's Index replaces the series' own, so that both number the same moment alike.
    shown.Index = bar.Index;
    out.push_back(shown);
  }
  return out;
}

void ChartPage::PushSeries(std::int32_t id, const std::vector<CltHisQuoteData>& bars) {
  // The id tells the receiver which series this is; the page's own bars go out under 0.
  if (spi_ != nullptr) spi_->OnKLine(key_, id, false, bars.data(), static_cast<std::int32_t>(bars.size()));
}

void ChartPage::ClearBars() {
  ++stores_;
  bars_.clear();
  current_ = -1;
  // the series keep their last range
  firstTime_ = lastTime_ = 0;
}

std::int32_t ChartPage::CopyBars(CltHisQuoteData* out, std::int32_t count) const {
  if (out == nullptr || count <= 0) return 0;
  // If the buffer is too small the newest bars are missing: ten bars and room for four give the
  // four oldest.
  const auto n = std::min<std::size_t>(bars_.size(), static_cast<std::size_t>(count));
  std::copy_n(bars_.begin(), n, out);
  return static_cast<std::int32_t>(n);
}

void ChartPage::Push(bool appended) {
  if (spi_ == nullptr) return;
  spi_->OnKLine(key_, 0, appended, bars_.data(), static_cast<std::int32_t>(bars_.size()));
  spi_->OnKLineSnapshot(key_, snapshot_);
}

void ChartPage::SetPoints(const korvane::TTimeLinePoint* oldestFirst, std::int32_t count) {
  // A negative count is taken as zero and empties the list.
  points_.assign(oldestFirst, oldestFirst + std::max(count, 0));
}

void ChartPage::MergePoint(const korvane::TTimeLinePoint& point) {
  // A single point cannot start a time line; it is dropped until SetPoints has supplied some.
  if (points_.empty()) return;
  korvane::TTimeLinePoint& last = points_.back();
  if (point.DateTimeStamp < last.DateTimeStamp ||
      (point.DateTimeStamp == last.DateTimeStamp && point.Index < last.Index))
    return;
  if (point.DateTimeStamp == last.DateTimeStamp && point.Index == last.Index) last = point;
  else points_.push_back(point);
}

void ChartPage::PushTimeLine() {
  if (spi_ != nullptr) spi_->OnTimeLine(key_, 0, points_.data(), static_cast<std::int32_t>(points_.size()));
}

korvane::TChartSnapshot ReadChartSnapshot(korvane::IVornApi* feed, const ChartRequest& request, bool* quoted) {
  *quoted = false;
  korvane::TChartSnapshot out{};
  // In day mode SetSnapshot later replaces this offset with the page's own position.
  out.Current = request.offset;
  const korvane::TContract* contract = nullptr;
  const char* text = request.contract.c_str();
  // Without a known contract the result carries nothing but the offset, and quoted stays false.
  if (request.contract.empty() || feed->GetContracts("", text, &contract, 1, false) < 1 || contract == nullptr)
    return out;
  korvane::TQuoteSnapshot snapshot;
  if (feed->GetSnapshot(text, &snapshot) >= 1) {
    *quoted = true;
    const auto& f = snapshot.Fields;
    out.Last = f[korvane::kFieldLast];
    out.PreSettle = f[korvane::kFieldPreSettle];
    out.PreClose = f[korvane::kFieldPreClose];
    out.UpdateTime = f[korvane::kFieldUpdateTime];
    out.LimitUp = f[korvane::kFieldLimitUp];
    out.LimitDown = f[korvane::kFieldLimitDown];
    out.Open = f[korvane::kFieldOpen];
    out.BidPrice = f[korvane::kFieldBidPrice];
    out.AskPrice = f[korvane::kFieldAskPrice];
    out.NetChange = f[korvane::kFieldNetChange];
    out.ChangeRate = f[korvane::kFieldChangeRate];
  }
  CltHisQuoteData newest{};
  // The newest bar is read even when there was no quote, and NewestBar stays empty unless exactly
  // one bar comes back.
  if (feed->GetHisQuote(text, request.kind, request.slice, 1, 0, &newest, 1, request.flag ? 1 : 0) == 1)
    out.NewestBar = newest;
  return out;
}

}  // namespace quotehub
