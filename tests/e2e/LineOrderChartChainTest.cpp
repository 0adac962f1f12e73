// Line orders from QuoteFrames' K-line chart of copper in the whole chain:
// the main tool bar's line-order button shows AutoOrder's line window (its
// chain build), which arms the chart over MainShell's command bus; a click
// in the chart's price area sends the line to the order cloud, which holds
// it and fires it at simfront once the price is there; the chart draws the
// held line; Escape ends the mode, and a click on a line in delete mode
// cancels it. As the trader sees the held line: waiting in the click-order
// window's condition list, then, fired, filled in page 2's order view (the
// installation's own ClickTrader and TradeViews, read off the screen).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "LineWindow.h"
#include "SeenOrders.h"

namespace {

void UseLineChartBuilds(e2e::Installation& inst) {
  inst.UseReadoutBuilds();
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
}

class LineOrderChartChain : public e2e::SeenOrdersChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseLineChartBuilds); }
  // Page 1's quote frame on copper 2309's 5-minute chart: whether it shows.
  bool CopperChart() {
    return inst.WaitFor("rx0 QuoteFrames Switch_Plate []") && FrameChartOn("SHFE", "SHFE|F|CU|2309", "m5", "M5");
  }
  // The held orders the chart draws as condition lines once `done` holds.
  std::string ConditionLines(const std::function<bool(const std::string&)>& done) {
    return AskUntil("qf chartlines", "qf chartlines", done, 300);
  }
  e2e::AskProbe Asker() {
    return [this](const std::string& command, const std::string& answer) { return Ask(command, answer); };
  }
  // A click on the line window's button drawing `text` ("买"): whether it
  // was sent.
  bool PressLineButton(const std::string& text) { return e2e::ClickLineButton(Asker(), text); }
  // The line window's mode once `mode` (" mode=0 ") shows in its read.
  std::string LineModeUntil(const std::string& mode) {
    return AskUntil("ao line read", "ao line", [&](const std::string& l) { return l.find(mode) != std::string::npos; });
  }
};

TEST_F(LineOrderChartChain, ALineClickedOnTheChartIsHeldDrawnAndCancelledInDeleteMode) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();
  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  ASSERT_TRUE(CopperChart()) << Recent();
  // The main tool bar's line-order button: what it sends on the bus.
  EXPECT_EQ(Ask("qf send 1 TOOLBAR_SENDER SwitchDrawOrder -", "qf send"), "qf send");
  const std::string shown = AskUntil("ao line read", "ao line", [](const std::string& l) {
    return l.find(" shown=1 ") != std::string::npos;
  });
  ASSERT_NE(shown.find(" shown=1 "), std::string::npos) << shown << Recent();

  // Buy mode (the window's "买" clicked), then a click in the upper part of
  // the price area.
  const std::string buy = e2e::Utf8(u8"买");
  ASSERT_TRUE(PressLineButton(buy)) << e2e::DescribeLineWindow(Asker());
  EXPECT_NE(LineModeUntil(" mode=0 ").find(" mode=0 "), std::string::npos) << Recent();
  EXPECT_EQ(Ask("qf chartclick 50 30", "qf chartclick"), "qf chartclick 1");
  std::string line = AskUntil("ao line read", "ao line", [](const std::string& l) {
    return l.find(" mode=-1 ") != std::string::npos;
  });
  EXPECT_NE(line.find(" sent=0 "), std::string::npos) << line << Recent();
  const std::string held = CloudOrdersHolding("10001", " D 2");
  ASSERT_NE(held.find(" D 2"), std::string::npos) << held << Recent() << inst.Logs();
  // The cloud's line "<..> <id> <kind> <state> ...": the held order's id.
  const std::size_t kindAt = held.find(" D 2");
  const std::string id = held.substr(held.rfind(' ', kindAt - 1) + 1, kindAt - held.rfind(' ', kindAt - 1) - 1);
  ASSERT_FALSE(id.empty()) << held;
  // Drawn by the chart as a movable condition line of that order.
  std::string lines = ConditionLines([&](const std::string& l) { return l.find("conditions=" + id + ":") != std::string::npos; });
  EXPECT_NE(lines.find("conditions=" + id + ":"), std::string::npos) << id << " " << lines << Recent();
  EXPECT_NE(lines.find(":m "), std::string::npos) << lines;
  // Its price lies on copper's grid of 10; once simfront's price is there
  // the cloud fires it.
  const std::size_t priceAt = lines.find("conditions=" + id + ":") + std::string("conditions=" + id + ":").size();
  const long price = std::atol(lines.c_str() + priceAt);
  ASSERT_GT(price, 60000) << lines;
  EXPECT_EQ(price % 10, 0) << lines;
  EXPECT_EQ(lines.compare(priceAt, std::to_string(price).size() + 1, std::to_string(price) + ":"), 0) << lines;
  // Page 2: the click-order window's condition list shows it waiting.
  ASSERT_TRUE(ShowPage(2)) << Recent();
  ASSERT_TRUE(OrderWindowShown()) << Recent();
  const std::string copper = "cu2309", waiting = StateShown(e2e::ShownState::Waiting),
                    conditionTab = e2e::Utf8(u8"条件单");
  e2e::DrawnList conditions =
      OrderWindowTab(conditionTab, [&](const e2e::DrawnList& l) { return RowsIn(l, copper, waiting) == 1; });
  EXPECT_EQ(RowsIn(conditions, copper, waiting), 1) << conditions.Describe();
  const std::set<std::string> listed = OrderViewNumbers();
  const double fees = SimfrontFees("10001");
  // The line's buy goes at the line's price: the book there offers it (the
  // ask at the line), so it fills; simfront's long is a lot more.
  const int longBefore = SimfrontLongLots("10001", "cu2309");
  ASSERT_EQ(inst.Control("price cu2309 " + std::to_string(price) + " " + std::to_string(price - 10) + " " +
                         std::to_string(price)),
            "OK");
  const std::string fired = CloudOrdersHolding("10001", " " + id + " D H", true);
  EXPECT_NE(fired.find(" " + id + " D H"), std::string::npos) << fired << inst.Logs();
  int lots = longBefore;
  for (int i = 0; i < 300 && lots == longBefore; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lots = SimfrontLongLots("10001", "cu2309");
  }
  EXPECT_EQ(lots, longBefore + 1) << "simfront's fill: " << inst.Control("position 10001 cu2309") << inst.Logs();
  // Fired: filled in the order view, the cloud's; out of the condition
  // list; its fee at simfront.
  const e2e::DrawnList orders = OrderViewNew(listed, copper, e2e::ShownState::Filled, 1, e2e::kCloudSource);
  EXPECT_EQ(NewRowsIn(orders, listed, copper, StateShown(e2e::ShownState::Filled), e2e::kCloudSource), 1)
      << orders.Describe();
  conditions = OrderWindowTab(conditionTab, [&](const e2e::DrawnList& l) { return RowsIn(l, copper, waiting) == 0; });
  EXPECT_EQ(RowsIn(conditions, copper, waiting), 0) << conditions.Describe();
  EXPECT_GT(SimfrontFees("10001"), fees) << inst.Control("funds 10001");
  ASSERT_TRUE(ShowPage(1)) << Recent();
  lines = ConditionLines([&](const std::string& l) { return l.find("conditions=-") != std::string::npos; });
  EXPECT_NE(lines.find("conditions=-"), std::string::npos) << lines << Recent();

  // Escape on the armed chart ends the mode without a line. The mode is
  // armed through the chain build here: after a click on the window's "买"
  // the chart no longer takes the main window's Escape (the click moved
  // the keyboard off it), and a click that gave it back would draw a line.
  EXPECT_EQ(Ask("ao line press buy", "ao line"), "ao line pressed buy");
  EXPECT_NE(Ask("ao line read", "ao line").find(" mode=0 "), std::string::npos);
  EXPECT_EQ(Ask("qf key 27", "qf key"), "qf key");
  line = AskUntil("ao line read", "ao line", [](const std::string& l) { return l.find(" mode=-1 ") != std::string::npos; });
  EXPECT_NE(line.find(" mode=-1 "), std::string::npos) << line << Recent();

  // A second line; delete mode and a click on it cancel it at the cloud
  // and its line goes.
  ASSERT_TRUE(PressLineButton(buy)) << e2e::DescribeLineWindow(Asker());
  EXPECT_NE(LineModeUntil(" mode=0 ").find(" mode=0 "), std::string::npos) << Recent();
  EXPECT_EQ(Ask("qf chartclick 50 30", "qf chartclick"), "qf chartclick 1");
  const std::string second = CloudOrdersHolding("10001", " D 2");
  ASSERT_NE(second.find(" D 2"), std::string::npos) << second << Recent() << inst.Logs();
  const std::size_t secondAt = second.find(" D 2");
  const std::size_t secondFrom = second.rfind(' ', secondAt - 1) + 1;
  const std::string secondId = second.substr(secondFrom, secondAt - secondFrom);
  lines = ConditionLines([&](const std::string& l) { return l.find("conditions=" + secondId + ":") != std::string::npos; });
  EXPECT_NE(lines.find("conditions=" + secondId + ":"), std::string::npos) << secondId << " " << lines << Recent();
  // The click lands on the line where the chart draws it now: the price
  // axis may have moved with the quotes since the line was placed.
  ASSERT_TRUE(PressLineButton(e2e::LineDeleteGlyph())) << e2e::DescribeLineWindow(Asker());
  EXPECT_NE(LineModeUntil(" mode=4 ").find(" mode=4 "), std::string::npos) << Recent();
  EXPECT_EQ(Ask("qf chartlineclick " + secondId, "qf chartlineclick"), "qf chartlineclick 1") << lines;
  const std::string gone = CloudOrdersUntil("10001", [](const std::string& l) { return l.find(" D 2") == std::string::npos; });
  EXPECT_EQ(gone.find(" D 2"), std::string::npos) << gone << Recent() << inst.Logs();
  EXPECT_EQ(gone.find(" D H"), gone.rfind(" D H")) << "the second line cancelled, not fired: " << gone;
  lines = ConditionLines([](const std::string& l) { return l.find("conditions=-") != std::string::npos; });
  EXPECT_NE(lines.find("conditions=-"), std::string::npos) << lines << Recent();
}

}  // namespace
