/*
 * Does calendar arithmetic on dates and time stamps that are stored as decimal numbers. A stamp is
 * split by kDay into date and time of day, the date goes through std::tm and mktime, which carries
 * over month and year ends and fills in the weekday, and the parts are put together again. Dates
 * that are not real ones are caught by IsValidDate through ToTm.
 */
#include "QuoteTime.h"

#include <ctime>

namespace marketfeed {
namespace {

// 20240105093000500 divided by this gives the date 20240105, and the remainder 93000500 is the
// time 09:30:00.500.
constexpr std::uint64_t kDay = 1000000000ULL;  // stamp units per date step

bool ToTm(std::uint32_t date, std::tm* tm) {
  if (!IsValidDate(date)) return false;
  *tm = std::tm{};
  tm->tm_year = static_cast<int>(date / 10000) - 1900;
  tm->tm_mon = static_cast<int>(date / 100 % 100) - 1;
  tm->tm_mday = static_cast<int>(date % 100);
  tm->tm_hour = 12;  // clear of daylight-saving edges
  tm->tm_isdst = -1;
  // Besides checking, mktime fills tm_wday and tm_yday, which the callers read.
  return std::mktime(tm) != static_cast<std::time_t>(-1);
}

std::uint32_t FromTm(const std::tm& tm) {
  return static_cast<std::uint32_t>((tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday);
}

// Moves a date by whole days through the calendar (mktime normalises).
std::uint32_t ShiftDate(std::uint32_t date, int days, int* weekday) {
  std::tm tm;
  if (!ToTm(date, &tm)) return date;
  // A day past the month's end is carried over: 20240131 plus 1 is day 32 of January and comes
  // back as 20240201.
  tm.tm_mday += days;
  std::mktime(&tm);
  if (weekday) *weekday = tm.tm_wday;
  return FromTm(tm);
}

int WeekdayOf(std::uint32_t date) {
  std::tm tm;
  return ToTm(date, &tm) ? tm.tm_wday : -1;
}

bool IsWeekend(int wday) { return wday == 0 || wday == 6; }

}  // namespace

bool IsValidDate(std::uint32_t date) {
  const std::uint32_t y = date / 10000, m = date / 100 % 100, d = date % 100;
  if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[m - 1];
  // By this rule 2000 is a leap year and 1900 is not.
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) last = 29;
  return static_cast<int>(d) <= last;
}

std::uint64_t AddTradeDays(std::uint64_t stamp, int days, bool skipWeekend) {
  const std::uint32_t date = static_cast<std::uint32_t>(stamp / kDay);
  const std::uint64_t time = stamp % kDay;
  if (!IsValidDate(date)) return stamp;
  int wday = 0;
  std::uint32_t moved = ShiftDate(date, days, &wday);
  if (skipWeekend) {
    // Friday 20240105 plus 1 lands on Saturday and goes on to Monday 20240108. With `days` 0 a
    // weekend date moves forward.
    const int step = days < 0 ? -1 : 1;
    while (IsWeekend(wday)) moved = ShiftDate(moved, step, &wday);
  }
  return static_cast<std::uint64_t>(moved) * kDay + time;
}

std::uint32_t TradeDateOf(std::uint64_t stamp, char dayFlag) {
  if (dayFlag == '0') return static_cast<std::uint32_t>(AddTradeDays(stamp, 1, true) / kDay);
  if (dayFlag == '2') return static_cast<std::uint32_t>(AddTradeDays(stamp, -1, true) / kDay);
  const std::uint32_t date = static_cast<std::uint32_t>(stamp / kDay);
  const int wday = WeekdayOf(date);
  if (wday == 6) return ShiftDate(date, 2, nullptr);
  if (wday == 0) return ShiftDate(date, 1, nullptr);
  return date;
}

std::uint64_t PreviousSecond(std::uint64_t stamp) {
  const std::uint32_t date = static_cast<std::uint32_t>(stamp / kDay);
  const std::uint32_t time = static_cast<std::uint32_t>(stamp % kDay);
  int h = static_cast<int>(time / 10000000), mi = static_cast<int>(time / 100000 % 100),
      s = static_cast<int>(time / 1000 % 100);
  std::tm tm;
  if (!ToTm(date, &tm)) return stamp;
  tm.tm_hour = h;
  tm.tm_min = mi;
  // A second of -1 is borrowed by mktime through minute, hour and date: 20240301000000000 becomes
  // 20240229235959000.
  tm.tm_sec = s - 1;
  tm.tm_isdst = -1;
  std::mktime(&tm);
  return static_cast<std::uint64_t>(FromTm(tm)) * kDay +
         static_cast<std::uint64_t>(tm.tm_hour) * 10000000 + tm.tm_min * 100000ULL + tm.tm_sec * 1000ULL;
}

int WeekdayNumber(std::uint32_t date) {
  std::tm tm;
  if (!ToTm(date, &tm)) return -1;
  const int before = tm.tm_yday;  // days of the year before the date
  const int weeks = before / 7;
  // Seven days in a row hold five weekdays wherever they start, so just the rest is looked at:
  // 20240110 has 9 days before it, one week for 5, then Tuesday and Monday, 7 in all.
  int count = weeks * 5;
  // The remaining days run back from the day before the date.
  for (int i = 1; i <= before % 7; ++i) {
    const int wday = ((tm.tm_wday - i) % 7 + 7) % 7;
    if (!IsWeekend(wday)) ++count;
  }
  return count;
}

int WeekNumber(std::uint32_t date) {
  std::tm tm;
  if (!ToTm(date, &tm)) return -1;
  tm.tm_hour = 0;
  tm.tm_isdst = -1;
  const std::time_t midnight = std::mktime(&tm);
  const long long diff = static_cast<long long>(midnight) - 946828800LL;
  // Division cuts towards zero, so dates before the base are rounded down by hand: one second
  // before it is week -1.
  if (diff < 0) return static_cast<int>(-((-diff + 604799) / 604800));
  return static_cast<int>(diff / 604800);
}

}  // namespace marketfeed
