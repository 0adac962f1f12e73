// The simulated account: the strategy's own book of its signals, the same in
// history, back-test and live runs. One per engine. The trade lock
// (recursive) guards all of it: the strategy thread holds it around each
// booking and per-bar update, the reader thread while it copies a report's
// records or renames the account, the main loop while it copies the trade
// positions. The lock is always taken before the engine's data lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "SimRecords.h"

namespace korvane::strategyhost {

#pragma pack(push, 1)
// One point of the equity curve (one per bar time that saw a bar or a
// booking); the equity answer carries its first 68 bytes.
struct EquityPoint {
  EquityRecord Head;
  double EquityAgain;
};
static_assert(sizeof(EquityPoint) == 76);
#pragma pack(pop)

struct SimAccount {
  SimAccount() = default;
  SimAccount(const SimAccount&) = delete;
  SimAccount& operator=(const SimAccount&) = delete;
  ~SimAccount() { ClearJournal(); }

  // Empties the fill journal and frees its closings' match arrays.
  void ClearJournal() {
    for (SignalFill& f : Journal) delete[] f.Matches;
    Journal.clear();
  }

  TradeStatistics Stats{};
  std::map<std::string, ContractCost> Costs;
  std::map<std::string, TradePosition> Positions;  // "%s^%s^%c": account, contract, hedge
  std::vector<SignalFill> Journal;                 // in booking order; owns the match arrays
  std::uint32_t FirstBarDate = 0;
  std::uint32_t LastBarDate = 0;
  std::uint32_t RunOrderCounter = 0;
  std::vector<EquityPoint> EquityPoints;
  std::uint32_t WinStreak = 0;
  std::uint32_t LossStreak = 0;
  std::vector<StrategyPosition> StrategyPositions;  // in creation order
  BacktestReport Report{};
  std::vector<PeriodRecord> Periods[5];  // years, quarters, months, weeks, days
  std::vector<double> TripResults;
  std::map<std::uint32_t, double> DailyEquity;
  std::uint64_t FlatBarTime = 0;
  std::int32_t FlatBars = 0;
  std::uint32_t FlatRun = 0;
  std::uint32_t LongestFlatRun = 0;
  std::uint32_t FlatRunRaised = 0;
  std::recursive_mutex TradeLock;
  std::atomic<bool> Changed{false};  // a trade position changed since the last publication
};

}  // namespace korvane::strategyhost
