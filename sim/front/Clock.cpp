/*
 * Turns YYYYMMDD dates into day numbers and back, and builds the weekday, month and trading-day
 * rules on that pair. SimClock holds no time of its own, just an offset added to the machine's
 * clock, so setting it is one atomic store and it runs at real speed in between. TradingDayOf and
 * IsTrading work on a LocalTime the caller supplies and read no clock themselves; ParsePeriods
 * gives the minute ranges that IsTrading tests.
 */
#include "Clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace simfront {

namespace calendar {

// Days from civil (Howard Hinnant's algorithm).
int64_t DayNumber(int date) {
  int64_t y = date / 10000;
  unsigned m = date / 100 % 100, d = date % 100;
  // January and February count to the year before, so the leap day comes last: 1 March is day 0 of
  // its year and 29 February day 365.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int FromDayNumber(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March (0) to February (11), the reverse of DayNumber's shift; the year
  // goes up again for January and February.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
  return static_cast<int>(y * 10000 + m * 100 + d);
}

int AddDays(int date, int n) { return FromDayNumber(DayNumber(date) + n); }

int Weekday(int date) {
  int64_t n = DayNumber(date);  // 1970-01-01 was a Thursday
  // n % 7 can be negative before 1970, so 7 is added first: n = -1 gives (-1 + 7 + 4) % 7 = 3, a
  // Wednesday.
  return static_cast<int>(((n % 7) + 7 + 4) % 7);
}

bool IsWeekday(int date) {
  int w = Weekday(date);
  return w >= 1 && w <= 5;
}

int NextWeekday(int date) {
  while (!IsWeekday(date)) date = AddDays(date, 1);
  return date;
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

bool Valid(int date) {
  int y = date / 10000, m = date / 100 % 100, d = date % 100;
  return y >= 1970 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

// n must not be 0, and the loops do not stop at the month's edge; ExpiryOf keeps its count to
// 1..20, as even the shortest month has 20 weekdays.
int NthBusinessDay(int monthIndex, int n) {
  int y = YearOf(monthIndex), m = MonthOf(monthIndex);
  if (n > 0) {
    int date = y * 10000 + m * 100 + 1;
    int seen = 0;
    while (true) {
      if (IsWeekday(date) && ++seen == n) return date;
      date = AddDays(date, 1);
    }
  }
  int date = y * 10000 + m * 100 + DaysInMonth(y, m);
  int seen = 0;
  while (true) {
    if (IsWeekday(date) && --seen == n) return date;
    date = AddDays(date, -1);
  }
}

int NthWeekdayOf(int monthIndex, int k, int weekday) {
  int date = YearOf(monthIndex) * 10000 + MonthOf(monthIndex) * 100 + 1;
  while (Weekday(date) != weekday) date = AddDays(date, 1);
  // June 2023 begins on a Thursday: for k = 3 and Friday the loop stops at the 2nd, and 14 days
  // more give the 16th.
  return AddDays(date, 7 * (k - 1));
}

}  // namespace calendar

namespace {

// The instant of a local time given as YYYYMMDDhhmmss; false when the text
// is no such time.
bool ParseLocal(const std::string& text, std::chrono::system_clock::time_point* at) {
  if (text.size() != 14 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  std::tm tm{};
  tm.tm_year = std::atoi(text.substr(0, 4).c_str()) - 1900;
  tm.tm_mon = std::atoi(text.substr(4, 2).c_str()) - 1;
  tm.tm_mday = std::atoi(text.substr(6, 2).c_str());
  tm.tm_hour = std::atoi(text.substr(8, 2).c_str());
  tm.tm_min = std::atoi(text.substr(10, 2).c_str());
  tm.tm_sec = std::atoi(text.substr(12, 2).c_str());
  tm.tm_isdst = -1;
  // Checked apart from mktime, which would quietly turn 31 June into 1 July.
  if (!calendar::Valid(std::atoi(text.substr(0, 8).c_str())) || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59)
    return false;
  std::time_t start = std::mktime(&tm);
  if (start == static_cast<std::time_t>(-1)) return false;
  *at = std::chrono::system_clock::from_time_t(start);
  return true;
}

}  // namespace

bool SimClock::StartAt(const std::string& text) {
  std::chrono::system_clock::time_point at;
  if (!ParseLocal(text, &at)) return false;
  offset_.store((at - std::chrono::system_clock::now()).count(), std::memory_order_relaxed);
  return true;
}

bool SimClock::JumpTo(const std::string& text) {
  std::chrono::system_clock::time_point at;
  // Refusing an equal or earlier time keeps a jump from turning the clock back.
  if (!ParseLocal(text, &at) || at <= Now()) return false;
  offset_.store((at - std::chrono::system_clock::now()).count(), std::memory_order_relaxed);
  return true;
}

LocalTime SimClock::ToLocal(std::chrono::system_clock::time_point t) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  LocalTime l;
  l.date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
  l.hhmmss = tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
  l.millis = static_cast<int>(ms % 1000);
  l.weekday = tm.tm_wday;
  return l;
}

LocalTime SimClock::Local() const { return ToLocal(Now()); }

int TradingDayOf(const LocalTime& t, SessionMode mode) {
  int date = t.date;
  // Friday 21:00 moves to Saturday and NextWeekday then to Monday; Saturday 01:00 needs no shift
  // to reach the same Monday.
  if (mode == SessionMode::Exchange && t.hhmmss >= 180000) date = calendar::AddDays(date, 1);
  return calendar::NextWeekday(date);
}

bool IsTrading(const std::vector<TradingPeriod>& periods, const LocalTime& t, SessionMode mode) {
  if (mode == SessionMode::Clock) return true;
  int now = t.Minutes();
  bool today = calendar::IsWeekday(t.date);
  bool yesterday = calendar::IsWeekday(calendar::AddDays(t.date, -1));
  for (const TradingPeriod& p : periods) {
    if (p.start < p.end) {
      // The end is exclusive: at 10:15 a 0900-1015 period is over.
      if (today && now >= p.start && now < p.end) return true;
    } else {  // over midnight: the evening part today, the morning part after yesterday's evening
      if (today && now >= p.start) return true;
      if (yesterday && now < p.end) return true;
    }
  }
  return false;
}

// out is cleared first and may hold the periods before the faulty one when the result is false. A
// trailing separator is accepted, an empty item between two is not.
bool ParsePeriods(const std::string& textIn, std::vector<TradingPeriod>* out) {
  out->clear();
  std::string text = textIn;
  for (char& ch : text) if (ch == ';') ch = ',';
  size_t pos = 0;
  while (pos < text.size()) {
    size_t comma = text.find(',', pos);
    std::string part = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    pos = comma == std::string::npos ? text.size() : comma + 1;
    if (part.size() != 9 || part[4] != '-' || part.find_first_not_of("0123456789-") != std::string::npos) return false;
    int a = std::atoi(part.substr(0, 4).c_str()), b = std::atoi(part.substr(5, 4).c_str());
    if (a / 100 > 24 || a % 100 > 59 || b / 100 > 24 || b % 100 > 59) return false;
    TradingPeriod p{a / 100 * 60 + a % 100, b / 100 * 60 + b % 100};
    // 24:00 passes the hour check above but is allowed as an end only; equal times are refused
    // because IsTrading would read them as a period over midnight.
    if (p.start >= 1440 || p.end > 1440 || p.start == p.end) return false;
    out->push_back(p);
  }
  return !out->empty();
}

std::string DateText(int date) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08d", date);
  return buf;
}

}  // namespace simfront
