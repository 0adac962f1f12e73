/*
 * Builds the themed dialog controls and runs the modal position dialog. A creator makes its
 * control, sets SimSun and colours looked up by id through ThemeColour, and ends in AddThemed,
 * which hands it to the parent. ShowHoldMenu uses the page maker stored by SetHoldMenuPageMaker,
 * so one has to be registered before the first dialog. It puts the new frame into the data view's
 * popup slot before the page is made, shows it modally, then empties the slot and destroys the
 * frame.
 */
#include "ThemeControls.h"

#include <mutex>

#include "DataView.h"
#include "DisplayLang.h"
#include "Edits.h"
#include "Globals.h"
#include "KitBuild.h"
#include "Lists.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCSimpleCtrls.h"

namespace tradeviews {

using namespace korvane::kit;

namespace {

// With a null parent the control is returned unattached, and the caller alone holds it.
template <class T>
T* AddThemed(VLCtrl* parent, T* ctrl) {
  if (parent != nullptr) parent->AddChild(ctrl);
  return ctrl;
}

std::mutex g_holdMenuLock;  // guards g_holdMenuMaker
HoldMenuPageMaker g_holdMenuMaker = nullptr;

}  // namespace

TDownBox* CreateThemeDownBoxRO(VLCtrl* parent, const wchar_t* text, bool light) {
  TDownBox* box = NewTvDownBox();
  box->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  box->SetReadOnly(1);
  box->SetTextColor(ThemeColour(6, light), VC_STATUS_ALL);
  box->SetBackColor(ThemeColour(11, light), VC_STATUS_ALL);
  box->SetFrameColor(ThemeColour(11, light), VC_STATUS_ALL);
  // The caret gets the back colour, so none shows in this read-only box.
  box->SetCaretColor(ThemeColour(11, light));
  box->SetBtnBackColor(ThemeColour(11, light), VC_STATUS_ALL);
  box->SetBtnForeColor(ThemeColour(6, light), VC_STATUS_ALL);
  box->BoldText = false;
  box->Text = text != nullptr ? text : L"";
  box->RedrawLater();
  return AddThemed(parent, box);
}

TCheck* CreateThemeCheck(VLCtrl* parent, const wchar_t* text, bool light) {
  TCheck* check = NewTvCheck();
  check->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  check->BoxSize = 16;
  check->Owner = nullptr;
  check->SetTextColor(ThemeColour(6, light), VC_STATUS_ALL);
  // The single state comes after the VC_STATUS_ALL call, which would otherwise overwrite it; the
  // same order holds for the frame below and in the other creators.
  check->SetTextColor(ThemeColour(7, light), VC_STATUS_DISABLE);
  check->BoxBack = ThemeColour(11, light);
  check->SetBackColor(ThemeColour(11, light), VC_STATUS_ALL);
  check->SetFrameColor(ThemeColour(9, light), VC_STATUS_ALL);
  check->SetFrameColor(ThemeColour(7, light), VC_STATUS_DISABLE);
  check->SetText(text);
  return AddThemed(parent, check);
}

TNumberEdit* CreateThemeNumberEdit(VLCtrl* parent, bool light) {
  TNumberEdit* edit = NewTvNumberEdit();
  edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  edit->Decoration = 0;
  edit->MaxValue = 9999;
  edit->MinValue = 0;
  edit->Step = 1;
  edit->RangeCheck = 1;
  edit->AllowMinus = false;
  edit->AllowDecimal = false;
  edit->WheelOwner = nullptr;
  edit->OnWheel = nullptr;
  edit->SetBackColor(ThemeColour(0, light), VC_STATUS_ALL);
  edit->SetFrameColor(ThemeColour(1, light), VC_STATUS_ALL);
  edit->SetFrameColor(ThemeColour(9, light), VC_STATUS_HOVER);
  edit->SetTextColor(ThemeColour(6, light), VC_STATUS_ALL);
  // Nine characters are more than MaxValue's four digits, so this limit does not keep the value in
  // range by itself.
  edit->SetMaxLength(9);
  edit->SetText(L"1");
  return AddThemed(parent, edit);
}

VCButton* CreateThemeButton(VLCtrl* parent, const wchar_t* text, bool light) {
  auto* button = new VCButton();
  button->SetFont(L"SimSun", 12, DWRITE_FONT_WEIGHT_NORMAL);
  button->SetBackColor(ThemeColour(16, light), VC_STATUS_ALL);
  button->SetBackColor(ThemeColour(17, light), VC_STATUS_NORMAL);
  button->SetFrameColor(ThemeColour(16, light), VC_STATUS_ALL);
  button->SetTextColor(ThemeColour(6, light), VC_STATUS_ALL);
  button->SetFrameWeight(0);
  button->SetText(text);
  return AddThemed(parent, button);
}

// Has no light flag: text and arrow come from the light colours, the list text, back and frame
// from the dark ones, whatever the dialog uses.
TComBox* CreateThemeDownBox(VLCtrl* parent, float fontSize) {
  TComBox* box = NewTvComBox();
  box->SetFont(L"SimSun", fontSize, DWRITE_FONT_WEIGHT_NORMAL);
  box->ListTextColor = ThemeColour(6, false);
  box->SetVAlign(VC_V_ALIGN_CENTER);
  box->SetReadOnly(1);
  box->SetTextColor(ThemeColour(6, true), VC_STATUS_ALL);
  box->SetBackColor(ThemeColour(3, false), VC_STATUS_ALL);
  box->SetCaretColor(ThemeColour(3, false));
  box->SetFrameColor(ThemeColour(9, false), VC_STATUS_ALL);
  box->SetFrameColor(ThemeColour(16, false), VC_STATUS_NORMAL);
  box->SetBtnForeColor(ThemeColour(6, true), VC_STATUS_ALL);
  box->ArrowInset = 5;
  box->TextAlign = 0;
  box->CurSel = -1;
  return AddThemed(parent, box);
}

TEdit* CreateThemeEdit(VLCtrl* parent, bool light) {
  TEdit* edit = NewTvEdit(light);
  edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  edit->Decoration = 0;
  edit->SetBackColor(ThemeColour(0, light), VC_STATUS_ALL);
  edit->SetFrameColor(ThemeColour(1, light), VC_STATUS_ALL);
  edit->SetFrameColor(ThemeColour(9, light), VC_STATUS_HOVER);
  edit->SetTextColor(ThemeColour(6, light), VC_STATUS_ALL);
  edit->SetText(L"1");
  return AddThemed(parent, edit);
}

// Two objects are coloured here, the outer control and its inner number edit, so a colour change
// has to be made on both. The bounds for the range check are not set here.
TSpinEdit* CreateThemeSpinEdit(VLCtrl* parent) {
  TSpinEdit* spin = NewTvSpinEdit();
  spin->Edit->SetFont(L"SimSun", 11, DWRITE_FONT_WEIGHT_NORMAL);
  spin->SetBackColor(ThemeColour(3, false), VC_STATUS_NORMAL);
  // The number edit and the arrows sit on the panel's back colour.
  spin->Edit->SetBackColor(ThemeColour(3, false), VC_STATUS_ALL);
  spin->Edit->SetFrameColor(ThemeColour(3, false), VC_STATUS_ALL);
  spin->SetTextColor(ThemeColour(6, false), VC_STATUS_ALL);
  spin->Edit->SetTextColor(ThemeColour(6, false), VC_STATUS_ALL);
  spin->SetFrameColor(ThemeColour(9, false), VC_STATUS_ALL);
  spin->SetFrameColor(ThemeColour(1, false), VC_STATUS_NORMAL);
  spin->Edit->RangeCheck = 1;
  spin->Edit->AllowMinus = false;
  spin->Edit->AllowDecimal = false;
  return AddThemed(parent, spin);
}

VCLabel* CreateThemeLabel(VLCtrl* parent, const wchar_t* text, float fontSize) {
  auto* label = new VCLabel();
  label->SetFont(L"SimSun", fontSize, DWRITE_FONT_WEIGHT_NORMAL);
  label->SetHAlign(VC_H_ALIGN_LEFT);
  label->SetBackColor(ThemeColour(3, false), VC_STATUS_ALL);
  label->SetTextColor(ThemeColour(6, true), VC_STATUS_ALL);
  label->SetFrameColor({0.8f, 0.8f, 0.8f, 1}, VC_STATUS_DISABLE);
  label->SetText(text);
  return AddThemed(parent, label);
}

void CreateDialogButtons(VLCtrl* parent, bool light, VCButton*& cancel, VCButton*& confirm) {
  const TDisplayLang& lang = GetDisplayLang();
  cancel = CreateThemeButton(parent, lang.SelfDefineText(120).c_str(), light);
  cancel->SetTextColor(ThemeColour(3, light), VC_STATUS_ALL);
  confirm = CreateThemeButton(parent, lang.SelfDefineText(119).c_str(), light);
  confirm->SetFrameWeight(0);
  // This call also replaces the normal-state colour 17 that CreateThemeButton set, so only
  // hovering differs. Both fills come from the dark colours even in a light dialog.
  confirm->SetBackColor(ThemeColour(23, false), VC_STATUS_ALL);
  confirm->SetBackColor(ThemeColour(24, false), VC_STATUS_HOVER);
  confirm->SetTextColor(ThemeColour(3, light), VC_STATUS_ALL);
}

// ---- Position menu ---------------------------------------------------------------

void SetHoldMenuPageMaker(HoldMenuPageMaker maker) {
  // The last maker set wins, and null turns the dialogs off again.
  std::lock_guard<std::mutex> guard(g_holdMenuLock);
  g_holdMenuMaker = maker;
}

// Kinds 25 to 35 index the table from 0: kind 25 gives 2, kind 30 gives entry 5, which is 23, and
// kind 35 gives 22. Kind 24 is a page kind without a title, so it gives -1.
int HoldMenuTitleNumber(int kind) {
  static const int kTitles[11] = {2, 9, 10, 11, 12, 23, 16, 17, 18, 21, 22};  // kinds 25-35
  return kind >= 25 && kind <= 35 ? kTitles[kind - 25] : -1;
}

void ShowHoldMenu(VLCtrl* control, void* positionView, int kind, const void* positionRow, int width, int height,
                  std::uint8_t keepLight) {
  HoldMenuPageMaker maker;
  {
    // Only the pointer is copied under the lock. Holding it through the modal dialog would block
    // SetHoldMenuPageMaker until the user closes the page.
    std::lock_guard<std::mutex> guard(g_holdMenuLock);
    maker = g_holdMenuMaker;
  }
  if (maker == nullptr) {
    LogOnce("the position dialogs");
    return;
  }
  DisplayGlobals& g = GetDisplayGlobals();
  if (g.funcPanels == nullptr) return;
  VLForm* owner = control != nullptr ? control->GetOwnerForm() : nullptr;
  korvane::IBaseFrm* frame = g.funcPanels->CreateBaseFrm(owner, korvane::kFrameModal);
  if (frame == nullptr) return;
  // The open pop-up already while the page is made: the page's buttons end it.
  TDataView& dataView = GetDataView();
  dataView.popup = frame;
  korvane::IBaseCtrl* page = maker(kind, positionRow, keepLight, positionView);
  if (page == nullptr || !frame->SetClient(page)) {
    // The slot is emptied before the frame goes, so no one can reach a destroyed frame through it.
    dataView.popup = nullptr;
    frame->Destroy();
    return;
  }
  if (const int number = HoldMenuTitleNumber(kind); number >= 0)
    frame->SetTitle(GetDisplayLang().GetText(L"HoldMenu", number).c_str());
  frame->SetSize(width, height);
  int x = 0, y = 0;
  if (control != nullptr) {
    float cx = 0, cy = 0, cw = 0, ch = 0;
    int fx = 0, fy = 0;
    if (owner != nullptr) owner->GetPos(fx, fy);
    control->GetFormPos(cx, cy);
    control->GetSize(cw, ch);
    // The form's place, plus the control's place within it, plus half the size difference. With
    // the form at 100, the control at 20 and 200 wide and a dialog 300 wide, x is 100 + 20 - 50 =
    // 70, so a dialog wider than its control starts left of it.
    x = fx + static_cast<int>(cx) + (static_cast<int>(cw) - width) / 2;
    y = fy + static_cast<int>(cy) + (static_cast<int>(ch) - height) / 2;
  }
  frame->SetPos(x, y);
  frame->Show();  // modal: returns once the page's command or the user closed it
  // The slot is cleared only if it still holds this frame, so a pop-up entered there during the
  // modal loop is kept.
  if (dataView.popup == frame) dataView.popup = nullptr;
  frame->Destroy();
}

}  // namespace tradeviews
