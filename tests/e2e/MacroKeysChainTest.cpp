// MacroKeys in the whole chain: the installation's MacroKeys.so binds, its
// search box sits on the main window's status bar, the catalogue fills from
// simfront's contracts once the quote link is ready, and "cu2310" typed into
// the box with Enter opens SHFE's copper 2310 in page 1's quote frame; a
// period macro typed so switches its chart.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Chain.h"

namespace {

class MacroKeysChain : public e2e::Chain {};

TEST_F(MacroKeysChain, CopperTypedIntoTheBoxOpensInPageOnesQuoteFrame) {
  // The load runs once the quote link is ready: the contracts come with it.
  const std::string count = AskUntil("mk count 5", "mk count", [](const std::string& l) {
    return l != "mk count 0" && l != "mk count none";
  });
  ASSERT_NE(count, "mk count 0") << Recent() << inst.Logs();
  ASSERT_NE(count, "mk count none") << Recent();
  EXPECT_EQ(Ask("mk search cu2309", "mk search"), "mk search 1 SHFE|F|CU|2309") << Recent();
  // On the status bar, 120 wide, as high as the bar.
  const std::string box = Ask("mk box", "mk box");
  ASSERT_NE(box, "mk box none") << Recent();
  EXPECT_NE(box.find(" 120 24"), std::string::npos) << box;
  // Not the contract the frame shows at start.
  ASSERT_EQ(Ask("qf row", "qf row").find("panel=SHFE|F|CU|2310"), std::string::npos) << Recent();
  ASSERT_EQ(Ask("mk type cu2310", "mk type"), "mk type sent") << Recent();
  const std::string row = AskUntil("qf row", "qf row", [](const std::string& l) {
    return l.find("panel=SHFE|F|CU|2310") != std::string::npos;
  });
  EXPECT_NE(row.find("panel=SHFE|F|CU|2310"), std::string::npos) << row << "\n" << Recent();
}

// A shipped period macro: "3" (5 minutes, a K-line macro of the shipped
// MacroKeys.Line.pub) typed into the box with Enter switches page 1's
// chart of copper from 1 minute to 5. QuoteFrames' read-out build tells
// the grid's rows and the chart's period.
class MacroKeysPeriodChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) { inst.UseQuoteReadoutBuilds(); });
  }
};

TEST_F(MacroKeysPeriodChain, APeriodMacroTypedIntoTheBoxSwitchesTheChart) {
  ASSERT_NE(AskUntil("mk count 5", "mk count", [](const std::string& l) { return l != "mk count 0"; }), "mk count 0")
      << Recent();
  const std::string copper = "SHFE|F|CU|2309";
  ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames Switch_Plate []")) << Recent();
  ASSERT_TRUE(FrameChartOn("SHFE", copper, "m1", "M1")) << Recent();
  ASSERT_EQ(Ask("mk type 3", "mk type"), "mk type sent") << Recent();
  const std::string want = "qf chart " + copper + " M5";
  EXPECT_EQ(AskUntil("qf chart", "qf chart", [&](const std::string& l) { return l == want; }), want) << Recent();
}

// A custom period added in FuncPanels' dialog becomes a kind-8 macro: its
// line in the user's macro file, and the box finds it.
TEST_F(MacroKeysChain, ACustomSevenMinutePeriodBecomesAMacroTheBoxFinds) {
  ASSERT_NE(AskUntil("mk count 5", "mk count", [](const std::string& l) { return l != "mk count 0"; }), "mk count 0")
      << Recent();
  ASSERT_EQ(Ask("mk period", "mk period"), "mk period open") << Recent();
  ASSERT_EQ(Ask("mk periodadd 7", "mk periodadd"), "mk periodadd sent") << Recent();
  const std::string found =
      AskUntil("mk search 7m", "mk search", [](const std::string& l) { return l == "mk search 1 7m"; });
  EXPECT_EQ(found, "mk search 1 7m") << Recent() << inst.Logs();
  const std::size_t since = inst.Seen().size();
  ASSERT_EQ(Ask("mk periodclose", "mk periodclose"), "mk periodclose sent");
  EXPECT_TRUE(inst.WaitFor("mk period closed", since)) << Recent();
  std::ifstream in(inst.root() / "config/MacroKeys.Line.pri", std::ios::binary);
  const std::string lines((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(lines.rfind("\"7m\",", 0), 0u) << lines;
  EXPECT_NE(lines.find(",\"8\"\n"), std::string::npos) << lines;
}

}  // namespace
