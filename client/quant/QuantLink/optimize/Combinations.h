// The parameter combinations of an optimisation, counted and split as
// StrategyHost enumerates them for its slice (parameter 0 outermost, each
// value from the start while it is at most the end, the step added after
// each pass), and the key a combination's result is stored under.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "korvane/StrategyPipe.h"

namespace korvane::quantlink {

inline constexpr std::uint32_t kMaxCombinations = 10000000;
inline constexpr std::uint32_t kMaxRejected = 20000000;

// Valid combinations of the task, at most 10,000,000 (20,000,000 rejected
// ones also give 10,000,000). A negative or NaN step is read as 0 (the start
// value alone), NaN bounds give no value. Constraints naming a text or truth
// parameter are not checked here: StrategyHost checks them.
std::uint32_t CountValidCombinations(const OptimizeTask& task);

// The combinations StrategyHost runs for a slice, every constraint checked
// (text and truth parameters take the largest double), at most `count`.
std::vector<std::vector<double>> EnumerateCombinations(const OptimizeTask& task, std::uint32_t first,
                                                       std::uint32_t count);

struct WorkerSlice {
  std::uint32_t first;
  std::uint32_t count;
};
// The workers' slices: W = min(maxWorkers, max(16, hardwareThreads)), 1 for
// 0; d = total / W slices of d, the last one taking the rest.
std::vector<WorkerSlice> SliceCombinations(std::uint32_t total, std::uint32_t maxWorkers,
                                           std::uint32_t hardwareThreads);

// "[v0,v1,...]": integers "%d", reals "%.2f", other types nothing; at most
// 1,023 characters.
std::string ResultKey(const OptimizeResult& result);

}  // namespace korvane::quantlink
