// The bar between two areas of the quant panel: 3 pixels thick, drawn in
// palette slot 10, showing the sizing cursor while the pointer is over it
// and reporting each pointer move of a left-button drag to its listener as
// distance = previous − current screen coordinate along its axis (so a drag
// left or up reports a positive distance). When the drag ends (button up or
// the pointer leaving) the listener hears OnSplitEnd.
#pragma once
#include "korvane/VornLib.h"

namespace quantdesk {

class SplitBarSpi {
 public:
  virtual void OnSplitMove(int barIndex, int distance) = 0;
  // The drag of that bar ended.
  virtual void OnSplitEnd(int barIndex) {}

 protected:
  ~SplitBarSpi() = default;
};

class SplitBar : public VLCtrl {
 public:
  // horizontal: the bar lies across and moves up and down.
  SplitBar(int thickness, bool horizontal, int index);
  ~SplitBar() override;

  void SetListener(SplitBarSpi* listener) { listener_ = listener; }
  int Thickness() const { return thickness_; }
  bool Horizontal() const { return horizontal_; }
  bool Dragging() const { return dragging_; }

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;
  // Empty: the toolkit's arrow never replaces the sizing cursor.
  void OnSetCursor(unsigned short, int, int) override {}

 private:
  int Along(int x, int y) const { return horizontal_ ? y : x; }
  int PointerAlong() const;
  void EndDrag();

  int thickness_;
  int last_ = 0;
  bool dragging_ = false;
  bool horizontal_;
  int index_;
  SplitBarSpi* listener_ = nullptr;
};

}  // namespace quantdesk
