// Normal distribution, European prices, parity and Greeks.
#include <gtest/gtest.h>

#include <cmath>

#include "ReferencePricing.h"
#include "korvane/OptionMath.h"

using namespace korvane;

namespace {

// S is discounted by q and X by r over days / 365 years, so the rates and sigma are yearly
// figures.
struct Market {
  double S, X, q, r, sigma;
  int days;
};

// The rows reach past ordinary quotes on purpose: the seventh has r = 0 with 120% volatility over
// two years, the eighth a negative rate with a single day left. Prices run from 2.45 to 3600,
// which is why the tolerances below scale with S.
const Market kMarkets[] = {
    {100, 100, 0, 0.03, 0.2, 30},   {95, 100, 0, 0.05, 0.35, 90},  {130, 100, 0.02, 0.01, 0.15, 365},
    {70, 100, 0.03, 0.03, 0.6, 7},  {3500, 3600, 0, 0.02, 0.18, 45}, {2.45, 2.5, 0, 0.015, 0.25, 120},
    {100, 80, 0.05, 0.0, 1.2, 730}, {100, 120, 0, -0.01, 0.3, 1},
};

// gtest needs unique alphanumeric names, so the row's index is used: "m0" to "m7". Inserting a row
// in the middle renames the tests after it.
std::string Name(const testing::TestParamInfo<Market>& info) { return "m" + std::to_string(info.index); }

// The library's input takes days and sigma before the rates, and r before q, unlike Market. The
// cast is needed because braces refuse to narrow an int.
OptionPriceResult Calc(const Market& m) {
  OptionPriceResult out{};
  CalcEuropean({m.S, m.X, std::uint16_t(m.days), m.sigma, m.r, m.q}, &out);
  return out;
}

TEST(NormCdf, PolynomialAndItsCutOffs) {
  // The cut-off is exclusive: at 6 itself the polynomial still answers, close to 1 but not equal
  // to it, and just beyond 6 the result is exactly 1.
  EXPECT_NE(NormCdf(6.0), 1.0);
  EXPECT_NEAR(NormCdf(6.0), 1.0, 1e-8);
  EXPECT_EQ(NormCdf(6.0001), 1.0);
  EXPECT_EQ(NormCdf(-7.0), 0.0);
  EXPECT_NEAR(NormCdf(0.0), 0.5, 1e-7);
  // 0.125 is exact in binary, so the steps add up without drift and the loop really visits 0 and
  // 6.
  for (double x = -6; x <= 6; x += 0.125) {
    EXPECT_NEAR(NormCdf(x), reference::Cdf(x), 2e-7) << x;
    // At zero both terms are the same value, which is 0.5 only within the polynomial's error, so
    // the sum need not be exactly 1 there.
    if (x != 0) {
      EXPECT_DOUBLE_EQ(NormCdf(x) + NormCdf(-x), 1.0) << x;
    }
  }
}

TEST(GbsPrice, UnknownTypeIsWorthNothing) {
  EXPECT_EQ(GbsPrice(100, 100, 'X', 0, 0.03, 0.2, 0.5), 0.0);
  // Type letters are case-sensitive: 'c' is as unknown as 'X'.
  EXPECT_EQ(GbsPrice(100, 100, 'c', 0, 0.03, 0.2, 0.5), 0.0);
}

class EuropeanMarkets : public testing::TestWithParam<Market> {};

TEST_P(EuropeanMarkets, PricesMatchTheExactDistribution) {
  const Market m = GetParam();
  const double T = m.days / 365.0;
  const OptionPriceResult out = Calc(m);
  // An error in the distribution is multiplied by the price level, so 3500 is allowed 0.0035 and
  // 2.45 only 0.00000245.
  const double tolerance = 1e-6 * m.S;
  EXPECT_NEAR(out.CallPrice, reference::European(m.S, m.X, 1, m.q, m.r, m.sigma, T), tolerance);
  EXPECT_NEAR(out.PutPrice, reference::European(m.S, m.X, -1, m.q, m.r, m.sigma, T), tolerance);
}

TEST_P(EuropeanMarkets, PutCallParity) {
  const Market m = GetParam();
  const double T = m.days / 365.0;
  const OptionPriceResult out = Calc(m);
  const double forward = m.S * std::exp(-m.q * T) - m.X * std::exp(-m.r * T);
  // This can be far tighter than the price test: N(x) + N(-x) = 1 makes the polynomial's error
  // cancel in the difference of call and put.
  EXPECT_NEAR(out.CallPrice - out.PutPrice, forward, 1e-9 * m.S);
  EXPECT_NEAR(out.CallDelta - out.PutDelta, std::exp(-m.q * T), 1e-12);
  EXPECT_DOUBLE_EQ(out.CallGamma, out.PutGamma);
  EXPECT_DOUBLE_EQ(out.CallVega, out.PutVega);
  // Theta parity: d(C - P)/dt = q S e^(-qT) - r X e^(-rT).
  EXPECT_NEAR(out.CallTheta - out.PutTheta, m.q * m.S * std::exp(-m.q * T) - m.r * m.X * std::exp(-m.r * T),
              1e-9 * m.S);
}

// Against derivatives of the exact prices: the closed forms use the exact
// density, which the polynomial's slope only approximates.
TEST_P(EuropeanMarkets, GreeksAgainstFiniteDifferences) {
  const Market m = GetParam();
  const double T = m.days / 365.0;
  const OptionPriceResult out = Calc(m);
  // The time step is a fraction of T, so T - ht stays positive even with one day left.
  const double hs = m.S * 1e-4, hv = 1e-5, ht = T * 1e-4;
  for (char type : {'C', 'P'}) {
    const double phi = type == 'C' ? 1 : -1;
    auto V = [&](double S, double sigma, double t) { return reference::European(S, m.X, phi, m.q, m.r, sigma, t); };
    const bool call = type == 'C';
    const double delta = (V(m.S + hs, m.sigma, T) - V(m.S - hs, m.sigma, T)) / (2 * hs);
    const double gamma = (V(m.S + hs, m.sigma, T) - 2 * V(m.S, m.sigma, T) + V(m.S - hs, m.sigma, T)) / (hs * hs);
    // Vega is per percentage point of volatility, hence the division by 100.
    const double vega = (V(m.S, m.sigma + hv, T) - V(m.S, m.sigma - hv, T)) / (2 * hv) / 100;
    // The sign turns because the time left shrinks as the calendar advances. The result is per
    // year, not per day.
    const double theta = -(V(m.S, m.sigma, T + ht) - V(m.S, m.sigma, T - ht)) / (2 * ht);
    const double scale = std::max(1.0, std::fabs(theta));
    EXPECT_NEAR(call ? out.CallDelta : out.PutDelta, delta, 2e-5) << type;
    // The floor of 0.001 keeps the tolerance at 2e-7 or more where gamma is almost zero and a
    // relative bound would ask for more than the difference quotient can give.
    EXPECT_NEAR(call ? out.CallGamma : out.PutGamma, gamma, 2e-4 * std::max(gamma, 1e-3)) << type;
    EXPECT_NEAR(call ? out.CallVega : out.PutVega, vega, 1e-5 * m.S) << type;
    EXPECT_NEAR(call ? out.CallTheta : out.PutTheta, theta, 1e-3 * scale) << type;
  }
}

// Rho is reported as minus the price per percentage point, as both quote
// ends have always shown it.
TEST_P(EuropeanMarkets, RhoIsMinusThePricePerPoint) {
  const OptionPriceResult out = Calc(GetParam());
  // A call worth 2.50 therefore reports a rho of -0.025.
  EXPECT_DOUBLE_EQ(out.CallRho, -out.CallPrice / 100);
  EXPECT_DOUBLE_EQ(out.PutRho, -out.PutPrice / 100);
}

INSTANTIATE_TEST_SUITE_P(Table, EuropeanMarkets, testing::ValuesIn(kMarkets), Name);

bool AllFinite(const OptionPriceResult& r) {
  const double* v = &r.CallPrice;
  for (int i = 0; i < 12; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// On the expiry day (no days left) and without volatility the value is the
// forward's intrinsic value, never NaN; at the money the delta is one half.
TEST(EuropeanDegenerate, NoTimeOrNoVolatilityGivesIntrinsicValue) {
  // The expected values assume zero rates, where the forward is S itself: 110 against 100 gives a
  // call of 10 and a put of 0. The last row requires a negative volatility to be treated like
  // none.
  struct Case {
    double S, X, sigma;
    int days;
    double call, put, callDelta;
  } cases[] = {
      {110, 100, 0.2, 0, 10, 0, 1},   {90, 100, 0.2, 0, 0, 10, 0},   {100, 100, 0.2, 0, 0, 0, 0.5},
      {110, 100, 0.0, 0, 10, 0, 1},   {100, 100, 0.0, 30, 0, 0, 0.5}, {100, 100, -0.3, 30, 0, 0, 0.5},
  };
  for (const Case& c : cases) {
    OptionPriceResult out{};
    CalcEuropean({c.S, c.X, std::uint16_t(c.days), c.sigma, 0.0, 0.0}, &out);
    SCOPED_TRACE(testing::Message() << c.S << " " << c.sigma << " " << c.days);
    ASSERT_TRUE(AllFinite(out));
    EXPECT_DOUBLE_EQ(out.CallPrice, c.call);
    EXPECT_DOUBLE_EQ(out.PutPrice, c.put);
    EXPECT_DOUBLE_EQ(out.CallDelta, c.callDelta);
    EXPECT_DOUBLE_EQ(out.PutDelta, c.callDelta - 1);
    EXPECT_EQ(out.CallGamma, 0.0);
    EXPECT_EQ(out.CallVega, 0.0);
  }
}

TEST(EuropeanDegenerate, ZeroVolatilityWithTimeCarriesTheForward) {
  // 73 days are 0.2 years, so the strike is worth 95 e^(-0.01) = 94.05 today and the call about
  // 5.95.
  const double S = 100, X = 95, r = 0.05, T = 73 / 365.0;
  OptionPriceResult out{};
  CalcEuropean({S, X, 73, 0.0, r, 0.0}, &out);
  ASSERT_TRUE(AllFinite(out));
  EXPECT_DOUBLE_EQ(out.CallPrice, S - X * std::exp(-r * T));
  EXPECT_EQ(out.PutPrice, 0.0);
  // With no volatility and q = 0, only the discounting of the strike still changes with time.
  EXPECT_DOUBLE_EQ(out.CallTheta, -r * X * std::exp(-r * T));
  // The limit of a tiny volatility.
  OptionPriceResult near{};
  CalcEuropean({S, X, 73, 1e-6, r, 0.0}, &near);
  EXPECT_NEAR(near.CallPrice, out.CallPrice, 1e-9);
  EXPECT_NEAR(near.CallTheta, out.CallTheta, 1e-6);
}

}  // namespace
