// The arbitrage panel in the whole chain: AutoOrder's chain build (its
// probe's "ao arbpanel" commands) and TradeViews' (its spread tab) in the
// client, ServiceHost with SharedServices and SettingsStore, and simfront's
// exchange. The trader opens the panel from the window menu; quote clicks
// on a spread of the trader's own reach the tab shown; the repair tab's
// order and the stop tab's stop-loss go to the server and show on
// TradeViews' spread tab.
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
    StartSuite(&e2e::UseArbitrageBuilds);
    ::unsetenv("KORVANE_PROBE_PLAIN");
  }
  std::string spread_;

  // A spread of the trader's own, copper 2309 against 2310, stored through
  // SettingsStore: its key once ClientLink holds its configuration.
  std::string CopperSpread() {
    const std::string key = "SHFE|F|CU|2309-SHFE|F|CU|2310";
    EXPECT_EQ(Ask("qb spreadadd SHFE|F|CU|2309 SHFE|F|CU|2310 CuCal 0", "qb spreadadd"), "qb spreadadd 0 " + key)
        << Recent();
    const std::string held = AskUntil("qb spreadconfigs", "qb spreadconfigs", [&](const std::string& l) {
      return l.find(key) != std::string::npos;
    });
    return held.find(key) != std::string::npos ? key : std::string();
  }
  std::string ReadUntil(const std::function<bool(const std::string&)>& done) {
    return AskUntil("ao arbpanel read", "ao arbpanel", done);
  }
  // A click on the spread's cell of the quote frames' grid.
  void QuoteClick(int field) {
    const std::string text = "contractid=" + spread_ + ";field=" + std::to_string(field) +
                             ";src=grid;LastP=-40;BidP=-50;BidV=3;AskP=-30;AskV=4;";
    ASSERT_EQ(Ask("qf send 3 QuoteFrames LButtonDown " + text, "qf send"), "qf send") << Recent();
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
  // A tab's send ("repair" or "stop"), the confirmation answered when it asks.
  std::string Press(const std::string& tab) {
    return AnsweringBox("ao arbpanel press " + tab, "ao arbpanel pressed " + tab);
  }
};

TEST_F(ArbitragePanelChain, QuoteClicksReachTheTabShownAndTheRepairTabsOrderIsListed) {
  ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
  ASSERT_TRUE(PickMenuItem(e2e::Utf8(u8"窗口"), e2e::Utf8(u8"套利下单"))) << Recent();
  const std::string opened = ReadUntil([](const std::string& l) { return l.rfind("ao arbpanel tab=", 0) == 0; });
  ASSERT_EQ(ArbField(opened, "tab"), "1") << opened << Recent();
  // Each tab as the trader sees it in the main window: its controls drawn
  // below the tab bar, not the bare ground, and all of them, down to the
  // send button, inside the panel's frame of a fresh page 3.
  const std::vector<int> at = PanelPlace(opened);
  ASSERT_EQ(at.size(), 4u) << opened;
  for (int tab : {1, 0, 2}) {
    EXPECT_EQ(Ask("ao arbpanel tab " + std::to_string(tab), "ao arbpanel"), "ao arbpanel tab " + std::to_string(tab));
    EXPECT_GT(InkBelowTheBar(at, "arbitrage-tab" + std::to_string(tab)), 500) << "tab " << tab;
    const std::string shown = ReadUntil([&](const std::string& l) { return ArbField(l, "tab") == std::to_string(tab); });
    const std::string low = ArbField(shown, "low");
    ASSERT_FALSE(low.empty()) << shown;
    EXPECT_LE(std::atoi(low.c_str()), at[1] + at[3]) << "tab " << tab << ": " << shown;
  }
  EXPECT_EQ(Ask("ao arbpanel tab 1", "ao arbpanel"), "ao arbpanel tab 1");
  spread_ = CopperSpread();
  ASSERT_FALSE(spread_.empty()) << Recent() << inst.Logs();

  // A click on the bid shows the spread on the stop tab for a sell-side stop.
  EXPECT_EQ(Ask("ao arbpanel tab 2", "ao arbpanel"), "ao arbpanel tab 2");
  QuoteClick(18);
  const std::string stop = ReadUntil([&](const std::string& l) { return ArbField(l, "stop") == spread_; });
  EXPECT_EQ(ArbField(stop, "stop"), spread_) << stop << Recent();
  EXPECT_EQ(ArbField(stop, "sside"), "S") << stop;
  EXPECT_EQ(ArbField(stop, "strigger"), "-50") << stop;

  // The repair tab's own order on the spread: one lot of each leg.
  EXPECT_EQ(Ask("ao arbpanel tab 0", "ao arbpanel"), "ao arbpanel tab 0");
  QuoteClick(19);
  const std::string free = ReadUntil([&](const std::string& l) {
    return ArbField(l, "repair") == spread_ && ArbField(l, "r0").find(",10001") != std::string::npos;
  });
  ASSERT_EQ(ArbField(free, "repair"), spread_) << free << Recent();
  EXPECT_EQ(ArbField(free, "rfixed"), "0") << free;
  EXPECT_EQ(ArbField(free, "rorder"), "") << free;
  ReadmePicture("qf png", "arbitrage");
  ASSERT_EQ(Ask("tv spreadtab", "tv spreadtab"), "tv spreadtab made") << Recent();
  const std::set<std::string> before = Listed();
  ASSERT_EQ(Press("repair"), "ao arbpanel pressed repair 1") << Recent() << inst.Logs();
  const std::string first = NewSpreadId(before);
  ASSERT_FALSE(first.empty()) << Ask("tv spreadpage 0", "tv spreadpage") << Ask("tv spreadpage 2", "tv spreadpage")
                              << Recent() << inst.Logs();

  // A closing stop-loss "<=" ten below the spread's bid, from the stop tab.
  const std::set<std::string> listed = Listed();
  EXPECT_EQ(Ask("ao arbpanel tab 2", "ao arbpanel"), "ao arbpanel tab 2");
  EXPECT_EQ(Ask("ao arbpanel set stop condition 1", "ao arbpanel"), "ao arbpanel set");
  EXPECT_EQ(Ask("ao arbpanel set stop openclose 1", "ao arbpanel"), "ao arbpanel set");
  EXPECT_EQ(Ask("ao arbpanel set stop trigger -60", "ao arbpanel"), "ao arbpanel set");
  ASSERT_EQ(Press("stop"), "ao arbpanel pressed stop 1") << Recent() << inst.Logs();
  EXPECT_FALSE(NewSpreadId(listed).empty()) << Ask("tv spreadpage 0", "tv spreadpage") << Recent();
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
  ASSERT_EQ(ArbField(ReadUntil([](const std::string& l) { return l.rfind("ao arbpanel tab=", 0) == 0; }), "tab"), "1")
      << Recent();
  spread_ = CopperSpread();
  ASSERT_FALSE(spread_.empty()) << Recent() << inst.Logs();

  // The spread grid is page 3's one quote grid; the spread's card is its
  // first: clicks down the card's quote details (a third of the way across;
  // the name block opens the spread's window), below the card header, until
  // the tab shows the spread (the card comes with SettingsStore's echo).
  const std::string rect =
      AskUntil("qf gridrect", "qf gridrect", [](const std::string& l) { return l != "qf gridrect none"; });
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(std::sscanf(rect.c_str(), "qf gridrect %d %d %d %d", &x, &y, &w, &h), 4) << rect << Recent();
  const auto shows = [&](const std::string& l) { return ArbField(l, "local") == spread_; };
  int rowY = -1;
  for (int pass = 0; pass < 5 && rowY < 0; ++pass)
    for (int at = y + 40; at < y + h - 8 && rowY < 0; at += 8) {
      inst.Send("click " + std::to_string(x + w / 3) + " " + std::to_string(at));
      if (shows(AskUntil("ao arbpanel read", "ao arbpanel", shows, 3))) rowY = at;
    }
  ASSERT_GE(rowY, 0) << rect << Ask("ao arbpanel read", "ao arbpanel") << Recent();
  // Its bid: clicks along the card, left to right, until the tab holds the
  // bid's price with ">=" first (the details and the ask give others).
  const auto onBid = [&](const std::string& l) {
    return shows(l) && ArbField(l, "lcond") == "0" && !ArbField(l, "lprice").empty() &&
           std::atoi(ArbField(l, "lprice").c_str()) == kCopperSpreadBid;
  };
  std::string shown;
  for (int at = x + w / 3; at < x + w - 4 && !onBid(shown); at += 12) {
    inst.Send("click " + std::to_string(at) + " " + std::to_string(rowY));
    shown = AskUntil("ao arbpanel read", "ao arbpanel", onBid, 3);
  }
  EXPECT_TRUE(onBid(shown)) << shown << "\nbid " << kCopperSpreadBid << Recent();
  EXPECT_EQ(ArbField(shown, "tab"), "1") << shown;
}

}  // namespace
