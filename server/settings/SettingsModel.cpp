// The settings model's operations. Each change is applied under the model
// lock, then announced with copies taken under it, then its section written.
#include "SettingsModel.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <set>

namespace settingsstore {

using namespace korvane;

namespace {

// Keeps the blocks, rows and spreads in memory between the settings document and the plug-ins that
// use them. The first LoadAll fills the model from the document; until then the section writers
// return without writing. A setter checks its arguments, changes the model in a short locked step,
// calls out to the listeners or the quote source outside that step, and lastly has its section
// rewritten from the model as it stands at that moment. ListRows gives GetConfigRows and
// SaveListSection one view of the seven lists, whatever container holds them.
constexpr const char* kDefaultName = "Default";

// The snapshot a GetConfigRows caller reads: one per thread and list, kept
// until that thread's next GetConfigRows of the list.
thread_local std::vector<Bytes> tRowSnapshots[kListTypes];

}  // namespace

// document_ is built from the member log_, not from the parameter, which has been moved from by
// then; this relies on log_ being declared before document_. The blocks get their full size here,
// so GetBlock called before the first load copies out a whole block of zeros.
SettingsModel::SettingsModel(LogSink log) : log_(std::move(log)), document_(log_) {
  for (int t = 0; t < kBlockTypes; ++t) blocks_[t].assign(kConfigBlockSize[t], 0);
}

// LoadAll reads setup_ under the same mutex and only while opened_ is false, so a setup that
// arrives after the first load changes nothing that was loaded.
void SettingsModel::Setup(ModelSetup setup) {
  std::lock_guard<std::mutex> doc(documentMutex_);
  setup_ = std::move(setup);
}

// ---- listeners -------------------------------------------------------------------

bool SettingsModel::RegisterListener(void* listener, int kind) {
  if (listener == nullptr) return false;
  std::lock_guard<std::mutex> lock(listenerMutex_);
  auto add = [](auto& list, auto* l) {
    if (std::find(list.begin(), list.end(), l) == list.end()) list.push_back(l);
  };
  // The pointer arrives untyped, so each cast is right only if the caller converted it from that
  // very interface type; the address of another base class of the same object would be wrong. A
  // kind that matches none of the three adds nothing, and the result is still true.
  if (kind == kConfigTradeListener) add(listeners_.trade, static_cast<IConfigTradeInteract*>(listener));
  if (kind == kConfigSpreadListener) add(listeners_.spread, static_cast<IConfigSpreadInteract*>(listener));
  if (kind == kConfigListListener) add(listeners_.list, static_cast<IConfigListInteract*>(listener));
  return true;
}

bool SettingsModel::UnregisterListener(void* listener, int kind) {
  if (listener == nullptr) return false;
  std::lock_guard<std::mutex> lock(listenerMutex_);
  auto remove = [](auto& list, auto* l) { list.erase(std::remove(list.begin(), list.end(), l), list.end()); };
  if (kind == kConfigTradeListener) remove(listeners_.trade, static_cast<IConfigTradeInteract*>(listener));
  if (kind == kConfigSpreadListener) remove(listeners_.spread, static_cast<IConfigSpreadInteract*>(listener));
  if (kind == kConfigListListener) remove(listeners_.list, static_cast<IConfigListInteract*>(listener));
  return true;
}

// Hands out a copy so that callbacks run without listenerMutex_: a listener may register or
// unregister from inside its callback, which would otherwise lock the mutex twice on one thread.
SettingsModel::Listeners SettingsModel::CopyListeners() {
  std::lock_guard<std::mutex> lock(listenerMutex_);
  return listeners_;
}

// block has to be the caller's own copy, since the model may change while the listeners read it. A
// listener that throws a std::exception is logged and the next one is still called.
void SettingsModel::NotifyBlock(int type, const Bytes& block) {
  for (IConfigTradeInteract* l : CopyListeners().trade) {
    try {
      l->OnConfigBlock(type, block.data());
    } catch (const std::exception& e) {
      log_(std::string("SettingsStore: block listener failed: ") + e.what());
    }
  }
}

void SettingsModel::NotifyList(int type) {
  for (IConfigListInteract* l : CopyListeners().list) {
    try {
      l->OnConfigList(type);
    } catch (const std::exception& e) {
      log_(std::string("SettingsStore: list listener failed: ") + e.what());
    }
  }
}

// ---- loading and announcing -----------------------------------------------------

void SettingsModel::LoadAll() {
  {
    std::lock_guard<std::mutex> doc(documentMutex_);
    if (!opened_) {
      opened_ = true;
      document_.Open(setup_.configFolder);
      Bytes blocks[kBlockTypes];
      // Everything is read into locals first, so readers do not wait for the file. The moves
      // further down happen under one model lock, and a reader sees the model either before or
      // after the load, not in between.
      for (int t = 0; t < kBlockTypes; ++t) blocks[t].assign(kConfigBlockSize[t], 0);
      // The quote block first, then the trading blocks, as they are listed.
      LoadBlock(document_, 5, setup_.package185, blocks[5].data());
      for (int t = 0; t < 5; ++t) LoadBlock(document_, t, setup_.package185, blocks[t].data());
      std::map<std::string, Bytes> keyed[kKeyedLists];
      for (int t = 0; t < kKeyedLists; ++t) LoadKeyedList(document_, t, setup_.package185, &keyed[t]);
      std::vector<TBatchGroupRow> groups;
      LoadBatchGroups(document_, &groups);
      std::vector<TDeclaredVolRow> declared;
      LoadDeclaredVol(document_, setup_.baseDataFile, setup_.marketMaker, &declared);
      std::vector<TSpreadConfig> spreads;
      LoadSpreads(document_, &spreads);

      std::lock_guard<std::mutex> model(modelMutex_);
      for (int t = 0; t < kBlockTypes; ++t) blocks_[t] = std::move(blocks[t]);
      for (int t = 0; t < kKeyedLists; ++t) keyed_[t] = std::move(keyed[t]);
      groups_ = std::move(groups);
      declared_ = std::move(declared);
      spreads_ = std::move(spreads);
    }
  }
  // Called after the document lock is released: a listener that answers with SetConfigBlock
  // reaches SaveBlockSection, which locks documentMutex_ again and would hang on this thread.
  AnnounceAll();
}

// The model is read in one locked step, so the announcement describes a single moment. A block is
// announced even if it is all zeros, a list only when it has rows: with two batch groups and no
// declared volumes, filled[5] is true and filled[6] false.
void SettingsModel::AnnounceAll() {
  const Listeners listeners = CopyListeners();
  Bytes blocks[kBlockTypes];
  bool filled[kListTypes] = {};
  {
    std::lock_guard<std::mutex> model(modelMutex_);
    for (int t = 0; t < kBlockTypes; ++t) blocks[t] = blocks_[t];
    for (int t = 0; t < kKeyedLists; ++t) filled[t] = !keyed_[t].empty();
    filled[5] = !groups_.empty();
    filled[6] = !declared_.empty();
  }
  if (!listeners.trade.empty()) {
    for (int t = 0; t < kBlockTypes; ++t) NotifyBlock(t, blocks[t]);
  }
  for (int t = 0; t < kListTypes; ++t) {
    if (filled[t]) NotifyList(t);
  }
  for (IConfigSpreadInteract* l : listeners.spread) {
    try {
      l->OnSpreadConfig(0);
    } catch (const std::exception& e) {
      log_(std::string("SettingsStore: spread listener failed: ") + e.what());
    }
  }
}

// ---- writing sections ------------------------------------------------------------

void SettingsModel::SaveBlockSection(int type) {
  std::lock_guard<std::mutex> doc(documentMutex_);
  // Before the first load the file has not been read, and saving now would write a section from a
  // model that does not know its contents.
  if (!opened_) return;
  Bytes block;
  {
    std::lock_guard<std::mutex> model(modelMutex_);
    // The block is read again instead of being passed in. When two changes overlap, the writer
    // that gets documentMutex_ last then stores the newest state and not its own older one.
    block = blocks_[type];
  }
  SaveBlock(document_, type, block.data());
  document_.Save();
}

// The pointers lead into the model's own containers, so they hold only while modelMutex_ stays
// locked and nothing is inserted or erased. Keyed rows come in byte order of their names, groups
// and declared volumes in the order they are stored.
std::vector<const std::uint8_t*> SettingsModel::ListRows(int type) {
  std::vector<const std::uint8_t*> rows;
  if (type < kKeyedLists) {
    for (const auto& [name, row] : keyed_[type]) rows.push_back(row.data());
  } else if (type == 5) {
    for (const TBatchGroupRow& g : groups_) rows.push_back(reinterpret_cast<const std::uint8_t*>(&g));
  } else if (type == 6) {
    for (const TDeclaredVolRow& d : declared_) rows.push_back(reinterpret_cast<const std::uint8_t*>(&d));
  }
  return rows;
}

void SettingsModel::SaveListSection(int type) {
  std::lock_guard<std::mutex> doc(documentMutex_);
  if (!opened_) return;
  std::vector<Bytes> copies;
  {
    std::lock_guard<std::mutex> model(modelMutex_);
    std::set<std::string> seen;
    for (const std::uint8_t* r : ListRows(type)) {
      // The declared volumes are written once per name, as they are looked up.
      if (type == 6 && !seen.insert(RowName(r, kRowKeyWidth[6])).second) continue;
      copies.emplace_back(r, r + kConfigRowSize[type]);
    }
  }
  std::vector<const std::uint8_t*> rows;
  for (const Bytes& c : copies) rows.push_back(c.data());
  SaveList(document_, type, rows);
  document_.Save();
}

void SettingsModel::SaveSpreadSection() {
  std::lock_guard<std::mutex> doc(documentMutex_);
  if (!opened_) return;
  std::vector<TSpreadConfig> spreads;
  {
    std::lock_guard<std::mutex> model(modelMutex_);
    spreads = spreads_;
  }
  SaveSpreads(document_, spreads);
  document_.Save();
}

// ---- blocks ----------------------------------------------------------------------

bool SettingsModel::GetBlock(int type, void* out) {
  if (type < 0 || type >= kBlockTypes || out == nullptr) return false;
  std::lock_guard<std::mutex> model(modelMutex_);
  std::memcpy(out, blocks_[type].data(), blocks_[type].size());
  return true;
}

bool SettingsModel::SetConfigBlock(const void* record, int type) {
  if (type < 0 || type >= kBlockTypes || record == nullptr) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(record);
  Bytes copy(bytes, bytes + kConfigBlockSize[type]);
  bool changed = true;
  bool referChanged = false;
  {
    std::lock_guard<std::mutex> model(modelMutex_);
    Bytes& stored = blocks_[type];
    // Block 0 counts as changed even when the bytes are equal, so its listeners are told at each
    // set. The other blocks are compared byte by byte.
    if (type != 0) changed = stored != copy;
    if (changed) {
      // Compared before the assignment below, which overwrites the old byte. Of the quote fields,
      // a change of cQuoteReferType alone, say from 0 to 1, leads to Resubscribe, called once the
      // lock is released.
      if (type == 5) referChanged = stored[offsetof(TBaseQuoteCfg, cQuoteReferType)] != copy[offsetof(TBaseQuoteCfg, cQuoteReferType)];
      stored = copy;
    }
  }
  if (changed) NotifyBlock(type, copy);
  if (referChanged) {
    if (IVornApi* feed = quoteSource_.load()) feed->Resubscribe();
  }
  SaveBlockSection(type);
  return true;
}

// ---- lists -----------------------------------------------------------------------

void SettingsModel::GetConfigRows(IDataContainer* out, int type) {
  if (out == nullptr || type < 0 || type >= kListTypes) return;
  // The rows are handed over from this thread's snapshot after the lock is released, so Add may
  // call back into the model. Pointers to them stay valid until this thread asks for the same list
  // again; fetching a different list leaves them alone.
  std::vector<Bytes>& snapshot = tRowSnapshots[type];
  snapshot.clear();
  {
    std::lock_guard<std::mutex> model(modelMutex_);
    for (const std::uint8_t* r : ListRows(type)) snapshot.emplace_back(r, r + kConfigRowSize[type]);
  }
  for (const Bytes& row : snapshot) out->Add(row.data());
}

bool SettingsModel::SetConfigRows(const void* first, int count, int stride, int type) {
  if (type < 0 || type >= kListTypes) return false;
  const std::size_t size = kConfigRowSize[type];
  // A stride larger than the row size is allowed, and the extra bytes of each step are skipped.
  // Zero rows are accepted even with a null pointer; the list is then announced and saved as it
  // is.
  if (count < 0 || (count > 0 && (first == nullptr || stride < 0 || static_cast<std::size_t>(stride) < size))) {
    log_("SettingsStore: list " + std::to_string(type) + " rows refused: count " + std::to_string(count) +
         ", stride " + std::to_string(stride) + " below the row size " + std::to_string(size));
    return false;
  }
  const auto* base = static_cast<const std::uint8_t*>(first);
  {
    std::lock_guard<std::mutex> model(modelMutex_);
    for (int i = 0; i < count; ++i) {
      Bytes row(base + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride),
                base + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride) + size);
      row[kRowKeyWidth[type] - 1] = 0;  // a name holds at most width - 1 characters
      const std::string name = RowName(row.data(), kRowKeyWidth[type]);
      if (type < kKeyedLists) {
        keyed_[type][name] = std::move(row);
      } else if (type == 5) {
        TBatchGroupRow group;
        std::memcpy(&group, row.data(), sizeof group);
        const std::int32_t members = group.MemberCount;
        // Keeps the count within the members the record has room for, so a reader can loop up to
        // MemberCount: -1 becomes 0, and a count too large becomes kBatchGroupMembers.
        group.MemberCount = std::clamp<std::int32_t>(members, 0, kBatchGroupMembers);
        bool found = false;
        for (TBatchGroupRow& g : groups_) {
          if (RowName(g.GroupNo, sizeof g.GroupNo) == name) {
            g = group;
            found = true;
          }
        }
        if (!found) groups_.push_back(group);
      } else {
        // Only names the base-data file defined have a record to update.
        for (TDeclaredVolRow& d : declared_) {
          if (RowName(d.Key, sizeof d.Key) == name) {
            // The loop ends at the first match, the same record GetDeclaredVol returns and
            // SaveListSection writes.
            std::memcpy(&d, row.data(), sizeof d);
            break;
          }
        }
      }
    }
  }
  NotifyList(type);
  SaveListSection(type);
  return true;
}

bool SettingsModel::DeleteConfigRows(const void* first, int count, int stride, int type) {
  if (type < 0 || type > 5 || first == nullptr || count <= 0 || stride <= 0) return false;
  // Keys of 11, 21 or 101 bytes, or whole rows: a name is read within the
  // smaller of the stride and the list's key width.
  const std::size_t width = std::min<std::size_t>(static_cast<std::size_t>(stride), kRowKeyWidth[type]);
  const auto* base = static_cast<const std::uint8_t*>(first);
  auto nameAt = [&](int i) { return RowName(base + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride), width); };
  if (nameAt(0) == kDefaultName) return false;
  bool removed = false;
  {
    std::lock_guard<std::mutex> model(modelMutex_);
    for (int i = 0; i < count; ++i) {
      // Only the first name is tested against "Default": a later one goes too.
      const std::string name = nameAt(i);
      if (type < kKeyedLists) {
        // erase stands first so that it runs even when removed is already true; the other way
        // round, the short circuit would leave the rows after the first hit in place.
        removed = keyed_[type].erase(name) > 0 || removed;
      } else {
        const auto it = std::find_if(groups_.begin(), groups_.end(), [&](const TBatchGroupRow& g) {
          return RowName(g.GroupNo, sizeof g.GroupNo) == name;
        });
        if (it != groups_.end()) {
          groups_.erase(it);
          removed = true;
        }
      }
    }
  }
  if (!removed) return false;
  NotifyList(type);
  SaveListSection(type);
  return true;
}

void SettingsModel::GetNamedRow(int type, const char* name, void* out, bool fallback) {
  if (type < 1 || type > 4 || out == nullptr) return;
  // The name is cut to the key width, as the stored names are. A null name becomes the empty name,
  // which is looked up like any other before the fallback is tried.
  const std::string key = name != nullptr ? RowName(name, kRowKeyWidth[type]) : std::string();
  std::lock_guard<std::mutex> model(modelMutex_);
  const auto& rows = keyed_[type];
  auto it = rows.find(key);
  if (it == rows.end() && fallback) it = rows.find(kDefaultName);
  if (it != rows.end()) {
    std::memcpy(out, it->second.data(), it->second.size());
  } else if (fallback) {
    std::memset(out, 0, kConfigRowSize[type]);
  }
}

int SettingsModel::GetDeclaredVol(const char* name, void* out) {
  if (name == nullptr || out == nullptr) return 0;
  const std::string key = RowName(name, kRowKeyWidth[6]);
  std::lock_guard<std::mutex> model(modelMutex_);
  for (const TDeclaredVolRow& d : declared_) {
    if (RowName(d.Key, sizeof d.Key) == key) {
      std::memcpy(out, &d, sizeof d);
      return 1;
    }
  }
  return 0;
}

// ---- spreads ---------------------------------------------------------------------

namespace {

// Copies at most N - 1 characters and stops at a zero byte or the source width, so the source
// needs no terminator and the target ends with one. From a 101-byte source into a 51-byte target,
// 50 characters fit.
template <std::size_t N>
void CopyText(char (&to)[N], const char* from, std::size_t width) {
  std::memset(to, 0, N);
  std::memcpy(to, from, strnlen(from, std::min(width, N - 1)));
}

// MarketFeed's definition of a spread: only the legs in use, at most four.
TSelfSpread Definition(const TSpreadConfig& s) {
  TSelfSpread d{};
  CopyText(d.Name, s.SpreadName, sizeof s.SpreadName);
  const std::int64_t count = s.LegCount;
  // Limits the loop to the leg arrays: a LegCount of 6 gives four legs, -1 gives none. The limited
  // number is also what the feed receives as LegCount.
  const std::int64_t legs = std::clamp<std::int64_t>(count, 0, 4);
  for (std::int64_t i = 0; i < legs; ++i) {
    CopyText(d.LegNo[i], s.LegContract[i], sizeof s.LegContract[i]);
    d.LegRatio[i] = static_cast<std::uint64_t>(s.LegValue[i]);
    d.LegDirect[i] = static_cast<char>(s.LegDirection[i]);
  }
  d.LegCount = static_cast<std::uint64_t>(legs);
  d.Precision = s.ByteValue;
  CopyText(d.Formula, s.Formula, sizeof s.Formula);
  return d;
}

}  // namespace

// The records lie back to back, sizeof(TSpreadConfig) apart. A known key is replaced in place and
// a new one appended; a key that comes twice in one call leaves its last record in the model,
// while both definitions go to the feed in order.
int SettingsModel::AddSpreads(const void* first, int count, bool save) {
  if (first == nullptr) return 0;
  std::vector<TSelfSpread> definitions;
  {
    std::lock_guard<std::mutex> model(modelMutex_);
    for (int i = 0; i < count; ++i) {
      TSpreadConfig s;
      std::memcpy(&s, static_cast<const std::uint8_t*>(first) + static_cast<std::size_t>(i) * sizeof s, sizeof s);
      s.SpreadKey[sizeof s.SpreadKey - 1] = 0;
      const std::string key = RowName(s.SpreadKey, sizeof s.SpreadKey);
      const auto it = std::find_if(spreads_.begin(), spreads_.end(),
                                   [&](const TSpreadConfig& o) { return RowName(o.SpreadKey, sizeof o.SpreadKey) == key; });
      if (it != spreads_.end()) *it = s;
      else spreads_.push_back(s);
      definitions.push_back(Definition(s));
    }
  }
  if (IVornApi* feed = quoteSource_.load()) {
    for (const TSelfSpread& d : definitions) feed->AddSelfSpread(&d);
  }
  if (save) SaveSpreadSection();
  return 0;
}

int SettingsModel::GetSpreadCount() {
  std::lock_guard<std::mutex> model(modelMutex_);
  return static_cast<int>(spreads_.size());
}

int SettingsModel::GetSpreads(void* out, int capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  std::lock_guard<std::mutex> model(modelMutex_);
  const int n = std::min(capacity, static_cast<int>(spreads_.size()));
  // An empty vector may give a null data pointer, which memcpy must not get even for zero bytes.
  if (n > 0) std::memcpy(out, spreads_.data(), static_cast<std::size_t>(n) * sizeof(TSpreadConfig));
  return n;
}

// The feed is told first, and also about a key the model does not hold. The result speaks of the
// model alone; with save set, the section is written whether or not a spread was removed.
bool SettingsModel::DeleteSpread(const char* key, bool save) {
  if (key == nullptr) return false;
  char text[101] = {};
  std::memcpy(text, key, strnlen(key, sizeof text - 1));
  if (IVornApi* feed = quoteSource_.load()) feed->DeleteSelfSpread(text);
  bool removed = false;
  {
    std::lock_guard<std::mutex> model(modelMutex_);
    const auto it = std::find_if(spreads_.begin(), spreads_.end(),
                                 [&](const TSpreadConfig& s) { return RowName(s.SpreadKey, sizeof s.SpreadKey) == text; });
    if (it != spreads_.end()) {
      spreads_.erase(it);
      removed = true;
    }
  }
  if (save) SaveSpreadSection();
  return removed;
}

}  // namespace settingsstore
