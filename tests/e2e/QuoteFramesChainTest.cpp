// The quote frame in the whole chain: MainShell places QuoteFrames' frame on
// page 1, built from the real QuoteBoard's grid and panel; its tabs come
// with QuoteBoard's plates once ClientLink's data is ready; a trade view's
// contract, the keyboard and a restart move it as a user sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnChart.h"
#include "DrawnList.h"
#include "platform/gfx/Gfx.h"

namespace {

class QuoteFramesChain : public e2e::Chain {
 protected:
  // Copper 2309 picked as a trader picks it: the SHFE plate's tab clicked
  // at the grid's foot, then a click on copper's row as the grid draws it.
  void PickCopper() {
    ASSERT_EQ(ChoosePlate("SHFE"), "qf platetab 1 SHFE") << Recent();
    const e2e::GridRowSpot copper =
        e2e::QuoteGridRowSpot([this](const std::string& c, const std::string& a) { return Ask(c, a); }, "cu2309");
    ASSERT_FALSE(copper.spot.empty()) << copper.rows << "\n" << Recent();
    inst.Send("click " + copper.spot);
    const std::string row = AskUntil("qf row", "qf row", [](const std::string& l) {
      return l.rfind("qf row SHFE|F|CU|2309 ", 0) == 0;
    });
    ASSERT_EQ(row.rfind("qf row SHFE|F|CU|2309 ", 0), 0u) << row << "\n" << Recent();
  }
  // QuoteBoard's text `number` (UTF-8), as the probe reads it from LangPack.
  std::string BoardText(int number) {
    return Ask("seen text QuoteBoard " + std::to_string(number), "seen text").substr(10);
  }
  e2e::AskProbe Asker() {
    return [this](const std::string& command, const std::string& answer) { return Ask(command, answer); };
  }
  // The plate-class tabs the frame's strip draws, top to bottom: each
  // caption (QuoteFrames' texts, drawn one character a line: the probe
  // gives the lines joined by " | ") and its box.
  std::vector<e2e::Seen> DrawnTabs() {
    std::vector<std::string> captions;
    for (int number : {1, 2, 3, 4, 6, 11, 14})
      captions.push_back(Ask("seen text QuoteFrames " + std::to_string(number), "seen text").substr(10));
    std::vector<e2e::Seen> tabs;
    for (e2e::Seen run : e2e::SeenItems(Ask("seen frame QuoteFrames", "seen frame"), "seen frame ")) {
      if (run.text.find(" | ") == std::string::npos) continue;
      for (std::size_t at; (at = run.text.find(" | ")) != std::string::npos;) run.text.erase(at, 3);
      if (std::find(captions.begin(), captions.end(), run.text) != captions.end()) tabs.push_back(run);
    }
    std::sort(tabs.begin(), tabs.end(), [](const e2e::Seen& a, const e2e::Seen& b) { return a.y < b.y; });
    return tabs;
  }
  static std::vector<std::string> Captions(const std::vector<e2e::Seen>& tabs) {
    std::vector<std::string> out;
    for (const e2e::Seen& tab : tabs) out.push_back(tab.text);
    return out;
  }
  // The captions the strip draws once it draws `count` tabs (20 s at most).
  std::vector<std::string> TabsUntil(std::size_t count) {
    std::vector<e2e::Seen> tabs;
    for (int i = 0; i < 200 && tabs.size() != count; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      tabs = DrawnTabs();
    }
    return Captions(tabs);
  }
  // The caption of the marked tab as the main window shows it: the one tab
  // whose fill beside its caption differs from every other tab's; empty
  // when no single tab stands out.
  std::string MarkedTab(const std::string& name) {
    const std::vector<e2e::Seen> tabs = DrawnTabs();
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    const std::filesystem::path path =
        std::filesystem::path(folder != nullptr && *folder != '\0' ? folder : std::filesystem::current_path().string()) /
        ("quoteframes-" + name + ".png");
    EXPECT_EQ(Ask("qf png " + path.string(), "qf png"), "qf png 1");
    const std::unique_ptr<platform::gfx::Bitmap> picture = platform::gfx::Bitmap::FromPngFile(path.string());
    if (picture == nullptr || tabs.size() < 3) return {};
    std::vector<unsigned> fills;
    for (const e2e::Seen& tab : tabs) fills.push_back(picture->PixelAt(tab.x - 2, tab.y + tab.h / 2) & 0xFFFFFF);
    std::string marked;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      if (std::count(fills.begin(), fills.end(), fills[i]) != 1) continue;
      if (!marked.empty()) return {};
      marked = tabs[i].text;
    }
    return marked;
  }
  // QuoteFrames' text `number` (UTF-8).
  std::string FramesText(int number) {
    return Ask("seen text QuoteFrames " + std::to_string(number), "seen text").substr(10);
  }
  // The plate-class captions of classes 1, 2, 3 and 7 (watch list, futures,
  // options, sectors): the shipped plates' tabs, the news tab left out.
  std::vector<std::string> ShippedTabs() { return {FramesText(1), FramesText(2), FramesText(11), FramesText(6)}; }
  // Whether the frame shows its grid (not its chart) and its quote panel.
  bool ShowsGridAndPanel() {
    return Ask("seen quotegrid", "seen quotegrid") != "seen quotegrid none" &&
           Ask("seenchart box", "seenchart box") == "seenchart box none" &&
           Ask("seen quotepanel", "seen quotepanel") != "seen quotepanel none";
  }
  // The frame's chart once its title names copper with the period text
  // `period` (20 s at most); its box is empty while the frame shows its grid.
  e2e::DrawnChart CopperChartTitled(const std::string& period) {
    return e2e::ChartTitledUntil(Asker(), "cu2309", period);
  }
};

// The value of `key=` in a "qf state" or "qf row" line.
std::string StateValue(const std::string& line, const std::string& key) {
  std::istringstream in(line);
  for (std::string word; in >> word;)
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  return "?";
}

// The marked tab's caption: the rest of a "qf state" line after "mark=".
std::string Mark(const std::string& line) {
  const std::size_t at = line.find(" mark=");
  return at == std::string::npos ? "?" : line.substr(at + 6);
}

std::vector<std::string> Codes(const std::string& list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
}

// "qf row <selected> plate=<key> panel=<code> ...": the selected contract.
std::string Selected(const std::string& line) {
  std::istringstream in(line);
  std::string qf, verb, code;
  in >> qf >> verb >> code;
  return code;
}

class FramePictureOnFailure {
 public:
  FramePictureOnFailure(e2e::Installation& inst, std::string name) : inst_(inst), name_(std::move(name)) {}
  ~FramePictureOnFailure() {
    if (!::testing::Test::HasFailure()) return;
    const std::string path = (std::filesystem::current_path() / (name_ + "-failed.png")).string();
    inst_.Send("qf png " + path);
    std::cerr << inst_.Line("qf png") << " " << path << "\n";
  }

 private:
  e2e::Installation& inst_;
  std::string name_;
};

class QuoteFramesChainTest : public QuoteFramesChain {
 protected:

  // Every process ends and starts again; back once ClientLink's base data
  // and QuoteBoard's plates are.
  void RestartAll() {
    const std::size_t before = inst.Seen().size();
    std::string why;
    ASSERT_TRUE(inst.Restart(&why)) << why;
    ASSERT_TRUE(inst.WaitFor("lk state 10", before)) << inst.Logs();
    ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames Switch_Plate []", before)) << Recent();
  }

  // The frame once QuoteBoard's plates reached its tab strip.
  std::string StateWithTabs() {
    return AskUntil("qf state", "qf state", [](const std::string& l) { return StateValue(l, "tabs") != ""; });
  }

  // simfront's SHFE futures as ClientLink lists them.
  std::set<std::string> ShfeFutures() {
    std::set<std::string> codes;
    for (const char* commodity : {"SHFE|F|CU", "SHFE|F|AU", "SHFE|F|RB"}) {
      std::istringstream in(Ask(std::string("lk contracts ") + commodity, "lk contracts"));
      std::string lk, verb, key, list;
      int n = 0;
      in >> lk >> verb >> key >> n >> list;
      for (const std::string& code : Codes(list)) codes.insert(code);
    }
    return codes;
  }
};

TEST_F(QuoteFramesChainTest, PageOneShowsTheGridAndPanelAndTabsComeWithThePlates) {
  const FramePictureOnFailure picture(inst, "quoteframes-chain-first");
  ShowPageByItsTab(1);
  // The frame was made before the plates arrived; QuoteBoard's
  // "Switch_Plate" after its load fills the tab strip.
  ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames Switch_Plate []")) << Recent();
  // Plate classes 1, 2, 3 and 7, every one with a tab caption; the news
  // tab (8) shows only once [News] BaseAddress names an address, and the
  // shipped settings name none.
  EXPECT_EQ(TabsUntil(4), ShippedTabs()) << Ask("seen frame QuoteFrames", "seen frame");
  EXPECT_TRUE(ShowsGridAndPanel()) << Recent();
  // The default workspace's record: the futures' main-index plate, with the
  // panel beside the grid.
  EXPECT_EQ(MarkedTab("first"), FramesText(2));
  const std::string row = AskUntil("qf row", "qf row", [](const std::string& l) {
    return StateValue(l, "plate") == "MAININDEX";
  });
  EXPECT_EQ(StateValue(row, "plate"), "MAININDEX") << row;
  // The frame is in link group 1: a click on another row reaches the
  // group's receivers and no other group's.
  const std::string name = e2e::Utf8(u8"名称");
  const e2e::DrawnList rows = e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid"));
  ASSERT_GE(rows.rows.size(), 2u) << rows.Describe();
  const auto cell = rows.rows[1].cells.find(name);
  ASSERT_NE(cell, rows.rows[1].cells.end()) << rows.Describe();
  const std::size_t since = inst.Seen().size();
  inst.Send("click " + std::to_string(cell->second.x + cell->second.w / 2) + " " +
            std::to_string(cell->second.y + cell->second.h / 2));
  EXPECT_TRUE(inst.WaitFor("rx1 QuoteFrames LButtonDown [", since, true)) << Recent();
  Ask("qf row", "qf row");
  EXPECT_TRUE(Lines("rx2 QuoteFrames ", since).empty()) << Recent();
  EXPECT_TRUE(Lines("rx3 QuoteFrames ", since).empty()) << Recent();
}

// The name a quote grid shows for a futures contract ("SHFE|F|CU|2309":
// "cu2309").
std::string ShownName(const std::string& code) {
  std::vector<std::string> parts;
  std::istringstream in(code);
  for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
  if (parts.size() != 4) return code;
  std::transform(parts[2].begin(), parts[2].end(), parts[2].begin(), [](unsigned char c) { return std::tolower(c); });
  return parts[2] + parts[3];
}

TEST_F(QuoteFramesChainTest, ASelectionFollowsIntoThePanelAndComesBackAfterARestart) {
  const FramePictureOnFailure picture(inst, "quoteframes-chain-follow");
  ShowPageByItsTab(1);
  ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames Switch_Plate []")) << Recent();
  TabsUntil(4);

  // A trade view of link group 1 names cu2309 (what TradeViews sends when a
  // position row is chosen; page 2's views of the shipped workspace are in
  // no group, and the frame follows those only while its group is the
  // active one): the frame turns to its exchange's plate on the futures
  // tab, selects it and shows it in the panel.
  ASSERT_EQ(Ask("qf pos 1 SHFE|F|CU|2309", "qf pos"), "qf pos");
  std::string row = AskUntil("qf row", "qf row", [](const std::string& l) {
    return Selected(l) == "SHFE|F|CU|2309" && StateValue(l, "panel") == "SHFE|F|CU|2309";
  });
  EXPECT_EQ(Selected(row), "SHFE|F|CU|2309") << Recent();
  EXPECT_EQ(StateValue(row, "plate"), "SHFE") << row;
  EXPECT_EQ(StateValue(row, "panel"), "SHFE|F|CU|2309") << row;
  // The panel draws the contract's book (no trade yet: simfront's prices
  // move only on "tick"): its page was asked for when the window was made,
  // before ClientLink had reached ServiceHost.
  const std::string ask1 = e2e::Utf8(u8"卖一"), bid1 = e2e::Utf8(u8"买一");
  std::vector<e2e::Seen> panel;
  for (int i = 0; i < 200 && !(e2e::AmountOf(e2e::FigureRightOf(panel, ask1)) > 0); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    panel = e2e::SeenItems(Ask("seen quotepanel", "seen quotepanel"), "seen quotepanel ");
  }
  EXPECT_GT(e2e::AmountOf(e2e::FigureRightOf(panel, ask1)), 0) << Ask("seen quotepanel", "seen quotepanel");
  EXPECT_GT(e2e::AmountOf(e2e::FigureRightOf(panel, bid1)), 0) << Ask("seen quotepanel", "seen quotepanel");
  EXPECT_EQ(MarkedTab("follow"), FramesText(2));
  const std::string name = e2e::Utf8(u8"名称");
  auto gridRows = [&] { return e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid")); };
  const e2e::DrawnList drawn = gridRows();
  std::vector<std::string> rows;
  for (const e2e::DrawnList::Row& r : drawn.rows) rows.push_back(drawn.Cell(r, name));
  const std::set<std::string> expected = ShfeFutures();
  ASSERT_FALSE(expected.empty()) << Recent();
  std::set<std::string> expectedNames;
  std::map<std::string, std::string> codeOf;
  for (const std::string& code : expected) expectedNames.insert(ShownName(code)), codeOf[ShownName(code)] = code;
  EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()), expectedNames) << drawn.Describe();

  // Down on the keyboard (the grid has it after a click on copper's row):
  // the grid moves to the next row, the group hears it and the panel follows.
  std::size_t at = 0;
  while (at < rows.size() && rows[at] != "cu2309") ++at;
  ASSERT_LT(at + 1, rows.size()) << drawn.Describe();
  const std::string next = codeOf[rows[at + 1]];
  const std::string copper =
      e2e::SettledCellSpot(gridRows, [&](const e2e::DrawnList& l) { return l.RowWith(name, "cu2309"); }, name);
  ASSERT_FALSE(copper.empty()) << drawn.Describe();
  inst.Send("click " + copper);
  const std::size_t since = inst.Seen().size();
  ASSERT_EQ(Ask("press 40", "press"), "press sent");  // Down
  EXPECT_TRUE(inst.WaitFor("rx1 QuoteFrames VK_DOWN [contractid=" + next + ";field=126;src=grid]", since))
      << Recent();
  row = AskUntil("qf row", "qf row", [&](const std::string& l) {
    return Selected(l) == next && StateValue(l, "panel") == next;
  });
  EXPECT_EQ(Selected(row), next) << Recent();
  EXPECT_EQ(StateValue(row, "panel"), next) << row;

  // Every process ends and starts again: MainShell's workspace gives the
  // frame its record back before the plates exist; the plates' arrival
  // rebuilds the tabs, keeps the futures tab and opens the plate SHFE, and
  // the panel follows the grid's row there.
  ASSERT_NO_FATAL_FAILURE(RestartAll());
  EXPECT_EQ(TabsUntil(4), ShippedTabs());
  row = AskUntil("qf row", "qf row", [&](const std::string& l) {
    return StateValue(l, "plate") == "SHFE" && Selected(l) != "-" && StateValue(l, "panel") == Selected(l);
  });
  EXPECT_EQ(StateValue(row, "plate"), "SHFE") << Recent();
  EXPECT_TRUE(expected.count(Selected(row))) << row;
  EXPECT_EQ(StateValue(row, "panel"), Selected(row)) << row;
  EXPECT_EQ(MarkedTab("restart"), FramesText(2));
  EXPECT_TRUE(ShowsGridAndPanel()) << Recent();
}

TEST_F(QuoteFramesChainTest, AFiveMinutePeriodOpensTheRowsChartAndBothComeBackAfterARestart) {
  const FramePictureOnFailure picture(inst, "quoteframes-chain-chart");
  ShowPageByItsTab(1);
  ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames Switch_Plate []")) << Recent();
  ASSERT_NO_FATAL_FAILURE(PickCopper());

  // The tool bar's 5-minute button, clicked: the frame shows the row's
  // chart in its grid's place, its title naming copper and the period.
  const std::string five = BoardText(223);
  inst.Send("open " + five);
  e2e::DrawnChart chart = CopperChartTitled(five);
  EXPECT_GT(chart.box.w, 0) << "the frame shows its chart\n" << Recent();
  EXPECT_TRUE(e2e::ChartTitleShows(chart, "cu2309", five)) << e2e::JoinedTexts(e2e::ChartTitleTexts(chart)) << "\n"
                                                           << Recent();

  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  // Lines from here on are the new processes' (what the old ones still
  // wrote came in before them).
  const std::size_t beforeRestart = inst.RunStart();
  ASSERT_TRUE(inst.WaitFor("lk state 10", beforeRestart)) << inst.Logs();
  chart = CopperChartTitled(five);
  EXPECT_GT(chart.box.w, 0) << "the frame shows its chart again\n" << Recent();
  EXPECT_TRUE(e2e::ChartTitleShows(chart, "cu2309", five)) << e2e::JoinedTexts(e2e::ChartTitleTexts(chart)) << "\n"
                                                           << Recent();
}

// A user's stored workspace: the quote frame and a panel frame on page 1,
// the spread frame on page 3, the option and the option-strategy frame on
// page 7 with a self-selected frame. MainShell makes each with its class's factory when its page first
// shows. Only the panel frame has a record (as QuoteFrames stores them,
// '$' for '"'): its panel's link switch on (a new frame's starts off).
void StoredFrames(e2e::Installation& inst) {
  std::filesystem::create_directories(inst.root() / "config/MainShell");
  std::ofstream(inst.root() / "config/MainShell/Workspace.dat", std::ios::trunc)
      << "korvane-workspace 1\nactive 1\npage 1\npage 3\npage 7\nmade 1\nmade 3\nmade 7\n"
         "frame QuoteFrames 1 0 %\nframe PanelFrame 1 0 {$bLinkage$:true}\nframe SpreadQuote 3 0 %\n"
         "frame OptionQuote 7 0 %\nframe OptionStrategy 7 0 %\nframe QuotePlate 7 0 %\nend\n";
}

class QuoteFramesStoredChainTest : public QuoteFramesChainTest {
 protected:
  static void SetUpTestSuite() { StartSuite(&StoredFrames); }

  // "qf of <frame> <what>" once `done` holds for the answer after "qf of ".
  template <class Done>
  std::string FrameUntil(const std::string& frameAndWhat, Done done) {
    const std::string line = AskUntil("qf of " + frameAndWhat, "qf of", [&](const std::string& l) {
      return l.size() >= 6 && done(l.substr(6));
    });
    return line.size() >= 6 ? line.substr(6) : line;
  }
};

TEST_F(QuoteFramesStoredChainTest, PanelSpreadAndOptionFramesFollowTheirSourcesAndComeBackAfterARestart) {
  const FramePictureOnFailure picture(inst, "quoteframes-chain-frames");
  ASSERT_EQ(Ask("page 1", "page"), "page 1");
  ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames Switch_Plate []")) << Recent();
  StateWithTabs();
  ASSERT_EQ(Ask("qf of PanelFrame 0 live", "qf of"), "qf of 1") << Recent();

  // The quote frame's grid moves a row: its group hears it and the panel
  // frame of group 1 shows that contract. (The stored layout opens the
  // frame on its self-selected class: the SHFE tab lies behind the futures
  // class tab.)
  ASSERT_NO_FATAL_FAILURE(PickCopper());
  const std::vector<std::string> rows = Codes(Ask("qf rows", "qf rows").substr(std::string("qf rows ").size()));
  const auto at = std::find(rows.begin(), rows.end(), "SHFE|F|CU|2309");
  ASSERT_TRUE(at != rows.end() && at + 1 != rows.end()) << Recent();
  const std::string next = *(at + 1);
  std::size_t since = inst.Seen().size();
  ASSERT_EQ(Ask("qf key 40", "qf key"), "qf key");
  ASSERT_TRUE(inst.WaitFor("rx1 QuoteFrames VK_DOWN [contractid=" + next + ";field=126;src=grid]", since))
      << Recent();
  EXPECT_EQ(FrameUntil("PanelFrame 0 panel", [&](const std::string& a) { return a == next; }), next) << Recent();

  // A spread stored on the server while no spread grid was open is not on
  // the user's spread plate; "AddToSelf" puts it there, in the spread
  // frame's grid and in the plate's row file.
  const std::string key = "SHFE|F|CU|2309-SHFE|F|CU|2310";
  ASSERT_EQ(Ask("qb spreadadd SHFE|F|CU|2309 SHFE|F|CU|2310 CuCal 0", "qb spreadadd"), "qb spreadadd 0 " + key)
      << Recent();
  ASSERT_EQ(AskUntil("qb spreadconfigs", "qb spreadconfigs",
                     [&](const std::string& l) { return l == "qb spreadconfigs 1 " + key; }),
            "qb spreadconfigs 1 " + key);
  ASSERT_EQ(Ask("page 3", "page"), "page 3");
  const auto hasSpread = [&](const std::string& cards) { return cards.find(" " + key + ":CuCal:") != std::string::npos ||
                                                                cards.find("," + key + ":CuCal:") != std::string::npos; };
  std::string cards = FrameUntil("SpreadQuote 0 cards", [](const std::string& a) { return a.rfind("rows=", 0) == 0; });
  ASSERT_EQ(cards.rfind("rows=", 0), 0u) << cards << "\n" << Recent();
  EXPECT_FALSE(hasSpread(cards)) << cards;
  ASSERT_EQ(Ask("qf send 3 LocalArbitrage AddToSelf contractId=" + key, "qf send"), "qf send");
  cards = FrameUntil("SpreadQuote 0 cards", hasSpread);
  EXPECT_TRUE(hasSpread(cards)) << cards << "\n" << Recent();
  {
    std::ifstream in(inst.root() / "config/QuoteFrames/QuoteFrames.PlateRow.SELFSPREAD.pri", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "\"" + key + "\"\r\n");
  }

  // Page 7: the option frame's chain lists a series simfront lists, with
  // its calls and puts.
  ASSERT_EQ(Ask("page 7", "page"), "page 7");
  ASSERT_EQ(Ask("qf of OptionStrategy 0 live", "qf of"), "qf of 1") << Recent();
  const std::string chain = FrameUntil("OptionQuote 0 chain", [](const std::string& a) {
    return StateValue(a, "series") != "?" && !StateValue(a, "series").empty() && !StateValue(a, "calls").empty() &&
           StateValue(a, "calls") != "?";
  });
  const std::string series = StateValue(chain, "series");
  ASSERT_FALSE(series.empty() || series == "?") << chain << "\n" << Recent();
  EXPECT_FALSE(Codes(StateValue(chain, "calls")).empty()) << chain;
  EXPECT_EQ(Codes(StateValue(chain, "calls")).size(), Codes(StateValue(chain, "puts")).size()) << chain;
  const std::string selfPlate = FrameUntil("QuotePlate 0 plate", [](const std::string& a) { return a != "-"; });
  ASSERT_FALSE(selfPlate == "-" || selfPlate == "none") << Recent();

  // Every process ends and starts again. Page 7 was shown last: its frames
  // are made at once, before QuoteBoard's plates exist, and the option
  // frame's chain and the self-selected frame's plate open when they
  // arrive. Each frame comes back on its page with its record.
  ASSERT_NO_FATAL_FAILURE(RestartAll());
  const std::string again =
      FrameUntil("OptionQuote 0 chain", [&](const std::string& a) { return StateValue(a, "series") == series; });
  EXPECT_EQ(StateValue(again, "series"), series) << again << "\n" << Recent();
  EXPECT_EQ(Ask("qf of OptionStrategy 0 live", "qf of"), "qf of 1");
  EXPECT_EQ(FrameUntil("QuotePlate 0 plate", [&](const std::string& a) { return a == selfPlate; }), selfPlate)
      << Recent();
  ASSERT_EQ(Ask("page 1", "page"), "page 1");
  EXPECT_EQ(FrameUntil("PanelFrame 0 panel", [&](const std::string& a) { return a == next; }), next) << Recent();
  ASSERT_EQ(Ask("page 3", "page"), "page 3");
  EXPECT_TRUE(hasSpread(FrameUntil("SpreadQuote 0 cards", hasSpread))) << Recent();
}

// Page 7's option frame beside the strategy frame. The grid's pop-up item
// sets MainShell's quote-view flag 2, and the page's next layout gives the
// option grid its leg boxes. A tick in one brings "FreshStrategyGraph" and
// hands the leg to the strategy frame's panel; the option order window
// (played by the probe) confirms it with a quantity and its price from the
// quotes, and the panel's profit plot is painted anew with that leg. Each
// quote change of the leg's option (simfront's steps) brings
// "FreshStrategyGraph" again and the plot follows the leg's new price.
TEST_F(QuoteFramesStoredChainTest, ATickedLegReachesTheStrategyPanelAndItsPricedProfitIsDrawn) {
  const FramePictureOnFailure picture(inst, "quoteframes-chain-strategy");
  ASSERT_EQ(Ask("page 7", "page"), "page 7");
  const auto listed = [](const std::string& a) {
    const std::string calls = StateValue(a, "calls");
    return !calls.empty() && calls != "?" && calls.front() != '-';
  };
  const auto priced = [](const std::string& a) {
    const std::string last = StateValue(a, "last");
    return !last.empty() && last != "?" && last != "-";
  };
  std::string chain = FrameUntil("OptionQuote 0 chain", listed);
  ASSERT_TRUE(listed(chain)) << chain << "\n" << Recent();
  // The underlying has its last price once simfront steps; its first
  // arrival applies the strategy's defaults (the free strategy ticks
  // nothing) and they send the strategy's order text.
  if (!priced(chain)) {
    const std::size_t since = inst.Seen().size();
    ASSERT_EQ(inst.Control("tick"), "OK");
    ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames OptionOrder [", since, true)) << Recent();
    chain = FrameUntil("OptionQuote 0 chain", [&](const std::string& a) { return listed(a) && priced(a); });
    ASSERT_TRUE(priced(chain)) << chain << "\n" << Recent();
  }
  const std::string call = Codes(StateValue(chain, "calls")).front();
  ASSERT_FALSE(call.empty() || call == "-" || call == "?") << chain << "\n" << Recent();
  ASSERT_EQ(Ask("qf menu OptionQuote 0 84", "qf menu"), "qf menu 1");
  ASSERT_EQ(Ask("page 7", "page"), "page 7");

  // The panel's second tab: the strategy's profit page.
  ASSERT_EQ(Ask("qf strategyclick 130 12", "qf strategyclick"), "qf strategyclick 1");
  std::string state = AskUntil("qf strategy 0", "qf strategy", [](const std::string& l) {
    return StateValue(l, "page") == "2";
  });
  ASSERT_EQ(StateValue(state, "page"), "2") << state << "\n" << Recent();
  // The chosen call makes the panel's option; its leg box ticked.
  const std::vector<std::string> fields = Codes(StateValue(chain, "fields"));
  ASSERT_FALSE(fields.empty()) << chain;
  ASSERT_EQ(Ask("qf optionclick 0 0 " + fields.front(), "qf optionclick"), "qf optionclick 1") << Recent();
  const std::string before = AskUntil("qf plot", "qf plot", [](const std::string& l) { return l != "qf plot none"; });
  std::size_t since = inst.Seen().size();
  std::string clicked;
  for (int i = 0; i < 100 && (clicked = Ask("qf optionclick 2 0 3", "qf optionclick")) != "qf optionclick 1"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the boxes are placed by the page's paint
  ASSERT_EQ(clicked, "qf optionclick 1") << Recent();
  ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames FreshStrategyGraph []", since)) << Recent();
  state = AskUntil("qf strategy 0", "qf strategy", [](const std::string& l) { return StateValue(l, "legs") == "1"; });
  ASSERT_EQ(StateValue(state, "legs"), "1") << state << "\n" << Recent();

  // The order window confirms one lot bought at the counter price.
  ASSERT_EQ(Ask("qf send 7 OptionSendOrder OptionSync Sync&1;Y&" + call + "&B&1&3&0;", "qf send"), "qf send");
  state = AskUntil("qf strategy 0", "qf strategy", [](const std::string& l) {
    return StateValue(l, "legs") == "1" && StateValue(l, "expiry") != "0" && StateValue(l, "expiry") != "?";
  });
  EXPECT_EQ(StateValue(state, "legs"), "1") << state;
  ASSERT_NE(StateValue(state, "expiry"), "0") << "the leg's price: " << state << "\n" << Recent();
  std::string plot = AskUntil("qf plot", "qf plot", [&](const std::string& l) { return l != before; });
  EXPECT_NE(plot, before) << "the leg's profit is drawn";

  // simfront steps: each brings the leg's quote change and
  // "FreshStrategyGraph"; once the leg's price moved, the panel's profit
  // and its plot follow, the leg still the user's.
  const std::string confirmed = StateValue(state, "expiry");
  for (int step = 0; step < 8 && StateValue(state, "expiry") == confirmed; ++step) {
    since = inst.Seen().size();
    ASSERT_EQ(inst.Control("tick"), "OK");
    ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames FreshStrategyGraph []", since)) << "step " << step << "\n" << Recent();
    state = AskUntil("qf strategy 0", "qf strategy", [&](const std::string& l) {
      return StateValue(l, "expiry") != confirmed;
    });
  }
  EXPECT_EQ(StateValue(state, "legs"), "1") << state << "\n" << Recent();
  ASSERT_NE(StateValue(state, "expiry"), confirmed) << "the leg's new price: " << state << "\n" << Recent();
  const std::string moved = AskUntil("qf plot", "qf plot", [&](const std::string& l) { return l != plot; });
  EXPECT_NE(moved, plot) << "the plot is painted with the new price";
}

// Two self-selected frames on page 3, both of link group 3: A shows the
// self plate in its grid, B a daily chart of copper's October month.
void LinkedFrames(e2e::Installation& inst) {
  std::filesystem::create_directories(inst.root() / "config/MainShell");
  std::ofstream(inst.root() / "config/MainShell/Workspace.dat", std::ios::trunc)
      << "korvane-workspace 1\nactive 1\npage 1\npage 3\nmade 1\nmade 3\n"
         "frame QuoteFrames 1 0 %\nframe QuotePlate 3 0 %\n"
         "frame QuotePlate 3 0 {$contractid$:$SHFE|F|CU|2310$,$frame$:0,$kcType$:75,$ksType$:1,$ktType$:68}\nend\n";
}

class QuoteFramesLinkedChainTest : public QuoteFramesChainTest {
 protected:
  static void SetUpTestSuite() { StartSuite(&LinkedFrames); }

  // The page-3 frame of zone "QuotePlate" numbered `index` as the main
  // window draws it: its box and the texts drawn inside it.
  e2e::DrawnChart Plate(int index) {
    e2e::DrawnChart frame;
    const std::string box = Ask("seen framebox QuotePlate " + std::to_string(index), "seen framebox");
    if (std::sscanf(box.c_str(), "seen framebox %d,%d,%d,%d", &frame.box.x, &frame.box.y, &frame.box.w,
                    &frame.box.h) != 4)
      return frame;
    frame.runs = e2e::SeenItems(Ask("seen frame QuotePlate " + std::to_string(index), "seen frame"), "seen frame ");
    return frame;
  }
  // Whether frame `index`'s chart title names `name` with the day period,
  // once it does (`tenths` tenths of a second at most).
  bool PlateChartShows(int index, const std::string& name, int tenths = 200) {
    for (int i = 0; i < tenths; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (e2e::ChartTitleShows(Plate(index), name, BoardText(231))) return true;
    }
    return false;
  }
  // The grid rows frame `index` draws.
  e2e::DrawnList PlateRows(int index) {
    return e2e::QuoteGridRows(Ask("seen frame QuotePlate " + std::to_string(index), "seen frame"), "seen frame ");
  }
  // The middle of row `row`'s name cell in frame `index`'s grid ("<x> <y>").
  std::string PlateRowSpot(int index, std::size_t row) {
    const std::string name = e2e::Utf8(u8"名称");
    return e2e::SettledCellSpot([&] { return PlateRows(index); },
                                [&](const e2e::DrawnList& l) { return row < l.rows.size() ? &l.rows[row] : nullptr; },
                                name);
  }
  // The pixels of the link button at the left of frame `index`'s title
  // row, as the main window shows them.
  std::vector<unsigned> LinkButton(int index, const std::string& name) {
    const e2e::DrawnChart frame = Plate(index);
    const std::filesystem::path path = std::filesystem::current_path() / ("quoteframes-linked-" + name + ".png");
    std::vector<unsigned> pixels;
    if (Ask("qf png " + path.string(), "qf png") != "qf png 1") return pixels;
    const std::unique_ptr<platform::gfx::Bitmap> picture = platform::gfx::Bitmap::FromPngFile(path.string());
    if (picture == nullptr || frame.box.w <= 0) return pixels;
    for (int y = frame.box.y + 2; y < frame.box.y + 17; ++y)
      for (int x = frame.box.x + 4; x < frame.box.x + 20; ++x) pixels.push_back(picture->PixelAt(x, y) & 0xFFFFFF);
    return pixels;
  }
  // B's record in MainShell's workspace file (written within a second of a
  // change): the last QuotePlate line of page 3.
  std::string StoredB() {
    std::ifstream in(inst.root() / "config/MainShell/Workspace.dat");
    std::string line, last;
    while (std::getline(in, line))
      if (line.rfind("frame QuotePlate 3 ", 0) == 0) last = line;
    return last;
  }
};

// B's chart follows a row chosen in A only while its link switch is on; it
// keeps its own period, and B's stored record takes the new contract.
TEST_F(QuoteFramesLinkedChainTest, ALinkedChartFollowsTheRowChosenInItsGroupsOtherFrame) {
  const FramePictureOnFailure picture(inst, "quoteframes-chain-linked");
  // Three SHFE contracts into the self plate from page 1's grid of the SHFE
  // plate: a click on each row, Alt+1.
  ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames Switch_Plate []")) << Recent();  // the plates are there
  ShowPageByItsTab(1);
  ASSERT_EQ(ChoosePlate("SHFE"), "qf platetab 1 SHFE") << Recent();
  const std::string name = e2e::Utf8(u8"名称");
  auto gridRows = [&] { return e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid")); };
  ASSERT_GE(gridRows().rows.size(), 3u) << gridRows().Describe();
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string spot = e2e::SettledCellSpot(
        gridRows, [&](const e2e::DrawnList& l) { return i < l.rows.size() ? &l.rows[i] : nullptr; }, name);
    ASSERT_FALSE(spot.empty()) << gridRows().Describe();
    inst.Send("click " + spot);
    const std::string shown = gridRows().Cell(gridRows().rows[i], name);
    AskUntil("qf row", "qf row", [&](const std::string& l) { return ShownName(Selected(l)) == shown; });
    const std::size_t since = inst.Seen().size();
    ASSERT_EQ(Ask("altpress 49", "altpress"), "altpress sent");  // Alt+1
    ASSERT_EQ(Ask("altup", "altup"), "altup sent");
    ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames Switch_Plate []", since)) << Recent();
  }

  // Page 3: A, the self plate's grid; B, the stored chart of cu2310 on the
  // day period.
  ASSERT_EQ(ShowPageByItsTab(3), "mainstate shown 1 page 3") << Recent();
  int b = 1;
  for (int i = 0; i < 200 && !e2e::ChartTitleShows(Plate(b), "cu2310", BoardText(231)); ++i) {
    b = 1 - b;
    if (b == 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const int a = 1 - b;
  ASSERT_TRUE(PlateChartShows(b, "cu2310")) << e2e::JoinedTexts(e2e::ChartTitleTexts(Plate(b))) << "\n" << Recent();
  e2e::DrawnList rows = PlateRows(a);
  for (int i = 0; i < 100 && rows.rows.size() < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    rows = PlateRows(a);
  }
  ASSERT_GE(rows.rows.size(), 3u) << rows.Describe() << "\n" << Recent();
  const std::vector<unsigned> unlinked = LinkButton(b, "unlinked");

  // Unlinked: A moves (a click on its second row, Down to its third), B
  // stays.
  const std::string next = rows.Cell(rows.rows[2], name);
  ASSERT_NE(next, "cu2310") << rows.Describe();
  const std::string second = PlateRowSpot(a, 1);
  ASSERT_FALSE(second.empty()) << rows.Describe();
  inst.Send("click " + second);
  ASSERT_EQ(Ask("press 40", "press"), "press sent");  // Down
  EXPECT_FALSE(PlateChartShows(b, next, 30)) << e2e::JoinedTexts(e2e::ChartTitleTexts(Plate(b)));
  EXPECT_TRUE(PlateChartShows(b, "cu2310")) << e2e::JoinedTexts(e2e::ChartTitleTexts(Plate(b)));

  // The title's link button switches B on (the button draws otherwise);
  // A's next row reaches B's chart with B's daily period.
  const e2e::DrawnChart chart = Plate(b);
  ASSERT_GT(chart.box.w, 0) << Recent();
  inst.Send("click " + std::to_string(chart.box.x + 12) + " " + std::to_string(chart.box.y + 9));
  std::vector<unsigned> linked;
  for (int i = 0; i < 100 && (linked = LinkButton(b, "linked")) == unlinked; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(linked, unlinked) << "the link button shows it is on";
  inst.Send("click " + second);
  ASSERT_EQ(Ask("press 40", "press"), "press sent");  // Down: A's third row again
  EXPECT_TRUE(PlateChartShows(b, next)) << next << ": " << e2e::JoinedTexts(e2e::ChartTitleTexts(Plate(b))) << "\n"
                                        << Recent();
  std::string code;
  for (const std::string& c : ShfeFutures())
    if (ShownName(c) == next) code = c;
  ASSERT_FALSE(code.empty()) << next;
  std::string stored;
  for (int i = 0; i < 100 && (stored = StoredB()).find("$contractid$:$" + code + "$") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(stored.find("$contractid$:$" + code + "$"), std::string::npos) << stored;
}

}  // namespace
