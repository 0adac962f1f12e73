// A TableCenter with its sinks in this process, over the shared fakes loaded
// as plug-ins: the NativeGateway fake (driven through its control pipe), the
// SharedServices stand-in and the ServerLangPack fake ("#<id>" texts). The
// tick is driven by the test (Tick), the update thread runs.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <korvane/PluginApi.h>

#include "HubFakeControl.h"
#include "Sinks.h"
#include "TableCenter.h"

namespace tradeledger::test {

inline constexpr int kWaitMs = 20000;

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Records as the hub would hold them.
korvane::TOrder MakeOrder(std::int32_t id, char state, const char* user = "U000", char strategyType = 'N');
korvane::TMatch MakeFill(const char* matchNo, std::int32_t qty, const char* contract = "2405", char direct = 'B');
korvane::TPosition MakePosition(const char* positionNo, std::int32_t qty, char direct = 'B');
korvane::TMoney MakeFunds(const char* user, const char* currency, double available);

// Export files read back: the whole file, its CR LF lines, the lines of a
// table exported (mode 0) to `path`, and the cells of a CSV line (each
// unquoted, its padding and tab taken off).
std::string ReadAll(const std::string& path);
std::vector<std::string> Lines(const std::string& text);
std::vector<std::string> ExportLines(TableCenter& center, const std::string& path, const char* table);
std::vector<std::string> CsvCells(const std::string& line);

// What the tick sent: one entry per callback call.
struct Notice {
  std::string kind;  // "reset" or "rows"
  std::string table;
  std::vector<std::string> keys;
};

class Plugins;

class Ledger : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the center (update thread running unless not asked, no tick
  // thread).
  void Build(bool startUpdate = true, bool withFeed = false);

  void Open(const std::string& name, int kind, int sortColumn = 0, bool descending = false, bool push = true,
            int intervalMs = 50);
  bool Configure(const std::string& name, const std::vector<std::pair<std::uint32_t, std::string>>& items);
  std::vector<const void*> Query(const std::string& name, std::int32_t* total = nullptr);
  template <class T>
  std::vector<const T*> Rows(const std::string& name) {
    std::vector<const T*> out;
    for (const void* p : Query(name)) out.push_back(static_cast<const T*>(p));
    return out;
  }
  std::vector<std::int32_t> OrderIds(const std::string& name);
  // Waits until the update thread applied what was posted.
  void Sync();
  // Places an order in the hub fake and lets it report it.
  void PlaceOrder(const korvane::TOrder& order, bool raise = true);
  std::vector<Notice> Ticks(int count);
  std::string Trace();

  hubfake::Control hub;
  std::unique_ptr<TableCenter> center;
  std::unique_ptr<Sinks> sinks;
  Services services;
  std::string folder;
  std::string tracePath;
  // SharedServices: the stand-in, unless a test takes ServiceHost's fake.
  std::string sharedPath = std::string(KORVANE_DIST) + "/server/plugins/SharedServices/SharedServices.so";

 private:
  std::string pipeFolder_;
  std::vector<std::string> env_;
};

}  // namespace tradeledger::test
