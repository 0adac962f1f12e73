// TradeViews' lists in the whole chain, on the installation's own plug-ins,
// as a trader uses them: page 2's positions, fills and order lists read by
// the texts the main window draws, rows clicked, double-clicked and
// right-clicked where they are drawn, the position menu's items clicked as
// drawn and the dialogs they open read and confirmed the same way; the
// trading settings set in the click-order window's settings pages. The
// views are TradeLedger's tables on the real ServiceHost, filled from
// simfront through the CTP gateway; simfront's account 10001 holds earlier
// days' positions (copper long 2 at 67,500, soybean meal short 5) until a
// case trades.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"
#include "OrderWindowChain.h"
#include "platform/Profile.h"

namespace tvlists {

namespace fs = std::filesystem;
using e2e::DrawnList;
using e2e::Field;
using e2e::Utf8;

const std::string kContractHead = Utf8(u8"合约"), kSideHead = Utf8(u8"买卖"), kHeldHead = Utf8(u8"持仓量"),
                  kPriceHead = Utf8(u8"成交价"), kFilledHead = Utf8(u8"成交量"), kOrderPriceHead = Utf8(u8"委托价"),
                  kOrderQtyHead = Utf8(u8"委托量"), kSumText = Utf8(u8"合计");

// Page 2 as a trader who gave the positions and fills room for their rows
// keeps it (the frames' heights saved in the workspace): working orders,
// all orders, positions, fills and funds.
void UseRoomyPageTwo(e2e::Installation& inst) {
  fs::create_directories(inst.root() / "config/MainShell");
  std::ofstream(inst.root() / "config/MainShell/Workspace.dat", std::ios::trunc)
      << "korvane-workspace 1\nactive 1\npage 1\npage 2\nmade 2\nframe PendInfo 2 200 %\nframe OrderInfo 2 200 %\n"
         "frame HoldTab 2 300 %\nframe MatchTab 2 250 %\nframe MultiFund 2 100 %\nend\n";
}

// The lots a positions list shows by "<contract> <side>", and its sum row's.
struct HeldLots {
  std::map<std::string, int> lots;
  int total = -1;
};
HeldLots LotsOf(const DrawnList& list) {
  HeldLots held;
  for (const DrawnList::Row& row : list.rows) {
    const std::string contract = list.Cell(row, kContractHead), lots = list.Cell(row, kHeldHead);
    if (lots.empty()) continue;
    if (contract == kSumText) held.total = std::atoi(lots.c_str());
    else if (!contract.empty()) held.lots[contract + " " + list.Cell(row, kSideHead)] += std::atoi(lots.c_str());
  }
  return held;
}

class TradeViewsListsBase : public e2e::OrderWindowChain {
 protected:
  void SetUp() override {
    e2e::Chain::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  }

  std::vector<e2e::Seen> FrameRuns(const std::string& zone) {
    return e2e::SeenItems(Ask("seen frame " + zone, "seen frame"), "seen frame ");
  }
  DrawnList FrameList(const std::string& zone) { return e2e::ReadDrawnList(Ask("seen frame " + zone, "seen frame")); }
  // The frame's list once `want` holds (30 s at most): the last read.
  DrawnList FrameListUntil(const std::string& zone, const std::function<bool(const DrawnList&)>& want) {
    DrawnList list;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      list = FrameList(zone);
      if (want(list)) break;
    }
    return list;
  }
  // The middle of the contract cell of the first row of that contract and
  // side in the frame's list, once it stays put ("<x> <y>", empty when no
  // read showed it).
  std::string RowSpot(const std::string& zone, const std::string& contract, const std::string& side = {}) {
    return e2e::SettledCellSpot(
        [&] { return FrameList(zone); },
        [&](const DrawnList& l) -> const DrawnList::Row* {
          for (const DrawnList::Row& row : l.rows)
            if (l.Cell(row, kContractHead) == contract && (side.empty() || l.Cell(row, kSideHead) == side)) return &row;
          return nullptr;
        },
        kContractHead);
  }
  // A left click on the main window's point ("<x> <y>"); the probe says
  // nothing for it: what it changes is read afterwards.
  void ClickMain(const std::string& spot) { inst.Send("click " + spot); }
  // A click on the middle of the first text the frame draws as `text`.
  bool ClickFrameText(const std::string& zone, const std::string& text) {
    for (const e2e::Seen& run : FrameRuns(zone))
      if (run.text == text) {
        ClickMain(std::to_string(run.x + run.w / 2) + " " + std::to_string(run.y + run.h / 2));
        return true;
      }
    return false;
  }
  // The position menu's item as drawn, after a right click on the
  // contract's row of page 2's positions: the probe's answer.
  std::string PositionMenuItem(const std::string& contract, const std::string& item) {
    const std::string spot = RowSpot("HoldTab", contract);
    if (spot.empty()) return "no row";
    EXPECT_EQ(Ask("rclick " + spot, "rclick"), "rclick sent");
    return AskUntil("drawnmenu " + item, "drawnmenu", [](const std::string& l) { return l != "drawnmenu none"; });
  }
  // The status line under page 2's positions: its first three numbers
  // (positions, long and short lots).
  std::vector<int> NoticeCounts() {
    const std::string head = Utf8(u8"持仓:");
    for (const e2e::Seen& run : FrameRuns("HoldTab")) {
      if (run.text.rfind(head, 0) != 0) continue;
      std::vector<int> counts;
      for (std::size_t at = run.text.find(':'); at != std::string::npos && counts.size() < 3;
           at = run.text.find(':', at + 1))
        counts.push_back(std::atoi(run.text.c_str() + at + 1));
      return counts;
    }
    return {};
  }
  std::vector<int> NoticeUntil(const std::vector<int>& want) {
    std::vector<int> counts;
    for (int i = 0; i < 300 && counts != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      counts = NoticeCounts();
    }
    return counts;
  }
  // A dialog of TradeViews titled by its text `title` (UTF-8 runs), once
  // shown (10 s at most): what it draws, empty while it does not show.
  std::vector<e2e::Seen> DialogRuns(int title) {
    std::vector<e2e::Seen> runs;
    for (int i = 0; i < 100 && runs.empty(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      runs = e2e::SeenItems(Ask("seen runs TradeViews " + std::to_string(title), "seen runs"), "seen runs ");
    }
    return runs;
  }
  // A click on the dialog's drawn text (its button's caption).
  bool ClickDialogText(int title, const std::string& text) {
    for (const e2e::Seen& run : DialogRuns(title))
      if (run.text == text)
        return Ask("seen click TradeViews " + std::to_string(title) + " " + std::to_string(run.x + run.w / 2) + " " +
                       std::to_string(run.y + run.h / 2),
                   "seen click") == "seen click sent";
    return false;
  }

  // ---- The click-order window's settings pages ----
  // ClickTrader's window shown from the 功能 menu (the menu's command
  // toggles it: picked only while the window is hidden).
  bool OrderWindowShown() {
    if (OrderWindowState() == "seen window exists 1 shown 1") return true;
    return ShowOrderWindowFromMenu();
  }
  // The window hidden again by the same command, so that the main window
  // has the keyboard.
  bool OrderWindowHidden() {
    if (OrderWindowState() == "seen window exists 1 shown 0") return true;
    ClickMain("1200 12");  // the main window's caption bar, right of its tabs and buttons
    return PickMenuItem(Utf8(u8"功能"), ClickTraderText(640)) &&
           OrderWindowStateUntil("seen window exists 1 shown 0") == "seen window exists 1 shown 0";
  }
  // A click on the middle of the first text a window of that "seen" title
  // draws as `text`.
  bool ClickWindowText(const std::string& window, const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      for (const e2e::Seen& run : e2e::SeenItems(Ask("seen runs " + window, "seen runs"), "seen runs "))
        if (run.text == text)
          return Ask("seen click " + window + " " + std::to_string(run.x + run.w / 2) + " " +
                         std::to_string(run.y + run.h / 2),
                     "seen click") == "seen click sent";
    }
    return false;
  }
  // The options page's box of ClickTrader's text `box` clicked, the page
  // left for the over-price page (leaving it stores it) and shown again.
  bool ToggleOptionsBox(int box) {
    const std::string options = ClickTraderText(619), lots = ClickTraderText(621);
    return OrderWindowShown() && ClickWindowText(kOrderWindow, options) &&
           ClickWindowText(kOrderWindow, ClickTraderText(box)) && ClickWindowText(kOrderWindow, lots) &&
           ClickWindowText(kOrderWindow, options);
  }
  // A box of the options page's confirmations pop-up (ClickTrader's text
  // 740) clicked: each click stores its box.
  bool ToggleConfirmation(int box) {
    if (!OrderWindowShown() || !ClickWindowText(kOrderWindow, ClickTraderText(619)) ||
        !ClickWindowText(kOrderWindow, ClickTraderText(740)))
      return false;
    const bool clicked = ClickWindowText("ClickTrader 740", ClickTraderText(box));
    OrderWindowPicture("clickorder-confirmations", "ClickTrader 740");
    EXPECT_TRUE(ClickTitleBarClose("ClickTrader 740")) << Ask("seen runs ClickTrader 740", "seen runs");
    return clicked;
  }
  // The options page's price types pop-up (ClickTrader's text 741): the
  // drop-down right of the row captioned by ClickTrader's text `row` set to
  // the item of ClickTrader's text `item` as a trader picks it, a click on
  // the box and one on the item the drop-down draws; the pop-up closed.
  bool ChoosePriceType(int row, int item) {
    const std::string window = "ClickTrader 741";
    if (!OrderWindowShown() || !ClickWindowText(kOrderWindow, ClickTraderText(619)) ||
        !ClickWindowText(kOrderWindow, ClickTraderText(741)))
      return false;
    const std::string caption = ClickTraderText(row), wanted = ClickTraderText(item);
    e2e::Seen label;
    for (int i = 0; i < 100 && label.w == 0; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      for (const e2e::Seen& run : e2e::SeenItems(Ask("seen runs " + window, "seen runs"), "seen runs "))
        if (run.text == caption) label = run;
    }
    EXPECT_GT(label.w, 0) << Ask("seen runs " + window, "seen runs");
    if (label.w == 0) return false;
    // The row's drop-down: 10 past its caption's column, 170 wide. The
    // drop-down opens on the UI loop's time: until it shows, the probe
    // finds the pop-up and closes nothing of it (the item is not a text of
    // the pop-up's), and the box is clicked again.
    const std::string box = std::to_string(label.x + label.w + 10 + 85) + " " + std::to_string(label.y + label.h / 2);
    std::string picked;
    for (int attempt = 0; attempt < 5 && picked != "drawnmenu sent"; ++attempt) {
      if (Ask("seen window " + window, "seen window").rfind("seen window exists 1", 0) != 0) break;
      Ask("seen click " + window + " " + box, "seen click");
      picked = AskUntil("drawnmenu " + wanted, "drawnmenu", [](const std::string& l) { return l != "drawnmenu none"; });
    }
    EXPECT_EQ(picked, "drawnmenu sent") << wanted;
    OrderWindowPicture("clickorder-price-types", window);
    return ClickTitleBarClose(window) && picked == "drawnmenu sent";
  }
  // The pop-up closed by the close mark at its title bar's right end (the
  // mark is drawn, not a text: found by the window's width, from the box
  // of the control at its corner), once it is gone (10 s at most).
  bool ClickTitleBarClose(const std::string& window) {
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(Ask("seen ctrl " + window + " 1 1", "seen ctrl").c_str(), "seen ctrl %d,%d,%d,%d", &x, &y, &w, &h) != 4)
      return false;
    Ask("seen click " + window + " " + std::to_string(w - 24) + " 18", "seen click");
    return AskUntil("seen window " + window, "seen window", [](const std::string& l) {
             return l.rfind("seen window exists 0", 0) == 0;
           }, 100).rfind("seen window exists 0", 0) == 0;
  }
  // One order through ClientLink's InsertOrder: the hub's order id.
  std::string Insert(const std::string& order, const std::string& user = "10001") {
    return InsertFor(user, SuiteSign(), order);
  }

};

// ---- Positions -----------------------------------------------------------------------

class PositionListsChain : public TradeViewsListsBase {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseRoomyPageTwo); }
  const std::map<std::string, int> kEarlier = {{"cu2309 " + Utf8(u8"买"), 2}, {"m2309 " + Utf8(u8"卖"), 5}};
};

// Page 2's positions and, on the tab strip's 明细, their details show the
// earlier lots with their sides and the sum row 7; the status line counts
// them as TradeLedger's summary does; a click on copper's row tells the
// other plug-ins of page 2's link group: "SynPos" with the closable lots,
// then "PosContract".
TEST_F(PositionListsChain, PositionListsShowTheEarlierLotsAndAClickTellsTheOtherPlugIns) {
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  auto earlier = [&](const DrawnList& l) { return LotsOf(l).lots == kEarlier && LotsOf(l).total == 7; };
  const DrawnList positions = FrameListUntil("HoldTab", earlier);
  EXPECT_EQ(LotsOf(positions).lots, kEarlier) << positions.Describe() << "\n" << Recent() << inst.Logs();
  EXPECT_EQ(LotsOf(positions).total, 7) << positions.Describe();
  EXPECT_EQ(NoticeUntil({7, 2, 5}), (std::vector<int>{7, 2, 5})) << Ask("seen frame HoldTab", "seen frame");

  // The details: the list under the strip's second tab, whose heads differ.
  std::vector<std::string> heads;
  for (const e2e::Seen& h : positions.heads) heads.push_back(h.text);
  ASSERT_TRUE(ClickFrameText("HoldTab", Utf8(u8"明"))) << Ask("seen frame HoldTab", "seen frame");
  const DrawnList details = FrameListUntil("HoldTab", [&](const DrawnList& l) {
    std::vector<std::string> now;
    for (const e2e::Seen& h : l.heads) now.push_back(h.text);
    return now != heads && earlier(l);
  });
  EXPECT_EQ(LotsOf(details).lots, kEarlier) << details.Describe() << "\n" << Recent();
  EXPECT_EQ(LotsOf(details).total, 7) << details.Describe();
  ASSERT_TRUE(ClickFrameText("HoldTab", Utf8(u8"汇"))) << Ask("seen frame HoldTab", "seen frame");
  FrameListUntil("HoldTab", [&](const DrawnList& l) { return l.heads.size() == positions.heads.size() && earlier(l); });

  const std::string spot = RowSpot("HoldTab", "cu2309");
  ASSERT_FALSE(spot.empty()) << Ask("seen frame HoldTab", "seen frame");
  const std::size_t since = inst.Seen().size();
  ClickMain(spot);
  ASSERT_TRUE(inst.WaitFor("rx2 TradeViews PosContract ", since, true)) << Recent();
  const std::vector<std::string> heard = Lines("rx2 TradeViews ", since);
  ASSERT_EQ(heard.size(), 2u) << Recent();
  EXPECT_EQ(heard[0].rfind("rx2 TradeViews SynPos [contractid=SHFE|F|CU|2309;hedge=", 0), 0u) << heard[0];
  EXPECT_NE(heard[0].find(";qty=2;direct=B;posno="), std::string::npos) << heard[0];
  EXPECT_NE(heard[0].find(";posqyt=2;userno=10001;sign="), std::string::npos) << heard[0];
  EXPECT_EQ(heard[1], "rx2 TradeViews PosContract [contractid=SHFE|F|CU|2309;]");
  ReadmePicture("qf png", "tradeviews-positions");
}

// With 双击持仓平仓 ticked and the question on a double click off in the
// click-order window's options, a double click on copper's row of page 2's
// positions closes its 2 lots: SharedServices' check echoes the request with
// 0x10 cleared and the price it resolved for the close at price 0 (simfront's
// bid); the fill comes at that price, the copper row goes, the status line
// follows the summary and the fills tab's details show the sale at the price
// of ClientLink's fill notice.
TEST_F(PositionListsChain, ADoubleClickClosesCopperAtTheBidAndTheFillShowsInTheFillsTab) {
  ASSERT_TRUE(ToggleOptionsBox(549)) << OrderWindowSays() << "\n" << Recent();
  OrderWindowPicture("clickorder-options");
  ASSERT_TRUE(ToggleConfirmation(550)) << Ask("seen runs ClickTrader 740", "seen runs") << "\n" << Recent();
  ASSERT_TRUE(OrderWindowHidden()) << OrderWindowState();
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  const DrawnList before = FrameListUntil("HoldTab", [&](const DrawnList& l) { return LotsOf(l).lots == kEarlier; });
  ASSERT_EQ(LotsOf(before).lots, kEarlier) << before.Describe() << "\n" << Recent();
  const int copper = 2;
  ASSERT_EQ(inst.Control("tick"), "OK");
  const std::string spot = RowSpot("HoldTab", "cu2309");
  ASSERT_FALSE(spot.empty()) << Ask("seen frame HoldTab", "seen frame");
  const int windows = Windows();
  const std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask("dblclick " + spot, "dblclick"), "dblclick sent");
  ASSERT_TRUE(inst.WaitFor("lk orderexrsp ", since, true)) << Recent() << inst.Logs();
  EXPECT_EQ(Windows(), windows) << "a question before the close";
  const std::string echo = Lines("lk orderexrsp ", since).front();
  EXPECT_EQ(Field(echo, "orderexrsp"), "0") << echo;
  EXPECT_EQ(Field(echo, "flags"), "8") << echo;
  EXPECT_GT(std::atof(Field(echo, "price").c_str()), 0) << echo;
  std::string fill;
  for (std::size_t from = since; fill.empty() && inst.WaitFor("lk fillrow push ", from, true);) {
    for (const std::string& row : Lines("lk fillrow push ", from))
      if (Field(row, "contract") == "SHFE|F|CU|2309") fill = row;
    from = inst.Seen().size();
  }
  ASSERT_FALSE(fill.empty()) << Recent() << inst.Logs();
  // The close is a sell limited at the bid the server's snapshot held when
  // it priced it; when the tick's quote had not yet reached MarketFeed then,
  // the sell meets the tick's higher bid and fills there: never below its
  // limit.
  const double price = std::atof(Field(fill, "price").c_str());
  EXPECT_GE(price + 1e-6, std::atof(Field(echo, "price").c_str())) << fill;
  const std::string copperLong = "cu2309 " + Utf8(u8"买");
  const DrawnList after =
      FrameListUntil("HoldTab", [&](const DrawnList& l) { return LotsOf(l).lots.count(copperLong) == 0; });
  EXPECT_EQ(LotsOf(after).lots.count(copperLong), 0u) << after.Describe();
  const int total = LotsOf(before).total - copper;
  EXPECT_EQ(NoticeUntil({total, 0, 5}), (std::vector<int>{total, 0, 5})) << Ask("seen frame HoldTab", "seen frame");
  // The fills tab's details: the sale of copper at the notice's price.
  auto sold = [&](const DrawnList& l) {
    for (const DrawnList::Row& row : l.rows)
      if (l.Cell(row, kContractHead) == "cu2309" && l.Cell(row, kFilledHead) == std::to_string(copper) &&
          std::fabs(e2e::AmountOf(l.Cell(row, kPriceHead)) - price) < 1e-6)
        return true;
    return false;
  };
  EXPECT_TRUE(sold(FrameListUntil("MatchTab", sold))) << Ask("seen frame MatchTab", "seen frame") << "\n" << Recent();
}

// 指定价平仓 from copper's position menu: the dialog names the position
// (cu2309, 2 lots, its open price 67,500) and offers 100 over it; confirmed,
// it sends a sell close of the 2 lots at 67,600, which page 2's orders show.
TEST_F(PositionListsChain, TheCloseAtAPriceDialogClosesCopperAtTheOffset) {
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  ASSERT_EQ(LotsOf(FrameListUntil("HoldTab", [&](const DrawnList& l) { return LotsOf(l).lots == kEarlier; })).lots,
            kEarlier)
      << Ask("seen frame HoldTab", "seen frame") << "\n" << Recent();
  constexpr int kTitle = 357;  // the dialog's title: the menu item's text
  ASSERT_EQ(PositionMenuItem("cu2309", Ask("seen text TradeViews 357", "seen text").substr(10)), "drawnmenu sent")
      << Recent();
  const std::vector<e2e::Seen> runs = DialogRuns(kTitle);
  auto draws = [&](const std::string& text) {
    return std::any_of(runs.begin(), runs.end(), [&](const e2e::Seen& r) { return r.text == text; });
  };
  EXPECT_TRUE(draws(Utf8(u8"cu2309，2手，67500"))) << Ask("seen runs TradeViews 357", "seen runs");
  const std::vector<e2e::Seen> edits =
      e2e::SeenItems(Ask("seen edits TradeViews 357", "seen edits"), "seen edits ");
  ASSERT_EQ(edits.size(), 1u) << Ask("seen edits TradeViews 357", "seen edits");
  EXPECT_EQ(edits[0].text, "100");
  ReadmePicture("newestpng", "tradeviews-close-at-a-price");
  ASSERT_TRUE(ClickDialogText(kTitle, Utf8(u8"确定"))) << Ask("seen runs TradeViews 357", "seen runs");

  const DrawnList orders = FrameListUntil("OrderInfo", [](const DrawnList& l) {
    for (const DrawnList::Row& row : l.rows)
      if (l.Cell(row, kContractHead) == "cu2309" && l.Cell(row, kOrderPriceHead) == "67600" &&
          l.Cell(row, kOrderQtyHead) == "2")
        return true;
    return false;
  });
  bool shown = false;
  for (const DrawnList::Row& row : orders.rows)
    shown = shown || (orders.Cell(row, kContractHead) == "cu2309" && orders.Cell(row, kOrderPriceHead) == "67600" &&
                      orders.Cell(row, kOrderQtyHead) == "2" && orders.Cell(row, kSideHead) == Utf8(u8"卖"));
  EXPECT_TRUE(shown) << orders.Describe() << "\n" << Recent() << inst.Logs();
}

// 移仓 from copper's position menu lists cu2310 alone and places its two
// orders as sent (check word 8). With the price types' 对锁价格 at 0
// (排队价) the close goes out at the price the stand-in resolved and the
// open at price 0 is refused with the stand-in's text, shown in a box; at 3
// (市价) both go out as market orders and cu2310 is held.
TEST_F(PositionListsChain, TheRollClosesCopperAndOpensTheNextMonthOnlyAtMarket) {
  struct Step {
    int mode;
    int item;  // ClickTrader's text of the drop-down's item storing that mode
    bool opened;
  };
  const std::string roll = Ask("seen text TradeViews 367", "seen text").substr(10);
  for (const Step& step : {Step{0, 2, false}, Step{3, 3, true}}) {  // 排队价, 市价
    SCOPED_TRACE(step.mode);
    ASSERT_TRUE(ChoosePriceType(723, step.item)) << Recent();
    ASSERT_TRUE(OrderWindowHidden()) << OrderWindowState();
    ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
    ASSERT_FALSE(RowSpot("HoldTab", "cu2309", Utf8(u8"买")).empty()) << Ask("seen frame HoldTab", "seen frame");
    // A market step first: the book has bids again after the last close.
    ASSERT_EQ(inst.Control("tick"), "OK");
    const int windows = Windows();
    ASSERT_EQ(PositionMenuItem("cu2309", roll), "drawnmenu sent") << Recent();
    const std::vector<e2e::Seen> runs = DialogRuns(367);
    std::set<std::string> months;
    for (const e2e::Seen& r : runs)
      if (r.text.rfind("cu", 0) == 0) months.insert(r.text);
    EXPECT_EQ(months, std::set<std::string>{"cu2310"}) << Ask("seen runs TradeViews 367", "seen runs");
    const std::vector<e2e::Seen> edits = e2e::SeenItems(Ask("seen edits TradeViews 367", "seen edits"), "seen edits ");
    ReadmePicture("newestpng", "tradeviews-roll");
    ASSERT_FALSE(edits.empty());
    const e2e::Seen& quantity = edits.back();
    EXPECT_EQ(Ask("seen type TradeViews 367 " + std::to_string(quantity.x + quantity.w / 2) + " " +
                      std::to_string(quantity.y + quantity.h / 2) + " 0 1",
                  "seen type"),
              "seen type sent");
    const std::size_t since = inst.Seen().size();
    ASSERT_TRUE(ClickDialogText(367, Utf8(u8"确定"))) << Ask("seen runs TradeViews 367", "seen runs");
    std::vector<std::string> answers;
    for (std::size_t from = since; answers.size() < 2 && inst.WaitFor("lk orderexrsp ", from, true);) {
      answers = Lines("lk orderexrsp ", since);
      from = inst.Seen().size();
    }
    ASSERT_EQ(answers.size(), 2u) << Recent() << inst.Logs();
    EXPECT_EQ(Field(answers[0], "orderexrsp"), "0") << answers[0];
    EXPECT_EQ(Field(answers[0], "flags"), "8") << answers[0];
    EXPECT_EQ(Field(answers[0], "type"), step.opened ? "1" : "2") << answers[0];
    if (!step.opened) {
      EXPECT_GT(std::atof(Field(answers[0], "price").c_str()), 0) << answers[0];
    }
    EXPECT_EQ(Field(answers[1], "orderexrsp") == "0", step.opened) << answers[1];
    if (!step.opened) {
      // The refusal's text in the box, closed again.
      ASSERT_EQ(Windows(windows + 1), windows + 1) << Recent();
      EXPECT_EQ(Ask("box esc", "box "), "box sent");
      EXPECT_EQ(Windows(windows), windows);
    }
  }
  // The market open filled: cu2310 is held.
  const std::string next = "cu2310 " + Utf8(u8"买");
  const DrawnList after = FrameListUntil("HoldTab", [&](const DrawnList& l) { return LotsOf(l).lots.count(next) != 0; });
  ASSERT_EQ(LotsOf(after).lots.count(next), 1u) << after.Describe() << "\n" << Recent() << inst.Logs();
  EXPECT_EQ(LotsOf(after).lots.at(next), 1);
}

// ---- Order lists ---------------------------------------------------------------------

class OrderListsChain : public TradeViewsListsBase {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseRoomyPageTwo); }
};

// A buy-to-close of m2309 resting low, clicked on its row of page 2's
// working orders: the list names the order to page 2's link group
// ("ErrorText") and then the position side it closes ("SynOrder", the
// direction reversed).
TEST_F(OrderListsChain, AClickOnAClosingOrderNamesItAndTheReversedSide) {
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  const std::string idHead = Utf8(u8"委托号"), stateHead = Utf8(u8"状态");
  const std::string queued = Ask("seen text TradeViews 568", "seen text").substr(10);
  ASSERT_FALSE(queued.empty());
  const std::string id = Insert("DCE|F|M|2309 2 BC 3420 1");
  ASSERT_FALSE(id.empty());
  // The click lands on the order once it rests queued at the exchange and
  // its row stays put.
  const std::string spot = e2e::SettledCellSpot(
      [&] { return FrameList("PendInfo"); },
      [&](const DrawnList& l) -> const DrawnList::Row* {
        const DrawnList::Row* row = l.RowWith(idHead, id);
        return row != nullptr && l.Cell(*row, stateHead) == queued ? row : nullptr;
      },
      idHead);
  ASSERT_FALSE(spot.empty()) << Ask("seen frame PendInfo", "seen frame") << "\n" << Recent() << inst.Logs();
  const std::size_t since = inst.Seen().size();
  ClickMain(spot);
  ASSERT_TRUE(inst.WaitFor("rx2 TradeViews SynOrder ", since, true)) << Recent();
  const std::vector<std::string> heard = Lines("rx2 TradeViews ", since);
  ASSERT_GE(heard.size(), 2u) << Recent();
  EXPECT_EQ(heard[0], "rx2 TradeViews ErrorText [orderid=" + id + ";]");
  std::string sign;
  const std::string hex = SuiteSign();
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) sign += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  EXPECT_EQ(heard[1], "rx2 TradeViews SynOrder [contractid=DCE|F|M|2309;hedge=T;qty=1;direct=S;posno=;posqyt=;"
                      "userno=10001;sign=" + sign + ";offset=C;]");
  EXPECT_EQ(Ask("lk cancel " + id, "lk cancel"), "lk cancel 0");
}

// A buy of cu2309 at 61200 shows in page 2's working and all-orders lists
// with ClientLink's contract name, the buy side in the rise colour, its
// price, one lot and the queued state. A double click with 撤单确认 ticked
// in the click-order window's confirmations, the question declined with
// Escape, keeps it; with it off again (改单确认 off, as installed), a click
// on its price opens the quick change, and 61210 typed there and a click
// beside it leave one live order at 61210 (the hub replaces an open order
// on a change: the price is asserted, not the id); the same price again
// sends nothing; a double click then cancels it: it leaves the working
// list and the all-orders list shows it cancelled. That list's state
// filter (已撤单 ticked in its 状态 head's pop-up) leaves a resting order
// out until it is taken off, and its menu (a right click on a row) exports
// it: TradeLedger writes the file FuncPanels' save chooser names.
TEST_F(OrderListsChain, ABuyIsShownRepricedAndCancelledFromTheLists) {
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  const std::string idHead = Utf8(u8"委托号"), stateHead = Utf8(u8"状态");
  const std::string queued = Ask("seen text TradeViews 568", "seen text").substr(10),
                    cancelled = Ask("seen text TradeViews 573", "seen text").substr(10);
  const std::string name = Ask("lk cname SHFE|F|CU|2309", "lk cname").substr(11);
  ASSERT_FALSE(queued.empty() || cancelled.empty() || name.empty());
  const std::string id = Insert("SHFE|F|CU|2309 2 BO 61200 1");
  ASSERT_FALSE(id.empty());
  auto queuedRow = [&](const DrawnList& l, const std::string& order) -> const DrawnList::Row* {
    const DrawnList::Row* row = l.RowWith(idHead, order);
    return row != nullptr && l.Cell(*row, stateHead) == queued ? row : nullptr;
  };
  for (const std::string zone : {"PendInfo", "OrderInfo"}) {
    const DrawnList list = FrameListUntil(zone, [&](const DrawnList& l) { return queuedRow(l, id) != nullptr; });
    const DrawnList::Row* row = queuedRow(list, id);
    ASSERT_NE(row, nullptr) << zone << "\n" << list.Describe() << "\n" << Recent();
    EXPECT_EQ(list.Cell(*row, kContractHead), name) << zone;
    EXPECT_EQ(list.Cell(*row, kOrderPriceHead), "61200") << zone;
    EXPECT_EQ(list.Cell(*row, kOrderQtyHead), "1") << zone;
    ASSERT_EQ(row->cells.count(kSideHead), 1u) << list.Describe();
    const e2e::Seen side = row->cells.at(kSideHead);
    EXPECT_FALSE(side.text.empty()) << zone;
    // The buy drawn in the rise colour (red).
    const std::string ink = Ask(e2e::InkCommand(side), "seenink");
    EXPECT_TRUE(e2e::InkIsRiseRed(ink)) << zone << " " << ink;
  }
  // The middle of the `head` cell of the order's queued row of the working
  // orders, once it stays put.
  auto spotOf = [&](const std::string& order, const std::string& head) {
    return e2e::SettledCellSpot([&] { return FrameList("PendInfo"); },
                                [&](const DrawnList& l) { return queuedRow(l, order); }, head);
  };

  // The question on (the click-order window's confirmations), declined:
  // the order stays.
  ASSERT_TRUE(ToggleConfirmation(738)) << Ask("seen runs ClickTrader 740", "seen runs") << "\n" << Recent();
  ASSERT_TRUE(OrderWindowHidden()) << OrderWindowState();
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  std::string spot = spotOf(id, idHead);
  ASSERT_FALSE(spot.empty()) << Recent();
  const int windows = Windows();
  EXPECT_EQ(Ask("dblclick " + spot, "dblclick"), "dblclick sent");
  ASSERT_EQ(Windows(windows + 1), windows + 1) << "the cancel question\n" << Recent();
  EXPECT_EQ(Ask("box esc", "box "), "box sent");
  EXPECT_EQ(Windows(windows), windows);
  ASSERT_NE(queuedRow(FrameList("PendInfo"), id), nullptr) << "declined: still working\n" << Recent();

  // The question off; the quick change on the price cell.
  ASSERT_TRUE(ToggleConfirmation(738)) << Ask("seen runs ClickTrader 740", "seen runs") << "\n" << Recent();
  ASSERT_TRUE(OrderWindowHidden()) << OrderWindowState();
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  auto retype = [&](const std::string& order, const std::string& price) {
    const std::string at = spotOf(order, kOrderPriceHead);
    ASSERT_FALSE(at.empty()) << Recent();
    ClickMain(at);
    EXPECT_EQ(Ask("seen type main 0 " + at + " 0 " + price, "seen type"), "seen type sent");
    // The change is sent when the editor loses the keyboard: a click on
    // the list's caption.
    ASSERT_TRUE(ClickFrameText("PendInfo", Utf8(u8"挂单"))) << Ask("seen frame PendInfo", "seen frame");
  };
  auto at61210 = [&](const DrawnList& l) {
    std::vector<const DrawnList::Row*> rows;
    for (const DrawnList::Row& row : l.rows)
      if (l.Cell(row, kOrderPriceHead) == "61210" && l.Cell(row, kContractHead) == name) rows.push_back(&row);
    return rows;
  };
  retype(id, "61210");
  if (HasFatalFailure()) return;
  auto repriced = [&](const DrawnList& l) {
    const auto live = at61210(l);
    return live.size() == 1 && l.Cell(*live[0], stateHead) == queued && l.RowWith(idHead, id) == nullptr;
  };
  DrawnList list = FrameListUntil("PendInfo", repriced);
  ASSERT_TRUE(repriced(list)) << list.Describe() << "\n" << Recent() << inst.Logs();
  const std::string live = list.Cell(*at61210(list)[0], idHead);
  // The same price again: nothing is sent, the order keeps its id.
  retype(live, "61210");
  if (HasFatalFailure()) return;
  const std::string later = Insert("SHFE|F|CU|2309 2 BO 61250 1");  // a later row as a barrier
  ASSERT_FALSE(later.empty());
  list = FrameListUntil("PendInfo", [&](const DrawnList& l) { return queuedRow(l, later) != nullptr; });
  ASSERT_NE(queuedRow(list, later), nullptr) << list.Describe() << "\n" << Recent();
  ASSERT_EQ(at61210(list).size(), 1u) << list.Describe();
  EXPECT_EQ(list.Cell(*at61210(list)[0], idHead), live) << list.Describe();
  EXPECT_EQ(Windows(), windows);

  // No question: a double click cancels.
  for (const std::string& order : {live, later}) {
    spot = spotOf(order, idHead);
    ASSERT_FALSE(spot.empty()) << Recent();
    EXPECT_EQ(Ask("dblclick " + spot, "dblclick"), "dblclick sent");
    list = FrameListUntil("PendInfo", [&](const DrawnList& l) { return l.RowWith(idHead, order) == nullptr; });
    EXPECT_EQ(list.RowWith(idHead, order), nullptr) << list.Describe() << "\n" << Recent();
  }
  list = FrameListUntil("OrderInfo", [&](const DrawnList& l) {
    const DrawnList::Row* row = l.RowWith(idHead, live);
    return row != nullptr && l.Cell(*row, stateHead) == cancelled;
  });
  const DrawnList::Row* gone = list.RowWith(idHead, live);
  ASSERT_NE(gone, nullptr) << list.Describe();
  EXPECT_EQ(list.Cell(*gone, stateHead), cancelled) << list.Describe();
  EXPECT_EQ(Windows(), windows);

  // The all-orders list's state filter: the button at the right end of the
  // 状态 head's column (its last 20, left of the next head) opens the list
  // of states; 已撤单 ticked there leaves only cancelled orders, the pop-up
  // closed by a click on the list's caption.
  auto toggleCancelledFilter = [&] {
    const DrawnList l = FrameList("OrderInfo");
    std::vector<e2e::Seen> heads = l.heads;
    std::sort(heads.begin(), heads.end(), [](const e2e::Seen& a, const e2e::Seen& b) { return a.x < b.x; });
    const auto head = std::find_if(heads.begin(), heads.end(), [&](const e2e::Seen& h) { return h.text == stateHead; });
    ASSERT_TRUE(head != heads.end() && head + 1 != heads.end()) << l.Describe();
    ClickMain(std::to_string((head + 1)->x - 15) + " " + std::to_string(head->y + head->h / 2));
    // The pop-up shows four states at a time: its list turned down by the
    // wheel a notch at a time until 已撤单 shows, then its row clicked.
    std::string picked =
        AskUntil("drawnmenu " + cancelled, "drawnmenu", [](const std::string& a) { return a != "drawnmenu none"; });
    for (int notch = 0; notch < 20 && picked.rfind("drawnmenu missing", 0) == 0; ++notch) {
      EXPECT_EQ(Ask("popupwheel -1", "popupwheel"), "popupwheel sent");
      picked = Ask("drawnmenu " + cancelled, "drawnmenu");
    }
    EXPECT_EQ(picked, "drawnmenu sent") << Recent();
    OrderWindowPicture("order-state-filter", "main 0");
    ASSERT_TRUE(ClickFrameText("OrderInfo", Utf8(u8"委托"))) << Ask("seen frame OrderInfo", "seen frame");
  };
  auto onlyCancelled = [&](const DrawnList& l) {
    if (l.RowWith(idHead, live) == nullptr) return false;
    for (const DrawnList::Row& row : l.rows)
      if (!l.Cell(row, idHead).empty() && l.Cell(row, idHead).find_first_not_of("0123456789") == std::string::npos &&
          l.Cell(row, stateHead) != cancelled)
        return false;
    return true;
  };
  // A resting order the filter leaves out.
  const std::string resting = Insert("SHFE|F|CU|2309 2 BO 61220 1");
  ASSERT_FALSE(resting.empty());
  list = FrameListUntil("OrderInfo", [&](const DrawnList& l) { return queuedRow(l, resting) != nullptr; });
  ASSERT_NE(queuedRow(list, resting), nullptr) << list.Describe() << "\n" << Recent();
  toggleCancelledFilter();
  if (HasFatalFailure()) return;
  list = FrameListUntil("OrderInfo", onlyCancelled);
  EXPECT_TRUE(onlyCancelled(list)) << list.Describe() << "\n" << Recent();
  EXPECT_EQ(list.RowWith(idHead, resting), nullptr) << list.Describe();

  // The export from the all-orders list's menu.
  const fs::path folder = inst.root() / "order-exports";
  fs::create_directories(folder);
  fs::create_directories(inst.root() / "config/FuncPanels");
  ASSERT_TRUE(platform::ProfileWriteString((inst.root() / "config/FuncPanels/FuncPanels.pri").string(), "FuncPanels",
                                           "LastSaveFolder", folder.string().c_str()));
  spot = e2e::SettledCellSpot([&] { return FrameList("OrderInfo"); },
                              [&](const DrawnList& l) { return l.RowWith(idHead, live); }, kContractHead);
  ASSERT_FALSE(spot.empty()) << Recent();
  EXPECT_TRUE(ExportedFromItsMenu(spot, folder)) << Recent() << inst.Logs();

  // The filter taken off again: the resting order shows.
  toggleCancelledFilter();
  if (HasFatalFailure()) return;
  list = FrameListUntil("OrderInfo", [&](const DrawnList& l) { return queuedRow(l, resting) != nullptr; });
  EXPECT_NE(queuedRow(list, resting), nullptr) << list.Describe() << "\n" << Recent();
  EXPECT_EQ(Ask("lk cancel " + resting, "lk cancel"), "lk cancel 0");
}

// The positions tab's answers to its host on the chain tests' build of
// TradeViews, which shows the tab on a form of its own: what a host
// plug-in asks of the tab (query 1237, the selected position) and sends it
// (message 1144, an account to filter by) shows in no window of its own,
// so a trader's reading of the screen cannot check them.
class PositionTabReadOutChain : public TradeViewsListsBase {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) { inst.UsePluginBuild("TradeViews", TRADEVIEWS_CHAIN_PLUGIN); });
  }
  // The tab's list rows by "<contract> <direct>", as "holdtabrows" says them.
  std::map<std::string, int> TabLots(const std::string& tab) {
    std::map<std::string, int> lots;
    std::istringstream in(Ask("tv holdtabrows " + tab + " 0", "tv ").substr(3));
    std::string word;
    in >> word >> word >> word >> word;
    for (std::string row; in >> row;) {
      std::vector<std::string> f;
      std::istringstream cells(row);
      for (std::string cell; std::getline(cells, cell, ':');) f.push_back(cell);
      if (f.size() == 4) lots[f[0] + " " + f[1]] += std::atoi(f[2].c_str());
    }
    return lots;
  }
  std::map<std::string, int> TabLotsUntil(const std::string& tab, const std::map<std::string, int>& want) {
    std::map<std::string, int> lots;
    for (int i = 0; i < 300 && lots != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      lots = TabLots(tab);
    }
    return lots;
  }
};

// The tab's positions list shows both earlier positions; with copper
// selected, query 1237 answers its row; message 1144 with "10001" filters
// every list to that account.
TEST_F(PositionTabReadOutChain, TheTabAnswersItsSelectedPositionAndFiltersByTheAccountItIsSent) {
  const std::string tab = Ask("tv holdtab", "tv ").substr(3);
  const std::map<std::string, int> earlier = {{"DCE|F|M|2309 S", 5}, {"SHFE|F|CU|2309 B", 2}};
  // The positions list is the one shown (a hidden list asks for no rows).
  EXPECT_EQ(TabLotsUntil(tab, earlier), earlier) << Recent() << inst.Logs();
  std::string picked;
  for (int i = 0; i < 300 && (picked.empty() || picked == "tv picked none"); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    picked = Ask("tv holdtabpick " + tab + " SHFE|F|CU|2309", "tv ");
  }
  EXPECT_EQ(picked, "tv picked SHFE|F|CU|2309");
  EXPECT_EQ(Ask("tv holdtabuser " + tab + " 10001", "tv "), "tv filter ^10001^");
  EXPECT_EQ(TabLotsUntil(tab, earlier), earlier);
}

}  // namespace tvlists
