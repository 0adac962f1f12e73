/*
 * Builds and colours one leg's strip of controls and supplies the texts it shows. Create makes the
 * controls once, placing them from left to right with widths measured from the current language's
 * texts, and finishes by resetting the inputs. FitAccountList, ResetInputs, ApplyTheme and
 * OptionNumberText work on the pointers Create stored, so Create must have run before them. User
 * actions go straight to the owner's handlers; the row itself does not react to them.
 */
#include "SpreadLegRow.h"

#include <algorithm>

#include "ContractCodes.h"
#include "D2dPainter.h"
#include "ControlThemes.h"
#include "Palette.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"

namespace autoorder {

namespace {

const wchar_t* const kLegRowLetters[4] = {L"A:", L"B:", L"C:", L"D:"};

// The width a text of the theme's 13-unit format needs, with `pad` for the
// control's margins, and never below `least`.
float LegRowFit(const wchar_t* text, float least, float pad) {
  // Measured in a box 1024 wide, so ordinary labels are not wrapped and the result is their full
  // one-line width.
  const float need = MeasureText(text, ThemeTextFormats::GetText13(), 1024, 25).width + pad;
  return need > least ? need : least;
}

CFStaticCtrl* LegRowLabel(VLCtrl* parent, const wchar_t* text, float x, float w) {
  auto* label = PlaceIn(parent, new CFStaticCtrl(), x, 32, w, 25);
  label->SetText(text);
  label->SetAlign(9);
  label->SetFont(ThemeTextFormats::GetText13());
  return label;
}

VCSpinEdit* LegRowSpin(VLCtrl* parent, float x, int min, int max) {
  auto* spin = PlaceIn(parent, new VCSpinEdit(), x, 32, 50, 25);
  spin->SetLimitValue(min, max);
  spin->SetMaxLength(3);
  spin->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT(400));
  return spin;
}

}  // namespace

// The mask keeps the index inside the four letters. The buy or sell text here follows only from
// the leg being even or odd, as no spread is known yet.
std::wstring InitialLegTitle(int leg) {
  return std::wstring(kLegRowLetters[leg & 3]) + GetLangText(leg % 2 == 0 ? 36 : 37);
}

std::wstring SpreadLegTitle(int leg, bool buy, const std::string& contractId) {
  std::string code;
  ContractIdToCode(contractId, code);
  return std::wstring(kLegRowLetters[leg & 3]) + L" " + GetLangText(buy ? 36 : 37) + L" " + Utf8ToWString(code);
}

// A null edit yields an empty text, so callers need no check of their own.
std::wstring LegEditText(const VCEdit* edit) {
  wchar_t buf[128] = {};
  if (edit != nullptr) edit->GetText(buf, 128);
  return buf;
}

// Each x builds on the one before, so inserting or widening a control moves everything to its
// right. With every width at its minimum, the plus sign stands at 100, the offset at 115, the unit
// at 167, the option box at 186, its number at 240, the ratio at 338, the hedge button at 394 and
// the account list at 469.
void SpreadLegRow::Create(VLCtrl* parent, int leg, const TSpreadLegRowOwner& owner, const TSpreadLegRowParams& params) {
  Row = PlaceIn(parent, new VCFrameCtrl(), 0, kLegRowHeight * float(leg), kLegRowWidth, kLegRowHeight);
  Row->SetFrameWeight(0);
  // The title line is 21 high (the installation's SimSun stand-in needs 20
  // for a line), between the row's top and its inputs at 32.
  Title = PlaceIn(Row, new CFStaticCtrl(), 20, 9, 200, kLegTitleHeight);
  Title->SetText(InitialLegTitle(leg).c_str());
  Title->SetAlign(8);
  Title->SetFont(ThemeTextFormats::GetBold14());
  // The inputs follow each other left to right, each as wide as its
  // longest text needs (the price basis with its margin and arrow), never
  // narrower than the Chinese layout gives them.
  float basisWidth = 80;
  for (unsigned t = 5; t <= 8; ++t) basisWidth = LegRowFit(GetLangText(t), basisWidth, 36);
  // The list ids encode the leg: id / 2 is the leg, an even id is the price basis and an odd one
  // the account list. Leg C's lists are therefore 4 and 5.
  Basis = PlaceIn(Row, new CFComboBoxCtrl(2 * leg, owner.Lists), 20, 32, basisWidth, 25);
  Basis->SetListWidth(basisWidth + 10);
  for (unsigned t = 5; t <= 8; ++t) Basis->AddItem(GetLangText(t));
  float x = 20 + basisWidth;
  Plus = LegRowLabel(Row, L"+", x, 15);
  Offset = LegRowSpin(Row, x += 15, -99, 999);
  const float unitWidth = LegRowFit(GetLangText(9), 15, 2);
  Unit = LegRowLabel(Row, GetLangText(9), x += 52, unitWidth);
  Option = PlaceIn(Row, new CFCheckBoxCtrl(), x += unitWidth + 4, 32, 52, 25);
  Option->SetText(GetLangText(10));
  Option->SetTextOffset(3);
  Option->SetOnClick(owner.Callback, owner.OnBoxClick);
  // Double clicks go to the same handler as clicks, so a quick second click that arrives as a
  // double click is handled as well.
  Option->SetOnDBClick(owner.Callback, owner.OnBoxClick);
  OptionNumber = PlaceIn(Row, new CFEditCtrl(owner.Edits), x += 54, 32, 50, 25);
  if (params.OptionDigitsOnly) OptionNumber->SetInputMode(kEditDigits);
  OptionNumber->SetMaxLength(3);
  OptionNumber->SetTipText(GetLangText(11));
  OptionNumber->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT(400));
  OptionNumber->SetOnMouseWheel(owner.Callback, owner.OnWheel);
  // The hint shares the option number's x but sits on the title line above it, and stays hidden
  // until the owner shows it.
  Hint = PlaceIn(Row, new CFStaticCtrl(), x, 9, 200, kLegTitleHeight);
  Hint->SetAlign(8);
  Hint->SetFont(params.HintBold ? ThemeTextFormats::GetBold13() : ThemeTextFormats::GetText13());
  Hint->Hide();
  RatioLabel = LegRowLabel(Row, GetLangText(12), x += 54, 42);
  Ratio = LegRowSpin(Row, x += 44, 0, 999);
  Ratio->SetEnabled(params.RatioEnabled);
  // The hedge button takes its longest text (at least 29 wide: two
  // characters and the button's margins), the account label its text;
  // the account list follows them.
  float hedgeWidth = 29;
  for (unsigned t : {1713u, 1714u, 1805u}) hedgeWidth = LegRowFit(GetLangText(t), hedgeWidth, 8);
  Hedge = PlaceIn(Row, new CFButton(owner.Buttons), x += 56, 32, hedgeWidth, 25);
  Hedge->SetText(GetLangText(1713));
  Hedge->SetFont(L"SimSun", 12, DWRITE_FONT_WEIGHT(400));
  const float accountX = x + hedgeWidth + 4, accountWidth = LegRowFit(GetLangText(13), 40, 8);
  AccountLabel = LegRowLabel(Row, GetLangText(13), accountX, accountWidth);
  AccountLeft = accountX + accountWidth + 2;
  Account = PlaceIn(Row, new CFComboBoxCtrl(2 * leg + 1, owner.Lists), AccountLeft, 32, 118, 25);
  Account->SetListWidth(118);
  if (leg >= 2) Row->Hide();
  // Has to come last, since it uses the basis, offset, option, option number and ratio controls
  // without checking them for null.
  ResetInputs();
}

void SpreadLegRow::FitAccountList(float width) {
  // With the list at 469, a width of 620 leaves 143 and the list gets its full 118; a width of 580
  // leaves 103, which it takes. Below 567 it stays at 90.
  Account->SetSize(std::clamp(width - AccountLeft - 8, 90.f, 118.f), 25);
}

// Only these inputs are reset. The title, hint, hedge button and chosen account keep their state,
// and so does whether the ratio is enabled, while the offset is always enabled again.
void SpreadLegRow::ResetInputs() {
  Basis->SetCurSel(0);
  Offset->SetEnabled(true);
  Offset->SetValue(0);
  Option->SetChecked(false);
  OptionNumber->SetText(L"0");
  Ratio->SetValue(1);
}

// Cut to the same three characters that Create sets as the edit's maximum length.
std::wstring SpreadLegRow::OptionNumberText() const { return LegEditText(OptionNumber).substr(0, 3); }

void SpreadLegRow::ApplyTheme(bool buy) {
  const D3DCOLORVALUE back = ThemeColors::Color(buy ? 52 : 53);
  Row->SetBackColor(back, VC_STATUS_ALL);
  CFStaticCtrl* statics[] = {Title, Plus, Unit, Hint, RatioLabel, AccountLabel};
  // The numbers passed to these theme calls are the array lengths, so adding a control to an array
  // means raising its number too.
  ApplyStaticTheme(statics, 6);
  // The row's own background and the buy or sell text colours are applied after the shared theme,
  // so they are the last to be set.
  for (CFStaticCtrl* s : statics) s->SetBkColor(back);
  Title->SetTextColor(ThemeColors::Color(buy ? 59 : 60));
  Hint->SetTextColor(ThemeColors::Color(buy ? 59 : 60));
  VCSpinEdit* spins[] = {Offset, Ratio};
  ApplySpinEditTheme(spins, 2);
  VCEdit* edits[] = {OptionNumber};
  ApplyEditTheme(edits, 1);
  CFComboBoxCtrl* lists[] = {Basis, Account};
  ApplyComboBoxTheme(lists, 2);
  CFCheckBoxCtrl* boxes[] = {Option};
  ApplyCheckBoxTheme(boxes, 1);
  Option->SetBkColor(back);
  VCPanel* buttons[] = {Hedge};
  ApplyButtonColors(buttons, 1);
}

}  // namespace autoorder
