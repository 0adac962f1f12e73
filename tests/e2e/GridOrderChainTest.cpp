// The grid order window in the whole chain (ClickTrader's window on
// FuncPanels' frame with TradeViews' ladder, ClientLink, ServiceHost,
// SharedServices, the trade hub, the CTP gateway, simfront): a click on the
// ladder below the ask rests one limit order at that price, which the
// cancel-buys button takes off simfront's book; the buy-at-market button
// fills; an order kind chosen from the window's drop-down that the server
// does not place is refused at the check with the server's text. The buy
// at market and the refused kind run on the installation's own
// ClickTrader, its window opened from the menu and read off what it draws;
// the ladder-click case on ClickTrader's chain build ("ct page grid ..."),
// which also tells when the window's wait for a request's answer has ended,
// a state the window does not show.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"
#include "GridWindowChain.h"

namespace {

void UseChainBuildForGrid(e2e::Installation& inst) { inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN); }

class GridOrderChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseChainBuildForGrid); }

  std::string Grid(const std::string& command) { return Ask("ct page grid " + command, "ct page"); }

  // Opens the window for 10001 on copper and waits for its contract data:
  // "data <ask> <bid> <last> tick <tick>", empty when none came. The kind
  // is the drive's "<order kind> [<stop kind> <ticks> <price type>]".
  std::string OpenWithData(const std::string& kind) {
    if (sign_.empty()) sign_ = TradeLogin("10001", "sim123456");
    if (sign_.empty()) return {};
    // The account is offered once ClientLink has published its ready login
    // to the plug-in, which may come just after the login's own answer.
    std::string opened;
    for (int i = 0; i < 150 && opened != "ct page open"; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      opened = Grid("open 10001 SHFE|F|CU|2309 " + kind);
      if (opened != "ct page no account") break;
    }
    if (opened != "ct page open") return {};
    // The data is pushed for the window's subscription: asked for until it came.
    for (int i = 0; i < 150; ++i) {
      const std::string data = Grid("data");
      if (data.rfind("ct page data ", 0) == 0) return data.substr(8);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }
  // The first order row of copper from `since` on that satisfies `want`,
  // reading more lines until one does (empty when none came).
  std::string AwaitRow(std::size_t since, const std::function<bool(const std::string&)>& want) {
    for (std::size_t from = since;;) {
      for (const std::size_t end = inst.Seen().size(); from < end; ++from) {
        const std::string& row = inst.Seen()[from];
        if (row.rfind("lk orderrow ", 0) == 0 && e2e::Field(row, "contract") == "SHFE|F|CU|2309" && want(row))
          return row;
      }
      if (inst.Until("lk ").empty()) return {};
    }
  }

  // The login lasts the suite: a second login of the account is refused.
  static inline std::string sign_;

};

using e2e::Field;

TEST_F(GridOrderChain, ALadderClickRestsOneLimitOrderThatCancelBuysTakesOffTheBook) {
  const std::string data = OpenWithData("0");
  ASSERT_FALSE(data.empty()) << Recent() << inst.Logs();
  const std::size_t since = inst.Seen().size();
  const std::string sent = Grid("limit B 20");
  ASSERT_EQ(sent.rfind("ct page sent ", 0), 0u) << sent;
  const std::string price = sent.substr(13);
  // The check and its placement: one order, resting at the clicked price.
  const std::string resting = AwaitRow(since, [&](const std::string& row) {
    return Field(row, "price") == price && Field(row, "working") == "1";
  });
  ASSERT_FALSE(resting.empty()) << data << " " << sent << "\n" << Recent() << inst.Logs();
  const std::string id = Field(resting, "id");
  // The placed request's own answer ends the window's wait; it may come
  // after the order's row.
  std::string state;
  for (int i = 0; i < 300; ++i) {
    state = Grid("state");
    if (state == "ct page pending 0 quantity 1") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(state, "ct page pending 0 quantity 1") << Recent();
  std::set<std::string> ids;
  for (const std::string& row : Lines("lk orderrow ", since))
    if (Field(row, "contract") == "SHFE|F|CU|2309") ids.insert(Field(row, "id"));
  EXPECT_EQ(ids.size(), 1u) << Recent();

  // Cancel buys: the ladder asks the server to cancel the user's buys.
  EXPECT_EQ(Grid("cancel B"), "ct page pressed");
  const std::string cancelled = AwaitRow(since, [&](const std::string& row) {
    return Field(row, "id") == id && Field(row, "working") == "0";
  });
  ASSERT_FALSE(cancelled.empty()) << Recent() << inst.Logs();
  EXPECT_NE(Field(cancelled, "state"), "6") << cancelled;
  EXPECT_EQ(Field(cancelled, "matched"), "0") << cancelled;
  EXPECT_EQ(Grid("close"), "ct page closed");
}

// The installation's own ClickTrader: the grid order window as the desktop
// shows it (titled with ClickTrader's text 745), opened from the menu.
class GridOrderWindowChain : public e2e::GridWindowChain {
 protected:
  // The prices the ladder lists: the numbers it draws under its head
  // "价格" (centred on it), top to bottom.
  std::vector<double> LadderPrices() {
    std::vector<double> prices;
    for (const e2e::Seen& r : LadderPriceRuns()) prices.push_back(e2e::AmountOf(r.text));
    return prices;
  }
  // Those prices as the ladder draws them, top to bottom.
  std::vector<e2e::Seen> LadderPriceRuns() {
    std::vector<e2e::Seen> runs = GridRuns();
    const auto head = std::find_if(runs.begin(), runs.end(), [](const e2e::Seen& r) { return r.text == e2e::Utf8(u8"价格"); });
    if (head == runs.end()) return {};
    // A text is in the column of the head its middle lies nearest to.
    std::vector<int> heads;
    for (const e2e::Seen& r : runs)
      if (std::abs(r.y - head->y) <= 3) heads.push_back(r.x + r.w / 2);
    const int middle = head->x + head->w / 2;
    auto inColumn = [&](const e2e::Seen& r) {
      const int at = r.x + r.w / 2;
      return std::none_of(heads.begin(), heads.end(), [&](int h) { return std::abs(at - h) < std::abs(at - middle); });
    };
    const int below = head->y + head->h;
    std::erase_if(runs, [&](const e2e::Seen& r) { return r.y <= below || !inColumn(r); });
    std::sort(runs.begin(), runs.end(), [](const e2e::Seen& a, const e2e::Seen& b) { return a.y < b.y; });
    std::erase_if(runs, [](const e2e::Seen& r) {
      const double price = e2e::AmountOf(r.text);
      return std::isnan(price) || price <= 0;
    });
    return runs;
  }
  // The grid window opened from the main window's menu (when it does not
  // show yet), copper typed into
  // its contract box until the ladder lists at least ten of its prices:
  // those prices, top to bottom.
  std::vector<double> OpenOnCopper() {
    std::vector<double> prices;
    if (Ask("seen window " + kGridWindow, "seen window") != "seen window exists 1 shown 1" &&
        !PickMenuItem(e2e::Utf8(u8"功能"), ClickTraderText(745)))
      return prices;
    if (AskUntil("seen window " + kGridWindow, "seen window", [](const std::string& l) {
          return l == "seen window exists 1 shown 1";
        }) != "seen window exists 1 shown 1")
      return prices;
    for (int attempt = 0; attempt < 5 && prices.size() < 10; ++attempt) {
      const e2e::Seen box = GridBoxes().first;
      if (box.w == 0) return prices;
      Ask("seen type " + kGridWindow + " " + std::to_string(box.x + box.w / 2) + " " +
              std::to_string(box.y + box.h / 2) + " 1 cu2309",
          "seen type");
      for (int i = 0; i < 100 && prices.size() < 10; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        prices = LadderPrices();
      }
    }
    return prices;
  }
  bool GridDraws(const std::string& text) {
    const std::vector<e2e::Seen> runs = GridRuns();
    return std::any_of(runs.begin(), runs.end(), [&](const e2e::Seen& r) { return r.text == text; });
  }
  // The first order row of copper from `since` on that satisfies `want`,
  // reading more lines until one does (empty when none came).
  std::string AwaitRow(std::size_t since, const std::function<bool(const std::string&)>& want) {
    for (std::size_t from = since;;) {
      for (const std::size_t end = inst.Seen().size(); from < end; ++from) {
        const std::string& row = inst.Seen()[from];
        if (row.rfind("lk orderrow ", 0) == 0 && e2e::Field(row, "contract") == "SHFE|F|CU|2309" && want(row))
          return row;
      }
      if (inst.Until("lk ").empty()) return {};
    }
  }
};

// Copper typed into the window's contract box: the ladder lists its prices
// a tick apart; the buy-at-market button fills one lot at simfront.
TEST_F(GridOrderWindowChain, BuyAtMarketFills) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  const std::vector<double> prices = OpenOnCopper();
  EXPECT_EQ(GridBoxes().first.text, "CU2309") << GridSays();
  EXPECT_EQ(GridBoxes().second.text, "1") << GridSays();
  ASSERT_GE(prices.size(), 10u) << "the ladder lists copper's prices\n" << GridSays();
  for (std::size_t i = 1; i < prices.size(); ++i) EXPECT_DOUBLE_EQ(prices[i - 1] - prices[i], 10) << GridSays();
  OrderWindowPicture("grid-order", kGridWindow);

  const std::size_t since = inst.Seen().size();
  ASSERT_TRUE(ClickGridText(ClickTraderText(785))) << GridSays();
  const std::string filled = AwaitRow(since, [](const std::string& row) { return e2e::Field(row, "state") == "6"; });
  ASSERT_FALSE(filled.empty()) << Recent() << inst.Logs();
  // simfront's fill of it (the filled row may come before the fill itself).
  std::string fill;
  for (std::size_t from = since; fill.empty();) {
    for (const std::size_t end = inst.Seen().size(); from < end && fill.empty(); ++from) {
      const std::string& row = inst.Seen()[from];
      if (row.rfind("lk fillrow ", 0) == 0 && e2e::Field(row, "ordersys") == e2e::Field(filled, "sys")) fill = row;
    }
    if (fill.empty() && inst.Until("lk ").empty()) break;
  }
  ASSERT_FALSE(fill.empty()) << filled << "\n" << Recent();
  EXPECT_EQ(e2e::Field(fill, "qty"), "1") << fill;
  EXPECT_EQ(e2e::Field(fill, "contract"), "SHFE|F|CU|2309") << fill;
}

// The order kind chosen from the window's drop-down (its list opened by a
// click, the item clicked): a market order, which the server does not
// place from the grid, is refused at the check when the ladder's buy
// column is clicked on a row below the market, and the server's text
// shows in a box. The window then takes the next click again (it waits
// for no answer any more): the same refusal once more. Nothing reached
// the book.
TEST_F(GridOrderWindowChain, AnOrderKindChosenFromTheDropDownThatTheServerDoesNotPlaceIsRefused) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  ASSERT_GE(OpenOnCopper().size(), 10u) << GridSays();
  const std::string plain = e2e::Utf8(u8"普通单"), market = e2e::Utf8(u8"市价单");
  ASSERT_TRUE(ClickGridText(plain)) << GridSays();
  auto listed = [&] { return e2e::SeenItems(Ask("seenwin newest runs", "seenwin newest"), "seenwin newest "); };
  std::vector<e2e::Seen> items;
  for (int i = 0; i < 100; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    items = listed();
    if (std::any_of(items.begin(), items.end(), [&](const e2e::Seen& r) { return r.text == market; })) break;
  }
  const auto item = std::find_if(items.begin(), items.end(), [&](const e2e::Seen& r) { return r.text == market; });
  ASSERT_NE(item, items.end()) << Ask("seenwin newest runs", "seenwin newest");
  ASSERT_EQ(Ask("seenwin newest click " + std::to_string(item->x + item->w / 2) + " " +
                    std::to_string(item->y + item->h / 2),
                "seenwin newest"),
            "seenwin newest clicked");
  for (int i = 0; i < 100 && !GridDraws(market); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(GridDraws(market)) << GridSays();
  OrderWindowPicture("grid-order-market", kGridWindow);

  // The ladder's lowest row drawn, clicked in its buy-quantity column.
  const std::vector<e2e::Seen> rows = LadderPriceRuns();
  ASSERT_GE(rows.size(), 10u) << GridSays();
  const std::vector<e2e::Seen> runs = GridRuns();
  const auto buyHead = std::find_if(runs.begin(), runs.end(), [](const e2e::Seen& r) { return r.text == e2e::Utf8(u8"买量"); });
  ASSERT_NE(buyHead, runs.end()) << GridSays();
  const std::string click = "seen click " + kGridWindow + " " + std::to_string(buyHead->x + buyHead->w / 2) + " " +
                            std::to_string(rows.back().y + rows.back().h / 2);
  const std::size_t since = inst.Seen().size();
  for (int round = 0; round < 2; ++round) {
    const int windows = Windows();
    ASSERT_EQ(Ask(click, "seen click"), "seen click sent");
    ASSERT_EQ(Windows(windows + 1), windows + 1) << "no refusal shown (round " << round << ")\n" << Recent();
    ReadmePicture("newestpng", "grid-order-refused");
    EXPECT_EQ(Ask("box enter", "box "), "box sent");
    EXPECT_EQ(Windows(windows), windows);
    EXPECT_EQ(GridBoxes().second.text, "1") << "the quantity stays\n" << GridSays();
  }
  for (const std::string& row : Lines("lk orderrow ", since)) EXPECT_NE(Field(row, "contract"), "SHFE|F|CU|2309") << row;
}

// A suite of its own (its own installation and market): the stop it makes
// fires on a fall of the market the other cases' prices follow.
class AttachedStopCloudChain : public GridOrderChain {
 protected:
  static void SetUpTestSuite() {
    sign_.clear();
    GridOrderChain::SetUpTestSuite();
  }
};

// The grid window's limit with an attached stop-loss (order kind 5) goes
// whole from the window through ClientLink, ServiceHost and SharedServices
// to the order cloud, which places it in 10001's account; its fill makes a
// held stop for the lot under the account's main sign, which fires when
// the market falls to it.
TEST_F(AttachedStopCloudChain, ALimitWithAnAttachedStopMakesAHeldStopThatFires) {
  const std::string data = OpenWithData("5 S 50 M");
  ASSERT_FALSE(data.empty()) << Recent() << inst.Logs();
  // The cloud takes the order only once 10001's cloud session is logged in
  // (just after the ready) and SharedServices' service link is up.
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: service link accepted")) << inst.Logs();
  std::istringstream fields(data);
  std::string word;
  double ask = 0, tick = 0;
  fields >> word >> ask >> word >> word >> word >> tick;
  ASSERT_GT(ask, 0) << data;
  const std::string sent = Grid("limit B 0");
  ASSERT_EQ(sent.rfind("ct page sent ", 0), 0u) << sent;
  ASSERT_TRUE(AwaitSimfront("with 1 stops taken")) << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: stop S ")) << inst.Logs();
  EXPECT_TRUE(SimfrontSays("of 10001 for 1 lots of order")) << inst.Logs();
  const std::string held = inst.Control("cloud-orders 10001");
  EXPECT_NE(held.find(" S 2"), std::string::npos) << held;
  // TradeLedger's table of stops on positions (kind 23) shows it: one lot
  // of copper, 10001's and under its main sign.
  EXPECT_EQ(Ask("lk topen 23 stops", "lk topen"), "lk topen 0");
  const std::string stopRow = AskUntil("lk tquerytable 23 stops", "lk tablerow stops ", [](const std::string& l) {
    return l.find(" kind S contract SHFE|F|CU|2309 ") != std::string::npos;
  });
  EXPECT_NE(stopRow.find(" kind S contract SHFE|F|CU|2309 user 10001 sign " + sign_ + " "), std::string::npos)
      << stopRow << "\n" << Recent();
  EXPECT_NE(stopRow.find(" qty 1"), std::string::npos) << stopRow;
  // 50 ticks under the limit's price: the stop's price.
  const long stopAt = std::lround(ask - 50 * tick);
  ASSERT_EQ(inst.Control("price cu2309 " + std::to_string(stopAt + static_cast<long>(tick))), "OK");
  ASSERT_EQ(inst.Control("price cu2309 " + std::to_string(stopAt)), "OK");
  ASSERT_TRUE(AwaitSimfront("of 10001 fires on cu2309")) << inst.Logs();
  const std::string fired = inst.Control("cloud-orders 10001");
  EXPECT_NE(fired.find(" S H"), std::string::npos) << fired;
  EXPECT_TRUE(inst.LogsHolding("sim-cloud-service-20230601").empty()) << "the service key in a log";
  EXPECT_EQ(Grid("close"), "ct page closed");
}

// A suite of its own (its own installation and market): its spread order
// trades both soybean legs in 10001's account.
class ServiceSpreadCloudChain : public GridOrderChain {
 protected:
  static void SetUpTestSuite() {
    sign_.clear();
    GridOrderChain::SetUpTestSuite();
  }
};

// A spread order sent through ClientLink (0x6250) is handed by
// SharedServices to the order cloud, which places both legs in 10001's
// account; TradeLedger's table of a strategy order's orders (kind 21)
// lists the two leg orders under the spread order's id.
TEST_F(ServiceSpreadCloudChain, ASpreadOrdersLegOrdersAreListedUnderIt) {
  sign_ = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign_.empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: service link accepted")) << inst.Logs();
  ASSERT_EQ(Ask("lk spreadorder " + sign_, "lk spreadorder"), "lk spreadorder 0") << Recent();
  // The cloud works the order on the quotes after it took it: the market
  // steps until it fires.
  bool fired = false;
  for (int step = 1; step <= 100 && !fired; ++step) {
    ASSERT_EQ(inst.Control("price a2305 " + std::to_string(5000 + step)), "OK");
    ASSERT_EQ(inst.Control("price a2309 " + std::to_string(4900 + step)), "OK");
    fired = SimfrontSays("spread order 1 of 10001 fires");
    if (!fired) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(fired) << inst.Logs();

  EXPECT_EQ(Ask("lk topen 21 legs", "lk topen"), "lk topen 0");
  EXPECT_EQ(Ask("lk tparent legs 1", "lk tparent"), "lk tparent 0");
  std::set<std::string> contracts;
  for (int round = 0; round < 100 && contracts.size() < 2; ++round) {
    if (round > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::size_t from = inst.Seen().size();
    if (Ask("lk tquerytable 21 legs", "lk table legs ").rfind("lk table ", 0) != 0) break;
    contracts.clear();
    for (const std::string& row : Lines("lk tablerow legs ", from)) contracts.insert(Field(row, "contract"));
  }
  EXPECT_EQ(contracts, (std::set<std::string>{"DCE|F|A|2305", "DCE|F|A|2309"})) << Recent() << inst.Logs();
}

}  // namespace
