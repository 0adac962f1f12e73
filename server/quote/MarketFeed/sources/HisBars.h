// History series of quote source 0: the per-contract K-line entry with its
// four series (ticks 'T', day bars 'D', minute bars 'M', opening-auction
// bars 'B'), the updates that keep them current from live quotes, and the
// aggregation of a stored series into bars of a slice when it is copied
// out. Nothing here locks: the history store (HisStore.h) holds its
// history-data lock around every call.
//
// Date-time: u64 YYYYMMDDhhmmssmmm (date * 1,000,000,000 + hhmmssmmm).
// Trade date: u32 YYYYMMDD.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "korvane/VornApi.h"

namespace marketfeed {

inline constexpr std::uint64_t kDateScale = 1000000000ull;

// ---- Calendar helpers (local calendar, no time zone needed) ----
bool IsValidDate(std::uint32_t date);
// 0 Sunday ... 6 Saturday; -1 for an invalid date.
int WeekdayOf(std::uint32_t date);
// The calendar date moved by n days (any sign).
std::uint32_t ShiftDate(std::uint32_t date, int n);
// Day char '0': the first weekday after the calendar date; '2': the last
// weekday before it; any other: the date itself, or the following Monday
// when it falls on a weekend.
std::uint32_t TradeDateOf(std::uint64_t dateTime, char day);
// The calendar date moved by n days, the time of day kept; with
// skipWeekend, moved on by n again while it falls on a weekend.
std::uint64_t AddDays(std::uint64_t dateTime, int n, bool skipWeekend);
// One second earlier, milliseconds 0.
std::uint64_t MinusOneSecond(std::uint64_t dateTime);
// Weekdays before the date in its year (for a weekday); -1 when invalid.
int WeekdayIndex(std::uint32_t date);
// Whole weeks from Monday 2000-01-03 (local midnight); -1 when invalid.
int WeekNumber(std::uint32_t date);

// ---- The tick column of CltHisQuoteData ----
// Ticks keep, in the bar record: sequence number (Index), last price
// (Close), u32 last volume and i32 open-interest change (the 8 bytes at 40),
// best bid (48), best ask (56), u64 bid and ask volumes (64, 72) and the
// inner and outer side totals of the trade date (80, 88).
struct TickView {
  static std::uint32_t LastQty(const korvane::CltHisQuoteData& r);
  static void SetLastQty(korvane::CltHisQuoteData& r, std::uint32_t v);
  static std::int32_t PositionChg(const korvane::CltHisQuoteData& r);
  static void SetPositionChg(korvane::CltHisQuoteData& r, std::int32_t v);
  static std::uint64_t BuyQty(const korvane::CltHisQuoteData& r);
  static void SetBuyQty(korvane::CltHisQuoteData& r, std::uint64_t v);
  static std::uint64_t SellQty(const korvane::CltHisQuoteData& r);
  static void SetSellQty(korvane::CltHisQuoteData& r, std::uint64_t v);
  static std::uint64_t Inner(const korvane::CltHisQuoteData& r);
  static void SetInner(korvane::CltHisQuoteData& r, std::uint64_t v);
  static std::uint64_t Outer(const korvane::CltHisQuoteData& r);
  static void SetOuter(korvane::CltHisQuoteData& r, std::uint64_t v);
};

// ---- Series and K-line entries ----
struct THisSeries {
  std::deque<korvane::CltHisQuoteData> bars;  // ascending time
  std::int32_t requestId = 0;                 // 0 none, -1 the server has nothing more
  std::int64_t pageCount = 0;                 // records of the current page
  std::int64_t wanted = 0;
  std::string keyText;  // the key sent in requests: the contract key or its alternative code
  std::int64_t total = 0;  // records received for the current request
  std::uint64_t oldestWanted = 0;
  double previousPrice = 0;  // ticks: the last price that differed from the one before
  // Left alone by live updates: waiting for its first page, or never asked.
  bool Waiting() const { return requestId != -1 && bars.empty(); }
};

struct TKLineEntry {
  std::string key;
  const korvane::TTimeTemplate* tmpl = nullptr;
  bool domestic = false;  // the contract's exchange is a domestic one
  int preOpenPeriods = 0;  // pre-open periods of the trading template
  THisSeries ticks, days, minutes, auctions;
  // 'T', 'D', 'M', 'B'; any other kind gives null.
  THisSeries* Series(char kind);
  bool IsHkex() const { return key.compare(0, 4, "HKEX") == 0; }
};

// The snapshot fields the updates read; a field counts only when flagged.
bool SnapshotPrice(const korvane::TQuoteSnapshot& s, int field, double* out);
bool SnapshotQty(const korvane::TQuoteSnapshot& s, int field, std::uint64_t* out);
inline constexpr int kFieldPrevBestBid = 104;
inline constexpr int kFieldPrevBestAsk = 105;

// The minute entry of a date-time (placement 0), of the minute just before
// it (a tick in the first minute after a close, placement 1) or of one of
// the next five minutes (the opening auction, placement -1); null otherwise.
const korvane::TTimeSlot* FindMinuteBucket(std::uint64_t dateTime, const korvane::TTimeTemplate* tmpl,
                                           int* placement);

// The trade date of a date-time by the day flag of its minute slot (or the
// slot a tick just after a close or in an opening auction belongs to); the
// plain date when the template or the slot is missing.
std::uint32_t TradingDateAt(const korvane::TTimeTemplate* tmpl, std::uint64_t dateTime);

void UpdateTickSeries(TKLineEntry& e, std::uint64_t volume, std::uint64_t t, const korvane::TQuoteSnapshot& s,
                      const korvane::TTimeSlot& bucket, std::int64_t klineMax);
bool UpdateAuctionBar(TKLineEntry& e, std::uint64_t volume, std::uint64_t t, const korvane::TQuoteSnapshot& s,
                      const korvane::TTimeSlot& bucket);
void UpdateMinuteBar(TKLineEntry& e, std::uint64_t volume, std::uint64_t t, const korvane::TQuoteSnapshot& s,
                     const korvane::TTimeSlot& bucket);
void UpdateDayBar(TKLineEntry& e, std::uint64_t volume, std::uint64_t t, const korvane::TQuoteSnapshot& s,
                  const korvane::TTimeSlot& bucket, bool merge);

// Whether moving a stamp at time of day `end` to the next day skips
// weekends: not when end lies in the after-midnight part of a period that
// runs past midnight.
bool SkipWeekendAt(const korvane::TTimeTemplate& t, std::uint32_t end);

// The template in force on a trade date for a contract key: true and *tmpl
// set when a dated template covers it.
using TemplateForDate = std::function<bool(const std::string& key, std::uint32_t date,
                                           const korvane::TTimeTemplate** tmpl)>;

// Copies the newest n records of a series, aggregated by slice, into out
// (out[0] the newest bar), skipping `skip` complete bars when no limit is
// given; oldest/newest limits (0: none) bound the bars kept. The number of
// bars written.
std::int32_t AggregateBars(const korvane::TTimeTemplate* tmpl, const std::deque<korvane::CltHisQuoteData>& series,
                           std::size_t n, char kind, std::int32_t slice, std::int32_t skip, std::uint64_t oldest,
                           std::uint64_t newest, korvane::CltHisQuoteData* out, std::int32_t max,
                           const std::string& key, bool calendar, const TemplateForDate& templateForDate);

// Kind 'B' read: the minute bars with the opening-auction bars merged in,
// newest first, without aggregation. An auction bar is stamped at the start
// of its minute slot; the minute bar that follows it loses the auction's
// volume. The first `skip` bars are passed over; a bar before a non-zero
// lower bound ends the walk, one after a non-zero upper bound is passed
// over. The number of bars written.
std::int32_t MergeAuctionBars(const korvane::TTimeTemplate* tmpl, const std::deque<korvane::CltHisQuoteData>& minutes,
                              const std::deque<korvane::CltHisQuoteData>& auctions, std::int32_t skip,
                              std::uint64_t lower, std::uint64_t upper, korvane::CltHisQuoteData* out,
                              std::int32_t max);

// The price transformation of bars the history server gave under another
// commodity's code: close, open, high, low and the average (the settlement
// of day bars) times the factor; then with mark '-' each negated, with mark
// '/' each its reciprocal (0 stays 0), and in both cases high and low
// exchange places. Any other mark leaves the scaled prices.
void TransformBars(korvane::CltHisQuoteData* bars, std::size_t n, double factor, char mark);

// Spread bars composed at read time from the legs' bars (each leg read
// newest first, at most kSpreadLegMax records): legs match when their
// current records share the date and, for kinds other than 'D', the time
// bucket of the spread's template; quantities are divided by each leg's
// ratio (0: the leg gives no quantities) and the smallest kept; prices come
// from the formula over the legs (A to D). The first `skip` matches give
// nothing. With `olderThan` set the walk ends at the first bar dated before
// it. The number of bars written.
inline constexpr int kSpreadLegMax = 50000;
struct SpreadLeg {
  const korvane::CltHisQuoteData* bars = nullptr;  // newest first
  std::int32_t count = 0;
  std::uint64_t ratio = 1;
};
using SpreadFormula = std::function<double(const double* legs)>;
std::int32_t ComposeSpreadBars(const korvane::TTimeTemplate* tmpl, char kind, const SpreadLeg* legs,
                               std::int32_t legCount, const SpreadFormula& formula, std::int32_t skip,
                               korvane::CltHisQuoteData* out, std::int32_t max, std::uint64_t olderThan = 0);

}  // namespace marketfeed
