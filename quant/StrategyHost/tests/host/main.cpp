// The test script host: StrategyHost's core with a scripted strategy in
// place of the Python host (tests and benchmarks only).
#include "ScriptedStrategyApi.h"

int main(int argc, char** argv) {
  static korvane::strategyhost::ScriptedStrategyApi api;
  static korvane::strategyhost::TestScriptSupport support;
  korvane::strategyhost::StrategyHostMain(argc, argv, api, support);
}
