/*
 * Gives the tests prices to compare the library with, using stateless functions in which phi is 1
 * for a call and -1 for a put. JuZhong asks Boundary for the price at which exercise begins, and
 * on the other side of it adds an early-exercise premium to the European value. Boundary bisects
 * BoundaryCondition with the exponent from Lambda. For the American functions r, sigma and T must
 * not be zero, since all three end up in divisors.
 */
#include "ReferencePricing.h"

#include <cmath>

namespace reference {
namespace {

// The value condition at the boundary s: (phi - delta) s = lambda (phi (s - X) - v).
double BoundaryCondition(double s, double X, double phi, double q, double r, double sigma, double T, double lambda) {
  const double d1 = (std::log(s / X) + (r - q + sigma * sigma / 2) * T) / (sigma * std::sqrt(T));
  const double delta = phi * std::exp(-q * T) * Cdf(phi * d1);
  return (phi - delta) * s - lambda * (phi * (s - X) - European(s, X, phi, q, r, sigma, T));
}

double Lambda(double phi, double q, double r, double sigma, double T) {
  const double a = 2 * r / (sigma * sigma), b = 2 * (r - q) / (sigma * sigma), h = -std::expm1(-r * T);
  // a and h share the sign of r, so the two roots have opposite signs; phi picks the positive one
  // for a call and the negative one for a put.
  return (1 - b + phi * std::sqrt((b - 1) * (b - 1) + 4 * a / h)) / 2;
}

}  // namespace

// erfc keeps its precision far out in the lower tail, where subtracting from 1 would lose it.
double Cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

double European(double S, double X, double phi, double q, double r, double sigma, double T) {
  const double v = sigma * std::sqrt(T);
  const double d1 = (std::log(S / X) + (r - q) * T) / v + v / 2;
  return phi * (S * std::exp(-q * T) * Cdf(phi * d1) - X * std::exp(-r * T) * Cdf(phi * (d1 - v)));
}

double Boundary(double S, double X, double phi, double q, double r, double sigma, double T) {
  const double lambda = Lambda(phi, q, r, sigma, T);
  // A put's bracket starts just above zero because the condition takes log(s / X).
  double lo = phi > 0 ? X : X * 1e-9, hi = phi > 0 ? X * 1e4 : X;
  const double atLo = BoundaryCondition(lo, X, phi, q, r, sigma, T, lambda);
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    // Comparing with the sign at the lower end lets one loop serve a rising and a falling
    // condition.
    if ((BoundaryCondition(mid, X, phi, q, r, sigma, T, lambda) > 0) == (atLo > 0))
      lo = mid;
    else
      hi = mid;
  }
  return (lo + hi) / 2;
}

American JuZhong(double S, double X, double phi, double q, double r, double sigma, double T) {
  const double Sb = Boundary(S, X, phi, q, r, sigma, T);
  // A put with its boundary at 80 and S at 75 gives -(80 - 75) <= 0, so it is worth X - 75.
  if (phi * (Sb - S) <= 0) return {phi * (S - X), 0, Sb};
  const double a = 2 * r / (sigma * sigma), b = 2 * (r - q) / (sigma * sigma), h = -std::expm1(-r * T);
  const double root = std::sqrt((b - 1) * (b - 1) + 4 * a / h);
  const double lambda = (1 - b + phi * root) / 2;
  // This is the derivative of lambda with respect to h.
  const double lambdaH = -phi * a / (h * h * root);
  const double hA = phi * (Sb - X) - European(Sb, X, phi, q, r, sigma, T);
  // dV/dh at the boundary: dV/dT times dT/dh = 1 / (r (1 - h)).
  const double dT = T * 1e-5;
  const double dVdT = (European(Sb, X, phi, q, r, sigma, T + dT) - European(Sb, X, phi, q, r, sigma, T - dT)) / (2 * dT);
  const double dVdh = dVdT / (r * (1 - h));
  const double den = 2 * lambda + b - 1;
  const double bChi = (1 - h) * a * lambdaH / (2 * den);
  const double cChi = -(1 - h) * a / den * (dVdh / hA + 1 / h + lambdaH / den);
  // The logarithm is zero at the boundary, so chi vanishes there and the value meets the exercise
  // value.
  const double L = std::log(S / Sb);
  const double chi = bChi * L * L + cChi * L;
  return {European(S, X, phi, q, r, sigma, T) + hA * std::pow(S / Sb, lambda) / (1 - chi), chi, Sb};
}

}  // namespace reference
