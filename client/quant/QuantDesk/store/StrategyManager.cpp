/*
 * Keeps the strategies of each partition in lists_, starts them through QuantLink and maps the
 * store onto the JSON of the configuration file and back. Entries are held by pointer, so an
 * address handed out stays good while lists grow or reorder, until that entry is removed. Methods
 * that change ids, membership or the selection then call RefreshSelectedId, which publishes the
 * selected entry's id to other threads. SetServices has to run before the first Instance(), which
 * copies the services once. ApplyLoadedConfig fills a new store, and WriteStrategies is its
 * counterpart for saving.
 */
#include "StrategyManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "PluginLogFile.h"
#include "StrategyKeys.h"
#include "platform/Codepage.h"

namespace quantdesk {

using nlohmann::json;

namespace {

// The log is created on first use and never deleted, so a line written during process exit, after
// static objects are destroyed, still has a log to go to.
korvane::common::PluginLog& Log() {
  static auto* log = new korvane::common::PluginLog("QuantDesk");
  return *log;
}

// What SetServices received, held until Instance() builds the manager from it. Both pointers are
// borrowed: nothing here deletes them, so what they point to must outlive the manager.
struct Services {
  ::ILangPack* lang = nullptr;
  korvane::IQuantApi* quant = nullptr;
  std::string folder;
};
Services& PluginServices() {
  static Services services;
  return services;
}

std::string Utf8(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageUtf8); }
std::wstring Wide(const std::string& text) { return platform::ToWide(text, platform::kCodePageUtf8); }

// chars counts the whole field with its terminator and must be at least 1, as chars - 1 would wrap
// for 0. The field is zeroed first, so the copy is terminated and nothing of a longer former text
// stays behind it. With chars 101, a text of 150 characters keeps its first 100.
void CopyWide(wchar_t* field, std::size_t chars, const std::wstring& text) {
  const std::size_t n = std::min(text.size(), chars - 1);
  std::wmemset(field, 0, chars);
  std::wmemcpy(field, text.data(), n);
}

// strnlen stops after 20 bytes, so a 21-byte source without a zero is not read past its own field.
// Slot 0 of UserNo and Sign is written; the further slots keep their contents.
void CopyAccount(korvane::StrategyConfig& c, const char* userNo, const char* sign) {
  platform::CopyTextToField(c.UserNo[0], sizeof c.UserNo[0], std::string_view(userNo, strnlen(userNo, 20)),
                            platform::kCodePageUtf8);
  platform::CopyTextToField(c.Sign[0], sizeof c.Sign[0], std::string_view(sign, strnlen(sign, 20)),
                            platform::kCodePageUtf8);
}

}  // namespace

void LogLine(const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  // A longer line is cut to 2047 bytes, as vsnprintf keeps the last of the 2048 for the
  // terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Log().Line(text);
}

void SetLogFolder(const std::string& installFolder) { Log().SetFolder(installFolder); }

// The memset needs StrategyEntry to stay a plain struct of numbers and arrays; it would wreck a
// member such as std::wstring. Zero means an empty name and path and id 0, but state 0 is none of
// the state letters, so AddStrategy and the file read each set one.
std::unique_ptr<StrategyEntry> NewEntry() {
  auto entry = std::make_unique<StrategyEntry>();
  std::memset(entry.get(), 0, sizeof(StrategyEntry));
  return entry;
}

void SetEntryName(StrategyEntry& entry, const std::wstring& name) { CopyWide(entry.name, kNameChars + 1, name); }

void SetEntryModulePath(StrategyEntry& entry, const std::wstring& path) {
  CopyWide(entry.modulePath, kModulePathChars + 1, path);
}

// The initialiser runs once, even when several threads make the first call together. A later
// SetServices changes the stored services but not this instance. An empty installation folder
// falls back to the log's folder.
StrategyManager* StrategyManager::Instance() {
  static StrategyManager* instance = [] {
    const Services& s = PluginServices();
    return new StrategyManager(s.lang, s.quant, s.folder.empty() ? Log().Folder() : s.folder);
  }();
  return instance;
}

void StrategyManager::SetServices(::ILangPack* lang, korvane::IQuantApi* quant,
                                  const std::string& installFolder) {
  PluginServices() = Services{lang, quant, installFolder};
  // An empty folder leaves the log writing where it already does.
  if (!installFolder.empty()) SetLogFolder(installFolder);
}

StrategyManager::StrategyManager(::ILangPack* lang, korvane::IQuantApi* quant, std::string installFolder)
    : lang_(lang), quant_(quant), installFolder_(std::move(installFolder)) {
  // SetDefaultConfig leaves fields such as UserNo, Hedge and RatioValue alone, and a SysCfg in the
  // file may lack keys. In both cases the zeros written here are what remains.
  std::memset(&defaultConfig_, 0, sizeof defaultConfig_);
  currentPartition_ = Text(34);
  logBuffer_.resize(1024);
  resultBuffer_.resize(128);
}

std::wstring StrategyManager::Text(int id) const {
  // Building a std::wstring from a null pointer is undefined, so both nulls are turned into an
  // empty text. Without LangPack AddDefaultPartitions therefore adds nothing, because AddPartition
  // refuses empty names.
  if (!lang_) return std::wstring();
  const wchar_t* text = lang_->GetString(id, -1);
  return text ? std::wstring(text) : std::wstring();
}

// ---- Partitions ----

int StrategyManager::AddPartition(const std::wstring& name) {
  // Names are the keys of lists_, so two partitions of one name would share a list.
  if (name.empty() || std::find(partitions_.begin(), partitions_.end(), name) != partitions_.end()) return 0;
  partitions_.push_back(name);
  return 1;
}

bool StrategyManager::IsDefaultPartition(const std::wstring& name) const {
  return name == Text(34) || name == Text(35) || name == Text(36);
}

bool StrategyManager::RemovePartition(const std::wstring& name) {
  if (IsDefaultPartition(name)) return false;
  // Only the name goes. Strategies under it stay in lists_ until DeletePartitionStrategies drops
  // them.
  partitions_.erase(std::remove(partitions_.begin(), partitions_.end(), name), partitions_.end());
  return true;
}

void StrategyManager::AddDefaultPartitions() {
  AddPartition(Text(34));
  AddPartition(Text(35));
  AddPartition(Text(36));
}

const StrategyManager::Entries* StrategyManager::List(const std::wstring& partition) const {
  auto it = lists_.find(partition);
  return it == lists_.end() ? nullptr : &it->second;
}

void StrategyManager::SetCurrentPartition(const std::wstring& name) {
  currentPartition_ = name;
  RefreshSelectedId();
}

// ---- Strategies ----

void StrategyManager::Launch(StrategyEntry& entry) {
  if (!quant_) {
    // Without QuantLink nothing runs: the entry stays stopped.
    entry.state = kStateStopped;
    LogLine("strategy \"%s\" not started: QuantLink is not loaded", Utf8(entry.name).c_str());
    return;
  }
  // The new id overwrites the old one, so a caller that still has something to tell the former run
  // must do it before Launch.
  entry.id = quant_->CreateStrategy(entry.modulePath, &entry.config);
  entry.state = kStateRunning;
}

// The entry is started before it enters the list, and its name is copied before the move, because
// entry is null afterwards. With an empty partition name nothing is stored and the entry is
// destroyed on return. partitions_ is not touched; lists_ gains a list for the partition on first
// use.
void StrategyManager::AddStrategy(const std::wstring& partition, std::unique_ptr<StrategyEntry> entry, bool run) {
  if (partition.empty() || !entry) return;
  // The caller may have filled the arrays itself. A zero in the last place ends both texts before
  // Launch and the std::wstring copy read them.
  entry->name[kNameChars] = 0;
  entry->modulePath[kModulePathChars] = 0;
  if (run)
    Launch(*entry);
  else
    entry->state = kStateStopped;
  // The last choice is remembered, and WriteStrategies saves it as bRun.
  runOnAdd_ = run;
  const std::wstring name = entry->name;
  lists_[partition].push_back(std::move(entry));
  currentPartition_ = partition;
  selectedName_ = name;
  RefreshSelectedId();
  ReloadLogs();
}

// Of several entries with this name only the one FindStrategy returns, the last, is started. If it
// is already running nothing changes, the selection included.
void StrategyManager::StartStrategy(const std::wstring& partition, const std::wstring& name) {
  StrategyEntry* entry = FindStrategy(partition, name);
  if (!entry || entry->state == kStateRunning) return;
  // The entry still carries the failed run's id. The request for that run goes out first, since
  // Launch replaces the id.
  if (entry->state == kStateFailed && quant_) quant_->OperateStrategy(entry->id, 'P');
  Launch(*entry);
  currentPartition_ = partition;
  selectedName_ = entry->name;
  RefreshSelectedId();
  ReloadLogs();
}

// Running entries are skipped. The selection moves along with each start and so ends on the last
// entry started; if all were running it stays as it was.
void StrategyManager::StartPartition(const std::wstring& partition) {
  auto it = lists_.find(partition);
  if (it == lists_.end()) return;
  // Entries by pointer: a start changes no list.
  std::vector<StrategyEntry*> entries;
  for (auto& e : it->second) entries.push_back(e.get());
  for (StrategyEntry* e : entries) {
    if (e->state == kStateRunning) continue;
    if (e->state == kStateFailed && quant_) quant_->OperateStrategy(e->id, 'P');
    Launch(*e);
    currentPartition_ = partition;
    selectedName_ = e->name;
    RefreshSelectedId();
    ReloadLogs();
  }
}

// Removes all entries of that name, not just the last. The request needs the id, so it comes
// before the erase that destroys the entry. A list emptied here stays in lists_ and is still
// saved, with ValSize 0.
void StrategyManager::RemoveStrategy(const std::wstring& partition, const std::wstring& name) {
  auto it = lists_.find(partition);
  if (it == lists_.end()) return;
  Entries& list = it->second;
  for (auto e = list.begin(); e != list.end();) {
    if (name == (*e)->name) {
      if (quant_) quant_->OperateStrategy((*e)->id, 'P');
      e = list.erase(e);
    } else {
      ++e;
    }
  }
  RefreshSelectedId();
}

void StrategyManager::RenameStrategy(const std::wstring& partition, const std::wstring& oldName,
                                     const std::wstring& newName) {
  auto it = lists_.find(partition);
  if (it == lists_.end()) return;
  for (auto& e : it->second)
    if (oldName == e->name) SetEntryName(*e, newName);
  RefreshSelectedId();
}

void StrategyManager::SetStrategyAccounts(const std::wstring& partition, const std::wstring& name,
                                          const char* account) {
  if (!account) return;
  auto it = lists_.find(partition);
  if (it == lists_.end()) return;
  for (auto& e : it->second) {
    if (name != e->name) continue;
    CopyAccount(e->config, account, account + 21);
    // A stopped entry has no run to rebind; its next Launch passes the configuration with the new
    // account.
    if (e->state != kStateStopped && quant_) quant_->SwitchAccount(e->id, e->config.UserNo[0], e->config.Sign[0]);
  }
}

void StrategyManager::SetPartitionAccounts(const std::wstring& partition, const char* account) {
  if (!account) return;
  auto it = lists_.find(partition);
  if (it == lists_.end()) return;
  for (auto& e : it->second) {
    CopyAccount(e->config, account, account + 21);
    if (e->state != kStateStopped && quant_) quant_->SwitchAccount(e->id, e->config.UserNo[0], e->config.Sign[0]);
  }
}

void StrategyManager::ClearStrategyAccounts(const std::wstring& partition, const std::wstring& name) {
  auto it = lists_.find(partition);
  if (it == lists_.end()) return;
  for (auto& e : it->second) {
    if (name != e->name) continue;
    std::memset(e->config.UserNo[0], 0, sizeof e->config.UserNo[0]);
    std::memset(e->config.Sign[0], 0, sizeof e->config.Sign[0]);
    if (e->state != kStateStopped && quant_) quant_->SwitchAccount(e->id, "", "");
  }
}

// Works in two steps, because appending to a list while walking it would invalidate the iterators
// when the target is the same partition; the entries then simply go to its end. Without a match it
// returns before lists_[target] could create an empty list, and the selection stays. The returned
// pointers remain valid, as only the owning pointers move.
std::vector<StrategyEntry*> StrategyManager::MoveStrategy(const std::wstring& partition, const std::wstring& name,
                                                          const std::wstring& target) {
  std::vector<StrategyEntry*> moved;
  auto it = lists_.find(partition);
  if (it == lists_.end()) return moved;
  Entries taken;
  Entries& source = it->second;
  for (auto e = source.begin(); e != source.end();) {
    if (name == (*e)->name) {
      taken.push_back(std::move(*e));
      e = source.erase(e);
    } else {
      ++e;
    }
  }
  if (taken.empty()) return moved;
  Entries& to = lists_[target];
  for (auto& e : taken) {
    moved.push_back(e.get());
    to.push_back(std::move(e));
  }
  currentPartition_ = target;
  selectedName_ = name;
  RefreshSelectedId();
  return moved;
}

bool StrategyManager::MoveStrategyBefore(const std::wstring& partition, const StrategyEntry* entry,
                                         const StrategyEntry* before) {
  auto it = lists_.find(partition);
  if (it == lists_.end() || !entry || !before) return false;
  Entries& list = it->second;
  auto at = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.get() == entry; });
  auto to = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.get() == before; });
  if (at == list.end() || to == list.end()) return false;
  if (at == to) return true;
  std::unique_ptr<StrategyEntry> taken = std::move(*at);
  list.erase(at);
  // The erase invalidated the iterators from the removed place on, so the target is looked up
  // again. Moving A before C in A, B, C leaves B, C after the erase, finds C at index 1 and gives
  // B, A, C.
  to = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.get() == before; });
  list.insert(to, std::move(taken));
  return true;
}

void StrategyManager::DeletePartitionStrategies(const std::wstring& partition) {
  auto it = lists_.find(partition);
  if (it == lists_.end()) return;
  for (auto& e : it->second)
    if (quant_) quant_->OperateStrategy(e->id, 'P');
  // Destroys the entries, so pointers to them obtained earlier end here. The partition's name
  // stays in partitions_.
  lists_.erase(it);
  RefreshSelectedId();
}

// Appends to out without clearing it. Failed entries are included, as only the stopped state is
// filtered out. The store keeps ownership.
void StrategyManager::GetCurrentList(std::vector<StrategyEntry*>& out) const {
  auto it = lists_.find(currentPartition_);
  if (it == lists_.end()) return;
  for (const auto& e : it->second)
    if (e->state != kStateStopped) out.push_back(e.get());
}

void StrategyManager::SetEntryId(StrategyEntry* entry, std::uint32_t id) {
  if (!entry) return;
  entry->id = id;
  RefreshSelectedId();
}

// The loop does not stop at the first match, so a later entry of the same name wins.
StrategyEntry* StrategyManager::FindStrategy(const std::wstring& partition, const std::wstring& name) const {
  auto it = lists_.find(partition);
  if (it == lists_.end()) return nullptr;
  StrategyEntry* found = nullptr;
  for (const auto& e : it->second)
    if (name == e->name) found = e.get();
  return found;
}

// Sets only the fields listed, so it gives a full default only on a configuration whose other
// fields are zero, as the constructor leaves them.
void StrategyManager::SetDefaultConfig() {
  korvane::StrategyConfig& c = defaultConfig_;
  c.TriggerWay = korvane::kTriggerBars;
  c.TimeInterVal = 200;
  c.TimeCount = 0;
  c.OrderWay = 1;
  c.RunMode = 0;
  c.Balance = 1000000.0;
  c.Direct = 0;
  c.QtyMode = 'Q';
  c.QtyValue = 1;
  c.MinQty = 1;
  c.DepositRate = 0.08;
  c.OpenFeeMode = 1;
  c.OpenFeeValue = 1.0;
  c.CoverFeeMode = 1;
  c.CoverFeeValue = 1.0;
  c.MoveTick = 0;
  c.OpenCounts = 0;
  c.SingleCounts = 0;
  c.ForbidBack = 0;
  c.ForbidOpen = 0;
  c.ReplaceCont = 1;
  c.ContCount = 0;
  c.SubContCount = 0;
  c.ParamCount = 0;
}

void StrategyManager::RefreshSelectedId() {
  const StrategyEntry* e = selectedName_.empty() ? nullptr : FindStrategy(currentPartition_, selectedName_);
  // The release store pairs with the acquire load in SelectedId(). The id is 0 when nothing is
  // selected or the selected name is not in the current partition.
  selectedId_.store(e ? e->id : 0, std::memory_order_release);
}

// ---- The configuration file's strategy keys ----

void StrategyManager::WriteStrategies(json& doc) const {
  // Without partitions the document is left untouched, so none of the keys below appears in it.
  if (partitions_.empty()) return;
  doc["nPart"] = static_cast<std::uint64_t>(partitions_.size());
  json parts = json::array();
  for (const std::wstring& p : partitions_) parts.push_back(json{{"name", Utf8(p)}});
  doc["vPart"] = std::move(parts);
  doc["mConfigSize"] = static_cast<std::uint64_t>(lists_.size());
  json lists = json::array();
  // The map gives the lists in the order of their names, while vPart keeps the order of
  // partitions_. The reader joins the two by key, not by position.
  for (const auto& [partition, entries] : lists_) {
    json list;
    list["key"] = Utf8(partition);
    list["ValSize"] = static_cast<std::uint64_t>(entries.size());
    for (const auto& e : entries) {
      json item;
      item["ConfigName"] = Utf8(e->name);
      std::wstring path(e->modulePath);
      const std::size_t at = path.find(L"/Strategy/");
      // "/Strategy/" has 10 characters. In "/opt/k/Zudev/Strategy/demo/ma.py" it is found at 12,
      // and substr(22) leaves "demo/ma.py", which the reader can put under its own installation
      // folder.
      if (at != std::wstring::npos) path = path.substr(at + 10);
      item["ModelPath"] = Utf8(path);
      WriteStrategyConfig(item, e->config);
      // The first push_back turns the null value into an array. An empty list therefore gets
      // ValSize 0 and no Val key.
      list["Val"].push_back(std::move(item));
    }
    lists.push_back(std::move(list));
  }
  doc["mConfig"] = std::move(lists);
  json sys = json::object();
  WriteStrategyConfig(sys, defaultConfig_);
  doc["SysCfg"] = std::move(sys);
  json weights = json::object();
  WriteParamWeight(weights, weights_);
  doc["ParamWeight"] = std::move(weights);
  doc["bRun"] = runOnAdd_;
}

void StrategyManager::ReadStrategies(const json& doc) {
  try {
    ReadStrategiesUnchecked(doc);
  } catch (const std::exception& e) {
    // The typed reads do not throw; this keeps a surprise from ending the client.
    LogLine("QuantDesk.Config.pri: the strategy keys were not all read: %s", e.what());
  }
  // Runs after a failed read too, since the keys read before the exception stay in effect.
  RefreshSelectedId();
}

// Adds to what the store holds and clears no partitions, so it is meant for a new manager. The
// three helpers below treat a missing key and a wrong type alike as not read, but only the wrong
// type is logged.
void StrategyManager::ReadStrategiesUnchecked(const json& doc) {
  auto unsignedOf = [](const json* v, const char* key, std::uint64_t& out) {
    if (!v) return false;
    // The parser stores 5 as unsigned and -5 as signed; a document built in code may hold 5 as
    // signed. All but the negative pass, and a fraction such as 5.0 is refused.
    if (!v->is_number_unsigned() && !(v->is_number_integer() && v->get<std::int64_t>() >= 0)) {
      LogLine("QuantDesk.Config.pri: key \"%s\" skipped: type must be number, but is %s", key, v->type_name());
      return false;
    }
    out = v->get<std::uint64_t>();
    return true;
  };
  auto arrayOf = [](const json* v, const char* key) -> const json* {
    if (!v) return nullptr;
    if (!v->is_array()) {
      LogLine("QuantDesk.Config.pri: key \"%s\" skipped: type must be array, but is %s", key, v->type_name());
      return nullptr;
    }
    return v;
  };
  auto textOf = [](const json* v, const char* key, std::string& out) {
    if (!v) return false;
    if (!v->is_string()) {
      LogLine("QuantDesk.Config.pri: key \"%s\" skipped: type must be string, but is %s", key, v->type_name());
      return false;
    }
    out = v->get<std::string>();
    return true;
  };

  // 1. Partitions.
  std::uint64_t n = 0;
  const json* vPart = arrayOf(Member(doc, "vPart"), "vPart");
  if (!unsignedOf(Member(doc, "nPart"), "nPart", n) || !vPart) {
    AddDefaultPartitions();
  } else {
    // The smaller of count and array size ends the loop: nPart 5 with two names reads two, nPart 1
    // with two names reads one.
    for (std::uint64_t i = 0; i < n && i < vPart->size(); ++i) {
      std::string name;
      if (textOf(Member((*vPart)[i], "name"), "name", name)) AddPartition(Wide(name));
    }
  }

  // 2. Strategies.
  std::uint64_t lists = 0;
  const json* mConfig = arrayOf(Member(doc, "mConfig"), "mConfig");
  if (unsignedOf(Member(doc, "mConfigSize"), "mConfigSize", lists) && mConfig) {
    for (std::uint64_t j = 0; j < lists && j < mConfig->size(); ++j) {
      const json& item = (*mConfig)[j];
      std::string key;
      std::uint64_t count = 0;
      if (!textOf(Member(item, "key"), "key", key)) continue;
      const json* val = arrayOf(Member(item, "Val"), "Val");
      if (!unsignedOf(Member(item, "ValSize"), "ValSize", count) || !val) continue;
      Entries list;
      for (std::uint64_t i = 0; i < count && i < val->size(); ++i) {
        const json& obj = (*val)[i];
        // Each element within the count gets an entry, even one whose name or path cannot be read.
        auto entry = NewEntry();
        std::string text;
        std::wstring name;
        if (textOf(Member(obj, "ConfigName"), "ConfigName", text)) {
          name = Wide(text);
          if (name.size() > static_cast<std::size_t>(kNameChars)) {
            LogLine("QuantDesk.Config.pri: the name \"%s\" is cut to %d characters", text.c_str(), kNameChars);
            // Cut here and not only in SetEntryName, so that AllocNameSuffix below is given the
            // same name the entry holds.
            name.resize(kNameChars);
          }
          SetEntryName(*entry, name);
        }
        AllocNameSuffix(name);
        if (textOf(Member(obj, "ModelPath"), "ModelPath", text)) {
          std::wstring path = Wide(text);
          // An empty path stays empty; with the prefix it would name the folder itself. A path
          // that already contains "/Zudev/Strategy/" is kept whatever its root.
          if (!path.empty() && path.find(L"/Zudev/Strategy/") == std::wstring::npos)
            path = Wide(installFolder_) + L"/Zudev/Strategy/" + path;
          if (path.size() > static_cast<std::size_t>(kModulePathChars))
            LogLine("QuantDesk.Config.pri: the module path of \"%s\" is cut to %d characters", Utf8(name).c_str(),
                    kModulePathChars);
          SetEntryModulePath(*entry, path);
        }
        ReadStrategyConfig(obj, entry->config);
        // The file holds neither state nor id, so a loaded strategy starts out stopped with id 0.
        entry->state = kStateStopped;
        list.push_back(std::move(entry));
      }
      // The key need not be among partitions_. When it occurs twice, the later list replaces the
      // earlier and its entries are destroyed.
      lists_[Wide(key)] = std::move(list);
    }
  }

  // 3. The default configuration.
  const json* sys = Member(doc, "SysCfg");
  // An object is read over the configuration as it stands, zeros in a new manager, so keys it
  // lacks stay 0. The defaults are set only when there is no object.
  if (sys && sys->is_object()) {
    ReadStrategyConfig(*sys, defaultConfig_);
  } else {
    if (sys) LogLine("QuantDesk.Config.pri: key \"SysCfg\" skipped: type must be object, but is %s", sys->type_name());
    SetDefaultConfig();
  }

  // 4, 5. Weights and the run-on-add choice.
  if (const json* w = Member(doc, "ParamWeight")) ReadParamWeight(*w, weights_);
  if (const json* run = Member(doc, "bRun")) {
    if (run->is_boolean())
      runOnAdd_ = run->get<bool>();
    else
      LogLine("QuantDesk.Config.pri: key \"bRun\" skipped: type must be boolean, but is %s", run->type_name());
  }
}

void StrategyManager::ApplyLoadedConfig(const json* doc) {
  if (doc) {
    ReadStrategies(*doc);
  } else {
    SetDefaultConfig();
    AddDefaultPartitions();
  }
}

}  // namespace quantdesk
