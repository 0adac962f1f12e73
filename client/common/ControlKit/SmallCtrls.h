// The kit's small controls: TCheck (its own box and check mark, telling
// its owner 1361 before and 1329 after each click; a double click is a
// second click), TRadio (a round TCheck that a click on its checked state
// leaves alone), TLabel, TOrderButton (price over a bold caption), TTipForm
// (a tip in a pop-up of its own) and SplitBar (reports how far it is
// dragged).
#pragma once
#include <string>

#include "BaseProc.h"
#include "KitColors.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCSimpleCtrls.h"

namespace platform::gfx {
class TextFormat;
}

namespace korvane::kit {

class TPainter;

class TCheck : public VCCheckBox, public baseproc {
 public:
  int BoxSize = 16;
  D3DCOLORVALUE BoxBack{1, 1, 1, 1};
  baseproc* Owner = nullptr;
  KitColors Colors;
  // 1361 goes to the owner before the toggle (TradeViews' boxes send 1329 only).
  bool AnnounceBeforeToggle = true;
  // Box and text in the frame and text colours of the state (disabled or
  // normal), the text 3 after the box (TradeViews' look).
  bool StatusColours = false;

 protected:
  void DoMsgMouseDbClk(unsigned short keys, int x, int y) override;
  void MsgDraw(void* renderTarget) override;
  void MsgClick(unsigned short keys, int x, int y) override;
  virtual void DrawBox(TPainter& painter, const D2D_RECT_F& box, bool checked);
};

class TRadio;
using RadioClick = void (*)(void* owner, TRadio* radio);

class TRadio : public TCheck {
 public:
  TRadio() { BoxSize = 13; }
  void* ClickOwner = nullptr;
  RadioClick OnClick = nullptr;

 protected:
  void MsgClick(unsigned short keys, int x, int y) override;
  void DrawBox(TPainter& painter, const D2D_RECT_F& box, bool checked) override;
};

class TLabel : public VCLabel {
 public:
  char SetText(const wchar_t* text) override;
  unsigned GetText(wchar_t* buf, unsigned size) const override;
  virtual void SetLabelBack(const D3DCOLORVALUE& colour);

  std::wstring LabelText;
  D3DCOLORVALUE LabelBack{1, 1, 1, 1};
  bool ShowArrow = false;

 protected:
  void MsgDraw(void* renderTarget) override;
};

class TOrderButton : public VCBaseCtrl {
 public:
  bool Hover = false;
  std::wstring PriceText;
  std::wstring Caption;
  D3DCOLORVALUE SeparatorColor{0.796f, 0.796f, 0.796f, 0.5f};
  D3DCOLORVALUE CaptionColor{1, 1, 1, 1};
  D3DCOLORVALUE HoverBack{0.8f, 0.1412f, 0.1569f, 1};
  platform::gfx::TextFormat* PriceFormat = nullptr;    // Text17 when null
  platform::gfx::TextFormat* CaptionFormat = nullptr;  // Text13B when null

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
};

class TTipForm : public VLCtrl {
 public:
  TTipForm(VLForm* owner, bool autoHeight);
  void ShowTip(const wchar_t* text, int x, int y);
  void HideTip();

  bool Multiline = false;
  bool AutoHeight;
  std::wstring TipText;
  VLForm* Form = nullptr;  // its own pop-up, freed with the owner form
  int TipWidth = 0;
  int TipHeight = 24;
  KitColors Colors;

 protected:
  void OnDraw(void* renderTarget, char full) override;
};

class SplitBar;
class SplitSpi {
 public:
  virtual void OnSplitMove(SplitBar* bar, int offset) = 0;

 protected:
  ~SplitSpi() = default;
};

class SplitBar : public VLCtrl {
 public:
  int Thickness = 4;
  int LastX = 0;
  bool Dragging = false;
  int Direction = 0;  // 0 dragged left and right, 1 up and down
  int LastY = 0;
  SplitSpi* Spi = nullptr;

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;
  void OnSetCursor(unsigned short keys, int x, int y) override {}

 private:
  void EndDrag();
};

}  // namespace korvane::kit
