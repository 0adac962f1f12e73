/*
 * Keeps five window colours in one shared table, paints controls from it, turns order codes into
 * display texts and shows message boxes. BuildPalette has to run before the controls are themed
 * and again after a skin change, followed by the Apply functions, since rebuilding the table does
 * not repaint a control by itself. Buttons and, outside skin 2, grids take their colours from
 * ThemeColors at the time of the call. The text and box functions do not use the palette.
 */
#include "Palette.h"

#include <cstring>

#include "Globals.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/vorn/VCEdit.h"
#include "korvane/vorn/VCGridCtrl.h"
#include "korvane/vorn/VCSpinEdit.h"

namespace autoorder {

namespace {

// Indexed by PaletteEntry. Until BuildPalette has run, all components are zero, alpha included.
D3DCOLORVALUE g_palette[5] = {};

}  // namespace

void BuildPalette() {
  if (ThemeColors::CachedSkin() == 2) {
    g_palette[kPaletteText] = MakeColorF(0xE6E6E6);
    g_palette[kPaletteBack] = MakeColorF(0x000000);
    g_palette[kPaletteFrame] = MakeColorF(0x363636);
    g_palette[kPaletteHoverFrame] = MakeColorF(0x404353);
    g_palette[kPaletteEditBack] = g_palette[kPaletteBack];
  } else {
    // Listed in the order of the first four PaletteEntry values, as the loop uses its index for
    // both arrays. Reordering the enum would swap colours here without any compile error.
    const int entries[4] = {9, 94, 10, 11};
    for (int i = 0; i < 4; ++i) {
      g_palette[i] = ThemeColors::Color(entries[i]);
      // Forces full opacity, whatever alpha the theme entry has.
      g_palette[i].a = 1.0f;
    }
    g_palette[kPaletteEditBack] = MakeColorF(0xFFFFFF);
  }
}

D3DCOLORVALUE PaletteColor(int entry) { return entry >= 0 && entry < 5 ? g_palette[entry] : D3DCOLORVALUE{}; }
D3DCOLORVALUE GetTextColor(D3DCOLORVALUE& out) { return out = g_palette[kPaletteText]; }
D3DCOLORVALUE GetBkColor(D3DCOLORVALUE& out) { return out = g_palette[kPaletteBack]; }
D3DCOLORVALUE GetFrameColor(D3DCOLORVALUE& out) { return out = g_palette[kPaletteFrame]; }
D3DCOLORVALUE GetHoverFrameColor(D3DCOLORVALUE& out) { return out = g_palette[kPaletteHoverFrame]; }

void ApplyEditTheme(VCEdit* const* edits, int count) {
  if (edits == nullptr) return;
  for (int i = 0; i < count; ++i) {
    VCEdit* edit = edits[i];
    if (edit == nullptr) continue;
    edit->SetFrameColor(g_palette[kPaletteFrame], VC_STATUS_ALL);
    // Has to follow the line above: VC_STATUS_ALL covers the hover state too, so in the reverse
    // order the hover frame would be overwritten.
    edit->SetFrameColor(g_palette[kPaletteHoverFrame], VC_STATUS_HOVER);
    edit->SetBackColor(g_palette[kPaletteEditBack], VC_STATUS_ALL);
    edit->SetTextColor(g_palette[kPaletteText], VC_STATUS_ALL);
  }
}

void ApplySpinEditTheme(VCSpinEdit* const* edits, int count) {
  if (edits == nullptr) return;
  for (int i = 0; i < count; ++i) {
    VCSpinEdit* edit = edits[i];
    if (edit == nullptr) continue;
    // A VCSpinEdit** does not convert to a VCEdit**, even though the class derives from VCEdit.
    // Each pointer is therefore converted on its own and passed as an array of one.
    VCEdit* base = edit;
    ApplyEditTheme(&base, 1);
    edit->SetBtnBackColor(g_palette[kPaletteEditBack], VC_STATUS_ALL);
    edit->SetBtnForeColor(g_palette[kPaletteText], VC_STATUS_ALL);
  }
}

void ApplyFrameCtrlTheme(VCFrameCtrl* const* controls, int count) {
  if (controls == nullptr) return;
  for (int i = 0; i < count; ++i) {
    VCFrameCtrl* control = controls[i];
    if (control == nullptr) continue;
    control->SetBackColor(g_palette[kPaletteBack], VC_STATUS_ALL);
    control->SetForeColor(g_palette[kPaletteText], VC_STATUS_ALL);
    control->SetForeColor(g_palette[kPaletteHoverFrame], VC_STATUS_HOVER);
  }
}

void ApplyButtonColors(VCPanel* const* buttons, int count) {
  if (buttons == nullptr) return;
  // Read once per call, so the buttons of one call share the same three colours.
  const D3DCOLORVALUE normal = ThemeColors::Color(30), lit = ThemeColors::Color(31), text = ThemeColors::Color(32);
  for (int i = 0; i < count; ++i) {
    VCPanel* button = buttons[i];
    if (button == nullptr) continue;
    button->SetFrameColor(normal, VC_STATUS_NORMAL);
    button->SetBackColor(normal, VC_STATUS_NORMAL);
    for (VC_CTRL_STATUS status : {VC_STATUS_HOVER, VC_STATUS_DOWN}) {
      button->SetFrameColor(lit, status);
      button->SetBackColor(lit, status);
    }
    button->SetTextColor(text, VC_STATUS_ALL);
  }
}

void ApplyButtonTheme(VCPanel* const* buttons, int count) { ApplyButtonColors(buttons, count); }

void ApplyGridTheme(VCGridCtrl* const* grids, int count) {
  if (grids == nullptr) return;
  // The skin is asked for now, while g_palette dates from the last BuildPalette. If the skin
  // changed in between, a grid would mix the new choice of branch with the old colours.
  const bool dark = ThemeColors::CachedSkin() == 2;
  const D3DCOLORVALUE barBack = dark ? g_palette[kPaletteBack] : ThemeColors::Color(6);
  const D3DCOLORVALUE barFore = dark ? g_palette[kPaletteHoverFrame] : ThemeColors::Color(71);
  const D3DCOLORVALUE back = dark ? g_palette[kPaletteBack] : ThemeColors::Color(6);
  const D3DCOLORVALUE frame = dark ? g_palette[kPaletteFrame] : ThemeColors::Color(71);
  const D3DCOLORVALUE fore = dark ? g_palette[kPaletteText] : ThemeColors::Color(66);
  const D3DCOLORVALUE text = dark ? g_palette[kPaletteText] : ThemeColors::Color(69);
  const D3DCOLORVALUE headBack = dark ? MakeColorF(0x1E1E23) : ThemeColors::Color(68);
  const D3DCOLORVALUE headText = dark ? g_palette[kPaletteText] : ThemeColors::Color(69);
  const D3DCOLORVALUE selBack = dark ? MakeColorF(0x323232) : ThemeColors::Color(70);
  const D3DCOLORVALUE selText = dark ? g_palette[kPaletteText] : ThemeColors::Color(69);
  const D3DCOLORVALUE line = dark ? g_palette[kPaletteFrame] : ThemeColors::Color(71);
  for (int i = 0; i < count; ++i) {
    VCGridCtrl* grid = grids[i];
    if (grid == nullptr) continue;
    grid->SetScrollBarBackColor(barBack, VC_STATUS_ALL);
    grid->SetScrollBarForeColor(barFore, VC_STATUS_ALL);
    grid->SetBackColor(back, VC_STATUS_ALL);
    grid->SetFrameColor(frame, VC_STATUS_ALL);
    grid->SetForeColor(fore, VC_STATUS_ALL);
    grid->SetTextColor(text, VC_STATUS_ALL);
    grid->SetHeadBackColor(headBack);
    grid->SetHeadTextColor(headText);
    grid->SetSelBackColor(selBack);
    grid->SetSelTextColor(selText);
    grid->SetLineColor(line);
  }
}

std::wstring DirectText(char direct) {
  switch (direct) {
    case 'B': return GetLangText(1701);
    case 'S': return GetLangText(1702);
    case 'A': return GetLangText(1703);
    // An unknown code shows as its own character. The cast through unsigned char keeps a byte
    // above 127 from turning negative where char is signed; a zero byte gives a string of length
    // one, not an empty one.
    default: return std::wstring(1, wchar_t(static_cast<unsigned char>(direct)));
  }
}

std::wstring OffsetText(char offset) {
  switch (offset) {
    case 'O': return GetLangText(1704);
    case 'C': return GetLangText(1705);
    case 'T': return GetLangText(1706);
    // This code shows as an empty text, unlike HedgeText, which answers "N" for everything except
    // 'B' and 'T'.
    case 'N': return L"";
    default: return std::wstring(1, wchar_t(static_cast<unsigned char>(offset)));
  }
}

std::wstring HedgeText(char hedge) {
  if (hedge == 'B') return GetLangText(1714);
  if (hedge == 'T') return GetLangText(1713);
  return L"N";
}

std::wstring OrderKindText(int kind) {
  static const unsigned texts[] = {23, 24, 25, 26, 27, 28, 29, 30, 22, 31};
  // Kinds count from 1, the table from 0: kind 9 shows text 22 and kind 10 text 31. A kind outside
  // 1 to 10 gives an empty text.
  return kind >= 1 && kind <= 10 ? GetLangText(texts[kind - 1]) : L"";
}

std::wstring PriceModeText(int mode, int ticks) {
  // Indexed by mode: 0 shows text 7, 1 text 5 and 2 text 6. Only these modes take a tick count, so
  // mode 1 with 2 ticks is text 5 followed by text 911 for 2; modes 3 and 4 ignore it.
  static const unsigned base[] = {7, 5, 6};
  if (mode >= 0 && mode <= 2) {
    std::wstring text = GetLangText(base[mode]);
    if (ticks != 0) {
      wchar_t buffer[512];
      FormatCheckedTo(buffer, 512, GetLangText(911), {ticks});
      text += buffer;
    }
    return text;
  }
  if (mode == 3) return GetLangText(8);
  if (mode == 4) return GetLangText(72);
  return L"";
}

int ShowMsgBox(VLForm* owner, unsigned number, int boxType) {
  korvane::TMessageBox* box = GetServices().messageBox;
  // Callers cannot tell this 0 from a button's answer 0. One that needs the trader's agreement
  // must test for the box first, as UpdateLauncher does.
  if (box == nullptr) return 0;
  return box->Show(owner, GetLangText(number), GetLangText(113), nullptr, boxType, nullptr, 0);
}

int ShowRefusal(unsigned number) {
  Services& s = GetServices();
  if (s.messageBox == nullptr) return 0;
  VLForm* main = s.mainShell != nullptr ? s.mainShell->GetMainForm() : nullptr;
  return s.messageBox->Show(main, GetLangText(number), GetLangText(100), nullptr, 0, nullptr, 0);
}

bool IsHkExchange(const char* exchangeNo) {
  if (exchangeNo == nullptr) return false;
  for (const char* name : {"HKEX", "HKFE", "HKF", "HKIF"})
    if (std::strcmp(exchangeNo, name) == 0) return true;
  return false;
}

char HkOrderTypeOf(const char* exchangeNo) {
  if (!IsHkExchange(exchangeNo)) return 0;
  const std::uint16_t value = ConfigBlockU16(0, 37);
  // A setting other than 0 or 1 also gives 0, so that result does not prove that the exchange lies
  // outside Hong Kong.
  return value == 0 ? 'D' : value == 1 ? 'N' : 0;
}

}  // namespace autoorder
