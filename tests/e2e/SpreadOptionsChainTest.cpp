// The spread-order options pop-up in the whole chain (simfront, ServiceHost
// with SettingsStore, the client with AutoOrder's chain build): block 4
// arrives after the trade login and the pop-up loads; its three server
// values are SettingsStore's; a value changed there goes back to
// SettingsStore when the pop-up hides (as a press outside it hides it),
// and the options chosen are in the user's SettingsStore.pri. Nothing opens
// the pop-up before the spread tabs exist, so the probe shows and hides it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Chain.h"
#include "platform/Profile.h"

namespace {

class AutoOrderSpreadOptionsChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) { inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN); });
  }
  // The pop-up once block 4 loaded it (about 10 s at most).
  std::string Loaded() {
    return AskUntil("ao spreadopts read", "ao spreadopts",
                    [](const std::string& l) { return l.find(" loaded=1 ") != std::string::npos; });
  }
  // Byte `offset` of ClientLink's copy of block 4.
  std::string BlockByte(int offset) {
    const std::string line = Ask("ao settings block 4 " + std::to_string(offset), "ao settings block");
    return line.substr(line.rfind(' ') + 1);
  }
  std::string Set(const std::string& control, const std::string& value) {
    return Ask("ao spreadopts set " + control + " " + value, "ao spreadopts");
  }
};

TEST_F(AutoOrderSpreadOptionsChain, ServerValuesGoBackToSettingsStoreAndTheOptionsToTheSettingsFile) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  const std::string loaded = Loaded();
  ASSERT_NE(loaded.find(" loaded=1 "), std::string::npos) << loaded << Recent();
  EXPECT_NE(loaded.find(" fishing=0,5,5,100 "), std::string::npos) << loaded;
  EXPECT_NE(loaded.find(" lock=1"), std::string::npos) << loaded;
  EXPECT_EQ(Ask("ao spreadopts show", "ao spreadopts"), "ao spreadopts shown 1");
  // The three server edits show SettingsStore's block as ClientLink holds it.
  const std::string server =
      "server=" + BlockByte(67) + "," + BlockByte(87) + "," + BlockByte(71) + " ";
  EXPECT_NE(loaded.find(server), std::string::npos) << loaded << " against " << server;

  EXPECT_EQ(Set("cancelcount", "7"), "ao spreadopts set cancelcount");
  EXPECT_EQ(Set("fishing", "1"), "ao spreadopts set fishing");
  EXPECT_EQ(Set("inctick", "3"), "ao spreadopts set inctick");
  EXPECT_EQ(Set("autocancel", "2"), "ao spreadopts set autocancel");
  EXPECT_EQ(Set("begin0", "93000"), "ao spreadopts set begin0");
  EXPECT_EQ(Ask("ao spreadopts hide", "ao spreadopts"), "ao spreadopts shown 0");
  // ClientLink hands the block sent to its own receivers at once.
  EXPECT_EQ(BlockByte(87), "7");

  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  // Lines from here on are the new processes' (what the old ones still
  // wrote came in before them).
  const std::size_t restarted = inst.RunStart();
  ASSERT_TRUE(inst.WaitFor("lk state 10", restarted)) << inst.Logs();
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  const std::string again = Loaded();
  EXPECT_NE(again.find(" server=" + BlockByte(67) + ",7,"), std::string::npos) << again;
  EXPECT_NE(again.find(" cancel=2,"), std::string::npos) << again;
  EXPECT_NE(again.find(" fishing=1,3,5,100 "), std::string::npos) << again;
  EXPECT_NE(again.find(" valid=0,93000-0,"), std::string::npos) << again;
  const std::string file = (inst.root() / "config/SettingsStore.pri").string();
  EXPECT_EQ(platform::ProfileGetString(file, "Spread", "bFishing", ""), "1") << e2e::FileText(file);
  EXPECT_EQ(platform::ProfileGetString(file, "Spread", "uIncTick", ""), "3");
  EXPECT_EQ(platform::ProfileGetString(file, "Spread", "bAutoCancelOrder", ""), "2");
  EXPECT_EQ(platform::ProfileGetString(file, "Spread", "tBeginTime0", ""), "93000");
  EXPECT_EQ(platform::ProfileGetString(file, "Spread", "bLockSpreadQty", ""), "1");
}

// The option chips on the strip the probe hosts: the modes' chips, a chip's
// tip, and a click that switches its option through the pop-up.
TEST_F(AutoOrderSpreadOptionsChain, TheChipsFollowTheModeAndSwitchTheirOptions) {
  // The suite's client may be logged in already (the case before ends so).
  if (Ask("ao spreadopts read", "ao spreadopts").find(" loaded=1 ") == std::string::npos)
    ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  ASSERT_NE(Loaded().find(" loaded=1 "), std::string::npos) << Recent();
  const std::string five = Ask("ao spreadtip mode 1 A-B 2", "ao spreadtip");
  EXPECT_EQ(five.rfind("ao spreadtip width=134 ", 0), 0u) << five;
  const std::string four = Ask("ao spreadtip mode 5 A-B 2", "ao spreadtip");
  EXPECT_EQ(four.rfind("ao spreadtip width=134 ", 0), 0u) << four;
  EXPECT_NE(four.find("chips=0:"), std::string::npos) << four;
  const std::string hover = Ask("ao spreadtip hover 1", "ao spreadtip");
  EXPECT_NE(hover.find(" tip=1 "), std::string::npos) << hover;
  // The cover chip: off, then on through the pop-up, saved.
  const std::string clicked = Ask("ao spreadtip click 1", "ao spreadtip");
  EXPECT_NE(clicked.find(";1:1:"), std::string::npos) << clicked;
  EXPECT_NE(Ask("ao spreadopts read", "ao spreadopts").find(" cover=1,"), std::string::npos);
  const std::string file = (inst.root() / "config/SettingsStore.pri").string();
  EXPECT_EQ(platform::ProfileGetString(file, "Spread", "bAutoCoverOrder", ""), "1") << e2e::FileText(file);
}

}  // namespace
