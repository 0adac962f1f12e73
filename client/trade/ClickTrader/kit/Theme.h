// The skin's colours: the 34-entry colour table that factories and panels
// copy from, and the eleven page colours of the global block that settings
// pages re-apply after a skin change. Both are reloaded together (the page
// colours copy table entries, so the table goes first).
#pragma once
#include "korvane/VornLib.h"

namespace clicktrader {

// Positions of the colour table.
enum ThemeColor : int {
  BaseBack = 0,
  EditBack = 1,
  LineColor = 2,
  WhiteColor = 4,
  RedColor = 5,
  GreenColor = 6,
  TextColor = 7,
  DisabledTextColor = 8,
  ScrollBarColor = 9,
  AccentColor = 10,
  CalendarMarkColor = 11,
  DisplayListBack = 12,
  SelfOrderEditBack = 13,
  BuyTintColor = 15,
  SellTintColor = 16,
  LinkColor = 18,
  BuyButtonColor = 19,
  BuyButtonDownColor = 20,
  SellButtonColor = 21,
  SellButtonDownColor = 22,
  FrameColor = 23,
  GreyColor = 24,
  ActionButtonColor = 25,
  ActionButtonHoverColor = 26,
  ToggleMarkColor = 27,
  TabLineColor = 32,
  BlackColor = 33,
  kThemeColorCount = 34
};

// The page colours' places in the global block's themeColors.
enum PageColor : int {
  PageBack = 0,
  PageEditFrame,
  PageEditFrameHover,
  PageText,
  PageDisabledText,
  ToggleBack,
  ToggleOnBack,
  BuyTint,
  SellTint,
  PlainButtonBack,
  PlainButtonNormalBack,
  kPageColorCount
};

// The one table (static, lives with the plug-in).
D3DCOLORVALUE* ThemeColorTable();
inline const D3DCOLORVALUE& Theme(ThemeColor c) { return ThemeColorTable()[c]; }
const D3DCOLORVALUE& PageTheme(PageColor c);

// The dark set for skins 1 and 2 (MainShell's GetSkinId), else the light set.
void FillThemeColorTable(D3DCOLORVALUE* table);
// The page colours: the light rule, the skin-2 column for skin 2 only.
void LoadThemeColors();
// Both, in that order: start-up and MainShell's frame events 1 and 3.
void ReloadTheme();

}  // namespace clicktrader
