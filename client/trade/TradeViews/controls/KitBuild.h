// TradeViews' builds of the shared control kit's edits, lists and check box:
// the kit's classes with the parameters in which the trade views' controls
// differ from the click-trading panels' (each named where the kit declares
// it), and their colours taken from TradeViews' colour table by id. The
// keep-light flag makes skin 1 read the light column. UI thread.
#pragma once
#include <string>
#include "Globals.h"
#include "platform/WinTypes.h"

class VLCtrl;

namespace korvane::kit {
class TEdit;
class TNumberEdit;
class TFractEdit;
class TSpinEdit;
class TListCtrl;
class TDownBox;
class TComBox;
class TCheck;
}  // namespace korvane::kit

namespace tradeviews {

// GetThemeColor as the toolkit's colour.
D3DCOLORVALUE ThemeColour(int id, bool keepLight);
// Colour id of the table's light column, whatever the skin.
D3DCOLORVALUE LightColour(int id);
// A list style's colour as the toolkit's.
inline D3DCOLORVALUE RgbaColour(const Rgba& c) { return D3DCOLORVALUE{c.r, c.g, c.b, c.a}; }

// An edit that tells Return on key-down, every typed character but
// Backspace and Return, and SetText while focused (code 0); style 1.
korvane::kit::TEdit* NewTvEdit(bool keepLight = false);
// The same for numbers: an accepted character told twice, no select-all on
// focus or press, no minimum written back into an emptied box; style 0.
korvane::kit::TNumberEdit* NewTvNumberEdit();
// The lists' in-place price editor: SimSun 13 bold, right-aligned, any
// decimal number of at most 20 characters, hidden.
korvane::kit::TNumberEdit* NewTvPriceEdit();
// Sets a kit number edit (a part of a composed edit) to the same rules.
void MakeTvNumberEdit(korvane::kit::TNumberEdit* edit);
// Integer part, numerator and "/d" in TradeViews' colours; the owner hears
// once the focus left all three parts.
korvane::kit::TFractEdit* NewTvFractEdit(bool keepLight);
// The text of a list's in-place price editor: the fraction edit's when it is
// the one shown, else the plain edit's.
std::wstring PriceEditorText(const VLCtrl* shown, korvane::kit::TFractEdit* fraction, korvane::kit::TNumberEdit* plain);
// SimSun 14, arrows stepping the number edit as the wheel does; the arrow
// button 15 wide.
korvane::kit::TSpinEdit* NewTvSpinEdit();
// Three visible rows, a 12-wide thumb, the list colours 3, 21 and 8.
korvane::kit::TListCtrl* NewTvListCtrl(bool keepLight);
void ApplyTvListColours(korvane::kit::TListCtrl* list, bool keepLight);
// A box drawing its text on one line over its whole width, text and arrow
// in the normal state's colours.
korvane::kit::TDownBox* NewTvDownBox();
// A combo drawn as NewTvDownBox's, telling 1039 only, its list as wide as
// the box and 80 high.
korvane::kit::TComBox* NewTvComBox();
// A check box telling 1329 only, drawn in the colours of its state.
korvane::kit::TCheck* NewTvCheck();

}  // namespace tradeviews
