// The login windows' buttons: TButton, flat, as a link (underlined while
// hovered) or with a small triangle beside its caption; and their tab
// strip, the kit's TabButton drawn in the login colours and telling its
// form (OnCtrlNotify 1028, the new index) when another tab is chosen.
#pragma once
#include <string>

#include "Popup.h"
#include "korvane/VornCtrl.h"

namespace platform::gfx {
class TextFormat;
}

namespace logindesk {

class TButton : public VCFrameCtrl {
 public:
  enum Kind { kPlain = 0, kLink = 1, kTriangle = 2 };
  TButton(const wchar_t* text, int kind);
  using VCFrameCtrl::SetTextColor;

  void SetCaption(const wchar_t* text);  // at most 259 characters
  const std::wstring& Caption() const { return text_; }

  platform::gfx::TextFormat* Format = nullptr;  // SimSun 15 of the login block when null
  int ButtonKind;
  bool Hover = false;            // the mouse is over a link button
  int TriangleDirection = 0;     // 0 left, 1 up, 2 down, 3 right
  D2D_RECT_F TriangleRect{};
  int Align = 1;                 // 0 left, 1 centre, 2 right

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseEnter() override;
  void MsgMouseLeave() override;

 private:
  std::wstring text_;
};

TButton* NewButton(VLCtrl* parent, const wchar_t* text, int kind);

class TabButton : public korvane::kit::TabButton {
 public:
  TabButton();
  virtual void BindEvents();

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;

 private:
  static void OnTabChosen(void* owner, int index);
};

}  // namespace logindesk
