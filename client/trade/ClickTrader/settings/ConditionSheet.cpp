/*
 * Shows fields of configuration block 4 in controls and sends the block back as soon as one of
 * them changes. Messages from the check boxes and the drop-down, and the notification of the tick
 * edit, all end in Changed, which sets dirty_ and calls Save. Save patches a new copy of the held
 * block and clears dirty_ only when the send returns 0. While dirty_ is set, showing the page
 * skips Load, so the controls keep the unsent values and hiding the page sends them again.
 */
#include "ConditionSheet.h"

#include "Globals.h"
#include "Theme.h"
#include "platform/gfx/Gfx.h"

namespace clicktrader {

namespace {
// Byte positions in block 4, with no alignment: the 4-byte tick count at 82 fills 82 to 85, and
// OverSet.cpp keeps a byte of its own at 86, so a wider field here would overwrite it.
constexpr int kModeOffset = 52, kDefaultQtyOffset = 56, kAutoStopOffset = 81, kTicksOffset = 82;
}

TConditionSheet::TConditionSheet() {
  defaultQty = NewCheck(this, TMouseLang::GetText("SelfDefine", 44).c_str());
  defaultQty->Owner = this;
  autoStop = NewCheck(this, TMouseLang::GetText("SelfDefine", 318).c_str());
  autoStop->Owner = this;
  modeLabel = NewLabel(this, TMouseLang::GetText("SelfDefine", 43).c_str(), 13, 400);
  modeLabel->SetHAlign(VC_H_ALIGN_RIGHT);
  modeLabel->SetVAlign(VC_V_ALIGN_CENTER);
  mode = NewComBox(this);
  for (int n = 0; n <= 4; ++n) mode->AddItem(TMouseLang::GetText("DLMode", n).c_str(), 0, L"");
  mode->SetCurSel(0);
  mode->Owner = this;
  ticks = NewNumberEdit(this);
  ticks->MaxValue = 9999;
  ticks->Owner = this;
  ticks->OnNotify = &TConditionSheet::OnTicksChanged;
  longTimeLabel = NewLabel(this, TMouseLang::GetText("SelfDefine", 218).c_str(), 13, 400);
  longTimeLabel->Hide();
  longTime = NewComBox(this);
  longTime->AddItem(TMouseLang::GetText("SelfDefine", 125).c_str(), 0, L"");
  longTime->AddItem(TMouseLang::GetText("SelfDefine", 128).c_str(), 0, L"");
  longTime->Hide();
  ApplySkin();
  // Placed now as well: a caller holding the page as a plain control sizes
  // it without the size event.
  MsgSize(0, 0);
}

void TConditionSheet::Load() {
  const Bytes block = HeldBlock(4);
  defaultQty->SetChecked(FieldAt<std::uint8_t>(block, kDefaultQtyOffset) != 0 ? 1 : 0);
  autoStop->SetChecked(FieldAt<std::uint8_t>(block, kAutoStopOffset) != 0 ? 1 : 0);
  const int stored = FieldAt<std::int32_t>(block, kModeOffset);
  SelectMode(mode, stored);
  // Mode 3 is the one mode that locks the tick edit. The number stays in the control, and Save
  // writes it in that mode too.
  ticks->SetEnabled(ModeOf(mode) != 3 ? 1 : 0);
  SetIntText(ticks, FieldAt<std::int32_t>(block, kTicksOffset));
  RedrawLater();
}

bool TConditionSheet::Save(bool quiet) {
  if (!dirty_) return true;
  Bytes block = HeldBlock(4);
  PutField<std::int32_t>(block, kModeOffset, ModeOf(mode));
  PutField<std::uint8_t>(block, kDefaultQtyOffset, defaultQty->GetChecked() != 0 ? 1 : 0);
  PutField<std::uint8_t>(block, kAutoStopOffset, autoStop->GetChecked() != 0 ? 1 : 0);
  PutField<std::int32_t>(block, kTicksOffset, ticks->Value());
  if (SendBlock(4, block, GetOwnerForm(), quiet) != 0) return false;
  dirty_ = false;
  return true;
}

void TConditionSheet::Changed() {
  dirty_ = true;
  Save();
}

void TConditionSheet::OnMessage(int msg, std::int64_t w, std::int64_t) {
  // w carries the address of the sending control, so the test singles out the mode box. The tick
  // edit is switched before Changed sends the block.
  if (msg == 1039 && w == reinterpret_cast<std::int64_t>(mode)) {
    ticks->SetEnabled(ModeOf(mode) != 3 ? 1 : 0);
    RedrawLater();
  }
  if (msg == 1039 || msg == 1329) Changed();
}

void TConditionSheet::OnTicksChanged(void* owner, korvane::kit::TEdit*, int) {
  static_cast<TConditionSheet*>(owner)->Changed();
}

void TConditionSheet::ApplySkin() {
  SetBgColor(PageTheme(PageBack));
  ApplyPageCheck(defaultQty);
  ApplyPageCheck(autoStop);
  ApplyPageLabel(modeLabel);
  ApplyPageInput(mode);
  ApplyPageInput(ticks);
  RedrawLater();
}

void TConditionSheet::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  static_cast<platform::gfx::RenderTarget*>(renderTarget)
      ->FillRectangle({0, 0, w, h}, platform::gfx::SolidBrush(PageTheme(PageBack)));
  DrawPlusBetween(renderTarget, mode, ticks, PageTheme(ticks->GetEnabled() ? PageText : PageDisabledText));
}

void TConditionSheet::MsgSize(float, float) {
  const bool english = GetMouseGlobals().languageId == 1033;
  const float boxW = english ? 260 : 240;
  defaultQty->SetPos(20, 20);
  defaultQty->SetSize(boxW, 25);
  autoStop->SetPos(20, 55);
  autoStop->SetSize(boxW, 25);
  modeLabel->SetPos(320, 20);
  modeLabel->SetSize(english ? 157 : 120, 25);
  mode->SetPos(english ? 482 : 445, 20);
  mode->SetSize(70, 25);
  // The gap of 20 holds the sign MsgDraw puts between the boxes: mode ends at 445 + 70 = 515 and
  // ticks starts at 535, or 552 and 572 in English.
  ticks->SetPos(english ? 572 : 535, 20);
  ticks->SetSize(70, 25);
}

void TConditionSheet::MsgShow(char shown) {
  if (shown == 0) Save(false);
  else if (!dirty_) Load();  // a change the link did not take stays for the next try
}

}  // namespace clicktrader
