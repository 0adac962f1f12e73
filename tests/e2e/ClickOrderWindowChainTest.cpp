// The click-order window in the whole chain: ClickTrader makes it hidden
// once ServiceHost's quote and access data are ready, the menu command and
// the space bar show and hide it, and a price-seek record reaches the page
// its id names (the window's own, another plug-in's borrowed one) and no
// page when nobody holds the id. The position page's list, made before the
// login is ready, lists the account's positions once it is. On the page a
// pointer click on a row of simfront's account selects it and the page's
// close buttons close part of it, then the rest, at simfront (on SHFE
// today's lots with the close-today offset); its self-defined button opens the
// combination builder for the row; its query box and the automatic combined-position query follow the
// trading configuration. The strategy page shows simfront's last price of
// the contract linked to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "Chain.h"
#include "OrderWindowChain.h"
#include "PriceWalk.h"

using e2e::Field;

namespace {

// The trade-view plug-in's chain build reads the window's position lists.
void UseWindowChainBuild(e2e::Installation& inst) {
  inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN);
  inst.UsePluginBuild("TradeViews", TRADEVIEWS_CHAIN_PLUGIN);
}

class ClickOrderWindowChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseWindowChainBuild); }
  // The window's state once it is `want` (10 s at most): the last answer.
  std::string WindowState(const std::string& want) {
    std::string state;
    for (int i = 0; i < 100 && state != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      state = Ask("ct window state", "ct window ");
    }
    return state;
  }
  int Requests(const std::string& user, const std::string& request) {
    const std::string answer = inst.Control("request-count " + user + " " + request);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  // A byte of the plug-in's copy of the trading configuration once it is
  // `want` (10 s at most): the last answer.
  std::string WaitCopy(int offset, int want) {
    const std::string goal = "ct window value " + std::to_string(want);
    std::string answer;
    for (int i = 0; i < 100 && answer != goal; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      answer = Ask("ct window config " + std::to_string(offset), "ct window ");
    }
    return answer;
  }
  // Logs 10001 in and shows the window: the login's sign.
  std::string LoginAndShow() {
    EXPECT_EQ(WindowState("ct window exists 1 shown 0"), "ct window exists 1 shown 0") << Recent() << inst.Logs();
    const std::string sign = TradeLogin("10001", "sim123456");
    EXPECT_FALSE(sign.empty()) << Recent() << inst.Logs();
    EXPECT_EQ(Ask("ct window menu", "ct window "), "ct window exists 1 shown 1");
    return sign;
  }
  // The window's positions tab as a slot of the trade-view plug-in's chain
  // build ("" without one).
  std::string WindowHoldTab() {
    const std::string view = Ask("ct window hold view", "ct window ");
    if (view.rfind("ct window hold view ", 0) != 0) return {};
    const std::string slot = Ask("tv holdtake " + view.substr(std::string("ct window hold view ").size()), "tv ");
    return slot == "tv none" ? std::string() : slot.substr(3);
  }
  // The window's positions list once its rows are `want` ("holdrows" of the
  // chain build; 10 s at most): the last answer.
  std::string WaitHoldRows(const std::string& slot, const std::string& want) {
    std::string rows;
    for (int i = 0; i < 100 && rows != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      rows = Ask("tv holdtabrows " + slot + " 0", "tv ").substr(3);
    }
    return rows;
  }
  // The counts of a positions list's notice: its first three fields
  // (positions, long and short lots), without the amounts that follow.
  static std::string NoticeCounts(const std::string& notice) {
    std::istringstream in(notice);
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
  }
  // Its notice's counts once they are `want` (10 s at most): the last ones.
  std::string WaitHoldNotice(const std::string& slot, const std::string& want) {
    std::string counts;
    for (int i = 0; i < 100 && counts != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      counts = NoticeCounts(Ask("tv holdtabnotice " + slot, "tv ").substr(3));
    }
    return counts;
  }
  // Simfront's lots of a contract and direction as its position query
  // answers them now (-1 without an answer).
  int SimfrontLots(const std::string& sign, const std::string& contract, char direct) {
    const std::size_t since = inst.Seen().size();
    // "lk tquery <orders> <fills> <positions> <funds>": a refused position
    // query has no answer to wait for.
    std::istringstream sent(Ask("lk tquery 10001 " + sign, "lk tquery ").substr(std::string("lk tquery ").size()));
    int orders = -1, fills = -1, positions = -1;
    if (!(sent >> orders >> fills >> positions) || positions != 0) return -1;
    bool done = false;
    for (std::size_t from = since;
         !done && inst.WaitFor("lk answer positions ", from, true, std::chrono::seconds(10));) {
      for (const std::string& line : Lines("lk answer positions ", from)) done = done || line.find(" last 1") != std::string::npos;
      from = inst.Seen().size();
    }
    if (!done) return -1;
    int lots = 0;
    for (const std::string& row : Lines("lk positionrow answer ", since)) {
      std::istringstream in(row.substr(std::string("lk positionrow answer contract ").size()));
      std::string name, way;
      in >> name >> way;
      if (name == contract && way == std::string(1, direct)) lots += std::atoi(Field(row, "qty").c_str());
    }
    return lots;
  }
  // Simfront's lots once they are `want` (30 s at most): the last count.
  int WaitLots(const std::string& sign, const std::string& contract, char direct, int want) {
    int lots = -1;
    for (int i = 0; i < 300 && lots != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      lots = SimfrontLots(sign, contract, direct);
    }
    return lots;
  }
  // Clicks down the position list as a user would until the row `want`
  // ("<contract> <direct> <lots>") is the selected one: the last selection.
  std::string SelectRow(const std::string& want) {
    const std::string goal = "ct window hold selected " + want;
    std::string selected;
    for (int pass = 0; pass < 100 && selected != goal; ++pass) {
      for (int y = 8; y < 260 && selected != goal; y += 6) {
        if (Ask("ct window hold at 80 " + std::to_string(y), "ct window ") != "ct window hold clicked") return {};
        selected = Ask("ct window hold selected", "ct window ");
      }
      if (selected != goal) std::this_thread::sleep_for(std::chrono::milliseconds(100));  // rows not there yet
    }
    return selected;
  }
  // Selects the row "<contract> <direct> <lots>" of the window's positions
  // list (its tab `slot`) once the list has taken the fills that made it: a
  // fill's refresh changes the row's lots first, then what of them may be
  // closed, and may move the selection meanwhile. So the row is clicked once
  // the list shows all its lots closable, and the selection is read back
  // with the list unchanged since; a list that moved is clicked again. The
  // last selection ("rows <rows>" when the row never showed).
  std::string SelectRefreshedRow(const std::string& slot, const std::string& contract, char direct, int lots) {
    const std::string n = std::to_string(lots);
    const std::string row = " " + contract + ":" + direct + ":" + n + ":" + n + " ";
    const std::string want = contract + " " + direct + " " + n;
    auto listed = [&] { return Ask("tv holdtabrows " + slot + " 0", "tv ").substr(3) + " "; };
    std::string selected;
    for (int attempt = 0; attempt < 10; ++attempt) {
      std::string rows = listed();
      for (int i = 0; i < 100 && rows.find(row) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rows = listed();
      }
      if (rows.find(row) == std::string::npos) return "rows " + rows;
      selected = SelectRow(want);
      if (selected != "ct window hold selected " + want) return selected;
      if (listed() == rows && Ask("ct window hold selected", "ct window ") == selected) return selected;
    }
    return selected;
  }
  // The position page's answer to "hold state" once its tab is `tab` (a
  // quarter second at most after a click, a click beside the tabs reports
  // nothing): the last answer.
  std::string StateAfterClick(int tab) {
    const std::string prefix = "ct window hold tab " + std::to_string(tab) + " ";
    std::string state;
    for (int i = 0; i < 5 && state.rfind(prefix, 0) != 0; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      state = Ask("ct window hold state", "ct window ");
    }
    return state;
  }
  // Clicks down the position list's tab strip as a user would until tab
  // `tab` is the one the list reports: the page's last "hold state".
  std::string ClickTab(int tab) {
    const std::string prefix = "ct window hold tab " + std::to_string(tab) + " ";
    std::string state = Ask("ct window hold state", "ct window ");
    for (int y = 6; y < 400 && state.rfind(prefix, 0) != 0; y += 10) {
      if (Ask("ct window hold at 12 " + std::to_string(y), "ct window ") != "ct window hold clicked") return {};
      state = StateAfterClick(tab);
    }
    return state;
  }
  // Simfront's count of a request of 10001 once it is `want` (30 s at most).
  int WaitRequests(const std::string& request, int want) {
    int count = -1;
    for (int i = 0; i < 300 && count != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      count = Requests("10001", request);
    }
    return count;
  }
  // The builder's answer to "hold builder" once it is `want` (10 s at most).
  std::string WaitBuilder(const std::string& want) {
    std::string state;
    for (int i = 0; i < 100 && state != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      state = Ask("ct window hold builder", "ct window ");
    }
    return state;
  }
};

// The installation's own ClickTrader: the window as the desktop shows it,
// the menu's command picked and the space bar pressed on the main window as
// a trader does.
class ClickOrderWindowShownChain : public e2e::OrderWindowChain {
 protected:
  std::string SpaceBar(const std::string& want) {
    EXPECT_EQ(Ask("focus", "focused"), "focused");
    EXPECT_EQ(Ask("press 32", "press"), "press sent");
    return OrderWindowStateUntil(want);
  }
  std::string MenuCommand(const std::string& want) {
    EXPECT_TRUE(PickMenuItem(e2e::Utf8(u8"功能"), ClickTraderText(640))) << Recent();
    return OrderWindowStateUntil(want);
  }
};

TEST_F(ClickOrderWindowShownChain, TheWindowIsMadeHiddenAndTheMenuAndSpaceBarShowAndHideIt) {
  const std::string hidden = "seen window exists 1 shown 0", shown = "seen window exists 1 shown 1";
  ASSERT_EQ(OrderWindowStateUntil(hidden), hidden) << Recent() << inst.Logs();
  EXPECT_EQ(MenuCommand(shown), shown);
  EXPECT_EQ(SpaceBar(hidden), hidden);
  EXPECT_EQ(SpaceBar(shown), shown);
  EXPECT_EQ(SpaceBar(hidden), hidden);
  // The menu's command shows the hidden window and hides the shown one.
  EXPECT_EQ(MenuCommand(shown), shown);
  EXPECT_EQ(MenuCommand(hidden), hidden);
}

TEST_F(ClickOrderWindowChain, APriceSeekRecordReachesThePageItsIdNames) {
  ASSERT_EQ(WindowState("ct window exists 1 shown 0"), "ct window exists 1 shown 0") << Recent() << inst.Logs();
  const std::string own = Ask("ct window seek own 7", "ct window ");
  EXPECT_EQ(own.rfind("ct window own 7 other ", 0), 0u) << own;
  EXPECT_NE(own, "ct window own 7 other 7");  // the borrowed page keeps its own value
  EXPECT_EQ(Ask("ct window seek other 8", "ct window "), "ct window own 7 other 8");
  EXPECT_EQ(Ask("ct window seek unknown 9", "ct window "), "ct window own 7 other 8");
}

// Account 10001 holds 2 lots of copper long from earlier days; a pointer
// click on their row of the window's position page selects it. The
// close-half button closes 1 lot at simfront at the price its rule gives
// from the live quote (the order panel's stand-in resolves it), and, with
// a lot bought today beside the other one and the row clicked again (the
// list's refresh moves its selection), the close-all button both.
TEST_F(ClickOrderWindowChain, ThePositionPageClosesHalfThenAllOfTheSelectedPosition) {
  const std::string sign = LoginAndShow();
  ASSERT_FALSE(sign.empty());
  // The window was made before 10001's login was ready: once it is, the
  // window's positions list holds 10001's positions and its notice counts
  // them, as a positions list made after the login does.
  const std::string tab = WindowHoldTab();
  ASSERT_FALSE(tab.empty()) << Recent();
  const std::string made = Ask("tv holds 6", "tv ");
  ASSERT_NE(made, "tv none");
  const std::string reference = made.substr(3, made.find(' ', 3) - 3);
  std::string rows, notice;
  for (int i = 0; i < 100; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    rows = Ask("tv holdrows " + reference, "tv ").substr(3);
    notice = Ask("tv holdnotice " + reference, "tv ").substr(3);
    if (rows.find("SHFE|F|CU|2309:B:2:") != std::string::npos && !notice.empty()) break;
  }
  ASSERT_NE(rows.find("SHFE|F|CU|2309:B:2:"), std::string::npos) << rows << Recent();
  // "<positions>:<count> ...": the count of a list that shows positions.
  ASSERT_NE(notice.find(':'), std::string::npos) << notice;
  ASSERT_GT(std::atoi(notice.c_str() + notice.find(':') + 1), 0) << notice;
  EXPECT_EQ(WaitHoldRows(tab, rows), rows) << Recent() << inst.Logs();
  EXPECT_EQ(WaitHoldNotice(tab, NoticeCounts(notice)), NoticeCounts(notice));
  EXPECT_EQ(Ask("ct window config 87 0", "ct window "), "ct window config 0");  // no question before a close
  EXPECT_EQ(WaitCopy(87, 0), "ct window value 0");
  const std::string copper = "SHFE|F|CU|2309";
  ASSERT_EQ(inst.Control("tick"), "OK");
  ASSERT_EQ(SimfrontLots(sign, copper, 'B'), 2) << Recent();
  const int meal = SimfrontLots(sign, "DCE|F|M|2309", 'S');

  ASSERT_EQ(SelectRefreshedRow(tab, copper, 'B', 2), "ct window hold selected " + copper + " B 2")
      << Recent() << inst.Logs();
  const int before = Requests("10001", "ReqOrderInsert");
  ASSERT_GE(before, 0);
  EXPECT_EQ(Ask("ct window hold press 1", "ct window "), "ct window hold pressed");
  EXPECT_EQ(WaitLots(sign, copper, 'B', 1), 1) << Recent() << inst.Logs();
  EXPECT_EQ(Requests("10001", "ReqOrderInsert"), before + 1);

  // A lot bought today beside the earlier one: on SHFE the close-all sends
  // the earlier lot as a close and today's as a close-today order, both of
  // which simfront takes, as a CTP front does; the position is flat.
  const std::string bought = Ask("lk order 10001 " + sign + " " + copper + " 1 BO 0 1", "lk order ");
  ASSERT_EQ(bought.rfind("lk order 0 seq ", 0), 0u) << bought;
  ASSERT_EQ(WaitLots(sign, copper, 'B', 2), 2) << Recent() << inst.Logs();
  const int split = Requests("10001", "ReqOrderInsert");
  ASSERT_GE(split, before + 2);
  ASSERT_EQ(SelectRefreshedRow(tab, copper, 'B', 2), "ct window hold selected " + copper + " B 2") << Recent();
  EXPECT_EQ(Ask("ct window hold press 2", "ct window "), "ct window hold pressed");
  EXPECT_EQ(WaitLots(sign, copper, 'B', 0), 0) << Recent() << inst.Logs();
  EXPECT_EQ(Requests("10001", "ReqOrderInsert"), split + 2);
  EXPECT_EQ(SimfrontLots(sign, "DCE|F|M|2309", 'S'), meal);  // the other position stays
}

// A market buy of 3 meal lots opens a 3-lot long position (the meal short
// stays apart); "close a third" closes 1 lot of it at simfront, "close all"
// the other two in one order.
TEST_F(ClickOrderWindowChain, ThePositionPageClosesAThirdThenAllOfAThreeLotPosition) {
  const std::string sign = LoginAndShow();
  ASSERT_FALSE(sign.empty());
  EXPECT_EQ(Ask("ct window config 87 0", "ct window "), "ct window config 0");  // no question before a close
  EXPECT_EQ(WaitCopy(87, 0), "ct window value 0");
  const std::string meal = "DCE|F|M|2309";
  ASSERT_EQ(inst.Control("tick"), "OK");
  ASSERT_EQ(SimfrontLots(sign, meal, 'B'), 0) << Recent();
  const int shorts = SimfrontLots(sign, meal, 'S');
  const std::string sent = Ask("lk order 10001 " + sign + " " + meal + " 1 BO 0 3", "lk order ");
  ASSERT_EQ(sent.rfind("lk order 0 seq ", 0), 0u) << sent;
  ASSERT_EQ(WaitLots(sign, meal, 'B', 3), 3) << Recent() << inst.Logs();
  const std::string tab = WindowHoldTab();
  ASSERT_FALSE(tab.empty()) << Recent();

  ASSERT_EQ(SelectRefreshedRow(tab, meal, 'B', 3), "ct window hold selected " + meal + " B 3")
      << Recent() << inst.Logs();
  const int before = Requests("10001", "ReqOrderInsert");
  ASSERT_GE(before, 0);
  EXPECT_EQ(Ask("ct window hold press 0", "ct window "), "ct window hold pressed");
  EXPECT_EQ(WaitLots(sign, meal, 'B', 2), 2) << Recent() << inst.Logs();
  EXPECT_EQ(Requests("10001", "ReqOrderInsert"), before + 1);

  ASSERT_EQ(SelectRefreshedRow(tab, meal, 'B', 2), "ct window hold selected " + meal + " B 2") << Recent();
  EXPECT_EQ(Ask("ct window hold press 2", "ct window "), "ct window hold pressed");
  EXPECT_EQ(WaitLots(sign, meal, 'B', 0), 0) << Recent() << inst.Logs();
  EXPECT_EQ(Requests("10001", "ReqOrderInsert"), before + 2);
  EXPECT_EQ(SimfrontLots(sign, meal, 'S'), shorts);  // the short position stays
}

// The self-defined button opens the combination builder for the selected
// row, with the row's contract as the first leg; its cancel button closes
// it.
TEST_F(ClickOrderWindowChain, TheSelfDefinedButtonOpensTheCombinationBuilderForTheSelectedPosition) {
  const std::string sign = LoginAndShow();
  ASSERT_FALSE(sign.empty());
  ASSERT_EQ(inst.Control("tick"), "OK");
  const std::string copper = "SHFE|F|CU|2309";
  EXPECT_EQ(Ask("ct window hold builder", "ct window "), "ct window hold builder open 0 opened 0 row -");
  // The list's refresh may move its selection to another row between the
  // click on the row and the press: the builder is then for that row, and
  // is closed and the row clicked again.
  std::string open;
  for (int opened = 1; opened <= 3; ++opened) {
    ASSERT_EQ(SelectRow(copper + " B 2"), "ct window hold selected " + copper + " B 2") << Recent() << inst.Logs();
    ASSERT_EQ(Ask("ct window hold press 5", "ct window "), "ct window hold pressed") << Recent();
    const std::string prefix = "ct window hold builder open 1 opened " + std::to_string(opened) + " row ";
    open = prefix + copper;
    std::string state = WaitBuilder(open);
    if (state == open || state.rfind(prefix, 0) != 0) break;
    ASSERT_EQ(Ask("ct window hold builder cancel", "ct window "), "ct window hold builder clicked");
    const std::string closed = "ct window hold builder open 0 opened " + std::to_string(opened) + " row ";
    for (int i = 0; i < 100 && Ask("ct window hold builder", "ct window ").rfind(closed, 0) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(Ask("ct window hold builder", "ct window ").rfind("ct window hold builder open 1 ", 0), 0u);
  const std::string opened = Ask("ct window hold builder", "ct window ");
  ASSERT_EQ(opened.substr(opened.find(" row ")), " row " + copper) << opened << Recent();
  const std::string times = e2e::Field(opened, "opened");
  std::string legs;
  int one = 0, first = -1;
  for (int i = 0; i < 100 && !(one > 0 && first == 0); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    legs = Ask("ct window hold builder legs", "ct window ");
    std::istringstream in(legs.substr(std::min(legs.size(), std::string("ct window hold builder legs ").size())));
    int two = 0;
    std::string word;
    if (!(in >> one >> two >> word >> first)) one = 0;
  }
  EXPECT_GT(one, 0) << legs;
  EXPECT_EQ(first, 0) << legs;
  ASSERT_EQ(Ask("ct window hold builder cancel", "ct window "), "ct window hold builder clicked");
  const std::string closed = "ct window hold builder open 0 opened " + times + " row " + copper;
  EXPECT_EQ(WaitBuilder(closed), closed) << Recent();
}

// The query box shows on the combined-position tab only while the query is
// not automatic; a click on it asks simfront once. Switched to automatic,
// the page's query goes out once for the page's life (the position list
// asks on its own each time the setting turns on).
TEST_F(ClickOrderWindowChain, TheCombinedPositionQueryBoxAndTheAutomaticQuery) {
  const std::string sign = LoginAndShow();
  ASSERT_FALSE(sign.empty());
  const std::string query = "ReqQryInvestorPositionCombineDetail";
  EXPECT_EQ(Ask("ct window config 50 0", "ct window "), "ct window config 0");
  EXPECT_EQ(WaitCopy(50, 0), "ct window value 0");
  EXPECT_EQ(ClickTab(2), "ct window hold tab 2 box 1") << Recent();
  EXPECT_EQ(ClickTab(0), "ct window hold tab 0 box 0") << Recent();
  EXPECT_EQ(ClickTab(2), "ct window hold tab 2 box 1") << Recent();
  const int before = Requests("10001", query);
  ASSERT_GE(before, 0);
  EXPECT_EQ(Ask("ct window hold press 6", "ct window "), "ct window hold pressed");
  EXPECT_EQ(WaitRequests(query, before + 1), before + 1) << Recent() << inst.Logs();
  // simfront answers queries in the order they come: once a later query is
  // answered, every query sent before it has been counted.
  ASSERT_GE(SimfrontLots(sign, "SHFE|F|CU|2309", 'B'), 0);
  EXPECT_EQ(Requests("10001", query), before + 1) << "one click, one query";

  // Switched on: the position list itself asks once as its flag turns on,
  // and the page sends the query it owes.
  EXPECT_EQ(Ask("ct window config 50 1", "ct window "), "ct window config 0");
  EXPECT_EQ(WaitCopy(50, 1), "ct window value 1");
  EXPECT_EQ(WaitRequests(query, before + 3), before + 3) << Recent() << inst.Logs();
  EXPECT_EQ(Ask("ct window hold press 6", "ct window "), "ct window hold none");  // hidden now
  EXPECT_EQ(ClickTab(0), "ct window hold tab 0 box 0") << Recent();
  EXPECT_EQ(ClickTab(2), "ct window hold tab 2 box 0") << Recent();
  ASSERT_GE(SimfrontLots(sign, "SHFE|F|CU|2309", 'B'), 0);
  EXPECT_EQ(Requests("10001", query), before + 3);
  // Another notice of the same block: no query.
  EXPECT_EQ(Ask("ct window config 87 1", "ct window "), "ct window config 0");
  EXPECT_EQ(WaitCopy(87, 1), "ct window value 1");
  ASSERT_GE(SimfrontLots(sign, "SHFE|F|CU|2309", 'B'), 0);
  EXPECT_EQ(Requests("10001", query), before + 3) << "a later notice sends none";
  // Off and on again: only the list's own query; the page sent its one.
  EXPECT_EQ(Ask("ct window config 50 0", "ct window "), "ct window config 0");
  EXPECT_EQ(WaitCopy(50, 0), "ct window value 0");
  EXPECT_EQ(Ask("ct window config 50 1", "ct window "), "ct window config 0");
  EXPECT_EQ(WaitCopy(50, 1), "ct window value 1");
  EXPECT_EQ(WaitRequests(query, before + 4), before + 4) << Recent();
  ASSERT_GE(SimfrontLots(sign, "SHFE|F|CU|2309", 'B'), 0);
  EXPECT_EQ(Requests("10001", query), before + 4) << "the page's automatic query goes once";
}

// On the window's strategy page, with 10001 chosen and copper linked, the
// price box takes simfront's last price from the watch's first record.
TEST_F(ClickOrderWindowChain, TheStrategyPageShowsSimfrontsLastPriceOfTheLinkedContract) {
  const std::string sign = LoginAndShow();
  ASSERT_FALSE(sign.empty());
  EXPECT_EQ(Ask("ct window strategy price", "ct window ").rfind("ct window strategy price ", 0), 0u);
  ASSERT_EQ(Ask("ct window strategy SHFE|F|CU|2309", "ct window "), "ct window strategy shown");
  simfront::PriceWalk walk(e2e::ShippedSeed(inst), "cu2309", 6800);
  for (int i = 0; i < e2e::g_ticks; ++i) walk.Step();
  ASSERT_EQ(inst.Control("tick"), "OK");
  ++e2e::g_ticks;
  const double simfrontLast = double(walk.Step()) * 10;
  std::string state;
  for (int i = 0; i < 150; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    state = Ask("ct window strategy price", "ct window ");
    if (state.find(" pending 0 ") != std::string::npos) break;
  }
  std::istringstream in(state.substr(std::string("ct window strategy price ").size()));
  std::string box, word, pending, contract;
  in >> box >> word >> pending >> word >> contract;
  ASSERT_EQ(pending, "0") << state << "\n" << Recent() << inst.Logs();
  EXPECT_EQ(contract, "SHFE|F|CU|2309");
  ASSERT_NE(box, "-") << state;
  EXPECT_DOUBLE_EQ(std::stod(box), simfrontLast) << state;
}

}  // namespace
