// Known values of both models at the calculator's defaults and a textbook
// Black-76 value, and put-call parity of the European model over a grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "OptionPricing.h"
#include "PricingFixture.h"
#include "korvane/OptionMath.h"

namespace optiondesk {
namespace {

using testing::DialogDefaults;
using testing::kDefaultT;

// The options are struck at the money (S = X = 600), so parity makes both European prices 38.9180,
// and theta and rho agree between call and put as well. Both pricing calls are asserted because
// the table below reads their results.
TEST(PricingKnownValues, MatchTheTableToFourDecimals) {
  const PricingInput in = DialogDefaults();
  PricingResult e, a;
  ASSERT_TRUE(PriceEuropean(in, &e));
  ASSERT_TRUE(PriceAmerican(in, &a));
  // With zero cost of carry the call delta is D N(d1) and the put delta D (N(d1) - 1), so their
  // difference is exactly D: e^(-0.03 * 252 / 365) = 0.9795 = 0.5222 + 0.4573.
  const double D = std::exp(-0.03 * kDefaultT);
  struct Case {
    std::string what;
    double got, want, within;
  };
  // A tolerance of 0 demands the exact exercise value: S 900 lies above the call boundary
  // 832.0076, so the value is 900 - 600 = 300 with no time value added.
  const Case cases[] = {
      {"European call", e.values[kCallPrice], 38.9180, 1e-4},
      {"European put", e.values[kPutPrice], 38.9180, 1e-4},
      {"call delta", e.values[kCallDelta], 0.5222, 1e-4},
      {"put delta", e.values[kPutDelta], -0.4573, 1e-4},
      {"delta difference is the discount", e.values[kCallDelta] - e.values[kPutDelta], D, 1e-12},
      {"call gamma", e.values[kCallGamma], 0.003906, 1e-6},
      {"put gamma", e.values[kPutGamma], 0.003906, 1e-6},
      {"call vega", e.values[kCallVega], 1.9414, 1e-4},
      {"put vega", e.values[kPutVega], 1.9414, 1e-4},
      {"call theta per year", e.values[kCallTheta], -26.9523, 1e-4},
      {"put theta per year", e.values[kPutTheta], -26.9523, 1e-4},
      {"call rho (-T * price / 100)", e.values[kCallRho], -0.2687, 1e-4},
      {"put rho", e.values[kPutRho], -0.2687, 1e-4},
      {"American call", a.values[kCallPrice], 39.0484, 1e-4},
      {"American put", a.values[kPutPrice], 39.0484, 1e-4},
      {"call boundary", korvane::CriticalPrice(1, 0.03, kDefaultT, 0.2, 0.03, 600, 1e-5, 600, 35), 832.0076, 1e-4},
      {"put boundary", korvane::CriticalPrice(-1, 0.03, kDefaultT, 0.2, 0.03, 600, 1e-5, 600, 35), 432.6883, 1e-4},
      {"American call at S 900 is exercised", AmericanValue('C', 35, 600, 0.03, 0.03, 0.2, kDefaultT, 1e-5, 900),
       300, 0},
      {"American put at S 60, X 100 is exercised", AmericanValue('P', 35, 100, 0.03, 0.03, 0.2, kDefaultT, 1e-5, 60),
       40, 0},
      {"textbook Black-76 F = X = 100, r 5 %, sigma 20 %, one year",
       korvane::GbsPrice(100, 100, 'C', 0.05, 0.05, 0.2, 365 / 365.0), 7.5771, 1e-4},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, c.within) << c.what;
}

// A record-level check of the textbook value: the dialog's route, days 365.
TEST(PricingKnownValues, TextbookBlack76ThroughTheRecord) {
  // 365 days make T exactly 1, and the 20 % volatility comes from the defaults. S = X again, so
  // one number serves both sides.
  PricingInput in = DialogDefaults();
  in.underlyingPrice = in.strikePrice = 100;
  in.riskFreeRate = 0.05;
  in.daysToExpiry = 365;
  PricingResult e;
  PriceEuropean(in, &e);
  EXPECT_NEAR(e.values[kCallPrice], 7.5771, 1e-4);
  EXPECT_NEAR(e.values[kPutPrice], 7.5771, 1e-4);
}

// Parity c - p = (S - X) e^(-rT) holds for the model (the polynomial keeps
// N(-x) = 1 - N(x)); a sign or discount slip in either price breaks it.
TEST(PricingParity, EuropeanCallMinusPutIsTheDiscountedForwardOverAGrid) {
  // The callback gets a fresh record for each point, and the helper returns how many it visited.
  const int points = testing::ForEachGridPoint([](const PricingInput& in) {
    PricingResult e;
    PriceEuropean(in, &e);
    const double T = in.daysToExpiry / 365.0;
    // For S 140, X 100, r 10 % and 730 days this is 40 * e^(-0.2) = 32.749; below the strike it is
    // negative.
    const double forward = (in.underlyingPrice - in.strikePrice) * std::exp(-in.riskFreeRate * T);
    EXPECT_NEAR(e.values[kCallPrice] - e.values[kPutPrice], forward, 1e-9)
        << "S " << in.underlyingPrice << " sigma " << in.volatility << " days " << in.daysToExpiry << " r "
        << in.riskFreeRate;
  });
  // The count of 1575 keeps the test from passing on a grid that has shrunk or was not visited.
  EXPECT_EQ(points, 9 * 5 * 7 * 5);
}

}  // namespace
}  // namespace optiondesk
