// The settings window's three panels in the whole chain: opened from its
// general page's buttons, each in a modal frame centred over the window;
// a main commodity added reaches ClientLink's file, a valid cycle switched
// off reaches the settings file and QuoteBoard's copy of the quote
// settings (a chart's F8 steps past it), an alarm saved is in the trade state bar's settings file once
// the client stopped; and a macro code changed on the page is what
// MacroKeys' search finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnChart.h"
#include "DrawnList.h"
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
  // QuoteBoard's text `number` (UTF-8), as the probe reads it from LangPack.
  std::string BoardText(int number) {
    return Ask("seen text QuoteBoard " + std::to_string(number), "seen text").substr(10);
  }
  // Copper's chart on page 1 as a trader opens it (the SHFE plate's tab, a
  // double click on copper's drawn row), a click on its price pane and Esc
  // (the keyboard at the chart, no cross), then F8 pressed until its title
  // shows the period `until` (18 presses at most: one round of the periods)
  // and once more: the period its title shows after each press
  // (QuoteBoard's period texts, "年线" for the yearly chart), "?" for a
  // title that shows none of them.
  std::vector<std::string> PeriodsSteppedByF8(const std::string& until) {
    std::vector<std::string> periods;
    for (int number : {202, 203, 211, 212, 213, 214, 221, 222, 223, 224, 225, 226, 227, 228, 231, 232, 233, 234})
      periods.push_back(BoardText(number));
    auto shown = [&](const e2e::DrawnChart& chart) {
      for (const std::string& text : e2e::ChartTitleTexts(chart))
        if (std::find(periods.begin(), periods.end(), text) != periods.end()) return text;
      return std::string("?");
    };
    std::vector<std::string> steps;
    ShowPageByItsTab(1);
    EXPECT_EQ(ChoosePlate("SHFE"), "qf platetab 1 SHFE") << Recent();
    const std::string name = Utf8(u8"名称");
    auto rows = [&] { return e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid")); };
    const std::string spot =
        e2e::SettledCellSpot(rows, [&](const e2e::DrawnList& l) { return l.RowWith(name, "cu2309"); }, name);
    EXPECT_FALSE(spot.empty()) << rows().Describe();
    if (spot.empty() || Ask("dblclick " + spot, "dblclick") != "dblclick sent") return steps;
    const e2e::AskProbe ask = [this](const std::string& c, const std::string& a) { return Ask(c, a); };
    const e2e::DrawnChart chart = e2e::ChartTitledUntil(ask, "cu2309", "");
    EXPECT_TRUE(e2e::ChartTitleShows(chart, "cu2309", "")) << e2e::JoinedTexts(e2e::ChartTitleTexts(chart)) << "\n"
                                                           << Recent();
    if (chart.box.w <= 0) return steps;
    inst.Send("click " + std::to_string(chart.box.x + chart.box.w / 2) + " " +
              std::to_string(chart.box.y + chart.box.h / 3));
    EXPECT_EQ(Ask("press 27", "press"), "press sent");  // Esc
    std::string period = shown(chart);
    for (bool past = false; steps.size() < periods.size() + 1;) {
      EXPECT_EQ(Ask("press 119", "press"), "press sent");  // F8
      std::string now = period;
      for (int k = 0; k < 100 && now == period; ++k) {
        if (k > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        now = shown(e2e::SeenChart(ask));
      }
      steps.push_back(period = now);
      if (past) break;
      past = now == until;
    }
    if (const char* folder = std::getenv("KORVANE_SCREENSHOTS"); folder != nullptr && *folder != '\0')
      EXPECT_EQ(Ask("qf png " + (fs::path(folder) / "chart-period-f8.png").string(), "qf png"), "qf png 1");
    return steps;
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
  // QuoteBoard's copy of the cycles: F8 on a chart steps from the yearly
  // period past the time-sharing one (cycle 0, off) to the ticks.
  const std::vector<std::string> steps = PeriodsSteppedByF8(BoardText(234));
  ASSERT_GE(steps.size(), 2u) << Recent();
  EXPECT_EQ(steps[steps.size() - 2], BoardText(234)) << e2e::JoinedTexts(steps);
  EXPECT_EQ(steps.back(), BoardText(203)) << e2e::JoinedTexts(steps);
  // The alarm is in the state bar's settings once the client stopped.
  ExpectNoSecretInLogs({}, false);
  const std::string config = (inst.root() / "config/DavevudiDezid.Config.pri").string();
  EXPECT_EQ(platform::ProfileGetInt(config, "AlarmInfo", "Clock0", 0), 91500) << e2e::FileText(config);
}

}  // namespace
