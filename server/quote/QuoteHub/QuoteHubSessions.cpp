// Session windows of a trading date, time lines and tick ranges of chart pages.
#include "QuoteHub.h"

#include <algorithm>
#include <cstring>

#include "DateMath.h"
#include "QuoteHubPages.h"

namespace quotehub {

// Turns a trading date into a session window and keeps chart pages filled with time line points or
// a tick range. Subscribing records a contract and page pair under chartSubMutex_, then asks the
// feed, and loads the page at once when the feed answers 2; later time line data arrives through
// OnTimeLine. Unsubscribing drops the pair and reaches the feed only with the contract's last one.
// Feed calls here run with no hub mutex held, so pages are looked up again by serial afterwards.
// Where both are needed, chartMutex_ is taken before the page's own lock.
bool QuoteHub::SessionWindow(const std::string& contract, std::uint32_t date, std::uint64_t* start,
                             std::uint64_t* end) {
  const korvane::TContract* found = nullptr;
  if (feed_->GetContracts("", contract.c_str(), &found, 1, false) >= 1 && found != nullptr &&
      found->Commodity != nullptr) {
    // Once the contract is found with its commodity, the window comes from the commodity's time
    // buckets alone: missing buckets fail the call instead of falling through to the session
    // records.
    const char* commodity = found->Commodity->Core.CommodityNo;
    const std::int32_t n = feed_->GetTimeBucketCount(commodity, date);
    if (n < 1) return false;
    const void* first = feed_->GetTimeBuckets(commodity, 0, date);
    const void* last = feed_->GetTimeBuckets(commodity, n - 1, date);
    if (first == nullptr || last == nullptr) return false;
    *start = SessionDateTime(date, first);
    *end = SessionDateTime(date, last);
    return true;
  }
  // A session record is a pair of u16 minutes of the day: the window runs
  // from the first record's start to the last record's end.
  const std::int32_t n = feed_->GetSessionCount(contract.c_str());
  if (n < 1) return false;
  const std::uint16_t* first = feed_->GetSession(contract.c_str(), 0);
  const std::uint16_t* last = feed_->GetSession(contract.c_str(), n - 1);
  if (first == nullptr || last == nullptr) return false;
  // Packs date and time into one decimal number: 690 minutes on 20240410 is 11:30, giving
  // 20240410113000000. The modulo turns 1440 into 00:00.
  auto at = [date](std::uint16_t minutes) {
    const std::uint32_t m = minutes % 1440;
    return std::uint64_t{date} * kDateScale + std::uint64_t{m / 60} * 10000000ull + std::uint64_t{m % 60} * 100000ull;
  };
  std::uint16_t begin = 0, finish = 0;
  std::memcpy(&begin, first, 2);
  // Skips the record's first u16 to read its second, the end minute.
  std::memcpy(&finish, reinterpret_cast<const char*>(last) + 2, 2);
  *start = at(begin);
  *end = at(finish);
  return true;
}

// Erases a single matching pair and sets *last when the contract has none left: with K1 and K2 on
// one contract, releasing K1 gives false, then K2 true. *last is written only when a pair was
// found. Takes chartSubMutex_ itself, so the caller must not hold it.
bool QuoteHub::ReleasePair(std::multimap<std::string, std::string>& pairs, const std::string& contract,
                           const std::string& key, bool* last) {
  std::lock_guard<std::mutex> lock(chartSubMutex_);
  const auto range = pairs.equal_range(contract);
  auto it = std::find_if(range.first, range.second, [&](const auto& pair) { return pair.second == key; });
  if (it == range.second) return false;
  pairs.erase(it);
  *last = pairs.count(contract) == 0;
  return true;
}

void QuoteHub::LoadTimeLine(std::uint64_t serial) {
  ChartRequest request;
  if (!CopyChartRequest(serial, &request)) return;
  std::vector<korvane::TTimeLinePoint> points(kChartReadBars);
  // A negative answer counts as no points, and a count above the buffer's size cannot make
  // SetPoints read past it.
  const std::int32_t n = std::clamp(feed_->GetTimeLine(request.contract.c_str(), request.kind, request.slice, 0, 0, 0,
                                                       points.data(), kChartReadBars),
                                    0, kChartReadBars);
  std::lock_guard<std::mutex> lock(chartMutex_);
  // The page may have gone while the feed was being read, hence the second lookup instead of a
  // pointer kept from before.
  ChartPage* page = FindChart(serial);
  if (page == nullptr) return;
  std::lock_guard<std::mutex> pageLock(page->Lock());
  page->SetPoints(points.data(), n);
  page->PushTimeLine();
}

bool QuoteHub::SubscribeTimeLine(const char* contract, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                 const char* key) {
  if (contract == nullptr) return false;
  const std::string text = FixedText(contract, 100);
  const std::string pageKey = KeyText(key);
  {
    std::lock_guard<std::mutex> lock(chartSubMutex_);
    AddPair(timePairs_, text, pageKey);
  }
  std::int32_t id = 0;
  const std::int32_t held = feed_->SubscribeTimeLine(text.c_str(), a, b, static_cast<std::uint32_t>(c + d), &id, this);
  if (held == 2) {
    std::uint64_t serial = 0;
    {
      std::lock_guard<std::mutex> lock(chartMutex_);
      if (ChartPage* page = FindChart(pageKey)) {
        // OnTimeLine finds pages by this contract, so an empty one must be filled in; a page that
        // already has a request keeps its own.
        if (page->Request().contract.empty()) page->MutableRequest().contract = text;
        serial = page->Serial();
      }
    }
    if (serial != 0) LoadTimeLine(serial);
  }
  return true;
}

// Returns true only when the last pair went and the feed was told; an unknown pair, or a contract
// another page still holds, gives false.
bool QuoteHub::UnsubscribeTimeLine(const char* contract, const char* key) {
  if (contract == nullptr) return false;
  const std::string text = FixedText(contract, 100);
  bool last = false;
  if (!ReleasePair(timePairs_, text, KeyText(key), &last) || !last) return false;
  feed_->UnsubscribeTimeLine(text.c_str(), this);
  return true;
}

void QuoteHub::OnTimeLine(const char* key, std::int32_t all, std::int32_t) {
  if (key == nullptr) return;
  // Cut by the same rule as on subscribing, so that it compares equal to the contract stored in
  // the page.
  const std::string text = FixedText(key, 100);
  // Serials and requests are copied out because LoadTimeLine locks chartMutex_, which is not
  // recursive, and the feed is read per page.
  std::vector<std::pair<std::uint64_t, ChartRequest>> pages;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (spi_ == nullptr) return;
    for (auto& page : charts_)
      if (page->Request().contract == text) pages.emplace_back(page->Serial(), page->Request());
  }
  for (const auto& [serial, request] : pages) {
    if (all != 0) {
      LoadTimeLine(serial);
      continue;
    }
    korvane::TTimeLinePoint point{};
    // Without a full reload one point is fetched and merged; if none comes, this page is left as
    // it is and the loop goes on.
    if (feed_->GetTimeLine(text.c_str(), request.kind, request.slice, 1, 0, 0, &point, 1) != 1) continue;
    std::lock_guard<std::mutex> lock(chartMutex_);
    ChartPage* page = FindChart(serial);
    if (page == nullptr) continue;
    std::lock_guard<std::mutex> pageLock(page->Lock());
    page->MergePoint(point);
    page->PushTimeLine();
  }
}

bool QuoteHub::SubscribeDealTicks(const char* contract, std::int32_t tradingDate, std::int32_t, std::int32_t count,
                                  const char* key) {
  if (contract == nullptr) return false;
  const std::string text = FixedText(contract, 100);
  const std::string pageKey = KeyText(key);
  {
    std::lock_guard<std::mutex> lock(chartSubMutex_);
    AddPair(tickPairs_, text, pageKey);
  }
  const std::uint32_t date = tradingDate > 0 ? static_cast<std::uint32_t>(tradingDate) : 0;
  // Zeroed first because SessionWindow writes them only on success.
  std::uint64_t start = 0, end = 0;
  SessionWindow(text, date, &start, &end);
  ChartRequest request;
  request.contract = text;
  request.kind = 'B';
  request.slice = 1;
  request.offset = count;
  request.tickRange = true;
  request.rangeMode = true;
  request.fixedRange = false;
  request.start = start;
  request.end = end;
  std::uint64_t serial = 0;
  {
    // The request is stored before the feed is asked, so LoadChart and reports that follow the
    // subscription find the new range.
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(pageKey)) {
      page->SetRequest(request);
      serial = page->Serial();
    }
  }
  // With no page under this key the pair stays recorded, but nothing is requested from the feed.
  if (serial == 0) return true;
  std::int32_t id = 0;
  // The start goes as one number, the end split by kDateScale: 20240410150000000 becomes 20240410
  // and 150000000.
  if (feed_->SubscribeHisQuoteEx(text.c_str(), 'B', start, static_cast<std::int32_t>(end / kDateScale),
                                 static_cast<std::int32_t>(end % kDateScale), &id, this) == 2)
    LoadChart(serial);
  return true;
}

bool QuoteHub::UnsubscribeDealTicks(const char* contract, const char* key) {
  if (contract == nullptr) return false;
  const std::string text = FixedText(contract, 100);
  const std::string pageKey = KeyText(key);
  bool last = false;
  if (!ReleasePair(tickPairs_, text, pageKey, &last) || !last) return false;
  ChartRequest request;
  // The caller passes no dates, so the range to release is taken from the request kept in the
  // page.
  const bool chart = CopyChartRequest(pageKey, &request);
  if (chart)
    feed_->UnsubscribeHisQuoteEx(text.c_str(), request.kind, static_cast<std::int32_t>(request.start / kDateScale),
                                 static_cast<std::int32_t>(request.start % kDateScale),
                                 static_cast<std::int32_t>(request.end / kDateScale),
                                 static_cast<std::int32_t>(request.end % kDateScale), this);
  return true;
}

}  // namespace quotehub
