// The stop-loss-on-open window in the whole chain: opened by a click on the
// button under the click-order window's panel, it shows simfront's prices and 10001's
// copper position pushed through SharedServices (read off the window's
// drawing), its lots and stop typed into the boxes under and beside
// their drawn names, sent by its button; its opening order goes with its stop to the order
// cloud, which places the order in the account and holds the stop for the
// lot it opened: the click-order window's stop list shows the stop waiting,
// page 2's order view the filled opens and the fired stop's close (the
// installation's own ClickTrader and TradeViews: the click-order window's
// contract box typed into and its button clicked, the views read off the
// screen), all of them the installation's own; ServiceHost the cloud
// session to simfront's order cloud.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "ConditionWindow.h"

namespace {

class StopLossOpenChain : public e2e::ConditionWindowChain {
 protected:
  static void SetUpTestSuite() { StartSuite(nullptr); }
  // The window the typing and clicks go to: AutoOrder's text 43 begins its title.
  StopLossOpenChain() { condWindow = "AutoOrder 43"; }

  // What the window draws: its runs, the figures right of 最新价, 买价 and
  // 卖价 (AutoOrder's texts 7, 45, 46), the price in the box under 委托价格
  // (text 48).
  struct StopOpenSeen {
    CondSeen seen;
    std::string last, first, second, price;
  };
  StopOpenSeen Drawn() {
    StopOpenSeen d;
    d.seen = CondDrawn();
    d.last = d.seen.RightOf(AutoOrderText(7));
    d.first = d.seen.RightOf(AutoOrderText(45));
    d.second = d.seen.RightOf(AutoOrderText(46));
    if (d.seen.shown) d.price = EditUnder(AutoOrderText(48)).text;
    return d;
  }
  // simfront's long lots of copper 2309 in 10001's account.
  int LongLots() {
    const std::string line = inst.Control("position 10001 cu2309");
    return line.rfind("OK long ", 0) == 0 ? std::atoi(line.c_str() + 8) : -1;
  }
  // The window opened by a click on the click-order window's stop-loss-on-
  // open button (the click-order window shown by the space bar on page 2,
  // copper typed into its contract box), once it shows the cloud ready, a
  // last price and a buy price filled in (the market ticking until they
  // come); what it draws then.
  StopOpenSeen OpenedFromThePanel() {
    EXPECT_TRUE(ShowPage(2)) << Recent();
    EXPECT_TRUE(OrderWindowShown()) << Recent();
    EXPECT_TRUE(OrderWindowOn("cu2309", "CU2309")) << Ask("seen edits ClickTrader 501", "seen edits");
    EXPECT_TRUE(ClickOrderWindowText(e2e::Utf8(u8"止损开仓"))) << Ask("seen runs ClickTrader 501", "seen runs");
    return ShownWithPrices();
  }
  // The market held at copper's 68,000 with the bid and ask a tick either
  // side, quoted again between the looks (the same prices: the
  // window's first push brings the ask that the book offers).
  StopOpenSeen ShownWithPrices() {
    const std::string ready = e2e::Utf8(u8"(云端就绪)");
    StopOpenSeen d;
    for (int i = 0; i < 150; ++i) {
      d = Drawn();
      if (d.seen.shown && d.seen.Holds(ready) && d.second == "68010" && std::atof(d.price.c_str()) > 0) break;
      EXPECT_EQ(inst.Control(kQuotes), "OK");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return d;
  }
  static constexpr const char* kQuotes = "price cu2309 68000 67990 68010";
  // The send button (买入开仓, AutoOrder's text 51) clicked, each question
  // confirmed as it comes: whether the window hid; the questions in `asked`.
  bool Sent(int* asked) { return SentByClick(asked, 51); }
  // simfront's long lots once they are `want` (30 s at most).
  int LongLotsOnce(int want) {
    int lots = LongLots();
    for (int i = 0; i < 300 && lots != want; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      lots = LongLots();
    }
    return lots;
  }
  // The lots typed into the box under 手数 (AutoOrder's text 47), the stop
  // price into the box right of 止损 (text 49), as a trader does.
  bool TypeLots(const std::string& lots) { return TypeUnder(AutoOrderText(47), lots); }
  bool TypeStop(const std::string& stop) { return TypeBeside(AutoOrderText(49), stop); }
};

TEST_F(StopLossOpenChain, OpensWithAHeldStopAndAStopAboveTheMarketFiresAtOnce) {
  const std::string sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: service link accepted")) << inst.Logs();
  ASSERT_EQ(inst.Control(kQuotes), "OK");
  const int longBefore = LongLots();
  ASSERT_EQ(longBefore, 2) << inst.Control("position 10001 cu2309");
  // Page 2's order view as the trader sees it: no order of the cloud's yet.
  ASSERT_TRUE(ShowPage(2)) << Recent();
  const std::string copper = "cu2309", filled = StateShown(e2e::ShownState::Filled),
                    waiting = StateShown(e2e::ShownState::Waiting), stopTab = e2e::Utf8(u8"止损单");
  ASSERT_FALSE(filled.empty() || waiting.empty()) << Recent();
  const std::set<std::string> listed = OrderViewNumbers();

  // The panel's button: the window on 10001's copper, its prices and the
  // two-lot long the server pushes.
  const StopOpenSeen shown = OpenedFromThePanel();
  ASSERT_TRUE(shown.seen.shown) << Recent();
  EXPECT_TRUE(shown.seen.Has("cu2309  CU2309")) << CondSays();
  EXPECT_TRUE(shown.seen.Holds(e2e::Utf8(u8"止损开仓") + "   10001")) << CondSays();
  EXPECT_TRUE(shown.seen.Holds(e2e::Utf8(u8"多2手"))) << CondSays();
  EXPECT_TRUE(shown.last == "--" || shown.last == "68000") << CondSays();  // no trade yet: no last price
  EXPECT_EQ(shown.first, "67990") << CondSays();
  EXPECT_EQ(shown.second, "68010") << CondSays();
  // A buy's default price is the ask the first push brought.
  const double price = std::atof(shown.price.c_str());
  EXPECT_EQ(price, 68010) << Ask("seen edits AutoOrder 43", "seen edits");

  // Buy 1 at that price with a stop-loss 50 ticks below: no question; the
  // open fills and the cloud holds a sell stop 'S' for the lot.
  ASSERT_TRUE(TypeLots("1")) << Ask("seen edits AutoOrder 43", "seen edits");
  ASSERT_TRUE(TypeStop(std::to_string(std::lround(price - 50 * 10)))) << Ask("seen edits AutoOrder 43", "seen edits");
  int asked = -1;
  EXPECT_TRUE(Sent(&asked)) << CondSays() << Recent();
  EXPECT_EQ(asked, 0) << "a stop below a buy asks nothing";
  ASSERT_TRUE(AwaitSimfront("with 1 stops taken")) << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: stop S ")) << inst.Control("cloud-orders 10001") << inst.Logs();
  const std::string held = CloudOrdersHolding("10001", " S 2");
  EXPECT_NE(held.find(" S 2"), std::string::npos) << held << inst.Logs();
  ASSERT_EQ(LongLotsOnce(longBefore + 1), longBefore + 1) << inst.Control("position 10001 cu2309");
  // The trade tables' stops on positions list it: one lot, 10001's, under
  // the opening order's main sign.
  EXPECT_EQ(Ask("lk topen 23 stops", "lk topen"), "lk topen 0");
  const std::string stopRow = AskUntil("lk tquerytable 23 stops", "lk tablerow stops ", [](const std::string& l) {
    return l.find(" kind S contract SHFE|F|CU|2309 ") != std::string::npos;
  });
  EXPECT_NE(stopRow.find(" kind S contract SHFE|F|CU|2309 user 10001 sign " + sign + " "), std::string::npos)
      << stopRow << "\n" << Recent();
  EXPECT_NE(stopRow.find(" qty 1"), std::string::npos) << stopRow;
  // The opening buy filled in the order view; the stop waiting in the
  // click-order window's stop list (its tab clicked).
  const e2e::DrawnList opened = OrderViewNew(listed, copper, e2e::ShownState::Filled, 1, e2e::kCloudSource);
  EXPECT_EQ(NewRowsIn(opened, listed, copper, filled, e2e::kCloudSource), 1) << opened.Describe();
  ASSERT_TRUE(OrderWindowShown()) << Recent();
  const e2e::DrawnList stops =
      OrderWindowTab(stopTab, [&](const e2e::DrawnList& l) { return RowsIn(l, copper, waiting) == 1; });
  EXPECT_EQ(RowsIn(stops, copper, waiting), 1) << stops.Describe();
  const double feesBefore = SimfrontFees("10001");

  // Buy 1 at the ask with a stop-loss above the market: asked (145 + 144),
  // confirmed; the open fills, its stop fires and the long is back.
  ASSERT_TRUE(ClickOrderWindowText(e2e::Utf8(u8"止损开仓"))) << Ask("seen runs ClickTrader 501", "seen runs");
  const StopOpenSeen again = ShownWithPrices();
  EXPECT_EQ(again.price, "68010") << Ask("seen edits AutoOrder 43", "seen edits");  // the ask again, once more filled in
  // The lot it opened shows in the long (the market quoted until the push).
  const std::string three = e2e::Utf8(u8"多3手");
  bool grown = false;
  for (int i = 0; i < 200 && !(grown = CondDrawn().Holds(three)); ++i) {
    inst.Control(kQuotes);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(grown) << CondSays();
  ASSERT_TRUE(TypeStop("68200")) << Ask("seen edits AutoOrder 43", "seen edits");
  EXPECT_TRUE(Sent(&asked)) << CondSays() << Recent();
  EXPECT_EQ(asked, 1) << "a stop above the market is asked about";
  // The stop is made only for a filled open: its firing tells of both.
  const std::string fired = CloudOrdersHolding("10001", " S H", true);
  EXPECT_NE(fired.find(" S H"), std::string::npos) << fired << inst.Logs();
  // The stop's order is a limit at the last price (the stop defaults' price
  // type 0): the market rising through it fills it.
  ASSERT_EQ(inst.Control("price cu2309 68500 68490 68510"), "OK");
  EXPECT_EQ(LongLotsOnce(longBefore + 1), longBefore + 1) << inst.Control("position 10001 cu2309") << inst.Logs();
  EXPECT_NE(fired.find(" S 2"), std::string::npos) << "the first stop still held: " << fired;
  // In the order view: the second open and the fired stop's sell, both the
  // cloud's and filled; the first stop still the one waiting in the stop
  // list; simfront's account holds the two fills' fees.
  const e2e::DrawnList all = OrderViewNew(listed, copper, e2e::ShownState::Filled, 3, e2e::kCloudSource);
  EXPECT_EQ(NewRowsIn(all, listed, copper, filled, e2e::kCloudSource), 3)
      << all.Describe() << "\n" << inst.Control("cloud-orders 10001") << "\n" << Recent() << inst.Logs();
  const std::string sideHead = e2e::Utf8(u8"买卖"), sell = e2e::Utf8(u8"卖");
  EXPECT_EQ(std::count_if(all.rows.begin(), all.rows.end(),
                          [&](const e2e::DrawnList::Row& r) {
                            return listed.count(all.Cell(r, e2e::Utf8(u8"委托号"))) == 0 &&
                                   all.Cell(r, sideHead) == sell && all.Cell(r, e2e::Utf8(u8"状态")) == filled;
                          }),
            1)
      << "the stop's close: " << all.Describe();
  // The fired stop leaves the list once the cloud's word of its firing is in.
  const e2e::DrawnList still =
      OrderWindowTab(stopTab, [&](const e2e::DrawnList& l) { return RowsIn(l, copper, waiting) == 1; });
  EXPECT_EQ(RowsIn(still, copper, waiting), 1) << still.Describe();
  EXPECT_GT(SimfrontFees("10001"), feesBefore) << inst.Control("funds 10001");
}

}  // namespace
