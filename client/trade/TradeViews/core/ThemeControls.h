// The themed control creators every TradeViews dialog is built of (one
// font, SimSun, and the colour table's ids), and the position menu shown as
// a pop-up frame. Each creator makes one control, adds it to the parent and
// returns it. UI thread.
#pragma once
#include <cstdint>

#include "korvane/FuncPanelsApi.h"

class VLCtrl;
class VCButton;
class VCLabel;
namespace korvane::kit {
class TDownBox;
class TCheck;
class TNumberEdit;
class TComBox;
class TEdit;
class TSpinEdit;
}  // namespace korvane::kit

namespace tradeviews {

korvane::kit::TDownBox* CreateThemeDownBoxRO(VLCtrl* parent, const wchar_t* text, bool light);
korvane::kit::TCheck* CreateThemeCheck(VLCtrl* parent, const wchar_t* text, bool light);
korvane::kit::TNumberEdit* CreateThemeNumberEdit(VLCtrl* parent, bool light);
VCButton* CreateThemeButton(VLCtrl* parent, const wchar_t* text, bool light);
korvane::kit::TComBox* CreateThemeDownBox(VLCtrl* parent, float fontSize);
korvane::kit::TEdit* CreateThemeEdit(VLCtrl* parent, bool light);
korvane::kit::TSpinEdit* CreateThemeSpinEdit(VLCtrl* parent);
VCLabel* CreateThemeLabel(VLCtrl* parent, const wchar_t* text, float fontSize);
// The cancel ("SelfDefine" 120) and confirm (119) buttons of the order
// dialogs, the confirm button in colour 23, 24 while hovered.
void CreateDialogButtons(VLCtrl* parent, bool light, VCButton*& cancel, VCButton*& confirm);

// The page of a position dialog (menu kinds 24-35), made for the position
// view that opens it; a command ends the dialog by hiding the data view's
// open pop-up (IBaseFrm::Hide), which ShowHoldMenu then releases. Set by the
// position dialogs' module; without one ShowHoldMenu shows nothing (logged).
using HoldMenuPageMaker = korvane::IBaseCtrl* (*)(int kind, const void* positionRow, std::uint8_t keepLight,
                                                  void* positionView);
void SetHoldMenuPageMaker(HoldMenuPageMaker maker);
// The "HoldMenu" text number titling a kind; -1 for a kind without title.
int HoldMenuTitleNumber(int kind);
// The position menu in a modal FuncPanels frame of width x height, centred
// on the control (on the screen origin without one); the frame is the data
// view's open pop-up while it shows.
void ShowHoldMenu(VLCtrl* control, void* positionView, int kind, const void* positionRow, int width, int height,
                  std::uint8_t keepLight);

}  // namespace tradeviews
