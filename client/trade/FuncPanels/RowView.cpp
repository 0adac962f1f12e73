/*
 * Draws a scrolling list of text rows, plain or split into columns at tabs, and handles its
 * selection by mouse and keyboard. Rows and their dim flags sit in two parallel lists, while the
 * selection, the current row and the anchor are row indices into them. User input goes through
 * Pick, which updates the selection and scrolls the row into view, and then the matching callback
 * tells the owner. Changes made in code, such as Select or Clear, call none of these callbacks.
 * The first visible row, top_, is clamped between 0 and MaxTop wherever scrolling moves it.
 */
#include "RowView.h"

#include <algorithm>

#include "Panels.h"
#include "platform/gfx/Gfx.h"

namespace funcpanels {

namespace gfx = platform::gfx;

namespace {
// Built on first use and shared by all the views. Text is centred vertically, so drawing can pass
// the plain row rectangle.
const gfx::TextFormat& RowFormat() {
  static const gfx::TextFormat format = [] {
    gfx::TextFormat f(kUiFont, DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                      kUiFontSize);
    f.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
    f.SetWordWrapping(gfx::WordWrapping::NoWrap);
    f.SetTrimming({gfx::TrimmingGranularity::Character, true});
    return f;
  }();
  return format;
}
}  // namespace

RowView::RowView() { SetTabStop(1); }

void RowView::Add(std::wstring text) {
  rows_.push_back(std::move(text));
  // OnDraw indexes dim_ by row number without a check, so both lists must grow together.
  dim_.push_back(false);
  RedrawLater();
}

void RowView::SetText(size_t i, std::wstring text) {
  if (i < rows_.size()) rows_[i] = std::move(text);
  RedrawLater();
}

void RowView::SetDim(size_t i, bool dim) {
  if (i < dim_.size()) dim_[i] = dim;
  RedrawLater();
}

void RowView::Clear() {
  rows_.clear();
  dim_.clear();
  // The indices would point at rows that no longer exist, so they go together with the rows.
  selected_.clear();
  current_ = anchor_ = -1;
  top_ = 0;
  RedrawLater();
}

void RowView::Select(const std::vector<int>& rows) {
  selected_.clear();
  for (int r : rows) {
    if (r >= 0 && size_t(r) < rows_.size()) selected_.insert(r);
    // Tests what was accepted, not what was tried: with five rows and a single selection, {9, 2,
    // 3} skips 9 and selects 2.
    if (!multi_ && !selected_.empty()) break;
  }
  current_ = anchor_ = selected_.empty() ? -1 : *selected_.begin();
  if (current_ >= 0) ScrollTo(current_);
  RedrawLater();
}

// Counts whole rows, and at least 1, so that paging still moves in a very low view.
int RowView::ViewRows() const {
  float w, h;
  GetSize(w, h);
  return std::max(1, int(h / kRowHeight));
}

int RowView::MaxTop() const { return std::max(0, int(rows_.size()) - ViewRows()); }

// Moves no further than needed: with 4 visible rows and top_ at 0, row 6 gives 6 - 4 + 1 = 3,
// which shows rows 3 to 6.
void RowView::ScrollTo(int row) {
  if (row < top_) top_ = row;
  else if (row >= top_ + ViewRows()) top_ = row - ViewRows() + 1;
  top_ = std::clamp(top_, 0, MaxTop());
  RedrawLater();
}

int RowView::RowAt(int y) const {
  const int row = top_ + int(float(y) / kRowHeight);
  // The cast truncates toward zero, so a slightly negative y would count as the top row without
  // the y >= 0 test.
  return y >= 0 && row >= 0 && size_t(row) < rows_.size() ? row : -1;
}

// Returns false and leaves rect alone when all rows fit. With a height of 200, 100 rows and 10
// visible, the share of 20 is raised to the minimum of 24; top_ = 45 of 90 then puts the thumb at
// 176 / 2 = 88.
bool RowView::ThumbRect(D2D_RECT_F& rect) const {
  const int total = int(rows_.size()), view = ViewRows();
  if (total <= view) return false;
  float w, h;
  GetSize(w, h);
  const float thumb = std::max(24.f, h * float(view) / float(total));
  const float y = (h - thumb) * float(top_) / float(std::max(1, MaxTop()));
  rect = {w - kBarWidth, y, w, y + thumb};
  return true;
}

void RowView::OnDraw(void* target, char) {
  auto* rt = static_cast<gfx::RenderTarget*>(target);
  const Palette& p = Colours();
  float w, h;
  GetSize(w, h);
  rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(p.field));
  D2D_RECT_F thumb{};
  const bool bar = ThumbRect(thumb);
  const float textRight = w - (bar ? kBarWidth : 0) - 6;
  const gfx::SolidBrush text(p.fieldText), dimText(p.dimText), selText(p.selectionText), selBack(p.selection);
  // One row more than fits whole, so the partly visible row at the bottom is drawn too.
  const int last = std::min(int(rows_.size()), top_ + ViewRows() + 1);
  for (int r = top_; r < last; ++r) {
    const float y = float(r - top_) * kRowHeight;
    const bool sel = selected_.count(r) != 0;
    if (sel) rt->FillRectangle({1, y, w - (bar ? kBarWidth : 0) - 1, y + kRowHeight}, selBack);
    const gfx::SolidBrush& brush = sel ? selText : dim_[size_t(r)] ? dimText : text;
    if (columns_.empty()) {
      rt->DrawText(rows_[size_t(r)], RowFormat(), {8, y, textRight, y + kRowHeight}, brush, gfx::kDrawTextClip);
      continue;
    }
    // Tab-separated cells, each clipped to its column.
    const std::wstring& row = rows_[size_t(r)];
    size_t from = 0;
    float x = 0;
    // A row ending in a tab still gets its empty last cell, where from equals the size. After a
    // cell without a tab, from passes the size and the loop ends, leaving the other columns blank.
    for (size_t c = 0; c < columns_.size() && from <= row.size(); ++c) {
      const size_t tab = row.find(L'\t', from);
      const size_t end = tab == std::wstring::npos ? row.size() : tab;
      const float right = std::min(x + columns_[c] - 4, textRight);
      // A column too narrow for text is skipped, but x and from still advance, so later cells keep
      // their places.
      if (right > x + 8)
        rt->DrawText(std::wstring_view(row).substr(from, end - from), RowFormat(), {x + 8, y, right, y + kRowHeight},
                     brush, gfx::kDrawTextClip);
      x += columns_[c];
      from = end + 1;
    }
  }
  if (bar) {
    rt->FillRectangle({w - kBarWidth, 0, w, h}, gfx::SolidBrush(p.window));
    rt->FillRoundedRectangle({{thumb.left + 2, thumb.top + 1, thumb.right - 2, thumb.bottom - 1}, 3, 3},
                             gfx::SolidBrush(p.frame));
  }
  rt->DrawRectangle({0.5f, 0.5f, w - 0.5f, h - 0.5f}, gfx::SolidBrush(IsFocus() ? p.accent : p.frame));
}

// The row must be valid. Shift leaves the anchor in place: with the anchor at 2, Shift on 5
// selects 2 to 5, and Shift on 0 then selects 0 to 2. Ctrl toggles the row and makes it the
// anchor, even when that deselects it.
void RowView::Pick(int row, unsigned short keys) {
  if (multi_ && (keys & MK_SHIFT) && anchor_ >= 0) {
    selected_.clear();
    for (int r = std::min(row, anchor_); r <= std::max(row, anchor_); ++r) selected_.insert(r);
  } else if (multi_ && (keys & MK_CONTROL)) {
    if (selected_.erase(row) == 0) selected_.insert(row);
    anchor_ = row;
  } else {
    selected_.clear();
    selected_.insert(row);
    anchor_ = row;
  }
  current_ = row;
  ScrollTo(row);
}

void RowView::OnMouseDown(unsigned short keys, int x, int y) {
  SetFocus();
  if (!(keys & MK_LBUTTON)) return;
  float w, h;
  GetSize(w, h);
  D2D_RECT_F thumb{};
  // The bar is tested before the rows, so a press on it never changes the selection. Beside the
  // thumb it pages by one view.
  if (ThumbRect(thumb) && float(x) >= w - kBarWidth) {
    if (float(y) >= thumb.top && float(y) < thumb.bottom) {
      thumbDrag_ = true;
      dragStartY_ = y;
      dragStartTop_ = top_;
      SetCapture();
    } else {
      top_ = std::clamp(top_ + (float(y) < thumb.top ? -ViewRows() : ViewRows()), 0, MaxTop());
      Redraw();
    }
    return;
  }
  const int row = RowAt(y);
  if (row < 0) return;
  Pick(row, keys);
  Redraw();
  if (onClick) onClick();
}

void RowView::OnMouseMove(unsigned short, int, int y) {
  if (!thumbDrag_) return;
  float w, h;
  GetSize(w, h);
  D2D_RECT_F thumb{};
  if (!ThumbRect(thumb)) return;
  const float track = h - (thumb.bottom - thumb.top);
  // In a view no higher than the thumb there is no way to travel, and the division below would
  // fail.
  if (track <= 0) return;
  // Computed from the start of the drag, so rounding doesn't add up. With a track of 176 and
  // MaxTop 90, 88 pixels move 45 rows.
  top_ = std::clamp(dragStartTop_ + int(float(y - dragStartY_) * float(MaxTop()) / track), 0, MaxTop());
  Redraw();
}

void RowView::OnMouseUp(unsigned short keys, int, int y) {
  if (thumbDrag_) {
    thumbDrag_ = false;
    KillCapture();
    return;  // the end of a thumb drag is no release on a row
  }
  if ((keys & MK_LBUTTON) && onRelease) onRelease(RowAt(y) >= 0);
}

void RowView::OnMouseDbClk(unsigned short keys, int x, int y) {
  float w, h;
  GetSize(w, h);
  // MaxTop above 0 means that the bar is showing; otherwise its strip belongs to the rows.
  if (float(x) >= w - kBarWidth && MaxTop() > 0) return;
  const int row = RowAt(y);
  if (row < 0) return;
  Pick(row, 0);
  Redraw();
  if (onDouble) onDouble();
}

void RowView::OnMouseWheel(unsigned short, short delta) {
  // A standard wheel notch of 120 scrolls 3 rows, upward for a positive delta. The selection stays
  // as it is.
  top_ = std::clamp(top_ - delta / 40, 0, MaxTop());
  Redraw();
}

void RowView::OnKeyDown(uint64_t vkey, uint64_t, char) {
  // With no current row (-1), Down and Up both land on row 0.
  int row = current_;
  switch (vkey) {
    case VK_UP: row = std::max(0, current_ - 1); break;
    case VK_DOWN: row = std::min(int(rows_.size()) - 1, current_ + 1); break;
    case VK_PRIOR: row = std::max(0, current_ - ViewRows()); break;
    case VK_NEXT: row = std::min(int(rows_.size()) - 1, current_ + ViewRows()); break;
    case VK_HOME: row = 0; break;
    case VK_END: row = int(rows_.size()) - 1; break;
    default:
      if (onKey) onKey(unsigned(vkey));
      return;
  }
  // In an empty list Down and End give -1 and Home gives 0, so both tests are needed before Pick.
  if (rows_.empty() || row < 0) return;
  Pick(row, 0);
  Redraw();
  if (onClick) onClick();
}

void RowView::OnKillFocus() {
  // The border colour depends on the focus and has to be repainted.
  RedrawLater();
  if (onFocusLost) onFocusLost();
}

}  // namespace funcpanels
