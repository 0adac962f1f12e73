// A back-test's history replay of 100,000 one-minute bars in process: the
// engine with the test host's moving-average cross (macross 5 20 1, costs
// of the configuration, cover mode 'T'), beside the same bars through a
// plain Python loop over numpy arrays doing the same cross, fills and
// equity in an embedded /usr/bin/python3 (the baseline), and the engine's
// bookkeeping alone (a strategy that does nothing); and the shipped
// moving-average sample over the same bars in a real StrategyHost (history
// sent to it, the time to its real-time stage). Items are bars.
#include <Python.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedStrategyApi.h"
#include "BenchSupport.h"
#include "HostRun.h"
#include "Strategy.h"
#include "platform/Codepage.h"

// The embedded interpreter is never finalised: what it and numpy hold at
// the end is not a leak.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libpython3.11.so\n"
         "leak:_multiarray_umath\n"
         "leak:libcrypto.so\n";
}

namespace {

using namespace korvane::strategyhost;
using namespace korvane;

constexpr const char* kContract = "SHFE|F|CU|2309";
constexpr double kTick = 10, kSize = 5;

using bench::NoSupport;

// A strategy that takes every event and does nothing.
class IdleApi : public IStrategyApi {
 public:
  void Init(const std::wstring&) override {}
  void Run() override {}
  bool OnEvent(const TriggerRecord&) override { return true; }
  void OnHisOver(const TriggerRecord&) override {}
  void OnExit(const TriggerRecord&) override {}
  int RaiseError(const std::u16string&) override { return 0; }
};

// n minute bars from 2023-05-04, closes a seeded random walk in ticks of
// 10 with runs of drift, 225 bars a trading day.
std::vector<CltHisQuoteData> MakeBars(std::size_t n) {
  std::vector<CltHisQuoteData> bars(n);
  std::uint64_t seed = 2309;
  auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(seed >> 33);
  };
  double price = 68000;
  int drift = 0;
  std::tm day{};
  day.tm_year = 2023 - 1900;
  day.tm_mon = 4;
  day.tm_mday = 4;
  day.tm_hour = 12;
  std::mktime(&day);
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 225 == 0 && i) {
      do {
        ++day.tm_mday;
        std::mktime(&day);
      } while (day.tm_wday == 0 || day.tm_wday == 6);
    }
    if (next() % 50 == 0) drift = static_cast<int>(next() % 3) - 1;
    price += kTick * (static_cast<int>(next() % 4) - 1 - (next() % 4 == 0) + (next() % 3 == 0 ? drift : 0));
    const std::uint32_t date =
        static_cast<std::uint32_t>((day.tm_year + 1900) * 10000 + (day.tm_mon + 1) * 100 + day.tm_mday);
    const std::uint32_t minute = static_cast<std::uint32_t>(i % 225);
    const std::uint32_t hhmm = minute < 150 ? 901 + minute / 60 * 100 + minute % 60 : 1331 + (minute - 150);
    CltHisQuoteData& b = bars[i];
    std::memset(&b, 0, sizeof b);
    b.Index = static_cast<std::uint32_t>(i + 1);
    b.TradeDate = date;
    b.DateTimeStamp = static_cast<std::uint64_t>(date) * 1000000000ULL + (hhmm / 100 % 24) * 10000000ULL +
                      (hhmm % 100 % 60) * 100000ULL;
    b.Close = b.Open = b.High = b.Low = price;
    b.Qty = 100;
  }
  return bars;
}

// An engine configured with the copper minute series and the costs of the
// configuration, never given its history over a pipe: the benchmark plays
// the strategy thread's replay itself.
struct ReplayHost {
  explicit ReplayHost(IStrategyApi& api) : engine(api, support) {
    StartArgs a;
    a.StrategyId = 1;
    a.Language = 2;
    a.Name = "bench";
    engine.SetArgs(a);
    // The strategy's log lines go their usual way (to a log that keeps
    // nothing): the queue never fills.
    engine.StartLogThread();
    StrategyConfig c = DefaultStrategyConfig();
    c.ReplaceCont = 'N';
    c.ContCount = 1;
    std::snprintf(c.ContValue[0].ContractNo, sizeof c.ContValue[0].ContractNo, "%s", kContract);
    c.ContValue[0].KLineType = 'M';
    c.ContValue[0].KLineSlice = 1;
    c.ContValue[0].KLineStartType = 'A';
    c.ContValue[0].IsTrigger = 1;
    c.OpenFeeMode = 1;
    c.OpenFeeValue = 2;
    c.CoverFeeMode = 2;
    c.CoverFeeValue = 0.01;
    c.DepositRate = 0.08;
    c.Hedge = 'T';
    FrameHead head{};
    head.FieldSize = sizeof c;
    head.FieldCount = 1;
    engine.OnConfig(head, reinterpret_cast<const std::uint8_t*>(&c), sizeof c);
    ContractRecord k;
    std::memset(&k, 0, sizeof k);
    std::snprintf(k.ContractNo, sizeof k.ContractNo, "%s", kContract);
    k.PriceTick = kTick;
    k.ContractSize = kSize;
    k.CoverMode = 'T';
    k.CommodityType = 'F';
    engine.OnContractData(k);
    std::memset(&desc, 0, sizeof desc);
    std::snprintf(desc.ContractNo, sizeof desc.ContractNo, "%s", kContract);
    desc.KLineType = 'M';
    desc.KLineSlice = 1;
  }
  ~ReplayHost() { engine.Shutdown(); }
  std::vector<BarEntry> Entries(const std::vector<CltHisQuoteData>& bars) {
    std::vector<BarEntry> out(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
      std::memset(&out[i], 0, sizeof out[i]);
      out[i].Bar = bars[i];
      out[i].Series = &desc;
      out[i].IsDefaultSeries = 1;
    }
    return out;
  }
  NoSupport support;
  CStrategy engine;
  SeriesDesc desc;
};

void Replay(benchmark::State& state, IStrategyApi& api, ReplayHost& host) {
  const auto bars = host.Entries(MakeBars(static_cast<std::size_t>(state.range(0))));
  std::size_t fills = 0;
  for (auto _ : state) {
    host.engine.ResetSimulatedAccount();
    api.Run();  // the script starts afresh, as before every optimisation run
    if (host.engine.ReplayBars(bars) != 0) state.SkipWithError("the replay stopped");
    std::lock_guard<std::recursive_mutex> lock(host.engine.Sim().TradeLock);
    fills = host.engine.Sim().Journal.size();
    benchmark::DoNotOptimize(host.engine.Sim().EquityPoints.back());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["fills"] = static_cast<double>(fills);
}

void BM_BacktestReplay(benchmark::State& state) {
  char tmpl[] = "/tmp/korvane-bench-bt-XXXXXX";
  const std::string folder = mkdtemp(tmpl);
  const std::string scenario = folder + "/macross.py";
  std::ofstream(scenario) << "quiet\n[H]\nmacross 5 20 1\n";
  {
    // The api needs its engine and the engine its api.
    struct Both {
      explicit Both(const std::string& path) : api(&host.engine), host(api) {
        api.Init(platform::ToWide(path, platform::kCodePageUtf8));
      }
      ScriptedStrategyApi api;
      ReplayHost host;
    };
    Both both(scenario);
    Replay(state, both.api, both.host);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_BacktestReplay)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BacktestReplayNoScript(benchmark::State& state) {
  IdleApi api;
  ReplayHost host(api);
  Replay(state, api, host);
}
BENCHMARK(BM_BacktestReplayNoScript)->Arg(100000)->Unit(benchmark::kMillisecond);

// The shipped sample (dist's Zudev/Strategy/samples/ma_cross.py, 5/20, one
// lot) in a real StrategyHost of an installation copy, with the same costs,
// contract and bars as the in-process replay.
void BM_BacktestPythonSample(benchmark::State& state) {
  constexpr int kWaitMs = 900000;
  const auto n = static_cast<std::size_t>(state.range(0));
  bench::Installation inst("korvane-bench-sample");
  const std::string strategy = inst.root + "/Zudev/Strategy/ma_cross.py";
  std::filesystem::copy_file(std::string(KORVANE_DIST) + "/Zudev/Strategy/samples/ma_cross.py", strategy);
  const std::vector<CltHisQuoteData> bars = MakeBars(n);
  StrategyConfig c = bench::MinuteSeriesConfig(kContract);
  c.OpenFeeMode = 1;
  c.OpenFeeValue = 2;
  c.CoverFeeMode = 2;
  c.CoverFeeValue = 0.01;
  c.DepositRate = 0.08;
  c.Hedge = 'T';
  ContractRecord k;
  std::memset(&k, 0, sizeof k);
  std::snprintf(k.ContractNo, sizeof k.ContractNo, "%s", kContract);
  k.PriceTick = kTick;
  k.ContractSize = kSize;
  k.CoverMode = 'T';
  k.CommodityType = 'F';
  std::uint32_t id = 4600;
  std::size_t trades = 0;
  for (auto _ : state) {
    testing::QuantLinkEnd ql(id++);
    std::string error;
    const double seconds =
        bench::RunToRealTime(ql, inst.root + "/Zudev/StrategyHost", strategy, c, k, bars, kWaitMs, &error);
    if (seconds < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(seconds);
    std::uint8_t zero[1] = {};
    ql.SendMessage(StrategyMsg::TradeListRequest, zero, 1, 1, 1, 31);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() < until) {
      trades = 0;
      for (const auto& f : ql.FramesOf(StrategyMsg::TradeListAnswer)) {
        trades += f.Head.FieldCount;
        closed = closed || f.Head.Chain == 0;
      }
      if (!closed) ql.WaitFor(StrategyMsg::TradeListAnswer, 50, ql.FramesOf(StrategyMsg::TradeListAnswer).size() + 1);
    }
    bench::StopHost(ql, kWaitMs);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["fills"] = static_cast<double>(trades);
}
BENCHMARK(BM_BacktestPythonSample)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The baseline: the same closes through a Python loop over numpy arrays.
const char* const kNumpyLoop = R"PY(
import numpy as np

def run(closes, fast, slow, qty, size, slip, margin_rate, open_fee, cover_rate, funds):
    n = len(closes)
    equity = np.empty(n)
    margin = np.empty(n)
    fills = []
    pos = 0
    entry = 0.0
    net = 0.0
    rel = 0
    for k in range(n):
        c = closes[k]
        if k >= slow - 1:
            fs = 0.0
            for i in range(k - fast + 1, k + 1):
                fs += closes[i]
            ss = 0.0
            for i in range(k - slow + 1, k + 1):
                ss += closes[i]
            f = fs / fast
            s = ss / slow
            r = 1 if f > s else (-1 if f < s else 0)
            if r != 0:
                if rel != 0 and r != rel:
                    if r > 0 and pos <= 0:
                        price = c + slip
                        if pos < 0:
                            net += (entry - price) * qty * size - qty * price * size * cover_rate
                            fills.append((k, 1, 0, price, qty))
                        net -= qty * open_fee
                        pos, entry = qty, price
                        fills.append((k, 1, 1, price, qty))
                    elif r < 0 and pos >= 0:
                        price = c - slip
                        if pos > 0:
                            net += (price - entry) * qty * size - qty * price * size * cover_rate
                            fills.append((k, -1, 0, price, qty))
                        net -= qty * open_fee
                        pos, entry = -qty, price
                        fills.append((k, -1, 1, price, qty))
                rel = r
        equity[k] = funds + net + (c - entry) * pos * size
        margin[k] = abs(pos) * c * size * margin_rate
    return len(fills), equity[-1]
)PY";

PyObject* NumpyLoop() {
  static PyObject* run = [] {
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    PyConfig_SetString(&config, &config.program_name, L"/usr/bin/python3");
    PyStatus status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) return static_cast<PyObject*>(nullptr);
    PyObject* globals = PyDict_New();
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    PyObject* r = PyRun_String(kNumpyLoop, Py_file_input, globals, globals);
    if (!r) {
      PyErr_Print();
      return static_cast<PyObject*>(nullptr);
    }
    Py_DECREF(r);
    PyObject* f = PyDict_GetItemString(globals, "run");
    Py_XINCREF(f);
    return f;
  }();
  return run;
}

void BM_NumpyLoopSameBars(benchmark::State& state) {
  PyObject* run = NumpyLoop();
  if (!run) {
    state.SkipWithError("no numpy in /usr/bin/python3");
    return;
  }
  const auto bars = MakeBars(static_cast<std::size_t>(state.range(0)));
  std::vector<double> closes(bars.size());
  for (std::size_t i = 0; i < bars.size(); ++i) closes[i] = bars[i].Close;
  PyObject* np = PyImport_ImportModule("numpy");
  PyObject* bytes = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(closes.data()),
                                              static_cast<Py_ssize_t>(closes.size() * sizeof(double)));
  PyObject* array = PyObject_CallMethod(np, "frombuffer", "Os", bytes, "float64");
  long fills = 0;
  for (auto _ : state) {
    PyObject* r = PyObject_CallFunction(run, "Oiiidddddd", array, 5, 20, 1, kSize, 0.0, 0.08, 2.0, 0.0001, 1000000.0);
    if (!r) {
      PyErr_Print();
      state.SkipWithError("the loop raised");
      break;
    }
    fills = PyLong_AsLong(PyTuple_GetItem(r, 0));
    Py_DECREF(r);
  }
  Py_XDECREF(array);
  Py_XDECREF(bytes);
  Py_XDECREF(np);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["fills"] = static_cast<double>(fills);
}
BENCHMARK(BM_NumpyLoopSameBars)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
