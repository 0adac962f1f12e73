// VCSpinEdit: an edit box for a whole number between two limits, with a spin
// button (two arrows) at its right end. The arrows, the Up and Down keys and
// the wheel add or subtract a step; typing accepts digits and a leading
// minus. SetText refuses texts whose number lies outside the limits; there
// is no clamping and no wrap-around.
#include "korvane/VornCtrl.h"

#ifndef KORVANE_VORN_VCSPINEDIT_H
#define KORVANE_VORN_VCSPINEDIT_H

#include "korvane/vorn/VCEdit.h"

class VCSpinButton;
struct VCSpinEditState;

class VCSpinEdit : public VCEdit {
 public:
  VCSpinEdit();
  ~VCSpinEdit() override;

  // Stored only when min < max; the current text is not tested against them.
  void SetLimitValue(int min, int max);
  void GetLimitValue(int& min, int& max) const;
  void SetStep(int step);
  int GetStep() const;
  // SetText with "%d": refused outside the limits.
  void SetValue(int value);
  // The text read as a decimal number; 0 for an empty or non-numeric text.
  int GetValue() const;
  void SetBtnVert(char vertical);
  char GetBtnVert() const;
  void SetBtnFrameWeight(float weight);
  float GetBtnFrameWeight() const;
  void SetBtnBackColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetBtnBackColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;
  void SetBtnForeColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetBtnForeColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const;
  using VCPanel::GetTextMargin;
  using VCPanel::SetTextMargin;
  VCSpinButton* GetSpinButton() const;

  // Null is refused (0); "" and "-" are accepted; any other text only when
  // its number lies within the limits ("0" exactly for zero).
  char SetText(const wchar_t* text) override;
  // The edit's page less the spin button's width and 4, never below 0.
  void GetPageSize(float& w, float& h) override;

  void SpinBtnClick(void* sender, char up, unsigned short keys);
  void SpinBtnMouseLeave(void* sender);

 protected:
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgKeyChar(wchar_t& ch) override;
  void MsgMouseWheel(unsigned short keys, short delta) override;
  void MsgSize(float w, float h) override;

 private:
  struct Sink;
  friend struct VCSpinEditState;
  void Update();
  void StepBy(long long delta);
  VCSpinEditState* spin_;
};

#endif  // KORVANE_VORN_VCSPINEDIT_H
