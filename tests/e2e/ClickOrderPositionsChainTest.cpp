// The click-order window's position page on the installation's own
// ClickTrader and TradeViews, used as a trader uses it: the window shown
// from the main window's menu, its position list read off what it draws
// (the list is made before the login is ready and lists the account's
// positions once it is), a row picked by a pointer click on its drawn cell
// (the row then draws in the selection's colour), the page's buttons
// clicked where they draw their texts. Close a third, a half and all close
// that part of the picked position at simfront (on SHFE today's lot with
// the close-today offset beside the earlier days'); the self-defined button
// opens the combination builder for the picked row; the query box and the
// automatic combined-position query follow the options page's box; the
// parameter pages list their saved rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"
#include "OrderWindowChain.h"

namespace {

using e2e::DrawnList;
using e2e::Seen;

const std::string kPositionContractHead = e2e::Utf8(u8"合约"), kPositionSideHead = e2e::Utf8(u8"买卖"),
                  kPositionLotsHead = e2e::Utf8(u8"持仓量"), kPositionClosableHead = e2e::Utf8(u8"可平量"),
                  kPositionBuy = e2e::Utf8(u8"买"), kPositionSell = e2e::Utf8(u8"卖");

class ClickOrderPositionsChain : public e2e::OrderWindowChain {
 protected:
  // Logs 10001 in (once for the suite) and shows the window from the menu
  // (made hidden, it stays shown for the suite's later cases): the login's sign.
  std::string LoginAndShowWindow() {
    if (SuiteSign().empty())
      EXPECT_EQ(OrderWindowStateUntil("seen window exists 1 shown 0"), "seen window exists 1 shown 0")
          << Recent() << inst.Logs();
    const std::string sign = SuiteLogin();
    EXPECT_FALSE(sign.empty()) << Recent() << inst.Logs();
    if (OrderWindowState() != "seen window exists 1 shown 1") EXPECT_TRUE(ShowOrderWindowFromMenu()) << Recent();
    return sign;
  }
  // The first run the window draws with the text (w 0 without one).
  Seen WindowRun(const std::string& text) {
    const std::vector<Seen> runs = OrderWindowRuns();
    const auto run = std::find_if(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == text; });
    return run == runs.end() ? Seen{} : *run;
  }
  // What the position page draws between the list strip and its row of
  // buttons (found by the first's text, ClickTrader's 605): the position
  // list, its tabs and its status line.
  std::vector<Seen> PositionPageRuns() {
    const std::vector<Seen> runs = OrderWindowRuns();
    const std::string first = ClickTraderText(610), buttons = ClickTraderText(605);
    const auto strip = std::find_if(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == first; });
    const auto row = std::find_if(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == buttons; });
    std::vector<Seen> page;
    if (strip == runs.end() || row == runs.end()) return page;
    for (const Seen& r : runs)
      if (r.x >= strip->x - 40 && r.y > strip->y + strip->h && r.y + r.h <= row->y) page.push_back(r);
    return page;
  }
  DrawnList PositionList() { return e2e::ReadDrawnList(PositionPageRuns()); }
  // The list's status line ("持仓:7 多头:2 空头:5 ..."; empty without one).
  std::string PositionNotice() {
    const std::string lead = e2e::Utf8(u8"持仓:");
    for (const Seen& r : PositionPageRuns())
      if (r.text.rfind(lead, 0) == 0) return r.text;
    return {};
  }
  static const DrawnList::Row* PositionRow(const DrawnList& list, const std::string& code, const std::string& side) {
    for (const DrawnList::Row& row : list.rows)
      if (list.Cell(row, kPositionContractHead) == code && list.Cell(row, kPositionSideHead) == side) return &row;
    return nullptr;
  }
  // The list once `want` holds for it (30 s at most): the last read.
  DrawnList PositionListUntil(const std::function<bool(const DrawnList&)>& want) {
    DrawnList list;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      list = PositionList();
      if (want(list)) break;
    }
    return list;
  }
  // Simfront's lots of a contract ("cu2309") on a side (long or short) as
  // its position queries would answer them now.
  int SimfrontLots(const std::string& contract, bool longSide) {
    const std::string answer = inst.Control("position 10001 " + contract);
    if (answer.rfind("OK long ", 0) != 0) return -1;
    if (longSide) return std::atoi(answer.c_str() + 8);
    const std::size_t at = answer.find(" short ");
    return at == std::string::npos ? -1 : std::atoi(answer.c_str() + at + 7);
  }
  // Simfront's lots once they are `want` (30 s at most): the last count.
  int WaitLots(const std::string& contract, bool longSide, int want) {
    int lots = -1;
    for (int i = 0; i < 300 && lots != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      lots = SimfrontLots(contract, longSide);
    }
    return lots;
  }
  int Requests(const std::string& request) {
    const std::string answer = inst.Control("request-count 10001 " + request);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  int WaitRequests(const std::string& request, int want) {
    int count = -1;
    for (int i = 0; i < 300 && count != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      count = Requests(request);
    }
    return count;
  }
  std::string Pixel(int x, int y) {
    return Ask("seenwin pixel " + kOrderWindow + " " + std::to_string(x) + " " + std::to_string(y), "seenwin pixel");
  }
  // Picks the row of `code` and `side` once the list shows all its `lots`
  // closable and has settled (the same spot three reads running): a click
  // on its contract cell, then the row drawn in the selection's colour (a
  // spot of the row right of its side's cell, where no text draws, shows
  // another colour than the same spot of another row). A fill's refresh
  // may redraw the list meanwhile and move the selection, so the row is
  // read again after and clicked anew when it lost the colour. Whether the
  // row shows picked.
  bool PickRow(const std::string& code, const std::string& side, int lots) {
    const std::string n = std::to_string(lots);
    auto find = [&](const DrawnList& l) -> const DrawnList::Row* {
      const DrawnList::Row* row = PositionRow(l, code, side);
      return row != nullptr && l.Cell(*row, kPositionLotsHead) == n && l.Cell(*row, kPositionClosableHead) == n ? row
                                                                                                                : nullptr;
    };
    // Whether the row draws picked in `list`: its spot's colour against another row's.
    auto picked = [&](const DrawnList& list) {
      const DrawnList::Row* row = find(list);
      if (row == nullptr || list.rows.size() < 2) return false;
      const DrawnList::Row& other = &list.rows.front() == row ? list.rows[1] : list.rows.front();
      const Seen& sideCell = row->cells.at(kPositionSideHead);
      const Seen& otherCell = other.cells.begin()->second;
      const int x = sideCell.x + sideCell.w + 20;
      return Pixel(x, sideCell.y + sideCell.h / 2) != Pixel(x, otherCell.y + otherCell.h / 2);
    };
    for (int attempt = 0; attempt < 10; ++attempt) {
      const std::string spot = e2e::SettledCellSpot([&] { return PositionList(); }, find, kPositionContractHead);
      if (spot.empty()) return false;
      if (!ClickOrderWindow(std::atoi(spot.c_str()), std::atoi(spot.c_str() + spot.find(' ') + 1))) return false;
      bool shown = false;
      for (int i = 0; i < 30 && !shown; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shown = picked(PositionList());
      }
      // Still picked a moment later, at the same spot: the list did not move under the click.
      if (shown && e2e::SettledCellSpot([&] { return PositionList(); }, find, kPositionContractHead) == spot &&
          picked(PositionList()))
        return true;
    }
    return false;
  }
  // The options page (the settings tree's node, ClickTrader's text 619)
  // shown, its check box of text `number` ticked or cleared by a click on
  // it when it shows otherwise, then the order page shown again (the page
  // saves what changed as it hides): whether the box drew so and the order
  // page came back. A ticked box draws its mark inside its frame (left of
  // its text).
  bool OptionTicked(const Seen& text) {
    const std::string ink = Ask("seenwin ink " + kOrderWindow + " " + std::to_string(text.x - 20) + " " +
                                    std::to_string(text.y + text.h / 2 - 5) + " 10 10",
                                "seenwin ink");
    return std::atoi(ink.c_str() + std::string("seenwin ink ").size()) > 0;
  }
  bool SetOption(int number, bool ticked) {
    if (!ClickOrderWindowText(ClickTraderText(619))) return false;
    const std::string caption = ClickTraderText(number);
    Seen text;
    for (int i = 0; i < 100 && text.w == 0; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      text = WindowRun(caption);
    }
    if (text.w == 0) return false;
    if (OptionTicked(text) != ticked && !ClickOrderWindow(text.x + text.w / 2, text.y + text.h / 2)) return false;
    bool drawn = false;
    for (int i = 0; i < 100 && !drawn; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      drawn = OptionTicked(text) == ticked;
    }
    return drawn && ShowOrderPage();
  }
  // The order page (the tree's node of text 617) shown again, with the list
  // area beside it: whether the list's strip draws.
  bool ShowOrderPage() {
    if (!ClickOrderWindowText(ClickTraderText(617))) return false;
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (ListStrip().w > 0) return true;
    }
    return false;
  }
  // The position page's query box (the edit showing ClickTrader's text 898; w 0 while hidden).
  Seen QueryBox() {
    const std::string text = ClickTraderText(898);
    for (const Seen& e : OrderWindowEdits())
      if (e.text == text) return e;
    return {};
  }
  // The position list's tab drawn with `text` (its first character) clicked,
  // then whether the query box shows as `box` wants once the page has
  // redrawn (a few tenths of a second at most).
  bool ClickTab(const std::string& text, bool box) {
    if (!ClickOrderWindowText(text)) return false;
    for (int i = 0; i < 20; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if ((QueryBox().w > 0) == box) return true;
    }
    return false;
  }
  // Simfront answers a session's requests in the order they come: once a
  // later position query is answered, every request the client sent before
  // it has been counted. The query goes out through ClientLink, as the
  // trade views send theirs; it only reads.
  bool SimfrontAnsweredAll(const std::string& sign) {
    const std::size_t since = inst.Seen().size();
    const std::string sent = Ask("lk tquery 10001 " + sign, "lk tquery ");
    if (sent.rfind("lk tquery 0 0 0", 0) != 0) return false;
    for (std::size_t from = since; inst.WaitFor("lk answer positions ", from, true, std::chrono::seconds(10));) {
      for (const std::string& line : Lines("lk answer positions ", from))
        if (line.find(" last 1") != std::string::npos) return true;
      from = inst.Seen().size();
    }
    return false;
  }
  // The page's button of ClickTrader's text `number`, clicked where it draws it.
  bool PressPageButton(int number) { return ClickOrderWindowText(ClickTraderText(number)); }
};

// Account 10001 holds 2 lots of copper long from earlier days. The list,
// made hidden before the login was ready, lists simfront's positions of
// the account and its status line counts them. Close-half closes 1 lot of
// the picked row at simfront; with a lot bought today through the panel
// beside the other one and the row picked again, close-all both, in two
// orders (the earlier lot's close and today's close-today).
TEST_F(ClickOrderPositionsChain, ThePositionPageClosesHalfThenAllOfThePickedPosition) {
  ASSERT_FALSE(LoginAndShowWindow().empty());
  const int copper = SimfrontLots("cu2309", true), mealShort = SimfrontLots("m2309", false);
  ASSERT_EQ(copper, 2) << inst.Control("position 10001 cu2309");
  ASSERT_GT(mealShort, 0) << inst.Control("position 10001 m2309");
  const std::string copperLots = std::to_string(copper), mealLots = std::to_string(mealShort);
  const DrawnList listed = PositionListUntil([&](const DrawnList& l) {
    const DrawnList::Row* cu = PositionRow(l, "cu2309", kPositionBuy);
    const DrawnList::Row* m = PositionRow(l, "m2309", kPositionSell);
    return cu != nullptr && m != nullptr && l.Cell(*cu, kPositionLotsHead) == copperLots &&
           l.Cell(*m, kPositionLotsHead) == mealLots;
  });
  ASSERT_NE(PositionRow(listed, "cu2309", kPositionBuy), nullptr) << listed.Describe() << "\n" << OrderWindowSays();
  ASSERT_NE(PositionRow(listed, "m2309", kPositionSell), nullptr) << listed.Describe();
  EXPECT_EQ(listed.Cell(*PositionRow(listed, "cu2309", kPositionBuy), kPositionLotsHead), copperLots);
  EXPECT_EQ(listed.Cell(*PositionRow(listed, "m2309", kPositionSell), kPositionLotsHead), mealLots);
  // The status line counts what it lists: every lot, the long and the short ones.
  const std::string counts = e2e::Utf8(u8"持仓:") + std::to_string(copper + mealShort) + e2e::Utf8(u8" 多头:") +
                             copperLots + e2e::Utf8(u8" 空头:") + mealLots + " ";
  EXPECT_EQ(PositionNotice().rfind(counts, 0), 0u) << PositionNotice();
  OrderWindowPicture("clickorder-positions");

  ASSERT_TRUE(PickRow("cu2309", kPositionBuy, 2)) << PositionList().Describe() << Recent();
  OrderWindowPicture("clickorder-position-picked");
  const int before = Requests("ReqOrderInsert");
  ASSERT_GE(before, 0);
  ASSERT_TRUE(PressPageButton(606)) << OrderWindowSays();
  EXPECT_EQ(WaitLots("cu2309", true, 1), 1) << Recent() << inst.Logs();
  EXPECT_EQ(Requests("ReqOrderInsert"), before + 1);

  // A lot bought today through the panel (the click on the row took copper
  // into it): its buy button at the ask fills at simfront.
  ASSERT_EQ(OrderWindowBoxUntil(502, "CU2309"), "CU2309") << OrderWindowSays();
  ASSERT_TRUE(PressBuy()) << OrderWindowSays();
  ASSERT_EQ(WaitLots("cu2309", true, 2), 2) << Recent() << inst.Logs();
  const int split = Requests("ReqOrderInsert");
  ASSERT_EQ(split, before + 2);
  ASSERT_TRUE(PickRow("cu2309", kPositionBuy, 2)) << PositionList().Describe() << Recent();
  ASSERT_TRUE(PressPageButton(607)) << OrderWindowSays();
  EXPECT_EQ(WaitLots("cu2309", true, 0), 0) << Recent() << inst.Logs();
  EXPECT_EQ(WaitRequests("ReqOrderInsert", split + 2), split + 2);
  EXPECT_EQ(SimfrontLots("m2309", false), mealShort) << "the other position stays";
  // The closed position leaves the list.
  const DrawnList after = PositionListUntil([](const DrawnList& l) { return PositionRow(l, "cu2309", kPositionBuy) == nullptr; });
  EXPECT_EQ(PositionRow(after, "cu2309", kPositionBuy), nullptr) << after.Describe();
}

// 3 meal lots bought through the panel (its buy button, which opens beside
// the account's meal short: a lock) open a 3-lot long row apart from the
// short one; close-a-third closes 1 lot of it at simfront, close-all the
// other two in one order.
TEST_F(ClickOrderPositionsChain, ThePositionPageClosesAThirdThenAllOfAThreeLotPosition) {
  ASSERT_FALSE(LoginAndShowWindow().empty());
  ASSERT_EQ(SimfrontLots("m2309", true), 0) << inst.Control("position 10001 m2309");
  const int shorts = SimfrontLots("m2309", false);
  const BuyButton buy = TakeContract("m2309", "M2309");
  ASSERT_FALSE(buy.price.empty()) << OrderWindowSays();
  ASSERT_TRUE(TypeIntoOrderWindow(503, "3", false)) << OrderWindowSays();
  ASSERT_EQ(OrderWindowBoxUntil(503, "3"), "3") << OrderWindowSays();
  const int bought = Requests("ReqOrderInsert");
  ASSERT_TRUE(PressBuy()) << OrderWindowSays();
  ASSERT_EQ(WaitLots("m2309", true, 3), 3) << Recent() << inst.Logs();
  ASSERT_EQ(Requests("ReqOrderInsert"), bought + 1);

  ASSERT_TRUE(PickRow("m2309", kPositionBuy, 3)) << PositionList().Describe() << Recent();
  const int before = Requests("ReqOrderInsert");
  ASSERT_TRUE(PressPageButton(605)) << OrderWindowSays();
  EXPECT_EQ(WaitLots("m2309", true, 2), 2) << Recent() << inst.Logs();
  EXPECT_EQ(Requests("ReqOrderInsert"), before + 1);

  ASSERT_TRUE(PickRow("m2309", kPositionBuy, 2)) << PositionList().Describe() << Recent();
  ASSERT_TRUE(PressPageButton(607)) << OrderWindowSays();
  EXPECT_EQ(WaitLots("m2309", true, 0), 0) << Recent() << inst.Logs();
  EXPECT_EQ(WaitRequests("ReqOrderInsert", before + 2), before + 2);
  EXPECT_EQ(SimfrontLots("m2309", false), shorts) << "the short position stays";
}

// The self-defined button opens the combination builder (its window titled
// by ClickTrader's text 666) for the picked row: the account and the row's
// contract and side as its first leg; its cancel button closes it. The
// list's refresh may move the selection between the click on the row and
// the press: the builder then shows another leg, and is cancelled and the
// row picked again.
TEST_F(ClickOrderPositionsChain, TheSelfDefinedButtonOpensTheCombinationBuilderForThePickedRow) {
  ASSERT_FALSE(LoginAndShowWindow().empty());
  const std::string builder = "ClickTrader 666";
  auto builderState = [&] { return Ask("seen window " + builder, "seen window"); };
  EXPECT_EQ(builderState(), "seen window exists 0 shown 0") << "no builder before the press";
  const int shorts = SimfrontLots("m2309", false);
  ASSERT_GT(shorts, 0);
  const std::string leg = "m2309 " + e2e::Utf8(u8"卖出");
  auto builderRuns = [&] { return e2e::SeenItems(Ask("seen runs " + builder, "seen runs"), "seen runs "); };
  auto draws = [](const std::vector<Seen>& runs, const std::string& text) {
    return std::any_of(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == text; });
  };
  auto cancel = [&] {
    const std::vector<Seen> runs = builderRuns();
    const auto button = std::find_if(runs.begin(), runs.end(), [](const Seen& r) { return r.text == e2e::Utf8(u8"取消"); });
    return button != runs.end() &&
           Ask("seen click " + builder + " " + std::to_string(button->x + button->w / 2) + " " +
                   std::to_string(button->y + button->h / 2),
               "seen click") == "seen click sent";
  };
  std::vector<Seen> runs;
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_TRUE(PickRow("m2309", kPositionSell, shorts)) << PositionList().Describe() << Recent();
    ASSERT_TRUE(PressPageButton(666)) << OrderWindowSays();
    ASSERT_EQ(AskUntil("seen window " + builder, "seen window",
                       [](const std::string& l) { return l == "seen window exists 1 shown 1"; }),
              "seen window exists 1 shown 1")
        << Recent();
    // Its first leg once it is filled in (10 s at most).
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      runs = builderRuns();
      if (draws(runs, leg) || std::any_of(runs.begin(), runs.end(), [](const Seen& r) {
            return r.text.find(e2e::Utf8(u8" 买入")) != std::string::npos || r.text.find(e2e::Utf8(u8" 卖出")) != std::string::npos;
          }))
        break;
    }
    if (draws(runs, leg)) break;
    ASSERT_TRUE(cancel());
    AskUntil("seen window " + builder, "seen window", [](const std::string& l) { return l == "seen window exists 0 shown 0"; });
  }
  ASSERT_TRUE(draws(runs, leg)) << Ask("seen runs " + builder, "seen runs");
  EXPECT_TRUE(draws(runs, "10001")) << Ask("seen runs " + builder, "seen runs");
  OrderWindowPicture("clickorder-builder", builder);
  ASSERT_TRUE(cancel());
  EXPECT_EQ(AskUntil("seen window " + builder, "seen window",
                     [](const std::string& l) { return l == "seen window exists 0 shown 0"; }),
            "seen window exists 0 shown 0");
}

// The query box shows on the combined-position tab only while the options
// page's "query combined positions" box is clear; a click on it asks
// simfront once. Ticked, the page's query goes out once for the page's
// life (the position list asks on its own each time the box is ticked).
TEST_F(ClickOrderPositionsChain, TheCombinedPositionQueryBoxAndTheAutomaticQuery) {
  const std::string sign = LoginAndShowWindow();
  ASSERT_FALSE(sign.empty());
  const std::string query = "ReqQryInvestorPositionCombineDetail";
  ASSERT_TRUE(SetOption(899, false)) << OrderWindowSays();
  EXPECT_TRUE(ClickTab(e2e::Utf8(u8"组"), true)) << OrderWindowSays();
  EXPECT_TRUE(ClickTab(e2e::Utf8(u8"汇"), false)) << OrderWindowSays();
  EXPECT_TRUE(ClickTab(e2e::Utf8(u8"组"), true)) << OrderWindowSays();
  OrderWindowPicture("clickorder-combined-tab");
  const int before = Requests(query);
  ASSERT_GE(before, 0);
  const Seen box = QueryBox();
  ASSERT_TRUE(ClickOrderWindow(box.x + box.w / 2, box.y + box.h / 2));
  EXPECT_EQ(WaitRequests(query, before + 1), before + 1) << Recent() << inst.Logs();
  ASSERT_TRUE(SimfrontAnsweredAll(sign));
  EXPECT_EQ(Requests(query), before + 1) << "one click, one query";

  // Ticked: the position list itself asks once as its flag turns on, and
  // the page sends the query it owes.
  ASSERT_TRUE(SetOption(899, true)) << OrderWindowSays();
  EXPECT_EQ(WaitRequests(query, before + 3), before + 3) << Recent() << inst.Logs();
  EXPECT_TRUE(ClickTab(e2e::Utf8(u8"汇"), false)) << OrderWindowSays();
  EXPECT_TRUE(ClickTab(e2e::Utf8(u8"组"), false)) << "hidden now: " << OrderWindowSays();
  ASSERT_TRUE(SimfrontAnsweredAll(sign));
  EXPECT_EQ(Requests(query), before + 3);
  // Another box of the same block ticked and cleared: no query.
  ASSERT_TRUE(SetOption(884, true)) << OrderWindowSays();
  ASSERT_TRUE(SetOption(884, false)) << OrderWindowSays();
  ASSERT_TRUE(SimfrontAnsweredAll(sign));
  EXPECT_EQ(Requests(query), before + 3) << "a later notice sends none";
  // Cleared and ticked again: only the list's own query; the page sent its one.
  ASSERT_TRUE(SetOption(899, false)) << OrderWindowSays();
  ASSERT_TRUE(SetOption(899, true)) << OrderWindowSays();
  EXPECT_EQ(WaitRequests(query, before + 4), before + 4) << Recent();
  ASSERT_TRUE(SimfrontAnsweredAll(sign));
  EXPECT_EQ(Requests(query), before + 4) << "the page's automatic query goes once";
  ASSERT_TRUE(SetOption(899, false)) << OrderWindowSays();
}

// The window's parameter pages list the rows their configuration lists
// hold: the over-price page and the default-quantity page (the tree's
// nodes of ClickTrader's texts 621 and 620) each draw their list beside
// their fields, its heads and the installation's "Default" row with its
// values.
TEST_F(ClickOrderPositionsChain, TheParameterPagesListTheInstallationsDefaultRows) {
  ASSERT_FALSE(LoginAndShowWindow().empty());
  struct Page {
    int node;
    std::vector<std::string> heads, defaults;
  };
  const Page pages[] = {
      {621, {e2e::Utf8(u8"品种"), e2e::Utf8(u8"买超价"), e2e::Utf8(u8"卖超价")}, {"Default", "1", "1"}},
      {620, {e2e::Utf8(u8"品种"), e2e::Utf8(u8"手数")}, {"Default", "1"}},
  };
  // The texts drawn on one line, left to right, of the runs right of the
  // page's fields (the list draws at the page's right).
  auto line = [](const std::vector<Seen>& runs, const std::string& first) {
    std::vector<std::string> texts;
    const auto lead = std::find_if(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == first; });
    if (lead == runs.end()) return texts;
    std::vector<Seen> on;
    for (const Seen& r : runs)
      if (std::abs((r.y + r.h / 2) - (lead->y + lead->h / 2)) <= 5 && r.x >= lead->x) on.push_back(r);
    std::sort(on.begin(), on.end(), [](const Seen& a, const Seen& b) { return a.x < b.x; });
    for (const Seen& r : on) texts.push_back(r.text);
    return texts;
  };
  for (const Page& page : pages) {
    ASSERT_TRUE(ClickOrderWindowText(ClickTraderText(page.node))) << page.node << "\n" << OrderWindowSays();
    std::vector<Seen> right;
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::vector<Seen> runs = OrderWindowRuns();
      // The page's own caption of its commodity box: the leftmost of the texts.
      Seen field;
      for (const Seen& r : runs)
        if (r.text == page.heads[0] && (field.w == 0 || r.x < field.x)) field = r;
      right.clear();
      for (const Seen& r : runs)
        if (field.w > 0 && r.x > field.x + 220) right.push_back(r);
      if (line(right, "Default") == page.defaults) break;
    }
    EXPECT_EQ(line(right, page.heads[0]), page.heads) << page.node << "\n" << OrderWindowSays();
    EXPECT_EQ(line(right, "Default"), page.defaults) << page.node << "\n" << OrderWindowSays();
    OrderWindowPicture("clickorder-param-" + std::to_string(page.node));
  }
  ASSERT_TRUE(ShowOrderPage()) << OrderWindowSays();
}

// A click on a saved row of the price-seek page's list (the trade views'
// list sends the row as a price-seek record under the id of the page that
// hosts it) shows the row on that page: a value typed into the page's
// ticks box gives way to the row's.
TEST_F(ClickOrderPositionsChain, AClickOnAPriceSeekRowShowsItOnItsPage) {
  ASSERT_FALSE(LoginAndShowWindow().empty());
  ASSERT_TRUE(ClickOrderWindowText(ClickTraderText(622))) << OrderWindowSays();
  Seen defaultRow;
  for (int i = 0; i < 100 && defaultRow.w == 0; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    defaultRow = WindowRun("Default");
  }
  ASSERT_GT(defaultRow.w, 0) << OrderWindowSays();
  // The ticks box: the edit right of the way's drop-down on its caption's
  // row (the caption left of the list's head of the same text).
  const std::string way = ClickTraderText(531);
  Seen caption;
  for (const Seen& r : OrderWindowRuns())
    if (r.text == way && (caption.w == 0 || r.x < caption.x)) caption = r;
  ASSERT_GT(caption.w, 0) << OrderWindowSays();
  Seen ticks;
  for (const Seen& e : OrderWindowEdits())
    if (e.y < caption.y + caption.h && e.y + e.h > caption.y && e.x > caption.x + caption.w && (ticks.w == 0 || e.x > ticks.x))
      ticks = e;
  ASSERT_GT(ticks.w, 0) << OrderWindowSays();
  const std::string before = ticks.text;
  ASSERT_EQ(Ask("seen type " + kOrderWindow + " " + std::to_string(ticks.x + ticks.w / 2) + " " +
                    std::to_string(ticks.y + ticks.h / 2) + " 0 7",
                "seen type"),
            "seen type sent");
  auto ticksText = [&] {
    for (const Seen& e : OrderWindowEdits())
      if (e.x == ticks.x && e.y == ticks.y) return e.text;
    return std::string();
  };
  for (int i = 0; i < 100 && ticksText() != "7"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(ticksText(), "7") << OrderWindowSays();
  ASSERT_TRUE(ClickOrderWindow(defaultRow.x + defaultRow.w / 2, defaultRow.y + defaultRow.h / 2));
  for (int i = 0; i < 100 && ticksText() == "7"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ticksText(), before) << "the row's ticks\n" << OrderWindowSays();
  OrderWindowPicture("clickorder-price-seek");
  ASSERT_TRUE(ShowOrderPage()) << OrderWindowSays();
}

}  // namespace
