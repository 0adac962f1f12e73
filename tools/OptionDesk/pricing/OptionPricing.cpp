// The calculator's European and American models on top of korvane's OptionMath.
//
// Kept apart from OptionMath's own routines of the same names, each for one
// reason: its AmericanPrice/AmericanDelta/AmericanGamma cap chi at 0.75 and
// take limits at sigma = 0 or T = 0, which the calculator's model does not;
// its bisection takes other steps and early exits than the calculator's
// search; CalcEuropean's rho is -price / 100 where the calculator's is
// -T * price / 100.
#include "OptionPricing.h"

#include <initializer_list>
#include <limits>

#include "korvane/OptionMath.h"

namespace optiondesk {
namespace {

constexpr double kDaysPerYear = 365.0;
constexpr double kZeroRateStandIn = 1e-10;  // alpha = 2r / sigma^2 and h = 1 - e^(-rT) would be 0 / 0
constexpr double kVolatilityBump = 0.01;
constexpr double kVolatilityBumpSpan = 0.02;  // kept when the low side stops at sigma itself
constexpr double kRateBump = 0.01;

double Phi(char kind) { return kind == 'C' ? 1.0 : -1.0; }

// With q = r the drift term drops out and d1 depends only on S / X, sigma and T: at S = X, sigma
// 0.2 and T 0.25 it is 0.02 * 0.25 / 0.1 = 0.05. Sigma and T must be above zero, as both are in
// the divisor.
double D1(double S, double X, double q, double r, double sigma, double T) {
  return (std::log(S / X) + (sigma * sigma / 2 + (r - q)) * T) / (sigma * std::sqrt(T));
}

double EuropeanDelta(double phi, double S, double X, double q, double r, double sigma, double T) {
  const double d1 = D1(S, X, q, r, sigma, T);
  return phi > 0 ? std::exp(-q * T) * korvane::NormCdf(d1) : -std::exp(-q * T) * korvane::NormCdf(-d1);
}

double EuropeanGamma(double S, double X, double q, double r, double sigma, double T) {
  const double d1 = D1(S, X, q, r, sigma, T);
  return korvane::NormPdf(d1) * std::exp(-q * T) / (S * sigma * std::sqrt(T));
}

// Which of the three candidates the American value takes.
enum class Taken { Formula, European, Exercise };

// Carries the branch along with the value, so that delta and gamma can differentiate the same
// candidate the price came from.
struct AmericanChoice {
  double value;
  Taken taken;
};

// The approximation's parts at S, for a point not yet in the exercise region.
struct Approximation {
  // Sstar is the price from which exercise is taken, hA the exercise value less the European value
  // there; ratioPow is (S / Sstar)^lambda, which scales hA down as S moves away from the boundary.
  double Sstar, hA, lambda, ratioPow;
  korvane::ChiTermsResult chi;
};

// S and Sstar are both needed: hA and lambda do not depend on S, while ratioPow and chi do and
// must be computed anew for every S.
Approximation Approximate(double phi, char kind, double X, double q, double r, double sigma, double T, double S,
                          double Sstar) {
  Approximation a;
  a.Sstar = Sstar;
  a.hA = phi * (Sstar - X) - korvane::GbsPrice(Sstar, X, kind, q, r, sigma, T);
  a.lambda = korvane::QuadraticLambda(phi, q, r, sigma, T);
  a.ratioPow = std::pow(S / Sstar, a.lambda);
  a.chi = korvane::ChiTerms(S, Sstar, X, q, r, sigma, T, a.hA, phi);
  return a;
}

double Boundary(double phi, int maxIterations, double X, double q, double r, double sigma, double T,
                double tolerance) {
  // The strike goes in twice, once as the strike and once as the seed of the Newton steps; with
  // maxIterations 0 the seed itself comes back. CriticalPrice takes q, T, sigma, r in that order,
  // unlike the routines here.
  return korvane::CriticalPrice(phi, q, T, sigma, r, X, tolerance, X, maxIterations);
}

// The floor's European value is the European model's at the rates given (at
// r = 0 the approximation, on its 1e-10 stand-in, sits about 1e-7 below it).
AmericanChoice ChooseValue(char kind, int maxIterations, double X, double q, double r, double sigma, double T,
                           double tolerance, double S) {
  const double european = korvane::GbsPrice(S, X, kind, q, r, sigma, T);
  if (r == 0) r = kZeroRateStandIn;
  if (q == 0) q = kZeroRateStandIn;
  const double phi = Phi(kind);
  const double Sstar = Boundary(phi, maxIterations, X, q, r, sigma, T, tolerance);
  // Without this exit a NaN boundary would fail the comparison below and pass for the exercise
  // region, giving a plausible but baseless price.
  if (!std::isfinite(Sstar)) return {std::numeric_limits<double>::quiet_NaN(), Taken::Formula};
  const double exercise = phi * (S - X);
  AmericanChoice c{exercise, Taken::Exercise};
  // True while S is short of the boundary: below it for a call, above it for a put. For a put with
  // Sstar 98.19, S = 99 gives 0.81 and uses the formula, S = 97 gives -1.19 and keeps the exercise
  // value.
  if (phi * (Sstar - S) > 0) {
    const Approximation a = Approximate(phi, kind, X, q, r, sigma, T, S, Sstar);
    c = {european + a.hA * a.ratioPow / (1 - a.chi.chi), Taken::Formula};
    // A non-finite result (chi at its pole) counts as below the floors.
    if (!std::isfinite(c.value)) c = {exercise, Taken::Exercise};
    if (exercise > c.value) c = {exercise, Taken::Exercise};
  }
  // Also tested in the exercise region. Put, S 99, X 100, sigma 0.10, one day: the formula gives
  // -2.6473, the exercise value 1 replaces it, and the European 1.0054 replaces that. On a tie the
  // earlier candidate stays, and with it its Greeks.
  if (european > c.value) c = {european, Taken::European};
  return c;
}

}  // namespace

// ---- European model --------------------------------------------------------

bool PriceEuropean(const PricingInput& in, PricingResult* out) {
  const double S = in.underlyingPrice, X = in.strikePrice, r = in.riskFreeRate, sigma = in.volatility;
  const double T = in.daysToExpiry / kDaysPerYear;
  const double D = std::exp(-r * T), sqrtT = std::sqrt(T);
  // Passing r for q makes the carry zero, as for a futures price, so r enters only through the
  // discount factor D.
  const double d1 = D1(S, X, r, r, sigma, T), d2 = d1 - sigma * sqrtT;
  const double n1 = korvane::NormPdf(d1);
  double* v = out->values;
  v[kCallPrice] = korvane::GbsPrice(S, X, 'C', r, r, sigma, T);
  v[kPutPrice] = korvane::GbsPrice(S, X, 'P', r, r, sigma, T);
  v[kCallDelta] = korvane::NormCdf(d1) * D;
  v[kPutDelta] = -korvane::NormCdf(-d1) * D;
  v[kCallGamma] = v[kPutGamma] = n1 * D / S / sqrtT / sigma;
  // The loss of time value, equal for call and put; the two lines below differ only in the sign of
  // their interest terms.
  const double decay = -n1 * S * sigma * D / (2 * sqrtT);
  v[kCallTheta] = decay + korvane::NormCdf(d1) * S * r * D - korvane::NormCdf(d2) * X * r * D;
  v[kPutTheta] = decay - korvane::NormCdf(-d1) * S * r * D + korvane::NormCdf(-d2) * X * r * D;
  v[kCallVega] = v[kPutVega] = n1 * S * D * sqrtT / 100;
  // With zero carry the price depends on r only through e^(-rT), so its derivative is -T * price;
  // the 100 makes it per percentage point. A price of 40 at T 0.5 gives -0.2.
  v[kCallRho] = -T * v[kCallPrice] / 100;
  v[kPutRho] = -T * v[kPutPrice] / 100;
  return true;
}

double BlackImpliedVolatility(char kind, int maxIterations, double X, double q, double r, double price, double T,
                              double tolerance, double S) {
  // Bisection works because the price rises with sigma. A call never exceeds S * e^(-qT), so a
  // higher target keeps the upper bound doubling until 2^34 passes the ceiling, and the result is
  // -2.
  return SearchVolatility([&](double sigma) { return korvane::GbsPrice(S, X, kind, q, r, sigma, T); }, price,
                          tolerance, maxIterations, tolerance);
}

// The return value does not tell whether a search succeeded: a caller has to look for -2 in each
// of the two values, as one side can fail alone.
bool ImpliedEuropean(const PricingInput& in, PricingResult* out) {
  const double T = in.daysToExpiry / kDaysPerYear, r = in.riskFreeRate;
  out->values[kCallImpliedVolatility] = BlackImpliedVolatility('C', in.maxIterations, in.strikePrice, r, r,
                                                               in.callMarketPrice, T, in.tolerance, in.underlyingPrice);
  out->values[kPutImpliedVolatility] = BlackImpliedVolatility('P', in.maxIterations, in.strikePrice, r, r,
                                                              in.putMarketPrice, T, in.tolerance, in.underlyingPrice);
  return true;
}

// ---- American model --------------------------------------------------------

double AmericanValue(char kind, int maxIterations, double X, double q, double r, double sigma, double T,
                     double tolerance, double S) {
  return ChooseValue(kind, maxIterations, X, q, r, sigma, T, tolerance, S).value;
}

// Delta and gamma follow the value's choice; on the formula's side they are
// its derivatives with only r standing in for 0 (q, passed as r by the
// calculator, only discounts there and divides nothing).
double AmericanDelta(char kind, int maxIterations, double X, double q, double r, double sigma, double T,
                     double tolerance, double S) {
  // ChooseValue works on its own copies of the rates, so r is still as given here and the European
  // branch uses it unchanged. A value without a boundary is tagged Formula too and goes on to the
  // last branch.
  const Taken taken = ChooseValue(kind, maxIterations, X, q, r, sigma, T, tolerance, S).taken;
  const double phi = Phi(kind);
  if (taken == Taken::Exercise) return phi;
  if (taken == Taken::European) return EuropeanDelta(phi, S, X, q, r, sigma, T);
  if (r == 0) r = kZeroRateStandIn;
  const double Sstar = Boundary(phi, maxIterations, X, q, r, sigma, T, tolerance);
  const Approximation a = Approximate(phi, kind, X, q, r, sigma, T, S, Sstar);
  const double m = 1 - a.chi.chi;
  // Product rule on ratioPow / (1 - chi): lambda / (S * m) comes from the power, chi1 / m^2 from
  // the denominator, with chi1 the first derivative of chi in S.
  return EuropeanDelta(phi, S, X, q, r, sigma, T) +
         a.hA * a.ratioPow * (a.chi.chi1 / (m * m) + a.lambda / (S * m));
}

double AmericanGamma(char kind, int maxIterations, double X, double q, double r, double sigma, double T,
                     double tolerance, double S) {
  const Taken taken = ChooseValue(kind, maxIterations, X, q, r, sigma, T, tolerance, S).taken;
  const double phi = Phi(kind);
  if (taken == Taken::Exercise) return 0;
  if (taken == Taken::European) return EuropeanGamma(S, X, q, r, sigma, T);
  if (r == 0) r = kZeroRateStandIn;
  const double Sstar = Boundary(phi, maxIterations, X, q, r, sigma, T, tolerance);
  const Approximation a = Approximate(phi, kind, X, q, r, sigma, T, S, Sstar);
  const double m = 1 - a.chi.chi, c1 = a.chi.chi1, l = a.lambda;
  // The derivative of AmericanDelta's expression once more in S, with chi2 as chi's second
  // derivative; a change to the value formula has to be carried through both.
  return EuropeanGamma(S, X, q, r, sigma, T) +
         a.hA * a.ratioPow *
             (2 * c1 * c1 / (m * m * m) + 2 * l * c1 / (S * m * m) + a.chi.chi2 / (m * m) + (l * l - l) / (S * S * m));
}

double AmericanImpliedVolatility(char kind, int maxIterations, double X, double q, double r, double price,
                                 double T, double tolerance, double S) {
  // Each trial sigma runs a full boundary search, so maxIterations bounds both loops. A target
  // more than the tolerance below the exercise value cannot be met, since the value is floored
  // there, and gives -2. Where the value is flat at that floor, the first matching midpoint is
  // returned, though other sigmas fit as well.
  return SearchVolatility(
      [&](double sigma) { return AmericanValue(kind, maxIterations, X, q, r, sigma, T, tolerance, S); }, price,
      kAmericanSearchLowerBound, maxIterations, tolerance);
}

double ScaledEuropeanTheta(double q, double r, double sigma, double T, double phi, double Sstar, double X) {
  return korvane::ScaledEuropeanTheta(q, r, sigma, T, phi, Sstar, X);
}

bool PriceAmerican(const PricingInput& in, PricingResult* out) {
  const double S = in.underlyingPrice, X = in.strikePrice, r = in.riskFreeRate, q = r, sigma = in.volatility;
  const double T = in.daysToExpiry / kDaysPerYear, eps = in.tolerance;
  const int N = in.maxIterations;
  const double b = r - q;
  for (const char kind : {'C', 'P'}) {
    // Puts follow calls in PricingIndex, so adding side picks the slot: kCallVega is 8, kPutVega
    // 9.
    const int side = kind == 'C' ? 0 : 1;
    const double value = AmericanValue(kind, N, X, q, r, sigma, T, eps, S);
    const double delta = AmericanDelta(kind, N, X, q, r, sigma, T, eps, S);
    const double gamma = AmericanGamma(kind, N, X, q, r, sigma, T, eps, S);
    // Keeps the low side from going negative: sigma 0.005 is priced at 0.005 and 0.015. At exactly
    // 0.01 the test is false, the low side is 0, where there is no boundary, and vega becomes NaN.
    const double sigmaLow = sigma - kVolatilityBump < 0 ? sigma : sigma - kVolatilityBump;
    double* v = out->values;
    v[kCallPrice + side] = value;
    v[kCallDelta + side] = delta;
    v[kCallGamma + side] = gamma;
    v[kCallVega + side] = (AmericanValue(kind, N, X, q, r, sigma + kVolatilityBump, T, eps, S) -
                           AmericanValue(kind, N, X, q, r, sigmaLow, T, eps, S)) /
                          kVolatilityBumpSpan / 100;
    // Solves the pricing equation for theta instead of repricing at another T, so value, delta and
    // gamma must be computed first. b is 0 while q = r, which removes the delta term.
    v[kCallTheta + side] = (r * value - 0.5 * sigma * sigma * S * S * gamma - b * S * delta) / kDaysPerYear;
    // Both rates move together so that the carry stays 0. The step of 0.01 and the 100 cancel, so
    // rho is the price change for one percentage point: a fall from 39.00 to 38.75 gives -0.25.
    v[kCallRho + side] =
        (AmericanValue(kind, N, X, q + kRateBump, r + kRateBump, sigma, T, eps, S) - value) / kRateBump / 100;
  }
  return true;
}

// Leaves indexes 0 to 11 as they were, so prices and Greeks already in the record survive.
bool ImpliedAmerican(const PricingInput& in, PricingResult* out) {
  const double T = in.daysToExpiry / kDaysPerYear, r = in.riskFreeRate;
  out->values[kCallImpliedVolatility] = AmericanImpliedVolatility(
      'C', in.maxIterations, in.strikePrice, r, r, in.callMarketPrice, T, in.tolerance, in.underlyingPrice);
  out->values[kPutImpliedVolatility] = AmericanImpliedVolatility(
      'P', in.maxIterations, in.strikePrice, r, r, in.putMarketPrice, T, in.tolerance, in.underlyingPrice);
  return true;
}

}  // namespace optiondesk
