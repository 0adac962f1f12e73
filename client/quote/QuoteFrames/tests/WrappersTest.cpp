// The control wrappers: what they answer without a frame or without their
// control, the chart wrapper's own panel and split bar, and the callbacks
// they pass on to the quote frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "FramesContext.h"
#include "FramesFixture.h"
#include "QuoteFrame.h"
#include "Wrappers.h"

namespace qftest {
namespace {

using quoteframes::Context;

// A zone that is not a quote frame.
class PlainZone final : public VLCtrlZone {
 public:
  void SetZoneSize(float, float) override {}
  void OnZoneEvent(void*, int64_t, int64_t) override {}
  const wchar_t* GetZoneName() override { return L"Plain"; }
  VLCtrl* GetCtrl() override { return nullptr; }
};

class WrappersTest : public FramesTest {};

TEST_F(WrappersTest, AGridOutsideAQuoteFrameGivesTheFixedAnswers) {
  Start();
  PlainZone zone;
  quoteframes::QGridCtrl grid;
  grid.Create(&zone);
  ASSERT_NE(grid.grid(), nullptr);
  EXPECT_TRUE(grid.IsActive());
  EXPECT_EQ(grid.GetSideViewSize(), 1);
  EXPECT_FALSE(grid.IsSideViewShown());
  EXPECT_FALSE(grid.IsSideViewOther());
  // No option-strategy frame: the strategy requests answer their defaults.
  EXPECT_EQ(grid.GetStrategyPage(), 1);
  EXPECT_FALSE(grid.IsStrategyEmpty());
  EXPECT_FALSE(grid.StrategyHasLeg(reinterpret_cast<std::uintptr_t>("DCE|F|M|2401")));
  grid.OnOptionSeries(nullptr);
  delete grid.Ctrl();
}

TEST_F(WrappersTest, TheFirstPanelWrapperSetsTheDefaultWidthForTheLanguage) {
  struct Row {
    int lang;
    int width;
  };
  for (Row r : {Row{1033, 400}, Row{2052, 300}, Row{1028, 300}}) {
    quoteframes::ResetForTest(folder_);
    lang_.langId = r.lang;
    Start();
    PlainZone zone;
    quoteframes::QPanelCtrl panel;
    panel.Create(&zone);
    EXPECT_EQ(Context().defaultPanelWidth, r.width) << r.lang;
    delete panel.Ctrl();
  }
}

TEST_F(WrappersTest, AChartWrapperWithoutAChartStillFeedsItsPanel) {
  board_.makeCharts = false;
  AddRows({"DCE|F|M|2401"});
  Start();
  PlainZone zone;
  VLCtrl parent;
  quoteframes::QKLineCtrl chart(&zone, true);
  EXPECT_EQ(chart.GetPeriodKind(), 'M');
  EXPECT_EQ(chart.GetPeriodCount(), 1);
  EXPECT_EQ(chart.GetChartType(), 'K');
  EXPECT_FALSE(chart.ChartCommand("A", ""));
  chart.SetContract(board_.rows[0].record, 'D', 1, 'K', true, true, true, true);
  EXPECT_TRUE(board_.Called("panel.SetContract DCE|F|M|2401"));
  chart.SetContractId("DCE|F|M|2405", 'D', 1, 'K', true, true, true, true);
  EXPECT_TRUE(board_.Called("panel.SetContractId DCE|F|M|2405"));
  chart.SetParentCtrl(&parent);  // the panel and the bar end with the parent
}

TEST_F(WrappersTest, AChartWrapperWithoutPanelLeavesThePanelStateUntouched) {
  Start();
  PlainZone zone;
  quoteframes::QKLineCtrl chart(&zone, false);
  EXPECT_FALSE(chart.HasPanel());
  bool folded = true;
  int levels = 7;
  chart.GetPanelState(folded, levels);
  EXPECT_TRUE(folded);
  EXPECT_EQ(levels, 7);
}

TEST_F(WrappersTest, TheChartsOwnSplitBarFoldsOnlyPastTwoPixels) {
  Start();
  PlainZone zone;
  VLCtrl parent;
  parent.SetSize(800, 400);
  quoteframes::QKLineCtrl chart(&zone, true);
  chart.SetParentCtrl(&parent);
  if (VLCtrl* c = chart.GetCtrl()) parent.AddChild(c);
  chart.ShowPanel(false, 5);
  fakes::FakePanel* panel = Panel();
  panel->width = 300;
  struct Row {
    int delta;
    bool folded;
    int width;
  };
  const Row rows[] = {{2, false, 300}, {-2, false, 300}, {-3, true, 62}, {-2, true, 62}, {3, false, 300}};
  for (const Row& r : rows) {
    chart.OnSplitMove(r.delta);
    EXPECT_EQ(panel->folded, r.folded) << r.delta;
    EXPECT_EQ(panel->width, r.width) << r.delta;
  }
  bool folded = true;
  int levels = 0;
  chart.GetPanelState(folded, levels);
  EXPECT_FALSE(folded);
  EXPECT_EQ(levels, 5);
  chart.ShowPanel(false, 0);
  chart.GetPanelState(folded, levels);
  EXPECT_EQ(levels, 0);
}

TEST_F(WrappersTest, CallbacksReachTheQuoteFrame) {
  AddRows({"DCE|F|M|2401", "DCE|F|M|2405"});
  Start();
  OpenQuoteFrame();
  korvane::QChartSpi* chartSpi = Chart()->spi;
  ASSERT_NE(chartSpi, nullptr);
  chartSpi->ApplyPeriod('K', 'M', 5);  // a period of the chart's menu is natural
  EXPECT_TRUE(board_.Called("chart.SetContract DCE|F|M|2401 M 5 K 0 1 1 1"));
  EXPECT_FALSE(chartSpi->IsMultiChart());
  EXPECT_FALSE(chartSpi->IsActiveChart());
  EXPECT_EQ(chartSpi->GetSidePanelDepth(), 5);
  chartSpi->OnChartEnter();  // Enter: back to the grid
  EXPECT_TRUE(Grid()->IsShow());
  Panel()->spi->OnTabChanged();
  EXPECT_TRUE(board_.Called("chart.StopReview"));
  char key[21] = {};
  chartSpi->GetReviewContract(key);
  EXPECT_STREQ(key, "P0000001");
  chartSpi->SetIconChoice(4);
  EXPECT_EQ(chartSpi->GetIconChoice(), 4);
  chartSpi->NextContract();
  EXPECT_EQ(Grid()->current, 1);
  EXPECT_TRUE(board_.Called("panel.SetContract DCE|F|M|2405"));
  board_.ClearCalls();
  Grid()->spi->ShowDayChart();  // F8
  EXPECT_TRUE(board_.Called("chart.SetContract DCE|F|M|2405 D 1 K 1 1 1 1"));
  Grid()->spi->SelectSideView(quoteframes::kPanelNone);
  EXPECT_FALSE(Panel()->IsShow());
  EXPECT_FALSE(Grid()->spi->IsSideViewShown());
}

TEST_F(WrappersTest, IndexChartsOfUnknownContractsLeaveTheChartAsItWas) {
  AddRows({"DCE|F|M|2401"});
  link_.AddContract("SSE|T|INDEX|000001");
  Start();
  OpenQuoteFrame();
  board_.ClearCalls();
  Grid()->spi->ShowSzseIndex();
  EXPECT_FALSE(board_.Called("chart.SetContract"));
  EXPECT_FALSE(Grid()->IsShow());
  Grid()->spi->ShowSseIndex();
  EXPECT_TRUE(board_.Called("chart.SetContract SSE|T|INDEX|000001 M 1 D 0 1 1 1"));
  Grid()->spi->ShowUserPlates();  // F6: plate class 1 and back to the grid
  EXPECT_TRUE(board_.Called("grid.PlateCommand 1 - -"));
  EXPECT_TRUE(Grid()->IsShow());
}

// The shared QuoteBoard fake itself: a chart's control belongs to the tree it
// is placed in, and that tree may end before the chart goes back through
// FreeChartCtrl (a frame's controls end before its wrappers), or a chart may
// never go back at all. Neither may touch a control already ended nor leak.
TEST_F(WrappersTest, TheFakeBoardsChartsOutliveOrPrecedeTheirControlsTrees) {
  struct Case {
    const char* name;
    bool placed, treeEndsFirst, givenBack;
  };
  const Case cases[] = {
      {"tree ends, then the chart goes back", true, true, true},
      {"chart goes back, then the tree ends", true, false, true},
      {"never placed, goes back", false, false, true},
      {"tree ends, chart never goes back", true, true, false},
      {"never placed, never goes back", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto board = std::make_unique<fakes::FakeQuoteBoard>();
    korvane::QChartCtrlApi* chart = board->CreateChartCtrl(0);
    ASSERT_NE(chart, nullptr);
    auto tree = std::make_unique<VLCtrl>();
    if (c.placed) ASSERT_TRUE(tree->AddChild(chart->GetCtrl()));
    if (c.treeEndsFirst) {
      tree.reset();
      EXPECT_EQ(chart->GetCtrl(), nullptr);
    }
    if (c.givenBack) {
      board->FreeChartCtrl(chart);
      EXPECT_TRUE(board->charts.empty());
    }
    board.reset();  // ends what was never given back
    tree.reset();
  }
}

}  // namespace
}  // namespace qftest
