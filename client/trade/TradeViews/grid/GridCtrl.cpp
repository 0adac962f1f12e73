// TGridCtrl's cell store, geometry queries, selection, sort mark and header
// filters; layout, drawing and input are in GridLayout.cpp.
#include "GridCtrl.h"

#include <algorithm>
#include <cstring>

#include "GridCells.h"
#include "GridFilter.h"
#include "Globals.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Modal.h"
#include "Painter.h"
#include "platform/gfx/Gfx.h"

namespace tradeviews {
namespace {

// Keeps a grid's cell records and answers where cells lie, what is selected and which column is
// sorted or filtered. Callers speak in data rows, while Cells is keyed by the row's place on
// screen; ToStoredKey turns one into the other, so SetCell and FindCell both depend on the current
// ScrollRow. Geometry and scrolling read row counts and extents that UpdateHorzExtent sets, so it
// must run after a change of rows, widths or size. Changes reach the owner through Notify. The
// provider pointer is shared by all grids and is not owned here.
const GridFilterProvider* g_filterProvider = nullptr;  // UI thread

}  // namespace

// ---- Filter seam -------------------------------------------------------------------

void SetGridFilterProvider(const GridFilterProvider* provider) { g_filterProvider = provider; }
const GridFilterProvider* GetGridFilterProvider() { return g_filterProvider; }

bool GridFilterActive(const void* items, int filterMode) {
  // Tested before the provider is asked, so its active function is not handed null items from
  // here.
  if (items == nullptr) return false;
  if (g_filterProvider != nullptr && g_filterProvider->active != nullptr)
    return g_filterProvider->active(items, filterMode);
  return filterMode == 1 && static_cast<const wchar_t*>(items)[0] != 0;
}

// With shaped false, the shaped, icon and control kinds shrink to the plain record. CopyCellRecord
// asks that way, so it keeps only their common part. A kind without a case, such as the drop-down,
// counts as a plain record too.
int GridRecordSize(std::int32_t kind, bool shaped) {
  switch (kind) {
    case kCellHeader: return int(sizeof(TGridHeaderData));
    case kCellSplit: return int(sizeof(TGridSplitData));
    case kCellCheck: return int(sizeof(TGridCheckData));
    case kCellTriple8:
    case kCellTriple9:
    case kCellTriple10: return int(sizeof(TGridTripleData));
    case kCellShaped: return int(shaped ? sizeof(TGridShapedData) : sizeof(TGridCellData));
    case kCellIcon: return int(shaped ? sizeof(TGridIconData) : sizeof(TGridCellData));
    case kCellControl: return int(shaped ? sizeof(TGridControlData) : sizeof(TGridCellData));
    default: return int(sizeof(TGridCellData));
  }
}

// ---- Construction ----------------------------------------------------------------------

TGridCtrl::TGridCtrl(bool lightColours) : LightColours(lightColours) {
  Style.back = ThemeColour(3, lightColours);
  Style.line = ThemeColour(1, lightColours);
  Style.selection = ThemeColour(2, lightColours);
  Style.grid = this;
  textFormat_ = std::make_unique<platform::gfx::TextFormat>(L"SimSun", DWRITE_FONT_WEIGHT_NORMAL,
                                                            platform::gfx::FontStyle::Normal,
                                                            platform::gfx::FontStretch::Normal, 15.0f, L"en-us");
  // The icon-font block's SimSun 13; the painter's own format until the
  // block is made.
  DefaultFont = GetIconFont().formats[1] != nullptr ? GetIconFont().formats[1] : textFormat_.get();
  Cursor = new TGridCursor();
  Cursor->Create(nullptr, L"", 50, 50);
  Cursor->Show(false);
}

// FilterList and Cursor are raw pointers the grid owns. DefaultFont is only borrowed, from the
// icon font block or from textFormat_.
TGridCtrl::~TGridCtrl() {
  // The popup calls back into this grid: it goes with it.
  delete FilterList;
  FilterList = nullptr;
  delete Cursor;
}

// ---- Geometry ------------------------------------------------------------------------------

float TGridCtrl::Width() const {
  float w = 0, h = 0;
  GetSize(w, h);
  return w;
}

float TGridCtrl::Height() const {
  float w = 0, h = 0;
  GetSize(w, h);
  return h;
}

void TGridCtrl::SetRowCount(int count) {
  if (count == RowCount) return;
  RowCount = count;
  // This refreshes VisibleRows and ScrollRowCount, which the clamp and the bar layout below read,
  // so it has to come first. The clamp may notify the owner if the scroll row moves.
  UpdateHorzExtent();
  ClampVertScroll();
  LayoutScrollBars();
}

// Left edge of column n before scrolling: the widths of columns 0 to n-1. Widths of 40, 60 and 80
// give 100 for n = 2, and n = ColCount gives the full width. The break relies on the map being
// ordered by column.
int TGridCtrl::GetColumnOffset(int n) const {
  int sum = 0;
  for (const auto& [column, width] : ColWidths) {
    if (column >= n) break;
    if (column >= 0) sum += width;
  }
  return sum;
}

// Each row takes one pixel more than RowHeight for its line, so at height 25 row 3 starts at 78.
int TGridCtrl::GetRowOffset(int n) const { return n * (RowHeight + 1); }

bool TGridCtrl::HasVertScrollBar() const { return VisibleRows < ScrollRowCount && VertBarAllowed; }
// ArrowKeysToOwner rules the horizontal bar out altogether. HorzBarAllowed is not looked at here;
// HorzBarShown combines the two.
bool TGridCtrl::HasHorzScrollBar() const { return !ArrowKeysToOwner && HorzView < HorzExtent; }

D2D_RECT_F TGridCtrl::GetClientRect() const {
  D2D_RECT_F r{0.5f, 0.5f, Width() - 0.5f, Height() - 0.5f};
  if (DrawBorder) r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  if (HasVertScrollBar()) r.right -= 17;
  if (HorzBarShown()) r.bottom -= 9;
  return r;
}

// The origin ignores scrolling. Without columns it is left untouched, and GetCellRect then works
// from its zeroed point.
bool TGridCtrl::GetCellOrigin(TCellKey key, D2D_POINT_2F& origin) const {
  if (ColCount < 1) return false;
  origin = {float(GetColumnOffset(key.col)), float(GetRowOffset(key.row))};
  return true;
}

D2D_RECT_F TGridCtrl::GetCellRect(TCellKey key) const {
  D2D_POINT_2F o{};
  GetCellOrigin(key, o);
  return {o.x, o.y, o.x + float(GetColumnWidth(key.col)), o.y + float(RowHeight)};
}

// Moves the unscrolled rectangle to where the cell shows; fixed columns and rows stay put on their
// own axis. With height 25 and ScrollRow 2, a scrolling row 3 starts at 78 and moves up 51, to 27.
D2D_RECT_F TGridCtrl::GetCellFormRect(TCellKey key) const {
  D2D_RECT_F r = GetCellRect(key);
  if (key.col >= FixedCols) {
    r.left -= float(HorzOffset + 1);
    r.right -= float(HorzOffset + 1);
  }
  if (key.row >= FixedRows) {
    const float up = float(ScrollRow * (RowHeight + 1) - 1);
    r.top -= up;
    r.bottom -= up;
  }
  return r;
}

int TGridCtrl::GetVisibleRowCount() const {
  // Counts one row more than VisibleRows when height is left over, so the partly shown last row is
  // also filled and drawn. At height 100 and RowHeight 25, VisibleRows is 3 and 97 > 75 gives 4.
  return VisibleRows + ((Height() - 0.5f) - 1 - 1.5f > float(VisibleRows * RowHeight) ? 1 : 0);
}

void TGridCtrl::HideScrollBar(bool vertical) {
  (vertical ? VertBarAllowed : HorzBarAllowed) = false;
  LayoutScrollBars();
}

// Fixed columns do not shift and come first in the map, so they win where a scrolled column has
// slid under them. With widths 40 and 60, one fixed column, offset 10 and no margin or gap, column
// 1 spans 30 to 90, yet x = 35 gives column 0.
int TGridCtrl::ColumnAtX(D2D_POINT_2F point) const {
  float x0 = float(LeftMargin);
  for (const auto& [column, width] : ColWidths) {
    if (width == 0) continue;
    const float right = x0 + float(width);
    const float shift = column < FixedCols ? 0.0f : float(HorzOffset);
    if (x0 - shift < point.x && point.x <= right - shift) return column;
    x0 = right + float(ColGap);
  }
  return -1;
}

bool TGridCtrl::ColumnEdgeAt(D2D_POINT_2F point, int& column) const {
  int x = GetColumnOffset(FixedCols);
  for (int c = FixedCols; c < ColCount; ++c) {
    const int width = GetColumnWidth(c);
    // A zero-width column shares its right edge with the one before it; skipping it leaves that
    // edge to the visible column.
    if (width == 0) continue;
    x += width;
    const float d = point.x + float(HorzOffset) - float(x);
    if (d > -2 && d < 2) {
      column = c;
      return true;
    }
  }
  return false;
}

TCellKey TGridCtrl::HitTest(D2D_POINT_2F p) const {
  const D2D_RECT_F c = GetClientRect();
  if (p.x < c.left || p.x > c.right || p.y < c.top || p.y > c.bottom) return {};
  int row = int(p.y - c.top) / std::max(1, RowHeight + 1);
  // Only rows below the fixed ones scroll. With RowHeight 25, one fixed row and ScrollRow 10, a
  // point 60 pixels down is 60 / 26 = 2, hence row 12.
  if (row >= FixedRows) row += ScrollRow;
  const int col = ColumnAtX(p);
  if (row < 0 || row >= RowCount || col < 0 || col >= ColCount) return {};
  return {row, col};
}

POINT TGridCtrl::ScreenOrigin() const {
  int fx = 0, fy = 0;
  float gx = 0, gy = 0;
  if (GetOwnerForm() != nullptr) GetOwnerForm()->GetPos(fx, fy);
  GetFormPos(gx, gy);
  return {fx + int(gx), fy + int(gy)};
}

// Only converts the pointer's position; the result may lie outside the grid. On false, x and y are
// left as they were.
bool TGridCtrl::PointerInGrid(float& x, float& y) const {
  POINT screen{};
  if (GetOwnerForm() == nullptr || !ComGetCursorPos(&screen)) return false;
  const POINT origin = ScreenOrigin();
  x = float(screen.x - origin.x);
  y = float(screen.y - origin.y);
  return true;
}

// ---- Cell store ---------------------------------------------------------------------------

TCellKey TGridCtrl::ToStoredKey(TCellKey key) const {
  // Slots belong to screen rows: at ScrollRow 10, data row 12 lives in slot 2. After a scroll the
  // same slots answer for other data rows until the owner fills them again, which is why each move
  // has to be notified.
  if (HasVertScrollBar() && key.row >= FixedRows) key.row -= ScrollRow;
  return key;
}

int TGridCtrl::CopyCellRecord(const TGridCellData& source, TGridStoredCell& slot) {
  const int size = GridRecordSize(source.kind, false);
  if (size < 1) return 0;
  if (slot.words == nullptr || slot.size != size) {
    // Whole 64-bit words keep the record aligned; the size is rounded up, so 20 bytes take 3
    // words.
    slot.words = std::make_unique<std::uint64_t[]>((std::size_t(size) + 7) / 8);
    slot.size = size;
    slot.record()->row = slot.record()->column = -1;
  }
  // A plain byte copy: pointers inside the record are shared with the source, so what they point
  // at must outlive the slot.
  std::memcpy(slot.words.get(), &source, std::size_t(size));
  return size;
}

bool TGridCtrl::SetCell(const TGridCellData& record) {
  const TCellKey key = ToStoredKey({record.row, record.column});
  auto found = Cells.find(key);
  TGridStoredCell fresh;
  TGridStoredCell& slot = found != Cells.end() ? found->second : fresh;
  // Another kind may need another size, and the slot's lines belong to the old record, so the slot
  // starts over.
  if (found != Cells.end() && slot.record()->kind != record.kind) slot = TGridStoredCell{};
  if (CopyCellRecord(record, slot) < 1) {
    // An empty slot must not stay in the map: ResetCellFonts and the kind test above use record()
    // without a null check.
    if (found != Cells.end()) Cells.erase(found);
    return false;
  }
  if (slot.record()->font == nullptr) slot.record()->font = DefaultFont;
  if (found == Cells.end()) Cells.emplace(key, std::move(fresh));
  return true;
}

// Takes a data row. The pointer leads into the slot's own memory, so it must not be kept across a
// SetCell that changes the cell's kind or a scroll that gives the slot to another row.
TGridCellData* TGridCtrl::FindCell(TCellKey key) const {
  auto found = Cells.find(ToStoredKey(key));
  return found != Cells.end() ? found->second.record() : nullptr;
}

void TGridCtrl::ResetCellFonts() {
  // Fonts stay null until the owner stores the cells again, when SetCell fills in DefaultFont.
  for (auto& [key, slot] : Cells) slot.record()->font = nullptr;
}

// Stores the width only; extents, scroll limits and bars are stale until UpdateHorzExtent, the
// clamps and LayoutScrollBars run, as MsgMouseUp does after a resize.
void TGridCtrl::SetColumnWidth(int column, int width) { ColWidths[column] = width; }

int TGridCtrl::GetColumnWidth(int column) const {
  auto found = ColWidths.find(column);
  return found != ColWidths.end() ? found->second : 0;
}

void TGridCtrl::ResetVertScroll() { ScrollRow = 0; }
void TGridCtrl::ResetHorzScroll() { HorzOffset = 0; }

// Not a plain getter: a scroll row out of range, or one left without a bar, is set back to 0
// without a notification.
int TGridCtrl::GetScrollRow() {
  if (ScrollRow >= 0 && ScrollRow <= ScrollRowCount && HasVertScrollBar()) return ScrollRow;
  ScrollRow = 0;
  return 0;
}

int TGridCtrl::GetVisibleRange(TGridRange& range, bool reset) {
  const int visible = GetVisibleRowCount();
  const int n = std::min(ScrollRowCount, visible);
  if (reset || ScrollRowCount < visible) {
    ScrollRow = 0;
    LayoutScrollBars();
  }
  range.first = ScrollRow + FixedRows;
  // With 100 rows including one header, 10 visible and ScrollRow 20, the range is 21 to 30. With
  // the header row alone it is 1 to 0, so the owner's loop does nothing.
  range.last = std::min(range.first + n, ScrollRowCount) - 1;
  range.firstColumn = 0;
  range.lastColumn = 7;
  return ScrollRowCount - 1;
}

// ---- Selection ------------------------------------------------------------------------------

bool TGridCtrl::IsSelected(int row) const {
  return std::find(Selection.begin(), Selection.end(), row) != Selection.end();
}

void TGridCtrl::AddSelectedRow(int row) {
  if (SelectEnabled && row >= FixedRows && row < RowCount && !IsSelected(row)) Selection.push_back(row);
}

// A row out of range, such as -1, clears the selection but still becomes CurrentRow, and in a list
// longer than the view it scrolls to the top.
void TGridCtrl::SelectRow(int row) {
  if (!SelectEnabled) return;
  CurrentRow = row;
  Selection.clear();
  if (row >= FixedRows && row < RowCount) Selection.push_back(row);
  if (row >= FixedRows + ScrollRow && row < ScrollRow + std::min(VisibleRows, ScrollRowCount)) {
    RedrawLater();
    return;
  }
  if (ScrollRowCount <= VisibleRows) return RedrawLater();
  // Puts the row first under a single header row, or stops at the end. With 100 rows and 10
  // visible, row 50 gives ScrollRow 49 and row 95 gives 90.
  ScrollRow = row + VisibleRows - 1 >= ScrollRowCount ? ScrollRowCount - VisibleRows : std::max(row - 1, 0);
  LayoutScrollBars();
  Notify(kGridScrolled, ScrollRow, 0, 0);
  RedrawLater();
}

void TGridCtrl::OnCellEvent(TCellKey key, int x, int y, int kind) {
  // Selection changes first, so the owner already sees the new one when it is notified.
  SelectByClick(key);
  if (Pressed || key.row != 0) Notify(kind, key.Value(), x, y);
  // Looked up after the notification, because the owner may have refilled the cells in it.
  TGridCellData* record = FindCell(key);
  if (record != nullptr && record->kind == kCellCheck) {
    TGridCellCheck check(record, &Style, false);
    check.OnClick(GetCellRect(key), {x, y});
  }
}

void TGridCtrl::SelectByClick(TCellKey key) {
  const unsigned short shift = GetShiftState();
  const bool withShift = MultiSelect && (shift & 3) != 0;
  const bool withControl = MultiSelect && !withShift && (shift & 12) != 0;
  int anchor = -1;
  if (withShift) {
    // The first entry is the anchor and is put back first, so further Shift clicks extend from the
    // same row.
    if (!Selection.empty()) anchor = Selection.front();
    Selection.clear();
    if (anchor >= 0) Selection.push_back(anchor);
  } else if (!withControl) {
    Selection.clear();
    CurrentRow = -1;
  }
  if (key.row >= FixedRows) {
    CurrentRow = key.row;
    if (!IsSelected(key.row)) {
      if (anchor >= 0) {
        const int step = key.row > anchor ? 1 : -1;
        // With anchor 5, a click on 8 adds 6, 7 and 8, and a click on 3 adds 4 and 3.
        // AddSelectedRow drops fixed rows and duplicates.
        for (int r = anchor + step; r != key.row + step; r += step) AddSelectedRow(r);
      } else {
        AddSelectedRow(key.row);
      }
    }
  }
}

const TGridCellData* TGridCtrl::DraggedHeader() const { return FindCell(PressedCell); }

void TGridCtrl::SetSortMark(int column, int mark) {
  TGridCellData* old = FindCell({0, SortColumn});
  TGridCellData* next = FindCell({0, column});
  if (next != nullptr && next->kind != kCellHeader) return;
  // The old column is handled before the new one, so marking the same column again ends with the
  // new mark and not with 1. A header whose mark is 0 keeps 0 in both steps.
  if (old != nullptr && old->kind == kCellHeader) {
    auto* header = static_cast<TGridHeaderData*>(old);
    if (header->sortMark != 0) header->sortMark = 1;
  }
  if (next != nullptr) {
    auto* header = static_cast<TGridHeaderData*>(next);
    if (header->sortMark != 0) header->sortMark = mark;
  }
  PrevSortColumn = SortColumn;
  SortColumn = column;
  RedrawLater();
}

void TGridCtrl::SetHeaderFilter(int column, int mode, void* items) {
  TGridCellData* cell = FindCell({0, column});
  if (cell == nullptr || cell->kind != kCellHeader) return;
  auto* header = static_cast<TGridHeaderData*>(cell);
  // The owner calls this after building the items: a popup that shows the
  // old or the rebuilt ones would write past them.
  if (FilterList != nullptr) {
    FilterList->Release(header->ext);
    FilterList->Release(items);
  }
  // The pointer is kept, not the items, so the owner must keep them alive. A later SetCell on this
  // header overwrites both fields with those of its record.
  header->ext = items;
  header->filterMode = mode;
}

void TGridCtrl::OnFilterListChanged(void* grid) {
  // The void pointer is the grid that OnBindOwnerForm passed to create as user data.
  if (grid != nullptr) static_cast<TGridCtrl*>(grid)->Notify(kGridFilterChanged, 0, 0, 0);
}

void TGridCtrl::Notify(std::int32_t code, std::int64_t value, std::int32_t x, std::int32_t y) {
  if (NotifyCallback != nullptr) NotifyCallback(NotifyUser, code, value, x, y);
}

void TGridCtrl::OnBindOwnerForm() {
  if (GetOwnerForm() == nullptr) return;
  VCBaseCtrl::OnBindOwnerForm();
  if (filterAsked_) return;
  // Set before the provider is looked up, so the question is asked once per grid: one first bound
  // without a provider gets no popup on a later binding.
  filterAsked_ = true;
  const GridFilterProvider* provider = GetGridFilterProvider();
  if (provider == nullptr || provider->create == nullptr) return;
  FilterList = provider->create(GetOwnerForm(), this, &TGridCtrl::OnFilterListChanged);
}

}  // namespace tradeviews
