// Option pricing shared by MarketFeed (the server quote source) and ClientLink
// (client-side pricing): generalized Black-Scholes for European exercise,
// Barone-Adesi-Whaley with the Ju-Zhong correction for American exercise,
// Greeks, and implied volatility by bracketed bisection. Plain double
// arithmetic without state; every routine is reentrant.
//
// Units: rates, yields and volatilities are fractions per year; T is in years
// (calendar days / 365); vega and rho are per percentage point; European
// theta is per year, American theta per calendar day.
#pragma once
#include <cstdint>

namespace korvane {

// Theoretical values of one strike, call and put at once (96 bytes; the
// record MarketFeed's CalcOptionPrice writes).
struct OptionPriceResult {
  double CallPrice;
  double PutPrice;
  double CallDelta;
  double PutDelta;
  double CallGamma;
  double PutGamma;
  double CallTheta;
  double PutTheta;
  double CallVega;
  double PutVega;
  double CallRho;
  double PutRho;
};
static_assert(sizeof(OptionPriceResult) == 96);

struct OptionPriceInput {
  double underlying;  // S
  double strike;      // X
  std::uint16_t days; // calendar days to expiry; T = days / 365
  double volatility;  // sigma
  double rate;        // r
  double yield;       // q (the European model reads it; the American one uses r)
};

inline constexpr double kOptionDaysPerYear = 365.0;
inline constexpr double kCriticalPriceTolerance = 1e-6;
inline constexpr int kCriticalPriceMaxSteps = 1000;
inline constexpr double kImpliedVolTolerance = 1e-5;
inline constexpr int kImpliedVolMaxIterations = 35;
inline constexpr double kImpliedVolFailure = -2.0;
inline constexpr double kZeroRateStandIn = 1e-10;  // keeps alpha, beta and h finite
inline constexpr double kVolatilityBump = 0.01;
inline constexpr double kRateBump = 0.01;

// Standard normal distribution: the Abramowitz-Stegun 26.2.17 polynomial
// (exactly 1 above 6 and 0 below -6), and the density.
double NormCdf(double x);
double NormPdf(double x);

// Type 'C' call, 'P' put; any other type prices 0. Without time or
// volatility (T <= 0 or sigma <= 0) the value is the discounted intrinsic
// value of the forward, the limit of the formula.
double GbsPrice(double S, double X, char type, double q, double r, double sigma, double T);

// Early-exercise boundary by Newton's method; phi is +1 for a call, -1 for a put.
// Ends after maxSteps steps at most (none when maxSteps <= 0: the seed).
double CriticalPrice(double phi, double q, double T, double sigma, double r, double X, double tolerance,
                     double seed, int maxSteps = kCriticalPriceMaxSteps);

// The quadratic approximation's exponent lambda = (phi * F + 1 - beta) / 2
// (Barone-Adesi-Whaley's q2 for a call, q1 for a put).
double QuadraticLambda(double phi, double q, double r, double sigma, double T);

// -e^(rT) * Theta_E(S*) / r: the European theta at the boundary S*, scaled as
// the Ju-Zhong correction's c term needs it (carry b = r - q).
double ScaledEuropeanTheta(double q, double r, double sigma, double T, double phi, double Sstar, double X);

// The Ju-Zhong correction chi at S and its first and second derivatives in S.
struct ChiTermsResult {
  double chi;
  double chi1;
  double chi2;
};
ChiTermsResult ChiTerms(double S, double Sstar, double X, double q, double r, double sigma, double T, double hA,
                        double phi);

double AmericanPrice(double S, double X, char type, double q, double r, double sigma, double T);
double AmericanDelta(double S, double X, char type, double q, double r, double sigma, double T);
double AmericanGamma(double S, double X, char type, double q, double r, double sigma, double T);

// Implied volatility of an observed price; kImpliedVolFailure (-2) when the
// search does not settle, or when there is no time, underlying or strike.
double GbsImpliedVol(double S, char type, double X, double q, double r, double price, double T, double tolerance);
double AmericanImpliedVol(double S, char type, double X, double q, double r, double price, double T,
                          double tolerance);

void CalcEuropean(const OptionPriceInput& in, OptionPriceResult* out);
void CalcAmerican(const OptionPriceInput& in, OptionPriceResult* out);

// What a quote end knows of an option series: its remaining calendar days to
// expiry and its commodity's exercise style ('A' American).
struct OptionSeriesTerms {
  int remainingDays;
  char exerciseStyle;
};

// The pricing operation of both quote ends once the series is found: 1 with
// *out filled, 0 (out untouched) when the strike text parses to 0 or less or
// there is no usable underlying price. American series use q = r, European
// ones q = 0.
int CalcSeriesOptionPrice(const OptionSeriesTerms& series, const char* strikeText, double underlying,
                          double volatility, int extraDays, double rate, OptionPriceResult* out);

// The implied-volatility operation of both quote ends once the series is
// found: q = r for both models, tolerance 1e-5. Stores the volatility and
// returns 0, or stores -2 and returns -1 when none is found.
int CalcSeriesImpliedVolatility(const OptionSeriesTerms& series, const char* strikeText, double underlying,
                                double optionPrice, int extraDays, double rate, bool isCall, double* out);

}  // namespace korvane
