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

// The opening limits of the configuration and the state they are checked
// against: openings in a row in one direction, openings per bar and
// direction, a close on a bar of an opening, an opening on a bar of a close.
struct OpeningLimits {
  std::int32_t MaxConsecutive = 0;  // 0: no limit
  std::int32_t MaxPerBar = 0;       // 0: no limit
  std::uint8_t ForbidReverse = 0;
  std::uint8_t ForbidOpenAfterClose = 0;
  std::int32_t Consecutive = 0;
  std::int32_t Bar = 0;
  std::int32_t BuysOnBar = 0;
  std::int32_t SellsOnBar = 0;
  std::uint8_t ClosedOnBar = 0;
  std::uint8_t OpenedOnBar = 0;
  char LastDirection = 0;
  char LastOffset = 0;

  // Copies the four settings; the state stays.
  void Load(std::int32_t openCounts, std::int32_t singleCounts, char forbidBack, char forbidOpen);
  // Every counter, flag and letter of the state cleared (the settings too).
  void Clear() { *this = OpeningLimits{}; }
  // 0 accepted (the state updated); 1 too many openings in a row, 2 too
  // many on the bar in the direction, 3 a close on the bar of an opening,
  // 4 an opening on the bar of a close (the state unchanged).
  std::int32_t Check(const SignalOrder& order);
  // The state started from the first order of a run, which is not checked.
  void StartFrom(const SignalOrder& order);
};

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
  // The closed records' sums of each period list (every record but the
  // last, added oldest first), so a period update need not walk the list.
  struct PeriodSums {
    std::uint32_t Trips = 0, WinTrips = 0, LossTrips = 0, EvenTrips = 0;
    double GrossProfit = 0, GrossLoss = 0;
  };
  PeriodSums ClosedPeriods[5];
  std::vector<double> TripResults;
  struct DayEquity {
    std::int32_t Sign;  // 1 above the initial funds, -1 below, 0 equal
    double Equity;
  };
  std::map<std::uint32_t, DayEquity> DailyEquity;
  std::uint64_t FlatBarTime = 0;
  std::int32_t FlatBars = 0;
  std::uint32_t FlatRun = 0;
  std::uint32_t LongestFlatRun = 0;
  std::uint32_t FlatRunRaised = 0;
  OpeningLimits Limits;
  // The floating stop is watched once the position has moved far enough
  // in its favour; cleared by every booking and every new setting.
  std::atomic<bool> FloatStopActive{false};
  std::atomic<bool> StopsOff[3] = {};  // day, minute and tick series without stop checks
  std::recursive_mutex TradeLock;
  std::atomic<bool> Changed{false};  // a trade position changed since the last publication
};

}  // namespace korvane::strategyhost
