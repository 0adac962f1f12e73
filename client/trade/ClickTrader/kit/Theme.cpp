/*
 * Holds the skin's colour table and derives the page colours from it. ReloadTheme first fills the
 * table from the light or dark set, then maps its entries to page roles, with a separate mapping
 * for skin 2. The page colours live in the shared globals, where PageTheme reads them.
 */
#include "Theme.h"

#include "Globals.h"
#include "korvane/MainShellApi.h"

namespace clicktrader {
namespace {

// Splits 0xRRGGBB into fractions with full opacity: 0x4A90E2 gives about 0.29, 0.56 and 0.89.
constexpr D3DCOLORVALUE Rgb(unsigned rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f};
}

// Positions 3, 14, 17 and 28-31 are read by nothing; they hold neighbours'
// shades so that a stray use still looks like the skin.
constexpr unsigned kLightSet[kThemeColorCount] = {
    0xFFFFFF, 0xFAFAFA, 0xDCDCDC, 0xF0F0F0, 0xFFFFFF, 0xF71922, 0x0BA325, 0x333333, 0x979797,
    0xD8D8D8, 0x8767A5, 0xCBCBCB, 0xE3E6E9, 0xE6E8EC, 0xF5F5F5, 0xFFE1E1, 0xC8EDCE, 0x666666,
    0x4A90E2, 0xEE4A46, 0xCC2428, 0x0BA34D, 0x0E8B44, 0xDADADA, 0xC8C8C8, 0xFDB91D, 0xE2A218,
    0xE3E6E9, 0xF0F0F0, 0xE6E8EC, 0xDCDCDC, 0xFFFFFF, 0xE3E6E9, 0x000000};
// Both sets are indexed by the same colour numbers, so an entry added or moved in one needs the
// same change in the other.
constexpr unsigned kDarkSet[kThemeColorCount] = {
    0xE6E8EC, 0xFAFAFA, 0xDCDCDC, 0x202226, 0xFFFFFF, 0xF71922, 0x0BA34D, 0x333333, 0x979797,
    0xD8D8D8, 0x3C3C4A, 0x101213, 0xE3E6E9, 0x181A1D, 0x1C1E22, 0xFFE1E1, 0xC8EDCE, 0x999999,
    0x4A90E2, 0xEE4A46, 0xCC2428, 0x0BA34D, 0x0E8B44, 0xD5D5D5, 0xC1C1C1, 0x3C3C4A, 0x6C6C6C,
    0x444558, 0x202226, 0x181A1D, 0x3C3C4A, 0x080808, 0xB8B8BE, 0x000000};

// All zero, alpha included, until FillThemeColorTable runs on it.
D3DCOLORVALUE gThemeTable[kThemeColorCount] = {};

// Skin 0 stands in while there is no shell, which selects the light set.
int SkinId() {
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  return shell ? shell->GetSkinId() : 0;
}

}  // namespace

D3DCOLORVALUE* ThemeColorTable() { return gThemeTable; }

// Refers to the live entry, so a reference kept across a reload sees the new colour.
const D3DCOLORVALUE& PageTheme(PageColor c) { return GetMouseGlobals().themeColors[c]; }

void FillThemeColorTable(D3DCOLORVALUE* table) {
  const int skin = SkinId();
  const unsigned* set = (skin == 1 || skin == 2) ? kDarkSet : kLightSet;
  for (int i = 0; i < kThemeColorCount; ++i) table[i] = Rgb(set[i]);
}

// Copies from the table, so the table has to be filled for the current skin beforehand.
void LoadThemeColors() {
  D3DCOLORVALUE* page = GetMouseGlobals().themeColors;
  const D3DCOLORVALUE* table = ThemeColorTable();
  page[PageBack] = Rgb(0xFFFFFF);
  page[PageEditFrame] = table[LineColor];
  page[PageEditFrameHover] = table[AccentColor];
  page[PageText] = table[TextColor];
  page[PageDisabledText] = table[GreyColor];
  page[ToggleBack] = Rgb(0xFFFFFF);
  page[ToggleOnBack] = Rgb(0xE3E6E9);
  page[BuyTint] = table[BuyTintColor];
  page[SellTint] = table[SellTintColor];
  page[PlainButtonBack] = table[FrameColor];
  page[PlainButtonNormalBack] = table[GreyColor];
  // Skin 1 stops here as well: it uses the dark set but the ordinary mapping of roles.
  if (SkinId() != 2) return;
  // Skin 2 swaps frames and text: dark frames, light text on near-black.
  page[PageBack] = Rgb(0x080808);
  page[PageEditFrame] = table[AccentColor];
  page[PageEditFrameHover] = table[LineColor];
  page[PageText] = table[GreyColor];
  page[PageDisabledText] = table[TextColor];
  page[ToggleBack] = Rgb(0x181A1D);
  page[ToggleOnBack] = Rgb(0x444558);
  page[BuyTint] = Rgb(0x4F1A1B);
  page[SellTint] = Rgb(0x0A3A48);
  page[PlainButtonBack] = Rgb(0x6C6C6C);
  page[PlainButtonNormalBack] = Rgb(0x3C3C4A);
}

void ReloadTheme() {
  FillThemeColorTable(ThemeColorTable());
  LoadThemeColors();
}

}  // namespace clicktrader
