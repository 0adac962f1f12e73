/*
 * Keeps the geometry and drag state of a scroll bar along one axis, with Begin and Length hiding
 * whether that axis is vertical. Place sets the track, SetRange derives the thumb length from it,
 * and ThumbRect turns both into the rectangle used for drawing and hit testing. A drag runs from
 * HitThumb through Drag to EndDrag.
 */
#include "GridScrollBar.h"

#include <algorithm>

#include "D2dPainter.h"
#include "QuoteSkin.h"
#include "korvane/VornLib.h"

namespace quoteboard {
namespace {
constexpr int kTrackSlot = 53;  // the skin's even-row background
constexpr int kThumbSlot = 6;   // the scroll thumb
constexpr float kMinThumb = 16;
}  // namespace

void GridScrollBar::Place(int x, int y, unsigned width, unsigned height) {
  x_ = x, y_ = y, width_ = width, height_ = height;
  // The initial -1 counts as outside, so the first placement puts the thumb at its resting edge.
  const bool inside = thumbPos_ >= 0 && (vertical_ ? thumbPos_ >= float(y_)
                                                   : float(x_) < thumbPos_ && thumbPos_ < float(x_) + float(width_));
  if (!inside) thumbPos_ = vertical_ ? float(y_) : (anchoredEnd_ ? float(x_) + float(width_) : float(x_));
}

void GridScrollBar::SetRange(float total, float visible) {
  total_ = total;
  visible_ = visible;
  // A track of 200 showing 50 of 400 gives a thumb of 25. The length is not recomputed by Place,
  // so call this after a resize too.
  thumbLen_ = total > 0 ? Length() * visible / total : 0;
}

// With 100 visible and the thumb 30 from the start, a total of 80 still needs the bar, since 80
// exceeds 70.
bool GridScrollBar::IsNeeded() const { return total_ > visible_ - (thumbPos_ - Begin()); }

bool GridScrollBar::IsAtEnd() const {
  if (anchoredEnd_) return float(x_) >= thumbPos_ - thumbLen_;
  return thumbPos_ + thumbLen_ >= Begin() + Length();
}

D2D_RECT_F GridScrollBar::ThumbRect() const {
  // The position is the thumb's far edge when anchored at the end, otherwise its near edge. On a
  // track from 0 to 200, position 190 with length 5 is drawn 16 long from 184.
  const float length = std::max(thumbLen_, kMinThumb);
  float start = anchoredEnd_ ? thumbPos_ - length : thumbPos_;
  const float end = Begin() + Length();
  if (anchoredEnd_) {
    start = std::max(start, Begin());
  } else if (start + length > end) {
    start = end - length;
  }
  start = std::max(start, Begin());
  if (vertical_) return {float(x_), start, float(x_) + float(width_) - 1, start + length};
  return {start, float(y_), start + length, float(y_) + float(height_) - 1};
}

bool GridScrollBar::OnTrack(int x, int y) const {
  if (!IsNeeded()) return false;
  return x >= x_ && x < x_ + int(width_) && y >= y_ && y < y_ + int(height_);
}

bool GridScrollBar::HitThumb(int x, int y) {
  if (!IsNeeded()) return false;
  const D2D_RECT_F r = ThumbRect();
  if (x < r.left || x > r.right || y < r.top || y > r.bottom) return false;
  // Drag reads the cursor from the same call, so the differences share one unit whatever x and y
  // are in.
  ComGetCursorPos(&lastCursor_);
  dragging_ = true;
  return true;
}

bool GridScrollBar::Drag(float* pos) {
  if (!dragging_) return false;
  POINT now{};
  ComGetCursorPos(&now);
  const float moved = vertical_ ? float(now.y - lastCursor_.y) : float(now.x - lastCursor_.x);
  lastCursor_ = now;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow.
  thumbPos_ = std::clamp(thumbPos_ + moved, Begin(), std::max(Begin(), Begin() + Length() - thumbLen_));
  if (pos) *pos = thumbPos_;
  return true;
}

bool GridScrollBar::EndDrag() {
  const bool was = dragging_;
  dragging_ = false;
  return was;
}

void GridScrollBar::Draw(D2dPainter& painter) const {
  if (!IsNeeded()) return;
  const QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  painter.FillRect({float(x_), float(y_), float(x_) + float(width_), float(y_) + float(height_)},
                   skin.Colour(kTrackSlot));
  const float end = Begin() + Length();
  if (thumbPos_ >= Begin() && thumbPos_ <= end && total_ > thumbLen_)
    painter.FillRect(ThumbRect(), skin.Colour(kThumbSlot));
}

}  // namespace quoteboard
