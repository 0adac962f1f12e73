// The condition order window in the whole chain: AutoOrder's chain build
// (its probe's "ao cond" commands) in the client, ServiceHost with the
// cloud session to simfront's order cloud. The window follows 10001's
// account and copper, shows simfront's prices pushed through SharedServices,
// and its orders are held by the cloud and fire into the account: the held
// one waits in the click-order window's condition list, the fired one shows
// filled in page 2's order view (the installation's own TradeViews and
// ClickTrader, read off the screen) and its lot in simfront's account.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <thread>

#include "SeenOrders.h"

namespace {

void UseAutoOrderChainBuild(e2e::Installation& inst) { inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN); }

class ConditionOrderChain : public e2e::SeenOrdersChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseAutoOrderChainBuild); }
  static void TearDownTestSuite() {
    Sign().clear();
    e2e::Chain::TearDownTestSuite();
  }
  // One login serves the suite (a second login of a ready user on the
  // shipped 'c' site is refused).
  static std::string& Sign() {
    static std::string sign;
    return sign;
  }
  std::string LoggedIn() {
    if (Sign().empty()) Sign() = TradeLogin("10001", "sim123456");
    return Sign();
  }
  // The window on 10001's copper, shown, once its title says the cloud is
  // ready and a last price of simfront's shows (the market ticking until
  // a trade gives one); the read-out line.
  std::string Opened() {
    EXPECT_EQ(Ask("ao cond account 10001 " + Sign(), "ao cond"), "ao cond account");
    EXPECT_EQ(Ask("ao op setcontract SHFE|F|CU|2309", "ao setcontract"), "ao setcontract");
    EXPECT_EQ(AskUntil("ao cond show", "ao cond", [](const std::string& l) { return l == "ao cond shown 1"; }),
              "ao cond shown 1");
    const std::string ready = e2e::Utf8(u8"(云端就绪) contract=");
    std::string line;
    for (int i = 0; i < 100; ++i) {
      line = Ask("ao cond read", "ao cond");
      if (line.find(ready) != std::string::npos && line.find(" last= ") == std::string::npos) break;
      inst.Control("tick");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return line;
  }
  // The send pressed; a question box (if one comes) confirmed. The send's
  // answer line.
  std::string Sent(bool confirm) { return SentConfirming("ao cond press send", "ao cond pressed send", confirm ? 1 : 0); }
};

TEST_F(ConditionOrderChain, HeldWhileItsTriggerIsFarAndFiredWhenMet) {
  ASSERT_FALSE(LoggedIn().empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();
  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  const std::string shown = Opened();
  const std::size_t at = shown.find(" last=");
  ASSERT_NE(at, std::string::npos) << shown;
  const long last = std::atol(shown.c_str() + at + 6);
  ASSERT_GT(last, 60000) << shown << Recent();
  EXPECT_NE(shown.find(e2e::Utf8(u8"(云端就绪)")), std::string::npos) << shown;
  EXPECT_NE(shown.find(" panels=11101 "), std::string::npos) << shown;  // the stop panel hidden
  EXPECT_NE(shown.find(" label=cu2309  CU2309 "), std::string::npos) << shown;
  const std::string far = std::to_string(last + 1000 * 10), near = std::to_string(last + 20 * 10);

  // Last >= the last + 1,000 ticks: held, the window hidden.
  // Price mode 'M' (the opposite best) and 5 ticks.
  const std::pair<const char*, const char*> choices[] = {{"kind", "0"},     {"compare", "0"}, {"trigger", far.c_str()},
                                                         {"pricemode", "2"}, {"ticks", "5"},   {"qty", "1"}};
  for (const auto& [control, value] : choices)
    EXPECT_EQ(Ask(std::string("ao cond set ") + control + " " + value, "ao cond set"),
              std::string("ao cond set ") + control);
  ReadmePicture("newestpng", "conditionorder");
  EXPECT_EQ(Sent(false), "ao cond pressed send 0") << Recent();
  EXPECT_EQ(AskUntil("ao cond read", "ao cond", [](const std::string& l) { return l.rfind("ao cond shown=0", 0) == 0; })
                .rfind("ao cond shown=0", 0),
            0u);
  const std::string held = CloudOrdersHolding("10001", " D 2");
  ASSERT_NE(held.find(" D 2"), std::string::npos) << held << inst.Logs();

  // As the trader sees it: page 2, the click-order window by the space
  // bar, its condition list (its tab clicked) lists the order waiting; the
  // order view lists no order of the cloud's yet.
  ASSERT_TRUE(ShowPage(2)) << Recent();
  ASSERT_TRUE(OrderWindowShown()) << Recent();
  const std::string copper = "cu2309", waiting = StateShown(e2e::ShownState::Waiting);
  ASSERT_FALSE(waiting.empty()) << Recent();
  const std::string conditionTab = e2e::Utf8(u8"条件单");
  const e2e::DrawnList conditions =
      OrderWindowTab(conditionTab, [&](const e2e::DrawnList& l) { return RowsIn(l, copper, waiting) == 1; });
  EXPECT_EQ(RowsIn(conditions, copper, waiting), 1) << conditions.Describe();
  const std::set<std::string> listed = OrderViewNumbers();
  const double feesBefore = SimfrontFees("10001");
  const int longBefore = SimfrontLongLots("10001", "cu2309");

  // Last <= the last + 20 ticks holds already: confirmed, it fires at once.
  EXPECT_EQ(Ask("ao cond show", "ao cond"), "ao cond shown 1");
  Ask("ao cond set compare 1", "ao cond set");
  Ask("ao cond set trigger " + near, "ao cond set");
  EXPECT_EQ(Sent(true), "ao cond pressed send 0") << Recent();
  const std::string fired = CloudOrdersHolding("10001", " D H", true);
  EXPECT_NE(fired.find(" D H"), std::string::npos) << fired << inst.Logs();
  EXPECT_NE(fired.find(" D 2"), std::string::npos) << "the far one still held: " << fired;
  // The fired order: in the order view, the cloud's, filled; the far one
  // still the one waiting in the condition list; simfront's account holds
  // the lot and its fee.
  const e2e::DrawnList orders = OrderViewNew(listed, copper, e2e::ShownState::Filled, 1, e2e::kCloudSource);
  EXPECT_EQ(NewRowsIn(orders, listed, copper, StateShown(e2e::ShownState::Filled), e2e::kCloudSource), 1)
      << orders.Describe();
  EXPECT_EQ(NewRowsIn(orders, listed, copper, waiting), 0) << "held orders stay out of the order view";
  const e2e::DrawnList still = OrderWindowTab(conditionTab, [&](const e2e::DrawnList& l) { return !l.rows.empty(); });
  EXPECT_EQ(RowsIn(still, copper, waiting), 1) << still.Describe();
  int lots = longBefore;
  for (int i = 0; i < 300 && lots <= longBefore; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lots = SimfrontLongLots("10001", "cu2309");
  }
  EXPECT_EQ(lots, longBefore + 1) << inst.Control("position 10001 cu2309");
  EXPECT_GT(SimfrontFees("10001"), feesBefore) << inst.Control("funds 10001");

  // The link asks MainShell's help.
  EXPECT_EQ(Ask("ao cond press link", "ao cond"), "ao cond pressed link 0");
  EXPECT_TRUE(AwaitLogs("link help asked for")) << inst.Logs();
}

}  // namespace
