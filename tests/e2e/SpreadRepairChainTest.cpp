// A spread order left with one leg filled, repaired from the arbitrage
// panel, in the whole chain: AutoOrder's chain build (the probe's "ao arb"
// commands host the local arbitrage tab, "ao arbpanel" read and drive the
// panel the window menu opens), TradeViews' chain build (its spread-order
// tab), ServiceHost with SharedServices and the order cloud, and simfront's
// exchange. The trader buys the exchange's SP a2305&a2309 (a2305 less
// a2309) with a2309's sell priced far above the market: the cloud fills
// a2305 only and the trader cancels the rest. The fills tab's repair button hands the order to the panel's repair
// tab, which shows the missing lot of a2309 and the order's number; the
// repair (mode 13) goes to the server, which places that lot, and the
// order's matched quantity reaches its quantity.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ArbitrageChain.h"
#include "Chain.h"

namespace {

using e2e::ArbField;

class SpreadRepairChain : public e2e::SpreadPanelChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&e2e::UseArbitrageBuilds); }

  // The spread-order tab's orders on a page: id -> "<state>:<card lines>:<legs>".
  std::map<std::string, std::string> RepairPage(int page) {
    std::map<std::string, std::string> out;
    std::istringstream words(Ask("tv spreadpage " + std::to_string(page), "tv spreadpage"));
    for (std::string w; words >> w;) {
      const std::size_t colon = w.find(':');
      if (colon != std::string::npos && w.find(',') != std::string::npos) out[w.substr(0, colon)] = w.substr(colon + 1);
    }
    return out;
  }
  // The order's entry on a page once `done` holds for it (30 s at most),
  // simfront's market stepping between the looks.
  std::string RepairEntryUntil(int page, const std::string& id, const std::function<bool(const std::string&)>& done) {
    std::string entry;
    for (int i = 0; i < 300; ++i) {
      const auto orders = RepairPage(page);
      const auto at = orders.find(id);
      entry = at != orders.end() ? at->second : std::string();
      if (done(entry)) break;
      inst.Control("tick");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return entry;
  }
  std::string Position(const std::string& instrument) { return inst.Control("position 10001 " + instrument); }
};

TEST_F(SpreadRepairChain, AFirstLegLeftAloneIsRepairedFromTheFillsTabThroughThePanel) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();
  ASSERT_TRUE(PickMenuItem(e2e::Utf8(u8"窗口"), e2e::Utf8(u8"套利下单"))) << Recent();
  const std::string opened = AskUntil("ao arbpanel read", "ao arbpanel",
                                      [](const std::string& l) { return l.rfind("ao arbpanel tab=", 0) == 0; });
  ASSERT_EQ(ArbField(opened, "tab"), "1") << opened << Recent();
  ASSERT_EQ(Ask("tv spreadtab", "tv spreadtab"), "tv spreadtab made") << Recent();
  const std::map<std::string, std::string> before = RepairPage(0);

  // The exchange's SP a2305&a2309 as the data vendor lists it: a2305
  // bought less a2309 sold.
  EXPECT_EQ(Ask("ao arb users", "ao arb"), "ao arb users 1") << Recent();
  const std::string spread = "DCE|F|A|2305-DCE|F|A|2309";
  ASSERT_EQ(ArbField(Ask("ao arb spread " + spread, "ao arb"), "spread"), spread) << Recent();

  // Both legs at the counter price, a2309's sell 90 ticks above it: the
  // order fires at once (the spread's ask is 101, it waits for 0 or more),
  // a2305 fills and a2309 waits in the book.
  ASSERT_EQ(inst.Control("price a2305 5200 5199 5201"), "OK");
  ASSERT_EQ(inst.Control("price a2309 5100 5099 5101"), "OK");
  ASSERT_EQ(inst.Control("price SP a2305&a2309 100 99 101"), "OK");
  EXPECT_EQ(Ask("ao arb set basis0 0", "ao arb"), "ao arb set basis0");
  EXPECT_EQ(Ask("ao arb set basis1 0", "ao arb"), "ao arb set basis1");
  EXPECT_EQ(Ask("ao arb set tick1 -90", "ao arb"), "ao arb set tick1");
  EXPECT_EQ(Ask("ao arb set condition 0", "ao arb"), "ao arb set condition");
  EXPECT_EQ(Ask("ao arb set price 0", "ao arb"), "ao arb set price");
  EXPECT_EQ(Ask("ao arb set qty 1", "ao arb"), "ao arb set qty");
  ASSERT_EQ(Ask("ao arb press send", "ao arb"), "ao arb pressed send 1") << Ask("ao arb read", "ao arb") << Recent();
  std::string id;
  for (int i = 0; i < 300 && id.empty(); ++i) {
    for (const auto& [key, value] : RepairPage(0))
      if (before.count(key) == 0) id = key;
    if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(id.empty()) << Recent() << inst.Logs();
  std::string longA;
  for (int step = 0; step < 100 && longA.rfind("OK long 1 ", 0) != 0; ++step) {
    ASSERT_EQ(inst.Control("tick"), "OK");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    longA = Position("a2305");
  }
  ASSERT_EQ(longA.rfind("OK long 1 ", 0), 0u) << longA << "\n" << Recent() << inst.Logs();
  EXPECT_NE(Position("a2309").find(" short 0"), std::string::npos) << Position("a2309");

  // The trader cancels what is left: the order ends with one leg filled
  // and the fills tab offers its repair.
  ASSERT_EQ(AnsweringBox("tv spreadpress 0 " + id + " cancel", "tv "), "tv pressed") << Recent();
  const std::string partly = RepairEntryUntil(1, id, [](const std::string& e) { return !e.empty(); });
  ASSERT_FALSE(partly.empty()) << Ask("tv spreadpage 1", "tv spreadpage") << Recent() << inst.Logs();
  // (The tab builds a card once its table's line counts have come: the
  // order's row can be listed before its card shows.)
  const std::string card = AskUntil("tv spreadcard 1 " + id, "tv spreadcard",
                                    [](const std::string& l) { return l.find(" 0/1") != std::string::npos; });
  EXPECT_NE(card.find(" 0/1"), std::string::npos) << "nothing matched yet: " << card;

  // Its repair button: the panel shows the repair tab with the order's
  // missing lot of a2309 (none of a2305) and its number, the accounts fixed.
  ASSERT_EQ(Ask("tv spreadpress 1 " + id + " repair", "tv "), "tv pressed") << Recent();
  const std::string repair = AskUntil("ao arbpanel read", "ao arbpanel", [&](const std::string& l) {
    return ArbField(l, "tab") == "0" && ArbField(l, "rorder") == id;
  });
  ASSERT_EQ(ArbField(repair, "tab"), "0") << repair << Recent() << inst.Logs();
  EXPECT_EQ(ArbField(repair, "rorder"), id) << repair;
  EXPECT_EQ(ArbField(repair, "repair"), spread) << repair;
  EXPECT_EQ(ArbField(repair, "rqty"), "1") << repair;
  EXPECT_EQ(ArbField(repair, "rfixed"), "1") << repair;
  EXPECT_EQ(ArbField(repair, "r0").rfind("0,", 0), 0u) << "a2305 filled: " << repair;
  EXPECT_EQ(ArbField(repair, "r1").rfind("1,", 0), 0u) << "a2309's lot is missing: " << repair;
  EXPECT_EQ(ArbField(repair, "rp1"), "0:-90") << "the order's own price of a2309: " << repair;

  // The trader prices the lot at the counter price and sends the repair:
  // the server places it, it fills, and the order is matched in full.
  EXPECT_EQ(Ask("ao arbpanel set repair tick1 0", "ao arbpanel"), "ao arbpanel set");
  const std::size_t sentFrom = e2e::FileText(inst.root() / "simfront.err").size();
  ASSERT_EQ(AnsweringBox("ao arbpanel press repair", "ao arbpanel pressed repair"), "ao arbpanel pressed repair 1")
      << Recent() << inst.Logs();
  ASSERT_TRUE(AwaitSimfront(", mode 13, held as ")) << e2e::FileText(inst.root() / "simfront.err").substr(sentFrom);
  std::string shortB;
  for (int step = 0; step < 100 && shortB.find(" short 1") == std::string::npos; ++step) {
    if (step > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shortB = Position("a2309");
  }
  EXPECT_NE(shortB.find(" short 1"), std::string::npos) << shortB << "\n" << Recent() << inst.Logs();
  EXPECT_TRUE(AwaitSimfront("lots to leg 2 of spread order " + id)) << e2e::FileText(inst.root() / "simfront.err");
  std::string whole;
  for (int i = 0; i < 300; ++i) {
    whole = Ask("tv spreadcard 1 " + id, "tv spreadcard");
    if (whole.find(" 1/1") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(whole.find(" 1/1"), std::string::npos) << "matched in full: " << whole << Recent() << inst.Logs();
  EXPECT_EQ(Ask("tv spreadpress 1 " + id + " repair", "tv "), "tv none") << "nothing left to repair";
}

}  // namespace
