// TableCenter: the table interface, the registry, the table states, the tick
// and the update queue.
#include "TableCenter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include <platform/Codepage.h>

#include "Exporter.h"
#include "LedgerLog.h"
#include "RowBuilder.h"

namespace tradeledger {

namespace {

// Also the shortest interval a timer can have: SetTimer raises smaller values to it, since Tick
// cannot serve a table more often.
constexpr std::int32_t kTickMs = 50;
constexpr std::uint32_t kStopWaitMs = 5000;

// Keeps at most 20 bytes, like the overload for open requests, so a longer name passed to a query
// or close still finds its entry. Null gives the empty name.
std::string NameOf(const char* name) {
  if (name == nullptr) return {};
  return std::string(name, strnlen(name, 20));
}

std::string NameOf(const TTableOpenReq& req) { return std::string(req.TableName, strnlen(req.TableName, 20)); }

// The table kinds' source lists.
constexpr int kSources[] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, kNoList, 12, 13, 14, 15, 16, 17, 18, 19, 20, 13, 22, 23, 24, 25, 26, 24, 28, 28,
    kNoList, 31, 32,
};

}  // namespace

// The bounds check comes before the array read; a kind outside 0 to 32 gets kNoList. Kinds may
// share a list: 21 draws from list 13, 27 from 24, and 28 and 29 both from 28, while 11 and 30
// have none.
int SourceListOf(int kind) { return kind >= 0 && kind < kListCount ? kSources[kind] : kNoList; }

// ---- Threads -----------------------------------------------------------------

void UpdateThread::Run() {
  // The stop flag is tested before each message, so messages still queued when a stop is requested
  // stay unapplied.
  while (!IsStopped()) {
    Message message{};
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (queue_.empty()) {
        idle_.notify_all();
        // Post and RequestStop wake the wait: an idle ledger does not wake
        // a thousand times a second, and a message is taken the moment it
        // is posted.
        wake_.wait(lock, [&] { return !queue_.empty() || IsStopped(); });
        continue;
      }
      message = queue_.front();
      queue_.pop_front();
      // Set under the same lock as the pop; otherwise WaitIdle could see an empty queue while this
      // message is still waiting to be applied.
      busy_ = true;
    }
    try {
      // Runs without the queue lock, so the sinks can go on posting meanwhile. An exception ends
      // this one message, not the thread.
      center_.Handle(message);
    } catch (const std::exception& e) {
      LedgerLog("message %u: %s", message.number, e.what());
    } catch (...) {
      LedgerLog("message %u: unknown failure", message.number);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

void UpdateThread::Post(const Message& message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(message);
  }
  wake_.notify_one();
}

void UpdateThread::RequestStop() {
  {
    // Under the queue's lock, so the thread cannot miss the stop between
    // its check and its wait.
    std::lock_guard<std::mutex> lock(mutex_);
    Stop();
  }
  wake_.notify_all();
}

// The message being applied has already left the queue, so it still runs to its end. The messages
// that stay keep their order.
void UpdateThread::DropQueued(Origin origin) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const Message& m) { return m.origin == origin; }),
               queue_.end());
}

bool UpdateThread::WaitIdle(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return queue_.empty() && !busy_; });
}

size_t UpdateThread::Pending() {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void TickThread::Run() {
  while (!IsStopped()) {
    // Sleeping comes first, so the first tick falls about 50 ms after the start. A tick's own run
    // time adds to the period, so timers count ticks rather than clock time.
    std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
    if (IsStopped()) break;
    try {
      center_.Tick();
    } catch (const std::exception& e) {
      LedgerLog("tick: %s", e.what());
    } catch (...) {
      LedgerLog("tick: unknown failure");
    }
  }
}

// ---- Construction --------------------------------------------------------------

TableCenter::TableCenter(const Services& services)
    : services_(services),
      tick_(std::make_unique<TickThread>(*this)),
      update_(std::make_unique<UpdateThread>(*this)) {}

// The threads must end before the members go: the maps, lists and mutexes they use are declared
// after tick_ and update_ and so are destroyed first.
TableCenter::~TableCenter() { Stop(); }

void TableCenter::Start(bool tick) {
  try {
    if (tick) tick_->Start();
    update_->Start();
  } catch (...) {
    LedgerLog("a worker thread could not be started");
  }
}

void TableCenter::Stop() {
  // UpdateThread::Run sleeps on wake_ with no timeout, so the stop has to be signalled through
  // RequestStop before the join; a flag alone would not wake it.
  update_->RequestStop();
  update_->StopAndJoin(kStopWaitMs);
  tick_->StopAndJoin(kStopWaitMs);
}

std::wstring TableCenter::Text(int id) const {
  if (services_.lang == nullptr) return {};
  const wchar_t* text = services_.lang->GetString(id, -1);
  return text != nullptr ? std::wstring(text) : std::wstring();
}

std::wstring TableCenter::SectionText(const char* section, int index) const {
  static const std::map<std::string, int> kBases = {
      {"TotalInfo", 21}, {"HoldInfo", 46},       {"OrderInfo", 90},      {"StoplossInfo", 125},
      {"SelfMatch", 261}, {"LocalSpd", 281},     {"HoldInfoEx", 301},    {"LiquiInfo", 320},
      {"FundInfo", 341},  {"MsgInfo", 371},      {"SysEvent", 381},      {"Transfer", 391},
      {"SpdOrderInfo", 411}, {"CloudAlgorithm", 440}, {"SpreadPos", 460}, {"SelfDefine", 501},
  };
  auto it = kBases.find(section);
  // The text id is the section's base plus the index: HoldInfo with index 3 gives 46 + 3 = 49. The
  // index is not checked, so callers must keep it inside the section: TotalInfo with 25 is already
  // 46, HoldInfo's first text.
  return it == kBases.end() ? std::wstring() : Text(it->second + index);
}

// ---- Callbacks and timers --------------------------------------------------------

void TableCenter::SetResetCallback(TableResetCallback callback) {
  std::lock_guard<std::mutex> lock(timerMutex_);
  resetCallback_ = callback;
}
// Tick holds this lock while it calls out, so once this returns no tick is still inside the old
// callback.
void TableCenter::ClearResetCallback() {
  std::lock_guard<std::mutex> lock(timerMutex_);
  resetCallback_ = nullptr;
}
void TableCenter::SetRowsCallback(TableRowsCallback callback) {
  std::lock_guard<std::mutex> lock(timerMutex_);
  rowsCallback_ = callback;
}
void TableCenter::ClearRowsCallback() {
  std::lock_guard<std::mutex> lock(timerMutex_);
  rowsCallback_ = nullptr;
}

void TableCenter::SetTimer(const std::string& name, std::int32_t intervalMs) {
  std::lock_guard<std::mutex> lock(timerMutex_);
  // Example: 10 is raised to 50, while 120 stays and comes due on the third tick, at 150, because
  // 50 and 100 are still short of it.
  const std::int32_t interval = std::max(intervalMs, kTickMs);
  auto it = timers_.find(name);
  if (it == timers_.end()) {
    timers_.emplace(name, Timer{interval, 0});
  } else {
    // The elapsed time is kept, so reopening or modifying a table does not restart its wait.
    it->second.intervalMs = interval;
  }
}

// ---- Registry and states ---------------------------------------------------------

bool TableCenter::Lookup(const std::string& name, RegistryEntry* out) {
  std::lock_guard<std::mutex> lock(registryMutex_);
  auto it = registry_.find(name);
  if (it == registry_.end()) return false;
  if (out != nullptr) *out = it->second;
  return true;
}

// The caller holds the registry lock. A change of kind takes the data lock in here, so the caller
// must not hold it yet. For a known name just the request is replaced; the filter set by
// SetTableConfig stays.
void TableCenter::RegisterLocked(const TTableOpenReq& req) {
  const std::string name = NameOf(req);
  auto it = registry_.find(name);
  if (it == registry_.end()) {
    RegistryEntry entry;
    entry.req = req;
    registry_.emplace(name, entry);
    return;
  }
  // A state's kind and source are const, so a table that changes kind needs a fresh state, which
  // starts with needsRebuild set and both notices due.
  if (it->second.req.Kind != req.Kind) {
    std::lock_guard<std::mutex> data(dataMutex_);
    if (states_.count(name) != 0) {
      RemoveStateLocked(name);
      CreateStateLocked(name, req.Kind);
    }
  }
  it->second.req = req;
}

TableState* TableCenter::StateLocked(const std::string& name) {
  auto it = states_.find(name);
  return it == states_.end() ? nullptr : it->second.get();
}

void TableCenter::CreateStateLocked(const std::string& name, int kind) {
  states_[name] = std::make_unique<TableState>(kind);
}

void TableCenter::RemoveStateLocked(const std::string& name) { states_.erase(name); }

bool TableCenter::OpenTable(TTableOpenReq req) {
  req.TableName[20] = '\0';
  const std::string name = NameOf(req);
  {
    std::lock_guard<std::mutex> lock(registryMutex_);
    RegisterLocked(req);
    // Taken after RegisterLocked returns, since that call may lock the same non-recursive mutex.
    // An existing state is kept, so reopening a table with the same kind forces no rebuild.
    std::lock_guard<std::mutex> data(dataMutex_);
    if (StateLocked(name) == nullptr) CreateStateLocked(name, req.Kind);
  }
  SetTimer(name, req.IntervalMs);
  return true;
}

// The three locks are taken one after another, not nested. The registry entry goes first, so a
// tick or query that starts in between fails its Lookup and leaves the half-closed table alone. An
// unknown name also returns true.
bool TableCenter::CloseTable(const char* tableName) {
  const std::string name = NameOf(tableName);
  {
    std::lock_guard<std::mutex> lock(registryMutex_);
    registry_.erase(name);
  }
  {
    std::lock_guard<std::mutex> data(dataMutex_);
    RemoveStateLocked(name);
  }
  std::lock_guard<std::mutex> timers(timerMutex_);
  timers_.erase(name);
  return true;
}

bool TableCenter::ModifyTable(TTableOpenReq req) {
  req.TableName[20] = '\0';
  const std::string name = NameOf(req);
  RegistryEntry old;
  const bool known = Lookup(name, &old);
  {
    std::lock_guard<std::mutex> lock(registryMutex_);
    RegisterLocked(req);
  }
  SetTimer(name, req.IntervalMs);
  if (known && (old.req.SortColumn != req.SortColumn || old.req.SortDescending != req.SortDescending)) {
    std::lock_guard<std::mutex> data(dataMutex_);
    // A new sort order needs just a new reset notice, not a rebuild, because QueryTable sorts on
    // each call.
    if (TableState* state = StateLocked(name)) state->resetSent = false;
  }
  return true;
}

namespace {

// Reads an item's text within its 101 bytes.
std::string ItemText(const TTableConfigItem& item) { return std::string(item.Value, strnlen(item.Value, sizeof(item.Value))); }

}  // namespace

bool TableCenter::SetTableConfig(const char* tableName, const TTableConfigItem* const* items, std::int32_t count) {
  const std::string name = NameOf(tableName);
  // Starts from the defaults, so each call replaces the whole filter: a setting with no item in
  // this call goes back to its default.
  TTableFilter filter;
  std::string rangeText;
  bool hasRange = false;
  for (std::int32_t i = 0; items != nullptr && i < count; ++i) {
    const TTableConfigItem* item = items[i];
    if (item == nullptr) continue;
    const std::string value = ItemText(*item);
    const bool flag = item->Value[0] != 0;
    switch (item->ItemType) {
      // Text items append, so a list longer than one item's 101 bytes can be split over several
      // items of the same type, sent in order.
      case 0: filter.ContractFilter += value; break;
      case 1: filter.CommodityTypeList += value; break;
      case 2: filter.UserList += value; break;
      case 3: filter.OrderTypeList += value; break;
      case 4: filter.OrderWayList += value; break;
      case 5: filter.ExchangeList += value; break;
      case 7: filter.DirectList += value; break;
      case 8: filter.OffsetList += value; break;
      case 9: filter.OperatorList += value; break;
      case 10: filter.HideGatewayRejects = flag; break;
      case 11: filter.ContractSearch += value; break;
      case 12: filter.CurrencyList += value; break;
      case 13: filter.StateList += value; break;
      case 14: {
        // The value arrives as a raw double. Values outside the 32-bit range, and NaN, which fails
        // both comparisons, become 0, since casting them would be undefined.
        double parent = 0;
        std::memcpy(&parent, item->Value, sizeof(parent));
        filter.ParentId = parent >= -2147483648.0 && parent < 2147483648.0 ? static_cast<std::int32_t>(parent) : 0;
        break;
      }
      case 15: rangeText += value; hasRange = true; break;
      case 20: filter.StrategyStateMode = static_cast<std::uint8_t>(item->Value[0]); break;
      case 21: filter.ShowCode13 = flag; break;
      case 22: filter.ShowOtherCodes = flag; break;
      case 23: filter.ShowCodes11To14 = flag; break;
      case 24: filter.TextSearch += value; break;
      case 25: filter.HideStatusGH = flag; break;
      case 26: filter.HideStatus9A = flag; break;
      case 27: filter.HideStatusBFI = flag; break;
      default: break;
    }
  }
  // The user range reads the hub's users: before any lock of ours.
  if (hasRange) filter.UserRange = ExpandUserRange(services_.tradeData, rangeText);
  {
    std::lock_guard<std::mutex> lock(registryMutex_);
    auto it = registry_.find(name);
    if (it == registry_.end()) return false;
    it->second.filter = filter;
  }
  std::lock_guard<std::mutex> data(dataMutex_);
  if (TableState* state = StateLocked(name)) {
    // Rows built with the old filter no longer count: the next read rebuilds them, and both
    // notices are armed again for the next due tick.
    state->needsRebuild = true;
    state->resetSent = false;
    state->keysSent = false;
  }
  return true;
}

void TableCenter::EnsureRebuilt(TableState& state, const RegistryEntry& entry) {
  if (!state.needsRebuild && !RowBuilder::RebuildsEveryQuery(state.kind)) return;
  RowBuilder(*this, state, entry).Rebuild();
  state.needsRebuild = false;
  state.builtGeneration = generation_;
}

void TableCenter::RefreshLocked(TableState& state, const RegistryEntry& entry) {
  if (!state.needsRebuild) return;
  EnsureRebuilt(state, entry);
  RowBuilder(*this, state, entry).SortAndTotal();
}

std::int32_t TableCenter::QueryTable(const char* tableName, std::int32_t first, std::int32_t maxRows,
                                     IDataContainer* out, std::int32_t* total) {
  RegistryEntry entry;
  if (!Lookup(NameOf(tableName), &entry)) return 0;
  std::lock_guard<std::mutex> data(dataMutex_);
  TableState* state = StateLocked(NameOf(tableName));
  if (state == nullptr) return 0;
  std::lock_guard<std::mutex> table(state->lock);
  HubLock hubLock(services_.tradeData);
  EnsureRebuilt(*state, entry);
  RowBuilder(*this, *state, entry).SortAndTotal();
  // Each query arms the key notice again, so the next due tick can send the keys once more.
  state->keysSent = false;
  const auto& rows = state->rows.items();
  // Set before the checks below, so a call with a null container can still ask for the row count.
  if (total != nullptr) *total = static_cast<std::int32_t>(rows.size());
  if (out == nullptr || first < 0) return 0;
  // Hands out the row pointers, not copies. With 25 rows, first 10 and maxRows 10, an empty
  // container gets rows 10 to 19; entries already in the container count towards maxRows.
  for (size_t i = static_cast<size_t>(first); i < rows.size() && out->Count() < maxRows; ++i) out->Add(rows[i]);
  return 0;
}

template <class Summary>
bool TableCenter::CopySummary(const char* tableName, int kind, void* out, void (RowBuilder::*fill)(Summary&)) {
  RegistryEntry entry;
  if (out == nullptr || !Lookup(NameOf(tableName), &entry) || entry.req.Kind != kind) return false;
  std::lock_guard<std::mutex> data(dataMutex_);
  TableState* state = StateLocked(NameOf(tableName));
  if (state == nullptr) return false;
  std::lock_guard<std::mutex> table(state->lock);
  HubLock hubLock(services_.tradeData);
  RefreshLocked(*state, entry);
  Summary summary{};
  (RowBuilder(*this, *state, entry).*fill)(summary);
  std::memcpy(out, &summary, sizeof(summary));
  return true;
}

bool TableCenter::GetPositionSummary(const char* tableName, void* out52) {
  return CopySummary(tableName, 7, out52, &RowBuilder::PositionSummary);
}

bool TableCenter::GetSelfMatchSummary(const char* tableName, void* out16) {
  return CopySummary(tableName, 14, out16, &RowBuilder::SelfMatchSummary);
}

bool TableCenter::TableAction(const char* tableName, std::uint8_t action, void* out) {
  if (action > 4) return false;
  RegistryEntry entry;
  if (!Lookup(NameOf(tableName), &entry)) return false;
  if (action == 2 && out == nullptr) return false;
  std::vector<std::function<void()>> calls;
  bool result = false;
  {
    std::lock_guard<std::mutex> data(dataMutex_);
    TableState* state = StateLocked(NameOf(tableName));
    if (state == nullptr) return false;
    std::lock_guard<std::mutex> table(state->lock);
    HubLock hubLock(services_.tradeData);
    RefreshLocked(*state, entry);
    // The result is fixed before the collected calls run, so it says nothing about how they went.
    result = RowBuilder(*this, *state, entry).Action(action, out, &calls);
  }
  // The orders are acted on after our locks are released: NativeGateway
  // and SharedServices may report back on the spot.
  for (auto& call : calls) call();
  return result;
}

void TableCenter::ExportTable(const char* tableName, const char* path, std::uint8_t mode) {
  if (path == nullptr || mode > 1) return;
  RegistryEntry entry;
  if (!Lookup(NameOf(tableName), &entry)) return;
  const std::string file = platform::GbkToUtf8(std::string_view(path, strnlen(path, 2048)));
  std::vector<std::string> lines;
  bool write = false;
  {
    std::lock_guard<std::mutex> data(dataMutex_);
    TableState* state = StateLocked(NameOf(tableName));
    if (state == nullptr) return;
    std::lock_guard<std::mutex> table(state->lock);
    HubLock hubLock(services_.tradeData);
    Exporter exporter(*this, *state, entry);
    if (mode == 0) {
      RefreshLocked(*state, entry);
      write = exporter.TableLines(file, &lines);
    } else {
      write = exporter.ReportLines(&lines);
    }
  }
  // Written after the data lock: a slow disk holds no table up.
  if (write) Exporter::WriteFile(file, lines, mode == 1);
}

std::int32_t TableCenter::GetTableKeys(const char* tableName, std::int32_t, IDataContainer* out) {
  if (out == nullptr) return 0;
  RegistryEntry entry;
  if (!Lookup(NameOf(tableName), &entry)) return 0;
  std::vector<std::string> keys;
  {
    std::lock_guard<std::mutex> data(dataMutex_);
    TableState* state = StateLocked(NameOf(tableName));
    if (state == nullptr) return 0;
    KeyList* list = nullptr;
    switch (entry.req.Kind) {
      case 3: list = &k3_; break;
      case 4: list = &k4_; break;
      case 5: case 7: case 8: list = &k8_; break;
      case 9: list = &k9_; break;
      case 26: list = &k26_; break;
      case 13: {
        std::lock_guard<std::mutex> table(state->lock);
        // Kind 13 takes its keys from the rows as they stand, with no rebuild first, so the
        // table's own lock is needed here.
        for (const void* row : state->rows.items()) {
          if (row != nullptr) keys.push_back(std::to_string(StrategyRowNumber(row)));
        }
        break;
      }
      default: break;
    }
    if (list != nullptr) {
      // Sorts the shared list in place under the data lock, then copies it, so the buffers below
      // can be made after the lock is gone.
      std::sort(list->keys.begin(), list->keys.end());
      keys = list->keys;
    }
  }
  for (const std::string& key : keys) {
    auto* buffer = new char[kTableKeySize]();
    // The buffer is zeroed and the copy stops one byte short, so a long key is cut but still
    // terminated. The buffers pass to the caller, to be freed with delete[] as Tick does.
    std::memcpy(buffer, key.data(), std::min(key.size(), kTableKeySize - 1));
    out->Add(buffer);
  }
  return 0;
}

// ---- Tick ------------------------------------------------------------------

void TableCenter::Tick() {
  std::lock_guard<std::mutex> timers(timerMutex_);
  if (resetCallback_ == nullptr || rowsCallback_ == nullptr) return;
  for (auto& [name, timer] : timers_) {
    timer.elapsedMs += kTickMs;
    if (timer.elapsedMs < timer.intervalMs) continue;
    timer.elapsedMs = 0;
    RegistryEntry entry;
    if (!Lookup(name, &entry) || entry.req.PushEnabled == 0) continue;
    bool sendReset = false;
    bool sendKeys = false;
    {
      std::lock_guard<std::mutex> data(dataMutex_);
      TableState* state = StateLocked(name);
      // Kind 29 gets a reset each time it is due; other kinds get one and then none until
      // resetSent is cleared.
      sendReset = entry.req.Kind == 29 || state == nullptr || !state->resetSent;
      sendKeys = state == nullptr || !state->keysSent;
      if (state != nullptr) {
        // The flags are set before the callbacks run, so a change that clears one during a
        // callback is kept and brings another notice. Setting them afterwards would wipe that
        // change out.
        if (sendReset) state->resetSent = true;
        if (sendKeys) state->keysSent = true;
      }
    }
    // The registry and data locks are free here, so a callback can query the table at once; the
    // timer lock is still held.
    if (sendReset) resetCallback_(name.c_str());
    if (sendKeys) {
      TContainer keys;
      GetTableKeys(name.c_str(), 0, &keys);
      rowsCallback_(name.c_str(), 0, &keys);
      for (const void* key : keys.items()) delete[] static_cast<const char*>(key);
    }
  }
}

}  // namespace tradeledger
