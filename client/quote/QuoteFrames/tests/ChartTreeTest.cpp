// The multi-chart split (layouts, drags, proportions, chart order, period
// cycling) and the quote frame's multi-contract and multi-period views on
// the fake QuoteBoard's charts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "ChartTree.h"
#include "CustomPeriods.h"
#include "FrameCommands.h"
#include "FramesContext.h"
#include "FramesFixture.h"
#include "QuoteFrame.h"

namespace qftest {
namespace {

using quoteframes::ChartTree;
using quoteframes::QKLineCtrl;
using quoteframes::QNodeChart;

// Checks how a chart tree divides its root into leaves, mostly with sizes worked out for a 1000 x
// 600 area, and how the quote frame fills such a tree with charts. The first fixture drives a
// ChartTree directly: Build sizes and splits the root, AttachCharts gives each leaf a chart, and
// the tests read back rectangles or the fake charts' state. The second works through an opened
// quote frame with five contract rows, where views, toolbar commands and hot keys reach the tree.
// Both start the plugin in SetUp, before a test pushes a settings block to it.
struct LeafRect {
  int x, y, w, h;
};

// A leaf's rectangle relative to the root it hangs from.
LeafRect RectOf(const VLCtrl* leaf, const VLCtrl* root) {
  LeafRect r{0, 0, 0, 0};
  float w = 0, h = 0;
  leaf->GetSize(w, h);
  r.w = static_cast<int>(w);
  r.h = static_cast<int>(h);
  // Positions are relative to the parent, so the offsets of the levels below the root are added
  // up: a leaf at x 250 inside a half at x 501 comes out at 751. The root's own position is left
  // out.
  for (const VLCtrl* c = leaf; c && c != root; c = c->GetParentCtrl()) {
    float x = 0, y = 0;
    c->GetPos(x, y);
    r.x += static_cast<int>(x);
    r.y += static_cast<int>(y);
  }
  return r;
}

// The cast is unchecked. It holds because the charts here come from the fake QuoteBoard, so
// chart() must be one of its FakeChart objects before a field is read.
fakes::FakeChart* FakeOf(QKLineCtrl* c) { return static_cast<fakes::FakeChart*>(c->chart()); }

// Only the given entries of the 18-entry period table enabled.
void EnablePeriods(fakes::FakeClientLink& link, const std::vector<int>& enabled) {
  // The table starts at byte 82 with four bytes an entry, so the last index, 17, starts at 150 and
  // ends with the block at 154. The zeroed block leaves every entry that is not listed switched
  // off.
  unsigned char block[154] = {};
  for (int i : enabled) block[82 + 4 * i] = 1;
  link.PushConfigBlock(5, block);
}

class ChartTreeTest : public FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    Start();
  }
  void TearDown() override {
    // The tree goes first, while the plugin context that FramesTest::TearDown resets is still in
    // place.
    tree_.Destroy();
    FramesTest::TearDown();
  }
  // The root gets its size before the split because the layout depends on it: a count of 4 gives
  // four leaves at 1000 wide but two at 361.
  void Build(int count, int w, int h) {
    tree_.Init();
    tree_.layoutRoot()->Resize(w, h);
    tree_.BuildLayout(count);
  }
  std::vector<LeafRect> LeafRects() {
    std::vector<LeafRect> rects;
    for (QNodeChart* leaf : tree_.Leaves()) rects.push_back(RectOf(leaf, tree_.layoutRoot()));
    return rects;
  }
  // One chart with its panel per leaf, in display order.
  std::vector<QKLineCtrl*> AttachCharts() {
    // The tests never delete these charts themselves. Once attached they are left to the tree,
    // which is emptied with DestroyCharts or Destroy.
    std::vector<QKLineCtrl*> charts;
    for (std::size_t i = 0; i < tree_.Leaves().size(); ++i) charts.push_back(new QKLineCtrl(nullptr, true));
    tree_.AttachCharts(charts.data(), static_cast<int>(charts.size()));
    return charts;
  }
  ChartTree tree_;
};

// Neighbours are 2 units apart, the width of a bar, and the numbers add up with it: three columns
// are 331 + 2 + 331 + 2 + 334 = 1000, and the rows of twelve charts are 197 + 2 + 197 + 2 + 202 =
// 600. A width of 361 is one short of 180 + 2 + 180, with 180 the least width a drag leaves a
// side.
TEST_F(ChartTreeTest, FixedLayoutsGiveTheirCellSizes) {
  struct Row {
    int count, w, h;
    std::vector<int> widths;   // leaves in display order
    std::vector<int> heights;
  };
  const Row rows[] = {
      {12, 1000, 600, {248, 249, 248, 249, 248, 249, 248, 249, 248, 249, 248, 249},
       {197, 197, 197, 197, 197, 197, 197, 197, 202, 202, 202, 202}},
      {3, 1000, 600, {331, 331, 334}, {600, 600, 600}},
      {2, 1000, 600, {499, 499}, {600, 600}},
      {6, 1000, 600, {331, 331, 334, 331, 331, 334}, {299, 299, 299, 299, 299, 299}},
      {2, 361, 600, {361}, {600}},          // too narrow for two columns
      {4, 361, 600, {361, 361}, {299, 299}},  // two stacked leaves only
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.count << " on " << r.w << "x" << r.h);
    Build(r.count, r.w, r.h);
    std::vector<LeafRect> rects = LeafRects();
    // A wrong leaf count has to end the test here, as the loop below indexes the expected sizes by
    // leaf.
    ASSERT_EQ(rects.size(), r.widths.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
      EXPECT_EQ(rects[i].w, r.widths[i]) << i;
      EXPECT_EQ(rects[i].h, r.heights[i]) << i;
    }
    EXPECT_TRUE(tree_.layoutRoot()->IsShow());
    tree_.DestroyCharts();
  }
}

// The second half starts at 499 + 2 = 501, and inside a half the second column starts 248 + 2 =
// 250 further on. The column is i % 4 and the row i / 4, so leaf 6 is expected at (501, 199).
TEST_F(ChartTreeTest, ChartsAreCountedTopLeftFirst) {
  Build(12, 1000, 600);
  std::vector<LeafRect> rects = LeafRects();
  ASSERT_EQ(rects.size(), 12u);
  const int xs[] = {0, 250, 501, 751};
  const int ys[] = {0, 199, 398};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(rects[i].x, xs[i % 4]) << i;
    EXPECT_EQ(rects[i].y, ys[i / 4]) << i;
  }
}

// A count of one is refused like the others: there is no split for a single chart, and the root
// stays hidden.
TEST_F(ChartTreeTest, AnUnofferedCountLeavesTheRootUnsplitAndHidden) {
  for (int count : {1, 5, 7, 10, 11, 13}) {
    Build(count, 1000, 600);
    EXPECT_EQ(tree_.layoutRoot()->childCount(), 0) << count;
    EXPECT_FALSE(tree_.layoutRoot()->IsShow()) << count;
  }
}

// The two sides share what the bar leaves, 998 across or 598 down. A drag of -400 would leave 499
// - 400 = 99, so the left side stops at 180 and the right one gets 818. That still returns 0,
// because the split moved; -1 means that nothing moved, as for a side already at its minimum or a
// drag across the split's direction.
TEST_F(ChartTreeTest, ADragStopsAtTheMinimumAndIsRefusedBelowIt) {
  struct Row {
    int count;
    bool sideBySide;
    int delta;
    int result;
    int first, second;  // the two children's widths (heights) after it
  };
  // 2 on 1000 x 600: 499 | 499; 4: 299 over 299.
  const Row rows[] = {
      {2, true, -400, 0, 180, 818},  // the left side stops at its minimum
      {2, true, 400, 0, 818, 180},
      {2, true, 100, 0, 599, 399},
      {4, false, -400, 0, 40, 558},   // the top stops at 40
      {4, false, 20, 0, 319, 279},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.count << " by " << r.delta);
    Build(r.count, 1000, 600);
    QNodeChart* root = tree_.layoutRoot();
    int result = r.sideBySide ? root->DragSplitX(r.delta) : root->DragSplitY(r.delta);
    EXPECT_EQ(result, r.result);
    float w0, h0, w1, h1;
    root->child(0)->GetSize(w0, h0);
    root->child(1)->GetSize(w1, h1);
    EXPECT_EQ(static_cast<int>(r.sideBySide ? w0 : h0), r.first);
    EXPECT_EQ(static_cast<int>(r.sideBySide ? w1 : h1), r.second);
    float bx, by;
    // The bar starts where the first child ends, so its position must equal that child's size
    // after the drag.
    root->bar()->GetPos(bx, by);
    EXPECT_EQ(static_cast<int>(r.sideBySide ? bx : by), r.first);
    tree_.DestroyCharts();
  }
  // A side already at its minimum does not shrink further.
  Build(2, 1000, 600);
  ASSERT_EQ(tree_.layoutRoot()->DragSplitX(-400), 0);
  EXPECT_EQ(tree_.layoutRoot()->DragSplitX(-10), -1);
  EXPECT_EQ(tree_.layoutRoot()->DragSplitY(10), -1);  // not stacked
  float w0, h0;
  tree_.layoutRoot()->child(0)->GetSize(w0, h0);
  EXPECT_EQ(w0, 180);
}

// The drag leaves 300 and 698 of 998. At 2000 wide the sides share 1998, so the left one is
// expected near 300 / 998 * 1998 = 600.6, with 3 units of tolerance for rounding. The sum is exact
// all the same: both sides and the bar must fill 2000 without a gap.
TEST_F(ChartTreeTest, AResizeKeepsTheSplitsProportionsNotItsPixels) {
  Build(2, 1000, 600);
  auto charts = AttachCharts();
  ASSERT_EQ(tree_.layoutRoot()->DragSplitX(-199), 0);  // 300 | 698
  tree_.layoutRoot()->Resize(2000, 600);
  std::vector<LeafRect> rects = LeafRects();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_NEAR(rects[0].w, 300.0 / 998 * 1998, 3.0);
  EXPECT_EQ(rects[0].w + 2 + rects[1].w, 2000);
  EXPECT_EQ(rects[1].x, rects[0].w + 2);
  // The charts were sized with their leaves.
  float w, h;
  charts[1]->GetCtrl()->GetSize(w, h);
  EXPECT_EQ(static_cast<int>(h), 600);
}

// The last chart's period is the starting point and goes to the first chart; the enabled periods
// after it go to the following charts, wrapping at the end of the table. With 1, 3, 5, 10, 15 and
// 30 minutes enabled and 5 as the start, the charts get 5, 10, 15, 30, 1, 3, and the walk ends
// there instead of repeating a period.
TEST_F(ChartTreeTest, AssignPeriodsTakesTheBottomRightPeriodAndWalksTheEnabledTable) {
  auto* contract = link_.AddContract("DCE|F|M|2401");
  struct Row {
    int charts;
    std::vector<int> enabled;  // empty: all 18
    std::vector<std::pair<char, int>> expect;
  };
  const Row rows[] = {
      {4, {}, {{'M', 5}, {'M', 10}, {'M', 15}, {'M', 30}}},
      // 6 enabled on 8 charts: the last two keep what they showed ('D' 1
      // set below; the eighth is the reference itself).
      {8, {6, 7, 8, 9, 10, 11}, {{'M', 5}, {'M', 10}, {'M', 15}, {'M', 30}, {'M', 1}, {'M', 3}, {'D', 1}, {'M', 5}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.charts);
    std::vector<int> enabled = r.enabled;
    if (enabled.empty()) {
      for (int i = 0; i < 18; ++i) enabled.push_back(i);
    }
    EnablePeriods(link_, enabled);
    Build(r.charts, 1000, 600);
    auto charts = AttachCharts();
    ASSERT_EQ(charts.size(), static_cast<std::size_t>(r.charts));
    // All charts begin on 'D' 1, so one that AssignPeriods leaves alone can be told by it. Only
    // then is the last chart set to 'M' 5, the period the walk starts from.
    for (QKLineCtrl* c : charts) c->SetContract(contract, 'D', 1, 'K', false, true, false, true);
    charts.back()->SetPeriod('M', 5, 'K', false);
    tree_.AssignPeriods();
    for (int i = 0; i < r.charts; ++i) {
      EXPECT_EQ(FakeOf(charts[i])->periodKind, r.expect[i].first) << i;
      EXPECT_EQ(FakeOf(charts[i])->periodValue, r.expect[i].second) << i;
      EXPECT_EQ(FakeOf(charts[i])->contract, contract) << i;
    }
    tree_.DestroyCharts();
  }
}

// The chart's control leaves its leaf for the maximize root, which is hung into the same frame
// while the layout root is hidden. The leaf itself survives, so restoring can return the control
// to exactly that leaf.
TEST_F(ChartTreeTest, MaximizingMovesTheChartAndRestoringPutsItBack) {
  VLCtrl frame;
  frame.SetSize(1000, 600);
  tree_.Init();
  frame.AddChild(tree_.layoutRoot());
  tree_.layoutRoot()->Resize(1000, 600);
  tree_.BuildLayout(4);
  auto charts = AttachCharts();
  QNodeChart* leaf = tree_.Leaves()[2];
  tree_.Maximize(charts[2]);
  EXPECT_TRUE(tree_.maximized());
  EXPECT_EQ(charts[2]->GetCtrl()->GetParentCtrl(), tree_.maximizeRoot());
  EXPECT_EQ(tree_.maximizeRoot()->GetParentCtrl(), &frame);
  EXPECT_FALSE(tree_.layoutRoot()->IsShow());
  tree_.RestoreMaximized();
  EXPECT_FALSE(tree_.maximized());
  EXPECT_EQ(charts[2]->GetCtrl()->GetParentCtrl(), leaf);
  EXPECT_EQ(tree_.maximizeRoot()->GetParentCtrl(), nullptr);
  EXPECT_TRUE(tree_.layoutRoot()->IsShow());
  // The root belongs to the tree, which TearDown destroys after this local frame has gone, so it
  // is taken out of the frame first.
  frame.DelChild(tree_.layoutRoot());
}

// ---- The quote frame's views ----

class MultiViewTest : public FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    // Five rows are enough for four charts starting at row 1, and too few for the twelve places
    // asked for in the last test.
    AddRows({"DCE|F|M|2401", "DCE|F|M|2405", "DCE|F|M|2409", "DCE|F|M|2501", "DCE|F|M|2505"});
    Start();
    OpenQuoteFrame();
  }
  std::vector<QKLineCtrl*> Charts() { return frame_->tree().Charts(); }
};

// Opening a view repeats periods when it has more charts than there are enabled entries, unlike
// AssignPeriods: chart 6 takes entry 6 mod 6 = 0 and shows one minute again.
TEST_F(MultiViewTest, AMultiPeriodViewCyclesTheEnabledPeriods) {
  EnablePeriods(link_, {6, 7, 8, 9, 10, 11});
  frame_->ShowMultiPeriodCharts(8, false);
  auto charts = Charts();
  ASSERT_EQ(charts.size(), 8u);
  const int minutes[] = {1, 3, 5, 10, 15, 30, 1, 3};  // i mod 6
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(FakeOf(charts[i])->periodKind, 'M') << i;
    EXPECT_EQ(FakeOf(charts[i])->periodValue, minutes[i]) << i;
    EXPECT_EQ(FakeOf(charts[i])->contract, board_.rows[0].record) << i;
  }
  EXPECT_TRUE(frame_->IsMultiChart());
  EXPECT_FALSE(frame_->grid().IsGridShown());
  EXPECT_FALSE(frame_->tabs().IsShow());
  EXPECT_TRUE(frame_->tree().IsLeafSelected(charts[0]->GetCtrl()));
}

// ClientLink delivers the settings block on its reader thread whenever the
// server sends it; a view opened meanwhile takes its periods from one block,
// never from a mix of two.
TEST_F(MultiViewTest, SettingsBlocksFromClientLinksThreadWhileViewsOpen) {
  unsigned char minutes[154] = {}, hours[154] = {};
  for (int i : {6, 7, 8, 9, 10, 11}) minutes[82 + 4 * i] = 1;  // 1, 3, 5, 10, 15, 30 minutes
  for (int i : {12, 13}) hours[82 + 4 * i] = 1;                // 60 and 240 minutes
  const std::vector<int> fromMinutes = {1, 3, 5, 10, 15, 30}, fromHours = {60, 240, 60, 240, 60, 240};
  std::vector<void*> sinks = link_.Registered(korvane::kSpiConfig);
  ASSERT_FALSE(sinks.empty());
  std::atomic<bool> stop{false};
  std::atomic<int> delivered{0};
  // Even rounds send the minutes, odd rounds the hours, straight into the registered sinks. The
  // test waits for two deliveries before the first view, because until one has arrived the periods
  // come from neither block.
  std::thread reader([&] {
    for (int n = 0; !stop; ++n) {
      for (void* s : sinks) static_cast<korvane::IConfigSpi*>(s)->OnConfigBlock(5, n % 2 ? hours : minutes);
      ++delivered;
    }
  });
  while (delivered < 2) std::this_thread::yield();
  int mixed = 0;
  for (int view = 0; view < 100 && mixed == 0; ++view) {
    frame_->ShowMultiPeriodCharts(6, false);
    std::vector<int> shown;
    for (QKLineCtrl* c : Charts()) {
      // Charts without a contract are left out, so a view that fills fewer than six charts gives a
      // shorter list and fails the comparison as well.
      if (FakeOf(c)->contract) shown.push_back(FakeOf(c)->periodValue);
    }
    if (shown != fromMinutes && shown != fromHours) {
      ++mixed;
      // The failure is recorded without leaving the test: returning here would destroy a thread
      // that is still joinable, which ends the process. The loop condition stops after the first
      // mix instead.
      ADD_FAILURE() << "view " << view << " took its periods from two blocks: " << ::testing::PrintToString(shown);
    }
    frame_->ShowGrid();
  }
  // The flag has to be set before the join, as the reader loops until it sees it.
  stop = true;
  reader.join();
  EXPECT_GE(delivered, 2);
}

TEST_F(MultiViewTest, LeavingAMultiPeriodViewOpenedFromTheChartReturnsToTheChart) {
  frame_->OpenKLine();
  ASSERT_TRUE(frame_->chart().IsChartShown());
  frame_->ShowMultiPeriodCharts(4, false);
  EXPECT_FALSE(frame_->chart().IsChartShown());
  // Each ShowGrid goes back one level: this one closes the view and shows the chart it was opened
  // from, and the second one below shows the grid.
  frame_->ShowGrid();
  EXPECT_FALSE(frame_->IsMultiChart());
  EXPECT_TRUE(frame_->chart().IsChartShown());
  EXPECT_FALSE(frame_->grid().IsGridShown());
  EXPECT_EQ(frame_->tree().layoutRoot()->GetParentCtrl(), nullptr);
  // The periods shown are remembered for a restoring view.
  EXPECT_EQ(quoteframes::Periods().slices.size(), 4u);
  frame_->ShowGrid();
  EXPECT_TRUE(frame_->grid().IsGridShown());
  // Only the frame's own chart is left with QuoteBoard.
  EXPECT_EQ(board_.charts.size(), 1u);
}

TEST_F(MultiViewTest, AMultiContractViewShowsTheRowsFromTheCurrentOneAndFollowsThePeriod) {
  // With row 1 as the current row, four charts show rows 1 to 4, and after the step to the next
  // contract the first chart shows row 2.
  Grid()->current = 1;
  frame_->ShowMultiContractCharts(4, false);
  auto charts = Charts();
  ASSERT_EQ(charts.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FakeOf(charts[i])->contract, board_.rows[1 + i].record) << i;
  // A period reaches every chart of a multi-contract view and the frame's chart.
  shell_.bus.Send(1, nullptr, "TOOLBAR_SENDER", "KLINE", "d1");
  for (QKLineCtrl* c : charts) EXPECT_EQ(FakeOf(c)->periodKind, 'D');
  EXPECT_EQ(board_.charts.front()->periodKind, 'D');  // the frame's own chart
  // Next row: the charts page one row on.
  frame_->ChartNextContract();
  EXPECT_EQ(FakeOf(charts[0])->contract, board_.rows[2].record);
  // Alt+V flips the crosshair mode of every chart.
  EXPECT_TRUE(quoteframes::OnHotKey(1, 0, 0, 'V'));
  for (QKLineCtrl* c : charts) EXPECT_TRUE(FakeOf(c)->cursorSync);
  quoteframes::OnHotKey(1, 0, 0, 'V');
  for (QKLineCtrl* c : charts) EXPECT_FALSE(FakeOf(c)->cursorSync);
}

TEST_F(MultiViewTest, InAMultiPeriodViewAPeriodChangesOnlyTheSelectedChart) {
  frame_->ShowMultiPeriodCharts(4, false);
  auto charts = Charts();
  ASSERT_EQ(charts.size(), 4u);
  // Selecting chart 2 takes the selection from chart 0. The toolbar's period then goes to the
  // selected chart alone, where a multi-contract view passes it to all its charts.
  frame_->SetFrameState(charts[2]->GetCtrl(), true);
  EXPECT_TRUE(frame_->QueryFrameState(charts[2]->GetCtrl()));
  EXPECT_FALSE(frame_->QueryFrameState(charts[0]->GetCtrl()));
  shell_.bus.Send(1, nullptr, "TOOLBAR_SENDER", "KLINE", "d1");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FakeOf(charts[i])->periodKind == 'D', i == 2) << i;
}

// The second round deletes the frame while one chart hangs from the maximize root instead of its
// leaf, so both places are covered. Empty board lists show that the frame's own chart, panel and
// grid went too.
TEST_F(MultiViewTest, DeletingTheFrameWithAViewOpenFreesEveryNodeOnce) {
  for (bool maximize : {false, true}) {
    SCOPED_TRACE(maximize);
    if (!frame_) OpenQuoteFrame();
    frame_->ShowMultiContractCharts(12, false);
    auto charts = Charts();
    ASSERT_EQ(charts.size(), 5u);  // five rows for twelve places
    if (maximize) {
      frame_->ToggleChartMaximized(charts[1]->GetCtrl());
      ASSERT_TRUE(frame_->IsChartMaximized());
      EXPECT_EQ(charts[1]->GetCtrl()->GetParentCtrl(), frame_->tree().maximizeRoot());
    }
    delete static_cast<VLCtrlZone*>(frame_);  // as MainShell deletes it
    // The next round opens a new frame only when this pointer is null.
    frame_ = nullptr;
    EXPECT_TRUE(board_.charts.empty());
    EXPECT_TRUE(board_.panels.empty());
    EXPECT_TRUE(board_.grids.empty());
  }
}

}  // namespace
}  // namespace qftest
