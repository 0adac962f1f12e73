// The log service's throughput (lines per second from 8 threads into one
// queued channel, until they are in the file) and the cost of a log call on
// the caller's thread.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "LogService.h"

namespace {

std::string TempBase() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-logbench-XXXXXX").string();
  return ::mkdtemp(pattern.data());
}

const std::string kLine = "2026-01-05 09:30:00 order 123456 filled 2 @ 3456.0 on ZCE|F|AP|605\r\n";

// 8 threads write `perThread` lines each; the time runs until Shutdown has
// written every one of them to the file.
void BM_EightThreadsIntoOneChannel(benchmark::State& state) {
  const int perThread = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const std::string base = TempBase();
    {
      runtime::LogService service(base, runtime::LogFlavor::Client());
      TLog* log = service.OpenLog(L"bench", false, false, false);
      std::vector<std::thread> threads;
      for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
          for (int i = 0; i < perThread; ++i) service.WriteLog(log, 0, 1, kLine.data(), static_cast<int>(kLine.size()));
        });
      for (auto& t : threads) t.join();
      service.Shutdown();
    }
    state.PauseTiming();
    std::filesystem::remove_all(base);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 8 * perThread);
}
BENCHMARK(BM_EightThreadsIntoOneChannel)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One WriteLog call as the caller pays for it (queued channel), with 1 and 8
// callers at once.
runtime::LogService* shared = nullptr;
TLog* sharedLog = nullptr;
std::string sharedBase;

void BM_WriteLogCallQueued(benchmark::State& state) {
  if (state.thread_index() == 0) {
    sharedBase = TempBase();
    shared = new runtime::LogService(sharedBase, runtime::LogFlavor::Client());
    sharedLog = shared->OpenLog(L"calls", false, false, false);
  }
  for (auto _ : state) shared->WriteLog(sharedLog, 0, 1, kLine.data(), static_cast<int>(kLine.size()));
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete shared;
    std::filesystem::remove_all(sharedBase);
  }
}
BENCHMARK(BM_WriteLogCallQueued)->Threads(1)->Threads(8)->UseRealTime();

void BM_WriteLogCallDirect(benchmark::State& state) {
  const std::string base = TempBase();
  runtime::LogService service(base, runtime::LogFlavor::Client());
  TLog* log = service.OpenLog(L"direct", false, false, true);
  for (auto _ : state) service.WriteLog(log, 0, 1, kLine.data(), static_cast<int>(kLine.size()));
  state.SetItemsProcessed(state.iterations());
  service.Shutdown();
  std::filesystem::remove_all(base);
}
BENCHMARK(BM_WriteLogCallDirect);

}  // namespace

BENCHMARK_MAIN();
