// The grid's arithmetic without a window: selection rules, the column layout
// pass, hit testing on boundaries, cell rectangles, navigation targets and the
// header drag rules, each as a table of cases.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GridModel.h"
#include "korvane/vorn/VCGridCtrl.h"

using vorn::GridGeometry;
using vorn::GridHit;
using vorn::GridModel;

namespace {

// Page at (2, 2), 300 x 200, as a panel with frame 1 and margin 1 gives it.
GridGeometry Page(float hPos = 0, float vPos = 0) {
  GridGeometry g;
  g.pageX = 2;
  g.pageY = 2;
  g.pageW = 300;
  g.pageH = 200;
  g.hPos = hPos;
  g.vPos = vPos;
  return g;
}

GridModel Model(std::vector<unsigned> widths, unsigned fixed = 0, std::vector<int> hidden = {}) {
  GridModel m;
  for (unsigned i = 0; i < widths.size(); ++i) {
    vorn::GridColumn c;
    c.id = 100 + static_cast<int>(i);
    c.width = widths[i];
    m.columns.push_back(c);
  }
  for (int h : hidden) m.columns[static_cast<unsigned>(h)].hidden = 1;
  m.fixColCount = fixed;
  m.rowCount = 50;
  return m;
}

std::vector<std::pair<int, int>> Selected(const GridModel& m) {
  std::vector<std::pair<int, int>> out;
  for (int64_t key : m.selection) {
    int r, c;
    GridModel::MakeCell(key, r, c);
    out.push_back({r, c});
  }
  return out;
}

using Cells = std::vector<std::pair<int, int>>;

}  // namespace

TEST(GridModelTest, SelectionKeysPutRowsBeforeColumns) {
  GridModel m;
  m.selectRow = false;
  EXPECT_EQ(m.MakeCellID(3, 7), (int64_t{3} << 32) | 7);
  EXPECT_LT(m.MakeCellID(1, 1000), m.MakeCellID(2, 0));
  int r, c;
  GridModel::MakeCell(m.MakeCellID(-1, 5), r, c);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(c, 5);
  m.selectRow = true;
  EXPECT_EQ(m.MakeCellID(3, 7), int64_t{3} << 32);
}

TEST(GridModelTest, DoSelectRules) {
  struct Case {
    const char* name;
    bool multi, selectRow;
    unsigned short keys;
    Cells before;  // selected cells (through SelectCell), the last one current
    int row, col;
    Cells expected;
    int curRow, curCol;
  };
  const Case cases[] = {
      {"plain click replaces", true, false, 0, {{1, 1}, {2, 2}}, 5, 3, {{5, 3}}, 5, 3},
      {"shift range to the anchor, clicked column only", true, false, 0x01, {{4, 1}}, 10, 2,
       {{4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}, {10, 2}}, 4, 1},
      {"right shift upward", true, false, 0x02, {{6, 0}}, 4, 0, {{4, 0}, {5, 0}, {6, 0}}, 6, 0},
      {"shift with whole rows", true, true, 0x01, {{2, 3}}, 4, 1, {{2, 0}, {3, 0}, {4, 0}}, 2, 3},
      {"ctrl adds and moves the current cell", true, false, 0x04, {{1, 1}}, 3, 3, {{1, 1}, {3, 3}}, 3, 3},
      {"ctrl on a selected cell removes it and keeps current", true, false, 0x08, {{1, 1}, {3, 3}}, 1, 1,
       {{3, 3}}, 3, 3},
      {"shift without multi-select is a plain click", false, false, 0x01, {{4, 1}}, 8, 1, {{8, 1}}, 8, 1},
      {"ctrl without multi-select is a plain click", false, true, 0x04, {{4, 1}}, 8, 1, {{8, 0}}, 8, 1},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    GridModel m = Model({50, 50, 50, 50});
    m.multiSelect = tc.multi;
    m.selectRow = tc.selectRow;
    for (auto [r, c] : tc.before) m.SelectCell(r, c);
    m.DoSelect(tc.row, tc.col, tc.keys);
    EXPECT_EQ(Selected(m), tc.expected);
    EXPECT_EQ(m.curRow, tc.curRow);
    EXPECT_EQ(m.curCol, tc.curCol);
  }
}

TEST(GridModelTest, ShiftRangeFromAStaleAnchorCoversOnlyExistingRows) {
  GridModel m = Model({50});
  m.rowCount = 5;
  m.SelectCell(2000000000, 0);  // any value is accepted
  m.DoSelect(3, 0, 0x01);
  EXPECT_EQ(Selected(m), (Cells{{3, 0}, {4, 0}}));
  EXPECT_EQ(m.curRow, 2000000000);
}

TEST(GridModelTest, SelectRowReportsColumnZeroAndMatchesAnyColumn) {
  GridModel m = Model({50, 50, 50});
  m.SelectCell(4, 2);
  m.SelectCell(1, 1);
  EXPECT_EQ(Selected(m), (Cells{{1, 0}, {4, 0}}));
  EXPECT_TRUE(m.IsSelected(4, 0));
  EXPECT_TRUE(m.IsSelected(4, 2));
  EXPECT_FALSE(m.IsSelected(3, 1));
  // Switching to cell selection rebuilds around the current cell.
  EXPECT_TRUE(m.SetSelectRow(false));
  EXPECT_EQ(Selected(m), (Cells{{1, 1}}));
  EXPECT_FALSE(m.SetSelectRow(false));
}

TEST(GridModelTest, SelectAllNeedsMultiSelect) {
  GridModel m = Model({50, 50});
  m.rowCount = 3;
  m.curRow = 2;
  m.multiSelect = false;
  m.SelectAll();
  EXPECT_TRUE(m.selection.empty());
  m.multiSelect = true;
  m.SelectAll();
  EXPECT_EQ(m.selection.size(), 3u);
  EXPECT_EQ(m.curRow, 0);
  m.selectRow = false;
  m.selection.clear();
  m.SelectAll();
  EXPECT_EQ(m.selection.size(), 6u);
}

TEST(GridModelTest, LayoutPassPlacesFixedColumnsOverScrolledOnes) {
  // Columns 40, 50, 60, 70, 80; two fixed; scrolled by 30.
  GridModel m = Model({40, 50, 60, 70, 80}, 2);
  m.LayoutColumns(Page(30));
  // Scrolled pass from 2 - 30 = -28: 12, 62, 122, 192, 272; the fixed pass
  // then puts the fixed ones at 42 and 92.
  std::vector<int> edges;
  for (const auto& c : m.columns) edges.push_back(c.rightEdge);
  EXPECT_EQ(edges, (std::vector<int>{42, 92, 122, 192, 272}));
}

TEST(GridModelTest, LayoutPassStopsRightOfThePage) {
  GridModel m = Model({200, 200, 200, 200});
  for (auto& c : m.columns) c.rightEdge = -1;
  m.LayoutColumns(Page());
  // 202, 402 (starts inside), 602 starts at 402 > 302: stored, then the pass stops.
  EXPECT_EQ(m.columns[0].rightEdge, 202);
  EXPECT_EQ(m.columns[1].rightEdge, 402);
  EXPECT_EQ(m.columns[2].rightEdge, 602);
  EXPECT_EQ(m.columns[3].rightEdge, -1);
}

TEST(GridModelTest, HiddenFixedColumnKeepsHeaderAndBodyAligned) {
  GridModel m = Model({40, 50, 60}, 2, {0});
  m.LayoutColumns(Page());
  EXPECT_EQ(m.columns[1].rightEdge, 52);
  EXPECT_EQ(m.columns[2].rightEdge, 112);
  GridGeometry g = Page();
  GridHit h = m.HitTest(g, 10, 40);
  EXPECT_EQ(h.col, 1);
  D2D_RECT_F r;
  EXPECT_FALSE(m.GetHeadRect(g, 0, r));
  EXPECT_TRUE(m.GetHeadRect(g, 1, r));
  EXPECT_FLOAT_EQ(r.left, 2);
}

TEST(GridModelTest, HitTestBoundaries) {
  // Columns 50, 60, 70 from x = 2; header 2..26, rows of 24 below.
  struct Case {
    const char* name;
    float hPos, vPos;
    int x, y;
    bool inHead;
    int row, col;
  };
  const Case cases[] = {
      {"left edge of the page belongs to nothing", 0, 0, 2, 30, false, -1, -1},
      {"top edge of the header belongs to nothing", 0, 0, 10, 2, false, -1, -1},
      {"header cell", 0, 0, 10, 10, true, -1, 0},
      {"header bottom edge is the header", 0, 0, 10, 26, true, -1, 0},
      {"just below the header is row 0", 0, 0, 10, 27, false, 0, 0},
      {"column boundary belongs to the left column", 0, 0, 52, 30, false, 0, 0},
      {"one past the boundary", 0, 0, 53, 30, false, 0, 1},
      {"row boundary belongs to the lower row", 0, 0, 10, 26 + 24, false, 1, 0},
      {"scrolled by 30 rows down: top + 1 is row 1", 0, 30, 10, 27, false, 1, 0},
      {"scrolled right", 40, 0, 15, 30, false, 0, 1},
      {"right of all columns", 0, 0, 250, 30, false, 0, -1},
      {"right of all columns in the header is not the header", 0, 0, 250, 10, false, -1, -1},
      {"below the last row", 0, 0, 10, 26 + 24 * 50 + 1, false, -1, 0},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    GridModel m = Model({50, 60, 70});
    m.rowCount = 3;
    GridGeometry g = Page(tc.hPos, tc.vPos);
    g.pageH = 2000;
    GridHit h = m.HitTest(g, tc.x, tc.y);
    EXPECT_EQ(h.inHead, tc.inHead);
    EXPECT_EQ(h.row, tc.row);
    EXPECT_EQ(h.col, tc.col);
  }
}

TEST(GridModelTest, HitTestFixedColumnsDoNotScroll) {
  GridModel m = Model({50, 60, 70, 80}, 1);
  GridGeometry g = Page(60);
  EXPECT_EQ(m.HitTest(g, 20, 30).col, 0);
  // 60 + (60 - 2) = 118 in canvas terms: 50 + 60 = 110 < 118 <= 180: column 2.
  EXPECT_EQ(m.HitTest(g, 60, 30).col, 2);
}

TEST(GridModelTest, HeadAndCellRects) {
  GridModel m = Model({50, 60, 70, 80}, 1);
  GridGeometry g = Page(55, 30);
  m.LayoutColumns(g);
  D2D_RECT_F r{};
  // Column 1 spans 52-55 .. 112-55 = -3 .. 57 in the scrolled pass, under
  // the fixed column (right edge 52) except 5 units: visible.
  EXPECT_TRUE(m.GetHeadRect(g, 1, r));
  EXPECT_FLOAT_EQ(r.right, 57);
  EXPECT_FLOAT_EQ(r.left, -3);
  EXPECT_FLOAT_EQ(r.top, 2);
  EXPECT_FLOAT_EQ(r.bottom, 26);
  EXPECT_TRUE(m.GetCellRect(g, 2, 1, r));
  EXPECT_FLOAT_EQ(r.top, 26 + 48 - 30);
  EXPECT_FLOAT_EQ(r.bottom, 26 + 72 - 30);
  // Row 0 is scrolled above the header: not visible, rectangle still given.
  EXPECT_FALSE(m.GetCellRect(g, 0, 1, r));
  EXPECT_FLOAT_EQ(r.top, -4);
  // Scrolled further, column 1 lies wholly under the fixed column.
  g.hPos = 60;
  m.LayoutColumns(g);
  EXPECT_FALSE(m.GetHeadRect(g, 1, r));
  EXPECT_FALSE(m.GetHeadRect(g, 9, r));
  EXPECT_FLOAT_EQ(r.right, 0);
}

TEST(GridModelTest, CellRectWithHiddenHeaderLeavesTheRectangleAlone) {
  GridModel m = Model({50, 60});
  m.showHead = false;
  GridGeometry g = Page();
  m.LayoutColumns(g);
  D2D_RECT_F r{1, 2, 3, 4};
  EXPECT_FALSE(m.GetCellRect(g, 0, 0, r));
  EXPECT_FLOAT_EQ(r.left, 1);
  EXPECT_FLOAT_EQ(r.bottom, 4);
}

TEST(GridModelTest, ShowCellTarget) {
  struct Case {
    const char* name;
    int curRow, curCol, row, col;
    float vPos, hPos;
    float wantV, wantH;
  };
  // Page 300 x 200, rows of 24: 176 visible below the header. Columns 100
  // (hidden), 150, 200, 250.
  const Case cases[] = {
      {"row above the page scrolls up to it", 1, 0, 2, 0, 100, 0, 48, 0},
      {"row below the page scrolls to its bottom", 1, 0, 20, 0, 0, 0, 21 * 24 - 176, 0},
      {"visible row stays", 1, 0, 3, 0, 24, 0, 24, 0},
      {"same row never scrolls", 20, 0, 20, 0, 0, 0, 0, 0},
      {"hidden column still counts on the left", 0, 3, 0, 2, 0, 0, 0, 100 + 150 + 200 - 300},
      {"column left of the view", 0, 3, 0, 1, 0, 400, 0, 100},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    GridModel m = Model({100, 150, 200, 250}, 0, {0});
    m.curRow = tc.curRow;
    m.curCol = tc.curCol;
    GridGeometry g = Page(tc.hPos, tc.vPos);
    float v = tc.vPos, h = tc.hPos;
    m.ShowCellTarget(g, tc.row, tc.col, v, h);
    EXPECT_FLOAT_EQ(v, tc.wantV);
    EXPECT_FLOAT_EQ(h, tc.wantH);
  }
}

TEST(GridModelTest, KeyTargets) {
  struct Case {
    const char* name;
    unsigned rows, cols;
    int curRow, curCol;
    unsigned vkey;
    bool moves;
    int row, col;
  };
  const Case cases[] = {
      {"PageUp by a page", 100, 3, 30, 1, 0x21, true, 20, 1},
      {"PageUp near the top goes to 0", 100, 3, 5, 1, 0x21, true, 0, 1},
      {"PageUp at the top", 100, 3, 0, 1, 0x21, false, 0, 1},
      {"PageDown clamps to the last row", 100, 3, 95, 1, 0x22, true, 99, 1},
      {"PageDown at the last row", 100, 3, 99, 1, 0x22, false, 99, 1},
      {"Home", 100, 3, 40, 2, 0x24, true, 0, 0},
      {"End", 100, 3, 40, 2, 0x23, true, 99, 0},
      {"Up", 100, 3, 40, 2, 0x26, true, 39, 2},
      {"Down at the end", 100, 3, 99, 2, 0x28, false, 99, 2},
      {"Left", 100, 3, 4, 2, 0x25, true, 4, 1},
      {"Left at column 0", 100, 3, 4, 0, 0x25, false, 4, 0},
      {"Right at the last column", 100, 3, 4, 2, 0x27, false, 4, 2},
      {"one row: nothing moves", 1, 3, 0, 0, 0x28, false, 0, 0},
      {"one column: Right does nothing", 5, 1, 0, 0, 0x27, false, 0, 0},
      {"other key", 5, 3, 0, 0, 0x30, false, 0, 0},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    GridModel m = Model(std::vector<unsigned>(tc.cols, 50));
    m.rowCount = tc.rows;
    m.curRow = tc.curRow;
    m.curCol = tc.curCol;
    int r, c;
    EXPECT_EQ(m.KeyTarget(tc.vkey, 10, r, c), tc.moves);
    if (tc.moves) {
      EXPECT_EQ(r, tc.row);
      EXPECT_EQ(c, tc.col);
    }
  }
}

TEST(GridModelTest, ViewCountLeavesRoomForTheHorizontalBar) {
  GridModel m = Model({50});
  GridGeometry g = Page();  // body 176 high
  EXPECT_EQ(m.GetViewCount(g), 7u);
  g.hBarShown = true;  // 168
  EXPECT_EQ(m.GetViewCount(g), 7u);
  g.pageH = 24 + 24 * 7 + 4;
  EXPECT_EQ(m.GetViewCount(g), 6u);
  m.rowHeight = 0;
  EXPECT_EQ(m.GetViewCount(g), 0u);
  EXPECT_EQ(m.HitTest(g, 10, 40).row, -1);
}

TEST(GridModelTest, WheelTargets) {
  GridModel m = Model({50});
  m.rowCount = 3;
  int r, c;
  m.curRow = 0;
  EXPECT_FALSE(m.WheelTarget(120, r, c));
  EXPECT_TRUE(m.WheelTarget(-120, r, c));
  EXPECT_EQ(r, 1);
  m.curRow = 2;
  EXPECT_FALSE(m.WheelTarget(0, r, c));
  EXPECT_TRUE(m.WheelTarget(1, r, c));
  EXPECT_EQ(r, 1);
}

TEST(GridModelTest, ResizeDragKeepsSixteenUnits) {
  GridModel m = Model({50, 60});
  m.LayoutColumns(Page());
  m.pressedHeadCol = 0;
  // Press 2 units left of the right edge (52): a resize.
  ASSERT_TRUE(m.DragBegin(1, 51));
  EXPECT_EQ(m.dragState, 1);
  EXPECT_TRUE(m.DragOver(70));
  EXPECT_EQ(m.columns[0].width, 50u + 20);
  EXPECT_TRUE(m.DragOver(0));
  EXPECT_EQ(m.columns[0].width, 16u);
  EXPECT_FALSE(m.DragOver(-10));
  m.DragEnd();
  EXPECT_EQ(m.dragState, 0);
  EXPECT_EQ(m.pressedHeadCol, -1);
}

TEST(GridModelTest, DragBeginRules) {
  struct Case {
    const char* name;
    int dragMode, col, dx, x;
    bool accepted;
    int state;
  };
  // Columns 50 (fixed), 60, 70 at right edges 52, 112, 182.
  const Case cases[] = {
      {"within 4 of the right edge resizes", 2, 1, 1, 109, true, 1},
      {"a fixed column still resizes", 2, 0, 5, 53, true, 1},
      {"move needs 4 units of motion", 1, 1, 3, 80, false, 0},
      {"move of a scrolled column", 2, 1, 4, 80, true, 2},
      {"no move in mode 0", 0, 1, 10, 80, false, 0},
      {"no move of a fixed column in mode 2", 2, 0, 10, 30, false, 0},
      {"a fixed column moves in mode 1", 1, 0, 10, 30, true, 2},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    GridModel m = Model({50, 60, 70}, 1);
    m.dragMode = tc.dragMode;
    m.LayoutColumns(Page());
    m.pressedHeadCol = tc.col;
    EXPECT_EQ(m.DragBegin(tc.dx, tc.x), tc.accepted);
    EXPECT_EQ(m.dragState, tc.state);
  }
}

TEST(GridModelTest, MoveDragSwapsTowardTheTarget) {
  GridModel m = Model({50, 60, 70, 80}, 1);
  GridGeometry g = Page();
  m.LayoutColumns(g);  // 52, 112, 182, 262
  m.pressedHeadCol = 1;
  ASSERT_TRUE(m.DragBegin(10, 90));
  EXPECT_EQ(m.dragStartValue, 112);
  // Past column 1's right edge: the next column to the right is 2.
  EXPECT_TRUE(m.DragOver(150));
  EXPECT_EQ(m.pressedHeadCol, 2);
  EXPECT_EQ(m.columns[2].id, 101);
  EXPECT_EQ(m.columns[1].id, 102);
  m.LayoutColumns(g);  // the header repaint runs the pass
  // Back over the fixed column: mode 2 refuses, nothing moves.
  EXPECT_FALSE(m.DragOver(20));
  EXPECT_EQ(m.columns[2].id, 101);
  // Mode 1 lets it go all the way into the fixed area.
  m.dragMode = 1;
  EXPECT_TRUE(m.DragOver(20));
  EXPECT_EQ(m.pressedHeadCol, 0);
  EXPECT_EQ(m.columns[0].id, 101);
  EXPECT_EQ(m.columns[1].id, 100);
}

TEST(GridModelTest, NextViewColumn) {
  // Columns 40, 50 (hidden), 60, 70; two fixed.
  GridModel m = Model({40, 50, 60, 70}, 2, {1});
  m.LayoutColumns(Page());  // 42, -, 102, 172
  EXPECT_EQ(m.GetNextViewColumn(2, true, 200), 3);
  EXPECT_EQ(m.GetNextViewColumn(3, true, 200), -1);
  EXPECT_EQ(m.GetNextViewColumn(0, false, 0), -1);
  // Backward from 3 with the pointer right of the fixed area: nearest is 2.
  EXPECT_EQ(m.GetNextViewColumn(3, false, 80), 2);
  // Pointer over the fixed area: the target jumps to the last fixed column
  // that is not hidden (k = 1, so the search starts below 1).
  EXPECT_EQ(m.GetNextViewColumn(3, false, 30), 0);
}

// The records owners in other plug-ins fill and read: a few fields checked
// byte by byte at their offsets.
TEST(GridRecordsTest, GoldenBytes) {
  VC_COLUMN_INFO info{};
  info.id = 0x01020304;
  info.cellAlign = VC_H_ALIGN_RIGHT;
  info.type = 2;
  info.width = 0x0A0B;
  unsigned char b[200];
  std::memcpy(b, &info, sizeof info);
  const unsigned char colBytes[28] = {4, 3, 2, 1, 0, 0, 0, 0, 2, 0, 0,    0,    0, 0,
                                      0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0x0B, 0x0A, 0, 0};
  EXPECT_EQ(std::memcmp(b, colBytes, 28), 0);

  VC_GRID_CELL_DATA data;
  std::memset(static_cast<void*>(&data), 0, sizeof data);
  const wchar_t* text = L"x";
  data.text = text;
  data.textLen = 7;
  data.indent = 9;
  data.checked = 1;
  data.menuTextLen = 0x11223344;
  data.textColor = {1.0f, 0, 0, 0.5f};
  std::memcpy(b, &data, sizeof data);
  const wchar_t* back;
  std::memcpy(&back, b, 8);
  EXPECT_EQ(back, text);
  EXPECT_EQ(b[8], 7);
  EXPECT_EQ(b[12], 9);
  EXPECT_EQ(b[16], 1);
  EXPECT_EQ(b[32], 0x44);
  EXPECT_EQ(b[35], 0x11);
  const unsigned char one[4] = {0x00, 0x00, 0x80, 0x3F}, half[4] = {0x00, 0x00, 0x00, 0x3F};
  EXPECT_EQ(std::memcmp(b + 36, one, 4), 0);
  EXPECT_EQ(std::memcmp(b + 48, half, 4), 0);
  for (int i = 52; i < 200; ++i) ASSERT_EQ(b[i], 0) << i;

  VC_GRID_CELL_NOTIFY n{VC_GRID_NOTIFY_MENU, 0, 0x0102030405060708};
  std::memcpy(b, &n, sizeof n);
  const unsigned char notifyBytes[16] = {2, 0, 0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1};
  EXPECT_EQ(std::memcmp(b, notifyBytes, 16), 0);
}

TEST(GridRecordsTest, SplitLines) {
  using Lines = std::vector<std::wstring>;
  EXPECT_EQ(vorn::SplitLines(L"Buy\r\n\r\nSell"), (Lines{L"Buy", L"Sell"}));
  EXPECT_EQ(vorn::SplitLines(L"\nA"), (Lines{L"", L"A"}));
  EXPECT_EQ(vorn::SplitLines(L"A\r"), (Lines{L"A"}));
  EXPECT_EQ(vorn::SplitLines(L""), (Lines{L""}));
  EXPECT_EQ(vorn::SplitLines(L"-\nX"), (Lines{L"-", L"X"}));
  EXPECT_TRUE(vorn::SplitLines(nullptr).empty());
}
