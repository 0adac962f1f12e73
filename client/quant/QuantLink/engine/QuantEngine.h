// QuantLink's one service object: the strategy table and its ids, the
// status table, the kept error logs of ended strategies, the quant-event
// receivers, the subscription tables the strategy units share, the position
// tables (positions/Tables.cpp) and the log pipeline. It is also the
// plug-in's receiver of ClientLink's trade, quote and client events.
//
// Locks, in the order they may be taken: the strategy-table lock before a
// unit's own locks and before the kept-log lock; the status lock before the
// callback lock; the position lock before the subscription lock and before
// the callback lock. The pending-answer lock comes after the strategy-table
// lock and a unit's insert lock, and before a unit's request lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "korvane/ClientLinkApi.h"
#include "korvane/LangPackApi.h"
#include "korvane/PluginApi.h"
#include "korvane/QuantLinkApi.h"

namespace korvane::quantlink {

class CStrategyUnit;
class CManagerBackTrack;
class LogPipeline;

class CQuantEngine final : public IQuantApi,
                           public ISwtTradeSpi,
                           public ISwtQuoteSpi,
                           public IClientEventSpi {
 public:
  CQuantEngine();
  ~CQuantEngine();
  CQuantEngine(const CQuantEngine&) = delete;
  CQuantEngine& operator=(const CQuantEngine&) = delete;

  // ---- Plug-in life ----
  // Fetches LangPack and ClientLink and registers the two callbacks; the
  // second RegisterSpi's result (0 without ClientLink).
  int Init(TModuleLoaderApi* loader);
  // Unregisters the callbacks, ends every unit, joins every process thread,
  // finalises the interpreter when one runs and stops the log (idempotent).
  void Shutdown();

  // Where <folder>/Zudev/StrategyHost and <folder>/log live: the host
  // program's folder unless a test build sets another before Init.
  void SetHostFolder(const std::string& folder);
  const std::string& HostFolder() const { return hostFolder_; }

  // ---- IQuantApi ----
  int AddSpi(IQuantSpi* spi) override;
  int RemoveSpi(IQuantSpi* spi) override;
  std::uint32_t GetStrategyBars(std::uint32_t id, std::uint32_t skip, CltHisQuoteData* out,
                                std::uint32_t max) override;
  std::uint32_t GetPlotPoints(std::uint32_t id, char flag, const char* name, std::uint32_t skip, SeriesItem* out,
                              std::int32_t max) override;
  std::uint32_t GetTradeMarks(std::uint32_t id, char flag, const char* key, std::uint32_t barIndex, QuaSignalItem* out,
                              std::int32_t max) override;
  std::uint32_t GetPlotDefs(std::uint32_t id, std::uint32_t skip, QuantPlotRecord* out, std::uint32_t max) override;
  std::uint32_t GetSignalDefs(std::uint32_t id, std::uint32_t skip, QuantPlotRecord* out, std::uint32_t max) override;
  std::uint32_t GetStrategyStatusCount() override;
  std::int32_t GetStrategyStatuses(std::uint32_t fromId, StrategyStatus* out, std::int32_t max, bool after) override;
  std::uint32_t GetBarCount(std::uint32_t id) override;
  std::uint32_t CreateStrategy(const wchar_t* modulePath, StrategyConfig* config) override;
  int OperateStrategy(std::uint32_t id, char letter) override;
  bool HasStrategy(std::uint32_t id) override;
  bool GetStrategyInfo(std::uint32_t id, StrategyInfo* out) override;
  std::uint32_t GetLogCount(std::uint32_t id, char list) override;
  std::uint32_t GetLogs(std::uint32_t id, std::int32_t skip, QuantLogRecord* out, std::int32_t max,
                        char list) override;
  std::uint32_t GetPositionSummaryCount() override;
  std::uint32_t GetPositionSummaries(std::int32_t skip, PositionSummary* out, std::int32_t max) override;
  std::int32_t QueryReport(std::uint32_t id, char letter) override;
  std::uint32_t ReloadStrategy(std::uint32_t id, StrategyConfig* config) override;
  int SyncPositions(const PositionSyncSettings* settings, bool enabled) override;
  std::int32_t SwitchAccount(std::uint32_t id, const char* userNo, const char* sign) override;
  std::uint32_t LoadStrategyFile(const wchar_t* path, StrategyConfig* config) override;
  int StartWorker(std::uint32_t id, OptimizeRequest* request) override;
  void ControlOptimization(char letter) override;
  std::uint32_t GetOptimizationProgress(std::uint32_t id) override;
  std::uint32_t GetOptimizationResults(std::uint32_t id, std::int32_t skip, OptimizeResult* out,
                                       std::int32_t max) override;
  std::uint32_t CountCombinations(OptimizeRequest* request) override;
  int ClearLogs(std::uint32_t id, char list) override;
  std::int32_t GetQuantPath(wchar_t* out, std::int32_t size) override;
  void NotifyAllSpi(const QuantEventHead* head, const void* data) override;
  void UpdateStrategyStatus(const StrategyInfo* info) override;
  std::int32_t ClientLinkPassThrough(const void* record) override;
  void UpdateStrategyPosition(const StrategyInfo* info, const PositionSummary* summary) override;

  // ---- ClientLink's events (engine/ClientEvents.cpp) ----
  // IClientEventSpi: the quote link's steps 5, 10 and 11 go to every unit.
  void OnStateChange(std::uint8_t step) override;
  // ISwtTradeSpi: answers to the unit that holds their request number,
  // pushes (request number 0) to every unit in ascending id.
  void OnLogin(const TLoginInfo* login) override;
  void OnUserInfo(const char* user, const char* sign) override;
  void OnOrder(const void* records, std::uint16_t count, std::uint32_t request, bool last) override;
  void OnOrderInsert(std::uint32_t orderId, std::uint32_t request, std::uint32_t error) override;
  void OnMatch(const void* records, std::uint16_t count, std::uint32_t request, bool last) override;
  void OnPosition(const void* records, std::uint16_t count, std::uint32_t request, bool last) override;
  void OnExchangeState(const void* records, std::uint16_t count, std::uint32_t request, bool last) override;
  void OnMoney(const void* records, std::uint16_t count, std::uint32_t request, bool last) override;
  void OnCalcParam(const void* record, std::uint16_t count, std::uint32_t request, bool last) override;
  // ISwtQuoteSpi, handed to ClientLink with every subscription.
  void OnQuote(const void* record, std::uint32_t request) override;
  void OnHisQuote(const char* key, const void* bars, std::uint16_t count, std::uint32_t request,
                  bool last) override;

  // ---- Insert answers that beat their unit's request entry ----
  // A unit brackets its IClientLink::InsertOrder call and the entry of the
  // request number it got with BeginInsert and EndInsert(ticket): only an
  // answer arriving inside such a bracket can belong to a strategy.
  std::uint64_t BeginInsert();
  void EndInsert(std::uint64_t ticket);
  // Takes out the kept answer of the order id when `unit` holds its request
  // number, and gives that number (0: no kept answer of the unit's).
  std::uint32_t TakePendingAnswer(std::uint32_t orderId, CStrategyUnit& unit);

  // ---- What the units use ----
  IClientLink* Link() const { return link_; }
  ILangPack* Lang() const { return lang_; }
  // A text of QuantLink's section in the process's language ("" without LangPack).
  std::wstring Text(int id) const;
  int LanguageIndex() const;
  // One line of QuantLink's log file.
  void Log(const std::wstring& text);
  // Raises a quant event of the given type with a status (null: zero head).
  void Raise(std::int32_t type, const StrategyStatus* status, const void* data);
  // The strategy-table lock (recursive: a reload creates a unit inside it).
  std::recursive_mutex& TableLock() { return tableLock_; }
  void InsertUnit(std::uint32_t id, CStrategyUnit* unit);
  void RemoveUnit(std::uint32_t id, CStrategyUnit* unit);
  // Keeps a unit's 'E' record after the unit has gone.
  void KeepLog(std::uint32_t id, const QuantLogRecord& record);
  // A unit's process thread, joined at Shutdown (or once it has ended).
  void AdoptThread(std::uint32_t id, std::thread thread);
  void ThreadEnded(std::uint32_t id);
  std::uint8_t LastQuoteStep() const { return lastQuoteStep_.load(); }

  // ---- Subscription tables ----
  // The strategy's interest in a contract's quotes (with the contracts it
  // depends on); ClientLink's request number of the subscription.
  std::uint32_t AddQuoteInterest(const std::string& contract, std::uint32_t id);
  // Ends every quote interest of the strategy; a contract nobody wants any
  // more is unsubscribed.
  void RemoveQuoteInterests(std::uint32_t id);
  // A bar series (ClientLink's 119-byte history request); its request number.
  std::uint32_t AddBarInterest(const std::uint8_t* request119, std::uint32_t id);
  void RemoveBarInterest(const std::uint8_t* request119, std::uint32_t id);
  // The period kind and length that the bar request `request` asked for:
  // ClientLink's history callbacks name the contract only.
  bool BarRequestSeries(std::uint32_t request, char* kind, std::int32_t* period);
  // The tables alone, without ClientLink (the position tables' cases).
  void AddQuoteSubscription(const std::string& contract, std::uint32_t id);
  void AddBarSubscription(const std::string& contract, char kind, std::uint32_t period, std::uint32_t id);
  // Removes the strategy from every subscription table, unsubscribing what
  // nobody else wants.
  void RemoveStrategySubscriptions(std::uint32_t id);
  // True while some strategy subscribes the contract's quotes or bars, or
  // one of its subscriptions depends on it. Takes the subscription lock.
  bool IsContractSubscribed(const std::string& contract);

  // ---- Position tables (positions/Tables.cpp) ----
  // A ClientLink account position record (457 bytes).
  void MergeAccountPosition(const void* record457);
  void DropStrategyPositions(std::uint32_t id);
  int AddStrategyAccount(const std::string& user, const std::string& sign, std::uint32_t id);
  void RemoveStrategyAccounts(std::uint32_t id);
  bool HasStrategyAccount(const std::string& user, const std::string& sign);

  // ---- Test build only: the unit's queue filled (true when it was) ----
  bool FillUnitQueue(std::uint32_t id);
  // The same for a back-test worker; the hardware threads an optimisation
  // is split for (0: the machine's).
  bool FillWorkerQueue(std::uint32_t id);
  void SetWorkerThreads(std::uint32_t n);
  // How many insert answers are kept for a unit to claim.
  std::size_t PendingAnswerCount();

 private:
  CStrategyUnit* FindUnit(std::uint32_t id);  // with the table lock held
  // With the table lock held: the unit whose request table holds the number.
  CStrategyUnit* FindUnitByRequest(std::uint32_t request);
  std::vector<CStrategyUnit*> UnitsLocked();
  // With the table and pending locks held: drops the kept answers no unit
  // can claim any more.
  void PrunePendingLocked();
  std::uint32_t NextId();                     // with the table lock held
  void NotYetBuilt(int slot, const char* name);
  void ReapThreads();

  std::recursive_mutex tableLock_;
  std::map<std::uint32_t, CStrategyUnit*> units_;
  std::uint32_t lastId_ = 0;

  std::mutex subLock_;
  std::map<std::string, std::set<std::uint32_t>> quoteSubs_;
  std::map<std::string, std::set<std::uint32_t>> relatedSubs_;
  std::map<std::string, std::map<char, std::map<std::uint32_t, std::set<std::uint32_t>>>> barSubs_;
  std::map<std::uint32_t, std::pair<char, std::int32_t>> barRequests_;  // request -> kind, period

  std::recursive_mutex callbackLock_;
  std::set<IQuantSpi*> callbacks_;

  std::mutex statusLock_;
  std::map<std::uint32_t, StrategyStatus> statuses_;

  std::mutex positionLock_;
  std::map<std::uint32_t, std::map<std::string, PositionSummary>> strategyPositions_;
  std::map<std::string, PositionSummary> summaries_;
  std::map<std::string, std::set<std::uint32_t>> strategyAccounts_;

  std::atomic<std::uint8_t> lastQuoteStep_{0};

  // Insert answers whose request number no unit held when they arrived,
  // while some unit's insert was under way: order id -> the request number
  // and the last insert ticket given out then. The inserts under way are
  // their tickets; a ticket ends once its request number is entered.
  struct PendingAnswer {
    std::uint32_t request = 0;
    std::uint64_t lastTicket = 0;
  };
  std::mutex pendingLock_;
  std::uint64_t lastInsertTicket_ = 0;
  std::set<std::uint64_t> insertsUnderWay_;
  std::map<std::uint32_t, PendingAnswer> pendingAnswers_;

  std::mutex keptLock_;
  std::map<std::uint32_t, std::deque<QuantLogRecord>> keptLogs_;

  std::mutex threadLock_;
  std::map<std::uint32_t, std::thread> threads_;
  std::set<std::uint32_t> endedThreads_;

  std::mutex notYetLock_;
  std::set<int> notYetLogged_;

  std::string hostFolder_;
  std::unique_ptr<LogPipeline> log_;
  std::unique_ptr<CManagerBackTrack> optimizer_;  // optimize/BackTrack.cpp
  IClientLink* link_ = nullptr;
  ILangPack* lang_ = nullptr;
  bool registered_ = false;
  std::atomic<bool> shutDown_{false};
};

// The plug-in's engine, built when the library is loaded.
CQuantEngine& Engine();

}  // namespace korvane::quantlink
