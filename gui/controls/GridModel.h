// The grid's state and arithmetic without any drawing or window: columns,
// row count and height, current cell, selection keys, the column layout pass,
// hit testing, cell rectangles, key navigation targets and the header drag
// rules. VCGridCtrl feeds it the page geometry and scroll positions it reads
// from its panel and scroll bars; tests drive it directly.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "TextUtil.h"
#include "platform/WinTypes.h"

namespace vorn {

struct GridColumn {
  int id = 0;
  std::wstring title;
  bool hasTitle = false;  // a null title is kept apart from an empty one
  int headAlign = 0;
  int cellAlign = 0;
  int hidden = 0;
  int sortMark = 0;
  int type = 0;  // 0 text, 1 check box, 2 menu
  unsigned width = 0;
  int rightEdge = 0;  // control coordinates, from the last layout pass
};

// Where the grid's page lies and how far it is scrolled.
struct GridGeometry {
  float pageX = 0, pageY = 0, pageW = 0, pageH = 0;
  float hPos = 0, vPos = 0;  // scroll positions
  bool hBarShown = false;
};

// A column's place in one paint: its index and its left and right edges.
struct ColumnSpan {
  unsigned col;
  float left, right;
};


struct GridHit {
  bool inHead = false;
  int row = -1;
  int col = -1;
};

// Modifier bits of VCBaseCtrl::GetShiftState.
constexpr unsigned short kShiftKeys = 0x01 | 0x02;
constexpr unsigned short kCtrlKeys = 0x04 | 0x08;

class GridModel {
 public:
  std::vector<GridColumn> columns;  // display order
  bool showHead = true;
  bool horzLines = true, vertLines = true;
  unsigned rowHeight = 24;
  unsigned rowCount = 0;
  unsigned fixColCount = 0;
  bool multiSelect = true;
  bool selectRow = true;
  int dragMode = 2;
  int curRow = 0, curCol = 0;
  std::set<int64_t> selection;

  // Header drag state.
  int dragState = 0;  // 0 idle, 1 resizing, 2 moving
  int pressedHeadCol = -1;
  int dragStartX = 0;
  int dragStartValue = 0;

  unsigned FixedCount() const;
  bool IsFixed(unsigned col) const { return col < FixedCount(); }
  bool ValidCol(int col) const { return col >= 0 && unsigned(col) < columns.size(); }

  // ---- Selection keys ----
  int64_t MakeCellID(int row, int col) const;
  static void MakeCell(int64_t key, int& row, int& col);
  // Returns true when the set or the current cell changed.
  void SelectCell(int row, int col);
  void SelectAll();
  void DoSelect(int row, int col, unsigned short shiftState);
  bool IsSelected(int row, int col) const { return selection.count(MakeCellID(row, col)) != 0; }
  void DeleteSelect(int row, int col) { selection.erase(MakeCellID(row, col)); }
  // Sets selectRow; true when it changed (the selection is then rebuilt
  // around the current cell).
  bool SetSelectRow(bool on);

  // ---- Layout (control coordinates) ----
  D2D_RECT_F HeadRowRect(const GridGeometry& g) const;
  D2D_RECT_F GridRect(const GridGeometry& g) const;
  // Runs the scrolled pass, then the fixed pass, storing each column's right
  // edge. When asked, collects the spans to paint: scrolled columns that
  // reach into the page, then fixed columns up to the first right of it.
  void LayoutColumns(const GridGeometry& g, std::vector<ColumnSpan>* scrolled = nullptr,
                     std::vector<ColumnSpan>* fixed = nullptr);
  float CanvasWidth() const;   // 4 + every width, hidden ones included
  float CanvasHeight() const;  // rowCount x rowHeight + 8
  GridHit HitTest(const GridGeometry& g, int x, int y) const;
  bool GetHeadRect(const GridGeometry& g, int col, D2D_RECT_F& rect) const;
  bool GetCellRect(const GridGeometry& g, int row, int col, D2D_RECT_F& rect) const;
  unsigned GetViewCount(const GridGeometry& g) const;

  // Scroll positions that bring (row, col) into view; a value stays as it
  // is when nothing needs to move on that axis.
  void ShowCellTarget(const GridGeometry& g, int row, int col, float& vPos, float& hPos) const;

  // The cell a navigation key (or the wheel, vkey 0 with delta) leads to;
  // false when the key does nothing here.
  bool KeyTarget(unsigned vkey, unsigned viewCount, int& row, int& col) const;
  bool WheelTarget(short delta, int& row, int& col) const;

  // ---- Header drags ----
  int GetNextViewColumn(int m, bool forward, int x) const;
  // Returns whether the drag is accepted.
  bool DragBegin(int dx, int x);
  // Resize: true when the width changed. Move: true when the header is to be
  // repainted (after the column has moved to its target, if any).
  bool DragOver(int x);
  void DragEnd() {
    dragState = 0;
    pressedHeadCol = -1;
  }
  // Moves column `from` to `to` one neighbour swap at a time.
  void MoveColumn(int from, int to);
};

}  // namespace vorn
