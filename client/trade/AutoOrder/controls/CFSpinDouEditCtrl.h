// A decimal number edit with a vertical spin button over its right end.
// Typing takes digits only in integer mode, otherwise digits, '-' and '.'
// while the text stays a signed decimal; accepted typing and Delete or
// Backspace tell the ISpinEditCtrlSpi. The arrows run the control's own
// wheel handling with delta 1 (up) and 0 (down), like a wheel notch with
// its +-120: the owning window's wheel handler does the stepping by
// GetStep and writes the result with SetText(text, true). Nothing happens
// on the arrows while the control is disabled. UI thread only.
#pragma once
#include "korvane/vorn/VCEdit.h"
#include "korvane/vorn/VCScrollBar.h"

namespace autoorder {

class ISpinEditCtrlSpi {
 public:
  virtual void OnSpinEditChange(void* sender, const wchar_t* text) = 0;

 protected:
  virtual ~ISpinEditCtrlSpi() = default;
};

class CFSpinDouEditCtrl : public VCEdit, public VCCallback {
 public:
  explicit CFSpinDouEditCtrl(ISpinEditCtrlSpi* spi);
  ~CFSpinDouEditCtrl() override;

  void SetStep(double step) { step_ = step; }
  double GetStep() const { return step_; }
  // Digits only from now on; there is no way back.
  void SetIntegerOnly() { integerOnly_ = true; }
  // The one-argument VCEdit::SetText never notifies.
  using VCEdit::SetText;
  virtual char SetText(const wchar_t* text, bool notify);

  void SetSpinFrameWeight(float weight) { spin_->SetFrameWeight(weight); }
  float GetSpinFrameWeight() const { return spin_->GetFrameWeight(); }
  void SetSpinBackColor(const D3DCOLORVALUE& colour, VC_CTRL_STATUS status) { spin_->SetBackColor(colour, status); }
  void GetSpinBackColor(D3DCOLORVALUE& colour, VC_CTRL_STATUS status) const { spin_->GetBackColor(colour, status); }
  void SetSpinForeColor(const D3DCOLORVALUE& colour, VC_CTRL_STATUS status) { spin_->SetForeColor(colour, status); }
  void GetSpinForeColor(D3DCOLORVALUE& colour, VC_CTRL_STATUS status) const { spin_->GetForeColor(colour, status); }
  void SetTextMargin(const VC_MARGIN& margin) { VCPanel::SetTextMargin(margin); }
  void GetTextMargin(VC_MARGIN& margin) const { VCPanel::GetTextMargin(margin); }

  VCSpinButton* SpinButton() const { return spin_; }

 protected:
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgKeyChar(wchar_t& ch) override;
  void MsgSize(float w, float h) override;

 private:
  void NotifyChange();
  void OnSpinClick(void* sender, char up, unsigned short keys);

  VCSpinButton* spin_;
  double step_ = 1.0;
  ISpinEditCtrlSpi* spi_;
  bool integerOnly_ = false;
};

}  // namespace autoorder
