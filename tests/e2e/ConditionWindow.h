// AutoOrder's condition order window as a trader fills it in: found on the
// desktop by its title (AutoOrder's text 44 begins it), its boxes found by
// the texts drawn beside them and typed into, its drop-down lists opened by
// a click and their items clicked where the open list draws them, its send
// button clicked; whether it shows and what it shows read off the desktop
// and the window's drawing.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "SeenOrders.h"

namespace e2e {

class ConditionWindowChain : public SeenOrdersChain {
 protected:
  // The window the steps below work in, as the probe's "seen" commands
  // name it: the condition window (AutoOrder's text 44 begins its title),
  // or the change dialog (text 89) or the timed order dialog (text 181)
  // while one of those runs.
  std::string condWindow = "AutoOrder 44";
  // What the window draws and its edits.
  std::vector<Seen> CondRuns() { return SeenItems(Ask("seen runs " + condWindow, "seen runs"), "seen runs "); }
  std::vector<Seen> CondEdits() {
    return SeenItems(Ask("seen edits " + condWindow, "seen edits"), "seen edits ");
  }
  // The first run of the window drawn with exactly `text`; w 0 without one.
  Seen CondRun(const std::string& text) {
    for (const Seen& r : CondRuns())
      if (r.text == text) return r;
    return {};
  }
  // The nearest edit on the line of the run `text`, right of it (or, with
  // `left`, left of it), clicked, emptied and `value` typed into, as a
  // trader does: whether it then shows the value.
  bool TypeBeside(const std::string& text, const std::string& value, bool left = false) {
    const Seen at = CondRun(text);
    if (at.w == 0) return false;
    Seen box;
    for (const Seen& e : CondEdits()) {
      const bool onLine = e.y < at.y + at.h && e.y + e.h > at.y;
      const bool side = left ? e.x + e.w <= at.x + 2 : e.x >= at.x + at.w - 2;
      if (onLine && side && (box.w == 0 || (left ? e.x > box.x : e.x < box.x))) box = e;
    }
    return box.w > 0 && TypeInto(box, value);
  }
  // The nearest edit under the run `text` (a box headed by its name),
  // clicked, emptied and `value` typed into: whether it then shows the value.
  bool TypeUnder(const std::string& text, const std::string& value) {
    const Seen box = EditUnder(text);
    return box.w > 0 && TypeInto(box, value);
  }
  // The nearest edit under the run `text`, with what it shows; w 0 without one.
  Seen EditUnder(const std::string& text) {
    const Seen at = CondRun(text);
    Seen box;
    if (at.w == 0) return box;
    for (const Seen& e : CondEdits())
      if (e.x < at.x + at.w && e.x + e.w > at.x && e.y >= at.y + at.h - 2 && (box.w == 0 || e.y < box.y)) box = e;
    return box;
  }
  // The edit `box` clicked, emptied and `value` typed into: whether it then
  // shows the value.
  // A click into a window that does not have the keyboard gives it the
  // keyboard only once the desktop says so: the keys wait for that.
  bool TypeInto(const Seen& box, const std::string& value) {
    const std::string keys = "seenwin keys " + condWindow;
    if (Ask(keys, "seenwin keys") == "seenwin keys 0") {
      Ask("seen click " + condWindow + " " + std::to_string(box.x + box.w / 2) + " " + std::to_string(box.y + box.h / 2),
          "seen click");
      if (AskUntil(keys, "seenwin keys", [](const std::string& l) { return l == "seenwin keys 1"; }, 30) !=
          "seenwin keys 1")
        return false;
    }
    Ask("seen type " + condWindow + " " + std::to_string(box.x + box.w / 2) + " " + std::to_string(box.y + box.h / 2) +
            " 0 " + value,
        "seen type");
    return AskUntil("seen edits " + condWindow, "seen edits", [&](const std::string& l) {
             return l.find("=" + value) != std::string::npos;
           }, 30).find("=" + value) != std::string::npos;
  }
  // A left click on the middle of the run `text`.
  bool ClickCond(const std::string& text) {
    const Seen at = CondRun(text);
    return at.w > 0 && Ask("seen click " + condWindow + " " + std::to_string(at.x + at.w / 2) + " " +
                               std::to_string(at.y + at.h / 2),
                           "seen click") == "seen click sent";
  }
  // The drop-down list showing `shown` opened by a click and its item
  // `item` clicked where the open list draws it: whether the list then
  // shows the item.
  bool PickFromList(const std::string& shown, const std::string& item) {
    if (!ClickCond(shown)) return false;
    const std::string picked = AskUntil("drawnmenu " + item, "drawnmenu", [](const std::string& l) { return l != "drawnmenu none"; }, 50);
    if (picked != "drawnmenu sent") return false;
    for (int i = 0; i < 50; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (CondRun(item).w > 0) return true;
    }
    return false;
  }
  std::string AutoOrderText(int number) {
    return Ask("seen text AutoOrder " + std::to_string(number), "seen text").substr(10);
  }

  // The window filled in for a condition on the last price (the kind it
  // opens with): `compare` (">=", "<=") picked when the list shows the
  // other, `trigger` typed beside it, the opposite best price (对手价,
  // AutoOrder's text 5) picked with `ticks` over it, `qty` lots: whether
  // every step showed.
  bool FillLastCondition(const std::string& compare, const std::string& trigger, const std::string& ticks,
                         const std::string& qty) {
    const std::string other = compare == ">=" ? "<=" : ">=";
    if (CondRun(compare).w == 0 && !PickFromList(other, compare)) return false;
    return TypeBeside(compare, trigger) && FillOrderPrice(ticks, qty);
  }
  // The opposite best price (对手价, AutoOrder's text 5) picked with
  // `ticks` over it, `qty` lots: whether each showed.
  bool FillOrderPrice(const std::string& ticks, const std::string& qty) {
    const std::string opposite = AutoOrderText(5);
    if (CondRun(opposite).w == 0 && !PickFromList(AutoOrderText(72), opposite)) return false;
    // The ticks box left of its unit (text 9), the lots box left of 手 (text 73).
    return TypeBeside(AutoOrderText(9), ticks, true) && TypeBeside(AutoOrderText(73), qty, true);
  }
  // A time condition at `hhmmss`: its box (时间条件, AutoOrder's text 65)
  // clicked, then its time typed into the fields right of it.
  bool FillTimeCondition(const std::string& hhmmss) {
    return ClickCond(AutoOrderText(65)) && TypeTimeBeside(AutoOrderText(65), hhmmss);
  }
  // The hour, minute and second fields the window shows right of the run
  // `text`, each clicked and its two digits of `hhmmss` typed: whether each
  // shows them.
  bool TypeTimeBeside(const std::string& text, const std::string& hhmmss) {
    const Seen label = CondRun(text);
    std::vector<Seen> fields;
    for (int i = 0; i < 50 && fields.size() < 3; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      fields.clear();
      for (const Seen& e : CondEdits())
        if (e.y < label.y + label.h && e.y + e.h > label.y && e.x >= label.x + label.w) fields.push_back(e);
    }
    if (fields.size() < 3) return false;
    std::sort(fields.begin(), fields.end(), [](const Seen& a, const Seen& b) { return a.x < b.x; });
    for (std::size_t f = 0; f < 3; ++f) {
      const std::string digits = hhmmss.substr(2 * f, 2);
      Ask("seen type " + condWindow + " " + std::to_string(fields[f].x + fields[f].w / 2) + " " +
              std::to_string(fields[f].y + fields[f].h / 2) + " 0 " + digits,
          "seen type");
      const std::string box = std::to_string(fields[f].x) + "," + std::to_string(fields[f].y) + ",";
      const std::string shown = AskUntil("seen edits " + condWindow, "seen edits", [&](const std::string& l) {
        return l.find(box) != std::string::npos && l.find("=" + digits, l.find(box)) == l.find('=', l.find(box));
      }, 30);
      if (shown.find(box) == std::string::npos || shown.find("=" + digits, shown.find(box)) != shown.find('=', shown.find(box)))
        return false;
    }
    return true;
  }
  // The send button (AutoOrder's text 75, or the window's own `button`)
  // clicked, every question the send asks confirmed as it comes: whether
  // the window then hid from the desktop (30 s at most); the questions
  // confirmed in `questions`.
  bool SentByClick(int* questions = nullptr, int button = 75) {
    const int beside = Windows();
    if (questions != nullptr) *questions = 0;
    if (!ClickCond(AutoOrderText(button))) return false;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (Ask("seen window " + condWindow, "seen window") == "seen window exists 1 shown 0") return true;
      if (Windows() > beside && Ask("box enter", "box ") == "box sent" && questions != nullptr) ++*questions;
    }
    return false;
  }
  // What the window draws now: whether it is shown, its runs, the last
  // price drawn right of 最新 (AutoOrder's text 69; 0 while none shows).
  struct CondSeen {
    bool shown = false;
    long last = 0;
    std::vector<Seen> runs;
    bool Has(const std::string& text) const {
      return std::any_of(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == text; });
    }
    // Whether a run holds `part` (the title's account and cloud state).
    bool Holds(const std::string& part) const {
      return std::any_of(runs.begin(), runs.end(), [&](const Seen& r) { return r.text.find(part) != std::string::npos; });
    }
    // The nearest run right of the run `name` on its line (a figure beside
    // its name); empty without one.
    std::string RightOf(const std::string& name) const {
      const auto at = std::find_if(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == name; });
      if (at == runs.end()) return {};
      const Seen* value = nullptr;
      for (const Seen& r : runs)
        if (r.y < at->y + at->h && r.y + r.h > at->y && r.x >= at->x + at->w && (value == nullptr || r.x < value->x))
          value = &r;
      return value != nullptr ? value->text : std::string();
    }
  };
  CondSeen CondDrawn() {
    CondSeen seen;
    seen.shown = Ask("seen window " + condWindow, "seen window") == "seen window exists 1 shown 1";
    if (!seen.shown) return seen;
    seen.runs = CondRuns();
    seen.last = std::atol(seen.RightOf(AutoOrderText(69)).c_str());
    return seen;
  }
  // The condition window once it shows, its title says the cloud is ready
  // and a last price shows (the market ticking until a trade gives one):
  // what it draws then.
  CondSeen CondShownReady() {
    const std::string ready = Utf8(u8"(云端就绪)");
    CondSeen seen;
    for (int i = 0; i < 150; ++i) {
      seen = CondDrawn();
      if (seen.shown && seen.Holds(ready) && seen.last > 0) break;
      inst.Control("tick");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return seen;
  }
  // The runs drawn, for a failure's message.
  std::string CondSays() { return Ask("seen runs " + condWindow, "seen runs"); }
};

}  // namespace e2e
