// TradeLedger for the table tests, loaded by a real ServiceHost. It answers
// what it was asked through the server's table callbacks, so a test sees
// every request come back on its reply pipe:
// - QueryTable makes `maxRows` rows (at most 500) of 2,254 bytes; row i
//   starts with the u32 first + i, the rest is the byte (b + i) % 251;
//   the total is 10,000.
// - OpenTable with PushEnabled resets the table and pushes SortColumn keys
//   ("key0", "key1", ...) under the request's kind.
// - SetTableConfig pushes the configuration items back as the keys (the
//   first 51 bytes of each 105-byte item) under kind = the item count.
// - ExportTable pushes one key holding the path under kind 2000 + mode.
// - TableAction pushes no keys under kind 1000 + code.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/DataContainer.h>
#include <korvane/PluginApi.h>

#include "TablesFakeStubs.h"

namespace {

using namespace korvane;

constexpr std::size_t kRowBytes = 2254;
constexpr std::int32_t kMaxQueryRows = 500;

class TKeyList : public IDataContainer {
 public:
  int Count() const override { return static_cast<int>(items.size()); }
  const void* At(std::uint32_t index) const override { return items.at(index); }
  void Clear() override { items.clear(); }
  void Add(const void* record) override { items.push_back(record); }
  void Reserve(std::uint32_t n) override { items.reserve(n); }
  std::vector<const void*> items;
};

class Api : public stubs::ITradeTabStub {
 public:
  void SetResetCallback(TableResetCallback callback) override {
    std::lock_guard<std::mutex> lock(mutex_);
    reset_ = callback;
  }
  void SetRowsCallback(TableRowsCallback callback) override {
    std::lock_guard<std::mutex> lock(mutex_);
    rows_ = callback;
  }

  bool OpenTable(TTableOpenReq req) override {
    if (!req.PushEnabled) return true;
    const std::string name(req.TableName, strnlen(req.TableName, sizeof req.TableName));
    if (TableResetCallback reset = Reset()) reset(name.c_str());
    const std::int32_t keyCount = req.SortColumn;
    std::vector<std::vector<char>> keys(static_cast<std::size_t>(std::max(keyCount, 0)),
                                        std::vector<char>(kTableKeySize, 0));
    TKeyList list;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      std::snprintf(keys[i].data(), kTableKeySize, "key%zu", i);
      list.items.push_back(keys[i].data());
    }
    Push(name.c_str(), req.Kind, &list);
    return true;
  }

  bool ModifyTable(TTableOpenReq) override { return true; }

  bool SetTableConfig(const char* name, const TTableConfigItem* const* items, std::int32_t count) override {
    TKeyList list;
    for (std::int32_t i = 0; i < count; ++i) list.items.push_back(items[i]);
    Push(name, count, &list);
    return true;
  }

  void ExportTable(const char* name, const char* path, std::uint8_t mode) override {
    char key[kTableKeySize] = {};
    std::snprintf(key, sizeof key, "%s", path);
    TKeyList list;
    list.items.push_back(key);
    Push(name, 2000 + mode, &list);
  }

  bool TableAction(const char* name, std::uint8_t code, void* out) override {
    std::memset(out, 0x45, 45);
    TKeyList list;
    Push(name, 1000 + code, &list);
    return true;
  }

  std::int32_t QueryTable(const char*, std::int32_t first, std::int32_t maxRows, IDataContainer* out,
                          std::int32_t* total) override {
    const std::int32_t n = std::min(std::max(maxRows, 0), kMaxQueryRows);
    std::lock_guard<std::mutex> lock(mutex_);
    // The server converts the rows before the next request can come.
    table_.assign(static_cast<std::size_t>(n), std::vector<std::uint8_t>(kRowBytes));
    for (std::int32_t i = 0; i < n; ++i) {
      std::vector<std::uint8_t>& row = table_[static_cast<std::size_t>(i)];
      for (std::size_t b = 0; b < kRowBytes; ++b) row[b] = static_cast<std::uint8_t>((b + i) % 251);
      const std::uint32_t mark = static_cast<std::uint32_t>(first + i);
      std::memcpy(row.data(), &mark, 4);
      out->Add(row.data());
    }
    *total = 10000;
    return n;
  }

  bool GetSelfMatchSummary(const char*, void* out16) override {
    std::memset(out16, 0x16, kSelfMatchSummarySize);
    return true;
  }

 private:
  TableResetCallback Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reset_;
  }
  void Push(const char* name, std::int32_t kind, IDataContainer* keys) {
    TableRowsCallback rows;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      rows = rows_;
    }
    if (rows) rows(name, kind, keys);
  }

  std::mutex mutex_;  // guards the callbacks and table_
  TableResetCallback reset_ = nullptr;
  TableRowsCallback rows_ = nullptr;
  std::vector<std::vector<std::uint8_t>> table_;
};

Api gApi;

}  // namespace

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return &gApi; }
KORVANE_EXPORT void FreePluginApi(void*) {}
