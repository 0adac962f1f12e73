// The scroll bar of the settings frame and the price alert window: a strip
// of the bar width at the right edge whose thumb shows how far a target
// control is scrolled. The owner scrolls the target (its wheel) and tells
// the bar through SetPos; dragging the thumb moves the target in steps and
// calls its wheel handler with delta 0, leaving the stored position as it
// was. UI thread.
#pragma once
#include "korvane/VornCtrl.h"

namespace autoorder {

class ConfigBaseScrollCtrl : public VCBaseCtrl {
 public:
  explicit ConfigBaseScrollCtrl(double barWidth);
  using VCBaseCtrl::SetPos;

  void SetRange(double range);
  void SetPos(double position);
  void SetTarget(VCBaseCtrl* target) { target_ = target; }
  void SetStep(float step) { step_ = step; }
  void SetBarColor(const D3DCOLORVALUE& colour) { barColour_ = colour; }
  void SetThumbColor(const D3DCOLORVALUE& colour) { thumbColour_ = colour; }

  const D2D_RECT_F& Track() const { return bar_; }
  const D2D_RECT_F& Thumb() const { return thumb_; }
  double Position() const { return position_; }
  double Range() const { return range_; }
  const D3DCOLORVALUE& BarColor() const { return barColour_; }
  const D3DCOLORVALUE& ThumbColor() const { return thumbColour_; }
  bool Dragging() const { return dragging_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;

 private:
  void UpdateThumb();

  D2D_RECT_F bar_{0, 0, 0, 0};
  D2D_RECT_F thumb_{0, 0, 0, 0};
  double barWidth_ = 5.0;
  double position_ = 0;
  double range_ = 0;
  VCBaseCtrl* target_ = nullptr;
  bool dragging_ = false;
  double lastY_ = 0;
  double step_ = 1.0;
  D3DCOLORVALUE barColour_;
  D3DCOLORVALUE thumbColour_;
};

}  // namespace autoorder
