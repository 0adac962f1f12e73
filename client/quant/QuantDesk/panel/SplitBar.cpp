/*
 * Turns a left-button drag on the bar into distances for a listener. A press inside the bar
 * captures the mouse and stores the start in last_; later moves report the difference and advance
 * last_. Button up and the pointer leaving both finish through EndDrag.
 */
#include "SplitBar.h"

#include "Painter.h"
#include "QuantPalette.h"

namespace quantdesk {

namespace {
constexpr int kCursorArrow = 0, kCursorSizeWE = 1, kCursorSizeNS = 2;
}

SplitBar::SplitBar(int thickness, bool horizontal, int index)
    : thickness_(thickness), horizontal_(horizontal), index_(index) {}

SplitBar::~SplitBar() = default;

int SplitBar::PointerAlong() const {
  // A failed cursor read answers last_, so the distance becomes 0 and no move is reported.
  POINT p{};
  if (!ComGetCursorPos(&p)) return last_;
  return horizontal_ ? int(p.y) : int(p.x);
}

void SplitBar::OnDraw(void* renderTarget, char) {
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, QuantColour(kSlotSplitBar));
}

void SplitBar::OnMouseMove(unsigned short keys, int x, int y) {
  if (keys == 0) {
    const int along = Along(x, y);
    const int cursor = horizontal_ ? kCursorSizeNS : kCursorSizeWE;
    if (along >= 0 && along < thickness_ && ComGetCursor() != cursor) ComSetCursor(cursor);
    return;
  }
  if (!dragging_) return;
  const int now = PointerAlong();
  // From 200 to 195 this is 5; last_ then advances, so the next move counts from 195.
  const int distance = last_ - now;
  last_ = now;
  if (listener_ && distance != 0) listener_->OnSplitMove(index_, distance);
}

void SplitBar::OnMouseDown(unsigned short keys, int x, int y) {
  if ((keys & 1) == 0 || (keys & 2) != 0) return;
  const int along = Along(x, y);
  if (along < 0 || along >= thickness_) return;
  SetCapture();
  last_ = PointerAlong();
  dragging_ = true;
}

void SplitBar::EndDrag() {
  KillCapture();
  // Cleared before the callback, so the listener already sees Dragging() false; without a drag
  // nothing is reported.
  const bool was = dragging_;
  dragging_ = false;
  last_ = 0;
  if (was && listener_) listener_->OnSplitEnd(index_);
}

void SplitBar::OnMouseUp(unsigned short, int, int) { EndDrag(); }

void SplitBar::OnMouseLeave() {
  const int cursor = ComGetCursor();
  if (cursor == kCursorSizeWE || cursor == kCursorSizeNS) ComSetCursor(kCursorArrow);
  EndDrag();
}

}  // namespace quantdesk
