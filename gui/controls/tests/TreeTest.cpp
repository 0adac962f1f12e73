// The tree control: the flat list of nodes on view as nodes expand, collapse,
// arrive and leave; check-state propagation; selection with Shift and Ctrl;
// expander, check box, double click, keys, wheel and hover through synthetic
// input on a real form; and a painted selected row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestForms.h"
#include "korvane/vorn/VCTreeCtrl.h"

namespace {


// Builds a tree on a form, changes it through node calls or synthetic input, and compares the
// rows, selection, scroll position or pixels with expected values. Click and Key pump messages
// until idle, so a test can check the result on its next line. The vorntest mouse calls take form
// coordinates, while DoMsgMouseDbClk and HitTest take the tree's own, which are 10 less on each
// axis.
std::wstring Name(VCTreeNode* n) {
  wchar_t buf[64];
  n->GetName(buf, 64);
  return buf;
}

class TreeCounter : public VCCallback {
 public:
  int paints = 0;
  void Drawn(void*, void*) { ++paints; }
};

// Tree at (10, 10), 200 x 200 on the form: rows of 24 from form y 12.
class TreeTest : public ::testing::Test {
 protected:
  // autoCheck is a constructor argument, so a fixture has to choose it before the tree exists.
  // Pumping to idle at the end lets the first show finish before a test sends input.
  void Make(char autoCheck) {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(300, 300);
    tree = new VCTreeCtrl(autoCheck);
    tree->SetPos(10, 10);
    tree->SetSize(200, 200);
    form->AddInline(tree);
    form->Show();
    vorntest::RunUntilIdle();
  }
  void SetUp() override { Make(0); }
  // Both modifiers are released here whatever the test did, so a held key cannot change the clicks
  // of a later test.
  void TearDown() override {
    vorntest::KeyUp(form, VK_SHIFT);
    vorntest::KeyUp(form, VK_CONTROL);
    vorntest::RunUntilIdle();
    delete form;
  }
  // The default index, 1 << 30, is far past the last child and therefore appends. InsertChildNode
  // returns the index it really used, so the node is looked up by i and not by index.
  VCTreeNode* Add(VCTreeNode* parent, const wchar_t* name, int index = 1 << 30) {
    int i = parent->InsertChildNode(index, name, nullptr, 0, nullptr);
    return parent->GetChild(i);
  }
  std::vector<std::wstring> View() {
    std::vector<std::wstring> v;
    for (unsigned r = 0; r < tree->GetViewCount(); ++r) v.push_back(Name(tree->GetViewNode(static_cast<int>(r))));
    return v;
  }
  // Form y of the middle of row r: 12 is the top of row 0, 24 the row height and the last 12 half
  // a row. Row 3 gives 12 + 72 + 12 = 96.
  int RowY(int r) { return 12 + 24 * r + 12; }
  void Click(int x, int y) {
    vorntest::MouseMove(form, x, y);
    vorntest::MouseDown(form, x, y);
    vorntest::MouseUp(form, x, y);
    vorntest::RunUntilIdle();
  }
  void Key(unsigned vkey) {
    vorntest::KeyDown(form, vkey);
    vorntest::KeyUp(form, vkey);
    vorntest::RunUntilIdle();
  }
  // Looks only at rows on view; a selected node under a collapsed parent is not reported.
  std::vector<int> SelectedRows() {
    std::vector<int> rows;
    for (unsigned r = 0; r < tree->GetViewCount(); ++r)
      if (tree->GetViewNode(static_cast<int>(r))->GetSelected()) rows.push_back(static_cast<int>(r));
    return rows;
  }
  // Appends to whatever the root already holds, and the names restart at N0 on each call.
  void Flat(int n) {
    for (int i = 0; i < n; ++i) Add(tree->GetRootNode(), (L"N" + std::to_wstring(i)).c_str());
  }
  VLForm* form;
  VCTreeCtrl* tree;
};

using Names = std::vector<std::wstring>;

}  // namespace

TEST_F(TreeTest, ExpandShowsTheExpandedSubtreeInOrder) {
  VCTreeNode* root = tree->GetRootNode();
  VCTreeNode* a = Add(root, L"A");
  VCTreeNode* b = Add(root, L"B");
  VCTreeNode* a1 = Add(a, L"A1");
  Add(a, L"A2");
  VCTreeNode* a1x = Add(a1, L"A1x");
  Add(a1x, L"A1x-deep");
  Add(a1, L"A1y");
  EXPECT_EQ(View(), (Names{L"A", L"B"})) << "children of collapsed nodes are not on view";
  // Expanding below a collapsed parent is remembered but adds no row; the rows appear together
  // once A opens.
  a1->Expand();
  a1x->Expand();
  EXPECT_EQ(View(), (Names{L"A", L"B"}));
  a->Expand();
  EXPECT_EQ(View(), (Names{L"A", L"A1", L"A1x", L"A1x-deep", L"A1y", L"A2", L"B"}));
  EXPECT_EQ(tree->GetViewInd(a1x), 2);
  // The root has no row of its own, which also puts its level at -1 and its children at level 0.
  EXPECT_EQ(tree->GetViewInd(root), -1);
  EXPECT_EQ(tree->GetViewInd(nullptr), -1);
  a1->Collapse();
  EXPECT_EQ(View(), (Names{L"A", L"A1", L"A2", L"B"}));
  EXPECT_EQ(tree->GetViewInd(a1x), -1) << "a collapsed ancestor";
  // A1x kept its expanded state while hidden, so A1x-deep comes back without another Expand.
  a1->Expand();
  EXPECT_EQ(View(), (Names{L"A", L"A1", L"A1x", L"A1x-deep", L"A1y", L"A2", L"B"}));
  a->Collapse();
  EXPECT_EQ(View(), (Names{L"A", L"B"}));
  EXPECT_EQ(b->GetLevel(), 0);
  EXPECT_EQ(a1x->GetLevel(), 2);
  EXPECT_EQ(root->GetLevel(), -1);
}

TEST_F(TreeTest, InsertingAfterAnExpandedSiblingGoesBelowItsLastVisibleDescendant) {
  VCTreeNode* root = tree->GetRootNode();
  VCTreeNode* a = Add(root, L"A");
  Add(root, L"B");
  a->Expand();
  VCTreeNode* a1 = Add(a, L"A1");
  Add(a, L"A2");
  a1->Expand();
  Add(a1, L"A1x");
  Add(a1, L"A1y");
  // New is child 1 of A, but A1's two visible children come before it in the flat list, so its row
  // is 4 and not 2.
  EXPECT_EQ(Add(a, L"New", 1)->GetParent(), a);
  EXPECT_EQ(View(), (Names{L"A", L"A1", L"A1x", L"A1y", L"New", L"A2", L"B"}));
  Add(a, L"First", -4);
  EXPECT_EQ(View(), (Names{L"A", L"First", L"A1", L"A1x", L"A1y", L"New", L"A2", L"B"}));
  // Under a collapsed node no row changes until it expands.
  VCTreeNode* b = root->GetChild(1);
  Add(b, L"B1");
  EXPECT_EQ(tree->GetViewCount(), 8u);
  b->Expand();
  EXPECT_EQ(View().back(), L"B1");
}

TEST_F(TreeTest, DeletingANodeTakesItsVisibleRowsAlong) {
  VCTreeNode* root = tree->GetRootNode();
  VCTreeNode* a = Add(root, L"A");
  Add(root, L"B");
  a->Expand();
  VCTreeNode* a1 = Add(a, L"A1");
  a1->Expand();
  Add(a1, L"A1x");
  Add(a, L"A2");
  EXPECT_EQ(root->DeleteChildNode(7), 0);
  EXPECT_EQ(root->DeleteChildNode(reinterpret_cast<VCTreeNode*>(a1)), 0) << "not a child of the root";
  // Comes after the failed attempt through the root because a1 is no longer valid once this
  // succeeds. Its visible child A1x leaves with it.
  EXPECT_EQ(a->DeleteChildNode(a1), 1);
  EXPECT_EQ(View(), (Names{L"A", L"A2", L"B"}));
  // Deleting by index removes A and its remaining visible child A2, so two rows go.
  EXPECT_EQ(root->DeleteChildNode(0), 1);
  EXPECT_EQ(View(), (Names{L"B"}));
  EXPECT_EQ(root->GetChildCount(), 1u);
  EXPECT_EQ(root->GetChild(1), nullptr);
}

TEST_F(TreeTest, CheckStateRunsDownUntilANodeAlreadyHasIt) {
  VCTreeNode* root = tree->GetRootNode();
  VCTreeNode* p = Add(root, L"P");
  p->Expand();
  VCTreeNode* c1 = Add(p, L"C1");
  VCTreeNode* c2 = Add(p, L"C2");
  VCTreeNode* g1 = Add(c1, L"G1");
  VCTreeNode* g2 = Add(c2, L"G2");
  c2->SetChecked(1, 0);
  EXPECT_TRUE(g2->GetChecked());
  // Leaves C2 checked above an unchecked G2, the state needed to see the walk down from P stop at
  // C2.
  g2->SetChecked(0, 0);
  TreeCounter paints;
  tree->SetOnDrawAfter(&paints, static_cast<VCOnDraw>(&TreeCounter::Drawn));
  // The second argument asks for a repaint; the setup calls pass 0. The count is read without
  // pumping messages, so the paint has to happen inside this call.
  p->SetChecked(1, 1);
  EXPECT_EQ(paints.paints, 1) << "one repaint for the whole subtree";
  EXPECT_TRUE(c1->GetChecked());
  EXPECT_TRUE(g1->GetChecked());
  EXPECT_FALSE(g2->GetChecked()) << "below an already checked child nothing changes";
  p->SetChecked(1, 1);
  EXPECT_EQ(paints.paints, 1) << "unchanged: no repaint";
  // C1 was never expanded, so G1 has no row to repaint.
  g1->SetChecked(0, 1);
  EXPECT_EQ(paints.paints, 1) << "a node off view is not repainted";
  p->SetEnabled(0, 0);
  EXPECT_FALSE(g1->GetEnabled());
}

TEST_F(TreeTest, NamesAndTips) {
  VCTreeNode* n = Add(tree->GetRootNode(), L"Contract");
  wchar_t buf[5];
  // The buffer holds four characters and the terminator, but the result is the full length, 8, so
  // a caller can tell that the name was cut. A null buffer just asks for the length.
  EXPECT_EQ(n->GetName(buf, 5), 8u);
  EXPECT_EQ(std::wstring(buf), L"Cont");
  EXPECT_EQ(n->GetName(nullptr, 0), 8u);
  n->SetTip(L"tip");
  EXPECT_EQ(n->GetTip(buf, 5), 3u);
  EXPECT_EQ(std::wstring(buf), L"tip");
  std::wstring longName(1500, L'x');
  n->SetName(longName.c_str());
  EXPECT_EQ(n->GetName(nullptr, 0), 1500u);
  tree->RedrawLater();
  vorntest::RunUntilIdle();  // painted cut to 1023 characters without trouble
}

TEST_F(TreeTest, ShiftAndCtrlSelection) {
  Flat(10);
  tree->SetMulitSel(1);
  Click(100, RowY(3));
  EXPECT_EQ(tree->GetCurRow(), 3);
  vorntest::KeyDown(form, VK_SHIFT);
  // Selects from the current row, 3, to the clicked row, 7, and leaves the current row at 3.
  Click(100, RowY(7));
  vorntest::KeyUp(form, VK_SHIFT);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{3, 4, 5, 6, 7}));
  EXPECT_EQ(tree->GetCurRow(), 3);
  vorntest::KeyDown(form, VK_CONTROL);
  // Ctrl toggles one row at a time: 5 drops out of 3 to 7, then 1 joins and becomes the current
  // row.
  Click(100, RowY(5));
  Click(100, RowY(1));
  vorntest::KeyUp(form, VK_CONTROL);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 3, 4, 6, 7}));
  EXPECT_EQ(tree->GetCurRow(), 1);
  // Single-select: Shift-click selects the clicked row only.
  tree->SetMulitSel(0);
  vorntest::KeyDown(form, VK_SHIFT);
  Click(100, RowY(2));
  vorntest::KeyUp(form, VK_SHIFT);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{2}));
  EXPECT_EQ(tree->GetCurRow(), 2);
}

TEST_F(TreeTest, ExpanderClickAndDoubleClickToggleExpansion) {
  VCTreeNode* a = Add(tree->GetRootNode(), L"A");
  Add(a, L"A1");
  Add(tree->GetRootNode(), L"B");
  Click(12 + 10, RowY(0));  // expander of level 0: control x 0..24
  EXPECT_TRUE(a->IsExpanded());
  EXPECT_EQ(View(), (Names{L"A", L"A1", L"B"}));
  EXPECT_FALSE(a->GetSelected()) << "the expander does not select";
  tree->DoMsgMouseDbClk(1, 100, 2 + 12);  // text of row 0
  EXPECT_FALSE(a->IsExpanded());
  // The node is collapsed at this point, so a click that got through would show up as an
  // expansion.
  a->SetEnabled(0, 1);
  Click(12 + 10, RowY(0));
  EXPECT_FALSE(a->IsExpanded()) << "a disabled node ignores clicks";
}

TEST_F(TreeTest, KeysMoveTheSelectionWithoutExpanding) {
  Flat(30);
  VCTreeNode* n0 = tree->GetViewNode(0);
  // Gives row 0 something to expand; without a child, the check after Right would prove nothing.
  Add(n0, L"child");
  tree->SetFocus();
  Click(100, RowY(0));
  Key(0x27);  // Right: like Down
  EXPECT_EQ(tree->GetCurRow(), 1);
  EXPECT_FALSE(n0->IsExpanded());
  Key(0x25);  // Left: like Up
  EXPECT_EQ(tree->GetCurRow(), 0);
  Key(0x23);  // End scrolls the last row into view
  EXPECT_EQ(tree->GetCurRow(), 29);
  EXPECT_TRUE(tree->GetViewNode(29)->GetSelected());
  // The bottom of row 29 lies at 30 * 24 = 720 and the view is 196 high, so the position is 524.
  EXPECT_FLOAT_EQ(tree->GetScrollPos(), 30 * 24 - 196);
  Key(0x21);  // PageUp by ceil(196 / 24) = 9 rows
  EXPECT_EQ(tree->GetCurRow(), 20);
  Key(0x24);
  EXPECT_EQ(tree->GetCurRow(), 0);
  EXPECT_FLOAT_EQ(tree->GetScrollPos(), 0);
}

TEST_F(TreeTest, WheelScrollsOneRowAndLeavesTheSelection) {
  Flat(3);
  // Three rows take 72 of the 196 visible, so there is nothing to scroll.
  tree->DoMsgMouseWheel(0, -120);
  EXPECT_FLOAT_EQ(tree->GetScrollPos(), 0) << "the bar is hidden";
  Flat(30);
  Click(100, RowY(1));
  tree->DoMsgMouseWheel(0, -120);
  EXPECT_FLOAT_EQ(tree->GetScrollPos(), 24);
  tree->DoMsgMouseWheel(0, -120);
  // The three notches together go 24, 48, 24.
  tree->DoMsgMouseWheel(0, 120);
  EXPECT_FLOAT_EQ(tree->GetScrollPos(), 24);
  EXPECT_EQ(tree->GetCurRow(), 1);
  EXPECT_EQ(tree->GetTopRow(), 1);
  // Row 32 at the top would need 32 * 24 = 768, but the range ends at 792 + 8 - 196 = 604. The
  // call also makes row 32 current.
  tree->SetTopRow(32);  // the last row: as far as the range allows
  EXPECT_FLOAT_EQ(tree->GetScrollPos(), 33 * 24 + 8 - 196);
  EXPECT_EQ(tree->GetCurRow(), 32);
}

TEST_F(TreeTest, HoverFollowsRowThenPart) {
  // Each top-level node gets a child so that its row has an expander to hover over.
  for (int i = 0; i < 5; ++i) Add(Add(tree->GetRootNode(), L"P"), L"c");
  vorntest::MouseMove(form, 12 + 10, RowY(2));  // row 2's expander
  vorntest::RunUntilIdle();
  EXPECT_EQ(tree->GetHoverRow(), 2);
  // Entering a row updates only the row; a second move inside it updates the part, so a one-pixel
  // step is enough. Part 0 is the expander and -1 the text.
  vorntest::MouseMove(form, 12 + 10, RowY(2) + 1);
  vorntest::RunUntilIdle();
  EXPECT_EQ(tree->GetHoverPart(), 0);
  vorntest::MouseMove(form, 120, RowY(3));  // row 3's text
  vorntest::RunUntilIdle();
  EXPECT_EQ(tree->GetHoverRow(), 3);
  EXPECT_EQ(tree->GetHoverPart(), 0) << "only the row changes on this move";
  vorntest::MouseMove(form, 121, RowY(3));
  vorntest::RunUntilIdle();
  EXPECT_EQ(tree->GetHoverPart(), -1);
  vorntest::MouseMove(form, 290, 290);  // leaves the tree
  vorntest::RunUntilIdle();
  EXPECT_EQ(tree->GetHoverRow(), -1);
}

TEST_F(TreeTest, ScrollBarColours) {
  tree->SetScrollBarForeColor({0.1f, 0.2f, 0.3f, 1}, VC_STATUS_DOWN);
  D3DCOLORVALUE c;
  tree->GetScrollBarForeColor(c, VC_STATUS_DOWN);
  EXPECT_FLOAT_EQ(c.g, 0.2f);
}

TEST_F(TreeTest, SelectedRowPaintsInTheSelectionColour) {
  Flat(3);
  tree->SetSelBackColor({0, 0, 1, 1});
  Click(100, RowY(1));
  form->Redraw();
  vorntest::RunUntilIdle();
  // x 200 is near the right end of the row, away from the short name, so the pixel shows the
  // background. Row 2 is the unselected comparison.
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, 200, RowY(1)), {0, 0, 1, 1}, 3))
      << vorntest::Describe(vorntest::Pixel(form, 200, RowY(1)));
  EXPECT_FALSE(vorntest::ColorNear(vorntest::Pixel(form, 200, RowY(2)), {0, 0, 1, 1}, 3));
}

// Replaces the base SetUp instead of extending it, so Make runs once and only one form is created.
class CheckTreeTest : public TreeTest {
 protected:
  void SetUp() override { Make(1); }
};

TEST_F(CheckTreeTest, CheckBoxClicksToggleWithoutSelecting) {
  EXPECT_EQ(tree->IsAutoCheck(), 1);
  VCTreeNode* a = Add(tree->GetRootNode(), L"A");
  // The fourth argument is the initial check state. Index 9 is past the end, so the returned index
  // is needed to find the node.
  VCTreeNode* b = tree->GetRootNode()->GetChild(tree->GetRootNode()->InsertChildNode(9, L"B", nullptr, 1, nullptr));
  EXPECT_TRUE(b->GetChecked()) << "an automatic check tree takes the given state";
  Click(12 + 30, RowY(0));  // control x 30: the check-box part
  EXPECT_TRUE(a->GetChecked());
  EXPECT_FALSE(a->GetSelected());
  tree->DoMsgMouseDbClk(1, 30, 2 + 12);
  EXPECT_FALSE(a->GetChecked()) << "a double click on the box toggles it too";
  int row, part;
  // y 31 is (31 - 2) / 24, row 1. Below the last row the result is null and row is -1.
  EXPECT_EQ(tree->HitTest(5, 2 + 24 + 5, row, part), b);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(part, 0);
  tree->HitTest(60, 2 + 5, row, part);
  EXPECT_EQ(part, -1);
  EXPECT_EQ(tree->HitTest(60, 2 + 24 * 2 + 5, row, part), nullptr);
  EXPECT_EQ(row, -1);
}

namespace {

class RowPainter : public VCCallback {
 public:
  int handledRow = 1;
  std::vector<int> asked;
  // Leaving handled untouched lets the tree draw that row itself; setting it to 1 keeps the tree
  // from drawing over the owner's fill.
  void Paint(void*, void* target, int row, char& handled) {
    asked.push_back(row);
    if (row != handledRow) return;
    auto* rt = static_cast<platform::gfx::RenderTarget*>(target);
    rt->FillRectangle({2, 2 + 24.0f * row, 198, 2 + 24.0f * (row + 1)}, platform::gfx::SolidBrush({1, 0, 1, 1}));
    handled = 1;
  }
};

}  // namespace

TEST_F(TreeTest, OwnerPaintsRowsItHandles) {
  Flat(3);
  // Row 1 is selected so that a selection fill, if drawn, would cover the owner's colour.
  tree->GetViewNode(1)->SetSelected(1, 0);
  RowPainter painter;
  tree->SetOnDrawNode(&painter, static_cast<VCOnDrawNode>(&RowPainter::Paint));
  form->Redraw();
  vorntest::RunUntilIdle();
  // The exact list also requires a single paint pass that asks for the rows from top to bottom.
  EXPECT_EQ(painter.asked, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, 150, RowY(1)), {1, 0, 1, 1}, 3))
      << "the owner's paint stays: the selection fill is not drawn over it";
}
