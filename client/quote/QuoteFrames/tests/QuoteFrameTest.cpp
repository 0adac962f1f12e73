// The plug-in's start-up and the quote frame: registration, the layout
// record with MainShell, the panel beside grid and chart, the tabs, and the
// commands the bus routes to the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <fstream>
#include <thread>

#include "FrameCommands.h"
#include "FramesContext.h"
#include "FramesFixture.h"
#include "QuoteFrame.h"
#include "korvane/ClientLinkRefData.h"

namespace qftest {
namespace {

using quoteframes::Context;
using quoteframes::QuoteFrame;

// The fixture's grid holds these three in this order, so they are rows 0, 1 and 2; the tests below
// check Grid()->current against those indexes.
constexpr const char* kA = "DCE|F|M|2401";
constexpr const char* kB = "DCE|F|M|2405";
constexpr const char* kC = "DCE|F|M|2409";

class QuoteFrameTest : public FramesTest {
 protected:
  void StartWithRows() {
    AddRows({kA, kB, kC});
    Start();
  }
  // The stored record of the frame as MainShell holds it.
  std::string Stored() { return shell_.saved[static_cast<VLCtrlZone*>(frame_)]; }
  // Opening while a frame exists hands back that same frame, so the old one has to be deleted
  // before a record can be loaded into a new one. The call log is cleared in between, so later
  // Called checks see what the reopening caused and nothing from the earlier frame.
  void Reopen(const std::string& record) {
    delete static_cast<VLCtrlZone*>(frame_);
    frame_ = nullptr;
    board_.ClearCalls();
    OpenQuoteFrame(1, &record);
  }
  // A null control counts as not shown, so EXPECT_FALSE(Shown(...)) also passes when the control
  // does not exist.
  bool Shown(VLCtrl* c) { return c && c->IsShow(); }
  // The news tab is offered only with a news server.
  void WithNewsAddress() {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before a following step reads it. Call this before opening the frame,
    // because the tabs are built from what the settings offer.
    std::ofstream(Path("config/QuoteFrames/QuoteFrames.pub")) << "[News]\nBaseAddress=https://news.example.com/\n";
  }
};

TEST_F(QuoteFrameTest, StartUpRegistersTheClassTheReceiverTheSinkAndTheSettings) {
  Start();
  // The frame classes in registration order.
  struct Row {
    int page, id;
    const wchar_t* name;
    const wchar_t* caption;
  };
  const Row rows[] = {{1, 3, L"QuoteFrames", L"#0"}, {0, 52, L"QuotePlate", L"#7"}, {0, 53, L"PanelFrame", L"#19"},
                      {3, 12, L"SpreadQuote", L"#8"},  {7, 22, L"OptionQuote", L"#11"},
                      {7, 23, L"OptionStrategy", L"#12"}};
  // ASSERT rather than EXPECT, because the loop below indexes shell_.classes by the length of
  // rows.
  ASSERT_EQ(shell_.classes.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(shell_.classes[i].page, rows[i].page) << i;
    EXPECT_EQ(shell_.classes[i].id, rows[i].id) << i;
    EXPECT_EQ(shell_.classes[i].name, rows[i].name) << i;
    EXPECT_EQ(shell_.classes[i].caption, rows[i].caption) << i;
  }
  EXPECT_EQ(lang_.module, L"QuoteFrames");
  EXPECT_TRUE(shell_.bus.Has(&Context()));
  // The plug-in's own receiver sits in group 0, apart from the frame, which is registered under
  // the group it is opened with.
  EXPECT_EQ(shell_.bus.GroupOf(&Context()), 0);
  EXPECT_EQ(shell_.sinks.size(), 1u);
  auto configs = link_.Registered(korvane::kSpiConfig);
  EXPECT_NE(std::find(configs.begin(), configs.end(), quoteframes::ConfigQuoteSpi()), configs.end());
  EXPECT_TRUE(Context().textFormat != nullptr);
}

TEST_F(QuoteFrameTest, WithoutLangPackThePlugInStaysInert) {
  // The API has to be gone before Start, since start-up is what looks it up. The checks then cover
  // each thing start-up would leave behind: classes, bus receiver, sinks and the MainShell
  // pointer.
  loader_.apis.erase(L"LangPack");
  Start();
  EXPECT_TRUE(shell_.classes.empty());
  EXPECT_FALSE(shell_.bus.Has(&Context()));
  EXPECT_TRUE(shell_.sinks.empty());
  EXPECT_EQ(Context().mainShell, nullptr);
}

TEST_F(QuoteFrameTest, ColoursFollowTheSkinAndTheSkinFilesField72) {
  struct Row {
    int skin;
    std::uint32_t tabBack, splitFill;
  };
  for (Row r : {Row{0, 0xE3E6E9, 0xDCDCDC}, Row{2, 0x23262A, 0x333333}}) {
    shell_.skin = r.skin;
    // The colours are taken at start-up, so each skin needs its own Start after the skin is set;
    // the second pass also shows that a repeated Start replaces the earlier values.
    Start();
    EXPECT_EQ(Context().colours.tabBack, r.tabBack) << r.skin;
    EXPECT_EQ(Context().colours.chartSplitFill, r.splitFill) << r.skin;
  }
}

TEST_F(QuoteFrameTest, MultiPeriodFlagsCountFromTheSettingsBlock) {
  Start();
  EXPECT_EQ(quoteframes::EnabledPeriodCount(), 18);
  // The block is just long enough for 18 flags spaced 4 bytes apart from offset 82: the last one
  // starts at 82 + 4 * 17 = 150 and its four bytes end at 153.
  unsigned char block[154] = {};
  // Flags 0, 3, 6, 9, 12 and 15 are off, which leaves 18 - 6 = 12 enabled. Before a block arrives,
  // all 18 count as enabled, as the first check shows.
  for (int i = 0; i < 18; ++i) block[82 + 4 * i] = i % 3 == 0 ? 0 : 1;
  link_.PushConfigBlock(5, block);
  EXPECT_EQ(quoteframes::EnabledPeriodCount(), 12);
  link_.PushConfigBlock(4, block + 1);  // another type changes nothing
  EXPECT_EQ(quoteframes::EnabledPeriodCount(), 12);
  // The count alone could stay 12 with the wrong flags set, so one disabled index and one enabled
  // index are checked as well.
  EXPECT_FALSE(quoteframes::PeriodEnabled(0));
  EXPECT_TRUE(quoteframes::PeriodEnabled(1));
}

TEST_F(QuoteFrameTest, WithoutQuoteBoardNoFrameAndNoReceiver) {
  loader_.apis.erase(L"QuoteBoard");
  Start();
  // Start-up itself goes through without QuoteBoard; it is the opening that yields null, and it
  // must do so before it registers hot keys.
  EXPECT_EQ(OpenQuoteFrame(), nullptr);
  EXPECT_TRUE(shell_.hotKeys.empty());
}

TEST_F(QuoteFrameTest, OpeningTwiceGivesTheSameFrameRegisteredAgain) {
  StartWithRows();
  QuoteFrame* first = OpenQuoteFrame(1);
  QuoteFrame* second = OpenQuoteFrame(4);
  EXPECT_EQ(first, second);
  // The bus knows the frame by its VLCtrlZone base pointer. With several base classes that address
  // can differ from the QuoteFrame pointer, so lookups have to cast as the registration does.
  EXPECT_EQ(shell_.bus.GroupOf(static_cast<VLCtrlZone*>(first)), 4);
  // Each opening registers two hot keys, V and 0x70 (the virtual key code of F1), so two openings
  // give four entries although there is one frame. The plates are likewise reloaded once per
  // opening.
  ASSERT_EQ(shell_.hotKeys.size(), 4u);
  EXPECT_EQ(shell_.hotKeys[0].f1, 1);
  EXPECT_EQ(shell_.hotKeys[0].vkey, 'V');
  EXPECT_EQ(shell_.hotKeys[1].f3, 1);
  EXPECT_EQ(shell_.hotKeys[1].vkey, 0x70);
  EXPECT_EQ(board_.CallsOf("factory.ReloadPlates").size(), 2u);
}

TEST_F(QuoteFrameTest, WithoutARecordTheGridOpensPlateOneWithThePanelBeside) {
  StartWithRows();
  OpenQuoteFrame();
  // The recorded arguments are plate class, plate and commodity, with "-" for one that was not
  // given; class 1 is opened here without naming a plate.
  EXPECT_TRUE(board_.Called("grid.PlateCommand 1 - -"));
  EXPECT_TRUE(board_.Called("chart.AddDefaultIndicators"));
  EXPECT_TRUE(Shown(Grid()));
  EXPECT_TRUE(Shown(Panel()));
  EXPECT_FALSE(Shown(Chart()->ctrl));
  // The tab strip takes the first 27 units. The grid then gets 1000 - 300 - 1 - 27 = 672, so it
  // ends at 27 + 672 = 699, where the one-unit split bar stands, and the panel fills 700 to 1000.
  EXPECT_EQ(Grid()->x, 27);
  EXPECT_EQ(Grid()->width, 1000 - 300 - 1 - 27);
  EXPECT_EQ(Panel()->width, 300);
  float bx = 0, by = 0, bw = 0, bh = 0;
  frame_->splitBar().GetPos(bx, by);
  frame_->splitBar().GetSize(bw, bh);
  EXPECT_EQ(bx, 699);
  EXPECT_EQ(bw, 1);
  EXPECT_EQ(shell_.saves, 0) << "nothing changed yet";
  // Setting the fake's row notifies nobody, so the test makes the grid's callback itself. That one
  // callback must both save the layout and pass the new contract to the panel.
  Grid()->current = 1;
  Grid()->spi->OnSelectionChanged();
  EXPECT_EQ(shell_.saves, 1);
  EXPECT_NE(Stored().find("$contractid$:$DCE|F|M|2405$"), std::string::npos);
  // The record is JSON with '$' written in place of each double quote, so a bare '"' must not
  // appear in what MainShell stores.
  EXPECT_EQ(Stored().find('"'), std::string::npos);
  EXPECT_TRUE(board_.Called("panel.SetContract DCE|F|M|2405"));
}

TEST_F(QuoteFrameTest, ControlsCallingBeforeTheRecordIsLoadedDoNotOverwriteIt) {
  StartWithRows();
  // The frame is built by hand instead of through OpenQuoteFrame, which gives a moment when the
  // grid, panel and chart exist and can call back but LoadLayout has not run. A save in that state
  // would replace the user's stored record with the defaults.
  auto* frame = new QuoteFrame();
  Context().quoteFrame = frame;
  frame_ = frame;
  Grid()->spi->OnSelectionChanged();
  Panel()->spi->OnPanelChanged(0);
  Chart()->spi->ChartChanged(false);
  EXPECT_EQ(shell_.saves, 0);
  int handle = 0;
  // The address of a local int serves as the handle; the fake shell maps it to the record text
  // that LoadLayout reads. Once the load has succeeded, the same grid callback that was ignored
  // above does save.
  shell_.handles[&handle] = "{$contractid$:$DCE|F|M|2401$,$frame$:1}";
  ASSERT_TRUE(frame->LoadLayout(&handle));
  Grid()->spi->OnSelectionChanged();
  EXPECT_EQ(shell_.saves, 1);
}

TEST_F(QuoteFrameTest, AFoldedFiveLevelPanelOfWidth300ComesBack) {
  StartWithRows();
  OpenQuoteFrame();
  // The panel number packs three values: 1000000 for folded, 10000 for each level, and the width
  // in the rest. 1050300 is therefore folded, 5 levels, width 300. The stored width is taken as it
  // is, even though folding by a drag or a command gives 62.
  Reopen("{$contractid$:$DCE|F|M|2401$,$panel$:1050300}");
  EXPECT_TRUE(Shown(Panel()));
  EXPECT_TRUE(Panel()->folded);
  EXPECT_EQ(Panel()->levels, 5);
  EXPECT_EQ(frame_->panelWidth(), 300);
  EXPECT_EQ(Panel()->width, 300);
  // Zero carries no levels and no width, and that is how a hidden panel is stored.
  Reopen("{$contractid$:$DCE|F|M|2401$,$panel$:0}");
  EXPECT_FALSE(Shown(Panel()));
  EXPECT_EQ(Panel()->levels, 0);
}

TEST_F(QuoteFrameTest, ChartFrameAndPeriodComeBackAfterARestart) {
  StartWithRows();
  OpenQuoteFrame();
  // A period command while the grid shows opens the chart on the grid's current row, here row 0,
  // and this change of view is saved without a call to SaveLayout.
  frame_->OnPeriodCommand("KLINE", "m5");
  ASSERT_TRUE(Shown(Chart()->ctrl));
  std::string record = Stored();
  EXPECT_NE(record.find("$frame$:1"), std::string::npos);
  EXPECT_NE(record.find("$ksType$:5"), std::string::npos);
  Reopen(record);
  EXPECT_TRUE(board_.Called("chart.SetContract DCE|F|M|2401 M 5 K 0 1 1 0"));
  EXPECT_TRUE(Shown(Chart()->ctrl));
  EXPECT_FALSE(Shown(Grid()));
  // The grid is hidden after this restart but is still given the contract, so its row matches the
  // chart when the user goes back to it.
  EXPECT_TRUE(board_.Called("grid.SelectContract DCE|F|M|2401 0"));
}

TEST_F(QuoteFrameTest, RecordKeysAreAppliedOnlyAsTheRecordGivesThem) {
  StartWithRows();
  OpenQuoteFrame();
  // "gridtype" without "plateno" restores no plate.
  Reopen("{$gridtype$:3}");
  EXPECT_FALSE(board_.Called("grid.PlateCommand 3"));
  Reopen("{$gridtype$:3,$plateno$:$P3$}");
  EXPECT_TRUE(board_.Called("grid.PlateCommand 3 P3 -"));
  EXPECT_EQ(frame_->tabs().currentGroup(), 3);
  // "frame" -1 with a contract tells neither the grid nor the panel.
  Reopen("{$contractid$:$DCE|F|M|2409$,$frame$:-1,$panel$:50300}");
  EXPECT_TRUE(Shown(Grid()));
  EXPECT_FALSE(board_.Called("grid.SelectContract"));
  EXPECT_FALSE(board_.Called("panel.SetContract"));
  EXPECT_TRUE(Shown(Panel()));
  // "maincfg" goes to the chart in place of the default indicators.
  Reopen("{$maincfg$:$cfg\\u0024one$}");
  EXPECT_TRUE(board_.Called("chart.SetLayout cfg$one"));
  EXPECT_FALSE(board_.Called("chart.AddDefaultIndicators"));
}

TEST_F(QuoteFrameTest, ADollarInTheChartsConfigurationSurvivesSaveAndRestart) {
  StartWithRows();
  OpenQuoteFrame();
  // This value holds both critical characters: its own double quotes, which must not reach the
  // record as '"', and a dollar, which must not come back as a quote. The round trip has to return
  // the text unchanged.
  Chart()->layout = R"({"ind":"MA$5"})";
  frame_->SaveLayout(0);
  std::string record = Stored();
  EXPECT_EQ(record.find('"'), std::string::npos);
  Reopen(record);
  EXPECT_TRUE(board_.Called(R"(chart.SetLayout {"ind":"MA$5"})"));
}

TEST_F(QuoteFrameTest, ARecordThatDoesNotReadGivesTheDefaultsAndOneLogLine) {
  StartWithRows();
  // The contract is a number where text is expected. The whole record is given up, not just that
  // key: "frame" 1 would have opened the chart, yet the grid shows. Nothing is saved either, so
  // the unread record is not overwritten by the defaults.
  std::string broken = "{$frame$:1,$contractid$:7}";
  OpenQuoteFrame(1, &broken);
  EXPECT_TRUE(board_.Called("chart.AddDefaultIndicators"));
  EXPECT_TRUE(Shown(Grid()));
  EXPECT_EQ(LogLines("frame layout not read"), 1);
  EXPECT_EQ(shell_.saves, 0);
}

TEST_F(QuoteFrameTest, NumbersOutOfRangeLoadClamped) {
  StartWithRows();
  // Converting a double that does not fit into an int is undefined behaviour in C++, so such
  // values must be limited before the conversion. 1e300 becomes 2147483647, and the hugely
  // negative panel value ends as a hidden panel.
  std::string record = "{$contractid$:$DCE|F|M|2401$,$frame$:1,$ksType$:1e300,$panel$:-1e300}";
  OpenQuoteFrame(1, &record);
  EXPECT_TRUE(board_.Called("chart.SetContract DCE|F|M|2401 M 2147483647 K 0 1 1 0"));
  EXPECT_FALSE(Shown(Panel()));
}

TEST_F(QuoteFrameTest, SplitDragFollowsTheFoldRules) {
  struct Row {
    bool folded;
    int width;
    int delta;
    bool foldedAfter;
    int widthAfter;
  };
  // The delta is added to the panel's width before the limits are looked at: 300 - 150 = 150, 300
  // - 250 = 50, 300 + 300 = 600, 62 + 40 = 102, 62 - 30 = 32 and 62 - 50 = 12.
  const Row rows[] = {
      {false, 300, -150, false, 150},  // narrower, still unfolded
      {false, 300, -250, true, 62},    // below 100: folds to 62 at once
      {false, 300, 300, false, 300},   // beyond 550: nothing
      {true, 62, 40, false, 300},      // folded to 100 or more: the default width, not the dragged one
      {true, 62, -30, true, 32},       // 20 to 99 folded: follows
      {true, 62, -50, true, 62},       // 19 or less: nothing
  };
  StartWithRows();
  OpenQuoteFrame();
  for (const Row& r : rows) {
    // Both values are put straight into the fake panel, so a row does not depend on where the
    // previous drag left it.
    Panel()->folded = r.folded;
    Panel()->width = r.width;
    frame_->OnSplitMove(r.delta);
    EXPECT_EQ(Panel()->folded, r.foldedAfter) << r.width << " " << r.delta;
    EXPECT_EQ(Panel()->width, r.widthAfter) << r.width << " " << r.delta;
  }
  frame_->SetPanelMode(quoteframes::kPanelNone);
  // The count is taken after SetPanelMode because changing the mode saves the layout itself. The
  // width is then set to 300 so that a drag of -250 would visibly fold the panel to 62 if it were
  // acted on.
  int saves = shell_.saves;
  Panel()->width = 300;
  frame_->OnSplitMove(-250);
  EXPECT_EQ(Panel()->width, 300) << "a hidden panel does not move";
  EXPECT_EQ(shell_.saves, saves);
}

TEST_F(QuoteFrameTest, PanelModesShowFoldAndHideThePanel) {
  StartWithRows();
  OpenQuoteFrame();
  float bw = 0, bh = 0;
  frame_->SetPanelMode(quoteframes::kPanelNone);
  frame_->splitBar().GetSize(bw, bh);
  EXPECT_EQ(bw, 0) << "the bar has no width while the panel is hidden";
  EXPECT_FALSE(Shown(Panel()));
  // With the panel hidden the grid takes over the width of the bar as well as that of the panel:
  // 1000 - 27 = 973, one more than 672 + 300.
  EXPECT_EQ(Grid()->width, 1000 - 27);
  frame_->SetPanelMode(quoteframes::kPanelTen);
  EXPECT_TRUE(Shown(Panel()));
  EXPECT_EQ(Panel()->levels, 10);
  EXPECT_EQ(Panel()->width, 300);
  EXPECT_EQ(frame_->GetPanelLevels(), 10);
  frame_->SetPanelMode(quoteframes::kPanelFolded);
  EXPECT_TRUE(Panel()->folded);
  // The folded panel control still works with one level, while the frame reports 0 levels for this
  // mode. Callers that need to tell folded from hidden have IsPanelFolded.
  EXPECT_EQ(Panel()->levels, 1);
  EXPECT_EQ(Panel()->width, 62);
  EXPECT_EQ(frame_->GetPanelLevels(), 0);
  EXPECT_TRUE(frame_->IsPanelFolded());
  // 1010062 is 1000000 for folded, 1 * 10000 for the single level, and 62 for the width. The mode
  // change stored it without a separate save.
  EXPECT_NE(Stored().find("$panel$:1010062"), std::string::npos);
}

TEST_F(QuoteFrameTest, PeriodTextsOpenTheirCharts) {
  struct Row {
    const char* text;
    const char* call;
  };
  // A letter gives the unit and the digits the count. Hours become minutes (h2 is 2 * 60 = 120),
  // and a missing number counts as 1 ("m" gives M 1). "c" and "d" both ask for D but differ in the
  // last argument. The final row shows that neither reading the digits nor multiplying by 60 may
  // overflow: the result stops at 2147483647.
  const Row rows[] = {
      {"h2", "chart.SetContract DCE|F|M|2401 M 120 K 0 1 1 0"},
      {"h1", "chart.SetContract DCE|F|M|2401 M 60 K 0 1 1 0"},
      {"c3", "chart.SetContract DCE|F|M|2401 D 3 K 0 1 1 0"},
      {"m", "chart.SetContract DCE|F|M|2401 M 1 K 0 1 1 0"},
      {"d7", "chart.SetContract DCE|F|M|2401 D 7 K 0 1 1 1"},
      {"t0", "chart.SetContract DCE|F|M|2401 T 0 T 0 1 1 0"},
      {"t10", "chart.SetContract DCE|F|M|2401 T 10 K 0 1 1 0"},
      {"m240", "chart.SetContract DCE|F|M|2401 M 240 K 0 1 1 0"},
      {"h99999999999", "chart.SetContract DCE|F|M|2401 M 2147483647 K 0 1 1 0"},
  };
  StartWithRows();
  OpenQuoteFrame();
  for (const Row& r : rows) {
    // Each row has to start from the grid, because with the chart already open the command takes
    // the SetPeriod path instead of SetContract. The log is cleared last, so calls made by
    // ShowGrid do not count.
    frame_->ShowGrid();
    Grid()->current = 0;
    board_.ClearCalls();
    frame_->OnPeriodCommand("KLINE", r.text);
    EXPECT_TRUE(board_.Called(r.call)) << r.text;
    EXPECT_TRUE(Shown(Chart()->ctrl)) << r.text;
  }
  // With the chart shown only the period changes.
  board_.ClearCalls();
  frame_->OnPeriodCommand("KLINE", "m15");
  EXPECT_TRUE(board_.Called("chart.SetPeriod M 15 K 0"));
  // TLINE ignores the period text: "m15" still gives M 1, drawn as D instead of K.
  frame_->OnPeriodCommand("TLINE", "m15");
  EXPECT_TRUE(board_.Called("chart.SetPeriod M 1 D 0"));
}

TEST_F(QuoteFrameTest, UpAnnouncesTheNewRowOnlyWhileTheGridShows) {
  StartWithRows();
  OpenQuoteFrame();
  Probe probe;
  // The probe joins group 1, the frame's group, to hear what the frame sends to the windows linked
  // with it.
  shell_.bus.SetReceiver(&probe, 1, &Probe::Receive);
  Grid()->current = 1;
  frame_->OnPeriodCommand("KLINE", "up");
  EXPECT_EQ(Grid()->current, 0);
  ASSERT_EQ(probe.heard.size(), 1u);
  EXPECT_EQ(probe.heard[0].sender, "QuoteFrames");
  EXPECT_EQ(probe.heard[0].command, "VK_UP");
  EXPECT_EQ(probe.heard[0].text, "contractid=DCE|F|M|2401;field=126;src=grid");
  // From here the chart covers the grid. "down" still moves the hidden grid's row from 0 to 1, and
  // the chart is set to that row's contract with the D 1 period OpenKLine gave it.
  frame_->OpenKLine();
  board_.ClearCalls();
  frame_->OnPeriodCommand("KLINE", "down");
  EXPECT_EQ(Grid()->current, 1);
  EXPECT_TRUE(board_.Called("chart.SetContract DCE|F|M|2405 D 1 K 0 0 1 1")) << "the chart follows, keeping its period";
  EXPECT_EQ(probe.heard.size(), 1u) << "no VK_DOWN while the chart shows";
}

TEST_F(QuoteFrameTest, PeriodCommandsDoNothingOnTheNewsTab) {
  WithNewsAddress();
  StartWithRows();
  OpenQuoteFrame();
  const auto& tabs = frame_->tabs().tabs();
  auto news = std::find_if(tabs.begin(), tabs.end(), [](const auto& t) { return t.group == 8; });
  ASSERT_NE(news, tabs.end());
  // The news tab is found by its group, 8, as its position depends on how many plate tabs precede
  // it. The click lands 20 units below the tab's top edge, inside the tab.
  frame_->tabs().Click(1, 10, news->y + 20);
  ASSERT_TRUE(frame_->NewsSelected());
  board_.ClearCalls();
  // The commands go over the bus as the tool bar sends them, so the check covers the routing as
  // well as the frame's own refusal.
  shell_.bus.Send(1, nullptr, "TOOLBAR_SENDER", "KLINE", "m5");
  shell_.bus.Send(1, nullptr, "TOOLBAR_SENDER", "TLINE", "");
  EXPECT_FALSE(board_.Called("chart."));
  EXPECT_FALSE(Shown(Chart()->ctrl));
}

TEST_F(QuoteFrameTest, ShiftF1ReachesTheChartsAlertLines) {
  StartWithRows();
  OpenQuoteFrame();
  auto key = std::find_if(shell_.hotKeys.begin(), shell_.hotKeys.end(), [](const auto& k) { return k.vkey == 0x70; });
  ASSERT_NE(key, shell_.hotKeys.end());
  EXPECT_TRUE(key->callback(0, 0, 1, 0x70));
  EXPECT_TRUE(board_.Called("chart.SetTradeLineMode A "));
  board_.ClearCalls();
  // The callback decides by the key and modifiers passed to it, not by the registration it was
  // taken from, so the V combination can be tried through the F1 entry. It returns true even
  // though nothing is done.
  EXPECT_TRUE(key->callback(1, 0, 0, 'V'));
  EXPECT_FALSE(board_.Called("chart.")) << "outside a multi-chart view the crosshair switch does nothing";
}

TEST_F(QuoteFrameTest, TabsBuiltBeforeThePlatesFillOnSwitchPlateKeepingTheChoice) {
  WithNewsAddress();
  board_.plateIds.clear();
  StartWithRows();
  OpenQuoteFrame();
  EXPECT_TRUE(frame_->tabs().tabs().empty());
  // Five classes give four tabs: 1, 2, 3 and 8, the last offered because the news address was
  // written first. Tabs start at 15 and follow every 90 units, hence 15, 105 and 195.
  board_.plateIds = {1, 2, 3, 6, 8};
  shell_.bus.Send(1, nullptr, "QuoteFrames", "Switch_Plate", "");
  const auto& tabs = frame_->tabs().tabs();
  ASSERT_EQ(tabs.size(), 4u) << "class 6 has no tab";
  EXPECT_EQ(tabs[0].y, 15);
  EXPECT_EQ(tabs[1].y, 105);
  EXPECT_EQ(tabs[2].y, 195);
  EXPECT_EQ(tabs[2].caption, L"#11");
  EXPECT_TRUE(tabs[0].selected);
  EXPECT_TRUE(board_.Called("grid.RebindPlate"));
  // y = 200 lies in the third tab, which starts at 195. The next Switch_Plate builds the tabs
  // again, and both the mark and the current group must still be 3 afterwards.
  frame_->tabs().Click(1, 10, 200);
  EXPECT_EQ(frame_->tabs().currentGroup(), 3);
  EXPECT_TRUE(board_.Called("grid.PlateCommand 3 - -"));
  shell_.bus.Send(1, nullptr, "QuoteFrames", "Switch_Plate", "");
  EXPECT_EQ(frame_->tabs().SelectedGroup(), 3);
  EXPECT_EQ(frame_->tabs().currentGroup(), 3);
}

// The shipped workspace's record comes while QuoteBoard already lists its
// plate classes (the tabs) but has loaded no plate: the grid could open
// nothing and drew no header at all. Once the plates come it opens the
// record's plate, once.
TEST_F(QuoteFrameTest, TheRecordsPlateOpensWhenItCameBeforeThePlatesWithItsTab) {
  board_.plateIds = {1, 2, 3};
  board_.platesPending = true;
  StartWithRows();
  const std::string record = "{$gridtype$:2,$plateno$:$MAININDEX$}";
  OpenQuoteFrame(1, &record);
  // The class is listed, so its tab can be chosen at once; it is the plate that has to wait. The
  // next test covers the case where the tabs are missing too.
  EXPECT_EQ(frame_->tabs().currentGroup(), 2);
  ASSERT_FALSE(board_.grids.empty());
  fakes::FakeGrid* grid = board_.grids.back();
  EXPECT_TRUE(grid->plateKey.empty()) << "no plate to open yet";
  board_.platesPending = false;
  board_.ClearCalls();
  shell_.bus.Send(1, nullptr, "QuoteFrames", "Switch_Plate", "");
  // Exactly one call: the waiting plate is forgotten once it has been opened. Otherwise each later
  // Switch_Plate would throw the user back to the record's plate.
  EXPECT_EQ(board_.CallsOf("grid.PlateCommand 2 MAININDEX -").size(), 1u);
  EXPECT_EQ(grid->plateKey, "MAININDEX");
  board_.ClearCalls();
  shell_.bus.Send(1, nullptr, "QuoteFrames", "Switch_Plate", "");
  EXPECT_FALSE(board_.Called("grid.PlateCommand")) << "only once";
}

// After a restart MainShell gives the record back before QuoteBoard has its
// plates: the record's class is chosen and its plate opened once the tabs
// come, and saved as it was meanwhile; a class the plates no longer have is
// let go.
TEST_F(QuoteFrameTest, TheRecordsClassWaitsForTheTabsThatComeWithThePlates) {
  board_.plateIds.clear();
  StartWithRows();
  const std::string record = "{$gridtype$:2,$plateno$:$SHFE$}";
  OpenQuoteFrame(1, &record);
  EXPECT_TRUE(frame_->tabs().tabs().empty());
  EXPECT_TRUE(board_.Called("grid.PlateCommand 2 SHFE -"));
  // A save can happen while the class is still waiting for its tab. It must write the waiting
  // class and plate, or the user's choice would be lost before the plates arrive.
  frame_->SaveLayout(0);
  EXPECT_NE(Stored().find("$gridtype$:2"), std::string::npos) << Stored();
  EXPECT_NE(Stored().find("$plateno$:$SHFE$"), std::string::npos) << Stored();

  board_.plateIds = {1, 2, 3};
  board_.ClearCalls();
  shell_.bus.Send(1, nullptr, "QuoteFrames", "Switch_Plate", "");
  EXPECT_EQ(frame_->tabs().SelectedGroup(), 2);
  EXPECT_EQ(frame_->tabs().currentGroup(), 2);
  // The grid could not open the plate before it existed: it is asked again.
  EXPECT_EQ(board_.CallsOf("grid.PlateCommand 2 SHFE -").size(), 1u);
  board_.ClearCalls();
  shell_.bus.Send(1, nullptr, "QuoteFrames", "Switch_Plate", "");
  EXPECT_FALSE(board_.Called("grid.PlateCommand")) << "only once";
  frame_->SaveLayout(0);
  EXPECT_NE(Stored().find("$gridtype$:2"), std::string::npos) << Stored();

  // Class 7 is not among the plates when they come.
  board_.plateIds.clear();
  Reopen("{$gridtype$:7,$plateno$:$SSE$}");
  board_.plateIds = {1, 2, 3};
  shell_.bus.Send(1, nullptr, "QuoteFrames", "Switch_Plate", "");
  // When the tabs come without class 7, the waiting choice is dropped, so the next save no longer
  // writes it and it does not return at the following restart.
  EXPECT_NE(frame_->tabs().SelectedGroup(), 7);
  frame_->SaveLayout(0);
  EXPECT_EQ(Stored().find("$gridtype$:7"), std::string::npos) << Stored();
}

TEST_F(QuoteFrameTest, TabClicksChooseOnlyAnotherTab) {
  StartWithRows();
  OpenQuoteFrame();
  quoteframes::QTabCtrl& tabs = frame_->tabs();
  board_.ClearCalls();
  tabs.Click(1, 10, 100);  // the first tab, already selected
  EXPECT_FALSE(board_.Called("grid.PlateCommand"));
  EXPECT_EQ(tabs.SelectedGroup(), 1) << "a click on the selected tab keeps the marks";
  tabs.Click(1, 10, 2000);  // below every tab
  // x = 40 lies to the right of the 27-unit tab strip, though y = 50 would be at the height of the
  // first tab.
  tabs.Click(1, 40, 50);    // beside every tab
  EXPECT_EQ(tabs.SelectedGroup(), 1) << "a click beside the tabs keeps the marks";
  EXPECT_FALSE(board_.Called("grid.PlateCommand"));
  tabs.Click(2, 10, 120);  // not the left button alone
  // The current group is still 0 although tab 1 is marked: opening without a record marks the
  // first tab but makes no choice. A click that counts sets the group, so going to tab 2 and back
  // gives 1, not 0.
  EXPECT_EQ(tabs.currentGroup(), 0);
  tabs.Click(1, 10, 120);
  EXPECT_EQ(tabs.currentGroup(), 2);
  tabs.Click(1, 10, 100);
  EXPECT_EQ(tabs.currentGroup(), 1);
  // A caption of 60 characters is kept as its first 50.
  std::wstring longCaption(60, L'x');
  tabs.AddTab(9, longCaption.c_str());
  EXPECT_EQ(tabs.tabs().back().caption.size(), 50u);
}

TEST_F(QuoteFrameTest, MacroKeysSetPeriodsAndSendCustomPeriods) {
  StartWithRows();
  OpenQuoteFrame();
  shell_.bus.Send(1, nullptr, "MacroKeys", "", "Type=Kline;Key=71;");
  EXPECT_TRUE(board_.Called("chart.SetContract DCE|F|M|2401 M 120 K 0 1 1 1"));
  shell_.sent.clear();
  shell_.activeGroup = 2;
  // A custom period is not applied directly. It is translated into the tool bar's command and sent
  // to the active group, which is 2 here although the macro arrived in group 1.
  shell_.bus.Send(1, nullptr, "MacroKeys", "", "Type=KlineSelf;Key=10S;");
  ASSERT_FALSE(shell_.sent.empty());
  EXPECT_EQ(shell_.sent[0].group, 2);
  EXPECT_EQ(shell_.sent[0].window, nullptr) << "sent as the tool bar sends it, without window";
  EXPECT_EQ(shell_.sent[0].sender, "TOOLBAR_SENDER");
  EXPECT_EQ(shell_.sent[0].command, "KLINE");
  EXPECT_EQ(shell_.sent[0].text, "t10");
  // The custom-period dialog's macros carry the unit in lower case ("2h").
  const struct {
    const char* key;
    // The unit moves in front of the number and its case does not matter. "s" becomes t and "d"
    // becomes c, so "3d" takes the c3 form from the period texts above, not d3. A number without a
    // unit means minutes.
    const char* text;
  } keys[] = {{"2h", "h2"}, {"2H", "h2"}, {"10s", "t10"}, {"7m", "m7"}, {"3d", "c3"}, {"5", "m5"}};
  for (const auto& k : keys) {
    shell_.sent.clear();
    // The temporary string lives until the end of the full expression, so the c_str pointer stays
    // valid throughout Send.
    shell_.bus.Send(1, nullptr, "MacroKeys", "", (std::string("Type=KlineSelf;Key=") + k.key + ";").c_str());
    ASSERT_EQ(shell_.sent.size(), 1u) << k.key;
    EXPECT_EQ(shell_.sent[0].text, k.text) << k.key;
  }
  board_.ClearCalls();
  shell_.bus.Send(1, nullptr, "MacroKeys", "", "Type=Contract;Key=DCE|F|M|9999;");
  EXPECT_TRUE(board_.calls.empty()) << "an unknown contract changes nothing";
}

TEST_F(QuoteFrameTest, PositionLinksFromAWindowWithoutGroupReachOnlyTheActiveGroup) {
  StartWithRows();
  OpenQuoteFrame(2);
  shell_.activeGroup = 1;
  board_.ClearCalls();
  // The message carries the frame's own group, 2, yet it is ignored while group 1 is active. With
  // no window given, the active group decides; the same message is followed once group 2 becomes
  // active.
  shell_.bus.Send(2, nullptr, "TradeViews", "PosContract", "contractid=DCE|F|M|2409;");
  EXPECT_FALSE(board_.Called("grid.SelectContract"));
  shell_.activeGroup = 2;
  shell_.bus.Send(2, nullptr, "TradeViews", "PosContract", "contractid=DCE|F|M|2409;");
  EXPECT_TRUE(board_.Called("grid.SelectContract DCE|F|M|2409 0"));
  EXPECT_EQ(Grid()->current, 2);
}

TEST_F(QuoteFrameTest, AContractOutsideTheGridsPlateFindsItsPlate) {
  StartWithRows();
  const korvane::TContractEntry* copper = link_.AddContract("SHFE|F|CU|2401");
  const korvane::TContractEntry* spread = link_.AddContract("DCE|S|SP M|2401");
  OpenQuoteFrame();
  // A plate of the exchange holds the commodity: that class is opened.
  Grid()->plates = {{"SHFE", 2}};
  board_.ClearCalls();
  frame_->ShowContract(copper, true);
  EXPECT_TRUE(board_.Called("grid.FindPlate SHFE SHFE|F|CU"));
  EXPECT_TRUE(board_.Called("grid.PlateCommand 2 SHFE SHFE|F|CU"));
  EXPECT_EQ(frame_->tabs().SelectedGroup(), 2);
  EXPECT_TRUE(board_.Called("grid.SelectContract SHFE|F|CU|2401 1"));
  EXPECT_FALSE(board_.Called("panel.SetContract")) << "the grid could not select it";
  // No plate holds it: it joins plate class 1 and is selected there.
  Grid()->plates.clear();
  board_.ClearCalls();
  frame_->ShowContract(copper, true);
  EXPECT_TRUE(board_.Called("grid.AddToUserPlate SHFE|F|CU|2401"));
  EXPECT_TRUE(board_.Called("grid.PlateCommand 1 - -"));
  EXPECT_EQ(frame_->tabs().SelectedGroup(), 1);
  // The added contract is appended after rows 0 to 2 and becomes row 3; the spread added below
  // becomes row 4. This time the selection succeeds, so the panel is told.
  EXPECT_EQ(Grid()->current, 3);
  EXPECT_TRUE(board_.Called("panel.SetContract SHFE|F|CU|2401"));
  // A spread the grid cannot select goes into plate class 1 at once.
  board_.ClearCalls();
  frame_->ShowContract(spread, false);
  EXPECT_FALSE(board_.Called("grid.FindPlate"));
  EXPECT_TRUE(board_.Called("grid.AddToUserPlate DCE|S|SP M|2401"));
  EXPECT_EQ(Grid()->current, 4);
}

TEST_F(QuoteFrameTest, AContractShownInTheGridSavesTheLayoutByItsKind) {
  AddRows({kA, kB, kC});
  const korvane::TContractEntry* copper = link_.AddContract("SHFE|F|CU|2401");
  const korvane::TContractEntry* spread = link_.AddContract("DCE|S|SP M|2401");
  const korvane::TContractEntry* option = link_.AddContract("DCE|O|M|2409 C 3000");
  // The spread is put among the board's rows before the grid exists, so the current plate can
  // select it and the fallback to plate class 1 is not taken.
  board_.rows.push_back({spread, {}});
  Start();
  OpenQuoteFrame();
  struct Row {
    const char* what;
    const korvane::TContractEntry* contract;
    bool saves;
  };
  const Row rows[] = {
      {"a future the current plate selects at once", link_.AddContract(kC), true},
      {"a future from another plate", copper, true},
      {"a spread the plate selects", spread, false},
      {"an option (its series opens)", option, false},
  };
  for (const Row& r : rows) {
    // The counter runs on over the rows, so each one is compared with its own starting value. A
    // row that saves may do so more than once.
    int before = shell_.saves;
    frame_->ShowContract(r.contract, true);
    EXPECT_EQ(shell_.saves > before, r.saves) << r.what;
  }
}

TEST_F(QuoteFrameTest, GlobalCommandsReachTheQuoteFrame) {
  StartWithRows();
  OpenQuoteFrame();
  // The chart is opened first, since both commands below act on it.
  frame_->OpenKLine();
  board_.ClearCalls();
  shell_.bus.Send(1, nullptr, "QuoteFrames", "LineAlert", "");
  EXPECT_TRUE(board_.Called("chart.SetTradeLineMode A "));
  shell_.bus.Send(1, nullptr, "QuoteFrames", "RefreshKline", "bReload");
  EXPECT_TRUE(board_.Called("chart.Refresh 0"));
  shell_.bus.Send(1, nullptr, "MainShell", "LineAlert", "");
  // The log is not cleared after the first LineAlert, so a count of 1 means that the second, sent
  // under MainShell's name, added nothing.
  EXPECT_EQ(board_.CallsOf("chart.SetTradeLineMode").size(), 1u) << "MainShell's messages are ignored";
}

TEST_F(QuoteFrameTest, FastSwitchMovesTheRowAndAnnouncesIt) {
  StartWithRows();
  OpenQuoteFrame(1);
  Probe probe;
  shell_.bus.SetReceiver(&probe, 1, &Probe::Receive);
  shell_.bus.Send(1, nullptr, "FastSwitch", "SwitchDown", "");
  EXPECT_EQ(Grid()->current, 1);
  // The probe shares group 1 with the commands sent here and can hear other messages too. Only the
  // VK_ announcements matter, so the rest is removed before counting.
  std::erase_if(probe.heard, [](const Probe::Heard& h) { return h.command.rfind("VK_", 0) != 0; });
  ASSERT_EQ(probe.heard.size(), 1u);
  EXPECT_EQ(probe.heard[0].command, "VK_DOWN");
  EXPECT_EQ(probe.heard[0].text, "contractid=DCE|F|M|2405;field=126;src=grid");
  shell_.activeGroup = 3;
  shell_.bus.Send(1, nullptr, "FastSwitch", "SwitchDown", "");
  EXPECT_EQ(Grid()->current, 1) << "only in the active group";
}

TEST_F(QuoteFrameTest, NewsOpensOnlyOnAPickOfTheNewsTab) {
  std::ofstream(Path("config/QuoteFrames/QuoteFrames.pub")) << "[News]\nBaseAddress=https://news.example.com/\n";
  StartWithRows();
  VLForm form(nullptr);
  form.SetSize(1000, 600);
  OpenQuoteFrame();
  form.AddInline(frame_);
  // The skin is set before the tab is picked because it selects the page: skin 1 leads to
  // index_black.html, while the default skin in the next test leads to index.html.
  shell_.skin = 1;
  const auto& tabs = frame_->tabs().tabs();
  auto news = std::find_if(tabs.begin(), tabs.end(), [](const auto& t) { return t.group == 8; });
  ASSERT_NE(news, tabs.end());
  frame_->tabs().Click(1, 10, news->y + 20);
  // Skin and page events arrive while the news tab is selected. They must not open the page again,
  // which is why a single browser call is expected at the end.
  shell_.Event(korvane::kFrameEventSkin);
  shell_.Event(korvane::kFrameEventPage);
  EXPECT_EQ(quoteframes::QNewsCtrl::NewsAddress(),
            L"https://news.example.com/PC/CHS/index_black.html?language=CHS&packageNo=");
  // The opener runs in a child process: wait for its line.
  std::vector<std::string> calls;
  // Polls every 10 ms for at most 3000 rounds, about 30 seconds, and stops at the first recorded
  // line, so a slow child process does not fail the test.
  for (int i = 0; i < 3000 && calls.empty(); ++i) {
    calls = BrowserCalls();
    if (calls.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find("index_black.html"), std::string::npos);
  // The form is a local object, so the frame is taken out of it before the form is destroyed at
  // the end of the test.
  form.DelInline(frame_);
}

TEST_F(QuoteFrameTest, NewsAddressesOtherThanHttpAreRefused) {
  for (const char* base : {"", "file:///etc/passwd", "javascript:alert(1)"}) {
    std::ofstream(Path("config/QuoteFrames/QuoteFrames.pub"), std::ios::trunc) << "[News]\nBaseAddress=" << base << "\n";
    // The address is read from the file on each call, which lets the loop rewrite the file and ask
    // again without a Start. A refused base gives an empty address.
    EXPECT_TRUE(quoteframes::QNewsCtrl::NewsAddress().empty()) << base;
  }
  // This base has no trailing slash, unlike the one in the previous test; the path must follow
  // with exactly one slash in both cases.
  std::ofstream(Path("config/QuoteFrames/QuoteFrames.pub"), std::ios::trunc) << "[News]\nBaseAddress=http://n.example\n";
  EXPECT_EQ(quoteframes::QNewsCtrl::NewsAddress(), L"http://n.example/PC/CHS/index.html?language=CHS&packageNo=");
  // The package code is one value of the address: encoded, never more keys.
  Start();
  // Unencoded, "&" would begin another key and "#" would cut off the rest as a fragment. Encoded,
  // the code stays one value: & is %26, = is %3D, the space is %20 and # is %23.
  link_.SetPackageNo("2A&b=c #");
  EXPECT_EQ(quoteframes::QNewsCtrl::NewsAddress(),
            L"http://n.example/PC/CHS/index.html?language=CHS&packageNo=2A%26b%3Dc%20%23");
}

TEST_F(QuoteFrameTest, CommandValuesAreCutAndMissingNamesEndTheCommand) {
  std::string value;
  EXPECT_TRUE(quoteframes::CommandValue("a=1;contractid=XY;b=2", "contractid=", value));
  EXPECT_EQ(value, "XY");
  // A value ends at the next ';' or, as here, at the end of the text, and is cut to 100
  // characters. A missing name and a null text both return false, so the caller can stop without a
  // separate null check.
  EXPECT_TRUE(quoteframes::CommandValue(("contractid=" + std::string(150, 'z')).c_str(), "contractid=", value));
  EXPECT_EQ(value.size(), 100u);
  EXPECT_FALSE(quoteframes::CommandValue("Key=5;", "contractid=", value));
  EXPECT_FALSE(quoteframes::CommandValue(nullptr, "Key=", value));
}

}  // namespace
}  // namespace qftest
