// The fast order hot-key page in the whole chain: AutoOrder's chain build
// hands its page to the installation's own ClickTrader, whose click-order
// window lists it in its settings group (the tree's last group, ClickTrader's
// text 618). A key bound on it lands in the installation's
// config/SettingsStore.pri, and its check box 1884 goes through ClientLink to
// ServiceHost's SettingsStore (0x6010), which gives the block back, also to
// the client started anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Chain.h"
#include "OrderWindowChain.h"
#include "platform/Profile.h"

namespace {

void UseFastKeyChainBuilds(e2e::Installation& inst) { inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN); }

class FastKeySettingsChain : public e2e::OrderWindowChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseFastKeyChainBuilds); }
  // Byte `offset` of ClientLink's fast-key block once it is `want` (about
  // 20 s at most: SettingsStore answers and pushes on its own threads).
  std::string BlockByte(int offset, int want) {
    const std::string goal = "ao fastkey block " + std::to_string(want);
    return AskUntil(
        "ao fastkey block " + std::to_string(offset), "ao fastkey",
        [&](const std::string& line) { return line == goal; }, 200);
  }
  std::string Stored(const std::string& key) {
    return platform::ProfileGetString((inst.root() / "config/SettingsStore.pri").string(), "FastOrder", key, "-");
  }
};

TEST_F(FastKeySettingsChain, ThePageIsListedStoresItsKeysAndItsBlockSurvivesARestart) {
  const std::string name = e2e::Utf8(u8"快速下单");
  EXPECT_EQ(OrderWindowStateUntil("seen window exists 1 shown 0"), "seen window exists 1 shown 0")
      << Recent() << inst.Logs();
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(ShowOrderWindowFromMenu()) << OrderWindowState() << "\n" << Recent();
  // The page's node, drawn in the tree under the settings group's heading
  // (the tree's last group: every node drawn below it and indented is one of
  // its own), clicked as the trader clicks it.
  const std::string group = ClickTraderText(618);
  const std::vector<e2e::Seen> runs = OrderWindowRuns();
  const auto heading = std::find_if(runs.begin(), runs.end(), [&](const e2e::Seen& r) { return r.text == group; });
  const auto node = std::find_if(runs.begin(), runs.end(), [&](const e2e::Seen& r) { return r.text == name; });
  ASSERT_TRUE(heading != runs.end() && node != runs.end()) << OrderWindowSays();
  EXPECT_GT(node->y, heading->y) << OrderWindowSays();
  EXPECT_GT(node->x, heading->x) << OrderWindowSays();
  EXPECT_NE(Ask("ao fastkey read", "ao fastkey").find(" visible=0"), std::string::npos) << "hidden until clicked";
  ASSERT_TRUE(ClickOrderWindowText(name)) << OrderWindowSays();
  OrderWindowPicture("clickorder-fastkeys");
  // The page shown, enabled, in the window.
  const std::string read = AskUntil("ao fastkey read", "ao fastkey", [](const std::string& l) {
    return l.rfind("ao fastkey hosted=1 enabled=1 visible=1 ", 0) == 0;
  });
  EXPECT_EQ(read.rfind("ao fastkey hosted=1 enabled=1 visible=1 ", 0), 0u) << read << "\n" << OrderWindowSays();

  // A key bound as the trader binds it: in the installation's settings file.
  EXPECT_EQ(Ask("ao fastkey bind 4 1", "ao fastkey"), "ao fastkey cell A") << Recent();
  EXPECT_EQ(Stored("iPendingBuy"), "65");

  // The ratio-clear box: through SettingsStore and back.
  ASSERT_EQ(BlockByte(88, 0), "ao fastkey block 0") << Recent() << inst.Logs();
  EXPECT_EQ(Ask("ao fastkey box 1884", "ao fastkey"), "ao fastkey box 1");
  EXPECT_EQ(BlockByte(88, 1), "ao fastkey block 1") << Recent() << inst.Logs();

  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  // Lines from here on are the new processes' (what the old ones still
  // wrote came in before them).
  const std::size_t restarted = inst.RunStart();
  ASSERT_TRUE(inst.WaitFor("lk state 10", restarted)) << inst.Logs();
  EXPECT_EQ(BlockByte(88, 1), "ao fastkey block 1") << Recent() << inst.Logs();
  EXPECT_EQ(Stored("iPendingBuy"), "65");
}

// The chase-price dialog hosts ClickTrader's own page at (2, 30), 746 x 318;
// every opening takes a new page.
TEST_F(FastKeySettingsChain, TheChasePriceDialogHostsANewPageOfClickTradersEachTime) {
  for (int round = 1; round <= 2; ++round) {
    EXPECT_EQ(Ask("ao fastkey chase open", "ao fastkey"), "ao fastkey chase posted");
    const std::string want = "ao fastkey chase open=1 page=2,30,746x318 shown=1 pages=" + std::to_string(round) +
                             " new=" + (round == 2 ? "1" : "0");
    EXPECT_EQ(AskUntil("ao fastkey chase read", "ao fastkey", [&](const std::string& l) { return l == want; }), want)
        << Recent();
    EXPECT_EQ(Ask("ao fastkey chase close", "ao fastkey"), "ao fastkey chase closed");
    const std::string closed = "ao fastkey chase open=0 pages=" + std::to_string(round);
    EXPECT_EQ(AskUntil("ao fastkey chase read", "ao fastkey", [&](const std::string& l) { return l == closed; }),
              closed);
  }
}

// Rights without the fast order window's bit (0x20) leave the page listed
// but disabled.
TEST_F(FastKeySettingsChain, RightsWithoutTheFastOrderBitDisableThePage) {
  const std::filesystem::path shared = inst.root() / "server/config/SharedServices/SharedServices.pub";
  inst.Stop();
  ASSERT_TRUE(platform::ProfileWriteString(shared.string(), "SharedServices", "FunctionRights", "0xFFFFFFDF"));
  std::string why;
  const std::size_t started = inst.Seen().size();
  ASSERT_TRUE(inst.Start(&why)) << why;
  ASSERT_TRUE(inst.WaitFor("lk state 10", started)) << inst.Logs();
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  EXPECT_EQ(AskUntil("ao rights", "ao rights", [](const std::string& l) { return l == "ao rights ffffffdf"; }),
            "ao rights ffffffdf");
  const std::string read = AskUntil("ao fastkey read", "ao fastkey", [](const std::string& l) {
    return l.rfind("ao fastkey hosted=1 enabled=0 ", 0) == 0;
  });
  EXPECT_EQ(read.rfind("ao fastkey hosted=1 enabled=0 ", 0), 0u) << read << Recent();
  platform::ProfileWriteString(shared.string(), "SharedServices", "FunctionRights", "0xFFFFFFFF");
}

}  // namespace
