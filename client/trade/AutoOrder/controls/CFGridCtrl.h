// AutoOrder's grid for the list windows: the toolkit's virtual VCGridCtrl
// with a store of its own. Rows are kept in list order (the position is the
// row number), each row a map from column key to cell; the key is the
// column's id (VC_COLUMN_INFO::id), never its display position, so a column
// the user moves keeps its cells. A re-entrant lock guards the row list in
// InsertRow, SetCellText, DeleteRow, DeleteAllRows, SortByColumn and the
// drawing; the other operations take none. InsertRow, DeleteRow and
// DeleteAllRows also set the toolkit's row count, selection and scroll
// bars, and SetCellFlag redraws: those run on the UI thread. Clicks and
// double clicks go to one IGridCtrlSpi after a hit test; a check-box
// click changes no flag by itself (the receiver toggles it).
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <mutex>

#include "korvane/vorn/VCGridCtrl.h"

namespace autoorder {

class IGridCtrlSpi {
 public:
  // row and column -1 outside the rows or columns; column is the display
  // column of the hit test.
  virtual void OnGridClick(VLCtrl* grid, bool inHead, int row, int column, unsigned short keys) = 0;
  virtual void OnGridDBClick(VLCtrl* grid, bool inHead, int row, int column, unsigned short keys) = 0;

 protected:
  virtual ~IGridCtrlSpi() = default;
};

struct CFGridCell {
  static constexpr int kMaxText = 100;
  wchar_t text[kMaxText + 1] = {};
  std::uint8_t flag = 0;                 // check state, 1 checked
  D3DCOLORVALUE colour = {0, 0, 0, 0};  // alpha 0: the grid's default
};

class CFGridCtrl : public VCGridCtrl, public VCCallback {
 public:
  using Row = std::map<int, CFGridCell>;

  explicit CFGridCtrl(IGridCtrlSpi* receiver);
  ~CFGridCtrl() override;

  // Before row index when 0 <= index < count, else appended; its column-0
  // cell gets the text (cut to 100 characters) and colour.
  void InsertRow(int index, const wchar_t* text, const D3DCOLORVALUE& colour);
  // Nothing for a row out of range; the text cut to 100. No redraw.
  void SetCellText(int row, int column, const wchar_t* text, const D3DCOLORVALUE& colour);
  // False for a row out of range or no room; else at most size - 1 units
  // and a terminator.
  bool GetCellText(int row, int column, wchar_t* buf, unsigned size);
  void SetCellFlag(int row, int column, bool value);
  std::uint8_t GetCellFlag(int row, int column);
  // The first row whose column-0 text equals the text exactly, or -1.
  int FindRow(const wchar_t* text);
  bool DeleteRow(int row);
  void DeleteAllRows();
  int GetRowCount();
  // Descending by code unit (wcscmp), stable; a missing cell is the empty
  // text. No redraw.
  void SortByColumn(int column);
  // Shows the vertical bar when the rows and header do not fit, else
  // scrolls to the top and hides it.
  void UpdateVScroll();

 protected:

  void MsgDraw(void* renderTarget) override;
  void MsgMouseWheel(unsigned short keys, short delta) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgClick(unsigned short keys, int x, int y) override;
  void MsgDBClick(unsigned short keys, int x, int y) override;
  void MsgDragEnd(int x, int y) override;
  // Left empty: the toolkit grid's own cursor (a column edge's resize
  // cursor) stays.
  void OnSetCursor(unsigned short keys, int x, int y) override;

  // The row at a number in range, else null (callers hold the lock or run
  // on the UI thread).
  Row* RowAt(int row);
  // The horizontal bar for the columns' total header width.
  void UpdateHScroll();

 private:
  void OnCellData(void* sender, unsigned row, unsigned col, int colId, VC_GRID_CELL_DATA& data);
  void OnCellNotify(void* sender, unsigned row, unsigned col, int colId, VC_GRID_CELL_NOTIFY notify);

  std::recursive_mutex lock_;
  std::list<Row> rows_;
  IGridCtrlSpi* receiver_;
};

}  // namespace autoorder
