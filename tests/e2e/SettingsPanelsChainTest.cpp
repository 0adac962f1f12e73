// The settings window's three panels in the whole chain: opened from its
// general page's buttons, each in a modal frame centred over the window;
// a main commodity added reaches ClientLink's file, a valid cycle switched
// off reaches the settings file and QuoteBoard's copy of the quote
// settings, an alarm saved is in the trade state bar's settings file once
// the client stopped; and a macro code changed on the page is what
// MacroKeys' search finds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Chain.h"
#include "platform/Profile.h"

namespace {

namespace fs = std::filesystem;
using e2e::Utf8;

class AutoOrderSettingsPanelsChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) { inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN); });
  }
  // The settings window picked from 设置 → 交易设置 by the keyboard.
  std::string OpenSettings() {
    if (!PickMenuItem(Utf8(u8"设置"), Utf8(u8"交易设置"))) return "no settings command";
    return AskUntil("ao settings", "ao settings", [](const std::string& l) { return l.rfind("ao settings 1 ", 0) == 0; });
  }
  // The panel of that button opened; the answer about it once it shows.
  std::string OpenPanel(int text, std::size_t* since) {
    *since = inst.Seen().size();
    inst.Send("ao settings panel " + std::to_string(text));
    return AskUntil("ao settings open", "ao settings open",
                    [](const std::string& l) { return l != "ao settings open none"; });
  }
  // Where a panel's frame is against the settings window: (dx, dy, w, h)
  // of its top left from the window's centre, and its size.
  static std::vector<int> Place(const std::string& open) {
    std::istringstream in(open);
    std::string ao, settings, verb, kind, owner;
    int x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0, ow = 0, oh = 0;
    in >> ao >> settings >> verb >> kind >> x >> y >> w >> h >> owner >> ox >> oy >> ow >> oh;
    return {x - (ox + ow / 2), y - (oy + oh / 2), w, h};
  }
  void ClosePanel(std::size_t since) {
    if (Ask("ao settings open", "ao settings open") != "ao settings open none")
      EXPECT_EQ(Ask("ao settings panelclose", "ao settings"), "ao settings set");
    EXPECT_TRUE(inst.WaitFor("ao settings panel closed", since)) << Recent();
  }
};

TEST_F(AutoOrderSettingsPanelsChain, EachPanelFromItsButtonAndWhereWhatItHoldsGoes) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  ASSERT_EQ(OpenSettings().rfind("ao settings 1 ", 0), 0u) << Recent();

  // The alarm clocks (751): 340 x 270, centred but for its fixed offsets.
  std::size_t since = 0;
  std::string open = OpenPanel(751, &since);
  ASSERT_EQ(open.rfind("ao settings open alarm ", 0), 0u) << open << Recent();
  EXPECT_EQ(Place(open), (std::vector<int>{-180, -150, 340, 270})) << open;
  EXPECT_EQ(Ask("ao settings alarm 0 91500", "ao settings"), "ao settings set");
  EXPECT_EQ(Ask("ao settings alarmsave", "ao settings"), "ao settings set");
  ClosePanel(since);
  EXPECT_NE(Ask("ao statebar", "ao statebar").find(" alarm=91500 "), std::string::npos) << Recent();

  // The main commodities (743): copper added.
  open = OpenPanel(743, &since);
  ASSERT_EQ(open.rfind("ao settings open main ", 0), 0u) << open << Recent();
  EXPECT_EQ(Place(open), (std::vector<int>{-180, -150, 340, 270})) << open;
  EXPECT_EQ(Ask("ao settings mainadd SHFE|F|CU", "ao settings"), "ao settings set");
  const std::string rows = Ask("ao settings mainrows", "ao settings mainrows");
  EXPECT_NE((rows + ";").find("SHFE|F|CU;"), std::string::npos) << rows;
  ClosePanel(since);
  const fs::path mainFile = inst.root() / "config/ClientLink.MainCommodity.pri";
  std::string mainBytes;
  for (int i = 0; i < 100 && (mainBytes = e2e::FileText(mainFile)).find("SHFE|F|CU") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(mainBytes.find("SHFE|F|CU"), std::string::npos) << mainFile;

  // The valid cycles (648): 360 x 220; the first switched off and saved.
  open = OpenPanel(648, &since);
  ASSERT_EQ(open.rfind("ao settings open cycles ", 0), 0u) << open << Recent();
  EXPECT_EQ(Place(open), (std::vector<int>{-180, -110, 360, 220})) << open;
  ASSERT_EQ(Ask("ao settings block 5 82", "ao settings block"), "ao settings block 1 1") << "cycle 0 on at first";
  EXPECT_EQ(Ask("ao settings cycle 0", "ao settings"), "ao settings clicked");
  EXPECT_EQ(Ask("ao settings cyclesave", "ao settings"), "ao settings clicked");
  EXPECT_TRUE(inst.WaitFor("ao settings panel closed", since)) << "the save hides its frame\n" << Recent();
  EXPECT_EQ(AskUntil("ao settings block 5 82", "ao settings block",
                     [](const std::string& l) { return l == "ao settings block 1 0"; }),
            "ao settings block 1 0");
  EXPECT_EQ(AskUntil("qb quotebyte 82", "qb quotebyte", [](const std::string& l) { return l == "qb quotebyte 0"; }),
            "qb quotebyte 0")
      << "QuoteBoard's copy";
  const std::string settingsFile = (inst.root() / "config/SettingsStore.pri").string();
  std::string cycle;
  for (int i = 0; i < 100 && (cycle = platform::ProfileGetString(settingsFile, "SettingsStore", "bValidCycle0", "")) != "0";
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(cycle, "0") << settingsFile;

  // A macro of the page's grid given a code of its own: MacroKeys finds it.
  const std::string macro = Ask("ao settings macro 0 ZQX7", "ao settings macro");
  ASSERT_EQ(macro.rfind("ao settings macro ", 0), 0u) << macro << Recent();
  EXPECT_EQ(macro.substr(macro.find('|') + 1), "ZQX7") << macro;
  const std::string found = AskUntil("mk search ZQX7", "mk search",
                                     [](const std::string& l) { return l.rfind("mk search 0", 0) != 0; });
  EXPECT_EQ(found.rfind("mk search 1 ", 0), 0u) << found << Recent();

  EXPECT_EQ(Ask("ao settings close", "ao settings"), "ao settings closing");
  // The alarm is in the state bar's settings once the client stopped.
  ExpectNoSecretInLogs({}, false);
  const std::string config = (inst.root() / "config/DavevudiDezid.Config.pri").string();
  EXPECT_EQ(platform::ProfileGetInt(config, "AlarmInfo", "Clock0", 0), 91500) << e2e::FileText(config);
}

}  // namespace
