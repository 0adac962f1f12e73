// The self-selected frames and their link groups (active frame, contract
// and period links, the link-type file), the panel frames, the spread frame,
// and the bus commands that reach them, on the fake QuoteBoard and
// MainShell's own bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "FrameCommands.h"
#include "FramesContext.h"
#include "FramesFixture.h"
#include "LinkTypes.h"
#include "PanelFrame.h"
#include "QuoteFrame.h"
#include "SelfQuoteFrame.h"
#include "SpreadQuoteFrame.h"
#include "korvane/ClientLinkRefData.h"

namespace qftest {
namespace {

using quoteframes::Context;
using quoteframes::PanelFrame;
using quoteframes::SelfQuoteFrame;

constexpr const char* kRow0 = "DCE|F|M|2401";
constexpr const char* kRow2 = "DCE|F|M|2409";

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SelfFrameTest : public FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    AddRows({kRow0, "DCE|F|M|2405", kRow2});
  }
  SelfQuoteFrame* OpenSelf(int group, const std::string* record = nullptr) {
    static int handle;
    void* layout = nullptr;
    if (record) {
      layout = &handle;
      shell_.handles[layout] = *record;
    }
    VLCtrlZone* zone = quoteframes::CreateSelfQuoteFrame(nullptr, group, layout, 0);
    auto* frame = zone ? dynamic_cast<SelfQuoteFrame*>(zone) : nullptr;
    if (frame) frame->SetZoneSize(1000, 600);
    return frame;
  }
  PanelFrame* OpenPanel(int group, const std::string* record = nullptr) {
    static int handle;
    void* layout = nullptr;
    if (record) {
      layout = &handle;
      shell_.handles[layout] = *record;
    }
    VLCtrlZone* zone = quoteframes::CreatePanelFrame(nullptr, group, layout, 0);
    auto* frame = zone ? dynamic_cast<PanelFrame*>(zone) : nullptr;
    if (frame) frame->SetZoneSize(300, 600);
    return frame;
  }
  static fakes::FakeChart* ChartOf(SelfQuoteFrame* f) { return static_cast<fakes::FakeChart*>(f->chart().chart()); }
  static fakes::FakeGrid* GridOf(SelfQuoteFrame* f) { return static_cast<fakes::FakeGrid*>(f->grid().grid()); }
  static fakes::FakePanel* PanelOf(PanelFrame* f) { return static_cast<fakes::FakePanel*>(f->panel().panel()); }
  // The frame's chart in place of its grid, linked, with a period.
  void LinkedChart(SelfQuoteFrame* f, char kind, int count) {
    f->OpenKLine();
    ChartOf(f)->linkage = true;
    f->chart().SetPeriod(kind, count, 'K', false);
  }
  // As the grid announces a new row to its group.
  void GridAnnounces(SelfQuoteFrame* from, const char* key) {
    std::string text = std::string("contractid=") + key + ";field=126;src=grid";
    shell_.SendCommand(static_cast<VLCtrlZone*>(from), "QuoteFrames", "VK_DOWN", text.c_str());
  }
  // As a control does when the user presses the mouse in it.
  void Activate(SelfQuoteFrame* f) {
    f->SetFrameState(nullptr, true);
    shell_.SendGroupCommand(f->group(), static_cast<VLCtrlZone*>(f), "QuoteFrames", "SetActiveWindow", "false");
  }
};

TEST_F(SelfFrameTest, TheNewestFrameOfAGroupIsTheActiveOne) {
  Start();
  SelfQuoteFrame* a = OpenSelf(3);
  SelfQuoteFrame* b = OpenSelf(3);
  SelfQuoteFrame* other = OpenSelf(4);
  EXPECT_FALSE(a->active());
  EXPECT_TRUE(b->active());
  EXPECT_TRUE(other->active()) << "another group keeps its own active frame";
  SelfQuoteFrame* c = OpenSelf(3);
  EXPECT_FALSE(a->active());
  EXPECT_FALSE(b->active());
  EXPECT_TRUE(c->active());
  Activate(a);
  EXPECT_TRUE(a->active());
  EXPECT_FALSE(c->active());
  EXPECT_EQ(Context().selfFrames.size(), 4u);
}

TEST_F(SelfFrameTest, ContractLinkPutsTheRowInTheLinkedChartWithItsOwnPeriod) {
  Start();
  SelfQuoteFrame* a = OpenSelf(3);
  SelfQuoteFrame* b = OpenSelf(3);
  SelfQuoteFrame* gridShowing = OpenSelf(3);
  LinkedChart(b, 'M', 15);
  GridAnnounces(a, kRow2);
  ASSERT_NE(ChartOf(b)->contract, nullptr);
  EXPECT_STREQ(ChartOf(b)->contract->ContractNo, kRow2);
  EXPECT_EQ(ChartOf(b)->periodKind, 'M');
  EXPECT_EQ(ChartOf(b)->periodValue, 15);
  EXPECT_EQ(ChartOf(b)->chartKind, 'K');
  // A frame showing its grid does not follow the group's grid.
  EXPECT_EQ(GridOf(gridShowing)->current, 0);
  EXPECT_EQ(ChartOf(gridShowing)->contract, nullptr);
  // An unknown key is ignored.
  GridAnnounces(a, "DCE|F|M|9999");
  EXPECT_STREQ(ChartOf(b)->contract->ContractNo, kRow2);
}

TEST_F(SelfFrameTest, PeriodLinkFollowsTheActiveFramesPeriodAndIgnoresContracts) {
  Start();
  SelfQuoteFrame* a = OpenSelf(3);
  SelfQuoteFrame* b = OpenSelf(3);
  a->SetLinkType(1);
  EXPECT_EQ(b->GetLinkType(), 1) << "the type is the group's";
  LinkedChart(a, 'D', 1);
  LinkedChart(b, 'D', 1);
  const korvane::TContractEntry* before = ChartOf(b)->contract;
  GridAnnounces(a, kRow2);
  EXPECT_EQ(ChartOf(b)->contract, before);
  Activate(a);
  ASSERT_FALSE(b->active());
  shell_.sent.clear();
  shell_.bus.Send(3, nullptr, "TOOLBAR_SENDER", "KLINE", "m5");
  EXPECT_EQ(ChartOf(a)->periodKind, 'M');
  EXPECT_EQ(ChartOf(a)->periodValue, 5);
  EXPECT_EQ(ChartOf(b)->periodKind, 'M');
  EXPECT_EQ(ChartOf(b)->periodValue, 5);
  EXPECT_EQ(ChartOf(b)->chartKind, 'K');
  ASSERT_FALSE(shell_.sent.empty());
  EXPECT_EQ(shell_.sent.back().command, "");
  EXPECT_EQ(shell_.sent.back().text, "type=M;slice=5;mainchart=K;src=kline");
  EXPECT_EQ(ChartOf(b)->contract, before);
}

TEST_F(SelfFrameTest, SettingALinkTypeWritesTheFileAndAnUnknownGroupAnswersZero) {
  Start();
  SelfQuoteFrame* a = OpenSelf(3);
  SelfQuoteFrame* other = OpenSelf(5);
  EXPECT_EQ(other->GetLinkType(), 0);
  EXPECT_FALSE(std::filesystem::exists(quoteframes::LinkTypeFilePath()));
  EXPECT_TRUE(Context().linkTypes.empty());
  a->SetLinkType(1);
  EXPECT_EQ(FileText(quoteframes::LinkTypeFilePath()), R"({"nMapSize":1,"vLinkeType":[{"GroupId":3,"LinkeType":1}]})");
  other->SetLinkType(0);
  EXPECT_EQ(FileText(quoteframes::LinkTypeFilePath()),
            R"({"nMapSize":2,"vLinkeType":[{"GroupId":3,"LinkeType":1},{"GroupId":5,"LinkeType":0}]})");
}

TEST_F(SelfFrameTest, TheLinkTypeFileIsReadAsFarAsItGoesAndABrokenOneChangesNothing) {
  struct Row {
    const char* text;
    std::map<int, int> table;  // after reading into {7: 2}
    bool logged;
  };
  const Row rows[] = {
      {R"({"nMapSize":3,"vLinkeType":[{"GroupId":1,"LinkeType":1},{"GroupId":3,"LinkeType":0}]})",
       {{1, 1}, {3, 0}, {7, 2}}, false},
      {R"({"nMapSize":1,"vLinkeType":[{"GroupId":1,"LinkeType":1},{"GroupId":3,"LinkeType":0}]})",
       {{1, 1}, {7, 2}}, false},
      {R"({"nMapSize":1,"vLinkeType":[{"GroupId":7,"LinkeType":1.9}]})", {{7, 1}}, false},
      {R"({"vLinkeType":[{"GroupId":1,"LinkeType":1}]})", {{7, 2}}, false},  // no count: nothing
      {R"({"nMapSize":1,"vLinkeType":[{"GroupId":1}]})", {{7, 2}}, false},
      {R"({"nMapSize":1,"vLinkeType":[{"GroupId":1,"Link)", {{7, 2}}, true},  // cut short
      {R"({"nMapSize":1,"vLinkeType":5})", {{7, 2}}, true},
      {R"({"nMapSize":"one","vLinkeType":[]})", {{7, 2}}, true},
      {R"([1,2])", {{7, 2}}, true},
  };
  Start();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    std::ofstream(quoteframes::LinkTypeFilePath(), std::ios::binary | std::ios::trunc) << r.text;
    Context().linkTypes = {{7, 2}};
    int logged = LogLines("SelfLinkeType.pri not read");
    SelfQuoteFrame* f = OpenSelf(1);
    std::map<int, int> table(Context().linkTypes.begin(), Context().linkTypes.end());
    EXPECT_EQ(table, r.table);
    EXPECT_EQ(LogLines("SelfLinkeType.pri not read") - logged, r.logged ? 1 : 0);
    EXPECT_EQ(FileText(quoteframes::LinkTypeFilePath()), r.text) << "a read never writes";
    delete static_cast<VLCtrlZone*>(f);
  }
}

TEST_F(SelfFrameTest, AChartIconReachesEveryLiveFrameButNotALaterOne) {
  Start();
  SelfQuoteFrame* a = OpenSelf(1);
  SelfQuoteFrame* b = OpenSelf(2);
  a->SetChartIcon(3);
  EXPECT_EQ(a->GetChartIcon(), 3);
  EXPECT_EQ(b->GetChartIcon(), 3);
  EXPECT_EQ(OpenSelf(1)->GetChartIcon(), 0);
}

TEST_F(SelfFrameTest, BusCommandsReachTheRightFrames) {
  Start();
  OpenQuoteFrame(1);
  SelfQuoteFrame* self = OpenSelf(1);
  // Key 71 is 120 minutes in the quote frame only.
  shell_.bus.Send(1, nullptr, "MacroKeys", "", "Type=Kline;Key=71;");
  EXPECT_EQ(board_.charts.front()->periodValue, 120);
  EXPECT_EQ(ChartOf(self)->periodKind, 'M');
  EXPECT_EQ(ChartOf(self)->periodValue, 1);
  EXPECT_TRUE(self->chart().IsChartShown());
  // An inactive self frame takes no macro.
  SelfQuoteFrame* second = OpenSelf(1);
  ASSERT_FALSE(self->active());
  shell_.bus.Send(1, nullptr, "MacroKeys", "", "Type=Kline;Key=5;");
  EXPECT_EQ(ChartOf(self)->periodValue, 1);
  EXPECT_EQ(ChartOf(second)->periodValue, 15);
  // "RefreshTLineAxisType" from a self frame: every frame but the sender.
  shell_.saved.clear();
  shell_.SendCommand(static_cast<VLCtrlZone*>(self), "QuoteFrames", "RefreshTLineAxisType", "");
  EXPECT_EQ(shell_.saved.count(static_cast<VLCtrlZone*>(self)), 0u);
  EXPECT_EQ(shell_.saved.count(static_cast<VLCtrlZone*>(second)), 1u);
  EXPECT_EQ(shell_.saved.count(static_cast<VLCtrlZone*>(frame_)), 1u);
  // A macro's contract that ClientLink does not know: no frame changes.
  board_.ClearCalls();
  shell_.saved.clear();
  shell_.bus.Send(1, nullptr, "MacroKeys", "", "Type=Contract;Key=DCE|F|M|9999;");
  EXPECT_TRUE(board_.calls.empty()) << ::testing::PrintToString(board_.calls);
  EXPECT_TRUE(shell_.saved.empty());
}

TEST_F(SelfFrameTest, PositionsFromAWindowWithoutGroupReachOnlyTheActiveGroupsLinkedCharts) {
  Start();
  SelfQuoteFrame* inActive = OpenSelf(1);
  SelfQuoteFrame* elsewhere = OpenSelf(2);
  LinkedChart(inActive, 'D', 1);
  LinkedChart(elsewhere, 'D', 1);
  shell_.activeGroup = 1;
  shell_.bus.Send(0, nullptr, "TradeViews", "PosContract", "contractid=DCE|F|M|2409;");
  EXPECT_STREQ(ChartOf(inActive)->contract->ContractNo, kRow2);
  EXPECT_STREQ(ChartOf(elsewhere)->contract->ContractNo, kRow0);
  // A period-linked group takes no contract.
  elsewhere->SetLinkType(1);
  shell_.activeGroup = 2;
  shell_.bus.Send(0, nullptr, "TradeViews", "PosContract", "contractid=DCE|F|M|2409;");
  EXPECT_STREQ(ChartOf(elsewhere)->contract->ContractNo, kRow0);
}

TEST_F(SelfFrameTest, DeletingASelfFrameWithAViewOpenFreesEveryNodeOnce) {
  Start();
  for (bool maximize : {false, true}) {
    SCOPED_TRACE(maximize);
    SelfQuoteFrame* f = OpenSelf(1);
    f->ShowMultiContractCharts(12, false);
    auto charts = f->tree().Charts();
    ASSERT_EQ(charts.size(), 3u);
    if (maximize) {
      f->ToggleChartMaximized(charts[2]->GetCtrl());
      ASSERT_TRUE(f->IsChartMaximized());
    }
    delete static_cast<VLCtrlZone*>(f);
    EXPECT_TRUE(board_.charts.empty());
    EXPECT_TRUE(board_.panels.empty());
    EXPECT_TRUE(Context().selfFrames.empty());
  }
}

TEST_F(SelfFrameTest, PanelFramesFollowTheirGroupOnlyWhileLinked) {
  const korvane::TContractEntry* longKey = link_.AddContract("DCE|F|M|" + std::string(92, '7'));
  Start();
  std::string unlinked = R"({"bLinkage":false,"contractid":"DCE|F|M|2401","panel":50000})";
  std::string linked = R"({"bLinkage":true,"contractid":"DCE|F|M|2401","panel":1000000})";
  PanelFrame* off = OpenPanel(1, &unlinked);
  PanelFrame* on = OpenPanel(1, &linked);
  PanelFrame* otherGroup = OpenPanel(2, &linked);
  EXPECT_EQ(PanelOf(off)->levels, 5);
  EXPECT_FALSE(PanelOf(off)->folded);
  EXPECT_TRUE(PanelOf(on)->folded);
  shell_.bus.Send(1, nullptr, "QuoteFrames", "VK_DOWN", "contractid=DCE|F|M|2409;field=126;src=grid");
  EXPECT_EQ(PanelOf(off)->contract, kRow0);
  EXPECT_EQ(PanelOf(on)->contract, kRow2);
  EXPECT_EQ(PanelOf(otherGroup)->contract, kRow0);
  // A key longer than 100 characters is cut to its first 100 first.
  std::string text = std::string("contractid=") + longKey->ContractNo + "123;field=126;src=grid";
  shell_.bus.Send(1, nullptr, "QuoteFrames", "VK_DOWN", text.c_str());
  EXPECT_EQ(PanelOf(on)->contract, longKey->ContractNo);
  // A record without "contractid" leaves the panel as created.
  std::string bare = R"({"panel":50000})";
  PanelFrame* plain = OpenPanel(1, &bare);
  EXPECT_TRUE(PanelOf(plain)->contract.empty());
  EXPECT_EQ(Context().panelFrames.size(), 4u);
}

// After a restart MainShell gives a QuotePlate frame its record before
// QuoteBoard has its plates, so the grid cannot open the record's plate:
// the frame keeps it in what it saves meanwhile and opens it when the
// plates come, not the class's first plate; only once, so a plate chosen
// later stays. A frame without a record gets the class's first plate.
TEST_F(SelfFrameTest, TheRecordsPlateWaitsForThePlatesAndIsKeptMeanwhile) {
  board_.plateIds.clear();
  Start();
  const std::string record = "{$plateno$:$SHFE$}";
  SelfQuoteFrame* frame = OpenSelf(3, &record);
  SelfQuoteFrame* fresh = OpenSelf(3);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(GridOf(frame)->plateKey.empty()) << "no plate to open yet";
  const auto saved = [&] { return shell_.saved[static_cast<VLCtrlZone*>(frame)]; };
  EXPECT_NE(saved().find("$plateno$:$SHFE$"), std::string::npos) << "the factory's save: " << saved();
  frame->SaveLayout(0);
  EXPECT_NE(saved().find("$plateno$:$SHFE$"), std::string::npos) << saved();

  board_.plateIds = {1, 2, 3};
  board_.ClearCalls();
  shell_.bus.Send(1, nullptr, "QuoteFrames", "Switch_Plate", "");
  EXPECT_EQ(GridOf(frame)->plateKey, "SHFE");
  EXPECT_EQ(GridOf(fresh)->plateKey, "CLASS1");
  EXPECT_EQ(board_.CallsOf("grid.PlateCommand 1 SHFE -").size(), 1u) << "opened once, by the frame that waited";
  frame->SaveLayout(0);
  EXPECT_NE(saved().find("$plateno$:$SHFE$"), std::string::npos) << saved();

  // The user chose another plate: later plate changes keep it.
  GridOf(frame)->plateKey = "DCE";
  board_.ClearCalls();
  shell_.bus.Send(1, nullptr, "QuoteFrames", "Switch_Plate", "");
  EXPECT_FALSE(board_.Called("grid.PlateCommand"));
  EXPECT_EQ(GridOf(frame)->plateKey, "DCE");
}

// The tool bar's chart commands reach the active frame: a period on the
// shown chart or, from the grid, the chart on the grid's row; zooming never
// changes a period, in a multi-chart view every chart of the tree zooms.
TEST_F(SelfFrameTest, ChartCommandsNameTheirPeriodsAndZoomNeverChangesOne) {
  struct Row {
    const char* argument;
    bool fromGrid;
    const char* call;
  };
  const Row rows[] = {
      {"d1", false, "chart.SetPeriod D 1 K 1"},
      {"d2", false, "chart.SetPeriod D 2 K 0"},
      {"h2", false, "chart.SetPeriod M 120 K 0"},
      {"zoomout", false, "chart.ZoomOut"},
      {"d1", true, "chart.SetContract DCE|F|M|2401 D 1 K 0 1 0 1"},
      {"h2", true, "chart.SetContract DCE|F|M|2401 M 120 K 0 1 0 0"},
  };
  Start();
  SelfQuoteFrame* f = OpenSelf(1);
  ASSERT_TRUE(f->active());
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.argument) + (r.fromGrid ? " from the grid" : " on the chart"));
    if (r.fromGrid) {
      f->ShowGrid();
      GridOf(f)->current = 0;
    } else {
      f->OpenKLine();
    }
    board_.ClearCalls();
    shell_.bus.Send(1, nullptr, "TOOLBAR_SENDER", "KLINE", r.argument);
    EXPECT_TRUE(board_.Called(r.call)) << ::testing::PrintToString(board_.calls);
    EXPECT_TRUE(f->chart().IsChartShown());
    EXPECT_FALSE(f->grid().IsGridShown());
  }
  // A multi-contract view: "zoomout" reaches every chart of the tree and the
  // frame's own, and sets no period.
  f->ShowMultiContractCharts(4, false);
  const std::size_t charts = f->tree().Charts().size();
  ASSERT_GE(charts, 2u);
  board_.ClearCalls();
  shell_.bus.Send(1, nullptr, "TOOLBAR_SENDER", "KLINE", "zoomout");
  EXPECT_EQ(board_.CallsOf("chart.Zoom 0").size(), charts + 1);
  EXPECT_TRUE(board_.CallsOf("chart.SetPeriod").empty());
  EXPECT_TRUE(board_.CallsOf("chart.SetContract").empty());
}

TEST_F(SelfFrameTest, SavingWithPropagateWritesEveryLiveFrame) {
  Start();
  SelfQuoteFrame* a = OpenSelf(1);
  SelfQuoteFrame* b = OpenSelf(2);
  SelfQuoteFrame* c = OpenSelf(1);
  shell_.saved.clear();
  a->SaveLayout(0);
  EXPECT_EQ(shell_.saved.size(), 1u);
  shell_.saved.clear();
  a->SaveLayout(1);
  for (SelfQuoteFrame* f : {a, b, c}) EXPECT_EQ(shell_.saved.count(static_cast<VLCtrlZone*>(f)), 1u);
}

TEST_F(SelfFrameTest, PanelModeFourFoldsAndKeepsTheDepth) {
  Start();
  SelfQuoteFrame* f = OpenSelf(1);
  f->SetPanelMode(quoteframes::kPanelTen);
  ASSERT_TRUE(f->IsPanelShown());
  fakes::FakePanel* panel = static_cast<fakes::FakePanel*>(f->panel().panel());
  ASSERT_EQ(panel->levels, 10);
  f->SetPanelMode(quoteframes::kPanelFolded);
  EXPECT_TRUE(panel->folded);
  EXPECT_EQ(panel->levels, 10) << "the quote frame's mode 4 sets one level; this frame keeps the depth";
  EXPECT_TRUE(f->IsPanelShown());
}

// A record's keys act only together with the ones they need: a plate alone
// restores the plate, and neither the stored chart nor the panel.
TEST_F(SelfFrameTest, APlateWithoutAContractRestoresOnlyThePlate) {
  Start();
  const std::string record = R"({"frame":1,"ktType":68,"ksType":1,"kcType":75,"panel":1050300,"plateno":"SHFE"})";
  SelfQuoteFrame* f = OpenSelf(3, &record);
  EXPECT_TRUE(board_.Called("grid.PlateCommand 1 SHFE -"));
  EXPECT_EQ(GridOf(f)->plateKey, "SHFE");
  EXPECT_TRUE(board_.CallsOf("chart.SetContract").empty());
  EXPECT_TRUE(board_.CallsOf("panel.SetContract").empty());
  EXPECT_TRUE(f->grid().IsGridShown());
  EXPECT_FALSE(f->chart().IsChartShown());
  EXPECT_FALSE(f->IsPanelShown());
}

TEST_F(SelfFrameTest, AMultiPeriodViewOpenedFromTheChartReturnsToTheChartThenTheGrid) {
  Start();
  SelfQuoteFrame* f = OpenSelf(1);
  GridOf(f)->current = 0;
  f->OpenKLine();
  f->ShowMultiPeriodCharts(4, false);
  ASSERT_TRUE(f->IsMultiChart());
  f->ShowGrid();
  EXPECT_FALSE(f->IsMultiChart());
  EXPECT_TRUE(f->chart().IsChartShown());
  EXPECT_FALSE(f->grid().IsGridShown());
  f->ShowGrid();
  EXPECT_TRUE(f->grid().IsGridShown());
  EXPECT_FALSE(f->chart().IsChartShown());
}

// The group hears a new frame before its record is loaded: a frame whose
// record shows a chart is still the group's newest when it opens it.
TEST_F(SelfFrameTest, ANewFrameIsAnnouncedToItsGroupBeforeItsRecordIsLoaded) {
  Start();
  static std::size_t callsWhenHeard;
  static fakes::FakeQuoteBoard* board;
  board = &board_;
  callsWhenHeard = SIZE_MAX;
  static int listener;
  shell_.bus.SetReceiver(&listener, 5, [](void*, void*, const char*, const char* command, const char* text) {
    if (std::string(command) == "SetActiveWindow" && std::string(text) == "true") callsWhenHeard = board->calls.size();
  });
  board_.ClearCalls();
  const std::string record = std::string(R"({"frame":1,"contractid":")") + kRow2 + R"("})";
  SelfQuoteFrame* f = OpenSelf(5, &record);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(callsWhenHeard, SIZE_MAX) << "no announcement to group 5";
  const auto& calls = board_.calls;
  const auto loaded = std::find_if(calls.begin(), calls.end(),
                                   [](const std::string& c) { return c.rfind("chart.SetContract", 0) == 0; });
  ASSERT_NE(loaded, calls.end());
  EXPECT_LE(callsWhenHeard, static_cast<std::size_t>(loaded - calls.begin()));
  shell_.bus.RemoveReceiver(&listener);
}

// ---- The spread frame ----

class SpreadFrameTest : public SelfFrameTest {
 protected:
  quoteframes::SpreadQuoteFrame* OpenSpread(int group, const std::string* record = nullptr) {
    static int handle;
    void* layout = nullptr;
    if (record) {
      layout = &handle;
      shell_.handles[layout] = *record;
    }
    VLCtrlZone* zone = quoteframes::CreateSpreadQuoteFrame(nullptr, group, layout, 0);
    auto* frame = zone ? dynamic_cast<quoteframes::SpreadQuoteFrame*>(zone) : nullptr;
    if (frame) frame->SetZoneSize(1000, 600);
    return frame;
  }
};

TEST_F(SpreadFrameTest, OneFrameUntilMainShellDeletesIt) {
  Start();
  auto* first = OpenSpread(1);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(board_.Called("grid.PlateCommand 9"));
  EXPECT_EQ(OpenSpread(2), first);
  EXPECT_EQ(shell_.bus.GroupOf(static_cast<VLCtrlZone*>(first)), 2) << "registered again with the new group";
  delete static_cast<VLCtrlZone*>(first);
  EXPECT_EQ(Context().spreadFrame, nullptr);
  EXPECT_FALSE(shell_.bus.Has(static_cast<VLCtrlZone*>(first)));
  auto* second = OpenSpread(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Context().spreadFrame, second);
}

TEST_F(SpreadFrameTest, TheRecordsNameWidthReachesTheGridFirstAndASpreadKeyOpensTheChartByText) {
  link_.AddSpreadDef("SPD|s|M2401-M2405|");
  Start();
  std::string record = R"({"NameColWidth":180,"frame":1,"contractid":"SPD|s|M2401-M2405|","ktType":77,"ksType":5})";
  auto* frame = OpenSpread(1, &record);
  ASSERT_NE(frame, nullptr);
  const std::vector<std::string>& calls = board_.calls;
  auto width = std::find(calls.begin(), calls.end(), "grid.SetNameBlockWidth 180");
  auto chart = std::find_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("chart.SetContract", 0) == 0; });
  ASSERT_NE(width, calls.end());
  EXPECT_LT(width - calls.begin(), chart - calls.begin()) << "the name width comes before the chart";
  EXPECT_TRUE(board_.Called("chart.SetContractId SPD|s|M2401-M2405| M 5 K"));
  EXPECT_TRUE(frame->chart().IsChartShown());
  EXPECT_FALSE(frame->grid().IsGridShown());
  // A key that is neither a contract nor a spread leaves the chart alone.
  delete static_cast<VLCtrlZone*>(frame);
  board_.ClearCalls();
  std::string unknown = R"({"frame":1,"contractid":"SPD|s|NOPE|"})";
  OpenSpread(1, &unknown);
  EXPECT_FALSE(board_.Called("chart.SetContract"));
}

// The split bar and the panel modes lay the frame out without storing it;
// the next operation that saves stores what they changed.
TEST_F(SpreadFrameTest, PanelChangesAreStoredByTheNextSave) {
  Start();
  auto* frame = OpenSpread(1);
  Grid()->current = 0;
  frame->OpenKLine();
  ASSERT_TRUE(frame->IsPanelShown());
  const int saves = shell_.saves;
  frame->SetPanelMode(quoteframes::kPanelTen);
  frame->OnSplitMove(-40);
  EXPECT_EQ(shell_.saves, saves) << "a panel change stored the record";
  const std::string before = shell_.saved[static_cast<VLCtrlZone*>(frame)];
  shell_.bus.Send(1, nullptr, "TOOLBAR_SENDER", "KLINE", "m5");
  EXPECT_EQ(shell_.saves, saves + 1);
  const std::string after = shell_.saved[static_cast<VLCtrlZone*>(frame)];
  EXPECT_NE(after, before);
  const std::size_t at = after.find("$panel$:");
  ASSERT_NE(at, std::string::npos) << after;
  EXPECT_EQ(std::atoi(after.c_str() + at + 8) % 1000000 / 10000, 10) << "the ten levels: " << after;
}

TEST_F(SpreadFrameTest, UpAnnouncesTheNewRowWithoutALinkTypeAndZoomReachesTheShownChart) {
  Start();
  auto* frame = OpenSpread(1);
  Grid()->current = 1;
  shell_.sent.clear();
  shell_.bus.Send(1, nullptr, "TOOLBAR_SENDER", "KLINE", "up");
  ASSERT_FALSE(shell_.sent.empty());
  EXPECT_EQ(shell_.sent.back().command, "VK_UP");
  EXPECT_EQ(shell_.sent.back().text, std::string("contractid=") + kRow0 + ";field=126;src=grid");
  board_.ClearCalls();
  shell_.bus.Send(1, nullptr, "TOOLBAR_SENDER", "KLINE", "zoomout");
  EXPECT_FALSE(board_.Called("chart.ZoomOut")) << "the chart does not show";
  frame->OpenKLine();
  shell_.bus.Send(1, nullptr, "TOOLBAR_SENDER", "KLINE", "zoomout");
  EXPECT_TRUE(board_.Called("chart.ZoomOut"));
  EXPECT_FALSE(board_.Called("chart.SetPeriod"));
}

TEST_F(SpreadFrameTest, TheGridLeavesRoomForAShownPanel) {
  Start();
  auto* frame = OpenSpread(1);
  fakes::FakeGrid* grid = static_cast<fakes::FakeGrid*>(frame->grid().grid());
  EXPECT_EQ(grid->width, 1000) << "no panel: the whole frame";
  frame->SetPanelMode(quoteframes::kPanelFive);
  ASSERT_TRUE(frame->IsPanelShown());
  frame->SetZoneSize(1000, 600);
  fakes::FakePanel* panel = static_cast<fakes::FakePanel*>(frame->panel().panel());
  EXPECT_LE(grid->width, 1000 - panel->width) << "the panel covered the grid's right edge";
  // The chart with its panel, and back.
  frame->OpenKLine();
  EXPECT_TRUE(frame->chart().IsChartShown());
  EXPECT_TRUE(frame->splitBar().IsShow());
  shell_.bus.Send(1, nullptr, "TOOLBAR_SENDER", "GRID", "");
  EXPECT_TRUE(frame->grid().IsGridShown());
  EXPECT_FALSE(frame->IsPanelShown());
}

}  // namespace
}  // namespace qftest
