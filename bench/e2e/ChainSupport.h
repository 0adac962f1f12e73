// What the files of e2e_chain_bench share: one installation of the whole
// chain for every benchmark of the run, the processes' stage stamps, the
// probe's lines, a figure's median and p99, the medians of the run that the
// ratios use, and simfront's account 10001 logged in.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Installation.h"
#include "StageTable.h"

namespace chainbench {

namespace st = korvane::stamps;

// simfront's load-mode contracts, listed (not moving) from the start.
constexpr int kLoadContracts = 1000;

// The steady clock (CLOCK_MONOTONIC) in ns: one clock for every process.
std::int64_t Now();
double Median(std::vector<double> v);
double P99(std::vector<double> v);
// Median and p99 under `prefix` ("" for the main figure, with the count).
void Report(benchmark::State& state, const std::vector<double>& microseconds, const std::string& prefix = "");

// Medians of this run: the raw round trips (their benchmarks run first)
// and the order path's, for the ratios of later benchmarks.
extern double g_tcpRoundTrip, g_unixRoundTrip, g_orderPathMedian;

// The stage stamps of the chain's processes (none unless the build has
// KORVANE_STAGE_STAMPS).
e2e::StampFolder& Stamps();

// A sample's two ends (CLOCK_MONOTONIC ns).
struct Ends {
  std::int64_t start, end;
};
// Prints the stage table of `samples` (nothing when stamps are not built).
void PrintStages(const std::string& title, std::vector<e2e::StageStep> steps, const std::vector<Ends>& samples);

// The one installation (null, with the benchmark skipped, when it failed).
e2e::Installation* Chain(benchmark::State& state);

// The word after " key " in a probe line; empty without.
std::string Value(const std::string& line, const std::string& key);
// The ns after " t " of a probe line; 0 without.
std::int64_t StampOf(const std::string& line);

// simfront's 10001 logged in through ClientLink once: its sign (hex, as the
// probe writes it), empty when the login did not become ready.
std::string TradeSign(e2e::Installation* inst);
// TradeSign's sign with the probe's stamps switched on ("lk stamp 1"; the
// caller switches them off); empty, with the benchmark skipped, when the
// login did not become ready.
std::string StampedTradeSign(benchmark::State& state, e2e::Installation* inst);
// The sign TradeSign holds (empty: none); forgotten once logged out elsewhere.
std::string HeldTradeSign();
void ForgetTradeSign();

// CPU time (user and system) in microseconds of a /proc stat file, of a
// process and of its main thread (tid == pid); -1 when unknown.
double StatCpuMicroseconds(const std::string& path);
double CpuMicroseconds(int pid);
double MainThreadCpuMicroseconds(int pid);

}  // namespace chainbench
