// A QuantLink for client plug-ins' tests: strategies are scripted (status,
// bars newest first, plot and signal definitions, trade marks), the
// callbacks registered through AddSpi are kept, and events reach them as
// QuantLink delivers them: under the fake's callback lock, either on the
// calling thread (Raise) or streamed from a thread of the fake's own
// (StartStream). Every call is counted by slot name; the operations no test
// scripts answer 0. For QuantDesk's tests the strategy operations are
// scripted too: CreateStrategy and ReloadStrategy hand out ids from one
// counter and keep the configurations they are given, the log lists,
// optimisation results, position summaries and a strategy file's
// parameters answer as set, and the calls of QuantDesk's operations are
// journalled in order with their ids and letters.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "korvane/QuantLinkApi.h"

namespace fakes {

class FakeQuantLink {
 public:
  struct Strategy {
    korvane::StrategyStatus status{};
    std::vector<korvane::CltHisQuoteData> bars;      // oldest first
    std::vector<korvane::QuaSignalItem> signals;     // oldest first
    std::vector<korvane::QuantPlotRecord> plots;
    std::vector<korvane::QuantPlotRecord> signalDefs;
    std::map<std::string, std::vector<korvane::SeriesItem>> plotPoints;  // by line name, oldest first
  };

  FakeQuantLink();
  ~FakeQuantLink();
  FakeQuantLink(const FakeQuantLink&) = delete;
  FakeQuantLink& operator=(const FakeQuantLink&) = delete;

  korvane::IQuantApi* Api();

  // Adds or replaces a strategy (its id is status.StrategyId).
  void SetStrategy(const Strategy& strategy);
  static korvane::StrategyStatus Status(std::uint32_t id, const std::string& name, const std::string& contract,
                                        char periodKind, std::uint32_t period);
  // `count` one-minute bars, 300 a day from 2023-09-01 09:00, closing at
  // base + i, indexes 0..count-1.
  static std::vector<korvane::CltHisQuoteData> Bars(int count, double base);
  static korvane::QuaSignalItem Signal(int bar, char direction, char offset, double price, std::uint64_t qty);
  static korvane::QuantPlotRecord Plot(const std::string& name, char paneKey, char mainPane);
  // Replaces a strategy's bars or appends one (newest).
  void SetBars(std::uint32_t id, const std::vector<korvane::CltHisQuoteData>& bars);
  void AppendBar(std::uint32_t id, const korvane::CltHisQuoteData& bar);

  // An event head for a strategy as QuantLink fills it (zero head for id 0
  // or an unknown id, with the type and id only).
  korvane::QuantEventHead Head(std::int32_t type, std::uint32_t id) const;
  // Delivers an event to every receiver on the calling thread.
  void Raise(const korvane::QuantEventHead& head, const void* data);
  // Streams events from the fake's own thread until StopStream: each round
  // raises the given heads in turn (data: `data` when set, else none), then
  // pauses (as a strategy produces bars, not as fast as a loop can).
  void StartStream(const std::vector<korvane::QuantEventHead>& heads, const korvane::QuantPlotRecord* data,
                   std::chrono::microseconds pause);
  void StopStream();
  std::uint64_t Streamed() const { return streamed_.load(); }

  // ---- QuantDesk's operations ----
  struct Call {
    std::string operation;  // "CreateStrategy", "OperateStrategy", "ReloadStrategy", "SwitchAccount",
                            // "QueryReport", "GetLogs", "GetOptimizationResults", "GetPositionSummaries",
                            // "LoadStrategyFile", "ClearLogs", "SyncPositions", "CountCombinations",
                            // "StartWorker", "ControlOptimization"
    std::uint32_t id = 0;   // the id given (CreateStrategy: the id handed out)
    char letter = 0;        // the control, report or log-list letter
    std::int32_t skip = 0;  // GetLogs, GetOptimizationResults, GetPositionSummaries
    std::int32_t max = 0;
    std::string userNo, sign;  // SwitchAccount
    std::string bytes;         // SyncPositions, CountCombinations, StartWorker: the request as passed
    bool enabled = false;      // SyncPositions
  };
  struct Created {
    std::uint32_t id;
    std::wstring modulePath;
    korvane::StrategyConfig config;
  };
  // The next id CreateStrategy or ReloadStrategy hands out (1 at first).
  void SetNextId(std::uint32_t id);
  // A strategy's system ('S') or strategy-log (any other letter) list.
  void SetLogs(std::uint32_t id, char list, const std::vector<korvane::QuantLogRecord>& records);
  static korvane::QuantLogRecord Log(char level, const std::string& text);
  void SetOptimizeResults(std::uint32_t id, const std::vector<korvane::OptimizeResult>& results);
  void SetPositionSummaries(const std::vector<korvane::PositionSummary>& summaries);
  // What CountCombinations answers (0 until set).
  void SetCombinationCount(std::uint32_t count);
  // What GetStrategyInfo copies out for the info's id (unknown ids: false).
  void SetInfo(const korvane::StrategyInfo& info);
  void RemoveInfo(std::uint32_t id);
  // What LoadStrategyFile copies out (and answers).
  void SetStrategyFile(const korvane::StrategyConfig& config, std::uint32_t answer);
  std::vector<Call> Journal() const;
  std::vector<Created> CreatedStrategies() const;  // CreateStrategy and ReloadStrategy, in order
  void ClearJournal();

  int Receivers() const;
  int Calls(const std::string& operation) const;
  // The (skip, max) of every GetStrategyBars, and the bar index of every
  // GetTradeMarks, in order.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> BarRequests() const;
  std::vector<std::uint32_t> MarkRequests() const;
  // GetQuantPath's folder list (';' after each folder); empty until set.
  void SetQuantPath(const std::wstring& path) { quantPath_ = path; }

 private:
  class Api_;
  friend class Api_;
  void Count(const char* operation);

  std::unique_ptr<Api_> api_;
  mutable std::mutex dataLock_;  // guards strategies_, calls_, barRequests_, markRequests_ and QuantDesk's scripts and journal
  std::map<std::uint32_t, Strategy> strategies_;
  std::map<std::string, int> calls_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> barRequests_;
  std::vector<std::uint32_t> markRequests_;
  std::uint32_t nextId_ = 1;
  std::wstring quantPath_;
  std::map<std::pair<std::uint32_t, bool>, std::vector<korvane::QuantLogRecord>> logs_;  // (id, system list)
  std::map<std::uint32_t, std::vector<korvane::OptimizeResult>> results_;
  std::vector<korvane::PositionSummary> summaries_;
  std::unique_ptr<korvane::StrategyConfig> strategyFile_;
  std::map<std::uint32_t, korvane::StrategyInfo> infos_;
  std::uint32_t strategyFileAnswer_ = 0;
  std::uint32_t combinations_ = 0;
  std::vector<Call> journal_;
  std::vector<Created> created_;
  mutable std::recursive_mutex callbackLock_;  // guards spis_ and every delivery
  std::vector<korvane::IQuantSpi*> spis_;
  std::thread stream_;
  std::atomic<bool> streaming_{false};
  std::atomic<std::uint64_t> streamed_{0};
};

}  // namespace fakes
