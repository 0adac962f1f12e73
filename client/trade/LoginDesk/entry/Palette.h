// LoginPalette: the 33 theme colours of the login windows, one set for the
// light skin and one for the dark skins (MainShell's skin id 1 or 2).
#pragma once
#include "korvane/VornLib.h"

namespace logindesk {

inline constexpr int kPaletteSize = 33;

struct LoginPalette {
  D3DCOLORVALUE colors[kPaletteSize] = {};
};
LoginPalette& GetLoginPalette();
// Refills the table for a skin id (1 and 2 are dark).
void FillLoginPalette(int skinId);
// Entry n of the current set.
inline const D3DCOLORVALUE& PaletteColor(int n) { return GetLoginPalette().colors[n]; }

}  // namespace logindesk
