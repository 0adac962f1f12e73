// The grid order window of the installation's own ClickTrader as a trader
// uses it: opened from the main window's "功能" menu (ClickTrader's text
// 745, its title too), its boxes found beside their captions, its texts
// clicked where it draws them, closed by its title's close mark.
#pragma once
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "OrderWindowChain.h"

namespace e2e {

class GridWindowChain : public OrderWindowChain {
 protected:
  static inline const std::string kGridWindow = "ClickTrader 745";

  std::vector<Seen> GridRuns() { return SeenItems(Ask("seen runs " + kGridWindow, "seen runs"), "seen runs "); }
  std::vector<Seen> GridEdits() { return SeenItems(Ask("seen edits " + kGridWindow, "seen edits"), "seen edits "); }
  std::string GridSays() {
    return Ask("seen edits " + kGridWindow, "seen edits") + "\n" + Ask("seen runs " + kGridWindow, "seen runs");
  }
  std::string GridState() { return Ask("seen window " + kGridWindow, "seen window"); }
  // The window picked from the menu, as a trader opens it: whether it shows.
  bool OpenGridWindow() {
    if (!PickMenuItem(Utf8(u8"功能"), ClickTraderText(745))) return false;
    return AskUntil("seen window " + kGridWindow, "seen window", [](const std::string& l) {
             return l == "seen window exists 1 shown 1";
           }) == "seen window exists 1 shown 1";
  }
  // The window's quantity box (the edit left of its caption "手") and its
  // contract box (the edit left of that on its row); empty boxes when absent.
  std::pair<Seen, Seen> GridBoxes() {
    const std::vector<Seen> runs = GridRuns();
    const auto lots = std::find_if(runs.begin(), runs.end(), [](const Seen& r) { return r.text == Utf8(u8"手"); });
    Seen quantity, contract;
    if (lots == runs.end()) return {contract, quantity};
    const std::vector<Seen> edits = GridEdits();
    auto onRow = [&](const Seen& e) { return e.y < lots->y + lots->h && e.y + e.h > lots->y; };
    for (const Seen& e : edits)
      if (onRow(e) && e.x + e.w <= lots->x && (quantity.w == 0 || e.x > quantity.x)) quantity = e;
    for (const Seen& e : edits)
      if (onRow(e) && quantity.w > 0 && e.x + e.w <= quantity.x && (contract.w == 0 || e.x > contract.x)) contract = e;
    return {contract, quantity};
  }
  // A code typed into the contract box with Enter until the box shows
  // `shown` (typed again while the fresh window has not taken the keys).
  bool TypeGridContract(const std::string& typed, const std::string& shown) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      const Seen box = GridBoxes().first;
      if (box.w == 0) return false;
      if (Ask("seen type " + kGridWindow + " " + std::to_string(box.x + box.w / 2) + " " +
                  std::to_string(box.y + box.h / 2) + " 1 " + typed,
              "seen type") != "seen type sent")
        return false;
      for (int i = 0; i < 50; ++i) {
        if (GridBoxes().first.text == shown) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    return false;
  }
  bool ClickGrid(int x, int y) {
    return Ask("seen click " + kGridWindow + " " + std::to_string(x) + " " + std::to_string(y), "seen click") ==
           "seen click sent";
  }
  bool ClickGridText(const std::string& text) {
    const std::vector<Seen> runs = GridRuns();
    const auto run = std::find_if(runs.begin(), runs.end(), [&](const Seen& r) { return r.text == text; });
    return run != runs.end() && ClickGrid(run->x + run->w / 2, run->y + run->h / 2);
  }
  // The title's close mark (the icon font's close glyph, the rightmost
  // drawn in the title bar) clicked: whether the window is gone then.
  bool CloseGridWindow() {
    const std::string mark = Utf8(u8"\uE64B");
    if (!ClickGridText(mark)) return false;
    return AskUntil("seen window " + kGridWindow, "seen window", [](const std::string& l) {
             return l == "seen window exists 0 shown 0";
           }) == "seen window exists 0 shown 0";
  }
};

}  // namespace e2e
