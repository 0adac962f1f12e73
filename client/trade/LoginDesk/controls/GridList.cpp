/*
 * Keeps a sparse map of text cells and shows the window of rows that starts at TopRow. Resizing
 * works out how many whole rows fit, then resets the scroll position and thumb. Wheel and thumb
 * drag both change TopRow first and then derive the thumb's place from it, so the two stay in
 * step. Clicks are turned into a row and column with the same geometry the drawing uses, stored in
 * SelectedCell and reported to the login form.
 */
#include "GridList.h"

#include <algorithm>
#include <cmath>

#include "LoginForm.h"
#include "LoginPainter.h"
#include "Palette.h"

namespace logindesk {

TList::TList() { SetUseFocus(1); }

void TList::SetCell(int row, int column, const wchar_t* text, std::int64_t value) {
  // RowCount must be set before cells are filled in, as rows beyond it are dropped. Key keeps only
  // 16 bits of the row, so row 65536 would otherwise overwrite row 0.
  if (row < 0 || column < 0 || row >= RowCount || row > 0xFFFF) return;
  Cell& cell = cells_[Key(column, row)];
  cell.text = text != nullptr ? text : L"";
  if (cell.text.size() > 50) cell.text.resize(50);
  cell.value = value;
}

const TList::Cell* TList::GetCell(int row, int column) const {
  // Looking up with find keeps a read from creating an empty cell; the pointer is good until
  // ClearCells.
  auto found = cells_.find(Key(column, row));
  return found != cells_.end() ? &found->second : nullptr;
}

void TList::SetColumnWidth(int column, int width) { widths_[column] = width; }

// Column widths, SelectedCell and TopRow survive the clearing.
void TList::ClearCells() { cells_.clear(); }

void TList::UpdateScroll() {
  float w = 0, h = 0;
  GetSize(w, h);
  const float fw = GetFrameWeight();
  TopRow = 0;
  if (VisibleRows >= RowCount) {
    ThumbRect.top = ThumbRect.bottom = 0;
    ScrollVisible = false;
    return;
  }
  // The thumb takes the visible share of the inner height: 13 of 25 rows with h 327 and a frame of
  // 1 gives about 169 of 325 pixels.
  ThumbHeight = static_cast<float>(VisibleRows / (RowCount + 0.0001) * (h - 2 * fw));
  ThumbRect.top = fw;
  ThumbRect.bottom = fw + ThumbHeight;
  ScrollVisible = true;
}

void TList::PlaceThumb() {
  float w = 0, h = 0;
  GetSize(w, h);
  const float fw = GetFrameWeight();
  // With those numbers the last position, TopRow 12, puts the top near 157 and the bottom near
  // 326, just inside the lower frame.
  ThumbRect.top = static_cast<float>(fw + TopRow / (RowCount + 0.0001) * (h - 2 * fw));
  ThumbRect.bottom = ThumbRect.top + ThumbHeight;
}

void TList::MsgSize(float w, float h) {
  VCPanel::MsgSize(w, h);
  const float fw = GetFrameWeight();
  ThumbRect.right = w - fw - static_cast<float>(ThumbMargin);
  ThumbRect.left = ThumbRect.right - static_cast<float>(ThumbWidth);
  // Only whole rows count, and UpdateScroll needs this number, so it has to be worked out first.
  VisibleRows = RowHeight > 0 ? static_cast<int>((h - 2 * fw) / RowHeight) : 0;
  UpdateScroll();
}

void TList::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  const float fw = GetFrameWeight();
  TPainter painter(renderTarget);
  // A cell's text keeps to its row's one line, cut at the column's end: a
  // longer one (a company and group name) would wrap and, centred on the
  // row, push its first words out of sight. The shared format's wrapping
  // is given back afterwards.
  painter.untrimmed = false;
  platform::gfx::TextFormat* format = GetLoginIconFont()->Text13;
  const platform::gfx::WordWrapping wrapping =
      format != nullptr ? format->GetWordWrapping() : platform::gfx::WordWrapping::Wrap;
  painter.FillRect({0, 0, w, h}, PaletteColor(3));
  const float rh = static_cast<float>(RowHeight);
  for (int r = TopRow, drawn = 0; r < RowCount && drawn < VisibleRows; ++r, ++drawn) {
    const float y = fw + rh * static_cast<float>(r - TopRow);
    // Stripes follow the row's own index, so a row keeps its colour while scrolling.
    painter.FillRect({fw, y, w - fw, y + rh}, PaletteColor(r % 2 == 0 ? 0 : 3));
    if (RowLines) painter.DrawLine(fw, y + rh, w - fw, y + rh, PaletteColor(1), 1);
    float x = fw;
    for (int c = 0; c < ColumnCount; ++c) {
      auto width = widths_.find(c);
      const float cw = width != widths_.end() ? static_cast<float>(width->second) : 0;
      // Just the one cell is highlighted, not its row. Key 0 is column 0 of row 0, so that cell is
      // the selected one initially.
      const bool selected = HighlightSelection && Key(c, r) == SelectedCell;
      if (const Cell* cell = GetCell(r, c))
        painter.DrawText(cell->text.c_str(), {x + 10, y, x + cw, y + rh}, PaletteColor(selected ? 12 : 9), format, 0, 2);
      if (ColumnLines) painter.DrawLine(x + cw, y, x + cw, y + rh, PaletteColor(1), 1);
      x += cw + 1;
    }
  }
  if (format != nullptr) format->SetWordWrapping(wrapping);
  painter.DrawRect({1, 1, w, h}, PaletteColor(1), false);
  if (ScrollVisible) painter.FillRect(ThumbRect, PaletteColor(13));
}

int TList::RowAt(int y) const {
  if (RowHeight <= 0) return -1;
  const int row = static_cast<int>((y - GetFrameWeight()) / RowHeight) + TopRow;
  return row < 0 || row >= RowCount ? -1 : row;
}

// Columns as drawn: each `width` pixels from its start, then the 1-pixel
// line that belongs to no column.
int TList::ColumnAt(int x) const {
  // Widths of 80 and 60 with a frame of 1 put column 0 on x 1 to 80, the line on 81 and column 1
  // from 82. A column without a set width can't be hit.
  float start = GetFrameWeight();
  for (int c = 0; c < ColumnCount; ++c) {
    auto width = widths_.find(c);
    const float cw = width != widths_.end() ? static_cast<float>(width->second) : 0;
    if (x >= start && x < start + cw) return c;
    start += cw + 1;
  }
  return -1;
}

bool TList::InThumb(int x, int y) const {
  return ScrollVisible && x >= ThumbRect.left && x <= ThumbRect.right && y >= ThumbRect.top && y <= ThumbRect.bottom;
}

int TList::HitTestRow(int x, int y) const {
  if (InThumb(x, y)) return -1;
  const int row = RowAt(y);
  return row < 0 || ColumnAt(x) < 0 ? -1 : row;
}

void TList::Notify(int event) {
  if (TLoginForm* form = LoginFormOf(this)) form->OnCtrlNotify(event, this, SelectedCell);
}

void TList::MsgMouseDown(unsigned short keys, int x, int y) {
  VCPanel::MsgMouseDown(keys, x, y);
  if (InThumb(x, y)) {
    dragging_ = true;
    // The grab point is kept relative to the thumb's centre, so the thumb doesn't jump to the
    // mouse when the drag starts.
    dragX_ = x - (ThumbRect.left + ThumbRect.right) / 2;
    dragY_ = y - (ThumbRect.top + ThumbRect.bottom) / 2;
    SetCapture();
    RedrawLater();
    return;
  }
  const int row = RowAt(y), column = ColumnAt(x);
  if (row < 0 || column < 0) return;
  // Notify sends SelectedCell, so it must be updated before the call.
  SelectedCell = Key(column, row);
  RedrawLater();
  Notify(1025);
}

void TList::MsgDBClick(unsigned short keys, int x, int y) {
  VCPanel::MsgDBClick(keys, x, y);
  if (InThumb(x, y)) return;
  const int row = RowAt(y), column = ColumnAt(x);
  if (row < 0 || column < 0) return;
  SelectedCell = Key(column, row);
  RedrawLater();
  Notify(1026);
}

void TList::MsgMouseWheel(unsigned short, short delta) {
  if (!ScrollVisible) return;
  // Each wheel message moves one row whatever the size of delta, and stops when the last row is at
  // the bottom.
  if (delta < 0) TopRow = std::min(TopRow + 1, RowCount - VisibleRows);
  else TopRow = std::max(TopRow - 1, 0);
  PlaceThumb();
  RedrawLater();
}

void TList::DragTo(int y) {
  float w = 0, h = 0;
  GetSize(w, h);
  if (h <= 0) return;
  // Turns the thumb's wanted top edge into a row, rounded to the nearest. With 25 rows, h 327, a
  // 169 pixel thumb and dragY_ 10, y 180 gives 85.5 * 25 / 327, about 6.54, so row 7.
  const double v = (y - dragY_ - ThumbHeight * 0.5) * RowCount / h;
  int top = static_cast<int>(v);
  if (v - top > 0.5) ++top;
  TopRow = std::max(std::min(top, RowCount - VisibleRows), 0);
  // Placing the thumb from the clamped TopRow makes it move in whole-row steps and keeps it inside
  // the frame.
  PlaceThumb();
  RedrawLater();
}

void TList::MsgMouseMove(unsigned short keys, int x, int y) {
  VCPanel::MsgMouseMove(keys, x, y);
  if (dragging_) DragTo(y);
}

void TList::MsgMouseUp(unsigned short keys, int x, int y) {
  VCPanel::MsgMouseUp(keys, x, y);
  if (!dragging_) return;
  // The release point is applied while the drag is still on, so the list ends where the button was
  // let go even without a last move message.
  DragTo(y);
  dragging_ = false;
  KillCapture();
}

}  // namespace logindesk
