// Tick classes, sides, big orders, the ladder and the deal summary of panel
// pages.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DealTicks.h"

namespace quotehub {
namespace {

using korvane::CltHisQuoteData;

CltHisQuoteData Tick(std::uint32_t index, std::int32_t volume, std::int32_t interest, std::uint64_t ask,
                     std::uint64_t bid, double price = 100, std::uint32_t day = 20240410, std::uint64_t total = 0) {
  CltHisQuoteData t{};
  t.Index = index;
  t.TradeDate = day;
  t.DateTimeStamp = std::uint64_t{day} * 1000000000ull + 93000000 + index;
  t.Close = price;
  t.TotalQty = total;
  std::memcpy(reinterpret_cast<char*>(&t.Qty), &volume, 4);
  std::memcpy(reinterpret_cast<char*>(&t.Qty) + 4, &interest, 4);
  std::memcpy(t.Reserved80, &ask, 8);
  std::memcpy(t.Reserved80 + 8, &bid, 8);
  return t;
}

TEST(DealTicks, ClassAndSideFollowTheInterestChangeAndWhichCounterRose) {
  const CltHisQuoteData before = Tick(1, 5, 0, 100, 100);
  struct Case {
    const char* what;
    CltHisQuoteData tick;
    bool withReference;
    std::uint8_t tickClass, side;
  };
  const Case cases[] = {
      {"volume = interest increase: open whatever the counters", Tick(2, 4, 4, 101, 100), true, '3', '1'},
      {"volume = interest decrease: offset", Tick(2, 4, -4, 100, 101), true, '6', '0'},
      {"no interest change, ask side rose", Tick(2, 4, 0, 101, 100), true, '2', '1'},
      {"no interest change, bid side rose", Tick(2, 4, 0, 100, 101), true, '1', '0'},
      {"no interest change, neither rose", Tick(2, 4, 0, 100, 100), true, '0', '2'},
      {"interest up, ask side rose", Tick(2, 4, 2, 101, 100), true, '5', '1'},
      {"interest up, bid side rose", Tick(2, 4, 2, 100, 101), true, '4', '0'},
      {"interest down, bid side rose", Tick(2, 4, -2, 100, 101), true, '8', '0'},
      {"interest down, ask side rose", Tick(2, 4, -2, 101, 100), true, '7', '1'},
      {"first of the day, counters zero", Tick(1, 4, 2, 0, 0), false, '0', '2'},
      {"first of the day, interest down, ask counter set", Tick(1, 4, -2, 3, 0), false, '7', '1'},
      {"first of the day, interest down, bid counter set", Tick(1, 4, -2, 0, 3), false, '8', '0'},
  };
  for (const Case& c : cases) {
    const korvane::TDealTick out = ClassifyTick(c.tick, c.withReference ? &before : nullptr, ClassifyContext{});
    EXPECT_EQ(out.Class, c.tickClass) << c.what;
    EXPECT_EQ(out.Side, c.side) << c.what;
  }
  // A reference of another trading day does not count.
  const CltHisQuoteData yesterday = Tick(9, 5, 0, 500, 500, 100, 20240409);
  EXPECT_EQ(ClassifyTick(Tick(1, 4, 0, 101, 0), &yesterday, ClassifyContext{}).Class, '2');
}

// Rate 5 and an average of 10 (cumulative 100 over tick number 9 + 1).
TEST(DealTicks, ABigOrderReachesTheRateTimesTheAverageTickVolume) {
  ClassifyContext context;
  context.thresholdRate = 5;
  const CltHisQuoteData reference = Tick(9, 10, 0, 0, 0, 100, 20240410, 100);
  EXPECT_EQ(ClassifyTick(Tick(10, 50, 0, 0, 0), &reference, context).BigOrder, 1);
  EXPECT_EQ(ClassifyTick(Tick(10, 49, 0, 0, 0), &reference, context).BigOrder, 0);
  // Without a reference: the newest tick of an earlier day.
  context.earlierDayAverage = 10;
  EXPECT_EQ(ClassifyTick(Tick(0, 49, 0, 0, 0), nullptr, context).BigOrder, 0);
}

TEST(DealTicks, PriceMarksCompareWithThePreviousSettlement) {
  ClassifyContext context;
  context.preSettle = 100;
  EXPECT_EQ(ClassifyTick(Tick(1, 1, 0, 0, 0, 101), nullptr, context).PriceMark, '0');
  EXPECT_EQ(ClassifyTick(Tick(1, 1, 0, 0, 0, 99), nullptr, context).PriceMark, '1');
  EXPECT_EQ(ClassifyTick(Tick(1, 1, 0, 0, 0, 100), nullptr, context).PriceMark, '2');
}

TEST(DealTicks, ABatchTakesEachTicksOlderNeighbourAndStopsAtAnotherTradingDay) {
  const std::vector<CltHisQuoteData> newestFirst = {Tick(3, 1, 0, 12, 10), Tick(2, 1, 0, 11, 10),
                                                    Tick(1, 1, 0, 11, 10, 100, 20240409)};
  const auto out = ClassifyBatch(newestFirst.data(), 3, ClassifyContext{}, 20240410);
  ASSERT_EQ(out.size(), 2u);  // yesterday's tick ends the batch
  EXPECT_EQ(out[0].Side, '1');  // 12 over 11
  // A single new tick is judged against the stored tick before the newest.
  const std::vector<CltHisQuoteData> stored = {Tick(1, 1, 0, 1, 1), Tick(2, 1, 0, 5, 5), Tick(3, 1, 0, 9, 9)};
  ClassifyContext context;
  context.stored = &stored;
  const CltHisQuoteData single = Tick(3, 1, 0, 5, 6);
  EXPECT_EQ(ClassifyBatch(&single, 1, context)[0].Side, '0');  // bid 6 over 5
}

TEST(DealTicks, TicksWithinHalfATickJoinARungAndHalfATickAwayOpensOne) {
  std::vector<korvane::TPriceLevel> ladder;
  korvane::TDealTick tick{};
  tick.Volume = 3;
  tick.Side = '0';
  tick.Price = 100;
  AddToLadder(ladder, tick, 1.0);
  tick.Price = 100.4;
  tick.Side = '1';
  AddToLadder(ladder, tick, 1.0);
  ASSERT_EQ(ladder.size(), 1u);
  EXPECT_EQ(ladder[0].Volume, 6u);
  EXPECT_EQ(ladder[0].BidVolume, 3u);
  EXPECT_EQ(ladder[0].BidTicks, 1u);
  EXPECT_EQ(ladder[0].AskTicks, 1u);
  tick.Price = 100.5;
  AddToLadder(ladder, tick, 1.0);
  EXPECT_EQ(ladder.size(), 2u);
}

TEST(DealTicks, TheSummaryDividesBySummedVolumeAndKeepsTheUnabsorbedPart) {
  DealSums sums;
  EXPECT_EQ(sums.Summary().BigBidRatio, 0);  // nothing summed: no division
  korvane::TDealTick open{};
  open.Volume = 30;
  open.InterestChange = 10;
  open.Class = '4';
  open.Side = '0';
  open.Price = 100;
  korvane::TDealTick small{};
  small.Volume = 10;
  small.Class = '2';
  small.Side = '1';
  small.Price = 101;
  sums.Add(open, 20, false);
  sums.Add(small, 20, false);
  const korvane::TDealSummary s = sums.Summary();
  EXPECT_DOUBLE_EQ(s.BigBidRatio, 0.75);
  EXPECT_DOUBLE_EQ(s.SmallAskRatio, 0.25);
  EXPECT_DOUBLE_EQ(s.BidOpenRatio, 0.75);
  EXPECT_DOUBLE_EQ(s.ClassRatios[1], 0.25);
  EXPECT_DOUBLE_EQ(s.Unabsorbed[0], 0.5);  // (30 - 10) / 40
  EXPECT_DOUBLE_EQ(s.AverageAskPrice, 101);
  DealSums bigOnly;
  bigOnly.Add(small, 20, true);
  EXPECT_EQ(bigOnly.ClassSum('2'), 0);  // a small tick is left out of the classes
  EXPECT_EQ(bigOnly.AllSize(), 10u);
}

}  // namespace
}  // namespace quotehub
