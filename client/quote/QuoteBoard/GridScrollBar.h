// The quote grids' self-drawn scroll bar: a track, a thumb whose length
// follows the visible part of the content, and the drag state. Its owner
// decides what a thumb position means and moves the thumb itself.
#pragma once
#include "platform/WinTypes.h"

namespace quoteboard {

class D2dPainter;

class GridScrollBar {
 public:
  GridScrollBar(bool vertical, bool anchoredEnd) : vertical_(vertical), anchoredEnd_(anchoredEnd) {}

  void Place(int x, int y, unsigned width, unsigned height);
  // (-1, 0) hides the bar until the next range.
  void SetRange(float total, float visible);
  void SetThumbPos(float pos) { thumbPos_ = pos; }
  float thumbPos() const { return thumbPos_; }
  float thumbLen() const { return thumbLen_; }
  float total() const { return total_; }
  float visible() const { return visible_; }
  bool IsNeeded() const;
  bool IsAtEnd() const;
  // The drawn and hit thumb: at least 16 long, inside the track.
  D2D_RECT_F ThumbRect() const;
  // Whether the point lies on the track of a needed bar (thumb included).
  bool OnTrack(int x, int y) const;
  // Starts a drag when the point is on the thumb of a needed bar.
  bool HitThumb(int x, int y);
  // Follows the cursor while dragging; the new thumb position in *pos.
  bool Drag(float* pos);
  bool EndDrag();
  bool dragging() const { return dragging_; }
  void Draw(D2dPainter& painter) const;

 private:
  float Begin() const { return vertical_ ? float(y_) : float(x_); }
  float Length() const { return vertical_ ? float(height_) : float(width_); }

  int x_ = 0, y_ = 0;
  unsigned width_ = 0, height_ = 0;
  float thumbPos_ = -1;
  float total_ = 0;
  float visible_ = 0;
  bool vertical_;
  bool dragging_ = false;
  POINT lastCursor_{};
  float thumbLen_ = 0;
  bool anchoredEnd_;
};

}  // namespace quoteboard
