// What the arbitrage suites share: AutoOrder's and TradeViews' test builds in
// the installation, the read-outs' "key=value" fields, and the arbitrage
// panel suites' looks at page 3 and at TradeViews' spread-order tab.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Chain.h"
#include "Installation.h"
#include "SeenOrders.h"

namespace e2e {

inline void UseArbitrageBuilds(Installation& inst) {
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
  inst.UsePluginBuild("TradeViews", TRADEVIEWS_CHAIN_PLUGIN);
}

// The read-out's value of `key` (up to the next blank).
inline std::string ArbField(const std::string& line, const std::string& key) {
  const std::size_t from = line.find(" " + key + "=");
  if (from == std::string::npos) return {};
  const std::size_t start = from + key.size() + 2;
  return line.substr(start, line.find(' ', start) - start);
}

// The arbitrage panel suites: page 3 of the main window as a fresh
// workspace lays it out (the arbitrage panel, the spread orders, the spread
// quotes) read and clicked where it draws, TradeViews' spread-order tab of
// its test build ("tv spreadtab" made) and the panel's sends, whose
// confirmation may ask.
class SpreadPanelChain : public SeenOrdersChain {
 protected:
  // simfront's lots of 10001 in `instrument`, long and short (-1 unknown).
  std::pair<int, int> Lots(const std::string& instrument) {
    std::istringstream in(inst.Control("position 10001 " + instrument));
    std::pair<int, int> lots{-1, -1};
    for (std::string word; in >> word;) {
      if (word == "long") in >> lots.first;
      if (word == "short") in >> lots.second;
    }
    return lots;
  }
  // What a frame of the page shown draws (MainShell's zone name).
  std::vector<Seen> FrameRuns(const std::string& zone) {
    return SeenItems(Ask("seen frame " + zone, "seen frame"), "seen frame ");
  }
  static std::string Joined(const std::vector<Seen>& runs) {
    std::string out;
    for (const Seen& r : runs) out += (out.empty() ? "" : "|") + r.text;
    return out;
  }
  // The first run of the frame drawn with exactly `text`; w 0 without one.
  Seen RunIn(const std::string& zone, const std::string& text) {
    for (const Seen& r : FrameRuns(zone))
      if (r.text == text) return r;
    return {};
  }
  // That run once the frame draws it (20 s at most).
  Seen RunInUntil(const std::string& zone, const std::string& text) {
    Seen at;
    for (int i = 0; i < 200 && at.w == 0; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      at = RunIn(zone, text);
    }
    return at;
  }
  bool ClickMiddle(const Seen& at) {
    if (at.w == 0) return false;
    inst.Send("click " + std::to_string(at.x + at.w / 2) + " " + std::to_string(at.y + at.h / 2));
    return true;
  }
  // The nearest edit of the main window right of the panel's run `text`, on
  // its line, clicked, emptied and `value` typed: whether it then shows it.
  bool TypeInPanel(const std::string& text, const std::string& value) {
    return TypeBesideRun(RunIn("ArbitrageSendOrder", text), value);
  }
  // The same beside a run of the panel's drawing.
  bool TypeBesideRun(const Seen& at, const std::string& value) {
    if (at.w == 0) return false;
    Seen box;
    for (const Seen& e : SeenItems(Ask("seen edits main 0", "seen edits"), "seen edits ")) {
      const bool onLine = e.y < at.y + at.h && e.y + e.h > at.y;
      if (onLine && e.x >= at.x + at.w - 2 && (box.w == 0 || e.x < box.x)) box = e;
    }
    if (box.w == 0) return false;
    Ask("seen type main 0 " + std::to_string(box.x + box.w / 2) + " " + std::to_string(box.y + box.h / 2) + " 0 " +
            value,
        "seen type");
    const std::string where = std::to_string(box.x) + "," + std::to_string(box.y) + ",";
    const std::string shown = AskUntil("seen edits main 0", "seen edits", [&](const std::string& l) {
      return l.find(where + std::to_string(box.w) + "," + std::to_string(box.h) + "=" + value) != std::string::npos;
    }, 30);
    return shown.find(where + std::to_string(box.w) + "," + std::to_string(box.h) + "=" + value) != std::string::npos;
  }
  // The panel's drop-down showing `shown` opened by a click and `item`
  // clicked where its list draws it: whether the panel then draws the item.
  bool PickInPanel(const std::string& shown, const std::string& item) {
    if (!ClickMiddle(RunIn("ArbitrageSendOrder", shown))) return false;
    if (AskUntil("drawnmenu " + item, "drawnmenu", [](const std::string& l) { return l != "drawnmenu none"; }, 50) !=
        "drawnmenu sent")
      return false;
    return RunInUntil("ArbitrageSendOrder", item).w > 0;
  }
  // The runs of a frame drawn with exactly `text`, top to bottom.
  std::vector<Seen> RunsIn(const std::string& zone, const std::string& text) {
    std::vector<Seen> out;
    for (const Seen& r : FrameRuns(zone))
      if (r.text == text) out.push_back(r);
    std::sort(out.begin(), out.end(), [](const Seen& a, const Seen& b) { return a.y < b.y; });
    return out;
  }
  // The buttons page 3's spread orders draw right of the card whose head
  // is "<id> | (<state>)" on its first line, left to right (their glyphs):
  // empty while no such card shows.
  std::vector<Seen> CardButtons(const std::string& id) {
    const std::vector<Seen> runs = FrameRuns("SpreadTab");
    const auto head = std::find_if(runs.begin(), runs.end(), [&](const Seen& r) { return r.text.rfind(id + " | (", 0) == 0; });
    std::vector<Seen> buttons;
    if (head == runs.end()) return buttons;
    const auto onHeadLine = [&](const Seen& r) { return r.y >= head->y - 8 && r.y < head->y + 24; };
    int counts = 0;  // the right end of the line's matched/ordered counts
    for (const Seen& r : runs)
      if (onHeadLine(r) && r.text.find('/') != std::string::npos) counts = std::max(counts, r.x + r.w);
    for (const Seen& r : runs)
      if (counts > 0 && onHeadLine(r) && r.x > counts) buttons.push_back(r);
    std::sort(buttons.begin(), buttons.end(), [](const Seen& a, const Seen& b) { return a.x < b.x; });
    return buttons;
  }
  // The panel's tab `tab` (0 repair, 1 local arbitrage, 2 stop) shown by
  // a click on its caption: whether the panel then shows it.
  bool ShowTab(int tab) {
    const char8_t* captions[3] = {u8"手动补单", u8"本地套利", u8"止盈止损"};
    return ClickMiddle(RunIn("ArbitrageSendOrder", Utf8(captions[tab]))) &&
           ArbField(AskUntil("ao arbpanel read", "ao arbpanel",
                             [&](const std::string& l) { return ArbField(l, "tab") == std::to_string(tab); }),
                    "tab") == std::to_string(tab);
  }
  // A click on the spread quotes' card named `name`, in the column headed
  // `head` (买价, 卖价), once the card shows.
  bool ClickCardQuote(const std::string& name, const std::string& head) {
    const Seen card = RunInUntil("SpreadQuote", name), column = RunIn("SpreadQuote", head);
    if (card.w == 0 || column.w == 0) return false;
    inst.Send("click " + std::to_string(column.x + column.w / 2) + " " + std::to_string(card.y + card.h / 2));
    return true;
  }
  // The tab's send button (下单) clicked, the questions the send asks
  // confirmed: whether a box came and went or none came (10 s).
  bool SentByItsButton() {
    const int windows = Windows();
    if (!ClickMiddle(RunIn("ArbitrageSendOrder", Utf8(u8"下单")))) return false;
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (Windows() > windows) Ask("box enter", "box ");
    }
    return Windows() == windows;
  }
  // The ids of the cards page 3's spread orders draw on their working
  // page and, its tab clicked, their finished page ("<id> | (<state>)"
  // heads each card).
  std::set<std::string> CardIds() {
    std::set<std::string> ids;
    const auto gather = [&] {
      for (const Seen& r : FrameRuns("SpreadTab")) {
        const std::size_t bar = r.text.find(" | (");
        if (bar != std::string::npos && bar > 0 && r.text.find_first_not_of("0123456789") == bar)
          ids.insert(r.text.substr(0, bar));
      }
    };
    gather();
    if (ClickMiddle(RunIn("SpreadTab", Utf8(u8"已完成")))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      gather();
      ClickMiddle(RunIn("SpreadTab", Utf8(u8"价差委托")));
    }
    return ids;
  }
  // A card that `before` did not hold (30 s at most), empty when none came.
  std::string NewCardId(const std::set<std::string>& before) {
    for (int i = 0; i < 60; ++i) {
      for (const std::string& id : CardIds())
        if (before.count(id) == 0) return id;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return {};
  }
  // A spread of the trader's own defined in the dialog the spread quotes'
  // 本地套利 opens: the name and the legs' codes typed (Enter takes the
  // first entry of a code's list), the sides (buy A, sell B) and "A-B" the
  // new dialog's, 确定: whether the dialog then closed.
  bool DefineInTheDialog(const std::string& name, const std::string& legA, const std::string& legB) {
    const int windows = Windows();
    if (!ClickMiddle(RunInUntil("SpreadQuote", Utf8(u8"本地套利"))) || Windows(windows + 1) != windows + 1) return false;
    Ask("winclick 215 74", "winclick");
    Ask("wintype " + name, "wintype");
    for (const auto& [y, code] : {std::pair<int, std::string>{129, legA}, {164, legB}}) {
      Ask("winclick 240 " + std::to_string(y), "winclick");
      Ask("wintype " + code, "wintype");
      Ask("winkey 13", "winkey");
    }
    Ask("winpng " + (std::filesystem::path(::testing::TempDir()) / ("spread-dialog-" + name + ".png")).string(), "winpng");
    Ask("winclick 598 401", "winclick");
    return Windows(windows) == windows;
  }
  // The ids on a page of the spread-order tab (0 working, 1 the fills
  // tab's orders, 2 finished).
  std::set<std::string> SpreadIds(int page) {
    std::set<std::string> out;
    std::istringstream words(Ask("tv spreadpage " + std::to_string(page), "tv spreadpage"));
    std::string word;
    for (int i = 0; words >> word; ++i) {
      if (i < 6) continue;
      const std::size_t colon = word.find(':');
      if (colon != std::string::npos) out.insert(word.substr(0, colon));
    }
    return out;
  }
  // The orders on the working or the finished page.
  std::set<std::string> Listed() {
    std::set<std::string> ids = SpreadIds(0);
    for (const std::string& id : SpreadIds(2)) ids.insert(id);
    return ids;
  }
  // An order on the working or the finished page that was on neither
  // (30 s at most), empty when none came.
  std::string NewSpreadId(const std::set<std::string>& before) {
    for (int i = 0; i < 300; ++i) {
      for (const std::string& id : Listed())
        if (before.count(id) == 0) return id;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }
  // A probe command that may ask a question: the box confirmed when one
  // shows; the last line starting with `answer`, empty when none came.
  std::string AnsweringBox(const std::string& command, const std::string& answer) {
    const std::size_t since = inst.Seen().size();
    const int windows = Windows();
    inst.Send(command);
    for (int i = 0; i < 60; ++i) {
      if (inst.WaitFor(answer, since, true, std::chrono::seconds(1))) break;
      if (Windows() > windows) EXPECT_EQ(Ask("box enter", "box "), "box sent");
    }
    const std::vector<std::string> lines = Lines(answer, since);
    return lines.empty() ? std::string() : lines.back();
  }
};

}  // namespace e2e
