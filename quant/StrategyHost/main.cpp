// StrategyHost: one process per running or back-testing strategy, started
// by QuantLink; the engine with the Python host.
#include "PyStrategyApi.h"

// The embedded interpreter is never finalised: what it holds at the end of
// the process is not a leak.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libpython3.11.so\n";
}

int main(int argc, char** argv) {
  static korvane::strategyhost::PyStrategyApi api;
  static korvane::strategyhost::PyScriptSupport support(api);
  korvane::strategyhost::StrategyHostMain(argc, argv, api, support);
}
