/*
 * Keeps three point series per contract, fills them backwards from paged history and forwards from
 * live quotes, and groups them by period when read. Subscribe creates the entry and registers a
 * request id in byId_; OnPoints and OnPageEnd find the series through that id, and OnPageEnd asks
 * again until the wanted number is there or an answer brings no points. A series' requestId is
 * also its state: positive while a request runs, 0 when idle, -1 when the history is exhausted.
 * Methods change state under a lock, collect requests and notices, and pass them to Flush after
 * releasing it.
 */
#include "TimeLines.h"

#include <algorithm>
#include <cstring>

namespace marketfeed {

using korvane::TTimeLinePoint;
using korvane::TTimeSlot;
using korvane::TTimeTemplate;

namespace {

// Stamps are decimal: 20230601093007500 splits into the date 20230601 and the time 93007500, which
// reads as hour, minute, second and thousandths without a leading zero.
std::uint32_t LineDateOf(std::uint64_t t) { return static_cast<std::uint32_t>(t / kDateScale); }
std::uint32_t LineTimeOf(std::uint64_t t) { return static_cast<std::uint32_t>(t % kDateScale); }

// Snapshot fields 30 to 36 into a point: value, volatility, delta, gamma,
// vega, theta, rho; only the set ones.
void CopyAnalytics(const korvane::TQuoteSnapshot& s, TTimeLinePoint& p) {
  double v;
  if (SnapshotPrice(s, 30, &v)) p.OptionValue = v;
  if (SnapshotPrice(s, 31, &v)) p.ImpliedVolatility = v;
  if (SnapshotPrice(s, 32, &v)) p.Delta = v;
  for (int i = 0; i < 4; ++i)
    if (SnapshotPrice(s, 33 + i, &v)) p.Sensitivities[i] = v;
}

// Group key, index and stamp of a point.
struct Group {
  std::uint64_t key;
  std::uint32_t index;
  std::uint64_t stamp;
};

// Groups n minute slots and gives the group the index and end time of its last slot. With n = 5,
// index 7 lies in bucket 1, whose last slot is 9; in a template of 8 minutes the bucket is cut
// short at slot 7. Without a template the point keeps its own index and stamp.
Group MinuteGroup(const TTimeTemplate* t, const TTimeLinePoint& p, std::int32_t c) {
  const std::uint32_t n = static_cast<std::uint32_t>(c);
  Group g{p.TradeDate * kDateScale + p.Index / n, p.Index, p.DateTimeStamp};
  if (t == nullptr || t->MinuteCount == 0) return g;
  const std::uint32_t last = std::min<std::uint32_t>(n * (p.Index / n + 1), t->MinuteCount) - 1;
  const std::uint32_t end = t->Minutes[last].End;
  g.index = last;
  g.stamp = LineDateOf(p.DateTimeStamp) * kDateScale + end;
  // An end time earlier than the point's own time means the group closes after midnight, so the
  // stamp moves to a later day.
  if (end < LineTimeOf(p.DateTimeStamp)) g.stamp = AddDays(g.stamp, 1, SkipWeekendAt(*t, end));
  return g;
}

// The key tells groups apart, the index and stamp are what the reader sees. For trade date
// 20230601 a period of 30 gives key 202306, index 5 (months from 0) and a stamp with day 00; 365
// gives 2023 for both. Other periods split the year: weekday index 12 with c = 5 falls in group 2,
// key 20230002, index 14. AggregatePoints raises c to at least 1 before the division here.
Group DayGroup(const TTimeLinePoint& p, std::int32_t c) {
  const std::uint32_t td = p.TradeDate, year = td / 10000;
  switch (c) {
    case 1: return {td, static_cast<std::uint32_t>(WeekdayIndex(td)), p.DateTimeStamp};
    case 7: {
      const int w = WeekNumber(td);
      return {static_cast<std::uint64_t>(static_cast<std::int64_t>(w)), static_cast<std::uint32_t>(w), p.DateTimeStamp};
    }
    case 30: return {td / 100, td / 100 % 100 - 1, static_cast<std::uint64_t>(td / 100 * 100) * kDateScale};
    case 365: return {year, year, static_cast<std::uint64_t>(year * 10000) * kDateScale};
    default: {
      const int wi = WeekdayIndex(td);
      return {static_cast<std::uint64_t>(year) * 10000 + static_cast<std::uint64_t>(static_cast<std::int64_t>(wi / c)),
              static_cast<std::uint32_t>(c * (wi / c + 1) - 1), p.DateTimeStamp};
    }
  }
}

// Groups of c seconds within each hour, stamped at their last second.
Group TickGroup(const TTimeLinePoint& p, std::int32_t c) {
  // At 09:30:07.500 with c = 5, s is 1807 and the group 361, which ends at second 1809, so the
  // stamp reads 09:30:09.000. The cap of 3599 keeps a group inside its hour when c does not divide
  // 3600; group numbers stay below 10000, so they cannot run into the hour digits of the key.
  const std::uint32_t tod = LineTimeOf(p.DateTimeStamp);
  const std::uint32_t hour = tod / 10000000;
  const std::uint32_t s = tod / 100000 % 100 * 60 + tod / 1000 % 100;
  const std::uint32_t group = s / static_cast<std::uint32_t>(c);
  std::uint32_t lastSecond = std::min<std::uint32_t>((group + 1) * static_cast<std::uint32_t>(c) - 1, 3599);
  const std::uint64_t stamp =
      LineDateOf(p.DateTimeStamp) * kDateScale + (hour * 10000 + lastSecond / 60 * 100 + lastSecond % 60) * 1000ull;
  return {LineDateOf(p.DateTimeStamp) * 1000000ull + hour * 10000ull + group, group, stamp};
}

}  // namespace

std::int32_t AggregatePoints(const TTimeTemplate* tmpl, const std::deque<TTimeLinePoint>& series, char kind,
                             std::int32_t c, std::uint64_t upper, TTimeLinePoint* out, std::int32_t max) {
  if (out == nullptr || max < 1) return 0;
  if (kind == 'D' && c < 1) c = 1;
  const bool every = (kind == 'T' && c <= 0) || (kind != 'T' && kind != 'D' && c < 2);
  std::int32_t count = 0;
  bool open = false;
  std::uint64_t openKey = 0;
  // Walks from the newest point back, so the first point met in a group is its newest and stands
  // for the whole group. Only the key last written is compared, which relies on the points of a
  // group lying next to each other.
  for (std::size_t i = series.size(); i > 0; --i) {
    const TTimeLinePoint& p = series[i - 1];
    if (upper != 0 && p.DateTimeStamp > upper) continue;
    if (every) {
      if (count == max) break;
      out[count++] = p;
      continue;
    }
    const Group g = kind == 'D' ? DayGroup(p, c) : kind == 'T' ? TickGroup(p, c) : MinuteGroup(tmpl, p, c);
    if (open && g.key == openKey) continue;  // an older point of the group already emitted
    if (count == max) break;
    TTimeLinePoint copy = p;
    copy.Index = g.index;
    copy.DateTimeStamp = g.stamp;
    out[count++] = copy;
    open = true;
    openKey = g.key;
  }
  return count;
}

// Needs lineMutex_ held, and calls the serverCode hook under it, so that hook must not come back
// into this object. The code is cut at 50 bytes, which leaves a zero before the kind at byte 55.
// Bytes 64 to 71 carry the oldest stamp held, or 0 for an empty series.
TTimeLines::Send TTimeLines::RequestLocked(Entry& e, char kind, Series& s, std::int32_t id) {
  Send out{id, std::vector<std::uint8_t>(72, 0)};
  const std::string code = s.keyText == e.key && hooks_.serverCode ? hooks_.serverCode(e.key) : s.keyText;
  std::memcpy(out.body.data() + 4, code.data(), std::min<std::size_t>(code.size(), 50));
  out.body[55] = static_cast<std::uint8_t>(kind);
  const std::uint64_t oldest = s.points.empty() ? 0 : s.points.front().DateTimeStamp;
  std::memcpy(out.body.data() + 64, &oldest, 8);
  return out;
}

std::int32_t TTimeLines::Subscribe(const std::string& key, char kind, std::int32_t period, std::int32_t count,
                                   const TTimeTemplate* tmpl, korvane::IVHisQuoteSpi* spi, std::int32_t* requestId) {
  if (key.empty() || count < 0 || period < 0) return 0;
  const char series = kind == 'T' || kind == 'D' ? kind : 'M';
  // The series holds ungrouped points, so 100 bars of 5 minutes need 500 of them. The 64-bit type
  // keeps the product of two 32-bit numbers from overflowing.
  std::int64_t wanted = count;
  if (period != 0 && series != 'T') wanted *= period;
  {
    std::lock_guard<std::mutex> lock(subMutex_);
    bool present = false;
    auto range = subscribers_.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) present = present || it->second == spi;
    if (!present && spi != nullptr) subscribers_.emplace(key, spi);
  }
  std::vector<Send> sends;
  std::vector<Notice> none;
  std::int32_t result = 2;
  {
    std::lock_guard<std::mutex> lock(lineMutex_);
    auto& slot = entries_[key];
    if (!slot) {
      slot = std::make_unique<Entry>();
      slot->key = key.substr(0, 100);
      slot->tmpl = tmpl;
      for (char k : {'T', 'M', 'D'}) slot->Of(k).keyText = slot->key;
    }
    Series& s = slot->Of(series);
    // An exhausted series is not asked for again and gives 2. If a request is already running,
    // only the wanted number is raised and its id returned; OnPageEnd then goes on until the
    // larger number is reached. The id enters byId_ before Flush sends, so a quick answer finds
    // its series.
    if (s.requestId != -1 && static_cast<std::int64_t>(s.points.size()) < wanted) {
      s.wanted = std::max(s.wanted, wanted);
      if (s.requestId <= 0) {
        s.requestId = NextId();
        s.pageCount = 0;
        byId_[s.requestId] = slot.get();
        sends.push_back(RequestLocked(*slot, series, s, s.requestId));
      }
      if (requestId != nullptr) *requestId = s.requestId;
      result = 1;
    }
  }
  Flush(sends, none);
  return result;
}

bool TTimeLines::Unsubscribe(const std::string& key, korvane::IVHisQuoteSpi* spi) {
  const bool last = Release(key, spi);
  // Waits after Release has dropped the subscription lock. Flush marks its subscribers under that
  // lock, so a call to spi is either already marked here or finds spi gone from the list for this
  // key.
  calls_.WaitFor(spi);
  return last;
}

bool TTimeLines::Release(const std::string& key, korvane::IVHisQuoteSpi* spi) {
  {
    std::lock_guard<std::mutex> lock(subMutex_);
    auto range = subscribers_.equal_range(key);
    auto it = std::find_if(range.first, range.second, [&](const auto& v) { return v.second == spi; });
    if (it == range.second) return false;
    subscribers_.erase(it);
    if (subscribers_.count(key) != 0) return false;
  }
  std::lock_guard<std::mutex> lock(lineMutex_);
  auto found = entries_.find(key);
  if (found == entries_.end()) return false;
  Entry& e = *found->second;
  // An entry with more than klineMax_ points in its three series together is kept for a later
  // subscriber, and the result is false.
  if (static_cast<std::int64_t>(e.t.points.size() + e.m.points.size() + e.d.points.size()) > klineMax_) return false;
  // byId_ holds plain pointers to entries, so ids of running requests must go before the entry is
  // destroyed. Their late answers then find no id and are dropped.
  for (auto it = byId_.begin(); it != byId_.end();) it = it->second == &e ? byId_.erase(it) : std::next(it);
  entries_.erase(found);
  return true;
}

std::int32_t TTimeLines::GetTimeLine(const std::string& key, char kind, std::int32_t period, std::uint64_t upper,
                                     TTimeLinePoint* out, std::int32_t max) {
  if (max < 1) return 0;
  std::lock_guard<std::mutex> lock(lineMutex_);
  auto found = entries_.find(key);
  if (found == entries_.end()) return 0;
  const char series = kind == 'T' || kind == 'D' ? kind : 'M';
  return AggregatePoints(found->second->tmpl, found->second->Of(series).points, series, period, upper, out, max);
}

void TTimeLines::OnPoints(std::int32_t requestId, const std::uint8_t* body, std::size_t length,
                          std::uint16_t recordSize, std::uint16_t count) {
  // The length is compared with the offset first, because the subtraction that follows is unsigned
  // and would wrap. Records may be longer than the struct: recordSize is the step, and the leading
  // bytes are copied.
  if (body == nullptr || length < static_cast<std::size_t>(kTimeLinePointsAt) || recordSize < sizeof(TTimeLinePoint) ||
      static_cast<std::size_t>(count) * recordSize > length - kTimeLinePointsAt)
    return;
  const char kind = static_cast<char>(body[51]);
  std::lock_guard<std::mutex> lock(lineMutex_);
  auto found = byId_.find(requestId);
  if (found == byId_.end()) return;
  Entry& e = *found->second;
  Series& s = e.Of(kind);
  // The kind comes from the message, so it must name the series that owns this id.
  if (s.requestId != requestId) return;
  const double factor = hooks_.priceFactor ? hooks_.priceFactor(e.key) : 1.0;
  for (std::uint16_t i = 0; i < count; ++i) {
    TTimeLinePoint p;
    std::memcpy(&p, body + kTimeLinePointsAt + static_cast<std::size_t>(i) * recordSize, sizeof p);
    if (factor != 1.0 && factor != 0) p.OptionValue = p.OptionValue * factor;
    // Pushing to the front makes every record older than the one before it, so a page has to
    // arrive newest first to keep the series in time order.
    s.points.push_front(p);
    ++s.pageCount;
  }
}

void TTimeLines::OnPageEnd(std::int32_t requestId, const std::uint8_t* body, std::size_t length, bool more) {
  if (body == nullptr || length < 72) return;
  const char kind = static_cast<char>(body[55]);
  std::vector<Send> sends;
  std::vector<Notice> notices;
  {
    std::lock_guard<std::mutex> lock(lineMutex_);
    auto found = byId_.find(requestId);
    if (found == byId_.end()) return;
    Entry& e = *found->second;
    Series& s = e.Of(kind);
    if (s.requestId != requestId) return;
    // With more pages to come, the server's own 72 bytes go back under the same id. Otherwise the
    // points since the last final page decide: some but too few means a new request from the now
    // older front, enough makes the series idle, and none marks it exhausted. Subscribers are told
    // only when nothing more is requested.
    if (more) {
      sends.push_back({requestId, std::vector<std::uint8_t>(body, body + 72)});
    } else if (s.pageCount > 0) {
      s.pageCount = 0;
      if (static_cast<std::int64_t>(s.points.size()) < s.wanted) {
        sends.push_back(RequestLocked(e, kind, s, requestId));
      } else {
        s.requestId = 0;
        byId_.erase(found);
      }
    } else {
      s.requestId = -1;
      byId_.erase(found);
    }
    if (sends.empty()) notices.push_back({e.key, kind, requestId});
  }
  Flush(sends, notices);
}

void TTimeLines::OnQuote(const std::string& key, std::uint64_t t, std::uint64_t volume,
                         const korvane::TQuoteSnapshot& snap) {
  double last = 0;
  if (volume == 0 || !SnapshotPrice(snap, korvane::kFieldLast, &last)) return;
  std::vector<Send> none;
  std::vector<Notice> notices;
  {
    std::lock_guard<std::mutex> lock(lineMutex_);
    auto found = entries_.find(key);
    if (found == entries_.end()) return;
    Entry& e = *found->second;
    int placement = 0;
    const TTimeSlot* slot = FindMinuteBucket(t, e.tmpl, &placement);
    if (slot == nullptr) return;
    const std::uint32_t td = TradeDateOf(t, slot->DayFlag);
    // An empty series takes live points only once its history is exhausted. A live point put in
    // earlier would become the oldest stamp of the next request.
    auto live = [](const Series& s) { return s.requestId == -1 || !s.points.empty(); };
    if (live(e.t) && (e.t.points.empty() || t >= e.t.points.back().DateTimeStamp)) {
      if (e.t.points.empty() || e.t.points.back().TradeDate != td) {
        TTimeLinePoint p{};
        p.TradeDate = td;
        e.t.points.push_back(p);
      }
      TTimeLinePoint& p = e.t.points.back();
      p.Index += 1;
      p.DateTimeStamp = t;
      CopyAnalytics(snap, p);
    }
    if (live(e.m)) {
      // A slot ending at 0 or 240000000 ends at midnight, so a quote at 23:59:30 gets the next
      // date with time 0.
      const std::uint64_t stamp = slot->End == 0 || slot->End >= 240000000 ? AddDays(LineDateOf(t) * kDateScale, 1, false)
                                                                           : LineDateOf(t) * kDateScale + slot->End;
      if (e.m.points.empty() || e.m.points.back().DateTimeStamp <= stamp) {
        if (e.m.points.empty() || e.m.points.back().Index != slot->Index || e.m.points.back().TradeDate != td) {
          TTimeLinePoint p{};
          p.Index = slot->Index;
          p.TradeDate = td;
          p.DateTimeStamp = stamp;
          e.m.points.push_back(p);
        }
        CopyAnalytics(snap, e.m.points.back());
      }
    }
    if (live(e.d) && (e.d.points.empty() || e.d.points.back().TradeDate <= td)) {
      if (e.d.points.empty() || e.d.points.back().TradeDate != td) {
        TTimeLinePoint p{};
        p.TradeDate = td;
        p.DateTimeStamp = td * kDateScale;
        e.d.points.push_back(p);
      }
      CopyAnalytics(snap, e.d.points.back());
    }
    // Kind 0 and id 0 mark a live update; it goes out even if no series took the quote.
    notices.push_back({key, 0, 0});
  }
  Flush(none, notices);
}

void TTimeLines::Flush(std::vector<Send>& sends, std::vector<Notice>& notices) {
  for (const Send& s : sends)
    if (hooks_.send) hooks_.send(kTimeLineRequest, s.id, s.body.data());
  if (notices.empty()) return;
  CallsInFlight::Pass pass(calls_);
  for (const Notice& n : notices) {
    std::vector<korvane::IVHisQuoteSpi*> spis;
    {
      // Copies the subscribers and marks them in one locked step, then calls them unlocked, so a
      // callback may subscribe or unsubscribe here.
      std::lock_guard<std::mutex> lock(subMutex_);
      auto range = subscribers_.equal_range(n.key);
      for (auto it = range.first; it != range.second; ++it) {
        spis.push_back(it->second);
        pass.Hold(it->second);
      }
    }
    for (auto* spi : spis) spi->OnTimeLine(n.key.c_str(), n.kind, n.id);
  }
}

std::size_t TTimeLines::SeriesSize(const std::string& key, char kind) {
  std::lock_guard<std::mutex> lock(lineMutex_);
  auto found = entries_.find(key);
  return found == entries_.end() ? 0 : found->second->Of(kind).points.size();
}

// Gives 0 for an unknown key as well as for an idle series, and -1 for an exhausted one.
std::int32_t TTimeLines::SeriesRequestId(const std::string& key, char kind) {
  std::lock_guard<std::mutex> lock(lineMutex_);
  auto found = entries_.find(key);
  return found == entries_.end() ? 0 : found->second->Of(kind).requestId;
}

}  // namespace marketfeed
