// The main window's self-defined order pages in the whole chain (ServiceHost,
// SharedServices, the trade hub, the CTP gateway, simfront), 10001 and
// 10002 logged in on the firm site. On the installation's own ClickTrader
// and TradeViews, page 3 holding the horizontal page, the self-defined page
// and the order list of its link group: the horizontal page's boxes typed
// and its send button clicked place one order at simfront, and the account
// picked in a page's chooser is the one whose orders the list keeps. In the
// chain builds: the page's wait for its answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"
#include "OrderWindowChain.h"

namespace {

namespace fs = std::filesystem;
using e2e::Field;

// On ClickTrader's chain build, the page on the probe's own form: how many
// of a page's requests wait for their answer shows nowhere on screen.
class SelfOrderReadOutChain : public e2e::Chain {
 protected:
  static constexpr int kGroup = 3;
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN);
      e2e::UseFirmSite(inst);
    });
  }
  static void TearDownTestSuite() {
    sign_.clear();
    e2e::Chain::TearDownTestSuite();
  }
  void SetUp() override {
    e2e::Chain::SetUp();
    if (HasFatalFailure() || !sign_.empty()) return;
    sign_ = TradeLogin("10001", "sim123456", "SimFrontFirm");
    ASSERT_FALSE(sign_.empty()) << Recent() << inst.Logs();
    ASSERT_EQ(TradeLogin("10002", "sim123456", "SimFrontFirm"), sign_) << Recent() << inst.Logs();
  }
  void TearDown() override { Ask("ct self close", "ct self"); }

  // Opens the page of `kind` once ClickTrader's account list holds both
  // logins: the list fills from ClientLink's users on the plug-in's own
  // dispatch after the logins are ready, so a page opened at once may list
  // fewer; such a page is closed and opened again.
  std::string OpenWithBothAccounts(int kind) {
    const std::string want = "ct self open 10001,10002";
    std::string opened;
    for (int i = 0; i < 150; ++i) {
      if (i > 0) {
        Ask("ct self close", "ct self");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      opened = Ask("ct self open " + std::to_string(kind) + " " + std::to_string(kGroup), "ct self");
      if (opened == want) break;
    }
    return opened;
  }

  int Requests(const std::string& user, const std::string& request) {
    const std::string answer = inst.Control("request-count " + user + " " + request);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  static inline std::string sign_;
};

// One click of the horizontal page's send button: the check goes first, its
// passing answer sends the order once more with both flags clear, the
// final answer ends the page's wait, and simfront takes exactly one order
// insert.
TEST_F(SelfOrderReadOutChain, OneSendOfTheHorizontalPageWaitsForTheFinalAnswerOnly) {
  EXPECT_EQ(OpenWithBothAccounts(6), "ct self open 10001,10002") << Recent();
  EXPECT_EQ(Ask("ct self state", "ct self"), "ct self user 10001 pending 0");
  const int before = Requests("10001", "ReqOrderInsert");
  ASSERT_GE(before, 0);
  const std::size_t since = inst.Seen().size();
  const std::string sent = Ask("ct self horz SHFE|F|CU|2309 B 61220 1", "ct self");
  EXPECT_EQ(sent, "ct self sent 1") << Recent();
  // The order's row: the final request reached the gateway.
  std::string row;
  for (std::size_t from = since; row.empty() && inst.WaitFor("lk orderrow ", from, true);) {
    for (const std::string& line : Lines("lk orderrow ", from))
      if (Field(line, "contract") == "SHFE|F|CU|2309" && Field(line, "price") == "61220") row = line;
    from = inst.Seen().size();
  }
  ASSERT_FALSE(row.empty()) << Recent() << inst.Logs();
  EXPECT_EQ(Field(row, "qty"), "1") << row;
  // The final request's own answer ends the page's wait.
  std::string state;
  for (int i = 0; i < 300; ++i) {
    state = Ask("ct self state", "ct self");
    if (state == "ct self user 10001 pending 0") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(state, "ct self user 10001 pending 0") << Recent();
  EXPECT_EQ(Requests("10001", "ReqOrderInsert"), before + 1) << Recent() << inst.Logs();
  EXPECT_EQ(Ask("lk cancel " + Field(row, "id"), "lk cancel"), "lk cancel 0");
}

// The installation's own ClickTrader and TradeViews. MainShell's workspace
// holds on page 3 (link group 3) the horizontal page ("HorzOrder"), the
// self-defined page ("SelfOrder") and the order list ("OrderInfo"), and on
// page 2 (link group 2) an order list of its own.
class SelfOrderChain : public e2e::OrderWindowChain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      e2e::UseFirmSite(inst);
      fs::create_directories(inst.root() / "config/MainShell");
      std::ofstream(inst.root() / "config/MainShell/Workspace.dat", std::ios::trunc)
          << "korvane-workspace 1\nactive 3\npage 1\npage 2\npage 3\nmade 2\nmade 3\nframe OrderInfo 2 0 %\n"
             "frame HorzOrder 3 220 %\nframe SelfOrder 3 220 %\nframe OrderInfo 3 0 %\nend\n";
    });
  }
  static void TearDownTestSuite() {
    shownSign_.clear();
    e2e::Chain::TearDownTestSuite();
  }
  void SetUp() override {
    e2e::Chain::SetUp();
    if (HasFatalFailure() || !shownSign_.empty()) return;
    shownSign_ = TradeLogin("10001", "sim123456", "SimFrontFirm");
    ASSERT_FALSE(shownSign_.empty()) << Recent() << inst.Logs();
    ASSERT_EQ(TradeLogin("10002", "sim123456", "SimFrontFirm"), shownSign_) << Recent() << inst.Logs();
    ASSERT_EQ(ShowPageByItsTab(3), "mainstate shown 1 page 3") << Recent();
  }

  std::vector<e2e::Seen> FrameRuns(const std::string& zone) {
    return e2e::SeenItems(Ask("seen frame " + zone, "seen frame"), "seen frame ");
  }
  std::vector<e2e::Seen> MainEdits() { return e2e::SeenItems(Ask("seen edits main 0", "seen edits"), "seen edits "); }
  std::string FrameSays(const std::string& zone) {
    return Ask("seen frame " + zone, "seen frame") + "\n" + Ask("seen edits main 0", "seen edits");
  }
  const e2e::Seen* RunOf(const std::vector<e2e::Seen>& runs, const std::string& text) {
    const auto run = std::find_if(runs.begin(), runs.end(), [&](const e2e::Seen& r) { return r.text == text; });
    return run != runs.end() ? &*run : nullptr;
  }
  // The horizontal page's box under its caption (its captions head a row
  // of boxes); an empty box when none shows.
  e2e::Seen HorzBox(const std::string& caption) {
    const std::vector<e2e::Seen> runs = FrameRuns("HorzOrder");
    const e2e::Seen* label = RunOf(runs, caption);
    e2e::Seen found;
    if (label == nullptr) return found;
    const int middle = label->x + label->w / 2;
    for (const e2e::Seen& edit : MainEdits())
      if (edit.x <= middle && edit.x + edit.w >= label->x && edit.y >= label->y + label->h - 2 &&
          edit.y <= label->y + label->h + 20)
        found = edit;
    return found;
  }
  // The self-defined page's box right of its caption on its row.
  e2e::Seen SelfBox(const std::string& caption) {
    const std::vector<e2e::Seen> runs = FrameRuns("SelfOrder");
    const e2e::Seen* label = RunOf(runs, caption);
    e2e::Seen found;
    if (label == nullptr) return found;
    for (const e2e::Seen& edit : MainEdits())
      if (edit.x >= label->x + label->w - 2 && edit.y < label->y + label->h && edit.y + edit.h > label->y &&
          (found.w == 0 || edit.x < found.x))
        found = edit;
    return found;
  }
  // The box clicked, emptied and typed into (then Enter when `enter`).
  bool TypeInto(const e2e::Seen& box, const std::string& text, bool enter) {
    return box.w > 0 && Ask("seen type main 0 " + std::to_string(box.x + box.w / 2) + " " +
                                std::to_string(box.y + box.h / 2) + (enter ? " 1 " : " 0 ") + text,
                            "seen type") == "seen type sent";
  }
  bool ClickMain(int x, int y) {
    return Ask("seen click main 0 " + std::to_string(x) + " " + std::to_string(y), "seen click") == "seen click sent";
  }
  bool ClickFrameText(const std::string& zone, const std::string& text) {
    const std::vector<e2e::Seen> runs = FrameRuns(zone);
    const e2e::Seen* run = RunOf(runs, text);
    return run != nullptr && ClickMain(run->x + run->w / 2, run->y + run->h / 2);
  }
  // The account a page's title shows beside the page's name (its chooser):
  // the run right of the name on its row that is an account number.
  e2e::Seen ChosenRun(const std::string& zone, const std::string& name) {
    const std::vector<e2e::Seen> runs = FrameRuns(zone);
    const e2e::Seen* title = RunOf(runs, name);
    e2e::Seen found;
    if (title == nullptr) return found;
    for (const e2e::Seen& r : runs)
      if (r.x > title->x + title->w && std::abs((r.y + r.h / 2) - (title->y + title->h / 2)) <= 4 &&
          !r.text.empty() && r.text.find_first_not_of("0123456789") == std::string::npos)
        found = r;
    return found;
  }
  std::string ChosenUntil(const std::string& zone, const std::string& name, const std::string& user) {
    std::string shown;
    for (int i = 0; i < 200; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      shown = ChosenRun(zone, name).text;
      if (shown == user) break;
    }
    return shown;
  }
  // The chooser clicked, the account typed into its drop-down's search and
  // Enter, as a trader picks one: the account the title shows then.
  std::string ChooseAccount(const std::string& zone, const std::string& name, const std::string& user) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const e2e::Seen chooser = ChosenRun(zone, name);
      if (chooser.w == 0) return {};
      const int windows = Windows();
      if (!ClickMain(chooser.x + chooser.w / 2, chooser.y + chooser.h / 2)) return {};
      if (Windows(windows + 1) > windows) {
        EXPECT_EQ(Ask("wintype " + user, "wintype"), "wintype sent");
        EXPECT_EQ(Ask("winkey 13", "winkey"), "winkey sent");
      }
      if (ChosenUntil(zone, name, user) == user) break;
    }
    return ChosenRun(zone, name).text;
  }
  e2e::DrawnList OrderListUntil(const std::function<bool(const e2e::DrawnList&)>& want) {
    e2e::DrawnList list;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      list = e2e::ReadDrawnList(Ask("seen frame OrderInfo", "seen frame"));
      if (want(list)) break;
    }
    return list;
  }
  // The list's rows of copper at that price (its 委托价 column), as drawn.
  static std::vector<const e2e::DrawnList::Row*> RowsAt(const e2e::DrawnList& list, double price) {
    std::vector<const e2e::DrawnList::Row*> rows;
    for (const e2e::DrawnList::Row& row : list.rows)
      if (e2e::AmountOf(list.Cell(row, e2e::Utf8(u8"委托价"))) == price) rows.push_back(&row);
    return rows;
  }
  int Requests(const std::string& user, const std::string& request) {
    const std::string answer = inst.Control("request-count " + user + " " + request);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  // The horizontal page's boxes filled as a trader fills them and its send
  // button (下单) clicked.
  // A box of the horizontal page typed into until it shows `shown` (typed
  // again while it does not: the contract's first data, as it comes, puts
  // its own price into the price box).
  bool TypeHorzUntil(const std::string& caption, const std::string& typed, bool enter, const std::string& shown) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (HorzBox(caption).text == shown) return true;
      if (!TypeInto(HorzBox(caption), typed, enter)) return false;
      for (int i = 0; i < 30 && HorzBox(caption).text != shown; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return HorzBox(caption).text == shown;
  }
  // The horizontal page's boxes filled as a trader fills them, checked
  // once more, and its send button (下单) clicked.
  void SendFromHorzPage(const std::string& price, const std::string& lots) {
    const std::string contract = e2e::Utf8(u8"合约"), priceBox = e2e::Utf8(u8"价格"), lotsBox = e2e::Utf8(u8"数量");
    ASSERT_TRUE(TypeHorzUntil(contract, "cu2309", true, "CU2309")) << FrameSays("HorzOrder");
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(TypeHorzUntil(priceBox, price, false, price)) << FrameSays("HorzOrder");
      ASSERT_TRUE(TypeHorzUntil(lotsBox, lots, false, lots)) << FrameSays("HorzOrder");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (HorzBox(contract).text == "CU2309" && HorzBox(priceBox).text == price && HorzBox(lotsBox).text == lots) break;
    }
    ASSERT_EQ(HorzBox(priceBox).text, price) << FrameSays("HorzOrder");
    ASSERT_TRUE(ClickFrameText("HorzOrder", e2e::Utf8(u8"下单"))) << FrameSays("HorzOrder");
  }

  static inline std::string shownSign_;
};

// One click of the horizontal page's send button after its boxes are typed:
// simfront takes exactly one order insert, and the order list shows the
// one order at its price, 10001's; a double click on it cancels it.
TEST_F(SelfOrderChain, OneSendOfTheHorizontalPagePlacesOneOrder) {
  EXPECT_EQ(ChosenUntil("HorzOrder", e2e::Utf8(u8"横向下单"), "10001"), "10001") << FrameSays("HorzOrder");
  const int before = Requests("10001", "ReqOrderInsert");
  ASSERT_GE(before, 0);
  const std::size_t since = inst.Seen().size();
  SendFromHorzPage("61220", "1");
  if (HasFatalFailure()) return;
  OrderWindowPicture("self-order-pages", "main 0");
  std::string row;
  for (std::size_t from = since; row.empty() && inst.WaitFor("lk orderrow ", from, true);) {
    for (const std::string& line : Lines("lk orderrow ", from))
      if (Field(line, "contract") == "SHFE|F|CU|2309" && Field(line, "price") == "61220") row = line;
    from = inst.Seen().size();
  }
  ASSERT_FALSE(row.empty()) << FrameSays("HorzOrder") << "\n" << Recent() << inst.Logs();
  EXPECT_EQ(Field(row, "qty"), "1") << row;
  const std::string account = e2e::Utf8(u8"资金账号"), lots = e2e::Utf8(u8"委托量");
  const e2e::DrawnList listed = OrderListUntil([](const e2e::DrawnList& l) { return RowsAt(l, 61220).size() == 1; });
  ASSERT_EQ(RowsAt(listed, 61220).size(), 1u) << listed.Describe();
  EXPECT_EQ(listed.Cell(*RowsAt(listed, 61220)[0], account), "10001") << listed.Describe();
  EXPECT_EQ(listed.Cell(*RowsAt(listed, 61220)[0], lots), "1") << listed.Describe();
  EXPECT_EQ(Requests("10001", "ReqOrderInsert"), before + 1) << Recent() << inst.Logs();

  // The cancel: a double click on its drawn row, the question confirmed.
  const std::string idHead = e2e::Utf8(u8"委托号");
  const std::string id = listed.Cell(*RowsAt(listed, 61220)[0], idHead);
  const std::string spot = e2e::SettledCellSpot(
      [&] { return e2e::ReadDrawnList(Ask("seen frame OrderInfo", "seen frame")); },
      [&](const e2e::DrawnList& l) { return l.RowWith(idHead, id); }, idHead);
  ASSERT_FALSE(spot.empty()) << Recent();
  const int windows = Windows();
  EXPECT_EQ(Ask("dblclick " + spot, "dblclick"), "dblclick sent");
  const std::string cancelled = Ask("seen text TradeViews 573", "seen text").substr(10);
  const e2e::DrawnList after = OrderListUntil([&](const e2e::DrawnList& l) {
    if (Windows() > windows) Ask("box enter", "box ");
    const e2e::DrawnList::Row* r = l.RowWith(idHead, id);
    return r != nullptr && l.Cell(*r, e2e::Utf8(u8"状态")) == cancelled;
  });
  const e2e::DrawnList::Row* gone = after.RowWith(idHead, id);
  ASSERT_NE(gone, nullptr) << after.Describe();
  EXPECT_EQ(after.Cell(*gone, e2e::Utf8(u8"状态")), cancelled) << after.Describe();
}

// The self-defined page offers both accounts; the account picked in its
// chooser is sent to the views of its link group, whose order list keeps
// only that account's orders. Each order is placed from the horizontal
// page for the account it shows.
TEST_F(SelfOrderChain, TheChosenAccountFiltersTheOrderListOfTheLinkGroup) {
  const std::string self = e2e::Utf8(u8"闪电下单"), horz = e2e::Utf8(u8"横向下单");
  EXPECT_EQ(ChosenUntil("SelfOrder", self, "10001"), "10001") << FrameSays("SelfOrder");
  SendFromHorzPage("61230", "1");
  if (HasFatalFailure()) return;
  const std::string account = e2e::Utf8(u8"资金账号");
  auto accountsAt = [&](const e2e::DrawnList& l, double price) {
    std::vector<std::string> out;
    for (const e2e::DrawnList::Row* r : RowsAt(l, price)) out.push_back(l.Cell(*r, account));
    return out;
  };
  using Accounts = std::vector<std::string>;
  e2e::DrawnList list = OrderListUntil([&](const auto& l) { return accountsAt(l, 61230) == Accounts{"10001"}; });
  ASSERT_EQ(accountsAt(list, 61230), Accounts{"10001"}) << list.Describe();

  // 10002 picked in the horizontal page: its order, 10002's.
  ASSERT_EQ(ChooseAccount("HorzOrder", horz, "10002"), "10002") << FrameSays("HorzOrder");
  SendFromHorzPage("61240", "1");
  if (HasFatalFailure()) return;
  list = OrderListUntil([&](const auto& l) {
    return accountsAt(l, 61240) == Accounts{"10002"} && accountsAt(l, 61230).empty();
  });
  EXPECT_EQ(accountsAt(list, 61240), Accounts{"10002"}) << list.Describe() << Recent();
  EXPECT_TRUE(accountsAt(list, 61230).empty()) << "10001's order under 10002\n" << list.Describe();

  // The self-defined page's chooser: 10001 picked, the list keeps 10001's.
  ASSERT_EQ(ChooseAccount("SelfOrder", self, "10001"), "10001") << FrameSays("SelfOrder");
  list = OrderListUntil([&](const auto& l) {
    return accountsAt(l, 61230) == Accounts{"10001"} && accountsAt(l, 61240).empty();
  });
  EXPECT_EQ(accountsAt(list, 61230), Accounts{"10001"}) << list.Describe();
  EXPECT_TRUE(accountsAt(list, 61240).empty()) << "10002's order under 10001\n" << list.Describe();
  // And 10002 picked there: the list keeps 10002's.
  ASSERT_EQ(ChooseAccount("SelfOrder", self, "10002"), "10002") << FrameSays("SelfOrder");
  list = OrderListUntil([&](const auto& l) {
    return accountsAt(l, 61240) == Accounts{"10002"} && accountsAt(l, 61230).empty();
  });
  EXPECT_EQ(accountsAt(list, 61240), Accounts{"10002"}) << list.Describe();
  EXPECT_TRUE(accountsAt(list, 61230).empty()) << "10001's order under 10002\n" << list.Describe();
  OrderWindowPicture("self-order-chosen", "main 0");
}

// Orders of 10001 and 10002 placed through ClientLink as another plug-in
// places them: page 2's order list, in no page's link group, shows both;
// the account picked in the self-defined page's chooser leaves only that
// account's orders in the list of its own group (each of its rows that
// account's), and page 2's list keeps both.
TEST_F(SelfOrderChain, AnAccountPickedInTheChooserLeavesOnlyItsOrdersInTheListOfItsGroup) {
  const std::string first = InsertFor("10001", shownSign_, "SHFE|F|CU|2309 2 BO 61200 1");
  const std::string second = InsertFor("10002", shownSign_, "SHFE|F|CU|2309 2 BO 61210 1");
  ASSERT_FALSE(first.empty() || second.empty()) << Recent();
  const std::string idHead = e2e::Utf8(u8"委托号"), account = e2e::Utf8(u8"资金账号");
  auto shows = [&](const e2e::DrawnList& l, const std::string& id) { return l.RowWith(idHead, id) != nullptr; };
  auto bothShown = [&] {
    const e2e::DrawnList list = OrderListUntil([&](const auto& l) { return shows(l, first) && shows(l, second); });
    EXPECT_TRUE(shows(list, first)) << list.Describe() << Recent();
    EXPECT_TRUE(shows(list, second)) << list.Describe();
  };
  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  bothShown();
  OrderWindowPicture("self-order-other-group", "main 0");

  ASSERT_EQ(ShowPageByItsTab(3), "mainstate shown 1 page 3") << Recent();
  const std::string self = e2e::Utf8(u8"闪电下单");
  auto onlyOf = [&](const e2e::DrawnList& l, const std::string& user) {
    // The order rows (the status line under them names the filter).
    for (const e2e::DrawnList::Row& row : l.rows) {
      const std::string id = l.Cell(row, idHead);
      if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos && l.Cell(row, account) != user)
        return false;
    }
    return true;
  };
  for (const auto& [pickedUser, keptId, leftId] : {std::tuple{"10001", first, second}, std::tuple{"10002", second, first}}) {
    const std::string user = pickedUser, kept = keptId, left = leftId;
    ASSERT_EQ(ChooseAccount("SelfOrder", self, user), user) << FrameSays("SelfOrder");
    const e2e::DrawnList list = OrderListUntil(
        [&](const auto& l) { return shows(l, kept) && !shows(l, left) && onlyOf(l, user); });
    EXPECT_TRUE(shows(list, kept)) << user << "\n" << list.Describe() << Recent() << inst.Logs();
    EXPECT_FALSE(shows(list, left)) << user << "\n" << list.Describe();
    EXPECT_TRUE(onlyOf(list, user)) << user << "\n" << list.Describe();
  }
  OrderWindowPicture("self-order-filtered", "main 0");

  ASSERT_EQ(ShowPageByItsTab(2), "mainstate shown 1 page 2") << Recent();
  bothShown();
  EXPECT_EQ(ShowPageByItsTab(3), "mainstate shown 1 page 3") << Recent();
  for (const std::string& id : {first, second}) EXPECT_EQ(Ask("lk cancel " + id, "lk cancel"), "lk cancel 0");
}

}  // namespace
