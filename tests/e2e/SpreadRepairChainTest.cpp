// A spread order left with one leg filled, repaired from the arbitrage
// panel, in the whole chain: the installation's own TradeViews (page 3's
// spread orders) and AutoOrder's chain build (its probe's "ao arbpanel
// read" tells what the panel's repair tab holds), ServiceHost with
// SharedServices, SettingsStore and the order cloud, and simfront's
// exchange. The trader defines cu2309 less cu2310 in the spread quotes'
// dialog, clicks its ask and buys it from the local tab with cu2310's sell
// priced 90 ticks off the market (typed into its leg's tick box): the cloud
// fills cu2309 only and the trader cancels the rest by the card's button.
// The fills tab's repair button hands the order to the panel's repair tab,
// which shows the missing lot of cu2310 and the order's number; the repair
// (mode 13), sent by its button, goes to the server, which places that
// lot, and the order's card shows it matched in full.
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
#include <vector>

#include "ArbitrageChain.h"
#include "Chain.h"

namespace {

using e2e::ArbField;

class SpreadRepairChain : public e2e::SpreadPanelChain {
 protected:
  static void SetUpTestSuite() {
    ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it
    StartSuite([](e2e::Installation& inst) { inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN); });
    ::unsetenv("KORVANE_PROBE_PLAIN");
  }
  std::string Position(const std::string& instrument) { return inst.Control("position 10001 " + instrument); }
  // The card's head line texts ("<id> | (<state>)" and the counts) once
  // `done` holds for them (30 s at most), simfront's market stepping.
  std::string CardUntil(const std::string& id, const std::function<bool(const std::string&)>& done) {
    std::string line;
    for (int i = 0; i < 150; ++i) {
      line.clear();
      const std::vector<e2e::Seen> runs = FrameRuns("SpreadTab");
      const auto head = std::find_if(runs.begin(), runs.end(), [&](const e2e::Seen& r) { return r.text.rfind(id + " | (", 0) == 0; });
      if (head != runs.end())
        for (const e2e::Seen& r : runs)
          if (r.y >= head->y - 8 && r.y < head->y + 24) line += (line.empty() ? "" : "|") + r.text;
      if (done(line)) break;
      inst.Control("tick");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return line;
  }
};

// Copper's legs at simfront: last, bid, ask.
constexpr int kRepairNear[3] = {67500, 67490, 67510}, kRepairFar[3] = {67600, 67590, 67620};

TEST_F(SpreadRepairChain, AFirstLegLeftAloneIsRepairedFromTheFillsTabThroughThePanel) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();
  const auto book = [](const int (&b)[3]) {
    return std::to_string(b[0]) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]);
  };
  ASSERT_EQ(inst.Control("price cu2309 " + book(kRepairNear)), "OK");
  ASSERT_EQ(inst.Control("price cu2310 " + book(kRepairFar)), "OK");
  ASSERT_NE(ShowPageByItsTab(3).find(" page 3"), std::string::npos) << Recent();
  const std::string opened = AskUntil("ao arbpanel read", "ao arbpanel",
                                      [](const std::string& l) { return l.rfind("ao arbpanel tab=", 0) == 0; });
  ASSERT_EQ(ArbField(opened, "tab"), "1") << opened << Recent();

  // A spread of the trader's own, cu2309 bought less cu2310 sold, defined
  // in its dialog; its ask clicked shows it on the local tab.
  ASSERT_TRUE(DefineInTheDialog("CuRep", "cu2309", "cu2310")) << Ask("seenwin newest runs", "seenwin") << Recent();
  const std::string spread = "SHFE|F|CU|2309-SHFE|F|CU|2310";
  const e2e::Seen name = RunInUntil("SpreadQuote", "CuRep"), ask = RunIn("SpreadQuote", e2e::Utf8(u8"卖价"));
  ASSERT_GT(name.w * ask.w, 0) << Joined(FrameRuns("SpreadQuote")) << inst.Logs();
  inst.Send("click " + std::to_string(ask.x + ask.w / 2) + " " + std::to_string(name.y + name.h / 2));
  ASSERT_GT(RunInUntil("ArbitrageSendOrder", e2e::Utf8(u8"B: 卖 SHFE CU 2310")).w, 0)
      << Joined(FrameRuns("ArbitrageSendOrder"));

  // Both legs at the counter price, cu2310's sell 90 ticks above it (typed
  // into its leg's tick box): the order fires at once (it waits for -1000
  // or more), cu2309 fills and cu2310 waits in the book.
  const std::vector<e2e::Seen> plus = RunsIn("ArbitrageSendOrder", "+");
  ASSERT_EQ(plus.size(), 2u) << Joined(FrameRuns("ArbitrageSendOrder"));
  ASSERT_TRUE(TypeBesideRun(plus[1], "-90")) << Ask("seen edits main 0", "seen edits");
  if (RunIn("ArbitrageSendOrder", ">=").w == 0) ASSERT_TRUE(PickInPanel("<=", ">=")) << Joined(FrameRuns("ArbitrageSendOrder"));
  ASSERT_TRUE(TypeInPanel(">=", "-1000")) << Ask("seen edits main 0", "seen edits");
  const std::set<std::string> before = CardIds();
  const int heldNear = Lots("cu2309").first, heldFar = Lots("cu2310").second;
  ASSERT_TRUE(SentByItsButton()) << Recent() << inst.Logs();
  const std::string id = NewCardId(before);
  ASSERT_FALSE(id.empty()) << Joined(FrameRuns("SpreadTab")) << Recent() << inst.Logs();
  int nearLong = heldNear;
  for (int step = 0; step < 100 && nearLong != heldNear + 1; ++step) {
    ASSERT_EQ(inst.Control("tick"), "OK");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    nearLong = Lots("cu2309").first;
  }
  ASSERT_EQ(nearLong, heldNear + 1) << Position("cu2309") << "\n" << Recent() << inst.Logs();
  EXPECT_EQ(Lots("cu2310").second, heldFar) << Position("cu2310");

  // The trader cancels what is left by the card's cancel button (its first),
  // confirming the question: the order ends with one leg filled and the
  // fills tab (成交) offers its repair by the card's first button.
  const std::vector<e2e::Seen> working = CardButtons(id);
  ASSERT_EQ(working.size(), 3u) << Joined(FrameRuns("SpreadTab"));
  const int windows = Windows();
  ASSERT_TRUE(ClickMiddle(working[0]));
  for (int i = 0; i < 30 && RunIn("SpreadTab", id + " | (").w == 0; ++i) {
    if (Windows() > windows) Ask("box enter", "box ");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (CardButtons(id).empty()) break;
  }
  ASSERT_TRUE(ClickMiddle(RunIn("SpreadTab", e2e::Utf8(u8"成交")))) << Joined(FrameRuns("SpreadTab"));
  // (The tab builds a card once its table's line counts have come.)
  const std::string partly = CardUntil(id, [](const std::string& l) { return l.find(" 0/1") != std::string::npos; });
  EXPECT_NE(partly.find(" 0/1"), std::string::npos) << "nothing matched yet: " << partly << Joined(FrameRuns("SpreadTab"));
  const std::vector<e2e::Seen> fills = CardButtons(id);
  ASSERT_FALSE(fills.empty()) << Joined(FrameRuns("SpreadTab")) << Recent() << inst.Logs();
  const std::string repairGlyph = fills[0].text;

  // Its repair button: the panel shows the repair tab with the order's
  // missing lot of cu2310 (none of cu2309) and its number, the accounts fixed.
  ASSERT_TRUE(ClickMiddle(fills[0]));
  const std::string repair = AskUntil("ao arbpanel read", "ao arbpanel", [&](const std::string& l) {
    return ArbField(l, "tab") == "0" && ArbField(l, "rorder") == id;
  });
  ASSERT_EQ(ArbField(repair, "tab"), "0") << repair << Recent() << inst.Logs();
  EXPECT_EQ(ArbField(repair, "rorder"), id) << repair;
  EXPECT_EQ(ArbField(repair, "repair"), spread) << repair;
  EXPECT_EQ(ArbField(repair, "rqty"), "1") << repair;
  EXPECT_EQ(ArbField(repair, "rfixed"), "1") << repair;
  EXPECT_EQ(ArbField(repair, "r0").rfind("0,", 0), 0u) << "cu2309 filled: " << repair;
  EXPECT_EQ(ArbField(repair, "r1").rfind("1,", 0), 0u) << "cu2310's lot is missing: " << repair;
  EXPECT_EQ(ArbField(repair, "rp1"), "0:-90") << "the order's own price of cu2310: " << repair;

  // The trader prices the lot at the counter price (0 typed into its tick
  // box) and sends the repair: the server places it, it fills, and the
  // order is matched in full.
  const std::vector<e2e::Seen> ticks = RunsIn("ArbitrageSendOrder", "+");
  ASSERT_EQ(ticks.size(), 2u) << Joined(FrameRuns("ArbitrageSendOrder"));
  ASSERT_TRUE(TypeBesideRun(ticks[1], "0")) << Ask("seen edits main 0", "seen edits");
  const std::size_t sentFrom = e2e::FileText(inst.root() / "simfront.err").size();
  ASSERT_TRUE(SentByItsButton()) << Recent() << inst.Logs();
  ASSERT_TRUE(AwaitSimfront(", mode 13, held as ")) << e2e::FileText(inst.root() / "simfront.err").substr(sentFrom);
  ASSERT_EQ(inst.Control("price cu2310 " + book(kRepairFar)), "OK");
  int farShort = heldFar;
  for (int step = 0; step < 100 && farShort != heldFar + 1; ++step) {
    if (step > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    farShort = Lots("cu2310").second;
  }
  EXPECT_EQ(farShort, heldFar + 1) << Position("cu2310") << "\n" << Recent() << inst.Logs();
  EXPECT_TRUE(AwaitSimfront("lots to leg 2 of spread order " + id)) << e2e::FileText(inst.root() / "simfront.err");
  const std::string whole = CardUntil(id, [](const std::string& l) { return l.find(" 1/1") != std::string::npos; });
  EXPECT_NE(whole.find(" 1/1"), std::string::npos) << "matched in full: " << whole << Recent() << inst.Logs();
  const std::vector<e2e::Seen> after = CardButtons(id);
  ASSERT_FALSE(after.empty()) << Joined(FrameRuns("SpreadTab"));
  EXPECT_NE(after[0].text, repairGlyph) << "nothing left to repair: the first button synchronises";
  EXPECT_EQ(Ask("seen png main 0 " + (std::filesystem::path(::testing::TempDir()) / "spread-repaired.png").string(),
                "seen png"),
            "seen png 1");
}

}  // namespace
