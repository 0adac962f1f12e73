// Chart pages: their bars (K-lines, day series, derived series) read from
// MarketFeed with no lock of ours held, and the history callbacks that move them.
#include "QuoteHub.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "DateMath.h"
#include "QuoteHubPages.h"

namespace quotehub {

// Keeps chart pages filled: subscribe calls store a request on a page, loads turn that request
// into bars plus a snapshot, and feed callbacks either merge one newest bar or repeat the load.
// Between steps a page is known by its serial, not by pointer, and is looked up again under the
// lock, so a page removed during a feed read is just skipped. The store count copied before a read
// and compared after it shows whether something else wrote to the page. chartMutex_ or panelMutex_
// is taken first, then the page's own lock; chartSubMutex_ guards the contract and page-key pairs
// behind the subscriptions.
ChartPage* QuoteHub::FindChart(const std::string& key) { return PageByKey(charts_, key); }

ChartPage* QuoteHub::FindChart(std::uint64_t serial) { return PageBySerial(charts_, serial); }

// Adds one contract and page-key pair unless it is already there. The caller holds chartSubMutex_
// and follows the contract's quote only on true, so a repeated subscribe from the same page does
// not follow it twice.
bool QuoteHub::AddPair(std::multimap<std::string, std::string>& pairs, const std::string& contract,
                       const std::string& key) {
  const auto range = pairs.equal_range(contract);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == key) return false;
  pairs.emplace(contract, key);
  return true;
}

void QuoteHub::FollowChartQuote(const std::string& contract, bool follow) {
  // One zeroed row of 101 bytes: at most 100 are copied in, so the key stays terminated even for a
  // longer contract.
  char keys[1][101] = {};
  std::memcpy(keys[0], contract.data(), std::min<std::size_t>(contract.size(), 100));
  if (follow) SubscribeQuote(keys, 1);
  else UnsubscribeQuote(keys, 1);
}

// Copies what a load needs before it goes unlocked: the request, read under chartMutex_, and the
// store count, read under the page lock as well. False means the page is gone and nothing was
// written to the outputs.
bool QuoteHub::CopyChartState(std::uint64_t serial, ChartRequest* request, std::uint64_t* stores) {
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(serial);
  if (page == nullptr) return false;
  *request = page->Request();
  std::lock_guard<std::mutex> pageLock(page->Lock());
  *stores = page->Stores();
  return true;
}

void QuoteHub::LoadChart(std::uint64_t serial) {
  // MarketFeed is read with no lock of ours held, so a live bar, another
  // load or a quote may reach the page meanwhile; a read overtaken so is
  // older than the page and is made again (a few times at most: live bars
  // that keep overtaking it are each merged on top of what it stores).
  constexpr int kAttempts = 4;
  // Attempts 1 to 3 may be discarded as overtaken; the fourth is told it is the last and stores
  // its result regardless, so the loop cannot end with every read thrown away.
  for (int attempt = 1; attempt <= kAttempts; ++attempt)
    if (LoadChartOnce(serial, attempt == kAttempts)) return;
}

// One read and store. False asks for another attempt and is returned only when the page was
// written meanwhile and attempts remain; a page that no longer exists gives true, as there is
// nothing left to retry.
bool QuoteHub::LoadChartOnce(std::uint64_t serial, bool lastAttempt) {
  ChartRequest request;
  std::uint64_t stores = 0;
  if (!CopyChartState(serial, &request, &stores)) return true;
  if (request.dayMode) return LoadDayChart(serial, request, stores, lastAttempt);
  std::vector<korvane::CltHisQuoteData> bars(kChartReadBars);
  const std::int32_t max = std::clamp(request.count, 0, kChartReadBars);
  // Reads at the given offset with the request's count. A count below 1 gives 0 without calling
  // the feed, and the answer is clamped to max so that a negative or oversized one never indexes
  // outside the buffer.
  auto read = [&](std::int32_t offset) {
    return max < 1 ? 0
                   : std::clamp(feed_->GetHisQuote(request.contract.c_str(), request.kind, request.slice, 0,
                                                   std::max(offset, 0), bars.data(), max, request.flag ? 1 : 0),
                                0, max);
  };
  const std::int32_t asked = request.offset;
  std::int32_t n = 0;
  // The window mode is tested before the fixed range, so a request with both flags set is read as
  // a window. That is why SubscribeHisQuoteFrom clears rangeMode when it sets fixedRange.
  if (request.rangeMode) {
    n = ReadRange(request, bars.data(), kChartReadBars);
  } else if (request.fixedRange) {
    n = std::clamp(feed_->GetHisQuoteFrom(request.contract.c_str(), request.kind, request.start, request.end,
                                          request.slice, 0, bars.data(), kChartReadBars, request.flag ? 1 : 0),
                   0, kChartReadBars);
  } else {
    n = read(asked);
    // Scrolled back past the oldest bar: fewer than the limit came, so the
    // offset moves towards the newest bar to show the limit's worth.
    if (n > 0 && asked >= 1 && n < request.count && n < request.limit) {
      // With offset 500, limit 300 and only 120 bars returned, the new offset is 500 + 120 - 300 =
      // 320, and the second read reaches the oldest 300 bars. With offset 50 and 100 bars the
      // result would be -150, so it stops at 0, the newest bar.
      request.offset = std::max(asked + n - request.limit, 0);
      n = read(request.offset);
    }
  }
  if (n > 0 && request.fixedRange) {
    // The page starts Limit bars before the range's end (the newest bar
    // read when the range is open): MarketFeed counts the bars up to it.
    const std::uint64_t bound = request.end != 0 ? request.end : bars[0].DateTimeStamp;
    const std::int32_t total =
        std::clamp(feed_->CountHisQuoteEx(request.contract.c_str(), request.kind, request.slice, bound), 0,
                   kMaxCountedBars);
    // A total of 1000 bars and a limit of 300 give offset 700; a total of 200 gives -100, which is
    // raised to 0. A negative limit counts as 0, leaving the offset at the total.
    request.offset = std::clamp(total - std::max(request.limit, 0), 0, total);
  }
  bool quoted = false;
  const korvane::TChartSnapshot snapshot = ReadChartSnapshot(feed_, request, &quoted);  // Current: the offset used
  std::lock_guard<std::mutex> lock(chartMutex_);
  // Looked up again because the lock was free during the feed calls, and the page may have been
  // removed in that time.
  ChartPage* page = FindChart(serial);
  if (page == nullptr) return true;
  std::lock_guard<std::mutex> pageLock(page->Lock());
  // A changed store count means these bars may be older than what the page shows, so they are
  // dropped before anything on the page is touched.
  if (page->Stores() != stores && !lastAttempt) return false;
  // Unless the client moved the page meanwhile, it keeps the corrected offset.
  if (page->Request().offset == asked) page->MutableRequest().offset = request.offset;
  page->Replace(bars.data(), n, snapshot);
  page->SetLoaded(quoted);
  page->Push(false);
  return true;
}

// Reads the bars of the request's start-to-end window into out and returns how many, between 0 and
// max. A failed or empty first read falls through to a read by start and end points, which does
// not use the request's offset.
std::int32_t QuoteHub::ReadRange(const ChartRequest& request, korvane::CltHisQuoteData* out, std::int32_t max) {
  // The window travels as its start and end dates and times of day.
  const auto date = [](std::uint64_t at) { return static_cast<std::int32_t>(at / kDateScale); };
  const auto time = [](std::uint64_t at) { return static_cast<std::int32_t>(at % kDateScale); };
  std::int32_t n = feed_->GetHisQuoteEx(request.contract.c_str(), request.kind, date(request.start),
                                        time(request.start), date(request.end), time(request.end), request.slice,
                                        request.offset, request.flag ? 1 : 0, out, max);
  // A source that composes no range answers nothing: the window's bars
  // from its start point up to its end.
  if (n <= 0)
    n = feed_->GetHisQuoteFrom(request.contract.c_str(), request.kind, request.start, request.end, request.slice, 0,
                               out, max, request.flag ? 1 : 0);
  return std::clamp(n, 0, max);
}

// Lists the minute slots of the contract's commodity for one trading day, in the feed's order. An
// unknown contract, or one without a commodity, gives an empty list.
std::vector<korvane::TTimeSlot> QuoteHub::DayMinutes(const std::string& contract, std::uint32_t day) {
  std::vector<korvane::TTimeSlot> out;
  const korvane::TContract* found = nullptr;
  if (feed_->GetContracts("", contract.c_str(), &found, 1, false) < 1 || found == nullptr ||
      found->Commodity == nullptr)
    return out;
  char commodity[21] = {};
  // Copied into a zeroed buffer one byte larger, so the number is terminated even when it fills
  // all 20 bytes.
  std::memcpy(commodity, found->Commodity->Core.CommodityNo, 20);
  // A day has 1440 minutes, which bounds both the reservation and the loop whatever the feed
  // answers.
  const std::int32_t n = std::clamp(feed_->GetContractTimeBucketCount(commodity, day), 0, 1440);
  out.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    const void* slot = feed_->GetContractTimeBuckets(commodity, i, day);
    // A missing slot ends the list early, keeping the slots gathered so far.
    if (slot == nullptr) break;
    korvane::TTimeSlot copy;
    // The feed hands out an untyped pointer, so the bytes are copied into a real slot object and
    // not read through a cast.
    std::memcpy(&copy, slot, sizeof copy);
    if (copy.Kind == '2') continue;  // an opening point, no minute of its own
    out.push_back(copy);
  }
  return out;
}

// Builds a day series from bars given newest first. It gathers what AssembleDays asks for: the
// days, each day's minute slots, and a reference price found from the daily bars with the
// snapshot's previous settlement at hand. Shared by the page's own series and the series laid over
// it, so both are put together the same way.
DaySeries QuoteHub::AssembleFor(const std::string& contract, const std::vector<std::uint32_t>& days,
                                const korvane::CltHisQuoteData* newestFirst, std::int32_t count) {
  constexpr std::int32_t kDailyBars = 100;
  std::vector<korvane::CltHisQuoteData> daily(kDailyBars);
  const std::int32_t dailyCount =
      std::clamp(feed_->GetHisQuote(contract.c_str(), 'D', 1, 0, 0, daily.data(), kDailyBars, 0), 0, kDailyBars);
  // Stays 0 when there is no snapshot or its previous settlement field is not set; DayReference
  // receives that 0 as it is.
  double preSettle = 0;
  korvane::TQuoteSnapshot snapshot;
  if (feed_->GetSnapshot(contract.c_str(), &snapshot) >= 1 && snapshot.Fields[korvane::kFieldPreSettle].Set != 0)
    std::memcpy(&preSettle, snapshot.Fields[korvane::kFieldPreSettle].Value, 8);
  DayInputs in;
  in.days = days;
  // Both callbacks capture locals by reference, so they may be called only while this function
  // runs, as happens inside AssembleDays.
  in.minutes = [&](std::uint32_t day) { return DayMinutes(contract, day); };
  in.reference = [&](std::uint32_t day) { return DayReference(daily.data(), dailyCount, day, preSettle); };
  return AssembleDays(newestFirst, count, in);
}

// The day-mode counterpart of the rest of LoadChartOnce, with the same return rule: false only
// when overtaken with attempts left. The bars are not stored as read but laid out over a list of
// trading days first.
bool QuoteHub::LoadDayChart(std::uint64_t serial, const ChartRequest& request, std::uint64_t stores,
                            bool lastAttempt) {
  std::vector<korvane::CltHisQuoteData> bars(kChartReadBars);
  const std::int32_t max = std::clamp(request.count, 0, kChartReadBars);
  const std::int32_t n =
      max < 1 ? 0
              : std::clamp(feed_->GetHisQuote(request.contract.c_str(), request.kind, request.slice, 0,
                                              std::max(request.offset, 0), bars.data(), max, request.flag ? 1 : 0),
                           0, max);
  bool quoted = false;
  const korvane::TChartSnapshot snapshot = ReadChartSnapshot(feed_, request, &quoted);
  // The series ends with the snapshot's trading day while its first minute
  // has not traded yet.
  std::uint64_t stamp = 0;
  if (snapshot.UpdateTime.Set != 0) std::memcpy(&stamp, snapshot.UpdateTime.Value, 8);
  std::uint32_t snapshotDay = 0;
  if (stamp != 0) {
    const std::uint64_t trading = feed_->GetTradingDate(request.contract.c_str(), stamp);
    // The feed's trading date is used only if it lies between 19000101 and 99991231. Any other
    // answer, such as 0, falls back to the calendar date in the stamp's upper part, so a night
    // session is then filed under its calendar day.
    snapshotDay = static_cast<std::uint32_t>(trading >= 19000101 && trading <= 99991231 ? trading : stamp / kDateScale);
  }
  // With no bars read, the anchor is chosen from the snapshot's stamp and day alone, hence the
  // null pointer.
  const std::uint32_t anchor = ChooseAnchor(n > 0 ? &bars[0] : nullptr, stamp, snapshotDay);
  std::vector<std::uint32_t> days = ListDays(bars.data(), n, anchor, request.days);
  DaySeries series = AssembleFor(request.contract, days, bars.data(), n);
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(serial);
  // If the client switched the page to another mode during the read, the day series is dropped;
  // true stops the retries, since another attempt would serve the old mode too.
  if (page == nullptr || !page->Request().dayMode) return true;
  std::lock_guard<std::mutex> pageLock(page->Lock());
  if (page->Stores() != stores && !lastAttempt) return false;
  // The day list is kept with the series because LoadSeries later assembles overlaid contracts
  // over the same days.
  page->SetDaySeries(std::move(series), std::move(days), snapshot);
  page->SetLoaded(quoted);
  page->Push(false);
  return true;
}

// The cheap path for a live bar: reads a single bar and merges it into the page. When the merge is
// not possible it falls back to LoadChart. If the feed returns no bar, the page is left as it was.
void QuoteHub::NewestBar(std::uint64_t serial) {
  ChartRequest request;
  std::uint64_t stores = 0;
  if (!CopyChartState(serial, &request, &stores)) return;
  korvane::CltHisQuoteData bar{};
  if (feed_->GetHisQuote(request.contract.c_str(), request.kind, request.slice, 1, std::max(request.offset, 0), &bar, 1,
                         request.flag ? 1 : 0) != 1)
    return;
  bool quoted = false;
  const korvane::TChartSnapshot snapshot = ReadChartSnapshot(feed_, request, &quoted);
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    ChartPage* page = FindChart(serial);
    if (page == nullptr) return;
    std::lock_guard<std::mutex> pageLock(page->Lock());
    // Merged only onto the page it was read against (see LoadChart).
    if (page->Stores() == stores) {
      page->SetSnapshot(snapshot);
      if (page->MergeNewest(bar)) {
        // A page still waiting for its first full load is not marked loaded here, since one merged
        // bar does not make it complete.
        if (quoted && page->Loaded()) page->SetLoaded(true);
        page->Push(true);
        return;
      }
    }
  }
  // Overtaken by another store, a day series at its newest minute, or a
  // new day: loaded afresh.
  LoadChart(serial);
}

// Gives loaded pages of the contract that still lack a quote a fresh load, now that one has come.
// Serials are collected under the lock and loaded after it is released, because LoadChart locks
// and reads the feed. Replay pages are left alone.
void QuoteHub::ChartPass(const std::string& contract) {
  std::vector<std::uint64_t> reload;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    for (auto& page : charts_) {
      if (page->replay || page->Request().contract != contract) continue;
      std::lock_guard<std::mutex> pageLock(page->Lock());
      if (page->Quoted()) continue;
      if (page->Loaded()) reload.push_back(page->Serial());
      else page->NoteStore();  // a load under way reads again, with the quote
    }
  }
  for (std::uint64_t serial : reload) {
    // Caught page by page, so one failing load does not keep the remaining pages from theirs.
    try {
      LoadChart(serial);
    } catch (const std::exception& e) {
      LogError("OnQuote", e.what());
    }
  }
}

// Points a page at a contract and starts its history. The key may name a chart page, a replay page
// or a panel, and each takes its own branch. The request is stored before the feed is called, so
// that a callback arriving during the subscription already matches the page. The return value is
// false on every path.
bool QuoteHub::SubscribeKLine(const char* contract, std::uint8_t kind, std::int32_t slice, std::int32_t count,
                              std::int32_t offset, const char* key, bool tickRange, std::int32_t value1,
                              std::int32_t value2, bool flag) {
  if (contract == nullptr) return false;
  const std::string text = FixedText(contract, 100);
  const std::string pageKey = KeyText(key);
  bool added = false;
  {
    std::lock_guard<std::mutex> lock(chartSubMutex_);
    added = AddPair(klinePairs_, text, pageKey);
  }
  // The chart's snapshot comes with its bars; a quote that brings no bar
  // along (nothing traded yet) reaches the page through OnQuote.
  if (added) FollowChartQuote(text, true);
  ChartRequest request;
  request.contract = text;
  // A tick range is read as kind 'B' whatever kind was passed, and it also turns on day mode
  // below, where value1 is the number of days, held between 1 and kMaxChartDays.
  request.kind = tickRange ? 'B' : static_cast<char>(kind);
  request.slice = slice;
  request.offset = offset;
  request.count = count;
  request.value1 = value1;
  request.value2 = value2;
  request.limit = value2;
  request.flag = flag;
  request.tickRange = tickRange;
  request.dayMode = tickRange;
  request.days = std::clamp(value1, 1, kMaxChartDays);
  std::uint64_t serial = 0;
  bool replay = false;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(pageKey)) {
      page->SetRequest(request);
      serial = page->Serial();
      replay = page->replay;
    }
  }
  if (replay) {
    // The replay's page shows the bars replayed so far and the trade points
    // read from the bars not yet replayed (in bar and in tick replay).
    ReloadReplayChart();
    korvane::IReviewApi* review = review_;
    const std::int32_t count = review != nullptr ? std::max(review->GetBarCount(), 0) : 0;
    // With 500 bars in the review and 120 replayed, 380 are passed as not yet replayed. The floor
    // of 0 covers a missing review or a counter ahead of the bar count.
    PushReviewTrades(std::max(count - lastReplayedBar_.load(), 0));
    return false;
  }
  if (serial == 0) {
    std::uint64_t panel = 0;
    {
      std::lock_guard<std::mutex> lock(panelMutex_);
      PanelPage* page = FindPanel(pageKey);
      if (page != nullptr && page->replay) return false;
      if (page != nullptr) panel = page->Serial();
    }
    if (panel != 0) {
      std::int32_t id = 0;
      // Offset bars are added to the count so that a scrolled-back view is covered too: count 300
      // at offset 50 subscribes 350. Answer 2 leads to an immediate load; otherwise the panel is
      // filled from OnHisQuote.
      if (feed_->SubscribeHisQuote(text.c_str(), request.kind, slice, count + std::max(offset, 0), &id, this,
                                   flag ? 1 : 0) == 2 &&
          spi_ != nullptr) {
        LoadPanel(panel);
        std::lock_guard<std::mutex> lock(panelMutex_);
        // Found again by serial, since LoadPanel ran with panelMutex_ released and the panel may
        // have gone.
        if (PanelPage* page = FindPanel(panel)) {
          std::lock_guard<std::mutex> pageLock(page->Lock());
          RecomputePanel(*page, false);
        }
      }
      return false;
    }
  }
  // MarketFeed is called with none of our locks held: its callbacks take them.
  std::int32_t id = 0;
  const std::int32_t held = feed_->SubscribeHisQuote(text.c_str(), request.kind, slice, count + std::max(offset, 0), &id,
                                                     this, flag ? 1 : 0);
  // A day series opens each day at the previous day's daily bar: those are
  // subscribed before the first assembly so that held ones are used.
  if (serial != 0 && tickRange) feed_->SubscribeHisQuote(text.c_str(), 'D', 1, 1200, &id, this, 0);
  // Any answer but 2 leaves the first load to the OnHisQuote callback.
  if (serial != 0 && held == 2) LoadChart(serial);
  if (serial != 0) {
    // Marks, positions and series follow the load, so that when the bars were at hand they are
    // sent after them.
    PushMarks(serial);
    PushPositions(serial);
    RefreshSeries(serial);
  }
  return false;
}

// Lays another contract's bars over a page under the given id. False means the series was refused;
// true is returned even when no page has the key, in which case only the pair and the quote
// subscription remain.
bool QuoteHub::AddKLineSeries(const char* contract, std::int32_t id, std::int32_t firstLow, std::int32_t firstHigh,
                              std::int32_t lastLow, std::int32_t lastHigh, const char* key) {
  if (contract == nullptr) return false;
  // A series' bars go to the client under its id, and the page's own bars
  // under 0: a series numbered 0 would replace the chart's bars there.
  if (id == 0) {
    LogError("AddKLineSeries", "series id 0 is the page's own bars: refused");
    return false;
  }
  const std::string text = FixedText(contract, 100);
  const std::string pageKey = KeyText(key);
  bool added = false;
  {
    std::lock_guard<std::mutex> lock(chartSubMutex_);
    added = AddPair(klinePairs_, text, pageKey);
  }
  if (added) FollowChartQuote(text, true);  // released with the pair, as in SubscribeKLine
  // Joins two 32-bit halves into one 64-bit time. Each half becomes unsigned first; otherwise a
  // negative low half would sign-extend over the high one. High 1 and low -1 give 4294967296 +
  // 4294967295 = 8589934591.
  auto time = [](std::int32_t low, std::int32_t high) {
    return (std::uint64_t{static_cast<std::uint32_t>(high)} << 32) | static_cast<std::uint32_t>(low);
  };
  std::uint64_t serial = 0;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    ChartPage* page = FindChart(pageKey);
    if (page == nullptr) return true;
    std::lock_guard<std::mutex> pageLock(page->Lock());
    page->AddSeries(id, SeriesEntry{text, time(firstLow, firstHigh), time(lastLow, lastHigh)});
    serial = page->Serial();
  }
  RefreshSeries(serial);
  return true;
}

// Subscribes the history of each series on the page and loads those answered with 2. It works on a
// copy of the series map, because the feed is called unlocked and the map may change meanwhile.
bool QuoteHub::RefreshSeries(std::uint64_t serial) {
  std::map<std::int32_t, SeriesEntry> series;
  ChartRequest request;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    ChartPage* page = FindChart(serial);
    if (page == nullptr || page->replay) return true;
    request = page->Request();
    std::lock_guard<std::mutex> pageLock(page->Lock());
    series = page->Series();
  }
  for (const auto& [id, entry] : series) {
    std::int32_t requestId = 0;
    // In day mode a series needs the same span of bars as the page, so it uses the page's count
    // and offset; otherwise it is subscribed from its own first time.
    const std::int32_t answer =
        request.dayMode
            ? feed_->SubscribeHisQuote(entry.contract.c_str(), request.kind, request.slice,
                                       request.count + std::max(request.offset, 0), &requestId, this,
                                       request.flag ? 1 : 0)
            : feed_->SubscribeHisQuoteFrom(entry.contract.c_str(), request.kind, entry.first, &requestId, this,
                                           request.flag ? 1 : 0);
    // Answer 3 ends the pass at once: the series after this one are neither subscribed nor loaded,
    // and the caller gets false.
    if (answer == 3) return false;
    if (answer == 2) LoadSeries(serial, id);
  }
  return true;
}

// Reads one series and pushes it under its id. The entry, request and day list are copied together
// under the locks, so the read works from one consistent state of the page.
void QuoteHub::LoadSeries(std::uint64_t serial, std::int32_t id) {
  SeriesEntry entry;
  ChartRequest request;
  std::vector<std::uint32_t> days;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    ChartPage* page = FindChart(serial);
    if (page == nullptr) return;
    request = page->Request();
    std::lock_guard<std::mutex> pageLock(page->Lock());
    const auto it = page->Series().find(id);
    if (it == page->Series().end()) return;
    entry = it->second;
    days = page->DayList();
  }
  std::vector<korvane::CltHisQuoteData> bars(kChartReadBars);
  std::vector<korvane::CltHisQuoteData> shown;
  if (request.dayMode) {
    // Assembled over the page's trading days, minute by minute like the page.
    const std::int32_t max = std::clamp(request.count + std::max(request.offset, 0), 0, kChartReadBars);
    const std::int32_t n = std::clamp(feed_->GetHisQuote(entry.contract.c_str(), request.kind, request.slice, 0, 0,
                                                         bars.data(), max, request.flag ? 1 : 0),
                                      0, max);
    shown = AssembleFor(entry.contract, days, bars.data(), n).bars;
  }
  const std::int32_t n =
      request.dayMode ? 0
                      : std::clamp(feed_->GetHisQuoteFrom(entry.contract.c_str(), request.kind, entry.first, entry.last,
                                                          request.slice, 0, bars.data(), kChartReadBars,
                                                          request.flag ? 1 : 0),
                                   0, kChartReadBars);
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(serial);
  if (page == nullptr) return;
  std::lock_guard<std::mutex> pageLock(page->Lock());
  if (page->FindSeries(entry.contract) != id) return;  // removed or replaced meanwhile
  // Bars outside day mode are aligned by the page itself, which is why this runs under the page
  // lock.
  page->PushSeries(id, request.dayMode ? shown : page->AlignSeries(bars.data(), n));
}

// Undoes one SubscribeKLine or AddKLineSeries pair. True only when the contract's last pair went
// and its history was unsubscribed: with two pages on one contract, the first call returns false
// and the second true. An unknown pair changes nothing.
bool QuoteHub::UnsubscribeKLine(const char* contract, const char* key) {
  if (contract == nullptr) return false;
  const std::string text = FixedText(contract, 100);
  const std::string pageKey = KeyText(key);
  bool last = false;
  {
    std::lock_guard<std::mutex> lock(chartSubMutex_);
    const auto range = klinePairs_.equal_range(text);
    auto it = std::find_if(range.first, range.second, [&](const auto& pair) { return pair.second == pageKey; });
    if (it == range.second) return false;
    klinePairs_.erase(it);
    last = klinePairs_.count(text) == 0;
  }
  // Once for each erased pair, matching the single follow made when AddPair added it.
  FollowChartQuote(text, false);
  bool chart = false;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(pageKey)) {
      std::lock_guard<std::mutex> pageLock(page->Lock());
      page->ClearBars();
      chart = true;
    }
  }
  if (chart) feed_->ClearReplay();  // with no lock of ours held
  std::string replayPanel;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    // The panel name is copied out so that reviewMutex_ is released before panelMutex_ is taken.
    if (tickReplay_) replayPanel = replayPanel_;
  }
  if (!replayPanel.empty()) {
    std::lock_guard<std::mutex> lock(panelMutex_);
    if (PanelPage* page = FindPanel(replayPanel)) {
      std::lock_guard<std::mutex> pageLock(page->Lock());
      // ResetContract would lose the trading day, so it is saved and put back around the reset.
      const std::uint32_t day = page->tradingDay;
      page->ResetContract();
      page->tradingDay = day;
    }
  }
  if (!last) return false;
  feed_->UnsubscribeHisQuote(text.c_str(), this);
  return true;
}

// Copies the page's stored bars to the caller without reading the feed; an unknown key gives 0.
std::int32_t QuoteHub::GetKLineBars(const char* key, std::int32_t, korvane::CltHisQuoteData* out, std::int32_t count) {
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(KeyText(key));
  if (page == nullptr) return 0;
  std::lock_guard<std::mutex> pageLock(page->Lock());
  return page->CopyBars(out, count);
}

// Tells pages that a contract's history moved. Kind 0 is live data and takes the short paths, a
// single tick for panels and a single bar for charts; another kind means a full load of the pages
// following it. Serials are gathered under the locks first and worked through unlocked.
void QuoteHub::OnHisQuote(const char* key, char kind, std::int32_t) {
  if (key == nullptr) return;
  const std::string text = FixedText(key, 100);
  if (kind == 0 || kind == 'T') {
    std::vector<std::uint64_t> panels;
    {
      std::lock_guard<std::mutex> lock(panelMutex_);
      if (spi_ != nullptr)
        for (auto& page : panels_)
          if (!page->replay && page->contract == text) panels.push_back(page->Serial());
    }
    for (std::uint64_t serial : panels) {
      try {
        if (kind == 'T') {
          LoadPanel(serial);
        } else {
          korvane::CltHisQuoteData tick{};
          // Just the newest tick is merged for live data. If none comes back, the continue also
          // skips the recomputation below.
          if (feed_->GetHisQuote(text.c_str(), 'T', 0, 1, 0, &tick, 1, 1) != 1) continue;
          std::lock_guard<std::mutex> lock(panelMutex_);
          PanelPage* page = FindPanel(serial);
          // The contract is compared again because the panel may have been switched while the tick
          // was being read.
          if (page == nullptr || page->contract != text) continue;
          std::lock_guard<std::mutex> pageLock(page->Lock());
          page->MergeTicks(&tick, 1);
        }
        std::lock_guard<std::mutex> lock(panelMutex_);
        PanelPage* page = FindPanel(serial);
        if (page == nullptr) continue;
        std::lock_guard<std::mutex> pageLock(page->Lock());
        RecomputePanel(*page, kind == 0);
      } catch (const std::exception& e) {
        LogError("OnHisQuote", e.what());
      }
    }
  }
  std::vector<std::uint64_t> pages;
  std::vector<std::pair<std::uint64_t, std::int32_t>> series;  // pages showing the contract as a series
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (spi_ == nullptr) return;
    for (auto& page : charts_) {
      const ChartRequest& request = page->Request();
      if (page->replay) continue;  // fed by the replay
      // Live data concerns a chart of the contract whatever its kind, while loaded history
      // concerns only the pages that follow that kind.
      if (kind == 0 ? request.contract == text : page->Follows(text.c_str(), kind)) {
        pages.push_back(page->Serial());
      } else if (request.contract != text) {
        std::lock_guard<std::mutex> pageLock(page->Lock());
        if (const std::int32_t id = page->FindSeries(text); id >= 0) series.emplace_back(page->Serial(), id);
      }
    }
  }
  // The comma runs Settings() first and discards its result, so the flag is read after that call.
  // Position lines are pushed again on live data only.
  const bool positions = kind == 0 && shared_ != nullptr && (Settings(), showPosLine_.load());
  for (std::uint64_t serial : pages) {
    try {
      if (kind == 0) NewestBar(serial);
      else LoadChart(serial);
      if (positions) PushPositions(serial);
    } catch (const std::exception& e) {
      LogError("OnHisQuote", e.what());
    }
  }
  for (const auto& [serial, id] : series) {
    try {
      LoadSeries(serial, id);
    } catch (const std::exception& e) {
      LogError("OnHisQuote", e.what());
    }
  }
}

void QuoteHub::OnHisQuoteFrom(const char* key, char kind, std::uint64_t, std::uint64_t, std::int32_t) {
  // Kind 0 must not be passed on: OnHisQuote would take it for live data and merge one bar where a
  // range was loaded.
  if (kind == 0) return;
  OnHisQuote(key, kind, 0);
}

bool QuoteHub::RequestHisData(const char* text, std::int32_t value) {
  if (text == nullptr) return false;
  std::int32_t out = 0;
  return feed_->RequestHisData(text, value, &out) != 0;
}

// Turns an existing page into one that starts at a date and runs open-ended. False for a number
// beyond 99991231 or an unknown key; otherwise true, whether or not the bars are at hand yet.
bool QuoteHub::SubscribeHisQuoteFrom(const char* key, std::int32_t startLow, std::int32_t startHigh) {
  const std::uint64_t startDate =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(startHigh)) << 32) | static_cast<std::uint32_t>(startLow);
  if (startDate > 99991231ull) return false;  // not a date: no date-time can be made of it
  ChartRequest request;
  std::uint64_t serial = 0;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    ChartPage* page = FindChart(KeyText(key));
    if (page == nullptr) return false;
    ChartRequest& stored = page->MutableRequest();
    stored.fixedRange = true;
    stored.rangeMode = false;
    stored.start = startDate * kDateScale;
    // An end of 0 leaves the range open; LoadChartOnce then takes the newest bar read as its end
    // when it works out the offset.
    stored.end = 0;
    request = stored;
    serial = page->Serial();
  }
  std::int32_t id = 0;
  if (feed_->SubscribeHisQuoteFrom(request.contract.c_str(), request.kind, request.start, &id, this,
                                   request.flag ? 1 : 0) == 2)
    LoadChart(serial);
  return true;
}

// Answers how many bars the feed returns between the two points for the page's contract and kind,
// or -1 when the key has no page. The buffer is only there to receive the bars, which are dropped;
// the page is not changed.
std::int32_t QuoteHub::GetHisQuoteFrom(const char* key, std::int64_t start, std::int64_t bound) {
  ChartRequest request;
  if (!CopyChartRequest(KeyText(key), &request)) return -1;
  std::vector<korvane::CltHisQuoteData> buffer(korvane::kHisQuoteFromBars);
  return std::clamp(feed_->GetHisQuoteFrom(request.contract.c_str(), request.kind, static_cast<std::uint64_t>(start),
                                           static_cast<std::uint64_t>(bound), request.slice, 1, buffer.data(),
                                           korvane::kHisQuoteFromBars, request.flag ? 1 : 0),
                    0, korvane::kHisQuoteFromBars);
}

}  // namespace quotehub
