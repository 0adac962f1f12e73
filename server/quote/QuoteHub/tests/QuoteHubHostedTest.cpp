// QuoteHub loaded by a real ServiceHost beside the shared MarketFeed fake:
// a grid page the client sets up over the pipe is pushed whole (0x500C) on
// each quote of a contract it shows.
#include <gtest/gtest.h>

#include <cstdlib>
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

class QuoteHubHosted : public QuoteHost {
 protected:
  void SetUp() override {
    QuoteHost::SetUp();
    ::setenv("KORVANE_MARKETFEED_FAKE_DIR", root.c_str(), 1);
    test::InstallPlugin(serverFolder, QUOTEHUB_PLUGINS, "QuoteHub");
    test::InstallPlugin(serverFolder, MARKETFEED_FAKE_PLUGINS, "MarketFeed");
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

  std::unique_ptr<korvane::testing::FakeMarketFeedControl> control;
};

TEST_F(QuoteHubHosted, AGridPageIsPushedWholeOnEachQuoteOfItsContract) {
  std::vector<uint8_t> create = {'G'};
  const auto key = TextBody("GRID", 21);
  create.insert(create.end(), key.begin(), key.end());
  Send('Q', 0x5000, create, 22);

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
  ASSERT_TRUE(control->Sync());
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
  std::vector<uint8_t> create = {'K'};
  const auto key = TextBody("CHART", 21);
  create.insert(create.end(), key.begin(), key.end());
  Send('Q', 0x5000, create, 22);

  std::vector<uint8_t> subscribe = TextBody(kCu, 101);
  subscribe.resize(145, 0);
  subscribe[101] = 'M';
  const int32_t slice = 1, offset = 0, count = 100;
  std::memcpy(subscribe.data() + 102, &slice, 4);
  std::memcpy(subscribe.data() + 106, &offset, 4);
  std::memcpy(subscribe.data() + 110, &count, 4);
  std::memcpy(subscribe.data() + 114, "CHART", 5);
  Send('Q', 0x5300, subscribe, 0);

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

}  // namespace
}  // namespace servicehost::quotetest
