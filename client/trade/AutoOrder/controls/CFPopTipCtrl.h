// AutoOrder's one-line tip: a control on its own small top-most pop-up form
// (shown without taking activation), sized to its text. The text is cut to
// 126 characters, measured with the 14-unit text format and drawn with the
// 13-unit one, centred, on fill entry 2 with an entry 1 outline and ink.
// A second ShowTip moves, resizes and redraws the same form. The owner
// keeps the control pointer and frees the tip by deleting the tip's form
// (GetOwnerForm()), which deletes the control with it; the control's own
// destructor leaves the form alone. UI thread only.
#pragma once
#include "korvane/VornCtrl.h"

namespace autoorder {

class CFPopTipCtrl : public VCBaseCtrl {
 public:
  static constexpr int kMaxText = 126;
  static constexpr int kHeight = 26;

  // owner: the window the tip form belongs to (may be null).
  explicit CFPopTipCtrl(VLForm* owner);
  ~CFPopTipCtrl() override;

  // x, y: the tip's top-left corner on the screen.
  void ShowTip(const wchar_t* text, int x, int y);
  void HideTip();

  const wchar_t* GetTipText() const { return text_; }
  int GetTipWidth() const { return width_; }
  int GetTipHeight() const { return height_; }

 protected:
  // Width of the text's layout in the measuring format, unbounded by the
  // tip itself (at most 1024 x 25, no wrap).
  virtual float LayoutWidth(const wchar_t* text);
  void OnDraw(void* renderTarget, char full) override;

 private:
  wchar_t text_[kMaxText + 1] = {};
  VLForm* form_;
  int width_ = 0;
  int height_ = kHeight;
};

}  // namespace autoorder
