/*
 * Draws scrolled cells from records that the owner's provider fills on the stack during painting,
 * while header rows go through the base grid's drawing. A drawing pass calls the pre-draw hook
 * first, then DrawGrid. Mouse presses and cell events end in the base grid's press handling,
 * selection and notifications.
 */
#include "QuoteGrid.h"

#include <algorithm>
#include <cstring>

#include "GridCells.h"

namespace tradeviews {
namespace {

// The largest record a provider can fill: zeroing more would only cost time.
constexpr std::size_t kProvidedRecordBytes =
    std::max({sizeof(TGridHeaderData), sizeof(TGridSplitData), sizeof(TGridCheckData), sizeof(TGridTripleData)});

}  // namespace

TGridCellData* TQuoteGrid::FindHeaderCell(int column) const { return FindCell({0, column}); }

const TGridCellData* TQuoteGrid::DraggedHeader() const { return FindHeaderCell(PressedCell.col); }

void TQuoteGrid::MsgDraw(void* renderTarget) {
  if (Updating || renderTarget == nullptr) return;
  if (ProviderUser != nullptr && PreDraw != nullptr) PreDraw(ProviderUser, this);
  DrawGrid(renderTarget);
}

int TQuoteGrid::DrawCell(korvane::kit::TPainter& painter, TCellKey key, const D2D_RECT_F& rect) {
  if (ProviderUser == nullptr || CellProvider == nullptr || key.row < FixedRows)
    return TGridCtrl::DrawCell(painter, key, rect);
  // The negated comparisons also reject NaN edges, and the provider is not asked for a cell
  // without area.
  if (!(rect.right > rect.left) || !(rect.bottom > rect.top)) return -1;
  TGridCellBuffer buffer;
  static_assert(kProvidedRecordBytes <= sizeof buffer);
  // The buffer's constructor leaves it uninitialised, so this gives the provider empty texts and
  // null pointers to start from.
  std::memset(buffer.bytes, 0, kProvidedRecordBytes);
  buffer.base.row = key.row;
  buffer.base.column = key.col;
  CellProvider(ProviderUser, this, &buffer.base);
  TGridCellData* record = &buffer.base;
  const bool rowSelected = IsSelected(key.row);
  switch (record->kind) {
    case kCellHeader: RenderRecord(painter, record, key, rect, false); break;
    case kCellSplit:
    case kCellCheck: RenderRecord(painter, record, key, rect, rowSelected); break;
    default:
      // With row 5 selected, FullRowSelect off and the current column 2, only cell (5, 2) is drawn
      // selected.
      RenderRecord(painter, record, key, rect, rowSelected && (FullRowSelect || key.col == CurrentCell.col));
      break;
  }
  return record->kind;
}

void TQuoteGrid::MsgMouseDown(unsigned short, int x, int y) {
  const TCellKey key = HitTest({float(x), float(y)});
  PressAt(x, y, key.col >= 0 ? FindHeaderCell(key.col) : nullptr);
}

void TQuoteGrid::OnCellEvent(TCellKey key, int x, int y, int kind) {
  SelectByClick(key);
  if (kind == kGridClick || kind == kGridRightClick) RedrawLater();
  // Row 3, column 2 travels as 3 + 2 * 2^32 = 8589934595.
  if (Pressed || key.row >= FixedRows) Notify(kind, key.Value(), x, y);
}

}  // namespace tradeviews
