// The number edits built of parts: TSpinEdit (a TNumberEdit with up and
// down arrows, TSpinButton) and TFractEdit (a price in fractions: integer
// part, numerator and the fixed "/denominator" label; its text "int+num").
#pragma once
#include "Edits.h"
#include "KitColors.h"
#include "korvane/vorn/VCTextPanel.h"

namespace korvane::kit {

class TSpinButton;
using SpinStep = void (*)(void* owner, TSpinButton* button, int delta);

class TSpinButton : public VCFrameCtrl {
 public:
  void* Owner = nullptr;
  SpinStep OnStep = nullptr;
  D2D_RECT_F UpRect{}, DownRect{};

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;
};

class TSpinEdit;
using SpinEditStep = void (*)(void* owner, TSpinEdit* edit, int zero, int delta);

class TSpinEdit : public VCPanel, public VCCallback {
 public:
  explicit TSpinEdit(float fontSize);
  char SetText(const wchar_t* text) override { return Edit->SetText(text); }
  unsigned GetText(wchar_t* buf, unsigned size) const override { return Edit->GetText(buf, size); }
  void SetEnabled(char enabled) override;
  int GetInt() const;

  bool ShowButtons = true;
  void* Owner = nullptr;
  SpinEditStep OnStep = nullptr;
  TNumberEdit* Edit = nullptr;
  TSpinButton* Buttons = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  static void ButtonStep(void* owner, TSpinButton* button, int delta);
  static void EditNotify(void* owner, TEdit* edit, int code);
  void EditFocus(void* sender);
};

class TFractEdit : public VCPanel, public VCCallback {
 public:
  TFractEdit();
  void SetDenominator(int d);
  void SetNumerator(int n);
  void SetInteger(int n);
  void SetFontSize(int size);
  // "int+num" (an empty numerator counts 0); empty without an integer part.
  unsigned GetText(wchar_t* buf, unsigned size) const override;

  int Denominator = 0;
  int FontSize = 0;
  std::wstring DenominatorText;
  TNumberEdit* IntPart = nullptr;
  TNumberEdit* NumPart = nullptr;
  int IntWidth = 0;
  int PartHeight = 0;
  D3DCOLORVALUE FrameColor{0.8627f, 0.8627f, 0.8627f, 1};       // PageEditFrame
  D3DCOLORVALUE FrameHoverColor{0.5294f, 0.4039f, 0.6471f, 1};  // PageEditFrameHover
  D3DCOLORVALUE LabelColor{0.2f, 0.2f, 0.2f, 1};                // PageText

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  void ShowNumerator();
  void PartFocus(void* sender);
  void IntKillFocus(void* sender);
  bool AnyFocus() const;
};

// Up (38) and Down (40) as one wheel step of the sender (a key-down handler
// any panel may install; the key is left for the control's own handling).
void ArrowKeyStep(VCBaseCtrl* sender, unsigned char vkey);

}  // namespace korvane::kit
