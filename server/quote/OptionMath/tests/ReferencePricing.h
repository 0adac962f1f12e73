// A second, independent pricing implementation for the tests: the exact
// normal distribution (erfc), the early-exercise boundary by bisection and
// the Ju-Zhong terms with the time derivative of the European value taken
// numerically. The library must agree with it within the polynomial's error.
#pragma once

namespace reference {

double Cdf(double x);
double European(double S, double X, double phi, double q, double r, double sigma, double T);
double Boundary(double S, double X, double phi, double q, double r, double sigma, double T);
// The Ju-Zhong value and its chi at S (chi is 0 in the exercise region).
struct American {
  double value;
  double chi;
  double boundary;
};
American JuZhong(double S, double X, double phi, double q, double r, double sigma, double T);

}  // namespace reference
