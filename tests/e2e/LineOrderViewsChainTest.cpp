// Line orders from QuoteFrames' charts in the whole chain, as the trader
// then finds them in the other windows: a buy line clicked on copper's
// K-line chart is held by the order cloud and listed in TradeViews'
// condition-order view; 10001's long position line dragged above the last
// price leaves a held take-profit that the cloud stop-loss window lists on
// its take-profit tab; a buy line on the chart of the trader's own a2309 /
// a2305 spread (the spread frame of page 3) is a spread line, refused while
// that chart has no spread price; one on the chart of the exchange's SP
// a2305&a2309, as the data vendor lists it, is a held spread order. The
// client runs the chain builds of AutoOrder, QuoteBoard and QuoteFrames and
// the installation's own TradeViews, whose lists are read by the texts they
// draw, its position menu opened by a right click and its item clicked;
// LineOrderViewsReadOutChain runs TradeViews' chain build for the
// condition-order view and the spread tab's cards. ServiceHost runs the cloud session to simfront.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"
#include "LineWindow.h"

namespace {

// Page 1's quote frame and page 3's spread frame, as a trader who keeps
// his own spreads has them.
void UseLineViewBuilds(e2e::Installation& inst) {
  inst.UseReadoutBuilds();
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
  std::filesystem::create_directories(inst.root() / "config/MainShell");
  std::ofstream(inst.root() / "config/MainShell/Workspace.dat", std::ios::trunc)
      << "korvane-workspace 1\nactive 1\npage 1\npage 3\nmade 1\nmade 3\n"
         "frame QuoteFrames 1 0 %\nframe SpreadQuote 3 500 %\nframe SpreadTab 3 205 %\nend\n";
}

std::vector<std::string> SplitLineText(const std::string& text, char by) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, by);) out.push_back(part);
  return out;
}

class LineOrderViewsBase : public e2e::Chain {
 protected:

  // Logged in with the cloud session ready and copper at 68,000.
  bool Ready() {
    return !SuiteLogin().empty() && AwaitSimfront("order cloud: login of 10001 accepted") &&
           inst.Control("price cu2309 68000") == "OK";
  }
  e2e::AskProbe Asker() {
    return [this](const std::string& command, const std::string& answer) { return Ask(command, answer); };
  }
  // Buy mode: the line window's "买" clicked where it draws it, and the
  // window in that mode.
  bool PressLineBuy() {
    return e2e::ClickLineButton(Asker(), e2e::Utf8(u8"买")) &&
           AskUntil("ao line read", "ao line", [](const std::string& l) {
             return l.find(" mode=0 ") != std::string::npos;
           }).find(" mode=0 ") != std::string::npos;
  }
  // The line window shown by the main tool bar's button (what it sends on
  // the bus), once.
  bool LineWindowShown() {
    if (Ask("ao line read", "ao line").find(" shown=1 ") != std::string::npos) return true;
    Ask("qf send 1 TOOLBAR_SENDER SwitchDrawOrder -", "qf send");
    return AskUntil("ao line read", "ao line", [](const std::string& l) {
             return l.find(" shown=1 ") != std::string::npos;
           }).find(" shown=1 ") != std::string::npos;
  }
  // The texts page 3's spread tab draws between its tab strip and the
  // buttons at its foot (its orders' cards), top to bottom and left to
  // right, joined by '|' ("none" while the tab does not show).
  std::string SpreadTabOrders() {
    const std::string drawn = Ask("seen frame SpreadTab", "seen frame");
    if (drawn == "seen frame none") return "none";
    std::vector<e2e::Seen> runs = e2e::SeenItems(drawn, "seen frame ");
    if (runs.empty()) return "none";
    auto middle = [](const e2e::Seen& r) { return r.y + r.h / 2; };
    std::sort(runs.begin(), runs.end(), [&](const e2e::Seen& l, const e2e::Seen& r) {
      return std::abs(middle(l) - middle(r)) > 5 ? middle(l) < middle(r) : l.x < r.x;
    });
    const int tabs = middle(runs.front()), foot = middle(runs.back());
    std::string out;
    for (const e2e::Seen& r : runs)
      if (middle(r) > tabs + 5 && middle(r) < foot - 5 && !r.text.empty()) out += (out.empty() ? "" : "|") + r.text;
    return out;
  }
  // Page 1's quote frame on copper 2309's 5-minute chart.
  bool CopperChart() { return FrameChartOn("SHFE", "SHFE|F|CU|2309", "m5", "M5"); }
  // The cloud's orders of 10001 as (order id, kind and state) pairs.
  static std::vector<std::pair<std::string, std::string>> Held(const std::string& line) {
    const std::vector<std::string> w = SplitLineText(line, ' ');
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 2; i + 4 <= w.size(); i += 4) out.push_back({w[i + 1], w[i + 2] + w[i + 3]});
    return out;
  }
  // The id of a cloud order of that kind and state that `before` did not hold.
  std::string NewCloudOrder(const std::string& before, const std::string& kindState) {
    const auto known = Held(before);
    auto fresh = [&](const std::string& line) {
      for (const auto& order : Held(line))
        if (order.second == kindState && std::find(known.begin(), known.end(), order) == known.end())
          return order.first;
      return std::string();
    };
    return fresh(CloudOrdersUntil("10001", [&](const std::string& l) { return !fresh(l).empty(); }));
  }
};

// The installation's own TradeViews, read off the main window.
class LineOrderViewsChain : public LineOrderViewsBase {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseLineViewBuilds); }
};

// TradeViews' chain tests' build, which shows its views on forms of their
// own and reads their rows: the condition-order view (the installation
// shows it in ClickTrader's click-order window, on a tab of its lower
// list) and the spread tab's order cards with their legs (the main window
// draws a card's lines, but the drawing layer's record of a paint holds
// only its id cell).
class LineOrderViewsReadOutChain : public LineOrderViewsBase {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      UseLineViewBuilds(inst);
      inst.UsePluginBuild("TradeViews", TRADEVIEWS_CHAIN_PLUGIN);
    });
  }
};

// A buy line clicked on copper's chart: held by the order cloud, drawn by
// the chart, and listed as working in TradeViews' condition-order view
// until it is cancelled.
TEST_F(LineOrderViewsReadOutChain, AChartLineIsListedInTheConditionOrderView) {
  ASSERT_TRUE(Ready()) << Recent() << inst.Logs();
  ASSERT_TRUE(CopperChart()) << Recent();
  ASSERT_TRUE(LineWindowShown()) << Recent();
  const std::string made = Ask("tv orders 7", "tv ");
  ASSERT_NE(made, "tv none") << Recent();
  const std::string list = SplitLineText(made.substr(3), ' ')[0];

  const std::string before = inst.Control("cloud-orders 10001");
  ASSERT_TRUE(PressLineBuy()) << e2e::DescribeLineWindow(Asker()) << Recent();
  EXPECT_EQ(Ask("qf chartclick 50 30", "qf chartclick"), "qf chartclick 1");
  const std::string id = NewCloudOrder(before, "D2");
  ASSERT_FALSE(id.empty()) << inst.Control("cloud-orders 10001") << Recent() << inst.Logs();

  // Its row: the order's id, copper, working, a buy that opens, one lot.
  const std::string working = Ask("tv statetext 2", "tv ").substr(3);
  std::string rows;
  std::vector<std::string> cells;
  for (int i = 0; i < 300 && cells.empty(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    rows = Ask("tv orderrows " + list, "tv ");
    for (const std::string& row : SplitLineText(rows, ';')) {
      const std::vector<std::string> shown = SplitLineText(row, '\t');
      if (!shown.empty() && shown[0] == id && std::find(shown.begin(), shown.end(), working) != shown.end())
        cells = shown;
    }
  }
  ASSERT_GE(cells.size(), 8u) << id << " " << rows << Recent();
  EXPECT_EQ(cells[2], "cu2309") << rows;
  EXPECT_EQ(cells[4], e2e::Utf8(u8"买")) << rows;
  EXPECT_EQ(cells[5], e2e::Utf8(u8"开仓")) << rows;
  EXPECT_EQ(cells[7], "1") << rows;
  EXPECT_EQ(cells.back(), "buy") << "drawn in the buy colour: " << rows;
  // The chart draws it as a movable condition line of that order.
  const std::string lines = AskUntil("qf chartlines", "qf chartlines", [&](const std::string& l) {
    return l.find("conditions=" + id + ":") != std::string::npos;
  }, 300);
  EXPECT_NE(lines.find("conditions=" + id + ":"), std::string::npos) << lines;
  // Cancelled, it leaves the working state in the list.
  EXPECT_EQ(Ask("lk cancel " + id, "lk cancel"), "lk cancel 0");
  bool stillWorking = true;
  for (int i = 0; i < 300 && stillWorking; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    rows = Ask("tv orderrows " + list, "tv ");
    stillWorking = false;
    for (const std::string& row : SplitLineText(rows, ';')) {
      const std::vector<std::string> shown = SplitLineText(row, '\t');
      stillWorking = stillWorking ||
                     (!shown.empty() && shown[0] == id && std::find(shown.begin(), shown.end(), working) != shown.end());
    }
  }
  EXPECT_FALSE(stillWorking) << rows;
}

// 10001's copper long (2 lots at 67,500 from earlier days), drawn by the
// chart as its position line, dragged by the mouse to the top of the price
// area, above the last price: the prompt asks the quantity (2 confirmed),
// and the held take-profit is listed on the cloud stop-loss window's
// take-profit tab.
TEST_F(LineOrderViewsChain, ADraggedPositionLinesStopIsListedOnTheTakeProfitTab) {
  ASSERT_TRUE(Ready()) << Recent() << inst.Logs();
  if (Ask("qf chart", "qf chart") != "qf chart SHFE|F|CU|2309 M5") {
    ASSERT_TRUE(CopperChart()) << Recent();
  }
  ASSERT_TRUE(LineWindowShown()) << Recent();
  // The last price below the bars' highs, which the price area reaches.
  ASSERT_EQ(inst.Control("price cu2309 67700"), "OK");
  const std::string lines = AskUntil("qf chartlines", "qf chartlines", [](const std::string& l) {
    return l.find(" positions=0:67500:2:BT ") != std::string::npos;
  }, 300);
  ASSERT_NE(lines.find(" positions=0:67500:2:BT "), std::string::npos) << lines << Recent();
  const std::string before = inst.Control("cloud-orders 10001");
  const std::size_t since = inst.Seen().size();
  // The average lies below the shown bars' lows: the chart is zoomed out
  // (the tool bar's button) until the line is drawn, then dragged.
  std::string dragged;
  for (int i = 0; i < 12 && (dragged = Ask("qf chartdrag 0 8", "qf chartdrag")) != "qf chartdrag 1"; ++i) {
    Ask("qf send 1 TOOLBAR_SENDER KLINE zoomout", "qf send");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_EQ(dragged, "qf chartdrag 1") << Recent();
  std::string prompt = AskUntil("ao lineqty read", "ao lineqty", [](const std::string& l) {
    return l.find("open=1") != std::string::npos;
  });
  ASSERT_NE(prompt.find("open=1 max=2 "), std::string::npos) << prompt << Recent();
  EXPECT_NE(prompt.find(" qty=2 "), std::string::npos) << prompt;
  EXPECT_TRUE(e2e::ClickLineQtyButton(Asker(), 75)) << Ask("seen runs AutoOrder 83", "seen runs");
  const std::string id = NewCloudOrder(before, "F2");
  ASSERT_FALSE(id.empty()) << inst.Control("cloud-orders 10001") << Recent() << inst.Logs();
  EXPECT_EQ(Lines("ao line op", since).size(), 0u) << "the drag is the chart's own call";

  // The position list's take-profit command, chosen from the menu a right
  // click on copper's long row of page 2's positions opens, opens the
  // window on its second tab.
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  auto copperLong = [](const e2e::DrawnList& l) {
    for (const e2e::DrawnList::Row& row : l.rows)
      if (l.Cell(row, e2e::Utf8(u8"合约")) == "cu2309" && l.Cell(row, e2e::Utf8(u8"买卖")) == e2e::Utf8(u8"买")) return &row;
    return static_cast<const e2e::DrawnList::Row*>(nullptr);
  };
  // The list shows a row or two: the wheel brings copper's into view.
  auto readPositions = [&] {
    const e2e::DrawnList list = e2e::ReadDrawnList(Ask("seen frame HoldTab", "seen frame"));
    if (copperLong(list) == nullptr && !list.heads.empty())
      Ask("seen wheel " + std::to_string(list.heads.back().x) + " " +
              std::to_string(list.heads.back().y + list.heads.back().h + 12) + " -1",
          "seen wheel");
    return list;
  };
  const std::string spot = e2e::SettledCellSpot(readPositions, copperLong, e2e::Utf8(u8"合约"));
  ASSERT_FALSE(spot.empty()) << Ask("seen frame HoldTab", "seen frame") << "\n" << Recent();
  EXPECT_EQ(Ask("rclick " + spot, "rclick"), "rclick sent");
  const std::string picked = AskUntil("drawnmenu " + e2e::Utf8(u8"云端止盈"), "drawnmenu",
                                      [](const std::string& l) { return l != "drawnmenu none"; });
  EXPECT_EQ(picked, "drawnmenu sent") << Recent();
  const std::string shown = AskUntil("ao cloudstop read", "ao cloudstop", [](const std::string& l) {
    return l.find(" shown=1 ") != std::string::npos && l.find(" tab=1 ") != std::string::npos;
  });
  EXPECT_NE(shown.find(" tab=1 "), std::string::npos) << shown << Recent();
  const std::string rows = AskUntil("ao cloudstop rows", "ao cloudstop rows", [&](const std::string& l) {
    return l.find(";" + id + ":F:") != std::string::npos;
  }, 300);
  EXPECT_NE(rows.find(";" + id + ":F:"), std::string::npos) << id << " " << rows << Recent();
  // The take-profit of both lots at the price the line was let go at, on
  // copper's grid of 10 and above the last price.
  const std::size_t row = rows.find(";" + id + ":F:");
  const std::string listed = row == std::string::npos ? std::string() : rows.substr(row, rows.find(';', row + 1) - row);
  EXPECT_NE(listed.find(e2e::Utf8(u8"  2手")), std::string::npos) << listed;
  const std::size_t at = listed.find(e2e::Utf8(u8"价格 "));
  ASSERT_NE(at, std::string::npos) << listed;
  const long price = std::atol(listed.c_str() + at + e2e::Utf8(u8"价格 ").size());
  EXPECT_GT(price, 67700) << listed;
  EXPECT_EQ(price % 10, 0) << listed;
  // Closed by its title's close mark (the icon font's close glyph).
  const std::string stopWindow = "AutoOrder 1910";
  const std::vector<e2e::Seen> stopRuns = e2e::SeenItems(Ask("seen runs " + stopWindow, "seen runs"), "seen runs ");
  const auto mark = std::find_if(stopRuns.begin(), stopRuns.end(),
                                 [](const e2e::Seen& r) { return r.text == e2e::Utf8(u8"\uE64B"); });
  ASSERT_NE(mark, stopRuns.end()) << Ask("seen runs " + stopWindow, "seen runs");
  EXPECT_EQ(Ask("seen click " + stopWindow + " " + std::to_string(mark->x + mark->w / 2) + " " +
                    std::to_string(mark->y + mark->h / 2),
                "seen click"),
            "seen click sent");
  const std::string closed = AskUntil("seen window " + stopWindow, "seen window", [](const std::string& l) {
    return l.find(" shown 0") != std::string::npos;
  });
  EXPECT_NE(closed.find(" shown 0"), std::string::npos) << closed << Recent();
}

// The trader's own spread of a2309 and a2305 (buy A, sell B) on page 3's
// spread frame, its K-line chart opened and armed by the line window's buy
// button: a click in its price area is a spread line (the chart reports it
// as one and the window finds the spread's definition). The chart has no
// spread price to compare the line with (ClientLink subscribes contracts,
// and a self-defined spread is none), so the window says so with text 276
// and sends nothing: the spread tab lists no new order.
TEST_F(LineOrderViewsChain, ASpreadChartsLineWithoutASpreadPriceIsRefused) {
  ASSERT_TRUE(Ready()) << Recent() << inst.Logs();
  // The later month bought: a2305 less a2309 is the vendor's spread.
  const std::string key = "DCE|F|A|2309-DCE|F|A|2305";
  ASSERT_EQ(Ask("qb spreadadd DCE|F|A|2309 DCE|F|A|2305 a2309-a2305 0", "qb spreadadd"), "qb spreadadd 0 " + key)
      << Recent();
  const std::string stored = AskUntil("qb spreadconfigs", "qb spreadconfigs",
                                      [&](const std::string& l) { return l.find(key) != std::string::npos; });
  ASSERT_NE(stored.find(key), std::string::npos) << Recent();
  ASSERT_EQ(ShowPageByItsTab(3), "mainstate shown 1 page 3") << Recent();
  ASSERT_EQ(Ask("qf send 3 LocalArbitrage AddToSelf contractId=" + key, "qf send"), "qf send");
  const std::string cards = AskUntil("qf of SpreadQuote 0 cards", "qf of", [&](const std::string& l) {
    return l.find(key + ":") != std::string::npos;
  });
  ASSERT_NE(cards.find(key + ":"), std::string::npos) << cards << Recent();
  ASSERT_EQ(Ask("qf of SpreadQuote 0 row", "qf of"), "qf of " + key) << Recent();
  Ask("qf send 3 TOOLBAR_SENDER KLINE m5", "qf send");
  // The chart shows the spread's first leg's record (its prices the spread's).
  const std::string chart = AskUntil("qf of SpreadQuote 0 chart", "qf of", [&](const std::string& l) {
    return l == "qf of DCE|F|A|2309 M5";
  });
  ASSERT_EQ(chart, "qf of DCE|F|A|2309 M5") << Recent();

  const std::string before = SpreadTabOrders();
  ASSERT_TRUE(LineWindowShown()) << Recent();
  const int windows = Windows();
  ASSERT_TRUE(PressLineBuy()) << e2e::DescribeLineWindow(Asker()) << Recent();
  EXPECT_EQ(Ask("qf of SpreadQuote 0 chartclick 50 30", "qf of"), "qf of 1");
  EXPECT_EQ(Windows(windows + 1), windows + 1) << "the refusal's box" << Recent();
  EXPECT_EQ(Ask("box enter", "box "), "box sent");
  const std::string line = AskUntil("ao line read", "ao line", [](const std::string& l) {
    return l.find(" mode=-1 ") != std::string::npos;
  });
  EXPECT_NE(line.find(" mode=-1 "), std::string::npos) << line << Recent();
  EXPECT_NE(line.find(" refused=276"), std::string::npos) << line;
  EXPECT_EQ(SpreadTabOrders(), before) << Ask("seen frame SpreadTab", "seen frame");
}

// The exchange's SP a2305&a2309 as the data vendor lists it (a2305 bought,
// a2309 sold), found by its code as a trader types it: page 1's frame
// shows it (its grid on the self-selected plate) and its K-line chart,
// armed by the line window's buy button, takes a click in its price area
// as a spread line.
// The chart has the spread's own quotes to price it, so the line becomes a
// spread order of the line kind (mode 9), which the cloud holds and
// TradeViews' spread tab lists with both legs.
TEST_F(LineOrderViewsReadOutChain, ALineOnTheVendorSpreadsChartIsAHeldSpreadOrderInTheSpreadTab) {
  ASSERT_TRUE(Ready()) << Recent() << inst.Logs();
  const std::string key = "DCE|F|A|2305-DCE|F|A|2309";
  ASSERT_EQ(Ask("page 1", "page"), "page 1");
  AskUntil("qf state", "qf state", [](const std::string& l) { return l.find(" tabs= ") == std::string::npos; });
  ASSERT_EQ(Ask("qf send 1 MacroKeys Search Type=Contract;Key=" + key + ";", "qf send"), "qf send");
  // The panel follows it (the grid, when it shows, from its self-selected
  // plate's new row).
  const std::string row = AskUntil("qf row", "qf row", [&](const std::string& l) {
    return l.find(" panel=" + key + " ") != std::string::npos;
  });
  ASSERT_NE(row.find(" panel=" + key + " "), std::string::npos) << row << Recent();
  Ask("qf send 1 TOOLBAR_SENDER KLINE m5", "qf send");
  const std::string chart = AskUntil("qf chart", "qf chart", [&](const std::string& l) { return l == "qf chart " + key + " M5"; });
  ASSERT_EQ(chart, "qf chart " + key + " M5") << Recent();

  ASSERT_EQ(Ask("tv spreadtab", "tv spreadtab"), "tv spreadtab made") << Recent();
  ASSERT_EQ(Ask("tv spreadpage 0", "tv spreadpage"), "tv spreadpage count 0 total 0") << Recent();
  ASSERT_TRUE(LineWindowShown()) << Recent();
  ASSERT_TRUE(PressLineBuy()) << e2e::DescribeLineWindow(Asker()) << Recent();
  EXPECT_EQ(Ask("qf chartclick 50 30", "qf chartclick"), "qf chartclick 1");
  ASSERT_TRUE(AwaitSimfront("order cloud: spread order 1 of SharedServices, mode 9, held as ")) << Recent() << inst.Logs();
  const std::string listed = AskUntil("tv spreadpage 0", "tv spreadpage", [](const std::string& l) {
    return l.find(" 1:2:") != std::string::npos && l.find(":DCE|F|A|2305,DCE|F|A|2309") != std::string::npos;
  });
  EXPECT_EQ(listed.rfind("tv spreadpage count 1 ", 0), 0u) << listed;
  EXPECT_NE(listed.find(":DCE|F|A|2305,DCE|F|A|2309"), std::string::npos) << listed << Recent();
}

}  // namespace
