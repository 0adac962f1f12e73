/*
 * Steps yyyymmdd dates by calendar day and skips weekends, with no knowledge of holidays. The
 * public functions move a date through Step and test the result with IsWeekendDate. Step returns a
 * date with an invalid month unchanged, and the loops take an unchanged date as their signal to
 * stop.
 */
#include "DateMath.h"

#include <cstring>

namespace quotehub {

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[(m - 1) % 12];
}

// Carries over month and year ends: 20240301 back gives 20240229, and 20240101 back gives
// 20231231.
std::uint32_t Step(std::uint32_t date, int direction) {
  int y = static_cast<int>(date / 10000), m = static_cast<int>(date / 100 % 100), d = static_cast<int>(date % 100);
  if (m < 1 || m > 12) return date;
  if (direction < 0) {
    if (d >= 2) {
      --d;
    } else if (m == 1) {
      --y, m = 12, d = 31;
    } else {
      --m, d = DaysIn(y, m);
    }
  } else {
    if (d < DaysIn(y, m)) {
      ++d;
    } else if (m == 12) {
      ++y, m = 1, d = 1;
    } else {
      ++m, d = 1;
    }
  }
  return static_cast<std::uint32_t>(y * 10000 + m * 100 + d);
}

}  // namespace

// January and February count as months 13 and 14 of the year before, which puts the leap day at
// the year's end. The remainder is 0 for Monday, so 5 and 6 are the weekend.
bool IsWeekend(int year, int month, int day) {
  if (month < 3) {
    --year;
    month += 12;
  }
  const int w = (day + 2 * month + (3 * month + 3) / 5 + year + year / 4 - year / 100 + year / 400) % 7;
  return w == 5 || w == 6;
}

bool IsWeekendDate(std::uint32_t date) {
  return IsWeekend(static_cast<int>(date / 10000), static_cast<int>(date / 100 % 100), static_cast<int>(date % 100));
}

std::uint32_t PrevTradingDay(std::uint32_t date) {
  // A date that is no date (month outside 1-12) is returned as it is.
  std::uint32_t d = Step(date, -1);
  // From Monday 20240304 this passes Sunday and Saturday and ends on 20240301.
  for (int i = 0; i < 7 && d != date && IsWeekendDate(d); ++i) d = Step(d, -1);
  return d;
}

std::uint32_t NextDay(std::uint32_t date, bool skipWeekend) {
  std::uint32_t d = Step(date, +1);
  for (int i = 0; i < 7 && skipWeekend && d != date && IsWeekendDate(d); ++i) d = Step(d, +1);
  return d;
}

// A direction of 0 moves forward.
std::uint64_t ShiftTradingDay(std::uint64_t dateTime, int direction) {
  const std::uint64_t time = dateTime % kDateScale;
  std::uint32_t date = static_cast<std::uint32_t>(dateTime / kDateScale);
  const int step = direction < 0 ? -1 : 1;
  std::uint32_t d = Step(date, step);
  for (int i = 0; i < 7 && d != date && IsWeekendDate(d); ++i) d = Step(d, step);
  return static_cast<std::uint64_t>(d) * kDateScale + time;
}

std::uint64_t SessionDateTime(std::uint32_t date, const void* bucket) {
  const std::uint64_t midnight = static_cast<std::uint64_t>(date) * kDateScale;
  if (bucket == nullptr) return midnight;
  const auto* bytes = static_cast<const std::uint8_t*>(bucket);
  std::uint32_t time = 0;
  std::memcpy(&time, bytes + 2, 4);
  const std::uint64_t at = midnight + time;
  // For Monday 20240304 at 210000000 with flag '0', the result is 20240301210000000, the Friday
  // evening that opens Monday's trading day.
  if (bytes[11] == '0') return ShiftTradingDay(at, -1);
  if (bytes[11] == '2') return ShiftTradingDay(at, +1);
  return at;
}

}  // namespace quotehub
