// QuantDesk's position monitor in the whole chain: the shipped sample runs
// for 10001 on rebar's nearest month with live orders off, so 10001's
// holdings from earlier days (two lots of copper long, five of meal short)
// are all beyond what its strategies hold; the monitor lists them as
// QuantLink compares them, and its Sync has QuantLink send one order for
// each difference, which simfront fills.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Chain.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSampleRebar = "SHFE|F|RB|2310";  // the nearest listed month
constexpr const char* kHeldCopper = "SHFE|F|CU|2309";
constexpr const char* kHeldMeal = "DCE|F|M|2309";
// The monitor's texts as the installation's language pack holds them.
const std::string kAccountTitle = "\xE8\xB4\xA6\xE6\x88\xB7";                           // 账户
const std::string kSyncCaption = "\xE6\x8C\x81\xE4\xBB\x93\xE5\x90\x8C\xE6\xAD\xA5";    // 持仓同步

// Page 2 given over to the quant panel alone, tall enough for the monitor's
// list, its details and its settings bar.
void QuantPanelPage(e2e::Installation& inst) {
  fs::create_directories(inst.root() / "config/MainShell");
  std::ofstream(inst.root() / "config/MainShell/Workspace.dat")
      << "korvane-workspace 1\nactive 1\npage 1\npage 2\npage 3\npage 7\nframe QuantDesk 2 1000 %\nend\n";
}

class QuantDeskPositionsChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&QuantPanelPage); }

  // The monitor's rows, one "|"-separated line each, once `done` holds for
  // them (30 s at most).
  std::vector<std::string> Rows(bool (*done)(const std::vector<std::string>&)) {
    std::vector<std::string> rows;
    for (int i = 0; i < 300; ++i) {
      rows.clear();
      const std::string place = Ask("grid " + kAccountTitle, "grid");
      std::istringstream in(place);
      std::string word;
      int x = 0, y = 0, w = 0, h = 0, top = 0, height = 0, count = 0;
      in >> word >> x >> y >> w >> h >> top >> height >> count;
      for (int r = 0; r < count; ++r) rows.push_back(Ask("gridrow " + std::to_string(r) + " " + kAccountTitle, "gridrow"));
      if (done(rows)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return rows;
  }
  static std::string Joined(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& r : rows) text += r + "\n";
    return text;
  }
  // Clicks the main form's button; its place, or w 0 when page 2 does not show it.
  struct Place {
    int x = 0, y = 0, w = 0, h = 0;
  };
  Place Button(const std::string& caption) {
    const std::string line = AskUntil("button " + caption, "button",
                                      [](const std::string& l) { return l.rfind("button shown", 0) == 0; });
    Place p;
    if (line.rfind("button shown ", 0) == 0) std::istringstream(line.substr(13)) >> p.x >> p.y >> p.w >> p.h;
    return p;
  }
  // QuantLink's log once it holds `count` lines with `text` (20 s at most).
  std::string LogWith(const std::string& text, std::size_t count) {
    std::string log;
    for (int i = 0; i < 200; ++i) {
      log = inst.Logs();
      std::size_t n = 0;
      for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
      if (n >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return log;
  }
};

TEST_F(QuantDeskPositionsChain, TheMonitorListsTheAccountsHoldingsAndItsSyncSendsAnOrderForEachDifference) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  ASSERT_EQ(Ask("page 2", "page"), "page 2");
  // The sample on rebar; beside it a strategy that only watches copper and
  // one that only watches meal, so that QuantLink compares 10001's holdings
  // of both (it compares the contracts its strategies subscribe).
  const fs::path watch = inst.root() / "watch.py";
  std::ofstream(watch) << "def handle_data(context):\n    pass\n";
  std::vector<std::string> ids;
  for (const auto& [name, module, contract] :
       {std::tuple{"rebar", (inst.root() / "Zudev/Strategy/samples/ma_cross.py").string(), kSampleRebar},
        std::tuple{"copper", watch.string(), kHeldCopper}, std::tuple{"meal", watch.string(), kHeldMeal}}) {
    const fs::path config = inst.root() / (std::string(name) + ".config");
    std::ofstream(config) << "Module=" << module << "\nContract=" << contract
                          << "\nKLineType=M\nKLineSlice=1\nStartType=Q\nCount=50\nRunMode=0\nUser=10001\n";
    const std::string answer = Ask("qt create " + config.string(), "qt create");
    ids.push_back(answer.substr(std::string("qt create ").size()));
    ASSERT_NE(std::strtoul(ids.back().c_str(), nullptr, 10), 0u) << answer << Recent();
  }
  for (const std::string& id : ids) {
    const std::string info = AskUntil("qt info " + id, "qt info",
                                      [](const std::string& l) { return e2e::Field(l, "phase") == "C"; }, 600);
    if (e2e::Field(info, "phase") != "C") {
      const std::size_t since = inst.Seen().size();
      Ask("qt logs " + id, "qt logs");
      inst.WaitFor("qt logs end", since, true);
      FAIL() << info << "\n" << Joined(Lines("qt log ", since));
    }
  }
  // The account's copper and meal beside the strategies' nothing, and
  // rebar, which the account does not hold (the sample's side is what its
  // back-test left); the soybean
  // spread is a combination, not a position row.
  const std::vector<std::string> rows = Rows([](const std::vector<std::string>& r) { return r.size() >= 3; });
  const std::string text = Joined(rows);
  Ask("tabs", "tabs");  // the page as drawn, beside the test's output (KORVANE_SCREENSHOTS)
  ASSERT_EQ(rows.size(), 3u) << text << Recent();
  for (const std::string& expected :
       {std::string("gridrow|10001|cu2309|2|0"), std::string("gridrow|10001|m2309|5|0"),
        std::string("gridrow|10001|rb2310|0|")})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

  // Sync with close-only: one order for each excess, at the monitor's first
  // price kind (the counterparty's): buying back the five meal lots and
  // selling the two copper lots, which simfront fills; the lot the sample
  // misses on rebar would be an open. QuantLink's log lines come in the
  // order the orders went out.
  const Place sync = Button(kSyncCaption);
  ASSERT_GT(sync.w, 0) << Recent();
  // The settings bar's close-only box lies 70 DIPs below the Sync button,
  // its 20-DIP square at the bar's left edge as the button's.
  const std::string closeOnly = "click " + std::to_string(sync.x + 10) + " " + std::to_string(sync.y + 70 + 12);
  const std::string press = "click " + std::to_string(sync.x + sync.w / 2) + " " + std::to_string(sync.y + sync.h / 2);
  inst.Send(closeOnly);
  inst.Send(press);
  ASSERT_NE(LogWith("SyncPositions: 10001 ", 2).find("SyncPositions: 10001 "), std::string::npos) << Recent();
  std::string copper, meal;
  for (int i = 0; i < 300; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    copper = inst.Control("position 10001 cu2309");
    meal = inst.Control("position 10001 m2309");
    if (copper.rfind("OK long 0 ", 0) == 0 && e2e::Field(meal, "short") == "0") break;
  }
  EXPECT_EQ(copper.rfind("OK long 0 ", 0), 0u) << copper << "\n" << inst.Logs();
  EXPECT_EQ(e2e::Field(meal, "short"), "0") << meal << "\n" << inst.Logs();
  // Both fills reach QuantLink: the monitor keeps only rebar's row.
  const std::vector<std::string> left = Rows([](const std::vector<std::string>& r) { return r.size() == 1; });
  ASSERT_EQ(left.size(), 1u) << Joined(left) << Recent();
  EXPECT_EQ(left[0].find("gridrow|10001|rb2310|0|"), 0u) << left[0];

  // Without close-only the next Sync opens what rebar lacks, and only that.
  inst.Send(closeOnly);
  inst.Send(press);
  const std::string log = LogWith("SyncPositions: 10001 ", 3);
  std::vector<std::string> sent;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.find("SyncPositions: 10001 ") != std::string::npos) sent.push_back(line.substr(line.find("SyncPositions: ")));
  const std::vector<std::string> expected = {"SyncPositions: 10001 DCE|F|M|2309 BC 5 (0)",
                                             "SyncPositions: 10001 SHFE|F|CU|2309 SC 2 (0)",
                                             "SyncPositions: 10001 SHFE|F|RB|2310 BO 1 (0)"};
  EXPECT_EQ(sent, expected) << Joined(sent);
}

}  // namespace
