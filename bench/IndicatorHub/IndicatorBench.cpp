// IndicatorHub's calculations over 10,000 bars with the installation's
// plug-in and shipped scripts (copied into a private installation), beside
// the same formulas written in numpy and run in the same interpreter in the
// same run: bars per second of each (their ratio is the two counters').
// BM_Getters runs a script that only asks for the closes once a bar: its
// time against BM_Calculate/MA's is the share the bar-list getters take.
#include <Python.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "korvane/IndicatorHubApi.h"
#include "korvane/PluginApi.h"

// LeakSanitizer finds this hook by its exact C name, hence the extern "C" and the default
// visibility. Each line is a pattern; a leak whose stack matches one is not reported.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libpython3.11.so\nleak:_multiarray_umath\nleak:libcrypto.so\n";
}

namespace {

constexpr int kBars = 10000;

// Started on the first call and cached, so a failed start leaves null for the later benchmarks
// too. The library stays open because the hub's code lives in it.
korvane::IndicatorHubAPI* Hub() {
  static korvane::IndicatorHubAPI* hub = [] {
    namespace fs = std::filesystem;
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, and root is
    // taken from it only afterwards.
    char pattern[] = "/tmp/indicatorhub-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return static_cast<korvane::IndicatorHubAPI*>(nullptr);
    const fs::path root = pattern, dist = KORVANE_DIST;
    // The private installation goes when the run ends.
    static const struct Remove {
      fs::path folder;
      ~Remove() {
        std::error_code ec;
        fs::remove_all(folder, ec);
      }
    } remove{root};
    fs::create_directories(root / "plugins/IndicatorHub");
    fs::copy_file(dist / "plugins/IndicatorHub/IndicatorHub.so", root / "plugins/IndicatorHub/IndicatorHub.so");
    fs::copy(dist / "IndicatorHub", root / "IndicatorHub", fs::copy_options::recursive);
    fs::create_directories(root / "IndicatorHub/User");
    // Replaces any index list that came with the copy, leaving GETTERS as its one entry. Both
    // streams are temporaries closed at the end of their statements, so the scripts are written
    // before the plug-in loads.
    std::ofstream(root / "IndicatorHub/User/UserIndex.py") << "IndexsList = [{'name': 'GETTERS', 'type': 3}]\n";
    std::ofstream(root / "IndicatorHub/User/GETTERS.py") << "from KorvaneCore import Close\n"
                                                            "def handle_data(params):\n"
                                                            "    Close()\n";
    const std::string plugin = (root / "plugins/IndicatorHub/IndicatorHub.so").string();
    void* library = ::dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto create = library ? reinterpret_cast<CreatePluginApiFn>(::dlsym(library, "CreatePluginApi")) : nullptr;
    return create ? static_cast<korvane::IndicatorHubAPI*>(create(L"9.5.1.1")) : nullptr;
  }();
  return hub;
}

// One bar more than kBars: the full runs pass the first 10,000, and BM_CalculateNew adds the last
// as its new bar.
const std::vector<korvane::CltHisQuoteData>& Bars() {
  static const std::vector<korvane::CltHisQuoteData> bars = [] {
    std::vector<korvane::CltHisQuoteData> out(kBars + 1);
    double previous = 70000;
    for (int i = 0; i <= kBars; ++i) {
      korvane::CltHisQuoteData& b = out[static_cast<std::size_t>(i)];
      b.DateTimeStamp = 20250811090000000ull + static_cast<std::uint64_t>(i % 60) * 100000;
      b.TradeDate = 20250811;
      // A slow sine of up to 400 either way plus a repeatable jitter of -60 to 60. Bar 0 closes at
      // 70000 + 0 - 60 = 69940 and, opening at 70000, gets high 70003 and low 69937; bar 1 then
      // opens at 69940.
      b.Close = 70000 + 400 * std::sin(i / 37.0) + 10.0 * ((i * 7919) % 13 - 6);
      b.Open = previous;
      b.High = std::max(b.Open, b.Close) + 3;
      b.Low = std::min(b.Open, b.Close) - 3;
      b.Qty = 100 + static_cast<std::uint64_t>(i * 31 % 97);
      previous = b.Close;
    }
    return out;
  }();
  return bars;
}

// Leaves the new object as the hub's current one, since Calculate and CalculateNew are called
// without naming an object. Returns null when the hub did not start or the index is not found; the
// caller deletes the object.
korvane::IIndexObject* Place(const wchar_t* name, int count) {
  korvane::IndicatorHubAPI* hub = Hub();
  korvane::IIndexInfo* info = hub ? hub->FindIndex(name) : nullptr;
  if (info == nullptr) return nullptr;
  korvane::IIndexObject* object = hub->NewIndexObject(info);
  korvane::IndexParam params[6] = {};
  info->GetParams(params, 6);
  for (int i = 0; i < 6; ++i) object->Params[i] = params[i].Values[0];
  object->SetPeriod('M', 1);
  object->SetBars(Bars().data(), count, false);
  hub->SetCurrentObject(object);
  return object;
}

void BM_Calculate(benchmark::State& state, const wchar_t* name) {
  korvane::IIndexObject* object = Place(name, kBars);
  if (object == nullptr) {
    state.SkipWithError("the installation's IndicatorHub did not start");
    return;
  }
  for (auto _ : state)
    if (Hub()->Calculate() != 1) state.SkipWithError("the script failed");
  // A rate counter is divided by the measured time: at 2 ms a pass, 10,000 bars come out as
  // 5,000,000 bars/s.
  state.counters["bars/s"] = benchmark::Counter(double(kBars) * double(state.iterations()), benchmark::Counter::kIsRate);
  Hub()->DeleteIndexObject(object);
}
BENCHMARK_CAPTURE(BM_Calculate, MA, L"MA")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Calculate, VOL, L"VOL")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Calculate, MACD, L"MACD")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Calculate, Getters, L"GETTERS")->Unit(benchmark::kMillisecond);

// One new bar on 10,000: the last bar again and the new one.
void BM_CalculateNew(benchmark::State& state) {
  korvane::IIndexObject* object = Place(L"MACD", kBars);
  if (object == nullptr || Hub()->Calculate() != 1) {
    state.SkipWithError("the installation's IndicatorHub did not start");
    return;
  }
  for (auto _ : state) {
    // Winds the object back to 10,000 bars and calculates it in full, untimed, before the extra
    // bar is added. Without this, only the first pass would have a new bar to work on.
    state.PauseTiming();
    object->SetBars(Bars().data(), kBars, false);
    Hub()->Calculate();
    object->SetBars(Bars().data(), kBars + 1, false);
    state.ResumeTiming();
    Hub()->CalculateNew();
  }
  Hub()->DeleteIndexObject(object);
}
BENCHMARK(BM_CalculateNew)->Unit(benchmark::kMillisecond);

// The same formulas in numpy over the same bars (VOL: the volume columns,
// their rising flags and the two volume averages).
void BM_Numpy(benchmark::State& state, const char* formula) {
  if (Hub() == nullptr) {
    state.SkipWithError("the installation's IndicatorHub did not start");
    return;
  }
  // Nothing here initialises Python: the interpreter is the one running once the hub is up, hence
  // the check above. The GIL is held until the objects made below are released.
  PyGILState_STATE gil = PyGILState_Ensure();
  PyObject* globals = PyDict_New();
  PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
  const auto column = [&](const char* name, double (*value)(const korvane::CltHisQuoteData&)) {
    // PyList_SET_ITEM takes over each float's reference, while the dict takes its own to the list,
    // so the list's is dropped here. With plain lists, np.array's conversion falls inside the
    // timed call.
    PyObject* list = PyList_New(kBars);
    for (int i = 0; i < kBars; ++i) PyList_SET_ITEM(list, i, PyFloat_FromDouble(value(Bars()[static_cast<std::size_t>(i)])));
    PyDict_SetItemString(globals, name, list);
    Py_DECREF(list);
  };
  column("closes", [](const korvane::CltHisQuoteData& b) { return b.Close; });
  column("opens", [](const korvane::CltHisQuoteData& b) { return b.Open; });
  column("volumes", [](const korvane::CltHisQuoteData& b) { return static_cast<double>(b.Qty); });
  // Defines the functions once, untimed. ema starts from x[0], so its first output is x[0] itself;
  // for n = 12 each value is (2v + 11 prev) / 13. It loops in Python bar by bar, and MACD calls it
  // three times. Mode 'valid' keeps full windows only: n = 5 over 10,000 closes gives 9,996
  // averages.
  PyObject* ready = PyRun_String(
      "import numpy as np\n"
      "def ema(x, n):\n"
      "    out = np.empty(len(x)); prev = x[0]\n"
      "    for i, v in enumerate(x):\n"
      "        prev = (2.0 * v + (n - 1) * prev) / (n + 1); out[i] = prev\n"
      "    return out\n"
      "def MA(c, o, q):\n"
      "    c = np.array(c)\n"
      "    return [np.convolve(c, np.ones(n) / n, mode='valid') for n in (5, 10, 20)]\n"
      "def VOL(c, o, q):\n"
      "    q = np.array(q); rising = np.array(c) >= np.array(o)\n"
      "    return q, rising, [np.convolve(q, np.ones(n) / n, mode='valid') for n in (5, 10)]\n"
      "def MACD(c, o, q):\n"
      "    c = np.array(c); dif = ema(c, 12) - ema(c, 26); dea = ema(dif, 9)\n"
      "    return dif, dea, 2.0 * (dif - dea)\n",
      Py_file_input, globals, globals);
  Py_XDECREF(ready);
  const std::string call = std::string(formula) + "(closes, opens, volumes)";
  // Compiled once as an expression, so the loop times evaluation without parsing and gets the
  // formula's result back. A null code object ends in the loop's error branch.
  PyObject* code = Py_CompileString(call.c_str(), "<bench>", Py_eval_input);
  for (auto _ : state) {
    PyObject* result = code ? PyEval_EvalCode(code, globals, globals) : nullptr;
    if (result == nullptr) {
      PyErr_Clear();
      state.SkipWithError("the numpy formula failed");
      break;
    }
    Py_DECREF(result);
  }
  Py_XDECREF(code);
  Py_DECREF(globals);
  PyGILState_Release(gil);
  state.counters["bars/s"] = benchmark::Counter(double(kBars) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_Numpy, MA, "MA")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Numpy, VOL, "VOL")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Numpy, MACD, "MACD")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
