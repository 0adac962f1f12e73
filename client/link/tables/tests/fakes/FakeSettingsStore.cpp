// SettingsStore for the table tests, loaded by a real ServiceHost: an
// in-memory store of the six configuration blocks and seven lists that
// behaves as the real one does towards the server. A set block is stored
// and announced to the block listener (the server pushes it); saved and
// deleted rows change the list and announce it to the list listener (the
// server sends the change notice). Rows of lists 0 to 5 are keyed by their
// leading text, list 6 is a plain sequence; deleting "Default" is refused.
// Every block starts as the byte (type + 1) * 16 + offset % 16; list 1
// starts with one row keyed "Default".
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/PluginApi.h>

#include "TablesFakeStubs.h"

namespace {

using namespace korvane;

std::string Key(const void* row, std::size_t size) {
  const char* text = static_cast<const char*>(row);
  return std::string(text, strnlen(text, size));
}

class Api : public stubs::ISettingsStoreStub {
 public:
  Api() {
    for (int type = 0; type < 6; ++type) {
      blocks_[type].resize(kConfigBlockSize[type]);
      for (std::size_t i = 0; i < blocks_[type].size(); ++i)
        blocks_[type][i] = static_cast<std::uint8_t>((type + 1) * 16 + i % 16);
    }
    std::string fallback(kConfigRowSize[1], '\0');
    std::memcpy(fallback.data(), "Default", 7);
    fallback[101] = 9;
    keyed_[1]["Default"] = fallback;
  }

  bool RegisterSpi(void* listener, int kind) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kind == kConfigTradeListener) blockListener_ = static_cast<IConfigTradeInteract*>(listener);
    if (kind == kConfigListListener) listListener_ = static_cast<IConfigListInteract*>(listener);
    return true;
  }

  bool GetBaseTradeCfg(void* out) override { return GetBlock(0, out); }
  bool GetFastKeyCfg(void* out) override { return GetBlock(1, out); }
  bool GetRiskControlCfg(void* out) override { return GetBlock(2, out); }
  bool GetMessageTipCfg(void* out) override { return GetBlock(3, out); }
  bool GetAdvancedCfg(void* out) override { return GetBlock(4, out); }
  bool GetBaseQuoteCfg(void* out) override { return GetBlock(5, out); }

  bool SetConfigBlock(const void* block, int type) override {
    if (type < 0 || type > 5) return false;
    IConfigTradeInteract* listener;
    std::vector<std::uint8_t> stored;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::memcpy(blocks_[type].data(), block, blocks_[type].size());
      stored = blocks_[type];
      listener = blockListener_;
    }
    if (listener) listener->OnConfigBlock(type, stored.data());
    return true;
  }

  void GetConfigRows(IDataContainer* out, int type) override {
    if (type < 0 || type > 6) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // The server copies the rows before another request can change them.
    if (type == 6) {
      for (const std::string& row : sequence_) out->Add(row.data());
    } else {
      for (const auto& [key, row] : keyed_[type]) out->Add(row.data());
    }
  }

  bool SetConfigRows(const void* first, int count, int stride, int type) override {
    if (type < 0 || type > 6 || stride != static_cast<int>(kConfigRowSize[type])) return false;
    const auto* rows = static_cast<const char*>(first);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (int i = 0; i < count; ++i) {
        std::string row(rows + std::size_t(i) * stride, std::size_t(stride));
        if (type == 6) {
          sequence_.push_back(std::move(row));
        } else {
          keyed_[type][Key(row.data(), row.size())] = std::move(row);
        }
      }
    }
    Announce(type);
    return true;
  }

  bool DeleteConfigRows(const void* first, int count, int stride, int type) override {
    if (type < 0 || type > 5 || count <= 0) return false;
    const auto* keys = static_cast<const char*>(first);
    if (Key(keys, std::size_t(stride)) == "Default") return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (int i = 0; i < count; ++i) keyed_[type].erase(Key(keys + std::size_t(i) * stride, std::size_t(stride)));
    }
    Announce(type);
    return true;
  }

 private:
  bool GetBlock(int type, void* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::memcpy(out, blocks_[type].data(), blocks_[type].size());
    return true;
  }
  void Announce(int type) {
    IConfigListInteract* listener;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      listener = listListener_;
    }
    if (listener) listener->OnConfigList(type);
  }

  std::mutex mutex_;  // guards everything below
  IConfigTradeInteract* blockListener_ = nullptr;
  IConfigListInteract* listListener_ = nullptr;
  std::vector<std::uint8_t> blocks_[6];
  std::map<std::string, std::string> keyed_[6];
  std::vector<std::string> sequence_;
};

Api gApi;

}  // namespace

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return &gApi; }
KORVANE_EXPORT void FreePluginApi(void*) {}
