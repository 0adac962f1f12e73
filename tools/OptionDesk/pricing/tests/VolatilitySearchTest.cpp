// The implied-volatility search both models share: its bracket, its
// bisection's ends (success, iteration limit, stagnation) and the records'
// implied routines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OptionPricing.h"
#include "PricingFixture.h"
#include "korvane/OptionMath.h"

namespace optiondesk {
namespace {

using testing::DialogDefaults;
using testing::kDefaultT;

TEST(VolatilitySearch, MarketTenAtTheDefaultsForBothModels) {
  const PricingInput in = DialogDefaults();
  PricingResult e, a;
  ImpliedEuropean(in, &e);
  ImpliedAmerican(in, &a);
  EXPECT_NEAR(e.values[kCallImpliedVolatility] * 100, 5.1335, 1e-4);
  EXPECT_NEAR(a.values[kCallImpliedVolatility] * 100, 5.1164, 1e-4);
  EXPECT_EQ(e.values[kCallImpliedVolatility], e.values[kPutImpliedVolatility]);
  EXPECT_EQ(a.values[kCallImpliedVolatility], a.values[kPutImpliedVolatility]);
}

TEST(VolatilitySearch, FifteenIterationsAtTolerance1e9Fail) {
  PricingInput in = DialogDefaults();
  in.maxIterations = 15;
  in.tolerance = 1e-9;
  PricingResult e, a;
  ImpliedEuropean(in, &e);
  ImpliedAmerican(in, &a);
  for (const PricingResult& r : {e, a}) {
    EXPECT_EQ(r.values[kCallImpliedVolatility], kVolatilitySearchFailure);
    EXPECT_EQ(r.values[kPutImpliedVolatility], kVolatilitySearchFailure);
  }
}

TEST(VolatilitySearch, ACallAboveTheDiscountedUnderlyingFailsWithoutBisecting) {
  const double D = std::exp(-0.03 * kDefaultT);
  std::vector<double> asked;
  const double got = SearchVolatility(
      [&](double sigma) {
        asked.push_back(sigma);
        return korvane::GbsPrice(600, 600, 'C', 0.03, 0.03, sigma, kDefaultT);
      },
      600 * D + 1, 1e-5, 35, 1e-5);
  EXPECT_EQ(got, kVolatilitySearchFailure);
  // 1, then the doublings up to the first bound past 1e10 (2^34): never a midpoint.
  ASSERT_EQ(asked.size(), 35u);
  for (std::size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i], std::ldexp(1.0, int(i)));
  EXPECT_EQ(BlackImpliedVolatility('C', 35, 600, 0.03, 0.03, 600 * D + 1, kDefaultT, 1e-5, 600),
            kVolatilitySearchFailure);
  EXPECT_EQ(AmericanImpliedVolatility('C', 35, 600, 0.03, 0.03, 601, kDefaultT, 1e-5, 600), kVolatilitySearchFailure);
}

// An in-the-money call is worth its discounted intrinsic value at sigma = the
// tolerance already: a target below that drives the bisection down to its
// lower bound and ends with -2.
TEST(VolatilitySearch, ATargetBelowTheValueAtTheLowerBoundFails) {
  const double atBound = korvane::GbsPrice(700, 600, 'C', 0.03, 0.03, 1e-5, kDefaultT);
  std::vector<double> asked;
  const double got = SearchVolatility(
      [&](double sigma) {
        asked.push_back(sigma);
        return korvane::GbsPrice(700, 600, 'C', 0.03, 0.03, sigma, kDefaultT);
      },
      atBound - 1, 1e-5, 35, 1e-5);
  EXPECT_EQ(got, kVolatilitySearchFailure);
  ASSERT_FALSE(asked.empty());
  EXPECT_LT(asked.back(), 1e-4);
  EXPECT_EQ(BlackImpliedVolatility('C', 35, 600, 0.03, 0.03, atBound - 1, kDefaultT, 1e-5, 700),
            kVolatilitySearchFailure);
}

// The stagnation counter counts every step that moves neither the volatility
// nor the value by the tolerance, over the whole search: interleaved moving
// steps do not reset it, so the tenth such step ends the search long before
// its 100 iterations.
TEST(VolatilitySearch, StagnantStepsAreCountedWithoutReset) {
  int calls = 0;
  const double got = SearchVolatility(
      [&](double) {
        const int k = calls++;  // 0 is the bound check, k the k-th bisection step
        return k == 0 || k % 4 == 1 || k % 4 == 2 ? 1.0 : 1.5;
      },
      0.1, 0.1, 100, 0.1);
  EXPECT_EQ(got, kVolatilitySearchFailure);
  // Steps 4, 6, ..., 22 are stagnant (equal value, midpoints closer than 0.1
  // from step 4 on); the search ends at the start of step 23.
  EXPECT_EQ(calls, 23);
}

TEST(VolatilitySearch, NoIterationsFail) {
  for (int n : {0, -3}) {
    EXPECT_EQ(BlackImpliedVolatility('C', n, 600, 0.03, 0.03, 10, kDefaultT, 1e-5, 600), kVolatilitySearchFailure);
    EXPECT_EQ(AmericanImpliedVolatility('P', n, 600, 0.03, 0.03, 10, kDefaultT, 1e-5, 600), kVolatilitySearchFailure);
  }
}

TEST(VolatilitySearch, PriceToVolatilityToPriceRoundTrips) {
  for (double sigma : {0.05, 0.1, 0.2, 0.35, 0.5, 0.8}) {
    PricingInput in = DialogDefaults();
    in.strikePrice = 620;
    in.volatility = sigma;
    for (bool american : {false, true}) {
      PricingResult priced;
      american ? PriceAmerican(in, &priced) : PriceEuropean(in, &priced);
      PricingInput market = in;
      market.callMarketPrice = priced.values[kCallPrice];
      market.putMarketPrice = priced.values[kPutPrice];
      PricingResult implied;
      american ? ImpliedAmerican(market, &implied) : ImpliedEuropean(market, &implied);
      for (int side : {0, 1}) {
        PricingInput again = in;
        again.volatility = implied.values[kCallImpliedVolatility + side];
        PricingResult repriced;
        american ? PriceAmerican(again, &repriced) : PriceEuropean(again, &repriced);
        EXPECT_LT(std::fabs(repriced.values[kCallPrice + side] - priced.values[kCallPrice + side]), in.tolerance)
            << "sigma " << sigma << " american " << american << " side " << side;
      }
    }
  }
}

TEST(VolatilitySearch, ImpliedRoutinesFillOnlyTheirTwoSlotsAndFailOneAlone) {
  PricingInput in = DialogDefaults();
  in.callMarketPrice = 0;
  for (bool american : {false, true}) {
    PricingResult r;
    for (double& v : r.values) v = 123;
    american ? ImpliedAmerican(in, &r) : ImpliedEuropean(in, &r);
    EXPECT_EQ(r.values[kCallImpliedVolatility], kVolatilitySearchFailure) << american;
    EXPECT_NEAR(r.values[kPutImpliedVolatility] * 100, american ? 5.1164 : 5.1335, 1e-4) << american;
    for (int i = 0; i < kCallImpliedVolatility; ++i) EXPECT_EQ(r.values[i], 123) << american << " " << i;
  }
}

}  // namespace
}  // namespace optiondesk
