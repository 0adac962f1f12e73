// Cost of one price-and-Greeks call and of one implied-volatility search.
#include <benchmark/benchmark.h>

#include "korvane/OptionMath.h"

using namespace korvane;

static void BM_CalcEuropean(benchmark::State& state) {
  OptionPriceResult out;
  double S = 3500;
  for (auto _ : state) {
    CalcEuropean({S, 3600, 45, 0.18, 0.02, 0}, &out);
    benchmark::DoNotOptimize(out);
    S = S < 3700 ? S + 0.5 : 3300;
  }
}
BENCHMARK(BM_CalcEuropean);

static void BM_CalcAmerican(benchmark::State& state) {
  OptionPriceResult out;
  double S = 3500;
  for (auto _ : state) {
    CalcAmerican({S, 3600, 45, 0.18, 0.02, 0.02}, &out);
    benchmark::DoNotOptimize(out);
    S = S < 3700 ? S + 0.5 : 3300;
  }
}
BENCHMARK(BM_CalcAmerican);

static void BM_ImpliedVol(benchmark::State& state) {
  const bool american = state.range(0) != 0;
  const double T = 45 / 365.0;
  const double price = american ? AmericanPrice(3500, 3600, 'P', 0.02, 0.02, 0.23, T)
                                : GbsPrice(3500, 3600, 'P', 0.02, 0.02, 0.23, T);
  for (auto _ : state) {
    double iv = american ? AmericanImpliedVol(3500, 'P', 3600, 0.02, 0.02, price, T, kImpliedVolTolerance)
                         : GbsImpliedVol(3500, 'P', 3600, 0.02, 0.02, price, T, kImpliedVolTolerance);
    benchmark::DoNotOptimize(iv);
  }
}
BENCHMARK(BM_ImpliedVol)->Arg(0)->Arg(1)->ArgName("american");
BENCHMARK_MAIN();
