// A condition order of a trader logged in through the shipped X-One site:
// the login window (the X-One site stored as the last login's), the
// condition order window opened by a click on the button under the
// click-order window's panel, a "last >= X" order held; simfront's price
// set through its control port crosses X, the order fires and simfront's
// account holds the fill. The order shows waiting in the click-order
// window's condition list while held; its fill comes to page 2's fills tab
// (the installation's own ClickTrader and TradeViews, read off the screen).
// The condition window is filled in and sent by clicks and keys where it
// draws its boxes, lists and buttons; AutoOrder's chain build's "ao cond
// read" tells when it shows and hides and what its lists hold.
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SeenOrders.h"

namespace {

void XOneSiteStart(e2e::Installation& inst) {
  std::filesystem::remove(inst.root() / "config/MainShell/Options.ini");
  ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it
  std::ofstream(inst.root() / "config/LoginDesk.Account.pri", std::ios::binary | std::ios::trunc)
      << "[MultiAccount]\r\nAccount1=SimFrontXOne|01|10001|0|SIM|0|0|0|0|0\r\n[PAGE_TYPE]\r\nPage=0\r\n";
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
}

class XOneConditionChain : public e2e::SeenOrdersChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&XOneSiteStart); }

  // simfront's long lots of copper 2309 in 10001's account.
  int LongLots() {
    const std::string line = inst.Control("position 10001 cu2309");
    return line.rfind("OK long ", 0) == 0 ? std::atoi(line.c_str() + 8) : -1;
  }
  // The condition order window opened by a click on the button under the
  // click-order window's panel (the window shown by the space bar on page
  // 2, copper typed into its contract box), once it shows a last price (the
  // market ticking until a trade gives one); its read-out line.
  std::string OpenedFromThePanel() {
    EXPECT_TRUE(OrderWindowButtonClicked("cu2309", "CU2309", e2e::Utf8(u8"条件单")))
        << Ask("seen runs ClickTrader 501", "seen runs") << "\n" << Recent();
    std::string line;
    for (int i = 0; i < 150; ++i) {
      line = Ask("ao cond read", "ao cond");
      if (line.rfind("ao cond shown=1 ", 0) == 0 && line.find(" contract=") != std::string::npos &&
          line.find(" last= ") == std::string::npos)
        break;
      inst.Control("tick");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return line;
  }
  // The click-order window's condition list (its tab clicked) once it lists
  // `rows` orders of copper waiting (30 s at most): the waiting ones it lists.
  int ConditionsWaiting(int rows) {
    if (!OrderWindowShown()) return -1;
    const std::string waiting = StateShown(e2e::ShownState::Waiting);
    return RowsIn(OrderWindowTab(e2e::Utf8(u8"条件单"),
                                 [&](const e2e::DrawnList& l) { return RowsIn(l, "cu2309", waiting) == rows; }),
                  "cu2309", waiting);
  }
  // The condition window as the trader fills it in (found by its title,
  // which AutoOrder's text 44 begins): what it draws and its edits.
  std::vector<e2e::Seen> CondRuns() { return e2e::SeenItems(Ask("seen runs AutoOrder 44", "seen runs"), "seen runs "); }
  std::vector<e2e::Seen> CondEdits() {
    return e2e::SeenItems(Ask("seen edits AutoOrder 44", "seen edits"), "seen edits ");
  }
  // The first run of the window drawn with exactly `text`; w 0 without one.
  e2e::Seen CondRun(const std::string& text) {
    for (const e2e::Seen& r : CondRuns())
      if (r.text == text) return r;
    return {};
  }
  // The nearest edit on the line of the run `text`, right of it (or, with
  // `left`, left of it), clicked, emptied and `value` typed into, as a
  // trader does: whether it then shows the value.
  bool TypeBeside(const std::string& text, const std::string& value, bool left = false) {
    const e2e::Seen at = CondRun(text);
    if (at.w == 0) return false;
    e2e::Seen box;
    for (const e2e::Seen& e : CondEdits()) {
      const bool onLine = e.y < at.y + at.h && e.y + e.h > at.y;
      const bool side = left ? e.x + e.w <= at.x + 2 : e.x >= at.x + at.w - 2;
      if (onLine && side && (box.w == 0 || (left ? e.x > box.x : e.x < box.x))) box = e;
    }
    if (box.w == 0) return false;
    Ask("seen type AutoOrder 44 " + std::to_string(box.x + box.w / 2) + " " + std::to_string(box.y + box.h / 2) +
            " 0 " + value,
        "seen type");
    return AskUntil("seen edits AutoOrder 44", "seen edits", [&](const std::string& l) {
             return l.find("=" + value) != std::string::npos;
           }, 30).find("=" + value) != std::string::npos;
  }
  // A left click on the middle of the run `text`.
  bool ClickCond(const std::string& text) {
    const e2e::Seen at = CondRun(text);
    return at.w > 0 && Ask("seen click AutoOrder 44 " + std::to_string(at.x + at.w / 2) + " " +
                               std::to_string(at.y + at.h / 2),
                           "seen click") == "seen click sent";
  }
  // The drop-down list showing `shown` opened by a click and its item
  // `item` clicked where the open list draws it: whether the list then
  // shows the item.
  bool Choose(const std::string& shown, const std::string& item) {
    if (!ClickCond(shown)) return false;
    const std::string picked = AskUntil("drawnmenu " + item, "drawnmenu", [](const std::string& l) { return l != "drawnmenu none"; }, 50);
    if (picked != "drawnmenu sent") return false;
    for (int i = 0; i < 50; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (CondRun(item).w > 0) return true;
    }
    return false;
  }
  std::string AutoOrderText(int number) {
    return Ask("seen text AutoOrder " + std::to_string(number), "seen text").substr(10);
  }

  // The id of 10001's one condition order at the cloud in that state
  // ("cloud-orders": "OK <n>" then per order <n> <id> <kind> <state>).
  std::string CloudOrderIn(char state) {
    const std::string line = CloudOrdersUntil("10001", [&](const std::string& l) {
      return l.find(std::string(" D ") + state) != std::string::npos;
    });
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    for (std::size_t i = 2; i + 4 <= w.size(); i += 4)
      if (w[i + 2] == "D" && w[i + 3] == std::string(1, state)) return w[i + 1];
    return {};
  }
};

TEST_F(XOneConditionChain, ALastAtLeastOrderFiresWhenSimfrontsPriceCrossesIt) {
  LogInThroughTheWindow();
  ASSERT_TRUE(ShowPage(2)) << Recent();
  const std::set<std::string> fillsBefore = FillNumbersShown();
  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  const std::string shown = OpenedFromThePanel();
  ASSERT_NE(shown.find(" label=cu2309 "), std::string::npos) << shown << Recent();
  const int lotsBefore = LongLots();
  ASSERT_GE(lotsBefore, 0);

  // Buy one lot once the last is at least 68,500: held, the market at 68,000.
  // The window as it opens: the last price (最新价) against the trigger by
  // >=, one lot; the trader types the trigger, picks the opposite best
  // price (对手价, AutoOrder's text 5) with 5 ticks over it and sends.
  EXPECT_GT(CondRun(e2e::Utf8(u8"最新价")).w, 0) << Ask("seen runs AutoOrder 44", "seen runs");
  EXPECT_GT(CondRun(">=").w, 0) << Ask("seen runs AutoOrder 44", "seen runs");
  EXPECT_TRUE(TypeBeside(">=", "68500")) << Ask("seen edits AutoOrder 44", "seen edits");
  EXPECT_TRUE(Choose(AutoOrderText(72), AutoOrderText(5))) << Ask("seen runs AutoOrder 44", "seen runs") << Recent();
  EXPECT_TRUE(TypeBeside(AutoOrderText(9), "5", true)) << Ask("seen edits AutoOrder 44", "seen edits") << "\n" << Ask("seen runs AutoOrder 44", "seen runs");
  EXPECT_TRUE(TypeBeside(AutoOrderText(73), "1", true)) << Ask("seen edits AutoOrder 44", "seen edits");
  const std::string read = Ask("ao cond read", "ao cond");
  EXPECT_NE(read.find(" lists=0,0,0,2,"), std::string::npos) << read;
  const int beside = Windows();
  EXPECT_TRUE(ClickCond(AutoOrderText(75))) << Ask("seen runs AutoOrder 44", "seen runs");
  // Any question the send asks confirmed; sent, the window hides.
  std::string after;
  for (int i = 0; i < 300; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    after = Ask("ao cond read", "ao cond");
    if (after.rfind("ao cond shown=0", 0) == 0) break;
    if (Windows() > beside) Ask("box enter", "box ");
  }
  EXPECT_EQ(after.rfind("ao cond shown=0", 0), 0u) << after << Recent();
  const std::string id = CloudOrderIn('2');
  ASSERT_FALSE(id.empty()) << inst.Control("cloud-orders 10001") << inst.Logs();
  for (int i = 0; i < 10; ++i) ASSERT_EQ(inst.Control("tick"), "OK");
  EXPECT_EQ(LongLots(), lotsBefore) << "held below its trigger";
  EXPECT_EQ(ConditionsWaiting(1), 1) << "waiting in the condition list";

  // simfront's price crosses 68,500: the order fires and fills there.
  ASSERT_EQ(inst.Control("price cu2309 68510"), "OK");
  int lots = lotsBefore;
  for (int i = 0; i < 300 && lots == lotsBefore; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (i % 10 == 9) inst.Control("price cu2309 68510");
    lots = LongLots();
  }
  EXPECT_EQ(lots, lotsBefore + 1) << inst.Control("position 10001 cu2309") << "\n" << Recent() << inst.Logs();
  // Fired at the cloud; its fill, a buy of copper, in page 2's fills tab.
  EXPECT_EQ(CloudOrderIn('H'), id) << inst.Control("cloud-orders 10001");
  const e2e::DrawnList fills = FillsNew(fillsBefore, "cu2309", e2e::Utf8(u8"买"));
  EXPECT_EQ(NewFillsIn(fills, fillsBefore, "cu2309", e2e::Utf8(u8"买")), 1) << fills.Describe();
}

}  // namespace
