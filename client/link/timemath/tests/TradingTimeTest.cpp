// Bars between moments, moments n bars away and trading days, on expanded
// templates with day and night sessions.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "TradingTime.h"

using namespace clientlink;

namespace {

constexpr std::uint64_t At(std::uint32_t date, std::uint32_t hhmmss) {
  return std::uint64_t(date) * 1000000000ull + std::uint64_t(hhmmss) * 1000;
}

// Segments as (HHMMSS, kind, day offset), expanded as ClientLink expands them.
std::unique_ptr<TTimeTemplate> Template(std::initializer_list<std::tuple<std::uint32_t, char, char>> segments,
                                        bool expand = true) {
  auto t = std::make_unique<TTimeTemplate>();
  for (const auto& [time, kind, day] : segments) {
    korvane::TTimeSegment& s = t->Segments[t->SegmentCount];
    s.Position = t->SegmentCount++;
    s.Start = time * 1000;
    s.Kind = kind;
    s.Day = day;
  }
  if (expand) ExpandTemplate(*t);
  return t;
}

// 09:00-11:30 and 13:30-15:00: 240 minutes, all on the calendar day.
std::unique_ptr<TTimeTemplate> DaySession(bool expand = true) {
  return Template({{90000, '3', '1'}, {113000, '5', '1'}, {133000, '3', '1'}, {150000, '5', '1'}}, expand);
}

// 21:00-02:30 (before midnight for the next weekday), 09:00-10:15,
// 10:30-11:30, 13:30-15:00: 330 + 225 minutes.
std::unique_ptr<TTimeTemplate> NightSession() {
  return Template({{210000, '3', '0'}, {23000, '5', '1'}, {90000, '3', '1'}, {101500, '4', '1'},
                   {103000, '3', '1'}, {113000, '4', '1'}, {133000, '3', '1'}, {150000, '5', '1'}});
}

// 2026-01-09 is a Friday, 2026-01-12 the Monday after it.
constexpr std::uint32_t kFri = 20260109, kSat = 20260110, kMon = 20260112, kTue = 20260113;

TEST(TradingTemplates, ExpandAsExpected) {
  EXPECT_EQ(DaySession()->MinuteCount, 240);
  const auto night = NightSession();
  ASSERT_EQ(night->MinuteCount, 555);
  EXPECT_EQ(night->Minutes[179].Day, '0');  // 23:59
  EXPECT_EQ(night->Minutes[180].Day, '1');  // 00:00
}

TEST(CountBars, MinuteBars) {
  const auto day = DaySession();
  const auto night = NightSession();
  const auto unexpanded = DaySession(false);
  struct Case {
    const char* what;
    const TTimeTemplate* t;
    std::uint32_t period;
    std::uint64_t from, to;
    std::int32_t bars;
  } cases[] = {
      {"same morning", day.get(), 5, At(kMon, 90500), At(kMon, 93000), 5},
      {"Friday close to Monday open", day.get(), 5, At(kFri, 145500), At(kMon, 90500), 2},
      {"to before from", day.get(), 5, At(kMon, 93000), At(kMon, 90500), 0},
      {"two calendar years apart", day.get(), 5, At(20241231, 90500), At(20260102, 90500), 0},
      {"period 0", day.get(), 0, At(kMon, 90500), At(kMon, 93000), 0},
      {"no template", nullptr, 5, At(kMon, 90500), At(kMon, 93000), 0},
      {"minutes not built", unexpanded.get(), 5, At(kMon, 90500), At(kMon, 93000), 0},
      {"across the lunch break", day.get(), 1, At(kMon, 112500), At(kMon, 133500), 10},
      {"Friday night into Monday", night.get(), 1, At(kFri, 220000), At(kMon, 90100), 271},
      {"night to the same night", night.get(), 1, At(kMon, 230000), At(kTue, 13000), 150},
      // A bar stamped at midnight closes 23:59 of the day before.
      {"midnight stamp", night.get(), 1, At(kTue, 0), At(kTue, 3000), 30},
      // 2025-12-31, 2026-01-01, 01-02 and 01-05 are four trading days.
      {"across the new year", day.get(), 240, At(20251230, 150000), At(20260105, 150000), 4},
  };
  for (const Case& c : cases) EXPECT_EQ(CountBars(c.t, 'M', c.period, c.from, c.to, false), c.bars) << c.what;
}

TEST(CountBars, SecondBars) {
  const auto day = DaySession();
  EXPECT_EQ(CountBars(day.get(), 'T', 10, At(kMon, 90000), At(kMon, 90100), false), 6);
  // From the close of the morning: the minute before, plus its own bars.
  EXPECT_EQ(CountBars(day.get(), 'T', 10, At(kMon, 113000), At(kMon, 133100), false), 6);
  EXPECT_EQ(CountBars(day.get(), 'T', 60, At(kFri, 145900), At(kMon, 90000), false), 1);
  EXPECT_EQ(CountBars(day.get(), 'T', 0, At(kFri, 145900), At(kMon, 90000), false), 0);
}

TEST(CountBars, DayBars) {
  const auto day = DaySession();
  struct Case {
    std::uint32_t period;
    bool calendar;
    std::uint64_t from, to;
    std::int32_t bars;
  } cases[] = {
      {7, true, At(20260105, 0), At(20260119, 0), 2},
      {7, true, At(20260105, 0), At(20260111, 0), 0},
      {30, true, At(20251115, 0), At(20260201, 0), 3},
      {365, true, At(20240601, 0), At(20260101, 0), 2},
      {1, false, At(20260105, 0), At(20260109, 0), 4},
      {1, false, At(20251230, 0), At(20260105, 0), 4},
      {5, false, At(20260101, 0), At(20260108, 0), 1},
      {5, true, At(20260101, 0), At(20260108, 0), 1},
      // A year of day bars: 2025 has 261 weekdays.
      {1, false, At(20250101, 0), At(20260101, 0), 261},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CountBars(day.get(), 'D', c.period, c.from, c.to, c.calendar), c.bars) << c.period << " " << c.from;
  EXPECT_EQ(CountBars(day.get(), 'X', 1, At(20260105, 0), At(20260109, 0), false), 0);
}

TEST(OffsetBars, NothingToMove) {
  const auto day = DaySession();
  std::uint32_t n = 0;
  EXPECT_EQ(OffsetBars(day.get(), 'M', 5, At(kMon, 90500), &n, false), At(kMon, 90500));
  n = 3;
  EXPECT_EQ(OffsetBars(nullptr, 'M', 5, At(kMon, 90500), &n, false), At(kMon, 90500));
  const auto unexpanded = DaySession(false);
  EXPECT_EQ(OffsetBars(unexpanded.get(), 'M', 5, At(kMon, 90500), &n, false), 0u);
  EXPECT_EQ(OffsetBars(day.get(), 'Q', 5, At(kMon, 90500), &n, false), 0u);
  EXPECT_EQ(OffsetBars(day.get(), 'M', 0, At(kMon, 90500), &n, false), 0u);
  EXPECT_EQ(OffsetBars(day.get(), 'T', 0, At(kMon, 90500), &n, false), 0u);
  EXPECT_EQ(n, 0u);
}

TEST(OffsetBars, MinuteBars) {
  const auto day = DaySession();
  const auto night = NightSession();
  struct Case {
    const char* what;
    const TTimeTemplate* t;
    std::uint32_t period, n;
    std::uint64_t from, expected;
  } cases[] = {
      {"next bar", day.get(), 5, 1, At(kMon, 90500), At(kMon, 91000)},
      {"Friday close to Monday", day.get(), 5, 2, At(kFri, 145500), At(kMon, 90500)},
      {"over lunch", day.get(), 30, 1, At(kMon, 113000), At(kMon, 140000)},
      {"into the night", night.get(), 60, 1, At(kMon, 150000), At(kMon, 220000)},
      {"from the night into the day", night.get(), 60, 6, At(kMon, 220000), At(kTue, 104500)},
      {"midnight stamp", night.get(), 1, 30, At(kTue, 0), At(kTue, 3000)},
  };
  for (const Case& c : cases) {
    std::uint32_t n = c.n;
    EXPECT_EQ(OffsetBars(c.t, 'M', c.period, c.from, &n, false), c.expected) << c.what;
    EXPECT_EQ(n, c.n) << c.what;
  }
}

TEST(OffsetBars, MinuteBarsInvertCountBars) {
  const auto night = NightSession();
  for (std::uint32_t period : {1u, 5u, 15u, 60u})
    for (std::uint32_t n : {1u, 7u, 40u, 200u}) {
      std::uint32_t moved = n;
      const std::uint64_t from = At(kMon, 100000);
      const std::uint64_t to = OffsetBars(night.get(), 'M', period, from, &moved, false);
      ASSERT_NE(to, 0u);
      EXPECT_EQ(CountBars(night.get(), 'M', period, from, to, false), std::int32_t(n)) << period << " " << n;
    }
}

TEST(OffsetBars, SecondBars) {
  const auto day = DaySession();
  std::uint32_t n = 3;
  EXPECT_EQ(OffsetBars(day.get(), 'T', 30, At(kMon, 90000), &n, false), At(kMon, 90130));
  n = 2;
  EXPECT_EQ(OffsetBars(day.get(), 'T', 60, At(kMon, 112900), &n, false), At(kMon, 133100));
  // A whole day of bars from the open ends where that day ended.
  n = 480;
  EXPECT_EQ(OffsetBars(day.get(), 'T', 30, At(kMon, 90000), &n, false), At(kMon, 150000));
  n = 960;
  EXPECT_EQ(OffsetBars(day.get(), 'T', 30, At(kFri, 90000), &n, false), At(kMon, 150000));
}

TEST(OffsetBars, CalendarPeriods) {
  const auto day = DaySession();
  struct Case {
    std::uint32_t period, n;
    std::uint64_t from, expected;
    std::uint32_t nAfter;
  } cases[] = {
      {30, 1, At(20251120, 93000), 20251200000000000ull, 1},
      {30, 1, At(20251220, 93000), 20260100000000000ull, 1},
      {30, 100, At(20251120, 93000), 20301100000000000ull, 60},
      {365, 7, At(20251120, 93000), 20300000000000000ull, 5},
      {7, 1, At(20260111, 0), At(20260116, 0), 1},   // Sunday: the Friday before, plus a week
      {7, 1, At(20260106, 0), At(20260116, 0), 1},   // Tuesday: that week's Friday, plus a week
      {7, 300, At(20260109, 0), At(20310103, 0), 260},
  };
  for (const Case& c : cases) {
    std::uint32_t n = c.n;
    EXPECT_EQ(OffsetBars(day.get(), 'D', c.period, c.from, &n, true), c.expected) << c.period << " " << c.from;
    EXPECT_EQ(n, c.nAfter) << c.period << " " << c.from;
  }
}

TEST(OffsetBars, TradingDayBars) {
  const auto day = DaySession();
  struct Case {
    std::uint32_t period, n;
    std::uint32_t from, expected;
  } cases[] = {
      {1, 1, 20260109, 20260112},  // Friday -> Monday
      {1, 5, 20260105, 20260112},
      {1, 4, 20251230, 20260105},  // across the new year
      {5, 1, 20260101, 20260114},  // groups of five from 2026-01-01: ends 01-07, then 01-14
      {1, 261, 20250101, 20260101},
  };
  for (const Case& c : cases) {
    std::uint32_t n = c.n;
    EXPECT_EQ(OffsetBars(day.get(), 'D', c.period, At(c.from, 0), &n, false), At(c.expected, 0))
        << c.period << " " << c.from;
    EXPECT_EQ(CountBars(day.get(), 'D', c.period, At(c.from, 0), At(c.expected, 0), false),
              std::int32_t(c.n))
        << c.period << " " << c.from;
  }
  // Six years at most; what is left is taken off n.
  std::uint32_t n = 5000;
  EXPECT_NE(OffsetBars(day.get(), 'D', 1, At(20260105, 0), &n, false), 0u);
  EXPECT_LT(n, 5000u);
  EXPECT_GT(n, 6 * 255u);
}

TEST(GetTradingDay, ByDayOffset) {
  const auto day = DaySession();
  const auto night = NightSession();
  const auto unexpanded = DaySession(false);
  struct Case {
    const char* what;
    const TTimeTemplate* t;
    std::uint64_t time;
    std::uint32_t day;
  } cases[] = {
      {"Friday night", night.get(), At(kFri, 213000), kMon},
      {"after midnight on Saturday", night.get(), At(kSat, 13000), kMon},
      {"Monday night", night.get(), At(kMon, 223000), kTue},
      {"midnight stamp", night.get(), At(kTue, 0), kTue},
      {"day session", day.get(), At(kMon, 100000), kMon},
      {"outside the session", day.get(), At(kMon, 200000), kMon},
      {"minutes not built", unexpanded.get(), At(kMon, 100000), kMon},
      {"no template", nullptr, At(kSat, 100000), kSat},
  };
  for (const Case& c : cases) EXPECT_EQ(GetTradingDay(c.t, c.time), std::uint64_t(c.day) * 1000000000ull) << c.what;
}

TEST(TradingDayFor, DayOffsets) {
  EXPECT_EQ(TradingDayFor(kFri, '0'), kMon);
  EXPECT_EQ(TradingDayFor(kMon, '2'), kFri);
  EXPECT_EQ(TradingDayFor(kSat, '1'), kMon);
  EXPECT_EQ(TradingDayFor(kTue, '1'), kTue);
  EXPECT_EQ(TradingDayFor(20261340, '0'), 20261340u);
}

TEST(MinuteEntryAt, ShiftsToNeighbours) {
  const auto day = DaySession();
  int shift = 0;
  EXPECT_EQ(MinuteEntryAt(*day, 90500000, &shift)->Position, 5);
  EXPECT_EQ(shift, 0);
  EXPECT_EQ(MinuteEntryAt(*day, 113000000, &shift)->Position, 149);
  EXPECT_EQ(shift, 1);
  shift = 0;
  EXPECT_EQ(MinuteEntryAt(*day, 85700000, &shift)->Position, 0);
  EXPECT_EQ(shift, -1);
  EXPECT_EQ(MinuteEntryAt(*day, 120000000, &shift), nullptr);
  EXPECT_EQ(MinuteEntryAt(*day, 240000000, &shift), nullptr);
}

}  // namespace
