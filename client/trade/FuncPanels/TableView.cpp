/*
 * Draws a scrollable table whose cells are fetched from the cell provider while painting. The
 * wheel and keys compute a new top row and pass it to ScrollTo, which clamps it and asks for a
 * redraw. SetRowCount must be called when the provider's data grows or shrinks, since the row
 * count bounds both drawing and scrolling.
 */
#include "TableView.h"

#include <algorithm>

#include "Panels.h"
#include "platform/gfx/Gfx.h"

namespace funcpanels {

namespace gfx = platform::gfx;

namespace {
gfx::TextFormat CellFormat(bool right, bool bold) {
  gfx::TextFormat f(kUiFont, bold ? DWRITE_FONT_WEIGHT_SEMI_BOLD : DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal,
                    gfx::FontStretch::Normal, kUiFontSize);
  f.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
  f.SetTextAlignment(right ? gfx::TextAlignment::Trailing : gfx::TextAlignment::Leading);
  f.SetWordWrapping(gfx::WordWrapping::NoWrap);
  f.SetTrimming({gfx::TrimmingGranularity::Character, true});
  return f;
}
const gfx::TextFormat& Format(bool right, bool bold) {
  // The order must match the index below: right adds 1, bold adds 2, so a bold right-aligned title
  // uses entry 3.
  static const gfx::TextFormat formats[4] = {CellFormat(false, false), CellFormat(true, false),
                                             CellFormat(false, true), CellFormat(true, true)};
  return formats[(right ? 1 : 0) + (bold ? 2 : 0)];
}
}  // namespace

TableView::TableView() { SetTabStop(1); }

int TableView::ViewRows() const {
  float w, h;
  GetSize(w, h);
  // One row height goes to the header: at height 250, (250 - 22) / 22 gives 10 whole rows. At
  // least 1, so a tiny view can still scroll and page.
  return std::max(1, int((h - kRowHeight) / kRowHeight));
}

// The comparison guards the unsigned subtraction: 100 rows with 10 in view give 90, 5 rows give 0.
size_t TableView::MaxTop() const { return rows_ > size_t(ViewRows()) ? rows_ - size_t(ViewRows()) : 0; }

void TableView::SetRowCount(size_t rows) {
  // Must be taken before rows_ changes, as MaxTop depends on it: at top 90 of 100 rows the view
  // counts as at the end, and 101 rows then move it to 91.
  const bool atEnd = top_ >= MaxTop();
  rows_ = rows;
  if (followEnd_ && atEnd) top_ = MaxTop();
  top_ = std::min(top_, MaxTop());
  RedrawLater();
}

void TableView::ScrollTo(size_t row) {
  top_ = std::min(row, MaxTop());
  RedrawLater();
}

void TableView::OnDraw(void* target, char) {
  auto* rt = static_cast<gfx::RenderTarget*>(target);
  const Palette& p = Colours();
  float w, h;
  GetSize(w, h);
  rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(p.field));
  rt->FillRectangle({0, 0, w, kRowHeight}, gfx::SolidBrush(p.title));
  const bool bar = rows_ > size_t(ViewRows());
  const float right = w - (bar ? kBarWidth : 0);
  const gfx::SolidBrush text(p.fieldText), head(p.dimText), line(p.frame);
  auto columnsAt = [&](float y, auto&& draw) {
    float x = 0;
    for (size_t c = 0; c < columns_.size(); ++c) {
      // The last column ignores its own width and runs to the scroll bar or edge, never below
      // zero.
      const float cw = c + 1 == columns_.size() ? std::max(0.f, right - x) : columns_[c].width;
      draw(int(c), D2D_RECT_F{x + 8, y, x + cw - 8, y + kRowHeight});
      x += cw;
    }
  };
  columnsAt(0, [&](int c, const D2D_RECT_F& r) {
    rt->DrawText(columns_[size_t(c)].title, Format(columns_[size_t(c)].right, true), r, head, gfx::kDrawTextClip);
  });
  // One row more than fits whole, so a partly visible row fills the bottom strip.
  const size_t last = std::min(rows_, top_ + size_t(ViewRows()) + 1);
  for (size_t row = top_; row < last && cell; ++row) {
    const float y = kRowHeight * float(row - top_ + 1);
    // Shading follows the row's index, not its place on screen, so stripes move with the rows when
    // scrolling.
    if ((row & 1) != 0) rt->FillRectangle({1, y, right - 1, y + kRowHeight}, gfx::SolidBrush(p.window));
    columnsAt(y, [&](int c, const D2D_RECT_F& r) {
      const Cell got = cell(row, c);
      rt->DrawText(got.text, Format(columns_[size_t(c)].right, false), r,
                   got.colour != nullptr ? gfx::SolidBrush(*got.colour) : text, gfx::kDrawTextClip);
    });
  }
  rt->DrawLine({0, kRowHeight}, {w, kRowHeight}, line, 1);
  if (bar) {
    const float track = h - kRowHeight;
    const float thumb = std::max(24.f, track * float(ViewRows()) / float(rows_));
    // With a track of 220, 100 rows and 10 in view, the thumb is raised from 22 to 24; at top 90
    // it starts at 22 + 196 = 218 and ends at the bottom, 242.
    const float y = kRowHeight + (track - thumb) * float(top_) / float(std::max<size_t>(1, MaxTop()));
    rt->FillRectangle({right, kRowHeight, w, h}, gfx::SolidBrush(p.window));
    rt->FillRoundedRectangle({{right + 2, y + 1, w - 2, y + thumb - 1}, 3, 3}, gfx::SolidBrush(p.frame));
  }
  rt->DrawRectangle({0.5f, 0.5f, w - 0.5f, h - 0.5f}, line);
}

void TableView::OnMouseWheel(unsigned short, short delta) {
  const long step = delta > 0 ? -3 : 3;
  // Signed arithmetic, as 1 - 3 would wrap in size_t; here -2 becomes 0.
  const long top = std::clamp(long(top_) + step, 0L, long(MaxTop()));
  ScrollTo(size_t(top));
}

void TableView::OnKeyDown(uint64_t vkey, uint64_t, char) {
  const long page = ViewRows();
  long top = long(top_);
  switch (vkey) {
    case VK_UP: top -= 1; break;
    case VK_DOWN: top += 1; break;
    case VK_PRIOR: top -= page; break;
    case VK_NEXT: top += page; break;
    case VK_HOME: top = 0; break;
    case VK_END: top = long(MaxTop()); break;
    default:
      if (onKey) onKey(unsigned(vkey));
      return;
  }
  ScrollTo(size_t(std::clamp(top, 0L, long(MaxTop()))));
}

void TableView::OnMouseDown(unsigned short, int, int) { SetFocus(); }

}  // namespace funcpanels
