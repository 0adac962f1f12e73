// A refused order in the whole chain: 900 lots of copper bought through
// the click-order window's panel (within simfront's per-order maximum of
// 1000) are more than 10001's funds at simfront, which refuses the order
// with its own text for lack of funds. The text reaches the window's order
// list (the row's error column and the list's status bar) and the panel's
// message list beside the order's notice, in the full window and in its
// reduced form. The installation's own ClickTrader and TradeViews, read as
// a trader reads them: off what the window draws and its boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"
#include "OrderWindowChain.h"

namespace {

using e2e::DrawnList;
using e2e::Seen;

// simfront's text for an order its funds do not cover, UTF-8, and the
// list's error column and status bar showing it under its code.
const std::string kNoFunds = "CTP:\xE8\xB5\x84\xE9\x87\x91\xE4\xB8\x8D\xE8\xB6\xB3";
const std::string kShownError = "31 : " + kNoFunds;
// The title bar's glyphs of the full and the reduced form (ClickTrader's
// icon font, UTF-8).
const std::string kFullFormGlyph = "\xEE\x98\x96", kReducedFormGlyph = "\xEE\x98\xAA";

class RefusalChain : public e2e::OrderWindowChain {
 protected:
  static std::string Describe(const std::vector<Seen>& runs) {
    std::string out;
    for (const Seen& r : runs) out += std::to_string(r.x) + "," + std::to_string(r.y) + "=" + r.text + "\t";
    return out;
  }
  // The texts drawn on the line of `row` (their middles within 5 of its).
  static std::set<std::string> LineTexts(const std::vector<Seen>& runs, const Seen& row) {
    std::set<std::string> texts;
    for (const Seen& r : runs)
      if (std::abs((r.y + r.h / 2) - (row.y + row.h / 2)) <= 5) texts.insert(r.text);
    return texts;
  }
  // The message list: the window's edit holding the order's notice.
  Seen NoticeEdit() {
    for (const Seen& e : OrderWindowEdits())
      if (e.text.find(kNoFunds) != std::string::npos) return e;
    return {};
  }
  Seen NoticeEditUntil() {
    Seen edit;
    for (int i = 0; i < 300 && edit.w == 0; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      edit = NoticeEdit();
    }
    return edit;
  }
  // Whether the window draws the notice's reason inside the message list's
  // box: the trader reads it there, not cut off past the list's edge.
  bool ReasonDrawnInside(const Seen& edit) {
    const std::vector<Seen> runs = OrderWindowRuns();
    return std::any_of(runs.begin(), runs.end(), [&](const Seen& r) {
      return r.text.find(kNoFunds) != std::string::npos && edit.Holds(r);
    });
  }
};

TEST_F(RefusalChain, TheBrokersReasonForARefusedClickOrderShowsInTheOrderListAndTheMessageList) {
  ASSERT_EQ(OrderWindowStateUntil("seen window exists 1 shown 0"), "seen window exists 1 shown 0")
      << Recent() << inst.Logs();
  const std::string sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent();
  ASSERT_TRUE(ShowOrderWindowFromMenu()) << OrderWindowState() << "\n" << Recent();
  // Copper taken in the contract box, its quote on the buy button; then
  // the price and the lots typed into their boxes.
  const BuyButton buy = TakeContract("cu2309", "CU2309");
  ASSERT_EQ(OrderWindowBox(502).text, "CU2309") << OrderWindowSays();
  ASSERT_FALSE(buy.price.empty()) << OrderWindowSays();
  ASSERT_TRUE(TypeIntoOrderWindow(504, "68000", false)) << OrderWindowSays();
  ASSERT_TRUE(TypeIntoOrderWindow(503, "900", false)) << OrderWindowSays();
  ASSERT_EQ(OrderWindowBoxUntil(504, "68000"), "68000") << OrderWindowSays();
  ASSERT_EQ(OrderWindowBoxUntil(503, "900"), "900") << OrderWindowSays();
  // The window's order list, shown as a trader clicks its tab (text 611):
  // the list of orders draws its heads.
  const Seen strip = ListStrip();
  ASSERT_GT(strip.w, 0) << OrderWindowSays();
  ASSERT_TRUE(ClickOrderWindowText(ClickTraderText(611))) << OrderWindowSays();
  const std::string numberHead = e2e::Utf8(u8"委托号"), stateHead = e2e::Utf8(u8"状态"),
                    contractHead = e2e::Utf8(u8"合约");
  auto listed = [&](const std::vector<Seen>& runs) { return e2e::ReadDrawnList(runs); };
  ASSERT_FALSE(listed(ListRunsUntil(strip, [&](const std::vector<Seen>& runs) {
                        const DrawnList l = listed(runs);
                        return std::any_of(l.heads.begin(), l.heads.end(), [&](const Seen& h) { return h.text == stateHead; });
                      })).heads.empty())
      << OrderWindowSays();

  ASSERT_EQ(inst.Control("request-count 10001 ReqOrderInsert"), "OK 0");
  ASSERT_TRUE(PressBuy()) << OrderWindowSays();
  // The refused order's row: its state TradeViews' "failed" text (575).
  const std::string failed = Ask("seen text TradeViews 575", "seen text").substr(10);
  auto failedRow = [&](const DrawnList& l) { return l.RowWith(stateHead, failed); };
  std::vector<Seen> runs =
      ListRunsUntil(strip, [&](const std::vector<Seen>& r) { return failedRow(listed(r)) != nullptr; });
  DrawnList list = listed(runs);
  const DrawnList::Row* row = failedRow(list);
  ASSERT_NE(row, nullptr) << list.Describe() << "\n" << OrderWindowSays() << Recent() << inst.Logs();
  EXPECT_EQ(list.Cell(*row, contractHead), "cu2309") << list.Describe();
  EXPECT_EQ(inst.Control("request-count 10001 ReqOrderInsert"), "OK 1") << "the order reached simfront";
  const Seen rowLine = row->cells.at(stateHead), contractCell = row->cells.at(contractHead);

  // The list's status bar: the reason once the row is clicked, drawn below
  // the rows.
  ASSERT_TRUE(ClickOrderWindow(contractCell.x + contractCell.w / 2, contractCell.y + contractCell.h / 2));
  runs = ListRunsUntil(strip, [&](const std::vector<Seen>& r) {
    return std::any_of(r.begin(), r.end(),
                       [&](const Seen& s) { return s.text == kShownError && s.y > rowLine.y + rowLine.h; });
  });
  EXPECT_TRUE(std::any_of(runs.begin(), runs.end(),
                          [&](const Seen& s) { return s.text == kShownError && s.y > rowLine.y + rowLine.h; }))
      << "the list's status bar: " << Describe(runs);

  // The row read across, its columns brought in by the list's horizontal
  // scroll bar dragged to the right step by step (the bar lies along the
  // foot of the list's grid, its thumb at the left): the lots and the
  // error column's reason on the row's line.
  const Seen grid = OrderWindowCtrl(rowLine.x + rowLine.w / 2, rowLine.y + rowLine.h / 2);
  ASSERT_GT(grid.w, 0);
  std::set<std::string> seenOnRow = LineTexts(runs, rowLine);
  const int barY = grid.y + grid.h - 8, step = grid.w / 10;
  int thumb = grid.x + 6;
  for (int i = 0; i < 12 && seenOnRow.count(kShownError) == 0; ++i) {
    ASSERT_EQ(Ask("seen drag " + kOrderWindow + " " + std::to_string(thumb) + " " + std::to_string(barY) + " " +
                      std::to_string(thumb + step) + " " + std::to_string(barY),
                  "seen drag"),
              "seen drag sent");
    thumb += step;
    const std::set<std::string> before = seenOnRow;
    runs = ListRunsUntil(strip, [&](const std::vector<Seen>& r) {
      std::set<std::string> now = LineTexts(r, rowLine);
      return std::any_of(now.begin(), now.end(), [&](const std::string& t) { return before.count(t) == 0; });
    }, 30);
    for (const std::string& t : LineTexts(runs, rowLine)) seenOnRow.insert(t);
  }
  EXPECT_EQ(seenOnRow.count("900"), 1u) << "the row's lots: " << Describe(runs);
  EXPECT_EQ(seenOnRow.count(kShownError), 1u) << "the row's error column: " << Describe(runs);
  OrderWindowPicture("refusal-list");

  // The message list: the order's notice line ends with simfront's text,
  // drawn inside the list.
  Seen notices = NoticeEditUntil();
  EXPECT_NE(notices.text.find("900"), std::string::npos) << notices.text;
  EXPECT_NE(notices.text.find(kNoFunds), std::string::npos) << OrderWindowSays() << Recent();
  EXPECT_TRUE(ReasonDrawnInside(notices)) << OrderWindowSays();

  // The reduced window, as the title bar's glyph clicked gives it: its
  // message list, under the order buttons, shows the newest line with the
  // reason, readable.
  auto clickGlyph = [&](const std::string& glyph) {
    const std::vector<Seen> title = OrderWindowRuns();
    const auto g = std::find_if(title.begin(), title.end(), [&](const Seen& r) { return r.text == glyph; });
    return g != title.end() && ClickOrderWindow(g->x + g->w / 2, g->y + g->h / 2);
  };
  ASSERT_TRUE(clickGlyph(kFullFormGlyph)) << OrderWindowSays();
  for (int i = 0; i < 100 && !OrderWindowDraws(kReducedFormGlyph); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(OrderWindowDraws(kReducedFormGlyph)) << OrderWindowSays();
  notices = NoticeEditUntil();
  EXPECT_NE(notices.text.find("900"), std::string::npos) << notices.text;
  EXPECT_NE(notices.text.find(kNoFunds), std::string::npos) << notices.text;
  EXPECT_EQ(notices.text.find(" | "), std::string::npos) << "the newest line alone: " << notices.text;
  EXPECT_TRUE(ReasonDrawnInside(notices)) << OrderWindowSays();
  // With KORVANE_SCREENSHOTS set to a folder, the reduced window is left there.
  OrderWindowPicture("refusal-reduced");
  ASSERT_TRUE(clickGlyph(kReducedFormGlyph)) << OrderWindowSays();
  for (int i = 0; i < 100 && !OrderWindowDraws(kFullFormGlyph); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(OrderWindowDraws(kFullFormGlyph)) << OrderWindowSays();
}

}  // namespace
