// The click-order window in the whole chain: ClickTrader makes it hidden
// once ServiceHost's quote and access data are ready, the menu command and
// the space bar show and hide it (on the installation's own ClickTrader),
// the strategy page shows simfront's last price of the contract linked to
// it by a click on page 1's quote grid, a row clicked on the price-seek page
// AutoOrder's chase dialog borrows shows on it, and, in ClickTrader's chain
// build, a price-seek record reaches the page its id names (the window's
// own, another plug-in's borrowed one) and no page when nobody holds the id.
// The position page's cases run on the shipped plug-ins in
// ClickOrderPositionsChainTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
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
// clicks one on the window's own page, ARowClickedOnTheBorrowedPriceSeek…
// one on the page AutoOrder's chase dialog borrows), but the two pages are
// never shown at once (the chase dialog is modal and makes a new page each
// time it opens), so that a record reaches one page and leaves the other's
// box as it was shows only here; and an id no page holds is sent by no list.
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
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  if (OrderWindowState() != "seen window exists 1 shown 1") ASSERT_TRUE(ShowOrderWindowFromMenu()) << Recent();
  const std::string node = ClickTraderText(828);
  ASSERT_TRUE(ClickOrderWindowText(node)) << OrderWindowSays();
  ShowPageByItsTab(1);
  ASSERT_EQ(ChoosePlate("SHFE"), "qf platetab 1 SHFE") << Recent();
  const e2e::GridRowSpot copper =
      e2e::QuoteGridRowSpot([this](const std::string& c, const std::string& a) { return Ask(c, a); }, "cu2309");
  ASSERT_FALSE(copper.spot.empty()) << copper.rows << "\n" << Recent();
  inst.Send("click " + copper.spot);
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

// A click on a saved row of the price-seek page that AutoOrder's chase
// dialog borrows (opened from the cloud spread page's title, then the
// spread settings' 追价设置 button) shows the row on that page alone.
TEST_F(ClickOrderWindowShownChain, ARowClickedOnTheBorrowedPriceSeekPageShowsOnIt) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  if (OrderWindowState() != "seen window exists 1 shown 1") ASSERT_TRUE(ShowOrderWindowFromMenu()) << Recent();
  ASSERT_TRUE(ClickOrderWindowText(ClickTraderText(687))) << OrderWindowSays();
  // The combination quotes' menu: a right click on the list, 新建价差.
  bool clicked = false;
  for (int i = 0; i < 100 && !clicked; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    clicked = OrderWindowDraws(e2e::Utf8(u8"合约名称"));
  }
  ASSERT_TRUE(clicked) << OrderWindowSays();
  ASSERT_EQ(Ask("seenpress right " + kOrderWindow + " 300 100", "seenpress"), "seenpress sent") << Recent();
  const std::string item = Ask("seen text TradeViews 755", "seen text").substr(10);
  const std::string picked = Ask("drawnmenu " + item, "drawnmenu");
  const std::string spread = "AutoOrder 1000";
  ASSERT_EQ(AskUntil("seen window " + spread, "seen window",
                     [](const std::string& l) { return l == "seen window exists 1 shown 1"; }),
            "seen window exists 1 shown 1")
      << picked << Ask("seenwin titles", "seenwin titles") << (OrderWindowPicture("cloud-spread"), "");
  const std::string chase = Ask("seen text AutoOrder 1940", "seen text").substr(10);
  const std::vector<e2e::Seen> spreadRuns = e2e::SeenItems(Ask("seen runs " + spread, "seen runs"), "seen runs ");
  const auto button = std::find_if(spreadRuns.begin(), spreadRuns.end(), [&](const e2e::Seen& r) { return r.text == chase; });
  ASSERT_NE(button, spreadRuns.end()) << Ask("seen runs " + spread, "seen runs");
  ASSERT_EQ(Ask("seen click " + spread + " " + std::to_string(button->x + button->w / 2) + " " +
                    std::to_string(button->y + button->h / 2), "seen click"), "seen click sent");
  const std::string chaseWindow = "AutoOrder 1940";
  ASSERT_EQ(AskUntil("seen window " + chaseWindow, "seen window",
                     [](const std::string& l) { return l == "seen window exists 1 shown 1"; }),
            "seen window exists 1 shown 1") << Ask("seenwin titles", "seenwin titles");
  OrderWindowPicture("spread-config", spread);
  // The page's ticks box: the edit right of the way's drop-down on its
  // caption's row (the caption left of the list's head of the same text).
  auto seenIn = [&](const std::string& what) {
    return e2e::SeenItems(Ask("seen " + what + " " + chaseWindow, "seen " + what), "seen " + what + " ");
  };
  e2e::Seen defaultRow, caption, ticks;
  const std::string way = ClickTraderText(531);
  for (int i = 0; i < 100 && (defaultRow.w == 0 || caption.w == 0); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const e2e::Seen& r : seenIn("runs")) {
      if (r.text == "Default" && defaultRow.w == 0) defaultRow = r;
      if (r.text == way && (caption.w == 0 || r.x < caption.x)) caption = r;
    }
  }
  ASSERT_TRUE(defaultRow.w > 0 && caption.w > 0) << Ask("seen runs " + chaseWindow, "seen runs");
  for (const e2e::Seen& e : seenIn("edits"))
    if (e.y < caption.y + caption.h && e.y + e.h > caption.y && e.x > caption.x + caption.w && (ticks.w == 0 || e.x > ticks.x))
      ticks = e;
  ASSERT_GT(ticks.w, 0) << Ask("seen edits " + chaseWindow, "seen edits");
  const std::string before = ticks.text;
  ASSERT_NE(before, "8");
  auto ticksText = [&] {
    for (const e2e::Seen& e : seenIn("edits"))
      if (e.x == ticks.x && e.y == ticks.y) return e.text;
    return std::string();
  };
  ASSERT_EQ(Ask("seen type " + chaseWindow + " " + std::to_string(ticks.x + ticks.w / 2) + " " +
                    std::to_string(ticks.y + ticks.h / 2) + " 0 8", "seen type"), "seen type sent");
  for (int i = 0; i < 100 && ticksText() != "8"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(ticksText(), "8") << Ask("seen edits " + chaseWindow, "seen edits");
  ASSERT_EQ(Ask("seen click " + chaseWindow + " " + std::to_string(defaultRow.x + defaultRow.w / 2) + " " +
                    std::to_string(defaultRow.y + defaultRow.h / 2), "seen click"), "seen click sent");
  for (int i = 0; i < 100 && ticksText() == "8"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ticksText(), before) << "the row's ticks\n" << Ask("seen edits " + chaseWindow, "seen edits");
  OrderWindowPicture("chase-dialog", chaseWindow);
  // Both dialogs closed by their title band's close mark (the rightmost
  // thing drawn in the band), as a trader leaves them.
  for (const std::string& dialog : {chaseWindow, spread}) {
    e2e::Seen close;
    for (const e2e::Seen& r : e2e::SeenItems(Ask("seen runs " + dialog, "seen runs"), "seen runs "))
      if (r.y < 25 && (close.w == 0 || r.x > close.x)) close = r;
    ASSERT_GT(close.w, 0);
    ASSERT_EQ(Ask("seen click " + dialog + " " + std::to_string(close.x + close.w / 2) + " " +
                      std::to_string(close.y + close.h / 2), "seen click"), "seen click sent");
    EXPECT_NE(AskUntil("seen window " + dialog, "seen window",
                       [](const std::string& l) { return l != "seen window exists 1 shown 1"; }),
              "seen window exists 1 shown 1");
  }
}

}  // namespace
