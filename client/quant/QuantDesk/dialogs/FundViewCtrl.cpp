/*
 * Shows the money settings of a strategy configuration as seven rows of combos and edits and
 * writes them back on request. Construction creates the controls, then loads, colours and places
 * them; after that the record changes only when Save runs. The mode combos decide how the value
 * beside them is stored, and OnSelect turns their choice into flags that Unit reads during
 * painting. Load and Save must map modes to combo items in the same way, or a record would change
 * just by being opened and saved.
 */
#include "FundViewCtrl.h"

#include <cstdio>
#include <cwchar>

#include "DlgButton.h"
#include "DialogParts.h"
#include "Globals.h"
#include "Painter.h"
#include "QuantPalette.h"

namespace quantdesk {

namespace {

constexpr int kEditChars = 20;
constexpr float kFundRowTop = 16, kFundRowStep = 35, kFundLabelLeft = 20, kFundControlLeft = 100,
                kFundControlWidth = 119, kFundValueLeft = 224, kFundValueWidth = 90, kFundRowHeight = 25;
// The panel's own colours of the page.
constexpr int kPanelPageBack = 13, kPanelLabel = 19, kPanelComboFrame = 17;

// The format must take exactly one double, as the callers' literals do: "%.2f" turns 1234.5 into
// 1234.50.
std::wstring Printf(const wchar_t* format, double v) {
  wchar_t buf[64];
  std::swprintf(buf, 64, format, v);
  return buf;
}

// Rows count from 0, so row 2 starts at 16 + 35 * 2 = 86. Controls, labels and units all use this,
// which keeps them in line.
float RowTop(int row) { return kFundRowTop + kFundRowStep * float(row); }

// A null edit reads as empty text, which the two number readers below turn into 0.
std::wstring FundEditText(VCEdit* edit) { return edit ? EditText(edit, kEditChars) : std::wstring(); }

}  // namespace

// Reading stops at the first character that is not a digit, so "12.5" gives 12 and "1,000" gives
// 1.
long long EditInteger(VCEdit* edit) { return std::wcstoll(FundEditText(edit).c_str(), nullptr, 10); }

double EditDouble(VCEdit* edit) { return std::wcstod(FundEditText(edit).c_str(), nullptr); }

FundViewCtrl::FundViewCtrl(korvane::StrategyConfig* record, bool dialogColours)
    : record_(record), dialogColours_(dialogColours) {
  // Text numbers of each combo's items, indexed by the combo's id. A 0 ends a shorter list, so the
  // last two combos get two items.
  static constexpr int kItems[kCombos][3] = {{123, 124, 125}, {126, 127, 128}, {129, 130, 0}, {129, 130, 0}};
  for (int c = 0; c < kCombos; ++c) {
    // The index doubles as the control id that comes back in OnSelect, so it must match the combo
    // enum.
    combos_[c] = new ComboBoxCtrl(c, this);
    for (int i = 0; i < 3 && kItems[c][i]; ++i) combos_[c]->SetItem(i, QuantText(kItems[c][i]).c_str(), nullptr);
    combos_[c]->selected = 0;
    AddChild(combos_[c]);
  }
  for (int e = 0; e < kEdits; ++e) {
    edits_[e] = new QEditCtrl();
    edits_[e]->SetTabStop(1);
    AddChild(edits_[e]);
  }
  // Loading comes after both loops because it writes straight into the combos and edits.
  Load();
  ApplyColours();
  Layout();
}

void FundViewCtrl::Load() {
  if (!record_) return;
  const korvane::StrategyConfig& r = *record_;
  edits_[kInitialFunds]->SetText(Printf(L"%.2f", r.Balance).c_str());
  // A direction outside 0 to 2 leaves the first item selected.
  if (r.Direct >= 0 && r.Direct <= 2) combos_[kDirection]->selected = r.Direct;
  // The item order is Q, R, M, that is 0, 1, 2, and Save relies on the same order. The decimals
  // follow the mode: none for a count, two for money, six for a ratio.
  switch (r.QtyMode) {
    case 'M':
      combos_[kQuantityMode]->selected = 2;
      edits_[kQuantity]->SetText(Printf(L"%.2f", r.MoneyValue).c_str());
      break;
    case 'Q':
      combos_[kQuantityMode]->selected = 0;
      edits_[kQuantity]->SetText(std::to_wstring(r.QtyValue).c_str());
      break;
    case 'R':
      combos_[kQuantityMode]->selected = 1;
      edits_[kQuantity]->SetText(Printf(L"%.6f", r.RatioValue).c_str());
      break;
    default:
      break;  // the first item and an empty edit
  }
  // The rate is held as a fraction and shown in whole percent: 0.12 appears as 12, and Save
  // divides by 100 again.
  edits_[kMarginRate]->SetText(Printf(L"%.0f", r.DepositRate * 100).c_str());
  const struct {
    std::int8_t mode;
    double value;
    int combo, edit;
  } fees[2] = {{r.OpenFeeMode, r.OpenFeeValue, kOpenFeeMode, kOpenFee},
               {r.CoverFeeMode, r.CoverFeeValue, kCloseFeeMode, kCloseFee}};
  // Both fees follow one rule: mode 1 is the first item with two decimals, mode 2 the percent item
  // with six. Another mode leaves the first item and an empty edit, which Save would store as mode
  // 1 with value 0.
  for (const auto& f : fees) {
    if (f.mode == 1) {
      combos_[f.combo]->selected = 0;
      edits_[f.edit]->SetText(Printf(L"%.2f", f.value).c_str());
    } else if (f.mode == 2) {
      combos_[f.combo]->selected = 1;
      edits_[f.edit]->SetText(Printf(L"%.6f", f.value).c_str());
    }
  }
  edits_[kSlippage]->SetText(std::to_wstring(r.MoveTick).c_str());
  // Assigning selected does not run OnSelect, so it is called by hand to bring the unit flags in
  // step with the loaded modes. The direction has no unit and is passed over.
  for (int c = kQuantityMode; c < kCombos; ++c) OnSelect(c, combos_[c]->selected, nullptr);
}

void FundViewCtrl::Save() {
  if (!record_) return;
  korvane::StrategyConfig& r = *record_;
  r.Balance = double(EditInteger(edits_[kInitialFunds]));
  // A combo with no selection, a negative index, is stored as direction 0.
  r.Direct = std::int8_t(std::max(0, combos_[kDirection]->selected));
  // Only the value of the chosen mode is written; the record keeps its earlier values for the
  // other two. Anything but items 1 and 2, including no selection, counts as mode Q.
  switch (combos_[kQuantityMode]->selected) {
    case 1:
      r.QtyMode = 'R';
      r.RatioValue = EditDouble(edits_[kQuantity]);
      break;
    case 2:
      r.QtyMode = 'M';
      r.MoneyValue = EditDouble(edits_[kQuantity]);
      break;
    default:
      r.QtyMode = 'Q';
      r.QtyValue = std::int32_t(EditInteger(edits_[kQuantity]));
      break;
  }
  r.DepositRate = double(EditInteger(edits_[kMarginRate])) / 100.0;
  // Item 1 is mode 2; every other selection becomes mode 1.
  r.OpenFeeMode = combos_[kOpenFeeMode]->selected == 1 ? 2 : 1;
  r.OpenFeeValue = EditDouble(edits_[kOpenFee]);
  r.CoverFeeMode = combos_[kCloseFeeMode]->selected == 1 ? 2 : 1;
  r.CoverFeeValue = EditDouble(edits_[kCloseFee]);
  r.MoveTick = std::int32_t(EditInteger(edits_[kSlippage]));
}

void FundViewCtrl::OnSelect(int controlId, int index, void*) {
  if (controlId == kQuantityMode) {
    quantityPercent_ = index == 1;
    quantityNone_ = index == 0;
  } else if (controlId == kOpenFeeMode) {
    openFeePercent_ = index == 1;
  } else if (controlId == kCloseFeeMode) {
    closeFeePercent_ = index == 1;
  }
  // The units are painted by the page, not by controls, so a new choice shows only after a redraw.
  Redraw();
}

std::wstring FundViewCtrl::Unit(int row) const {
  // Rows count from 1 here, while RowTop and the drawing table count from 0.
  switch (row) {
    case 3:
      return quantityNone_ ? L"" : quantityPercent_ ? L"%" : QuantText(131);
    case 5:
      return openFeePercent_ ? L"%" : QuantText(131);
    case 6:
      return closeFeePercent_ ? L"%" : QuantText(131);
    default:
      return {};
  }
}

void FundViewCtrl::Layout() {
  auto place = [](VCBaseCtrl* c, float x, float y, float w) {
    c->SetPos(x, y);
    c->SetSize(w, kFundRowHeight);
  };
  // Rows 1-7 (from 0 here): edit, combo, combo + value, edit, combo + value,
  // combo + value, edit.
  place(edits_[kInitialFunds], kFundControlLeft, RowTop(0), kFundControlWidth);
  combos_[kDirection]->SetPos(kFundControlLeft, RowTop(1));
  combos_[kDirection]->SetSize(kFundControlWidth, kFundRowHeight);
  combos_[kQuantityMode]->SetPos(kFundControlLeft, RowTop(2));
  combos_[kQuantityMode]->SetSize(kFundControlWidth, kFundRowHeight);
  place(edits_[kQuantity], kFundValueLeft, RowTop(2), kFundValueWidth);
  place(edits_[kMarginRate], kFundControlLeft, RowTop(3), kFundControlWidth);
  combos_[kOpenFeeMode]->SetPos(kFundControlLeft, RowTop(4));
  combos_[kOpenFeeMode]->SetSize(kFundControlWidth, kFundRowHeight);
  place(edits_[kOpenFee], kFundValueLeft, RowTop(4), kFundValueWidth);
  combos_[kCloseFeeMode]->SetPos(kFundControlLeft, RowTop(5));
  combos_[kCloseFeeMode]->SetSize(kFundControlWidth, kFundRowHeight);
  place(edits_[kCloseFee], kFundValueLeft, RowTop(5), kFundValueWidth);
  place(edits_[kSlippage], kFundControlLeft, RowTop(6), kFundControlWidth);
}

void FundViewCtrl::ApplyColours() {
  for (QEditCtrl* e : edits_) SetQEditColours(e, dialogColours_);
  for (ComboBoxCtrl* c : combos_) {
    // The combo colours are plain fields, so the redraw at the end is what makes them visible.
    c->backColour = QuantColour(dialogColours_ ? kRoleLightFill : kPanelPageBack);
    c->frameColour = QuantColour(dialogColours_ ? kRoleEditFrame : kPanelComboFrame);
  }
  Redraw();
}

void FundViewCtrl::MsgDraw(void* renderTarget) {
  korvane::kit::TPainter painter(renderTarget);
  BeginPageDraw(painter, this, QuantColour(dialogColours_ ? kRoleDialogBack : kPanelPageBack));
  const D3DCOLORVALUE label = QuantColour(dialogColours_ ? kRoleLabelText : kPanelLabel);
  for (int row = 0; row < 7; ++row) {
    const float top = RowTop(row);
    // Row labels are the consecutive texts 116 to 122, so the row order and the text numbers must
    // change together.
    painter.DrawText(QuantText(116 + row).c_str(), {kFundLabelLeft, top, kFundControlLeft, top + kFundRowHeight}, label,
                     Globals().text13, 0, 2);
  }
  // Units after the controls of rows 1, 3, 4, 5 and 6.
  const struct {
    // Counted from 0, so Unit(3) belongs to row 2. Beside a value edit the unit starts at 224 + 90
    // + 5 = 319, plus the 3 added when drawing.
    int row;
    float left;
    std::wstring text;
  } units[] = {{0, kFundValueLeft, QuantText(131)},
               {2, kFundValueLeft + kFundValueWidth + 5, Unit(3)},
               {3, kFundValueLeft, L"%"},
               {4, kFundValueLeft + kFundValueWidth + 5, Unit(5)},
               {5, kFundValueLeft + kFundValueWidth + 5, Unit(6)}};
  for (const auto& u : units) {
    // A quantity in mode Q has no unit, so its entry is empty and is skipped.
    if (u.text.empty()) continue;
    const float top = RowTop(u.row);
    painter.DrawText(u.text.c_str(), {u.left + 3, top, u.left + 80, top + kFundRowHeight}, label, Globals().text13, 0, 2);
  }
}

}  // namespace quantdesk
