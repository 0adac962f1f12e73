// The grids built on TGridCtrl (the quote grid asking its owner for every
// scrolled cell, the shaped grid of rows of different heights) and the
// popup base with its placement, close button and dragging.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <utility>

#include "GridFixture.h"
#include "Globals.h"
#include "IconFont.h"
#include "Modal.h"
#include "QuoteGrid.h"
#include "ShapedGrid.h"
#include "TestForms.h"

namespace tvtest {
namespace {

using namespace tradeviews;

// Points for the mouse tests: columns are taken as 80 wide and rows as 26 high, behind a 2-pixel
// edge. QuoteX(1) is 122, the middle of column 1, and QuoteY(3) is 92, inside the fourth slot from
// the top.
constexpr int kPitch = 26;
int QuoteX(int col) { return 2 + col * 80 + 40; }
int QuoteY(int slot) { return 2 + slot * kPitch + 12; }

// ---- Quote grid -------------------------------------------------------------------------

class QuoteGridTest : public GridFixture {
 protected:
  // Filled by the two callbacks below, which get it through ProviderUser. Assigning {} to it
  // starts a new count.
  struct Provided {
    std::vector<std::pair<int, int>> cells;
    int preDraws = 0;
    // Stays -1 until the first PreDraw, which stores how many cells had been asked for by then; 0
    // therefore means PreDraw came before them all.
    int preDrawBeforeCells = -1;
    int dirty = 0;  // records that were not zero apart from row and column
  };
  void Make(int rows, int fixedCols = 0) {
    grid_ = new TQuoteGrid();
    grid_->FixedCols = fixedCols;
    Place(grid_, rows, 5, 500, 200);
    grid_->ProviderUser = &provided_;
    grid_->PreDraw = [](void* user, TQuoteGrid*) {
      auto* p = static_cast<Provided*>(user);
      if (p->preDraws++ == 0) p->preDrawBeforeCells = int(p->cells.size());
    };
    grid_->CellProvider = [](void* user, TQuoteGrid*, TGridCellData* record) {
      auto* p = static_cast<Provided*>(user);
      // The expected record is blank except for row and column, and the comparison goes over the
      // whole struct byte by byte, so text or flags left from an earlier cell count as dirty.
      TGridCellData zero;
      zero.row = record->row;
      zero.column = record->column;
      if (std::memcmp(&zero, record, sizeof zero) != 0) ++p->dirty;
      p->cells.emplace_back(record->row, record->column);
      std::swprintf(record->text, 260, L"q%d", record->row);
      record->flags = kCellDrawText;
    };
  }
  TQuoteGrid* grid_ = nullptr;
  Provided provided_;
};

TEST_F(QuoteGridTest, NothingIsDrawnWhileUpdating) {
  Make(26);
  grid_->Updating = true;
  // The magenta clear colour serves as a marker: if it is still there at (5, 60) after the paint,
  // the grid drew nothing at that point.
  auto held = Paint(grid_, {1, 0, 1, 1});
  EXPECT_TRUE(PixelIs(held->ReadPixel(5, 60), {1, 0, 1, 1})) << "not even the background";
  EXPECT_EQ(provided_.preDraws, 0);
  grid_->Updating = false;
  auto drawn = Paint(grid_, {1, 0, 1, 1});
  EXPECT_TRUE(PixelIs(drawn->ReadPixel(5, 60), grid_->Style.back));
  KeepOnFailure(*drawn, "quote");
}

TEST_F(QuoteGridTest, ProviderFillsEachVisibleScrolledCellOncePerPassInOrder) {
  Make(26, 1);
  grid_->DoMsgMouseWheel(0, -120);
  // Drops whatever was recorded up to here, so that the counts below belong to a single paint.
  provided_ = {};
  Paint(grid_);
  std::vector<std::pair<int, int>> want;
  // The header takes one of the n rows, so the loop expects n - 1 scrolled rows. With ScrollRow at
  // 1 and n at 7 these are rows 2 to 7.
  const int n = std::min(grid_->GetVisibleRowCount(), grid_->ScrollRowCount);
  for (int row = grid_->ScrollRow + 1; row < grid_->ScrollRow + n; ++row) {
    for (int col = 1; col < 5; ++col) want.emplace_back(row, col);
    // The fixed column 0 comes after the scrolled columns of its row. Comparing the whole vectors
    // checks this order and also catches a cell asked for twice.
    want.emplace_back(row, 0);
  }
  EXPECT_EQ(provided_.cells, want);
  EXPECT_EQ(provided_.preDraws, 1);
  EXPECT_EQ(provided_.preDrawBeforeCells, 0);
  EXPECT_EQ(provided_.dirty, 0) << "each record arrives zeroed with its row and column";
  // Header rows come from the store, never from the provider.
  for (const auto& cell : provided_.cells) EXPECT_GE(cell.first, 1);
}

TEST_F(QuoteGridTest, HeaderPressWhileScrolledReachesTheFilterButton) {
  Make(26);
  TestFilterStore store;
  grid_->SetHeaderFilter(2, 4, &store);
  for (int i = 0; i < 3; ++i) grid_->DoMsgMouseWheel(0, -120);
  // Three notches must have moved the grid by three rows, otherwise the press below would not test
  // a scrolled header.
  ASSERT_EQ(grid_->ScrollRow, 3);
  notes_.clear();
  // Columns 0 to 2 end at 242, so x = 234 is eight pixels inside the right edge of column 2, the
  // column given the filter.
  Click(2 + 3 * 80 - 8, QuoteY(0));
  EXPECT_EQ(filter_.popups, 1);
  EXPECT_EQ(filter_.mode, 3);
  EXPECT_EQ(filter_.source, &store);
  EXPECT_TRUE(Codes(kGridClick).empty()) << "the button took the press";
}

TEST_F(QuoteGridTest, RightClickIsToldForScrolledRowsUnlessThePressBeganOnTheGrid) {
  Make(26);
  struct Case {
    bool pressOnGrid;
    int slot;
    bool told;
  };
  // Slot 0 is the header: it is told only when the press began on the grid, while the scrolled row
  // in slot 3 is told even when the press began elsewhere.
  const Case cases[] = {{false, 0, false}, {false, 3, true}, {true, 0, true}};
  for (const Case& c : cases) {
    notes_.clear();
    if (c.pressOnGrid) {
      Move(QuoteX(1), QuoteY(c.slot));
      Press(QuoteX(1), QuoteY(c.slot), 2);
    } else {
      Move(600, 300);  // on the form, off the grid
      Press(600, 300, 2);
      Move(QuoteX(1), QuoteY(c.slot));
    }
    Release(QuoteX(1), QuoteY(c.slot), 2);
    EXPECT_EQ(Codes(kGridRightClick).size(), c.told ? 1u : 0u) << c.pressOnGrid << " " << c.slot;
  }
}

// ---- Shaped grid ---------------------------------------------------------------------------

class ShapedGridTest : public GridFixture {
 protected:
  // `rows` rows (one header) of `units` units each, two columns of 100.
  void Make(int rows, int units, float h) {
    // The form gets the grid through AddInline and the fixture keeps only a plain pointer, which
    // nothing here deletes.
    grid_ = new TShapedGrid();
    for (int r = 0; r < rows; ++r) grid_->SetRowUnits(r, units);
    grid_->ColCount = 2;
    grid_->FixedRows = 1;
    grid_->FirstShownRow = 1;
    grid_->NotifyUser = this;
    grid_->NotifyCallback = &GridFixture::Record;
    grid_->SetColumnWidth(0, 100);
    grid_->SetColumnWidth(1, 100);
    form_->AddInline(grid_);
    grid_->SetPos(kGridX, kGridY);
    grid_->SetSize(400, h);
    grid_->SetRowCount(rows);
    // The extent and the scroll bars are worked out last, after the column widths, the size and
    // the row count have been set.
    grid_->UpdateHorzExtent();
    grid_->LayoutScrollBars();
  }
  TShapedGrid* grid_ = nullptr;
};

TEST_F(ShapedGridTest, RowsThatAllFitIgnoreTheWheel) {
  Make(3, 1, 300);
  EXPECT_EQ(grid_->TotalUnits, 3);
  Paint(grid_);
  EXPECT_TRUE(grid_->AllRowsFit);
  grid_->DoMsgMouseWheel(0, -120);
  EXPECT_EQ(grid_->ScrollRow, 0);
  EXPECT_EQ(grid_->FirstShownRow, 1);
  EXPECT_TRUE(Codes(kGridScrolled).empty());
}

TEST_F(ShapedGridTest, WheelDownOnceTheLastRowIsDrawnAndFitsChangesNothing) {
  Make(10, 2, 300);
  // Ten rows of 60 need 600 in a grid 300 high, so there must be something to scroll; without that
  // the loop below would prove nothing.
  ASSERT_GT(grid_->ScrollRowCount, grid_->VisibleRows);
  int guard = 0;
  // Painting again after each notch lets LastDrawnRow and AllRowsFit describe the new position.
  // The guard ends the loop after 20 notches if the bottom is never reached.
  for (Paint(grid_); !(grid_->LastDrawnRow == 9 && grid_->AllRowsFit) && guard < 20; Paint(grid_), ++guard)
    grid_->DoMsgMouseWheel(0, -120);
  ASSERT_LT(guard, 20);
  const int first = grid_->FirstShownRow, scroll = grid_->ScrollRow;
  notes_.clear();
  grid_->DoMsgMouseWheel(0, -120);
  EXPECT_EQ(grid_->FirstShownRow, first);
  EXPECT_EQ(grid_->ScrollRow, scroll);
  EXPECT_TRUE(Codes(kGridScrolled).empty());
  // Up goes back one row and tells the owner with value 0.
  grid_->DoMsgMouseWheel(0, 120);
  EXPECT_EQ(grid_->FirstShownRow, first - 1);
  ASSERT_EQ(Codes(kGridScrolled).size(), 1u);
  EXPECT_EQ(Codes(kGridScrolled)[0].value, 0);
}

TEST_F(ShapedGridTest, LastColumnCellBelowTheClientAreaIsStoredButDoesNotFit) {
  Make(10, 2, 300);
  TGridCellData cell;
  cell.column = 1;
  cell.row = 2;
  // The header and rows 1-2 take 180 of the 297, so this cell fits.
  EXPECT_TRUE(grid_->SetCell(cell));
  cell.row = 6;  // 60 per row: the header and rows 1-6 need 420 of 297
  EXPECT_FALSE(grid_->SetCell(cell));
  // A false result speaks only of the fit: the cell was stored all the same and can be looked up.
  EXPECT_NE(grid_->FindCell({6, 1}), nullptr);
  cell.column = 0;  // only the last column answers for the fit
  EXPECT_TRUE(grid_->SetCell(cell));
}

TEST_F(ShapedGridTest, ControlOfANarrowCellIsPlacedLeftOfIt) {
  Make(3, 2, 300);
  auto* control = new VCBaseCtrl();
  form_->AddInline(control);
  TGridControlData cell;
  cell.kind = kCellControl;
  cell.row = 1;
  cell.column = 0;
  cell.control = control;
  ASSERT_TRUE(grid_->SetCell(cell));
  Paint(grid_);
  // The rectangle is read after the paint, and at() throws if no rectangle was recorded for the
  // cell.
  const D2D_RECT_F rect = grid_->CellRects.at({1, 0});
  float x = 0, y = 0, w = 0, h = 0;
  control->GetPos(x, y);
  control->GetSize(w, h);
  // The control is 195 wide and starts 202 left of the cell's right edge, so it ends 7 pixels
  // short of that edge. In a column of 100 it must therefore begin well outside the cell.
  EXPECT_FLOAT_EQ(x, rect.right - 202);
  EXPECT_LT(x, rect.left);
  EXPECT_FLOAT_EQ(y, rect.top + 2);
  EXPECT_FLOAT_EQ(w, 195);
  EXPECT_FLOAT_EQ(h, rect.bottom - rect.top - 5);
}

TEST_F(ShapedGridTest, IconUnderThePointerTakesTheHoverColour) {
  ASSERT_TRUE(GetIconFont().fontFile) << "the installation's icon font";
  Make(3, 2, 300);
  TGridIconData icon;
  icon.kind = kCellIcon;
  icon.row = 1;
  icon.column = 1;
  icon.glyph = GetIconFont().glyphs[9];
  icon.hoverColour = {1, 0, 0, 1};
  icon.fontCollection = &GetIconFont();
  icon.font = GetIconFont().formats[5];
  struct Clicks {
    int n = 0;
  } clicks;
  icon.user = &clicks;
  icon.click = [](void* user, TGridCellData*, POINT) { ++static_cast<Clicks*>(user)->n; };
  ASSERT_TRUE(grid_->SetCell(icon));
  TShapedLine lines[2];
  std::wcscpy(lines[0].first, L"cu2309 buy 1 @ 68010");
  std::wcscpy(lines[0].second, L"09:31:05");
  lines[0].band = {0.96f, 0.96f, 0.97f, 1};
  std::wcscpy(lines[1].first, L"filled 1");
  lines[1].band = {1, 1, 1, 1};
  TGridShapedData shaped;
  shaped.kind = kCellShaped;
  shaped.row = 1;
  shaped.column = 0;
  shaped.indent = 6;
  shaped.flags = kCellOwnColour;
  shaped.textColour = {0.2f, 0.2f, 0.2f, 1};
  // Widening column 0 moves the icon's column to the right, so the icon's rectangle is looked up
  // only after a paint and not worked out beforehand.
  grid_->SetColumnWidth(0, 230);
  shaped.lines = lines;
  shaped.lineCount = 2;
  ASSERT_TRUE(grid_->SetCell(shaped));
  lines[0].first[0] = 0;  // the grid keeps its own copy of the lines
  EXPECT_STREQ(static_cast<TGridShapedData*>(grid_->FindCell({1, 0}))->lines[0].first, L"cu2309 buy 1 @ 68010");
  // Counts the pixels of the icon's cell that are near pure red, with a tolerance of 60 for the
  // soft edges of the glyph.
  auto red = [&](const platform::gfx::RenderTarget& image) {
    const D2D_RECT_F r = grid_->CellRects.at({1, 1});
    int n = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
      for (int x = int(r.left); x < int(r.right); ++x) n += PixelIs(image.ReadPixel(x, y), {1, 0, 0, 1}, 60) ? 1 : 0;
    return n;
  };
  // The count without hover must be 0; only then does red in the second paint prove the hover
  // colour. This paint also precedes the lookup of the rectangle whose centre is used for the
  // pointer.
  auto plain = Paint(grid_);
  EXPECT_EQ(red(*plain), 0);
  const D2D_RECT_F r = grid_->CellRects.at({1, 1});
  const int cx = int((r.left + r.right) / 2), cy = int((r.top + r.bottom) / 2);
  Move(cx, cy);
  ASSERT_TRUE(grid_->HoverCell == (TCellKey{1, 1}));
  auto hovered = Paint(grid_);
  EXPECT_GT(red(*hovered), 5);
  if (const char* shots = std::getenv("KORVANE_GRID_SHOTS")) hovered->SavePng(std::string(shots) + "/shaped-icon.png");
  KeepOnFailure(*hovered, "icon-hover");
  // Press and release at the same point must call the icon's handler exactly once and also make
  // its row the current one.
  Press(cx, cy);
  Release(cx, cy);
  EXPECT_EQ(clicks.n, 1);
  EXPECT_EQ(grid_->CurrentRow, 1);
}

// ---- Popup base -----------------------------------------------------------------------------

TEST(ModalPlacement, LargerThanTheFormGoesToItsCornerThenToTheMonitorCentre) {
  const RECT monitor{0, 0, 1920, 1080};
  struct Case {
    int x, y, w, h, pw, ph;
    POINT want;
  };
  // Centred: 1000 + (600 - 200) / 2 = 1200 and 500 + (400 - 100) / 2 = 650. In the last case 1700
  // + 400 = 2100 passes the monitor's 1920, so the popup goes to (1920 - 400) / 2 = 760 and (1080
  // - 250) / 2 = 415.
  const Case cases[] = {
      {1200, 800, 300, 200, 400, 250, {1200, 800}},  // larger: the form's corner
      {1000, 500, 600, 400, 200, 100, {1200, 650}},  // smaller: centred on the form
      {1700, 900, 300, 200, 400, 250, {760, 415}},   // would leave the monitor
  };
  for (const Case& c : cases) {
    const POINT at = PlaceOverForm(c.x, c.y, c.w, c.h, c.pw, c.ph, monitor);
    EXPECT_EQ(at.x, c.want.x) << c.x;
    EXPECT_EQ(at.y, c.want.y) << c.y;
  }
}

class ModalTest : public GridFixture {};

TEST_F(ModalTest, ReleaseOnTheCloseButtonEdgeCloses) {
  TModal modal;
  ASSERT_TRUE(modal.Create(form_, L"Filter", 300, 200));
  // The button is 15 wide and ends 12 pixels before the right edge of the 300-wide popup.
  EXPECT_EQ(modal.CloseRect().left, 273);
  EXPECT_EQ(modal.CloseRect().right, 288);
  modal.Show(true);
  vorntest::RunUntilIdle();
  ASSERT_TRUE(modal.Form()->IsShow());
  const RECT close = modal.CloseRect();
  vorntest::MouseMove(modal.Form(), close.right + 1, close.bottom);
  vorntest::MouseDown(modal.Form(), close.right + 1, close.bottom);
  vorntest::MouseUp(modal.Form(), close.right + 1, close.bottom);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(modal.Form()->IsShow()) << "one pixel outside";
  // The right and bottom edges count as part of the button here, unlike PtInRect, which leaves
  // them out. The corner itself must hover and close, while one pixel further right must not.
  vorntest::MouseMove(modal.Form(), close.right, close.bottom);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(modal.CloseHovered());
  vorntest::MouseDown(modal.Form(), close.right, close.bottom);
  vorntest::MouseUp(modal.Form(), close.right, close.bottom);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(modal.Form()->IsShow()) << "a modeless popup hides";
}

TEST_F(ModalTest, DraggingMovesThePopupUnlessMaximised) {
  TModal modal;
  ASSERT_TRUE(modal.Create(form_, L"Drag", 300, 200));
  // A known start makes the result exact: the drag goes from (100, 100) to (130, 120), so the
  // popup must move by 30 and 20 to (330, 320).
  modal.Form()->SetPos(300, 300);
  modal.Show(true);
  vorntest::RunUntilIdle();
  auto drag = [&] {
    vorntest::MouseMove(modal.Form(), 100, 100);
    vorntest::MouseDown(modal.Form(), 100, 100);
    vorntest::MouseMove(modal.Form(), 130, 120);
    vorntest::MouseUp(modal.Form(), 130, 120);
    vorntest::RunUntilIdle();
  };
  drag();
  int x = 0, y = 0;
  modal.Form()->GetPos(x, y);
  EXPECT_EQ(x, 330);
  EXPECT_EQ(y, 320);
  modal.Form()->ShowMax();
  vorntest::RunUntilIdle();
  // Without this check a popup that failed to maximise would make the second half test the wrong
  // state.
  ASSERT_TRUE(modal.Form()->IsMax());
  int mx = 0, my = 0;
  // The maximised position is read, not assumed, and the same drag must leave it unchanged.
  modal.Form()->GetPos(mx, my);
  drag();
  modal.Form()->GetPos(x, y);
  EXPECT_EQ(x, mx);
  EXPECT_EQ(y, my);
}

}  // namespace
}  // namespace tvtest
