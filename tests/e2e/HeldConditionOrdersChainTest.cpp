// Held condition orders in the whole chain as a trader meets them: the
// condition order window opened by a click on the button under the
// click-order window's panel, its held orders listed in that window's
// condition list and cancelled or changed from the list's menu (a right
// click on the row, the drawn command clicked), their fills in page 2's
// fills tab and order view, the timed close picked from the menu of page 2's
// position list (the installation's own ClickTrader and TradeViews, read off
// the screen). The condition window, its change dialog and the timed
// order dialog are filled in and sent by clicks and keys where they draw
// their boxes, lists and buttons; the client runs AutoOrder's chain build,
// whose "ao" commands tell when its windows show and what they hold;
// ServiceHost the cloud session to simfront's order cloud.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ConditionWindow.h"

namespace {

void UseHeldOrderBuilds(e2e::Installation& inst) {
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
}

std::vector<std::string> SplitHeldText(const std::string& text, char by) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, by);) out.push_back(part);
  return out;
}

class HeldConditionOrdersChain : public e2e::ConditionWindowChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseHeldOrderBuilds); }
  static void TearDownTestSuite() {
    HeldSign().clear();
    e2e::Chain::TearDownTestSuite();
  }
  // One login serves the suite (the shipped 'c' site refuses a second
  // login of a ready user).
  static std::string& HeldSign() {
    static std::string sign;
    return sign;
  }
  std::string Login() {
    if (HeldSign().empty()) HeldSign() = TradeLogin("10001", "sim123456");
    return HeldSign();
  }

  // The condition order window opened by a click on the button under the
  // click-order window's panel (the window shown by the space bar on page
  // 2, copper typed into its contract box), shown once the cloud is ready
  // and a last price shows (the market ticking until a trade gives one);
  // what it draws then.
  CondSeen OpenedFromThePanel() {
    EXPECT_TRUE(OrderWindowButtonClicked("cu2309", "CU2309", e2e::Utf8(u8"条件单")))
        << Ask("seen runs ClickTrader 501", "seen runs") << "\n" << Recent();
    return CondShownReady();
  }
  // simfront's held orders of 10001 once `done` holds for them (the market
  // ticking between the looks when `ticking`).
  std::string CloudOrders(const std::function<bool(const std::string&)>& done, bool ticking = false) {
    return CloudOrdersUntil("10001", done, ticking);
  }
  // The cloud's orders as (order id, kind and state) pairs.
  static std::vector<std::pair<std::string, std::string>> Held(const std::string& line) {
    const std::vector<std::string> w = SplitHeldText(line, ' ');
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 2; i + 4 <= w.size(); i += 4) out.push_back({w[i + 1], w[i + 2] + w[i + 3]});
    return out;
  }
  // The kind and state of the cloud's order `id` in a "cloud-orders" line
  // ("D2"), empty when it is not listed.
  static std::string KindStateOf(const std::string& line, const std::string& id) {
    for (const auto& [held, kindState] : Held(line))
      if (held == id) return kindState;
    return {};
  }
  // The cloud's orders of 10001 listed now (those earlier cases fired stay
  // listed for the day).
  std::set<std::string> CloudIds() {
    std::set<std::string> ids;
    for (const auto& [id, kindState] : Held(inst.Control("cloud-orders 10001"))) ids.insert(id);
    return ids;
  }
  // The id of an order of the line in `kindState` that `before` did not list; empty when none.
  static std::string NewIn(const std::string& line, const std::set<std::string>& before, const std::string& kindState) {
    for (const auto& [id, held] : Held(line))
      if (held == kindState && before.count(id) == 0) return id;
    return {};
  }
  // The click-order window's list under the tab `tab` (条件单, 止损单) once
  // it lists `rows` orders of copper in `state` (30 s at most): those it
  // lists in that state.
  int HeldListed(const std::string& tab, e2e::ShownState state, int rows) {
    if (!ShowPage(2) || !OrderWindowShown()) return -1;
    const std::string text = StateShown(state);
    return RowsIn(OrderWindowTab(tab, [&](const e2e::DrawnList& l) { return RowsIn(l, "cu2309", text) == rows; }),
                  "cu2309", text);
  }
  // A right click on copper's row in `state` of the click-order window's
  // condition list, where the row draws once the list has settled, and the
  // command of the menu it opens drawn as TradeViews' text `item` clicked:
  // the menu's answer ("drawnmenu sent").
  std::string PickFromRowMenu(e2e::ShownState state, int item) {
    const std::string text = StateShown(state), command = Ask("seen text TradeViews " + std::to_string(item), "seen text").substr(10);
    const auto row = [&](const e2e::DrawnList& l) -> const e2e::DrawnList::Row* {
      for (const e2e::DrawnList::Row& r : l.rows)
        if (l.Cell(r, e2e::Utf8(u8"合约")) == "cu2309" && l.Cell(r, e2e::Utf8(u8"状态")) == text) return &r;
      return nullptr;
    };
    if (!OrderWindowShown()) return "no window";
    const std::string spot = e2e::SettledCellSpot(
        [&] { return OrderWindowTab(e2e::Utf8(u8"条件单"), [&](const e2e::DrawnList& l) { return row(l) != nullptr; }); },
        row, e2e::Utf8(u8"合约"));
    if (spot.empty()) return "no row";
    EXPECT_EQ(Ask("seenpress right ClickTrader 501 " + spot, "seenpress"), "seenpress sent");
    return AskUntil("drawnmenu " + command, "drawnmenu", [](const std::string& l) { return l != "drawnmenu none"; });
  }
  // simfront's long lots of copper 2309 in 10001's account.
  int LongLots() {
    const std::string line = inst.Control("position 10001 cu2309");
    return line.rfind("OK long ", 0) == 0 ? std::atoi(line.c_str() + 8) : -1;
  }
  // Logged in with the cloud session ready and copper at 68,000: whether
  // all of that came.
  bool Ready() {
    const bool ready = !Login().empty() && AwaitSimfront("order cloud: login of 10001 accepted");
    return ready && inst.Control("price cu2309 68000") == "OK";
  }
  // The last price the window shows once opened from the panel, 0 when
  // none shows.
  long LastOnceOpened() {
    const CondSeen shown = OpenedFromThePanel();
    EXPECT_GT(shown.last, 0) << CondSays() << Recent();
    EXPECT_TRUE(shown.Has("cu2309  CU2309")) << CondSays();
    return shown.last;
  }
  // The id of the cloud's order of that kind and state once it holds one.
  std::string CloudOrderOf(const std::string& kindState) {
    const std::string line = CloudOrders([&](const std::string& l) {
      for (const auto& [id, held] : Held(l))
        if (held == kindState) return true;
      return false;
    });
    for (const auto& [id, held] : Held(line))
      if (held == kindState) return id;
    return {};
  }
  // The click-order window's condition list once it lists `rows` waiting
  // orders of copper (30 s at most): the waiting ones it lists.
  int ConditionsWaiting(int rows) { return HeldListed(e2e::Utf8(u8"条件单"), e2e::ShownState::Waiting, rows); }
};

TEST_F(HeldConditionOrdersChain, OpenedFromThePanelListedCancelledAndFired) {
  ASSERT_TRUE(Ready()) << Recent() << inst.Logs();
  ASSERT_TRUE(ShowPage(2)) << Recent();
  const std::set<std::string> fillsBefore = FillNumbersShown();

  // A click on the button under the click-order window's panel shows the
  // window on the panel's account and contract.
  const long last = LastOnceOpened();
  ASSERT_GT(last, 60000) << Recent();
  const std::string far = std::to_string(last + 1000 * 10);

  // Last >= the last + 1,000 ticks: held; after 20 steps of the market it is
  // still waiting in the click-order window's condition list.
  ASSERT_TRUE(FillLastCondition(">=", far, "5", "1")) << Ask("seen runs AutoOrder 44", "seen runs") << Recent();
  EXPECT_TRUE(SentByClick()) << Ask("ao cond read", "ao cond") << Recent();
  const std::string farId = CloudOrderOf("D2");
  ASSERT_FALSE(farId.empty()) << inst.Control("cloud-orders 10001") << inst.Logs();
  for (int i = 0; i < 20; ++i) ASSERT_EQ(inst.Control("tick"), "OK");
  EXPECT_EQ(ConditionsWaiting(1), 1) << "waiting in the condition list";
  std::string cloud = inst.Control("cloud-orders 10001");
  EXPECT_NE(cloud.find(" " + farId + " D 2"), std::string::npos) << "held through the steps: " << cloud;

  // Its menu's cancel (the fourth command: the condition menu's texts start
  // at TradeViews' 190) cancels it at the cloud; it leaves the list.
  EXPECT_EQ(PickFromRowMenu(e2e::ShownState::Waiting, 193), "drawnmenu sent") << Recent();
  cloud = CloudOrders([&](const std::string& l) { return l.find(" " + farId + " D ") == std::string::npos; });
  EXPECT_EQ(cloud.find(" " + farId + " D "), std::string::npos) << "cancelled at the cloud: " << cloud;
  EXPECT_EQ(ConditionsWaiting(0), 0) << "no longer waiting once cancelled";

  // Last <= the last + 20 ticks holds at once: confirmed, it fires and
  // simfront's fill, a buy of copper, comes to page 2's fills tab.
  ASSERT_TRUE(ClickOrderWindowText(e2e::Utf8(u8"条件单"))) << Recent();
  ASSERT_EQ(AskUntil("ao cond read", "ao cond", [](const std::string& l) { return l.rfind("ao cond shown=1 ", 0) == 0; })
                .rfind("ao cond shown=1 ", 0),
            0u)
      << Recent();
  ASSERT_TRUE(FillLastCondition("<=", std::to_string(last + 20 * 10), "5", "1"))
      << Ask("seen runs AutoOrder 44", "seen runs") << Recent();
  EXPECT_TRUE(SentByClick()) << Ask("ao cond read", "ao cond") << Recent();
  cloud = CloudOrders([](const std::string& l) { return l.find(" D H") != std::string::npos; }, true);
  EXPECT_NE(cloud.find(" D H"), std::string::npos) << cloud << inst.Logs();
  const e2e::DrawnList fills = FillsNew(fillsBefore, "cu2309", e2e::Utf8(u8"买"));
  EXPECT_EQ(NewFillsIn(fills, fillsBefore, "cu2309", e2e::Utf8(u8"买")), 1)
      << fills.Describe() << "\n" << inst.Control("position 10001");
}

}  // namespace

namespace {

// A condition order sent from the window and held by the cloud outlives a
// restart of every process (simfront reads its store back; ServiceHost and
// the client are new): after the next login the condition-order list shows
// it working again, and it fires when simfront's price reaches its trigger.
TEST_F(HeldConditionOrdersChain, SentFromTheWindowHeldThroughARestartAndFiredAfterIt) {
  ASSERT_TRUE(Ready()) << Recent() << inst.Logs();
  const long last = LastOnceOpened();
  ASSERT_GT(last, 60000) << Recent();
  ASSERT_TRUE(FillLastCondition(">=", std::to_string(last + 30 * 10), "5", "1"))
      << Ask("seen runs AutoOrder 44", "seen runs") << Recent();
  EXPECT_TRUE(SentByClick()) << Ask("ao cond read", "ao cond") << Recent();
  const std::string id = CloudOrderOf("D2");
  ASSERT_FALSE(id.empty()) << inst.Control("cloud-orders 10001") << inst.Logs();

  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  // Lines from here on are the new processes' (what the old ones still
  // wrote came in before them).
  const std::size_t restarted = inst.RunStart();
  HeldSign().clear();
  ASSERT_TRUE(inst.WaitFor("lk state 10", restarted)) << inst.Logs();
  ASSERT_FALSE(Login().empty()) << Recent() << inst.Logs();
  // Waiting in the click-order window's condition list again, as the
  // cloud's one waiting order of 10001 (under the number the cloud's new
  // session gives it; the list draws the client's own order numbers, so
  // the two are matched as the one waiting copper order each shows).
  EXPECT_EQ(ConditionsWaiting(1), 1) << "waiting in the list after the restart";
  std::string again;
  const std::string held = CloudOrders([&](const std::string& l) {
    int waiting = 0;
    for (const auto& [heldId, kindState] : Held(l))
      if (kindState == "D2") ++waiting, again = heldId;
    return waiting == 1;
  });
  // (Orders an earlier case fired the same day are listed beside it, fired.)
  int waitingAtTheCloud = 0;
  for (const auto& [heldId, kindState] : Held(held)) waitingAtTheCloud += kindState == "D2" ? 1 : 0;
  EXPECT_EQ(waitingAtTheCloud, 1) << held;
  ASSERT_FALSE(again.empty()) << held << inst.Logs();

  const int before = LongLots();
  ASSERT_EQ(inst.Control("price cu2309 " + std::to_string(last + 40 * 10)), "OK");
  const std::string fired =
      CloudOrders([&](const std::string& l) { return l.find(" " + again + " D H") != std::string::npos; });
  EXPECT_NE(fired.find(" " + again + " D H"), std::string::npos) << again << ": " << fired;
  int lots = before;
  for (int i = 0; i < 300 && lots <= before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lots = LongLots();
  }
  EXPECT_EQ(lots, before + 1) << inst.Control("position 10001");
}

// The list's "change" command on a held order: the change dialog opens on
// it and the order waits suspended ('D') at the cloud until the dialog
// ends; Cancel resumes it; a change that holds at once (confirmed) cancels
// the old order and sends the new one, which fires and fills.
TEST_F(HeldConditionOrdersChain, ChangedFromTheConditionListsMenu) {
  ASSERT_TRUE(Ready()) << Recent() << inst.Logs();
  const long last = LastOnceOpened();
  ASSERT_GT(last, 60000) << Recent();
  ASSERT_TRUE(FillLastCondition(">=", std::to_string(last + 1000 * 10), "5", "1"))
      << Ask("seen runs AutoOrder 44", "seen runs") << Recent();
  EXPECT_TRUE(SentByClick()) << Ask("ao cond read", "ao cond") << Recent();
  const std::string oldId = CloudOrderOf("D2");
  ASSERT_FALSE(oldId.empty()) << inst.Control("cloud-orders 10001") << inst.Logs();
  std::string cloud;
  ASSERT_EQ(ConditionsWaiting(1), 1) << "waiting in the condition list";
  // The menu's change command: its third (TradeViews' text 192).
  const int change = 192;
  const int longBefore = LongLots();

  // Opened, the order is suspended; Cancel resumes it.
  EXPECT_EQ(PickFromRowMenu(e2e::ShownState::Waiting, change), "drawnmenu sent") << Recent();
  std::string dialog =
      AskUntil("ao modify read", "ao modify", [](const std::string& l) { return l.rfind("ao modify open=1 ", 0) == 0; });
  ASSERT_EQ(dialog.rfind("ao modify open=1 ", 0), 0u) << dialog << Recent();
  cloud = CloudOrders([&](const std::string& l) { return l.find(" " + oldId + " D D") != std::string::npos; });
  EXPECT_NE(cloud.find(" " + oldId + " D D"), std::string::npos) << "suspended at the cloud: " << cloud;
  EXPECT_EQ(HeldListed(e2e::Utf8(u8"条件单"), e2e::ShownState::Suspended, 1), 1) << "suspended in the list";
  // Its cancel button (AutoOrder's text 74) clicked in the dialog (its
  // title AutoOrder's text 89).
  condWindow = "AutoOrder 89";
  EXPECT_TRUE(ClickCond(AutoOrderText(74))) << Ask("seen runs " + condWindow, "seen runs");
  condWindow = "AutoOrder 44";
  cloud = CloudOrders([&](const std::string& l) { return l.find(" " + oldId + " D 2") != std::string::npos; });
  EXPECT_NE(cloud.find(" " + oldId + " D 2"), std::string::npos) << "working again: " << cloud;
  ASSERT_EQ(ConditionsWaiting(1), 1) << "waiting in the list again";
  EXPECT_EQ(AskUntil("ao modify read", "ao modify", [](const std::string& l) { return l.rfind("ao modify open=0 ", 0) == 0; })
                .rfind("ao modify open=0 ", 0),
            0u);

  // Opened again and changed to last >= the last - 20 ticks, which holds at
  // once (confirmed): the old order ends cancelled, the new one fires.
  EXPECT_EQ(PickFromRowMenu(e2e::ShownState::Waiting, change), "drawnmenu sent") << Recent();
  dialog =
      AskUntil("ao modify read", "ao modify", [](const std::string& l) { return l.rfind("ao modify open=1 ", 0) == 0; });
  ASSERT_EQ(dialog.rfind("ao modify open=1 ", 0), 0u) << dialog << Recent();
  // The dialog shows the order's >=; the new trigger typed beside it.
  condWindow = "AutoOrder 89";
  EXPECT_GT(CondRun(">=").w, 0) << Ask("seen runs " + condWindow, "seen runs");
  EXPECT_TRUE(TypeBeside(">=", std::to_string(last - 20 * 10))) << Ask("seen edits " + condWindow, "seen edits");
  const std::set<std::string> listedBefore = CloudIds();
  const int windows = Windows();
  // Its OK button (text 75) clicked; the question it asks confirmed.
  EXPECT_TRUE(ClickCond(AutoOrderText(75))) << Ask("seen runs " + condWindow, "seen runs");
  condWindow = "AutoOrder 44";
  Windows(windows + 1);
  EXPECT_EQ(Ask("box enter", "box "), "box sent");
  dialog = AskUntil("ao modify read", "ao modify", [](const std::string& l) { return l.rfind("ao modify open=0 ", 0) == 0; });
  EXPECT_EQ(dialog.rfind("ao modify open=0 ", 0), 0u) << dialog;
  cloud = CloudOrders(
      [&](const std::string& l) {
        return l.find(" " + oldId + " D ") == std::string::npos && !NewIn(l, listedBefore, "DH").empty();
      },
      true);
  EXPECT_EQ(cloud.find(" " + oldId + " D "), std::string::npos) << "the old order cancelled: " << cloud;
  EXPECT_FALSE(NewIn(cloud, listedBefore, "DH").empty()) << "the new order fired: " << cloud << inst.Logs();
  int lots = longBefore;
  for (int i = 0; i < 300 && lots <= longBefore; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lots = LongLots();
  }
  EXPECT_EQ(lots, longBefore + 1) << "the new order's lot filled at simfront\n" << inst.Logs();
  EXPECT_EQ(ConditionsWaiting(0), 0) << "neither order waits in the list";
}

}  // namespace

namespace {

// How far the cases have moved simfront's clock ahead of the wall clock
// (KeepInTradingDay below; simfront's clock runs on from where it is set).
std::time_t g_heldClockShift = 0;

// China's local time on simfront's clock `ahead` seconds from now, as
// YYYYMMDDhhmmss.
std::string ChinaTimeIn(int ahead) {
  const std::time_t t = std::time(nullptr) + 8 * 3600 + g_heldClockShift + ahead;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &tm);
  return text;
}

// Keeps the next `span` seconds of simfront's clock inside one trading day,
// which begins at 18:00 China time: a held order's time past that start
// belongs to the next trading day, so a day order for it counts as passed
// and fires at once. When the span would reach 18:00, simfront's clock is
// moved to just after it first (the cases' times follow it).
void KeepInTradingDay(e2e::Installation& inst, int span) {
  const std::string now = ChinaTimeIn(0);
  const int second = std::stoi(now.substr(8, 2)) * 3600 + std::stoi(now.substr(10, 2)) * 60 + std::stoi(now.substr(12, 2));
  if (second >= 18 * 3600 || second + span < 18 * 3600) return;
  g_heldClockShift += 18 * 3600 + 10 - second;
  EXPECT_EQ(inst.Control("clock " + ChinaTimeIn(0)), "OK");
}

// A time condition two minutes ahead is held until simfront's clock jumps
// three minutes on; then it fires into the account and fills.
TEST_F(HeldConditionOrdersChain, ATimeConditionFiresWhenTheClockPassesIt) {
  ASSERT_TRUE(Ready()) << Recent() << inst.Logs();
  ASSERT_GT(LastOnceOpened(), 60000) << Recent();
  KeepInTradingDay(inst, 240);
  const std::string when = ChinaTimeIn(120);
  ASSERT_TRUE(FillTimeCondition(when.substr(8)) && FillOrderPrice("5", "1"))
      << Ask("seen edits AutoOrder 44", "seen edits") << "\n" << Ask("seen runs AutoOrder 44", "seen runs") << Recent();
  const std::set<std::string> before = CloudIds();
  EXPECT_TRUE(SentByClick()) << Ask("ao cond read", "ao cond") << Recent();
  std::string id;
  std::string cloud = CloudOrders([&](const std::string& l) { return !(id = NewIn(l, before, "D2")).empty(); });
  ASSERT_FALSE(id.empty()) << cloud << Recent() << inst.Logs();
  for (int i = 0; i < 10; ++i) ASSERT_EQ(inst.Control("tick"), "OK");
  cloud = inst.Control("cloud-orders 10001");
  EXPECT_EQ(KindStateOf(cloud, id), "D2") << "held before its time: " << cloud;
  // Before its time the condition list shows it waiting (beside any held
  // order an earlier case left), the order view no fill of it.
  int heldWaiting = 0;
  for (const auto& [id, kindState] : Held(cloud)) heldWaiting += kindState == "D2" ? 1 : 0;
  EXPECT_EQ(ConditionsWaiting(heldWaiting), heldWaiting) << "waiting before its time";
  const std::set<std::string> listed = OrderViewNumbers();
  const double fees = SimfrontFees("10001");
  const int longBefore = LongLots();
  ASSERT_EQ(inst.Control("clock " + ChinaTimeIn(180)), "OK");
  cloud = CloudOrders([&](const std::string& l) { return KindStateOf(l, id) == "DH"; }, true);
  EXPECT_EQ(KindStateOf(cloud, id), "DH") << "fired once the clock passed it: " << cloud << inst.Logs();
  int lots = longBefore;
  for (int i = 0; i < 300 && lots <= longBefore; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lots = LongLots();
  }
  EXPECT_EQ(lots, longBefore + 1) << inst.Logs();
  // Fired: it leaves the condition list; the order view shows it filled,
  // simfront's account its fee.
  const e2e::DrawnList orders = OrderViewNew(listed, "cu2309", e2e::ShownState::Filled, 1, e2e::kCloudSource);
  EXPECT_EQ(NewRowsIn(orders, listed, "cu2309", StateShown(e2e::ShownState::Filled), e2e::kCloudSource), 1)
      << orders.Describe();
  EXPECT_EQ(ConditionsWaiting(heldWaiting - 1), heldWaiting - 1) << "no longer waiting once fired";
  EXPECT_GT(SimfrontFees("10001"), fees) << inst.Control("funds 10001");
}

}  // namespace

namespace {

// A condition order with an 'E' stop: once it fires and fills, the cloud
// holds a sell stop for the filled lot, listed in the stop-order list.
TEST_F(HeldConditionOrdersChain, AFilledConditionOrderLeavesItsStopHeld) {
  ASSERT_TRUE(Ready()) << Recent() << inst.Logs();
  const long last = LastOnceOpened();
  ASSERT_GT(last, 60000) << Recent();
  // Last <= the last + 20 ticks (holds at once), then "更多>>" (AutoOrder's
  // text 704) clicked for the stop panel: its stop box (text 1862) ticked,
  // the stop kind as it opens (text 39), the stop price typed beside its
  // text (1903) 500 ticks under the last. The window opens with the kind
  // of condition last sent from it: 价格条件 (text 62) clicked first.
  ASSERT_TRUE(ClickCond(AutoOrderText(62))) << Ask("seen runs AutoOrder 44", "seen runs");
  ASSERT_TRUE(FillLastCondition("<=", std::to_string(last + 20 * 10), "5", "1"))
      << Ask("seen runs AutoOrder 44", "seen runs") << Recent();
  ASSERT_TRUE(ClickCond(AutoOrderText(704))) << Ask("seen runs AutoOrder 44", "seen runs");
  const std::string more = AskUntil("ao cond read", "ao cond",
                                    [](const std::string& l) { return l.find(" panels=11111 ") != std::string::npos; });
  ASSERT_NE(more.find(" panels=11111 "), std::string::npos) << more << Recent();
  ASSERT_TRUE(ClickCond(AutoOrderText(1862))) << Ask("seen runs AutoOrder 44", "seen runs");
  EXPECT_GT(CondRun(AutoOrderText(39)).w, 0) << Ask("seen runs AutoOrder 44", "seen runs");
  ASSERT_TRUE(TypeBeside(AutoOrderText(1903), std::to_string(last - 500 * 10)))
      << Ask("seen edits AutoOrder 44", "seen edits") << "\n" << Ask("seen runs AutoOrder 44", "seen runs");
  const std::string filled = Ask("ao cond read", "ao cond");
  EXPECT_NE(filled.find(" lists=0,1,0,2,"), std::string::npos) << filled;
  const int longBefore = LongLots();
  EXPECT_TRUE(SentByClick()) << Ask("ao cond read", "ao cond") << Recent();
  std::string cloud = CloudOrders([](const std::string& l) { return l.find(" E 2") != std::string::npos; }, true);
  // With a stop the held order is of kind 'X'.
  EXPECT_NE(cloud.find(" X H"), std::string::npos) << "fired: " << cloud << inst.Logs();
  EXPECT_NE(cloud.find(" E 2"), std::string::npos) << "its stop held after the fill: " << cloud << inst.Logs();
  EXPECT_EQ(LongLots(), longBefore + 1);
  // The stop waits in the click-order window's stop list (its tab clicked).
  EXPECT_EQ(HeldListed(e2e::Utf8(u8"止损单"), e2e::ShownState::Waiting, 1), 1) << cloud;
}

}  // namespace

namespace {

// The position list's timed close (定时单): a right click on 10001's copper long
// and a click on the command open the timed-close dialog for that position;
// a sell of one lot ten minutes ahead (past the clock the time-condition
// case above moved) is held by the cloud until simfront's clock passes it,
// then it fires and the long is one lot less.
TEST_F(HeldConditionOrdersChain, ATimedCloseFromThePositionListFiresWhenTheClockPassesIt) {
  ASSERT_TRUE(Ready()) << Recent() << inst.Logs();
  const int longBefore = LongLots();
  // Page 2's order view before the open below, to tell the open's row.
  ASSERT_TRUE(ShowPage(2)) << Recent();
  const std::set<std::string> beforeOpen = OrderViewNumbers();
  // One more lot, bought at the ask by a click on the click-order window's
  // buy button (加多) on copper; any question it asks confirmed.
  ASSERT_EQ(inst.Control("price cu2309 68000 67990 68010"), "OK");
  ASSERT_TRUE(OrderWindowShown() && OrderWindowOn("cu2309", "CU2309") && OrderWindowOn("1", "1", 503))
      << Ask("seen edits ClickTrader 501", "seen edits") << "\n" << Recent();
  const int windows = Windows();  // the click-order window among them
  EXPECT_TRUE(ClickOrderWindowText(e2e::Utf8(u8"加多"))) << Ask("seen runs ClickTrader 501", "seen runs") << "\n"
                                                         << Recent();
  int lots = longBefore;
  for (int i = 0; i < 300 && lots <= longBefore; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (Windows() > windows) Ask("box enter", "box ");
    inst.Control("tick");
    lots = LongLots();
  }
  ASSERT_GT(lots, 0) << inst.Logs();
  ASSERT_GT(lots, longBefore) << Recent() << inst.Logs();
  // The open shows filled in the order view: its row is no fired close.
  const std::string filled = StateShown(e2e::ShownState::Filled), buy = e2e::Utf8(u8"买");
  const auto newBuys = [&](const e2e::DrawnList& l) {
    return std::count_if(l.rows.begin(), l.rows.end(), [&](const e2e::DrawnList::Row& r) {
      return beforeOpen.count(l.Cell(r, e2e::Utf8(u8"委托号"))) == 0 && l.Cell(r, e2e::Utf8(u8"合约")) == "cu2309" &&
             l.Cell(r, e2e::Utf8(u8"状态")) == filled && l.Cell(r, e2e::Utf8(u8"买卖")) == buy;
    });
  };
  const e2e::DrawnList opened = FrameSeen("OrderInfo", [&](const e2e::DrawnList& l) { return newBuys(l) >= 1; });
  ASSERT_GE(newBuys(opened), 1) << opened.Describe();

  // Page 2's position list as the trader reads it: copper's long with a
  // closable lot, the row the menu offers its close on (the list shows a
  // row or two: the wheel brings copper's into view).
  const auto copperLong = [](const e2e::DrawnList& l) -> const e2e::DrawnList::Row* {
    for (const e2e::DrawnList::Row& row : l.rows)
      if (l.Cell(row, e2e::Utf8(u8"合约")) == "cu2309" && l.Cell(row, e2e::Utf8(u8"买卖")) == e2e::Utf8(u8"买") &&
          std::atoi(l.Cell(row, e2e::Utf8(u8"可平量")).c_str()) >= 1)
        return &row;
    return nullptr;
  };
  const auto readPositions = [&] {
    const e2e::DrawnList list = e2e::ReadDrawnList(Ask("seen frame HoldTab", "seen frame"));
    if (copperLong(list) == nullptr && !list.heads.empty())
      Ask("seen wheel " + std::to_string(list.heads.back().x) + " " +
              std::to_string(list.heads.back().y + list.heads.back().h + 12) + " -1",
          "seen wheel");
    return list;
  };

  // The trader's right click on the row and the command, as the menu draws
  // it; a click the menu took before it was on the screen is made again, as
  // a trader clicks again when nothing opened.
  // The menu's timed close (定时单, TradeViews' text 359).
  const std::string timedClose = Ask("seen text TradeViews 359", "seen text").substr(10);
  std::string dialog, tries;
  for (int attempt = 0; attempt < 3 && dialog.rfind("ao timed open=1 ", 0) != 0; ++attempt) {
    // (While the list takes a new answer of the positions its rows are
    // being filled again: the trader clicks once the row stays put.)
    const std::string spot = e2e::SettledCellSpot(readPositions, copperLong, e2e::Utf8(u8"合约"));
    ASSERT_FALSE(spot.empty()) << Ask("seen frame HoldTab", "seen frame") << "\n" << Recent();
    EXPECT_EQ(Ask("rclick " + spot, "rclick"), "rclick sent");
    const std::string picked = AskUntil("drawnmenu " + timedClose, "drawnmenu",
                                        [](const std::string& l) { return l != "drawnmenu none"; }, 50);
    tries += spot + " " + picked + "\n";
    if (picked != "drawnmenu sent") continue;
    for (int i = 0; i < 50; ++i) {
      dialog = Ask("ao timed read", "ao timed");
      if (dialog.rfind("ao timed open=1 ", 0) == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ASSERT_EQ(dialog.rfind("ao timed open=1 ", 0), 0u) << dialog << "\n" << tries << Recent();
  // The long's contract, closed by a sell.
  EXPECT_NE(dialog.find(" contract=SHFE CU 2309 direct=" + e2e::Utf8(u8"卖") + " "), std::string::npos) << dialog;

  KeepInTradingDay(inst, 720);
  const std::string when = ChinaTimeIn(600);
  // The dialog (its title AutoOrder's text 181) filled in as the trader
  // does: the time typed into the fields beside its text (88), the opposite
  // best price with 5 ticks over it, one lot; its send button clicked and
  // any question it asks confirmed.
  condWindow = "AutoOrder 181";
  ASSERT_TRUE(TypeTimeBeside(AutoOrderText(88), when.substr(8)) && FillOrderPrice("5", "1"))
      << Ask("seen edits " + condWindow, "seen edits") << "\n" << Ask("seen runs " + condWindow, "seen runs");
  const std::string before = inst.Control("cloud-orders 10001");
  const int beside = Windows();
  EXPECT_TRUE(ClickCond(AutoOrderText(75))) << Ask("seen runs " + condWindow, "seen runs");
  condWindow = "AutoOrder 44";
  for (int i = 0; i < 300; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (Ask("ao timed read", "ao timed").rfind("ao timed open=0 ", 0) == 0) break;
    if (Windows() > beside) Ask("box enter", "box ");
  }
  std::string closed;
  for (int i = 0; i < 100; ++i) {
    closed = Ask("ao timed read", "ao timed");
    if (closed.rfind("ao timed open=0 ", 0) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(closed, "ao timed open=0 last=0") << Recent();

  // Held, not fired, until its time: a new order of the cloud's waiting.
  const std::size_t heldBefore = Held(before).size();
  std::string cloud = CloudOrders([&](const std::string& l) { return Held(l).size() > heldBefore; });
  ASSERT_GT(Held(cloud).size(), heldBefore) << cloud << Recent() << inst.Logs();
  const std::string id = Held(cloud).back().first;
  auto stateOf = [&](const std::string& line) {
    for (const auto& [held, kindState] : Held(line))
      if (held == id) return kindState.substr(kindState.size() - 1);
    return std::string();
  };
  EXPECT_EQ(stateOf(cloud), "2") << cloud;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(inst.Control("tick"), "OK");
  EXPECT_EQ(stateOf(inst.Control("cloud-orders 10001")), "2") << "held before its time";
  // Page 2's order view as the trader reads it before its time.
  ASSERT_TRUE(ShowPage(2)) << Recent();
  std::set<std::string> listed = OrderViewNumbers();
  listed.merge(OrderNumbersIn(opened));
  const double fees = SimfrontFees("10001");
  const int held = LongLots();
  ASSERT_EQ(inst.Control("clock " + ChinaTimeIn(660)), "OK");
  cloud = CloudOrders([&](const std::string& l) { return stateOf(l) == "H"; }, true);
  EXPECT_EQ(stateOf(cloud), "H") << "fired once the clock passed it: " << cloud << inst.Logs();
  lots = held;
  for (int i = 0; i < 300 && lots >= held; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    inst.Control("tick");
    lots = LongLots();
  }
  EXPECT_EQ(lots, held - 1) << inst.Logs();
  // Fired: the sell shows filled in the order view, closing; simfront's
  // account holds its fee.
  const e2e::DrawnList orders = OrderViewNew(listed, "cu2309", e2e::ShownState::Filled, 1, e2e::kCloudSource);
  EXPECT_EQ(NewRowsIn(orders, listed, "cu2309", StateShown(e2e::ShownState::Filled), e2e::kCloudSource), 1)
      << orders.Describe();
  EXPECT_TRUE(std::any_of(orders.rows.begin(), orders.rows.end(), [&](const e2e::DrawnList::Row& r) {
    return listed.count(orders.Cell(r, e2e::Utf8(u8"委托号"))) == 0 && orders.Cell(r, e2e::Utf8(u8"买卖")) == e2e::Utf8(u8"卖");
  })) << orders.Describe();
  EXPECT_GT(SimfrontFees("10001"), fees) << inst.Control("funds 10001");
}

}  // namespace
