// The trade views' grid: its cell store and selection, its cell renderers,
// and its layout and input, on a shown form driven by real mouse and key
// events and painted onto an off-screen image.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "GridCells.h"
#include "GridFixture.h"
#include "Modal.h"
#include "Painter.h"
#include "TestForms.h"

namespace tvtest {
namespace {

using namespace tradeviews;

constexpr int kRowPitch = 26;  // RowHeight 25 + the grid line

// Grid-local centre of an on-screen row slot and column (border inset 1.5).
int CellX(int col) { return 2 + col * 80 + 40; }
// A point of a cell left of its right-aligned text.
int BlankX(int col) { return 2 + col * 80 + 10; }
// Slot 0 is the header. A slot is a place on screen and equals the row number only while ScrollRow
// is 0. Slot 2 gives 2 + 52 + 12 = 66.
int SlotY(int slot) { return 2 + slot * kRowPitch + 12; }

class GridTest : public GridFixture {
 protected:
  TGridCtrl* grid_ = nullptr;
  // At the default size five rows fit without a vertical bar and thirty do not, while five columns
  // of 80 take 400 of the 500 pixels. A test that calls this again takes the earlier grid off the
  // form and deletes it first.
  void Make(int rows, float w = 500, float h = 200, int cols = 5) {
    grid_ = new TGridCtrl(false);
    Place(grid_, rows, cols, w, h);
  }
};

// ---- Store and selection --------------------------------------------------------------

TEST_F(GridTest, EmptyGridDrawsBackgroundAndBorderOnly) {
  Make(0);
  TGridRange range;
  // The empty range runs from 1 to -1, so a loop from first to last, such as the one in Fill, does
  // nothing.
  EXPECT_EQ(grid_->GetVisibleRange(range, false), -1);
  EXPECT_EQ(range.first, 1);
  EXPECT_EQ(range.last, -1);
  auto image = Paint(grid_);
  const D3DCOLORVALUE back = grid_->Style.back, line = grid_->Style.line;
  int others = 0;
  // The outermost pixel on each side belongs to the border and is left out. Paint clears to
  // magenta, so a pixel the grid never painted counts as wrong here too.
  for (int y = 1; y < 199; ++y)
    for (int x = 1; x < 499; ++x) others += PixelIs(image->ReadPixel(x, y), back) ? 0 : 1;
  EXPECT_EQ(others, 0) << "only the background inside the border";
  EXPECT_TRUE(PixelIs(image->ReadPixel(0, 100), line)) << vorntest::Describe(image->ReadPixel(0, 100));
  EXPECT_TRUE(PixelIs(image->ReadPixel(250, 199), line));
  KeepOnFailure(*image, "empty");
}

TEST_F(GridTest, ScrolledRowsAreRefilledIntoTheSameSlots) {
  Make(30);
  ASSERT_TRUE(grid_->HasVertScrollBar());
  const std::size_t stored = grid_->Cells.size();
  // The wheel scrolls one row; the owner hears 8 and refills.
  grid_->DoMsgMouseWheel(0, -120);
  ASSERT_FALSE(Codes(kGridScrolled).empty());
  EXPECT_EQ(Codes(kGridScrolled).back().value, 1);
  EXPECT_EQ(grid_->ScrollRow, 1);
  Fill(grid_, 30);
  EXPECT_EQ(grid_->Cells.size(), stored) << "one screenful of slots";
  // Data cells are keyed by their slot on screen, the row less ScrollRow: row 5 is stored under 4,
  // and key {1, 0} now holds row 2. FindCell takes the real row and does this conversion itself.
  // That is why refilling after a scroll reuses the slots and the store does not grow.
  EXPECT_EQ(grid_->ToStoredKey({5, 2}).row, 4);
  ASSERT_NE(grid_->FindCell({5, 2}), nullptr);
  EXPECT_STREQ(grid_->FindCell({5, 2})->text, L"r5c2");
  EXPECT_EQ(grid_->Cells.count({1, 0}), 1u);
  EXPECT_STREQ(grid_->Cells.at({1, 0}).record()->text, L"r2c0");
}

TEST_F(GridTest, RecordOfAnotherKindReplacesTheStoredOne) {
  Make(5);
  TGridSplitData split;
  // The test sets only the place and the second text. The kind, the centred alignment and the
  // ratio of 0.38 checked below are what the record holds after this call.
  TGridCellSplit::InitRecord(&split);
  split.row = 2;
  split.column = 1;
  std::wcscpy(split.second, L"left");
  ASSERT_TRUE(grid_->SetCell(split));
  const TGridCellData* stored = grid_->FindCell({2, 1});
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->kind, kCellSplit);
  EXPECT_EQ(stored->alignment, kAlignCentre);
  EXPECT_FLOAT_EQ(static_cast<const TGridSplitData*>(stored)->ratio, 0.38f);
  EXPECT_STREQ(static_cast<const TGridSplitData*>(stored)->second, L"left");
  EXPECT_EQ(stored->font, grid_->DefaultFont) << "a record without a font gets the default one";
  TGridCellData text;
  text.row = 2;
  text.column = 1;
  std::wcscpy(text.text, L"back");
  // The cell is looked up again after this, because `stored` points at the split record that the
  // text record replaces.
  ASSERT_TRUE(grid_->SetCell(text));
  EXPECT_EQ(grid_->FindCell({2, 1})->kind, kCellText);
  EXPECT_STREQ(grid_->FindCell({2, 1})->text, L"back");
}

TEST_F(GridTest, ClicksSelectRowsByTheirModifiers) {
  struct Case {
    const char* name;
    std::vector<int> before;
    unsigned modifier;  // 0, VK_CONTROL or VK_SHIFT
    int slot;
    std::vector<int> after;
  };
  // The anchor of a shift click is the first entry of the selection: from {2, 6}, a click on 5
  // drops 6 and gives {2, 3, 4, 5}. Rows are listed from the anchor towards the click, so the
  // upward case expects {5, 4, 3, 2}, and the comparison depends on that order.
  const Case cases[] = {
      {"plain click", {2, 3}, 0, 4, {4}},
      {"control on a selected row keeps it", {2, 4}, VK_CONTROL, 4, {2, 4}},
      {"control adds", {2}, VK_CONTROL, 5, {2, 5}},
      {"shift without a selection", {}, VK_SHIFT, 3, {3}},
      {"shift from the anchor down", {2, 6}, VK_SHIFT, 5, {2, 3, 4, 5}},
      {"shift from the anchor up", {5}, VK_SHIFT, 2, {5, 4, 3, 2}},
  };
  Make(8);
  grid_->MultiSelect = true;
  for (const Case& c : cases) {
    // Only the selection is reset between cases; CurrentRow carries over from the previous click,
    // and no expected result may depend on it.
    grid_->Selection = c.before;
    if (c.modifier != 0) vorntest::KeyDown(form_, c.modifier);
    Click(CellX(1), SlotY(c.slot));
    if (c.modifier != 0) vorntest::KeyUp(form_, c.modifier);
    vorntest::RunUntilIdle();
    EXPECT_EQ(grid_->Selection, c.after) << c.name;
    // The grid is not scrolled here, so the slot clicked is also the row number.
    EXPECT_EQ(grid_->CurrentRow, c.slot) << c.name;
  }
}

TEST_F(GridTest, SelectRowOutsideTheWindowScrollsToTheRowAbove) {
  Make(30);
  notes_.clear();
  grid_->SelectRow(12);
  EXPECT_EQ(grid_->Selection, std::vector<int>{12});
  // Row 12 lands in slot 12 - 11 = 1, directly below the header.
  EXPECT_EQ(grid_->ScrollRow, 11);
  ASSERT_EQ(Codes(kGridScrolled).size(), 1u);
  EXPECT_EQ(Codes(kGridScrolled)[0].value, 11);
  grid_->SelectRow(29);
  // The same rule would ask for 28 here, but scrolling stops where the last screenful is full.
  EXPECT_EQ(grid_->ScrollRow, grid_->ScrollRowCount - grid_->VisibleRows);
  notes_.clear();
  // ScrollRow + FixedRows is the first data row on screen, the one in slot 1.
  grid_->SelectRow(grid_->ScrollRow + grid_->FixedRows);  // in view: no scroll
  EXPECT_TRUE(Codes(kGridScrolled).empty());
  grid_->SelectRow(0);  // the header: nothing selected
  EXPECT_TRUE(grid_->Selection.empty());
}

TEST_F(GridTest, SortMarkMovesButAHeaderOfMarkZeroDrawsNone) {
  Make(5);
  static_cast<TGridHeaderData*>(grid_->FindCell({0, 1}))->sortMark = 0;  // not sortable
  grid_->SetSortMark(0, 2);
  EXPECT_EQ(static_cast<TGridHeaderData*>(grid_->FindCell({0, 0}))->sortMark, 2);
  // Column 1 becomes the sort column although its own mark stays 0. Column 0, no longer the sort
  // column, goes from 2 back to 1, the mark that Fill gives each header.
  grid_->SetSortMark(1, 3);
  EXPECT_EQ(grid_->SortColumn, 1);
  EXPECT_EQ(grid_->PrevSortColumn, 0);
  EXPECT_EQ(static_cast<TGridHeaderData*>(grid_->FindCell({0, 1}))->sortMark, 0);
  EXPECT_EQ(static_cast<TGridHeaderData*>(grid_->FindCell({0, 0}))->sortMark, 1);
  grid_->SetSortMark(2, 3);
  EXPECT_EQ(static_cast<TGridHeaderData*>(grid_->FindCell({0, 2}))->sortMark, 3);
  // Column 1's button area stays blank; column 2 carries a filled mark.
  auto image = Paint(grid_);
  // Counts the pixels that differ from the background in a box 8 wide and 6 high near the column's
  // right edge. For column 1 that is x from 146 to 153 and y from 12 to 17.
  auto inked = [&](int col) {
    int n = 0;
    for (int y = 12; y < 18; ++y)
      for (int x = 1 + (col + 1) * 80 - 15; x < 1 + (col + 1) * 80 - 7; ++x)
        n += PixelIs(image->ReadPixel(x, y), grid_->Style.back) ? 0 : 1;
    return n;
  };
  EXPECT_EQ(inked(1), 0);
  EXPECT_GT(inked(2), 4);
  KeepOnFailure(*image, "sort");
  // A text cell in row 0 takes no mark.
  TGridCellData plain;
  plain.column = 3;
  grid_->SetCell(plain);
  // Only header records hold a sort mark, so the call must leave the sort column at 2 rather than
  // move it to a cell that cannot show one.
  grid_->SetSortMark(3, 2);
  EXPECT_EQ(grid_->SortColumn, 2);
}

// ---- Renderers -----------------------------------------------------------------------------

class CellPaint {
 public:
  // Drawing is open from construction until Done, so painters work in between and pixels are read
  // afterwards. The pointer Done returns still belongs to this object and must not outlive it.
  CellPaint(int w, int h) : image(platform::gfx::RenderTarget::CreateImageTarget(w, h)) {
    image->BeginDraw();
    image->Clear({1, 1, 1, 1});
  }
  platform::gfx::RenderTarget* Done() {
    image->EndDraw();
    return image.get();
  }
  std::unique_ptr<platform::gfx::RenderTarget> image;
};

TEST_F(GridTest, HeaderFilterLineIsDashedUntilAFilterRowIsChecked) {
  Make(3);
  Move(450, 150);  // the pointer away from the button it would shade
  TestFilterStore store;
  TGridHeaderData header;
  header.kind = kCellHeader;
  header.ext = &store;
  header.filterMode = 3;
  header.backColour = {1, 1, 1, 1};
  header.flags = kCellOwnColour;  // marks in the text colour
  header.textColour = {0, 0, 0, 1};
  const D2D_RECT_F rect{0, 0, 100, 25};
  // The 11-pixel line at y0 - 3 = 8 from x = 84: gaps while no filter holds.
  auto linePixels = [&](bool checked) {
    // Drawing learns of a chosen filter through the provider's `active` function, which reads this
    // flag from the store in header.ext.
    store.checked = checked;
    CellPaint paint(100, 25);
    korvane::kit::TPainter painter(paint.image.get());
    TGridCellHeader(&header, &grid_->Style).Draw(painter, rect, {0, 0}, true);
    platform::gfx::RenderTarget* image = paint.Done();
    // Each of the 11 columns counts once, whether one or both of its pixel rows are inked. The
    // tolerance of 40 lets faint traces pass as white.
    int inked = 0;
    // An aliased line on y = 8 fills one of the two pixel rows it touches.
    for (int x = 84; x < 95; ++x)
      inked += PixelIs(image->ReadPixel(x, 7), {1, 1, 1, 1}, 40) && PixelIs(image->ReadPixel(x, 8), {1, 1, 1, 1}, 40) ? 0 : 1;
    int triangle = 0;
    for (int y = 11; y <= 15; ++y)
      for (int x = 86; x < 93; ++x) triangle += PixelIs(image->ReadPixel(x, y), {1, 1, 1, 1}, 40) ? 0 : 1;
    EXPECT_EQ(triangle, 0) << "sort mark 0 draws no triangle";
    if (HasFailure()) image->SavePng(vorntest::InstallDir() + "/grid-filter-line.png");
    return inked;
  };
  const int dashed = linePixels(false);
  const int solid = linePixels(true);
  // One of the 11 columns may be missing at an end of the solid line. The lower bound on the
  // dashed one makes sure that it is drawn at all, since an absent line would also be shorter than
  // the solid one.
  EXPECT_GE(solid, 10);
  EXPECT_GE(dashed, 5);
  EXPECT_LT(dashed, solid) << "the dashed line has gaps";
}

TEST_F(GridTest, HeaderPressOpensTheFilterOnlyOnItsButton) {
  Make(3);
  TestFilterStore store;
  TGridHeaderData header;
  header.kind = kCellHeader;
  header.ext = &store;
  const D2D_RECT_F rect{80, 0, 160, 25};
  struct Case {
    int filterMode, x, listMode;
    bool opens;
  };
  // In a header from 80 to 160 the button is the last 20 pixels: 140 and the edge 160 itself open
  // the filter, 139 does not. The list receives a mode of its own, so header modes 1, 2, 3 and 4
  // arrive as 1, 0, 2 and 3. The -1 is the recorder's starting value, left alone when nothing
  // opens.
  const Case cases[] = {{1, 140, 1, true}, {3, 150, 2, true}, {4, 160, 3, true},
                        {2, 145, 0, true}, {3, 139, -1, false}};
  for (const Case& c : cases) {
    // A fresh recorder makes the popup count and the mode belong to this case alone.
    filter_ = TestFilterList{};
    header.filterMode = c.filterMode;
    TGridCellHeader cell(&header, &grid_->Style, &filter_);
    EXPECT_EQ(cell.OnClick(rect, {c.x, 10}), c.opens) << c.x;
    EXPECT_EQ(filter_.popups, c.opens ? 1 : 0);
    EXPECT_EQ(filter_.mode, c.listMode);
    if (c.opens) {
      EXPECT_EQ(filter_.source, &store);
    }
  }
  // Without a filter store or a filter list, no press is a filter press.
  header.ext = nullptr;
  EXPECT_FALSE(TGridCellHeader(&header, &grid_->Style, &filter_).OnClick(rect, {150, 10}));
  header.ext = &store;
  EXPECT_FALSE(TGridCellHeader(&header, &grid_->Style, nullptr).OnClick(rect, {150, 10}));
}

TEST_F(GridTest, ThreeTextCellWithEmptyTextsDrawsWithoutScaling) {
  Make(3);
  TGridTripleData cell;
  cell.kind = kCellTriple9;
  cell.flags = kCellDrawText | kCellFillBack;
  cell.backColour = {0, 1, 0, 1};
  // The third text is the one that is not measured. With the other three empty there is no
  // measured width to scale by, and the cell must still draw its background.
  std::wcscpy(cell.third, L"x");
  CellPaint paint(120, 25);
  korvane::kit::TPainter painter(paint.image.get());
  TGridCellGrid(&cell, &grid_->Style, false).Draw(painter, {0, 0, 120, 25}, {1, 1}, true);
  platform::gfx::RenderTarget* image = paint.Done();
  EXPECT_TRUE(PixelIs(image->ReadPixel(60, 2), {0, 1, 0, 1}));
  // All three measured texts filled: the fourth ends at the right edge.
  std::wcscpy(cell.text, L"AB");
  std::wcscpy(cell.second, L"CD");
  std::wcscpy(cell.fourth, L"EF");
  // The first image has already been closed by Done, so the second drawing needs one of its own.
  CellPaint again(120, 25);
  korvane::kit::TPainter painter2(again.image.get());
  TGridCellGrid(&cell, &grid_->Style, false).Draw(painter2, {0, 0, 120, 25}, {1, 1}, true);
  again.Done();
}

TEST_F(GridTest, CheckBoxClickCallsBackOnlyWithUserData) {
  Make(3);
  struct Seen {
    int calls = 0;
    POINT point{};
    TGridCellData* record = nullptr;
  } seen;
  TGridCheckData check;
  check.kind = kCellCheck;
  check.click = [](void* user, TGridCellData* record, POINT p) {
    auto* s = static_cast<Seen*>(user);
    ++s->calls, s->point = p, s->record = record;
  };
  // Without user data the click still counts as handled, but the callback is not run. The callback
  // captures nothing and casts `user` unconditionally, so it depends on this.
  EXPECT_TRUE(TGridCellCheck(&check, &grid_->Style, false).OnClick({}, {3, 4}));
  EXPECT_EQ(seen.calls, 0);
  check.user = &seen;
  // Stored in the grid and clicked there: the stored copy reaches the callback.
  check.row = 2;
  check.column = 3;
  ASSERT_TRUE(grid_->SetCell(check));
  Click(CellX(3), SlotY(2));
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.record, grid_->FindCell({2, 3}));
  // The callback gets the point in grid coordinates, not relative to the cell: column 3 gives 2 +
  // 240 + 40 = 282.
  EXPECT_EQ(seen.point.x, CellX(3));
}

TEST_F(GridTest, SelectedCellIsShadedInCellModeOnly) {
  Make(3);
  TGridCellData cell;
  cell.kind = kCellText;
  const D3DCOLORVALUE white{1, 1, 1, 1};
  // The cell is drawn as selected both times. In full-row mode it must leave the shading to the
  // grid, because shading at 0.4 in both places would add up to 0.64 and miss the colour expected
  // further down.
  for (bool fullRow : {false, true}) {
    CellPaint paint(80, 25);
    korvane::kit::TPainter painter(paint.image.get());
    TGridCellBase(&cell, &grid_->Style, true).Draw(painter, {1, 1, 79, 25}, {1, 0}, fullRow);
    platform::gfx::RenderTarget* image = paint.Done();
    const D3DCOLORVALUE want = fullRow ? white : Blend(white, grid_->Style.selection, 0.4f);
    EXPECT_TRUE(PixelIs(image->ReadPixel(40, 12), want)) << fullRow << " " << vorntest::Describe(image->ReadPixel(40, 12));
  }
  // On the grid: full-row mode shades the whole row, cell mode the current column.
  grid_->SelectRow(2);
  auto full = Paint(grid_);
  const D3DCOLORVALUE shaded = Blend(grid_->Style.back, grid_->Style.selection, 0.4f);
  // Eight pixels above the slot's centre is y = 58 for row 2, four below the row's top at 54, and
  // so clear of the separator and the text.
  EXPECT_TRUE(PixelIs(full->ReadPixel(BlankX(0), SlotY(2) - 8), shaded))
      << vorntest::Describe(full->ReadPixel(BlankX(0), SlotY(2) - 8));
  EXPECT_TRUE(PixelIs(full->ReadPixel(BlankX(3), SlotY(2) - 8), shaded));
  KeepOnFailure(*full, "full-row");
  grid_->FullRowSelect = false;
  // Row 2 is still in the selection, but in cell mode the shading follows CurrentCell, so column 0
  // of the same row must be back to the plain background.
  grid_->CurrentCell = {2, 3};
  auto cellMode = Paint(grid_);
  EXPECT_TRUE(PixelIs(cellMode->ReadPixel(BlankX(0), SlotY(2) - 8), grid_->Style.back));
  EXPECT_TRUE(PixelIs(cellMode->ReadPixel(BlankX(3), SlotY(2) - 8), shaded));
  KeepOnFailure(*cellMode, "cell-mode");
}

// ---- Layout and input -----------------------------------------------------------------------

TEST_F(GridTest, AllRowsFittingShowNoBarAndIgnoreTheWheel) {
  Make(5);
  EXPECT_FALSE(grid_->HasVertScrollBar());
  // Notes left from placing the grid would spoil the check that the wheel reports nothing.
  notes_.clear();
  grid_->DoMsgMouseWheel(0, -120);
  grid_->DoMsgMouseWheel(0, 120);
  EXPECT_EQ(grid_->ScrollRow, 0);
  EXPECT_TRUE(Codes(kGridScrolled).empty());
  EXPECT_EQ(grid_->ToStoredKey({4, 1}).row, 4);
  // The client area takes the whole width less the border.
  EXPECT_FLOAT_EQ(grid_->GetClientRect().right, 500 - 1.5f);
}

TEST_F(GridTest, ArrowKeysStopAtTheFirstAndLastRows) {
  Make(30);
  // The keys are sent to the form and reach the grid only while it has the focus.
  grid_->SetFocus();
  struct Case {
    int from;
    unsigned key;
    int want;
  };
  // Row 0 is the header, so 1 is the first row the keys can reach, and 29 is the last of 30.
  const Case cases[] = {{1, VK_UP, 1}, {29, VK_DOWN, 29}, {3, VK_DOWN, 4}, {4, VK_UP, 3}};
  for (const Case& c : cases) {
    // Setting CurrentRow directly does not go through SelectRow, so the selection checked below
    // can only come from the key.
    grid_->CurrentRow = c.from;
    vorntest::KeyDown(form_, c.key);
    vorntest::KeyUp(form_, c.key);
    vorntest::RunUntilIdle();
    EXPECT_EQ(grid_->CurrentRow, c.want) << c.from;
    EXPECT_EQ(grid_->Selection, std::vector<int>{c.want});
  }
  // Down to the last row scrolled the window so that it shows it.
  grid_->CurrentRow = 29;
  vorntest::KeyDown(form_, VK_DOWN);
  vorntest::RunUntilIdle();
  EXPECT_EQ(grid_->ScrollRow, grid_->ScrollRowCount - grid_->VisibleRows);
}

TEST_F(GridTest, HeaderClickNotifiesOnlyWhenThePressBeganOnTheGrid) {
  Make(5);
  Click(CellX(1), SlotY(0));
  ASSERT_EQ(Codes(kGridClick).size(), 1u);
  // The value packs row and column, here the header row and column 1, and the position is
  // grid-local.
  EXPECT_EQ(Codes(kGridClick)[0].value, GridPair(0, 1));
  EXPECT_EQ(Codes(kGridClick)[0].x, CellX(1));
  // The filter button takes the press: no click for the header.
  TestFilterStore store;
  grid_->SetHeaderFilter(2, 3, &store);
  notes_.clear();
  // This is x = 231, ten pixels inside the right edge of column 2 and so within the 20 pixels of
  // its filter button.
  Click(1 + 3 * 80 - 10, SlotY(0));
  EXPECT_EQ(filter_.popups, 1);
  EXPECT_TRUE(Codes(kGridClick).empty());
  // A double click on the header row is not told; on a data row it is.
  notes_.clear();
  for (int slot : {0, 2}) {
    // Press has no parameter for the click count, so the double click is sent to the form
    // directly, with the grid's offset added by hand.
    vorntest::MouseDown(form_, kGridX + CellX(1), kGridY + SlotY(slot), 1, 2);
    vorntest::MouseUp(form_, kGridX + CellX(1), kGridY + SlotY(slot));
    vorntest::RunUntilIdle();
  }
  ASSERT_EQ(Codes(kGridDoubleClick).size(), 1u);
  EXPECT_EQ(Codes(kGridDoubleClick)[0].value, GridPair(2, 1));
}

TEST_F(GridTest, ColumnEdgeDraggedLeftOfItsColumnLeavesWidthOne) {
  Make(5);
  const int edge = grid_->GetColumnOffset(2);  // right edge of column 1
  Move(edge, SlotY(0));
  // MouseMode is 2 while the pointer rests on a column edge, 1 while the edge is dragged and 0
  // again after the release.
  EXPECT_EQ(grid_->MouseMode, 2);
  Press(edge, SlotY(0));
  EXPECT_EQ(grid_->MouseMode, 1);
  // Column 1 begins near x = 81, so a pointer at 20 would make its width about -61. The width is
  // held at 1 instead, which leaves the column an edge to grab again.
  Move(20, SlotY(0));
  Release(20, SlotY(0));
  EXPECT_EQ(grid_->GetColumnWidth(1), 1);
  ASSERT_EQ(Codes(kGridColumnResized).size(), 1u);
  EXPECT_EQ(Codes(kGridColumnResized)[0].value, GridPair(1, 1));
  EXPECT_EQ(grid_->MouseMode, 0);
  // Dragged right, the column grows by the distance.
  const int edge2 = grid_->GetColumnOffset(3);
  Move(edge2, SlotY(0));
  Press(edge2, SlotY(0));
  Move(edge2 + 30, SlotY(0));
  Release(edge2 + 30, SlotY(0));
  EXPECT_EQ(grid_->GetColumnWidth(2), 110);
}

TEST_F(GridTest, HeaderDragShowsItsImageAndDropsOutsideWithTargetMinusOne) {
  Make(5, 500, 200);
  grid_->ColumnDrag = true;
  Move(CellX(2), SlotY(0));
  Press(CellX(2), SlotY(0));
  Move(CellX(2) + 10, SlotY(0));
  Move(CellX(2) + 20, SlotY(0) + 4);
  ASSERT_EQ(grid_->MouseMode, 3);
  ASSERT_NE(grid_->Cursor->Form(), nullptr);
  EXPECT_TRUE(grid_->Cursor->Form()->IsShow());
  EXPECT_EQ(grid_->Cursor->Text(), L"H2");
  int fx = 0, fy = 0, cx = 0, cy = 0;
  form_->GetPos(fx, fy);
  grid_->Cursor->Form()->GetPos(cx, cy);
  // The drag image is a form of its own, placed 5 pixels right of and below the pointer.
  // Horizontally that is the form's position plus 10 + 202 + 20 + 5.
  EXPECT_EQ(cx, fx + kGridX + CellX(2) + 20 + 5);
  EXPECT_EQ(cy, fy + kGridY + SlotY(0) + 4 + 5);
  unsigned w = 0, h = 0;
  grid_->Cursor->Form()->GetSize(w, h);
  // The image has the size of the header cell: the column width by the row height of 25, without
  // the grid line.
  EXPECT_EQ(w, 80u);
  EXPECT_EQ(h, 25u);
  // Dropped below the grid's rows, on the form.
  Move(CellX(2), 300);
  Release(CellX(2), 300);
  ASSERT_EQ(Codes(kGridColumnMoved).size(), 1u);
  EXPECT_EQ(Codes(kGridColumnMoved)[0].value, GridPair(2, -1));
  EXPECT_FALSE(grid_->Cursor->Form()->IsShow());
  EXPECT_EQ(grid_->MouseMode, 0);
}

TEST_F(GridTest, ThumbDraggedToTheEndSitsFlush) {
  Make(30);
  const float thumbX = (grid_->VertTrack.left + grid_->VertTrack.right) / 2;
  const float thumbY = grid_->VertThumbPos + grid_->VertThumbLength / 2;
  Move(int(thumbX), int(thumbY));
  Press(int(thumbX), int(thumbY));
  ASSERT_TRUE(grid_->ThumbDrag);
  // The pointer goes far past the track's end, so the scroll position has to be limited to the
  // last full screenful.
  Move(int(thumbX), 400);
  Release(int(thumbX), 400);
  EXPECT_EQ(grid_->ScrollRow, grid_->ScrollRowCount - grid_->VisibleRows);
  EXPECT_FLOAT_EQ(grid_->VertThumbPos + grid_->VertThumbLength, grid_->VertTrack.bottom);
  ASSERT_FALSE(Codes(kGridScrolled).empty());
  EXPECT_EQ(Codes(kGridScrolled).back().value, grid_->ScrollRow);
  auto image = Paint(grid_);
  const Rgba thumb = GetThemeColor(8, false);
  // Three pixels above the track's end shows the thumb's colour only if the painted thumb reaches
  // down there, which the computed positions alone would not prove.
  EXPECT_TRUE(PixelIs(image->ReadPixel(int(thumbX), int(grid_->VertTrack.bottom) - 3), {thumb.r, thumb.g, thumb.b, 1}));
  KeepOnFailure(*image, "thumb");
}

TEST_F(GridTest, ThumbDragOverATrackOfNoLengthKeepsTheScrollRow) {
  // At these heights the track has no length for the thumb to travel, so a pointer movement cannot
  // be converted into rows and the drag must change nothing.
  for (float height : {14.0f, 15.0f}) {
    Make(30, 500, height);
    ASSERT_TRUE(grid_->HasVertScrollBar()) << height;
    // Two wheel steps move the grid away from row 0, so a drag that wrongly reset the position
    // would show.
    grid_->DoMsgMouseWheel(0, -120);
    grid_->DoMsgMouseWheel(0, -120);
    ASSERT_EQ(grid_->ScrollRow, 2);
    const int thumbX = int((grid_->VertTrack.left + grid_->VertTrack.right) / 2);
    const int thumbY = int(grid_->VertThumbPos + grid_->VertThumbLength / 2);
    Move(thumbX, thumbY);
    Press(thumbX, thumbY);
    ASSERT_TRUE(grid_->ThumbDrag) << height;
    Move(thumbX, thumbY + 5);
    Release(thumbX, thumbY + 5);
    EXPECT_EQ(grid_->ScrollRow, 2) << height;
    // The grid leaves the form before it is deleted, so that the form keeps no pointer to it when
    // the next one is placed.
    form_->DelInline(grid_);
    delete grid_;
  }
  grid_ = nullptr;
}

// The grid as the trader sees it, drawn through the form's own window:
// header with sort and filter marks, rows, a selected row, both bars.
TEST_F(GridTest, GridOnItsFormShowsHeaderRowsSelectionAndBars) {
  // Eight columns of 80 need 640 pixels of the 500 available, which brings up the horizontal bar
  // as well as the vertical one.
  Make(30, 500, 200, 8);
  TestFilterStore chosen, open;
  chosen.checked = true;
  grid_->SetHeaderFilter(1, 3, &chosen);  // solid line, upward mark
  grid_->SetSortMark(1, 2);
  grid_->SetHeaderFilter(3, 3, &open);  // dashed line
  grid_->SelectRow(3);
  form_->Redraw();
  vorntest::RunUntilIdle();
  const D3DCOLORVALUE shaded = Blend(grid_->Style.back, grid_->Style.selection, 0.4f);
  const Rgba thumb = GetThemeColor(8, false);
  const int gx = kGridX, gy = kGridY;
  struct Probe {
    const char* what;
    int x, y;
    D3DCOLORVALUE want;
  };
  // The probes read the form's own picture, so each point includes the grid's position on the
  // form. They lie a few pixels inside their part, apart from the border, which is the grid's
  // first pixel column.
  const Probe probes[] = {
      {"selected row", gx + BlankX(0), gy + SlotY(3) - 8, shaded},
      {"row above it", gx + BlankX(0), gy + SlotY(2) - 8, grid_->Style.back},
      {"vertical thumb", gx + int(grid_->VertTrack.left) + 4, gy + int(grid_->VertThumbPos) + 5,
       {thumb.r, thumb.g, thumb.b, 1}},
      {"horizontal thumb", gx + int(grid_->HorzThumbPos) + 5, gy + int(grid_->HorzTrack.top) + 4,
       {thumb.r, thumb.g, thumb.b, 1}},
      {"border", gx, gy + 100, grid_->Style.line},
  };
  ASSERT_TRUE(grid_->HasVertScrollBar());
  ASSERT_TRUE(grid_->HasHorzScrollBar());
  for (const Probe& p : probes)
    EXPECT_TRUE(PixelIs(vorntest::Pixel(form_, p.x, p.y), p.want))
        << p.what << ": " << vorntest::Describe(vorntest::Pixel(form_, p.x, p.y));
  // With the variable set the picture is saved even when the test passes; KeepOnFailure covers
  // only failed runs.
  if (const char* shots = std::getenv("KORVANE_GRID_SHOTS")) vorntest::BackBuffer(form_)->SavePng(std::string(shots) + "/grid-form.png");
  KeepOnFailure(*vorntest::BackBuffer(form_), "form");
}

}  // namespace
}  // namespace tvtest
