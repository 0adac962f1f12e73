// A chart page's minute series assembled by trading days: three days of a
// five-minute template (09:00 to 09:05), minutes without a trade filled in.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "DaySeries.h"

namespace quotehub {
namespace {

using korvane::CltHisQuoteData;
using korvane::TTimeSlot;

CltHisQuoteData Bar(std::uint32_t day, std::uint32_t time, double close, std::uint64_t qty = 7) {
  CltHisQuoteData bar{};
  bar.Index = 999;
  bar.TradeDate = day;
  bar.DateTimeStamp = std::uint64_t{day} * 1000000000ull + time;
  bar.Open = close - 1;
  bar.High = close + 2;
  bar.Low = close - 2;
  bar.Close = close;
  bar.Average = close;
  bar.Qty = qty;
  return bar;
}

TTimeSlot Slot(std::uint32_t end, char dayFlag = '1') {
  TTimeSlot slot{};
  slot.Begin = end - 100000;
  slot.End = end;
  slot.DayFlag = dayFlag;
  return slot;
}

// Minutes ending 09:01 ... 09:05.
std::vector<TTimeSlot> FiveMinutes() {
  std::vector<TTimeSlot> out;
  for (std::uint32_t m = 1; m <= 5; ++m) out.push_back(Slot(90000000 + m * 100000));
  return out;
}

// Tuesday 27 to Thursday 29 February 2024; Monday's bar lies outside three days.
TEST(DaySeries, ThreeDaysAreAssembledMinuteByMinuteWithMissingMinutesFilledFlat) {
  std::vector<CltHisQuoteData> reported = {
      // newest first
      Bar(20240229, 90500000, 205), Bar(20240229, 90200000, 202), Bar(20240227, 90300000, 103),
      Bar(20240227, 90200000, 102), Bar(20240226, 90100000, 11),
  };
  // Daily bars newest first: Tuesday's average is 0 (its close counts).
  std::vector<CltHisQuoteData> daily = {Bar(20240228, 0, 0), Bar(20240227, 0, 60), Bar(20240226, 0, 50)};
  daily[0].Average = 70;
  daily[1].Average = 0;
  const std::vector<std::uint32_t> days = ListDays(reported.data(), 5, 20240229, 3);
  ASSERT_EQ(days, (std::vector<std::uint32_t>{20240229, 20240227, 20240226}));
  // Wednesday traded nothing but is a trading day of the template: listed by the caller.
  DayInputs in;
  in.days = {20240229, 20240228, 20240227};
  in.minutes = [](std::uint32_t) { return FiveMinutes(); };
  in.reference = [&](std::uint32_t day) { return DayReference(daily.data(), 3, day, 1); };
  const DaySeries series = AssembleDays(reported.data(), 5, in);
  ASSERT_EQ(series.bars.size(), 15u);
  struct Expect {
    std::uint64_t stamp;
    double close;
    bool real;
  };
  const Expect expected[] = {
      // Tuesday opens before its first trade at Monday's daily average (50).
      {20240227090100000, 50, false}, {20240227090200000, 102, true}, {20240227090300000, 103, true},
      {20240227090400000, 103, false}, {20240227090500000, 103, false},
      // Wednesday without a bar: flat at Tuesday's daily close (its average is 0).
      {20240228090100000, 60, false}, {20240228090200000, 60, false}, {20240228090300000, 60, false},
      {20240228090400000, 60, false}, {20240228090500000, 60, false},
      // Thursday opens at Wednesday's daily average.
      {20240229090100000, 70, false}, {20240229090200000, 202, true}, {20240229090300000, 202, false},
      {20240229090400000, 202, false}, {20240229090500000, 205, true},
  };
  for (std::size_t i = 0; i < 15; ++i) {
    const CltHisQuoteData& bar = series.bars[i];
    EXPECT_EQ(bar.Index, i);
    EXPECT_EQ(bar.DateTimeStamp, expected[i].stamp) << i;
    EXPECT_EQ(bar.Close, expected[i].close) << i;
    EXPECT_EQ(bar.TradeDate, expected[i].stamp / 1000000000ull) << i;
    if (expected[i].real) {
      EXPECT_EQ(bar.Qty, 7u) << i;
      EXPECT_EQ(bar.High, bar.Close + 2) << i;
    } else {
      EXPECT_EQ(bar.Qty, 0u) << i;
      EXPECT_EQ(bar.Open, bar.Close) << i;
      EXPECT_EQ(bar.High, bar.Close) << i;
      EXPECT_EQ(bar.Low, bar.Close) << i;
    }
  }
  EXPECT_EQ(series.current, 14);
}

TEST(DaySeries, WithoutDailyBarsADayOpensAtThePreviousSettlementAndWithoutATemplateShowsItsBars) {
  const std::vector<CltHisQuoteData> reported = {Bar(20240229, 90300000, 30), Bar(20240228, 90400000, 20),
                                                 Bar(20240228, 90100000, 10)};
  DayInputs in;
  in.days = {20240229, 20240228};
  // Wednesday has no template: its two bars as they came.
  in.minutes = [](std::uint32_t day) { return day == 20240228 ? std::vector<TTimeSlot>{} : FiveMinutes(); };
  in.reference = [](std::uint32_t day) { return DayReference(nullptr, 0, day, 25); };
  const DaySeries series = AssembleDays(reported.data(), 3, in);
  ASSERT_EQ(series.bars.size(), 7u);
  EXPECT_EQ(series.bars[0].Close, 10);
  EXPECT_EQ(series.bars[1].Close, 20);
  EXPECT_EQ(series.bars[1].Index, 1u);
  EXPECT_EQ(series.bars[2].Close, 25);  // Thursday 09:01, before its first trade
  EXPECT_EQ(series.bars[3].Close, 25);
  EXPECT_EQ(series.bars[4].Close, 30);
  EXPECT_EQ(series.bars[6].Close, 30);
  EXPECT_EQ(series.current, 4);
}

TEST(DaySeries, MinuteSlotsFallOnTheDateOfTheirDayFlag) {
  struct Case {
    std::uint32_t day, end;
    char flag;
    std::uint64_t at;
  };
  // Monday 4 March 2024 and Friday 1 March.
  const Case cases[] = {
      {20240304, 210100000, '0', 20240301210100000},  // a night minute: the weekday before
      {20240304, 0, '0', 20240302000000000},          // midnight: the calendar day after that
      {20240304, 90100000, '1', 20240304090100000},
      {20240301, 90100000, '2', 20240304090100000},   // the next weekday
  };
  for (const Case& c : cases) EXPECT_EQ(SlotDateTime(c.day, Slot(c.end, c.flag)), c.at) << c.day << " " << c.end;
}

TEST(DaySeries, TheSeriesEndsWithTheSnapshotsDayOnlyBeforeItsFirstTrade) {
  const CltHisQuoteData newest = Bar(20240228, 150000000, 1);
  struct Case {
    const char* what;
    std::uint64_t stamp;
    std::uint32_t snapshotDay, anchor;
  };
  const Case cases[] = {
      {"a new day without a trade yet", 20240229085500000, 20240229, 20240229},
      {"a bar newer than the snapshot", 20240228145900000, 20240228, 20240228},
      {"a snapshot of an older day", 20240228160000000, 20240227, 20240228},
      {"no snapshot", 0, 0, 20240228},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseAnchor(&newest, c.stamp, c.snapshotDay), c.anchor) << c.what;
  EXPECT_EQ(ChooseAnchor(nullptr, 20240229085500000, 20240229), 20240229u);

  const std::vector<CltHisQuoteData> reported = {Bar(20240228, 1, 1), Bar(20240228, 0, 1), Bar(20240227, 0, 1),
                                                 Bar(20240226, 0, 1)};
  EXPECT_EQ(ListDays(reported.data(), 4, 20240229, 3), (std::vector<std::uint32_t>{20240229, 20240228, 20240227}));
  EXPECT_EQ(ListDays(reported.data(), 4, 20240228, 0), (std::vector<std::uint32_t>{20240228}));
  EXPECT_EQ(ListDays(reported.data(), 4, 20240228, 9),
            (std::vector<std::uint32_t>{20240228, 20240227, 20240226}));
}

// A series of Thursday's five minutes whose newest real bar is 09:02 (index 1).
TEST(DaySeries, TheNewestBarTakesItsMinuteAndFillsThePassedOnes) {
  auto series = [] {
    std::vector<CltHisQuoteData> bars;
    for (std::uint32_t m = 1; m <= 5; ++m) {
      CltHisQuoteData bar = Bar(20240229, 90000000 + m * 100000, m <= 2 ? 100 + m : 102, m <= 2 ? 7 : 0);
      bar.Index = 40 + m;
      bars.push_back(bar);
    }
    return bars;
  };
  struct Case {
    const char* what;
    std::int32_t current;
    CltHisQuoteData bar;
    bool merged;
    std::int32_t newCurrent;
  };
  const Case cases[] = {
      {"the current minute again", 1, Bar(20240229, 90200000, 109), true, 1},
      {"two minutes on", 1, Bar(20240229, 90400000, 110), true, 3},
      {"at the newest bar: assembled afresh", 4, Bar(20240229, 90500000, 110), false, 4},
      {"a minute of another day", 1, Bar(20240301, 90300000, 110), false, 1},
  };
  for (const Case& c : cases) {
    std::vector<CltHisQuoteData> bars = series();
    bars[1].Close = 104;  // moved since it was assembled
    std::int32_t current = c.current;
    EXPECT_EQ(MergeDayBar(bars, current, c.bar), c.merged) << c.what;
    EXPECT_EQ(current, c.newCurrent) << c.what;
    if (!c.merged) continue;
    EXPECT_EQ(bars[c.newCurrent].Close, double{c.bar.Close}) << c.what;
    EXPECT_EQ(bars[c.newCurrent].Index, 40u + c.newCurrent + 1) << c.what;  // keeps its number
    for (std::int32_t j = c.current + 1; j < c.newCurrent; ++j) {
      // passed: flat at the close before it, its own number and time, no volume
      EXPECT_EQ(bars[j].Close, 104) << c.what;
      EXPECT_EQ(bars[j].High, 104) << c.what;
      EXPECT_EQ(bars[j].Index, 40u + j + 1) << c.what;
      EXPECT_EQ(bars[j].DateTimeStamp % 1000000000ull, 90000000u + (j + 1) * 100000u) << c.what;
      EXPECT_EQ(bars[j].Qty, 0u) << c.what;
    }
  }
  std::vector<CltHisQuoteData> none;
  std::int32_t current = -1;
  EXPECT_FALSE(MergeDayBar(none, current, Bar(20240229, 90100000, 1)));
}

}  // namespace
}  // namespace quotehub
