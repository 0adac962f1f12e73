// What the table tests share: a subscriber of the trade-view and
// configuration categories that copies what it is handed (callbacks may come
// on reader threads) and lets a test wait for a call, and a link fixture
// that receives frames directly or through a fake server on the real pipes.
#pragma once
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <korvane/ClientLinkApi.h>
#include <korvane/DataContainer.h>

#include "DataManager.h"
#include "LinkTestSupport.h"

namespace clientlink::test {

struct TableCall {
  std::string what;  // clear, data, changed, 4140, 4146, block, list, spread
  std::string table;
  std::int64_t a = 0;  // data: echo; changed: kind; block, list: type
  std::int64_t b = 0;  // data: total
  std::uint32_t count = 0;
  std::vector<Bytes> rows;  // the first copyBytes of each row, or the record
};

class RecordingTableSpi : public korvane::ITradeViewsSpi, public korvane::IConfigSpi {
 public:
  // Bytes copied of each row or record handed over.
  explicit RecordingTableSpi(std::size_t copyBytes = 64) : copyBytes_(copyBytes) {}

  void SetCopyBytes(std::size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    copyBytes_ = n;
  }

  void OnTableClear(const char* table) override { Add({.what = "clear", .table = table}); }
  void OnTableData(const char* table, std::int32_t echo, std::uint32_t rowCount, korvane::IDataContainer* rows,
                   std::int32_t total) override {
    TableCall c{.what = "data", .table = table, .a = echo, .b = total, .count = rowCount};
    c.rows = Copy(rows);
    Add(std::move(c));
  }
  void OnTableChanged(const char* table, std::uint32_t kind, korvane::IDataContainer* rows) override {
    TableCall c{.what = "changed", .table = table, .a = kind};
    c.rows = Copy(rows);
    c.count = static_cast<std::uint32_t>(c.rows.size());
    Add(std::move(c));
  }
  void OnTableNtf4140(const void* body) override { Add({.what = "4140", .rows = {Record(body, 73)}}); }
  void OnTableNtf4146(const void* body) override { Add({.what = "4146", .rows = {Record(body, 37)}}); }
  void OnConfigBlock(std::uint8_t type, const void* block) override {
    // Blocks 0 and 5 come whole with their client tails.
    static constexpr std::size_t kSizes[6] = {92, 89, 200, 11, 91, 154};
    Add({.what = "block", .a = type, .rows = {Record(block, type < 6 ? kSizes[type] : 0)}});
  }
  void OnConfigList(std::uint8_t type) override { Add({.what = "list", .a = type}); }

  std::vector<TableCall> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::vector<TableCall> CallsOf(const std::string& what) {
    std::vector<TableCall> out;
    for (TableCall& c : Calls())
      if (c.what == what) out.push_back(std::move(c));
    return out;
  }
  // Waits until `count` calls satisfy pred.
  bool WaitFor(const std::function<bool(const TableCall&)>& pred, std::size_t count = 1, int timeoutMs = kWaitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      std::size_t n = 0;
      for (const TableCall& c : calls_) n += pred(c) ? 1 : 0;
      return n >= count;
    });
  }
  bool WaitFor(const std::string& what, std::size_t count = 1) {
    return WaitFor([&](const TableCall& c) { return c.what == what; }, count);
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }

 private:
  std::vector<Bytes> Copy(korvane::IDataContainer* rows) {
    std::vector<Bytes> out;
    const std::size_t n = copyBytes();
    for (int i = 0; rows && i < rows->Count(); ++i) out.push_back(Record(rows->At(static_cast<std::uint32_t>(i)), n));
    return out;
  }
  static Bytes Record(const void* at, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(at);
    return Bytes(p, p + n);
  }
  std::size_t copyBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return copyBytes_;
  }
  void Add(TableCall call) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(std::move(call));
    }
    changed_.notify_all();
  }

  std::mutex mutex_;  // guards calls_ and copyBytes_
  std::condition_variable changed_;
  std::vector<TableCall> calls_;
  std::size_t copyBytes_;
};

// A link whose reply frames a test delivers directly (Deliver) or, after
// StartWithServer, reads its requests from a fake server on the real pipes.
class TableLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }
  void TearDown() override {
    link.reset();
    server.reset();
  }
  void Build(int writeTimeoutMs = 10000) {
    link.reset();
    link = std::make_unique<TDataManagerApi>(
        TLinkOptions{.clientFolder = install.root, .writeTimeoutMs = writeTimeoutMs});
    link->RegisterSpi(korvane::kSpiTradeViews, static_cast<korvane::ITradeViewsSpi*>(&spi));
    link->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&spi));
  }
  void StartWithServer(int writeTimeoutMs = 10000) {
    server = std::make_unique<FakeServer>(install.root);
    Build(writeTimeoutMs);
    ASSERT_EQ(link->Start(false), 0);
    ASSERT_EQ(IdOf(server->ReadFrame()), 0x0001);
  }
  void Deliver(const Bytes& frame) {
    ASSERT_EQ(link->Core().OnRecvData(frame.data(), static_cast<std::uint32_t>(frame.size()), 5, 0),
              static_cast<int>(frame.size()));
  }
  // The frame a request from this process with these fields would be.
  Bytes Expected(std::uint16_t id, const Bytes& frame, std::uint16_t recordSize, std::uint16_t recordCount,
                 Bytes body, std::uint8_t more = 0) {
    return MakeFrame({.kind = 'T', .id = id, .sequence = SequenceOf(frame), .pid = std::uint32_t(::getpid()),
                      .channel = 5, .more = more, .recordSize = recordSize, .recordCount = recordCount,
                      .body = std::move(body)});
  }
  std::string Log() const { return DataLogText(install.root); }

  TempInstall install;
  RecordingTableSpi spi;
  std::unique_ptr<FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
};

inline Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

template <class T>
Bytes Le(T value) {
  Bytes b(sizeof value);
  std::memcpy(b.data(), &value, sizeof value);
  return b;
}

}  // namespace clientlink::test
