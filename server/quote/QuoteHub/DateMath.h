// Trading-day arithmetic of chart and panel pages. Dates are yyyymmdd;
// date-times are date * 10^9 + the time of day as HHMMSSmmm.
#pragma once
#include <cstdint>

namespace quotehub {

inline constexpr std::uint64_t kDateScale = 1000000000ull;

// Saturday or Sunday.
bool IsWeekend(int year, int month, int day);
bool IsWeekendDate(std::uint32_t date);
// The weekday before the date.
std::uint32_t PrevTradingDay(std::uint32_t date);
// The next calendar day, the next weekday with skipWeekend.
std::uint32_t NextDay(std::uint32_t date, bool skipWeekend);
// The date part moved one day at a time in the direction (-1 or +1) until it
// falls on a weekday; the time of day is kept.
std::uint64_t ShiftTradingDay(std::uint64_t dateTime, int direction);
// The date-time of a time bucket (Part of MarketFeed's time buckets: time of
// day u32 at byte 2, day flag at byte 11, '0' the day before, '2' the day
// after); null: the date at midnight.
std::uint64_t SessionDateTime(std::uint32_t date, const void* bucket);

}  // namespace quotehub
