/*
 * Lays out, draws and hit-tests a grid whose rows differ in height, each row being a number of
 * units of RowHeight. Vertical scrolling is counted in pixels, yet drawing starts at a whole row,
 * so ScrollRow and FirstShownRow have to be moved together. DrawRows records the cell rectangles
 * that icon clicks use later, and HitTest walks the same row layout again. A change to row spacing
 * therefore has to be made in both.
 */
#include "ShapedGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GridCells.h"
#include "Painter.h"
#include "platform/gfx/Gfx.h"

namespace tradeviews {

TShapedGrid::TShapedGrid() : TGridCtrl(false) {
  RowGap = 10;
  ColGap = 3;
  LeftMargin = 8;
  FirstShownRow = FixedRows;
}

// An unknown row counts as 0 units, which also covers row -1 when the wheel code asks for the row
// before the first.
int TShapedGrid::Units(int row) const {
  auto found = RowUnits.find(row);
  return found != RowUnits.end() ? found->second : 0;
}

void TShapedGrid::SetRowUnits(int row, int units) {
  auto found = RowUnits.find(row);
  const int replaced = found != RowUnits.end() ? found->second : 0;
  // Only the difference is added, so setting a row from 2 units to 5 raises the total by 3.
  TotalUnits += units - replaced;
  RowUnits[row] = units;
}

int TShapedGrid::FixedHeight() const {
  int sum = 0, n = 0;
  for (auto it = RowUnits.begin(); it != RowUnits.end() && n < FixedRows; ++it, ++n)
    sum += it->second * RowHeight + RowGap;
  return sum;
}

// Gives the right edge of column n - 1 without a gap after it: for n = 2 and widths 100 and 50,
// with margin 8 and gap 3, 8 + 3 + 150 = 161. Stopping at the first key not below n relies on
// ascending column keys.
int TShapedGrid::GetColumnOffset(int n) const {
  int sum = LeftMargin + ColGap * (n - 1);
  for (const auto& [column, width] : ColWidths) {
    if (column >= n) break;
    if (column >= 0) sum += width;
  }
  return sum;
}

// VisibleRows and ScrollRowCount hold pixels here, not rows. Three rows of 1, 2 and 3 units at
// RowHeight 20 and gap 10 give 3 * 10 + 20 * 6 = 150.
float TShapedGrid::UpdateRowCapacity(const D2D_RECT_F& rect) {
  VisibleRows = int(rect.bottom - rect.top - float(FixedHeight()));
  int units = 0, n = 0;
  for (auto it = RowUnits.begin(); it != RowUnits.end() && n < RowCount; ++it, ++n) units += it->second;
  ScrollRowCount = RowCount * RowGap + RowHeight * units;
  return rect.bottom - rect.top;
}

// Allows scrolling further by the height of the last row and its gap. With 600 pixels of rows, 470
// visible and a last row of 50, the limit is 180. The result can be negative, so callers raise it
// to 0.
int TShapedGrid::ScrollLimit() const {
  const int n = int(RowUnits.size());
  const int g = n == 0 ? RowGap + RowHeight : RowGap + RowHeight * Units(n - 1);
  return ScrollRowCount + g - VisibleRows;
}

void TShapedGrid::ClampVertScroll() {
  const int before = ScrollRow;
  ScrollRow = HasVertScrollBar() ? std::min(std::max(ScrollRow, 0), ScrollRowCount - VisibleRows) : 0;
  if (ScrollRow == before) return;
  UpdateFirstRow();
  Notify(kGridScrolled, ScrollRow, 0, 0);
}

// Rounds up to a whole row: with one fixed row, rows of 20 pixels and gap 10, a ScrollRow of 25
// makes row 2 the first shown, because row 1 is already partly scrolled away. If no row reaches
// ScrollRow, FirstShownRow keeps its value.
void TShapedGrid::UpdateFirstRow() {
  int value = -FixedHeight();
  const int n = int(RowUnits.size());
  for (int i = 0; i < n; ++i) {
    if (value >= ScrollRow) {
      FirstShownRow = i;
      return;
    }
    value += RowPixels(i) + RowGap;
    if (value >= ScrollRow) {
      FirstShownRow = i == 0 ? (HasVertScrollBar() ? 1 : 0) : i + 1;
      return;
    }
  }
}

void TShapedGrid::MsgMouseWheel(unsigned short, short delta) {
  if (ScrollRowCount <= VisibleRows || delta == 0) return;
  const bool down = delta < 0;
  // With the last row drawn and every row fitting there is nothing below:
  // the scroll position stays with the rows shown.
  if (down && LastDrawnRow >= RowCount - 1 && AllRowsFit) return;
  // The step uses the row being left or entered, so it must be taken before FirstShownRow changes
  // below. A first row of 2 units at RowHeight 20 and gap 10 moves 50 pixels.
  if (down) ScrollRow += RowGap + Units(FirstShownRow) * RowHeight;
  else ScrollRow -= RowGap + Units(FirstShownRow - 1) * RowHeight;
  ScrollRow = std::min(std::max(ScrollRow, 0), std::max(0, ScrollLimit()));
  if (down) FirstShownRow = std::min(FirstShownRow + 1, std::max(RowCount - 1, FixedRows));
  else FirstShownRow = std::max(FirstShownRow - 1, FixedRows);
  LayoutScrollBars();
  Notify(kGridScrolled, 0, 0, 0);
  RedrawLater();
}

void TShapedGrid::DragVertThumbTo(D2D_POINT_2F point) {
  const float track = VertTrack.bottom - VertTrack.top - 12;
  if (!(track > 0)) return;  // a track of no length moves nothing
  // Half the thumb is taken off so that its middle follows the pointer. With the track from 0 to
  // 212, a thumb of 40, 1000 pixels of rows and the pointer at 70, this gives 50 * 1000 / 200 =
  // 250.
  const float v = (point.y - float(int(VertThumbLength / 2)) - VertTrack.top) * float(ScrollRowCount) / track;
  const float whole = std::floor(v);
  ScrollRow = int(whole) + (v - whole > 0.5f ? 1 : 0);
  ScrollRow = std::min(std::max(ScrollRow, 0), std::max(0, ScrollLimit()));
  UpdateFirstRow();
  // UpdateFirstRow can name a fixed row, which DrawRows would then paint a second time among the
  // scrolled ones.
  FirstShownRow = std::max(FirstShownRow, FixedRows);
  ClampScroll(1);
  LayoutScrollBars();
  Notify(kGridScrolled, 0, 0, 0);
}

void TShapedGrid::DrawRows(korvane::kit::TPainter& painter) {
  const D2D_RECT_F client = GetClientRect();
  // Cleared before the size check, so a grid without area keeps no rectangles from an earlier
  // pass.
  CellRects.clear();
  AllRowsFit = true;
  if (!(client.right > client.left) || !(client.bottom > client.top)) return;
  painter.FillRect(client, Style.back);
  painter.Target()->PushAxisAlignedClip(client);
  float y = client.top;
  bool stop = false;
  for (int row = 0; row < std::min(FixedRows, RowCount) && !stop; ++row) {
    // A fixed row's rectangle includes one RowGap and a second follows it: a row of 20 pixels with
    // gap 10 fills 30, and the next starts at 40.
    const D2D_RECT_F rect{client.left, y, client.right, y + float(RowPixels(row) + RowGap)};
    DrawRow(painter, row, rect);
    LastDrawnRow = row;
    if (client.bottom < rect.bottom) AllRowsFit = false, stop = true;
    y = rect.bottom + float(RowGap);
  }
  for (int row = std::max(FirstShownRow, 0); row < RowCount && !stop; ++row) {
    const D2D_RECT_F rect{client.left, y, client.right, y + float(RowPixels(row))};
    DrawRow(painter, row, rect);
    LastDrawnRow = row;
    // The row crossing the bottom edge is still drawn, clipped, and counts as LastDrawnRow; the
    // wheel handler reads both values.
    if (client.bottom < rect.bottom) AllRowsFit = false, stop = true;
    y = rect.bottom + float(RowGap);
  }
  painter.Target()->PopAxisAlignedClip();
}

void TShapedGrid::DrawRow(korvane::kit::TPainter& painter, int row, const D2D_RECT_F& rect) {
  const float fixedRight = rect.left + float(GetColumnOffset(FixedCols));
  float x = fixedRight - float(HorzOffset);
  for (int col = FixedCols; col < ColCount; ++col) {
    const float width = float(GetColumnWidth(col));
    const D2D_RECT_F cell{x, rect.top, x + width, rect.bottom};
    // A column partly under the fixed ones is still drawn; the fixed columns are painted
    // afterwards and cover the overlap.
    if (!(cell.right < fixedRight) && !(cell.left > rect.right)) {
      CellRects[{row, col}] = cell;
      DrawCell(painter, {row, col}, cell);
    }
    x += width + float(ColGap);
  }
  x = rect.left + float(LeftMargin);
  for (int col = 0; col < FixedCols && col < ColCount; ++col) {
    const float width = float(GetColumnWidth(col));
    const D2D_RECT_F cell{x, rect.top, x + width, rect.bottom};
    CellRects[{row, col}] = cell;
    DrawCell(painter, {row, col}, cell);
    x += width + float(ColGap);
  }
  DrawRowLine(painter, {rect.left, rect.top, rect.right + 2, rect.bottom});
}

void TShapedGrid::DrawTextCell(korvane::kit::TPainter& painter, const D2D_RECT_F& rect, TCellKey key,
                               TGridCellData* record) {
  const bool selected = IsSelected(key.row);
  switch (record != nullptr ? record->kind : -1) {
    case kCellShaped: TGridCellShaped(record, &Style, selected, RowHeight).Draw(painter, rect, key, FullRowSelect); return;
    case kCellIcon:
      TGridCellIcon(record, &Style, selected, key == HoverCell).Draw(painter, rect, key, FullRowSelect);
      return;
    case kCellControl: {
      VLCtrl* control = static_cast<TGridControlData*>(record)->control;
      if (control != nullptr) {
        // The control ends 7 units before the cell's right edge and 3 above its bottom. The base
        // drawing still follows for this kind.
        control->SetPos(rect.right - 202, rect.top + 2);
        control->SetSize(195, rect.bottom - rect.top - 5);
      }
      break;
    }
    default: break;
  }
  TGridCtrl::DrawTextCell(painter, rect, key, record);
}

TCellKey TShapedGrid::ToStoredKey(TCellKey key) const {
  // With one fixed row and row 10 shown first, row 12 maps to stored row 1 + 12 - 10 = 3.
  if (HasVertScrollBar() && key.row >= FixedRows) key.row = FixedRows + key.row - FirstShownRow;
  return key;
}

bool TShapedGrid::SetCell(const TGridCellData& record) {
  if (!TGridCtrl::SetCell(record)) return false;
  // False can thus also mean that the base accepted the record but its row runs past the bottom of
  // the client area.
  return RowFits(record);
}

bool TShapedGrid::RowFits(const TGridCellData& record) const {
  // Only the last column's record is measured, so an owner filling a row cell by cell gets the
  // answer once the row is complete.
  if (record.column != ColCount - 1) return true;
  const D2D_RECT_F client = GetClientRect();
  const float height = client.bottom - client.top;
  int sum = 0;
  for (int row = 0; row < FixedRows; ++row) {
    sum += RowPixels(row) + RowGap;
    if (float(sum) > height) return false;
  }
  for (int row = FirstShownRow; row <= record.row; ++row) {
    sum += RowPixels(row) + RowGap;
    if (float(sum) > height) return false;
  }
  return true;
}

int TShapedGrid::CopyCellRecord(const TGridCellData& source, TGridStoredCell& slot) {
  const int size = GridRecordSize(source.kind, true);
  if (slot.words == nullptr || slot.size != size) {
    slot.words = std::make_unique<std::uint64_t[]>((std::size_t(size) + 7) / 8);
    slot.size = size;
  }
  // Reads the full size of the kind, so the source must really be that larger record and not a
  // bare TGridCellData.
  std::memcpy(slot.words.get(), &source, std::size_t(size));
  if (source.kind == kCellShaped) {
    auto* stored = static_cast<TGridShapedData*>(slot.record());
    const auto& from = static_cast<const TGridShapedData&>(source);
    if (from.lines != nullptr && from.lineCount > 0) slot.lines.assign(from.lines, from.lines + from.lineCount);
    else slot.lines.clear();
    // The copied pointer still refers to the owner's array; it is redirected to the slot's lines
    // after they are filled, since assigning may move them.
    stored->lines = slot.lines.data();
    stored->lineCount = int(slot.lines.size());
  }
  return size;
}

TCellKey TShapedGrid::HitTest(D2D_POINT_2F p) const {
  const D2D_RECT_F c = GetClientRect();
  if (p.x < c.left || p.x > c.right || p.y < c.top || p.y > c.bottom) return {};
  const int col = ColumnAtX(p);
  // The rows as DrawRows lays them out.
  float top = c.top;
  int row = -1;
  for (int r = 0; r < std::min(FixedRows, RowCount) && row < 0; ++r) {
    const float bottom = top + float(RowPixels(r) + RowGap);
    if (p.y >= top && p.y <= bottom) row = r;
    top = bottom + float(RowGap);
  }
  for (int r = std::max(FirstShownRow, 0); r < RowCount && row < 0; ++r) {
    // A point in the gap between two rows belongs to neither: with rows at 0..20 and 30..50, y =
    // 25 yields the invalid key.
    if (p.y < top) break;
    const float bottom = top + float(RowPixels(r));
    if (p.y <= bottom) row = r;
    top = bottom + float(RowGap);
  }
  if (row < 0 || row >= RowCount || col < 0 || col >= ColCount) return {};
  return {row, col};
}

void TShapedGrid::OnCellEvent(TCellKey key, int x, int y, int kind) {
  if (kind == kGridRightClick) {
    CurrentRow = key.row;
    Notify(kGridRightClick, key.Value(), x, y);
    return;
  }
  TGridCellData* record = FindCell(key);
  if (record == nullptr) return;
  CurrentRow = record->row;
  if (record->kind != kCellIcon) return;
  auto rect = CellRects.find(key);
  // A cell that was not drawn in the last pass has no rectangle, and its click is dropped.
  if (rect != CellRects.end()) TGridCellIcon(record, &Style, false, false).OnClick(rect->second, {x, y});
}

}  // namespace tradeviews
