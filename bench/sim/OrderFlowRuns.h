// The two order-flow measurements shared by the stand-in and gateway
// benchmarks. A rig has `ok`, `Send()` (one order; 0 when sent) and an `spi`
// with `lock`, `filled`, `refused`, `lastError`, `lastFill` and `WaitFor`.
#pragma once
#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace orderflow {

// One order at a time, from the send to its fill's callback (median, p99).
template <class Rig>
void InsertToFill(benchmark::State& state, Rig& rig, const char* notReady) {
  if (!rig.ok) {
    state.SkipWithError(notReady);
    return;
  }
  std::vector<double> micros;
  for (auto _ : state) {
    long before;
    {
      std::lock_guard<std::mutex> g(rig.spi.lock);
      before = rig.spi.filled;
    }
    const auto start = std::chrono::steady_clock::now();
    if (rig.Send() != 0 || !rig.spi.WaitFor([&] { return rig.spi.filled > before; })) {
      state.SkipWithError(("order not filled, refused " + std::to_string(rig.spi.refused) + " last error " +
                           std::to_string(rig.spi.lastError))
                              .c_str());
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(rig.spi.lastFill - start).count());
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

// Batches of state.range(0) orders sent back to back, until every one is filled.
template <class Rig>
void Pipelined(benchmark::State& state, Rig& rig, const char* notReady) {
  if (!rig.ok) {
    state.SkipWithError(notReady);
    return;
  }
  const int batch = static_cast<int>(state.range(0));
  for (auto _ : state) {
    long before;
    {
      std::lock_guard<std::mutex> g(rig.spi.lock);
      before = rig.spi.filled;
    }
    for (int i = 0; i < batch; ++i) {
      if (rig.Send() != 0) {
        state.SkipWithError("insert not sent");
        return;
      }
    }
    if (!rig.spi.WaitFor([&] { return rig.spi.filled >= before + batch; }, 60000)) {
      state.SkipWithError("fills missing");
      return;
    }
  }
  state.counters["orders_per_s"] =
      benchmark::Counter(static_cast<double>(batch) * state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace orderflow
