// Clickable panels: VCButton, a push button that can also work as a switch
// that stays pressed, and VCCheckBox, a text with a check box or a sliding
// switch beside it. Clicks reach the owner through the base events
// (SetOnClick, SetOnDBClick); the look per state comes from the frame colours.
#include "korvane/vorn/VCTextPanel.h"

#ifndef KORVANE_VORN_VCBUTTON_H
#define KORVANE_VORN_VCBUTTON_H

#include <cstdint>

struct VCButtonState;
struct VCCheckBoxState;

class VCButton : public VCPanel {
 public:
  VCButton();
  ~VCButton() override;

  void SetRoundRadius(float radius) override { VCPanel::SetRoundRadius(radius); }
  float GetRoundRadius() const override { return VCPanel::GetRoundRadius(); }
  // Switch mode: each press toggles the switched-on state. Setting it only
  // stores the flag.
  void SetSwitchBtn(char on);
  char GetSwitchBtn() const;
  // Ignored outside switch mode; status down while on, normal while off.
  void SetSwitchOn(char on);
  char GetSwitchOn() const;

 protected:
  // Enter on the focused button without modifiers clicks it with keys 13 at (0, 0).
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgMouseEnter() override;
  void MsgMouseLeave() override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;

 private:
  VCButtonState* button_;
};

// 0: the box at the left edge, in the left text margin; any other value: at
// the right edge, in the right margin.
enum VC_CHECKBOX_LAYOUT : int32_t {
  VC_CHECKBOX_LEFT = 0,
  VC_CHECKBOX_RIGHT = 1,
};

enum VC_CHECKBOX_STYLE : int32_t {
  VC_CHECKBOX_STYLE_BOX = 0,
  VC_CHECKBOX_STYLE_SWITCH = 1,
};

class VCCheckBox : public VCPanel {
 public:
  VCCheckBox();
  ~VCCheckBox() override;

  void SetChecked(char checked);
  char GetChecked() const;
  void SetBoxLayout(VC_CHECKBOX_LAYOUT layout);
  VC_CHECKBOX_LAYOUT GetBoxLayout() const;
  void SetBoxStyle(VC_CHECKBOX_STYLE style);
  VC_CHECKBOX_STYLE GetBoxStyle() const;
  // Sets the text and makes room for the box beside it; always true.
  char SetText(const wchar_t* text) override;

  using VCPanel::GetHAlign;
  using VCPanel::GetVAlign;
  using VCPanel::GetWordWarp;
  using VCPanel::SetHAlign;
  using VCPanel::SetVAlign;
  using VCPanel::SetWordWarp;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgClick(unsigned short keys, int x, int y) override;
  void MsgDBClick(unsigned short keys, int x, int y) override;
  void MsgMouseEnter() override;
  void MsgMouseLeave() override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  // The box's rectangle in control coordinates.
  void GetBoxRect(D2D_RECT_F& rect);

 private:
  void UpdateTextMargin();
  void DrawCheckBox(void* renderTarget);
  void DrawSwitchBox(void* renderTarget);
  bool CheckedSwitch() const;

  VCCheckBoxState* check_;
};

#endif  // KORVANE_VORN_VCBUTTON_H
