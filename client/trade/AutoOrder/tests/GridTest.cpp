// The list windows' grid on a shown form: the stable descending sort by
// code unit, the rows table (insert positions, out-of-range rows, exact
// search, the 100-character cut and a short read buffer, cells that follow
// their column's id when the user moves it), the vertical and horizontal
// scroll-bar rules, cell colours and check flags by pixel, and the click
// reports.
#include <gtest/gtest.h>

#include "GridFixture.h"

namespace autoorder_grid_test {

using autoorder::CFGridCtrl;
using autoorder::MakeColorF;
using autoorder_controls_test::Box;

class AutoOrderGrid : public GridForm {};

TEST_F(AutoOrderGrid, SortIsDescendingByCodeUnitStableWithMissingCellsLast) {
  const struct {
    const char* what;
    std::vector<const wchar_t*> keys;  // column 1; null: no cell
    std::vector<std::wstring> order;   // column 0 after the sort
  } cases[] = {
      {"times", {L"09:30:01", L"10:15:00", L"", L"10:15:00"}, {L"r1", L"r3", L"r0", L"r2"}},
      {"a missing cell as empty", {nullptr, L"10:15:00", L"09:30:01"}, {L"r1", L"r2", L"r0"}},
      {"lower case above upper", {L"Banana", L"apple"}, {L"r1", L"r0"}},
      {"one row", {L"x"}, {L"r0"}},
  };
  for (const auto& c : cases) {
    CFGridCtrl* grid = AddGrid(400, 300);
    for (size_t i = 0; i < c.keys.size(); ++i) {
      grid->InsertRow(-1, (L"r" + std::to_wstring(i)).c_str(), kNoColour);
      if (c.keys[i]) grid->SetCellText(int(i), 1, c.keys[i], kNoColour);
    }
    grid->SortByColumn(1);
    EXPECT_EQ(Column(grid, 0), c.order) << c.what;
    form->DelInline(grid);
    delete grid;
  }
}

TEST_F(AutoOrderGrid, RowsInsertedFoundCutAndReadBackByRowNumberAndColumnId) {
  CFGridCtrl* grid = AddGrid(400, 300);
  grid->InsertRow(0, L"b", kNoColour);
  grid->InsertRow(0, L"a", kNoColour);     // first
  grid->InsertRow(2, L"c", kNoColour);     // at the count: appended
  grid->InsertRow(9, L"d", kNoColour);     // above the count
  grid->InsertRow(-1, L"B", kNoColour);    // -1: appended
  grid->InsertRow(1, L"b", kNoColour);     // an equal row above the first "b"
  EXPECT_EQ(Column(grid, 0), (std::vector<std::wstring>{L"a", L"b", L"b", L"c", L"d", L"B"}));
  EXPECT_EQ(grid->VCGridCtrl::GetRowCount(), 6u) << "the toolkit's row count follows";
  grid->SetCellText(2, 2, L"second b", kNoColour);
  EXPECT_EQ(grid->FindRow(L"b"), 1) << "the first of equal rows";
  EXPECT_EQ(grid->FindRow(L"B"), 5) << "case-sensitive";
  EXPECT_EQ(grid->FindRow(L"second b"), -1) << "column 0 only";
  EXPECT_EQ(grid->FindRow(L"c "), -1) << "exact";

  for (int bad : {-1, 6}) {
    grid->SetCellText(bad, 0, L"x", kNoColour);
    EXPECT_FALSE(grid->DeleteRow(bad)) << bad;
    EXPECT_EQ(Cell(grid, bad, 0), L"<none>") << bad;
    EXPECT_EQ(grid->GetCellFlag(bad, 0), 0) << bad;
  }
  EXPECT_EQ(Column(grid, 0).size(), 6u);
  EXPECT_EQ(Cell(grid, 0, 1), L"") << "a cell never set reads empty";

  // The 100-character cut on both writers, and a buffer of 21 units.
  const std::wstring longText(150, L'7');
  grid->SetCellText(0, 1, longText.c_str(), kNoColour);
  grid->InsertRow(-1, longText.c_str(), kNoColour);
  EXPECT_EQ(Cell(grid, 0, 1), longText.substr(0, 100));
  EXPECT_EQ(Cell(grid, 6, 0), longText.substr(0, 100));
  wchar_t small[22];
  std::fill(std::begin(small), std::end(small), L'#');
  ASSERT_TRUE(grid->GetCellText(0, 1, small, 21));
  EXPECT_EQ(std::wstring(small), longText.substr(0, 20));
  EXPECT_EQ(small[21], L'#') << "nothing written past the buffer";
  EXPECT_FALSE(grid->GetCellText(0, 1, small, 0));

  EXPECT_TRUE(grid->DeleteRow(1));
  EXPECT_EQ(grid->FindRow(L"b"), 1);
  EXPECT_EQ(Cell(grid, 1, 2), L"second b");
  grid->DeleteAllRows();
  EXPECT_EQ(grid->GetRowCount(), 0);
  EXPECT_EQ(grid->VCGridCtrl::GetRowCount(), 0u);
  form->DelInline(grid);
  delete grid;
}

TEST_F(AutoOrderGrid, ACellFollowsItsColumnIdWhenTheUserMovesTheColumn) {
  CFGridCtrl* grid = AddGrid(400, 300);
  grid->SetColDragMode(VC_COLUMN_DRAG_ALL);
  grid->InsertRow(-1, L"IF2406", kNoColour);
  grid->SetCellText(0, 1, L"3650.2", kNoColour);
  vorntest::RunUntilIdle();
  // Column 0's header dragged past column 1.
  vorntest::MouseMove(form, 20 + 50, 20 + 12);
  vorntest::MouseDown(form, 20 + 50, 20 + 12);
  for (int x = 80; x <= 20 + 200; x += 10) vorntest::MouseMove(form, x, 20 + 12);
  vorntest::MouseUp(form, 20 + 200, 20 + 12);
  vorntest::RunUntilIdle();
  VC_COLUMN_INFO first{};
  grid->GetColumnInfo(0, first);
  ASSERT_EQ(first.id, 1) << "the drag moved the column";
  VC_GRID_CELL_DATA data{};
  grid->DoMsgGetCellData(0, 0, first.id, data);
  ASSERT_NE(data.text, nullptr);
  EXPECT_EQ(std::wstring(data.text, data.textLen), L"3650.2") << "display column 0 shows id 1's cell";
  EXPECT_EQ(Cell(grid, 0, 1), L"3650.2");
  Shot(form, "moved");
  form->DelInline(grid);
  delete grid;
}

TEST_F(AutoOrderGrid, TheScrollBarsFollowTheRowsAndTheHeaderWidths) {
  // Ten rows of 24 and the header need 264.
  for (const auto& [height, shown] : {std::pair{260.f, true}, std::pair{264.f, false}}) {
    CFGridCtrl* grid = AddGrid(400, height);
    for (int i = 0; i < 10; ++i) grid->InsertRow(-1, std::to_wstring(i).c_str(), kNoColour);
    if (shown) {
      EXPECT_TRUE(grid->IsShowScroll(1)) << height;
    } else {
      EXPECT_FALSE(grid->IsShowScroll(1)) << height;
      EXPECT_EQ(grid->GetScrollPos(1), 0.f);
    }
    form->DelInline(grid);
    delete grid;
  }
  // Header widths 300 in all: the bar after a column drag ends.
  for (const auto& [width, shown] : {std::pair{290.f, true}, std::pair{300.f, false}}) {
    CFGridCtrl* grid = AddGrid(width, 200);
    grid->SetColDragMode(VC_COLUMN_DRAG_ALL);
    grid->InsertRow(-1, L"x", kNoColour);
    vorntest::RunUntilIdle();
    vorntest::MouseMove(form, 20 + 150, 20 + 12);
    vorntest::MouseDown(form, 20 + 150, 20 + 12);
    for (int x = 170; x <= 20 + 250; x += 10) vorntest::MouseMove(form, x, 20 + 12);
    vorntest::MouseUp(form, 20 + 250, 20 + 12);
    vorntest::RunUntilIdle();
    EXPECT_EQ(grid->IsShowScroll(0) != 0, shown) << width;
    form->DelInline(grid);
    delete grid;
  }
}

TEST_F(AutoOrderGrid, CellColoursFlagsAndClickReports) {
  auto* grid = AddGrid(400, 200, /*checkColumn=*/2);
  const D3DCOLORVALUE ink = MakeColorF(0xE6E6E6), red = MakeColorF(0xFF3030);
  grid->SetTextColor(ink, VC_CTRL_STATUS(4));
  D3DCOLORVALUE redAlpha0 = red;
  redAlpha0.a = 0;
  D3DCOLORVALUE redAlpha1 = red;
  grid->InsertRow(-1, L"88888888", redAlpha0);
  grid->InsertRow(-1, L"88888888", redAlpha1);
  grid->SetCellFlag(1, 2, true);
  vorntest::RunUntilIdle();
  form->Redraw();
  vorntest::RunUntilIdle();
  Shot(form, "cells");
  // Row 0 at y 44..68, row 1 at 68..92 (form coordinates); column 0 x 20..120.
  EXPECT_EQ(Count(form, 22, 46, 118, 66, red, 40), 0) << "alpha 0: the default colour";
  EXPECT_GT(Count(form, 22, 46, 118, 66, ink, 60), 20);
  EXPECT_GT(Count(form, 22, 70, 118, 90, red, 40), 20) << "alpha 1: the cell's colour";
  EXPECT_EQ(grid->GetCellFlag(1, 2), 1);
  EXPECT_EQ(grid->GetCellFlag(0, 2), 0);

  // A click on row 0's check box: reported, no flag changed.
  receiver.reports.clear();
  Click(form, 20 + 260, 20 + 24 + 12);
  ASSERT_EQ(receiver.reports.size(), 1u);
  EXPECT_FALSE(receiver.reports[0].dbl);
  EXPECT_FALSE(receiver.reports[0].inHead);
  EXPECT_EQ(receiver.reports[0].row, 0);
  EXPECT_EQ(receiver.reports[0].column, 2);
  EXPECT_EQ(grid->GetCellFlag(0, 2), 0) << "the receiver toggles, not the grid";
  receiver.reports.clear();
  DoubleClick(form, 20 + 50, 20 + 24 + 24 + 12);
  ASSERT_FALSE(receiver.reports.empty());
  EXPECT_TRUE(receiver.reports.back().dbl);
  EXPECT_EQ(receiver.reports.back().row, 1);
  EXPECT_EQ(receiver.reports.back().column, 0);
  receiver.reports.clear();
  Click(form, 20 + 50, 20 + 12);
  ASSERT_EQ(receiver.reports.size(), 1u);
  EXPECT_TRUE(receiver.reports[0].inHead);
  form->DelInline(grid);
  delete grid;
}

}  // namespace autoorder_grid_test
