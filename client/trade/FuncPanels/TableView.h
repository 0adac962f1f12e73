// TableView: a read-only table with a header row, for the tick statistics
// and review training dialogs. Rows come from a provider (row, column ->
// text and colour), so the table holds no copy of its own; only the rows in
// view are drawn, the wheel and the keys scroll.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "korvane/VornLib.h"

namespace funcpanels {

class TableView : public VLCtrl {
 public:
  struct Column {
    std::wstring title;
    float width;   // the last column takes what is left
    bool right;    // right-aligned
  };
  struct Cell {
    std::wstring text;
    const D3DCOLORVALUE* colour = nullptr;  // null: the text colour
  };
  TableView();
  void SetColumns(std::vector<Column> columns) { columns_ = std::move(columns); }
  void SetRowCount(size_t rows);
  size_t RowCount() const { return rows_; }
  // Keeps the newest row in view when it was before.
  void SetFollowEnd(bool follow) { followEnd_ = follow; }
  void ScrollTo(size_t row);
  size_t TopRow() const { return top_; }
  int ViewRows() const;
  // Paints the table into a target at its origin (benchmarks, snapshots).
  void Paint(void* target) { OnDraw(target, 1); }
  std::function<Cell(size_t row, int column)> cell;
  std::function<bool(unsigned vkey)> onKey;  // keys the table does not use

  static constexpr float kRowHeight = 22;
  static constexpr float kBarWidth = 10;

 protected:
  void OnDraw(void* target, char full) override;
  void OnMouseWheel(unsigned short keys, short delta) override;
  void OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;

 private:
  size_t MaxTop() const;
  std::vector<Column> columns_;
  size_t rows_ = 0;
  size_t top_ = 0;
  bool followEnd_ = false;
};

}  // namespace funcpanels
