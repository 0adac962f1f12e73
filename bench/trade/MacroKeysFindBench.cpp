// One keystroke's search of the quick-macro box over a 50,000-record
// catalogue beside a plain prefix compare of the same keys, in the same run.
//
// BM_FindMacros: FindMacros of a three-character text over the whole
// catalogue (key hits, initials hits and demoted hits, the hits copied), as
// the box runs it after an add or on a text that does not extend the
// previous one. BM_PlainPrefixCompare: the same keys tested with strncmp
// alone, nothing copied. When FindMacros runs beyond 5x the plain compare,
// profile it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Search.h"

namespace {

const std::vector<korvane::TMacroRecord>& Catalogue() {
  static const std::vector<korvane::TMacroRecord> records = [] {
    std::vector<korvane::TMacroRecord> all;
    for (int i = 0; i < 50000; ++i) {
      korvane::TMacroRecord r{};
      std::snprintf(r.Key, sizeof r.Key, "%c%c%04d", 'A' + i % 26, 'A' + (i / 26) % 26, i % 10000);
      std::snprintf(r.Initials, sizeof r.Initials, "%c%c", 'A' + (i / 7) % 26, 'A' + (i / 11) % 26);
      std::snprintf(r.Tag, sizeof r.Tag, "%s", i % 50 == 0 ? "*" : "SHFE");
      r.Kind = 5;
      all.push_back(r);
    }
    return all;
  }();
  return records;
}

void BM_FindMacros(benchmark::State& state) {
  const auto& catalogue = Catalogue();
  std::vector<korvane::TMacroRecord> results;
  for (auto _ : state) {
    benchmark::DoNotOptimize(macrokeys::FindMacros("CU1", catalogue, results));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(catalogue.size()));
}
BENCHMARK(BM_FindMacros);

void BM_PlainPrefixCompare(benchmark::State& state) {
  const auto& catalogue = Catalogue();
  for (auto _ : state) {
    int hits = 0;
    for (const korvane::TMacroRecord& r : catalogue) hits += std::strncmp(r.Key, "CU1", 3) == 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(catalogue.size()));
}
BENCHMARK(BM_PlainPrefixCompare);

}  // namespace

BENCHMARK_MAIN();
