// American values (Barone-Adesi-Whaley with the Ju-Zhong term) and Greeks.
#include <gtest/gtest.h>

#include <cmath>

#include "ReferencePricing.h"
#include "korvane/OptionMath.h"

using namespace korvane;

namespace {

struct AmericanMarket {
  double S, X, r, sigma;
  int days;
};

// q = r throughout, as the quote ends price American series.
const AmericanMarket kAmericanMarkets[] = {
    {100, 100, 0.03, 0.2, 30}, {90, 100, 0.05, 0.3, 180}, {110, 100, 0.05, 0.3, 180}, {80, 100, 0.08, 0.25, 365},
    {125, 100, 0.08, 0.25, 365}, {3500, 3600, 0.02, 0.18, 60}, {100, 105, 0.1, 0.5, 730}, {100, 100, 0.04, 0.9, 90},
};

std::string AmericanCaseName(const testing::TestParamInfo<AmericanMarket>& info) { return "m" + std::to_string(info.index); }

class AmericanMarkets : public testing::TestWithParam<AmericanMarket> {};

TEST_P(AmericanMarkets, PricesMatchTheSecondImplementation) {
  const AmericanMarket m = GetParam();
  const double T = m.days / 365.0;
  for (double phi : {1.0, -1.0}) {
    const char type = phi > 0 ? 'C' : 'P';
    const reference::American ref = reference::JuZhong(m.S, m.X, phi, m.r, m.r, m.sigma, T);
    ASSERT_LT(ref.chi, 0.75);
    const double v = AmericanPrice(m.S, m.X, type, m.r, m.r, m.sigma, T);
    EXPECT_NEAR(v, ref.value, 2e-6 * m.S) << type;
    EXPECT_NEAR(CriticalPrice(phi, m.r, T, m.sigma, m.r, m.X, 1e-6, m.X), ref.boundary, 1e-4 * m.X) << type;
    // Never below the European value or the exercise value.
    EXPECT_GE(v, GbsPrice(m.S, m.X, type, m.r, m.r, m.sigma, T) - 1e-12) << type;
    EXPECT_GE(v, phi * (m.S - m.X) - 1e-12) << type;
  }
}

TEST_P(AmericanMarkets, ParityBounds) {
  const AmericanMarket m = GetParam();
  const double T = m.days / 365.0;
  const double c = AmericanPrice(m.S, m.X, 'C', m.r, m.r, m.sigma, T);
  const double p = AmericanPrice(m.S, m.X, 'P', m.r, m.r, m.sigma, T);
  // S e^(-qT) - X <= C - P <= S - X e^(-rT)
  EXPECT_GE(c - p, m.S * std::exp(-m.r * T) - m.X - 1e-9);
  EXPECT_LE(c - p, m.S - m.X * std::exp(-m.r * T) + 1e-9);
}

TEST_P(AmericanMarkets, DeltaAndGammaAgainstFiniteDifferences) {
  const AmericanMarket m = GetParam();
  const double T = m.days / 365.0, h = m.S * 1e-4;
  for (char type : {'C', 'P'}) {
    const double phi = type == 'C' ? 1 : -1;
    auto V = [&](double S) { return reference::JuZhong(S, m.X, phi, m.r, m.r, m.sigma, T).value; };
    const double delta = (V(m.S + h) - V(m.S - h)) / (2 * h);
    const double gamma = (V(m.S + h) - 2 * V(m.S) + V(m.S - h)) / (h * h);
    EXPECT_NEAR(AmericanDelta(m.S, m.X, type, m.r, m.r, m.sigma, T), delta, 1e-5) << type;
    EXPECT_NEAR(AmericanGamma(m.S, m.X, type, m.r, m.r, m.sigma, T), gamma, 2e-3 * std::max(gamma, 1e-3)) << type;
  }
}

// Vega by volatility points, rho by moving q and r together, theta from the
// pricing equation per calendar day.
TEST_P(AmericanMarkets, CalcAmericanConventions) {
  const AmericanMarket m = GetParam();
  const double T = m.days / 365.0, r = m.r, sigma = m.sigma;
  OptionPriceResult out{};
  CalcAmerican({m.S, m.X, std::uint16_t(m.days), sigma, r, 0.5 /* ignored: q = r */}, &out);
  struct Side {
    char type;
    double price, delta, gamma, theta, vega, rho;
  } sides[] = {{'C', out.CallPrice, out.CallDelta, out.CallGamma, out.CallTheta, out.CallVega, out.CallRho},
               {'P', out.PutPrice, out.PutDelta, out.PutGamma, out.PutTheta, out.PutVega, out.PutRho}};
  for (const Side& s : sides) {
    auto V = [&](double vol, double rate) { return AmericanPrice(m.S, m.X, s.type, rate, rate, vol, T); };
    EXPECT_DOUBLE_EQ(s.price, V(sigma, r)) << s.type;
    EXPECT_DOUBLE_EQ(s.delta, AmericanDelta(m.S, m.X, s.type, r, r, sigma, T)) << s.type;
    EXPECT_DOUBLE_EQ(s.gamma, AmericanGamma(m.S, m.X, s.type, r, r, sigma, T)) << s.type;
    EXPECT_NEAR(s.vega, (V(sigma + 0.01, r) - V(sigma - 0.01, r)) / 0.02 / 100, 1e-12 * m.S) << s.type;
    EXPECT_NEAR(s.rho, (V(sigma, r + 0.01) - s.price) / 0.01 / 100, 1e-12 * m.S) << s.type;
    EXPECT_NEAR(s.theta, (r * s.price - 0.5 * sigma * sigma * m.S * m.S * s.gamma) / 365, 1e-12 * m.S) << s.type;
    // Per calendar day, against the value one day later.
    const double oneDay = V(sigma, r) - AmericanPrice(m.S, m.X, s.type, r, r, sigma, T - 1 / 365.0);
    EXPECT_NEAR(s.theta, -oneDay, 0.05 * std::fabs(oneDay) + 1e-4 * m.S) << s.type;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AmericanMarkets, testing::ValuesIn(kAmericanMarkets), AmericanCaseName);

TEST(AmericanPricing, CallAtOrBeyondItsBoundaryIsWorthExercise) {
  const double X = 100, r = 0.08, sigma = 0.2, T = 0.5;
  const double boundary = CriticalPrice(1, r, T, sigma, r, X, 1e-6, X);
  ASSERT_GT(boundary, X);
  for (double S : {boundary, boundary + 1, boundary * 2}) {
    EXPECT_EQ(AmericanPrice(S, X, 'C', r, r, sigma, T), S - X) << S;
    // The value is S - X there, so its delta is 1 and its gamma 0.
    EXPECT_EQ(AmericanDelta(S, X, 'C', r, r, sigma, T), 1.0) << S;
    EXPECT_EQ(AmericanGamma(S, X, 'C', r, r, sigma, T), 0.0) << S;
  }
  const double putBoundary = CriticalPrice(-1, r, T, sigma, r, X, 1e-6, X);
  ASSERT_LT(putBoundary, X);
  EXPECT_EQ(AmericanPrice(putBoundary / 2, X, 'P', r, r, sigma, T), X - putBoundary / 2);
  EXPECT_EQ(AmericanDelta(putBoundary / 2, X, 'P', r, r, sigma, T), -1.0);
}

TEST(AmericanPricing, ZeroRateIsPricedWithATinyRate) {
  for (char type : {'C', 'P'}) {
    EXPECT_EQ(AmericanPrice(95, 100, type, 0, 0, 0.3, 0.25), AmericanPrice(95, 100, type, 1e-10, 1e-10, 0.3, 0.25));
    // Nothing to gain from exercising early without interest: the European value.
    EXPECT_NEAR(AmericanPrice(95, 100, type, 0, 0, 0.3, 0.25), GbsPrice(95, 100, type, 0, 0, 0.3, 0.25), 1e-6);
  }
  EXPECT_EQ(AmericanDelta(95, 100, 'C', 0, 0, 0.3, 0.25), AmericanDelta(95, 100, 'C', 0, 1e-10, 0.3, 0.25));
}

TEST(AmericanPricing, VegaBelowOnePointUsesTheVolatilityItself) {
  const double sigma = 0.004;
  OptionPriceResult out{};
  CalcAmerican({100, 100, 60, sigma, 0.03, 0}, &out);
  auto V = [](double vol) { return AmericanPrice(100, 100, 'C', 0.03, 0.03, vol, 60 / 365.0); };
  EXPECT_NEAR(out.CallVega, (V(sigma + 0.01) - V(sigma)) / 0.01 / 100, 1e-15);
}

// Options a few days from expiry drive the Ju-Zhong term towards its pole at
// chi = 1; their value must stay between the European and the exercise
// value and close to a fine binomial tree.
TEST(AmericanPricing, ShortExpiriesStayBounded) {
  struct Case {
    double S, sigma, phi, tree;
  } cases[] = {{99, 0.1, -1, 1.00541}, {101, 0.1, 1, 1.00574}, {110, 1.85, 1, 10.87035}, {92.5, 1.5, -1, 8.13681}};
  const double X = 100, r = 0.03, T = 1 / 365.0;
  for (const Case& c : cases) {
    const char type = c.phi > 0 ? 'C' : 'P';
    ASSERT_GT(reference::JuZhong(c.S, X, c.phi, r, r, c.sigma, T).chi, 0.99) << c.S;
    const double v = AmericanPrice(c.S, X, type, r, r, c.sigma, T);
    EXPECT_GE(v, GbsPrice(c.S, X, type, r, r, c.sigma, T)) << c.S;
    EXPECT_NEAR(v, c.tree, 5e-4) << c.S;
    const double d = AmericanDelta(c.S, X, type, r, r, c.sigma, T);
    EXPECT_TRUE(std::fabs(d) <= 1.0) << c.S << " delta " << d;
  }
  // A sweep over short expiries: never below the European value, never NaN.
  for (int days = 1; days <= 10; ++days)
    for (double sigma = 0.05; sigma < 3; sigma += 0.05)
      for (double S = 60; S <= 140; S += 2)
        for (char type : {'C', 'P'}) {
          const double v = AmericanPrice(S, X, type, r, r, sigma, days / 365.0);
          ASSERT_GE(v, GbsPrice(S, X, type, r, r, sigma, days / 365.0) - 1e-12) << days << " " << sigma << " " << S;
          ASSERT_LE(v, type == 'C' ? S : X) << days << " " << sigma << " " << S;
        }
}

TEST(AmericanDegenerate, NoTimeOrNoVolatilityGivesExerciseValue) {
  struct Case {
    double S, sigma;
    int days;
    double call, put;
  } cases[] = {{110, 0.2, 0, 10, 0}, {90, 0.2, 0, 0, 10}, {100, 0.2, 0, 0, 0}, {90, 0.0, 30, 0, 10}, {110, 0.0, 30, 10, 0}};
  for (const Case& c : cases) {
    OptionPriceResult out{};
    CalcAmerican({c.S, 100, std::uint16_t(c.days), c.sigma, 0.03, 0}, &out);
    SCOPED_TRACE(testing::Message() << c.S << " " << c.sigma << " " << c.days);
    const double* v = &out.CallPrice;
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(std::isfinite(v[i])) << i;
    EXPECT_DOUBLE_EQ(out.CallPrice, c.call);
    EXPECT_DOUBLE_EQ(out.PutPrice, c.put);
    EXPECT_EQ(out.CallGamma, 0.0);
  }
}

}  // namespace
