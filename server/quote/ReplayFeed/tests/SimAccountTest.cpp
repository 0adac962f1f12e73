#include <gtest/gtest.h>

#include <cmath>

#include "SimAccount.h"

namespace replayfeed {
namespace {

class Account : public ::testing::Test {
 protected:
  void SetUp() override { account.SetParams(1, 2.0, 10.0); }  // 2 a lot, multiplier 10
  int Place(OrderType type, double price, std::uint64_t qty, Fill* fill = nullptr) {
    return account.Place(price, qty, type, bar++, 0, 0, fill);
  }
  SimAccount account;
  std::int32_t bar = 0;
};

TEST_F(Account, OrdersThatCannotBePlacedChangeNothing) {
  struct Case {
    const char* name;
    std::vector<std::pair<OrderType, std::uint64_t>> before;
    OrderType type;
    std::uint64_t qty;
    int result;
  };
  const Case cases[] = {
      {"buy-open while short", {{OrderType::SellOpen, 1}}, OrderType::BuyOpen, 1, kOppositeOpen},
      {"sell-open while long", {{OrderType::BuyOpen, 1}}, OrderType::SellOpen, 1, kOppositeOpen},
      {"close without position", {}, OrderType::Close, 1, kNothingToClose},
      {"reverse without position", {}, OrderType::Reverse, 1, kNothingToClose},
      {"zero quantity", {}, OrderType::BuyOpen, 0, kBadOrder},
  };
  for (const Case& c : cases) {
    account.Reset();
    for (const auto& [type, qty] : c.before) ASSERT_EQ(Place(type, 100, qty), kPlaced) << c.name;
    const auto fills = account.Fills().size();
    EXPECT_EQ(Place(c.type, 100, c.qty), c.result) << c.name;
    EXPECT_EQ(account.Fills().size(), fills) << c.name;
  }
}

TEST_F(Account, APartialCloseKeepsTheNewestOpenPieces) {
  ASSERT_EQ(Place(OrderType::BuyOpen, 100, 2), kPlaced);
  ASSERT_EQ(Place(OrderType::BuyOpen, 110, 3), kPlaced);
  EXPECT_EQ(account.LongAverage(), 106);
  Fill close;
  ASSERT_EQ(Place(OrderType::Close, 120, 3, &close), kPlaced);
  EXPECT_EQ(close.Direction, 'S');
  EXPECT_EQ(close.Offset, 'C');
  // Two units stay open, both of the newer fill at 110.
  EXPECT_EQ(account.LongQty(), 2u);
  EXPECT_EQ(account.LongAverage(), 110);
  // Gross: 3 x 120 - (5 x 106 - 2 x 110) = 50, times 10.
  EXPECT_DOUBLE_EQ(close.Gross, 500);
  EXPECT_DOUBLE_EQ(close.Net, 494);
  ASSERT_EQ(close.Pieces.size(), 2u);
  EXPECT_EQ(close.Pieces[0], (std::pair<std::int32_t, std::uint64_t>{1, 1}));
  EXPECT_EQ(close.Pieces[1], (std::pair<std::int32_t, std::uint64_t>{0, 2}));
  // A close beyond the position is limited to it.
  ASSERT_EQ(Place(OrderType::Close, 100, 9, &close), kPlaced);
  EXPECT_EQ(close.Quantity, 2u);
  EXPECT_EQ(account.LongQty(), 0u);
}

TEST_F(Account, AReverseClosesTheWholeSideAndOpensTheOther) {
  ASSERT_EQ(Place(OrderType::BuyOpen, 100, 2), kPlaced);
  Fill reverse;
  ASSERT_EQ(Place(OrderType::Reverse, 105, 3, &reverse), kPlaced);
  EXPECT_EQ(reverse.Direction, 'S');
  EXPECT_EQ(reverse.Offset, 'B');
  EXPECT_EQ(account.LongQty(), 0u);
  EXPECT_EQ(account.ShortQty(), 3u);
  EXPECT_EQ(account.ShortAverage(), 105);
  EXPECT_DOUBLE_EQ(reverse.Gross, 100);             // (105 - 100) x 2 x 10
  EXPECT_DOUBLE_EQ(reverse.ClosedLegCommission, 4);  // 2 lots
  EXPECT_DOUBLE_EQ(reverse.Commission, 6);           // 3 lots
  const korvane::TReviewStat s = account.Stat();
  EXPECT_EQ(s.ClosedTrades, 1);
  EXPECT_EQ(s.ClosedBySell, 1);
  EXPECT_EQ(s.Wins, 1);
  EXPECT_DOUBLE_EQ(s.GrossWin, 90);  // -4 opening, +94 net of the reverse
  EXPECT_TRUE(std::isinf(s.WinLossRatio));
}

TEST_F(Account, StatisticsWithoutAClosedTradeHoldOnlyTheAccountFigures) {
  ASSERT_EQ(Place(OrderType::SellOpen, 50, 4), kPlaced);
  const korvane::TReviewStat s = account.Stat();
  EXPECT_EQ(s.Fills, 1);
  EXPECT_DOUBLE_EQ(s.NetProfit, -8);
  EXPECT_DOUBLE_EQ(s.Turnover, 2000);
  EXPECT_DOUBLE_EQ(s.Commission, 8);
  EXPECT_EQ(s.ClosedTrades, 0);
  EXPECT_EQ(s.NotLossShare, 0.0f);
  EXPECT_EQ(s.WinLossRatio, 0.0f);
  EXPECT_EQ(s.LongestLossRun, 0);
  EXPECT_DOUBLE_EQ(account.UpdateFloating(45), 200);  // short 4 at 50, 5 below, x 10
}

TEST_F(Account, ClosedTradesCountWinsLossesAndRuns) {
  account.SetParams(0, 0, 1);
  const double exits[] = {110, 120, 90, 95, 100};
  for (double exit : exits) {
    ASSERT_EQ(Place(OrderType::BuyOpen, 100, 1), kPlaced);
    ASSERT_EQ(Place(OrderType::Close, exit, 1), kPlaced);
  }
  const korvane::TReviewStat s = account.Stat();
  EXPECT_EQ(s.ClosedTrades, 5);
  EXPECT_EQ(s.Wins, 2);
  EXPECT_EQ(s.Losses, 2);
  EXPECT_FLOAT_EQ(s.NotLossShare, 0.6f);
  EXPECT_DOUBLE_EQ(s.GrossWin, 30);
  EXPECT_DOUBLE_EQ(s.GrossLoss, 15);
  EXPECT_DOUBLE_EQ(s.MeanResult, 3);
  EXPECT_DOUBLE_EQ(s.LargestWin, 20);
  EXPECT_DOUBLE_EQ(s.LargestLoss, 10);
  EXPECT_EQ(s.LongestWinRun, 2);
  EXPECT_EQ(s.LongestLossRun, 2);
  EXPECT_FLOAT_EQ(s.WinLossRatio, 2.0f);
  EXPECT_EQ(s.ClosedBySell, 5);
  EXPECT_EQ(s.ClosedBySellUp, 2);
}

}  // namespace
}  // namespace replayfeed
