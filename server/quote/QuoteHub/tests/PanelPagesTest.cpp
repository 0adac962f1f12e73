// Panel pages of QuoteHub on the shared MarketFeed fake: the deal statistics
// and ticks of one contract.
#include <functional>

#include "HubFixture.h"

namespace quotehub {
namespace {

// A 21-character UTF-16 text of a packed record.
std::string Text(const void* text42) {
  char16_t text[21];
  std::memcpy(text, text42, sizeof text);
  std::string out;
  for (char16_t c : text) {
    if (c == 0) break;
    out += static_cast<char>(c);
  }
  return out;
}

class PanelPages : public HubFixture {
 protected:
  // Ticks of 10 April: 5 lots at 100, then 10 all opening at 110,
  // then 20 at 110 on the ask side.
  void Ticks() {
    const char* lines[] = {
        "bar SHFE|F|CU|2405 T i=0 d=20240410 t=20240410090000000 q=5 c=100 v=5 w=0 a=0 b=0",
        "bar SHFE|F|CU|2405 T i=1 d=20240410 t=20240410090001000 q=15 c=110 v=10 w=10 a=0 b=1",
        "bar SHFE|F|CU|2405 T i=2 d=20240410 t=20240410090002000 q=35 c=110 v=20 w=0 a=1 b=1",
    };
    for (const char* line : lines) ASSERT_TRUE(control_->Send(line));
    ASSERT_TRUE(control_->Send("hisanswer held"));  // the day's ticks are at hand
    ASSERT_TRUE(control_->Sync());
  }
  std::size_t Stats(const std::string& key) {
    std::lock_guard<std::mutex> lock(spi_.mutex);
    return spi_.stats[key].size();
  }
};

TEST_F(PanelPages, GetDealStatBindsTheContractAndMovesItsSubscriptions) {
  hub_->CreatePage('P', "PN");
  EXPECT_FALSE(hub_->GetDealStat("PN", kCu));
  ASSERT_EQ(Stats("PN"), 1u);
  {
    std::lock_guard<std::mutex> lock(spi_.mutex);
    const korvane::TDealStat& stat = spi_.stats["PN"].back();
    EXPECT_EQ(Text(stat.Texts[korvane::kStatLast]), "100");
    EXPECT_EQ(Text(stat.Texts[korvane::kStatPreSettle]), "100");
    EXPECT_EQ(Text(stat.Texts[korvane::kStatTotalQty]), "");  // not set
    EXPECT_EQ(stat.NetChangeSign, '2');
  }
  EXPECT_FALSE(hub_->GetDealStat("PN", kAl));
  ASSERT_TRUE(control_->Sync());
  EXPECT_EQ(control_->Calls("SubscribeQuote"),
            (std::vector<std::string>{std::string("SubscribeQuote ") + kCu, std::string("SubscribeQuote ") + kAl}));
  EXPECT_EQ(control_->Calls("UnsubscribeQuote"), std::vector<std::string>{std::string("UnsubscribeQuote ") + kCu});
  EXPECT_EQ(control_->Calls("UnsubscribeHisQuote"), std::vector<std::string>{std::string("UnsubscribeHisQuote ") + kCu});
  hub_->FreePage('P', "PN");
  ASSERT_TRUE(control_->Sync());
  EXPECT_EQ(control_->Calls("UnsubscribeQuote").back(), std::string("UnsubscribeQuote ") + kAl);
}

// The book's rows: asks 0-9, bids 10-19, each side ending at its first
// empty level; the levels MarketFeed reports as carrying implied orders
// show their price and quantity texts with a leading '*'.
TEST_F(PanelPages, TheBookRowsMarkTheLevelsWithImpliedOrders) {
  for (const char* line : {"depth SHFE|F|CU|2405 ask 1 101 4", "depth SHFE|F|CU|2405 ask 2 102 6",
                           "depth SHFE|F|CU|2405 bid 1 100 5", "depth SHFE|F|CU|2405 bid 2 99 7",
                           "depth SHFE|F|CU|2405 bid 3 98 2"})
    Run(line);
  hub_->CreatePage('P', "PN");
  struct Row {
    int row;
    const char* price;
    const char* quantity;
    const char* cumulative;
  };
  auto check = [&](const std::vector<Row>& rows, const std::string& what) {
    std::lock_guard<std::mutex> lock(spi_.mutex);
    ASSERT_FALSE(spi_.stats["PN"].empty()) << what;
    const korvane::TDealStat& stat = spi_.stats["PN"].back();
    for (const Row& r : rows) {
      EXPECT_EQ(Text(stat.Rows[r.row].Price), r.price) << what << " row " << r.row;
      EXPECT_EQ(Text(stat.Rows[r.row].Quantity), r.quantity) << what << " row " << r.row;
      EXPECT_EQ(Text(stat.Rows[r.row].Cumulative), r.cumulative) << what << " row " << r.row;
    }
    EXPECT_EQ(std::uint64_t{stat.BidTotal}, 14u) << what;
    EXPECT_EQ(std::uint64_t{stat.AskTotal}, 10u) << what;
  };
  // Plain book: no marks; the ask side stops after level 2.
  hub_->GetDealStat("PN", kCu);
  check({{0, "101", "4", "4"}, {1, "102", "6", "10"}, {2, "", "", ""}, {10, "100", "5", "5"}, {11, "99", "7", "12"},
         {12, "98", "2", "14"}, {13, "", "", ""}},
        "plain");
  // Implied orders at bid level 2 and ask level 1.
  Run("implied SHFE|F|CU|2405 2 1");
  Run(std::string("quote ") + kCu + " 4=102");
  check({{0, "*101", "*4", "4"}, {1, "102", "6", "10"}, {10, "100", "5", "5"}, {11, "*99", "*7", "12"},
         {12, "98", "2", "14"}},
        "implied");
  // Bid side only (ask level 0: none).
  Run("implied SHFE|F|CU|2405 1 0");
  Run(std::string("quote ") + kCu + " 4=103");
  check({{0, "101", "4", "4"}, {10, "*100", "*5", "5"}, {11, "99", "7", "12"}}, "bid only");
  // Price and quantity each carry their own position, and the ask's come
  // after the bid's: an implied bid merged into level 1's quantity (its
  // price moved nothing), an implied ask in front at level 2.
  Run("implied SHFE|F|CU|2405 0 1 2 2");
  Run(std::string("quote ") + kCu + " 4=104");
  check({{0, "101", "4", "4"}, {1, "*102", "*6", "10"}, {10, "100", "*5", "5"}, {11, "99", "7", "12"}},
        "four positions");
}

TEST_F(PanelPages, AQuoteOfThePanelsContractPushesItsStatisticsWhenTheyChanged) {
  hub_->CreatePage('P', "PN");
  hub_->GetDealStat("PN", kCu);
  Run(std::string("quote ") + kCu + " 4=101 112=1");
  ASSERT_EQ(Stats("PN"), 2u);
  {
    std::lock_guard<std::mutex> lock(spi_.mutex);
    EXPECT_EQ(Text(spi_.stats["PN"].back().Texts[korvane::kStatLast]), "101");
    EXPECT_EQ(spi_.stats["PN"].back().NetChangeSign, '0');
  }
  Run(std::string("quote ") + kCu + " 4=101 112=1");  // nothing changed
  EXPECT_EQ(Stats("PN"), 2u);
}

TEST_F(PanelPages, GetPanelTicksWithoutATickOfTheContractReturnsFalseAndPushesNothing) {
  hub_->CreatePage('P', "PN");
  hub_->GetDealStat("PN", kCu);
  EXPECT_FALSE(hub_->GetPanelTicks("PN"));
  EXPECT_FALSE(hub_->GetPanelTicks("none"));
  std::lock_guard<std::mutex> lock(spi_.mutex);
  EXPECT_TRUE(spi_.dealTicks["PN"].empty());
}

TEST_F(PanelPages, TheLadderAndTheSummaryModesPushFromTheDaysTicks) {
  Ticks();
  hub_->CreatePage('P', "PN");
  hub_->GetDealStat("PN", kCu);
  EXPECT_TRUE(hub_->SetDealRowsMode("PN"));
  {
    std::lock_guard<std::mutex> lock(spi_.mutex);
    ASSERT_FALSE(spi_.ladders["PN"].empty());
    const auto& ladder = spi_.ladders["PN"].back();
    ASSERT_EQ(ladder.size(), 2u);  // 110 (30 lots) and 100 (5 lots), newest first; the tick is 10
    EXPECT_EQ(ladder[0].Price, 110);
    EXPECT_EQ(ladder[0].Volume, 30u);
    EXPECT_EQ(ladder[0].AskTicks, 1u);
  }
  EXPECT_TRUE(hub_->SetDealSummaryMode("PN", false));
  std::lock_guard<std::mutex> lock(spi_.mutex);
  ASSERT_FALSE(spi_.summaries["PN"].empty());
  const korvane::TDealSummary& summary = spi_.summaries["PN"].back();
  EXPECT_DOUBLE_EQ(summary.ClassRatios[2], 10.0 / 35);  // the tick whose volume all opened: class '3'
  EXPECT_DOUBLE_EQ(summary.ClassRatios[1], 20.0 / 35);  // the ask side rose: class '2'
  ASSERT_FALSE(spi_.dealTicks["PN"].empty());
  EXPECT_EQ(spi_.dealTicks["PN"].back().size(), 3u);
  EXPECT_FALSE(hub_->SetDealRowsMode("none"));
}

// With crossfire each history call first has the fake's thread report new
// ticks of the contract (holding its lock), which reloads the panel under
// the hub's panel lock; holding that lock across a history call stalls it.
TEST_F(PanelPages, TickReadsAreNeverMadeUnderALockTheirCallbacksNeed) {
  Ticks();
  hub_->CreatePage('P', "PN");
  hub_->GetDealStat("PN", kCu);
  const auto errors = UnderCrossfire("T", kCu, {
      [&] { hub_->GetPanelTicks("PN"); },
      [&] { hub_->SetDealRowsMode("PN"); },
      [&] { hub_->GetDealStat("PN", kAl); },
      [&] { hub_->GetDealStat("PN", kCu); },
      [&] { hub_->StartPanelTicks("PN"); },
  });
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace quotehub
