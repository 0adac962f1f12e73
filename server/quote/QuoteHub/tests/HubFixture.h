// The recording QuoteHubSPI and the fixture of QuoteHub's tests on the
// shared MarketFeed fake, which calls back from its own thread holding the
// lock its subscribe, unsubscribe, sort and history calls take.
#pragma once
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/PluginApi.h>

#include "FakeMarketFeedControl.h"
#include "QuoteHub.h"

namespace quotehub {

using korvane::TGridCell;

// What QuoteHub pushed, by page key.
class Recorder : public korvane::QuoteHubSPI {
 public:
  // Keeps the latest order only: the list is cleared and refilled, whereas the other callbacks
  // append one entry per call. A test reading sorted[key] therefore sees the last sort, not how
  // many there were.
  void OnGridRows(const char* key, const korvane::TSortRow* rows, std::int32_t count) override {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string>& list = sorted[key];
    list.clear();
    for (int i = 0; i < count; ++i) list.emplace_back(rows[i].ContractNo);
    changed.notify_all();
  }
  // Copies the cells, so the record does not depend on the caller's array after the return.
  // cellPushes[key] and redraws[key] grow together under one lock: entry i of one belongs to entry
  // i of the other.
  void OnGridCells(const char* key, const TGridCell* cells, std::int32_t count, bool redraw) override {
    std::lock_guard<std::mutex> lock(mutex);
    cellPushes[key].emplace_back(cells, cells + count);
    redraws[key].push_back(redraw);
    changed.notify_all();
  }
  // std::to_string is needed because a std::uint8_t joined to a string would be added as a
  // character. Code 3 for page "P" with text "x" is stored as "3 P x". QuoteOf counts these
  // entries to learn that a quote has been handled.
  void OnPageNotice(std::uint8_t code, const char* key, const char* text) override {
    std::lock_guard<std::mutex> lock(mutex);
    notices.push_back(std::to_string(code) + " " + key + " " + text);
    changed.notify_all();
  }
  void OnOptionCells(const char* key, const TGridCell* cells, std::int32_t count, bool redraw) override {
    std::lock_guard<std::mutex> lock(mutex);
    putPushes[key].emplace_back(cells, cells + count);
    // The put half's flags get a key of their own, such as "OP/put", so that they don't mix with
    // the call half's flags, which OnGridCells files under "OP".
    redraws[std::string(key) + "/put"].push_back(redraw);
    changed.notify_all();
  }
  void OnOptionPageInfo(const char* key, korvane::TOptionPageInfo info) override {
    std::lock_guard<std::mutex> lock(mutex);
    infos[key].push_back(info);
    changed.notify_all();
  }
  void OnOptionRows(const char* key, const korvane::TOptionRow* rows, std::int32_t count) override {
    std::lock_guard<std::mutex> lock(mutex);
    optionRows[key].emplace_back(rows, rows + count);
    changed.notify_all();
  }
  void OnKLine(const char* key, std::int32_t series, bool appended, const korvane::CltHisQuoteData* bars,
              std::int32_t count) override {
    std::lock_guard<std::mutex> lock(mutex);
    klines[key].push_back({appended, std::vector<korvane::CltHisQuoteData>(bars, bars + count), series});
    changed.notify_all();
  }
  void OnKLineSnapshot(const char* key, korvane::TChartSnapshot snapshot) override {
    std::lock_guard<std::mutex> lock(mutex);
    snapshots[key].push_back(snapshot);
    changed.notify_all();
  }
  void OnDealStat(const char* key, const korvane::TDealStat& stat) override {
    std::lock_guard<std::mutex> lock(mutex);
    stats[key].push_back(stat);
    changed.notify_all();
  }
  void OnDealTicks(const char* key, const void* ticks, std::int32_t count, bool fullList, std::uint8_t,
                   std::int32_t) override {
    std::lock_guard<std::mutex> lock(mutex);
    const auto* first = static_cast<const korvane::TDealTick*>(ticks);
    (fullList ? fullTicks : dealTicks)[key].emplace_back(first, first + count);
    changed.notify_all();
  }
  // Unpacks each group into a Position that owns its data, then stores the whole list as one push.
  // A call with count 0 still adds an empty list, so a test can tell "pushed nothing" from "no
  // push".
  void OnChartPositions(const char* key, const void* groups, std::int32_t count) override {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Position> list;
    const auto* group = static_cast<const korvane::TChartPositionGroup*>(groups);
    for (std::int32_t i = 0; i < count; ++i) {
      Position p;
      // The owner text may fill all 21 bytes without a terminator, so strnlen bounds the length.
      // The contract text at offset 42 has no such bound and relies on its zero byte.
      p.owner = std::string(reinterpret_cast<const char*>(group[i].Head), strnlen(reinterpret_cast<const char*>(group[i].Head), 21));
      p.contract = reinterpret_cast<const char*>(group[i].Head + 42);
      p.direct = static_cast<char>(group[i].Head[143]);
      p.openPrice = group[i].Value1;
      p.quantity = group[i].Value2;
      p.profit = group[i].Value3;
      const auto* items = static_cast<const std::uint8_t*>(group[i].Items);
      // A null Items leaves the list empty, and a negative ItemCount is raised to 0 so the end
      // never falls before the start. A count of 3 copies 3 * kChartPositionItemSize raw bytes.
      if (items != nullptr) p.items.assign(items, items + std::max(group[i].ItemCount, 0) * korvane::kChartPositionItemSize);
      list.push_back(p);
    }
    positions[key].push_back(list);
    changed.notify_all();
  }
  void OnChartMarks(const char* key, const void* marks21, std::int32_t count) override {
    std::lock_guard<std::mutex> lock(mutex);
    const auto* first = static_cast<const korvane::TChartMark*>(marks21);
    marks[key].emplace_back(first, first + count);
    changed.notify_all();
  }
  // Not recorded, and it doesn't wake Wait: a test can't wait on time line pushes through this
  // class.
  void OnTimeLine(const char*, std::int32_t, const korvane::TTimeLinePoint*, std::int32_t) override {}
  void OnDealRows(const char* key, const void* levels, std::int32_t count) override {
    std::lock_guard<std::mutex> lock(mutex);
    const auto* first = static_cast<const korvane::TPriceLevel*>(levels);
    ladders[key].emplace_back(first, first + count);
    changed.notify_all();
  }
  void OnDealSummary(const char* key, korvane::TDealSummary summary) override {
    std::lock_guard<std::mutex> lock(mutex);
    summaries[key].push_back(summary);
    changed.notify_all();
  }
  void OnReviewTrades(const char* key, const void* points, std::int32_t count) override {
    std::lock_guard<std::mutex> lock(mutex);
    const auto* first = static_cast<const korvane::TReviewTrade*>(points);
    reviewTrades[key].emplace_back(first, first + count);
    changed.notify_all();
  }
  void OnReviewOrders(const char* key, const void* orders, std::int32_t count) override {
    std::lock_guard<std::mutex> lock(mutex);
    const auto* first = static_cast<const korvane::TReviewOrder*>(orders);
    reviewOrders[key].emplace_back(first, first + count);
    changed.notify_all();
  }
  void OnReviewState(const char* key, std::int32_t state) override {
    std::lock_guard<std::mutex> lock(mutex);
    reviewStates[key].push_back(state);
    changed.notify_all();
  }
  void OnReviewProfit(const char* key, double profit) override {
    std::lock_guard<std::mutex> lock(mutex);
    reviewProfits[key].push_back(profit);
    changed.notify_all();
  }

  // The predicate runs with the mutex held, so it reads the maps directly; calling Pushes or
  // LastCell from it would lock the same non-recursive mutex again. It is tested before the first
  // sleep, so a push that came earlier still counts. Returns false if it doesn't hold within 20
  // seconds.
  template <class Pred>
  bool Wait(Pred pred) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), pred);
  }
  // A key without pushes gives 0; the lookup leaves an empty entry behind, which does no harm to
  // later counts.
  std::size_t Pushes(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex);
    return cellPushes[key].size();
  }
  // Cells lie row by row with 64 to a row, whatever number of columns the page shows: row 1,
  // column 0 is index 64. At least one push must have come for the key, since back() of an empty
  // list is undefined; an index past the push throws from at().
  TGridCell LastCell(const std::string& key, int row, int column) {
    std::lock_guard<std::mutex> lock(mutex);
    return cellPushes[key].back().at(static_cast<std::size_t>(row * 64 + column));
  }

  // Guards every container below. Callbacks fill them from the feed's thread too, so a test that
  // reads them directly while callbacks may still arrive has to hold it.
  std::mutex mutex;
  std::condition_variable changed;
  // The outer vector holds one entry per push, oldest first, and the inner one that push's cells.
  // Most maps below follow the same pattern.
  std::map<std::string, std::vector<std::vector<TGridCell>>> cellPushes;
  std::map<std::string, std::vector<bool>> redraws;
  std::map<std::string, std::vector<std::string>> sorted;
  std::map<std::string, std::vector<std::vector<TGridCell>>> putPushes;
  std::map<std::string, std::vector<korvane::TOptionPageInfo>> infos;
  // OnKLine fills this by position, so the order of the members matters: appended, bars, series.
  struct KLinePush {
    bool appended;
    std::vector<korvane::CltHisQuoteData> bars;
    std::int32_t series = 0;  // 0 the page's own bars, else a derived series' id
  };
  std::map<std::string, std::vector<KLinePush>> klines;
  std::map<std::string, std::vector<korvane::TChartSnapshot>> snapshots;
  std::map<std::string, std::vector<korvane::TDealStat>> stats;
  std::map<std::string, std::vector<std::vector<korvane::TDealTick>>> dealTicks, fullTicks;
  std::map<std::string, std::vector<std::vector<korvane::TPriceLevel>>> ladders;
  std::map<std::string, std::vector<korvane::TDealSummary>> summaries;
  std::map<std::string, std::vector<std::vector<korvane::TOptionRow>>> optionRows;
  std::map<std::string, std::vector<std::vector<korvane::TReviewTrade>>> reviewTrades;
  std::map<std::string, std::vector<std::vector<korvane::TReviewOrder>>> reviewOrders;
  std::map<std::string, std::vector<std::int32_t>> reviewStates;
  std::map<std::string, std::vector<double>> reviewProfits;
  std::map<std::string, std::vector<std::vector<korvane::TChartMark>>> marks;
  struct Position {
    std::string owner, contract;
    char direct = 0;
    double openPrice = 0, profit = 0;
    std::int32_t quantity = 0;
    std::vector<std::uint8_t> items;
  };
  std::map<std::string, std::vector<std::vector<Position>>> positions;
  std::vector<std::string> notices;
};

inline const char kCu[] = "SHFE|F|CU|2405";
inline const char kAl[] = "SHFE|F|AL|2405";

// Gives each test a freshly loaded feed, a control channel to it and a hub pushing into spi_. Feed
// events are driven by text commands through control_, and time stands still unless the test
// changes now_.
class HubFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() / ("quotehub_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::string error;
    korvane::testing::LoadedMarketFeed loaded;
    const bool ok = korvane::testing::LoadMarketFeedFake(MARKETFEED_FAKE_SO, dir_.string(), nullptr, &loaded, &error);
    // Stored before the assertion: gtest runs TearDown even when SetUp fails, and TearDown needs
    // the handle to free what was loaded.
    lib_ = loaded.handle;
    ASSERT_TRUE(ok) << error;
    feed_ = loaded.api;
    control_ = std::make_unique<korvane::testing::FakeMarketFeedControl>(dir_.string());
    // Each number=value pair sets one quote field. CU starts with a Last (field 4) of 100 between
    // the limits 110 (field 9) and 90 (field 10).
    for (const char* line : {"commodity SHFE|F|CU 0 10", "commodity SHFE|F|AL 0 5", "contract SHFE|F|CU SHFE|F|CU|2405",
                             "contract SHFE|F|AL SHFE|F|AL|2405", "quote SHFE|F|CU|2405 1=100 9=110 10=90 4=100",
                             "quote SHFE|F|AL|2405 1=50 9=55 10=45 4=50"})
      ASSERT_TRUE(control_->Send(line));
    // Waits for the commands to take effect, so the hub starts on a feed that already has these
    // contracts and quotes.
    ASSERT_TRUE(control_->Sync());
    // The test runs the 500 ms passes itself, on its own clock.
    hub_ = std::make_unique<QuoteHub>(feed_, [this] { return now_.load(); }, false);
    hub_->SetSpi(&spi_);
  }
  void TearDown() override {
    // The hub goes first because it works on feed_, whose code lives in the loaded library; only
    // then may the plugin free its objects. The directory they share with control_ goes last.
    hub_.reset();
    if (lib_ != nullptr) {
      if (auto freeAll = reinterpret_cast<OnPluginFreeFn>(::dlsym(lib_, "OnPluginFree"))) freeAll();
    }
    std::filesystem::remove_all(dir_);
  }

  // A page "P" showing the contracts (row tags 1, 2, ...) in the columns.
  void Page(const std::vector<std::uint8_t>& fields, const std::vector<const char*>& contracts) {
    hub_->CreatePage('G', "P");
    hub_->SetPageFields("P", fields.data(), static_cast<std::int32_t>(fields.size()));
    std::vector<korvane::TPageRow> rows(contracts.size());
    for (std::size_t i = 0; i < contracts.size(); ++i) {
      // Zeroes the whole record, so the fields not set below hold no stray bytes. strcpy then
      // needs each contract to fit ContractNo with its terminator.
      std::memset(&rows[i], 0, sizeof rows[i]);
      std::strcpy(rows[i].ContractNo, contracts[i]);
      rows[i].RowTag = static_cast<std::int32_t>(i + 1);
    }
    hub_->SetPageContracts("P", rows.data(), static_cast<std::int32_t>(rows.size()));
    // Both contracts are subscribed whatever the page shows, so a test can also send quotes of a
    // contract that isn't on the page.
    const char keys[2][101] = {"SHFE|F|CU|2405", "SHFE|F|AL|2405"};
    hub_->SubscribeQuote(keys, 2);
  }
  // Sends a quote and waits until the hub has handled it (its page notice
  // comes after the push and the fading step).
  void Quote(const std::string& fields) { QuoteOf(kCu, fields); }
  // The contract must be subscribed and its quote must lead to a notice, or the wait runs its full
  // 20 seconds and fails. Any new notice ends the wait, whichever page it names. A failed
  // assertion here leaves this helper only, not the calling test.
  void QuoteOf(const std::string& contract, const std::string& fields) {
    std::size_t before;
    {
      // The count is taken before sending; taken afterwards, it could already include the awaited
      // notice. With 3 notices before, the wait ends at the 4th. The block releases the mutex,
      // which Wait locks again.
      std::lock_guard<std::mutex> lock(spi_.mutex);
      before = spi_.notices.size();
    }
    ASSERT_TRUE(control_->Send("quote " + contract + " " + fields));
    ASSERT_TRUE(spi_.Wait([&] { return spi_.notices.size() > before; })) << contract << " " << fields;
  }
  // Runs a fake command and waits until the callbacks it makes are done.
  void Run(const std::string& command) {
    ASSERT_TRUE(control_->Send(command));
    ASSERT_TRUE(control_->Sync());
  }
  // Runs the steps, round after round (five at most, stopping at the first
  // error), while every subscribe, unsubscribe, sort and history call of the
  // fake first has its callback thread report the contract (and, for a kind,
  // its bars of that kind) under the fake's lock; a step that calls in
  // holding a lock those callbacks need stalls, which the fake traces.
  // Returns the fake's error trace.
  std::vector<std::string> UnderCrossfire(const std::string& kind, const std::string& contract,
                                          const std::vector<std::function<void()>>& steps) {
    Run("crossfirekind " + kind);
    Run("crossfire " + contract);
    // An error already in the trace before the first round means no step runs at all. Five steps
    // without an error make 25 calls.
    for (int i = 0; i < 5 && control_->Calls("error").empty(); ++i) {
      for (const auto& step : steps) {
        step();
        // Leaves the inner loop only; the outer condition then sees the same error and ends the
        // rounds.
        if (!control_->Calls("error").empty()) break;
      }
    }
    // Switched off before returning, so the test's later calls and the teardown run without the
    // extra reports.
    Run("crossfire -");
    Run("crossfirekind -");
    return control_->Calls("error");
  }
  // The page's current cells, recomputed, without fading.
  TGridCell Cell(int row, int column) {
    // The buffer takes the full 64 by 64 cells, laid out as in LastCell. Page must have created
    // "P" first.
    std::vector<TGridCell> cells(64 * 64);
    hub_->RefreshPage("P", cells.data(), 64, 64);
    return cells[static_cast<std::size_t>(row * 64 + column)];
  }

  std::filesystem::path dir_;
  void* lib_ = nullptr;
  korvane::IVornApi* feed_ = nullptr;
  std::unique_ptr<korvane::testing::FakeMarketFeedControl> control_;
  // Atomic because the hub's clock function may read it on another thread while the test moves it
  // on.
  std::atomic<std::uint64_t> now_{1000};
  Recorder spi_;
  // Declared last and so destroyed first, before spi_ and now_, which it still refers to. TearDown
  // normally resets it earlier.
  std::unique_ptr<QuoteHub> hub_;
};

}  // namespace quotehub
