// The fast order window in the whole chain: its hot keys bound in the
// installation's config/SettingsStore.pri, pressed through MainShell's key
// hook (the probe's injected keys), AutoOrder's chain build in the client
// (the probe's "ao fast" commands read the window), ServiceHost with the
// SharedServices stand-in, which prices, sizes and places the window's
// order checks on simfront. 10001 holds a two-lot copper long from earlier
// days on simfront's fixed list.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "Chain.h"

namespace {

// Keys: Ctrl+F shows the window; A counterparty buy, B cover at the
// counterparty, C pending sell, D cancel all, E the mode, G market buy.
constexpr int kFastKeyA = 65, kFastKeyB = 66, kFastKeyC = 67, kFastKeyD = 68, kFastKeyE = 69, kFastKeyF = 70,
              kFastKeyG = 71;

void UseFastOrderBuilds(e2e::Installation& inst) {
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
  inst.UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN);
  std::ofstream(inst.root() / "config/SettingsStore.pri", std::ios::app)
      << "\r\n[FastOrder]\r\niOpenClose=70\r\niConsiderationBuy=65\r\nMatchCover=66\r\niPendingSell=67\r\n"
         "iWithDrawAll=68\r\niOpenCoverAuto=69\r\niMarketBuy=71\r\n";
}

class FastOrderChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&UseFastOrderBuilds); }
  std::string Read() { return Ask("ao fast read", "ao fast"); }
  // The read-out once it holds `text` (20 s at most).
  std::string ReadHolding(const std::string& text) {
    return AskUntil("ao fast read", "ao fast", [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  // simfront's long lots of copper 2309 in 10001's account once they are
  // `want` (30 s at most).
  int LongLotsOnce(int want) {
    int lots = -1;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::string line = inst.Control("position 10001 cu2309");
      lots = line.rfind("OK long ", 0) == 0 ? std::atoi(line.c_str() + 8) : -1;
      if (lots == want) break;
    }
    return lots;
  }
  std::string Press(int key) { return Ask("press " + std::to_string(key), "press"); }
  // The window shown by Ctrl+F on copper, with 10001's position in its title.
  void ShownOnCopper() {
    ASSERT_FALSE(SuiteLogin().empty()) << Recent() << inst.Logs();
    if (Read().find("fast shown=1 ") == std::string::npos) {
      EXPECT_EQ(Ask("ctrlpress " + std::to_string(kFastKeyF), "ctrlpress"), "ctrlpress sent");
      ReadHolding("fast shown=1 ");
      EXPECT_EQ(Ask("ctrlup", "ctrlup"), "ctrlup sent");
    }
    const std::string shown = ReadHolding("fast shown=1 ");
    ASSERT_NE(shown.find("fast shown=1 account=10001 "), std::string::npos) << shown << Recent();
    EXPECT_EQ(Ask("ao fast follow SHFE|F|CU|2309", "ao fast"), "ao fast followed");
  }
  static constexpr const char* kQuotes = "price cu2309 68000 67990 68010";
};

TEST_F(FastOrderChain, CtrlFShowsTheBarOnCopperWithTheLongAndItsAverage) {
  ShownOnCopper();
  const std::string line = ReadHolding(e2e::Utf8(u8"多2手 均"));
  EXPECT_NE(line.find(" contract=SHFE|F|CU|2309 "), std::string::npos) << line;
  EXPECT_NE(line.find(e2e::Utf8(u8"多2手 均67500.00")), std::string::npos) << line << inst.Logs();
  const std::size_t name = line.find(" name=");
  ASSERT_NE(name, std::string::npos) << line;
  EXPECT_NE(line.compare(name, 7, " name= "), 0) << "the name cell shows the display name: " << line;
  EXPECT_NE(line.find(" folded=1 "), std::string::npos) << line;
  EXPECT_EQ(Ask("ao fast fold", "ao fast"), "ao fast folded 0");
  EXPECT_EQ(Ask("ao fast fold", "ao fast"), "ao fast folded 1");
  ReadmePicture("newestpng", "fastorder");
}

// A counterparty buy fills at simfront's ask and the long grows to 3; the
// cover at the counterparty closes one lot (no default quantity: 1); a
// pending sell rests at the ask and shows as working until the cancel-all
// key takes it; in close mode a market buy with nothing short is refused by
// the stand-in and its text shows in the window's box.
TEST_F(FastOrderChain, KeysPlaceFillCoverCancelAndAreRefusedByTheServer) {
  ShownOnCopper();
  ASSERT_EQ(inst.Control(kQuotes), "OK");
  ReadHolding(e2e::Utf8(u8"多2手"));
  ASSERT_EQ(LongLotsOnce(2), 2) << inst.Control("position 10001 cu2309");

  EXPECT_EQ(Press(kFastKeyA), "press sent");
  EXPECT_EQ(LongLotsOnce(3), 3) << inst.Control("position 10001 cu2309") << Recent() << inst.Logs();
  const std::string three = ReadHolding(e2e::Utf8(u8"多3手"));
  EXPECT_NE(three.find(e2e::Utf8(u8"多3手")), std::string::npos) << three << inst.Logs();

  ASSERT_EQ(inst.Control(kQuotes), "OK");
  EXPECT_EQ(Press(kFastKeyB), "press sent");
  EXPECT_EQ(LongLotsOnce(2), 2) << inst.Control("position 10001 cu2309") << inst.Logs();
  EXPECT_NE(ReadHolding(e2e::Utf8(u8"多2手")).find(e2e::Utf8(u8"多2手")), std::string::npos);

  ASSERT_EQ(inst.Control(kQuotes), "OK");
  EXPECT_EQ(Press(kFastKeyC), "press sent");
  const std::string resting = ReadHolding(e2e::Utf8(u8"挂卖1手"));
  EXPECT_NE(resting.find(e2e::Utf8(u8"挂卖1手")), std::string::npos) << resting << inst.Logs();
  EXPECT_EQ(LongLotsOnce(2), 2) << "the sell rests at the ask";
  EXPECT_EQ(Press(kFastKeyD), "press sent");
  const std::string cancelled = ReadHolding(e2e::Utf8(u8"挂单0手"));
  EXPECT_NE(cancelled.find(e2e::Utf8(u8"挂单0手")), std::string::npos) << cancelled << inst.Logs();

  EXPECT_EQ(Press(kFastKeyE), "press sent");
  EXPECT_EQ(Press(kFastKeyE), "press sent");
  EXPECT_NE(ReadHolding(" counter=2 ").find(" counter=2 "), std::string::npos) << Recent();
  const int windows = Windows();
  EXPECT_EQ(Press(kFastKeyG), "press sent");
  EXPECT_EQ(Windows(windows + 1), windows + 1) << "the refusal's box" << Recent() << inst.Logs();
  EXPECT_EQ(Ask("box enter", "box "), "box sent");
  EXPECT_EQ(LongLotsOnce(2), 2);
}

}  // namespace
