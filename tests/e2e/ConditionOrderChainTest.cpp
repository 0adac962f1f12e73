// The condition order window in the whole chain, opened by a click on the
// button under the click-order window's panel, filled in by typing beside
// its drawn texts and picking from its drawn lists, sent by its button
// (the installation's own AutoOrder, what it shows read off the screen);
// ServiceHost with the cloud session to simfront's order cloud. The window follows the panel's account and copper, shows
// simfront's prices pushed through SharedServices, and its orders are held
// by the cloud and fire into the account: the held one waits in the
// click-order window's condition list, the fired one shows filled in page
// 2's order view (the installation's own TradeViews and ClickTrader, read
// off the screen) and its lot in simfront's account.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "ConditionWindow.h"

namespace {

class ConditionOrderChain : public e2e::ConditionWindowChain {
 protected:
  static void SetUpTestSuite() { StartSuite(nullptr); }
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
  // The window opened by a click on the button under the click-order
  // window's panel (the window shown by the space bar on page 2, copper
  // typed into its contract box), once its title says the cloud is ready
  // and a last price of simfront's shows; what it draws then.
  CondSeen Opened() {
    EXPECT_TRUE(OrderWindowButtonClicked("cu2309", "CU2309", e2e::Utf8(u8"条件单")))
        << Ask("seen runs ClickTrader 501", "seen runs") << "\n" << Recent();
    return CondShownReady();
  }
};

TEST_F(ConditionOrderChain, HeldWhileItsTriggerIsFarAndFiredWhenMet) {
  ASSERT_FALSE(LoggedIn().empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();
  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  const CondSeen shown = Opened();
  const long last = shown.last;
  ASSERT_GT(last, 60000) << CondSays() << Recent();
  EXPECT_TRUE(shown.Holds(e2e::Utf8(u8"(云端就绪)"))) << CondSays();
  // The contract, prices, order and button panels drawn, the stop panel
  // (its box, AutoOrder's text 1862) not.
  for (int text : {69, 73, 75}) EXPECT_TRUE(shown.Has(AutoOrderText(text))) << text << " " << CondSays();
  EXPECT_FALSE(shown.Has(AutoOrderText(1862))) << CondSays();
  EXPECT_TRUE(shown.Has("cu2309  CU2309")) << CondSays();
  const std::string far = std::to_string(last + 1000 * 10), near = std::to_string(last + 20 * 10);

  // Last >= the last + 1,000 ticks: held, the window hidden, no question
  // asked. Priced at the opposite best (对手价) and 5 ticks.
  ASSERT_TRUE(FillLastCondition(">=", far, "5", "1")) << Ask("seen runs AutoOrder 44", "seen runs") << Recent();
  ReadmePicture("winpng", "conditionorder");  // the window being filled in has the keyboard
  int questions = -1;
  EXPECT_TRUE(SentByClick(&questions)) << CondSays() << Recent();
  EXPECT_EQ(questions, 0);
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
  // The window opened again by the panel's button.
  ASSERT_TRUE(ClickOrderWindowText(e2e::Utf8(u8"条件单"))) << Ask("seen runs ClickTrader 501", "seen runs");
  ASSERT_TRUE(CondShownReady().shown) << Recent();
  ASSERT_TRUE(FillLastCondition("<=", near, "5", "1")) << Ask("seen runs AutoOrder 44", "seen runs") << Recent();
  EXPECT_TRUE(SentByClick(&questions)) << CondSays() << Recent();
  EXPECT_EQ(questions, 1) << "the condition met already is asked about";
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

  // The link under the window's buttons (AutoOrder's text 1838), clicked
  // in the window opened once more, asks MainShell's help.
  ASSERT_TRUE(ClickOrderWindowText(e2e::Utf8(u8"条件单"))) << Ask("seen runs ClickTrader 501", "seen runs");
  ASSERT_TRUE(CondShownReady().shown) << Recent();
  EXPECT_TRUE(ClickCond(AutoOrderText(1838))) << Ask("seen runs AutoOrder 44", "seen runs");
  EXPECT_TRUE(AwaitLogs("link help asked for")) << inst.Logs();
}

}  // namespace
