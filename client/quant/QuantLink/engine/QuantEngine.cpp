/*
 * Starts and stops the engine and answers calls about strategies by their id. CreateStrategy gives
 * out an id and builds a unit; later calls look the unit up under the strategy-table lock and pass
 * the request on, while the lock keeps other threads from changing the table. Status updates are
 * stored first and then sent to the registered receivers. Units run on threads that are adopted
 * here, marked when they end, and joined by a later adoption or by Shutdown. Init comes before any
 * work that needs ClientLink, and may be called again after Shutdown.
 */
#include "QuantEngine.h"

#include <dlfcn.h>

#include <cstring>

#include "DebugPrint.h"
#include "log/QuantLinkLog.h"
#include "optimize/BackTrack.h"
#include "platform/Codepage.h"
#include "platform/Process.h"
#include "unit/Lifecycle.h"

namespace korvane::quantlink {
namespace {

// Cuts the executable's path at its last slash: "/opt/app/client" gives "/opt/app". A path without
// a slash gives ".", the current folder.
std::string ProgramFolder() {
  std::string exe = platform::ExecutablePath();
  std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

// The texts of QuantLink's section, in English, for a client without
// LangPack's file.
const wchar_t* BuiltInText(int id) {
  // These are printf-style formats, so a caller's arguments must match in order and type: %u takes
  // the id and %ls a wide string. Ids without a case, 4 among them, give an empty text.
  switch (id) {
    case 0:
      return L"Strategy %u: contract %ls is unknown, it cannot start";
    case 1:
      return L"Strategy %u could not start and was stopped";
    case 2:
      return L"Strategy %u accepted its settings and starts";
    case 3:
      return L"Strategy %u was unloaded";
    case 5:
      return L"Strategy %u rejected its settings and was stopped";
    case 6:
      return L"Strategy %u: account %ls is not logged in; the order goes out with its own sign";
    default:
      return L"";
  }
}

}  // namespace

// The log pipeline is built before the optimizer, which receives a reference to an engine that is
// still being constructed.
CQuantEngine::CQuantEngine() : hostFolder_(ProgramFolder()) {
  log_ = std::make_unique<LogPipeline>(hostFolder_);
  optimizer_ = std::make_unique<CManagerBackTrack>(*this);
}

CQuantEngine::~CQuantEngine() { Shutdown(); }

// Replaces the log pipeline, because the old one was built for the previous folder. The optimizer
// is kept as it is.
void CQuantEngine::SetHostFolder(const std::string& folder) {
  hostFolder_ = folder;
  log_ = std::make_unique<LogPipeline>(hostFolder_);
}

// The function-local static is built once, on the first call, even if several threads arrive
// together.
CQuantEngine& Engine() {
  // Never destroyed by a static destructor: OnPluginFree ends what runs.
  static CQuantEngine* engine = new CQuantEngine();
  return *engine;
}

int CQuantEngine::Init(TModuleLoaderApi* loader) {
  if (loader == nullptr) return 0;
  // Clearing the flag lets CreateStrategy and a later Shutdown work again. Shutdown stopped the
  // old pipeline, so a second load needs a new one.
  if (shutDown_.exchange(false)) log_ = std::make_unique<LogPipeline>(hostFolder_);  // loaded again
  lang_ = static_cast<ILangPack*>(loader->CreatePluginApi(L"LangPack", kLangPackVersion));
  if (lang_ != nullptr) lang_->SetModule(L"QuantLink");
  link_ = static_cast<IClientLink*>(loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
  // Returning here leaves registered_ false, so Shutdown will not unregister callbacks that were
  // never registered.
  if (link_ == nullptr) {
    Log(L"QuantLink: ClientLink cannot be had; strategies get no market or account data");
    return 0;
  }
  // The engine has several interface bases, and each cast selects the one meant for that slot.
  // Shutdown must use the same numbers and casts. The result of this first registration is not
  // looked at.
  link_->RegisterSpi(8, static_cast<ISwtTradeSpi*>(this));
  int result = link_->RegisterSpi(0, static_cast<IClientEventSpi*>(this));
  registered_ = true;
  return result;
}

void CQuantEngine::Shutdown() {
  // The exchange lets one caller through; a second call, such as the destructor's after
  // OnPluginFree, returns at once.
  if (shutDown_.exchange(true)) return;
  if (link_ != nullptr && registered_) {
    link_->UnregisterSpi(8, static_cast<ISwtTradeSpi*>(this));
    link_->UnregisterSpi(0, static_cast<IClientEventSpi*>(this));
    registered_ = false;
  }
  // The optimisation's scheduler and workers first: stopped and joined.
  optimizer_->Shutdown();
  {
    // The table lock is held only while the units are told to end. Joining under it could
    // deadlock, since RemoveUnit, which takes a unit out of the table, needs the same lock.
    std::lock_guard<std::recursive_mutex> lock(tableLock_);
    for (auto& [id, unit] : units_) unit->EndNow();
  }
  std::map<std::uint32_t, std::thread> threads;
  {
    // The threads are moved to a local map so that the joins run without the thread lock, which
    // ThreadEnded needs.
    std::lock_guard<std::mutex> lock(threadLock_);
    threads.swap(threads_);
    endedThreads_.clear();
  }
  for (auto& [id, thread] : threads)
    if (thread.joinable()) thread.join();
  // The interpreter, when one runs in this process (IndicatorHub starts it
  // and releases its lock): finalised with the lock taken on this thread,
  // which the finalisation needs; the lock goes with the interpreter.
  using IsInitialized = int (*)();
  using FinalizeEx = int (*)();
  using GilEnsure = int (*)();
  auto isInitialized = reinterpret_cast<IsInitialized>(::dlsym(RTLD_DEFAULT, "Py_IsInitialized"));
  auto finalize = reinterpret_cast<FinalizeEx>(::dlsym(RTLD_DEFAULT, "Py_FinalizeEx"));
  auto ensure = reinterpret_cast<GilEnsure>(::dlsym(RTLD_DEFAULT, "PyGILState_Ensure"));
  // If Python is not in the process the lookups give null and the step is skipped. It comes after
  // the joins, so no adopted thread is still running when the interpreter goes.
  if (isInitialized != nullptr && finalize != nullptr && ensure != nullptr && isInitialized() != 0) {
    ensure();
    finalize();
  }
  // Stopped last, so that lines written during the steps above can still reach the log.
  if (log_) log_->Stop();
}

std::wstring CQuantEngine::Text(int id) const {
  if (lang_ != nullptr) {
    // A missing or empty LangPack text falls back to the built-in English one.
    const wchar_t* text = lang_->GetString(id, -1);
    if (text != nullptr && text[0] != 0) return text;
  }
  return BuiltInText(id);
}

int CQuantEngine::LanguageIndex() const { return lang_ != nullptr ? lang_->GetLangType() : 0; }

void CQuantEngine::Log(const std::wstring& text) {
  if (log_) log_->Log(text);
}

void CQuantEngine::NotYetBuilt(int slot, const char* name) {
  {
    std::lock_guard<std::mutex> lock(notYetLock_);
    // insert().second is false when the slot is already in the set, so each slot is logged once.
    // The lock is released before Log is called.
    if (!notYetLogged_.insert(slot).second) return;
  }
  Log(platform::ToWide(std::string("QuantLink: ") + name + " is not available in this build", platform::kCodePageUtf8));
}

// ---- Receivers and events ----

int CQuantEngine::AddSpi(IQuantSpi* spi) {
  if (spi == nullptr) return 0;
  std::lock_guard<std::recursive_mutex> lock(callbackLock_);
  // A set holds each receiver once: adding it twice still means one call per event, and one
  // RemoveSpi takes it out. Both calls return 1 whether or not the set changed.
  callbacks_.insert(spi);
  return 1;
}

int CQuantEngine::RemoveSpi(IQuantSpi* spi) {
  if (spi == nullptr) return 0;
  std::lock_guard<std::recursive_mutex> lock(callbackLock_);
  callbacks_.erase(spi);
  return 1;
}

void CQuantEngine::NotifyAllSpi(const QuantEventHead* head, const void* data) {
  if (head == nullptr) return;
  // Held during the calls, so once RemoveSpi has returned on another thread, that receiver is not
  // called again. The lock is recursive, so a receiver may raise a further event on the same
  // thread.
  std::lock_guard<std::recursive_mutex> lock(callbackLock_);
  for (IQuantSpi* spi : callbacks_) spi->OnQuantNotify(head, data);
}

void CQuantEngine::Raise(std::int32_t type, const StrategyStatus* status, const void* data) {
  QuantEventHead head;
  // Zeroed first, so that without a status the receivers see zeros and not leftover stack bytes.
  std::memset(&head, 0, sizeof head);
  head.EventType = type;
  if (status != nullptr) head.Status = *status;
  NotifyAllSpi(&head, data);
}

// ---- Statuses ----

void CQuantEngine::UpdateStrategyStatus(const StrategyInfo* info) {
  if (info == nullptr) return;
  // Kept until the event has been raised, so receivers get status events in the order in which the
  // table changed.
  std::lock_guard<std::mutex> lock(statusLock_);
  statuses_[info->Status.StrategyId] = info->Status;
  Raise(kQuantStatus, &info->Status, nullptr);
}

std::uint32_t CQuantEngine::GetStrategyStatusCount() {
  std::lock_guard<std::mutex> lock(statusLock_);
  return static_cast<std::uint32_t>(statuses_.size());
}

std::int32_t CQuantEngine::GetStrategyStatuses(std::uint32_t fromId, StrategyStatus* out, std::int32_t max,
                                               bool after) {
  if (out == nullptr || max <= 0) return 0;
  std::lock_guard<std::mutex> lock(statusLock_);
  auto it = statuses_.begin();
  // Pages through the statuses in ascending id. With ids 3, 5 and 9, fromId 5 gives 5 and 9, or
  // only 9 when after is true; fromId 0 starts at 3. An unknown fromId, such as 4, gives nothing.
  if (fromId != 0) {
    it = statuses_.find(fromId);
    if (it == statuses_.end()) return 0;
    if (after) ++it;
  }
  std::int32_t n = 0;
  for (; it != statuses_.end() && n < max; ++it) out[n++] = it->second;
  return n;
}

// ---- The strategy table ----

CStrategyUnit* CQuantEngine::FindUnit(std::uint32_t id) {
  auto found = units_.find(id);
  return found == units_.end() ? nullptr : found->second;
}

// Counts up before returning, so the first id is 1 and 0 stays free to mean failure or "from the
// start".
std::uint32_t CQuantEngine::NextId() { return ++lastId_; }

void CQuantEngine::InsertUnit(std::uint32_t id, CStrategyUnit* unit) {
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  units_[id] = unit;
}

void CQuantEngine::RemoveUnit(std::uint32_t id, CStrategyUnit* unit) {
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  auto found = units_.find(id);
  // The pointer is compared too, so a unit can remove only its own entry and not another unit's
  // under the same id.
  if (found != units_.end() && found->second == unit) units_.erase(found);
}

void CQuantEngine::AdoptThread(std::uint32_t id, std::thread thread) {
  // Must run before the lock below, because ReapThreads takes the same non-recursive lock.
  ReapThreads();
  std::lock_guard<std::mutex> lock(threadLock_);
  // Assigning over a joinable std::thread terminates the process, so an id must not be adopted
  // again while its thread is still in the map.
  threads_[id] = std::move(thread);
}

void CQuantEngine::ThreadEnded(std::uint32_t id) {
  std::lock_guard<std::mutex> lock(threadLock_);
  // Only leaves a mark, since a thread cannot join itself; ReapThreads joins it later from another
  // thread.
  endedThreads_.insert(id);
}

void CQuantEngine::ReapThreads() {
  std::vector<std::thread> done;
  {
    std::lock_guard<std::mutex> lock(threadLock_);
    for (std::uint32_t id : endedThreads_) {
      auto found = threads_.find(id);
      // A thread may report its end before it has been adopted. Its mark is then dropped here, and
      // Shutdown joins it.
      if (found == threads_.end()) continue;
      done.push_back(std::move(found->second));
      threads_.erase(found);
    }
    endedThreads_.clear();
  }
  // Each has done no more than free its unit since it said so.
  for (std::thread& t : done)
    if (t.joinable()) t.join();
}

std::uint32_t CQuantEngine::CreateStrategy(const wchar_t* modulePath, StrategyConfig* config) {
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  // Checked under the table lock, which Shutdown also takes after setting the flag, so a unit is
  // not started behind its back.
  if (shutDown_.load()) return 0;
  const std::uint32_t id = NextId();
  // The pointer is not kept here; later calls find the unit through the table. The id is returned
  // without checking how the unit fared, so HasStrategy tells whether it is there.
  new CStrategyUnit(*this, modulePath != nullptr ? modulePath : L"", id, config);
  return id;
}

int CQuantEngine::OperateStrategy(std::uint32_t id, char letter) {
  Log(platform::ToWide(std::string("OperateStrategy: ") + std::to_string(id) + ", " + std::string(1, letter),
                       platform::kCodePageUtf8));
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  if (CStrategyUnit* unit = FindUnit(id)) {
    unit->SendControl(letter);
  } else {
    // With the unit gone, any letter discards the error log kept for that id. The result is 0 in
    // both cases.
    std::lock_guard<std::mutex> kept(keptLock_);
    keptLogs_.erase(id);
  }
  return 0;
}

std::uint32_t CQuantEngine::ReloadStrategy(std::uint32_t id, StrategyConfig* config) {
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  CStrategyUnit* old = FindUnit(id);
  if (old == nullptr || shutDown_.load()) return 0;
  // Copied before the old unit gets its control letter, so the new unit's path does not depend on
  // what the old one does next.
  const std::wstring path = old->GetModulePath();
  old->SendControl('P');
  const std::uint32_t newId = NextId();
  // The new unit gets its own id. Both pointers are only compared with the table before use, so a
  // unit that did not stay there is never dereferenced.
  auto* unit = new CStrategyUnit(*this, path, newId, config);
  // The old unit leaves the table only under this lock: it is still here.
  if (FindUnit(id) == old && FindUnit(newId) == unit) unit->CopyLogsFrom(*old);
  return newId;
}

bool CQuantEngine::HasStrategy(std::uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  return FindUnit(id) != nullptr;
}

bool CQuantEngine::GetStrategyInfo(std::uint32_t id, StrategyInfo* out) {
  if (out == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  CStrategyUnit* unit = FindUnit(id);
  if (unit == nullptr) return false;
  *out = unit->GetInfo();
  return true;
}

// Declares the lock and the unit and then returns, so it has to be a method's whole body. The
// expression runs with the table lock held, and an unknown id gives 0.
#define KORVANE_WITH_UNIT(id, expr)                          \
  std::lock_guard<std::recursive_mutex> lock(tableLock_);    \
  CStrategyUnit* unit = FindUnit(id);                        \
  return unit == nullptr ? 0 : (expr)

std::uint32_t CQuantEngine::GetStrategyBars(std::uint32_t id, std::uint32_t skip, CltHisQuoteData* out,
                                            std::uint32_t max) {
  KORVANE_WITH_UNIT(id, unit->GetBars(skip, out, max));
}

// The char is ignored here, as are the char and the key in GetTradeMarks.
std::uint32_t CQuantEngine::GetPlotPoints(std::uint32_t id, char, const char* name, std::uint32_t skip,
                                          SeriesItem* out, std::int32_t max) {
  KORVANE_WITH_UNIT(id, unit->GetPlotPoints(name, skip, out, max));
}

std::uint32_t CQuantEngine::GetTradeMarks(std::uint32_t id, char, const char*, std::uint32_t barIndex,
                                          QuaSignalItem* out, std::int32_t max) {
  KORVANE_WITH_UNIT(id, unit->GetTradeMarks(barIndex, out, max));
}

std::uint32_t CQuantEngine::GetPlotDefs(std::uint32_t id, std::uint32_t skip, QuantPlotRecord* out,
                                        std::uint32_t max) {
  KORVANE_WITH_UNIT(id, unit->GetPlotDefs(skip, out, max));
}

std::uint32_t CQuantEngine::GetSignalDefs(std::uint32_t id, std::uint32_t skip, QuantPlotRecord* out,
                                          std::uint32_t max) {
  KORVANE_WITH_UNIT(id, unit->GetSignalDefs(skip, out, max));
}

std::uint32_t CQuantEngine::GetBarCount(std::uint32_t id) { KORVANE_WITH_UNIT(id, unit->GetBarCount()); }

std::uint32_t CQuantEngine::GetLogCount(std::uint32_t id, char list) {
  KORVANE_WITH_UNIT(id, unit->GetLogCount(list));
}

int CQuantEngine::ClearLogs(std::uint32_t id, char list) {
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  if (CStrategyUnit* unit = FindUnit(id)) unit->ClearLogs(list);
  return 0;
}

#undef KORVANE_WITH_UNIT

std::uint32_t CQuantEngine::GetLogs(std::uint32_t id, std::int32_t skip, QuantLogRecord* out, std::int32_t max,
                                    char list) {
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  if (CStrategyUnit* unit = FindUnit(id)) return unit->GetLogs(skip, out, max, list);
  // For an ended strategy only the kept error records remain, so list 'S' has nothing to give.
  if (list == 'S' || out == nullptr || max <= 0) return 0;
  std::lock_guard<std::mutex> kept(keptLock_);
  auto found = keptLogs_.find(id);
  if (found == keptLogs_.end()) return 0;
  std::uint32_t n = 0;
  // A negative skip counts as 0. With 5 records, skip 3 and max 10, records 3 and 4 are copied and
  // 2 is returned.
  for (std::size_t i = skip > 0 ? std::size_t(skip) : 0; i < found->second.size() && n < std::uint32_t(max); ++i)
    out[n++] = found->second[i];
  return n;
}

void CQuantEngine::KeepLog(std::uint32_t id, const QuantLogRecord& record) {
  std::lock_guard<std::mutex> lock(keptLock_);
  // The first record for an id creates its list, which outlives the unit so that GetLogs can still
  // read it.
  keptLogs_[id].push_back(record);
}

std::int32_t CQuantEngine::ClientLinkPassThrough(const void* record) {
  if (link_ == nullptr || record == nullptr) return 0;
  // ClientLink's form: the block's address as the value, valid during the call.
  return link_->BroadcastCommonUI(reinterpret_cast<std::uint64_t>(record));
}

bool CQuantEngine::FillUnitQueue(std::uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  CStrategyUnit* unit = FindUnit(id);
  return unit != nullptr && unit->FillSendQueue();
}

}  // namespace korvane::quantlink
