// Orders as a trader sees them on the installation's own TradeViews and
// ClickTrader: page 2's order view (全部委托) read off the screen, the
// click-order window's held-order lists (its 条件单 and 止损单 tabs, each
// clicked by a real click on the tab it draws), the states as TradeViews'
// texts name them, and simfront's account through its control port.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"

namespace e2e {

// The order cloud's orders in the order view's 来源 column.
inline const std::string kCloudSource = "Tolvex";

// The order states TradeViews' lists name (its text numbers). The
// click-order window's condition and stop lists show the held ones
// (waiting or suspended); a fired order leaves them for the order view.
enum class ShownState : int {
  Waiting = 565,    // 等待触发: held, not fired
  Queued = 568,     // 已排队: working at the exchange
  Filled = 570,     // 完全成交
  Cancelled = 573,  // 已撤单
  Suspended = 577,  // 已挂起: paused
  Triggered = 581,  // 完全触发: fired
};

class SeenOrdersChain : public Chain {
 protected:
  // The text TradeViews shows for the state, as its language pack holds it.
  std::string StateShown(ShownState state) {
    const std::string line = Ask("seen text TradeViews " + std::to_string(int(state)), "seen text");
    return line.size() > 10 ? line.substr(10) : std::string();
  }

  // A real click on the main window's tab of page `page`: whether the page then shows.
  bool ShowPage(int page) {
    std::string tab;
    std::istringstream captions(Ask("buttons", "buttons"));
    for (std::string c; std::getline(captions, c, '|');) {
      const std::size_t blank = c.find_last_of(' ');
      if (blank != std::string::npos && c.substr(blank + 1) == std::to_string(page)) tab = c;
    }
    if (tab.empty()) return false;
    inst.Send("open " + tab);
    const std::string want = " page " + std::to_string(page);
    return AskUntil("mainstate", "mainstate", [&](const std::string& l) {
             return l.rfind("mainstate shown 1", 0) == 0 && l.find(want) != std::string::npos;
           }).find(want) != std::string::npos;
  }

  // A list of a frame of the page shown, as the main window draws it (the
  // frames by the zone names MainShell gives them: "OrderInfo" the order
  // view), once `want` holds for it (30 s at most): the last read.
  DrawnList FrameSeen(const std::string& zone, const std::function<bool(const DrawnList&)>& want) {
    DrawnList list;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      list = ReadDrawnList(Ask("seen frame " + zone, "seen frame"));
      if (want(list)) break;
    }
    return list;
  }

  // The rows of a drawn list whose contract cell shows `contract` and whose
  // state cell shows `state` (and, given a `source`, whose 来源 cell shows
  // it: the order cloud's orders are "Tolvex"'s).
  static int RowsIn(const DrawnList& list, const std::string& contract, const std::string& state,
                    const std::string& source = {}) {
    const std::string contractHead = Utf8(u8"合约"), stateHead = Utf8(u8"状态"), sourceHead = Utf8(u8"来源");
    return int(std::count_if(list.rows.begin(), list.rows.end(), [&](const DrawnList::Row& r) {
      return list.Cell(r, contractHead) == contract && list.Cell(r, stateHead) == state &&
             (source.empty() || list.Cell(r, sourceHead) == source);
    }));
  }

  // The order numbers (委托号) a drawn order list shows.
  static std::set<std::string> OrderNumbersIn(const DrawnList& list) {
    std::set<std::string> numbers;
    for (const DrawnList::Row& r : list.rows) numbers.insert(list.Cell(r, Utf8(u8"委托号")));
    return numbers;
  }
  // The rows RowsIn counts among those whose order number `before` did not hold.
  static int NewRowsIn(const DrawnList& list, const std::set<std::string>& before, const std::string& contract,
                       const std::string& state, const std::string& source = {}) {
    DrawnList fresh = list;
    std::erase_if(fresh.rows, [&](const DrawnList::Row& r) { return before.count(list.Cell(r, Utf8(u8"委托号"))) > 0; });
    return RowsIn(fresh, contract, state, source);
  }
  // The order numbers page 2's order view shows now (it draws the newest
  // orders first, as many as its room takes).
  std::set<std::string> OrderViewNumbers() {
    return OrderNumbersIn(FrameSeen("OrderInfo", [](const DrawnList& l) { return !l.heads.empty(); }));
  }
  // Page 2's order view once it shows `rows` orders of the contract in the
  // state (from `source` when given) that were not among `before` (30 s at
  // most); the view as last read.
  DrawnList OrderViewNew(const std::set<std::string>& before, const std::string& contract, ShownState state, int rows,
                         const std::string& source = {}) {
    const std::string text = StateShown(state);
    return FrameSeen("OrderInfo",
                     [&](const DrawnList& l) { return NewRowsIn(l, before, contract, text, source) >= rows; });
  }

  // The click-order window (ClickTrader's text 501 its title) shown by the
  // space bar on the main window, as a trader calls it.
  bool OrderWindowShown() {
    const std::string shown = "seen window exists 1 shown 1";
    if (Ask("seen window ClickTrader 501", "seen window") == shown) return true;
    Ask("focus", "focused");
    Ask("press 32", "press");
    return AskUntil("seen window ClickTrader 501", "seen window", [&](const std::string& l) { return l == shown; }) ==
           shown;
  }

  // The click-order window's contract box (the edit right of its caption,
  // ClickTrader's text 502; with `box` another box's caption: 503 the
  // lots') clicked, emptied and `typed` into with Enter (none for another
  // box), as a trader does, until the box shows `shown` (typed again while
  // the freshly shown window has not taken the keys yet).
  bool OrderWindowOn(const std::string& typed, const std::string& shown, int box = 502) {
    const std::string caption = Ask("seen text ClickTrader " + std::to_string(box), "seen text").substr(10);
    for (int attempt = 0; attempt < 5; ++attempt) {
      const std::vector<Seen> runs = SeenItems(Ask("seen runs ClickTrader 501", "seen runs"), "seen runs ");
      const auto label = std::find_if(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == caption; });
      if (label == runs.end()) continue;
      Seen edit;
      for (const Seen& e : SeenItems(Ask("seen edits ClickTrader 501", "seen edits"), "seen edits "))
        if (e.x >= label->x + label->w - 2 && e.y < label->y + label->h && e.y + e.h > label->y &&
            (edit.w == 0 || e.x < edit.x))
          edit = e;
      if (edit.w == 0) continue;
      Ask("seen type ClickTrader 501 " + std::to_string(edit.x + edit.w / 2) + " " +
              std::to_string(edit.y + edit.h / 2) + (box == 502 ? " 1 " : " 0 ") + typed,
          "seen type");
      const std::string edits = AskUntil("seen edits ClickTrader 501", "seen edits", [&](const std::string& l) {
        return l.find("=" + shown) != std::string::npos;
      }, 50);
      if (edits.find("=" + shown) != std::string::npos) return true;
    }
    return false;
  }
  // A click on the click-order window's text `text` as it draws it (the
  // lowest run of that text: its buttons sit under its tabs).
  bool ClickOrderWindowText(const std::string& text) {
    const Seen* at = nullptr;
    const std::vector<Seen> runs = SeenItems(Ask("seen runs ClickTrader 501", "seen runs"), "seen runs ");
    for (const Seen& r : runs)
      if (r.text == text && (at == nullptr || r.y > at->y)) at = &r;
    return at != nullptr && Ask("seen click ClickTrader 501 " + std::to_string(at->x + at->w / 2) + " " +
                                    std::to_string(at->y + at->h / 2),
                                "seen click") == "seen click sent";
  }

  // The click-order window's list under the tab of that text (条件单,
  // 止损单, 委托...) clicked on the tab it draws; once `want` holds for the
  // list under the tab strip (30 s at most), the list as last read.
  DrawnList OrderWindowTab(const std::string& tab, const std::function<bool(const DrawnList&)>& want) {
    DrawnList list;
    bool clicked = false;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::vector<Seen> runs = SeenItems(Ask("seen runs ClickTrader 501", "seen runs"), "seen runs ");
      const Seen* strip = TabStripRun(runs, tab);
      if (strip == nullptr) continue;
      if (!clicked) {
        clicked = Ask("seen click ClickTrader 501 " + std::to_string(strip->x + strip->w / 2) + " " +
                          std::to_string(strip->y + strip->h / 2),
                      "seen click") == "seen click sent";
        continue;
      }
      std::string below = "seen runs ";
      for (const Seen& run : runs)
        if (run.y > strip->y + strip->h)
          below += (below.size() > 10 ? "\t" : "") + std::to_string(run.x) + "," + std::to_string(run.y) + "," +
                   std::to_string(run.w) + "," + std::to_string(run.h) + "=" + run.text;
      list = ReadDrawnList(below, "seen runs ");
      if (want(list)) break;
    }
    // What a list that never came leaves beside the test's output: the window as it shows.
    if (!want(list))
      Ask("seen png ClickTrader 501 " +
              (std::filesystem::current_path() /
               (std::string("orderwindow-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                "-failed.png"))
                  .string(),
          "seen png");
    return list;
  }

  // The click-order window shown by the space bar on page 2, on the contract
  // typed into its box (`shown` once it takes it), and its button of that
  // text clicked as a trader clicks it: whether every step went in.
  bool OrderWindowButtonClicked(const std::string& typed, const std::string& shown, const std::string& button) {
    return ShowPage(2) && OrderWindowShown() && OrderWindowOn(typed, shown) && ClickOrderWindowText(button);
  }

  // The fill numbers (成交号) page 2's fills tab ("MatchTab") shows now.
  std::set<std::string> FillNumbersShown() {
    std::set<std::string> numbers;
    const DrawnList list = FrameSeen("MatchTab", [](const DrawnList& l) { return !l.heads.empty(); });
    for (const DrawnList::Row& r : list.rows) numbers.insert(list.Cell(r, Utf8(u8"成交号")));
    numbers.erase(std::string());  // the sum row has no number
    return numbers;
  }
  // The fills of the list of `contract` on `side` (买, 卖) whose fill number
  // `before` did not hold.
  static int NewFillsIn(const DrawnList& list, const std::set<std::string>& before, const std::string& contract,
                        const std::string& side) {
    return int(std::count_if(list.rows.begin(), list.rows.end(), [&](const DrawnList::Row& r) {
      const std::string number = list.Cell(r, Utf8(u8"成交号"));
      return !number.empty() && before.count(number) == 0 && list.Cell(r, Utf8(u8"合约")) == contract &&
             list.Cell(r, Utf8(u8"买卖")) == side;
    }));
  }
  // Page 2's fills tab once it shows a fill of `contract` on `side` that
  // `before` did not list (30 s at most); the list as last read.
  DrawnList FillsNew(const std::set<std::string>& before, const std::string& contract, const std::string& side) {
    return FrameSeen("MatchTab", [&](const DrawnList& l) { return NewFillsIn(l, before, contract, side) >= 1; });
  }

  // The window's list tabs are the line that draws both the stop tab's
  // text and the funds tab's: the run of `tab` on that line, null without it.
  static const Seen* TabStripRun(const std::vector<Seen>& runs, const std::string& tab) {
    const std::string stops = Utf8(u8"止损单"), funds = Utf8(u8"资金");
    for (const Seen& s : runs) {
      if (s.text != stops) continue;
      auto onLine = [&](const Seen& o) { return std::abs((o.y + o.h / 2) - (s.y + s.h / 2)) <= 3; };
      if (std::none_of(runs.begin(), runs.end(), [&](const Seen& o) { return o.text == funds && onLine(o); })) continue;
      for (const Seen& o : runs)
        if (o.text == tab && onLine(o)) return &o;
    }
    return nullptr;
  }

  // simfront's long lots of `instrument` in `user`'s account (-1 when it does not answer).
  int SimfrontLongLots(const std::string& user, const std::string& instrument) {
    const std::string line = inst.Control("position " + user + " " + instrument);
    return line.rfind("OK long ", 0) == 0 ? std::atoi(line.c_str() + 8) : -1;
  }
  // simfront's fees of the account so far (each fill adds its own); -1 when it does not answer.
  double SimfrontFees(const std::string& user) {
    const std::string line = inst.Control("funds " + user);
    const std::size_t at = line.find(" fee ");
    return line.rfind("OK ", 0) == 0 && at != std::string::npos ? std::atof(line.c_str() + at + 5) : -1;
  }
};

}  // namespace e2e
