// AutoOrder's check box, drawn entirely by itself in the theme colours: a
// square box with a tick (mode 0) or a round radio-style box with a dot
// (mode 1, which a click always checks), the caption beside it. The checked
// state and the caption are the toolkit check box's. Setters store the
// value only; the owner redraws. UI thread only.
#pragma once
#include "korvane/VornCtrl.h"

namespace autoorder {

class CFCheckBoxCtrl : public VCCheckBox {
 public:
  static constexpr int kMaxCaption = 100;

  CFCheckBoxCtrl();
  ~CFCheckBoxCtrl() override;

  void SetMode(int mode) { mode_ = mode; }
  int GetMode() const { return mode_; }
  void SetBoxSize(int size) { boxSize_ = size; }
  void SetBkColor(const D3DCOLORVALUE& colour) { back_ = colour; }
  void SetTextColor(const D3DCOLORVALUE& colour) { text_ = colour; }
  void SetBoxColor(const D3DCOLORVALUE& colour) { box_ = colour; }
  // The fill of an unchecked enabled box (from then on).
  void SetCheckColor(const D3DCOLORVALUE& colour) {
    fill_ = colour;
    fillSet_ = true;
  }
  void SetTextOffset(int offset) { textOffset_ = offset; }

 protected:
  // The box as drawn (already shrunk) for a control h high.
  D2D_RECT_F BoxRect(float h) const;
  void MsgDraw(void* renderTarget) override;
  void MsgClick(unsigned short keys, int x, int y) override;
  void MsgDBClick(unsigned short keys, int x, int y) override;

 private:
  void ClickRule();

  int boxSize_ = 16;
  D3DCOLORVALUE back_;
  D3DCOLORVALUE text_;
  D3DCOLORVALUE box_;
  int textOffset_ = 6;
  bool fillSet_ = false;
  D3DCOLORVALUE fill_;
  int mode_ = 0;
};

}  // namespace autoorder
