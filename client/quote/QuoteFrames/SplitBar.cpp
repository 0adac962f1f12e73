/*
 * Draws the divider and turns a left-button drag into new widths for the quote panel. A press
 * stores the cursor position and captures the mouse, moves are reported to the listener or the
 * parent frame, and a release, a mouse leave or a fold ends the drag. DragPanelSplit then decides
 * between folding, unfolding and resizing, and returns the width through a callback.
 */
#include "SplitBar.h"

#include "FramesContext.h"
#include "QuoteFrameSpi.h"
#include "TextDraw.h"
#include "korvane/QuoteBoardApi.h"
#include "platform/gfx/Gfx.h"

namespace quoteframes {

namespace gfx = platform::gfx;

void SplitBar::OnDraw(void* renderTarget, char) {
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  if (!target) return;
  float w = 0, h = 0;
  GetSize(w, h);
  gfx::SolidBrush brush(ColourValue(Context().colours.splitLine, 1.0f));
  gfx::AntialiasMode before = target->GetAntialiasMode();
  target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  target->FillRectangle(D2D_RECT_F{0, 0, w, h}, brush);
  target->SetAntialiasMode(before);
}

void SplitBar::OnMouseDown(unsigned short keys, int x, int) {
  if ((keys & 0xFFFF) != 1 || x < 0 || x >= width_) return;
  SetCapture();
  POINT pos{};
  ComGetCursorPos(&pos);
  lastX_ = pressX_ = pos.x;
  dragging_ = true;
}

void SplitBar::OnMouseMove(unsigned short keys, int x, int) {
  if ((keys & 0xFFFF) == 0) {
    if (x >= 0 && x < width_ && ComGetCursor() != 1) ComSetCursor(1);
    return;
  }
  if (!dragging_) return;
  // The cursor is read afresh because x is relative to the bar, which moves during the drag.
  // Pressed at 500 and moved to 497, then 495, the steps are 3 and 2, the offsets 3 and 5.
  POINT pos{};
  ComGetCursorPos(&pos);
  std::int32_t step = lastX_ - pos.x;
  std::int32_t offset = pressX_ - pos.x;
  lastX_ = pos.x;
  if (listener_) {
    listener_->OnSplitMove(offset);
  } else if (auto* frame = dynamic_cast<QuoteFrameSPI*>(GetParentCtrl())) {
    frame->OnSplitMove(step);
  }
}

void SplitBar::EndDrag() {
  KillCapture();
  dragging_ = false;
  lastX_ = pressX_ = 0;
}

void SplitBar::OnMouseUp(unsigned short, int, int) { EndDrag(); }

void SplitBar::OnMouseLeave() {
  if (ComGetCursor() == 1) ComSetCursor(0);
  EndDrag();
}

void DragPanelSplit(korvane::QPanelCtrlApi& p, SplitBar& bar, int delta, int defaultWidth,
                    const std::function<void(int)>& layOutWithWidth) {
  int w = p.GetWidth() + delta;
  if (p.IsFolded()) {
    if (w >= p.GetMinWidth()) {
      p.SetFolded(false);
      layOutWithWidth(defaultWidth);
      bar.EndDrag();
    } else if (w > 19) {
      layOutWithWidth(w);
    }
    return;
  }
  if (w < p.GetMinWidth()) {
    p.SetFolded(true);
    layOutWithWidth(p.GetFoldedWidth());
    // Ending the drag keeps further moves of the same press from unfolding the panel at once.
    bar.EndDrag();
  } else if (w <= p.GetMaxWidth()) {
    layOutWithWidth(w);
  }
}

}  // namespace quoteframes
