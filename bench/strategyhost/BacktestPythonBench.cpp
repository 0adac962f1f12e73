// A Python back-test through c_base_api: a real StrategyHost of an
// installation copy replays one-minute history bars (QuantLink's end sends
// them) through a script that takes E_Close('') on every bar and tests a
// 5/20 moving-average cross; beside it the same arithmetic in a plain
// Python loop over numpy arrays of the same bars (the raw rate of the
// script's work). Bars per second of each; their ratio is the cost of the
// host's bar delivery and array hand-over per bar.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PyStrategyApi.h"
#include "BenchSupport.h"
#include "HostRun.h"
#include "Strategy.h"
#include "platform/Codepage.h"

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libpython3.11.so\n"
         "leak:_multiarray_umath\n"
         "leak:libcrypto.so\n";
}

namespace {

using namespace korvane;
using namespace korvane::strategyhost;
namespace fs = std::filesystem;

constexpr const char* kContract = "SHFE|F|CU|2309";
constexpr int kWaitMs = 600000;

// The arithmetic both sides run on the closes they see.
const char* const kCross =
    "def cross(c):\n"
    "    if len(c) < 21:\n"
    "        return 0\n"
    "    f0 = c[-5:].mean()\n"
    "    s0 = c[-20:].mean()\n"
    "    f1 = c[-6:-1].mean()\n"
    "    s1 = c[-21:-1].mean()\n"
    "    return 1 if (f0 > s0) != (f1 > s1) else 0\n";

std::vector<CltHisQuoteData> Bars(std::size_t n) {
  std::vector<CltHisQuoteData> bars(n);
  for (std::size_t i = 0; i < n; ++i) {
    CltHisQuoteData& b = bars[i];
    std::memset(&b, 0, sizeof b);
    b.Index = static_cast<std::uint32_t>(i + 1);
    b.TradeDate = 20230901;
    b.DateTimeStamp = 20230901090000000ULL + 100000ULL * i;
    b.TotalQty = 10 * (i + 1);
    b.Close = 5000.0 + 50.0 * std::sin(static_cast<double>(i) / 37.0) + static_cast<double>(i % 7);
    b.Open = b.High = b.Low = b.Close;
  }
  return bars;
}

using bench::Installation;

void BM_BacktestPythonCloses(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Installation inst("korvane-bench-bt");
  const std::string out = inst.root + "/crosses.txt";
  const std::string strategy = inst.root + "/Zudev/Strategy/ma.py";
  std::ofstream(strategy) << "import c_base_api as api\n"
                          << kCross << "crosses = [0]\n"
                          << "def handle_data(context):\n"
                             "    crosses[0] += cross(api.E_Close(''))\n"
                             "def hisover_callback(context):\n"
                             "    with open(r'"
                          << out << "', 'w') as f:\n        f.write(str(crosses[0]))\n";
  const std::vector<CltHisQuoteData> bars = Bars(n);
  ContractRecord contract;
  std::memset(&contract, 0, sizeof contract);
  std::snprintf(contract.ContractNo, sizeof contract.ContractNo, "%s", kContract);
  contract.PriceTick = 1;
  std::uint32_t id = 4500;
  for (auto _ : state) {
    testing::QuantLinkEnd ql(id++);
    std::string error;
    const double seconds = bench::RunToRealTime(ql, inst.root + "/Zudev/StrategyHost", strategy,
                                                bench::MinuteSeriesConfig(kContract), contract, bars, kWaitMs, &error);
    if (seconds < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(seconds);
    bench::StopHost(ql, kWaitMs);
    std::ifstream in(out);
    long crosses = -1;
    in >> crosses;
    state.counters["crosses"] = static_cast<double>(crosses);
  }
  state.counters["bars_per_second"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BacktestPythonCloses)->Arg(100000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

using bench::NoSupport;

// The interpreter of the installation (numpy by zq_translate), with the
// loop module loaded.
struct LoopHost {
  LoopHost() : api(&engine), engine(api, support) {
    char tmpl[] = "/tmp/korvane-bench-loop-XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    std::ofstream(folder + "/maloop.py") << "import numpy as np\n"
                                         << kCross
                                         << "def handle_data(context):\n"
                                            "    pass\n"
                                            "def run(closes, maxlen):\n"
                                            "    arr = np.array(closes)\n"
                                            "    crosses = 0\n"
                                            "    for i in range(len(arr)):\n"
                                            "        crosses += cross(arr[max(0, i + 1 - maxlen):i + 1])\n"
                                            "    return crosses\n";
    api.SetProgramFolder(std::string(KORVANE_DIST) + "/Zudev");
    api.Init(platform::ToWide(folder + "/maloop.py", platform::kCodePageUtf8));
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  PyStrategyApi api;
  NoSupport support;
  CStrategy engine;
};

void BM_NumpyLoopSameBars(benchmark::State& state) {
  static LoopHost* host = new LoopHost;  // the interpreter outlives every run
  if (!host->api.Ready()) {
    state.SkipWithError("the Python host did not start");
    return;
  }
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<CltHisQuoteData> bars = Bars(n);
  PyGILState_STATE g = PyGILState_Ensure();
  PyObject* module = PyImport_ImportModule("maloop");
  PyObject* run = module ? PyObject_GetAttrString(module, "run") : nullptr;
  PyObject* closes = PyList_New(static_cast<Py_ssize_t>(n));
  for (std::size_t i = 0; closes && i < n; ++i)
    PyList_SET_ITEM(closes, static_cast<Py_ssize_t>(i), PyFloat_FromDouble(bars[i].Close));
  if (!run || !closes) {
    PyErr_Clear();
    state.SkipWithError("no loop module");
  } else {
    for (auto _ : state) {
      PyObject* r = PyObject_CallFunction(run, "Oi", closes, 2000);
      if (!r) {
        PyErr_Clear();
        state.SkipWithError("the loop raised");
        break;
      }
      state.counters["crosses"] = static_cast<double>(PyLong_AsLong(r));
      Py_DECREF(r);
    }
  }
  Py_XDECREF(closes);
  Py_XDECREF(run);
  Py_XDECREF(module);
  PyGILState_Release(g);
  state.counters["bars_per_second"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NumpyLoopSameBars)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
