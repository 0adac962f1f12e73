// The click-order window in the whole chain: ClickTrader makes it hidden
// once ServiceHost's quote and access data are ready, the menu command and
// the space bar show and hide it (on the installation's own ClickTrader),
// and, in ClickTrader's chain build, a price-seek record reaches the page
// its id names (the window's own, another plug-in's borrowed one) and no
// page when nobody holds the id, and the strategy page shows simfront's
// last price of the contract linked to it. The position page's cases run
// on the shipped plug-ins in ClickOrderPositionsChainTest.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "Chain.h"
#include "OrderWindowChain.h"
#include "PriceWalk.h"

namespace {

// ClickTrader's chain build hands the window price-seek records and links
// a contract to the strategy page as the command bus does.
void UseWindowChainBuild(e2e::Installation& inst) { inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN); }

class ClickOrderWindowChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseWindowChainBuild); }
  // The window's state once it is `want` (10 s at most): the last answer.
  std::string WindowState(const std::string& want) {
    std::string state;
    for (int i = 0; i < 100 && state != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      state = Ask("ct window state", "ct window ");
    }
    return state;
  }
  // Logs 10001 in and shows the window: the login's sign.
  std::string LoginAndShow() {
    EXPECT_EQ(WindowState("ct window exists 1 shown 0"), "ct window exists 1 shown 0") << Recent() << inst.Logs();
    const std::string sign = TradeLogin("10001", "sim123456");
    EXPECT_FALSE(sign.empty()) << Recent() << inst.Logs();
    EXPECT_EQ(Ask("ct window menu", "ct window "), "ct window exists 1 shown 1");
    return sign;
  }
};

// The installation's own ClickTrader: the window as the desktop shows it,
// the menu's command picked and the space bar pressed on the main window as
// a trader does.
class ClickOrderWindowShownChain : public e2e::OrderWindowChain {
 protected:
  std::string SpaceBar(const std::string& want) {
    EXPECT_EQ(Ask("focus", "focused"), "focused");
    EXPECT_EQ(Ask("press 32", "press"), "press sent");
    return OrderWindowStateUntil(want);
  }
  std::string MenuCommand(const std::string& want) {
    EXPECT_TRUE(PickMenuItem(e2e::Utf8(u8"功能"), ClickTraderText(640))) << Recent();
    return OrderWindowStateUntil(want);
  }
};

TEST_F(ClickOrderWindowShownChain, TheWindowIsMadeHiddenAndTheMenuAndSpaceBarShowAndHideIt) {
  const std::string hidden = "seen window exists 1 shown 0", shown = "seen window exists 1 shown 1";
  ASSERT_EQ(OrderWindowStateUntil(hidden), hidden) << Recent() << inst.Logs();
  EXPECT_EQ(MenuCommand(shown), shown);
  EXPECT_EQ(SpaceBar(hidden), hidden);
  EXPECT_EQ(SpaceBar(shown), shown);
  EXPECT_EQ(SpaceBar(hidden), hidden);
  // The menu's command shows the hidden window and hides the shown one.
  EXPECT_EQ(MenuCommand(shown), shown);
  EXPECT_EQ(MenuCommand(hidden), hidden);
}

// Kept on the chain build: a trader's click on a price-seek row sends it
// under the id of the page hosting the list (ClickOrderPositionsChain
// clicks one on the window's own page); a borrowed page's list lives in
// AutoOrder's chase dialog, which these cases open only through
// AutoOrder's chain build so far, and an id no page holds is sent by no
// list.
TEST_F(ClickOrderWindowChain, APriceSeekRecordReachesThePageItsIdNames) {
  ASSERT_EQ(WindowState("ct window exists 1 shown 0"), "ct window exists 1 shown 0") << Recent() << inst.Logs();
  const std::string own = Ask("ct window seek own 7", "ct window ");
  EXPECT_EQ(own.rfind("ct window own 7 other ", 0), 0u) << own;
  EXPECT_NE(own, "ct window own 7 other 7");  // the borrowed page keeps its own value
  EXPECT_EQ(Ask("ct window seek other 8", "ct window "), "ct window own 7 other 8");
  EXPECT_EQ(Ask("ct window seek unknown 9", "ct window "), "ct window own 7 other 8");
}

// On the window's strategy page, with 10001 chosen and copper linked, the
// price box takes simfront's last price from the watch's first record.
TEST_F(ClickOrderWindowChain, TheStrategyPageShowsSimfrontsLastPriceOfTheLinkedContract) {
  const std::string sign = LoginAndShow();
  ASSERT_FALSE(sign.empty());
  EXPECT_EQ(Ask("ct window strategy price", "ct window ").rfind("ct window strategy price ", 0), 0u);
  ASSERT_EQ(Ask("ct window strategy SHFE|F|CU|2309", "ct window "), "ct window strategy shown");
  simfront::PriceWalk walk(e2e::ShippedSeed(inst), "cu2309", 6800);
  for (int i = 0; i < e2e::g_ticks; ++i) walk.Step();
  ASSERT_EQ(inst.Control("tick"), "OK");
  ++e2e::g_ticks;
  const double simfrontLast = double(walk.Step()) * 10;
  std::string state;
  for (int i = 0; i < 150; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    state = Ask("ct window strategy price", "ct window ");
    if (state.find(" pending 0 ") != std::string::npos) break;
  }
  std::istringstream in(state.substr(std::string("ct window strategy price ").size()));
  std::string box, word, pending, contract;
  in >> box >> word >> pending >> word >> contract;
  ASSERT_EQ(pending, "0") << state << "\n" << Recent() << inst.Logs();
  EXPECT_EQ(contract, "SHFE|F|CU|2309");
  ASSERT_NE(box, "-") << state;
  EXPECT_DOUBLE_EQ(std::stod(box), simfrontLast) << state;
}

}  // namespace
