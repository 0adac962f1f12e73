// TableCenter: TradeLedger's one object. It answers ITradeTab for
// ServiceHost, keeps the registry of open tables with their filters, the
// table states, the shared source lists fed by the trade hub's and
// SharedServices' events (applied one at a time on the update thread), and
// the tick thread that sends the due reset and change notices.
//
// Locks, always taken in this order and never held while waiting for another
// thread: timer lock -> registry lock -> data lock -> a table's own lock. No
// lock of ours is held while the hub or SharedServices may call back into us
// from their own threads (their sinks only post).
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/LangPackApi.h>
#include <korvane/SharedServicesApi.h>
#include <korvane/Thread.h>
#include <korvane/TradeApi.h>
#include <korvane/TradeTabApi.h>
#include <korvane/VornApi.h>

#include "Container.h"
#include "Records.h"

namespace tradeledger {

using namespace korvane;

// The other plug-ins TradeLedger uses; each may be missing.
struct Services {
  ILangPack* lang = nullptr;
  ITradeApi* tradeApi = nullptr;
  ITradeData* tradeData = nullptr;
  ISharedServices* shared = nullptr;
  IVornApi* feed = nullptr;
  int languageId = 2052;
};

struct TTableFilter {
  std::string UserList, ContractFilter, OrderTypeList, OrderWayList, StateList, CommodityTypeList, ExchangeList,
      DirectList, OffsetList, OperatorList, ContractSearch, CurrencyList, UserRange, TextSearch;
  bool HideGatewayRejects = false;
  std::int32_t StrategyStateMode = 0;
  bool ShowCode13 = true, ShowOtherCodes = true, ShowCodes11To14 = true;
  bool HideStatusGH = false, HideStatus9A = false, HideStatusBFI = false;
  std::int32_t ParentId = 0;
};

struct RegistryEntry {
  TTableOpenReq req{};
  TTableFilter filter;
};

// Where an update came from: a full reload that runs at once drops the
// queued hub messages (they could put back records it purged) and keeps the
// SharedServices ones (their lists are not reloaded by it).
enum class Origin : std::uint8_t { kHub, kShared, kSelf };

struct Message {
  std::uint32_t number;
  const void* param;
  Origin origin;
};

// Source lists, named by the lowest kind that draws from them.
inline constexpr int kListCount = 33;
inline constexpr int kNoList = -1;
int SourceListOf(int kind);

struct TableState {
  explicit TableState(int kind) : kind(kind), source(SourceListOf(kind)) {}
  const int kind;
  const int source;
  bool needsRebuild = true;
  std::uint64_t builtGeneration = 0;  // the store's generation at the last rebuild
  bool resetSent = false;
  bool keysSent = false;
  std::mutex lock;  // the row list while it is rebuilt and sorted
  TContainer rows;
  TPosition total{};  // the position total row of kinds 5 and 7
};

// A condition group: TradeLedger's own 669-byte record, shared with the
// client byte for byte.
#pragma pack(push, 1)
struct TConditionGroup {
  std::int32_t GroupId;
  char Name[21];
  std::int32_t TextCount;
  char Texts[5][128];
};
#pragma pack(pop)
static_assert(sizeof(TConditionGroup) == 669);

// The hub's data lock (re-entrant), held while we read fields of its records:
// the gateways write into the hub's own records under it. Taken after our
// data lock and a table's lock, never before them; the hub calls us with it
// released.
class HubLock {
 public:
  explicit HubLock(ITradeData* hub) : hub_(hub) {
    if (hub_ != nullptr) hub_->LockData();
  }
  ~HubLock() {
    if (hub_ != nullptr) hub_->UnlockData();
  }
  HubLock(const HubLock&) = delete;
  HubLock& operator=(const HubLock&) = delete;

 private:
  ITradeData* hub_;
};

class RowBuilder;
class TableCenter;

// The update thread: applies queued messages one at a time.
class UpdateThread final : public TThread {
 public:
  explicit UpdateThread(TableCenter& center) : center_(center) {}
  ~UpdateThread() override {
    RequestStop();
    StopAndWait();
  }
  void Run() override;
  void Post(const Message& message);
  // Sets the stop flag and wakes the thread; does not wait.
  void RequestStop();
  // Drops queued messages of one origin.
  void DropQueued(Origin origin);
  size_t Pending();
  // True once every message posted before the call has been applied.
  bool WaitIdle(int timeoutMs);

 private:
  TableCenter& center_;
  std::mutex mutex_;  // guards queue_ and busy_
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Message> queue_;
  bool busy_ = false;
};

// The tick thread: every 50 ms, the due tables' notices.
class TickThread final : public TThread {
 public:
  explicit TickThread(TableCenter& center) : center_(center) {}
  ~TickThread() override { StopAndWait(); }
  void Run() override;

 private:
  TableCenter& center_;
};

class TableCenter final : public ITradeTab {
 public:
  explicit TableCenter(const Services& services);
  ~TableCenter();
  TableCenter(const TableCenter&) = delete;
  TableCenter& operator=(const TableCenter&) = delete;

  // Starts the tick thread (unless `tick` is false: ticks are then driven
  // by calling Tick), then the update thread.
  void Start(bool tick = true);
  // Stops the update thread, then the tick thread (at most 5 s each).
  void Stop();

  // ITradeTab
  void SetResetCallback(TableResetCallback callback) override;
  void ClearResetCallback() override;
  void SetRowsCallback(TableRowsCallback callback) override;
  void ClearRowsCallback() override;
  bool OpenTable(TTableOpenReq req) override;
  bool CloseTable(const char* name) override;
  bool ModifyTable(TTableOpenReq req) override;
  bool SetTableConfig(const char* name, const TTableConfigItem* const* items, std::int32_t count) override;
  std::int32_t QueryTable(const char* name, std::int32_t first, std::int32_t maxRows, IDataContainer* out,
                          std::int32_t* total) override;
  bool GetPositionSummary(const char* name, void* out52) override;
  bool GetSelfMatchSummary(const char* name, void* out16) override;
  bool TableAction(const char* name, std::uint8_t action, void* out) override;
  void ExportTable(const char* name, const char* path, std::uint8_t mode) override;
  std::int32_t GetTableKeys(const char* name, std::int32_t ignored, IDataContainer* out) override;

  // Event intake (the sinks call these from the hub's and SharedServices'
  // threads).
  void Post(std::uint32_t number, const void* param, Origin origin);
  // Initialisation step 26 of a login: the full reload at once.
  void ReloadNow();
  // One message, under the data lock (the update thread).
  void Handle(const Message& message);
  // One tick (the tick thread).
  void Tick();
  // Waits until the queued messages have been applied (tests, benchmarks).
  bool WaitIdle(int timeoutMs) { return update_->WaitIdle(timeoutMs); }

  const Services& services() const { return services_; }
  // Texts of ServerLangPack's section "TradeLedger" (empty without it).
  std::wstring Text(int id) const;
  std::wstring SectionText(const char* section, int index) const;

 private:
  friend class RowBuilder;
  friend class Exporter;

  struct Timer {
    std::int32_t intervalMs;
    std::int32_t elapsedMs;
  };
  struct KeyList {
    std::vector<std::string> keys;
    std::map<std::string, std::string> prefixes;  // K26: prefix -> full key
  };

  bool Lookup(const std::string& name, RegistryEntry* out);
  void RegisterLocked(const TTableOpenReq& req);
  void SetTimer(const std::string& name, std::int32_t intervalMs);
  TableState* StateLocked(const std::string& name);
  void RemoveStateLocked(const std::string& name);
  void CreateStateLocked(const std::string& name, int kind);

  // Under the data lock.
  void Mark(int list);
  void Rearm(int list);
  bool AddKey(KeyList& list, const std::string& key);
  void AddSpreadKey(const TPositionSummary& record);
  void FullReload();
  void ReloadOrders();
  void ReloadSharedList(int list, int which);
  void ReloadStopLoss();
  void ReloadGroups();
  void FileGroup(const void* record);
  void PruneRetired(int list);
  void ApplyOrder(const TOrder* order);
  void EnsureRebuilt(TableState& state, const RegistryEntry& entry);
  // Rebuilds and sorts the rows of a table whose sources changed since.
  void RefreshLocked(TableState& state, const RegistryEntry& entry);
  // A summary record of a table of `kind`, filled from its fresh rows.
  template <class Summary>
  bool CopySummary(const char* name, int kind, void* out, void (RowBuilder::*fill)(Summary&));

  Services services_;
  std::unique_ptr<TickThread> tick_;
  std::unique_ptr<UpdateThread> update_;

  std::mutex timerMutex_;  // callbacks and timers
  TableResetCallback resetCallback_ = nullptr;
  TableRowsCallback rowsCallback_ = nullptr;
  std::map<std::string, Timer> timers_;

  std::mutex registryMutex_;
  std::map<std::string, RegistryEntry> registry_;

  std::mutex dataMutex_;  // table states, source lists, key lists, totals
  std::map<std::string, std::unique_ptr<TableState>> states_;
  TContainer lists_[kListCount];
  KeyList k3_, k4_, k8_, k9_, k26_;
  // Stop-loss copies and condition groups are replaced, never rewritten or
  // freed, while a row list may point at them: retired ones wait here until
  // no table can hold them any more (every table rebuilt since).
  struct Retired {
    std::uint64_t generation;
    std::unique_ptr<TStopLossRecord[]> stopLoss;
    std::unique_ptr<TConditionGroup> group;
  };
  std::uint64_t generation_ = 0;
  std::unique_ptr<TStopLossRecord[]> stopLoss_;
  std::vector<std::unique_ptr<TConditionGroup>> groups_;
  std::map<std::int32_t, TConditionGroup*> groupMap_;
  std::vector<Retired> retiredGroups_;
  std::vector<Retired> retiredStopLoss_;
  TMatch fillTotal2_{};
  TMatch fillTotal4_{};
  TMoney fundTotal_{};
};

}  // namespace tradeledger
