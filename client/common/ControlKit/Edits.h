// The kit's single-line inputs: TEdit (a prompt, a decoration and an owner
// notification) and TNumberEdit (only numbers of a pattern and a range,
// wheel steps, never empty). Colours and fonts are set by their creator;
// the two colours the drawing adds are fields.
#pragma once
#include <string>

#include "korvane/vorn/VCEdit.h"

namespace platform::gfx {
class TextFormat;
}

namespace korvane::kit {

class TEdit;
using EditNotify = void (*)(void* owner, TEdit* edit, int code);

class TEdit : public VCEdit {
 public:
  TEdit();
  // Where the text sits inside the edit (pages inset some edits' text).
  using VCEdit::SetTextMargin;
  using VCEdit::GetTextMargin;

  std::wstring Prompt;
  int Decoration = 1;  // 0 none, 1 underline, 2 link, 3 marker
  void* Owner = nullptr;
  EditNotify OnNotify = nullptr;
  D2D_RECT_F MarkRect{};
  D3DCOLORVALUE LineColor{0.8627f, 0.8627f, 0.8627f, 1};  // underline
  D3DCOLORVALUE MarkColor{0.2f, 0.2f, 0.2f, 1};          // the marker triangle
  // The prompt's own format (the edit's when null) and vertical alignment
  // (DirectWrite numbering: 0 near, 1 far, 2 centre).
  platform::gfx::TextFormat* PromptFormat = nullptr;
  int PromptVAlign = 2;

  // TradeViews' edits differ from ClickTrader's in these (defaults: ClickTrader).
  // Return is told on key-down too (TradeViews' search boxes act on it).
  bool NotifyReturnKey = false;
  // Control characters other than Backspace and Return are told as typed.
  bool NotifyControlChars = false;
  // SetText tells code 0 while the edit has the focus (a wheel step in a
  // focused box is a change the owner must see).
  bool NotifySetTextWhileFocused = false;
  // The prompt's background is the normal state's, not the current one.
  bool PromptBackNormal = false;

  char SetText(const wchar_t* text) override;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgKeyChar(wchar_t& ch) override;
  void MsgMouseWheel(unsigned short keys, short delta) override {}
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  void Notify(int code);

 private:
  bool hovered_ = false;
};

class TNumberEdit;
using NumberWheel = void (*)(void* owner, TNumberEdit* edit, unsigned short keys, short delta);
using PasteRefused = void (*)(void* owner, TNumberEdit* edit);

// What a number edit accepts, and the test of one candidate text.
struct NumberRule {
  int MaxValue = 9999;
  int MinValue = 0;
  int RangeCheck = 1;
  bool AllowMinus = false;
  bool AllowDecimal = false;
};
bool NumberTextAccepted(const NumberRule& rule, const std::wstring& candidate);

class TNumberEdit : public TEdit {
 public:
  TNumberEdit();

  void SetMinValue(int value);
  // The decimal reading of the text (0 for none).
  int Value() const;

  int MaxValue = 9999;
  int MinValue = 0;
  int Step = 1;
  int RangeCheck = 1;  // 1: typed values in range; 1 or 3: the wheel stops at MinValue
  bool AllowMinus = false;
  bool AllowDecimal = false;
  void* WheelOwner = nullptr;
  NumberWheel OnWheel = nullptr;
  // A paste the rule refuses leaves the text as it was and calls this once.
  void* PasteOwner = nullptr;
  PasteRefused OnPasteRefused = nullptr;
  // Typed characters and pastes are held to the range (with RangeCheck 1);
  // false: to the pattern only.
  bool TypedRangeCheck = true;
  // Deleting the last character writes MinValue back.
  bool KeepNonEmpty = true;
  // A press or the focus selects the whole text (TradeViews' boxes keep the caret).
  bool SelectAllOnFocus = true;
  // An accepted character is told by the edit layer and once more by the
  // number layer (TradeViews' owners count on the second call).
  bool NotifyAcceptedTwice = false;

 protected:
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgKeyChar(wchar_t& ch) override;
  void MsgMouseWheel(unsigned short keys, short delta) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgSetFocus() override;

 private:
  NumberRule Rule() const;
  // The text with the selection (or nothing, at the caret) replaced.
  std::wstring Candidate(const std::wstring& insert) const;
  bool AllSelected() const;
};

// A plain edit whose own editing can be switched off key by key, telling
// every change of its text to a sink.
class CFEditCtrl;
class IEditCtrlSpi {
 public:
  virtual void OnTextChange(CFEditCtrl* edit, const wchar_t* text) = 0;

 protected:
  ~IEditCtrlSpi() = default;
};

class CFEditCtrl : public VCEdit {
 public:
  char SetText(const wchar_t* text) override;

  int InputEnabled = 1;      // 0: typed characters are not inserted
  bool AllowDelete = true;   // Backspace and Delete pass
  bool AllowArrows = true;   // Left and Right pass
  IEditCtrlSpi* Spi = nullptr;

 protected:
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgKeyChar(wchar_t& ch) override;

 private:
  void Changed();
};

}  // namespace korvane::kit
