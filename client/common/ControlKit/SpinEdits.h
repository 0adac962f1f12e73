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
  // A disabled button fills with its disabled back colour (TradeViews': always the normal one).
  bool DisabledBack = true;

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
  // The arrows step the number edit even with an owner, which then hears of
  // the change as (owner, edit, 0, 0) (TradeViews); else the owner takes
  // the arrow steps.
  bool ArrowsStepEdit = false;
  // The arrow button's width in its 17-wide column (TradeViews': 15).
  float ButtonWidth = 16;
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

class TFractEdit;
using FractNotify = void (*)(void* owner, TFractEdit* edit);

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
  // Told once the focus has left the panel and both parts (TradeViews' price
  // boxes read the price then); null: nobody.
  void* Owner = nullptr;
  FractNotify OnChanged = nullptr;
  // The frame also lights while the mouse is over the panel or a part.
  bool HoverFrame = false;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgMouseEnter() override;
  void MsgMouseLeave() override;

 private:
  void ShowNumerator();
  void PartFocus(void* sender);
  void IntKillFocus(void* sender);
  void PartKillFocus(void* sender);
  void PartEnter(void* sender);
  void PartLeave(void* sender);
  void PanelHover(bool in);
  bool AnyFocus() const;
  bool hover_[3] = {};  // panel, integer part, numerator
};

// Up (38) and Down (40) as one wheel step of the sender (a key-down handler
// any panel may install; the key is left for the control's own handling).
void ArrowKeyStep(VCBaseCtrl* sender, unsigned char vkey);

}  // namespace korvane::kit
