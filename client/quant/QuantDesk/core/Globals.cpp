/*
 * Holds the one set of globals QuantDesk's windows share and makes the fonts they draw with. The
 * text formats depend on call order: FuncPanels' icon formats go in first, and EnsureTextFormats
 * then fills the gaps.
 */
#include "Globals.h"

#include "korvane/LangPackApi.h"
#include "platform/gfx/Gfx.h"

namespace quantdesk {

namespace gfx = platform::gfx;

QuantGlobals& Globals() {
  static QuantGlobals g;
  return g;
}

void* SenderIdentity() {
  // Only the address counts; the byte is never read or written here.
  static char identity;
  return &identity;
}

std::wstring QuantText(int id) {
  ::ILangPack* lang = Globals().lang;
  // A null result becomes an empty text, since building a wstring from null is undefined.
  const wchar_t* text = lang ? lang->GetString(id, -1) : nullptr;
  return text ? text : L"";
}

namespace {

// Kept for the life of the process: windows hold pointers to them.
gfx::TextFormat* MakeText(DWRITE_FONT_WEIGHT weight, float size) {
  return new gfx::TextFormat(L"SimSun", weight, gfx::FontStyle::Normal, gfx::FontStretch::Normal, size, L"en-us");
}

gfx::TextFormat* MakeIcon(float size) {
  return new gfx::TextFormat(L"iconfont", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal,
                             gfx::FontStretch::Normal, size, L"en-us");
}

}  // namespace

void EnsureTextFormats() {
  QuantGlobals& g = Globals();
  // text11 stands for all five text formats, which are made together; the icon slots are tested
  // one by one.
  if (!g.text11) {
    g.text11 = MakeText(DWRITE_FONT_WEIGHT_NORMAL, 11);
    g.text12 = MakeText(DWRITE_FONT_WEIGHT_NORMAL, 12);
    g.text13 = MakeText(DWRITE_FONT_WEIGHT_NORMAL, 13);
    g.text14 = MakeText(DWRITE_FONT_WEIGHT_NORMAL, 14);
    g.bold20 = MakeText(DWRITE_FONT_WEIGHT_BOLD, 20);
  }
  struct Slot {
    gfx::TextFormat** format;
    float size;
  } const icons[] = {{&g.icon13, 13}, {&g.icon14, 14}, {&g.icon15, 15}, {&g.icon20, 20}, {&g.icon35, 35}};
  for (const Slot& s : icons)
    if (!*s.format) *s.format = MakeIcon(s.size);
}

}  // namespace quantdesk
