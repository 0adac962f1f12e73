// European and American option values, Greeks and implied volatility.
#include "korvane/OptionMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace korvane {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kMaxChi = 0.75;

bool HasTimeAndVolatility(double sigma, double T) { return sigma > 0 && T > 0; }

double Phi(char type) { return type == 'C' ? 1.0 : -1.0; }

double D1(double s, double X, double q, double r, double sigma, double T) {
  return (std::log(s / X) + (sigma * sigma / 2 + r - q) * T) / (sigma * std::sqrt(T));
}

// N(d1) in the limit sigma * sqrt(T) -> 0: a step at the forward's money.
double StepCdf(double S, double X, double q, double r, double T) {
  const double m = S * std::exp(-q * T) - X * std::exp(-r * T);
  return m > 0 ? 1.0 : m < 0 ? 0.0 : 0.5;
}

// European delta of one type: e^(-qT) N(d1) for a call, -e^(-qT) N(-d1) for a put.
double EuropeanDelta(double s, double X, char type, double q, double r, double sigma, double T) {
  if (type != 'C' && type != 'P') return 0;
  const double d1 = D1(s, X, q, r, sigma, T);
  return type == 'C' ? std::exp(-q * T) * NormCdf(d1) : -std::exp(-q * T) * NormCdf(-d1);
}

// The terms of the quadratic approximation shared by every American routine.
struct QuadraticTerms {
  double alpha, beta, h, u, lambda;
};

QuadraticTerms Quadratic(double phi, double q, double r, double sigma, double T) {
  QuadraticTerms t;
  t.alpha = 2 * r / (sigma * sigma);
  t.beta = 2 * (r - q) / (sigma * sigma);
  t.h = 1 - std::exp(-r * T);
  t.u = std::sqrt((t.beta - 1) * (t.beta - 1) + 4 * t.alpha / t.h);
  t.lambda = (phi * t.u + 1 - t.beta) / 2;
  return t;
}

// The continuation value's early-exercise premium and its parts at S, with
// S* already known to lie beyond S.
struct Premium {
  double Sstar, hA, lambda, ratioPow;
  ChiTermsResult chi;
};

Premium EarlyExercisePremium(double S, double X, char type, double q, double r, double sigma, double T,
                             double phi, double Sstar) {
  Premium p;
  p.Sstar = Sstar;
  p.hA = phi * (Sstar - X) - GbsPrice(Sstar, X, type, q, r, sigma, T);
  p.lambda = Quadratic(phi, q, r, sigma, T).lambda;
  p.ratioPow = std::pow(S / Sstar, p.lambda);
  p.chi = ChiTerms(S, Sstar, X, q, r, sigma, T, p.hA, phi);
  // The correction has a pole at chi = 1, which options a few days from
  // expiry reach (their premium is tiny); past chi = 0.75 the premium keeps
  // the factor 1 / (1 - 0.75) instead of turning huge or negative.
  if (p.chi.chi > kMaxChi) p.chi = ChiTermsResult{kMaxChi, 0, 0};
  return p;
}

// A price that does not move for three steps running, or a volatility that
// stays put, ends the search; -2 after the 35th step.
template <class Pricer>
double BisectVolatility(Pricer price_at, double price, double tolerance) {
  double hi = 1, v = 0;
  for (int i = 0; i < 10 && v < price; ++i) {
    v = price_at(hi);
    hi *= 2;
  }
  double lo = 1e-5;
  double previousPrice = 0, previousSigma = 0, lastMoving = 0;
  int priceStalls = 0, sigmaStalls = 0;
  for (int iterations = 0;;) {
    const double mid = (hi + lo) / 2;
    v = price_at(mid);
    if (std::fabs(v - price) < tolerance) return mid;
    if (v < price)
      lo = mid + 0.01;
    else
      hi = mid - 0.01;
    if (std::fabs(v - previousPrice) < 1e-6) {
      if (priceStalls == 3) return lastMoving;
      ++priceStalls;
    } else {
      priceStalls = 0;
      lastMoving = mid;
    }
    if (std::fabs(mid - previousSigma) < 1e-4) {
      if (sigmaStalls == 3) return mid;
      ++sigmaStalls;
    } else {
      sigmaStalls = 0;
    }
    previousPrice = v;
    previousSigma = mid;
    if (++iterations == kImpliedVolMaxIterations) return kImpliedVolFailure;
  }
}

bool CanImply(double S, double X, double price, double T) {
  return S > 0 && X > 0 && T > 0 && std::isfinite(S) && std::isfinite(X) && std::isfinite(price) &&
         std::isfinite(T);
}

// A price at or above what the option is worth at any volatility (the
// discounted underlying for a call, the discounted strike for a put) has no
// implied volatility; the search would stall near 512 and report it.
double ValueAtInfiniteVolatility(double S, double X, char type, double q, double r, double T, bool american) {
  if (type != 'C' && type != 'P') return 0;
  if (american) return type == 'C' ? S : X;
  return type == 'C' ? S * std::exp(-q * T) : X * std::exp(-r * T);
}

}  // namespace

double NormCdf(double x) {
  if (x > 6) return 1;
  if (x < -6) return 0;
  const double k = 1 / (1 + 0.2316419 * std::fabs(x));
  const double p = ((((1.330274429 * k - 1.821255978) * k + 1.781477937) * k - 0.356563782) * k + 0.31938153) * k;
  const double c = 1 - 0.3989423 * std::exp(-x * x / 2) * p;
  return x >= 0 ? c : 1 - c;
}

double NormPdf(double x) { return std::exp(-x * x / 2) / std::sqrt(kTwoPi); }

double GbsPrice(double S, double X, char type, double q, double r, double sigma, double T) {
  if (type != 'C' && type != 'P') return 0;
  if (!HasTimeAndVolatility(sigma, T)) {
    const double t = std::max(T, 0.0);
    const double forwardValue = Phi(type) * (S * std::exp(-q * t) - X * std::exp(-r * t));
    return std::max(forwardValue, 0.0);
  }
  const double d1 = D1(S, X, q, r, sigma, T);
  const double d2 = d1 - sigma * std::sqrt(T);
  if (type == 'C') return S * std::exp(-q * T) * NormCdf(d1) - X * std::exp(-r * T) * NormCdf(d2);
  return X * std::exp(-r * T) * NormCdf(-d2) - S * std::exp(-q * T) * NormCdf(-d1);
}

double CriticalPrice(double phi, double q, double T, double sigma, double r, double X, double tolerance,
                     double seed, int maxSteps) {
  if (tolerance >= 1) return seed;
  const char type = phi > 0 ? 'C' : 'P';
  const double lambda = Quadratic(phi, q, r, sigma, T).lambda;
  const double discountQ = std::exp(-q * T);
  double s = seed, slope = 1;
  for (int steps = 0; std::fabs(slope) > tolerance && steps < maxSteps && s > 0;) {
    ++steps;
    const double d1 = D1(s, X, q, r, sigma, T);
    const double v = GbsPrice(s, X, type, q, r, sigma, T);
    const double delta = phi > 0 ? discountQ * NormCdf(d1) : -discountQ * NormCdf(-d1);
    const double f = (phi - delta) * s - lambda * (phi * (s - X) - v);
    slope = (phi - delta) - discountQ * NormPdf(d1) / (sigma * std::sqrt(T)) - lambda * (phi - delta);
    s -= f / slope;
    if (std::fabs(f) <= tolerance) break;
  }
  return s;
}

double QuadraticLambda(double phi, double q, double r, double sigma, double T) {
  return Quadratic(phi, q, r, sigma, T).lambda;
}

double ScaledEuropeanTheta(double q, double r, double sigma, double T, double phi, double Sstar, double X) {
  const double d1 = D1(Sstar, X, q, r, sigma, T);
  const double E = std::exp((r - q) * T);
  const double sqrtT = std::sqrt(T);
  return Sstar * NormPdf(d1) * sigma * E / (2 * r * sqrtT) - phi * q * Sstar * NormCdf(phi * d1) * E / r +
         phi * X * NormCdf(phi * (d1 - sigma * sqrtT));
}

ChiTermsResult ChiTerms(double S, double Sstar, double X, double q, double r, double sigma, double T, double hA,
                        double phi) {
  const QuadraticTerms t = Quadratic(phi, q, r, sigma, T);
  const double lambdaH = -t.alpha * phi / (t.h * t.h * t.u);
  const double D = 2 * t.lambda + t.beta - 1;
  const double K = (1 - t.h) * t.alpha / D;
  const double bChi = K * lambdaH / 2;
  const double dVdh = ScaledEuropeanTheta(q, r, sigma, T, phi, Sstar, X);
  const double cChi = -K * (dVdh / hA + 1 / t.h + lambdaH / D);
  const double L = std::log(S / Sstar);
  ChiTermsResult c;
  c.chi = bChi * L * L + cChi * L;
  c.chi1 = (2 * bChi * L + cChi) / S;
  c.chi2 = 2 * bChi / (S * S) - c.chi1 / S;
  return c;
}

double AmericanPrice(double S, double X, char type, double q, double r, double sigma, double T) {
  if (r == 0) r = kZeroRateStandIn;
  if (q == 0) q = kZeroRateStandIn;
  const double phi = Phi(type);
  // Without time or volatility there is nothing to wait for: the better of
  // exercising now and the forward's discounted intrinsic value.
  if (!HasTimeAndVolatility(sigma, T))
    return std::max(phi * (S - X), GbsPrice(S, X, type, q, r, sigma, T));
  const double Sstar = CriticalPrice(phi, q, T, sigma, r, X, kCriticalPriceTolerance, X);
  if (phi * (Sstar - S) <= 0) return phi * (S - X);
  const Premium p = EarlyExercisePremium(S, X, type, q, r, sigma, T, phi, Sstar);
  return GbsPrice(S, X, type, q, r, sigma, T) + p.hA * p.ratioPow / (1 - p.chi.chi);
}

double AmericanDelta(double S, double X, char type, double q, double r, double sigma, double T) {
  if (r == 0) r = kZeroRateStandIn;
  const double phi = Phi(type);
  if (!HasTimeAndVolatility(sigma, T)) {
    const double n = StepCdf(S, X, q, r, std::max(T, 0.0));
    return phi > 0 ? n : -(1 - n);
  }
  const double Sstar = CriticalPrice(phi, q, T, sigma, r, X, kCriticalPriceTolerance, X);
  // In the exercise region the value is phi * (S - X).
  if (phi * (Sstar - S) <= 0) return phi;
  const Premium p = EarlyExercisePremium(S, X, type, q, r, sigma, T, phi, Sstar);
  const double oneMinusChi = 1 - p.chi.chi;
  return EuropeanDelta(S, X, type, q, r, sigma, T) +
         p.hA * p.ratioPow * (p.chi.chi1 / (oneMinusChi * oneMinusChi) + p.lambda / (S * oneMinusChi));
}

double AmericanGamma(double S, double X, char type, double q, double r, double sigma, double T) {
  if (r == 0) r = kZeroRateStandIn;
  const double phi = Phi(type);
  if (!HasTimeAndVolatility(sigma, T)) return 0;
  const double Sstar = CriticalPrice(phi, q, T, sigma, r, X, kCriticalPriceTolerance, X);
  if (phi * (Sstar - S) <= 0) return 0;
  const Premium p = EarlyExercisePremium(S, X, type, q, r, sigma, T, phi, Sstar);
  const double sqrtT = std::sqrt(T);
  const double d1 = D1(S, X, q, r, sigma, T);
  const double m = 1 - p.chi.chi;
  const double c1 = p.chi.chi1, l = p.lambda;
  return std::exp(-q * T) * NormPdf(d1) / (S * sigma * sqrtT) +
         p.hA * p.ratioPow *
             (2 * c1 * c1 / (m * m * m) + 2 * l * c1 / (S * m * m) + p.chi.chi2 / (m * m) + (l * l - l) / (S * S * m));
}

double GbsImpliedVol(double S, char type, double X, double q, double r, double price, double T, double tolerance) {
  if (!CanImply(S, X, price, T) || price >= ValueAtInfiniteVolatility(S, X, type, q, r, T, false))
    return kImpliedVolFailure;
  return BisectVolatility([&](double sigma) { return GbsPrice(S, X, type, q, r, sigma, T); }, price, tolerance);
}

double AmericanImpliedVol(double S, char type, double X, double q, double r, double price, double T,
                          double tolerance) {
  if (!CanImply(S, X, price, T) || price >= ValueAtInfiniteVolatility(S, X, type, q, r, T, true))
    return kImpliedVolFailure;
  return BisectVolatility([&](double sigma) { return AmericanPrice(S, X, type, q, r, sigma, T); }, price,
                          tolerance);
}

void CalcEuropean(const OptionPriceInput& in, OptionPriceResult* out) {
  const double S = in.underlying, X = in.strike, sigma = in.volatility, r = in.rate, q = in.yield;
  const double T = in.days / kOptionDaysPerYear;
  const double D = std::exp(-q * T), R = std::exp(-r * T);
  out->CallPrice = GbsPrice(S, X, 'C', q, r, sigma, T);
  out->PutPrice = GbsPrice(S, X, 'P', q, r, sigma, T);
  double nD1, nD2, density;
  if (HasTimeAndVolatility(sigma, T)) {
    const double d1 = D1(S, X, q, r, sigma, T);
    nD1 = NormCdf(d1);
    nD2 = NormCdf(d1 - sigma * std::sqrt(T));
    density = NormPdf(d1);
    // N(-x) = 1 - N(x) holds for the polynomial too.
    out->CallGamma = out->PutGamma = D * density / (S * std::sqrt(T) * sigma);
    out->CallVega = out->PutVega = D * S * density * std::sqrt(T) / 100;
    const double decay = -S * sigma * D * density / (2 * std::sqrt(T));
    out->CallTheta = decay + q * S * D * nD1 - r * X * R * nD2;
    out->PutTheta = decay - q * S * D * NormCdf(-d1) + r * X * R * NormCdf(-(d1 - sigma * std::sqrt(T)));
    out->CallDelta = D * nD1;
    out->PutDelta = -D * NormCdf(-d1);
  } else {
    // The forward's intrinsic value: a step in delta, no gamma or vega, and
    // theta from carrying the stock and the strike.
    nD1 = nD2 = StepCdf(S, X, q, r, T);
    out->CallGamma = out->PutGamma = 0;
    out->CallVega = out->PutVega = 0;
    out->CallTheta = q * S * D * nD1 - r * X * R * nD2;
    out->PutTheta = -q * S * D * (1 - nD1) + r * X * R * (1 - nD2);
    out->CallDelta = D * nD1;
    out->PutDelta = -D * (1 - nD1);
  }
  out->CallRho = -out->CallPrice / 100;
  out->PutRho = -out->PutPrice / 100;
}

void CalcAmerican(const OptionPriceInput& in, OptionPriceResult* out) {
  const double S = in.underlying, X = in.strike, sigma = in.volatility, r = in.rate, q = in.rate;
  const double T = in.days / kOptionDaysPerYear;
  struct Fields {
    double *price, *delta, *gamma, *theta, *vega, *rho;
  };
  const Fields call{&out->CallPrice, &out->CallDelta, &out->CallGamma, &out->CallTheta, &out->CallVega, &out->CallRho};
  const Fields put{&out->PutPrice, &out->PutDelta, &out->PutGamma, &out->PutTheta, &out->PutVega, &out->PutRho};
  for (const auto& [type, f] : {std::pair{'C', call}, std::pair{'P', put}}) {
    const double v = AmericanPrice(S, X, type, q, r, sigma, T);
    const double delta = AmericanDelta(S, X, type, q, r, sigma, T);
    const double gamma = AmericanGamma(S, X, type, q, r, sigma, T);
    const double sigmaLow = sigma - kVolatilityBump < 0 ? sigma : sigma - kVolatilityBump;
    const double sigmaHigh = sigma + kVolatilityBump;
    *f.price = v;
    *f.delta = delta;
    *f.gamma = gamma;
    *f.vega = (AmericanPrice(S, X, type, q, r, sigmaHigh, T) - AmericanPrice(S, X, type, q, r, sigmaLow, T)) /
              (sigmaHigh - sigmaLow) / 100;
    *f.theta = (r * v - 0.5 * sigma * sigma * S * S * gamma - (r - q) * S * delta) / kOptionDaysPerYear;
    *f.rho = (AmericanPrice(S, X, type, q + kRateBump, r + kRateBump, sigma, T) - v) / kRateBump / 100;
  }
}

int CalcSeriesOptionPrice(const OptionSeriesTerms& series, const char* strikeText, double underlying,
                          double volatility, int extraDays, double rate, OptionPriceResult* out) {
  if (!out || !strikeText) return 0;
  const double strike = std::atof(strikeText);
  if (!(strike > 0) || !std::isfinite(strike)) return 0;
  if (!(underlying > 0) || !std::isfinite(underlying) || !std::isfinite(volatility) || !std::isfinite(rate))
    return 0;
  // A day count before today means the option has expired, not that it has
  // 65,000 days to run.
  const long days = std::clamp<long>(long(series.remainingDays) + extraDays, 0, 65535);
  OptionPriceInput in{underlying, strike, std::uint16_t(days), volatility, rate, 0.0};
  if (series.exerciseStyle == 'A') {
    in.yield = rate;
    CalcAmerican(in, out);
  } else {
    CalcEuropean(in, out);
  }
  return 1;
}

int CalcSeriesImpliedVolatility(const OptionSeriesTerms& series, const char* strikeText, double underlying,
                                double optionPrice, int extraDays, double rate, bool isCall, double* out) {
  if (!out) return -1;
  const double strike = strikeText ? std::atof(strikeText) : 0.0;
  const double T = (double(series.remainingDays) + extraDays) / kOptionDaysPerYear;
  const char type = isCall ? 'C' : 'P';
  double sigma = kImpliedVolFailure;
  if (std::isfinite(rate)) {
    sigma = series.exerciseStyle == 'A'
                ? AmericanImpliedVol(underlying, type, strike, rate, rate, optionPrice, T, kImpliedVolTolerance)
                : GbsImpliedVol(underlying, type, strike, rate, rate, optionPrice, T, kImpliedVolTolerance);
  }
  *out = sigma;
  return sigma >= 0 ? 0 : -1;
}

}  // namespace korvane
