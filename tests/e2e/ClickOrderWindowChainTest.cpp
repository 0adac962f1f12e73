// The click-order window in the whole chain: ClickTrader makes it hidden
// once ServiceHost's quote and access data are ready, the menu command and
// the space bar show and hide it (on the installation's own ClickTrader),
// the strategy page shows simfront's last price of the contract linked to
// it by a click on page 1's quote grid, and, in ClickTrader's chain build,
// a price-seek record reaches the page its id names (the window's own,
// another plug-in's borrowed one) and no page when nobody holds the id.
// The position page's cases run on the shipped plug-ins in
// ClickOrderPositionsChainTest.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "Chain.h"
#include "OrderWindowChain.h"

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
  // The strategy page's box of caption `caption` (ClickTrader's text: 502
  // the contract's, 504 the price's): the nearest edit right of a run of
  // the caption on its row; of the captions with one, the rightmost (the
  // page lies right of the order panel, which draws the same captions; the
  // lists' heads draw them with no edit beside).
  e2e::Seen StrategyBox(int caption) {
    const std::string text = ClickTraderText(caption);
    const std::vector<e2e::Seen> edits = OrderWindowEdits();
    e2e::Seen found;
    int foundAt = -1;
    for (const e2e::Seen& label : OrderWindowRuns()) {
      if (label.text != text || label.x < foundAt) continue;
      e2e::Seen beside;
      for (const e2e::Seen& edit : edits)
        if (edit.x >= label.x + label.w - 2 && edit.y < label.y + label.h && edit.y + edit.h > label.y &&
            (beside.w == 0 || edit.x < beside.x))
          beside = edit;
      if (beside.w > 0) found = beside, foundAt = label.x;
    }
    return found;
  }
  e2e::Seen StrategyPriceBox() { return StrategyBox(504); }
  // The page's contract box once it names a contract (20 s at most): its
  // text ("-" while empty, "" while the page draws no contract caption).
  std::string StrategyContractUntil() {
    std::string shown;
    for (int i = 0; i < 200 && (shown.empty() || shown == "-"); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      shown = StrategyBox(502).text;
    }
    return shown;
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

// On the window's strategy page (its tree node 云端策略 clicked, 10001
// logged in), copper linked by a click on its row of page 1's quote grid
// as a trader links a contract: the contract box names copper and the
// price box takes simfront's last price from the watch's first record.
TEST_F(ClickOrderWindowShownChain, TheStrategyPageShowsSimfrontsLastPriceOfTheLinkedContract) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  if (OrderWindowState() != "seen window exists 1 shown 1") ASSERT_TRUE(ShowOrderWindowFromMenu()) << Recent();
  const std::string node = ClickTraderText(828);
  ASSERT_TRUE(ClickOrderWindowText(node)) << OrderWindowSays();
  ShowPageByItsTab(1);
  ASSERT_EQ(ChoosePlate("SHFE"), "qf platetab 1 SHFE") << Recent();
  const std::string name = e2e::Utf8(u8"名称");
  auto rows = [&] { return e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid")); };
  const std::string spot =
      e2e::SettledCellSpot(rows, [&](const e2e::DrawnList& l) { return l.RowWith(name, "cu2309"); }, name);
  ASSERT_FALSE(spot.empty()) << rows().Describe() << "\n" << Recent();
  inst.Send("click " + spot);
  const std::string shownName = StrategyContractUntil();  // the box writes in capitals
  ASSERT_EQ(shownName, "CU2309") << OrderWindowSays();
  ASSERT_EQ(inst.Control("tick"), "OK");
  ++e2e::g_ticks;
  const std::string last = inst.Control("last cu2309");
  ASSERT_EQ(last.rfind("OK ", 0), 0u) << last;
  const double simfrontLast = std::atof(last.substr(3).c_str());
  std::string box;
  for (int i = 0; i < 150; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    box = StrategyPriceBox().text;
    if (!box.empty() && box != "-" && std::atof(box.c_str()) == simfrontLast) break;
  }
  ASSERT_TRUE(!box.empty() && box != "-") << OrderWindowSays();
  EXPECT_DOUBLE_EQ(std::atof(box.c_str()), simfrontLast) << box << " against simfront's " << last;
  OrderWindowPicture("strategy-page");
}

}  // namespace
