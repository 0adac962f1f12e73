// Source 0's history series: calendar helpers, minute placement, the live
// updates of ticks, minute, day and auction bars, and aggregation by slice.
#include <gtest/gtest.h>

#include "HisBars.h"
#include "HisTemplates.h"

namespace marketfeed {
namespace {

using korvane::CltHisQuoteData;
using namespace histest;

TEST(HisCalendar, Helpers) {
  // 2024-03-01 is a Friday.
  EXPECT_EQ(WeekdayOf(20240301), 5);
  EXPECT_EQ(WeekdayOf(20240230), -1);
  struct TradeCase {
    std::uint32_t date;
    char day;
    std::uint32_t trade;
  } trades[] = {{20240301, '0', 20240304}, {20240304, '2', 20240301}, {20240302, '1', 20240304},
                {20240305, '1', 20240305}, {20241231, '0', 20250101}};
  for (const auto& c : trades) EXPECT_EQ(TradeDateOf(At(c.date, 101500), c.day), c.trade) << c.date << c.day;
  EXPECT_EQ(AddDays(At(20240301, 235900), 1, true), At(20240304, 235900));
  EXPECT_EQ(AddDays(At(20240301, 235900), 1, false), At(20240302, 235900));
  EXPECT_EQ(MinusOneSecond(At(20240301, 101500, 250)), At(20240301, 101459));
  EXPECT_EQ(MinusOneSecond(At(20240301, 0)), At(20240229, 235959));
  // Weekdays before the date in its year: Monday 1 January 2024 is 0, the
  // next Monday 5.
  EXPECT_EQ(WeekdayIndex(20240101), 0);
  EXPECT_EQ(WeekdayIndex(20240108), 5);
  EXPECT_EQ(WeekdayIndex(20241331), -1);
  EXPECT_EQ(WeekNumber(20000103), 0);
  EXPECT_EQ(WeekNumber(20000110), 1);
}

TEST(HisBuckets, PlacementAroundPeriods) {
  auto t = DayTemplate();
  struct Case {
    std::uint32_t time;
    std::uint32_t bucketBegin;  // 0: none
    int placement;
  } cases[] = {
      {100000, 100000000, 0},   // inside
      {101520, 101400000, 1},   // the minute after a close: the period's last minute
      {85700, 90000000, -1},    // three minutes before the open: its first minute
      {102600, 103000000, -1},  // four minutes before the second period
      {102000, 0, 0},           // neither
      {85000, 0, 0},
  };
  for (const Case& c : cases) {
    int placement = 0;
    const korvane::TTimeSlot* b = FindMinuteBucket(At(20240301, c.time), t.get(), &placement);
    if (c.bucketBegin == 0) {
      EXPECT_EQ(b, nullptr) << c.time;
      continue;
    }
    ASSERT_NE(b, nullptr) << c.time;
    EXPECT_EQ(+b->Begin, c.bucketBegin) << c.time;
    EXPECT_EQ(placement, c.placement) << c.time;
  }
}

class HisUpdates : public ::testing::Test {
 protected:
  void SetUp() override {
    e.key = "SHFE|F|CU|2405";
    e.tmpl = tmpl.get();
    e.domestic = true;
    for (char k : {'T', 'D', 'M', 'B'}) e.Series(k)->requestId = -1;  // answered: live updates extend it
  }
  // The whole live update of one quote, as the store runs it.
  void Quote(std::uint64_t t, std::uint64_t volume, const korvane::TQuoteSnapshot& s) {
    int placement = 0;
    const korvane::TTimeSlot* b = FindMinuteBucket(t, e.tmpl, &placement);
    ASSERT_NE(b, nullptr);
    UpdateTickSeries(e, volume, t, s, *b, 100000);
    if (placement == -1 && e.domestic) UpdateAuctionBar(e, volume, t, s, *b);
    UpdateMinuteBar(e, volume, t, s, *b);
    UpdateDayBar(e, volume, t, s, *b, false);
  }
  std::unique_ptr<korvane::TTimeTemplate> tmpl = DayTemplate();
  TKLineEntry e;
};

TEST_F(HisUpdates, TickAfterACloseUpdatesThePeriodsLastMinute) {
  Quote(At(20240301, 101430), 10, Snap().Price(korvane::kFieldLast, 70000).s);
  Quote(At(20240301, 101520), 15, Snap().Price(korvane::kFieldLast, 70010).s);
  ASSERT_EQ(e.minutes.bars.size(), 1u);
  const CltHisQuoteData& bar = e.minutes.bars.back();
  EXPECT_EQ(+bar.DateTimeStamp, At(20240301, 101500));
  EXPECT_EQ(+bar.Qty, 15u);
  EXPECT_DOUBLE_EQ(+bar.Close, 70010);
  EXPECT_DOUBLE_EQ(+bar.High, 70010);
  EXPECT_EQ(e.ticks.bars.size(), 2u);
}

TEST_F(HisUpdates, OpeningAuctionTickMakesAuctionAndFirstMinuteBars) {
  Quote(At(20240301, 85700), 7, Snap().Price(korvane::kFieldLast, 70000).Price(korvane::kFieldOpen, 70000).s);
  ASSERT_EQ(e.auctions.bars.size(), 1u);
  EXPECT_EQ(+e.auctions.bars[0].DateTimeStamp, At(20240301, 90000));
  ASSERT_EQ(e.minutes.bars.size(), 1u);
  EXPECT_EQ(+e.minutes.bars[0].DateTimeStamp, At(20240301, 90100));
  EXPECT_EQ(+e.minutes.bars[0].Index, 0u);
  e.domestic = false;
  e.auctions.bars.clear();
  Quote(At(20240301, 85800), 9, Snap().Price(korvane::kFieldLast, 70000).s);
  EXPECT_TRUE(e.auctions.bars.empty());
}

TEST_F(HisUpdates, SidesOfTicks) {
  // First tick of the day at the mid of the previous best prices: split,
  // the odd lot inside.
  Quote(At(20240301, 90001), 7,
        Snap().Price(korvane::kFieldLast, 100).Price(kFieldPrevBestBid, 99).Price(kFieldPrevBestAsk, 101).s);
  ASSERT_EQ(e.ticks.bars.size(), 1u);
  EXPECT_EQ(TickView::LastQty(e.ticks.bars[0]), 7u);
  EXPECT_EQ(TickView::Outer(e.ticks.bars[0]), 3u);
  EXPECT_EQ(TickView::Inner(e.ticks.bars[0]), 4u);
  EXPECT_EQ(+e.ticks.bars[0].Index, 1u);
  // Same price again at the mid, nothing remembered: split again.
  Quote(At(20240301, 90002), 11,
        Snap().Price(korvane::kFieldLast, 100).Price(kFieldPrevBestBid, 99).Price(kFieldPrevBestAsk, 101).s);
  EXPECT_EQ(TickView::Outer(e.ticks.bars.back()), 5u);
  EXPECT_EQ(TickView::Inner(e.ticks.bars.back()), 6u);
  // Nearer the ask: outer.
  Quote(At(20240301, 90003), 14,
        Snap().Price(korvane::kFieldLast, 101).Price(kFieldPrevBestBid, 99).Price(kFieldPrevBestAsk, 101).s);
  EXPECT_EQ(TickView::Outer(e.ticks.bars.back()), 8u);
  // At the mid at 101 again (the book moved up): the previous price 100 is
  // the reference, 101 lies above it -> outer.
  Quote(At(20240301, 90004), 16,
        Snap().Price(korvane::kFieldLast, 101).Price(kFieldPrevBestBid, 100).Price(kFieldPrevBestAsk, 102).s);
  EXPECT_EQ(TickView::Outer(e.ticks.bars.back()), 10u);
  EXPECT_EQ(TickView::Inner(e.ticks.bars.back()), 6u);
  EXPECT_EQ(+e.ticks.bars.back().Index, 4u);
}

TEST_F(HisUpdates, UnchangedVolumeAddsNothing) {
  const auto s = Snap().Price(korvane::kFieldLast, 100).Price(korvane::kFieldHigh, 100).s;
  Quote(At(20240301, 90001), 7, s);
  const CltHisQuoteData day = e.days.bars.back();
  Quote(At(20240301, 90102), 7, Snap().Price(korvane::kFieldLast, 120).Price(korvane::kFieldHigh, 120).s);
  EXPECT_EQ(e.ticks.bars.size(), 1u);
  EXPECT_EQ(e.minutes.bars.size(), 1u);
  EXPECT_DOUBLE_EQ(+e.days.bars.back().High, day.High);
}

TEST_F(HisUpdates, HkexRestartOfTheVolumeCount) {
  e.key = "HKEX|F|HSI|2403";
  Quote(At(20240301, 93000), 500, Snap().Price(korvane::kFieldLast, 100).s);
  Quote(At(20240301, 100000), 20, Snap().Price(korvane::kFieldLast, 100).s);  // 30 minutes later: dropped
  EXPECT_EQ(e.ticks.bars.size(), 1u);
  Quote(At(20240301, 110000), 20, Snap().Price(korvane::kFieldLast, 100).s);  // 90 minutes later: a new count
  ASSERT_EQ(e.ticks.bars.size(), 2u);
  EXPECT_EQ(TickView::LastQty(e.ticks.bars.back()), 20u);
  EXPECT_EQ(+e.minutes.bars.back().Qty, 20u);
}

TEST_F(HisUpdates, SeriesWaitingForItsFirstPageIsLeftAlone) {
  e.minutes.requestId = 5;
  Quote(At(20240301, 90001), 7, Snap().Price(korvane::kFieldLast, 100).s);
  EXPECT_TRUE(e.minutes.bars.empty());
  EXPECT_EQ(e.ticks.bars.size(), 1u);
}

TEST(HisUpdatesNight, MinuteBarAt2359IsDatedMidnightOfTheNextDay) {
  auto t = NightTemplate();
  TKLineEntry e;
  e.key = "SHFE|F|CU|2405";
  e.tmpl = t.get();
  for (char k : {'T', 'D', 'M', 'B'}) e.Series(k)->requestId = -1;
  int placement = 0;
  const auto* b = FindMinuteBucket(At(20240305, 235930), t.get(), &placement);
  ASSERT_NE(b, nullptr);
  UpdateMinuteBar(e, 3, At(20240305, 235930), Snap().Price(korvane::kFieldLast, 1).s, *b);
  ASSERT_EQ(e.minutes.bars.size(), 1u);
  EXPECT_EQ(+e.minutes.bars[0].DateTimeStamp, At(20240306, 0));
  EXPECT_EQ(+e.minutes.bars[0].TradeDate, 20240306u);  // night of Tuesday trades for Wednesday
}

// simfront's clock mode trades one 00:00-24:00 session: a quote at any hour,
// after midnight too, falls in its own minute of the calendar day, the bar
// stamped at that minute's end.
TEST(HisUpdatesClock, AQuoteAtAnyHourFallsInItsMinuteOfTheDay) {
  auto t = MakeTemplate({{0, kEndOfDay}});
  ASSERT_EQ(t->MinuteCount, 1440);
  struct Case {
    std::uint32_t at;  // hhmmss on Wednesday 2026-12-30
    std::uint32_t index;
    std::uint64_t stamp;
  } cases[] = {{30, 0, At(20261230, 100)},           {12210, 82, At(20261230, 12300)},
               {22959, 149, At(20261230, 23000)},    {90001, 540, At(20261230, 90100)},
               {150030, 900, At(20261230, 150100)}, {235930, 1439, At(20261231, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    TKLineEntry e;
    e.key = "SHFE|Z|CU|MAIN";
    e.tmpl = t.get();
    for (char k : {'T', 'D', 'M', 'B'}) e.Series(k)->requestId = -1;
    int placement = 0;
    const auto* b = FindMinuteBucket(At(20261230, c.at), t.get(), &placement);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(placement, 0);
    UpdateMinuteBar(e, 3, At(20261230, c.at), Snap().Price(korvane::kFieldLast, 68010).s, *b);
    ASSERT_EQ(e.minutes.bars.size(), 1u);
    EXPECT_EQ(+e.minutes.bars[0].Index, c.index);
    EXPECT_EQ(+e.minutes.bars[0].DateTimeStamp, c.stamp);
    EXPECT_EQ(+e.minutes.bars[0].TradeDate, 20261230u);
  }
}

// ---- Aggregation ----

CltHisQuoteData MinuteBar(std::uint32_t date, std::uint32_t index, const korvane::TTimeTemplate& t, double close,
                          std::uint64_t qty) {
  CltHisQuoteData b{};
  b.Index = index;
  b.TradeDate = date;
  b.DateTimeStamp = date * kDateScale + t.Minutes[index].End;
  b.Close = b.Open = b.High = b.Low = b.Average = close;
  b.Qty = qty;
  return b;
}

TEST(HisAggregate, MinuteSliceFive) {
  auto t = DayTemplate();
  std::deque<CltHisQuoteData> series;
  for (std::uint32_t i = 0; i < 7; ++i) series.push_back(MinuteBar(20240301, i, *t, 100 + i, 10));
  CltHisQuoteData out[4];
  const int n = AggregateBars(t.get(), series, series.size(), 'M', 5, 0, 0, 0, out, 4, "SHFE|F|CU|2405", false, {});
  ASSERT_EQ(n, 2);
  EXPECT_EQ(+out[1].Index, 4u);
  EXPECT_EQ(+out[1].DateTimeStamp, At(20240301, 90500));
  EXPECT_DOUBLE_EQ(+out[1].Open, 100);
  EXPECT_DOUBLE_EQ(+out[1].Close, 104);
  EXPECT_DOUBLE_EQ(+out[1].High, 104);
  EXPECT_EQ(+out[1].Qty, 50u);
  // The open group (minutes 5 and 6) is dated at its last minute's end.
  EXPECT_EQ(+out[0].Index, 9u);
  EXPECT_EQ(+out[0].DateTimeStamp, At(20240301, 91000));
}

TEST(HisAggregate, DayGroupsAndSkip) {
  std::deque<CltHisQuoteData> series;
  for (std::uint32_t d = 20240301; d <= 20240331; ++d) {
    if (WeekdayOf(d) == 0 || WeekdayOf(d) == 6) continue;
    CltHisQuoteData b{};
    b.TradeDate = d;
    b.DateTimeStamp = d * kDateScale;
    b.Close = b.Open = b.High = b.Low = d % 100;
    b.Qty = 1;
    series.push_back(b);
  }
  series.push_front(CltHisQuoteData{});
  series.front().TradeDate = 20240229;
  series.front().DateTimeStamp = 20240229 * kDateScale;
  series.front().Qty = 1;
  CltHisQuoteData out[10];
  ASSERT_EQ(AggregateBars(nullptr, series, series.size(), 'D', 30, 0, 0, 0, out, 10, "k", true, {}), 2);
  EXPECT_EQ(+out[0].DateTimeStamp, 202403ull * 100000000000ull);
  EXPECT_EQ(+out[0].Index, 2u);
  EXPECT_EQ(+out[0].Qty, 21u);  // the weekdays of March 2024
  EXPECT_DOUBLE_EQ(+out[0].Open, 1);
  EXPECT_DOUBLE_EQ(+out[0].Close, 29);
  // Without the calendar flag: groups of 30 weekdays of the year (29
  // February is weekday 43, so 30..59 hold it and March up to the 22nd).
  ASSERT_EQ(AggregateBars(nullptr, series, series.size(), 'D', 30, 0, 0, 0, out, 10, "k", false, {}), 2);
  EXPECT_EQ(+out[0].Index, 89u);
  EXPECT_EQ(+out[1].Index, 59u);
  EXPECT_EQ(+out[1].Qty, 17u);
  EXPECT_EQ(+out[0].Qty, 5u);
  // Skip 2 without limits: out[0] is the third-newest day.
  ASSERT_EQ(AggregateBars(nullptr, series, series.size(), 'D', 1, 2, 0, 0, out, 10, "k", false, {}), 10);
  EXPECT_EQ(+out[0].TradeDate, 20240327u);
  // An oldest limit ends the walk; a newest limit leaves out later bars.
  ASSERT_EQ(AggregateBars(nullptr, series, series.size(), 'D', 1, 0, At(20240326, 0), At(20240328, 0), out, 10, "k",
                          false, {}),
            3);
  EXPECT_EQ(+out[0].TradeDate, 20240328u);
  EXPECT_EQ(+out[2].TradeDate, 20240326u);
}

TEST(HisAggregate, TickSlices) {
  auto t = DayTemplate();
  std::deque<CltHisQuoteData> series;
  auto tick = [&](std::uint32_t time, double price, std::uint32_t qty) {
    CltHisQuoteData r{};
    r.Index = static_cast<std::uint32_t>(series.size() + 1);
    r.TradeDate = 20240301;
    r.DateTimeStamp = At(20240301, time);
    r.Close = price;
    TickView::SetLastQty(r, qty);
    series.push_back(r);
  };
  tick(90010, 100, 2);
  tick(90030, 104, 3);
  tick(90100, 101, 5);
  tick(120000, 999, 1);  // outside trading time: passed over
  CltHisQuoteData out[4];
  ASSERT_EQ(AggregateBars(t.get(), series, series.size(), 'T', 60, 0, 0, 0, out, 4, "k", false, {}), 2);
  EXPECT_EQ(+out[1].Index, 60u);
  EXPECT_EQ(+out[1].DateTimeStamp, At(20240301, 90100));
  EXPECT_EQ(+out[1].Qty, 5u);
  EXPECT_DOUBLE_EQ(+out[1].Open, 100);
  EXPECT_DOUBLE_EQ(+out[1].High, 104);
  EXPECT_DOUBLE_EQ(+out[1].Close, 104);
  EXPECT_DOUBLE_EQ(+out[1].Average, (2 * 100 + 3 * 104) / 5.0);
  EXPECT_EQ(+out[0].Index, 120u);
  // Slice 0 copies every tick unchanged.
  ASSERT_EQ(AggregateBars(t.get(), series, series.size(), 'T', 0, 0, 0, 0, out, 4, "k", false, {}), 4);
  EXPECT_DOUBLE_EQ(+out[0].Close, 999);
}

TEST(HisAggregate, AuctionBarsMergedIntoMinutes) {
  auto t = DayTemplate();
  std::deque<CltHisQuoteData> minutes{MinuteBar(20240301, 0, *t, 100, 10), MinuteBar(20240301, 1, *t, 101, 5)};
  CltHisQuoteData auction = MinuteBar(20240301, 0, *t, 99, 4);
  auction.DateTimeStamp = At(20240301, 85900);  // as the server stamps it: re-stamped at the slot's start
  std::deque<CltHisQuoteData> auctions{auction};
  CltHisQuoteData out[5];
  ASSERT_EQ(MergeAuctionBars(t.get(), minutes, auctions, 0, 0, 0, out, 5), 3);
  EXPECT_EQ(+out[0].DateTimeStamp, At(20240301, 90200));
  EXPECT_EQ(+out[0].Qty, 5u);
  EXPECT_EQ(+out[1].DateTimeStamp, At(20240301, 90100));
  EXPECT_EQ(+out[1].Qty, 6u);  // the auction's volume is its own bar's
  EXPECT_EQ(+out[2].DateTimeStamp, At(20240301, 90000));
  EXPECT_EQ(+out[2].Qty, 4u);
  ASSERT_EQ(MergeAuctionBars(t.get(), minutes, auctions, 1, 0, 0, out, 5), 2);
  EXPECT_EQ(+out[0].DateTimeStamp, At(20240301, 90100));
  // A lower bound ends the walk; an upper bound passes newer bars over.
  ASSERT_EQ(MergeAuctionBars(t.get(), minutes, auctions, 0, At(20240301, 90030), At(20240301, 90130), out, 5), 1);
  EXPECT_EQ(+out[0].DateTimeStamp, At(20240301, 90100));
}

// ---- Spread bars ----

std::vector<CltHisQuoteData> LegBars(const korvane::TTimeTemplate& t, std::uint32_t first, std::uint32_t last,
                                     double close, std::uint64_t qty) {
  std::vector<CltHisQuoteData> bars;  // newest first
  for (std::uint32_t i = last + 1; i-- > first;) {
    CltHisQuoteData b = MinuteBar(20240301, i, t, close, qty);
    b.TotalQty = qty * (i + 1);
    bars.push_back(b);
  }
  return bars;
}

const SpreadFormula kAMinusB = [](const double* v) { return v[0] - v[1]; };

TEST(HisSpread, LegsMatchByDateAndBucket) {
  auto t = DayTemplate();
  auto a = LegBars(*t, 0, 9, 100, 10);
  auto b = LegBars(*t, 0, 9, 90, 4);
  b.erase(b.begin() + 4);  // the second leg lacks minute 5 (09:06)
  SpreadLeg legs[2] = {{a.data(), 10, 2}, {b.data(), 9, 1}};
  CltHisQuoteData out[20];
  ASSERT_EQ(ComposeSpreadBars(t.get(), 'M', legs, 2, kAMinusB, 0, out, 20), 9);
  for (int i = 0; i < 9; ++i) EXPECT_NE(+out[i].DateTimeStamp, At(20240301, 90600)) << i;
  EXPECT_DOUBLE_EQ(+out[0].Close, 10);
  EXPECT_EQ(+out[0].Qty, 4u);  // min(10 / 2, 4 / 1)
  EXPECT_EQ(+out[0].TotalQty, 40u);
  // A record of a later leg that leg 0 never reaches holds that leg: after
  // it nothing matches.
  b = LegBars(*t, 0, 9, 90, 4);
  b[4].DateTimeStamp = At(20240301, 90530);
  legs[1] = {b.data(), 10, 1};
  ASSERT_EQ(ComposeSpreadBars(t.get(), 'M', legs, 2, kAMinusB, 0, out, 20), 5);
  EXPECT_EQ(+out[4].DateTimeStamp, At(20240301, 90530));  // the newer leg's stamp
}

TEST(HisSpread, RatioZeroAndMissingSettlement) {
  auto t = DayTemplate();
  auto a = LegBars(*t, 0, 2, 100, 10);
  auto b = LegBars(*t, 0, 2, 90, 1);
  for (auto& bar : b) bar.Average = 0;
  SpreadLeg legs[2] = {{a.data(), 3, 2}, {b.data(), 3, 0}};
  CltHisQuoteData out[3];
  ASSERT_EQ(ComposeSpreadBars(t.get(), 'M', legs, 2, kAMinusB, 0, out, 3), 3);
  EXPECT_EQ(+out[0].Qty, 5u);  // the ratio-0 leg gives prices only
  EXPECT_DOUBLE_EQ(+out[0].Close, 10);
  EXPECT_DOUBLE_EQ(+out[0].Average, 0);  // no settlement with one leg's missing
  EXPECT_DOUBLE_EQ(+out[0].High, 10);
}

TEST(HisSpread, SkipTenOfAHundredAndTen) {
  auto t = DayTemplate();
  auto a = LegBars(*t, 0, 119, 100, 3);
  auto b = LegBars(*t, 0, 119, 95, 3);
  // A read with 10 to skip and a maximum of 100 takes 110 records per leg.
  SpreadLeg legs[2] = {{a.data(), 110, 1}, {b.data(), 110, 1}};
  CltHisQuoteData out[100];
  ASSERT_EQ(ComposeSpreadBars(t.get(), 'M', legs, 2, kAMinusB, 10, out, 100), 100);
  EXPECT_EQ(+out[0].Index, 109u);
  EXPECT_EQ(+out[99].Index, 10u);
  EXPECT_EQ(ComposeSpreadBars(t.get(), 'M', legs, 1, kAMinusB, 0, out, 100), 0);  // one leg is no spread
}

TEST(HisAggregate, NothingForUnknownKindsEmptySeriesOrNoRoom) {
  std::deque<CltHisQuoteData> series(3);
  CltHisQuoteData out[3];
  EXPECT_EQ(AggregateBars(nullptr, series, 3, 'X', 1, 0, 0, 0, out, 3, "k", false, {}), 0);
  EXPECT_EQ(AggregateBars(nullptr, series, 0, 'M', 1, 0, 0, 0, out, 3, "k", false, {}), 0);
  EXPECT_EQ(AggregateBars(nullptr, series, 3, 'M', 1, 0, 0, 0, out, 0, "k", false, {}), 0);
  EXPECT_EQ(AggregateBars(nullptr, series, 3, 'T', 5, 0, 0, 0, out, 3, "k", false, {}), 0);  // no template
}

// Bars the server gave under a mapped commodity's code: scaled, then
// negated or inverted with high and low exchanged.
TEST(HisTransform, FactorThenMark) {
  struct Case {
    double factor;
    char mark;
    double close, open, high, low, average;
  } cases[] = {
      {1, 0, 4, 2, 5, 1, 3},
      {10, 0, 40, 20, 50, 10, 30},
      {1, '-', -4, -2, -1, -5, -3},
      {2, '/', 0.125, 0.25, 0.5, 0.1, 1.0 / 6},
      {1, '+', 4, 2, 5, 1, 3},  // another mark: scaling only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    CltHisQuoteData bars[2]{};
    bars[0].Close = 4;
    bars[0].Open = 2;
    bars[0].High = 5;
    bars[0].Low = 1;
    bars[0].Average = 3;
    bars[0].Qty = 7;
    TransformBars(bars, 1, c.factor, c.mark);
    EXPECT_DOUBLE_EQ(bars[0].Close, c.close);
    EXPECT_DOUBLE_EQ(bars[0].Open, c.open);
    EXPECT_DOUBLE_EQ(bars[0].High, c.high);
    EXPECT_DOUBLE_EQ(bars[0].Low, c.low);
    EXPECT_DOUBLE_EQ(bars[0].Average, c.average);
    EXPECT_EQ(bars[0].Qty, 7u);              // quantities stay
    EXPECT_DOUBLE_EQ(bars[1].Close, 0);      // only n bars
  }
  CltHisQuoteData zero{};
  TransformBars(&zero, 1, 3, '/');
  EXPECT_DOUBLE_EQ(zero.Close, 0);  // 0 stays 0
  TransformBars(nullptr, 3, 2, '-');
}

// The trade date a quote's stamp belongs to: a night session's minutes
// and its opening auction count for the next weekday, the day's minutes
// for their own date, a pause and a missing template give the plain date.
TEST(HisTradingDate, ByTheMinuteSlotsDayFlag) {
  const auto night = NightTemplate();
  struct Case {
    std::uint64_t at;
    std::uint32_t date;
  } cases[] = {
      {At(20240301, 213000), 20240304},  // Friday night: Monday's session
      {At(20240301, 205900), 20240304},  // the auction before it
      {At(20240302, 3000), 20240304},    // Saturday 00:30, after midnight
      {At(20240304, 100000), 20240304},
      {At(20240304, 120000), 20240304},  // the midday pause: the plain date
      {At(20240305, 213000), 20240306},
  };
  for (const Case& c : cases) EXPECT_EQ(TradingDateAt(night.get(), c.at), c.date) << c.at;
  EXPECT_EQ(TradingDateAt(nullptr, At(20240301, 213000)), 20240301u);
}

}  // namespace
}  // namespace marketfeed
