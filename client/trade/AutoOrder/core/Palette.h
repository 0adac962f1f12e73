// The window palette (text, background, frame, hover frame, edit
// background) built from the current skin, and the display texts of order
// attributes that every order window shows. UI thread.
#pragma once
#include <string>

#include "platform/WinTypes.h"

class VLForm;
class VCEdit;
class VCFrameCtrl;
class VCGridCtrl;
class VCPanel;
class VCSpinEdit;

namespace autoorder {

enum PaletteEntry : int { kPaletteText, kPaletteBack, kPaletteFrame, kPaletteHoverFrame, kPaletteEditBack };

// Fills the palette from the skin of the last ThemeColors::Rebuild.
void BuildPalette();
D3DCOLORVALUE PaletteColor(int entry);
D3DCOLORVALUE GetTextColor(D3DCOLORVALUE& out);
D3DCOLORVALUE GetBkColor(D3DCOLORVALUE& out);
D3DCOLORVALUE GetFrameColor(D3DCOLORVALUE& out);
D3DCOLORVALUE GetHoverFrameColor(D3DCOLORVALUE& out);

// Edit fields: frame P2, hover frame P3, background P4, text P0; spin
// edits also their buttons' background P4 and arrows P0. Null entries are
// skipped.
void ApplyEditTheme(VCEdit* const* edits, int count);
void ApplySpinEditTheme(VCSpinEdit* const* edits, int count);
// Option controls built on VCFrameCtrl: background P1, fore colour P0 and,
// under the pointer, P3.
void ApplyFrameCtrlTheme(VCFrameCtrl* const* controls, int count);
// Buttons (text panels built on VCFrameCtrl): frame and background theme entry 30, under
// the pointer and pressed entry 31; text entry 32. ApplyButtonTheme is the
// same routine under the name the windows call.
void ApplyButtonColors(VCPanel* const* buttons, int count);
void ApplyButtonTheme(VCPanel* const* buttons, int count);
// Grids: the dark skin 2 from the palette and fixed greys, every other
// skin from the theme entries 6, 66, 68-71.
void ApplyGridTheme(VCGridCtrl* const* grids, int count);

std::wstring DirectText(char direct);
std::wstring OffsetText(char offset);
std::wstring HedgeText(char hedge);
std::wstring OrderKindText(int kind);
// The tick count fills text 911 only where that text's conversion is one
// integer; any other text shows as it stands.
std::wstring PriceModeText(int mode, int ticks);

// FuncPanels' message box with text `number`, title text 113, centred on
// the owner; its answer, or 0 without FuncPanels.
int ShowMsgBox(VLForm* owner, unsigned number, int boxType);
// The refusal box of the order operations: text `number`, title text 100,
// on the main form; its answer (0 without FuncPanels).
int ShowRefusal(unsigned number);

// 'D', 'N' or 0 for a Hong Kong exchange number ("HKEX", "HKFE", "HKF",
// "HKIF") by the 16-bit value at 37 of configuration block 0; 0 for every
// other exchange, without reading the block.
char HkOrderTypeOf(const char* exchangeNo);
// "HKEX", "HKFE", "HKF" or "HKIF".
bool IsHkExchange(const char* exchangeNo);

}  // namespace autoorder
