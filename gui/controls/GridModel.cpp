// The grid's arithmetic: layout pass, hit test, rectangles, selection rules,
// navigation targets and header drags.
#include "GridModel.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vorn {

unsigned GridModel::FixedCount() const {
  return std::min<unsigned>(fixColCount, static_cast<unsigned>(columns.size()));
}

// ---- Selection ----------------------------------------------------------------------

int64_t GridModel::MakeCellID(int row, int col) const {
  uint64_t hi = static_cast<uint64_t>(static_cast<int64_t>(row)) << 32;
  uint64_t lo = selectRow ? 0u : static_cast<uint32_t>(col);
  return static_cast<int64_t>(hi | lo);
}

void GridModel::MakeCell(int64_t key, int& row, int& col) {
  row = static_cast<int>(key >> 32);
  col = static_cast<int>(static_cast<uint32_t>(key & 0xFFFFFFFF));
}

void GridModel::SelectCell(int row, int col) {
  if (!multiSelect) selection.clear();
  selection.insert(MakeCellID(row, col));
  curRow = row;
  curCol = col;
}

void GridModel::SelectAll() {
  if (!multiSelect) return;
  for (unsigned r = 0; r < rowCount; ++r) {
    if (selectRow) {
      selection.insert(MakeCellID(static_cast<int>(r), 0));
      continue;
    }
    for (unsigned c = 0; c < columns.size(); ++c)
      selection.insert(MakeCellID(static_cast<int>(r), static_cast<int>(c)));
  }
  curRow = 0;
  curCol = 0;
}

void GridModel::DoSelect(int row, int col, unsigned short shiftState) {
  if (multiSelect && (shiftState & kShiftKeys)) {
    selection.clear();
    // The range runs from the given row to the anchor; only rows that exist
    // are added, so a stale anchor far past the end cannot make the loop run
    // over billions of rows.
    int64_t lo = std::min<int64_t>(row, curRow);
    int64_t hi = std::max<int64_t>(row, curRow);
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, static_cast<int64_t>(rowCount) - 1);
    for (int64_t r = lo; r <= hi; ++r) selection.insert(MakeCellID(static_cast<int>(r), col));
    return;
  }
  if (multiSelect && (shiftState & kCtrlKeys)) {
    int64_t key = MakeCellID(row, col);
    if (selection.erase(key) == 0) {
      selection.insert(key);
      curRow = row;
      curCol = col;
    }
    return;
  }
  selection.clear();
  selection.insert(MakeCellID(row, col));
  curRow = row;
  curCol = col;
}

bool GridModel::SetSelectRow(bool on) {
  if (selectRow == on) return false;
  selectRow = on;
  selection.clear();
  SelectCell(curRow, curCol);
  return true;
}

// ---- Layout -------------------------------------------------------------------------

D2D_RECT_F GridModel::HeadRowRect(const GridGeometry& g) const {
  if (!showHead) return {0, 0, 0, 0};
  return {g.pageX, g.pageY, g.pageX + g.pageW, g.pageY + static_cast<float>(rowHeight)};
}

D2D_RECT_F GridModel::GridRect(const GridGeometry& g) const {
  D2D_RECT_F r{g.pageX, g.pageY, g.pageX + g.pageW, g.pageY + g.pageH};
  if (showHead) r.top += static_cast<float>(rowHeight);
  return r;
}

void GridModel::LayoutColumns(const GridGeometry& g, std::vector<ColumnSpan>* scrolled,
                              std::vector<ColumnSpan>* fixed) {
  const unsigned n = FixedCount();
  const float pageRight = g.pageX + g.pageW;
  if (scrolled) scrolled->clear();
  if (fixed) fixed->clear();
  float x = -g.hPos + g.pageX;
  for (unsigned i = 0; i < columns.size(); ++i) {
    GridColumn& c = columns[i];
    if (c.hidden) continue;
    float right = x + static_cast<float>(c.width);
    c.rightEdge = static_cast<int>(right);
    if (i >= n) {
      if (right >= g.pageX && x > pageRight) break;
      if (scrolled && right >= g.pageX) scrolled->push_back({i, x, right});
    }
    x = right;
  }
  float fx = g.pageX;
  for (unsigned i = 0; i < n; ++i) {
    GridColumn& c = columns[i];
    if (c.hidden) continue;
    float right = fx + static_cast<float>(c.width);
    c.rightEdge = static_cast<int>(right);
    if (fx > pageRight) break;
    if (fixed) fixed->push_back({i, fx, right});
    fx = right;
  }
}

float GridModel::CanvasWidth() const {
  double w = 4;
  for (const auto& c : columns) w += c.width;
  return static_cast<float>(w);
}

float GridModel::CanvasHeight() const {
  return static_cast<float>(static_cast<double>(rowCount) * rowHeight + 8);
}

GridHit GridModel::HitTest(const GridGeometry& g, int x, int y) const {
  GridHit hit;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  D2D_RECT_F head = HeadRowRect(g);
  D2D_RECT_F grid = GridRect(g);
  hit.inHead = head.left < fx && fx <= head.right && head.top < fy && fy <= head.bottom;
  bool inGrid = grid.left < fx && fx <= grid.right && grid.top < fy && fy <= grid.bottom;
  if (!hit.inHead && !inGrid) return hit;
  unsigned dx = static_cast<unsigned>(fx - grid.left);
  if (inGrid && !hit.inHead && rowHeight != 0) {
    int row = (static_cast<int>(g.vPos) + static_cast<int>(fy - grid.top)) / static_cast<int>(rowHeight);
    hit.row = row >= 0 && static_cast<unsigned>(row) < rowCount ? row : -1;
  }
  const unsigned n = FixedCount();
  uint64_t s = 0;
  for (unsigned i = 0; i < n; ++i) {
    const GridColumn& c = columns[i];
    if (c.hidden) continue;
    if (s < dx && dx <= s + c.width) {
      hit.col = static_cast<int>(i);
      return hit;
    }
    s += c.width;
  }
  dx += static_cast<unsigned>(static_cast<int>(g.hPos));
  s = 0;
  for (unsigned i = 0; i < columns.size(); ++i) {
    const GridColumn& c = columns[i];
    if (c.hidden) continue;
    if (s < dx && dx <= s + c.width) {
      hit.col = static_cast<int>(i);
      return hit;
    }
    s += c.width;
  }
  hit.inHead = false;
  return hit;
}

bool GridModel::GetHeadRect(const GridGeometry& g, int col, D2D_RECT_F& rect) const {
  rect = {0, 0, 0, 0};
  if (!ValidCol(col)) return false;
  const GridColumn& c = columns[static_cast<unsigned>(col)];
  D2D_RECT_F head = HeadRowRect(g);
  rect.right = static_cast<float>(c.rightEdge);
  rect.left = rect.right - static_cast<float>(c.width);
  rect.top = head.top;
  rect.bottom = head.bottom;
  if (c.hidden || c.width == 0 || rect.right <= head.left || rect.left >= head.right) return false;
  const unsigned n = FixedCount();
  if (static_cast<unsigned>(col) < n) return true;
  float fixedRight = head.left;
  for (unsigned i = 0; i < n; ++i)
    if (!columns[i].hidden) fixedRight = static_cast<float>(columns[i].rightEdge);
  return rect.right > fixedRight;
}

bool GridModel::GetCellRect(const GridGeometry& g, int row, int col, D2D_RECT_F& rect) const {
  D2D_RECT_F h;
  bool visible = GetHeadRect(g, col, h);
  if (!visible && !(h.right - h.left != 0 && h.bottom - h.top != 0)) return false;
  float top = h.bottom + static_cast<float>(static_cast<double>(row) * rowHeight) - g.vPos;
  rect = {h.left, top, h.right, top + static_cast<float>(rowHeight)};
  return rect.bottom > h.bottom && top < g.pageH;
}

unsigned GridModel::GetViewCount(const GridGeometry& g) const {
  D2D_RECT_F r = GridRect(g);
  float h = r.bottom - r.top - (g.hBarShown ? 8.0f : 0.0f);
  if (rowHeight == 0 || h <= 0) return 0;
  return static_cast<unsigned>(h / static_cast<float>(rowHeight));
}

void GridModel::ShowCellTarget(const GridGeometry& g, int row, int col, float& vPos, float& hPos) const {
  if (row != curRow) {
    double top = static_cast<double>(row) * rowHeight;
    double visible = static_cast<double>(g.pageH) - rowHeight;
    double pos = static_cast<int>(g.vPos);
    if (top < pos)
      vPos = static_cast<float>(top);
    else if (top + rowHeight > pos + visible)
      vPos = static_cast<float>(top + rowHeight - visible);
  }
  if (col != curCol && ValidCol(col)) {
    double left = 0;
    for (int i = 0; i < col; ++i) left += columns[static_cast<unsigned>(i)].width;
    double width = columns[static_cast<unsigned>(col)].width;
    double pos = g.hPos;
    if (left < pos)
      hPos = static_cast<float>(left);
    else if (left + width > pos + g.pageW)
      hPos = static_cast<float>(left + width - g.pageW);
  }
}

bool GridModel::KeyTarget(unsigned vkey, unsigned viewCount, int& row, int& col) const {
  const int64_t last = static_cast<int64_t>(rowCount) - 1;
  const int64_t lastCol = static_cast<int64_t>(columns.size()) - 1;
  const bool rows = rowCount >= 2;
  row = curRow;
  col = curCol;
  switch (vkey) {
    case 0x21:  // PageUp
      if (!rows || curRow <= 0) return false;
      row = curRow < static_cast<int64_t>(viewCount) ? 0 : curRow - static_cast<int>(viewCount);
      return true;
    case 0x22:  // PageDown
      if (!rows || curRow >= last) return false;
      row = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(curRow) + viewCount, last));
      return true;
    case 0x24:  // Home
      if (!rows) return false;
      row = 0;
      col = 0;
      return true;
    case 0x23:  // End
      if (!rows) return false;
      row = static_cast<int>(last);
      col = 0;
      return true;
    case 0x25:  // Left
      if (lastCol < 1 || curCol <= 0) return false;
      col = curCol - 1;
      return true;
    case 0x27:  // Right
      if (lastCol < 1 || curCol >= lastCol) return false;
      col = curCol + 1;
      return true;
    case 0x26:  // Up
      if (!rows || curRow <= 0) return false;
      row = curRow - 1;
      return true;
    case 0x28:  // Down
      if (!rows || curRow >= last) return false;
      row = curRow + 1;
      return true;
    default:
      return false;
  }
}

bool GridModel::WheelTarget(short delta, int& row, int& col) const {
  const int64_t last = static_cast<int64_t>(rowCount) - 1;
  row = curRow;
  col = curCol;
  if (rowCount < 2) return false;
  if (delta > 0) {
    if (curRow <= 0) return false;
    row = curRow - 1;
    return true;
  }
  if (curRow >= last) return false;
  row = curRow + 1;
  return true;
}

// ---- Header drags -------------------------------------------------------------------

int GridModel::GetNextViewColumn(int m, bool forward, int x) const {
  if (!ValidCol(m)) return -1;
  const int count = static_cast<int>(columns.size());
  if (forward) {
    const int edge = columns[static_cast<unsigned>(m)].rightEdge;
    for (int i = m + 1; i < count; ++i) {
      const GridColumn& c = columns[static_cast<unsigned>(i)];
      if (!c.hidden && c.rightEdge > edge) return i;
    }
    return -1;
  }
  if (m == 0) return -1;
  const int n = static_cast<int>(FixedCount());
  int k = n;
  for (int i = n - 1; i >= 0; --i) {
    if (!columns[static_cast<unsigned>(i)].hidden) {
      k = i + 1;
      break;
    }
  }
  int start = m;
  if (k > 0 && x <= columns[static_cast<unsigned>(k - 1)].rightEdge && k < m) start = k;
  for (int i = start - 1; i >= 0; --i)
    if (!columns[static_cast<unsigned>(i)].hidden) return i;
  return -1;
}

bool GridModel::DragBegin(int dx, int x) {
  if (!ValidCol(pressedHeadCol)) return false;
  const GridColumn& c = columns[static_cast<unsigned>(pressedHeadCol)];
  const int startX = x - dx;
  if (startX + 4 < c.rightEdge) {
    if (std::abs(dx) < 4 || dragMode == 0) return false;
    if (dragMode == 2 && IsFixed(static_cast<unsigned>(pressedHeadCol))) return false;
    dragState = 2;
    dragStartValue = c.rightEdge;
  } else {
    dragState = 1;
    dragStartValue = static_cast<int>(c.width);
  }
  dragStartX = startX;
  return true;
}

bool GridModel::DragOver(int x) {
  if (!ValidCol(pressedHeadCol)) return false;
  GridColumn& c = columns[static_cast<unsigned>(pressedHeadCol)];
  if (dragState == 1) {
    int64_t w = static_cast<int64_t>(dragStartValue) - dragStartX + x;
    unsigned width = static_cast<unsigned>(std::max<int64_t>(16, w));
    if (width == c.width) return false;
    c.width = width;
    return true;
  }
  if (dragState != 2) return false;
  const int m = pressedHeadCol;
  const int right = c.rightEdge;
  const int left = right - static_cast<int>(c.width);
  int target = -1;
  if (x < left || x > right) target = GetNextViewColumn(m, x > right, x);
  if (dragMode == 0) return false;
  if (dragMode == 2 && target >= 0 && IsFixed(static_cast<unsigned>(target))) return false;
  if (target >= 0) {
    MoveColumn(m, target);
    pressedHeadCol = target;
  }
  return true;
}

void GridModel::MoveColumn(int from, int to) {
  if (!ValidCol(from) || !ValidCol(to)) return;
  while (from < to) {
    std::swap(columns[static_cast<unsigned>(from)], columns[static_cast<unsigned>(from + 1)]);
    ++from;
  }
  while (from > to) {
    std::swap(columns[static_cast<unsigned>(from)], columns[static_cast<unsigned>(from - 1)]);
    --from;
  }
}

}  // namespace vorn
