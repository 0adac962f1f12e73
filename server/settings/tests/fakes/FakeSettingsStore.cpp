// The shared SettingsStore fake: a server plug-in named SettingsStore
// serving ISettingsStore from memory, for the tests of modules that read or
// change settings without the real store.
//
// README
//   Folder: $KORVANE_SETTINGSSTORE_FAKE_DIR, else the plug-in's own folder:
//     SettingsStore.trace    one line per change received, in call order:
//                            RegisterSpi KIND, UnregisterSpi KIND,
//                            SetConfigBlock TYPE HEX, SetConfigRows TYPE COUNT STRIDE,
//                            DeleteConfigRows TYPE COUNT STRIDE NAME..., AddSpreads COUNT SAVE,
//                            DeleteSpread KEY SAVE
//     SettingsStore.control  a FIFO; one command per line, run on the fake's
//                            own thread (which makes the listener calls):
//     block TYPE HEX         set a block's bytes (shorter: zero-filled)
//     row TYPE HEX           add a row (lists 0-4 and 6 replace a row of the same name)
//     spread HEX             add a TSpreadConfig
//     announce               every block to the block listeners, every
//                            non-empty list and the spread notice, as the real
//                            store's one announcement does
//     ack TOKEN              "ack TOKEN" in the trace once the commands before ran
//   Getters answer from memory: blocks start zeroed, lists empty; the named
//   row getters fall back to "Default" like the real store; GetConfigRows
//   hands out pointers to a copy that stays valid until the next call.
//   FakeControl.h (server/common/testing) drives it from a test:
//   korvane::testing::FakePluginControl(folder, "SettingsStore").
// Growing it: add a command in Command(); trace new calls with Trace().
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <korvane/PluginApi.h>
#include <korvane/SettingsStoreApi.h>

#include "FakeControl.h"

namespace {

using namespace korvane;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kKeyWidth[7] = {21, 101, 101, 101, 101, 11, 101};

std::string Folder() {
  return korvane::testing::FakeFolder("KORVANE_SETTINGSSTORE_FAKE_DIR", reinterpret_cast<void*>(&Folder));
}

void Trace(const std::string& text) {
  static korvane::testing::FakeTrace trace;
  static std::once_flag opened;
  std::call_once(opened, [] { trace.Open(Folder() + "/SettingsStore.trace"); });
  trace.Write(text);
}

std::string Hex(const void* data, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) out += kDigits[p[i] >> 4], out += kDigits[p[i] & 15];
  return out;
}

Bytes FromHex(const std::string& hex, std::size_t size) {
  Bytes out(size, 0);
  for (std::size_t i = 0; i + 1 < hex.size() && i / 2 < size; i += 2) {
    out[i / 2] = static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

std::string Name(const void* row, std::size_t width) {
  const char* text = static_cast<const char*>(row);
  return std::string(text, strnlen(text, width));
}

class Store final : public ISettingsStore {
 public:
  Store() {
    for (int t = 0; t < 6; ++t) blocks_[t].assign(kConfigBlockSize[t], 0);
  }
  ~Store() override { control_.Stop(); }

  void Start() {
    control_.Start(Folder() + "/SettingsStore.control", [this](const std::string& line) {
      try {
        Command(line);
      } catch (const std::exception& e) {
        Trace(std::string("error ") + e.what() + " in: " + line);
      }
    });
  }
  void Stop() { control_.Stop(); }

  bool RegisterSpi(void* listener, int kind) override {
    Trace("RegisterSpi " + std::to_string(kind));
    if (listener == nullptr) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    auto& list = listeners_[kind];
    if (std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
    return true;
  }
  bool UnregisterSpi(void* listener, int kind) override {
    Trace("UnregisterSpi " + std::to_string(kind));
    if (listener == nullptr) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    auto& list = listeners_[kind];
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
    return true;
  }
  bool GetBaseTradeCfg(void* out) override { return GetBlock(0, out); }
  bool GetFastKeyCfg(void* out) override { return GetBlock(1, out); }
  bool GetRiskControlCfg(void* out) override { return GetBlock(2, out); }
  bool GetMessageTipCfg(void* out) override { return GetBlock(3, out); }
  bool GetAdvancedCfg(void* out) override { return GetBlock(4, out); }
  bool GetBaseQuoteCfg(void* out) override { return GetBlock(5, out); }
  bool SetConfigBlock(const void* block, int type) override {
    if (block == nullptr || type < 0 || type > 5) return false;
    Trace("SetConfigBlock " + std::to_string(type) + " " + Hex(block, kConfigBlockSize[type]));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::memcpy(blocks_[type].data(), block, kConfigBlockSize[type]);
    }
    NotifyBlock(type);
    return true;
  }
  void GetConfigRows(IDataContainer* out, int type) override {
    if (out == nullptr || type < 0 || type > 6) return;
    std::lock_guard<std::mutex> lock(mutex_);
    snapshot_[type] = rows_[type];
    for (const Bytes& r : snapshot_[type]) out->Add(r.data());
  }
  bool SetConfigRows(const void* first, int count, int stride, int type) override {
    Trace("SetConfigRows " + std::to_string(type) + " " + std::to_string(count) + " " + std::to_string(stride));
    if (type < 0 || type > 6 || count < 0 || (count > 0 && (first == nullptr || stride < int(kConfigRowSize[type]))))
      return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (int i = 0; i < count; ++i) {
        const auto* r = static_cast<const std::uint8_t*>(first) + std::size_t(i) * std::size_t(stride);
        AddRow(type, Bytes(r, r + kConfigRowSize[type]));
      }
    }
    NotifyList(type);
    return true;
  }
  bool DeleteConfigRows(const void* first, int count, int stride, int type) override {
    std::string line = "DeleteConfigRows " + std::to_string(type) + " " + std::to_string(count) + " " +
                       std::to_string(stride);
    if (type < 0 || type > 5 || first == nullptr || count <= 0 || stride <= 0) {
      Trace(line);
      return false;
    }
    const std::size_t width = std::min<std::size_t>(std::size_t(stride), kKeyWidth[type]);
    bool removed = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (int i = 0; i < count; ++i) {
        const std::string name = Name(static_cast<const std::uint8_t*>(first) + std::size_t(i) * std::size_t(stride), width);
        line += " " + name;
        if (name == "Default") continue;
        auto& rows = rows_[type];
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const Bytes& r) { return Name(r.data(), kKeyWidth[type]) == name; });
        if (it != rows.end()) {
          rows.erase(it);
          removed = true;
        }
      }
    }
    Trace(line);
    if (removed) NotifyList(type);
    return removed;
  }
  void GetDefaultOrderQty(const char* name, void* out) override { GetRow(1, name, out, true); }
  void GetOverPrice(const char* name, void* out) override { GetRow(2, name, out, true); }
  void GetAssistOrder(const char* name, void* out) override { GetRow(3, name, out, true); }
  void GetStopLoss(const char* name, void* out) override { GetRow(4, name, out, false); }
  int AddSpreads(const void* first, int count, bool save) override {
    Trace("AddSpreads " + std::to_string(count) + " " + std::to_string(save));
    if (first == nullptr) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < count; ++i) {
      TSpreadConfig s;
      std::memcpy(&s, static_cast<const std::uint8_t*>(first) + std::size_t(i) * sizeof s, sizeof s);
      AddSpread(s);
    }
    return 0;
  }
  int GetSpreadCount() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(spreads_.size());
  }
  int GetSpreads(void* out, int capacity) override {
    if (out == nullptr || capacity <= 0) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const int n = std::min(capacity, int(spreads_.size()));
    std::memcpy(out, spreads_.data(), std::size_t(n) * sizeof(TSpreadConfig));
    return n;
  }
  bool DeleteSpread(const char* key, bool save) override {
    const std::string k = key != nullptr ? Name(key, 101) : "";
    Trace("DeleteSpread " + k + " " + std::to_string(save));
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = std::find_if(spreads_.begin(), spreads_.end(), [&](const TSpreadConfig& s) { return Name(s.SpreadKey, 101) == k; });
    if (it == spreads_.end()) return false;
    spreads_.erase(it);
    return true;
  }
  int GetDeclaredVol(const char* name, void* out) override {
    if (name == nullptr || out == nullptr) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Bytes& r : rows_[6]) {
      if (Name(r.data(), 101) == Name(name, 101)) {
        std::memcpy(out, r.data(), r.size());
        return 1;
      }
    }
    return 0;
  }

 private:
  bool GetBlock(int type, void* out) {
    if (out == nullptr) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    std::memcpy(out, blocks_[type].data(), blocks_[type].size());
    return true;
  }
  void GetRow(int type, const char* name, void* out, bool fallback) {
    if (out == nullptr) return;
    const std::string key = name != nullptr ? Name(name, 101) : "";
    std::lock_guard<std::mutex> lock(mutex_);
    auto find = [&](const std::string& n) -> const Bytes* {
      for (const Bytes& r : rows_[type])
        if (Name(r.data(), 101) == n) return &r;
      return nullptr;
    };
    const Bytes* found = find(key);
    if (found == nullptr && fallback) found = find("Default");
    if (found != nullptr) std::memcpy(out, found->data(), found->size());
    else if (fallback) std::memset(out, 0, kConfigRowSize[type]);
  }
  void AddRow(int type, Bytes row) {  // mutex_ held
    auto& rows = rows_[type];
    if (type != 5) {
      const std::string name = Name(row.data(), kKeyWidth[type]);
      for (Bytes& r : rows) {
        if (Name(r.data(), kKeyWidth[type]) == name) {
          r = std::move(row);
          return;
        }
      }
    }
    rows.push_back(std::move(row));
  }
  void AddSpread(const TSpreadConfig& s) {  // mutex_ held
    for (TSpreadConfig& o : spreads_) {
      if (Name(o.SpreadKey, 101) == Name(s.SpreadKey, 101)) {
        o = s;
        return;
      }
    }
    spreads_.push_back(s);
  }
  std::vector<void*> Listeners(int kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    return listeners_[kind];
  }
  void NotifyBlock(int type) {
    Bytes block;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      block = blocks_[type];
    }
    for (void* l : Listeners(kConfigTradeListener)) static_cast<IConfigTradeInteract*>(l)->OnConfigBlock(type, block.data());
  }
  void NotifyList(int type) {
    for (void* l : Listeners(kConfigListListener)) static_cast<IConfigListInteract*>(l)->OnConfigList(type);
  }

  void Command(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "block") {
      int type = -1;
      std::string hex;
      in >> type >> hex;
      if (type < 0 || type > 5) throw std::runtime_error("block type");
      std::lock_guard<std::mutex> lock(mutex_);
      blocks_[type] = FromHex(hex, kConfigBlockSize[type]);
    } else if (verb == "row") {
      int type = -1;
      std::string hex;
      in >> type >> hex;
      if (type < 0 || type > 6) throw std::runtime_error("list type");
      std::lock_guard<std::mutex> lock(mutex_);
      AddRow(type, FromHex(hex, kConfigRowSize[type]));
    } else if (verb == "spread") {
      std::string hex;
      in >> hex;
      const Bytes b = FromHex(hex, sizeof(TSpreadConfig));
      TSpreadConfig s;
      std::memcpy(&s, b.data(), sizeof s);
      std::lock_guard<std::mutex> lock(mutex_);
      AddSpread(s);
    } else if (verb == "announce") {
      if (!Listeners(kConfigTradeListener).empty()) {
        for (int t = 0; t < 6; ++t) NotifyBlock(t);
      }
      for (int t = 0; t < 7; ++t) {
        bool filled;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          filled = !rows_[t].empty();
        }
        if (filled) NotifyList(t);
      }
      for (void* l : Listeners(kConfigSpreadListener)) static_cast<IConfigSpreadInteract*>(l)->OnSpreadConfig(0);
    } else if (verb == "ack") {
      std::string token;
      in >> token;
      Trace("ack " + token);
    } else if (!verb.empty()) {
      Trace("error unknown command: " + line);
    }
  }

  std::mutex mutex_;  // guards everything below; never held while calling a listener
  Bytes blocks_[6];
  std::vector<Bytes> rows_[7];
  std::vector<Bytes> snapshot_[7];
  std::vector<TSpreadConfig> spreads_;
  std::map<int, std::vector<void*>> listeners_;
  korvane::testing::FakeControlFifo control_;
};

Store gStore;

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }
KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi*) {
  gStore.Start();
  return 0;
}
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return static_cast<ISettingsStore*>(&gStore); }
KORVANE_EXPORT void FreePluginApi(void*) {}
KORVANE_EXPORT int OnPluginFree() {
  gStore.Stop();
  return 0;
}
