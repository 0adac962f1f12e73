// Trading-time arithmetic for charts and order windows: bars of a period
// between two moments, the moment n bars later, and the trading day of a
// moment, reasoned on a commodity's trading minutes rather than the clock.
// Date-time values are yyyymmddHHMMSSmmm; a null template (or one whose
// minutes are not built yet) gives the documented fallbacks.
#pragma once
#include <cstdint>

#include "refdata/TimeTemplates.h"

namespace clientlink {

// Bar kinds: 'M' minutes, 'T' seconds, 'D' trading days (with the calendar
// flag the periods 7, 30 and 365 mean weeks, months and years).
std::int32_t CountBars(const TTimeTemplate* t, char kind, std::uint32_t period, std::uint64_t from, std::uint64_t to,
                       bool calendar);

// The date-time *n bars after from. Caps *n where the calendar periods
// limit it, and to the bars actually moved for day bars.
std::uint64_t OffsetBars(const TTimeTemplate* t, char kind, std::uint32_t period, std::uint64_t from,
                         std::uint32_t* n, bool calendar);

// The trading day of a moment as yyyymmdd * 10^9; the calendar date when the
// moment is no trading minute of the template.
std::uint64_t GetTradingDay(const TTimeTemplate* t, std::uint64_t time);

// The trading day of a date for a minute's day offset: '0' the next weekday,
// '2' the weekday before, otherwise the date itself (a weekend moves to Monday).
std::uint32_t TradingDayFor(std::uint32_t date, char dayOffset);

// The minute entry at a time of day: the minute itself (shift unchanged),
// else the minute before (shift 1), else the first of the next five (shift -1).
const korvane::TTimeSegment* MinuteEntryAt(const TTimeTemplate& t, std::uint32_t time, int* shift);

}  // namespace clientlink
