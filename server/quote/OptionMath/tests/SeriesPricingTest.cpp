// The pricing and implied-volatility operations both quote ends expose once
// they have found the option series.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "korvane/OptionMath.h"
#include "korvane/VornApi.h"

using namespace korvane;

namespace {

// The day argument of the calls below is added to these 30 days: 15 gives 45, -30 gives expiry
// today.
constexpr OptionSeriesTerms kEuropean{30, 'E'};
constexpr OptionSeriesTerms kAmerican{30, 'A'};

// Fills the record with a byte pattern instead of zeros, so that even a result of 0.0 written by a
// refused call is noticed by Untouched.
OptionPriceResult Marked() {
  OptionPriceResult r;
  std::memset(&r, 0x5A, sizeof r);
  return r;
}

bool Untouched(const OptionPriceResult& r) {
  const OptionPriceResult m = Marked();
  return std::memcmp(&r, &m, sizeof r) == 0;
}

TEST(SeriesPricing, ResultLayoutIsTheQuoteApisGreeksRecord) {
  // MarketFeed's CalcOptionPrice writes this record: twelve doubles, call
  // before put, price, delta, gamma, theta, vega, rho.
  static_assert(sizeof(OptionPriceResult) == 96);
  // Each call and put pair takes 16 bytes, so the deltas follow the prices at 16 and the put's rho
  // lies at 80 + 8 = 88. Theta comes before vega.
  EXPECT_EQ(offsetof(OptionPriceResult, CallDelta), 16u);
  EXPECT_EQ(offsetof(OptionPriceResult, CallTheta), 48u);
  EXPECT_EQ(offsetof(OptionPriceResult, CallVega), 64u);
  EXPECT_EQ(offsetof(OptionPriceResult, PutRho), 88u);
}

TEST(SeriesPricing, StrikeThatIsNotPositiveGivesNoResult) {
  // Strikes arrive as text, so text without a number must be refused just like zero or a negative
  // strike, and the caller's record must stay as it was.
  for (const char* strike : {"0", "-5", "abc", "", "0.0"}) {
    OptionPriceResult out = Marked();
    EXPECT_EQ(CalcSeriesOptionPrice(kEuropean, strike, 100, 0.2, 0, 0.03, &out), 0) << strike;
    EXPECT_TRUE(Untouched(out)) << strike;
  }
  OptionPriceResult out = Marked();
  EXPECT_EQ(CalcSeriesOptionPrice(kEuropean, nullptr, 100, 0.2, 0, 0.03, &out), 0);
  EXPECT_EQ(CalcSeriesOptionPrice(kEuropean, "100", 100, 0.2, 0, 0.03, nullptr), 0);
}

TEST(SeriesPricing, UnderlyingWithoutAPriceGivesNoResult) {
  // Infinity is in the list because a plain test for S > 0 would let it through.
  for (double S : {0.0, -3.0, double(NAN), double(INFINITY)}) {
    OptionPriceResult out = Marked();
    EXPECT_EQ(CalcSeriesOptionPrice(kEuropean, "100", S, 0.2, 0, 0.03, &out), 0) << S;
    EXPECT_TRUE(Untouched(out));
  }
}

TEST(SeriesPricing, ExerciseStyleSelectsTheModel) {
  OptionPriceResult eu{}, am{}, expected{};
  ASSERT_EQ(CalcSeriesOptionPrice(kEuropean, "2500", 2450, 0.25, 15, 0.02, &eu), 1);
  // European series are priced with q = 0, American ones below with q = r.
  CalcEuropean({2450, 2500, 45, 0.25, 0.02, 0.0}, &expected);
  // Comparing bytes leaves no tolerance: the series call must hand the model exactly these inputs.
  EXPECT_EQ(std::memcmp(&eu, &expected, sizeof eu), 0);

  ASSERT_EQ(CalcSeriesOptionPrice(kAmerican, "2500", 2450, 0.25, 15, 0.02, &am), 1);
  CalcAmerican({2450, 2500, 45, 0.25, 0.02, 0.02}, &expected);
  EXPECT_EQ(std::memcmp(&am, &expected, sizeof am), 0);
}

TEST(SeriesPricing, DaysBeforeExpiryAreNeverNegative) {
  // 30 remaining days moved back by 40: expired, worth its intrinsic value.
  OptionPriceResult out{};
  ASSERT_EQ(CalcSeriesOptionPrice(kEuropean, "100", 110, 0.2, -40, 0.03, &out), 1);
  EXPECT_DOUBLE_EQ(out.CallPrice, 10);
  EXPECT_DOUBLE_EQ(out.PutPrice, 0);
  OptionPriceResult far{}, capped{};
  // 30 + 70000 days do not fit in 16 bits. They must stop at 65535; wrapping round would give
  // 70030 - 65536 = 4494 days.
  ASSERT_EQ(CalcSeriesOptionPrice(kEuropean, "100", 110, 0.2, 70000, 0.03, &far), 1);
  CalcEuropean({110, 100, 65535, 0.2, 0.03, 0.0}, &capped);
  EXPECT_EQ(far.CallPrice, capped.CallPrice);
}

TEST(SeriesImplied, FindsTheVolatilityWithQEqualToR) {
  const double r = 0.03, T = 45 / 365.0;
  for (const OptionSeriesTerms& series : {kEuropean, kAmerican}) {
    const bool american = series.exerciseStyle == 'A';
    // The price must come from the model the series will use, or the search would find a
    // volatility other than 0.25.
    const double price = american ? AmericanPrice(2450, 2500, 'P', r, r, 0.25, T) : GbsPrice(2450, 2500, 'P', r, r, 0.25, T);
    double iv = 0;
    // Success is 0 here, while CalcSeriesOptionPrice reports it as 1.
    ASSERT_EQ(CalcSeriesImpliedVolatility(series, "2500", 2450, price, 15, r, false, &iv), 0);
    EXPECT_NEAR(iv, 0.25, 1e-3);
  }
}

// The value request prices European series with q = 0 and the implied
// request with q = r, so with interest the two do not invert each other.
TEST(SeriesImplied, EuropeanValueAndImpliedUseDifferentYields) {
  OptionPriceResult out{};
  // 30 + 335 days make T one year. With q = 0 the call is worth about 15.7, with q = r only about
  // 11.0 at the same volatility, so the implied figure comes out well above 0.3.
  ASSERT_EQ(CalcSeriesOptionPrice(kEuropean, "100", 100, 0.3, 335, 0.08, &out), 1);
  double iv = 0;
  ASSERT_EQ(CalcSeriesImpliedVolatility(kEuropean, "100", 100, out.CallPrice, 335, 0.08, true, &iv), 0);
  EXPECT_GT(std::fabs(iv - 0.3), 0.05);
}

TEST(SeriesImplied, FailureStoresMinusTwo) {
  double iv = 0;
  // Expired: no volatility can be implied.
  EXPECT_EQ(CalcSeriesImpliedVolatility(kEuropean, "100", 100, 2.0, -30, 0.03, true, &iv), -1);
  EXPECT_EQ(iv, -2.0);
  // Reset, so that the next check cannot pass on the -2 left by the call before.
  iv = 0;
  EXPECT_EQ(CalcSeriesImpliedVolatility(kAmerican, "abc", 100, 2.0, 0, 0.03, true, &iv), -1);
  EXPECT_EQ(iv, -2.0);
  // Without a place to store the result the call still returns -1.
  EXPECT_EQ(CalcSeriesImpliedVolatility(kAmerican, "100", 100, 2.0, 0, 0.03, true, nullptr), -1);
}

}  // namespace
