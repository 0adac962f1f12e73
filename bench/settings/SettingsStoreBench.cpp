// How long a reader waits for the quote block while the dispatcher sets and
// saves blocks: GetBaseQuoteCfg timed call by call from four threads, beside
// an 82-byte copy under an uncontended mutex in the same run. Reported as the
// median and the 99th percentile of the calls (counters median_ns, p99_ns).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "SettingsModel.h"

namespace {

using namespace korvane;
using Clock = std::chrono::steady_clock;

settingsstore::SettingsModel* gModel = nullptr;

void Report(benchmark::State& state, std::vector<double>& samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["median_ns"] = benchmark::Counter(samples[samples.size() / 2], benchmark::Counter::kAvgThreads);
  state.counters["p99_ns"] = benchmark::Counter(samples[samples.size() * 99 / 100], benchmark::Counter::kAvgThreads);
}

void BM_GetBaseQuoteCfgWhileSaving(benchmark::State& state) {
  std::vector<double> samples;
  samples.reserve(1 << 20);
  TBaseQuoteCfg out;
  for (auto _ : state) {
    const auto start = Clock::now();
    gModel->GetBlock(5, &out);
    const auto end = Clock::now();
    benchmark::DoNotOptimize(out);
    if (samples.size() < samples.capacity()) samples.push_back(std::chrono::duration<double, std::nano>(end - start).count());
  }
  Report(state, samples);
}
BENCHMARK(BM_GetBaseQuoteCfgWhileSaving)->Threads(4)->UseRealTime();

void BM_CopyUnderUncontendedMutex(benchmark::State& state) {
  std::mutex mutex;
  std::uint8_t block[82] = {1, 2, 3};
  std::uint8_t out[82];
  std::vector<double> samples;
  samples.reserve(1 << 20);
  for (auto _ : state) {
    const auto start = Clock::now();
    {
      std::lock_guard<std::mutex> lock(mutex);
      std::memcpy(out, block, sizeof out);
    }
    const auto end = Clock::now();
    benchmark::DoNotOptimize(out);
    if (samples.size() < samples.capacity()) samples.push_back(std::chrono::duration<double, std::nano>(end - start).count());
  }
  Report(state, samples);
}
BENCHMARK(BM_CopyUnderUncontendedMutex)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const auto folder = std::filesystem::temp_directory_path() / ("settingsstore_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  settingsstore::SettingsModel model([](const std::string&) {});
  model.Setup({folder.string(), (folder / "none.pub").string(), false, false});
  model.LoadAll();
  gModel = &model;

  // The dispatcher: sets and saves the quote and risk blocks all along.
  std::atomic<bool> stop{false};
  std::atomic<long> saves{0};
  std::thread writer([&] {
    TBaseQuoteCfg quote;
    TRiskControlCfg risk;
    model.GetBlock(5, &quote);
    model.GetBlock(2, &risk);
    for (int i = 0; !stop.load(); ++i) {
      quote.nAverageCycle = i;
      risk.dBaseValue = i * 0.5;
      model.SetConfigBlock(&quote, 5);
      model.SetConfigBlock(&risk, 2);
      saves += 2;
    }
  });

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  stop = true;
  writer.join();
  benchmark::Shutdown();
  std::printf("blocks set and saved meanwhile: %ld\n", saves.load());
  std::filesystem::remove_all(folder);
  return 0;
}
