// TQuoteGrid: a grid for views whose rows change with every quote (the
// combination quotes, the price ladder). Header rows are stored as in any
// grid; every scrolled cell is asked of the owner's provider at the moment
// it is drawn, on a zeroed record holding only its row and column: once per
// visible scrolled cell and pass, rows in order, scrolled columns before the
// fixed ones, after one pre-draw call. Owners clear ProviderUser before they
// go. UI thread.
#pragma once
#include "GridCtrl.h"

namespace tradeviews {

class TQuoteGrid;

using QuoteCellProvider = void (*)(void* user, TQuoteGrid* grid, TGridCellData* record);
using QuotePreDraw = void (*)(void* user, TQuoteGrid* grid);

class TQuoteGrid : public TGridCtrl {
 public:
  TQuoteGrid() : TGridCtrl(false) {}

  void* ProviderUser = nullptr;  // none switches the provider off
  QuoteCellProvider CellProvider = nullptr;
  QuotePreDraw PreDraw = nullptr;

  // The stored row-0 record of a column, or none.
  TGridCellData* FindHeaderCell(int column) const;

  int DrawCell(korvane::kit::TPainter& painter, TCellKey key, const D2D_RECT_F& rect) override;
  void OnCellEvent(TCellKey key, int x, int y, int kind) override;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  const TGridCellData* DraggedHeader() const override;
};

}  // namespace tradeviews
