// Trading-time templates and their expansion into trading minutes.
#include "TimeTemplates.h"

#include <cstring>

#include "Paging.h"

namespace clientlink {
using namespace korvane;
namespace {

constexpr std::uint32_t kOpeningTimes[] = {90000000, 93000000, 210000000};
constexpr std::uint32_t kEndOfDay = 240000000;  // 24:00, a close at midnight

std::uint32_t Hour(std::uint32_t t) { return t / 10000000; }
std::uint32_t Minute(std::uint32_t t) { return t / 100000 % 100; }

// One minute later; seconds kept, milliseconds dropped, 23:59 rolls to 00:00.
std::uint32_t NextMinute(std::uint32_t t) {
  std::uint32_t hour = Hour(t), minute = Minute(t) + 1;
  const std::uint32_t seconds = t / 1000 % 100;
  if (minute >= 60) {
    minute = 0;
    hour = hour + 1 >= 24 ? 0 : hour + 1;
  }
  return hour * 10000000 + minute * 100000 + seconds * 1000;
}

}  // namespace

bool IsDomesticCode(std::string_view code) {
  const std::size_t bar = code.find('|');
  if (bar == std::string_view::npos) return false;
  const std::string_view exchange = code.substr(0, std::min<std::size_t>(bar, 20));
  for (std::string_view x : {"ZCE", "DCE", "SHFE", "CFFEX", "INE", "GFEX", "SSE", "SZSE"})
    if (exchange == x) return true;
  return false;
}

void ExpandTemplate(TTimeTemplate& t) {
  for (int p = 0; p + 1 < t.SegmentCount; p += 2) {
    TTimeSegment& open = t.Segments[p];
    TTimeSegment& close = t.Segments[p + 1];
    if (open.Kind != '3' || (close.Kind != '4' && close.Kind != '5')) return;
    if (t.OpeningCount < 2) {
      for (std::uint32_t at : kOpeningTimes) {
        if (open.Start != at) continue;
        TTimeSegment& o = t.Openings[t.OpeningCount];
        o = TTimeSegment{};
        o.Position = t.OpeningCount;
        o.Start = o.End = at;
        o.Kind = '2';
        o.Day = open.Day;
        o.Mark = std::int16_t(t.OpeningCount + t.MinuteCount);
        ++t.OpeningCount;
      }
    }
    std::uint32_t minute = open.Start;
    char day = open.Day;
    for (;;) {
      // A time that is no time of day (bad data) ends the period.
      if (Hour(minute) >= 24 || Minute(minute) >= 60) break;
      const std::uint32_t next = NextMinute(minute);
      if (close.Start < next && day >= close.Day) break;
      if (minute == open.Start) open.Mark = t.MinuteCount;
      TTimeSegment& m = t.Minutes[t.MinuteCount];
      m = TTimeSegment{};
      m.Position = t.MinuteCount;
      m.Start = minute;
      m.End = next;
      m.Day = day;
      t.MinuteIndex[Hour(minute) * 60 + Minute(minute)] = &m;
      ++t.MinuteCount;
      // A close at 24:00 is reached when 23:59 rolls over; the minutes after
      // it belong to no period of this pair.
      const bool endOfDay = close.Start == kEndOfDay && Hour(minute) == 23 && Minute(minute) == 59;
      if (next == close.Start || endOfDay) close.Mark = t.MinuteCount;
      if (endOfDay) break;
      if (Hour(minute) == 23 && Minute(minute) == 59) ++day;
      if (t.MinuteCount >= kMinutesPerDay) return;
      minute = next;
    }
  }
}

int TTimeTemplates::AddTemplateRecords(const TTimeTemplateRecord* records, int n) {
  std::lock_guard g(lock_);
  for (int i = 0; i < n; ++i) {
    const TTimeTemplateRecord& r = records[i];
    auto& slot = templates_[std::string(Field(r.TemplateNo))];
    if (!slot) slot = std::make_unique<TTimeTemplate>();
    TTimeTemplate& t = *slot;
    if (t.SegmentCount >= kMaxSegments) continue;
    TTimeSegment& s = t.Segments[t.SegmentCount];
    s.Position = t.SegmentCount;
    s.Start = r.Time;
    s.Kind = r.Kind;
    s.Day = r.Day;
    ++t.SegmentCount;
  }
  return int(templates_.size());
}

int TTimeTemplates::AddCommodityRecords(const TCommodityTimeRecord* records, int n) {
  std::lock_guard g(lock_);
  for (int i = 0; i < n; ++i) {
    auto t = templates_.find(Field(records[i].TemplateNo));
    if (t == templates_.end()) continue;
    regular_.try_emplace(std::string(Field(records[i].CommodityNo)), t->second.get());
  }
  return int(regular_.size());
}

int TTimeTemplates::AddTemporaryRecords(const TCommodityTempTimeRecord* records, int n) {
  std::lock_guard g(lock_);
  for (int i = 0; i < n; ++i) {
    const TCommodityTempTimeRecord& r = records[i];
    auto t = templates_.find(Field(r.TemplateNo));
    if (t == templates_.end()) continue;
    temporary_[std::string(Field(r.CommodityNo))].push_back({t->second.get(), r.FirstDate, r.LastDate});
    ++temporaryCount_;
  }
  return temporaryCount_;
}

TTimeTemplate* TTimeTemplates::InForce(std::string_view commodity, std::uint32_t date, bool* temporary) {
  *temporary = false;
  if (auto it = temporary_.find(commodity); it != temporary_.end()) {
    for (const TTemporary& e : it->second) {
      if (e.FirstDate <= date && date <= e.LastDate) {
        *temporary = true;
        return e.Template;
      }
    }
  }
  auto r = regular_.find(commodity);
  return r == regular_.end() ? nullptr : r->second;
}

int TTimeTemplates::GetTimeSegmentCount(std::string_view commodity, std::uint32_t date) {
  std::lock_guard g(lock_);
  bool temporary;
  const TTimeTemplate* t = InForce(commodity, date, &temporary);
  return t ? t->SegmentCount : 0;
}

const TTimeSegment* TTimeTemplates::GetTimeSegment(std::string_view commodity, int index, std::uint32_t date,
                                                   int* flag) {
  int ignored;
  if (!flag) flag = &ignored;
  *flag = 0;
  std::lock_guard g(lock_);
  bool temporary;
  const TTimeTemplate* t = InForce(commodity, date, &temporary);
  if (!t || index < 0 || index >= t->SegmentCount) return nullptr;
  if (!temporary && t->OpeningCount > 0 && IsDomesticCode(commodity)) {
    if (index == 1 || index == 2)
      *flag = 1;
    else if (index >= 3)
      *flag = t->OpeningCount == 2 && commodity.substr(0, 3) != "ZCE" ? 2 : 1;
  }
  return &t->Segments[index];
}

int TTimeTemplates::GetTradingMinuteCount(std::string_view commodity, std::uint32_t date) {
  std::lock_guard g(lock_);
  bool temporary;
  TTimeTemplate* t = InForce(commodity, date, &temporary);
  if (!t) return 0;
  if (t->MinuteCount == 0) ExpandTemplate(*t);
  if (!IsDomesticCode(commodity)) return t->MinuteCount;
  if (t->OpeningCount == 2 && commodity.substr(0, 3) == "ZCE") return t->MinuteCount + 1;
  return t->MinuteCount + t->OpeningCount;
}

int TTimeTemplates::GetTradingTimes(std::string_view commodity, TTimeSegment* out16) {
  std::lock_guard g(lock_);
  auto r = regular_.find(commodity);
  if (r == regular_.end() || !out16) return 0;
  std::memcpy(out16, r->second->Segments, sizeof(TTimeSegment) * std::size_t(r->second->SegmentCount));
  return r->second->SegmentCount;
}

bool TTimeTemplates::ReadRegularTemplate(std::string_view commodity,
                                         const std::function<void(const TTimeTemplate&)>& read) {
  std::lock_guard g(lock_);
  auto r = regular_.find(commodity);
  if (r == regular_.end()) return false;
  read(*r->second);
  return true;
}

}  // namespace clientlink
