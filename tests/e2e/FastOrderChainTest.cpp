// The fast order window in the whole chain: its hot keys bound in the
// installation's config/SettingsStore.pri, pressed through MainShell's key
// hook (the probe's injected keys), AutoOrder's chain build in the client
// (the probe's "ao fast" commands read the window; its fold mark is clicked
// where the bar draws it),
// ServiceHost with the SharedServices stand-in, which prices, sizes and
// places the window's order checks on simfront. The bar follows the
// contract clicked on the shipped quote grid of page 1 and the position
// clicked in the click-order window's position list; the click-order
// window (the installation's own ClickTrader, shown from the 功能 menu) is
// typed into and clicked where it draws its boxes, buttons and rows, and the
// bar's order view (TradeViews' view in it) read off what the bar draws.
// 10001 holds a two-lot copper long and a five-lot meal short from earlier
// days on simfront's fixed list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "SeenOrders.h"

namespace {

// Keys: Ctrl+F shows the window; A counterparty buy, B cover at the
// counterparty, C pending sell, D cancel all, E the mode, G market buy.
constexpr int kFastKeyA = 65, kFastKeyB = 66, kFastKeyC = 67, kFastKeyD = 68, kFastKeyE = 69, kFastKeyF = 70,
              kFastKeyG = 71;

void UseFastOrderBuilds(e2e::Installation& inst) {
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
  std::ofstream(inst.root() / "config/SettingsStore.pri", std::ios::app)
      << "\r\n[FastOrder]\r\niOpenClose=70\r\niConsiderationBuy=65\r\nMatchCover=66\r\niPendingSell=67\r\n"
         "iWithDrawAll=68\r\niOpenCoverAuto=69\r\niMarketBuy=71\r\n";
}

class FastOrderChain : public e2e::SeenOrdersChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseFastOrderBuilds); }
  std::string Read() { return Ask("ao fast read", "ao fast"); }
  // The read-out once it holds `text` (20 s at most).
  std::string ReadHolding(const std::string& text) {
    return AskUntil("ao fast read", "ao fast", [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  // simfront's long lots of copper 2309 in 10001's account once they are
  // `want` (30 s at most).
  int LongLotsOnce(int want) {
    int lots = -1;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::string line = inst.Control("position 10001 cu2309");
      lots = line.rfind("OK long ", 0) == 0 ? std::atoi(line.c_str() + 8) : -1;
      if (lots == want) break;
    }
    return lots;
  }
  std::string Press(int key) { return Ask("press " + std::to_string(key), "press"); }
  // The row of `contract` picked on page 1's quote grid of SHFE's plate by
  // clicks down its rows, as a trader looks for it: true once the grid's
  // selection is that row.
  bool ClickOnQuoteRow(const std::string& contract) {
    if (ChoosePlate("SHFE") != "qf platetab 1 SHFE") return false;
    const std::string rect =
        AskUntil("qf gridrect", "qf gridrect", [](const std::string& l) { return l != "qf gridrect none"; });
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(rect.c_str(), "qf gridrect %d %d %d %d", &x, &y, &w, &h) != 4) return false;
    const std::string picked = "qf row " + contract + " ";
    // Below the column titles, above the plate tabs at the grid's foot.
    for (int at = y + 32; at < y + h - 30; at += 6) {
      inst.Send("click " + std::to_string(x + 40) + " " + std::to_string(at));
      const std::string row =
          AskUntil("qf row", "qf row", [&](const std::string& l) { return l.rfind(picked, 0) == 0; }, 3);
      if (row.rfind(picked, 0) == 0) return true;
    }
    return false;
  }
  // The window shown by Ctrl+F and moved to copper by a click on its row of
  // the quote grid, with 10001's position in its title.
  void ShownOnCopper() {
    ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
    if (Read().find("fast shown=1 ") == std::string::npos) {
      EXPECT_EQ(Ask("ctrlpress " + std::to_string(kFastKeyF), "ctrlpress"), "ctrlpress sent");
      ReadHolding("fast shown=1 ");
      EXPECT_EQ(Ask("ctrlup", "ctrlup"), "ctrlup sent");
    }
    const std::string shown = ReadHolding("fast shown=1 ");
    ASSERT_NE(shown.find("fast shown=1 account=10001 "), std::string::npos) << shown << Recent();
    ASSERT_TRUE(ClickOnQuoteRow(kCopper)) << Ask("qf row", "qf row") << Recent();
    const std::string line = ReadHolding(std::string(" contract=") + kCopper + " ");
    ASSERT_NE(line.find(std::string(" contract=") + kCopper + " "), std::string::npos) << line << Recent();
  }
  // The click-order window shown by its command in the main window's 功能
  // menu (ClickTrader's text 640), as a trader calls it, with 10001's
  // account in its title.
  void ClickOrderWindowShown() {
    const std::string shown = "seen window exists 1 shown 1";
    if (Ask("seen window ClickTrader 501", "seen window") != shown)
      ASSERT_TRUE(PickMenuItem(e2e::Utf8(u8"功能"), Ask("seen text ClickTrader 640", "seen text").substr(10)))
          << Recent();
    ASSERT_EQ(AskUntil("seen window ClickTrader 501", "seen window", [&](const std::string& l) { return l == shown; }),
              shown)
        << Recent();
    const std::string runs = AskUntil("seen runs ClickTrader 501", "seen runs",
                                      [](const std::string& l) { return l.find("10001") != std::string::npos; });
    ASSERT_NE(runs.find("10001"), std::string::npos) << runs;
  }
  // simfront's count of 10001's order inserts now (-1 without an answer).
  int Inserts() {
    const std::string answer = inst.Control("request-count 10001 ReqOrderInsert");
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  // The count once it is `want` (30 s at most); a question the order
  // window asks meanwhile (more windows than `windows`) is confirmed.
  int InsertsOnce(int want, int windows) {
    int count = -1;
    for (int i = 0; i < 300 && count != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (Windows() > windows) Ask("box enter", "box ");
      count = Inserts();
    }
    return count;
  }
  // A click on the row of `code` on `side` (买, 卖) with `lots` held in the
  // click-order window's position list (its 持仓 tab, ClickTrader's text
  // 610, clicked), where the row draws once the list has settled: whether
  // the click went in.
  bool ClickPositionRow(const std::string& code, const std::string& side, const std::string& lots) {
    const auto row = [&](const e2e::DrawnList& l) -> const e2e::DrawnList::Row* {
      for (const e2e::DrawnList::Row& r : l.rows)
        if (l.Cell(r, e2e::Utf8(u8"合约")) == code && l.Cell(r, e2e::Utf8(u8"买卖")) == side &&
            l.Cell(r, e2e::Utf8(u8"持仓量")) == lots)
          return &r;
      return nullptr;
    };
    const std::string tab = Ask("seen text ClickTrader 610", "seen text").substr(10);
    const std::string spot = e2e::SettledCellSpot(
        [&] { return OrderWindowTab(tab, [&](const e2e::DrawnList& l) { return row(l) != nullptr; }); }, row,
        e2e::Utf8(u8"合约"));
    return !spot.empty() && Ask("seen click ClickTrader 501 " + spot, "seen click") == "seen click sent";
  }
  // A click on the bar's fold mark, as a trader folds or unfolds its order
  // view: the mark the bar draws at the right end of its account line (the
  // bar found as the window whose title draws "手 均", its position).
  bool ClickFoldMark() {
    const std::string title = e2e::Utf8(u8"手 均");
    const std::vector<e2e::Seen> runs = e2e::SeenItems(Ask("seenwith runs " + title, "seenwith runs"), "seenwith runs ");
    const auto account = std::find_if(runs.begin(), runs.end(), [](const e2e::Seen& r) { return r.text == "10001"; });
    if (account == runs.end()) return false;
    const e2e::Seen* mark = nullptr;
    for (const e2e::Seen& r : runs)
      if (std::abs((r.y + r.h / 2) - (account->y + account->h / 2)) <= 4 && (mark == nullptr || r.x > mark->x)) mark = &r;
    return mark != nullptr && mark->x > account->x &&
           Ask("seenwith click " + std::to_string(mark->x + mark->w / 2) + " " + std::to_string(mark->y + mark->h / 2) +
                   " " + title,
               "seenwith click") == "seenwith click sent";
  }
  // The bar as a PNG file in the folder KORVANE_SCREENSHOTS names (nothing without it).
  void Picture(const std::string& name) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') return;
    EXPECT_EQ(Ask("ao fast png " + (std::filesystem::path(folder) / name).string(), "ao fast"), "ao fast png 1");
  }
  static constexpr const char* kCopper = "SHFE|F|CU|2309";
  static constexpr const char* kMeal = "DCE|F|M|2309";
  static constexpr const char* kQuotes = "price cu2309 68000 67990 68010";
};

TEST_F(FastOrderChain, CtrlFShowsTheBarAndAClickOnTheCopperRowShowsItsNameAndTheLong) {
  ShownOnCopper();
  const std::string line = ReadHolding(e2e::Utf8(u8"多2手 均"));
  EXPECT_NE(line.find(e2e::Utf8(u8"多2手 均67500.00")), std::string::npos) << line << inst.Logs();
  const std::size_t name = line.find(" name=");
  ASSERT_NE(name, std::string::npos) << line;
  EXPECT_NE(line.compare(name, 7, " name= "), 0) << "the name cell shows the display name: " << line;
  EXPECT_NE(line.find(" folded=1 "), std::string::npos) << line;
  Picture("fast-order-copper.png");
  EXPECT_TRUE(ClickFoldMark()) << Ask("seenwith runs " + e2e::Utf8(u8"手 均"), "seenwith runs");
  EXPECT_NE(ReadHolding(" folded=0 ").find(" folded=0 "), std::string::npos) << Recent();
  EXPECT_TRUE(ClickFoldMark()) << Ask("seenwith runs " + e2e::Utf8(u8"手 均"), "seenwith runs");
  EXPECT_NE(ReadHolding(" folded=1 ").find(" folded=1 "), std::string::npos) << Recent();
  ReadmePicture("newestpng", "fastorder");
}

// A buy far below the market typed into the click-order window's panel
// rests at simfront: the bar's title shows it as a working buy of one lot,
// and the bar's order view, unfolded, lists it, and not the meal buy that
// rests beside it: the view shows 10001's copper orders only.
TEST_F(FastOrderChain, ARestingBuyFromTheClickOrderWindowShowsInTheTitleAndTheUnfoldedView) {
  ShownOnCopper();
  ReadHolding(e2e::Utf8(u8"多2手"));
  ClickOrderWindowShown();
  // Copper typed into the window's contract box: its panel quotes copper.
  ASSERT_TRUE(OrderWindowOn("cu2309", "CU2309")) << Ask("seen edits ClickTrader 501", "seen edits") << Recent();
  const std::string trading = AskUntil("seen runs ClickTrader 501", "seen runs",
                                       [](const std::string& l) { return l.find("=cu2309") != std::string::npos; });
  ASSERT_NE(trading.find("=cu2309"), std::string::npos) << trading << Recent();
  // One lot at the day's lower limit: simfront refuses a price beyond it.
  ASSERT_TRUE(OrderWindowOn("1", "1", 503)) << Ask("seen edits ClickTrader 501", "seen edits");
  ASSERT_TRUE(OrderWindowOn("61200", "61200", 504)) << Ask("seen edits ClickTrader 501", "seen edits");
  const int windows = Windows();
  const int before = Inserts();
  ASSERT_GE(before, 0);
  ASSERT_TRUE(ClickOrderWindowText(e2e::Utf8(u8"加多"))) << Ask("seen runs ClickTrader 501", "seen runs");
  ASSERT_EQ(InsertsOnce(before + 1, windows), before + 1) << Recent() << inst.Logs();

  const std::string working = ReadHolding(e2e::Utf8(u8"挂买1手"));
  EXPECT_NE(working.find(e2e::Utf8(u8"多2手 均67500.00")), std::string::npos) << working << inst.Logs();
  EXPECT_EQ(LongLotsOnce(2), 2) << "the buy rests";
  // A meal buy resting beside it, which the copper view leaves out.
  const std::string meal = Ask("lk order 10001 " + SuiteLogin() + " " + kMeal + " 2 BO 3660 1", "lk order ");
  ASSERT_EQ(meal.rfind("lk order 0 ", 0), 0u) << meal;
  ASSERT_EQ(InsertsOnce(before + 2, windows), before + 2) << Recent() << inst.Logs();

  EXPECT_TRUE(ClickFoldMark()) << Ask("seenwith runs " + e2e::Utf8(u8"手 均"), "seenwith runs");
  ASSERT_NE(ReadHolding(" folded=0 ").find(" folded=0 "), std::string::npos) << Recent();
  // The unfolded view as the bar draws it (the list under its heads, from
  // 委托号 on; the bar's width shows the first four columns): copper's buy
  // its one row, the meal buy left out.
  const auto viewOf = [](const std::string& answer) {
    std::vector<e2e::Seen> runs = e2e::SeenItems(answer, "seenwith runs ");
    const auto head = std::find_if(runs.begin(), runs.end(), [](const e2e::Seen& r) { return r.text == e2e::Utf8(u8"委托号"); });
    if (head == runs.end()) return e2e::DrawnList{};
    const int top = head->y - 2;
    std::erase_if(runs, [&](const e2e::Seen& r) { return r.y < top; });
    // The orders are the rows with an account (the bar's status line and
    // its cancel-all button under the list are none).
    e2e::DrawnList list = e2e::ReadDrawnList(runs);
    std::erase_if(list.rows,
                  [&](const e2e::DrawnList::Row& r) { return list.Cell(r, e2e::Utf8(u8"资金账号")).empty(); });
    return list;
  };
  const auto copperBuy = [](const e2e::DrawnList& l) {
    return std::any_of(l.rows.begin(), l.rows.end(),
                       [&](const e2e::DrawnList::Row& r) { return l.Cell(r, e2e::Utf8(u8"合约")) == "cu2309"; });
  };
  e2e::DrawnList view;
  for (int i = 0; i < 200 && !copperBuy(view); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    view = viewOf(Ask("seenwith runs " + e2e::Utf8(u8"挂买1手"), "seenwith runs"));
  }
  ASSERT_TRUE(copperBuy(view)) << view.Describe() << "\n" << Ask("seenwith runs " + e2e::Utf8(u8"挂买1手"), "seenwith runs");
  for (const e2e::DrawnList::Row& r : view.rows)
    EXPECT_EQ(view.Cell(r, e2e::Utf8(u8"合约")), "cu2309") << "a row of another contract: " << view.Describe();
  EXPECT_EQ(view.rows.size(), 1u) << view.Describe();
  EXPECT_EQ(view.Cell(view.rows.front(), e2e::Utf8(u8"资金账号")), "10001") << view.Describe();
  Picture("fast-order-unfolded.png");
}

// A click on the meal row of the click-order window's position list moves
// the bar to meal with its five-lot short; a click on the copper row of the
// quote grid brings it back to copper.
TEST_F(FastOrderChain, APositionRowOfMealMovesTheBarToMealAndTheQuoteGridBringsItBack) {
  ShownOnCopper();
  ReadHolding(e2e::Utf8(u8"多2手"));
  ClickOrderWindowShown();
  ASSERT_TRUE(ClickPositionRow("m2309", e2e::Utf8(u8"卖"), "5")) << Recent() << inst.Logs();
  const std::string meal = ReadHolding(e2e::Utf8(u8"空5手 均"));
  EXPECT_NE(meal.find(std::string(" contract=") + kMeal + " "), std::string::npos) << meal << Recent();
  EXPECT_NE(meal.find(e2e::Utf8(u8" 空5手 均3850.00")), std::string::npos) << meal << inst.Logs();
  EXPECT_EQ(meal.find(e2e::Utf8(u8"多2手")), std::string::npos) << meal;
  Picture("fast-order-meal.png");

  ASSERT_TRUE(ClickOnQuoteRow(kCopper)) << Recent();
  const std::string copper = ReadHolding(e2e::Utf8(u8"多2手 均"));
  EXPECT_NE(copper.find(std::string(" contract=") + kCopper + " "), std::string::npos) << copper << Recent();
}

// A counterparty buy fills at simfront's ask and the long grows to 3; the
// cover at the counterparty closes one lot (no default quantity: 1); a
// pending sell rests at the ask and shows as working until the cancel-all
// key takes it; in close mode a market buy with nothing short is refused by
// the stand-in and its text shows in the window's box.
TEST_F(FastOrderChain, KeysPlaceFillCoverCancelAndAreRefusedByTheServer) {
  ShownOnCopper();
  ASSERT_EQ(inst.Control(kQuotes), "OK");
  ReadHolding(e2e::Utf8(u8"多2手"));
  // Nothing working to begin with: the cancel-all key takes what the cases
  // before left resting (the click-order window's buy, the meal buy).
  EXPECT_EQ(Press(kFastKeyD), "press sent");
  const std::string clear = ReadHolding(e2e::Utf8(u8"挂单0手"));
  ASSERT_NE(clear.find(e2e::Utf8(u8"挂单0手")), std::string::npos) << clear << inst.Logs();
  ASSERT_EQ(LongLotsOnce(2), 2) << inst.Control("position 10001 cu2309");
  // Page 2's order view as the trader reads it beside the bar: the orders
  // of copper in each state before the keys.
  ASSERT_TRUE(ShowPage(2)) << Recent();
  const std::string copper = "cu2309", sideHead = e2e::Utf8(u8"买卖"), stateHead = e2e::Utf8(u8"状态");
  const std::string filled = StateShown(e2e::ShownState::Filled), queued = StateShown(e2e::ShownState::Queued),
                    cancelledText = StateShown(e2e::ShownState::Cancelled);
  // The orders of copper on a side in a state that the view did not show before the keys.
  const std::set<std::string> listed = OrderViewNumbers();
  auto shown = [&](const e2e::DrawnList& l, const char8_t* side, const std::string& state) {
    return int(std::count_if(l.rows.begin(), l.rows.end(), [&](const e2e::DrawnList::Row& r) {
      return listed.count(l.Cell(r, e2e::Utf8(u8"委托号"))) == 0 && l.Cell(r, e2e::Utf8(u8"合约")) == copper &&
             l.Cell(r, sideHead) == e2e::Utf8(side) && l.Cell(r, stateHead) == state;
    }));
  };
  auto viewUntil = [&](const std::function<bool(const e2e::DrawnList&)>& want) { return FrameSeen("OrderInfo", want); };
  const double fees = SimfrontFees("10001");

  EXPECT_EQ(Press(kFastKeyA), "press sent");
  EXPECT_EQ(LongLotsOnce(3), 3) << inst.Control("position 10001 cu2309") << Recent() << inst.Logs();
  const std::string three = ReadHolding(e2e::Utf8(u8"多3手"));
  EXPECT_NE(three.find(e2e::Utf8(u8"多3手")), std::string::npos) << three << inst.Logs();
  e2e::DrawnList view = viewUntil([&](const e2e::DrawnList& l) { return shown(l, u8"买", filled) == 1; });
  EXPECT_EQ(shown(view, u8"买", filled), 1) << "the key's buy filled: " << view.Describe();

  ASSERT_EQ(inst.Control(kQuotes), "OK");
  EXPECT_EQ(Press(kFastKeyB), "press sent");
  EXPECT_EQ(LongLotsOnce(2), 2) << inst.Control("position 10001 cu2309") << inst.Logs();
  EXPECT_NE(ReadHolding(e2e::Utf8(u8"多2手")).find(e2e::Utf8(u8"多2手")), std::string::npos);
  view = viewUntil([&](const e2e::DrawnList& l) { return shown(l, u8"卖", filled) == 1; });
  EXPECT_EQ(shown(view, u8"卖", filled), 1) << "the cover filled: " << view.Describe();
  EXPECT_GT(SimfrontFees("10001"), fees) << "simfront holds both fills' fees: " << inst.Control("funds 10001");

  ASSERT_EQ(inst.Control(kQuotes), "OK");
  EXPECT_EQ(Press(kFastKeyC), "press sent");
  const std::string resting = ReadHolding(e2e::Utf8(u8"挂卖1手"));
  EXPECT_NE(resting.find(e2e::Utf8(u8"挂卖1手")), std::string::npos) << resting << inst.Logs();
  EXPECT_EQ(LongLotsOnce(2), 2) << "the sell rests at the ask";
  view = viewUntil([&](const e2e::DrawnList& l) { return shown(l, u8"卖", queued) == 1; });
  EXPECT_EQ(shown(view, u8"卖", queued), 1) << "the pending sell working: " << view.Describe();
  EXPECT_EQ(Press(kFastKeyD), "press sent");
  const std::string cancelled = ReadHolding(e2e::Utf8(u8"挂单0手"));
  EXPECT_NE(cancelled.find(e2e::Utf8(u8"挂单0手")), std::string::npos) << cancelled << inst.Logs();
  view = viewUntil([&](const e2e::DrawnList& l) {
    return shown(l, u8"卖", queued) == 0 && shown(l, u8"卖", cancelledText) == 1;
  });
  EXPECT_EQ(shown(view, u8"卖", queued), 0) << view.Describe();
  EXPECT_EQ(shown(view, u8"卖", cancelledText), 1) << "the cancel-all key took it: " << view.Describe();

  EXPECT_EQ(Press(kFastKeyE), "press sent");
  EXPECT_EQ(Press(kFastKeyE), "press sent");
  EXPECT_NE(ReadHolding(" counter=2 ").find(" counter=2 "), std::string::npos) << Recent();
  const int windows = Windows();
  EXPECT_EQ(Press(kFastKeyG), "press sent");
  EXPECT_EQ(Windows(windows + 1), windows + 1) << "the refusal's box" << Recent() << inst.Logs();
  EXPECT_EQ(Ask("box enter", "box "), "box sent");
  EXPECT_EQ(LongLotsOnce(2), 2);
}

}  // namespace
