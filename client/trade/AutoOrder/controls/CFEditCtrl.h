// AutoOrder's single-line edit: a VCEdit that filters typed characters by
// an input mode, can swallow Delete and Backspace or Left and Right, and
// tells its IEditCtrlSpi whenever its text changes through typing, a
// Delete or Backspace press (even one that removed nothing) or SetText.
// Pasting and cutting go through VCEdit unfiltered and notify nothing.
// Not the control kit's CFEditCtrl: that one has no input modes and
// notifies on every key. UI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "korvane/vorn/VCEdit.h"

namespace autoorder {

class IEditCtrlSpi {
 public:
  // sender: the edit whose text changed; text: its text now (for typing
  // and keys, its first 100 characters).
  virtual void OnEditChange(void* sender, const wchar_t* text) = 0;

 protected:
  virtual ~IEditCtrlSpi() = default;
};

// Input-mode bits; 0 accepts every character.
enum : std::uint32_t {
  kEditDigits = 0x001,
  kEditPoint = 0x002,
  kEditMinus = 0x004,
  kEditPlus = 0x008,
  kEditMulDiv = 0x010,
  kEditNumberCheck = 0x020,  // only digits, '-', '.' making a number
  kEditLetters = 0x040,
  kEditParens = 0x080,
  kEditSpace = 0x100,
};

// Whether the input mode takes ch into text, with the caret and signed
// selection length as VCEdit::GetSelect gives them (the number check
// looks at the text that would result).
bool EditModeAccepts(std::uint32_t mode, const std::wstring& text, unsigned anchor, int length, wchar_t ch);
// The text with [anchor, anchor + length) (either direction) replaced by
// ch, or ch inserted at the caret when nothing is selected.
std::wstring EditCandidate(const std::wstring& text, unsigned anchor, int length, wchar_t ch);

class CFEditCtrl : public VCEdit {
 public:
  explicit CFEditCtrl(IEditCtrlSpi* spi);
  ~CFEditCtrl() override;

  void SetInputMode(int mode) { mode_ = std::uint32_t(mode); }
  std::uint32_t GetInputMode() const { return mode_; }
  void SetDeleteEnable(bool enable) { deleteEnabled_ = enable; }
  void SetArrowEnable(bool enable) { arrowsEnabled_ = enable; }
  void SetTextMargin(const VC_MARGIN& margin) { VCPanel::SetTextMargin(margin); }
  void GetTextMargin(VC_MARGIN& margin) const { VCPanel::GetTextMargin(margin); }
  // VCEdit::SetText, then the spi hears exactly the text passed.
  char SetText(const wchar_t* text) override;

 protected:
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgKeyChar(wchar_t& ch) override;
  // The first 100 characters of the text, to the spi.
  void NotifyChange();

 private:
  std::uint32_t mode_ = 0;
  bool deleteEnabled_ = true;
  bool arrowsEnabled_ = true;
  IEditCtrlSpi* spi_;
};

}  // namespace autoorder
