// The local arbitrage tab in the whole chain: AutoOrder's chain build (its
// probe's "ao arb" commands host the tab), TradeViews' chain build (its
// spread-order tab), ServiceHost with SharedServices and the order cloud,
// and simfront's fixed list. The trader shows a spread (the exchange's SP
// a2305&a2309 as the data vendor lists it, or one of his own), keeps 10001
// on both legs and buys one spread once it is 50 ticks above its price;
// the order goes to the cloud, the spread-order tab lists it, its
// synchronise button loads it back into the tab, and when the market rises
// the cloud works it and both legs fill at simfront, as the trade ledger's
// table of the order's leg orders shows them and page 2's order view (read
// off the screen) lists them: a2305 bought, a2309 sold, both filled.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ArbitrageChain.h"
#include "SeenOrders.h"

namespace {

using e2e::ArbField;

// What both suites read off simfront and page 2's order view.
class LocalArbitrageSeen : public e2e::SpreadPanelChain {
 protected:
  // 10001's long lots of a contract at simfront.
  long LongLots(const std::string& contract) { return Lots(contract).first; }
  // simfront's long less short lots of a contract in 10001's account.
  long NetLots(const std::string& contract) {
    const std::pair<int, int> lots = Lots(contract);
    return lots.first >= 0 && lots.second >= 0 ? lots.first - lots.second : -1;
  }
  // The cloud's filled orders of a leg on that side the order view shows
  // that were not among `before`.
  int LegsFilledIn(const e2e::DrawnList& list, const std::set<std::string>& before, const std::string& contract,
                   const char8_t* side) {
    const std::string filled = StateShown(e2e::ShownState::Filled);
    return int(std::count_if(list.rows.begin(), list.rows.end(), [&](const e2e::DrawnList::Row& r) {
      return before.count(list.Cell(r, e2e::Utf8(u8"委托号"))) == 0 && list.Cell(r, e2e::Utf8(u8"合约")) == contract &&
             list.Cell(r, e2e::Utf8(u8"买卖")) == e2e::Utf8(side) && list.Cell(r, e2e::Utf8(u8"状态")) == filled &&
             list.Cell(r, e2e::Utf8(u8"来源")) == e2e::kCloudSource;
    }));
  }
  // The near leg's price raised until the cloud fires the order and its
  // long lots grow by one (10 s of ticks at most): the lots then.
  long RaisedUntilBought(const std::string& contract, const std::string& book, long heldBefore) {
    EXPECT_EQ(inst.Control("price " + contract + " " + book), "OK");
    long held = heldBefore;
    for (int step = 0; step < 100 && held == heldBefore; ++step) {
      EXPECT_EQ(inst.Control("tick"), "OK");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      held = LongLots(contract);
    }
    return held;
  }
};

// On the test builds: the exchange's spread reaches the tab only through
// the probe's "ao arb spread" (no search of the status bar's box finds it,
// and the spread quotes list the trader's own spreads only), the trader's
// own spread of its legs only through "ao arb define" (the definition
// dialog refuses it: it is named as the exchange's contract is), and the
// synchronise button is pressed and its board copy handed to the tab by
// the test builds' commands.
class LocalArbitrageChain : public LocalArbitrageSeen {
 protected:
  static void SetUpTestSuite() { StartSuite(&e2e::UseArbitrageBuilds); }

  // The spread-order tab's orders on a page: id -> "<state>:<card lines>:<legs>".
  std::map<std::string, std::string> SpreadOrders(int page) {
    std::map<std::string, std::string> out;
    std::istringstream words(Ask("tv spreadpage " + std::to_string(page), "tv spreadpage"));
    for (std::string w; words >> w;) {
      const std::size_t colon = w.find(':');
      if (colon != std::string::npos && w.find(',') != std::string::npos) out[w.substr(0, colon)] = w.substr(colon + 1);
    }
    return out;
  }

  // The shown spread bought from the tab for 10001: one lot once it costs
  // 50 ticks more than now; listed by the spread-order tab, synchronised
  // back into the tab, fired by the cloud when a2305 rises and filled on
  // both legs.
  void BuyListSynchronizeAndFill(const std::string& spread, const std::string& shown) {
    const std::map<std::string, std::string> before = SpreadOrders(0);
    // simfront's books of both legs; bought, the spread costs a2305's ask
    // less a2309's bid: 102. The order waits for 152 or more.
    ASSERT_EQ(inst.Control("price a2305 5200 5199 5201"), "OK");
    ASSERT_EQ(inst.Control("price a2309 5100 5099 5101"), "OK");
    // Its definition prices the legs at their last prices; the trader takes
    // the counter price on both.
    EXPECT_NE(shown.find(" leg0=A: "), std::string::npos) << shown;
    EXPECT_EQ(Ask("ao arb set basis0 0", "ao arb"), "ao arb set basis0");
    EXPECT_EQ(Ask("ao arb set basis1 0", "ao arb"), "ao arb set basis1");
    EXPECT_EQ(Ask("ao arb set condition 0", "ao arb"), "ao arb set condition");
    EXPECT_EQ(Ask("ao arb set price 152", "ao arb"), "ao arb set price");
    EXPECT_EQ(Ask("ao arb set qty 1", "ao arb"), "ao arb set qty");
    const std::string pressed = Ask("ao arb press send", "ao arb");
    ASSERT_EQ(pressed, "ao arb pressed send 1") << Ask("ao arb read", "ao arb") << Recent();

    // The spread-order tab lists the new order with both legs, waiting.
    std::string id, entry;
    for (int i = 0; i < 300; ++i) {
      for (const auto& [key, value] : SpreadOrders(0))
        if (before.count(key) == 0) id = key, entry = value;
      if (!id.empty() && entry.find(":0:") == std::string::npos) break;  // its card drawn
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(id.empty()) << Recent() << inst.Logs();
    EXPECT_NE(entry.find("DCE|F|A|2305,DCE|F|A|2309"), std::string::npos) << entry;

    // Its synchronise button: TradeViews puts the row on MainShell's board
    // and names it; the tab, changed meanwhile, loads the order's legs,
    // accounts, quantity and trigger from that copy.
    EXPECT_EQ(Ask("ao arb set qty 7", "ao arb"), "ao arb set qty");
    EXPECT_EQ(Ask("ao arb set price 1", "ao arb"), "ao arb set price");
    EXPECT_EQ(Ask("ao arb set basis1 2", "ao arb"), "ao arb set basis1");
    const std::size_t syncFrom = inst.Seen().size();
    ASSERT_EQ(Ask("tv spreadpress 0 " + id + " sync", "tv "), "tv pressed") << entry;
    ASSERT_TRUE(inst.WaitFor("rx0 TradeViews Synchronize [datapointer=", syncFrom, true)) << Recent();
    const std::string sent = Lines("rx0 TradeViews Synchronize [", syncFrom).at(0);
    const std::size_t at = sent.find("datapointer=") + 12;
    const std::string synced = Ask("ao arb sync " + sent.substr(at, sent.find(';', at) - at), "ao arb");
    EXPECT_EQ(ArbField(synced, "spread"), spread) << synced;
    EXPECT_EQ(ArbField(synced, "qty"), "1") << synced;
    EXPECT_EQ(ArbField(synced, "price"), "152") << synced;
    EXPECT_EQ(ArbField(synced, "cond"), ">=") << "the order's own condition: " << synced;
    EXPECT_EQ(ArbField(synced, "offset"), ArbField(shown, "offset")) << synced;
    EXPECT_NE(synced.find(" leg0=A: "), std::string::npos) << synced;
    EXPECT_EQ(synced.find("|2|0|0|0|1|"), std::string::npos) << "both legs at the counter price again: " << synced;
    EXPECT_NE(synced.find("|0|0|0|0|1|"), std::string::npos) << synced;

    // a2305 rises by 100: the cloud fires the order and both legs fill.
    const long heldBefore = LongLots("a2305"), netFarBefore = NetLots("a2309");
    ASSERT_TRUE(ShowPage(2)) << Recent();
    const std::set<std::string> listed = OrderViewNumbers();
    const double fees = SimfrontFees("10001");
    EXPECT_EQ(RaisedUntilBought("a2305", "5300 5299 5301", heldBefore), heldBefore + 1) << Recent() << inst.Logs();
    // The order's leg orders, as the trade ledger lists them under it: both
    // legs matched one lot.
    EXPECT_EQ(Ask("lk topen 21 legs", "lk topen"), "lk topen 0");
    EXPECT_EQ(Ask("lk tparent legs " + id, "lk tparent"), "lk tparent 0");
    std::set<std::string> matched;
    for (int round = 0; round < 100 && matched.size() < 2; ++round) {
      if (round > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::size_t from = inst.Seen().size();
      if (Ask("lk tquerytable 21 legs", "lk table legs ").rfind("lk table ", 0) != 0) break;
      matched.clear();
      for (const std::string& row : Lines("lk tablerow legs ", from))
        if (row.find(" matched 1 ") != std::string::npos) matched.insert(row.substr(row.find(" contract ") + 10, 12));
    }
    EXPECT_EQ(matched, (std::set<std::string>{"DCE|F|A|2305", "DCE|F|A|2309"})) << Recent() << inst.Logs();
    // As the trader sees them: both legs filled in the order view, the
    // cloud's; simfront's account holds the far leg's sold lot and the fees.
    const std::function<bool(const e2e::DrawnList&)> bothLegs = [&](const e2e::DrawnList& l) {
      return LegsFilledIn(l, listed, "a2305", u8"买") == 1 && LegsFilledIn(l, listed, "a2309", u8"卖") == 1;
    };
    const e2e::DrawnList orders = FrameSeen("OrderInfo", bothLegs);
    EXPECT_TRUE(bothLegs(orders)) << orders.Describe();
    EXPECT_EQ(NetLots("a2309"), netFarBefore - 1) << inst.Control("position 10001 a2309");
    EXPECT_GT(SimfrontFees("10001"), fees) << inst.Control("funds 10001");
    ASSERT_TRUE(ShowPage(1)) << Recent();
  }
};

// The exchange's calendar spread SP a2305&a2309 as the data vendor lists
// it (a2305 bought, a2309 sold, one lot each): ClientLink holds its
// definition without the trader defining anything, and the tab works it
// like any spread.
TEST_F(LocalArbitrageChain, TheExchangesSpreadIsListedWithItsLegsAndBoughtFromTheTab) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();
  ASSERT_EQ(Ask("tv spreadtab", "tv spreadtab"), "tv spreadtab made") << Recent();
  const std::string spread = "DCE|F|A|2305-DCE|F|A|2309";
  const std::string listed = AskUntil("ao arb defs", "ao arb", [&](const std::string& l) {
    return l.find(" " + spread + "/2") != std::string::npos;
  });
  ASSERT_NE(listed.find(" " + spread + "/2"), std::string::npos) << listed << Recent() << inst.Logs();
  const std::string shown = Ask("ao arb spread " + spread, "ao arb");
  ASSERT_EQ(ArbField(shown, "spread"), spread) << shown << Recent();
  EXPECT_NE(shown.find(" legs=2 "), std::string::npos) << shown;
  EXPECT_NE(shown.find("DCE|F|A|2305"), std::string::npos) << shown;
  EXPECT_NE(shown.find("DCE|F|A|2309"), std::string::npos) << shown;
  EXPECT_NE(shown.find("|10001|"), std::string::npos) << "the only account on every leg: " << shown;
  BuyListSynchronizeAndFill(spread, shown);
}

TEST_F(LocalArbitrageChain, ASpreadBoughtFromTheTabIsListedSynchronizedWorkedAndFilled) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();
  ASSERT_EQ(Ask("tv spreadtab", "tv spreadtab"), "tv spreadtab made") << Recent();

  EXPECT_EQ(Ask("ao arb users", "ao arb"), "ao arb users 1") << Recent();
  // The trader defines a2305 less a2309 as a spread of his own (the legs
  // of the vendor's spread: ClientLink keeps it beside that one).
  const std::string defined = Ask("ao arb define DCE|F|A|2305 DCE|F|A|2309", "ao arb");
  ASSERT_EQ(defined.rfind("ao arb defined 0 ", 0), 0u) << defined << Recent();
  const std::string spread = defined.substr(std::string("ao arb defined 0 ").size());
  const std::string listed = AskUntil("ao arb defs", "ao arb", [&](const std::string& l) {
    return l.find(" " + spread + "/2") != std::string::npos;
  });
  ASSERT_NE(listed.find(" " + spread + "/2"), std::string::npos) << listed << Recent() << inst.Logs();
  const std::string shown = Ask("ao arb spread " + spread, "ao arb");
  ASSERT_EQ(ArbField(shown, "spread"), spread) << shown << Recent();
  EXPECT_NE(shown.find(" legs=2 "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" leg0="), std::string::npos) << shown;
  EXPECT_NE(shown.find("|10001|"), std::string::npos) << "the only account on every leg: " << shown;

  BuyListSynchronizeAndFill(spread, shown);
}

}  // namespace

namespace {

// The local arbitrage tab on the installation's own AutoOrder and
// TradeViews, as a fresh workspace shows page 3: the arbitrage panel on top
// (its local tab first), the spread orders, the spread quotes. A spread of
// the trader's own is defined in the dialog the spread quotes' 本地套利
// opens, clicked in the spread quotes, filled in on the tab and sent by its
// button; the spread orders list it, its card's synchronise button loads it
// back into the tab, and the order cloud works it on both legs when the
// market rises.
class LocalArbitrageShownChain : public LocalArbitrageSeen {
 protected:
  static void SetUpTestSuite() {
    ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it
    StartSuite(nullptr);
    ::unsetenv("KORVANE_PROBE_PLAIN");
  }
};

// Copper's legs at simfront: last, bid, ask.
constexpr int kCuNear[3] = {67500, 67490, 67510}, kCuFar[3] = {67600, 67590, 67620};

TEST_F(LocalArbitrageShownChain, ASpreadOfTheTradersOwnIsDefinedClickedBoughtListedSynchronizedAndFilledOnBothLegs) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();
  const auto book = [](const int (&b)[3]) {
    return std::to_string(b[0]) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]);
  };
  ASSERT_EQ(inst.Control("price cu2309 " + book(kCuNear)), "OK");
  ASSERT_EQ(inst.Control("price cu2310 " + book(kCuFar)), "OK");
  ASSERT_NE(ShowPageByItsTab(3).find(" page 3"), std::string::npos) << Recent();

  const int windows = Windows();
  ASSERT_TRUE(DefineInTheDialog("CuCal", "cu2309", "cu2310")) << Ask("seenwin newest runs", "seenwin") << Recent();
  const std::filesystem::path shots = ::testing::TempDir();

  // The spread's card in the spread quotes, once SettingsStore has echoed
  // it; a click on its bid shows it on the local tab.
  const e2e::Seen name = RunInUntil("SpreadQuote", "CuCal");
  ASSERT_GT(name.w, 0) << Joined(FrameRuns("SpreadQuote")) << Recent() << inst.Logs();
  // Its ask (卖价) clicked: the tab shows the spread bought as defined,
  // a2309 bought and 2310 sold, 10001 on both legs at the counter price.
  const e2e::Seen askHead = RunIn("SpreadQuote", e2e::Utf8(u8"卖价"));
  ASSERT_GT(askHead.w, 0) << Joined(FrameRuns("SpreadQuote"));
  inst.Send("click " + std::to_string(askHead.x + askHead.w / 2) + " " + std::to_string(name.y + name.h / 2));
  const std::string nearLeg = e2e::Utf8(u8"A: 买 SHFE CU 2309"), farLeg = e2e::Utf8(u8"B: 卖 SHFE CU 2310");
  ASSERT_GT(RunInUntil("ArbitrageSendOrder", nearLeg).w, 0) << Joined(FrameRuns("ArbitrageSendOrder"));
  const std::vector<e2e::Seen> tab = FrameRuns("ArbitrageSendOrder");
  EXPECT_GT(RunIn("ArbitrageSendOrder", farLeg).w, 0) << Joined(tab);
  const auto count = [&](const std::string& text) {
    return std::count_if(tab.begin(), tab.end(), [&](const e2e::Seen& r) { return r.text == text; });
  };
  EXPECT_EQ(count("10001"), 2) << "the only account on every leg: " << Joined(tab);
  EXPECT_EQ(count(e2e::Utf8(u8"对手价")), 2) << "both legs at the counter price: " << Joined(tab);

  // One lot once it costs 50 more than now (-80): ">=" picked, -30 typed
  // beside it, 下单; the questions the send asks confirmed.
  if (RunIn("ArbitrageSendOrder", ">=").w == 0) ASSERT_TRUE(PickInPanel("<=", ">=")) << Joined(FrameRuns("ArbitrageSendOrder"));
  ASSERT_TRUE(TypeInPanel(">=", "-30")) << Ask("seen edits main 0", "seen edits");
  ASSERT_TRUE(TypeInPanel(e2e::Utf8(u8"数量"), "1")) << Ask("seen edits main 0", "seen edits");
  const std::vector<e2e::Seen> cardsBefore = FrameRuns("SpreadTab");
  ASSERT_TRUE(ClickMiddle(RunIn("ArbitrageSendOrder", e2e::Utf8(u8"下单"))));
  // No question asked: the spread orders list it, waiting, with its
  // trigger and both legs for 10001.
  std::vector<e2e::Seen> card;
  const auto listed = [&] {
    card = FrameRuns("SpreadTab");
    const auto has = [&](const std::string& part) {
      return std::any_of(card.begin(), card.end(), [&](const e2e::Seen& r) { return r.text.find(part) != std::string::npos; });
    };
    return has("CuCal(") && has(">= -30") && has("  cu2309  ") && has("  cu2310  ");
  };
  for (int i = 0; i < 300 && !listed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(listed()) << Joined(card) << "\nbefore: " << Joined(cardsBefore) << Recent() << inst.Logs();
  for (const char* leg : {"  cu2309  ", "  cu2310  "}) {
    const auto line = std::find_if(card.begin(), card.end(), [&](const e2e::Seen& r) { return r.text.find(leg) != std::string::npos; });
    EXPECT_NE(line->text.find("10001"), std::string::npos) << line->text;
    EXPECT_NE(line->text.find(e2e::Utf8(u8"1手")), std::string::npos) << line->text;
  }
  EXPECT_EQ(Windows(), windows) << Ask("seenwin newest runs", "seenwin");
  EXPECT_EQ(Ask("seen png main 0 " + (shots / "local-arbitrage-sent.png").string(), "seen png"), "seen png 1");

  // Its synchronise button (the middle of the three the card draws on its
  // first line): the tab, changed meanwhile, takes the order's condition,
  // price and quantity back.
  ASSERT_TRUE(PickInPanel(">=", "<=")) << Joined(FrameRuns("ArbitrageSendOrder"));
  ASSERT_TRUE(TypeInPanel("<=", "1")) << Ask("seen edits main 0", "seen edits");
  ASSERT_TRUE(TypeInPanel(e2e::Utf8(u8"数量"), "7")) << Ask("seen edits main 0", "seen edits");
  const auto head = std::find_if(card.begin(), card.end(), [](const e2e::Seen& r) { return r.text.find("CuCal(") == 0; });
  std::vector<e2e::Seen> buttons;
  for (const e2e::Seen& r : card)
    if (r.x > head->x + head->w && std::abs(r.y - head->y) < 16 && r.text.find('/') == std::string::npos) buttons.push_back(r);
  std::sort(buttons.begin(), buttons.end(), [](const e2e::Seen& a, const e2e::Seen& b) { return a.x < b.x; });
  ASSERT_EQ(buttons.size(), 3u) << Joined(card);
  ASSERT_TRUE(ClickMiddle(buttons[1]));
  ASSERT_GT(RunInUntil("ArbitrageSendOrder", ">=").w, 0) << Joined(FrameRuns("ArbitrageSendOrder")) << Recent();
  const std::string synced = AskUntil("seen edits main 0", "seen edits", [](const std::string& l) {
    return l.find("=-30") != std::string::npos;
  });
  EXPECT_NE(synced.find("=-30"), std::string::npos) << "the order's trigger price: " << synced;
  const e2e::Seen qtyLabel = RunIn("ArbitrageSendOrder", e2e::Utf8(u8"数量"));
  bool qtyOne = false;
  for (const e2e::Seen& e : e2e::SeenItems(synced, "seen edits "))
    if (e.y < qtyLabel.y + qtyLabel.h && e.y + e.h > qtyLabel.y && e.x > qtyLabel.x) qtyOne = qtyOne || e.text == "1";
  EXPECT_TRUE(qtyOne) << "the order's quantity: " << synced;
  EXPECT_EQ(Ask("seen png main 0 " + (shots / "local-arbitrage-synchronized.png").string(), "seen png"), "seen png 1");

  // cu2309 rises by 100: bought, the spread costs 20; the cloud fires the
  // order and both legs fill, as page 2's order view shows them.
  const long heldBefore = LongLots("cu2309"), netFarBefore = NetLots("cu2310");
  ASSERT_TRUE(ShowPage(2)) << Recent();
  const std::set<std::string> before = OrderViewNumbers();
  const double fees = SimfrontFees("10001");
  EXPECT_EQ(RaisedUntilBought("cu2309", "67600 67590 67610", heldBefore), heldBefore + 1) << Recent() << inst.Logs();
  // (The ticks walk cu2310 too: its book back where the far leg's sell is
  // priced, at its bid.)
  ASSERT_EQ(inst.Control("price cu2310 " + book(kCuFar)), "OK");
  const std::function<bool(const e2e::DrawnList&)> bothLegs = [&](const e2e::DrawnList& l) {
    return LegsFilledIn(l, before, "cu2309", u8"买") == 1 && LegsFilledIn(l, before, "cu2310", u8"卖") == 1;
  };
  const e2e::DrawnList orders = FrameSeen("OrderInfo", bothLegs);
  EXPECT_TRUE(bothLegs(orders)) << orders.Describe();
  EXPECT_EQ(NetLots("cu2310"), netFarBefore - 1) << inst.Control("position 10001 cu2310");
  EXPECT_GT(SimfrontFees("10001"), fees) << inst.Control("funds 10001");
  ASSERT_TRUE(ShowPage(3)) << Recent();
}

}  // namespace
