// MacroKeys in the whole chain: the installation's MacroKeys.so binds, its
// search box sits on the main window's status bar, the catalogue fills from
// simfront's contracts once the quote link is ready, and "cu2310" typed into
// the box with Enter opens SHFE's copper 2310 in page 1's quote frame; a
// period macro typed so switches its chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnList.h"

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

// Custom periods as a trader makes them on the installation as shipped:
// the tool bar's 自定义周期 opens the custom-period dialog, where 7 minutes
// and 2 hours are added (the unit's button, the count typed, 添加); each
// becomes a tool-bar button and a macro ("7m", "2h"); typed into the status
// bar's box with Enter, each switches copper's chart in page 1's quote
// frame to its period: the chart's title draws the period, and its time
// axis steps seven times as far per label as the 1-minute chart's.
class MacroKeysCustomPeriodChain : public e2e::Chain {
 protected:
  // The tool button whose caption ends with `caption`: its middle, or
  // empty when the main window does not show it.
  std::string ButtonMiddle(const std::string& caption) {
    std::istringstream in(Ask("button " + caption, "button "));
    std::string word, state;
    int x = 0, y = 0, w = 0, h = 0;
    if (!(in >> word >> state >> x >> y >> w >> h) || state != "shown") return {};
    return std::to_string(x + w / 2) + " " + std::to_string(y + h / 2);
  }
  // The texts page 1's quote frame draws, once `done` holds for them (20 s
  // at most): the last read.
  std::vector<std::string> FrameTexts(const std::function<bool(const std::vector<std::string>&)>& done) {
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      texts.clear();
      for (const e2e::Seen& run : e2e::SeenItems(Ask("seen frame QuoteFrames", "seen frame"), "seen frame "))
        texts.push_back(run.text);
      if (done(texts)) break;
    }
    return texts;
  }
  static bool Holds(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  static std::string Joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += t + "|";
    return out;
  }
  // The time axis's labels ("2023/05/31 23:19:00", newest first): the
  // commonest step between neighbours, in minutes (0 with fewer than three).
  static int AxisStep(const std::vector<std::string>& texts) {
    std::vector<long> minutes;
    for (const std::string& t : texts) {
      int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
      if (t.size() != 19 || std::sscanf(t.c_str(), "%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) continue;
      std::tm day{};
      day.tm_year = y - 1900, day.tm_mon = mo - 1, day.tm_mday = d;
      minutes.push_back(long(timegm(&day) / 60) + h * 60 + mi);
    }
    std::map<long, int> steps;
    for (std::size_t i = 1; i < minutes.size(); ++i) ++steps[minutes[i - 1] - minutes[i]];
    long step = 0;
    int most = 1;
    for (const auto& [length, n] : steps)
      if (n > most) step = length, most = n;
    return int(step);
  }
};

TEST_F(MacroKeysCustomPeriodChain, CustomPeriodsTypedIntoTheBoxSwitchTheChart) {
  ASSERT_NE(AskUntil("mk count 5", "mk count", [](const std::string& l) { return l != "mk count 0"; }), "mk count 0")
      << Recent();
  ASSERT_EQ(Ask("page 1", "page"), "page 1");
  // Copper typed into the box opens in the quote frame; 1分钟 makes its chart
  // a 1-minute K-line.
  ASSERT_EQ(Ask("mk type cu2309", "mk type"), "mk type sent") << Recent();
  const std::string oneMinute = ButtonMiddle(e2e::Utf8(u8"1分钟"));
  ASSERT_FALSE(oneMinute.empty()) << Ask("buttons", "buttons");
  inst.Send("click " + oneMinute);
  const std::vector<std::string> minuteChart = FrameTexts([](const std::vector<std::string>& t) {
    return Holds(t, e2e::Utf8(u8"1分钟")) && AxisStep(t) > 0;
  });
  ASSERT_TRUE(Holds(minuteChart, e2e::Utf8(u8"1分钟"))) << Joined(minuteChart);
  const int minuteStep = AxisStep(minuteChart);
  ASSERT_GT(minuteStep, 0) << Joined(minuteChart);

  // 自定义周期 opens the dialog (460 wide; its body from (1, 30): the count
  // at (232, 38), the unit buttons seconds, minutes / hours, days from
  // (232, 74) in rows of 34, 103 wide, 添加 at (232, 150), 210 wide).
  const std::string custom = ButtonMiddle(e2e::Utf8(u8"自定义周期"));
  ASSERT_FALSE(custom.empty()) << Ask("buttons", "buttons");
  inst.Send("click " + custom);
  ASSERT_EQ(Windows(1), 1) << Recent();
  const struct {
    const char* unit;  // the unit button's middle
    const char* count;
    const char* macro;
    std::string caption;  // the chart title's, the tool button's before the macro
    int minutes;          // its length
  } periods[] = {{"391 118", "7", "7m", e2e::Utf8(u8"7分钟"), 7}, {"284 152", "2", "2h", e2e::Utf8(u8"2小时"), 120}};
  for (const auto& p : periods) {
    EXPECT_EQ(Ask(std::string("winclick ") + p.unit, "winclick"), "winclick sent");
    EXPECT_EQ(Ask("winclick 293 82", "winclick"), "winclick sent");
    EXPECT_EQ(Ask("winkey 35", "winkey"), "winkey sent");  // End
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Ask("winkey 8", "winkey"), "winkey sent");
    EXPECT_EQ(Ask(std::string("wintype ") + p.count, "wintype"), "wintype sent");
    EXPECT_EQ(Ask("winclick 338 194", "winclick"), "winclick sent");
    const std::string found = std::string("mk search 1 ") + p.macro;
    EXPECT_EQ(AskUntil(std::string("mk search ") + p.macro, "mk search", [&](const std::string& l) { return l == found; }),
              found)
        << Recent();
  }
  EXPECT_EQ(Ask("winclick 440 15", "winclick"), "winclick sent");  // its close mark
  ASSERT_EQ(Windows(0), 0) << Recent();
  // The main window has the keyboard again once the dialog has gone.
  ASSERT_EQ(AskUntil("mk keyboard", "mk keyboard", [](const std::string& l) { return l == "mk keyboard main"; }),
            "mk keyboard main");
  for (const auto& p : periods)
    EXPECT_FALSE(ButtonMiddle(p.caption + " " + p.macro).empty()) << Ask("buttons", "buttons");

  for (const auto& p : periods) {
    ASSERT_EQ(Ask(std::string("mk type ") + p.macro, "mk type"), "mk type sent") << Recent();
    // simfront's few days of history make the 2-hour chart too short for
    // more than one time label: its title alone tells.
    const bool axis = p.minutes < 60;
    const std::vector<std::string> chart = FrameTexts([&](const std::vector<std::string>& t) {
      return Holds(t, p.caption) && (!axis || AxisStep(t) == minuteStep * p.minutes);
    });
    EXPECT_TRUE(Holds(chart, p.caption)) << p.macro << ": " << Joined(chart);
    if (axis) EXPECT_EQ(AxisStep(chart), minuteStep * p.minutes) << p.macro << ": " << Joined(chart);
  }
}

}  // namespace
