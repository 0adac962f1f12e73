// simfront's clock and calendar. Every time simfront stamps or decides by
// comes from one SimClock: the machine's clock, or for tests a chosen start
// time that then runs at real speed (and that a test may move forward). Dates are local (China) calendar dates
// held as YYYYMMDD numbers; weekends are the only non-trading days.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace simfront {

// Local date and time of one instant.
struct LocalTime {
  int date = 0;     // YYYYMMDD
  int hhmmss = 0;   // HHMMSS
  int millis = 0;
  int weekday = 0;  // 0 Sunday .. 6 Saturday
  int Minutes() const { return hhmmss / 10000 * 60 + hhmmss / 100 % 100; }
};

class SimClock {
 public:
  SimClock() = default;
  // Starts the clock at a local time given as YYYYMMDDhhmmss; false when the
  // text is no such time.
  bool StartAt(const std::string& localTime);
  // Moves the clock forward to a local time (YYYYMMDDhhmmss); false when the
  // text is no such time or it is not later than the clock's now. Safe while
  // other threads read the clock.
  bool JumpTo(const std::string& localTime);
  std::chrono::system_clock::time_point Now() const {
    return std::chrono::system_clock::now() + std::chrono::system_clock::duration(offset_.load(std::memory_order_relaxed));
  }
  LocalTime Local() const;
  static LocalTime ToLocal(std::chrono::system_clock::time_point t);

 private:
  std::atomic<std::chrono::system_clock::rep> offset_{0};
};

// Calendar arithmetic on YYYYMMDD numbers (proleptic Gregorian).
namespace calendar {
int64_t DayNumber(int date);          // days since 1970-01-01
int FromDayNumber(int64_t days);      // back to YYYYMMDD
int AddDays(int date, int n);
int Weekday(int date);                // 0 Sunday .. 6 Saturday
bool IsWeekday(int date);
int NextWeekday(int date);            // the date itself when it is a weekday
int DaysInMonth(int year, int month);
bool Valid(int date);
// Months are counted as year * 12 + (month - 1).
inline int MonthIndex(int year, int month) { return year * 12 + month - 1; }
inline int MonthIndexOf(int date) { return MonthIndex(date / 10000, date / 100 % 100); }
inline int YearOf(int monthIndex) { return monthIndex / 12; }
inline int MonthOf(int monthIndex) { return monthIndex % 12 + 1; }
// The n-th weekday (Mon-Fri) of a month, from 1; negative n counts from
// the month's end (-1 the last weekday).
int NthBusinessDay(int monthIndex, int n);
// The k-th given weekday (1 Monday .. 5 Friday, 3 Wednesday) of a month.
int NthWeekdayOf(int monthIndex, int k, int weekday);
}  // namespace calendar

// How trading hours are kept.
enum class SessionMode { Clock, Exchange };

// One trading period in minutes of the day; a night period may end after
// midnight (end below start).
struct TradingPeriod {
  int start = 0;  // minutes from 00:00
  int end = 0;    // minutes from 00:00; 1440 for 24:00
};

// The trading day a local time belongs to. Clock mode: the calendar date,
// Saturday and Sunday belonging to Monday. Exchange mode: the same, but from
// 18:00 on (the night session) the next weekday.
int TradingDayOf(const LocalTime& t, SessionMode mode);

// Whether a product with these periods trades at the local time. Clock mode
// trades around the clock (weekends too); exchange mode trades on weekdays
// within the periods (a night period after midnight belongs to the night
// that began on a weekday before a trading day, so Saturday 00:00-02:30
// after Friday's night session trades, Monday 00:30 does not).
bool IsTrading(const std::vector<TradingPeriod>& periods, const LocalTime& t, SessionMode mode);

// "0900-1015;1030-1130;1330-1500;2100-0100" (';' or ',' between periods)
// -> periods; false on a bad text.
bool ParsePeriods(const std::string& text, std::vector<TradingPeriod>* out);

std::string DateText(int date);  // "20230601"

}  // namespace simfront
