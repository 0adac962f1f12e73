// TList: the login windows' small grid of text cells (zebra rows, optional
// grid lines, a thin scroll thumb) that tells its form about clicked and
// double-clicked cells: OnCtrlNotify 1025 / 1026 with (column << 16) | row.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "korvane/vorn/VCTextPanel.h"

namespace logindesk {

class TList : public VCPanel {
 public:
  struct Cell {
    std::wstring text;  // at most 50 characters
    std::int64_t value = 0;
  };
  static int Key(int column, int row) { return (column << 16) | (row & 0xFFFF); }

  TList();

  // Ignored for a row outside the row count; replaces an existing cell.
  void SetCell(int row, int column, const wchar_t* text, std::int64_t value);
  const Cell* GetCell(int row, int column) const;
  void SetColumnWidth(int column, int width);
  void ClearCells();
  // The row under a point; -1 over the thumb, outside the rows or where no
  // column is.
  int HitTestRow(int x, int y) const;
  // The column whose drawn span holds x; -1 on a gap line or past the last.
  int ColumnAt(int x) const;
  // After the size or the row count changed: back to the top, the thumb
  // shown only when the rows do not fit.
  void UpdateScroll();

  int ColumnCount = 0;
  int RowCount = 25;
  int RowHeight = 25;
  int SelectedCell = 0;
  bool HighlightSelection = true;
  bool RowLines = true;
  bool ColumnLines = true;
  bool ScrollVisible = false;
  D2D_RECT_F ThumbRect{};
  int TopRow = 0;
  float ThumbHeight = 0;
  int VisibleRows = 13;
  int ThumbMargin = 3;
  int ThumbWidth = 8;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseWheel(unsigned short keys, short delta) override;
  void MsgDBClick(unsigned short keys, int x, int y) override;

 private:
  int RowAt(int y) const;  // -1 outside the rows
  bool InThumb(int x, int y) const;
  void PlaceThumb();
  void DragTo(int y);
  void Notify(int event);

  std::map<int, Cell> cells_;
  std::map<int, int> widths_;
  bool dragging_ = false;
  float dragX_ = 0, dragY_ = 0;
};

}  // namespace logindesk
