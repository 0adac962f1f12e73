// The chart look-ups and line drags of SharedServices, on the real plug-in
// loaded into this process from a temporary installation, over a trade hub
// of the test's own: its position totals and held orders, what it is asked
// to change, and the chart-page callbacks that hear of its changes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/ContractKey.h>
#include <korvane/PluginApi.h>
#include <korvane/SharedServicesApi.h>
#include <korvane/TradeApi.h>

#include "ShellLinesStubs.h"
#include "TestSupport.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCopper = "SHFE|F|CU|2309";
constexpr const char* kZinc = "SHFE|F|ZN|2309";
constexpr const char* kSpreadKey = "SPD|s|CU2309|CU2310";

// The hub: orders by id and position totals, reported to its subscribers as
// the hub reports them; the changes asked of it are kept.
class LinesHub : public korvane::stubs::ITradeApiStub, public korvane::stubs::ITradeDataStub {
 public:
  korvane::ITradeData* GetTradeData() override { return this; }
  void RegisterSpi(korvane::ITradeSpi* spi) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    spis_.push_back(spi);
  }
  void LockData() override { mutex_.lock(); }
  void UnlockData() override { mutex_.unlock(); }
  korvane::TOrder* GetOrder(std::uint32_t id) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto found = orders_.find(static_cast<std::int32_t>(id));
    return found == orders_.end() ? nullptr : &found->second;
  }
  // Flag 8: the strategy orders in a working state, as the hub lists them.
  void GetWorkingOrders(korvane::IDataContainer* out, int flags, const char*) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& [id, o] : orders_) {
      const bool strategy = std::strchr("BDEFGHIJLRSX", o.Insert.StrategyType) != nullptr;
      const bool working = std::strchr("24578CDEG", o.OrderState) != nullptr;
      if (working && (flags != 8 || strategy)) out->Add(&o);
    }
  }
  void GetPositionTotals(korvane::IDataContainer* out, const char*) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& p : totals_)
      if (p.PositionQty != 0) out->Add(&p);
  }
  int ModifyOrder(const korvane::TOrderModify* modify) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    modifies_.push_back(*modify);
    return 0;
  }

  struct Order {
    char kind = 'D';
    char state = '2';
    char direct = 'B';
    double trigger = 0;
    double value1 = 0;
    std::int32_t qty = 1;
    char triggerMode = 'L';
    const char* contract = kCopper;
    const char* user = "10001";
    char offset = 'O';
  };
  // An order held or changed: its id, reported to the subscribers.
  std::int32_t Put(std::int32_t id, const Order& o) {
    korvane::TOrder order{};
    korvane::TContractSignKey key{};
    korvane::ContractTextToKey("SIM", o.contract, key);
    std::memcpy(order.Insert.Sign, key.Sign, sizeof key.Sign);
    order.Insert.Contract = key.Key;
    std::strcpy(order.Insert.UserNo, o.user);
    order.Insert.StrategyType = o.kind;
    order.Insert.Direct = o.direct;
    order.Insert.Offset = o.offset;
    order.Insert.Hedge = 'T';
    order.Insert.OrderType = '2';
    order.Insert.OrderPrice = o.trigger;
    order.Insert.TriggerPrice = o.trigger;
    order.Insert.TriggerMode = o.triggerMode;
    order.Insert.TriggerCondition = o.triggerMode == 'N' ? 'N' : 'G';
    order.Insert.ReqValue1 = o.value1;
    order.Insert.OrderQty = o.qty;
    order.OrderId = id;
    order.OrderState = o.state;
    std::vector<korvane::ITradeSpi*> spis;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      orders_[id] = order;
      spis = spis_;
    }
    for (korvane::ITradeSpi* spi : spis) spi->OnOrder(&order);
    return id;
  }
  void Position(const char* contract, char direct, std::int32_t qty, double price, const char* user = "10001") {
    korvane::TPosition total{};
    korvane::TContractSignKey key{};
    korvane::ContractTextToKey("SIM", contract, key);
    std::memcpy(total.Sign, key.Sign, sizeof key.Sign);
    std::memcpy(&total.Contract, &key.Key, sizeof total.Contract);
    std::strcpy(total.UserNo, user);
    total.Direct = direct;
    total.Hedge = 'T';
    total.OpenPrice = price;
    total.PositionQty = qty;
    total.FloatProfitTrade = 7.5;
    std::vector<korvane::ITradeSpi*> spis;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      totals_.push_back(total);
      spis = spis_;
    }
    for (korvane::ITradeSpi* spi : spis) spi->OnPositionTotal(&total);
  }
  std::vector<korvane::TOrderModify> Modifies() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return modifies_;
  }
  void Reset() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    orders_.clear();
    totals_.clear();
    modifies_.clear();
  }

 private:
  std::recursive_mutex mutex_;  // guards everything below; LockData holds it for the caller
  std::vector<korvane::ITradeSpi*> spis_;
  std::map<std::int32_t, korvane::TOrder> orders_;
  std::vector<korvane::TPosition> totals_;
  std::vector<korvane::TOrderModify> modifies_;
};

class LinesLoader : public TModuleLoaderApi {
 public:
  explicit LinesLoader(LinesHub* hub) : hub_(hub) {}
  void* CreatePluginApi(const wchar_t* name, const wchar_t*) override {
    return std::wstring(name) == L"NativeGateway" ? static_cast<korvane::ITradeApi*>(hub_) : nullptr;
  }
  void FreePluginApi(const wchar_t*, void*) override {}

 private:
  LinesHub* hub_;
};

// A chart page's callbacks: what operations 1, 6 and 10 brought.
class LinesPage : public korvane::ICommonInteractStrategy {
 public:
  struct Heard {
    int operation;
    std::string contract;  // the key at 21 as a contract text
    char letter;           // byte 212 of an operation 10 record
  };
  void OnInteract1(const void* record) override { Hear(1, record); }
  void OnInteract6(const void*) override { Hear(6, nullptr); }
  void OnInteract10(const void* record) override { Hear(10, record); }
  // Waits until `n` calls came; all of them.
  std::vector<Heard> Wait(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::seconds(20), [&] { return heard_.size() >= n; });
    return heard_;
  }
  // Waits for a call of the operation.
  bool WaitFor(int operation) {
    std::unique_lock<std::mutex> lock(mutex_);
    return wake_.wait_for(lock, std::chrono::seconds(20), [&] {
      for (const Heard& h : heard_)
        if (h.operation == operation) return true;
      return false;
    });
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    heard_.clear();
  }

 private:
  void Hear(int operation, const void* record) {
    Heard h{operation, "", 0};
    if (record != nullptr) {
      korvane::TContractKey key;
      std::memcpy(&key, static_cast<const std::uint8_t*>(record) + 21, sizeof key);
      h.contract = korvane::ContractKeyText(key);
      if (operation == 10) h.letter = static_cast<const char*>(record)[212];
    }
    std::lock_guard<std::mutex> lock(mutex_);
    heard_.push_back(h);
    wake_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Heard> heard_;
};

class ChartLinesPlugin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = new std::string(servicehost::test::MakeTempFolder("chartlines"));
    const fs::path plugin = fs::path(*root) / "server/plugins/SharedServices";
    fs::create_directories(plugin);
    fs::create_directories(fs::path(*root) / "server/config/SharedServices");
    fs::copy_file(std::string(KORVANE_DIST) + "/server/plugins/SharedServices/SharedServices.so",
                  plugin / "SharedServices.so");
    void* library = ::dlopen((plugin / "SharedServices.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(library, "OnPluginInit"));
    auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(library, "CreatePluginApi"));
    ASSERT_TRUE(init != nullptr && create != nullptr);
    hub = new LinesHub;
    loader = new LinesLoader(hub);
    init(loader);
    services = static_cast<korvane::ISharedServices*>(create(L"1.0.0.1"));
    page = new LinesPage;
    services->RegisterInteract(page, korvane::kInteractStrategy);
  }
  static void TearDownTestSuite() {
    // The library stays loaded (as the loaders leave plug-ins) and keeps its
    // hub and callbacks; its folder goes.
    servicehost::test::RemoveTree(*root);
  }
  void SetUp() override {
    hub->Reset();
    page->Clear();
  }

  static std::vector<korvane::TChartPositionRecord> Positions(const char* contract) {
    const void* records[128] = {};
    const std::int32_t n = services->ContractPositions(contract, records, 128);
    std::vector<korvane::TChartPositionRecord> out(static_cast<std::size_t>(std::max(n, 0)));
    for (std::size_t i = 0; i < out.size(); ++i) std::memcpy(&out[i], records[i], sizeof out[i]);
    return out;
  }
  struct Detail {
    std::uint32_t id, sides, qty;
    double price1, price2;
    std::uint8_t mark;
  };
  static std::vector<Detail> Details(const korvane::TChartPositionRecord& position) {
    std::vector<std::uint8_t> block(korvane::kPositionDetailBlock, 0);
    const std::int32_t n = services->PositionDetails(0, block.data(), 128, &position);
    std::vector<Detail> out;
    for (std::int32_t i = 0; i < n; ++i) {
      const std::uint8_t* r = block.data() + i * korvane::kPositionDetailSize;
      Detail d;
      std::memcpy(&d.id, r, 4);
      std::memcpy(&d.sides, r + 4, 4);
      std::memcpy(&d.qty, r + 8, 4);
      std::memcpy(&d.price1, r + 12, 8);
      std::memcpy(&d.price2, r + 20, 8);
      d.mark = r[28];
      out.push_back(d);
    }
    return out;
  }
  static std::vector<korvane::TChartTradeRecord> Marks(int list, const char* contract) {
    const void* records[128] = {};
    const std::int32_t n = list == 1 ? services->MarkList1(nullptr, records, 128, contract)
                                     : services->MarkList2(contract, 0, records, 128);
    std::vector<korvane::TChartTradeRecord> out(static_cast<std::size_t>(std::max(n, 0)));
    for (std::size_t i = 0; i < out.size(); ++i) std::memcpy(&out[i], records[i], sizeof out[i]);
    return out;
  }
  static std::string Log() { return servicehost::test::ReadFile(*root + "/server/log/SharedServices.log"); }

  static std::string* root;
  static LinesHub* hub;
  static LinesLoader* loader;
  static LinesPage* page;
  static korvane::ISharedServices* services;
};
std::string* ChartLinesPlugin::root = nullptr;
LinesHub* ChartLinesPlugin::hub = nullptr;
LinesLoader* ChartLinesPlugin::loader = nullptr;
LinesPage* ChartLinesPlugin::page = nullptr;
korvane::ISharedServices* ChartLinesPlugin::services = nullptr;

TEST_F(ChartLinesPlugin, APositionTotalWithLotsIsOneLineWithItsAverage) {
  hub->Position(kCopper, 'B', 2, 68010.5);
  hub->Position(kCopper, 'S', 0, 0);  // a total without lots
  hub->Position(kZinc, 'S', 3, 21000);
  hub->Position(kCopper, 'S', 1, 68100, "10002");
  const auto positions = Positions(kCopper);
  ASSERT_EQ(positions.size(), 2u);
  const korvane::TChartPositionRecord& p = positions[0];
  EXPECT_STREQ(p.Owner[0], "10001");
  EXPECT_STREQ(p.Owner[1], "SIM");
  EXPECT_STREQ(p.ContractNo, kCopper);
  EXPECT_EQ(p.Direct, 'B');
  EXPECT_EQ(p.Kind, 'T');
  EXPECT_DOUBLE_EQ(p.OpenPrice, 68010.5);
  EXPECT_EQ(p.Quantity, 2u);
  EXPECT_DOUBLE_EQ(p.Profit, 7.5);
  EXPECT_STREQ(positions[1].Owner[0], "10002");
  EXPECT_EQ(positions[1].Direct, 'S');
  ASSERT_EQ(Positions(kZinc).size(), 1u);
  EXPECT_TRUE(Positions("SHFE|F|AL|2309").empty());
}

// The held stops drawn on a long position: its user's, of its contract, on
// the selling side, waiting or suspended; trailing stops are not drawn.
TEST_F(ChartLinesPlugin, APositionsHeldStopsAreItsDetails) {
  hub->Position(kCopper, 'B', 2, 68000);
  struct Case {
    const char* name;
    LinesHub::Order order;
    bool drawn;
  };
  const Case cases[] = {
      {"stop-loss E", {.kind = 'E', .direct = 'S', .value1 = 67500, .qty = 2}, true},
      {"take-profit F suspended", {.kind = 'F', .state = 'D', .direct = 'S', .value1 = 69000}, true},
      {"attached stop S", {.kind = 'S', .direct = 'S', .value1 = 67600}, true},
      {"break-even H", {.kind = 'H', .direct = 'S', .value1 = 68100}, true},
      {"trailing G", {.kind = 'G', .direct = 'S', .value1 = 50}, false},
      {"trailing L", {.kind = 'L', .direct = 'S', .value1 = 50}, false},
      {"cancelled E", {.kind = 'E', .state = '9', .direct = 'S', .value1 = 67000}, false},
      {"E on the buying side", {.kind = 'E', .direct = 'B', .value1 = 67000}, false},
      {"E of another user", {.kind = 'E', .direct = 'S', .value1 = 67000, .user = "10002"}, false},
      {"E of another contract", {.kind = 'E', .direct = 'S', .value1 = 67000, .contract = kZinc}, false},
      {"condition order D", {.kind = 'D', .direct = 'S', .trigger = 67000}, false},
  };
  std::map<std::uint32_t, const Case*> byId;
  std::int32_t id = 9001;
  for (const Case& c : cases) byId[static_cast<std::uint32_t>(hub->Put(id++, c.order))] = &c;
  const auto positions = Positions(kCopper);
  ASSERT_EQ(positions.size(), 1u);
  std::map<std::uint32_t, Detail> details;
  for (const Detail& d : Details(positions[0])) details[d.id] = d;
  for (const auto& [orderId, c] : byId) {
    const auto found = details.find(orderId);
    ASSERT_EQ(found != details.end(), c->drawn) << c->name;
    if (!c->drawn) continue;
    EXPECT_EQ(found->second.sides, 1u) << c->name;
    EXPECT_EQ(found->second.qty, static_cast<std::uint32_t>(c->order.qty)) << c->name;
    EXPECT_DOUBLE_EQ(found->second.price1, c->order.value1) << c->name;
    EXPECT_DOUBLE_EQ(found->second.price2, 0) << c->name;
    EXPECT_EQ(found->second.mark, 0) << c->name;
  }
}

// The condition lines of a plain contract: held condition orders with a
// price trigger, at their trigger, movable.
TEST_F(ChartLinesPlugin, HeldConditionOrdersWithAPriceTriggerAreTheContractsMarks) {
  struct Case {
    const char* name;
    LinesHub::Order order;
    bool listed;
  };
  const Case cases[] = {
      {"condition D", {.kind = 'D', .direct = 'B', .trigger = 67900, .qty = 3}, true},
      {"paused D", {.kind = 'D', .state = 'D', .direct = 'S', .trigger = 68200, .offset = 'C'}, true},
      {"close-choice J", {.kind = 'J', .trigger = 67800, .offset = 'C'}, true},
      {"with stops X", {.kind = 'X', .trigger = 67700}, true},
      {"time-only D", {.kind = 'D', .trigger = 0, .triggerMode = 'N'}, false},
      {"triggered D", {.kind = 'D', .state = '4', .trigger = 67600}, false},
      {"plain order", {.kind = 'N', .state = '4', .trigger = 67500}, false},
      {"stop E", {.kind = 'E', .direct = 'S', .value1 = 67000}, false},
      {"D of another contract", {.kind = 'D', .trigger = 21000, .contract = kZinc}, false},
  };
  std::map<std::int32_t, const Case*> byId;
  std::int32_t id = 9101;
  for (const Case& c : cases) byId[hub->Put(id++, c.order)] = &c;
  std::map<std::int32_t, korvane::TChartTradeRecord> marks;
  for (const auto& m : Marks(2, kCopper)) marks[m.Time] = m;
  for (const auto& [orderId, c] : byId) {
    const auto found = marks.find(orderId);
    ASSERT_EQ(found != marks.end(), c->listed) << c->name;
    if (!c->listed) continue;
    const korvane::TChartTradeRecord& m = found->second;
    EXPECT_DOUBLE_EQ(m.Price, c->order.trigger) << c->name;
    EXPECT_EQ(m.Quantity, c->order.qty) << c->name;
    EXPECT_EQ(m.Direct, c->order.direct) << c->name;
    EXPECT_EQ(m.Offset, c->order.offset) << c->name;
    EXPECT_EQ(m.Kind, c->order.kind) << c->name;
    EXPECT_EQ(m.State, c->order.state) << c->name;
  }
  EXPECT_TRUE(Marks(1, kCopper).empty()) << "held orders on the spread list";
}

TEST_F(ChartLinesPlugin, AWorkingSpreadOrderIsOnItsKeysListOnly) {
  std::vector<std::uint8_t> record(korvane::kSpreadOrderInsertSize, 0);
  std::memcpy(record.data(), kSpreadKey, std::strlen(kSpreadKey));
  record[offsetof(korvane::TSpreadOrderRecord, Direct)] = 'B';
  const double trigger = -35;
  const std::int32_t qty = 4;
  std::memcpy(record.data() + korvane::strategy_order::kAmount, &trigger, 8);
  std::memcpy(record.data() + korvane::strategy_order::kFirstNumber, &qty, 4);
  ASSERT_EQ(services->SpreadOrderInsert(record.data(), 0), 0);
  const auto marks = Marks(1, kSpreadKey);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_GT(marks[0].Time, 0);
  EXPECT_DOUBLE_EQ(marks[0].Price, -35);
  EXPECT_EQ(marks[0].Quantity, 4);
  EXPECT_EQ(marks[0].Direct, 'B');
  EXPECT_TRUE(Marks(1, "SPD|s|ZN2309|ZN2310").empty());
  EXPECT_TRUE(Marks(2, kSpreadKey).empty());
  // The change reaches the pages through operation 6; a cancelled order is off the list.
  EXPECT_TRUE(page->WaitFor(6));
  ASSERT_EQ(services->SpreadOrderCancel(static_cast<std::uint32_t>(marks[0].Time)), 0);
  EXPECT_TRUE(Marks(1, kSpreadKey).empty());
}

// A dragged line's held order takes the new price (a condition order's
// trigger, a stop's price) and quantity, in place; any other id changes nothing.
TEST_F(ChartLinesPlugin, ADraggedLineChangesItsHeldOrder) {
  hub->Put(9201, {.kind = 'D', .state = 'D', .trigger = 67900, .value1 = 0, .qty = 3});
  hub->Put(9202, {.kind = 'E', .state = 'D', .direct = 'S', .trigger = 0, .value1 = 67500, .qty = 2});
  hub->Put(9203, {.kind = 'N', .state = '4', .trigger = 67000});
  hub->Put(9204, {.kind = 'D', .state = '9', .trigger = 67000});
  struct Case {
    const char* name;
    std::int32_t id;
    double price;
    std::int32_t qty;
    bool changed;
    double trigger, value1;
    std::int32_t orderQty;
  };
  const Case cases[] = {
      {"condition order", 9201, 68050, 5, true, 68050, 0, 5},
      {"condition order, no quantity", 9201, 68060, 0, true, 68060, 0, 3},
      {"stop order", 9202, 67400, 2, true, 0, 67400, 2},
      {"plain order", 9203, 66000, 1, false, 0, 0, 0},
      {"cancelled condition order", 9204, 66000, 1, false, 0, 0, 0},
      {"unknown id", 4242, 66000, 1, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::size_t before = hub->Modifies().size();
    const double bytes[2] = {c.price, 68000};
    EXPECT_EQ(services->Op6800(c.id, bytes, c.qty), c.changed ? 0 : 1) << c.name;
    const auto modifies = hub->Modifies();
    ASSERT_EQ(modifies.size(), before + (c.changed ? 1 : 0)) << c.name;
    if (!c.changed) continue;
    const korvane::TOrderModify& m = modifies.back();
    EXPECT_EQ(m.OrderId, c.id) << c.name;
    EXPECT_DOUBLE_EQ(m.Insert.TriggerPrice, c.trigger) << c.name;
    EXPECT_DOUBLE_EQ(m.Insert.ReqValue1, c.value1) << c.name;
    EXPECT_EQ(m.Insert.OrderQty, c.orderQty) << c.name;
    EXPECT_EQ(m.Insert.Offset, 'N') << c.name;  // in place
    EXPECT_EQ(m.Insert.StrategyType, hub->GetOrder(static_cast<std::uint32_t>(c.id))->Insert.StrategyType) << c.name;
  }
  EXPECT_NE(Log().find("line of order 9203 dragged to 66000: not a held order"), std::string::npos) << Log();
}

// The hub's changes reach the chart pages: a held order's through
// operation 10 (its contract, 'N' at 212), a position's through operation 1.
TEST_F(ChartLinesPlugin, HeldOrderAndPositionChangesReachTheChartPages) {
  Positions(kCopper);  // a chart asked: the hub's changes are followed
  hub->Put(9301, {.kind = 'N', .state = '4', .trigger = 67000});  // a plain order: no page hears it
  hub->Put(9302, {.kind = 'E', .direct = 'S', .value1 = 67500});
  hub->Position(kZinc, 'B', 1, 21000);
  hub->Put(9303, {.kind = 'D', .state = 'D', .trigger = 67900, .contract = kZinc});
  const auto heard = page->Wait(3);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].operation, 10);
  EXPECT_EQ(heard[0].contract, kCopper);
  EXPECT_EQ(heard[0].letter, 'N');
  EXPECT_EQ(heard[1].operation, 1);
  EXPECT_EQ(heard[1].contract, kZinc);
  EXPECT_EQ(heard[2].operation, 10);
  EXPECT_EQ(heard[2].contract, kZinc);
  EXPECT_EQ(heard[2].letter, 'N');
}

}  // namespace
}  // namespace shelltest
