/*
 * Turns the template replies of the quote source into per-minute trading tables and answers
 * queries by commodity and date. OnTemplates must come before the two relation replies, which link
 * codes only to templates already present; Build then expands each template once into minutes and
 * auction points. Queries take the shared lock, map a companion code to the one it mirrors, and
 * prefer a dated template over the regular one. TSpreadTimes intersects the expanded minutes of
 * several legs to get the sessions of a spread, under a lock of its own.
 */
#include "TimeTemplates.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "FixedText.h"

namespace marketfeed {

using korvane::text::FixedText;
using namespace korvane;

namespace {

bool IsDomestic(const std::string& exchange) {
  // The exchanges whose auction points count as extra entries in MinuteCount and Minute; for the
  // others the series holds plain minutes only.
  static const std::set<std::string> domestic = {"ZCE", "DCE", "SHFE", "CFFEX", "INE", "GFEX", "SSE", "SZSE"};
  return domestic.count(exchange) != 0;
}

// One minute later, seconds kept, milliseconds dropped; 23:59 gives 00:00.
std::uint32_t NextMinute(std::uint32_t t) {
  // Times are HHMMSSmmm as one decimal number: 93015500 is 09:30:15.500 and gives 93115000.
  std::uint32_t h = t / 10000000, m = t / 100000 % 100;
  const std::uint32_t s = t / 1000 % 100;
  if (++m == 60) {
    m = 0;
    if (++h == 24) h = 0;
  }
  return h * 10000000 + m * 100000 + s * 1000;
}

// Expects a checked time of day: 210000000 gives 1260, while 24:00 would give 1440, beyond the
// 0..1439 of a day.
std::uint16_t MinuteOfDay(std::uint32_t t) { return static_cast<std::uint16_t>(t / 10000000 * 60 + t / 100000 % 100); }

// Pages over a map keyed by text (the paging convention of the store).
template <typename Map>
std::int32_t PageRecords(const Map& map, const char* fromKey, const void** out, std::int32_t max, bool next) {
  // An empty or null key starts at the first record. Otherwise the key must exist: with next the
  // page starts behind it and holds up to max records, without next it is that one record. The
  // pointers refer to the stored blocks, not to copies.
  if (out == nullptr || max <= 0) return 0;
  auto it = map.begin();
  if (fromKey != nullptr && fromKey[0] != 0) {
    it = map.find(fromKey);
    if (it == map.end()) return 0;
    if (next) ++it;
  }
  std::int32_t n = 0;
  for (; it != map.end() && n < max; ++it) {
    out[n++] = it->second.get();
    if (!next) break;
  }
  return n;
}

}  // namespace

bool IsTimeOfDay(std::uint32_t time, bool asEnd) {
  // 24:00 passes only as an end; as a start it would fall outside the minute table.
  if (asEnd && time == kEndOfDay) return true;
  return time / 10000000 < 24 && time / 100000 % 100 < 60 && time / 1000 % 100 < 60;
}

// Fills Minutes, Auctions and the minute-of-day lookup from the session points, which come in
// pairs of an open ('3') and a close ('4' or '5'). The first pair that does not fit ends the
// expansion, and a last point without a partner is ignored.
void ExpandTemplate(TTimeTemplate* t) {
  t->MinuteCount = 0;
  t->AuctionCount = 0;
  for (auto& m : t->MinuteOfDay) m = kNoMinuteSlot;
  for (int pair = 0; pair + 1 < t->SessionPointCount; pair += 2) {
    TTimeSlot& open = t->Sessions[pair];
    TTimeSlot& close = t->Sessions[pair + 1];
    // OnTemplates fills only Begin, so a close normally takes its time from there.
    if (open.Kind != '3' || (close.Kind != '4' && close.Kind != '5')) break;
    // 24:00 closes at the next day's 00:00.
    std::uint32_t closeTime = close.End != 0 ? close.End : close.Begin;
    char closeDay = close.DayFlag;
    if (closeTime == kEndOfDay) {
      closeTime = 0;
      ++closeDay;
    }
    std::uint32_t time = open.Begin;
    char day = open.DayFlag;
    // An open at 09:00, 09:30 or 21:00 gets an auction point in front of its minutes, at most two
    // a template.
    if ((time == 90000000 || time == 93000000 || time == 210000000) && t->AuctionCount < 2) {
      TTimeSlot& point = t->Auctions[t->AuctionCount++];
      point = TTimeSlot{};
      // The position in the series of minutes and auctions together, which Minute relies on. With
      // 21:00-23:00 first (120 minutes), the auction of a following 09:00 open gets 2 - 1 + 120 =
      // 121.
      point.Index = static_cast<std::uint16_t>(t->AuctionCount - 1 + t->MinuteCount);
      point.Begin = point.End = time;
      point.Kind = '2';
      point.DayFlag = day;
      point.Link = point.Index;
    }
    bool first = true;
    // The cap covers all pairs together: a template never holds more minutes than a day has.
    while (t->MinuteCount < 1440) {
      const std::uint32_t next = NextMinute(time);
      // The day is compared too, because a night session closes at a smaller number than it opens:
      // for 21:00 to 02:30 of the next day, 21:01 is already greater than 02:30, and the loop
      // would end at once.
      if (next > closeTime && day >= closeDay) break;
      TTimeSlot& minute = t->Minutes[t->MinuteCount];
      minute = TTimeSlot{};
      minute.Index = t->MinuteCount;
      minute.Begin = time;
      minute.End = next;
      minute.DayFlag = day;
      if (first) open.Link = minute.Index;
      first = false;
      t->MinuteOfDay[MinuteOfDay(time)] = minute.Index;
      // One past the last minute of the session: for 09:00-10:15 as the first pair the last index
      // is 74 and the link 75.
      if (next == closeTime) close.Link = static_cast<std::uint16_t>(minute.Index + 1);
      ++t->MinuteCount;
      // The minute that starts at 23:59 still belongs to the old day; the day moves on before
      // 00:00 is handled.
      if (time / 100000 == 2359) ++day;
      time = next;
    }
  }
}

bool TTimeTemplates::OnTemplates(const std::uint8_t* body, std::size_t length, std::uint16_t count,
                                 std::uint16_t recordSize) {
  // A record is 11 bytes of template number, 4 of time, 1 of kind and 1 of day flag. Longer
  // records are stepped over by recordSize and their tail is ignored.
  if (recordSize < 17 || static_cast<std::size_t>(count) * recordSize > length) {
    if (log) log("time template reply of " + std::to_string(length) + " bytes for " + std::to_string(count) + " records refused");
    return false;
  }
  std::unique_lock<std::shared_mutex> lock(mutex_);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* r = body + static_cast<std::size_t>(i) * recordSize;
    const std::string number = FixedText(r, 11);
    std::uint32_t time;
    // Offset 11 is not aligned for a 32-bit read, hence the copy.
    std::memcpy(&time, r + 11, 4);
    const char kind = static_cast<char>(r[15]);
    // A start indexes the minute table: it must be a time of day.
    if (!IsTimeOfDay(time, kind == '4' || kind == '5')) {
      if (log) log("time template " + number + ": time " + std::to_string(time) + " refused");
      continue;
    }
    // The raw record is kept for Records even when its template is already full below.
    auto rec = std::make_unique<std::uint8_t[]>(17);
    std::memcpy(rec.get(), r, 17);
    records_.push_back(std::move(rec));
    auto& t = templates_[number];
    // Held by pointer, so the addresses stored by commodity and by date stay valid while the table
    // grows.
    if (!t) t = std::make_unique<TTimeTemplate>();
    // Sixteen points make eight open/close pairs; further ones do not enter the template.
    if (t->SessionPointCount >= 16) continue;
    TTimeSlot& s = t->Sessions[t->SessionPointCount];
    s = TTimeSlot{};
    s.Index = t->SessionPointCount++;
    s.Begin = time;
    s.Kind = kind;
    s.DayFlag = static_cast<char>(r[16]);
  }
  return true;
}

bool TTimeTemplates::OnCommodityTemplates(const std::uint8_t* body, std::size_t length, std::uint16_t count,
                                          std::uint16_t recordSize) {
  if (recordSize < 32 || static_cast<std::size_t>(count) * recordSize > length) {
    if (log) log("commodity template reply refused");
    return false;
  }
  std::unique_lock<std::shared_mutex> lock(mutex_);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* r = body + static_cast<std::size_t>(i) * recordSize;
    const std::string code = FixedText(r, 21), number = FixedText(r + 21, 11);
    auto t = templates_.find(number);
    // A code whose template number is unknown gets no link here, but its raw record is still kept
    // for paging.
    if (t != templates_.end()) byCommodity_.emplace(code, t->second.get());
    // The first raw record of a code stays; repeats do not replace it, so pointers already handed
    // out keep their contents.
    if (commodityRecords_.count(code)) continue;
    auto rec = std::make_unique<std::uint8_t[]>(32);
    std::memcpy(rec.get(), r, 32);
    commodityRecords_.emplace(code, std::move(rec));
  }
  return true;
}

bool TTimeTemplates::OnTempTemplates(const std::uint8_t* body, std::size_t length, std::uint16_t count,
                                     std::uint16_t recordSize) {
  // Bytes 0..20 hold the code, 21..31 the template number, 32..35 the first date and 36..39 the
  // last.
  if (recordSize < 40 || static_cast<std::size_t>(count) * recordSize > length) {
    if (log) log("dated template reply refused");
    return false;
  }
  std::unique_lock<std::shared_mutex> lock(mutex_);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* r = body + static_cast<std::size_t>(i) * recordSize;
    const std::string code = FixedText(r, 21), number = FixedText(r + 21, 11);
    std::uint32_t first, last;
    std::memcpy(&first, r + 32, 4);
    std::memcpy(&last, r + 36, 4);
    auto t = templates_.find(number);
    // Done before the duplicate check below: a code may have several date ranges, though only its
    // first raw record is kept.
    if (t != templates_.end()) dated_.emplace(code, Dated{t->second.get(), first, last});
    if (tempRecords_.count(code)) continue;
    auto rec = std::make_unique<std::uint8_t[]>(40);
    std::memcpy(rec.get(), r, 40);
    tempRecords_.emplace(code, std::move(rec));
  }
  return true;
}

void TTimeTemplates::Build() {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  // Expansion happens once. TSpreadTimes depends on this, as it reads the expanded tables without
  // this lock.
  if (built_) return;
  built_ = true;
  for (auto& [number, t] : templates_) ExpandTemplate(t.get());
}

bool TTimeTemplates::Built() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return built_;
}

// Takes no lock; the methods here that use it already hold mutex_, which must not be locked twice
// by one thread. One step only: the mirrored code is not looked up again.
std::string TTimeTemplates::Resolve(const char* commodityNo) const {
  if (commodityNo == nullptr) return {};
  // Cut to 20 characters, as AddCompanion cuts its keys.
  const std::string code = FixedText(commodityNo, 20);
  auto companion = companions_.find(code);
  return companion == companions_.end() ? code : companion->second;
}

// Needs mutex_ held and a non-null dated. Both ends of a date range count, and the first matching
// range wins; without one the regular template applies.
const TTimeTemplate* TTimeTemplates::Choose(const char* commodityNo, std::uint32_t date, bool* dated) const {
  *dated = false;
  if (commodityNo == nullptr) return nullptr;
  const std::string code = Resolve(commodityNo);
  auto range = dated_.equal_range(code);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.first <= date && date <= it->second.last) {
      *dated = true;
      return it->second.tmpl;
    }
  }
  auto it = byCommodity_.find(code);
  return it == byCommodity_.end() ? nullptr : it->second;
}

const TTimeTemplate* TTimeTemplates::TemplateOf(const char* commodityNo, std::uint32_t date, bool* dated) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  bool chosen = false;
  const TTimeTemplate* t = Choose(commodityNo, date, &chosen);
  if (dated != nullptr) *dated = chosen;
  return t;
}

// Session points are available as soon as the replies are in, whereas minutes exist only after
// Build.
std::int32_t TTimeTemplates::SessionCount(const char* commodityNo, std::uint32_t date) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  bool dated;
  const TTimeTemplate* t = Choose(commodityNo, date, &dated);
  return t == nullptr ? 0 : t->SessionPointCount;
}

const TTimeSlot* TTimeTemplates::Session(const char* commodityNo, std::int32_t index, std::uint32_t date) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  bool dated;
  const TTimeTemplate* t = Choose(commodityNo, date, &dated);
  if (t == nullptr || index < 0 || index >= t->SessionPointCount) return nullptr;
  return &t->Sessions[index];
}

std::int32_t TTimeTemplates::MinuteCount(const char* commodityNo, std::uint32_t date) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  bool dated;
  const TTimeTemplate* t = Choose(commodityNo, date, &dated);
  if (t == nullptr) return 0;
  const std::string code = Resolve(commodityNo);
  const std::size_t bar = code.find('|');
  // The exchange is the text before the bar. Dated templates, codes without a bar and other
  // exchanges count no auction points.
  if (dated || bar == std::string::npos || !IsDomestic(code.substr(0, bar))) return t->MinuteCount;
  // ZCE counts only the first of two auctions: with 345 minutes and opens at 21:00 and 09:00 it
  // has 346 entries, another domestic exchange 347.
  if (t->AuctionCount == 2 && code.compare(0, 3, "ZCE") == 0) return t->MinuteCount + 1;
  return t->MinuteCount + t->AuctionCount;
}

// Must apply the same rules as MinuteCount, so that positions 0 to MinuteCount - 1 each give a
// slot and anything else null.
const TTimeSlot* TTimeTemplates::Minute(const char* commodityNo, std::int32_t p, std::uint32_t date) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  bool dated;
  const TTimeTemplate* t = Choose(commodityNo, date, &dated);
  if (t == nullptr || p < 0) return nullptr;
  const std::string code = Resolve(commodityNo);
  const std::size_t bar = code.find('|');
  if (dated || bar == std::string::npos || !IsDomestic(code.substr(0, bar)))
    return p < t->MinuteCount ? &t->Minutes[p] : nullptr;
  int n = t->AuctionCount;
  if (n == 2 && code.compare(0, 3, "ZCE") == 0) n = 1;
  if (p >= n + t->MinuteCount) return nullptr;
  if (n == 0) return &t->Minutes[p];
  if (p == 0) return &t->Auctions[0];
  if (n == 1) return &t->Minutes[p - 1];
  // With 120 night minutes the second auction sits at 121: positions 1..120 give Minutes[0..119],
  // 121 the auction, and 122 gives Minutes[120], two auctions having gone before it.
  if (p == t->Auctions[1].Index) return &t->Auctions[1];
  return p < t->Auctions[1].Index ? &t->Minutes[p - 1] : &t->Minutes[p - 2];
}

std::int32_t TTimeTemplates::RecordCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return static_cast<std::int32_t>(records_.size());
}

std::int32_t TTimeTemplates::Records(std::int32_t first, const void** out, std::int32_t max, bool next) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  if (out == nullptr || max <= 0 || first < 0 || first >= static_cast<std::int32_t>(records_.size())) return 0;
  std::size_t at = static_cast<std::size_t>(first);
  // Index 0 means from the start, so record 0 is included; any other index names the last record
  // already read. With max 3, first 0 gives records 0..2 and first 2 gives 3..5.
  if (first != 0 && next) ++at;
  std::int32_t n = 0;
  for (; at < records_.size() && n < (next ? max : 1); ++at) out[n++] = records_[at].get();
  return n;
}

std::int32_t TTimeTemplates::CommodityRecordCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return static_cast<std::int32_t>(commodityRecords_.size());
}

std::int32_t TTimeTemplates::CommodityRecords(const char* fromKey, const void** out, std::int32_t max,
                                              bool next) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return PageRecords(commodityRecords_, fromKey, out, max, next);
}

std::int32_t TTimeTemplates::TempRecordCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return static_cast<std::int32_t>(tempRecords_.size());
}

std::int32_t TTimeTemplates::TempRecords(const char* fromKey, const void** out, std::int32_t max, bool next) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return PageRecords(tempRecords_, fromKey, out, max, next);
}

void TTimeTemplates::AddCompanion(const std::string& companion, const std::string& mirrored) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  companions_.emplace(companion.substr(0, 20), mirrored.substr(0, 20));
  // The mirrored commodity's relation record, under the companion's code.
  auto record = commodityRecords_.find(mirrored.substr(0, 20));
  // The alias above is already set, so a missing mirrored record costs only the paging entry. A
  // record the companion has of its own is left alone.
  if (record == commodityRecords_.end() || commodityRecords_.count(companion.substr(0, 20))) return;
  auto copy = std::make_unique<std::uint8_t[]>(32);
  std::memcpy(copy.get(), record->second.get(), 32);
  // Clears the whole 21-byte code field and then fills at most 20 bytes, so a zero always ends it;
  // the template number behind it stays that of the mirrored commodity.
  std::memset(copy.get(), 0, 21);
  std::memcpy(copy.get(), companion.data(), std::min<std::size_t>(companion.size(), 20));
  commodityRecords_.emplace(companion.substr(0, 20), std::move(copy));
}

// ---- Trading times of self-defined spreads -----------------------------------------

bool TSpreadTimes::Build(const std::string& spread, const std::vector<std::string>& legCommodities,
                         const TTimeTemplates& templates) {
  // Templates are read without their lock once expanded, and only then.
  std::vector<const TTimeTemplate*> legs;
  // Before the templates are expanded the list of legs is empty, and the spread is stored without
  // sessions.
  for (const std::string& c : templates.Built() ? legCommodities : std::vector<std::string>{}) {
    // Date 0 asks for the regular template, not for that of a particular trading day.
    const TTimeTemplate* t = templates.TemplateOf(c.c_str(), 0, nullptr);
    if (t == nullptr || t->MinuteCount == 0) {
      // One leg without minutes leaves the whole spread without trading times.
      legs.clear();
      break;
    }
    legs.push_back(t);
  }
  // Worked out aside and copied in under the lock, so that lookups do not wait for the
  // calculation. A period of -1 means the minute is in no session.
  Entry next;
  std::memset(next.period, -1, sizeof next.period);
  if (!legs.empty()) {
    int previous = -2;
    // The first leg sets the order, so a night session it lists first comes first here too.
    for (std::uint16_t i = 0; i < legs[0]->MinuteCount && i < 1440; ++i) {
      const std::uint32_t begin = legs[0]->Minutes[i].Begin;
      const int minute = static_cast<int>(begin / 10000000 % 100 * 60 + begin / 100000 % 100);
      if (minute < 0 || minute >= 1440 || next.period[minute] >= 0) continue;
      bool all = true;
      // A minute counts only if every leg trades in it: 21:00-02:30 with 21:00-23:00 leaves 1260
      // to 1380.
      for (const TTimeTemplate* t : legs) all = all && t->MinuteOfDay[minute] != kNoMinuteSlot;
      if (!all) continue;
      // A gap opens a new session. The modulo joins 23:59 (1439) to 00:00 (0), so a night session
      // stays one piece.
      if (previous < 0 || (previous + 1) % 1440 != minute) {
        if (next.count == kMaxSessions) break;
        next.sessions[next.count][0] = static_cast<std::uint16_t>(minute);
        ++next.count;
      }
      // The end is exclusive and may be smaller than the start: 21:00-02:30 becomes 1260 and 150.
      next.sessions[next.count - 1][1] = static_cast<std::uint16_t>(minute + 1);
      next.period[minute] = static_cast<std::int8_t>(next.count - 1);
      previous = minute;
    }
  }
  std::unique_lock<std::shared_mutex> lock(mutex_);
  auto& entry = entries_[spread];
  // An existing entry is overwritten in place, which keeps the addresses given out by Session
  // valid.
  if (!entry) entry = std::make_unique<Entry>();
  *entry = next;
  return next.count > 0;
}

void TSpreadTimes::Clear(const std::string& spread) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  auto it = entries_.find(spread);
  if (it == entries_.end()) return;
  // The entry is emptied rather than erased, for the same reason.
  it->second->count = 0;
  std::memset(it->second->period, -1, sizeof it->second->period);
}

bool TSpreadTimes::Has(const std::string& spread) const { return SessionCount(spread) > 0; }

std::int32_t TSpreadTimes::SessionCount(const std::string& spread) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = entries_.find(spread);
  return it == entries_.end() ? 0 : it->second->count;
}

// Returns a pair of minutes of the day, start and exclusive end.
const std::uint16_t* TSpreadTimes::Session(const std::string& spread, std::int32_t index) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = entries_.find(spread);
  if (it == entries_.end() || index < 0 || index >= it->second->count) return nullptr;
  return it->second->sessions[index];
}

int TSpreadTimes::PeriodOf(const std::string& spread, int minuteOfDay) const {
  // 24:00 is looked up as 00:00, since the table ends at 1439.
  if (minuteOfDay == 1440) minuteOfDay = 0;
  if (minuteOfDay < 0 || minuteOfDay > 1440) return -1;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = entries_.find(spread);
  if (it == entries_.end() || it->second->count == 0) return -1;
  return it->second->period[minuteOfDay];
}

}  // namespace marketfeed
