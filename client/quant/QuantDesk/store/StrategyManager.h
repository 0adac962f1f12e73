// QuantDesk's one store of strategies: the partitions in their order, each
// partition's strategies with their run configurations, QuantLink ids and
// run states, the default configuration for new strategies, the current
// partition and selected strategy, the selected strategy's two log lists,
// the optimisation results and the weights they are ranked by. It is the
// only part of QuantDesk that starts, stops and rebinds runs in QuantLink.
//
// Threads: everything runs on the client's UI thread except AddLog (the
// panel's QuantLink threads reach it too; the recursive log lock guards the
// two log lists and nothing else) and the two atomics SelectedId() and
// CombinationMode(), which those threads read instead of the store.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "korvane/LangPackApi.h"
#include "korvane/QuantLinkApi.h"
#include "korvane/StrategyPipe.h"

namespace quantdesk {

// State letters of an entry.
enum : char {
  kStateRunning = '0',
  kStateStopped = '2',
  kStateFailed = '3',  // the run's process ended while it was meant to run
};

inline constexpr int kNameChars = 100;         // at most, without the terminator
inline constexpr int kModulePathChars = 1023;  // at most, without the terminator

struct StrategyEntry {
  korvane::StrategyConfig config;
  wchar_t modulePath[kModulePathChars + 1];
  wchar_t name[kNameChars + 1];
  std::uint32_t id;
  char state;
};

// A zero-filled entry.
std::unique_ptr<StrategyEntry> NewEntry();
// Copies the text into the entry's field, cut to the field.
void SetEntryName(StrategyEntry& entry, const std::wstring& name);
void SetEntryModulePath(StrategyEntry& entry, const std::wstring& path);

// The optimisation weights, one scale: 100.0 is a whole weight.
struct ParamWeight {
  double YieldRate = 100.0;
  double AvgProfit = 0;
  double WinRate = 0;
  double TradeTimes = 0;
  double AvgWinLose = 0;
  double AvgWinMaxRetracement = 0;
};

// The six ranked metrics of a result, by the names the optimisation dialog
// shows them under.
struct OptimizeMetrics {
  double YieldRate, AvgProfit, WinRate, TradeTimes, AvgWinLose, AvgWinMaxRetracement;
};
OptimizeMetrics MetricsOf(const korvane::OptimizeResult& r);
// Σ weight × metric in double; a metric under weight 0 adds nothing.
double ScoreOf(const ParamWeight& w, const korvane::OptimizeResult& r);
// True when a ranks before b: the higher score first (±inf by value), a NaN
// score after every number. A strict weak order.
bool RankByWeights(const ParamWeight& w, const korvane::OptimizeResult& a, const korvane::OptimizeResult& b);

class StrategyManager {
 public:
  using Entries = std::vector<std::unique_ptr<StrategyEntry>>;

  // The plug-in's instance (constructed on first use, never destroyed):
  // SetServices first hands it LangPack, QuantLink (null when absent) and
  // the installation folder.
  static StrategyManager* Instance();
  static void SetServices(::ILangPack* lang, korvane::IQuantApi* quant, const std::string& installFolder);

  // Tests make their own.
  StrategyManager(::ILangPack* lang, korvane::IQuantApi* quant, std::string installFolder);
  StrategyManager(const StrategyManager&) = delete;
  StrategyManager& operator=(const StrategyManager&) = delete;

  korvane::IQuantApi* Quant() const { return quant_; }
  void SetQuant(korvane::IQuantApi* quant) { quant_ = quant; }
  const std::string& InstallFolder() const { return installFolder_; }
  // Text `id` of QuantDesk's section in the process's language.
  std::wstring Text(int id) const;

  // ---- Partitions ----
  const std::vector<std::wstring>& Partitions() const { return partitions_; }
  // 1 when appended, 0 when the name is there (or empty).
  int AddPartition(const std::wstring& name);
  // False for the three default partitions; else true (removed when there).
  bool RemovePartition(const std::wstring& name);
  void AddDefaultPartitions();
  bool IsDefaultPartition(const std::wstring& name) const;
  // The partition's list, null when it has none.
  const Entries* List(const std::wstring& partition) const;
  const std::map<std::wstring, Entries>& Lists() const { return lists_; }

  const std::wstring& CurrentPartition() const { return currentPartition_; }
  void SetCurrentPartition(const std::wstring& name);
  const std::wstring& SelectedName() const { return selectedName_; }

  // ---- Strategies ----
  // Takes the entry; with run, starts it in QuantLink.
  void AddStrategy(const std::wstring& partition, std::unique_ptr<StrategyEntry> entry, bool run);
  void StartStrategy(const std::wstring& partition, const std::wstring& name);
  void StartPartition(const std::wstring& partition);
  void RemoveStrategy(const std::wstring& partition, const std::wstring& name);
  void RenameStrategy(const std::wstring& partition, const std::wstring& oldName, const std::wstring& newName);
  // account: user number char[21] then login sign char[21]; null does nothing.
  void SetStrategyAccounts(const std::wstring& partition, const std::wstring& name, const char* account);
  void SetPartitionAccounts(const std::wstring& partition, const char* account);
  void ClearStrategyAccounts(const std::wstring& partition, const std::wstring& name);
  // Every entry of that name moves, in order, to the end of the target;
  // the moved entries (none: nothing moved).
  std::vector<StrategyEntry*> MoveStrategy(const std::wstring& partition, const std::wstring& name,
                                           const std::wstring& target);
  bool MoveStrategyBefore(const std::wstring& partition, const StrategyEntry* entry, const StrategyEntry* before);
  void DeletePartitionStrategies(const std::wstring& partition);
  // The current partition's entries that are not stopped, in order.
  void GetCurrentList(std::vector<StrategyEntry*>& out) const;
  // A new QuantLink id for an entry (the list's rerun of edited settings,
  // the panel's run events): keeps SelectedId() current.
  void SetEntryId(StrategyEntry* entry, std::uint32_t id);
  // The last entry of the partition with exactly that name; null for none.
  StrategyEntry* FindStrategy(const std::wstring& partition, const std::wstring& name) const;

  korvane::StrategyConfig& DefaultConfig() { return defaultConfig_; }
  const korvane::StrategyConfig& DefaultConfig() const { return defaultConfig_; }
  void SetDefaultConfig();
  bool RunOnAdd() const { return runOnAdd_; }

  // ---- Names ----
  // Splits "base(N)" into base and N; -1 without a number.
  static int ParseNameSuffix(std::wstring& name);
  int AllocNameSuffix(std::wstring name);
  void ReleaseNameSuffix(std::wstring name);
  // The name a new strategy of that name gets: the name, or "name(N)".
  std::wstring NumberedName(const std::wstring& name);

  // ---- Selection ----
  bool SelectStrategy(const std::wstring& name, bool orFirst);
  int IndexOfSelected() const;
  void GetListItem(int index, StrategyEntry** out) const;
  int RunningCount() const;
  // The selected entry's id, 0 without one: for the panel's QuantLink
  // threads, set on the UI thread whenever the selection or its id changes.
  std::uint32_t SelectedId() const { return selectedId_.load(std::memory_order_acquire); }
  bool CombinationMode() const { return combination_.load(std::memory_order_acquire); }
  void SetCombinationMode(bool on) { combination_.store(on, std::memory_order_release); }

  // ---- Logs (any thread for AddLog) ----
  static constexpr std::size_t kUserLogLimit = 1000;
  void AddLog(const korvane::QuantLogRecord* record);
  bool GetLogItem(int index, korvane::QuantLogRecord* out) const;   // the user list
  bool GetLogItem1(int index, korvane::QuantLogRecord* out) const;  // the system list
  std::size_t UserLogCount() const;
  std::size_t SystemLogCount() const;
  void ReloadLogs();
  // Empties the system ('S') list or the user list.
  void ClearLogList(bool systemList);

  // ---- QuantLink requests ----
  void RequestReport(char letter);
  void RequestReportAll(char letter);
  void CollectStrategyPositions(std::vector<korvane::PositionSummary>& out);
  void FetchStrategyParams(const std::wstring& path, korvane::StrategyConfig* out);
  void FetchOptimizeResults();
  std::vector<korvane::OptimizeResult>& OptimizeResults() { return results_; }
  // Sorts the results by the weights; equal scores keep QuantLink's order.
  void SortOptimizeResults();
  ParamWeight& Weights() { return weights_; }

  // ---- The configuration file's strategy keys ----
  void WriteStrategies(nlohmann::json& doc) const;
  void ReadStrategies(const nlohmann::json& doc);
  // After the file was read: its keys, or without a readable file the
  // default configuration and the three default partitions.
  void ApplyLoadedConfig(const nlohmann::json* doc);

 private:
  void Launch(StrategyEntry& entry);
  void RefreshSelectedId();
  void ReadStrategiesUnchecked(const nlohmann::json& doc);

  ::ILangPack* lang_;
  korvane::IQuantApi* quant_;
  std::string installFolder_;

  std::vector<std::wstring> partitions_;
  std::map<std::wstring, Entries> lists_;
  korvane::StrategyConfig defaultConfig_;
  std::map<std::wstring, std::vector<bool>> nameNumbers_;
  std::wstring currentPartition_;
  std::wstring selectedName_;
  ParamWeight weights_;
  bool runOnAdd_ = true;
  std::atomic<bool> combination_{false};
  std::atomic<std::uint32_t> selectedId_{0};

  mutable std::recursive_mutex logLock_;  // guards userLogs_, systemLogs_, logBuffer_
  std::deque<korvane::QuantLogRecord> userLogs_;
  std::deque<korvane::QuantLogRecord> systemLogs_;
  std::vector<korvane::QuantLogRecord> logBuffer_;

  std::vector<korvane::OptimizeResult> results_;
  std::vector<korvane::OptimizeResult> resultBuffer_;
};

// QuantDesk's log file (log/QuantDesk.log of the installation; without
// that folder the lines go to stderr). Any thread.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The installation whose log folder LogLine writes to (the running
// program's unless set; SetServices sets it).
void SetLogFolder(const std::string& installFolder);

}  // namespace quantdesk
