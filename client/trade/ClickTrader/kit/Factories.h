// The control factories of the panels and settings pages: each makes one
// kit or toolkit control in SimSun with the current skin's colours, adds it
// to the parent (which owns it from then on) and returns it. The appliers
// re-colour a control after a skin change.
#pragma once
#include "Edits.h"
#include "KitColors.h"
#include "Lists.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCGridCtrl.h"
#include "korvane/vorn/VCSimpleCtrls.h"

namespace clicktrader {

// The kit's own colours from the skin's colour table.
korvane::kit::KitColors SkinKitColors();

korvane::kit::TLabel* NewLabel(VLCtrl* parent, const wchar_t* text, int size, int weight);
korvane::kit::TCheck* NewCheck(VLCtrl* parent, const wchar_t* text);
korvane::kit::TRadio* NewRadio(VLCtrl* parent, const wchar_t* text);
korvane::kit::TComBox* NewComBox(VLCtrl* parent);
// The same for a box of a derived kind made by the caller.
korvane::kit::TComBox* AddComBox(VLCtrl* parent, korvane::kit::TComBox* box);
korvane::kit::TDownBox* NewDownBox(VLCtrl* parent, const wchar_t* text, float size);
VCButton* NewTextButton(VLCtrl* parent, const wchar_t* text, float size);
VCGridCtrl* NewGrid(VLCtrl* parent);
korvane::kit::TNumberEdit* NewNumberEdit(VLCtrl* parent);
korvane::kit::TEdit* NewEdit(VLCtrl* parent);

// The settings pages' and order panels' own.
korvane::kit::TOrderButton* NewOrderButton(VLCtrl* parent, const D3DCOLORVALUE& back, const D3DCOLORVALUE& hoverBack,
                                           const D3DCOLORVALUE& caption);
VCButton* NewButton(VLCtrl* parent, const wchar_t* text);
korvane::kit::TNumberEdit* NewSettingNumberEdit(VLCtrl* parent);
korvane::kit::TEdit* NewPriceEdit(VLCtrl* parent, float size);
VCLabel* NewSettingLabel(VLCtrl* parent, const wchar_t* text);

// Page colours again after a skin change.
void ApplyPlainButtonColors(VCButton* button);
void ApplyComBoxColors(korvane::kit::TComBox* box);
void ApplySpinColors(korvane::kit::TSpinEdit* spin);
void ApplyFractColors(korvane::kit::TFractEdit* fract);

}  // namespace clicktrader
