// One leg row of the spread tabs (leg A..D): the title, price basis, tick
// offset, option box, option number and hint, ratio, hedge button and
// account list, 620 x 70 with the title line at y 9 and the inputs at y 32.
// The tabs that share it differ in a few points, given as the row's
// parameters. UI thread.
#pragma once
#include <string>

#include "CFButton.h"
#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFEditCtrl.h"
#include "CFStaticCtrl.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCSpinEdit.h"

namespace autoorder {

inline constexpr float kLegRowWidth = 620, kLegRowHeight = 70, kLegTitleHeight = 21;

struct TSpreadLegRowParams {
  bool OptionDigitsOnly = true;  // the option number takes digits only
  bool HintBold = false;         // the hint in SimSun 13 weight 600
  bool RatioEnabled = false;     // the ratio starts enabled
};

// Where the row's controls report: lists (ids 2·leg and 2·leg + 1), edits,
// buttons, and the option box's click and the option number's wheel on the
// owner's handlers.
struct TSpreadLegRowOwner {
  ComboBoxSpi* Lists = nullptr;
  IEditCtrlSpi* Edits = nullptr;
  ICFButtonSpi* Buttons = nullptr;
  VCCallback* Callback = nullptr;
  VCOnMouse OnBoxClick = nullptr;
  VCOnMouseWheel OnWheel = nullptr;
};

struct SpreadLegRow {
  VCFrameCtrl* Row = nullptr;
  CFStaticCtrl* Title = nullptr;
  CFComboBoxCtrl* Basis = nullptr;
  CFStaticCtrl* Plus = nullptr;
  VCSpinEdit* Offset = nullptr;
  CFStaticCtrl* Unit = nullptr;
  CFCheckBoxCtrl* Option = nullptr;
  CFEditCtrl* OptionNumber = nullptr;
  CFStaticCtrl* Hint = nullptr;
  CFStaticCtrl* RatioLabel = nullptr;
  VCSpinEdit* Ratio = nullptr;
  CFButton* Hedge = nullptr;
  CFStaticCtrl* AccountLabel = nullptr;
  CFComboBoxCtrl* Account = nullptr;
  float AccountLeft = 0;  // the account list's x in the row

  // Builds the row of leg `leg` (0..3) as a child of `parent` at (0, 70·leg);
  // rows C and D start hidden.
  void Create(VLCtrl* parent, int leg, const TSpreadLegRowOwner& owner, const TSpreadLegRowParams& params);
  // Price basis entry 0, offset 0, option unticked, option number "0",
  // ratio 1.
  void ResetInputs();
  // The account list keeps inside a row `width` wide (when its texts leave
  // it less than its own width, down to 90).
  void FitAccountList(float width);
  // The row and its controls in the colours of a bought or sold leg
  // (row background entry 52 or 53).
  void ApplyTheme(bool buy);
  std::wstring OptionNumberText() const;
};

// "A:".."D:" directly followed by text 36 (legs A and C) or 37 (B and D):
// a row's title before any spread is shown.
std::wstring InitialLegTitle(int leg);
// "<letter> <text 36 or 37> <display code>" once a spread is shown.
std::wstring SpreadLegTitle(int leg, bool buy, const std::string& contractId);
// An edit's text (at most 127 characters).
std::wstring LegEditText(const VCEdit* edit);

}  // namespace autoorder
