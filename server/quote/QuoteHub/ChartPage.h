// A chart page: the server's model of one client chart, the history bars of
// one contract and period kept up to date as MarketFeed reports them, with
// the chart snapshot pushed beside them. The hub reads MarketFeed with no
// lock of its own held and hands the page what it read; the page keeps and
// merges under its own lock and pushes through the callback it was made
// with.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/QuoteHubApi.h>
#include <korvane/VornApi.h>

#include "DaySeries.h"

namespace quotehub {

inline constexpr int kChartReadBars = 7200;
inline constexpr std::int32_t kDefaultChartBars = 2000;
inline constexpr std::int32_t kMaxCountedBars = 50000;  // MarketFeed's CountHisQuoteEx counts no further

// What a page asks MarketFeed for.
struct ChartRequest {
  std::string contract;
  char kind = 0;  // MarketFeed's period letter, 'B' for tick ranges
  std::int32_t slice = 0;
  std::int32_t offset = 0;  // bars passed over at the newest end
  std::int32_t count = kDefaultChartBars;
  std::int32_t value1 = 0, value2 = 0;
  // The fewest bars a page scrolled back (offset 1 or more) shows: when fewer
  // came, the offset moves towards the newest bar by the difference (value2
  // of the subscription; 0 none).
  std::int32_t limit = 0;
  bool flag = false;
  bool tickRange = false;
  // Loaded from a start point: the page's range stays where the client put
  // it (the bars do not move it), and the page opens Limit bars before the
  // range's end.
  bool fixedRange = false;
  // A tick range reads its window (start..end) rather than a bar count.
  bool rangeMode = false;
  std::uint64_t start = 0, end = 0;  // date-times of a tick range or start point
  // Day mode: the page shows `days` trading days minute by minute (the
  // minute series assembled by days, kind 'B').
  bool dayMode = false;
  std::int32_t days = 1;
};

// A derived series the client added to a chart page: another contract's
// bars over the page's range, each shown at the page bar of its time.
struct SeriesEntry {
  std::string contract;
  std::uint64_t first = 0, last = 0;  // date-times, kept equal to the page's range
};

class ChartPage {
 public:
  ChartPage(const char* key, korvane::QuoteHubSPI* spi, std::uint64_t serial);
  ChartPage(const ChartPage&) = delete;
  ChartPage& operator=(const ChartPage&) = delete;

  const char* Key() const { return key_; }
  std::uint64_t Serial() const { return serial_; }
  std::mutex& Lock() { return mutex_; }

  // Under the hub's chart lock.
  bool replay = false;  // fed by the review replay, not by MarketFeed
  void SetRequest(const ChartRequest& request);  // clears the snapshot
  const ChartRequest& Request() const { return request_; }
  ChartRequest& MutableRequest() { return request_; }
  // Whether a bar (or tick) arrival of this kind concerns the page.
  bool Follows(const char* contract, char kind) const;
  korvane::QuoteHubSPI* Spi() const { return spi_; }

  // Under the page lock.
  // Bars read afresh (newest first) replace the page's.
  void Replace(const korvane::CltHisQuoteData* newestFirst, std::int32_t count, const korvane::TChartSnapshot& snapshot);
  // Reported bars (newest first): an empty page takes them all, else the
  // newest is dropped when older than the page's newest (or as old with a
  // smaller bar number), replaces it when as old with the same number (a
  // daily bar: whenever the numbers are equal), else is appended.
  void Merge(const korvane::CltHisQuoteData* newestFirst, std::int32_t count);
  void SetSnapshot(const korvane::TChartSnapshot& snapshot);
  // Day mode: an assembled series and its trading days (newest first)
  // replace the page's bars; the snapshot carries the first five days and
  // the index of the newest real bar.
  void SetDaySeries(DaySeries series, std::vector<std::uint32_t> days, const korvane::TChartSnapshot& snapshot);
  const std::vector<std::uint32_t>& DayList() const { return dayList_; }
  // The newest reported bar: merged as Merge does, or in day mode into its
  // minute; false when a day-mode page must be assembled afresh.
  bool MergeNewest(const korvane::CltHisQuoteData& bar);
  void ClearBars();
  std::int32_t CopyBars(korvane::CltHisQuoteData* out, std::int32_t count) const;
  std::size_t BarCount() const { return bars_.size(); }
  // All bars with OnKLine, then the snapshot.
  void Push(bool appended);
  // Every store into the page (request, bars, snapshot) counts: a reader of
  // MarketFeed that sees the count moved while it read may hold older data
  // than the page and reads again. NoteStore counts one without storing.
  std::uint64_t Stores() const { return stores_; }
  void NoteStore() { ++stores_; }
  // Whether the bars of the request were stored since it was set, and
  // whether MarketFeed had a quote of the contract when the snapshot was read.
  bool Loaded() const { return loaded_; }
  bool Quoted() const { return quoted_; }
  void SetLoaded(bool quoted) {
    loaded_ = true;
    quoted_ = quoted;
  }

  // Derived series by id (under the page lock). AddSeries replaces an entry
  // of the same id; its range is the page's once the page holds bars.
  void AddSeries(std::int32_t id, SeriesEntry entry);
  // The id of the contract's series, or -1.
  std::int32_t FindSeries(const std::string& contract) const;
  const std::map<std::int32_t, SeriesEntry>& Series() const { return series_; }
  // The series bars (newest first, as MarketFeed gives them) whose date-time
  // is that of a page bar, numbered with that bar's number, oldest first.
  std::vector<korvane::CltHisQuoteData> AlignSeries(const korvane::CltHisQuoteData* newestFirst,
                                                    std::int32_t count) const;
  void PushSeries(std::int32_t id, const std::vector<korvane::CltHisQuoteData>& bars);

  // Time-line points (under the page lock): read afresh, or the newest one
  // merged (older dropped, as old with the same leading value replaces the
  // last, newer appended; an empty list takes nothing), then pushed whole.
  void SetPoints(const korvane::TTimeLinePoint* oldestFirst, std::int32_t count);
  void MergePoint(const korvane::TTimeLinePoint& point);
  std::size_t PointCount() const { return points_.size(); }
  void PushTimeLine();

 private:
  char key_[21] = {};
  korvane::QuoteHubSPI* spi_;
  std::uint64_t serial_;
  std::mutex mutex_;
  ChartRequest request_;
  std::vector<korvane::CltHisQuoteData> bars_;  // oldest first
  std::vector<korvane::TTimeLinePoint> points_;  // oldest first
  korvane::TChartSnapshot snapshot_{};
  std::uint64_t firstTime_ = 0, lastTime_ = 0;
  std::map<std::int32_t, SeriesEntry> series_;
  std::vector<std::uint32_t> dayList_;  // day mode: newest first
  std::int32_t current_ = -1;           // day mode: index of the newest real bar
  std::uint64_t stores_ = 0;
  bool loaded_ = false, quoted_ = false;
  void FollowRange();                    // first/last times and the series' ranges
};

// The chart snapshot of the request's contract: the quote fields of its
// snapshot and its newest bar; *quoted tells whether MarketFeed had a quote
// of the contract. Reads MarketFeed's history: call it with no lock of the
// hub held.
korvane::TChartSnapshot ReadChartSnapshot(korvane::IVornApi* feed, const ChartRequest& request, bool* quoted);

}  // namespace quotehub
