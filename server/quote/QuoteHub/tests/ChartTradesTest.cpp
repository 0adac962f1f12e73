// Trade marks and position lines of chart pages from SharedServices: the
// double below lists them for copper and checks that QuoteHub calls it with
// no lock of its own held (SharedServices may call back at any time).
#include <future>

#include "HubFixture.h"
#include "QuoteHubSharedStubs.h"

namespace quotehub {
namespace {

using korvane::TChartPositionRecord;
using korvane::TChartTradeRecord;

class SharedDouble : public korvane::stubs::ISharedServicesStub {
 public:
  bool RegisterInteract(void* callback, int category) override {
    std::lock_guard<std::mutex> lock(mutex);
    registered = callback;
    this->category = category;
    return true;
  }
  bool UnregisterInteract(void* callback, int category) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (registered == callback && this->category == category) registered = nullptr;
    return true;
  }
  std::int32_t ContractPositions(const char* contract, const void** out, std::int32_t max) override {
    Probe("positions", contract);
    return List(contract == std::string(kCu) ? cuPositions : otherPositions, out, max);
  }
  std::int32_t PositionDetails(std::int32_t, void* out3712, std::int32_t max, const void* position) override {
    // Two details, each filled with the first byte of the owner's text.
    const auto fill = static_cast<const std::uint8_t*>(position)[0];
    const std::int32_t n = std::min(max, 2);
    std::memset(out3712, fill, static_cast<std::size_t>(n) * korvane::kPositionDetailSize);
    return n;
  }
  std::int32_t MarkList1(const void*, const void** out, std::int32_t max, const char* contract) override {
    return List(first, out, max);
  }
  std::int32_t MarkList2(const char* contract, std::int32_t, const void** out, std::int32_t max) override {
    Probe("marks", contract);
    return contract == std::string(kCu) ? List(second, out, max) : 0;
  }
  std::int32_t MarkList3(const char* contract, std::int32_t, const void** out, std::int32_t max) override {
    return contract == std::string(kCu) ? List(third, out, max) : 0;
  }
  void ReferenceContractText(char* out, const void* reference) override {
    std::strcpy(out, static_cast<const char*>(reference));
  }

  // Another thread asks the hub for a chart's bars while SharedServices is
  // being called: it must not wait for a lock the hub holds across the call.
  void Probe(const char* what, const char* contract) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      calls.push_back(std::string(what) + " " + contract);
    }
    if (hub == nullptr) return;
    auto asked = std::async(std::launch::async, [this] {
      std::vector<korvane::CltHisQuoteData> out(4);
      hub->GetKLineBars("K1", 0, out.data(), 4);
    });
    if (asked.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      std::lock_guard<std::mutex> lock(mutex);
      stalled.push_back(what);
      pending.push_back(std::move(asked));  // ends once the hub lets go
    }
  }
  template <class Record>
  static std::int32_t List(const std::vector<Record>& records, const void** out, std::int32_t max) {
    const auto n = std::min<std::size_t>(records.size(), static_cast<std::size_t>(max));
    for (std::size_t i = 0; i < n; ++i) out[i] = &records[i];
    return static_cast<std::int32_t>(n);
  }

  std::mutex mutex;
  void* registered = nullptr;
  int category = 0;
  std::vector<std::string> calls, stalled;
  std::vector<std::future<void>> pending;
  QuoteHub* hub = nullptr;
  std::vector<TChartTradeRecord> first, second, third;
  std::vector<TChartPositionRecord> cuPositions, otherPositions;
};

TChartTradeRecord Trade(std::int32_t time, double price, char direct, char offset, char kind, char state) {
  TChartTradeRecord r{};
  r.Time = time;
  r.Price = price;
  r.Quantity = 2;
  r.Direct = direct;
  r.Offset = offset;
  r.Kind = kind;
  r.State = state;
  return r;
}

TChartPositionRecord Holding(const char* owner, const char* contract, char direct, double open, std::uint32_t qty,
                             double profit) {
  TChartPositionRecord r{};
  std::strcpy(r.Owner[0], owner);
  std::strcpy(r.Owner[1], "sign");
  std::strcpy(r.ContractNo, contract);
  r.Direct = direct;
  r.Kind = 'T';
  r.OpenPrice = open;
  r.Quantity = qty;
  r.Profit = profit;
  return r;
}

// A record of SharedServices' notices 1 and 10: the contract key at byte 21
// and a state letter at 212.
std::vector<std::uint8_t> KeyRecord(const char* commodity, char state) {
  std::vector<std::uint8_t> record(256, 0);
  korvane::TContractKey key{};
  std::strcpy(key.ExchangeNo, "SHFE");
  key.CommodityType = 'F';
  std::strcpy(key.CommodityNo, commodity);
  std::strcpy(key.ContractNo1, "2405");
  std::memcpy(record.data() + 21, &key, sizeof key);
  record[212] = static_cast<std::uint8_t>(state);
  return record;
}

class ChartTrades : public HubFixture {
 protected:
  void SetUp() override {
    HubFixture::SetUp();
    Run("commodity-set SHFE|F|CU size=10");
    shared_.second = {Trade(93000, 101.5, 'B', '0', 'J', 'D'), Trade(93100, 102, 'B', '0', 'J', 'N'),
                      Trade(93200, 99, 'S', '1', 'K', 'A')};
    shared_.third = {Trade(94000, 98, 'S', '1', 'J', '1')};
    shared_.cuPositions = {Holding("u1", kCu, 'B', 95, 3, 7), Holding("u2", kCu, 'S', 110, 1, 9)};
    shared_.otherPositions = {Holding("u3", "SHFE|F|XX|2405", 'B', 10, 1, 42)};
    shared_.hub = hub_.get();
    hub_->SetSharedServices(&shared_);
  }
  void TearDown() override {
    hub_->SetSharedServices(nullptr);
    HubFixture::TearDown();
  }
  std::size_t MarkPushes(const std::string& key) {
    std::lock_guard<std::mutex> lock(spi_.mutex);
    return spi_.marks[key].size();
  }
  std::size_t PositionPushes(const std::string& key) {
    std::lock_guard<std::mutex> lock(spi_.mutex);
    return spi_.positions[key].size();
  }
  SharedDouble shared_;
};

TEST_F(ChartTrades, AChartGetsItsMarksAndPositionLinesWithItsBars) {
  EXPECT_EQ(shared_.registered, static_cast<korvane::ICommonInteractStrategy*>(hub_.get()));
  EXPECT_EQ(shared_.category, 1);
  hub_->CreatePage('K', "K1");
  hub_->SubscribeKLine(kCu, 'M', 1, 100, 0, "K1", false, 0, 0, false);
  std::lock_guard<std::mutex> lock(spi_.mutex);
  ASSERT_EQ(spi_.marks["K1"].size(), 1u);
  const auto& marks = spi_.marks["K1"][0];
  // The second list without its record in state 'N', then the third.
  ASSERT_EQ(marks.size(), 3u);
  struct Expect {
    std::int32_t time;
    double price;
    char direction, kind;
    int second, done, kindJ;
  };
  const Expect expected[] = {{93000, 101.5, 'B', '0', 1, 1, 1}, {93200, 99, 'S', '1', 1, 0, 0},
                             {94000, 98, 'S', '1', 0, 1, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::int32_t{marks[i].Time}, expected[i].time) << i;
    EXPECT_EQ(double{marks[i].Price}, expected[i].price) << i;
    EXPECT_EQ(std::int32_t{marks[i].Quantity}, 2) << i;
    EXPECT_EQ(marks[i].Direction, expected[i].direction) << i;
    EXPECT_EQ(marks[i].Kind, expected[i].kind) << i;
    EXPECT_EQ(marks[i].SecondList, expected[i].second) << i;
    EXPECT_EQ(marks[i].Done, expected[i].done) << i;
    EXPECT_EQ(marks[i].KindJ, expected[i].kindJ) << i;
  }
  ASSERT_EQ(spi_.positions["K1"].size(), 1u);
  const auto& lines = spi_.positions["K1"][0];
  ASSERT_EQ(lines.size(), 2u);
  // Priced at the last price 100 with contracts of 10.
  EXPECT_EQ(lines[0].owner, "u1");
  EXPECT_EQ(lines[0].contract, kCu);
  EXPECT_EQ(lines[0].direct, 'B');
  EXPECT_EQ(lines[0].openPrice, 95);
  EXPECT_EQ(lines[0].quantity, 3);
  EXPECT_EQ(lines[0].profit, (100 - 95) * 3 * 10);
  EXPECT_EQ(lines[1].profit, (110 - 100) * 1 * 10);
  EXPECT_EQ(lines[0].items, std::vector<std::uint8_t>(2 * korvane::kChartPositionItemSize, 'u'));
  EXPECT_TRUE(shared_.stalled.empty()) << shared_.stalled.front();
}

TEST_F(ChartTrades, AContractWithoutAPriceKeepsThePositionsOwnProfit) {
  hub_->CreatePage('K', "X");
  hub_->SubscribeKLine("SHFE|F|XX|2405", 'M', 1, 100, 0, "X", false, 0, 0, false);
  std::lock_guard<std::mutex> lock(spi_.mutex);
  ASSERT_EQ(spi_.positions["X"].size(), 1u);
  ASSERT_EQ(spi_.positions["X"][0].size(), 1u);
  EXPECT_EQ(spi_.positions["X"][0][0].profit, 42);
  ASSERT_EQ(spi_.marks["X"].size(), 1u);
  EXPECT_TRUE(spi_.marks["X"][0].empty());
}

// SharedServices' notices refresh the pages of their contract, every page
// when they carry nothing; notice 10 only for its states.
TEST_F(ChartTrades, NoticesRefreshTheMarksAndPositionsOfTheirContract) {
  hub_->CreatePage('K', "K1");
  hub_->SubscribeKLine(kCu, 'M', 1, 100, 0, "K1", false, 0, 0, false);
  hub_->CreatePage('K', "K2");
  hub_->SubscribeKLine(kAl, 'M', 1, 100, 0, "K2", false, 0, 0, false);
  const auto cu = KeyRecord("CU", 'D'), al = KeyRecord("AL", 'D'), cuOther = KeyRecord("CU", 'A');
  struct Case {
    const char* what;
    std::function<void()> notice;
    std::size_t cuMarks, cuPositions, alMarks, alPositions;  // pushes added
  };
  const Case cases[] = {
      {"positions of copper", [&] { hub_->OnInteract1(cu.data()); }, 0, 1, 0, 0},
      {"positions of aluminium (3)", [&] { hub_->OnInteract3(al.data()); }, 0, 0, 0, 1},
      {"positions of all", [&] { hub_->OnInteract1(nullptr); }, 0, 1, 0, 1},
      {"marks of a copper reference", [&] { hub_->OnInteract6(kCu); }, 1, 0, 0, 0},
      {"marks of all", [&] { hub_->OnInteract6(nullptr); }, 1, 0, 1, 0},
      {"a copper record done", [&] { hub_->OnInteract10(cu.data()); }, 1, 1, 0, 0},
      {"a copper record of another state", [&] { hub_->OnInteract10(cuOther.data()); }, 0, 0, 0, 0},
      {"records of all", [&] { hub_->OnInteract10(nullptr); }, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    const std::size_t cuMarks = MarkPushes("K1"), cuPositions = PositionPushes("K1");
    const std::size_t alMarks = MarkPushes("K2"), alPositions = PositionPushes("K2");
    c.notice();
    EXPECT_EQ(MarkPushes("K1") - cuMarks, c.cuMarks) << c.what;
    EXPECT_EQ(PositionPushes("K1") - cuPositions, c.cuPositions) << c.what;
    EXPECT_EQ(MarkPushes("K2") - alMarks, c.alMarks) << c.what;
    EXPECT_EQ(PositionPushes("K2") - alPositions, c.alPositions) << c.what;
  }
  EXPECT_TRUE(shared_.stalled.empty()) << shared_.stalled.front();
  // Without SharedServices the notices change nothing, and it no longer
  // holds the hub's callback.
  hub_->SetSharedServices(nullptr);
  EXPECT_EQ(shared_.registered, nullptr);
  const std::size_t marks = MarkPushes("K1");
  hub_->OnInteract6(nullptr);
  EXPECT_EQ(MarkPushes("K1"), marks);
}

}  // namespace
}  // namespace quotehub
