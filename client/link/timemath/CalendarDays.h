// Calendar building blocks of the trading-time arithmetic: weekdays, the
// weekday index within a year and week numbers, on yyyymmdd dates. Holidays
// are not known here; Saturday and Sunday are never trading days.
#pragma once
#include <cstdint>
#include <optional>

namespace clientlink {

inline constexpr std::uint64_t kDateScale = 1000000000ull;  // date-time = yyyymmdd * 10^9 + HHMMSSmmm

// 0 Sunday ... 6 Saturday; nullopt for a date that is no calendar date.
std::optional<int> WeekdayOf(std::uint32_t date);

// The date k calendar days later (k may be negative); nullopt outside years 1..9999.
std::optional<std::uint32_t> AddCalendarDays(std::uint32_t date, std::int64_t k);

// Steps one day at a time towards k, counting Monday to Friday, until |k|
// weekdays are counted; k = 0 returns the date unchanged, even a weekend.
std::optional<std::uint32_t> AddWeekdays(std::uint32_t date, std::int64_t k);

// Position among the weekdays of the date's year, the first being 0; a
// weekend day counts as the Friday before it; -1 before the first weekday
// and for a date that is no calendar date.
int WeekdayIndexInYear(std::uint32_t date);

// A running count of weekdays (a weekend day counts as the Friday before
// it), so that the difference of two dates is the trading days between them.
std::optional<std::int64_t> WeekdayOrdinal(std::uint32_t date);

// Number of Monday-to-Friday days in a year.
int WeekdaysInYear(int year);

// Whole weeks from Monday 2000-01-03 00:00 (UTC+8) to the date's local
// midnight, truncated; -1 when the date cannot be converted.
std::int64_t WeekNumber(std::uint32_t date);

// Adds step (+1 or -1) days at least once and again while on a weekend.
std::optional<std::uint32_t> NextWeekday(std::uint32_t date, int step);

}  // namespace clientlink
