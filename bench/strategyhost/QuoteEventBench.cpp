// A full-depth quote's way into a strategy: OnEvent of a changed-fields
// quote (the trigger-source and quote dictionaries built, the context's
// setCurTriggerSourceInfo, an empty handle_data) beside the plain call of
// that handle_data (the raw cost of entering the script), and the two
// dictionary builds alone (their share of the event).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "PyStrategyApi.h"
#include "BenchSupport.h"
#include "Strategy.h"
#include "TriggerDicts.h"
#include "platform/Codepage.h"

// The interpreter is never finalised: what it and the extension modules it
// loaded (numpy, by zq_translate; OpenSSL, by numpy's random module) hold
// at the end is not a leak. Their allocation stacks stop in the
// uninstrumented modules, so each is named.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libpython3.11.so\n"
         "leak:_multiarray_umath\n"
         "leak:libcrypto.so\n";
}

namespace {

using namespace korvane::strategyhost;

using bench::NoSupport;

struct Host {
  Host() : api(&engine), engine(api, support) {
    char tmpl[] = "/tmp/korvane-bench-py-XXXXXX";
    folder = mkdtemp(tmpl);
    std::ofstream(folder + "/empty.py") << "def handle_data(context):\n    pass\n";
    api.SetProgramFolder(std::string(KORVANE_DIST) + "/Zudev");
    api.Init(platform::ToWide(folder + "/empty.py", platform::kCodePageUtf8));
    api.Run();
    // The module is loaded: its folder goes now (the host lives on).
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::memset(&quote, 0, sizeof quote);
    std::snprintf(quote.Head.ContractNo, sizeof quote.Head.ContractNo, "SHFE|F|RB|2410");
    for (int i = 0; i < 52; ++i) {
      quote.Head.Snapshot.Fields[i].Set = 1;
      const double v = 3500.0 + i;
      std::memcpy(quote.Head.Snapshot.Fields[i].Value, &v, sizeof v);
    }
    for (int i = 0; i < 10; ++i) {
      quote.Head.BidDepth.Levels[i] = {3500.0 - i, static_cast<std::uint64_t>(10 + i)};
      quote.Head.AskDepth.Levels[i] = {3501.0 + i, static_cast<std::uint64_t>(20 + i)};
    }
    trigger.RunPhase = 'C';
    trigger.TriggerLetter = 'D';  // a depth update: both depth lists filled
    std::snprintf(trigger.ContractNo, sizeof trigger.ContractNo, "SHFE|F|RB|2410");
    trigger.DateTimeStamp = 20241001093000000ULL;
    trigger.Data = &quote;
  }
  PyStrategyApi api;
  NoSupport support;
  CStrategy engine;
  std::string folder;
  QuoteRecord quote;
  TriggerRecord trigger{};
};

Host& TheHost() {
  static Host* host = new Host;  // the interpreter outlives every run
  return *host;
}

void BM_QuoteEventToScript(benchmark::State& state) {
  Host& h = TheHost();
  if (!h.api.Ready()) {
    state.SkipWithError("the Python host did not start");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(h.api.OnEvent(h.trigger));
}
BENCHMARK(BM_QuoteEventToScript);

// The raw rate: handle_data called with the context, nothing built.
void BM_PlainPythonCall(benchmark::State& state) {
  Host& h = TheHost();
  PyGILState_STATE g = PyGILState_Ensure();
  PyObject* main = PyImport_ImportModule("empty");
  PyObject* entry = main ? PyObject_GetAttrString(main, "handle_data") : nullptr;
  if (!entry) {
    PyErr_Clear();
    state.SkipWithError("no handle_data");
  } else {
    for (auto _ : state) {
      PyObject* r = PyObject_CallOneArg(entry, Py_None);
      Py_XDECREF(r);
    }
  }
  Py_XDECREF(entry);
  Py_XDECREF(main);
  PyGILState_Release(g);
  (void)h;
}
BENCHMARK(BM_PlainPythonCall);

// The dictionaries' share: the trigger-source and quote dictionaries alone.
void BM_QuoteEventDicts(benchmark::State& state) {
  Host& h = TheHost();
  PyGILState_STATE g = PyGILState_Ensure();
  for (auto _ : state) {
    PyObject* a = BuildTriggerDict(h.trigger);
    PyObject* b = BuildQuoteDict(h.quote);
    Py_XDECREF(a);
    Py_XDECREF(b);
  }
  PyGILState_Release(g);
}
BENCHMARK(BM_QuoteEventDicts);

}  // namespace

BENCHMARK_MAIN();
