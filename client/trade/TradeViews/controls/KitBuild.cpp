/*
 * Hands out edits, lists, boxes and checks of the shared kit, already set to the trade views'
 * rules and colours. The number edits, alone or inside the fraction and spin edits, pass through
 * one rule setter, and the list colours come from one function, so a change there reaches all of
 * them. Colours are looked up when a control is built and stored in it as values; nothing here
 * refreshes them after a skin change. The new objects are returned as raw pointers and not kept.
 */
#include "KitBuild.h"

#include "Edits.h"
#include "Globals.h"
#include "Lists.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"

namespace tradeviews {

using namespace korvane::kit;

namespace {

D3DCOLORVALUE ToToolkit(const Rgba& c) { return {c.r, c.g, c.b, c.a}; }

void SetTvDownBoxRules(TDownBox* box) {
  box->OneLineText = true;
  box->NormalStateColours = true;
}

void SetTvEditRules(TEdit* edit) {
  edit->NotifyReturnKey = true;
  edit->NotifyControlChars = true;
  edit->NotifySetTextWhileFocused = true;
  edit->PromptBackNormal = true;
}

}  // namespace

D3DCOLORVALUE ThemeColour(int id, bool keepLight) { return ToToolkit(GetThemeColor(id, keepLight)); }

D3DCOLORVALUE LightColour(int id) { return ToToolkit(GetColorTable().GetColor(id, 0, false)); }

TEdit* NewTvEdit(bool keepLight) {
  auto* edit = new TEdit();
  SetTvEditRules(edit);
  edit->Decoration = 1;
  edit->LineColor = ThemeColour(1, keepLight);
  edit->MarkColor = ThemeColour(6, keepLight);
  return edit;
}

// Works on an edit that already exists, because the fraction and spin edits create their own
// parts. Call it before setting limits or paste rules, as the builders below do.
void MakeTvNumberEdit(TNumberEdit* edit) {
  SetTvEditRules(edit);
  edit->Decoration = 0;
  edit->NotifyAcceptedTwice = true;
  edit->SelectAllOnFocus = false;
  edit->KeepNonEmpty = false;
}

TNumberEdit* NewTvNumberEdit() {
  auto* edit = new TNumberEdit();
  MakeTvNumberEdit(edit);
  return edit;
}

TNumberEdit* NewTvPriceEdit() {
  TNumberEdit* edit = NewTvNumberEdit();
  edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_BOLD);
  edit->SetHAlign(VC_H_ALIGN_RIGHT);
  edit->AllowDecimal = true;
  edit->RangeCheck = 0;
  edit->MaxValue = 0x7fffffff;
  edit->SetMaxLength(20);
  edit->Hide();
  return edit;
}

std::wstring PriceEditorText(const VLCtrl* shown, TFractEdit* fraction, TNumberEdit* plain) {
  // Zeroed first, so the result is an empty string when neither editor can be read.
  wchar_t text[128] = {};
  // The fraction edit is read only when it is the shown control; a null `shown` or any other
  // control falls through to the plain edit, whether that one is visible or not.
  if (fraction != nullptr && shown == static_cast<const VLCtrl*>(fraction))
    fraction->GetText(text, 128);
  else if (plain != nullptr)
    plain->GetText(text, 128);
  return text;
}

TFractEdit* NewTvFractEdit(bool keepLight) {
  auto* fract = new TFractEdit();
  for (TNumberEdit* part : {fract->IntPart, fract->NumPart}) {
    MakeTvNumberEdit(part);
    part->MaxValue = 9999;
    part->Step = 1;
    part->RangeCheck = 1;
    part->SetBackColor(ThemeColour(3, keepLight), VC_STATUS_ALL);
    part->SetFrameColor(ThemeColour(3, keepLight), VC_STATUS_ALL);
    part->SetTextColor(LightColour(6), VC_STATUS_ALL);
  }
  fract->SetBackColor(ThemeColour(3, keepLight), VC_STATUS_ALL);
  fract->SetTextColor(ThemeColour(6, keepLight), VC_STATUS_ALL);
  fract->SetFrameColor(ThemeColour(9, keepLight), VC_STATUS_ALL);
  // Must follow the call for all states, which would otherwise overwrite the normal state's colour
  // 16 with colour 9.
  fract->SetFrameColor(ThemeColour(16, keepLight), VC_STATUS_NORMAL);
  fract->FrameColor = ThemeColour(16, keepLight);
  fract->FrameHoverColor = ThemeColour(9, false);
  fract->LabelColor = LightColour(6);
  fract->HoverFrame = true;
  return fract;
}

TSpinEdit* NewTvSpinEdit() {
  auto* spin = new TSpinEdit(14);
  MakeTvNumberEdit(spin->Edit);
  spin->Edit->SetPasteEnable(1);  // a paste is checked whole by the number edit
  spin->ArrowsStepEdit = true;
  spin->ButtonWidth = 15;
  spin->Buttons->DisabledBack = false;
  spin->Buttons->SetBackColor(ThemeColour(3, false), VC_STATUS_ALL);
  spin->Buttons->SetForeColor(ThemeColour(6, false), VC_STATUS_ALL);
  return spin;
}

// Sets only these three colours, so it can be run again on a list in use, and an accent given
// separately survives it.
void ApplyTvListColours(TListCtrl* list, bool keepLight) {
  list->Colors.White = ThemeColour(3, keepLight);
  list->Colors.Line = ThemeColour(21, keepLight);
  list->Colors.ScrollBar = ThemeColour(8, keepLight);
}

TListCtrl* NewTvListCtrl(bool keepLight) {
  auto* list = new TListCtrl();
  list->VisibleRows = 3;
  list->ThumbWidth = 12;
  ApplyTvListColours(list, keepLight);
  return list;
}

TDownBox* NewTvDownBox() {
  auto* box = new TDownBox();
  SetTvDownBoxRules(box);
  return box;
}

TComBox* NewTvComBox() {
  auto* box = new TComBox();
  SetTvDownBoxRules(box);
  box->AnnounceBeforeChoice = false;
  box->ListAtBoxWidth = true;
  box->List->VisibleRows = 3;
  box->List->ThumbWidth = 12;
  ApplyTvListColours(box->List, false);
  // Not covered by ApplyTvListColours, so the combo's list gets its accent here.
  box->List->Colors.Accent = ThemeColour(9, false);
  return box;
}

TCheck* NewTvCheck() {
  auto* check = new TCheck();
  check->AnnounceBeforeToggle = false;
  check->StatusColours = true;
  return check;
}

}  // namespace tradeviews
