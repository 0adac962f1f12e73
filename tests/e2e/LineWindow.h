// AutoOrder's line-order window as a trader sees it: the small pop-up found
// on the desktop by the "平2" its bottom row draws (its title is the
// account's number, no text of the plug-in), its buttons clicked in the
// middle of what they draw: "买", "卖", "平", "平2", and the delete button's
// glyph.
#pragma once
#include <string>
#include <vector>

#include "Chain.h"
#include "DrawnChart.h"
#include "DrawnList.h"

namespace e2e {

inline std::string LineWindowMark() { return Utf8(u8"平2"); }
// The delete button's icon-font glyph (U+E659) as the window draws it.
inline std::string LineDeleteGlyph() { return "\xEE\x99\x99"; }

// What the line window draws now (empty while it does not show).
inline std::vector<Seen> LineWindowRuns(const AskProbe& ask) {
  return SeenItems(ask("seenwith runs " + LineWindowMark(), "seenwith runs"), "seenwith runs ");
}

// A left click on the middle of the line window's run `text` (exactly that
// text): false while the window does not show or draws no such run.
inline bool ClickLineButton(const AskProbe& ask, const std::string& text) {
  for (const Seen& run : LineWindowRuns(ask)) {
    if (run.text != text) continue;
    return ask("seenwith click " + std::to_string(run.x + run.w / 2) + " " + std::to_string(run.y + run.h / 2) + " " +
                   LineWindowMark(),
               "seenwith click") == "seenwith click sent";
  }
  return false;
}

// The quantity prompt a dragged position line opens (its title AutoOrder's
// text 83): a left click on the middle of its button drawing AutoOrder's
// text `number` (75 the confirming one, 74 the closing one); false while
// the prompt does not show or draws no such button.
inline bool ClickLineQtyButton(const AskProbe& ask, int number) {
  const std::string said = ask("seen text AutoOrder " + std::to_string(number), "seen text");
  const std::string text = said.size() > 10 ? said.substr(10) : std::string();
  for (const Seen& run : SeenItems(ask("seen runs AutoOrder 83", "seen runs"), "seen runs ")) {
    if (text.empty() || run.text != text) continue;
    return ask("seen click AutoOrder 83 " + std::to_string(run.x + run.w / 2) + " " + std::to_string(run.y + run.h / 2),
               "seen click") == "seen click sent";
  }
  return false;
}

// The line window's runs joined for a failure message.
inline std::string DescribeLineWindow(const AskProbe& ask) {
  std::string out;
  for (const Seen& run : LineWindowRuns(ask))
    out += "[" + std::to_string(run.x) + "," + std::to_string(run.y) + "=" + run.text + "]";
  return out.empty() ? "line window not shown" : out;
}

}  // namespace e2e
