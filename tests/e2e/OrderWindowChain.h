// The click-order window of the installation's own ClickTrader as a trader
// uses it: found on the desktop by its title (ClickTrader's text 501), shown
// from the main window's menu, its boxes found by their captions, its
// buttons and tabs by the texts they draw, and its lists read off what it
// draws (the probe's "seen" commands).
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"

namespace e2e {

class OrderWindowChain : public Chain {
 protected:
  // The window's title as the probe's "seen" commands name it.
  static inline const std::string kOrderWindow = "ClickTrader 501";

  // ClickTrader's text `number` (UTF-8), as the probe reads it from LangPack.
  std::string ClickTraderText(int number) {
    return Ask("seen text ClickTrader " + std::to_string(number), "seen text").substr(10);
  }
  std::vector<Seen> OrderWindowRuns() { return SeenItems(Ask("seen runs " + kOrderWindow, "seen runs"), "seen runs "); }
  std::vector<Seen> OrderWindowEdits() {
    return SeenItems(Ask("seen edits " + kOrderWindow, "seen edits"), "seen edits ");
  }
  // What the window draws and its edits, for failure messages.
  std::string OrderWindowSays() {
    return Ask("seen edits " + kOrderWindow, "seen edits") + "\n" + Ask("seen runs " + kOrderWindow, "seen runs");
  }
  std::string OrderWindowState() { return Ask("seen window " + kOrderWindow, "seen window"); }
  // The window's state once it is `want` ("seen window exists 1 shown 1"), 20 s at most.
  std::string OrderWindowStateUntil(const std::string& want) {
    return AskUntil("seen window " + kOrderWindow, "seen window", [&](const std::string& l) { return l == want; });
  }

  // The window shown by its command in the main window's "功能" menu, picked
  // as a trader picks it: whether it then shows.
  bool ShowOrderWindowFromMenu() {
    if (!PickMenuItem(Utf8(u8"功能"), ClickTraderText(640))) return false;
    return OrderWindowStateUntil("seen window exists 1 shown 1") == "seen window exists 1 shown 1";
  }

  // The window's edit a trader finds by its caption (ClickTrader's text
  // `caption`: 502 the contract's, 503 the lots', 504 the price's): the
  // nearest edit right of the caption on its row, as the control tree and
  // the drawn texts show them; an empty box (w 0) when none shows.
  Seen OrderWindowBox(int caption) {
    const std::string text = ClickTraderText(caption);
    const std::vector<Seen> runs = OrderWindowRuns();
    const auto label = std::find_if(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == text; });
    Seen found;
    if (label == runs.end()) return found;
    for (const Seen& edit : OrderWindowEdits())
      if (edit.x >= label->x + label->w - 2 && edit.y < label->y + label->h && edit.y + edit.h > label->y &&
          (found.w == 0 || edit.x < found.x))
        found = edit;
    return found;
  }
  // That box clicked, emptied and typed into (then Enter when `enter`), as a
  // trader does.
  bool TypeIntoOrderWindow(int caption, const std::string& text, bool enter) {
    const Seen box = OrderWindowBox(caption);
    if (box.w == 0) return false;
    return Ask("seen type " + kOrderWindow + " " + std::to_string(box.x + box.w / 2) + " " +
                   std::to_string(box.y + box.h / 2) + " " + (enter ? "1 " : "0 ") + text,
               "seen type") == "seen type sent";
  }
  // The box of caption `caption` once it shows `text` (20 s at most): what it shows last.
  std::string OrderWindowBoxUntil(int caption, const std::string& text) {
    std::string shown;
    for (int i = 0; i < 200; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      shown = OrderWindowBox(caption).text;
      if (shown == text) break;
    }
    return shown;
  }

  // The panel's buy button as the window draws it: the control under the
  // leftmost of ClickTrader's buy captions (texts 25, 27, 29 and 32 as the
  // position asks), its box and the price it shows ("" when it shows none).
  struct BuyButton {
    Seen box;
    std::string price;
  };
  BuyButton OrderWindowBuyButton() {
    static std::set<std::string> captions;
    if (captions.empty())
      for (int number : {25, 27, 29, 32}) captions.insert(ClickTraderText(number));
    const std::vector<Seen> runs = OrderWindowRuns();
    const Seen* caption = nullptr;
    for (const Seen& run : runs)
      if (captions.count(run.text) > 0 && (caption == nullptr || run.x < caption->x)) caption = &run;
    BuyButton button;
    if (caption == nullptr) return button;
    button.box = OrderWindowCtrl(caption->x + caption->w / 2, caption->y + caption->h / 2);
    for (const Seen& run : runs)
      if (button.box.Holds(run) && run.text != caption->text && std::atof(run.text.c_str()) > 0) button.price = run.text;
    return button;
  }
  // The contract typed into the contract box with Enter, as a trader takes
  // one, until the box shows `shown` and the buy button a price (20 s at
  // most; typed again while the freshly shown window has not taken the keys
  // yet): the buy button as it shows then.
  BuyButton TakeContract(const std::string& typed, const std::string& shown) {
    BuyButton buy;
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (!TypeIntoOrderWindow(502, typed, true)) continue;
      for (int i = 0; i < 200; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        buy = OrderWindowBuyButton();
        const bool taken = OrderWindowBox(502).text == shown;
        if ((taken && !buy.price.empty()) || (!taken && i >= 30)) break;
      }
      if (OrderWindowBox(502).text == shown) break;
    }
    return buy;
  }
  // Whether the window draws the text as a run of its own.
  bool OrderWindowDraws(const std::string& text) {
    const std::vector<Seen> runs = OrderWindowRuns();
    return std::any_of(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == text; });
  }
  bool PressBuy() {
    const BuyButton buy = OrderWindowBuyButton();
    return buy.box.w > 0 && ClickOrderWindow(buy.box.x + buy.box.w / 2, buy.box.y + buy.box.h / 2);
  }
  // A left click at the window's point, as the pointer gives it.
  bool ClickOrderWindow(int x, int y) {
    return Ask("seen click " + kOrderWindow + " " + std::to_string(x) + " " + std::to_string(y), "seen click") ==
           "seen click sent";
  }
  // A click on the middle of the first run the window draws with the text
  // (a tab, a tree node, a button's caption): false when it draws none.
  bool ClickOrderWindowText(const std::string& text) {
    const std::vector<Seen> runs = OrderWindowRuns();
    const auto run = std::find_if(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == text; });
    return run != runs.end() && ClickOrderWindow(run->x + run->w / 2, run->y + run->h / 2);
  }
  // The window's display list: the box of its tab strip (found under the
  // strip's first tab, ClickTrader's text 610); the list draws below it,
  // the order panel left of it.
  Seen ListStrip() {
    const std::vector<Seen> runs = OrderWindowRuns();
    const std::string first = ClickTraderText(610);
    const auto tab = std::find_if(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == first; });
    return tab == runs.end() ? Seen{} : OrderWindowCtrl(tab->x + tab->w / 2, tab->y + tab->h / 2);
  }
  // The texts the window draws under the strip, within its width.
  std::vector<Seen> ListRuns(const Seen& strip) {
    std::vector<Seen> out;
    for (const Seen& r : OrderWindowRuns()) {
      const int cx = r.x + r.w / 2;
      if (cx >= strip.x && cx <= strip.x + strip.w && r.y >= strip.y + strip.h) out.push_back(r);
    }
    return out;
  }
  // Those texts once `want` holds for them (about `tenths` tenths of a second at most).
  std::vector<Seen> ListRunsUntil(const Seen& strip, const std::function<bool(const std::vector<Seen>&)>& want,
                                  int tenths = 300) {
    std::vector<Seen> runs;
    for (int i = 0; i < tenths; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      runs = ListRuns(strip);
      if (want(runs)) break;
    }
    return runs;
  }
  // A click on the display list's tab of ClickTrader's text `tab` (610
  // positions, 611 orders, 612 fills...) where the strip draws it: false
  // while the strip draws no such tab.
  bool ClickListTab(int tab) {
    const Seen strip = ListStrip();
    const std::string text = ClickTraderText(tab);
    for (const Seen& r : OrderWindowRuns())
      if (r.text == text && strip.Holds(r)) return ClickOrderWindow(r.x + r.w / 2, r.y + r.h / 2);
    return false;
  }
  // The display list's page read as a list (the texts under the strip;
  // `above`, when given, keeps those above the first line that draws it: the
  // positions page's own list above its buttons), once `want` holds for it
  // (about `tenths` tenths of a second at most): the last read.
  DrawnList ListPageUntil(const std::function<bool(const DrawnList&)>& want, const std::string& above = {},
                          int tenths = 300) {
    const Seen strip = ListStrip();
    DrawnList list;
    ListRunsUntil(strip, [&](const std::vector<Seen>& runs) {
      std::vector<Seen> kept = runs;
      if (!above.empty()) {
        const auto cut = std::find_if(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == above; });
        if (cut != runs.end()) std::erase_if(kept, [&](const Seen& r) { return r.y + r.h / 2 >= cut->y; });
      }
      list = ReadDrawnList(kept);
      return want(list);
    }, tenths);
    return list;
  }
  // Whether the order panel (the window left of its display list) draws the text.
  bool PanelDraws(const std::string& text) {
    const Seen strip = ListStrip();
    const std::vector<Seen> runs = OrderWindowRuns();
    return std::any_of(runs.begin(), runs.end(),
                       [&](const Seen& r) { return r.text == text && (strip.w == 0 || r.x + r.w <= strip.x); });
  }
  // With KORVANE_SCREENSHOTS naming a folder, the window (or the window of
  // that "seen" title) as presented saved there as <name>.png; nothing
  // without the variable.
  void OrderWindowPicture(const std::string& name, const std::string& window = kOrderWindow) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') return;
    const std::string path = std::string(folder) + "/" + name + ".png";
    EXPECT_EQ(Ask("seen png " + window + " " + path, "seen png"), "seen png 1") << path;
  }
  // The box of the deepest shown control at the window's point (w 0 without one).
  Seen OrderWindowCtrl(int x, int y) {
    Seen box;
    const std::string ctrl = Ask("seen ctrl " + kOrderWindow + " " + std::to_string(x) + " " + std::to_string(y),
                                 "seen ctrl");
    if (std::sscanf(ctrl.c_str(), "seen ctrl %d,%d,%d,%d", &box.x, &box.y, &box.w, &box.h) != 4) box = Seen{};
    return box;
  }
};

}  // namespace e2e
