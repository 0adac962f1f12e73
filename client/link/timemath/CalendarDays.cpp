/*
 * Turns yyyymmdd numbers into day counts from 1970-01-01 and back, and does weekday, week and
 * year-position arithmetic on those counts. Split rejects impossible dates on the way in, and Join
 * refuses years outside 1..9999 on the way out, so a bad date ends as nullopt or -1 rather than a
 * wrong day. WeekNumber alone goes through mktime and so depends on the local time zone.
 */
#include "CalendarDays.h"

#include <ctime>

namespace clientlink {
namespace {

struct Ymd {
  int y, m, d;
};

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

std::optional<Ymd> Split(std::uint32_t date) {
  const Ymd v{int(date / 10000), int(date / 100 % 100), int(date % 100)};
  if (v.y < 1 || v.y > 9999 || v.m < 1 || v.m > 12 || v.d < 1 || v.d > DaysInMonth(v.y, v.m)) return std::nullopt;
  return v;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(Ymd v) {
  // Years start in March here, which puts the leap day last; January and February belong to the
  // year before.
  const int y = v.y - (v.m <= 2);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * unsigned(v.m > 2 ? v.m - 3 : v.m + 9) + 2) / 5 + unsigned(v.d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return std::int64_t(era) * 146097 + std::int64_t(doe) - 719468;
}

Ymd CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {int(std::int64_t(yoe) + era * 400) + (m <= 2), m, d};
}

// The remainder lies in -6..6, so adding 11 keeps it positive: day 0 gives 11 % 7 = 4, day -1
// gives 3.
int WeekdayOfDays(std::int64_t days) { return int(((days % 7) + 11) % 7); }  // 1970-01-01 was a Thursday

std::optional<std::uint32_t> Join(Ymd v) {
  if (v.y < 1 || v.y > 9999) return std::nullopt;
  return std::uint32_t(v.y * 10000 + v.m * 100 + v.d);
}

bool IsWeekend(int weekday) { return weekday == 0 || weekday == 6; }

}  // namespace

std::optional<int> WeekdayOf(std::uint32_t date) {
  const auto v = Split(date);
  if (!v) return std::nullopt;
  return WeekdayOfDays(DaysFromCivil(*v));
}

std::optional<std::uint32_t> AddCalendarDays(std::uint32_t date, std::int64_t k) {
  const auto v = Split(date);
  if (!v || k > 4000000 || k < -4000000) return std::nullopt;
  return Join(CivilFromDays(DaysFromCivil(*v) + k));
}

std::optional<std::uint32_t> AddWeekdays(std::uint32_t date, std::int64_t k) {
  const auto v = Split(date);
  if (!v || k > 3000000 || k < -3000000) return std::nullopt;
  std::int64_t days = DaysFromCivil(*v);
  const int step = k < 0 ? -1 : 1;
  std::int64_t left = k < 0 ? -k : k;
  // Any seven consecutive days hold exactly five weekdays.
  if (left > 5) {
    // Leaves 5 to 9 weekdays for the loop: k = 12 jumps one week and walks 7. The walk makes the
    // result a weekday even from a Saturday.
    const std::int64_t weeks = (left - 5) / 5;
    days += step * weeks * 7;
    left -= weeks * 5;
  }
  while (left > 0) {
    days += step;
    if (!IsWeekend(WeekdayOfDays(days))) --left;
  }
  return Join(CivilFromDays(days));
}

int WeekdayIndexInYear(std::uint32_t date) {
  const auto v = Split(date);
  if (!v) return -1;
  const std::int64_t days = DaysFromCivil(*v);
  const int d = int(days - DaysFromCivil({v->y, 1, 1}));
  const int w = WeekdayOfDays(days);
  // Each full week drops two weekend days. In the remaining d % 7 days, the last Saturday lies (w
  // + 1) % 7 days back and the last Sunday w days back. Monday 2000-01-03: d = 2, w = 1, so 2 - 0
  // - 1 - 1 = 0.
  return d - 2 * (d / 7) - (d % 7 >= (w + 1) % 7) - (d % 7 >= w);
}

std::optional<std::int64_t> WeekdayOrdinal(std::uint32_t date) {
  const auto v = Split(date);
  if (!v) return std::nullopt;
  const std::int64_t fromMonday = DaysFromCivil(*v) + 3;  // 1969-12-29 was a Monday
  // Rounds down for days before the base Monday too, which keeps day within 0..6.
  const std::int64_t weeks = fromMonday >= 0 ? fromMonday / 7 : (fromMonday - 6) / 7;
  const std::int64_t day = fromMonday - weeks * 7;
  return weeks * 5 + (day < 4 ? day : 4);
}

int WeekdaysInYear(int year) { return WeekdayIndexInYear(std::uint32_t(year * 10000 + 1231)) + 1; }

std::int64_t WeekNumber(std::uint32_t date) {
  const auto v = Split(date);
  if (!v) return -1;
  std::tm tm{};
  tm.tm_year = v->y - 1900;
  tm.tm_mon = v->m - 1;
  tm.tm_mday = v->d;
  tm.tm_isdst = -1;
  const std::time_t midnight = std::mktime(&tm);
  if (midnight == std::time_t(-1)) return -1;
  return (std::int64_t(midnight) - 946828800) / 604800;
}

std::optional<std::uint32_t> NextWeekday(std::uint32_t date, int step) {
  // step must not be 0, or a weekend date would keep the loop running; leaving the year range ends
  // it with nullopt.
  auto d = AddCalendarDays(date, step);
  while (d) {
    const auto w = WeekdayOf(*d);
    if (!w || !IsWeekend(*w)) break;
    d = AddCalendarDays(*d, step);
  }
  return d;
}

}  // namespace clientlink
