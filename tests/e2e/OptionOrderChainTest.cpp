// The option order panel in the whole chain: AutoOrder's chain build (its
// probe's "ao option" reads) in the client, ServiceHost with
// SharedServices and simfront's exchange. The trader opens the panel from
// the window menu on page 7; the strategy the option grid sends over the
// command bus shows as rows; a quantity typed into a row goes back on the
// bus; the Send button buys both legs and simfront fills them; the grid's
// request for quote is placed through the hub and listed with the orders;
// the fills come back as the panel's positions of the series, which the
// quote board's option grid marks beside their strikes; page 2's order view
// (read off the screen) shows both legs filled. The option
// value service prices a call's row and summary from simfront's quotes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DrawnChart.h"
#include "SeenOrders.h"

namespace {

class OptionOrderChain : public e2e::SeenOrdersChain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      inst.UseReadoutBuilds();
      inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
    });
  }
  // Logs 10001 in (once for the suite) and opens the panel from the window
  // menu, unless an earlier case left it open.
  void OpenPanel() {
    const std::string user = "10001";
    ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
    if (Ask("ao option read", "ao option").find(" account=" + user + " ") != std::string::npos) return;
    ASSERT_TRUE(PickMenuItem(e2e::Utf8(u8"窗口"), e2e::Utf8(u8"期权下单"))) << Recent();
    const std::string opened = AskUntil("ao option read", "ao option", [&](const std::string& l) {
      return l.find(" account=" + user + " ") != std::string::npos;
    });
    ASSERT_NE(opened.find(" account=" + user + " "), std::string::npos) << opened << Recent();
  }
  // The option grid's drop-down list `list` (0 exchange, 1 product, 2
  // series) set to its item `wanted`, as a trader does: a click on the
  // list's button, one on the item in the drop-down. Whether the item was
  // listed and clicked.
  bool GridListPick(int list, const std::string& wanted) {
    std::istringstream lists(Ask("qf of OptionQuote 0 lists", "qf of").substr(6));
    std::string items;
    for (int i = 0; i <= list; ++i) lists >> items;
    std::istringstream names(items.substr(items.find(':') + 1));
    int at = 0;
    for (std::string name; std::getline(names, name, '|'); ++at)
      if (name == wanted) break;
    if (!names || Ask("qf optionclick 3 " + std::to_string(list) + " 0", "qf optionclick") != "qf optionclick 1")
      return false;
    // The drop-down opens on the UI loop's time.
    return AskUntil("qf optionclick 4 " + std::to_string(list) + " " + std::to_string(at), "qf optionclick",
                    [](const std::string& l) { return l == "qf optionclick 1"; }, 100) == "qf optionclick 1";
  }
  // The panel as page 7 draws it: its frame's box and the texts drawn in it.
  static constexpr const char* kPanel = "OptionSendOrder";
  std::vector<e2e::Seen> PanelRuns() {
    return e2e::SeenItems(Ask(std::string("seen frame ") + kPanel, "seen frame"), "seen frame ");
  }
  // The middle of the edit of the panel's row `row` (top to bottom) under
  // the column head `head` ("数量", "价格"), as "<x> <y>"; empty without one.
  std::string PanelEditSpot(std::size_t row, const std::string& head) {
    e2e::Seen box;
    if (std::sscanf(Ask(std::string("seen framebox ") + kPanel, "seen framebox").c_str(), "seen framebox %d,%d,%d,%d",
                    &box.x, &box.y, &box.w, &box.h) != 4)
      return {};
    const std::vector<e2e::Seen> runs = PanelRuns();
    const auto column = std::find_if(runs.begin(), runs.end(), [&](const e2e::Seen& r) { return r.text == head; });
    if (column == runs.end()) return {};
    const int middle = column->x + column->w / 2;
    std::vector<e2e::Seen> edits;
    for (const e2e::Seen& e : e2e::SeenItems(Ask("seen edits main 0", "seen edits"), "seen edits "))
      if (box.Holds(e) && e.x <= middle && middle <= e.x + e.w && e.y > column->y) edits.push_back(e);
    std::sort(edits.begin(), edits.end(), [](const e2e::Seen& a, const e2e::Seen& b) { return a.y < b.y; });
    if (row >= edits.size()) return {};
    return std::to_string(edits[row].x + edits[row].w / 2) + " " + std::to_string(edits[row].y + edits[row].h / 2);
  }
  // `text` typed into that edit as a trader types it (the box emptied first).
  bool TypeInPanel(std::size_t row, const std::string& head, const std::string& text) {
    const std::string spot = PanelEditSpot(row, head);
    return !spot.empty() && Ask("seen type main 0 " + spot + " 0 " + text, "seen type") == "seen type sent";
  }
  // A click on the middle of the panel's drawn button `text` ("下单").
  bool ClickPanelButton(const std::string& text) {
    const std::vector<e2e::Seen> runs = PanelRuns();
    const auto button = std::find_if(runs.begin(), runs.end(), [&](const e2e::Seen& r) { return r.text == text; });
    if (button == runs.end()) return false;
    inst.Send("click " + std::to_string(button->x + button->w / 2) + " " + std::to_string(button->y + button->h / 2));
    return true;
  }
  // The drop-down of the panel's row `row` that shows `shown` ("指定价")
  // opened by a click on that text, and its item `wanted` clicked.
  bool PickInPanelList(std::size_t row, const std::string& shown, const std::string& wanted) {
    std::vector<e2e::Seen> runs = PanelRuns();
    runs.erase(std::remove_if(runs.begin(), runs.end(), [&](const e2e::Seen& r) { return r.text != shown; }), runs.end());
    std::sort(runs.begin(), runs.end(), [](const e2e::Seen& a, const e2e::Seen& b) { return a.y < b.y; });
    if (row >= runs.size()) return false;
    inst.Send("click " + std::to_string(runs[row].x + runs[row].w / 2) + " " + std::to_string(runs[row].y + runs[row].h / 2));
    return AskUntil("drawnmenu " + wanted, "drawnmenu", [](const std::string& l) { return l != "drawnmenu none"; }, 100) ==
           "drawnmenu sent";
  }
  // AutoOrder's text `number` as the installation's LangPack gives it.
  std::string AutoOrderText(int number) {
    const std::string said = Ask("seen text AutoOrder " + std::to_string(number), "seen text");
    return said.size() > 10 ? said.substr(10) : std::string();
  }
  // The stock lock dialog (its title AutoOrder's text 913) opened by the
  // panel's button of that text, `qty` typed into its quantity box and its
  // button of text `button` (914 lock, 915 unlock) clicked.
  bool LockShares(const std::string& qty, int button) {
    const std::string dialog = "AutoOrder 913";
    if (!ClickPanelButton(AutoOrderText(913))) return false;
    const std::string shown = AskUntil("seen window " + dialog, "seen window", [](const std::string& l) {
      return l.find(" shown 1") != std::string::npos;
    }, 100);
    if (shown.find(" shown 1") == std::string::npos) return false;
    const std::vector<e2e::Seen> edits = e2e::SeenItems(Ask("seen edits " + dialog, "seen edits"), "seen edits ");
    if (edits.empty()) return false;
    const e2e::Seen& box = edits.front();
    if (Ask("seen type " + dialog + " " + std::to_string(box.x + box.w / 2) + " " + std::to_string(box.y + box.h / 2) +
                " 0 " + qty,
            "seen type") != "seen type sent")
      return false;
    const std::string text = AutoOrderText(button);
    // The lock button draws the title's text too: the lowest run of it.
    const std::vector<e2e::Seen> runs = e2e::SeenItems(Ask("seen runs " + dialog, "seen runs"), "seen runs ");
    const e2e::Seen* pressed = nullptr;
    for (const e2e::Seen& run : runs)
      if (!text.empty() && run.text == text && (pressed == nullptr || run.y > pressed->y)) pressed = &run;
    return pressed != nullptr && Ask("seen click " + dialog + " " + std::to_string(pressed->x + pressed->w / 2) + " " +
                                         std::to_string(pressed->y + pressed->h / 2),
                                     "seen click") == "seen click sent";
  }
  // Clicks 下单, confirming the order box when it shows: whether the hub
  // pushed an order row of the panel's orders then.
  bool PressSend() {
    const std::size_t since = inst.Seen().size();
    const int windows = Windows();
    if (!ClickPanelButton(e2e::Utf8(u8"下单"))) return false;
    bool pushed = false;
    for (int i = 0; i < 60 && !pushed; ++i) {
      pushed = inst.WaitFor("lk orderrow push ", since, true, std::chrono::seconds(1));
      if (!pushed && Windows() > windows) EXPECT_EQ(Ask("box enter", "box "), "box sent");  // the confirmation
    }
    return pushed;
  }
  // simfront's long lots of 10001 in the instrument, once they reach `lots`
  // (about 30 s at most); its last answer.
  std::string LongLots(const std::string& instrument, int lots) {
    const std::string want = "OK long " + std::to_string(lots) + " ";
    std::string line;
    for (int i = 0; i < 300; ++i) {
      line = inst.Control("position 10001 " + instrument);
      if (line.rfind(want, 0) == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return line;
  }
};

TEST_F(OptionOrderChain, AStraddleFromTheGridIsBoughtLegByLeg) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  EXPECT_NE(Ask("ao slots", "ao slots").find("option-panel"), std::string::npos);
  EXPECT_EQ(inst.Logs().find("frame of OptionSendOrder not opened"), std::string::npos) << "one panel, opened once";

  // The grid's straddle on SR401 6000, as QuoteFrames sends it.
  const char call[] = "ZCE|O|SR|401C6000", put[] = "ZCE|O|SR|401P6000";
  std::size_t since = inst.Seen().size();
  ASSERT_EQ(Ask(std::string("qf send 7 QuoteFrames OptionOrder TYPE&16;") + call + "&B;" + put + "&B;", "qf send"),
            "qf send");
  const std::string rows =
      AskUntil("ao option read", "ao option", [](const std::string& l) { return l.find(" rows=2 ") != std::string::npos; });
  ASSERT_NE(rows.find(" rows=2 "), std::string::npos) << rows << Recent();
  EXPECT_NE(rows.find(" series=ZCE|O|SR|401 "), std::string::npos) << rows;
  EXPECT_NE(rows.find(std::string(" row0=") + call + ",B,1,"), std::string::npos) << rows;
  EXPECT_NE(rows.find(std::string(" row1=") + put + ",B,1,"), std::string::npos) << rows;
  EXPECT_TRUE(inst.WaitFor(std::string("rx0 OptionSendOrder OptionSync [Sync&2;Y&") + call + "&B&1&", since, true))
      << Recent();

  // A quantity typed into a row goes to the grid.
  since = inst.Seen().size();
  EXPECT_TRUE(TypeInPanel(0, e2e::Utf8(u8"数量"), "2")) << Ask("seen edits main 0", "seen edits");
  EXPECT_TRUE(inst.WaitFor(std::string("rx0 OptionSendOrder OptionSync [Sync&2;Y&") + call + "&B&2&", since, true))
      << Recent();
  EXPECT_TRUE(TypeInPanel(0, e2e::Utf8(u8"数量"), "1")) << Ask("seen edits main 0", "seen edits");

  // simfront's books of both legs, and prices typed at their asks.
  ASSERT_EQ(inst.Control("price SR401C6000 560 559 561"), "OK");
  ASSERT_EQ(inst.Control("price SR401P6000 60 59 61"), "OK");
  EXPECT_TRUE(TypeInPanel(0, e2e::Utf8(u8"价格"), "561")) << Ask("seen edits main 0", "seen edits");
  EXPECT_TRUE(TypeInPanel(1, e2e::Utf8(u8"价格"), "61")) << Ask("seen edits main 0", "seen edits");
  const std::string callCode = "SR401C6000", putCode = "SR401P6000";
  const double fees = SimfrontFees("10001");
  ASSERT_TRUE(ShowPage(2)) << Recent();
  const std::set<std::string> shownBefore = OrderViewNumbers();
  ASSERT_TRUE(ShowPage(7)) << Recent();
  since = inst.Seen().size();
  ASSERT_TRUE(PressSend()) << Recent();
  std::string orders;
  for (const std::string& row : Lines("lk orderrow push ", since)) orders += row + "\n";
  const std::string callLots = LongLots("SR401C6000", 1);
  EXPECT_EQ(callLots.rfind("OK long 1 ", 0), 0u) << callLots << "\n" << orders;
  const std::string putLots = LongLots("SR401P6000", 1);
  EXPECT_EQ(putLots.rfind("OK long 1 ", 0), 0u) << putLots << "\n" << orders;
  // Both legs filled in the order view; simfront's account holds their fees.
  ASSERT_TRUE(ShowPage(2)) << Recent();
  const std::string filled = StateShown(e2e::ShownState::Filled);
  const e2e::DrawnList view = FrameSeen("OrderInfo", [&](const e2e::DrawnList& l) {
    return NewRowsIn(l, shownBefore, callCode, filled) == 1 && NewRowsIn(l, shownBefore, putCode, filled) == 1;
  });
  EXPECT_EQ(NewRowsIn(view, shownBefore, callCode, filled), 1) << view.Describe();
  EXPECT_EQ(NewRowsIn(view, shownBefore, putCode, filled), 1) << view.Describe();
  EXPECT_GT(SimfrontFees("10001"), fees) << inst.Control("funds 10001");
  ASSERT_TRUE(ShowPage(7)) << Recent();

  // The grid's request for quote: SharedServices places it through the hub
  // (the two legs were its orders 1 and 2) and the account's orders list it.
  since = inst.Seen().size();
  ASSERT_EQ(Ask(std::string("qf send 7 QuoteFrames OptionEnquary ") + call, "qf send"), "qf send");
  const std::string enquiry = std::string(" contract ") + call + " NN price 0 qty 0 ";
  std::string listed;
  for (std::size_t from = since; listed.empty() && inst.WaitFor("lk orderrow push ", from, true);) {
    for (const std::string& row : Lines("lk orderrow push ", from))
      if (row.find(enquiry) != std::string::npos) listed = row;
    from = inst.Seen().size();
  }
  ASSERT_FALSE(listed.empty()) << Recent();
  EXPECT_NE(listed.find(" error 0 "), std::string::npos) << listed;
  bool placed = false;
  for (int i = 0; i < 300 && !placed; ++i) {
    placed = inst.Logs().find("order 3 of 10001 placed") != std::string::npos;
    if (!placed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(placed) << inst.Logs();
  EXPECT_EQ(Windows(), 0) << "no notice of a failed send";

  // The fills reach the panel's positions of the series as totals, and the
  // position synchronisation sends them to the grid as a strategy.
  const std::string held = AskUntil("ao option positions", "ao option", [&](const std::string& l) {
    return l.find(std::string(" ") + call + ",1,0,0,0") != std::string::npos &&
           l.find(std::string(" ") + put + ",1,0,0,0") != std::string::npos;
  });
  EXPECT_NE(held.find(" n=2 "), std::string::npos) << held << Recent();
  since = inst.Seen().size();
  EXPECT_TRUE(ClickPanelButton(e2e::Utf8(u8"持仓同步"))) << Ask("seen frame OptionSendOrder", "seen frame");
  EXPECT_TRUE(inst.WaitFor(std::string("rx0 OptionSendOrder OptionSync [PosSync&2;Y&") + call + "&B&1&", since, true))
      << Recent();

  // The quote board's option grid marks both legs as long positions: it
  // reads the plug-in's slots 18 and 19 when it paints.
  ASSERT_EQ(Ask("qb option 0", "qb option").rfind("qb option series=", 0), 0u) << Recent();
  const std::string chain = AskUntil("qb optionchain", "qb optionchain", [&](const std::string& l) {
    return l.find("series=ZCE|O|SR|401 ") != std::string::npos && l.find(call) != std::string::npos;
  });
  const std::size_t callsAt = chain.find(" calls=");
  ASSERT_NE(callsAt, std::string::npos) << chain;
  const std::string calls = chain.substr(callsAt + 7, chain.find(' ', callsAt + 7) - callsAt - 7);
  const std::size_t callAt = calls.find(call);
  ASSERT_NE(callAt, std::string::npos) << chain << Recent();
  const int row = static_cast<int>(std::count(calls.begin(), calls.begin() + static_cast<long>(callAt), ','));
  const std::string png = (std::filesystem::current_path() / "optionorder-chain-grid.png").string();
  const auto marker = [&](int side, int at) {
    EXPECT_EQ(Ask("qb optionpng " + png, "qb optionpng"), "qb optionpng 1");
    return Ask("qb optionleg " + std::to_string(side) + " " + std::to_string(at), "qb optionleg");
  };
  std::string longCall = marker(0, row);
  for (int i = 0; i < 50 && longCall == "qb optionleg 0"; ++i) {  // the legs reach the plug-in on ClientLink's time
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    longCall = marker(0, row);
  }
  const std::string longPut = marker(1, row);
  EXPECT_NE(longCall, "qb optionleg 0") << chain << Recent();
  EXPECT_NE(longCall, "qb optionleg none");
  EXPECT_EQ(longPut, longCall) << "both legs long";
}

// The option value service behind the panel: simfront's quotes of a call
// reach the row's bid and ask and the summary's premium through
// SharedServices; the bought call becomes a leg the plug-in's slots 18 and
// 19 give the quote board. (The fixed list's series expired by the clock,
// so the service has no sensitivities for them.)
TEST_F(OptionOrderChain, ACallShowsSimfrontsPricesAndIsALegOnceBought) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  ASSERT_EQ(inst.Control("price m2309 3800 3799 3801"), "OK");
  ASSERT_EQ(inst.Control("price m2309-C-3000 820 819 821"), "OK");
  const char call[] = "DCE|O|M|2309C3000";
  // The grid on page 7 shows the call's series, chosen in its exchange
  // list as a trader does: the panel follows the series the grid shows
  // (the grid names it again on each of its layouts), and keeps the
  // positions of that series only.
  const std::string series = "DCE|O|M|2309";
  const auto gridOnSeries = [&](const std::string& l) { return l.find(" series=" + series + " ") != std::string::npos; };
  if (!gridOnSeries(Ask("qf of OptionQuote 0 chain", "qf of")))
    ASSERT_TRUE(GridListPick(0, "DCE")) << Ask("qf of OptionQuote 0 lists", "qf of") << Recent();
  const std::string grid = AskUntil("qf of OptionQuote 0 chain", "qf of", gridOnSeries);
  ASSERT_TRUE(gridOnSeries(grid)) << grid << "\n" << Ask("qf of OptionQuote 0 lists", "qf of");
  const std::string followed = AskUntil("ao option read", "ao option", [&](const std::string& l) {
    return l.find(" series=" + series + " ") != std::string::npos;
  });
  ASSERT_NE(followed.find(" series=" + series + " "), std::string::npos) << followed << Recent();
  ASSERT_EQ(Ask(std::string("qf send 7 QuoteFrames OptionOrder TYPE&16;") + call + "&B;", "qf send"), "qf send");

  // Columns 6 and 7: simfront's bid and ask.
  const std::string quoted = AskUntil("ao option read", "ao option", [&](const std::string& l) {
    return l.find(std::string(" row0=") + call + ",B,1,") != std::string::npos &&
           l.find(",819.0,821.0") != std::string::npos;
  });
  ASSERT_NE(quoted.find(",819.0,821.0"), std::string::npos) << quoted << Recent() << inst.Logs();

  // The counter price takes the ask: 821 x 1 x 10 paid.
  EXPECT_TRUE(PickInPanelList(0, e2e::Utf8(u8"指定价"), e2e::Utf8(u8"对手价"))) << Ask("seen frame OptionSendOrder", "seen frame");
  const std::string priced = AskUntil("ao option summary", "ao option summary", [](const std::string& l) {
    return l.find(e2e::Utf8(u8"支出:8210.00 ")) != std::string::npos;
  });
  EXPECT_NE(priced.find(e2e::Utf8(u8"净支出:8210.00 支出:8210.00 收入:0.00 保证金:0.00 ")),
            std::string::npos)
      << priced;

  ASSERT_TRUE(PressSend()) << Recent();
  const std::string lots = LongLots("m2309-C-3000", 1);
  EXPECT_EQ(lots.rfind("OK long 1 ", 0), 0u) << lots;

  const std::string legs = AskUntil("ao option legs", "ao option legs", [&](const std::string& l) {
    return l.find(std::string(" ") + call + ",1,0,0,0") != std::string::npos;
  });
  EXPECT_EQ(legs, std::string("ao option legs n=1 ") + call + ",1,0,0,0") << Ask("ao option read", "ao option") << Recent();
}

// A stock-option series of 20001, simfront's stock-option account: the
// panel shows the stock lock button; locking 10000 shares of 510050 places
// a lock order simfront accepts; once every process has started again, the
// summary names the account's locked shares (text 1835), 10000 unlockable.
TEST_F(OptionOrderChain, LockedSharesShowInTheSummaryAfterARestart) {
  if (!std::filesystem::exists(inst.root() / "server/plugins/CtpEtfGateway/CtpEtfGateway.so"))
    GTEST_SKIP() << "CtpEtfGateway is not in this installation: the stock lock is not checked";
  const std::string option = "SSE|O|510050M|2306C02700";
  // 20001 chosen in the panel and the call of 510050 sent by the grid.
  auto strategy = [&]() -> std::string {
    const std::string sign = TradeLogin("20001", "sim123456", "SimFrontEtf");
    EXPECT_FALSE(sign.empty()) << Recent() << inst.Logs();
    // The account's drop-down (right of "账号") lists 20001 once ClientLink
    // holds its login: opened and its item clicked until it does.
    bool picked = false;
    for (int i = 0; i < 100 && !picked; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::string shown = e2e::FigureRightOf(PanelRuns(), e2e::Utf8(u8"账号"));
      picked = !shown.empty() && PickInPanelList(0, shown, "20001");
    }
    EXPECT_TRUE(picked) << Ask("seen frame OptionSendOrder", "seen frame") << Recent();
    EXPECT_EQ(Ask("qf send 7 QuoteFrames OptionOrder TYPE&16;" + option + "&B;", "qf send"), "qf send");
    return AskUntil("ao option read", "ao option", [&](const std::string& l) {
      return l.find(" account=20001 ") != std::string::npos && l.find(" row0=" + option + ",") != std::string::npos;
    });
  };
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const std::string rows = strategy();
  ASSERT_NE(rows.find(" lockbutton=1 "), std::string::npos) << rows << Recent();
  const std::size_t targetAt = rows.find(" target=");
  ASSERT_NE(targetAt, std::string::npos) << rows;
  const std::string target = rows.substr(targetAt + 8, rows.find(' ', targetAt + 8) - targetAt - 8);
  EXPECT_EQ(target, "SSE|T|FUNDS|510050") << rows;

  std::size_t since = inst.Seen().size();
  EXPECT_TRUE(LockShares("10000", 914)) << Ask("seen runs AutoOrder 913", "seen runs") << Recent();
  std::string accepted;
  for (std::size_t from = since; accepted.empty() && inst.WaitFor("lk orderrow push ", from, true);) {
    for (const std::string& row : Lines("lk orderrow push ", from))
      if (e2e::Field(row, "contract") == target && e2e::Field(row, "qty") == "10000") accepted = row;
    from = inst.Seen().size();
  }
  ASSERT_FALSE(accepted.empty()) << Recent() << inst.Logs();
  EXPECT_EQ(e2e::Field(accepted, "error"), "0") << accepted;

  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  SuiteSign().clear();
  ASSERT_TRUE(inst.WaitFor("lk state 10", inst.RunStart())) << inst.Logs();
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  ASSERT_NE(strategy().find(" lockbutton=1 "), std::string::npos) << Recent();
  const std::string summary = AskUntil("ao option summary", "ao option summary", [&](const std::string& l) {
    return l.find(e2e::Utf8(u8" 可解锁:10000 ")) != std::string::npos;
  });
  EXPECT_EQ(summary.rfind("ao option summary " + target + e2e::Utf8(u8" 可锁定:0 可解锁:10000 支出:"), 0), 0u)
      << summary << Recent() << inst.Logs();
}

}  // namespace
