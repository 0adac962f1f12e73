// Date and time helpers of the quote source over its number formats: time
// stamps u64 yyyyMMddHHmmssmmm, trade dates u32 yyyymmdd. Weekdays come from
// the local calendar.
#pragma once
#include <cstdint>

namespace marketfeed {

// Adds `days` (may be negative) whole days to the stamp's date, keeping its
// time of day; with skipWeekend it goes on a day at a time in the same
// direction while the date is a Saturday or Sunday.
std::uint64_t AddTradeDays(std::uint64_t stamp, int days, bool skipWeekend);
// '0' the next trading day, '2' the previous one, any other flag the stamp's
// own date (a Saturday or Sunday moved on to the Monday).
std::uint32_t TradeDateOf(std::uint64_t stamp, char dayFlag);
// One second before the stamp, milliseconds 0.
std::uint64_t PreviousSecond(std::uint64_t stamp);
// Monday-to-Friday days of the date's year before it; -1 for a bad date.
int WeekdayNumber(std::uint32_t date);
// Whole weeks from Monday 2000-01-03 00:00 (UTC+8) to the date's local
// midnight; -1 for a bad date.
int WeekNumber(std::uint32_t date);
// True for a real calendar date yyyymmdd (years 1900 to 9999).
bool IsValidDate(std::uint32_t date);

}  // namespace marketfeed
