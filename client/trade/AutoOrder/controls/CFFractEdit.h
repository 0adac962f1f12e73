// A price edit for contracts quoted in fractions: a panel with two of
// AutoOrder's edits, the whole part and the numerator, followed by a drawn
// "/d" label. The wheel over either field steps the value; an empty whole
// part collapses to one plain box (its tip text showing) when it loses the
// focus, and the focus back restores both fields. A denominator below 1
// reads as 1 in GetValue, so an unset one divides by nothing. UI thread
// only.
#pragma once
#include <string>

#include "CFEditCtrl.h"

namespace autoorder {

class CFFractEdit : public VCPanel, public VCCallback {
 public:
  explicit CFFractEdit(IEditCtrlSpi* spi);
  ~CFFractEdit() override;

  void SetDenominator(int denominator);
  // 1 when the denominator is below 2.
  int GetDenominator() const { return denominator_ < 2 ? 1 : denominator_; }
  void SetStep(double step) { step_ = step; }
  void SetValue(double value);
  double GetValue() const;
  // "" for an empty whole part, else whole "+" numerator ("12+3"), cut to
  // size; the length written.
  unsigned GetText(wchar_t* buf, unsigned size) const override;
  void SetEnabled(char enabled) override;
  // The fields take the panel's colours and show no frame of their own.
  void SyncColors();
  // Replaces both fields' own set-focus handling.
  void SetOnSetFocus(void* owner, VCOnNotify handler);
  void SetInputMode(int mode);
  void SetIntegerText(const wchar_t* text);
  void SetTipText(const wchar_t* text);
  unsigned GetTipText(wchar_t* buf, int size) const;

  CFEditCtrl* IntegerField() const { return integer_; }
  CFEditCtrl* NumeratorField() const { return numerator_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  void SetInteger(const wchar_t* text);
  void SetNumerator(const wchar_t* text);
  void Restore();
  void CollapseIfEmpty();
  void OnPartWheel(void* sender, unsigned short keys, short delta);
  void OnPartSetFocus(void* sender);
  void OnPartKillFocus(void* sender);

  double step_ = 0;
  int denominator_ = 0;
  std::wstring label_;
  CFEditCtrl* integer_;
  CFEditCtrl* numerator_;
  int integerWidth_ = 0;
  int fieldHeight_ = 0;
};

}  // namespace autoorder
