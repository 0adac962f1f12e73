// OptionDesk's pricing: the two records through which the calculator dialog
// hands a job to the option maths, the European model (Black-76 on a futures
// contract) and the American model (Ju-Zhong's refinement of Barone-Adesi-
// Whaley), their Greeks and the implied-volatility search both share.
// Pure functions of doubles: no state, no allocation. The formulas the quote
// source uses as well (normal distribution, generalized Black-Scholes, the
// early-exercise boundary and correction) are korvane's OptionMath.
#pragma once
#include <cmath>
#include <cstdint>

namespace optiondesk {

// Filled by the dialog before every run.
struct PricingInput {
  char commodityKind = 'F';  // always futures; carried, no model reads it
  double underlyingPrice = 0;
  double strikePrice = 0;
  double riskFreeRate = 0;  // a fraction (the dialog's percent / 100)
  double volatility = 0;    // a fraction
  std::uint16_t daysToExpiry = 0;  // calendar days; every routine uses T = days / 365
  double callMarketPrice = 0;
  double putMarketPrice = 0;
  double tolerance = 1e-5;
  std::int32_t maxIterations = 35;
  std::int32_t steps = 50;  // carried and range-tested by the dialog; no offered model reads it
};

// Indexes of PricingResult::values: call and put interleaved.
enum PricingIndex {
  kCallPrice, kPutPrice,
  kCallDelta, kPutDelta,
  kCallGamma, kPutGamma,
  kCallTheta, kPutTheta,
  kCallVega, kPutVega,
  kCallRho, kPutRho,
  kCallImpliedVolatility, kPutImpliedVolatility,  // fractions, -2 where a search failed
  kPricingValueCount
};

// The value routines fill indexes 0 to 11, the implied-volatility routines 12
// and 13 only.
struct PricingResult {
  double values[kPricingValueCount] = {};
};
static_assert(sizeof(PricingResult) == 14 * sizeof(double));

inline constexpr double kVolatilitySearchFailure = -2.0;
inline constexpr double kVolatilitySearchCeiling = 1e10;
inline constexpr int kVolatilitySearchStagnationLimit = 10;
inline constexpr double kAmericanSearchLowerBound = 1e-5;

// The volatility at which valueAt(sigma) is within tolerance of target, or -2:
// the upper bound 1 doubles while the value there is below the target (-2
// past 1e10), then at most maxIterations bisection steps from lowerBound;
// the tenth step that moves neither the volatility nor the value by the
// tolerance (counted over the whole search, never reset) ends it with -2.
template <class ValueAt>
double SearchVolatility(ValueAt&& valueAt, double target, double lowerBound, int maxIterations, double tolerance) {
  double hi = 1;
  if (target > valueAt(hi)) {
    for (;;) {
      hi *= 2;
      const double v = valueAt(hi);
      if (hi > kVolatilitySearchCeiling) return kVolatilitySearchFailure;
      if (v >= target) break;
    }
  }
  double lo = lowerBound, previousSigma = 0, previousValue = 0;
  int stagnant = 0;
  if (maxIterations <= 0) return kVolatilitySearchFailure;
  for (int i = 0; i < maxIterations; ++i) {
    if (stagnant >= kVolatilitySearchStagnationLimit) return kVolatilitySearchFailure;
    const double mid = (hi + lo) / 2;
    const double v = valueAt(mid);
    if (std::fabs(mid - previousSigma) < tolerance && std::fabs(v - previousValue) < tolerance) ++stagnant;
    previousSigma = mid;
    previousValue = v;
    if (std::fabs(v - target) < tolerance) return mid;
    if (v < target)
      lo = mid;
    else
      hi = mid;
  }
  return kVolatilitySearchFailure;
}

// ---- European model --------------------------------------------------------
// T = days / 365, carry 0, underlying and strike discounted at r. Theta per
// year, vega and rho per volatility or rate point. Always true.
bool PriceEuropean(const PricingInput& in, PricingResult* out);
// Indexes 12 and 13 from the call and put market prices (q = r); always true.
bool ImpliedEuropean(const PricingInput& in, PricingResult* out);
// kind 'C' or 'P'; the search runs from the tolerance itself as lower bound.
double BlackImpliedVolatility(char kind, int maxIterations, double X, double q, double r, double price, double T,
                              double tolerance, double S);

// ---- American model --------------------------------------------------------
// Every routine takes (kind, maxIterations, X, q, r, sigma, T, tolerance, S);
// the boundary S* is found with maxIterations Newton steps and the tolerance,
// seeded with the strike.
//
// The value is the approximation's, floored: it never falls below the
// European value nor below the exercise value phi * (S - X) (close to expiry
// the correction's pole at chi = 1 drives the formula below both, even
// negative). Delta and gamma are those of the value taken: the formula's
// derivatives, the European ones, or phi and 0 where the exercise value is
// taken (also everywhere in the exercise region). Without a boundary (sigma
// = 0, where alpha = 2r / sigma^2 is infinite) the model has no value: NaN.
double AmericanValue(char kind, int maxIterations, double X, double q, double r, double sigma, double T,
                     double tolerance, double S);
double AmericanDelta(char kind, int maxIterations, double X, double q, double r, double sigma, double T,
                     double tolerance, double S);
double AmericanGamma(char kind, int maxIterations, double X, double q, double r, double sigma, double T,
                     double tolerance, double S);
// The sigma argument's place holds the target price; the search runs from 1e-5.
double AmericanImpliedVolatility(char kind, int maxIterations, double X, double q, double r, double price,
                                 double T, double tolerance, double S);
// -e^(rT) * Theta_E(S*) / r, the European theta at S* scaled (phi +1 call, -1 put).
double ScaledEuropeanTheta(double q, double r, double sigma, double T, double phi, double Sstar, double X);
// Indexes 0 to 11 with q = r: vega over sigma +- 0.01 (sigma itself as the
// low side below 1 %, divisor 0.02 kept), theta from the pricing equation
// per calendar day, rho with both rates + 0.01. Always true.
bool PriceAmerican(const PricingInput& in, PricingResult* out);
// Indexes 12 and 13 from the call and put market prices; always true.
bool ImpliedAmerican(const PricingInput& in, PricingResult* out);

}  // namespace optiondesk
