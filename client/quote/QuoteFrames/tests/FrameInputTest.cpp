// The quote frame's bars and tabs driven by mouse input on a real form (the
// form's hit test and capture, the platform's cursor position): the split
// bar beside the panel, the bar inside a chart wrapper, the bars between
// the charts of a multi-chart view, and the plate tabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "ChartTree.h"
#include "FramesContext.h"
#include "FramesFixture.h"
#include "QuoteFrame.h"
#include "SplitBar.h"
#include "TestForms.h"
#include "Wrappers.h"

namespace qftest {
namespace {

// Holds one bar as a plain control would; records what the bar reports.
class OffsetListener final : public quoteframes::SplitBarSpi {
 public:
  std::vector<int> offsets;
  void OnSplitMove(int offset) override { offsets.push_back(offset); }
};

// A zone that is not a quote frame.
class BareZone final : public VLCtrlZone {
 public:
  void SetZoneSize(float, float) override {}
  void OnZoneEvent(void*, int64_t, int64_t) override {}
  const wchar_t* GetZoneName() override { return L"Plain"; }
  VLCtrl* GetCtrl() override { return nullptr; }
};

// A parent frame that is told each drag step, as the frames are.
class StepParent final : public VLCtrl, public quoteframes::QuoteFrameSPI {
 public:
  std::vector<int> steps;
  void OnSplitMove(int delta) override { steps.push_back(delta); }
};

class FrameInputTest : public FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    form_ = new VLForm(nullptr);
    form_->SetSize(1000, 600);
  }
  void TearDown() override {
    if (HasFailure()) vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/frame-input-failed.png");
    if (frame_) {
      form_->DelInline(frame_);
      delete static_cast<VLCtrlZone*>(frame_);
      frame_ = nullptr;
    }
    delete form_;
    FramesTest::TearDown();
  }
  void OpenOnForm() {
    OpenQuoteFrame();
    ASSERT_NE(frame_, nullptr);
    form_->AddInline(frame_);
    form_->Show();
    vorntest::RunUntilIdle();
  }
  // A left-button drag through the given points, released at the last.
  void Drag(const std::vector<std::pair<int, int>>& points) {
    vorntest::MouseMove(form_, points.front().first, points.front().second);
    vorntest::MouseDown(form_, points.front().first, points.front().second);
    for (std::size_t i = 1; i < points.size(); ++i) vorntest::MouseMove(form_, points[i].first, points[i].second);
    vorntest::MouseUp(form_, points.back().first, points.back().second);
    vorntest::RunUntilIdle();
  }
  static int FormX(VLCtrl* c) {
    float x = 0, y = 0;
    c->GetFormPos(x, y);
    return static_cast<int>(x);
  }
  static int FormY(VLCtrl* c) {
    float x = 0, y = 0;
    c->GetFormPos(x, y);
    return static_cast<int>(y);
  }

  VLForm* form_ = nullptr;
};

TEST_F(FrameInputTest, ASplitBarReportsTheDistanceToAListenerAndTheStepToAFrame) {
  Start();
  // The bar's hit area is its width field (1), not its control's size.
  auto* holder = new StepParent();
  holder->SetPos(100, 0);
  holder->SetSize(300, 400);
  auto* listened = new quoteframes::SplitBar();
  auto* stepped = new quoteframes::SplitBar();
  OffsetListener listener;
  listened->SetListener(&listener);
  holder->AddChild(listened);
  holder->AddChild(stepped);
  listened->SetPos(50, 0);
  listened->SetSize(4, 400);
  stepped->SetPos(200, 0);
  stepped->SetSize(4, 400);
  form_->AddInline(holder);
  form_->Show();
  vorntest::RunUntilIdle();
  const int lx = FormX(listened), sx = FormX(stepped);
  ASSERT_EQ(lx, 150);

  // A press one unit into a bar of width 1 begins no drag.
  Drag({{lx + 1, 100}, {lx - 9, 100}});
  EXPECT_TRUE(listener.offsets.empty());
  EXPECT_FALSE(listened->dragging());

  // Ten units left in two moves of five: the distance from the press to a
  // listener, each step to the parent frame.
  Drag({{lx, 100}, {lx - 5, 100}, {lx - 10, 100}});
  EXPECT_EQ(listener.offsets, (std::vector<int>{5, 10}));
  Drag({{sx, 100}, {sx - 5, 100}, {sx - 10, 100}});
  EXPECT_EQ(holder->steps, (std::vector<int>{5, 5}));

  // The release sets both positions back to 0; the next drag measures from
  // its own press point, also to the right.
  EXPECT_FALSE(listened->dragging());
  EXPECT_EQ(listened->pressX(), 0);
  EXPECT_EQ(listened->lastX(), 0);
  listener.offsets.clear();
  Drag({{lx, 300}, {lx + 3, 300}});
  EXPECT_EQ(listener.offsets, (std::vector<int>{-3}));
  // Moves without a button only set the cursor.
  listener.offsets.clear();
  vorntest::MouseMove(form_, lx, 200);
  vorntest::MouseMove(form_, lx - 20, 200);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(listener.offsets.empty());
  form_->DelInline(holder);
  delete holder;
}

TEST_F(FrameInputTest, DraggingTheFramesBarResizesThePanel) {
  AddRows({"DCE|F|M|2401", "DCE|F|M|2405"});
  Start();
  OpenOnForm();
  fakes::FakePanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  VLCtrl* bar = &frame_->splitBar();
  int x = FormX(bar);
  ASSERT_EQ(x, 1000 - 300 - 1);
  // Two steps of five to the left widen the panel by ten.
  Drag({{x, 300}, {x - 5, 300}, {x - 10, 300}});
  EXPECT_EQ(panel->width, 310);
  EXPECT_EQ(FormX(bar), 1000 - 310 - 1);
  // From the bar's new place, twenty to the right.
  x = FormX(bar);
  Drag({{x, 300}, {x + 20, 300}});
  EXPECT_EQ(panel->width, 290);
  // Past the panel's minimum (100) it folds.
  x = FormX(bar);
  Drag({{x, 300}, {x + 250, 300}});
  EXPECT_TRUE(panel->folded);
  EXPECT_EQ(panel->width, 62);
  EXPECT_FALSE(frame_->splitBar().dragging()) << "a fold ends the drag";
}

TEST_F(FrameInputTest, DraggingAChartWrappersBarFoldsItsPanelOnlyPastTwoUnits) {
  Start();
  auto* parent = new VLCtrl();
  parent->SetSize(800, 400);
  BareZone zone;
  {
    quoteframes::QKLineCtrl chart(&zone, true);
    chart.SetParentCtrl(parent);
    if (VLCtrl* c = chart.GetCtrl()) parent->AddChild(c);
    chart.ShowPanel(false, 5);
    fakes::FakePanel* panel = Panel();
    panel->width = 300;
    chart.SetSize(800, 400);
    form_->AddInline(parent);
    form_->Show();
    vorntest::RunUntilIdle();
    VLCtrl* bar = chart.splitBar();
    ASSERT_NE(bar, nullptr);
    const int x = FormX(bar);
    ASSERT_EQ(x, 800 - 300 - 1);
    Drag({{x, 200}, {x + 1, 200}, {x + 2, 200}});
    EXPECT_FALSE(panel->folded) << "two units change nothing";
    Drag({{x, 200}, {x + 3, 200}});
    EXPECT_TRUE(panel->folded);
    EXPECT_EQ(panel->width, 62);
    const int folded = FormX(bar);
    EXPECT_EQ(folded, 800 - 62 - 1);
    Drag({{folded, 200}, {folded - 3, 200}});
    EXPECT_FALSE(panel->folded);
    EXPECT_EQ(panel->width, 300);
    form_->DelInline(parent);
  }
  delete parent;
}

TEST_F(FrameInputTest, DraggingTheBarBetweenChartsStopsAtTheMinimum) {
  AddRows({"DCE|F|M|2401", "DCE|F|M|2405", "DCE|F|M|2409", "DCE|F|M|2501"});
  Start();
  OpenOnForm();
  frame_->ShowMultiContractCharts(2, false);
  vorntest::RunUntilIdle();
  quoteframes::QNodeChart* root = frame_->tree().layoutRoot();
  ASSERT_EQ(root->split(), quoteframes::QNodeChart::kSideBySide);
  quoteframes::QChartSplit* bar = root->bar();
  ASSERT_NE(bar, nullptr);
  int x = FormX(bar);
  ASSERT_EQ(x, 499);
  // Twenty to the right in two moves: the left chart widens by twenty.
  Drag({{x, 300}, {x + 10, 300}, {x + 20, 300}});
  EXPECT_EQ(root->child(0)->width(), 519u);
  EXPECT_EQ(root->child(1)->width(), 1000u - 519 - 2);
  EXPECT_EQ(FormX(bar), 519);
  EXPECT_FALSE(bar->dragging());
  // Far to the left: the left side stops at its minimum of 180 ...
  x = FormX(bar);
  Drag({{x, 300}, {x - 450, 300}});
  EXPECT_EQ(root->child(0)->width(), 180u);
  // ... and a drag that would shrink it further is refused.
  x = FormX(bar);
  Drag({{x, 300}, {x - 30, 300}});
  EXPECT_EQ(root->child(0)->width(), 180u);
  EXPECT_EQ(FormX(bar), 180);
  // Stacked bars move by y: four charts are two rows of two.
  frame_->ShowGrid();
  frame_->ShowMultiContractCharts(4, false);
  vorntest::RunUntilIdle();
  quoteframes::QNodeChart* left = frame_->tree().layoutRoot();
  ASSERT_EQ(left->split(), quoteframes::QNodeChart::kStacked);
  int y = FormY(left->bar());
  int top = static_cast<int>(left->child(0)->height());
  Drag({{100, y}, {100, y + 15}});
  EXPECT_EQ(static_cast<int>(left->child(0)->height()), top + 15);
}

TEST_F(FrameInputTest, AClickOnATabThroughTheFormOpensItsPlateClass) {
  std::ofstream(Path("config/QuoteFrames/QuoteFrames.pub")) << "[News]\nBaseAddress=https://news.example.com/\n";
  AddRows({"DCE|F|M|2401"});
  board_.plateIds = {1, 2, 3, 8};
  Start();
  OpenOnForm();
  const auto& tabs = frame_->tabs().tabs();
  ASSERT_EQ(tabs.size(), 4u);
  board_.ClearCalls();
  // Tabs at y = 15, 105, 195, 285 (90 high), 27 wide at the frame's left edge.
  vorntest::MouseDown(form_, 10, 105 + 40);
  vorntest::MouseUp(form_, 10, 105 + 40);
  vorntest::RunUntilIdle();
  EXPECT_EQ(frame_->tabs().currentGroup(), 2);
  EXPECT_TRUE(board_.Called("grid.PlateCommand 2 - -"));
  // The right-most column of a tab (x = tab width - 2) is outside it.
  board_.ClearCalls();
  vorntest::MouseDown(form_, 27, 195 + 40);
  vorntest::MouseUp(form_, 27, 195 + 40);
  vorntest::RunUntilIdle();
  EXPECT_EQ(frame_->tabs().currentGroup(), 2);
  EXPECT_FALSE(board_.Called("grid.PlateCommand"));
  // The news tab hides the grid and shows the news page.
  vorntest::MouseDown(form_, 10, 285 + 40);
  vorntest::MouseUp(form_, 10, 285 + 40);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(frame_->NewsSelected());
  EXPECT_TRUE(frame_->news().IsShow());
  EXPECT_FALSE(Grid()->IsShow());
}

TEST_F(FrameInputTest, WithoutANewsAddressThereIsNoNewsTab) {
  // The shipped settings: an empty address.
  std::ofstream(Path("config/QuoteFrames/QuoteFrames.pub")) << "[News]\nBaseAddress=\n";
  AddRows({"DCE|F|M|2401"});
  board_.plateIds = {1, 8, 2};
  Start();
  OpenOnForm();
  std::vector<int> groups;
  for (const auto& t : frame_->tabs().tabs()) groups.push_back(t.group);
  EXPECT_EQ(groups, (std::vector<int>{1, 2}));
  EXPECT_EQ(LogLines("news tab left out"), 1);
  // The second tab is the futures tab, where the news tab would have been.
  vorntest::MouseDown(form_, 10, 105 + 40);
  vorntest::MouseUp(form_, 10, 105 + 40);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(frame_->NewsSelected());
  EXPECT_EQ(frame_->tabs().currentGroup(), 2);
}

}  // namespace
}  // namespace qftest
