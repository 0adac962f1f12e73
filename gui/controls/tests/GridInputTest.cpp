// The grid driven through synthetic keyboard and mouse input on a real form:
// selection by click, Shift and Ctrl, navigation keys and the wheel with the
// scrolling they cause, check-box and menu cells notifying the owner, header
// drags that resize and move columns, the sizing cursor, and the public
// operations around rows, columns and scroll bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestForms.h"
#include "korvane/vorn/VCGridCtrl.h"
#include "korvane/vorn/VCMenuView.h"

namespace {


class InputOwner : public VCCallback {
 public:
  struct Note {
    unsigned row, col;
    int colId;
    VC_GRID_CELL_NOTIFY n;
  };
  std::vector<Note> notes;
  std::wstring menu = L"Buy\r\n\r\nSell";
  unsigned indent = 0;
  int asked = 0;
  void GetCell(void*, unsigned, unsigned, int, VC_GRID_CELL_DATA& d) {
    ++asked;
    d.menuText = menu.c_str();
    d.menuTextLen = static_cast<unsigned>(menu.size());
    d.indent = indent;
  }
  void Notify(void*, unsigned row, unsigned col, int colId, VC_GRID_CELL_NOTIFY n) {
    notes.push_back({row, col, colId, n});
  }
};

VC_COLUMN_INFO InputInfo(int id, unsigned width, int type = 0) {
  VC_COLUMN_INFO i{};
  i.id = id;
  i.width = width;
  i.type = type;
  return i;
}

// Grid at (10, 10), 300 x 200: page from form (12, 12); header 12..36; rows
// of 24 from 36. Columns 80 (check box, id 7), 100 (menu, id 8), 60, 60.
class GridInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(400, 300);
    grid = new VCGridCtrl();
    grid->SetPos(10, 10);
    grid->SetSize(300, 200);
    form->AddInline(grid);
    grid->InsertColumn(0, L"Check", InputInfo(7, 80, 1));
    grid->InsertColumn(1, L"Menu", InputInfo(8, 100, 2));
    grid->InsertColumn(2, L"A", InputInfo(9, 60));
    grid->InsertColumn(3, L"B", InputInfo(10, 60));
    grid->SetRowCount(100);
    grid->SetOnGetCellData(&owner, static_cast<VCOnGetCellData>(&InputOwner::GetCell));
    grid->SetOnCellNotify(&owner, static_cast<VCOnCellNotify>(&InputOwner::Notify));
    form->Show();
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    vorntest::KeyUp(form, VK_SHIFT);
    vorntest::KeyUp(form, VK_CONTROL);
    vorntest::RunUntilIdle();
    delete form;
  }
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
  void Drag(int x0, int y, int x1) {
    vorntest::MouseMove(form, x0, y);
    vorntest::MouseDown(form, x0, y);
    const int step = x1 > x0 ? 2 : -2;
    for (int x = x0 + step; (x1 - x) * step > 0; x += step) vorntest::MouseMove(form, x, y);
    vorntest::MouseMove(form, x1, y);
    vorntest::MouseUp(form, x1, y);
    vorntest::RunUntilIdle();
  }
  std::vector<std::pair<int, int>> Selected() {
    VC_GRID_CELL cells[64];
    unsigned n = grid->GetSelectCells(cells, 64);
    std::vector<std::pair<int, int>> out;
    for (unsigned i = 0; i < n && i < 64; ++i) out.push_back({cells[i].row, cells[i].col});
    return out;
  }
  int Row(int r) { return 36 + 24 * r + 12; }
  std::vector<int> ColumnIds() {
    std::vector<int> ids;
    for (unsigned i = 0; i < grid->GetColCount(); ++i) {
      VC_COLUMN_INFO info;
      grid->GetColumnInfo(i, info);
      ids.push_back(info.id);
    }
    return ids;
  }
  VLForm* form;
  VCGridCtrl* grid;
  InputOwner owner;
};

using Cells = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(GridInputTest, ClickShiftAndCtrlSelect) {
  grid->SetSelectRow(0);
  Click(200, Row(4));
  int row, col;
  grid->GetCurrCell(row, col);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(col, 2);
  EXPECT_TRUE(grid->IsFocus());
  vorntest::KeyDown(form, VK_SHIFT);
  Click(200, Row(6));
  vorntest::KeyUp(form, VK_SHIFT);
  EXPECT_EQ(Selected(), (Cells{{4, 2}, {5, 2}, {6, 2}}));
  grid->GetCurrCell(row, col);
  EXPECT_EQ(row, 4) << "the anchor stays current";
  vorntest::KeyDown(form, VK_CONTROL);
  Click(200, Row(5));
  vorntest::KeyUp(form, VK_CONTROL);
  EXPECT_EQ(Selected(), (Cells{{4, 2}, {6, 2}}));
  grid->GetCurrCell(row, col);
  EXPECT_EQ(row, 4);
}

TEST_F(GridInputTest, KeysMoveAndScrollWithoutShownBars) {
  EXPECT_EQ(grid->IsShowScroll(1), 0);
  grid->SetFocus();
  grid->SelectCell(0, 0);
  Key(0x28);  // Down
  int row, col;
  grid->GetCurrCell(row, col);
  EXPECT_EQ(row, 1);
  Key(0x23);  // End
  grid->GetCurrCell(row, col);
  EXPECT_EQ(row, 99);
  // 172 units of body: the last row's bottom at the page's bottom.
  EXPECT_FLOAT_EQ(grid->GetScrollPos(1), 100 * 24 - 172);
  EXPECT_EQ(grid->IsShowScroll(1), 0) << "ShowScroll was never called";
  Key(0x21);  // PageUp by 7 rows
  grid->GetCurrCell(row, col);
  EXPECT_EQ(row, 92);
  Key(0x24);  // Home
  grid->GetCurrCell(row, col);
  EXPECT_EQ(row, 0);
  EXPECT_FLOAT_EQ(grid->GetScrollPos(1), 0);
  Key(0x27);  // Right
  Key(0x27);
  Key(0x27);
  Key(0x27);  // past the last column: nothing
  grid->GetCurrCell(row, col);
  EXPECT_EQ(col, 3);
}

TEST_F(GridInputTest, WheelMovesTheCurrentRow) {
  grid->SelectCell(0, 1);
  grid->DoMsgMouseWheel(0, -120);
  grid->DoMsgMouseWheel(0, -120);
  int row, col;
  grid->GetCurrCell(row, col);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 1);
  grid->DoMsgMouseWheel(0, 120);
  grid->GetCurrCell(row, col);
  EXPECT_EQ(row, 1);
}

TEST_F(GridInputTest, CtrlAWithCtrlOnlySelectsAll) {
  grid->SetFocus();
  vorntest::RunUntilIdle();
  vorntest::KeyDown(form, VK_CONTROL);
  Key(0x41);
  vorntest::KeyUp(form, VK_CONTROL);
  vorntest::RunUntilIdle();
  EXPECT_EQ(grid->GetSelectCells(nullptr, 0), 100u);
  grid->ClearSelect();
  Key(0x41);
  EXPECT_EQ(grid->GetSelectCells(nullptr, 0), 0u);
}

TEST_F(GridInputTest, CheckBoxClicksNotifyOnlyInsideTheBox) {
  // Row 2's box: content from x 15, 6 + 18 high: box of 12 centred at (24, 96).
  Click(24, Row(2));
  ASSERT_EQ(owner.notes.size(), 1u);
  EXPECT_EQ(owner.notes[0].row, 2u);
  EXPECT_EQ(owner.notes[0].col, 0u);
  EXPECT_EQ(owner.notes[0].colId, 7);
  EXPECT_EQ(owner.notes[0].n.kind, VC_GRID_NOTIFY_CHECK);
  EXPECT_EQ(owner.notes[0].n.value, 0);
  Click(70, Row(2));  // same cell, outside the box
  EXPECT_EQ(owner.notes.size(), 1u);
  owner.indent = 30;  // the box moves with the indent
  Click(24, Row(2));
  EXPECT_EQ(owner.notes.size(), 1u);
  Click(54, Row(2));
  EXPECT_EQ(owner.notes.size(), 2u);
}

TEST_F(GridInputTest, MenuCellOpensItsLinesAndNotifiesTheChoice) {
  vorntest::MouseMove(form, 150, Row(3));
  vorntest::MouseDown(form, 150, Row(3));
  vorntest::MouseUp(form, 150, Row(3));
  vorntest::RunUntilIdle();
  auto* view = dynamic_cast<VCMenuView*>(GetActiveCtrl());
  ASSERT_NE(view, nullptr) << "the cell menu opened and took the focus";
  VCMenu* menu = view->GetMenu();
  ASSERT_EQ(menu->GetCount(), 2u) << "CR LF CR LF is one break";
  wchar_t buf[16];
  menu->GetMenuName(1, buf, 16);
  EXPECT_EQ(std::wstring(buf), L"Sell");
  EXPECT_EQ(menu->GetMenuId(1), 1u);
  // The menu stands at the cell's lower-left corner.
  float vx, vy;
  view->GetFormPos(vx, vy);
  int fx, fy, mx, my;
  form->GetPos(fx, fy);
  view->GetOwnerForm()->GetPos(mx, my);
  EXPECT_EQ(my, fy + 36 + 24 * 4) << "below row 3";
  menu->DoMsgCommand(1);
  vorntest::RunUntilIdle();
  ASSERT_EQ(owner.notes.size(), 1u);
  EXPECT_EQ(owner.notes[0].row, 3u);
  EXPECT_EQ(owner.notes[0].colId, 8);
  EXPECT_EQ(owner.notes[0].n.kind, VC_GRID_NOTIFY_MENU);
  EXPECT_EQ(owner.notes[0].n.value, 1);
}

TEST_F(GridInputTest, MenuCellWithoutTextOpensNothing) {
  owner.menu.clear();
  Click(150, Row(1));
  EXPECT_EQ(dynamic_cast<VCMenuView*>(GetActiveCtrl()), nullptr);
}

TEST_F(GridInputTest, HeaderEdgeDragResizesDownToSixteen) {
  // Column 0's right edge: form x 92.
  Drag(91, 24, 131);
  VC_COLUMN_INFO info;
  grid->GetColumnInfo(0, info);
  EXPECT_EQ(info.width, 120u);
  Drag(131, 24, 20);
  grid->GetColumnInfo(0, info);
  EXPECT_EQ(info.width, 16u);
}

TEST_F(GridInputTest, SizingCursorWithinThreeUnitsOfTheEdge) {
  vorntest::MouseMove(form, 89, 24);
  vorntest::RunUntilIdle();
  EXPECT_EQ(ComGetCursor(), 1);
  vorntest::MouseMove(form, 86, 24);
  vorntest::RunUntilIdle();
  EXPECT_EQ(ComGetCursor(), 0);
  vorntest::MouseMove(form, 89, 60);  // body
  vorntest::RunUntilIdle();
  EXPECT_EQ(ComGetCursor(), 0);
}

TEST_F(GridInputTest, HeaderDragMovesColumnsButNotIntoTheFixedArea) {
  grid->SetFixColCount(1);
  // Column 2 (id 9, 192..252) dragged right past column 3's edge.
  Drag(210, 24, 290);
  EXPECT_EQ(ColumnIds(), (std::vector<int>{7, 8, 10, 9}));
  // Column 1 dragged over the fixed column: refused in mode 2.
  Drag(120, 24, 30);
  EXPECT_EQ(ColumnIds(), (std::vector<int>{7, 8, 10, 9}));
  // A fixed column does not move.
  Drag(40, 24, 200);
  EXPECT_EQ(ColumnIds(), (std::vector<int>{7, 8, 10, 9}));
  grid->SetColDragMode(VC_COLUMN_DRAG_ALL);
  Drag(120, 24, 30);
  EXPECT_EQ(ColumnIds(), (std::vector<int>{8, 7, 10, 9}));
  grid->SetColDragMode(VC_COLUMN_DRAG_NONE);
  Drag(120, 24, 30);
  EXPECT_EQ(ColumnIds(), (std::vector<int>{8, 7, 10, 9}));
}

TEST_F(GridInputTest, ColumnOperations) {
  EXPECT_EQ(grid->InsertColumn(100, L"X", InputInfo(11, 10)), 4u);
  EXPECT_EQ(grid->InsertColumn(0, nullptr, InputInfo(12, 10)), 0u);
  VC_COLUMN_INFO info{};
  info.id = -5;
  EXPECT_EQ(grid->GetColumnInfo(0, info), nullptr) << "no title text";
  EXPECT_EQ(info.id, 12);
  EXPECT_EQ(std::wstring(grid->GetColumnInfo(5, info)), L"X");
  info.id = -5;
  EXPECT_EQ(grid->GetColumnInfo(6, info), nullptr);
  EXPECT_EQ(info.id, -5) << "out of range leaves info alone";
  grid->DelColumn(9);
  EXPECT_EQ(grid->GetColCount(), 6u);
  grid->DelColumn(0);
  EXPECT_EQ(grid->GetColCount(), 5u);
  grid->SetFixColCount(9);
  EXPECT_EQ(grid->GetFixColCount(), 5u);
}

TEST_F(GridInputTest, ScrollBarsAutoShowOnceShown) {
  EXPECT_EQ(grid->IsShowScroll(1), 0);
  grid->ShowScroll(1);
  EXPECT_EQ(grid->IsShowScroll(1), 1);
  grid->SetRowCount(2);  // fits: hidden by auto-show
  EXPECT_EQ(grid->IsShowScroll(1), 0);
  grid->SetRowCount(50);
  EXPECT_EQ(grid->IsShowScroll(1), 1);
  grid->HideScroll(1);
  EXPECT_EQ(grid->IsShowScroll(1), 0);
  grid->SetRowCount(60);  // auto-show stays on
  EXPECT_EQ(grid->IsShowScroll(1), 1);
  float w, h;
  grid->GetPageSize(w, h);
  EXPECT_FLOAT_EQ(w, 296 - 8);
  grid->SetScrollBarForeColor({1, 0, 0, 1}, VC_STATUS_HOVER);
  D3DCOLORVALUE c;
  grid->GetScrollBarForeColor(c, VC_STATUS_HOVER);
  EXPECT_FLOAT_EQ(c.r, 1);
  grid->SetScrollPos(1, 100000, 1);
  EXPECT_FLOAT_EQ(grid->GetScrollPos(1), 60 * 24 + 8 - 172);
}

TEST_F(GridInputTest, SmallerRowCountKeepsTheCurrentRow) {
  grid->SelectCell(80, 1);
  grid->SetRowCount(10);
  int row, col;
  grid->GetCurrCell(row, col);
  EXPECT_EQ(row, 80);
  EXPECT_TRUE(grid->IsSelected(80, 3));
}

TEST_F(GridInputTest, DraggingTheScrollBarScrollsByWholeUnits) {
  grid->ShowScroll(1);
  vorntest::RunUntilIdle();
  ASSERT_EQ(grid->IsShowScroll(1), 1);
  // The bar stands right of the page: form x 300..308, from y 12; its thumb
  // is at the top.
  vorntest::MouseMove(form, 304, 16);
  vorntest::MouseDown(form, 304, 16);
  for (int y = 18; y <= 66; y += 4) vorntest::MouseMove(form, 304, y);
  vorntest::MouseUp(form, 304, 66);
  vorntest::RunUntilIdle();
  float pos = grid->GetScrollPos(1);
  EXPECT_GT(pos, 100);
  EXPECT_EQ(pos, static_cast<float>(static_cast<int>(pos))) << "positions are whole units";
  // The body follows: the row under the page's top is the one the position names.
  char inHead;
  int row, col;
  grid->HitTest(20, 27, inHead, row, col);
  EXPECT_EQ(row, static_cast<int>(pos + 1) / 24);
}

TEST_F(GridInputTest, AColumnMoveRepaintsTheHeaderOnly) {
  vorntest::MouseMove(form, 210, 24);
  vorntest::MouseDown(form, 210, 24);
  vorntest::MouseMove(form, 216, 24);  // the move begins
  vorntest::RunUntilIdle();
  owner.asked = 0;
  for (int x = 220; x <= 290; x += 5) vorntest::MouseMove(form, x, 24);
  vorntest::RunUntilIdle();
  EXPECT_EQ(owner.asked, 0) << "no body cell is asked for while the column follows the pointer";
  vorntest::MouseUp(form, 290, 24);
  vorntest::RunUntilIdle();
  EXPECT_GT(owner.asked, 0) << "the drop repaints the whole grid";
  EXPECT_EQ(ColumnIds(), (std::vector<int>{7, 8, 10, 9}));
}
