// The American model: the floor under the approximation (where its
// correction's pole drives it below the European or the exercise value),
// Greeks that follow the value taken, and the Part's edge rules.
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

// The approximation's own value V_E(S) + hA (S / S*)^lambda / (1 - chi),
// without the floor, for comparison (q = r, both standing in for 0 by 1e-10).
double UnflooredValue(char kind, double X, double r, double sigma, double T, double S) {
  if (r == 0) r = 1e-10;
  const double phi = kind == 'C' ? 1 : -1;
  const double Sstar = korvane::CriticalPrice(phi, r, T, sigma, r, X, 1e-5, X, 35);
  if (phi * (Sstar - S) <= 0) return phi * (S - X);
  const double hA = phi * (Sstar - X) - korvane::GbsPrice(Sstar, X, kind, r, r, sigma, T);
  const double chi = korvane::ChiTerms(S, Sstar, X, r, r, sigma, T, hA, phi).chi;
  return korvane::GbsPrice(S, X, kind, r, r, sigma, T) +
         hA * std::pow(S / Sstar, korvane::QuadraticLambda(phi, r, r, sigma, T)) / (1 - chi);
}

PricingResult European(double S, double X, double r, double sigma, int days) {
  PricingInput in = DialogDefaults();
  in.underlyingPrice = S;
  in.strikePrice = X;
  in.riskFreeRate = r;
  in.volatility = sigma;
  in.daysToExpiry = static_cast<std::uint16_t>(days);
  PricingResult e;
  PriceEuropean(in, &e);
  return e;
}

TEST(AmericanFloor, TheValueNeverFallsBelowTheEuropeanOrTheExerciseValue) {
  struct Case {
    std::string what;
    char kind;
    double S, X, sigma;
    int days;
    double unfloored, want;
  };
  const Case cases[] = {
      {"put one day out, chi past its pole", 'P', 99, 100, 0.10, 1, -2.6473, 1.0054},
      {"put one day out at the dialog's strike", 'P', 594, 600, 0.10, 1, -16.1731, 6.0323},
      {"call one day out, below the European value", 'C', 105, 100, 0.50, 1, 5.0272, 5.0321},
      {"the dialog's defaults are untouched", 'C', 600, 600, 0.20, 252, 39.0484, 39.0484},
      {"the dialog's defaults are untouched (put)", 'P', 600, 600, 0.20, 252, 39.0484, 39.0484},
  };
  for (const Case& c : cases) {
    const double T = c.days / 365.0;
    EXPECT_NEAR(UnflooredValue(c.kind, c.X, 0.03, c.sigma, T, c.S), c.unfloored, 1e-4) << c.what;
    EXPECT_NEAR(AmericanValue(c.kind, 35, c.X, 0.03, 0.03, c.sigma, T, 1e-5, c.S), c.want, 1e-4) << c.what;
    EXPECT_GE(AmericanValue(c.kind, 35, c.X, 0.03, 0.03, c.sigma, T, 1e-5, c.S),
              korvane::GbsPrice(c.S, c.X, c.kind, 0.03, 0.03, c.sigma, T))
        << c.what;
  }
  // Untouched means the same double, not a value close to it.
  EXPECT_EQ(AmericanValue('C', 35, 600, 0.03, 0.03, 0.2, kDefaultT, 1e-5, 600),
            UnflooredValue('C', 600, 0.03, 0.2, kDefaultT, 600));
}

TEST(AmericanFloor, GreeksAreTheFloorsOwnWhereOneIsTaken) {
  const double T = 1 / 365.0;
  const PricingResult e = European(99, 100, 0.03, 0.10, 1);
  EXPECT_NEAR(AmericanDelta('P', 35, 100, 0.03, 0.03, 0.10, T, 1e-5, 99), -0.9723, 1e-4);
  EXPECT_NEAR(AmericanGamma('P', 35, 100, 0.03, 0.03, 0.10, T, 1e-5, 99), 0.1225, 1e-4);
  EXPECT_DOUBLE_EQ(AmericanDelta('P', 35, 100, 0.03, 0.03, 0.10, T, 1e-5, 99), e.values[kPutDelta]);
  EXPECT_DOUBLE_EQ(AmericanGamma('P', 35, 100, 0.03, 0.03, 0.10, T, 1e-5, 99), e.values[kPutGamma]);
  // Exercised: the value is phi (S - X), so delta phi and gamma 0.
  EXPECT_EQ(AmericanDelta('C', 35, 600, 0.03, 0.03, 0.2, kDefaultT, 1e-5, 900), 1);
  EXPECT_EQ(AmericanGamma('C', 35, 600, 0.03, 0.03, 0.2, kDefaultT, 1e-5, 900), 0);
  EXPECT_EQ(AmericanDelta('P', 35, 100, 0.03, 0.03, 0.2, kDefaultT, 1e-5, 60), -1);
  EXPECT_EQ(AmericanGamma('P', 35, 100, 0.03, 0.03, 0.2, kDefaultT, 1e-5, 60), 0);
}

// Delta and gamma are the slope and curvature of the value actually
// returned: on the formula's side (the defaults), where the European floor
// is taken (one day out, S* 98.19, chi past 1 from S 99 to 99.5) and in the
// exercise region.
TEST(AmericanFloor, DeltaAndGammaAreTheSlopeAndCurvatureOfTheValueReturned) {
  struct Case {
    char kind;
    double S, X, sigma;
    int days;
  };
  for (const Case& c : {Case{'C', 600, 600, 0.2, 252}, Case{'P', 600, 600, 0.2, 252}, Case{'P', 99.25, 100, 0.1, 1},
                        Case{'P', 97, 100, 0.1, 1}}) {
    const double T = c.days / 365.0, h = 1e-3;
    const auto value = [&](double S) { return AmericanValue(c.kind, 35, c.X, 0.03, 0.03, c.sigma, T, 1e-5, S); };
    const double slope = (value(c.S + h) - value(c.S - h)) / (2 * h);
    const double curve = (value(c.S + h) - 2 * value(c.S) + value(c.S - h)) / (h * h);
    EXPECT_NEAR(AmericanDelta(c.kind, 35, c.X, 0.03, 0.03, c.sigma, T, 1e-5, c.S), slope, 1e-4)
        << c.kind << " S " << c.S;
    EXPECT_NEAR(AmericanGamma(c.kind, 35, c.X, 0.03, 0.03, c.sigma, T, 1e-5, c.S), curve, 2e-3)
        << c.kind << " S " << c.S;
  }
}

TEST(AmericanFloor, OverTheGridBothKindsAreFiniteAndAtLeastEuropeanAndExercise) {
  testing::ForEachGridPoint([](const PricingInput& in) {
    PricingResult e, a;
    PriceEuropean(in, &e);
    PriceAmerican(in, &a);
    const double S = in.underlyingPrice, X = in.strikePrice;
    for (int side : {0, 1}) {
      const double phi = side == 0 ? 1 : -1;
      const double american = a.values[kCallPrice + side], european = e.values[kCallPrice + side];
      ASSERT_TRUE(std::isfinite(american)) << "side " << side << " S " << S << " sigma " << in.volatility
                                           << " days " << in.daysToExpiry << " r " << in.riskFreeRate;
      EXPECT_GE(american, european) << "side " << side << " S " << S << " sigma " << in.volatility << " days "
                                    << in.daysToExpiry << " r " << in.riskFreeRate;
      EXPECT_GE(american, phi * (S - X)) << "side " << side << " S " << S << " sigma " << in.volatility
                                         << " days " << in.daysToExpiry << " r " << in.riskFreeRate;
    }
  });
}

TEST(AmericanEdges, ToleranceOfOneOrMoreKeepsTheStrikeAsBoundary) {
  for (double tolerance : {1.0, 2.5})
    for (double phi : {1.0, -1.0})
      EXPECT_EQ(korvane::CriticalPrice(phi, 0.03, kDefaultT, 0.2, 0.03, 600, tolerance, 600, 35), 600)
          << tolerance << " " << phi;
  // No steps at all: the seed as well.
  EXPECT_EQ(korvane::CriticalPrice(1, 0.03, kDefaultT, 0.2, 0.03, 600, 1e-5, 600, 0), 600);
}

TEST(AmericanEdges, VegaBelowOnePercentTakesSigmaItselfAndKeepsTheDivisor) {
  PricingInput in = DialogDefaults();
  in.volatility = 0.005;
  PricingResult a;
  PriceAmerican(in, &a);
  for (char kind : {'C', 'P'}) {
    const auto value = [&](double sigma) { return AmericanValue(kind, 35, 600, 0.03, 0.03, sigma, kDefaultT, 1e-5, 600); };
    EXPECT_DOUBLE_EQ(a.values[kCallVega + (kind == 'C' ? 0 : 1)], (value(0.015) - value(0.005)) / 0.02 / 100) << kind;
  }
}

// At exactly 1 % the low side prices at sigma = 0, where alpha = 2r / sigma^2
// is infinite: the model has no value there and the vega is not a number
// (the dialog shows "N/A"); the other results stay finite.
TEST(AmericanEdges, VegaAtOnePercentIsNotFinite) {
  PricingInput in = DialogDefaults();
  in.volatility = 0.01;
  PricingResult a;
  PriceAmerican(in, &a);
  EXPECT_FALSE(std::isfinite(a.values[kCallVega]));
  EXPECT_FALSE(std::isfinite(a.values[kPutVega]));
  EXPECT_FALSE(std::isfinite(AmericanValue('C', 35, 600, 0.03, 0.03, 0, kDefaultT, 1e-5, 600)));
  for (int i : {kCallPrice, kPutPrice, kCallDelta, kPutDelta, kCallGamma, kPutGamma, kCallTheta, kPutTheta, kCallRho,
                kPutRho})
    EXPECT_TRUE(std::isfinite(a.values[i])) << i;
}

TEST(AmericanEdges, ZeroRatePricesAsOneTenBillionthAndAtTheEuropeanValue) {
  PricingInput in = DialogDefaults();
  in.riskFreeRate = 0;
  PricingResult a, e;
  PriceAmerican(in, &a);
  PriceEuropean(in, &e);
  for (int i = 0; i < kCallImpliedVolatility; ++i) EXPECT_TRUE(std::isfinite(a.values[i])) << i;
  for (char kind : {'C', 'P'}) {
    // The approximation on the 1e-10 stand-in sits about 1e-7 below the
    // European value; the floor takes the European value itself.
    const double european = korvane::GbsPrice(600, 600, kind, 0, 0, 0.2, kDefaultT);
    const double below = european - UnflooredValue(kind, 600, 0, 0.2, kDefaultT, 600);
    EXPECT_GT(below, 1e-9) << kind;
    EXPECT_LT(below, 1e-5) << kind;
    EXPECT_EQ(AmericanValue(kind, 35, 600, 0, 0, 0.2, kDefaultT, 1e-5, 600), european) << kind;
  }
  EXPECT_EQ(a.values[kCallPrice], e.values[kCallPrice]);
  EXPECT_EQ(a.values[kPutPrice], e.values[kPutPrice]);
  EXPECT_EQ(a.values[kCallDelta], e.values[kCallDelta]);
  EXPECT_EQ(a.values[kPutGamma], e.values[kPutGamma]);
}

}  // namespace
}  // namespace optiondesk
