// A minute series assembled by trading days: a chart page in day mode shows
// the last few trading days of a contract minute by minute, every minute of
// the commodity's trading-time template present, the minutes without a trade
// filled in flat at the price before them. These routines are pure: the hub
// reads MarketFeed (bars, templates, daily bars) with no lock of its own held
// and hands them what it read.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <korvane/VornApi.h>

namespace quotehub {

// The most trading days a page lists (the client asks for a handful).
inline constexpr int kMaxChartDays = 30;

// The trading day a page's day series ends with: the snapshot's trading day
// when the newest reported bar is not newer than the snapshot (a day whose
// first minute has not traded yet), else the newest bar's trading day; never
// a day older than the newest bar's. snapshotDay 0: no snapshot.
std::uint32_t ChooseAnchor(const korvane::CltHisQuoteData* newest, std::uint64_t snapshotStamp,
                           std::uint32_t snapshotDay);

// The trading days of the series, newest first: the anchor, then each older
// trading day of the reported bars (newest first) until `days` are listed.
std::vector<std::uint32_t> ListDays(const korvane::CltHisQuoteData* newestFirst, std::int32_t count,
                                    std::uint32_t anchor, std::int32_t days);

// The opening reference of a trading day: the average of the previous
// trading day's daily bar (its close when the average is 0); without such a
// bar, preSettle.
double DayReference(const korvane::CltHisQuoteData* dailyNewestFirst, std::int32_t count, std::uint32_t day,
                    double preSettle);

// The date-time of a minute slot of a trading day: the slot's end on the
// previous weekday for day flag '0', the next weekday for '2', the day itself
// otherwise; an end of 0 (midnight) falls on the following calendar date.
std::uint64_t SlotDateTime(std::uint32_t day, const korvane::TTimeSlot& slot);

struct DayInputs {
  std::vector<std::uint32_t> days;  // newest first (ListDays)
  // The minute slots of a trading day's template; empty when MarketFeed has
  // none (the day's reported bars are then shown as they are).
  std::function<std::vector<korvane::TTimeSlot>(std::uint32_t day)> minutes;
  // The day's opening reference (DayReference); 0 when unknown.
  std::function<double(std::uint32_t day)> reference;
};

struct DaySeries {
  std::vector<korvane::CltHisQuoteData> bars;  // oldest first, numbered by position
  std::int32_t current = -1;                   // index of the newest real bar, -1 none
};

// Assembles the listed days, oldest first, one bar per minute slot: the
// reported bar of that minute, or a filled-in bar (zero volume, flat at the
// close of the bar before, or at the day's reference while the day has no
// bar yet).
DaySeries AssembleDays(const korvane::CltHisQuoteData* newestFirst, std::int32_t count, const DayInputs& in);

// Merges the newest reported bar into an assembled series: from `current`
// on, the first bar of the same trading day and minute takes it (keeping its
// number) and becomes current; the minutes passed on the way are filled in
// flat from the bar before. False when the series must be assembled afresh
// (current already the newest bar, or no such minute: a new day).
bool MergeDayBar(std::vector<korvane::CltHisQuoteData>& bars, std::int32_t& current,
                 const korvane::CltHisQuoteData& bar);

}  // namespace quotehub
