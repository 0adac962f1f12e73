// The arbitrage panel in the whole chain: AutoOrder's chain build (its
// probe's "ao arbpanel read" tells what the panel's tabs hold), the
// installation's own TradeViews, ServiceHost with SharedServices and
// SettingsStore, and simfront's exchange. The trader opens the panel from
// the window menu and shows its tabs by their captions; a spread of his
// own, defined in the dialog the spread quotes open, is clicked in the
// spread quotes and reaches the tab shown; the repair tab's order and the
// stop tab's stop-loss, filled in and sent by their buttons, go to the
// server and show in page 3's spread orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ArbitrageChain.h"
#include "Chain.h"
#include "platform/gfx/Gfx.h"

namespace {

using e2e::ArbField;

class ArbitragePanelChain : public e2e::SpreadPanelChain {
 protected:
  static void SetUpTestSuite() {
    // The installation's own windows only (no frame of the probe's): page
    // 3's frames as a fresh workspace lays them out.
    ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it
    StartSuite([](e2e::Installation& inst) { inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN); });
    ::unsetenv("KORVANE_PROBE_PLAIN");
  }
  std::string spread_;

  std::string ReadUntil(const std::function<bool(const std::string&)>& done) {
    return AskUntil("ao arbpanel read", "ao arbpanel", done);
  }
  // The panel's place in the main window from its read line: x, y, w, h.
  static std::vector<int> PanelPlace(const std::string& line) {
    std::vector<int> out;
    std::istringstream in(ArbField(line, "at"));
    for (std::string part; std::getline(in, part, ',');) out.push_back(std::atoi(part.c_str()));
    return out;
  }
  // The pixels of the band below the panel's tab bar (where the leg rows
  // are) that differ from the band's commonest colour, in a picture of the
  // main window kept beside the output.
  int InkBelowTheBar(const std::vector<int>& at, const std::string& name) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    const std::string dir = folder != nullptr && *folder != '\0' ? folder : std::filesystem::current_path().string();
    const std::filesystem::path path = std::filesystem::path(dir) / (name + ".png");
    EXPECT_EQ(Ask("qf png " + path.string(), "qf png"), "qf png 1");
    const std::unique_ptr<platform::gfx::Bitmap> picture = platform::gfx::Bitmap::FromPngFile(path.string());
    if (!picture) return -1;
    const int x0 = std::max(0, at[0]), x1 = std::min(picture->Width(), at[0] + at[2]);
    const int y0 = std::max(0, at[1] + 30), y1 = std::min(picture->Height(), at[1] + std::min(at[3], 150));
    std::map<std::uint32_t, int> colours;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) ++colours[picture->PixelAt(x, y) & 0xFFFFFF];
    if (colours.empty()) return 0;
    const std::uint32_t ground =
        std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    int ink = 0;
    for (const auto& [rgb, count] : colours) {
      bool near = true;
      for (int shift : {0, 8, 16})
        near = near && std::abs(int((rgb >> shift) & 0xFF) - int((ground >> shift) & 0xFF)) <= 40;
      if (!near) ink += count;
    }
    return ink;
  }
};

TEST_F(ArbitragePanelChain, QuoteClicksReachTheTabShownAndTheRepairTabsOrderIsListed) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  ASSERT_EQ(inst.Control("price cu2309 67500 67490 67510"), "OK");
  ASSERT_EQ(inst.Control("price cu2310 67600 67590 67620"), "OK");
  ASSERT_TRUE(PickMenuItem(e2e::Utf8(u8"窗口"), e2e::Utf8(u8"套利下单"))) << Recent();
  const std::string opened = ReadUntil([](const std::string& l) { return l.rfind("ao arbpanel tab=", 0) == 0; });
  ASSERT_EQ(ArbField(opened, "tab"), "1") << opened << Recent();
  // Each tab, its caption clicked, as the trader sees it in the main
  // window: its controls drawn below the tab bar, not the bare ground, and
  // all of them, down to the send button, inside the panel's frame of a
  // fresh page 3.
  const std::vector<int> at = PanelPlace(opened);
  ASSERT_EQ(at.size(), 4u) << opened;
  for (int tab : {1, 0, 2}) {
    ASSERT_TRUE(ShowTab(tab)) << "tab " << tab << Recent();
    EXPECT_GT(InkBelowTheBar(at, "arbitrage-tab" + std::to_string(tab)), 500) << "tab " << tab;
    const std::string shown = ReadUntil([&](const std::string& l) { return ArbField(l, "tab") == std::to_string(tab); });
    const std::string low = ArbField(shown, "low");
    ASSERT_FALSE(low.empty()) << shown;
    EXPECT_LE(std::atoi(low.c_str()), at[1] + at[3]) << "tab " << tab << ": " << shown;
  }
  ASSERT_TRUE(ShowTab(1)) << Recent();
  ASSERT_TRUE(DefineInTheDialog("CuCal", "cu2309", "cu2310")) << Ask("seenwin newest runs", "seenwin") << Recent();
  spread_ = "SHFE|F|CU|2309-SHFE|F|CU|2310";

  // A click on the bid of the spread's card in the spread quotes shows the
  // spread on the stop tab for a sell-side stop at that bid.
  ASSERT_TRUE(ShowTab(2)) << Recent();
  ASSERT_TRUE(ClickCardQuote("CuCal", e2e::Utf8(u8"买价"))) << Joined(FrameRuns("SpreadQuote")) << inst.Logs();
  const std::string stop = ReadUntil([&](const std::string& l) { return ArbField(l, "stop") == spread_; });
  EXPECT_EQ(ArbField(stop, "stop"), spread_) << stop << Recent();
  EXPECT_EQ(ArbField(stop, "sside"), "S") << stop;
  EXPECT_EQ(ArbField(stop, "strigger"), "-130.00") << "2309's bid less 2310's ask: " << stop;

  // The repair tab's own order on the spread, its ask clicked: one lot of
  // each leg.
  ASSERT_TRUE(ShowTab(0)) << Recent();
  ASSERT_TRUE(ClickCardQuote("CuCal", e2e::Utf8(u8"卖价"))) << Joined(FrameRuns("SpreadQuote"));
  const std::string free = ReadUntil([&](const std::string& l) {
    return ArbField(l, "repair") == spread_ && ArbField(l, "r0").find(",10001") != std::string::npos;
  });
  ASSERT_EQ(ArbField(free, "repair"), spread_) << free << Recent();
  EXPECT_EQ(ArbField(free, "rfixed"), "0") << free;
  EXPECT_EQ(ArbField(free, "rorder"), "") << free;
  ReadmePicture("qf png", "arbitrage");
  const std::set<std::string> before = CardIds();
  ASSERT_TRUE(SentByItsButton()) << Recent() << inst.Logs();
  const std::string first = NewCardId(before);
  ASSERT_FALSE(first.empty()) << Joined(FrameRuns("SpreadTab")) << Recent() << inst.Logs();

  // A closing stop-loss "<=" ten below the spread's bid, from the stop tab:
  // 平仓 picked, the trigger typed.
  const std::set<std::string> listed = CardIds();
  ASSERT_TRUE(ShowTab(2)) << Recent();
  ASSERT_GT(RunInUntil("ArbitrageSendOrder", "<=").w, 0) << Joined(FrameRuns("ArbitrageSendOrder"));
  ASSERT_TRUE(PickInPanel(e2e::Utf8(u8"开仓"), e2e::Utf8(u8"平仓"))) << Joined(FrameRuns("ArbitrageSendOrder"));
  ASSERT_TRUE(TypeInPanel("<=", "-140")) << Ask("seen edits main 0", "seen edits");
  EXPECT_EQ(ArbField(ReadUntil([](const std::string& l) { return ArbField(l, "strigger") == "-140"; }), "strigger"), "-140");
  ASSERT_TRUE(SentByItsButton()) << Recent() << inst.Logs();
  EXPECT_FALSE(NewCardId(listed).empty()) << Joined(FrameRuns("SpreadTab")) << Recent();
}

// Copper's legs at simfront: last, bid, ask. The spread of the trader's
// own (2309 bought, 2310 sold) is bid at 2309's bid less 2310's ask.
constexpr int kCu2309[3] = {67500, 67490, 67510}, kCu2310[3] = {67600, 67590, 67620};
constexpr int kCopperSpreadBid = kCu2309[1] - kCu2310[2];

// The trader clicks the bid of his copper spread's card in page 3's spread
// quote grid, a pointer click on the drawn block: the local arbitrage tab
// shows the spread bought at that price (">=" first, side 'B').
TEST_F(ArbitragePanelChain, AClickOnTheSpreadGridsBidShowsTheSpreadOnTheLocalTab) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  const auto book = [](const int (&b)[3]) {
    return std::to_string(b[0]) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]);
  };
  ASSERT_EQ(inst.Control("price cu2309 " + book(kCu2309)), "OK");
  ASSERT_EQ(inst.Control("price cu2310 " + book(kCu2310)), "OK");
  ASSERT_TRUE(PickMenuItem(e2e::Utf8(u8"窗口"), e2e::Utf8(u8"套利下单"))) << Recent();
  ASSERT_EQ(ReadUntil([](const std::string& l) { return l.rfind("ao arbpanel tab=", 0) == 0; }).rfind("ao arbpanel tab=", 0),
            0u)
      << Recent();
  ASSERT_TRUE(ShowTab(1)) << Recent();
  // The spread defined in its dialog, unless the spread quotes list it
  // already (the suite's first case defines it).
  if (RunIn("SpreadQuote", "CuCal").w == 0)
    ASSERT_TRUE(DefineInTheDialog("CuCal", "cu2309", "cu2310")) << Ask("seenwin newest runs", "seenwin") << Recent();
  spread_ = "SHFE|F|CU|2309-SHFE|F|CU|2310";

  // The card's bid, where the spread quotes draw it: the tab holds the
  // bid's price with ">=" first.
  const auto onBid = [&](const std::string& l) {
    return ArbField(l, "local") == spread_ && ArbField(l, "lcond") == "0" && !ArbField(l, "lprice").empty() &&
           std::atoi(ArbField(l, "lprice").c_str()) == kCopperSpreadBid;
  };
  ASSERT_TRUE(ClickCardQuote("CuCal", e2e::Utf8(u8"买价"))) << Joined(FrameRuns("SpreadQuote")) << inst.Logs();
  const std::string shown = ReadUntil(onBid);
  EXPECT_TRUE(onBid(shown)) << shown << "\nbid " << kCopperSpreadBid << Recent();
  EXPECT_EQ(ArbField(shown, "tab"), "1") << shown;
}

}  // namespace
