// QuoteHub and ReplayFeed loaded by a real ServiceHost beside the shared
// MarketFeed fake: a grid page the client sets up over the pipe is pushed
// whole (0x500C) on each quote of a contract it shows; a chart page gets its
// bars; a review replays the fake's history with simulated orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include <korvane/QuoteHubApi.h>

#include "FakeMarketFeedControl.h"
#include "QuoteHostFixture.h"
#include "TestSupport.h"

namespace servicehost::quotetest {
namespace {

const char kCu[] = "SHFE|F|CU|2405";

// Packed fields by value (gtest binds its arguments to references).
template <class T>
T V(T value) {
  return value;
}

class QuoteHubHosted : public QuoteHost {
 protected:
  void SetUp() override {
    QuoteHost::SetUp();
    ::setenv("KORVANE_MARKETFEED_FAKE_DIR", root.c_str(), 1);
    test::InstallPlugin(serverFolder, QUOTEHUB_PLUGINS, "QuoteHub");
    test::InstallPlugin(serverFolder, MARKETFEED_FAKE_PLUGINS, "MarketFeed");
    test::InstallPlugin(serverFolder, QUOTEHUB_PLUGINS, "ReplayFeed");
    Start({"AccessGateway", "SettingsStore", "SharedServices"});
    control = std::make_unique<korvane::testing::FakeMarketFeedControl>(root);
    for (const char* line : {"commodity SHFE|F|CU 0 10", "contract SHFE|F|CU SHFE|F|CU|2405",
                             "quote SHFE|F|CU|2405 1=100 9=110 10=90 4=100"})
      ASSERT_TRUE(control->Send(line));
    ASSERT_TRUE(control->Sync());
  }
  static void Append(std::vector<uint8_t>& body, const void* data, size_t n) {
    body.insert(body.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
  }
  // Creates a page of the kind ('G' grid, 'K' chart) under the name; returns
  // the name as the 21-byte key the page's other requests start with.
  std::vector<uint8_t> CreatePage(char kind, const char* name) {
    std::vector<uint8_t> create = {static_cast<uint8_t>(kind)};
    const auto key = TextBody(name, 21);
    create.insert(create.end(), key.begin(), key.end());
    Send('Q', 0x5000, create, 22);
    return key;
  }
  // A chart page under the name showing the contract's minute bars.
  void OpenChart(const char* name, const char* contract) {
    CreatePage('K', name);
    std::vector<uint8_t> subscribe = TextBody(contract, 101);
    subscribe.resize(145, 0);
    subscribe[101] = 'M';
    const int32_t slice = 1, offset = 0, count = 100;
    std::memcpy(subscribe.data() + 102, &slice, 4);
    std::memcpy(subscribe.data() + 106, &offset, 4);
    std::memcpy(subscribe.data() + 110, &count, 4);
    std::memcpy(subscribe.data() + 114, name, std::strlen(name));
    Send('Q', 0x5300, subscribe, 0);
  }

  std::unique_ptr<korvane::testing::FakeMarketFeedControl> control;
};

TEST_F(QuoteHubHosted, AGridPageIsPushedWholeOnEachQuoteOfItsContract) {
  const auto key = CreatePage('G', "GRID");

  std::vector<uint8_t> fields = key;
  const int32_t two = 2;
  Append(fields, &two, 4);
  const uint8_t ids[2] = {4, 112};
  Append(fields, ids, 2);
  Send('Q', 0x5006, fields, 1);

  std::vector<uint8_t> rows = key;
  const int32_t one = 1;
  Append(rows, &one, 4);
  korvane::TPageRow row{};
  std::strcpy(row.ContractNo, kCu);
  row.RowTag = 9;
  Append(rows, &row, sizeof row);
  Send('Q', 0x5008, rows, sizeof row);

  std::vector<uint8_t> subscribe;
  Append(subscribe, &one, 4);
  const auto text = TextBody(kCu, 101);
  subscribe.insert(subscribe.end(), text.begin(), text.end());
  Send('Q', 0x5100, subscribe, 101);

  // The rows' own push, with every cell, then one per quote.
  auto cells = [&](const std::string& what) {
    for (int frames = 0; frames < 20; ++frames) {
      Frame f = Read(kChartChannel);
      if (f.empty()) break;
      if (f.header.ProtocolId != 0x500C) continue;
      EXPECT_EQ(f.Text(0), "GRID") << what;
      return f;
    }
    ADD_FAILURE() << "no 0x500C for " << what;
    return Frame{};
  };
  Frame first = cells("rows");
  ASSERT_FALSE(first.empty());
  // The rows' push may come before ServiceHost has handled 0x5100: the
  // quotes are sent once the page's contract is subscribed.
  ASSERT_TRUE(control->WaitFor([](const std::string& l) { return l.rfind("SubscribeQuote", 0) == 0; }));
  ASSERT_EQ(control->Calls("SubscribeQuote").size(), 1u);

  for (double last : {101.0, 102.5}) {
    ASSERT_TRUE(control->Send(std::string("quote ") + kCu + " 4=" + std::to_string(last)));
    Frame f = cells("quote " + std::to_string(last));
    ASSERT_FALSE(f.empty());
    // The body ends with the 4,096 cells; cell (0, 0) holds Last.
    ASSERT_GE(f.bodySize(), 4096u * 16);
    const uint8_t* cell = f.body() + f.bodySize() - 4096 * 16;
    double value = 0;
    std::memcpy(&value, cell + 2, 8);
    EXPECT_EQ(value, last);
    EXPECT_EQ(cell[0], 1);      // just changed
    EXPECT_EQ(cell[16], 1);     // the net change column lit with it
    EXPECT_EQ(cell[15], 4);     // field id
    int32_t tag = 0;
    std::memcpy(&tag, cell + 11, 4);
    EXPECT_EQ(tag, 9);
  }
}

// A chart page over the pipe: the bars MarketFeed holds come as 0x5402
// (oldest first) with the snapshot 0x5403, and a new bar MarketFeed reports
// comes as 0x5402 marked appended.
TEST_F(QuoteHubHosted, AChartPageGetsItsBarsAndSnapshotAndThenEachNewBar) {
  for (int i = 1; i <= 3; ++i)
    ASSERT_TRUE(control->Send(std::string("bar ") + kCu + " M i=" + std::to_string(i) +
                              " t=2024041009" + std::to_string(10 + i) + "00000 c=" + std::to_string(100 + i)));
  ASSERT_TRUE(control->Sync());
  OpenChart("CHART", kCu);

  auto next = [&](uint16_t id, const std::string& what) {
    for (int frames = 0; frames < 20; ++frames) {
      Frame f = Read(kChartChannel);
      if (f.empty()) break;
      if (f.header.ProtocolId == id) return f;
    }
    ADD_FAILURE() << "no " << std::hex << id << " for " << what;
    return Frame{};
  };
  // The bars end the body, 96 bytes each.
  auto bars = [](const Frame& f, size_t n) {
    std::vector<korvane::CltHisQuoteData> out(n);
    if (f.bodySize() >= n * 96) std::memcpy(out.data(), f.body() + f.bodySize() - n * 96, n * 96);
    return out;
  };
  Frame loaded = next(0x5402, "the held bars");
  ASSERT_FALSE(loaded.empty());
  EXPECT_EQ(loaded.Text(0), "CHART");
  const auto held = bars(loaded, 3);
  EXPECT_EQ(held[0].Index, 1u);
  EXPECT_EQ(held[2].Close, 103);
  Frame snapshot = next(0x5403, "the snapshot");
  ASSERT_FALSE(snapshot.empty());
  ASSERT_GE(snapshot.bodySize(), sizeof(korvane::TChartSnapshot));
  korvane::TChartSnapshot record;
  std::memcpy(&record, snapshot.body() + snapshot.bodySize() - sizeof record, sizeof record);
  double last = 0;
  std::memcpy(&last, record.Last.Value, 8);
  EXPECT_EQ(last, 100);

  ASSERT_TRUE(control->Send(std::string("bar ") + kCu + " M i=4 t=20240410091400000 c=104"));
  ASSERT_TRUE(control->Send(std::string("history ") + kCu + " 0"));
  Frame appended = next(0x5402, "the new bar");
  ASSERT_FALSE(appended.empty());
  const auto now = bars(appended, 4);
  EXPECT_EQ(now[3].Close, 104);
  EXPECT_EQ(now[0].Close, 101);
}

// A review replay over the pipe, ReplayFeed reading the day's bars from
// MarketFeed's history: each simulated order comes as 0x5B22 then 0x5B21,
// each replayed bar as 0x5B20 (the bars replayed) then 0x5B23 (the floating
// profit), and the statistic (0x5B0F) counts the closed round trip.
TEST_F(QuoteHubHosted, AReviewReplaysTheDaysBarsWithSimulatedOrders) {
  constexpr int kBars = 5;
  ASSERT_TRUE(control->Send("hisanswer held"));
  ASSERT_TRUE(control->Send(std::string("bars ") + kCu + " M " + std::to_string(kBars) + " 20240301090000000 60000 100 1"));
  ASSERT_TRUE(control->Sync());

  OpenChart("CHART", kCu);

  // The review frames on the notification channel, in arrival order.
  std::vector<Frame> review;
  auto collect = [&](const std::function<bool()>& done, const std::string& what) {
    for (int frames = 0; frames < 200 && !done(); ++frames) {
      Frame f = Read(kChartChannel);
      if (f.empty()) break;
      if ((f.header.ProtocolId & 0xFFF0) == 0x5B20) {
        EXPECT_EQ(f.Text(0), "CHART") << std::hex << f.header.ProtocolId;
        review.push_back(f);
      }
    }
    EXPECT_TRUE(done()) << what;
  };
  auto seen = [&](uint16_t id) {
    return std::count_if(review.begin(), review.end(), [&](const Frame& f) { return f.header.ProtocolId == id; });
  };

  std::vector<uint8_t> start = TextBody("CHART", 21);
  const auto noPanel = TextBody("", 21);
  start.insert(start.end(), noPanel.begin(), noPanel.end());
  start.push_back(0);  // bars, not ticks
  Send('Q', 0x5B00, start, 0);
  // A step long enough that the replay waits after each bar until the
  // parameters wake it.
  auto setParams = [&](int32_t stepMs) {
    std::vector<uint8_t> params(16, 0);
    const int32_t noCommission = 0;
    std::memcpy(params.data(), &stepMs, 4);
    std::memcpy(params.data() + 4, &noCommission, 4);
    Send('Q', 0x5B06, params, 0);
  };
  setParams(600000);
  std::vector<uint8_t> prepare(8, 0);
  const int32_t date = 20240301;
  std::memcpy(prepare.data(), &date, 4);
  Send('Q', 0x5B04, prepare, 0);
  collect([&] { return seen(0x5B20) >= 1; }, "prepared");
  ASSERT_EQ(review.back().At<int32_t>(21), 0);

  // The bar count answers what ReplayFeed read from the history.
  Send('Q', 0x5B10, {}, 0);
  Frame counted = Read(kRequestChannel);
  ASSERT_EQ(counted.header.ProtocolId, 0x5B11);
  EXPECT_EQ(counted.At<int32_t>(0), kBars);
  review.clear();

  // An order on the newest replayed bar (bar, counted from the oldest); the
  // client names the bars not yet replayed, which is the trade point's
  // reference and where the trade points pushed with it start.
  auto order = [&](double price, uint64_t quantity, int32_t bar, char type) {
    const int32_t notReplayed = kBars - 1 - bar;
    std::vector<uint8_t> body(21, 0);
    std::memcpy(body.data(), &price, 8);
    std::memcpy(body.data() + 8, &quantity, 8);
    std::memcpy(body.data() + 16, &notReplayed, 4);
    body[20] = static_cast<uint8_t>(type);
    Send('Q', 0x5B0C, body, 0);
    Frame answer = Read(kRequestChannel);
    EXPECT_EQ(answer.header.ProtocolId, 0x5B0D);
    EXPECT_EQ(answer.At<int32_t>(0), '0');
    const size_t before = review.size();
    collect([&] { return review.size() >= before + 2; }, "the order's frames");
    ASSERT_GE(review.size(), before + 2);
    EXPECT_EQ(review[before].header.ProtocolId, 0x5B22);
    EXPECT_EQ(review[before + 1].header.ProtocolId, 0x5B21);
    korvane::TReviewOrder placed;
    const Frame& o = review[before];
    ASSERT_GE(o.bodySize(), sizeof placed);
    std::memcpy(&placed, o.body() + o.bodySize() - sizeof placed, sizeof placed);
    EXPECT_EQ(V(placed.Price), price);
    EXPECT_EQ(V(placed.Bar), bar);
    // The trade points end the body; the new one is among them.
    const Frame& t = review[before + 1];
    const size_t n = t.header.RecordCount;
    ASSERT_GE(t.bodySize(), n * sizeof(korvane::TReviewTrade));
    bool found = false;
    for (size_t i = 0; i < n; ++i) {
      korvane::TReviewTrade trade;
      std::memcpy(&trade, t.body() + t.bodySize() - (n - i) * sizeof trade, sizeof trade);
      found = found || (V(trade.Bar) == bar && V(trade.Reference) == notReplayed && V(trade.Price) == price);
    }
    EXPECT_TRUE(found) << "no trade point at bar " << bar;
  };
  // The oldest bar replayed, the replay paused on it, bought 1 at 100
  // there; then the replay goes on at once to the end.
  Send('Q', 0x5B08, {}, 0);
  collect([&] { return seen(0x5B23) >= 1; }, "the first bar");
  Send('Q', 0x5B0A, {}, 0);
  order(100, 1, 0, '0');
  Send('Q', 0x5B08, {}, 0);
  setParams(1);
  collect([&] { return seen(0x5B23) >= kBars; }, "the replayed bars");
  std::vector<int32_t> states;
  std::vector<double> profits;
  for (size_t i = 0; i < review.size(); ++i) {
    const Frame& f = review[i];
    if (f.header.ProtocolId == 0x5B20) {
      states.push_back(f.At<int32_t>(21));
      ASSERT_LT(i + 1, review.size());
      EXPECT_EQ(review[i + 1].header.ProtocolId, 0x5B23) << "after bar " << states.back();
    } else if (f.header.ProtocolId == 0x5B23) {
      profits.push_back(f.At<double>(21));
    }
  }
  EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  // Bought at 100 after the first bar; the closes run 100 to 104.
  EXPECT_EQ(profits, (std::vector<double>{0, 1, 2, 3, 4}));

  // Close on the newest bar at 104, then the statistic.
  review.clear();
  order(104, 1, kBars - 1, '2');
  Send('Q', 0x5B0E, {}, 0);
  Frame stat = Read(kRequestChannel);
  ASSERT_EQ(stat.header.ProtocolId, 0x5B0F);
  ASSERT_EQ(stat.bodySize(), sizeof(korvane::TReviewStat));
  korvane::TReviewStat record;
  std::memcpy(&record, stat.body(), sizeof record);
  EXPECT_EQ(V(record.Fills), 2);
  EXPECT_EQ(V(record.ClosedTrades), 1);
  EXPECT_EQ(V(record.Wins), 1);
  EXPECT_EQ(V(record.NetProfit), 4);
  EXPECT_EQ(control->Calls("SubscribeHisQuoteFrom").size(), 1u);
}

}  // namespace
}  // namespace servicehost::quotetest
