// Implied volatility: round trips through both models and the search's
// stopping rules.
#include <gtest/gtest.h>

#include <cmath>

#include "korvane/OptionMath.h"

using namespace korvane;

namespace {

struct Case {
  double S, X, sigma;
  int days;
  char type;
};

const Case kCases[] = {
    {100, 100, 0.2, 30, 'C'},  {100, 100, 0.2, 30, 'P'},  {95, 100, 0.35, 90, 'C'},  {105, 100, 0.15, 365, 'P'},
    {3500, 3600, 0.18, 45, 'C'}, {2.45, 2.5, 0.25, 120, 'P'}, {100, 90, 0.8, 200, 'C'}, {100, 100, 1.6, 60, 'P'},
    {100, 100, 0.05, 10, 'C'},
};

class ImpliedRoundTrip : public testing::TestWithParam<Case> {};

TEST_P(ImpliedRoundTrip, European) {
  const Case c = GetParam();
  const double r = 0.03, T = c.days / 365.0;
  const double price = GbsPrice(c.S, c.X, c.type, r, r, c.sigma, T);
  const double iv = GbsImpliedVol(c.S, c.type, c.X, r, r, price, T, 1e-5);
  ASSERT_GE(iv, 0);
  // Either the price is met within the tolerance or the volatility stopped moving.
  EXPECT_NEAR(GbsPrice(c.S, c.X, c.type, r, r, iv, T), price, 1e-3 * c.S / 100);
  EXPECT_NEAR(iv, c.sigma, 2e-3);
}

TEST_P(ImpliedRoundTrip, American) {
  const Case c = GetParam();
  const double r = 0.03, T = c.days / 365.0;
  const double price = AmericanPrice(c.S, c.X, c.type, r, r, c.sigma, T);
  const double iv = AmericanImpliedVol(c.S, c.type, c.X, r, r, price, T, 1e-5);
  ASSERT_GE(iv, 0);
  EXPECT_NEAR(AmericanPrice(c.S, c.X, c.type, r, r, iv, T), price, 1e-3 * c.S / 100);
  EXPECT_NEAR(iv, c.sigma, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(Table, ImpliedRoundTrip, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return "c" + std::to_string(info.index); });

TEST(ImpliedVolatility, ReturnsTheFirstMidpointThatMeetsThePrice) {
  // P(1) reaches the price, so the bracket is [1e-5, 2] and the first guess
  // 1.000005, which a deep in-the-money put a day from expiry meets at once.
  const double T = 1 / 365.0, r = 0.03;
  const double price = GbsPrice(50, 100, 'P', r, r, 1.0, T);
  EXPECT_EQ(GbsImpliedVol(50, 'P', 100, r, r, price, T, 1e-5), (2 + 1e-5) / 2);
}

TEST(ImpliedVolatility, BracketDoublesToHighVolatilities) {
  const double T = 0.25, r = 0.03;
  for (double sigma : {3.0, 12.0}) {
    const double price = GbsPrice(100, 100, 'C', r, r, sigma, T);
    const double iv = GbsImpliedVol(100, 'C', 100, r, r, price, T, 1e-5);
    EXPECT_NEAR(GbsPrice(100, 100, 'C', r, r, iv, T), price, 1e-3) << sigma;
  }
}

TEST(ImpliedVolatility, PriceThatNeverMovesGivesTheLastMovingVolatility) {
  // A negative price leaves the bracket at 1; a deep out-of-the-money call a
  // day from expiry is worth nothing at every volatility tried, so the price
  // stalls from the first step and the search gives 0.
  EXPECT_EQ(GbsImpliedVol(10, 'C', 100, 0.03, 0.03, -1.0, 1 / 365.0, 1e-5), 0.0);
}

// No volatility makes a call worth more than the underlying or a put more
// than the strike; the bare search would stall at 512 and call it a result.
TEST(ImpliedVolatility, PriceAboveEveryVolatilityFails) {
  const double T = 0.5, r = 0.03;
  EXPECT_EQ(GbsImpliedVol(100, 'C', 100, r, r, 150.0, T, 1e-5), kImpliedVolFailure);
  EXPECT_EQ(GbsImpliedVol(100, 'C', 100, r, r, 100 * std::exp(-r * T), T, 1e-5), kImpliedVolFailure);
  EXPECT_EQ(GbsImpliedVol(100, 'P', 100, r, r, 100.0, T, 1e-5), kImpliedVolFailure);
  EXPECT_EQ(AmericanImpliedVol(100, 'C', 100, r, r, 100.0, T, 1e-5), kImpliedVolFailure);
  EXPECT_EQ(AmericanImpliedVol(100, 'P', 100, r, r, 101.0, T, 1e-5), kImpliedVolFailure);
  // Just below the bound is still searched.
  EXPECT_GE(GbsImpliedVol(100, 'C', 100, r, r, 90.0, T, 1e-5), 0.0);
}

TEST(ImpliedVolatility, ZeroPriceOfAnAtTheMoneyOptionFails) {
  // The search walks the volatility below zero and gives a negative result.
  EXPECT_LT(GbsImpliedVol(100, 'C', 100, 0.03, 0.03, 0.0, 0.5, 1e-5), 0.0);
}

TEST(ImpliedVolatility, NoTimeNoUnderlyingOrNoStrikeFails) {
  EXPECT_EQ(GbsImpliedVol(100, 'C', 100, 0.03, 0.03, 1.0, 0.0, 1e-5), kImpliedVolFailure);
  EXPECT_EQ(GbsImpliedVol(100, 'C', 100, 0.03, 0.03, 1.0, -0.1, 1e-5), kImpliedVolFailure);
  EXPECT_EQ(GbsImpliedVol(0, 'C', 100, 0.03, 0.03, 1.0, 0.5, 1e-5), kImpliedVolFailure);
  EXPECT_EQ(GbsImpliedVol(100, 'C', 0, 0.03, 0.03, 1.0, 0.5, 1e-5), kImpliedVolFailure);
  EXPECT_EQ(GbsImpliedVol(100, 'C', 100, 0.03, 0.03, NAN, 0.5, 1e-5), kImpliedVolFailure);
  EXPECT_EQ(AmericanImpliedVol(100, 'P', 100, 0.03, 0.03, 1.0, 0.0, 1e-5), kImpliedVolFailure);
  EXPECT_EQ(AmericanImpliedVol(-5, 'P', 100, 0.03, 0.03, 1.0, 0.5, 1e-5), kImpliedVolFailure);
}

}  // namespace
