// The cloud stop-loss window in the whole chain: the trader right-clicks
// 10001's copper in the click-order window's positions (the installation's
// own ClickTrader and TradeViews) and picks the menu's cloud stop-loss items
// where it draws them; AutoOrder's one window opens for them (its tabs,
// its stop list, its price and lot boxes, its action button and close mark
// clicked and typed into where it draws them; AutoOrder's chain build
// reads the window out), and ServiceHost hands the window's position request to
// SharedServices, whose records carry simfront's average and
// last prices back. The held stops show in the click-order window's stop
// list with their states, the fired one filled in page 2's order view, read
// off the screen; a stop's row menu there reopens the window on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "ConditionWindow.h"

namespace {

void UseCloudStopBuilds(e2e::Installation& inst) {
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
}

// The read-out's value of `key` up to the next field (" <name>=").
std::string CloudField(const std::string& line, const std::string& key, const std::string& next) {
  const std::size_t from = line.find(" " + key + "=");
  if (from == std::string::npos) return {};
  const std::size_t start = from + key.size() + 2;
  const std::size_t end = line.find(" " + next + "=", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

class CloudStopChain : public e2e::ConditionWindowChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseCloudStopBuilds); }
  // The window's title begins with its tab's name (AutoOrder's texts 1900,
  // 1910, 1915): the clicks and typing below go to the window of tab `tab`.
  void OnTab(int tab) {
    const int titles[] = {1900, 1910, 1915};
    condWindow = "AutoOrder " + std::to_string(titles[tab]);
  }
  // The tab of that index (the strip draws AutoOrder's text 1839, "止损|止盈|保本")
  // clicked where it draws its name: whether the window then shows it.
  bool ClickTab(int tab) {
    const std::string names = AutoOrderText(1839);
    std::string name = names;
    for (int i = 0, from = 0; i <= tab; ++i) {
      const std::size_t bar = names.find('|', from);
      name = names.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
      from = int(bar) + 1;
    }
    if (!ClickCond(name)) return false;
    OnTab(tab);
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (TabDrawn(tab, CondDrawn())) return true;
    }
    return false;
  }
  // Whether the window draws tab `tab`'s price caption (AutoOrder's texts
  // 1903, 1912, 1941: 止损价, 止盈价, 保本价).
  bool TabDrawn(int tab, const CondSeen& seen) {
    const int captions[] = {1903, 1912, 1941};
    return seen.shown && seen.Has(AutoOrderText(captions[tab]));
  }
  // The prices the window draws (the run that begins with 均价); empty while none.
  static std::string PricesIn(const CondSeen& seen) {
    for (const e2e::Seen& r : seen.runs)
      if (r.text.rfind(e2e::Utf8(u8"均价 "), 0) == 0) return r.text;
    return {};
  }
  // The drawn glyph (an icon font's private character) of the window's
  // action button, below its lists and boxes, or its title's close mark
  // (the rightmost mark in the title): w 0 when none draws.
  e2e::Seen Glyph(bool closeMark) {
    e2e::Seen found;
    for (const e2e::Seen& r : CondRuns()) {
      const bool glyph = !r.text.empty() && static_cast<unsigned char>(r.text[0]) == 0xEE;
      if (closeMark ? (r.y < 30 && (found.w == 0 || r.x > found.x)) : (glyph && r.y > 150)) found = r;
    }
    return found;
  }
  bool ClickRun(const e2e::Seen& r) {
    return r.w > 0 && Ask("seen click " + condWindow + " " + std::to_string(r.x + r.w / 2) + " " +
                              std::to_string(r.y + r.h / 2),
                          "seen click") == "seen click sent";
  }
  // The cloud windows on the desktop: shown windows whose titles begin
  // with a position menu's cloud item.
  int CloudWindowsShown() {
    const std::string titles = Ask("seenwin titles", "seenwin titles");
    int shown = 0;
    for (std::size_t at = 0; at < titles.size();) {
      const std::size_t tab = titles.find('\t', at);
      const std::string title = titles.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
      for (int item = 0; item < 3; ++item)
        if (title.rfind(CloudItem(item), 0) == 0) ++shown;
      at = tab == std::string::npos ? titles.size() : tab + 1;
    }
    return shown;
  }
  // ClickTrader's text `number` (UTF-8), as the probe reads it from LangPack.
  std::string ClickTraderText(int number) {
    return Ask("seen text ClickTrader " + std::to_string(number), "seen text").substr(10);
  }
  // The click-order window's positions (its list's first tab, clicked)
  // once they show 10001's copper long of `lots` (0: of any size): the
  // middle of its contract cell once its place has settled, empty when it
  // never showed.
  std::string CopperRowSpot(int lots) {
    if (!OrderWindowShown()) return {};
    const std::string tab = ClickTraderText(610), contract = e2e::Utf8(u8"合约"), side = e2e::Utf8(u8"买卖"),
                      buy = e2e::Utf8(u8"买");
    auto copperLong = [&](const e2e::DrawnList& l) {
      for (const e2e::DrawnList::Row& row : l.rows)
        if (l.Cell(row, contract) == "cu2309" && l.Cell(row, side) == buy &&
            (lots <= 0 || std::any_of(row.cells.begin(), row.cells.end(), [&](const auto& cell) {
               return cell.first.find(e2e::Utf8(u8"持仓")) != std::string::npos &&
                      cell.second.text == std::to_string(lots);
             })))
          return &row;
      return static_cast<const e2e::DrawnList::Row*>(nullptr);
    };
    const std::string spot = e2e::SettledCellSpot(
        [&] { return OrderWindowTab(tab, [&](const e2e::DrawnList& l) { return copperLong(l) != nullptr; }); },
        copperLong, contract);
    EXPECT_FALSE(spot.empty()) << OrderWindowTab(tab, [](const e2e::DrawnList& l) { return !l.heads.empty(); }).Describe()
                               << Recent();
    return spot;
  }
  // A right click on the click-order window's point ("<x> <y>") and the
  // drawn item `item` of the menu it opens clicked: whether it was there.
  bool PickFromRowMenu(const std::string& spot, const std::string& item) {
    if (spot.empty() ||
        Ask("seenpress right ClickTrader 501 " + spot, "seenpress") != "seenpress sent")
      return false;
    const std::string picked =
        AskUntil("drawnmenu " + item, "drawnmenu", [](const std::string& l) { return l != "drawnmenu none"; });
    EXPECT_EQ(picked, "drawnmenu sent") << item << "\n" << Recent();
    return picked == "drawnmenu sent";
  }
  // The position menu's cloud items: 云端止损, 云端止盈, 云端保本 (the window's tabs 0-2).
  static std::string CloudItem(int tab) {
    const char8_t* const items[] = {u8"云端止损", u8"云端止盈", u8"云端保本"};
    return e2e::Utf8(items[tab]);
  }
  // Logged in with the account's cloud ready and copper at 68,000, the
  // position menu's cloud item of window tab `tab` picked on 10001's copper
  // long of `lots` (0: of any size) in the click-order window: whether all
  // of that came.
  bool OpenedOnCopper(int lots, int tab) {
    if (SuiteLogin().empty() || !AwaitSimfront("order cloud: login of 10001 accepted")) {
      ADD_FAILURE() << "no login with the cloud ready";
      return false;
    }
    if (inst.Control("price cu2309 68000") != "OK") return false;
    OnTab(tab);
    return PickFromRowMenu(CopperRowSpot(lots), CloudItem(tab));
  }
  // The action button clicked where it draws its glyph, and the
  // `questions` it is to ask confirmed as each comes, then any other one
  // open at once: the number of questions confirmed. (A question left open
  // would hold the action: the rows the cases then wait for never come.)
  int PressAction(int questions) {
    const int windows = Windows();
    if (!ClickRun(Glyph(false))) {
      ADD_FAILURE() << "no action button drawn: " << Ask("seen runs " + condWindow, "seen runs");
      return -1;
    }
    int confirmed = 0;
    for (int q = 0; q < questions; ++q)
      if (Windows(windows + 1) > windows && Ask("box enter", "box ") == "box sent") ++confirmed;
    if (Windows(windows) > windows && Ask("box enter", "box ") == "box sent") ++confirmed;
    return confirmed;
  }
  // The price (the box right of the tab's caption: AutoOrder's text 1903
  // for a stop, 1912 for a take-profit) and the lots (the box left of 手,
  // text 1905) typed as a trader types them.
  bool TypePrice(int caption, long price) { return TypeBeside(AutoOrderText(caption), std::to_string(price)); }
  bool TypeLots(const std::string& lots) { return TypeBeside(AutoOrderText(1905), lots, true); }
  // The window's rows until `done` holds for them (the market ticking
  // between the looks when `ticking`).
  std::string RowsUntil(const std::function<bool(const std::string&)>& done, bool ticking = false) {
    std::string line;
    for (int i = 0; i < 300; ++i) {
      line = Ask("ao cloudstop rows", "ao cloudstop rows");
      if (done(line)) break;
      if (ticking) inst.Control("tick");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return line;
  }
  // The window's last price as its prices label shows it.
  long ShownLast() {
    const std::string prices = PricesIn(CondDrawn());
    const std::size_t at = prices.rfind(' ');
    return at == std::string::npos ? 0 : std::atol(prices.c_str() + at + 1);
  }

  // The market ticking until the window shows a last price; then the
  // prices label as simfront's figures give it: the average price (its
  // profit against the open price at the last price, for 2 lots of 5
  // tonnes) with 2 decimals and the last price.
  std::string PricesOnceTraded() {
    for (int i = 0; i < 150; ++i) {
      const std::string shown = PricesIn(CondDrawn());
      if (!shown.empty() && shown.size() > 2 && shown.compare(shown.size() - 2, 2, " 0") != 0) break;
      inst.Control("tick");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::istringstream last(inst.Control("last cu2309"));
    std::string ok;
    double price = 0;
    last >> ok >> price;
    const std::string held = inst.Control("position 10001 cu2309");
    EXPECT_EQ(held.rfind("OK long 2 ", 0), 0u) << held;
    const double average = price - std::atof(e2e::Field(held, "tradeprofit").c_str()) / 10;
    char text[96] = {};
    std::snprintf(text, sizeof text, "%.2f", average);
    return e2e::Utf8(u8"均价 ") + text + e2e::Utf8(u8"  最新 ") + std::to_string(std::lround(price));
  }
  // The ids of the window's listed orders of `kind` ('\0': any) not in
  // state `notState`, in the rows' read-out's order.
  static std::vector<std::string> ListedIds(const std::string& rows, char kind, char notState) {
    std::vector<std::string> ids;
    for (std::size_t at = rows.find(';'); at != std::string::npos; at = rows.find(';', at + 1)) {
      const std::size_t colon = rows.find(':', at);
      if (colon == std::string::npos || colon + 3 >= rows.size()) break;
      if ((kind == '\0' || rows[colon + 1] == kind) && rows[colon + 2] == ':' && rows[colon + 3] != notState)
        ids.push_back(rows.substr(at + 1, colon - at - 1));
    }
    return ids;
  }
  // The click-order window's stop list (its 止损单 tab, clicked) once a
  // row's order number (委托号) is `id`: the middle of that cell once its
  // place has settled, empty when no row showed it within 30 s.
  std::string StopRowSpot(const std::string& id) {
    const std::string tab = e2e::Utf8(u8"止损单"), number = e2e::Utf8(u8"委托号");
    auto holding = [&](const e2e::DrawnList& l) { return l.RowWith(number, id); };
    return e2e::SettledCellSpot(
        [&] { return OrderWindowTab(tab, [&](const e2e::DrawnList& d) { return holding(d) != nullptr; }); }, holding,
        number);
  }
};

// 10001's two-lot copper long from earlier days: the menu's 云端止损, 云端止盈
// and 云端保本 on its row open one window, on tabs 0, 1 and 2, centred on the main form,
// with the account's cloud ready, simfront's average price and the current
// last price, and the position's two lots; the link asks MainShell's help.
TEST_F(CloudStopChain, ThePositionMenuOpensOneWindowOnEachTab) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();
  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  std::string prices;  // as simfront's figures give them, once the copper traded
  for (int tab : {0, 1, 2}) {
    SCOPED_TRACE(CloudItem(tab));
    OnTab(tab);
    ASSERT_TRUE(PickFromRowMenu(CopperRowSpot(2), CloudItem(tab))) << Recent();
    const std::string title = CloudItem(tab) + "   10001" + e2e::Utf8(u8"(云端就绪)");
    if (prices.empty()) prices = PricesOnceTraded();
    // As the window draws it: its title, the tab's caption, the prices,
    // the side and the lots in the box left of 手 (AutoOrder's text 1905).
    CondSeen seen;
    for (int i = 0; i < 200 && !(TabDrawn(tab, seen = CondDrawn()) && PricesIn(seen) == prices); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(seen.shown) << Recent();
    EXPECT_TRUE(seen.Has(title)) << CondSays();
    EXPECT_TRUE(TabDrawn(tab, seen)) << CondSays();
    EXPECT_EQ(PricesIn(seen), prices) << CondSays() << inst.Logs();
    EXPECT_TRUE(seen.Has(e2e::Utf8(u8"多"))) << CondSays();
    const e2e::Seen unit = CondRun(AutoOrderText(1905));
    std::string lots;
    for (const e2e::Seen& e : CondEdits())
      if (e.y < unit.y + unit.h && e.y + e.h > unit.y && e.x + e.w <= unit.x + 2) lots = e.text;
    EXPECT_EQ(lots, "2") << Ask("seen edits " + condWindow, "seen edits");
    // Centred on the main form, 450 x 320 (the window's place on the
    // desktop, which AutoOrder's chain build reads out).
    const std::string line = Ask("ao cloudstop read", "ao cloudstop");
    int x = 0, y = 0, ox = 0, oy = 0;
    unsigned w = 0, h = 0, ow = 0, oh = 0;
    ASSERT_EQ(std::sscanf(CloudField(line, "pos", "size").c_str(), "%d,%d", &x, &y), 2) << line;
    ASSERT_EQ(std::sscanf(CloudField(line, "size", "owner").c_str(), "%ux%u", &w, &h), 2) << line;
    ASSERT_EQ(std::sscanf(CloudField(line, "owner", "contract").c_str(), "%d,%d,%ux%u", &ox, &oy, &ow, &oh), 4)
        << line;
    EXPECT_EQ(w, 450u);
    EXPECT_EQ(h, 320u);
    EXPECT_LE(std::abs(2 * x + int(w) - (2 * ox + int(ow))), 2) << line;
    EXPECT_LE(std::abs(2 * y + int(h) - (2 * oy + int(oh))), 2) << line;
    EXPECT_EQ(CloudWindowsShown(), 1) << "one window for the three items: " << Ask("seenwin titles", "seenwin titles");
  }

  // The link under the hint (AutoOrder's text 1838), clicked.
  EXPECT_TRUE(ClickCond(AutoOrderText(1838))) << Ask("seen runs " + condWindow, "seen runs");
  EXPECT_TRUE(AwaitLogs("link help asked for")) << inst.Logs();
}

// A 1-lot stop-loss 100 ticks above the last (confirmed: it holds at once)
// is held by the cloud and fires: the long is 1. A take-profit 500 ticks
// above lists running; the action button pauses it and resumes it.
TEST_F(CloudStopChain, AStopHeldByTheCloudFiresAndATakeProfitPausesAndResumes) {
  ASSERT_TRUE(OpenedOnCopper(2, 0)) << Recent() << inst.Logs();
  ASSERT_TRUE(ShowPage(2)) << Recent();
  const std::string code = "cu2309", filled = StateShown(e2e::ShownState::Filled);
  const std::set<std::string> listed = OrderViewNumbers();
  const double feesBefore = SimfrontFees("10001");
  PricesOnceTraded();
  const long last = ShownLast();
  ASSERT_GT(last, 60000) << Recent();
  ASSERT_TRUE(TypePrice(1903, last + 1000)) << Ask("seen edits " + condWindow, "seen edits");
  ASSERT_TRUE(TypeLots("1")) << Ask("seen edits " + condWindow, "seen edits");
  EXPECT_EQ(PressAction(1), 1);  // 1930: above the last, it fires at once
  std::string lots;
  for (int i = 0; i < 300; ++i) {
    lots = inst.Control("position 10001 cu2309");
    if (lots.rfind("OK long 1 ", 0) == 0) break;
    inst.Control("tick");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(lots.rfind("OK long 1 ", 0), 0u) << lots << inst.Logs();
  // Fired: its sell in the order view, the cloud's, filled; its fee at simfront.
  const e2e::DrawnList sold = OrderViewNew(listed, code, e2e::ShownState::Filled, 1, e2e::kCloudSource);
  EXPECT_EQ(NewRowsIn(sold, listed, code, filled, e2e::kCloudSource), 1) << sold.Describe();
  const std::string sideHead = e2e::Utf8(u8"买卖"), sell = e2e::Utf8(u8"卖");
  EXPECT_TRUE(std::any_of(sold.rows.begin(), sold.rows.end(), [&](const e2e::DrawnList::Row& r) {
    return sold.Cell(r, sideHead) == sell && sold.Cell(r, e2e::Utf8(u8"来源")) == e2e::kCloudSource;
  })) << sold.Describe();
  EXPECT_GT(SimfrontFees("10001"), feesBefore) << inst.Control("funds 10001");
  // The click-order window's stop list, as the trader follows the
  // take-profit: its tab clicked each time.
  ASSERT_TRUE(OrderWindowShown()) << Recent();
  const std::string stopTab = e2e::Utf8(u8"止损单"), waiting = StateShown(e2e::ShownState::Waiting),
                    paused = StateShown(e2e::ShownState::Suspended);
  auto stopsShowing = [&](const std::string& state, int rows) {
    const e2e::DrawnList l =
        OrderWindowTab(stopTab, [&](const e2e::DrawnList& list) { return RowsIn(list, code, state) == rows; });
    return std::make_pair(RowsIn(l, code, state), l.Describe());
  };
  const int waitingBefore =
      RowsIn(OrderWindowTab(stopTab, [](const e2e::DrawnList& l) { return !l.heads.empty(); }), code, waiting);

  ASSERT_TRUE(ClickTab(1)) << Ask("seen runs " + condWindow, "seen runs");
  const long now = ShownLast();
  ASSERT_TRUE(TypePrice(1912, now + 5000)) << Ask("seen edits " + condWindow, "seen edits");
  EXPECT_EQ(PressAction(0), 0);
  auto held = [](char state) {
    return [state](const std::string& l) {
      return l.find(std::string(":F:") + state + ":") != std::string::npos;
    };
  };
  // The server lists the order as sent ('0') until the cloud's answer
  // makes it working ('2'); it pauses only a working order, so the button
  // is pressed once the cloud holds it.
  std::string rows = RowsUntil(held('2'));
  ASSERT_NE(rows.find(":F:2:"), std::string::npos) << rows << inst.Logs();
  EXPECT_NE(rows.find(" glyph=e610 colour=dbbef"), std::string::npos) << rows;
  auto [shownWaiting, list] = stopsShowing(waiting, waitingBefore + 1);
  EXPECT_EQ(shownWaiting, waitingBefore + 1) << "the take-profit waiting: " << list;
  EXPECT_EQ(PressAction(0), 0);
  rows = RowsUntil(held('D'));
  EXPECT_NE(rows.find(":F:D:"), std::string::npos) << rows << inst.Logs();
  EXPECT_NE(rows.find(" glyph=e60c colour=f5a623"), std::string::npos) << rows;
  std::tie(shownWaiting, list) = stopsShowing(paused, 1);
  EXPECT_EQ(shownWaiting, 1) << "the take-profit paused: " << list;
  EXPECT_EQ(PressAction(0), 0);
  rows = RowsUntil(held('2'));
  EXPECT_NE(rows.find(":F:2:"), std::string::npos) << rows << inst.Logs();
  EXPECT_NE(rows.find(" glyph=e610"), std::string::npos) << rows;
  std::tie(shownWaiting, list) = stopsShowing(waiting, waitingBefore + 1);
  EXPECT_EQ(shownWaiting, waitingBefore + 1) << "the take-profit resumed: " << list;
  EXPECT_EQ(RowsIn(OrderWindowTab(stopTab, [](const e2e::DrawnList& l) { return !l.heads.empty(); }), code, paused), 0);

  // Paused and repriced: the order is replaced; its row goes and the new
  // order's comes, selected.
  EXPECT_EQ(PressAction(0), 0);
  rows = RowsUntil(held('D'));
  const std::size_t at = rows.find(";");
  ASSERT_NE(at, std::string::npos) << rows;
  const std::string oldId = rows.substr(at + 1, rows.find(':', at) - at - 1);
  ASSERT_TRUE(TypePrice(1912, now + 6000)) << Ask("seen edits " + condWindow, "seen edits");
  EXPECT_EQ(PressAction(0), 0);
  rows = RowsUntil([&](const std::string& l) {
    return l.find(";" + oldId + ":") == std::string::npos && l.find(":F:") != std::string::npos &&
           l.find(" sel=0 ") != std::string::npos;
  });
  EXPECT_EQ(rows.find(";" + oldId + ":"), std::string::npos) << rows << inst.Logs();
  EXPECT_NE(rows.find(":F:"), std::string::npos) << rows;
  EXPECT_NE(rows.find(" sel=0 "), std::string::npos) << rows;
  EXPECT_NE(rows.find(std::to_string(now + 6000)), std::string::npos) << rows;
}

// A running take-profit is listed in the click-order window's stop list;
// its row menu's 修改 opens the cloud stop-loss window, closed before, on
// the take-profit tab with that order selected.
TEST_F(CloudStopChain, TheStopOrderViewsModifyOpensTheWindowOnTheOrder) {
  ASSERT_TRUE(OpenedOnCopper(0, 1)) << Recent() << inst.Logs();
  long last = 0;
  for (int i = 0; i < 150 && (last = ShownLast()) <= 0; ++i) {
    inst.Control("tick");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_GT(last, 60000) << Recent();
  // A new stop: the placeholder row after the orders listed before.
  const std::string earlier = Ask("ao cloudstop rows", "ao cloudstop rows");
  const std::vector<std::string> before = ListedIds(earlier, 'F', 'D');
  const std::string placeholder = std::to_string(ListedIds(earlier, '\0', '\0').size());
  // The stop list drawn under the position (the runs on its line), once
  // the window has its position's orders, opened by a click and its last
  // item, the new take-profit (AutoOrder's text 1911), clicked.
  const std::string fresh = AutoOrderText(1911);
  std::string shownRow;
  for (int i = 0; i < 100 && shownRow.empty(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const e2e::Seen& r : CondRuns())
      if (r.y >= 100 && r.y < 125 && shownRow.empty()) shownRow = r.text;
  }
  ASSERT_FALSE(shownRow.empty()) << "the stop list draws no row: " << CondSays();
  if (shownRow != fresh) ASSERT_TRUE(PickFromList(shownRow, fresh)) << shownRow << "\n" << CondSays();
  EXPECT_NE(AskUntil("ao cloudstop rows", "ao cloudstop rows", [&](const std::string& l) {
              return l.find(" sel=" + placeholder + " ") != std::string::npos;
            }).find(" sel=" + placeholder + " "),
            std::string::npos);
  ASSERT_TRUE(TypePrice(1912, last + 5000)) << Ask("seen edits " + condWindow, "seen edits");
  ASSERT_TRUE(TypeLots("1")) << Ask("seen edits " + condWindow, "seen edits");
  EXPECT_EQ(PressAction(0), 0);
  std::string id;
  RowsUntil([&](const std::string& l) {
    for (const std::string& listed : ListedIds(l, 'F', 'D'))
      if (std::find(before.begin(), before.end(), listed) == before.end()) id = listed;
    return !id.empty();
  });
  ASSERT_FALSE(id.empty()) << Ask("ao cloudstop rows", "ao cloudstop rows") << inst.Logs();
  // Running, its row reads the stop rows' own word, not the radar's start button.
  const std::string running = Ask("ao cloudstop rows", "ao cloudstop rows");
  EXPECT_NE(running.find(";" + id + ":F:"), std::string::npos) << running;
  EXPECT_NE(running.find(e2e::Utf8(u8"运行中")), std::string::npos) << running;
  EXPECT_EQ(running.find(e2e::Utf8(u8"启动雷达")), std::string::npos) << running;

  // Closed by the title's close mark.
  EXPECT_TRUE(ClickRun(Glyph(true))) << Ask("seen runs " + condWindow, "seen runs");
  const auto gone = [](const std::string& l) { return l.find(" shown 0") != std::string::npos; };  // hidden or closed
  EXPECT_TRUE(gone(AskUntil("seen window " + condWindow, "seen window", gone)));
  // The take-profit in the click-order window's stop list, its row's menu
  // opened by a right click and its modify item clicked.
  ASSERT_TRUE(OrderWindowShown()) << Recent();
  const std::string spot = StopRowSpot(id);
  ASSERT_FALSE(spot.empty()) << id << "\n"
                             << OrderWindowTab(e2e::Utf8(u8"止损单"), [](const e2e::DrawnList& l) {
                                  return !l.heads.empty();
                                }).Describe()
                             << Recent();
  OnTab(1);
  EXPECT_TRUE(PickFromRowMenu(spot, e2e::Utf8(u8"修改"))) << Recent();

  // The window shown again, on the take-profit tab.
  CondSeen seen;
  for (int i = 0; i < 200 && !TabDrawn(1, seen = CondDrawn()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(seen.shown) << Recent();
  EXPECT_TRUE(TabDrawn(1, seen)) << CondSays();
  const std::string rows = RowsUntil([&](const std::string& l) {
    const std::vector<std::string> listed = ListedIds(l, '\0', '\0');
    const std::size_t at = std::find(listed.begin(), listed.end(), id) - listed.begin();
    return at < listed.size() && l.find(" sel=" + std::to_string(at) + " ") != std::string::npos;
  });
  const std::vector<std::string> listed = ListedIds(rows, '\0', '\0');
  const std::size_t at = std::find(listed.begin(), listed.end(), id) - listed.begin();
  ASSERT_LT(at, listed.size()) << rows;
  EXPECT_NE(rows.find(" sel=" + std::to_string(at) + " "), std::string::npos) << id << " " << rows;
}

}  // namespace
