// A spread of the trader's own defined in the spread quotes' dialog, kept,
// and closed by a stop-loss from the arbitrage panel's stop tab, in the
// whole chain: the installation's own TradeViews (page 3's spread orders)
// and QuoteFrames (its spread quotes), AutoOrder's chain build (its
// probe's "ao spreaddlg" reads the definition dialog inside its modal run
// and asks ClientLink how it lists a spread, "ao arbpanel read" tells what
// the panel's tabs hold), ServiceHost with SettingsStore, SharedServices
// and the order cloud, and simfront's exchange. The dialog saves "A-B" of
// copper 2309 and 2310; the spread quotes draw its card once SettingsStore
// echoes it, and again after a restart, and ClientLink lists it as a spread
// of the trader's own. The trader buys one of it from the local tab, clicks
// its bid on the stop tab, which shows both legs for 10001, and sends a
// closing stop-loss "<=" ten below that bid; the spread orders list it, and
// when simfront's prices fall through it the order cloud closes both legs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ArbitrageChain.h"
#include "Chain.h"

namespace {

using e2e::ArbField;

const char kCopperKey[] = "SHFE|F|CU|2309-SHFE|F|CU|2310";
// Copper's legs at simfront: last, bid, ask.
constexpr int kStopNear[3] = {67500, 67490, 67510}, kStopFar[3] = {67600, 67590, 67620};

class SpreadStopChain : public e2e::SpreadPanelChain {
 protected:
  static void SetUpTestSuite() {
    ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it
    StartSuite([](e2e::Installation& inst) { inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN); });
    ::unsetenv("KORVANE_PROBE_PLAIN");
  }

  // Those lots once they are `want` (15 s at most; with `ticks`, the
  // market stepping between the looks): the last read.
  std::pair<int, int> LotsUntil(const std::string& instrument, std::pair<int, int> want, bool ticks = false) {
    std::pair<int, int> lots = Lots(instrument);
    for (int i = 0; i < 150 && lots != want; ++i) {
      if (ticks) inst.Control("tick");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      lots = Lots(instrument);
    }
    return lots;
  }
  // Copper's books: cu2309 at `near` (last, bid, ask), cu2310 at kStopFar.
  void CopperAt(const int (&near)[3]) {
    const auto book = [](const int (&b)[3]) {
      return std::to_string(b[0]) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]);
    };
    ASSERT_EQ(inst.Control("price cu2309 " + book(near)), "OK");
    ASSERT_EQ(inst.Control("price cu2310 " + book(kStopFar)), "OK");
  }
  std::string ListedAs() {
    return AskUntil(std::string("ao spreaddlg listed ") + kCopperKey, "ao spreaddlg",
                    [](const std::string& l) { return l == "ao spreaddlg listed S"; });
  }
};

TEST_F(SpreadStopChain, ASpreadDefinedInItsDialogIsKeptAndAStopLossOnItClosesBothLegs) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  CopperAt(kStopNear);
  ASSERT_NE(ShowPageByItsTab(3).find(" page 3"), std::string::npos) << Recent();

  // The spread quotes' 本地套利 opens the dialog: the formula "A-B", the
  // sides (buy A, sell B) and the ratios are the new dialog's; the name and
  // the legs typed as the trader types them.
  const int windows = Windows();
  ASSERT_TRUE(ClickMiddle(RunInUntil("SpreadQuote", e2e::Utf8(u8"本地套利")))) << Joined(FrameRuns("SpreadQuote"));
  ASSERT_EQ(Windows(windows + 1), windows + 1) << Recent();
  const std::string fresh = AskUntil("ao spreaddlg read", "ao spreaddlg",
                                     [](const std::string& l) { return l != "ao spreaddlg none"; });
  ASSERT_EQ(fresh, "ao spreaddlg edit=0 name= formula=A-B") << Recent() << inst.Logs();
  EXPECT_EQ(Ask("winclick 215 74", "winclick"), "winclick sent");
  EXPECT_EQ(Ask(e2e::Utf8(u8"wintype 铜跨期"), "wintype"), "wintype sent");
  for (const auto& [y, code] : {std::pair<int, const char*>{129, "cu2309"}, {164, "cu2310"}}) {
    EXPECT_EQ(Ask("winclick 240 " + std::to_string(y), "winclick"), "winclick sent");
    EXPECT_EQ(Ask(std::string("wintype ") + code, "wintype"), "wintype sent");
    EXPECT_EQ(Ask("winkey 13", "winkey"), "winkey sent");
  }
  const std::string typed = AskUntil("ao spreaddlg read", "ao spreaddlg", [](const std::string& l) {
    return l.find(" leg1=") != std::string::npos && l.find(" leg1=CU2310:") == std::string::npos;
  }, 50);
  EXPECT_EQ(typed, e2e::Utf8(u8"ao spreaddlg edit=0 name=铜跨期 formula=A-B leg0=SHFE CU 2309:B:1 leg1=SHFE CU 2310:S:1"))
      << Recent();
  const std::filesystem::path shots = ::testing::TempDir();
  EXPECT_EQ(Ask("winpng " + (shots / "spread-dialog.png").string(), "winpng"), "winpng 1");
  // Its confirm button; a refused definition asks its message box instead.
  EXPECT_EQ(Ask("winclick 598 401", "winclick"), "winclick sent");
  ASSERT_EQ(Windows(windows), windows) << "the dialog asked instead of saving: " << Ask("seenwin newest runs", "seenwin");
  EXPECT_EQ(Ask("ao spreaddlg read", "ao spreaddlg"), "ao spreaddlg none");

  // The spread quotes draw its card once SettingsStore has echoed it, and
  // ClientLink lists it as the trader's own; both again after a restart.
  const std::string name = e2e::Utf8(u8"铜跨期");
  EXPECT_GT(RunInUntil("SpreadQuote", name).w, 0) << Joined(FrameRuns("SpreadQuote")) << inst.Logs();
  EXPECT_EQ(ListedAs(), "ao spreaddlg listed S") << Recent() << inst.Logs();
  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  ASSERT_TRUE(inst.WaitFor("lk state 10", inst.RunStart())) << inst.Logs();
  SuiteSign().clear();
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  EXPECT_EQ(ListedAs(), "ao spreaddlg listed S") << Recent() << inst.Logs();
  // simfront's log begins again with the restart.
  ASSERT_TRUE(AwaitSimfront("order cloud: login of 10001 accepted")) << inst.Logs();
  ASSERT_NE(ShowPageByItsTab(3).find(" page 3"), std::string::npos) << Recent();
  ASSERT_GT(RunInUntil("SpreadQuote", name).w, 0) << Joined(FrameRuns("SpreadQuote")) << inst.Logs();

  // The trader holds one more of it, bought from the local tab: its ask
  // clicked, ">=" far below the market, 下单.
  const std::pair<int, int> heldNear = Lots("cu2309"), heldFar = Lots("cu2310");
  ASSERT_GE(heldNear.first, 0) << inst.Control("position 10001 cu2309");
  ASSERT_TRUE(ShowTab(1)) << Recent();
  ASSERT_TRUE(ClickCardQuote(name, e2e::Utf8(u8"卖价"))) << Joined(FrameRuns("SpreadQuote"));
  ASSERT_GT(RunInUntil("ArbitrageSendOrder", e2e::Utf8(u8"A: 买 SHFE CU 2309")).w, 0)
      << Joined(FrameRuns("ArbitrageSendOrder"));
  if (RunIn("ArbitrageSendOrder", ">=").w == 0) ASSERT_TRUE(PickInPanel("<=", ">=")) << Joined(FrameRuns("ArbitrageSendOrder"));
  ASSERT_TRUE(TypeInPanel(">=", "-1000")) << Ask("seen edits main 0", "seen edits");
  ASSERT_TRUE(SentByItsButton()) << Recent() << inst.Logs();
  ASSERT_EQ(LotsUntil("cu2309", {heldNear.first + 1, heldNear.second}, true),
            std::make_pair(heldNear.first + 1, heldNear.second))
      << Recent() << inst.Logs();
  // (The ticks walk cu2310 too: its book back where the far leg's sell is
  // priced, at its bid.)
  CopperAt(kStopNear);
  ASSERT_EQ(LotsUntil("cu2310", {heldFar.first, heldFar.second + 1}), std::make_pair(heldFar.first, heldFar.second + 1))
      << inst.Logs();

  // The stop tab: a click on the spread's bid shows both legs for the one
  // account, a stop that sells the spread held.
  ASSERT_TRUE(ShowTab(2)) << Recent();
  CopperAt(kStopNear);
  ASSERT_TRUE(ClickCardQuote(name, e2e::Utf8(u8"买价"))) << Joined(FrameRuns("SpreadQuote"));
  const std::string shown = AskUntil("ao arbpanel read", "ao arbpanel", [](const std::string& l) {
    return ArbField(l, "stop") == kCopperKey && ArbField(l, "s1").find(",10001") != std::string::npos;
  });
  ASSERT_EQ(ArbField(shown, "stop"), kCopperKey) << shown << Recent();
  EXPECT_EQ(ArbField(shown, "s0"), "1,10001") << shown;
  EXPECT_EQ(ArbField(shown, "s1"), "1,10001") << shown;
  EXPECT_EQ(ArbField(shown, "sside"), "S") << "a stop that sells the spread held: " << shown;

  // A closing stop-loss of one lot, "<=" ten below the bid (-130): -140;
  // 平仓 picked, the lot and the trigger typed, 下单.
  const std::set<std::string> before = CardIds();
  ASSERT_GT(RunInUntil("ArbitrageSendOrder", "<=").w, 0) << Joined(FrameRuns("ArbitrageSendOrder"));
  ASSERT_TRUE(PickInPanel(e2e::Utf8(u8"开仓"), e2e::Utf8(u8"平仓"))) << Joined(FrameRuns("ArbitrageSendOrder"));
  ASSERT_TRUE(TypeInPanel(e2e::Utf8(u8"数量"), "1")) << Ask("seen edits main 0", "seen edits");
  ASSERT_TRUE(TypeInPanel("<=", "-140")) << Ask("seen edits main 0", "seen edits");
  ASSERT_TRUE(SentByItsButton()) << Recent() << inst.Logs();
  const std::string id = NewCardId(before);
  ASSERT_FALSE(id.empty()) << Joined(FrameRuns("SpreadTab")) << Recent() << inst.Logs();
  // Its card shows the trigger.
  std::string card;
  for (int i = 0; i < 100 && card.find("<= -140") == std::string::npos; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    card = Joined(FrameRuns("SpreadTab"));
  }
  EXPECT_NE(card.find("<= -140"), std::string::npos) << card;
  EXPECT_TRUE(AwaitSimfront(", mode 11, held as ")) << "a stop-loss held by the cloud: " << inst.Logs();
  EXPECT_EQ(Lots("cu2309").first, heldNear.first + 1) << "not fired above its trigger";

  // cu2309 falls by 100 and the spread with it: sold at its bid it is
  // -230; the cloud fires the stop there and both legs close.
  constexpr int fallen[3] = {67400, 67390, 67410};
  CopperAt(fallen);
  const auto fired = [&] {
    const std::string log = e2e::FileText(inst.root() / "simfront.err");
    int n = 0;
    for (std::size_t at = log.find(" of 10001 fires at "); at != std::string::npos; at = log.find(" of 10001 fires at ", at + 1))
      ++n;
    return n;
  };
  for (int i = 0; i < 300 && fired() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(fired(), 2) << "the spread bought, then its stop-loss: " << inst.Logs();
  CopperAt(fallen);
  EXPECT_EQ(LotsUntil("cu2309", heldNear), heldNear) << Recent() << inst.Logs();
  EXPECT_EQ(LotsUntil("cu2310", heldFar), heldFar) << inst.Logs();
}

}  // namespace
