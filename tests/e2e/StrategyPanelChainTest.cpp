// The strategy panels in the whole chain. In the chain build of
// ClickTrader: the strategy order panel's watch (0x6530 through ClientLink
// and ServiceHost to SharedServices, whose 0x6532 pushes carry simfront's
// quote under each panel's own key) and its request (0x3048 to the trade
// hub, which keeps it as a strategy row, refused without a cloud adapter).
// On the installation's own ClickTrader: the grid order window's server
// stop, which SharedServices logs one record (user, sign, contract, mode,
// switch) a line and hands to the order cloud; a condition order with a
// stop from AutoOrder's condition order window, held and fired by the
// order cloud.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "ConditionWindow.h"
#include "GridWindowChain.h"
#include "PriceWalk.h"

namespace {

void UseClickTraderChainBuild(e2e::Installation& inst) {
  inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN);
}

// On ClickTrader's chain build, the panels on the probe's own forms: the
// case holds two strategy panels at once, each with its own watch key,
// where the installation shows one (the click-order window's cloud strategy
// page), and the keys show nowhere on screen.
class StrategyPanelChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseClickTraderChainBuild); }

  // Opens strategy panel n for 10001 on a contract once the account
  // container offers 10001 (ClientLink's user records come after the login).
  std::string OpenWhenOffered(const std::string& command, const std::string& answer) {
    std::string opened;
    for (int i = 0; i < 100; ++i) {
      opened = Ask(command, answer);
      if (opened != answer + " no account") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return opened;
  }
  // The panel's price refresh once a watch record with a last price came:
  // "price <n> <box> watch <contract> <last>".
  std::string PriceOnceWatched(int n) {
    std::string line;
    for (int i = 0; i < 150; ++i) {
      line = Ask("ct strategy price " + std::to_string(n), "ct strategy");
      if (line.find(" watch none") == std::string::npos && line.find(" - watch") == std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return line;
  }
  // The strategy rows of table "strategies" as the server answers a query,
  // once it holds `count` of them.
  std::vector<std::string> StrategyRows(std::size_t count) {
    std::vector<std::string> rows;
    for (int i = 0; i < 100; ++i) {
      const std::size_t since = inst.Seen().size();
      EXPECT_EQ(Ask("lk tquerytable 28 strategies", "lk tquerytable"), "lk tquerytable 0");
      inst.Line("lk table strategies ");
      rows = Lines("lk tablerow strategies ", since);
      if (rows.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return rows;
  }
};

TEST_F(StrategyPanelChain, AStrategyOrderBecomesTheHubsRowAndEachWatchTakesItsOwnQuote) {
  const std::string sign = SuiteLogin();
  ASSERT_FALSE(sign.empty()) << Recent();
  const std::string first = OpenWhenOffered("ct strategy open 1 10001 SHFE|F|CU|2309", "ct strategy");
  ASSERT_EQ(first.rfind("ct strategy open 1 key sg", 0), 0u) << first << Recent();
  const std::string second = OpenWhenOffered("ct strategy open 2 10001 SHFE|F|CU|2310", "ct strategy");
  ASSERT_EQ(second.rfind("ct strategy open 2 key sg", 0), 0u) << second;
  EXPECT_NE(first.substr(first.find(" key ")), second.substr(second.find(" key "))) << "one key per panel";
  // After simfront's next tick each panel's price box shows the last price
  // of its own contract's record; cu2309's is simfront's.
  simfront::PriceWalk walk(e2e::ShippedSeed(inst), "cu2309", 6800);
  for (int i = 0; i < e2e::g_ticks; ++i) walk.Step();
  ASSERT_EQ(inst.Control("tick"), "OK");
  ++e2e::g_ticks;
  const double simfrontLast = double(walk.Step()) * 10;
  std::istringstream one(PriceOnceWatched(1)), two(PriceOnceWatched(2));
  std::string word, box1, box2, contract1, contract2, last1, last2;
  one >> word >> word >> word >> word >> box1 >> word >> contract1 >> last1;
  two >> word >> word >> word >> word >> box2 >> word >> contract2 >> last2;
  ASSERT_EQ(contract1, "SHFE|F|CU|2309") << Recent();
  ASSERT_EQ(contract2, "SHFE|F|CU|2310") << Recent();
  ASSERT_NE(box1, "-");
  EXPECT_DOUBLE_EQ(std::stod(box1), std::stod(last1));
  EXPECT_DOUBLE_EQ(std::stod(box2), std::stod(last2));
  EXPECT_DOUBLE_EQ(std::stod(last1), simfrontLast);

  EXPECT_EQ(Ask("lk topen 28 strategies", "lk topen"), "lk topen 0");
  // Kind D with the smallest lot above the largest is refused in the panel.
  EXPECT_EQ(Ask("ct strategy fill 1 3 10 6 8 " + box1, "ct strategy"), "ct strategy fill 1");
  EXPECT_EQ(Ask("ct strategy check 1", "ct strategy").rfind("ct strategy refused ", 0), 0u);
  // Kind D, 10 lots, largest 8, smallest 6: sent, held by the order cloud
  // through the cloud session, running ('L').
  EXPECT_EQ(Ask("ct strategy fill 1 3 10 8 6 " + box1, "ct strategy"), "ct strategy fill 1");
  EXPECT_EQ(Ask("ct strategy check 1", "ct strategy"), "ct strategy ok");
  EXPECT_EQ(Ask("ct strategy send 1", "ct strategy"), "ct strategy sent 1");
  // The row comes with the hub's copy; the cloud's report follows it.
  std::vector<std::string> rows;
  for (int i = 0; i < 50; ++i) {
    rows = StrategyRows(1);
    if (rows.size() == 1 && rows[0].find(" state 0 ") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(rows.size(), 1u) << Recent() << inst.Logs();
  // The table row leaves 143 unfilled (the hub keeps the '2'); the sign is
  // the account's, as the panel sent it.
  const std::string accountSign = first.substr(first.find(" sign ") + 6);
  EXPECT_EQ(rows[0], "lk tablerow strategies state L kind D flags -E0 p188 8 p192 6 user 10001 sign " + accountSign)
      << rows[0];
  EXPECT_EQ(Ask("ct strategy close 1", "ct strategy"), "ct strategy closed 1");
  EXPECT_EQ(Ask("ct strategy close 2", "ct strategy"), "ct strategy closed 2");
}

// A suite of its own (its own installation and market): its orders move
// the market's position the other suites follow. The installation's own
// ClickTrader and TradeViews; AutoOrder's condition order window in its
// chain build, as the condition order suites drive it.
// The installation's own AutoOrder: the condition window opened from the
// click-order window, filled in and sent by clicks and keys where it draws
// its boxes, lists and buttons, what it shows read off its drawing.
class ConditionStopCloudChain : public e2e::ConditionWindowChain {
 protected:
  static void SetUpTestSuite() { StartSuite(nullptr); }
  // What the window draws once `done` holds for it (20 s at most).
  CondSeen DrawnUntil(const std::function<bool(const CondSeen&)>& done) {
    CondSeen seen;
    for (int i = 0; i < 200 && !done(seen = CondDrawn()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return seen;
  }
};

// A condition order with a stop-loss entry (0x6100), sent from the condition
// order window with its stop panel, goes whole from the client through
// ServiceHost and SharedServices to the order cloud: held until the last
// reaches its trigger, then placed in 10001's account; its fill makes a
// held stop-loss for the lot, which fires on the fall.
TEST_F(ConditionStopCloudChain, AConditionOrderWithAStopIsHeldFiredAndItsStopFires) {
  const std::string sign = SuiteLogin();
  ASSERT_FALSE(sign.empty()) << Recent();
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: service link accepted")) << inst.Logs();
  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  // The window on 10001's copper, once its title says the cloud is ready
  // and it shows simfront's book about 68000 (no trade has given a last).
  // The window from the 条件单 button under the click-order window's panel
  // (the window shown by the space bar on page 2, copper typed into its box).
  ASSERT_TRUE(OrderWindowButtonClicked("cu2309", "CU2309", e2e::Utf8(u8"条件单")))
      << Ask("seen runs ClickTrader 501", "seen runs") << "\n" << Recent();
  // 买价 and 卖价 (AutoOrder's texts 70, 71) with simfront's book beside them.
  const auto book = [&](const CondSeen& s) {
    return s.RightOf(AutoOrderText(70)) == "67990" && s.RightOf(AutoOrderText(71)) == "68010";
  };
  const CondSeen shown = DrawnUntil(book);
  ASSERT_TRUE(shown.shown) << Recent();
  ASSERT_TRUE(book(shown)) << CondSays() << Recent();
  ASSERT_TRUE(shown.Holds(e2e::Utf8(u8"(云端就绪)"))) << CondSays();
  // Buy 1 lot at the opposite best once the last is at least 68100, with a
  // stop-loss at 67500 for what it fills: the stop panel shown by 更多
  // (AutoOrder's text 704), its box (text 1862) ticked, the price typed
  // right of the kind's label (text 1903).
  ASSERT_TRUE(ClickCond(AutoOrderText(704))) << CondSays();
  ASSERT_TRUE(DrawnUntil([&](const CondSeen& s) { return s.Has(AutoOrderText(1862)); }).Has(AutoOrderText(1862)))
      << CondSays() << Recent();
  ASSERT_TRUE(FillLastCondition(">=", "68100", "0", "1")) << CondSays() << Recent();
  ASSERT_TRUE(ClickCond(AutoOrderText(1862))) << CondSays();
  EXPECT_GT(CondRun(AutoOrderText(39)).w, 0) << "the stop kind the list opens with: " << CondSays();
  ASSERT_TRUE(TypeBeside(AutoOrderText(1903), "67500")) << CondSays() << "\n"
                                                        << Ask("seen edits AutoOrder 44", "seen edits");
  int questions = 0;
  EXPECT_TRUE(SentByClick(&questions)) << questions << " questions\n" << CondSays() << Recent();
  ASSERT_TRUE(AwaitSimfront("of 10001 with 1 stops taken")) << inst.Logs();
  EXPECT_NE(inst.Control("cloud-orders 10001").find(" X 2"), std::string::npos);
  ASSERT_EQ(inst.Control("price cu2309 68100"), "OK");
  ASSERT_TRUE(AwaitSimfront("order cloud: stop E ")) << inst.Logs();
  EXPECT_TRUE(SimfrontSays("of 10001 for 1 lots of order")) << inst.Logs();
  // TradeLedger's table of stops on positions (kind 23) shows the held
  // stop: one lot of copper at 67500, 10001's and under its main sign.
  EXPECT_EQ(Ask("lk topen 23 stops", "lk topen"), "lk topen 0");
  const std::string stopRow = AskUntil("lk tquerytable 23 stops", "lk tablerow stops ", [](const std::string& l) {
    return l.find(" kind E contract SHFE|F|CU|2309 ") != std::string::npos;
  });
  EXPECT_NE(stopRow.find(" kind E contract SHFE|F|CU|2309 user 10001 sign " + sign + " stop 67500 qty 1"),
            std::string::npos)
      << stopRow << "\n" << Recent();
  ASSERT_EQ(inst.Control("price cu2309 67600"), "OK");
  ASSERT_EQ(inst.Control("price cu2309 67500"), "OK");
  bool fired = false;
  for (int i = 0; i < 300 && !fired; ++i) {
    fired = inst.Control("cloud-orders 10001").find(" E H") != std::string::npos;
    if (!fired) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(fired) << inst.Control("cloud-orders 10001") << inst.Logs();
  EXPECT_TRUE(inst.LogsHolding("sim-cloud-service-20230601").empty()) << "the service key in a log";
}

// The installation's own ClickTrader: the grid order window's server stop,
// switched by a click on its check box (ClickTrader's text 792) beside the
// ladder, follows the contract typed into the window's box and goes off
// when the window is closed by its title's close mark.
class ServerStopWindowChain : public e2e::GridWindowChain {
 protected:
  std::vector<std::string> StopLines() const {
    std::ifstream in(inst.root() / "server/log/SharedServices.log", std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
      if (line.find("server stop user ") != std::string::npos) out.push_back(line);
    return out;
  }
  // Waits until SharedServices has logged `count` server-stop lines (it logs
  // as it handles each record; nothing else tells the test).
  std::vector<std::string> WaitStopLines(std::size_t count) const {
    std::vector<std::string> lines;
    for (int i = 0; i < 300 && (lines = StopLines()).size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return lines;
  }
  static bool Says(const std::string& line, const std::string& contract, int enabled) {
    return line.find("server stop user 10001 sign ") != std::string::npos &&
           line.find(" contract " + contract + " mode 0 enabled " + std::to_string(enabled)) != std::string::npos;
  }
  // The grid window opened from the menu, copper typed into its box.
  void OpenOnCopper() {
    ASSERT_TRUE(OpenGridWindow()) << Recent();
    ASSERT_TRUE(TypeGridContract("cu2309", "CU2309")) << GridSays();
  }
  // A click on the server stop's check box, as a trader switches it.
  bool ClickServerStop() { return ClickGridText(ClickTraderText(792)); }
};

TEST_F(ServerStopWindowChain, ServerStopSwitchesReachSharedServicesOneRecordEach) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent();
  OpenOnCopper();
  if (HasFatalFailure()) return;
  const std::size_t before = StopLines().size();
  ASSERT_TRUE(ClickServerStop()) << GridSays();
  std::vector<std::string> lines = WaitStopLines(before + 1);
  ASSERT_EQ(lines.size(), before + 1) << inst.Logs();
  EXPECT_TRUE(Says(lines[before], "SHFE|F|CU|2309", 1)) << lines[before];
  OrderWindowPicture("server-stop-on", kGridWindow);
  // A contract change: off for the old contract, then on for the new one.
  ASSERT_TRUE(TypeGridContract("cu2310", "CU2310")) << GridSays();
  lines = WaitStopLines(before + 3);
  ASSERT_EQ(lines.size(), before + 3) << inst.Logs();
  EXPECT_TRUE(Says(lines[before + 1], "SHFE|F|CU|2309", 0)) << lines[before + 1];
  EXPECT_TRUE(Says(lines[before + 2], "SHFE|F|CU|2310", 1)) << lines[before + 2];
  // Closing the window switches it off.
  ASSERT_TRUE(CloseGridWindow()) << GridSays();
  lines = WaitStopLines(before + 4);
  ASSERT_EQ(lines.size(), before + 4) << inst.Logs();
  EXPECT_TRUE(Says(lines[before + 3], "SHFE|F|CU|2310", 0)) << lines[before + 3];
}

// A suite of its own (its own installation and market): the close it makes
// moves the market the other suites' price checks follow.
class ServerStopCloudChain : public ServerStopWindowChain {};

// The order cloud works the server stop: taken once 10001's cloud session
// is up, it guards the long 2 cu2309 at 67500 (the window's default S2 of 2
// ticks of profit is passed at once), and the next market step closes it.
TEST_F(ServerStopCloudChain, AServerStopSwitchedOnIsWorkedByTheOrderCloud) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent();
  OpenOnCopper();
  if (HasFatalFailure()) return;
  // The cloud session logs in just after the ready: until then the cloud
  // refuses the stop, and the box is clicked off and on again.
  bool taken = false;
  for (int i = 0; i < 60 && !taken; ++i) {
    ASSERT_TRUE(ClickServerStop()) << GridSays();
    for (int k = 0; k < 20 && !(taken = SimfrontSays("server stop for 10001 on SHFE|F|CU|2309 on")); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!taken) ASSERT_TRUE(ClickServerStop()) << GridSays();
  }
  ASSERT_TRUE(taken) << inst.Logs();
  ASSERT_EQ(inst.Control("tick"), "OK");
  ++e2e::g_ticks;
  bool closed = false;
  for (int i = 0; i < 300 && !(closed = SimfrontSays("server stop of 10001 on cu2309 closes 2 long")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(closed) << inst.Logs();
  EXPECT_TRUE(CloseGridWindow()) << GridSays();
  EXPECT_TRUE(inst.LogsHolding("sim-cloud-service-20230601").empty()) << "the service key in a log";
}

}  // namespace
