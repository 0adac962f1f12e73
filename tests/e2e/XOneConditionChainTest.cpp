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

#include "ConditionWindow.h"

namespace {

void XOneSiteStart(e2e::Installation& inst) {
  std::filesystem::remove(inst.root() / "config/MainShell/Options.ini");
  ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it
  std::ofstream(inst.root() / "config/LoginDesk.Account.pri", std::ios::binary | std::ios::trunc)
      << "[MultiAccount]\r\nAccount1=SimFrontXOne|01|10001|0|SIM|0|0|0|0|0\r\n[PAGE_TYPE]\r\nPage=0\r\n";
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
}

class XOneConditionChain : public e2e::ConditionWindowChain {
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
  // >=; the trader types the trigger, picks the opposite best price
  // (对手价) with 5 ticks over it, one lot, and sends.
  EXPECT_GT(CondRun(e2e::Utf8(u8"最新价")).w, 0) << Ask("seen runs AutoOrder 44", "seen runs");
  EXPECT_GT(CondRun(">=").w, 0) << Ask("seen runs AutoOrder 44", "seen runs");
  EXPECT_TRUE(FillLastCondition(">=", "68500", "5", "1")) << Ask("seen edits AutoOrder 44", "seen edits") << "\n"
                                                         << Ask("seen runs AutoOrder 44", "seen runs") << Recent();
  const std::string read = Ask("ao cond read", "ao cond");
  EXPECT_NE(read.find(" lists=0,0,0,2,"), std::string::npos) << read;
  EXPECT_TRUE(SentByClick()) << Ask("ao cond read", "ao cond") << Recent();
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
