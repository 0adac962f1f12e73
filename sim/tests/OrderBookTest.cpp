// Price-time matching of one contract's book, as a table of cases: resting
// orders, then one incoming order, then the fills and what still rests.
#include <gtest/gtest.h>

#include "OrderBook.h"
#include "PriceWalk.h"

namespace simfront {
namespace {

struct Fill {
  int64_t resting;
  int64_t price;
  int volume;
};

struct BookCase {
  const char* name;
  std::vector<BookOrder> resting;
  BookOrder incoming;
  bool rest;
  std::vector<Fill> fills;
  size_t restingAfter;
};

class OrderBookCases : public ::testing::TestWithParam<BookCase> {};

TEST_P(OrderBookCases, Match) {
  const BookCase& k = GetParam();
  OrderBook book;
  for (const BookOrder& o : k.resting) ASSERT_TRUE(book.Add(o, true).empty());
  std::vector<BookFill> fills = book.Add(k.incoming, k.rest);
  ASSERT_EQ(fills.size(), k.fills.size());
  for (size_t i = 0; i < fills.size(); ++i) {
    EXPECT_EQ(fills[i].restingId, k.fills[i].resting) << i;
    EXPECT_EQ(fills[i].incomingId, k.incoming.id);
    EXPECT_EQ(fills[i].price, k.fills[i].price) << i;
    EXPECT_EQ(fills[i].volume, k.fills[i].volume) << i;
  }
  EXPECT_EQ(book.RestingCount(), k.restingAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OrderBookCases,
    ::testing::Values(
        BookCase{"NoCross", {{1, 'S', 101, 5}}, {2, 'B', 100, 5}, true, {}, 2},
        BookCase{"FullAtRestingPrice", {{1, 'S', 101, 5}}, {2, 'B', 103, 5}, true, {{1, 101, 5}}, 0},
        BookCase{"PartialRestsTheRemainder", {{1, 'S', 101, 2}}, {2, 'B', 101, 5}, true, {{1, 101, 2}}, 1},
        BookCase{"BestPriceFirst", {{1, 'S', 102, 1}, {2, 'S', 101, 1}}, {3, 'B', 102, 2}, true,
                 {{2, 101, 1}, {1, 102, 1}}, 0},
        BookCase{"TimeFirstWithinAPrice", {{1, 'S', 101, 1}, {2, 'S', 101, 1}}, {3, 'B', 101, 1}, true,
                 {{1, 101, 1}}, 1},
        BookCase{"SellSweepsBids", {{1, 'B', 99, 1}, {2, 'B', 100, 1}, {3, 'B', 98, 1}}, {4, 'S', 99, 3}, true,
                 {{2, 100, 1}, {1, 99, 1}}, 2},
        BookCase{"ImmediateDoesNotRest", {{1, 'S', 101, 1}}, {2, 'B', 101, 3}, false, {{1, 101, 1}}, 0},
        BookCase{"MarketBuyTakesAnyPrice", {{1, 'S', 150, 2}}, {2, 'B', OrderBook::kMarketBuy, 1}, true,
                 {{1, 150, 1}}, 1},
        BookCase{"NegativeSpreadPrices", {{1, 'S', -3, 1}}, {2, 'B', -2, 1}, true, {{1, -3, 1}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OrderBook, SimulatedLiquidityFillsCrossedUserOrdersOnly) {
  OrderBook book;
  ASSERT_TRUE(book.Add({7, 'B', 100, 3, false}, true).empty());
  // New simulated asks at 99 and 100 cross the resting user bid at 100: it
  // fills at its own (resting) price; simulated orders never trade each other.
  std::vector<BookFill> fills = book.ReplaceSimulated({{-1, 'S', 99, 2, true}, {-2, 'S', 100, 5, true}, {-3, 'B', 98, 5, true}});
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].restingId, 7);
  EXPECT_EQ(fills[0].price, 100);
  EXPECT_EQ(fills[0].volume, 2);
  EXPECT_EQ(fills[1].volume, 1);
  auto asks = book.Levels('S', 5);
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].price, 100);
  EXPECT_EQ(asks[0].volume, 4);
  // Replacing again removes the old simulated orders.
  book.ReplaceSimulated({{-4, 'S', 105, 1, true}});
  EXPECT_EQ(book.Levels('S', 5).size(), 1u);
  EXPECT_EQ(book.Levels('B', 5).size(), 0u);
}

TEST(OrderBook, RemoveAndAvailable) {
  OrderBook book;
  book.Add({1, 'S', 101, 2}, true);
  book.Add({2, 'S', 102, 3}, true);
  EXPECT_EQ(book.Available('B', 101), 2);
  EXPECT_EQ(book.Available('B', 102), 5);
  BookOrder removed;
  EXPECT_TRUE(book.Remove(1, &removed));
  EXPECT_EQ(removed.volume, 2);
  EXPECT_FALSE(book.Remove(1));
  EXPECT_EQ(book.Available('B', 101), 0);
}

TEST(PriceWalk, SameSeedSamePathWithinTheBand) {
  PriceWalk a(42, "cu2309", 6800), b(42, "cu2309", 6800), c(43, "cu2309", 6800);
  bool differs = false;
  for (int i = 0; i < 5000; ++i) {
    int64_t pa = a.Step();
    EXPECT_EQ(pa, b.Step());
    differs = differs || pa != c.Step();
    ASSERT_LT(pa, a.upperLimit());
    ASSERT_GT(pa, a.lowerLimit());
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace simfront
