// TShapedGrid: a grid whose rows have different heights (a number of
// RowHeight units each, RowGap apart) and whose cells may hold lines of
// text, an icon glyph with a click callback, or a child control. It scrolls
// by pixels: ScrollRow, VisibleRows and ScrollRowCount are pixel values here,
// and FirstShownRow is the first scrolled row drawn. Owners set the units of
// every row before drawing and stop filling when SetCell returns false.
// UI thread.
#pragma once
#include <map>

#include "GridCtrl.h"

namespace tradeviews {

class TShapedGrid : public TGridCtrl {
 public:
  TShapedGrid();

  std::int32_t TotalUnits = 0;
  std::int32_t RowGap = 10;
  std::map<std::int32_t, std::int32_t> RowUnits;
  std::int32_t FirstShownRow = 0;
  std::int32_t LastDrawnRow = 0;
  bool AllRowsFit = true;
  std::map<TCellKey, D2D_RECT_F> CellRects;  // on-screen rectangles of the latest pass

  void SetRowUnits(int row, int units);
  // False when the record is of the last column and its row ends below the
  // client area.
  bool RowFits(const TGridCellData& record) const;
  int FixedHeight() const;
  virtual void UpdateFirstRow();

  int GetColumnOffset(int n) const override;
  float UpdateRowCapacity(const D2D_RECT_F& rect) override;
  void ClampVertScroll() override;
  void DragVertThumbTo(D2D_POINT_2F point) override;
  void DrawRows(korvane::kit::TPainter& painter) override;
  void DrawRow(korvane::kit::TPainter& painter, int row, const D2D_RECT_F& rect) override;
  void DrawTextCell(korvane::kit::TPainter& painter, const D2D_RECT_F& rect, TCellKey key,
                    TGridCellData* record) override;
  void OnCellEvent(TCellKey key, int x, int y, int kind) override;
  TCellKey HitTest(D2D_POINT_2F point) const override;
  bool SetCell(const TGridCellData& record) override;
  TCellKey ToStoredKey(TCellKey key) const override;
  int CopyCellRecord(const TGridCellData& source, TGridStoredCell& slot) override;

 protected:
  void MsgMouseWheel(unsigned short keys, short delta) override;

 private:
  int Units(int row) const;
  int RowPixels(int row) const { return RowHeight * Units(row); }
  // The wheel's upper bound: the last row's height and gap past the end.
  int ScrollLimit() const;
};

}  // namespace tradeviews
