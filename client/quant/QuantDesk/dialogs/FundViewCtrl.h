// The funds page of the run settings: initial funds, trade direction, the
// order size by mode, margin rate, the two fee modes with their values and
// the slippage, loaded from a strategy configuration at construction and
// written back by Save. Shown in the run settings dialog (dialog colours)
// and in the strategy monitor's parameter pane (panel colours). Every edit
// is read leniently: text that is not a number reads as 0. UI thread only.
#pragma once
#include <string>

#include "DialogCtrls.h"
#include "korvane/StrategyPipe.h"
#include "korvane/VornCtrl.h"

namespace quantdesk {

class FundViewCtrl : public VCBaseCtrl, public ComboBoxSpi {
 public:
  enum : int { kInitialFunds, kQuantity, kMarginRate, kOpenFee, kCloseFee, kSlippage, kEdits };
  enum : int { kDirection, kQuantityMode, kOpenFeeMode, kCloseFeeMode, kCombos };

  // dialogColours: the dialog's colour set, else the panel's. The record
  // (may be null: the page shows nothing and saves nothing) outlives it.
  FundViewCtrl(korvane::StrategyConfig* record, bool dialogColours);

  void Layout();
  void Save();
  void ApplyColours();

  void OnSelect(int controlId, int index, void* data) override;
  void OnDropDown(int) override {}

  QEditCtrl* Edit(int i) const { return edits_[i]; }
  ComboBoxCtrl* Combo(int i) const { return combos_[i]; }
  // The unit drawn after rows 3, 5 and 6 ("" for none).
  std::wstring Unit(int row) const;

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  void Load();
  korvane::StrategyConfig* record_;
  bool dialogColours_;
  ComboBoxCtrl* combos_[kCombos] = {};
  QEditCtrl* edits_[kEdits] = {};
  // Percent units of rows 3, 5 and 6 (else text 131, or none for row 3's lots).
  bool quantityPercent_ = false, quantityNone_ = true, openFeePercent_ = false, closeFeePercent_ = false;
};

// An edit's text (at most 20 characters) as a decimal integer or a
// floating-point number; 0 for text that is not a number.
long long EditInteger(VCEdit* edit);
double EditDouble(VCEdit* edit);

}  // namespace quantdesk
