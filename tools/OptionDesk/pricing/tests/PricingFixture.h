// The calculator's defaults (S = X = 600, r 3 %, sigma 20 %, 252 days,
// tolerance 1e-5, 35 iterations, market prices 10) for the pricing tests.
#pragma once
#include <cstdint>

#include "OptionPricing.h"

namespace optiondesk::testing {

inline PricingInput DialogDefaults() {
  PricingInput in;
  in.underlyingPrice = 600;
  in.strikePrice = 600;
  in.riskFreeRate = 0.03;
  in.volatility = 0.20;
  in.daysToExpiry = 252;
  in.callMarketPrice = 10;
  in.putMarketPrice = 10;
  return in;
}

inline constexpr double kDefaultT = 252 / 365.0;

// The grid of the parity and floor checks: S 60-140, X 100, sigma 5-80 %,
// days 1-730, r 0-10 %; fn(record) for each point.
template <class Fn>
int ForEachGridPoint(Fn&& fn) {
  int points = 0;
  for (double S = 60; S <= 140; S += 10)
    for (double sigma : {0.05, 0.1, 0.2, 0.4, 0.8})
      for (int days : {1, 7, 30, 91, 252, 365, 730})
        for (double r : {0.0, 0.01, 0.03, 0.06, 0.1}) {
          PricingInput in = DialogDefaults();
          in.underlyingPrice = S;
          in.strikePrice = 100;
          in.volatility = sigma;
          in.daysToExpiry = static_cast<std::uint16_t>(days);
          in.riskFreeRate = r;
          fn(in);
          ++points;
        }
  return points;
}

}  // namespace optiondesk::testing
