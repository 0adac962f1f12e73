// Bars between moments and moments n bars away, on a template's trading minutes.
#include "TradingTime.h"

#include <algorithm>
#include <limits>

#include "CalendarDays.h"

namespace clientlink {
using korvane::TTimeSegment;
namespace {

std::uint32_t DateOf(std::uint64_t v) { return std::uint32_t(v / kDateScale); }
std::uint32_t TimeOf(std::uint64_t v) { return std::uint32_t(v % kDateScale); }
// A date-time has 17 digits, yyyymmddHHMMSSmmm: 20240315093000000 gives year 2024 here and month 3
// below.
int YearOf(std::uint64_t v) { return int(v / 10000000000000ull); }
int MonthOf(std::uint64_t v) { return int(v % 10000000000000ull / 100000000000ull); }

std::uint32_t Hour(std::uint32_t t) { return t / 10000000; }
std::uint32_t Minute(std::uint32_t t) { return t / 100000 % 100; }
std::uint32_t Second(std::uint32_t t) { return t / 1000 % 100; }
std::uint32_t MinuteOfDay(std::uint32_t t) { return Hour(t) * 60 + Minute(t); }
std::uint32_t MakeTime(std::uint32_t h, std::uint32_t m, std::uint32_t s) { return h * 10000000 + m * 100000 + s * 1000; }

// Expects a >= 0 and b > 0; it counts a shortened last bar as a full one, so 225 minutes in bars
// of 60 make 4.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }
// Rounds towards minus infinity, so the weekday index -1 (before a year's first weekday) falls in
// group -1 and not in group 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// One minute earlier, seconds kept, milliseconds dropped. A bar stamped at
// midnight closes the last minute of the day before: *date moves back then.
std::uint32_t PreviousMinute(std::uint32_t t, std::uint32_t* date) {
  std::uint32_t h = Hour(t), m = Minute(t);
  if (m == 0) {
    m = 59;
    if (h == 0) {
      h = 23;
      if (date) *date = AddCalendarDays(*date, -1).value_or(*date);
    } else {
      --h;
    }
  } else {
    --m;
  }
  return MakeTime(h, m, Second(t));
}

// Wraps at midnight without telling the caller, so the date has to be settled elsewhere: 23:59:30
// plus 45 seconds is 00:00:15.
std::uint32_t AddSeconds(std::uint32_t t, std::uint32_t seconds) {
  std::uint32_t s = Second(t) + seconds, m = Minute(t), h = Hour(t);
  m += s / 60;
  s %= 60;
  h = (h + m / 60) % 24;
  m %= 60;
  return MakeTime(h, m, s);
}

const TTimeSegment* IndexedMinute(const TTimeTemplate& t, std::uint32_t time) {
  const std::uint32_t m = MinuteOfDay(time);
  return m < std::uint32_t(kMinutesPerDay) ? t.MinuteIndex[m] : nullptr;
}

// How a later entry's day offset moves the trading day against an earlier one's.
int DayShift(char from, char to) { return from < to ? 1 : from > to ? -1 : 0; }

// A missing date becomes 0, the value callers get when no moment can be computed.
std::uint64_t Compose(std::optional<std::uint32_t> date, std::uint32_t time) {
  return date ? std::uint64_t(*date) * kDateScale + time : 0;
}

std::int32_t Clamp32(std::int64_t v) {
  return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

std::int64_t TradingDaysBetween(std::uint32_t from, std::uint32_t to) {
  const auto a = WeekdayOrdinal(from), b = WeekdayOrdinal(to);
  return a && b ? *b - *a : 0;
}

// A moment on the minute-bar axis: its trading day and its bar within it.
struct BarPoint {
  std::uint32_t day;
  std::int64_t bar;
};

// Bars carry their closing time, so the minute before the stamp decides the entry. With period 5,
// position 7 lies in bar 1. A time outside the template counts as bar 0 of its own date.
BarPoint MinuteBarPoint(const TTimeTemplate& t, std::uint64_t v, std::uint32_t period) {
  std::uint32_t date = DateOf(v);
  const TTimeSegment* e = IndexedMinute(t, PreviousMinute(TimeOf(v), &date));
  if (!e) return {DateOf(v), 0};
  return {TradingDayFor(date, e->Day), e->Position / std::int64_t(period)};
}

std::int32_t CountDayBars(std::uint32_t period, std::uint64_t from, std::uint64_t to, bool calendar) {
  const int years = YearOf(to) - YearOf(from);
  if (calendar && period == 7) return Clamp32(WeekNumber(DateOf(to)) - WeekNumber(DateOf(from)));
  if (calendar && period == 30) return years * 12 + MonthOf(to) - MonthOf(from);
  if (calendar && period == 365) return years;
  const std::int64_t P = period;
  // Bars are numbered afresh each year, so this takes the difference of the two numbers and the
  // loop adds the bars of every year from the start year up to the end year. With P = 5, going
  // from bar 51 of a 260-weekday year (52 bars) to bar 0 of the next gives 0 - 51 + 52 = 1.
  std::int64_t bars = FloorDiv(WeekdayIndexInYear(DateOf(to)), P) - FloorDiv(WeekdayIndexInYear(DateOf(from)), P);
  for (int y = std::max(YearOf(from), 1); y < YearOf(to) && y <= 9999; ++y) bars += CeilDiv(WeekdaysInYear(y), P);
  return Clamp32(bars);
}

// Lowers *n to the number of bars really moved when a limit cuts the walk short, so the caller
// must read it back. Month and year results leave the unused day, or month and day, digits at
// zero.
std::uint64_t OffsetDayBars(std::uint32_t period, std::uint64_t from, std::uint32_t* n, bool calendar) {
  if (calendar && period == 30) {
    *n = std::min<std::uint32_t>(*n, 60);
    // Months are counted from 1, hence the e - 1: November 2024 plus 3 gives e = 14, which is year
    // 2024 + 13 / 12 = 2025 and month 13 % 12 + 1 = 2.
    const int e = MonthOf(from) + int(*n);
    const std::uint64_t year = std::uint64_t(YearOf(from) + (e - 1) / 12);
    return (year * 100 + std::uint64_t((e - 1) % 12 + 1)) * 100000000000ull;
  }
  if (calendar && period == 365) {
    *n = std::min<std::uint32_t>(*n, 5);
    return std::uint64_t(YearOf(from) + int(*n)) * 10000000000000ull;
  }
  if (calendar && period == 7) {
    *n = std::min<std::uint32_t>(*n, 260);
    const auto w = WeekdayOf(DateOf(from));
    if (!w) return 0;
    // Weekly bars are dated by their Friday; a weekend goes back to the Friday just past, as in
    // the weekday index.
    const int toFriday = *w == 0 ? -2 : *w == 6 ? -1 : 5 - *w;
    return Compose(AddCalendarDays(DateOf(from), toFriday + 7 * std::int64_t(*n)), 0);
  }
  if (period == 0) return 0;
  const std::int64_t P = period;
  std::optional<std::uint32_t> d = DateOf(from);
  // Day bars are groups of P weekdays counted from each year's first weekday:
  // end on the last day of the current group, then walk whole years.
  const std::int64_t r = (WeekdayIndexInYear(*d) + 1) % P;
  if (r != 0) d = AddWeekdays(*d, P - r);
  std::int64_t remaining = *n;
  // Round 0 covers the rest of the starting year and each later round one whole year, so the walk
  // stops after five further years and the bars not reached are taken off *n.
  for (int round = 0; round < 6 && remaining > 0 && d; ++round) {
    const int year = int(*d / 10000);
    const std::int64_t left = round == 0 ? WeekdayIndexInYear(std::uint32_t(year * 10000 + 1231)) - WeekdayIndexInYear(*d)
                                         : WeekdaysInYear(year + 1);
    const std::int64_t bars = CeilDiv(left, P);
    // The year's last group may be short. With 12 weekdays left and P = 5 there are 3 bars: 2
    // remaining bars move 10 weekdays, but 3 move 12, to the year's last weekday, and not 15.
    if (remaining < bars) {
      d = AddWeekdays(*d, P * remaining);
      remaining = 0;
    } else {
      d = AddWeekdays(*d, left);
      remaining -= bars;
    }
  }
  *n -= std::uint32_t(remaining);
  return Compose(d, 0);
}

}  // namespace

// Offset '0' means the trading day follows the calendar date, '2' that it precedes it; any other
// value keeps the date but moves a weekend to Monday. Friday 20240105 with '0' belongs to Monday
// 20240108. If no such day exists, the date comes back unchanged.
std::uint32_t TradingDayFor(std::uint32_t date, char dayOffset) {
  std::optional<std::uint32_t> d;
  if (dayOffset == '0') {
    d = NextWeekday(date, 1);
  } else if (dayOffset == '2') {
    d = NextWeekday(date, -1);
  } else {
    const auto w = WeekdayOf(date);
    d = w && (*w == 0 || *w == 6) ? NextWeekday(date, 1) : std::optional<std::uint32_t>(date);
  }
  return d.value_or(date);
}

// Tries the minute itself, then the one before (shift 1, a moment just at a session's end), then
// up to five minutes ahead (shift -1, just before an opening). *shift is not written on an exact
// hit or a miss, so callers must set it to 0 first.
const TTimeSegment* MinuteEntryAt(const TTimeTemplate& t, std::uint32_t time, int* shift) {
  const std::uint32_t m = MinuteOfDay(time);
  if (m >= std::uint32_t(kMinutesPerDay)) return nullptr;
  if (const TTimeSegment* e = t.MinuteIndex[m]) return e;
  if (const TTimeSegment* e = t.MinuteIndex[m == 0 ? kMinutesPerDay - 1 : m - 1]) {
    *shift = 1;
    return e;
  }
  for (std::uint32_t i = 1; i <= 5; ++i) {
    if (const TTimeSegment* e = t.MinuteIndex[(m + i) % kMinutesPerDay]) {
      *shift = -1;
      return e;
    }
  }
  return nullptr;
}

std::int32_t CountBars(const TTimeTemplate* t, char kind, std::uint32_t period, std::uint64_t from, std::uint64_t to,
                       bool calendar) {
  if (to < from) return 0;
  // Intraday counts are given up with 0 once the calendar years differ by two or more.
  if (kind != 'D' && YearOf(to) - YearOf(from) >= 2) return 0;
  if (!t || period == 0) return 0;
  const std::int64_t P = period;
  const std::int64_t count = t->MinuteCount;
  switch (kind) {
    case 'M': {
      const BarPoint a = MinuteBarPoint(*t, to, period), b = MinuteBarPoint(*t, from, period);
      // Whole trading days count with their full number of bars. With 225 minutes and P = 60 a day
      // has 4 bars, so from bar 3 on Friday to bar 0 on Monday is 0 + 4 * 1 - 3 = 1.
      return Clamp32(a.bar + CeilDiv(count, P) * TradingDaysBetween(b.day, a.day) - b.bar);
    }
    case 'T': {
      int shiftTo = 0, shiftFrom = 0;
      const TTimeSegment* eTo = MinuteEntryAt(*t, TimeOf(to), &shiftTo);
      const TTimeSegment* eFrom = MinuteEntryAt(*t, TimeOf(from), &shiftFrom);
      const std::uint32_t dayTo = eTo ? TradingDayFor(DateOf(to), eTo->Day) : DateOf(to);
      const std::uint32_t dayFrom = eFrom ? TradingDayFor(DateOf(from), eFrom->Day) : DateOf(from);
      const std::int64_t secTo = Second(TimeOf(to)), secFrom = Second(TimeOf(from));
      const std::int64_t barTo = (secTo + (eTo ? eTo->Position : 0) * 60) / P;
      std::int64_t barFrom = (secFrom + (eFrom ? eFrom->Position : 0) * 60) / P;
      // Exactly at a session's end the entry found is the last minute, whose position marks its
      // start; this adds that minute's bars, 4 for P = 15.
      if (eFrom && secFrom == 0 && shiftFrom == 1) barFrom += 60 / P;
      return Clamp32(CeilDiv(count * 60, P) * TradingDaysBetween(dayFrom, dayTo) + barTo - barFrom);
    }
    case 'D':
      return CountDayBars(period, from, to, calendar);
    default:
      return 0;
  }
}

// Returns from itself when there is nothing to move by or no template, and 0 when the target
// cannot be computed.
std::uint64_t OffsetBars(const TTimeTemplate* t, char kind, std::uint32_t period, std::uint64_t from,
                         std::uint32_t* n, bool calendar) {
  if (!n || *n == 0 || !t) return from;
  const std::int64_t P = period;
  const std::int64_t count = t->MinuteCount;
  switch (kind) {
    case 'M': {
      if (P == 0 || count <= 0) return 0;
      std::uint32_t date = DateOf(from);
      const std::uint32_t time = PreviousMinute(TimeOf(from), &date);
      int shift = 0;
      const TTimeSegment* e = MinuteEntryAt(*t, time, &shift);
      if (!e) return 0;
      const std::int64_t perDay = CeilDiv(count, P);
      // k counts bars from the start of the trading day. With 225 minutes, P = 60 and position
      // 200, bar 3 plus n = 2 gives k = 5: one day on, bar 1, which closes with minute 120.
      // min(count, ...) ends a short last bar at the close.
      const std::int64_t k = e->Position / P + *n;
      const std::int64_t o = std::min(count, P * (k % perDay + 1));
      const TTimeSegment& last = t->Minutes[o - 1];
      // AddWeekdays starts from the calendar date, so DayShift corrects for entries of one trading
      // day that lie on different dates, such as an evening '0' and a morning '1'.
      return Compose(AddWeekdays(date, k / perDay + DayShift(e->Day, last.Day)), last.End);
    }
    case 'T': {
      if (P == 0) {
        *n = 0;
        return 0;
      }
      int shift = 0;
      const TTimeSegment* e = MinuteEntryAt(*t, TimeOf(from), &shift);
      if (!e || count <= 0) return 0;
      const std::int64_t s = Second(TimeOf(from));
      std::int64_t f = (s + e->Position * 60) / P;
      if (s == 0 && shift == 1) f += CeilDiv(60, P);
      const std::int64_t perDay = std::max<std::int64_t>(1, CeilDiv(count * 60, P));
      // Seconds from the start of the trading day to the target bar: f + n = 13 with P = 15 gives
      // 195, so minute 3 plus 15 seconds.
      const std::int64_t x = P * ((f + *n) % perDay);
      const std::int64_t o = std::min(x / 60, count - 1);
      std::int64_t days = (f + *n) / perDay + DayShift(e->Day, t->Minutes[o].Day);
      std::uint32_t time;
      if (x % 60 != 0) {
        time = AddSeconds(t->Minutes[o].Start, std::uint32_t(x % 60));
      } else if (o > 0) {
        // On a full minute the end of the previous minute is used, so a bar at the edge of a break
        // is stamped with the close before it and not with the next opening.
        time = t->Minutes[o - 1].End;
      } else {
        // The first bar of a trading day starts where the day before ended.
        const TTimeSegment& last = t->Minutes[count - 1];
        time = last.End;
        // That minute belongs to the trading day before, hence one day less and a shift measured
        // against its own offset.
        days = (f + *n) / perDay - 1 + DayShift(e->Day, last.Day);
      }
      return Compose(AddWeekdays(DateOf(from), days), time);
    }
    case 'D':
      return OffsetDayBars(period, from, n, calendar);
    default:
      return 0;
  }
}

std::uint64_t GetTradingDay(const TTimeTemplate* t, std::uint64_t time) {
  std::uint32_t date = DateOf(time);
  if (t) {
    // The minute before the stamp decides: Saturday 20240106 at 00:00 is looked up as Friday
    // 23:59, and an entry with offset '0' there gives Monday 20240108.
    if (const TTimeSegment* e = IndexedMinute(*t, PreviousMinute(TimeOf(time), &date)))
      return std::uint64_t(TradingDayFor(date, e->Day)) * kDateScale;
  }
  // Without a template or an entry the stamp's own date is returned, not the one PreviousMinute
  // may have moved back.
  return std::uint64_t(DateOf(time)) * kDateScale;
}

}  // namespace clientlink
