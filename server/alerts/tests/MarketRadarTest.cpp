// The radar's watch list and start/stop rules, in process, with a scripted
// link standing in for a radar server.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MarketRadar.h"
#include "korvane_test/TempFolders.h"

namespace {

using korvane::TRadarCodeBatch;
using korvane::TRadarCondition;
using pricewatch::IRadarLink;
using pricewatch::MarketRadar;

// Keeps what the radar asked of its link, so a test can check the calls afterwards. The answer
// stays in force until a test changes it, and the reason text is written only when that answer is
// not 0.
struct ScriptedLink : IRadarLink {
  int answer = 0;  // what the next start returns
  std::vector<std::vector<std::string>> starts;  // the watch list at each start
  int stops = 0;
  int Start(const TRadarCondition&, const std::vector<std::string>& codes, std::string* why) override {
    starts.push_back(codes);
    if (answer != 0) *why = "refused";
    return answer;
  }
  void Stop() override { ++stops; }
};

struct Report {
  int state;
  std::string user;
};

class MarketRadarTest : public ::testing::Test {
 protected:
  MarketRadarTest() {
    // The raw pointer is taken before the move, because afterwards the radar owns the link. It can
    // be used for as long as the radar lives.
    auto owned = std::make_unique<ScriptedLink>();
    link = owned.get();
    radar = std::make_unique<MarketRadar>(std::move(owned),
                                          [this](int state, const std::string&, const TRadarCondition& c) {
                                            reports.push_back({state, c.User});
                                          });
  }
  // A batch of `n` codes named prefix0, prefix1, ... (the rest empty).
  static TRadarCodeBatch Batch(int n, const std::string& prefix = "C") {
    // Zeroed first, so each field from n on is an empty string. There is no bound check: n must
    // not pass 50, which makes a full batch.
    TRadarCodeBatch b{};
    for (int i = 0; i < n; ++i) std::strcpy(b.Codes[i], (prefix + std::to_string(i)).c_str());
    return b;
  }
  static TRadarCondition Condition(const char* user) {
    TRadarCondition c{};
    std::strcpy(c.User, user);
    return c;
  }
  ScriptedLink* link;
  std::unique_ptr<MarketRadar> radar;
  std::vector<Report> reports;
};

TEST_F(MarketRadarTest, BatchesAppendTheirCodesUpToTheFirstEmptyField) {
  struct Case {
    const char* name;
    std::vector<TRadarCodeBatch> batches;
    size_t kept;
  };
  // Fields 3 to 49 keep their codes, so the expected 2 shows that reading ends at the gap.
  // Skipping the empty field would give 49.
  TRadarCodeBatch gap = Batch(50);
  gap.Codes[2][0] = 0;  // an empty third field ends the batch
  const Case cases[] = {
      {"a full batch", {Batch(50)}, 50},
      {"two full batches", {Batch(50, "A"), Batch(50, "B")}, 100},
      {"an empty third field", {gap}, 2},
      {"an empty batch", {Batch(0)}, 0},
  };
  for (const Case& c : cases) {
    // All cases share one radar. Without this the second case would count 50 + 100 = 150 codes.
    radar->Stop();  // empties the list
    for (const auto& b : c.batches) radar->AddCodes(b);
    EXPECT_EQ(radar->codes().size(), c.kept) << c.name;
  }
}

TEST_F(MarketRadarTest, ABatchWhileRunningIsIgnoredAndARestartEmptiesTheListFirst) {
  radar->AddCodes(Batch(3));
  radar->Start(Condition("trader"));
  ASSERT_TRUE(radar->running());
  ASSERT_EQ(link->starts.size(), 1u);
  EXPECT_EQ(link->starts[0].size(), 3u);
  radar->AddCodes(Batch(5, "X"));
  EXPECT_EQ(radar->codes().size(), 3u);

  radar->Start(Condition("trader"));
  // The second start stops the running link once before it starts it again, and the three earlier
  // codes are gone by then.
  EXPECT_EQ(link->stops, 1);
  ASSERT_EQ(link->starts.size(), 2u);
  EXPECT_TRUE(link->starts[1].empty());
  // Two starts give two reports: the stop inside the restart adds none.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].state, 0);
  EXPECT_EQ(reports[1].user, "trader");

  radar->Stop();
  EXPECT_FALSE(radar->running());
  EXPECT_EQ(reports.back().state, 1);
  radar->Stop();  // not running: nothing more to report
  // Two starts and one real stop make three, and the second stop added nothing.
  EXPECT_EQ(reports.size(), 3u);
}

TEST_F(MarketRadarTest, ARefusedStartReportsTheLinksStateAndLeavesTheRadarStopped) {
  link->answer = -1;
  radar->AddCodes(Batch(2));
  radar->Start(Condition("u1"));
  EXPECT_FALSE(radar->running());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].state, -1);
  EXPECT_EQ(reports[0].user, "u1");
  radar->AddCodes(Batch(1, "Y"));  // not running: taken
  // The refused start kept its two codes, so one more makes three. A restart of a running radar
  // would have dropped them.
  EXPECT_EQ(radar->codes().size(), 3u);
}

TEST(NoRadarLink, EveryStartIsRefusedWithMinusOneAndSaysWhy) {
  const korvane_test::TempFolder folder("market-radar");
  const std::string file = folder.path() + "/PriceAlert.Address.pub";
  struct Case {
    const char* content;
    const char* why;
  } cases[] = {
      {"[Address]\n", "no market radar server is listed"},
      {"[Address]\nServer1=10.0.0.1:9000\n", "speak a protocol this installation does not have"},
  };
  for (const Case& c : cases) {
    // Mode "w" empties the file for each case, and it is closed before the link is made so that
    // the content has reached the file.
    FILE* f = std::fopen(file.c_str(), "w");
    std::fputs(c.content, f);
    std::fclose(f);
    pricewatch::NoRadarLink link(file);
    std::string why;
    EXPECT_EQ(link.Start(TRadarCondition{}, {"a"}, &why), -1);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

}  // namespace
