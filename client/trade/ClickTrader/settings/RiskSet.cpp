/*
 * Edits limits in configuration block 2 on one page, and the fund-warning fields of the same block
 * in a pop-up dialog. Both read their fields by offset from the held copy, and on saving take a
 * fresh copy, write their own fields into it and send the whole block. As SendBlock renews the
 * held copy at once, neither undoes what the other has just sent. The page loads when shown and
 * saves when hidden if modified_ is set; the dialog loads in its constructor and saves on its
 * button.
 */
#include "RiskSet.h"

#include <cstdio>
#include <cwchar>

#include "Globals.h"
#include "OrderLimit.h"
#include "Theme.h"
#include "korvane/MainShellApi.h"
#include "korvane/SettingsStoreApi.h"
#include "platform/gfx/Gfx.h"

namespace clicktrader {

namespace {

// The 32-bit limit starts at byte 9, which is not aligned, so fields must be reached through
// FieldAt and PutField and not through a cast pointer.
constexpr int kLimitOffset = 9, kCancelOnTimeOffset = 179, kCancelTimeOffset = 180;
// (label, field) from the top: ZCE, DCE, SHFE, CFFEX, SGE, GFEX, INE.
const std::pair<int, int> kCancelRows[] = {{157, 49}, {158, 65}, {159, 81}, {160, 97}, {297, 140}, {321, 188}, {325, 124}};
// Same order as kCancelRows, with each field four bytes before its partner there: 45 and 49, 61
// and 65, down to 120 and 124. A new row needs the same index in both tables, because MsgSize
// places them in pairs.
const std::pair<int, int> kSelfMatchRows[] = {{298, 45}, {299, 61}, {300, 77}, {301, 93}, {302, 136}, {322, 184}, {326, 120}};
// These fields follow one another without gaps: 1 byte at 152, 4 at 153, 8 at 157, 4 at 165, 8 at
// 169, then 1 each at 177 and 178. A value written with a wider type would run into its neighbour.
constexpr int kFundStartOffset = 152, kBaseModeOffset = 153, kBaseValueOffset = 157, kDifModeOffset = 165,
              kModeValueOffset = 169, kAlertWindowOffset = 177, kAlertOrderOffset = 178;

bool RiskEnglish() { return GetMouseGlobals().languageId == 1033; }
int RiskSkinId() {
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  // Without MainShell the id is 0, which CheckChanged treats like any skin other than 2.
  return shell != nullptr ? shell->GetSkinId() : 0;
}

korvane::kit::TLabel* NewRiskLabel(VLCtrl* parent, int text) {
  korvane::kit::TLabel* label = NewLabel(parent, TMouseLang::GetText("SelfDefine", text).c_str(), 13, 400);
  label->SetHAlign(VC_H_ALIGN_RIGHT);
  label->SetVAlign(VC_V_ALIGN_CENTER);
  return label;
}

void FillPage(void* renderTarget, VLCtrl* page, const D3DCOLORVALUE& colour) {
  float w = 0, h = 0;
  page->GetSize(w, h);
  static_cast<platform::gfx::RenderTarget*>(renderTarget)->FillRectangle({0, 0, w, h}, platform::gfx::SolidBrush(colour));
}

}  // namespace

TRiskSet::TRiskSet() {
  // Group 0 holds the cancel rows, 1 the self-match rows, 2 the timed cancel and the limit, 3 the
  // two buttons. MsgSize places the controls relative to their group.
  for (VCPanel*& group : groups) {
    group = new VCPanel();
    group->SetFrameWeight(0);
    group->SetBackColor(Theme(WhiteColor), VC_STATUS_ALL);
    AddChild(group);
  }
  // Taking the table as an array of exactly 7 makes one of another length fail to compile. That
  // keeps cancelRows and selfMatchRows equally long, which MsgSize relies on when it walks both
  // with one index.
  auto addRows = [&](VCPanel* group, const std::pair<int, int>(&rows)[7], std::vector<Row>& out) {
    for (const auto& [text, offset] : rows) {
      korvane::kit::TNumberEdit* edit = NewSettingNumberEdit(nullptr);
      korvane::kit::TLabel* label = NewRiskLabel(group, text);
      group->AddChild(edit);
      edit->MaxValue = 999;
      edit->Owner = this;
      edit->OnNotify = &TRiskSet::OnEdited;
      // The offset travels with the edit, so Load and Save can loop over the rows without going
      // back to the tables.
      out.push_back({label, edit, offset});
    }
  };
  addRows(groups[0], kCancelRows, cancelRows);
  addRows(groups[1], kSelfMatchRows, selfMatchRows);
  cancelOnTime = NewCheck(groups[2], TMouseLang::GetText("SelfDefine", 305).c_str());
  cancelOnTime->Owner = this;
  cancelTime = new korvane::kit::CFTimeEditCtrl();
  cancelTime->SetSecondsOn(true);
  groups[2]->AddChild(cancelTime);
  cancelTime->SetTimeValue(0);
  cancelTime->SetBackColor(Theme(WhiteColor), VC_STATUS_ALL);
  cancelTime->SetFieldTextColor(Theme(TextColor));
  cancelTime->SetFrameColor(Theme(LineColor), VC_STATUS_ALL);
  cancelTime->SetFrameColor(Theme(AccentColor), VC_STATUS_HOVER);
  for (auto f : {korvane::kit::TimeField::Hour, korvane::kit::TimeField::Minute, korvane::kit::TimeField::Second})
    if (korvane::kit::CFEditCtrl* field = cancelTime->Field(f)) field->Spi = this;
  limitLabel = NewRiskLabel(groups[2], 320);
  limit = NewSettingNumberEdit(groups[2]);
  limit->MaxValue = 999;
  limit->Owner = this;
  limit->OnNotify = &TRiskSet::OnEdited;
  fundButton = NewButton(groups[3], TMouseLang::GetText("SelfDefine", 306).c_str());
  limitButton = NewButton(groups[3], TMouseLang::GetText("SelfDefine", 324).c_str());
  for (VCButton* b : {fundButton, limitButton}) {
    b->SetBackColor(Theme(FrameColor), VC_STATUS_ALL);
    b->SetBackColor(Theme(WhiteColor), VC_STATUS_NORMAL);
    b->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
    b->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TRiskSet::OnButton));
  }
  // Has to come after the controls are made: it colours them and calls CheckChanged, which reads
  // cancelOnTime.
  ApplySkin();
  // Placed now as well: a caller holding the page as a plain control sizes
  // it without the size event.
  MsgSize(0, 0);
}

void TRiskSet::Load() {
  // FieldAt gives 0 for a field beyond the end of the block, so an empty held block shows zeros
  // and an unticked box.
  const Bytes block = HeldBlock(2);
  for (const std::vector<Row>* rows : {&cancelRows, &selfMatchRows})
    for (const Row& r : *rows) SetIntText(r.edit, FieldAt<std::uint32_t>(block, r.offset));
  SetIntText(limit, FieldAt<std::uint32_t>(block, kLimitOffset));
  cancelOnTime->SetChecked(FieldAt<std::uint8_t>(block, kCancelOnTimeOffset) != 0 ? 1 : 0);
  cancelTime->SetTimeValue(static_cast<int>(FieldAt<std::uint32_t>(block, kCancelTimeOffset)));
  CheckChanged();
  modified_ = false;  // the fields' own change reports of loading mark nothing
}

bool TRiskSet::Save(bool quiet) {
  if (!modified_) return true;
  // The copy is taken now and not at Load, so fund-warning fields the dialog has stored in between
  // go out unchanged.
  Bytes block = HeldBlock(2);
  for (const std::vector<Row>* rows : {&cancelRows, &selfMatchRows})
    for (const Row& r : *rows) PutField<std::uint32_t>(block, r.offset, static_cast<std::uint32_t>(r.edit->Value()));
  PutField<std::uint32_t>(block, kLimitOffset, static_cast<std::uint32_t>(limit->Value()));
  PutField<std::uint8_t>(block, kCancelOnTimeOffset, cancelOnTime->GetChecked() != 0 ? 1 : 0);
  PutField<std::uint32_t>(block, kCancelTimeOffset, static_cast<std::uint32_t>(cancelTime->GetTimeValue()));
  if (SendBlock(2, block, GetOwnerForm(), quiet) != 0) return false;
  // Reached only when the link took the block. After a failure the flag stays set, so the next
  // hide sends again and the next show does not load over the edits.
  modified_ = false;
  return true;
}

void TRiskSet::CheckChanged() {
  const bool on = cancelOnTime->GetChecked() != 0;
  cancelTime->SetEnabled(on ? 1 : 0);
  // The field text takes one colour and not one for each state, so the disabled look is chosen by
  // hand. This is why ApplySkin has to call this method as well.
  cancelTime->SetFieldTextColor(on ? PageTheme(PageText) : Theme(RiskSkinId() == 2 ? TextColor : FrameColor));
  cancelTime->RedrawLater();
}

void TRiskSet::OnMessage(int msg, std::int64_t w, std::int64_t) {
  if (w != reinterpret_cast<std::int64_t>(cancelOnTime)) return;
  CheckChanged();
  // Any message from the box refreshes the time field, but only 1329 counts as a change to save.
  if (msg == 1329) modified_ = true;
}

// Shared by the row edits and the limit. It also runs for texts set by the code, which is why Load
// clears the flag as its last step.
void TRiskSet::OnEdited(void* owner, korvane::kit::TEdit*, int) { static_cast<TRiskSet*>(owner)->modified_ = true; }

void TRiskSet::OnButton(void* sender, unsigned short, int, int) {
  if (sender == fundButton) {
    // Each click needs a new dialog, because it reads the block in its constructor and deletes
    // itself when the frame closes. Its pointer must not be kept. The null colour leaves the frame
    // its own background.
    RunPopupPage(new TFundWarnSet(), TMouseLang::GetText("SelfDefine", 306), 320, 270, nullptr);
  } else if (sender == limitButton) {
    OpenOrderLimitWindow();
  }
}

void TRiskSet::ApplySkin() {
  SetBgColor(PageTheme(PageBack));
  for (VCPanel* group : groups) group->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  for (const std::vector<Row>* rows : {&cancelRows, &selfMatchRows})
    for (const Row& r : *rows) {
      ApplyPageLabel(r.label);
      ApplyPageInput(r.edit);
    }
  ApplyPageLabel(limitLabel);
  ApplyPageInput(limit);
  ApplyPageCheck(cancelOnTime);
  cancelOnTime->BoxBack = PageTheme(PageBack);
  cancelTime->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  cancelTime->SetEditBackColor(PageTheme(PageBack));
  cancelTime->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
  cancelTime->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_HOVER);
  // The time field's text colour depends on the skin and on the box together, so it is worked out
  // again after a skin change.
  CheckChanged();
  ApplyPlainButtonColors(fundButton);
  ApplyPlainButtonColors(limitButton);
  RedrawLater();
}

void TRiskSet::MsgDraw(void* renderTarget) { FillPage(renderTarget, this, PageTheme(PageBack)); }

void TRiskSet::MsgSize(float, float) {
  const bool english = RiskEnglish();
  // Label width, left edge of the edits in the first group, edit width, and left edge of the edits
  // in the second. A cancel label ends 10 before its edit: 10 + 140 = 150 against 160, or 10 + 190
  // = 200 against 210 in English.
  const float b = english ? 190 : 140, c = english ? 210 : 160, d = english ? 140 : 155, e = english ? 220 : 170;
  groups[0]->SetPos(0, 0);
  groups[0]->SetSize(350, 250);
  groups[1]->SetPos(351, 0);
  groups[1]->SetSize(400, 250);
  groups[2]->SetPos(0, 250);
  groups[2]->SetSize(350, 200);
  groups[3]->SetPos(351, 250);
  groups[3]->SetSize(400, 200);
  for (std::size_t k = 0; k < cancelRows.size(); ++k) {
    // Rows are 35 apart: the first is at 15, the seventh at 15 + 35 * 6 = 225. With a height of 25
    // that one ends at 250, the full height of the group, so an eighth row would need a taller
    // group.
    const float y = 15 + 35.0f * static_cast<float>(k);
    cancelRows[k].label->SetPos(10, y);
    cancelRows[k].label->SetSize(b, 25);
    cancelRows[k].edit->SetPos(c, y);
    cancelRows[k].edit->SetSize(d, 25);
    // The last three labels get more room by starting at 0, yet end where the others do: 20 + 140
    // and 0 + 160 both give 160, and in English both give 210.
    selfMatchRows[k].label->SetPos(k < 4 ? 20 : 0, y);
    selfMatchRows[k].label->SetSize(k < 4 ? b : c, 25);
    selfMatchRows[k].edit->SetPos(e, y);
    selfMatchRows[k].edit->SetSize(d, 25);
  }
  cancelOnTime->SetPos(english ? 90 : 70, 15);
  cancelOnTime->SetSize(english ? 110 : 80, 25);
  cancelTime->SetPos(c, 15);
  cancelTime->SetSize(d, 25);
  limitLabel->SetPos(0, 50);
  limitLabel->SetSize(english ? 200 : 150, 25);
  limit->SetPos(c, 50);
  limit->SetSize(d, 25);
  fundButton->SetPos(20, 15);
  fundButton->SetSize(b, 25);
  limitButton->SetPos(20, 50);
  limitButton->SetSize(b, 25);
}

void TRiskSet::MsgShow(char shown) {
  if (shown == 0) Save(false);
  else if (!modified_) Load();  // a change the link did not take stays for the next try
}

// ---- The fund-warning dialog ------------------------------------------------------------

namespace {

korvane::kit::TNumberEdit* NewDecimalEdit(VLCtrl* parent) {
  korvane::kit::TNumberEdit* edit = NewSettingNumberEdit(parent);
  edit->RangeCheck = 3;
  edit->AllowDecimal = true;
  edit->SetMaxLength(20);
  edit->SetFrameColor(Theme(AccentColor), VC_STATUS_HOVER);
  edit->SetFrameColor(Theme(AccentColor), VC_STATUS_DOWN);
  edit->SetFrameColor(Theme(FrameColor), VC_STATUS_DISABLE);
  edit->SetTextColor(Theme(FrameColor), VC_STATUS_DISABLE);
  return edit;
}

// The dialog works with two decimals: a held 1.239 shows as "1.24", and a save then writes back
// 1.24.
void SetDecimalText(VCPanel* edit, double value) {
  wchar_t text[64] = {};
  std::swprintf(text, 64, L"%0.2f", value);
  edit->SetText(text);
}

// An empty text gives 0, and so does one without a leading number, since wcstod returns 0 when it
// converts nothing.
double DecimalOf(const VCPanel* edit) {
  const std::wstring text = CtrlText(edit);
  return text.empty() ? 0 : std::wcstod(text.c_str(), nullptr);
}

korvane::kit::TCheck* NewFundCheck(VLCtrl* parent, int text, korvane::kit::baseproc* owner) {
  korvane::kit::TCheck* check = NewCheck(parent, TMouseLang::GetText("SelfDefine", text).c_str());
  check->Owner = owner;
  check->SetTextColor(Theme(FrameColor), VC_STATUS_DISABLE);
  check->SetFrameColor(Theme(FrameColor), VC_STATUS_DISABLE);
  return check;
}

}  // namespace

TFundWarnSet::TFundWarnSet() {
  start = NewFundCheck(this, 306, this);
  baseLabel = NewLabel(this, TMouseLang::GetText("SelfDefine", 307).c_str(), 14, 400);
  baseMode = NewComBox(this);
  for (int n : {309, 310}) baseMode->AddItem(TMouseLang::GetText("SelfDefine", n).c_str(), 0, L"");
  baseMode->Owner = this;
  baseValue = NewDecimalEdit(this);
  difLabel = NewLabel(this, TMouseLang::GetText("SelfDefine", 308).c_str(), 14, 400);
  difMode = NewComBox(this);
  for (int n : {311, 312}) difMode->AddItem(TMouseLang::GetText("SelfDefine", n).c_str(), 0, L"");
  difMode->Owner = this;
  modeValue = NewDecimalEdit(this);
  alertWindow = NewFundCheck(this, 313, this);
  alertOrder = NewFundCheck(this, 314, this);
  for (korvane::kit::TLabel* l : {baseLabel, difLabel}) {
    l->SetVAlign(VC_V_ALIGN_CENTER);
    l->SetTextColor(Theme(FrameColor), VC_STATUS_DISABLE);
  }
  saveButton = NewButton(this, TMouseLang::GetText("SelfDefine", 100).c_str());
  saveButton->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TFundWarnSet::OnSave));
  SetBgColor(Theme(WhiteColor));

  const Bytes block = HeldBlock(2);
  start->SetChecked(FieldAt<std::uint8_t>(block, kFundStartOffset) != 0 ? 1 : 0);
  alertWindow->SetChecked(FieldAt<std::uint8_t>(block, kAlertWindowOffset) != 0 ? 1 : 0);
  alertOrder->SetChecked(FieldAt<std::uint8_t>(block, kAlertOrderOffset) != 0 ? 1 : 0);
  // The held mode is used directly as the item index, so the order in which the items were added
  // is part of the stored format: 0 is text 309 and 1 is text 310. The same holds for difMode with
  // 311 and 312.
  baseMode->SetCurSel(static_cast<int>(FieldAt<std::uint32_t>(block, kBaseModeOffset)));
  difMode->SetCurSel(static_cast<int>(FieldAt<std::uint32_t>(block, kDifModeOffset)));
  SetDecimalText(baseValue, FieldAt<double>(block, kBaseValueOffset));
  SetDecimalText(modeValue, FieldAt<double>(block, kModeValueOffset));
  // Comes last because it reads both the tick of start and the base mode selected above.
  EnableControls(start->GetChecked() != 0);
}

// The start box is not in the list; disabled with the rest, it could not be ticked again.
void TFundWarnSet::EnableControls(bool on) {
  const char e = on ? 1 : 0;
  for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{baseLabel, difLabel, baseMode, difMode, baseValue, modeValue,
                                                          alertWindow, alertOrder})
    c->SetEnabled(e);
  // Narrows what the loop has just enabled: the base value stays disabled while item 0 or nothing
  // (-1) is selected. OnMessage applies the same test when the base mode changes.
  if (on) baseValue->SetEnabled(baseMode->CurSel > 0 ? 1 : 0);
  RedrawLater();
}

void TFundWarnSet::OnMessage(int msg, std::int64_t w, std::int64_t) {
  if (msg == 1329 && w == reinterpret_cast<std::int64_t>(start)) EnableControls(start->GetChecked() != 0);
  if (msg == 1039 && w == reinterpret_cast<std::int64_t>(baseMode)) baseValue->SetEnabled(baseMode->CurSel > 0 ? 1 : 0);
}

void TFundWarnSet::Save() {
  // The fields below are written even while they are disabled, so switching the warning off keeps
  // its amounts and modes for later.
  Bytes block = HeldBlock(2);
  PutField<std::uint8_t>(block, kFundStartOffset, start->GetChecked() != 0 ? 1 : 0);
  // With nothing selected CurSel is negative, and casting -1 would store 4294967295; 0 is stored
  // instead.
  PutField<std::uint32_t>(block, kBaseModeOffset, static_cast<std::uint32_t>(baseMode->CurSel < 0 ? 0 : baseMode->CurSel));
  PutField<double>(block, kBaseValueOffset, DecimalOf(baseValue));
  PutField<std::uint32_t>(block, kDifModeOffset, static_cast<std::uint32_t>(difMode->CurSel < 0 ? 0 : difMode->CurSel));
  PutField<double>(block, kModeValueOffset, DecimalOf(modeValue));
  PutField<std::uint8_t>(block, kAlertWindowOffset, alertWindow->GetChecked() != 0 ? 1 : 0);
  PutField<std::uint8_t>(block, kAlertOrderOffset, alertOrder->GetChecked() != 0 ? 1 : 0);
  if (SendBlock(2, block, GetOwnerForm()) != 0) return;  // the dialog stays open for another try
  if (korvane::IBaseFrm* frame = GetFrame()) frame->Hide();
}

void TFundWarnSet::MsgDraw(void* renderTarget) { FillPage(renderTarget, this, Theme(WhiteColor)); }

void TFundWarnSet::MsgSize(float w, float) {
  // Follows the width, but not below 0. At a width of 320 the two alert boxes are 300 wide, and
  // the save button runs from 236 to 300, 20 short of the right edge.
  const float wide = w > 20 ? w - 20 : 0;
  start->SetPos(16, 20);
  start->SetSize(120, 25);
  baseLabel->SetPos(20, 52);
  baseLabel->SetSize(68, 25);
  baseMode->SetPos(95, 52);
  baseMode->SetSize(100, 25);
  baseValue->SetPos(205, 52);
  baseValue->SetSize(100, 25);
  difLabel->SetPos(20, 84);
  difLabel->SetSize(68, 25);
  difMode->SetPos(95, 84);
  difMode->SetSize(100, 25);
  modeValue->SetPos(205, 84);
  modeValue->SetSize(100, 25);
  alertWindow->SetPos(16, 116);
  alertWindow->SetSize(wide, 25);
  alertOrder->SetPos(16, 148);
  alertOrder->SetSize(wide, 25);
  saveButton->SetPos(w - 84, 193);
  saveButton->SetSize(64, 25);
}

void TFundWarnSet::OnSave(void*, unsigned short, int, int) { Save(); }

}  // namespace clicktrader
