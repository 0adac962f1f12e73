/*
 * Converts between a scroll position and a thumb rectangle in both directions. SetRange, SetPos
 * and MsgSize recompute the thumb from the stored position, while a drag shifts the rectangle
 * itself and derives the target's offset from it. A drag runs from MsgMouseDown to MsgMouseUp with
 * the mouse captured.
 */
#include "ConfigBaseScrollCtrl.h"

#include "D2dPainter.h"
#include "ThemeColors.h"

namespace autoorder {

ConfigBaseScrollCtrl::ConfigBaseScrollCtrl(double barWidth)
    : barWidth_(barWidth), barColour_(MakeColorF(0xF0F0F0, 1.0f)), thumbColour_(MakeColorF(0xD8D8D8, 0.8f)) {}

void ConfigBaseScrollCtrl::SetRange(double range) {
  range_ = range;
  UpdateThumb();
  RedrawLater();
}

void ConfigBaseScrollCtrl::SetPos(double position) {
  position_ = position;
  UpdateThumb();
  RedrawLater();
}

// The thumb's length is the visible share of the range; it is not held
// inside the track.
void ConfigBaseScrollCtrl::UpdateThumb() {
  float w = 0, h = 0;
  GetSize(w, h);
  double top = 0, length = 0;
  // A zero range would divide by zero, so it gives an empty thumb. With height 200, range 400 and
  // position 100, the top is 50 and the length 100.
  if (range_ != 0) {
    top = position_ / range_ * h;
    length = double(h) * h / range_;
  }
  thumb_ = MakeRectF(float(w - barWidth_), float(top), w, float(top + length));
}

void ConfigBaseScrollCtrl::MsgSize(float w, float h) {
  bar_ = MakeRectF(float(w - barWidth_), 0, w, h);
  UpdateThumb();
}

void ConfigBaseScrollCtrl::MsgDraw(void* renderTarget) {
  D2dPainter painter(renderTarget);
  painter.FillRectAA(bar_, barColour_);
  painter.FillRectAA(thumb_, thumbColour_);
}

void ConfigBaseScrollCtrl::MsgMouseDown(unsigned short, int x, int y) {
  if (bar_.left <= x && x <= bar_.right && thumb_.top <= y && y <= thumb_.bottom) {
    dragging_ = true;
    lastY_ = y;
    SetCapture();
  }
}

// A step that would push the thumb past either end is dropped whole.
void ConfigBaseScrollCtrl::MsgMouseMove(unsigned short, int, int y) {
  if (!dragging_) return;
  const int d = int(y - lastY_);
  // Returning before lastY_ is updated means the next move is measured from the last accepted
  // point.
  if (int(thumb_.top + d) < bar_.top || int(thumb_.bottom + d) > bar_.bottom) return;
  thumb_.top += float(d);
  thumb_.bottom += float(d);
  const double span = double(bar_.bottom) - bar_.top;
  const double ratio = span != 0 ? (thumb_.top - bar_.top) / span : 0;
  if (target_ != nullptr) {
    const int s = int(step_);
    // The target moves up as the thumb goes down, hence the minus sign. Taking off half a step
    // before the truncating division rounds to the nearest step: ratio 0.25, range 400 and step 30
    // give -115, then -90.
    int offset = int(-ratio * range_ - int(s / 2));
    if (s != 0) offset = offset / s * s;
    target_->SetPos(0, float(offset));
    target_->DoMsgMouseWheel(0, 0);
  }
  lastY_ = y;
  RedrawLater();
}

void ConfigBaseScrollCtrl::MsgMouseUp(unsigned short, int, int) {
  if (!dragging_) return;
  lastY_ = 0;
  dragging_ = false;
  KillCapture();
}

}  // namespace autoorder
