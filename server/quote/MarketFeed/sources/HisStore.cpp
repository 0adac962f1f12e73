/*
 * Keeps the history series of contracts and time ranges in memory, fills them page by page from
 * the history server, and tells subscribers when they change. A subscription registers the
 * callback, then records under dataMutex_ what must be asked; OnBars stores the records of an
 * answer, and the page end asks for the next page or closes the request. Live quotes update the
 * same series, and reads copy them out under the same lock. Subscriber tables have their own lock,
 * subMutex_, which is not held together with dataMutex_. Requests and notices are gathered under
 * dataMutex_ and carried out by Flush after its release.
 */
#include "HisStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "FixedText.h"

namespace marketfeed {

using korvane::text::FixedText;
using korvane::CltHisQuoteData;
using korvane::IVHisQuoteSpi;

namespace {

// Checked before a subscription looks up a series: TKLineEntry::Series gives null for other kinds,
// and the callers dereference its result at once.
bool IsKind(char kind) { return kind == 'T' || kind == 'D' || kind == 'M' || kind == 'B'; }

// The year is the top part of the packed number, so a plain subtraction moves it:
// 20240315000000000 less this gives 20190315000000000.
constexpr std::uint64_t kFiveYears = 50000000000000ull;  // five years on the packed date-time
// 5 * 365 * 86400 seconds; leap days are not counted, so the start found from the clock falls a
// day or two later than the same calendar date five years back.
constexpr long long kFiveYearSeconds = 157680000;

// The history server sends the bars dated before the end it is given (a page
// request passes the oldest bar held, which must not come again). A range
// holds the bar dated at its own end too: a minute bar is dated at its
// minute's end, so a session's last minute lies exactly at its close. The
// first request of a range asks up to the moment just past that end.
std::uint64_t ServerEndOfRange(std::uint64_t end) { return end == 0 ? 0 : end + 1; }

}  // namespace

// Fixed layout: count at 0, code at 4 to 54, kind at 55, start at 56, end at 64, numbers in the
// machine's byte order. The buffer is cleared first, so a code cut to 50 characters still has a
// zero byte behind it. The caller must supply kHisRequestSize bytes.
void HisRequestBody::Write(std::uint8_t* out) const {
  std::memset(out, 0, kHisRequestSize);
  std::memcpy(out, &wanted, 4);
  std::memcpy(out + 4, code.data(), std::min<std::size_t>(code.size(), 50));
  out[55] = static_cast<std::uint8_t>(kind);
  std::memcpy(out + 56, &start, 8);
  std::memcpy(out + 64, &end, 8);
}

// The reverse of Write. A null or short body gives false and leaves *out as it was.
bool HisRequestBody::Read(const std::uint8_t* body, std::size_t length, HisRequestBody* out) {
  if (body == nullptr || length < static_cast<std::size_t>(kHisRequestSize)) return false;
  std::memcpy(&out->wanted, body, 4);
  out->code = FixedText(body + 4, 51);
  out->kind = static_cast<char>(body[55]);
  std::memcpy(&out->start, body + 56, 8);
  std::memcpy(&out->end, body + 64, 8);
  return true;
}

THisStore::THisStore(Hooks hooks, std::int64_t klineMax) : hooks_(std::move(hooks)), klineMax_(klineMax) {}

// The caller holds dataMutex_ and may use the pointer just as long as it does, since Release can
// destroy the entry once the lock is free.
TKLineEntry* THisStore::FindLocked(const std::string& key) {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second.get();
}

// Finds or creates the entry; the caller holds dataMutex_. Template and domestic flag are taken at
// creation and stay, while the number of pre-open periods is refreshed on each call. Entries sit
// behind unique_ptr, so the raw pointers in byId_ stay good when the map grows.
TKLineEntry* THisStore::MakeLocked(const std::string& key, const Contract& contract) {
  auto& slot = entries_[key];
  if (!slot) {
    slot = std::make_unique<TKLineEntry>();
    slot->key = key.substr(0, 100);
    slot->tmpl = contract.tmpl;
    slot->domestic = contract.domestic;
    // keyText equal to the entry's key later means that no alternative code has been taken for
    // this series.
    for (char k : {'T', 'D', 'M', 'B'}) slot->Series(k)->keyText = slot->key;
  }
  slot->preOpenPeriods = contract.preOpenPeriods;
  return slot.get();
}

// Builds, without sending, the request for the records before the oldest bar held; with an empty
// series the end is 0. The contract key goes through the serverCode hook, but an alternative code
// is sent as it stands. The caller holds dataMutex_ and passes the result on to Flush.
THisStore::Send THisStore::RequestLocked(TKLineEntry& e, char kind, THisSeries& s, std::int32_t id,
                                         std::uint32_t number) {
  Send out{id, {}};
  out.body.wanted = number;
  out.body.code = s.keyText == e.key && hooks_.serverCode ? hooks_.serverCode(e.key) : s.keyText;
  out.body.kind = kind;
  out.body.end = s.bars.empty() ? 0 : s.bars.front().DateTimeStamp;
  out.body.start = 0;
  // Day bars under this prefix, in the key or in the code sent, carry a lower bound five years
  // before the end. For other requests the start stays 0.
  if (kind == 'D' && (e.key.compare(0, 3, "ZCE") == 0 || out.body.code.compare(0, 3, "ZCE") == 0)) {
    // With bars held, the bound is counted back from the oldest one, so each further page can
    // reach five years deeper. The comparison keeps the unsigned subtraction from wrapping.
    if (out.body.end != 0) {
      out.body.start = out.body.end > kFiveYears ? out.body.end - kFiveYears : 0;
    } else {
      // With no bar held there is no end to count from, so the clock gives the bound, as local
      // midnight of that day. A now hook replaces the system clock.
      const std::time_t now = hooks_.now ? hooks_.now() : std::time(nullptr);
      const std::time_t then = now - kFiveYearSeconds;
      std::tm tm{};
      ::localtime_r(&then, &tm);
      out.body.start = static_cast<std::uint64_t>((tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday) *
                       kDateScale;
    }
  }
  return out;
}

// Makes sure a series holds or is fetching at least `wanted` records. Returns 2 when nothing is to
// come (enough held, or the server has no more) and 1 when a request is running or was added to
// *sends; *requestId is written just for 1. With 300 held and 1000 wanted, 700 are asked for.
std::int32_t THisStore::WantLocked(TKLineEntry& e, char kind, std::int64_t wanted, std::int32_t* requestId,
                                   std::vector<Send>* sends) {
  THisSeries& s = *e.Series(kind);
  if (s.requestId == -1) return 2;
  const std::int64_t held = static_cast<std::int64_t>(s.bars.size());
  if (held >= wanted) return 2;
  // The target grows before the check for a running request, so that request serves the new caller
  // too: its page end compares the bars held with the raised target and asks on.
  s.wanted = std::max(s.wanted, wanted);
  if (s.requestId > 0) {
    if (requestId != nullptr) *requestId = s.requestId;
    return 1;
  }
  const std::int32_t id = NextId();
  s.requestId = id;
  s.pageCount = 0;
  s.total = 0;
  // The id leads answers back to the entry; the kind in the answer then picks the series.
  byId_[id] = &e;
  sends->push_back(RequestLocked(e, kind, s, id, static_cast<std::uint32_t>(s.wanted - held)));
  if (requestId != nullptr) *requestId = id;
  return 1;
}

// Registers a callback for a key. With noWait a taken lock gives false and *busy instead of
// blocking. A null callback counts as success and registers nothing, so data can be fetched
// without being notified.
bool THisStore::AddSubscriber(const std::string& key, IVHisQuoteSpi* spi, bool noWait, bool* busy, bool direct) {
  std::unique_lock<std::mutex> lock(subMutex_, std::defer_lock);
  if (noWait) {
    if (!lock.try_lock()) {
      *busy = true;
      return false;
    }
  } else {
    lock.lock();
  }
  if (spi == nullptr) return true;
  // Records that the subscriber holds the key itself and not just through a spread; Release looks
  // at this before it drops the pair below.
  if (direct) direct_.emplace(key, spi);
  auto range = subscribers_.equal_range(key);
  // A pair already present is not added again, otherwise a repeated subscription would be called
  // twice for one notice.
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == spi) return true;
  subscribers_.emplace(key, spi);
  return true;
}

std::int32_t THisStore::Subscribe(const std::string& key, char kind, std::int32_t slice, std::int32_t count,
                                  const Contract& contract, IVHisQuoteSpi* spi, std::int32_t* requestId,
                                  bool noWait) {
  return SubscribeKey(key, kind, slice, count, contract, spi, requestId, noWait, true);
}

// Shared by direct subscriptions and by spread legs (direct false). Returns 0 for bad arguments, 3
// when noWait met a busy subscriber lock, otherwise the result of WantLocked. A count of 0
// registers the callback and asks for nothing.
std::int32_t THisStore::SubscribeKey(const std::string& key, char kind, std::int32_t slice, std::int32_t count,
                                     const Contract& contract, IVHisQuoteSpi* spi, std::int32_t* requestId,
                                     bool noWait, bool direct) {
  if (!IsKind(kind) || key.empty() || count < 0 || slice < 0) return 0;
  std::int64_t wanted = count;
  // A bar of a slice needs several stored records: slice 5 and count 100 want 500 minute records,
  // but 2000 ticks because of the factor 4. The 64-bit cast comes first so that the product cannot
  // overflow 32 bits.
  if (slice != 0) wanted = static_cast<std::int64_t>(slice) * count * (kind == 'T' ? 4 : 1);
  if (count > klineMax_) wanted = klineMax_;
  bool busy = false;
  if (!AddSubscriber(key, spi, noWait, &busy, direct)) return busy ? 3 : 0;
  std::vector<Send> sends;
  std::vector<Notice> none;
  std::int32_t result;
  {
    std::lock_guard<std::mutex> lock(dataMutex_);
    TKLineEntry* e = MakeLocked(key, contract);
    // Auction bars are fetched on the side, 10 records and for domestic contracts alone, without
    // reporting their id. Result and *requestId then describe the minute series, which a 'B' read
    // merges them with.
    if (kind == 'B') {
      if (e->domestic) WantLocked(*e, 'B', 10, nullptr, &sends);
      kind = 'M';
    }
    result = WantLocked(*e, kind, wanted, requestId, &sends);
  }
  // dataMutex_ is already free here: the send hook runs in Flush and may call back into the store.
  Flush(sends, none);
  return result;
}

// Like SubscribeKey, but the goal is a point in time instead of a number of records: 2 when the
// oldest bar held already reaches start or the server has no more, else 1 with the id of the
// running request.
std::int32_t THisStore::SubscribeFrom(const std::string& key, char kind, std::uint64_t start,
                                      const Contract& contract, IVHisQuoteSpi* spi, std::int32_t* requestId,
                                      bool noWait) {
  if (!IsKind(kind) || key.empty()) return 0;
  bool busy = false;
  if (!AddSubscriber(key, spi, noWait, &busy)) return busy ? 3 : 0;
  std::vector<Send> sends;
  std::vector<Notice> none;
  std::int32_t result = 1;
  {
    std::lock_guard<std::mutex> lock(dataMutex_);
    TKLineEntry* e = MakeLocked(key, contract);
    if (kind == 'B') {
      if (e->domestic) WantLocked(*e, 'B', 10, nullptr, &sends);
      kind = 'M';
    }
    THisSeries& s = *e->Series(kind);
    if (s.requestId == -1 || (!s.bars.empty() && s.bars.front().DateTimeStamp <= start)) {
      result = 2;
    } else {
      // The earliest start asked for wins, 0 meaning none yet. A request already running needs
      // nothing else, since its page end checks this field.
      if (s.oldestWanted == 0 || start < s.oldestWanted) s.oldestWanted = start;
      if (s.requestId <= 0) {
        const std::int64_t held = static_cast<std::int64_t>(s.bars.size());
        // Keeps the number asked for above zero when the count target is already met: 1000 held
        // and 800 wanted raise the target to 1625 and ask for 625.
        if (held >= s.wanted) s.wanted = held + 625;
        const std::int32_t id = NextId();
        s.requestId = id;
        s.pageCount = 0;
        s.total = 0;
        byId_[id] = e;
        sends.push_back(RequestLocked(*e, kind, s, id, static_cast<std::uint32_t>(s.wanted - held)));
      }
      if (requestId != nullptr) *requestId = s.requestId;
    }
  }
  Flush(sends, none);
  return result;
}

// True when the entry itself was dropped. The direct mark goes first, or Release would keep the
// pair. The wait comes last, with no lock held, so callbacks still running can use the store while
// they finish.
bool THisStore::Unsubscribe(const std::string& key, IVHisQuoteSpi* spi) {
  {
    std::lock_guard<std::mutex> lock(subMutex_);
    direct_.erase({key, spi});
  }
  const bool last = Release(key, spi);
  calls_.WaitFor(spi);
  return last;
}

// Drops a subscriber's pair unless it still holds the key in another way, then drops the entry
// when no subscriber is left. True just when the entry was erased.
bool THisStore::Release(const std::string& key, IVHisQuoteSpi* spi) {
  bool last = false;
  {
    std::lock_guard<std::mutex> lock(subMutex_);
    // The pair stays while the subscriber still holds the key itself or
    // through one of its spreads.
    if (direct_.count({key, spi}) != 0) return false;
    auto legs = spreadSubscribers_.equal_range(key);
    for (auto it = legs.first; it != legs.second; ++it)
      if (it->second.first == spi) return false;
    auto range = subscribers_.equal_range(key);
    bool found = false;
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == spi) {
        subscribers_.erase(it);
        found = true;
        break;
      }
    }
    last = found && subscribers_.count(key) == 0;
  }
  if (!last) return false;
  std::lock_guard<std::mutex> lock(dataMutex_);
  TKLineEntry* e = FindLocked(key);
  if (e == nullptr) return false;
  const std::size_t held = e->ticks.bars.size() + e->days.bars.size() + e->minutes.bars.size();
  if (static_cast<std::int64_t>(held) > klineMax_) return false;  // a large cache stays for the next subscriber
  // byId_ holds raw pointers, so the ids of this entry must go before the entry is destroyed.
  // Answers that still arrive for them find no id and are ignored.
  for (auto it = byId_.begin(); it != byId_.end();) it = it->second == e ? byId_.erase(it) : std::next(it);
  entries_.erase(key);
  return true;
}

// Asks a held series again from its newest record. A key with its own entry is taken whole, even
// if it contains an operator character. Otherwise "LEG1-LEG2" is cut at the operator into LEG1 and
// LEG2; the result is 1 when at least one leg was asked, and *requestId keeps the id of the last
// one.
std::int32_t THisStore::RequestHisData(const std::string& key, char kind, std::int32_t* requestId) {
  if (HasEntry(key) || key.find_first_of("-+/*") == std::string::npos) return RequestOne(key, kind, requestId);
  // A spread formula: each of its (up to four) held legs is asked again.
  std::int32_t result = 0;
  std::size_t from = 0;
  for (int n = 0; n < 4; ++n) {
    const std::size_t at = key.find_first_of("-+/*", from);
    const std::string leg = key.substr(from, at == std::string::npos ? std::string::npos : at - from);
    if (!leg.empty() && RequestOne(leg, kind, requestId) == 1) result = 1;
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return result;
}

// Gives 0 when the key has no entry or the series was never asked for. A series marked -1 is asked
// again too, as the new id replaces that mark.
std::int32_t THisStore::RequestOne(const std::string& key, char kind, std::int32_t* requestId) {
  std::vector<Send> sends;
  std::vector<Notice> none;
  std::int32_t result = 0;
  {
    std::lock_guard<std::mutex> lock(dataMutex_);
    TKLineEntry* e = FindLocked(key);
    if (e == nullptr) return 0;
    // Kinds other than 'D', 'M' and 'T' ask the minute series again. The
    // series is emptied first in every case: its answer starts from the
    // newest record, and records kept would be held twice.
    if (kind != 'D' && kind != 'T') kind = 'M';
    THisSeries& s = *e->Series(kind);
    if (s.wanted == 0) return 0;
    // Forgetting the old id makes its late answers fall away in OnBars; they would otherwise mix
    // into the emptied series.
    if (s.requestId > 0) byId_.erase(s.requestId);
    // Must come before the clear, as it counts the bars held: with 500 wanted and 620 held after
    // live updates, 620 are asked for.
    s.wanted = std::max<std::int64_t>(s.wanted, static_cast<std::int64_t>(s.bars.size()));
    s.bars.clear();
    const std::int32_t id = NextId();
    s.requestId = id;
    s.pageCount = 0;
    s.total = 0;
    byId_[id] = e;
    sends.push_back(RequestLocked(*e, kind, s, id, static_cast<std::uint32_t>(s.wanted)));
    if (requestId != nullptr) *requestId = id;
    result = 1;
  }
  Flush(sends, none);
  return result;
}

// Asks again for each day, minute and tick series that was ever wanted. The keys are collected
// first because RequestHisData takes dataMutex_ itself, and a std::mutex must not be locked twice
// by one thread.
void THisStore::Relogon() {
  std::vector<std::pair<std::string, char>> again;
  {
    std::lock_guard<std::mutex> lock(dataMutex_);
    for (auto& [key, e] : entries_)
      for (char k : {'D', 'M', 'T'})
        if (e->Series(k)->wanted > 0) again.emplace_back(key, k);
  }
  for (const auto& [key, kind] : again) RequestHisData(key, kind, nullptr);
}

// The common read behind the single-contract calls; the caller holds dataMutex_. A limit of 0
// means none.
std::int32_t THisStore::ReadLocked(TKLineEntry& e, char kind, std::int32_t slice, std::int32_t skip,
                                   std::uint64_t lower, std::uint64_t upper, CltHisQuoteData* out, std::int32_t max,
                                   bool calendar) {
  if (kind == 'B') {
    // Either series empty: the other one through the aggregating copy.
    if (e.minutes.bars.empty() || e.auctions.bars.empty()) {
      const THisSeries& other = e.minutes.bars.empty() ? e.auctions : e.minutes;
      return AggregateBars(e.tmpl, other.bars, other.bars.size(), 'M', slice, skip, lower, upper, out, max, e.key,
                           calendar, hooks_.templateForDate);
    }
    // The merge has no slice: slice and calendar take effect for kind 'B' just when one of the two
    // series is empty.
    return MergeAuctionBars(e.tmpl, e.minutes.bars, e.auctions.bars, skip, lower, upper, out, max);
  }
  THisSeries* s = e.Series(kind);
  if (s == nullptr) return 0;
  return AggregateBars(e.tmpl, s->bars, s->bars.size(), kind, slice, skip, lower, upper, out, max, e.key, calendar,
                       hooks_.templateForDate);
}

std::int32_t THisStore::GetHisQuote(const std::string& key, char kind, std::int32_t slice, std::int32_t skip,
                                    CltHisQuoteData* out, std::int32_t max, bool calendar) {
  std::lock_guard<std::mutex> lock(dataMutex_);
  TKLineEntry* e = FindLocked(key);
  return e == nullptr ? 0 : ReadLocked(*e, kind, slice, skip, 0, 0, out, max, calendar);
}

std::int32_t THisStore::GetHisQuoteFrom(const std::string& key, char kind, std::uint64_t start, std::uint64_t end,
                                        std::int32_t slice, CltHisQuoteData* out, std::int32_t max, bool calendar) {
  if (max < 1) return 0;
  std::lock_guard<std::mutex> lock(dataMutex_);
  TKLineEntry* e = FindLocked(key);
  return e == nullptr ? 0 : ReadLocked(*e, kind, slice, 0, start, end, out, max, calendar);
}

// Counts by doing the aggregation into a scratch array as large as the series, so it costs about
// as much as a full read and holds the lock meanwhile.
std::int32_t THisStore::CountHisQuote(const std::string& key, char kind, std::int32_t slice,
                                      std::uint64_t dateTime) {
  if (kind != 'T' && kind != 'M' && kind != 'D') return 0;
  std::lock_guard<std::mutex> lock(dataMutex_);
  TKLineEntry* e = FindLocked(key);
  if (e == nullptr) return 0;
  THisSeries& s = *e->Series(kind);
  if (s.bars.empty()) return 0;
  std::vector<CltHisQuoteData> bars(s.bars.size());
  // A limit of 0 would mean no limit to AggregateBars; 1 lies before any real stamp, so the call
  // still runs as one with a lower limit.
  return AggregateBars(e->tmpl, s.bars, s.bars.size(), kind, slice, 0, dateTime == 0 ? 1 : dateTime, 0, bars.data(),
                       static_cast<std::int32_t>(bars.size()), key, true, hooks_.templateForDate);
}

// Stores the records of one answer; whether more are needed is decided at the page end. The checks
// run in this order because the subtraction in the last one would wrap for a body shorter than its
// head. Records larger than CltHisQuoteData are accepted: recordSize is the step and the extra
// bytes are passed over.
void THisStore::OnBars(std::int32_t requestId, const std::uint8_t* body, std::size_t length,
                       std::uint16_t recordSize, std::uint16_t count) {
  if (body == nullptr || length < static_cast<std::size_t>(kHisRecordsHead) ||
      recordSize < sizeof(CltHisQuoteData) ||
      static_cast<std::size_t>(count) * recordSize > length - kHisRecordsHead)
    return;  // a malformed answer changes nothing
  const std::string answerKey = FixedText(body, 51);
  const char kind = static_cast<char>(body[51]);
  std::vector<CltHisQuoteData> bars(count);
  for (std::uint16_t i = 0; i < count; ++i)
    std::memcpy(&bars[i], body + kHisRecordsHead + static_cast<std::size_t>(i) * recordSize, sizeof(CltHisQuoteData));

  std::lock_guard<std::mutex> lock(dataMutex_);
  // Range requests and K-line requests have separate id maps; an id found in neither belongs to a
  // request given up meanwhile, and its records are dropped.
  auto range = rangeById_.find(requestId);
  if (range != rangeById_.end()) {
    THisSeries& rs = range->second->series;
    if (rs.requestId != requestId) return;
    if (answerKey != rs.keyText && hooks_.transform)
      hooks_.transform(range->second->key, answerKey, bars.data(), bars.size(), true);
    // Records have to arrive newest first: each goes to the front, so 10:03, 10:02, 10:01 end up
    // in ascending order. The front is then the oldest bar, from which the next page is asked.
    for (const CltHisQuoteData& r : bars) rs.bars.push_front(r);
    rs.pageCount += count;
    return;
  }
  auto found = byId_.find(requestId);
  if (found == byId_.end()) return;
  TKLineEntry& e = *found->second;
  THisSeries* s = e.Series(kind);
  if (s == nullptr || s->requestId != requestId) return;
  // An answer labelled with another code than keyText is transformed before it is stored, so that
  // the series does not mix prices of two codes.
  if (answerKey != s->keyText && hooks_.transform) hooks_.transform(e.key, answerKey, bars.data(), bars.size(), false);
  const bool dropPreOpen = kind == 'B' && e.key.compare(0, 3, "ZCE") == 0 && e.preOpenPeriods > 1;
  for (const CltHisQuoteData& r : bars) {
    // 85900000 is 08:59:00.000 as hhmmssmmm. Bars skipped here are not counted in pageCount
    // either.
    if (dropPreOpen && r.DateTimeStamp % kDateScale == 85900000) continue;
    s->bars.push_front(r);
    ++s->pageCount;
  }
}

// Decides what follows a K-line page: another page under the same id, an alternative code, or the
// end of the request with a notice. The caller holds dataMutex_ and passes an empty *out, because
// an empty list further down is read as "nothing more was asked".
void THisStore::OnKLinePageEndLocked(std::int32_t requestId, char kind, std::vector<Send>* out,
                                     std::vector<Notice>* notices) {
  std::vector<Send>& sends = *out;
  auto found = byId_.find(requestId);
  if (found == byId_.end()) return;
  TKLineEntry& e = *found->second;
  THisSeries* s = e.Series(kind);
  if (s == nullptr || s->requestId != requestId) return;
  const std::int64_t held = static_cast<std::int64_t>(s->bars.size());
  if (s->pageCount > 0) {
    s->total += s->pageCount;
    s->pageCount = 0;
    // With 1000 wanted and 600 held, the next page asks for the 400 missing, ending before the
    // oldest bar now held.
    if (held < s->wanted) {
      sends.push_back(RequestLocked(e, kind, *s, requestId, static_cast<std::uint32_t>(s->wanted - held)));
    } else if (s->oldestWanted != 0 && s->bars.front().DateTimeStamp > s->oldestWanted) {
      // The count is met but the time asked for by SubscribeFrom is not reached, so the target
      // moves on by 625 records per page until the oldest bar is early enough.
      s->wanted += 625;
      sends.push_back(RequestLocked(e, kind, *s, requestId, static_cast<std::uint32_t>(s->wanted - held)));
    } else {
      // 0 leaves the series idle: a later subscription that wants more can start a new request.
      s->requestId = 0;
      byId_.erase(requestId);
    }
  } else {
    std::string alternative;
    // An empty page leads to another code just when this request brought no record at all and the
    // series still uses its own key. Since keyText changes with the attempt, it happens once for a
    // series.
    if (s->total == 0 && s->keyText == e.key && hooks_.alternativeCode) alternative = hooks_.alternativeCode(e.key);
    if (!alternative.empty()) {
      s->keyText = alternative;
      sends.push_back(RequestLocked(e, kind, *s, requestId, static_cast<std::uint32_t>(std::max<std::int64_t>(
                                                                   s->wanted - held, 0))));
    } else {
      byId_.erase(requestId);
      // -1 tells later subscriptions that waiting is pointless; they get 2 at once.
      s->requestId = -1;
    }
  }
  if (sends.empty()) {
    // Live quotes leave a series alone while it waits for its answer: the
    // newest day bar, the ticks and the minute bar the answer ends before (a
    // trade quoted meanwhile; the quote's volume past the answer's newest tick
    // or minute becomes one tick or goes into its minute, as the next live
    // quote would make it) are taken from the snapshot. The answer and the
    // quotes come on two links, so the quote of a trade the answer was made
    // before may well be read first.
    if ((kind == 'D' || kind == 'T' || kind == 'M') && hooks_.snapshot) {
      korvane::TQuoteSnapshot snap{};
      std::uint64_t volume = 0, position = 0, stamp = 0;
      double last = 0;
      if (hooks_.snapshot(e.key, &snap) && SnapshotQty(snap, korvane::kFieldTotalQty, &volume) &&
          SnapshotQty(snap, korvane::kFieldPositionQty, &position) &&
          SnapshotPrice(snap, korvane::kFieldLast, &last) && last > 0 &&
          SnapshotQty(snap, korvane::kFieldUpdateTime, &stamp) && IsValidDate(static_cast<std::uint32_t>(stamp / kDateScale))) {
        int placement = 0;
        const korvane::TTimeSlot* bucket = FindMinuteBucket(stamp, e.tmpl, &placement);
        // Outside the sessions a live quote makes no minute bar either.
        if (bucket != nullptr && kind == 'M' && volume > 0) UpdateMinuteBar(e, volume, stamp, snap, *bucket);
        if (bucket == nullptr && e.tmpl != nullptr && e.tmpl->MinuteCount > 0)
          bucket = &e.tmpl->Minutes[e.tmpl->MinuteCount - 1];
        if (bucket != nullptr && kind == 'D') UpdateDayBar(e, volume, stamp, snap, *bucket, true);
        if (bucket != nullptr && kind == 'T' && volume > 0) UpdateTickSeries(e, volume, stamp, snap, *bucket, klineMax_);
      }
    }
    // Sent for an empty outcome as well, so a subscriber to a contract without history still
    // learns that its request is over.
    notices->push_back({e.key, kind, requestId});
  }
}

// 56 bytes are the least that hold the kind at offset 55, the same place as in a request. The
// range handler goes first and returns false for an id that is not its own.
void THisStore::OnPageEnd(std::int32_t requestId, const std::uint8_t* body, std::size_t length) {
  if (body == nullptr || length < 56) return;
  const char kind = static_cast<char>(body[55]);
  std::vector<Send> sends;
  std::vector<Notice> notices;
  {
    std::lock_guard<std::mutex> lock(dataMutex_);
    if (!OnRangePageEndLocked(requestId, &sends, &notices)) OnKLinePageEndLocked(requestId, kind, &sends, &notices);
  }
  Flush(sends, notices);
}

// Carries one live quote into the series of its contract; a key without an entry is ignored.
void THisStore::OnQuote(const std::string& key, std::uint64_t t, std::uint64_t volume,
                        const korvane::TQuoteSnapshot& s) {
  std::vector<Send> none;
  std::vector<Notice> notices;
  {
    std::lock_guard<std::mutex> lock(dataMutex_);
    TKLineEntry* e = FindLocked(key);
    if (e == nullptr) return;
    int placement = 0;
    const korvane::TTimeSlot* bucket = FindMinuteBucket(t, e->tmpl, &placement);
    // Outside the minute slots the quote can still become a tick, placed in the template's last
    // minute, but no bar changes and no notice goes out.
    if (bucket == nullptr) {
      if (e->tmpl != nullptr && e->tmpl->MinuteCount > 0)
        UpdateTickSeries(*e, volume, t, s, e->tmpl->Minutes[e->tmpl->MinuteCount - 1], klineMax_);
      return;
    }
    UpdateTickSeries(*e, volume, t, s, *bucket, klineMax_);
    // Placement -1 is a quote of the opening auction, which also goes into the auction bar. Its
    // notice is queued first and Flush keeps the order.
    if (placement == -1 && e->domestic) {
      UpdateAuctionBar(*e, volume, t, s, *bucket);
      notices.push_back({key, 'B', 0});  // still before kind 0
    }
    UpdateMinuteBar(*e, volume, t, s, *bucket);
    UpdateDayBar(*e, volume, t, s, *bucket, false);
    notices.push_back({key, 0, 0});
  }
  Flush(none, notices);
}

// Sends the requests, then calls the subscribers. Must be entered without either lock: callbacks
// may subscribe, read or unsubscribe from within.
void THisStore::Flush(std::vector<Send>& sends, std::vector<Notice>& notices) {
  for (const Send& send : sends) {
    std::uint8_t body[kHisRequestSize];
    send.body.Write(body);
    // The body lives on the stack for this one send, so the hook has to copy what it needs later.
    if (hooks_.send) hooks_.send(kHisRequest, send.requestId, body);
  }
  if (notices.empty()) return;
  // Marks the subscribers about to be called, which is what the WaitFor of the unsubscribe calls
  // looks at.
  CallsInFlight::Pass pass(calls_);
  for (const Notice& n : notices) {
    std::vector<IVHisQuoteSpi*> spis;
    {
      std::lock_guard<std::mutex> lock(subMutex_);
      auto& table = n.range ? rangeSubscribers_ : subscribers_;
      auto range = table.equal_range(n.key);
      for (auto it = range.first; it != range.second; ++it) {
        spis.push_back(it->second);
        // Held while subMutex_ is still locked: a subscriber is either removed before this lookup
        // and not called, or already marked when its unsubscribe starts to wait.
        pass.Hold(it->second);
      }
    }
    std::vector<std::pair<IVHisQuoteSpi*, std::string>> spreads;
    if (!n.range) {
      std::lock_guard<std::mutex> lock(subMutex_);
      auto legs = spreadSubscribers_.equal_range(n.key);
      for (auto it = legs.first; it != legs.second; ++it) {
        spreads.push_back(it->second);
        pass.Hold(it->second.first);
      }
    }
    for (IVHisQuoteSpi* spi : spis) {
      if (n.range) spi->OnHisQuoteFrom(n.contract.c_str(), n.kind, n.start, n.end, n.requestId);
      else spi->OnHisQuote(n.key.c_str(), n.kind, n.requestId);
    }
    // A spread's subscriber is also in the leg's own table, so it hears of the leg first and then
    // of the spread under the spread's key.
    for (const auto& [spi, spread] : spreads) spi->OnHisQuote(spread.c_str(), n.kind, n.requestId);
  }
}

bool THisStore::HasEntry(const std::string& key) {
  std::lock_guard<std::mutex> lock(dataMutex_);
  return FindLocked(key) != nullptr;
}

std::size_t THisStore::SeriesSize(const std::string& key, char kind) {
  std::lock_guard<std::mutex> lock(dataMutex_);
  TKLineEntry* e = FindLocked(key);
  THisSeries* s = e == nullptr ? nullptr : e->Series(kind);
  return s == nullptr ? 0 : s->bars.size();
}

// 0 stands for an idle series as well as for an unknown key or kind.
std::int32_t THisStore::SeriesRequestId(const std::string& key, char kind) {
  std::lock_guard<std::mutex> lock(dataMutex_);
  TKLineEntry* e = FindLocked(key);
  THisSeries* s = e == nullptr ? nullptr : e->Series(kind);
  return s == nullptr ? 0 : s->requestId;
}

// ---- Ranges ----

std::string THisStore::RangeKey(const std::string& key, char kind, std::uint64_t start, std::uint64_t end) {
  // The key is cut to 100 characters and two u64 take at most 20 digits each, so the text needs at
  // most 145 bytes with its end. A minute range reads like
  // KEY_M_20240315090000000_20240315150000000.
  char text[200];
  std::snprintf(text, sizeof text, "%s_%c_%llu_%llu", key.substr(0, 100).c_str(), kind,
                static_cast<unsigned long long>(start), static_cast<unsigned long long>(end));
  return text;
}

// Asks for the minute bars of a fixed span and, for domestic contracts, its auction bars. Minutes
// come last, so the result is theirs: 1 for a running request, 2 when the server had nothing more.
std::int32_t THisStore::SubscribeRange(const std::string& key, std::uint64_t start, std::uint64_t end,
                                       const Contract& contract, IVHisQuoteSpi* spi, std::int32_t* requestId) {
  if (key.empty()) return 0;
  std::vector<Send> sends;
  std::vector<Notice> none;
  std::int32_t result = 0;
  std::vector<char> kinds;
  if (contract.domestic) kinds.push_back('B');
  kinds.push_back('M');
  for (char kind : kinds) {
    const std::string rangeKey = RangeKey(key, kind, start, end);
    {
      std::lock_guard<std::mutex> lock(subMutex_);
      auto range = rangeSubscribers_.equal_range(rangeKey);
      bool present = false;
      for (auto it = range.first; it != range.second; ++it) present = present || it->second == spi;
      if (!present && spi != nullptr) rangeSubscribers_.emplace(rangeKey, spi);
    }
    std::lock_guard<std::mutex> lock(dataMutex_);
    auto& slot = ranges_[rangeKey];
    if (!slot) {
      slot = std::make_unique<RangeEntry>();
      slot->key = key.substr(0, 100);
      slot->tmpl = contract.tmpl;
      slot->kind = kind;
      // The start as given is kept because notices rebuild the range key from it. The start sent
      // may differ: for auction bars it is one hour earlier, 20240315093000000 becoming
      // 20240315083000000. A start before 01:00 stays, as the subtraction would borrow from the
      // date.
      slot->callerStart = start;
      // Auction bars a little earlier: their stamp is the slot's start.
      slot->start = kind == 'B' && start % kDateScale >= 10000000 ? start - 10000000 : start;
      slot->end = end;
      slot->series.keyText = slot->key;
    }
    THisSeries& s = slot->series;
    if (s.requestId == -1) {
      result = 2;
      continue;
    }
    // 0 is a new range or one already completed; a completed one asks for what lies before its
    // oldest bar. Times bound the request, so no record count is set.
    if (s.requestId == 0) {
      const std::int32_t id = NextId();
      s.requestId = id;
      s.pageCount = 0;
      s.total = 0;
      rangeById_[id] = slot.get();
      Send send{id, {}};
      send.body.code = hooks_.serverCode ? hooks_.serverCode(slot->key) : slot->key;
      send.body.kind = kind;
      send.body.start = slot->start;
      send.body.end = s.bars.empty() ? ServerEndOfRange(slot->end) : s.bars.front().DateTimeStamp;
      sends.push_back(send);
    }
    if (requestId != nullptr) *requestId = s.requestId;
    result = 1;
  }
  Flush(sends, none);
  return result;
}

// Both kinds are tried, whether or not an auction range was made, and the range's bars go with it.
// The result is 0 in each case.
std::int32_t THisStore::UnsubscribeRange(const std::string& key, std::uint64_t start, std::uint64_t end,
                                         IVHisQuoteSpi* spi) {
  for (char kind : {'B', 'M'}) {
    const std::string rangeKey = RangeKey(key, kind, start, end);
    {
      std::lock_guard<std::mutex> lock(subMutex_);
      auto range = rangeSubscribers_.equal_range(rangeKey);
      for (auto it = range.first; it != range.second; ++it) {
        if (it->second == spi) {
          rangeSubscribers_.erase(it);
          break;
        }
      }
    }
    std::lock_guard<std::mutex> lock(dataMutex_);
    auto found = ranges_.find(rangeKey);
    if (found == ranges_.end()) continue;
    // rangeById_ points into the entry, so the id has to go before the entry is destroyed.
    if (found->second->series.requestId > 0) rangeById_.erase(found->second->series.requestId);
    ranges_.erase(found);
  }
  calls_.WaitFor(spi);
  return 0;
}

// Start and end must be those of the subscription, because they are part of the key. With both
// series filled they are merged without a slice; with one filled, the slice applies.
std::int32_t THisStore::GetHisQuoteRange(const std::string& key, std::uint64_t start, std::uint64_t end,
                                         std::int32_t slice, CltHisQuoteData* out, std::int32_t max) {
  if (max < 1) return 0;
  std::lock_guard<std::mutex> lock(dataMutex_);
  auto minutes = ranges_.find(RangeKey(key, 'M', start, end));
  auto auctions = ranges_.find(RangeKey(key, 'B', start, end));
  const RangeEntry* m = minutes == ranges_.end() ? nullptr : minutes->second.get();
  const RangeEntry* b = auctions == ranges_.end() ? nullptr : auctions->second.get();
  if (m != nullptr && b != nullptr && !m->series.bars.empty() && !b->series.bars.empty())
    return MergeAuctionBars(m->tmpl, m->series.bars, b->series.bars, 0, 0, 0, out, max);
  const RangeEntry* one = m != nullptr && !m->series.bars.empty() ? m : b;
  if (one == nullptr) return 0;
  return AggregateBars(one->tmpl, one->series.bars, one->series.bars.size(), 'M', slice, 0, 0, 0, out, max,
                       std::string(), true, hooks_.templateForDate);
}

// The counterpart of OnKLinePageEndLocked for ranges, where the start time and not a count
// decides. True means the id was a range's, even if nothing was left to do, so the K-line handler
// is not tried.
bool THisStore::OnRangePageEndLocked(std::int32_t requestId, std::vector<Send>* sends, std::vector<Notice>* notices) {
  auto found = rangeById_.find(requestId);
  if (found == rangeById_.end()) return false;
  RangeEntry& r = *found->second;
  THisSeries& s = r.series;
  if (s.requestId != requestId) return true;
  auto request = [&](const std::string& code, std::uint64_t end) {
    Send send{requestId, {}};
    send.body.code = code;
    send.body.kind = r.kind;
    send.body.start = r.start;
    send.body.end = end;
    sends->push_back(send);
  };
  if (s.pageCount > 0) {
    s.total += s.pageCount;
    s.pageCount = 0;
    // The page brought records, so there is a front bar. With a start of 09:00 and an oldest bar
    // of 10:15 the next page ends before 10:15; a bar at or before the start completes the range.
    if (s.bars.front().DateTimeStamp > r.start) {
      request(s.keyText == r.key && hooks_.serverCode ? hooks_.serverCode(r.key) : s.keyText,
              s.bars.front().DateTimeStamp);
      return true;
    }
    s.requestId = 0;
    rangeById_.erase(found);
  } else {
    std::string alternative;
    // One try with the alternative code, from the end of the range again, when this request
    // brought nothing under the own key.
    if (s.total == 0 && s.keyText == r.key && hooks_.alternativeCode) alternative = hooks_.alternativeCode(r.key);
    if (!alternative.empty()) {
      s.keyText = alternative;
      request(alternative, ServerEndOfRange(r.end));
      return true;
    }
    s.requestId = -1;
    rangeById_.erase(found);
  }
  // Uses callerStart, since the subscribers are filed under the start they gave and not under the
  // earlier one sent for auction bars. The entry belongs to ranges_, so r is still valid after its
  // id was erased.
  Notice n{RangeKey(r.key, r.kind, r.callerStart, r.end), r.kind, requestId};
  n.range = true;
  n.contract = r.key;
  n.start = r.callerStart;
  n.end = r.end;
  notices->push_back(n);
  return true;
}

// ---- Spreads ----

std::int32_t THisStore::SubscribeSpread(const Spread& spread, char kind, std::int32_t slice, std::int32_t count,
                                        IVHisQuoteSpi* spi, std::int32_t* requestId, bool noWait) {
  if (spread.legCount < 2 || spread.legCount > 4) return 0;
  const char legKind = kind == 'B' ? 'M' : kind;
  std::int32_t result = 2;
  for (int j = 0; j < spread.legCount; ++j) {
    const std::string& leg = spread.legs[j];
    if (leg.empty()) continue;
    // Files the callback under the leg with the spread's key, so a change of the leg can be
    // reported as a change of the spread.
    if (spi != nullptr) {
      std::lock_guard<std::mutex> lock(subMutex_);
      auto range = spreadSubscribers_.equal_range(leg);
      bool present = false;
      for (auto it = range.first; it != range.second; ++it)
        present = present || (it->second.first == spi && it->second.second == spread.key);
      if (!present) spreadSubscribers_.emplace(leg, std::make_pair(spi, spread.key));
    }
    std::int32_t id = 0;
    const std::int32_t r = SubscribeKey(leg, legKind, slice, count, spread.legContracts[j], spi, &id, noWait, false);
    if (r == 0) return 0;
    if (r == 1 && requestId != nullptr) *requestId = id;
    // 2 remains while each leg so far gave 2; one leg still loading turns it to 1, so 2, 1, 2
    // gives 1.
    if (!(result == 2 && r == 2)) result = r == 3 ? 3 : 1;
  }
  return result;
}

// The spread's pairs are removed for its legs first, because Release keeps a leg while such a pair
// exists. Legs held directly or through another spread of this subscriber stay.
void THisStore::UnsubscribeSpread(const Spread& spread, IVHisQuoteSpi* spi) {
  {
    std::lock_guard<std::mutex> lock(subMutex_);
    for (int j = 0; j < spread.legCount && j < 4; ++j) {
      auto range = spreadSubscribers_.equal_range(spread.legs[j]);
      for (auto it = range.first; it != range.second;)
        it = it->second.first == spi && it->second.second == spread.key ? spreadSubscribers_.erase(it) : std::next(it);
    }
  }
  for (int j = 0; j < spread.legCount && j < 4; ++j)
    if (!spread.legs[j].empty()) Release(spread.legs[j], spi);
  calls_.WaitFor(spi);
}

// Reads each leg into its buffer and lets ComposeSpreadBars match them; one leg without an entry
// gives 0 bars.
std::int32_t THisStore::GetSpreadHisQuote(const Spread& spread, char kind, std::int32_t slice, std::int32_t skip,
                                          CltHisQuoteData* out, std::int32_t max, bool calendar) {
  if (spread.legCount < 2 || spread.legCount > 4 || !spread.formula || spread.tmpl == nullptr || max < 1) return 0;
  // Skipped matches need leg bars too: max 100 and skip 20 read up to 120 per leg, with
  // kSpreadLegMax as the ceiling. The sum is made in 64 bits so that a large max cannot overflow.
  const std::int32_t want = static_cast<std::int32_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(max) + std::max(skip, 0), kSpreadLegMax));
  std::lock_guard<std::mutex> lock(dataMutex_);
  SpreadLeg legs[4];
  for (int j = 0; j < spread.legCount; ++j) {
    TKLineEntry* e = FindLocked(spread.legs[j]);
    if (e == nullptr) return 0;
    // Buffers are made at first use and shared by later spread reads, so dataMutex_ must stay held
    // until the composition is done.
    if (!legBuffers_[j]) legBuffers_[j] = std::make_unique<CltHisQuoteData[]>(kSpreadLegMax);
    legs[j].bars = legBuffers_[j].get();
    // The legs are read without a skip, which counts matched bars: skipping in each leg would
    // shift them against each other where one has gaps.
    legs[j].count = ReadLocked(*e, kind == 'B' ? 'M' : kind, slice, 0, 0, 0, legBuffers_[j].get(), want, calendar);
    legs[j].ratio = spread.ratios[j];
  }
  return ComposeSpreadBars(spread.tmpl, kind, legs, spread.legCount, spread.formula, skip, out, max);
}

}  // namespace marketfeed
