/*
 * Turns the skin's numbered palette slots, text formats and switches into the plain structs the
 * grid drawing reads. The functions ask the QuoteSkinConfig singleton afresh on each call and
 * return values, so a caller sees a changed skin only by calling again. Icon formats are the
 * exception: they are built here on first use and kept.
 */
#include "GridSkin.h"

#include <memory>

#include "QuoteSkin.h"
#include "korvane/FuncPanelsApi.h"
#include "platform/gfx/Gfx.h"

namespace quoteboard {
namespace {

namespace gfx = platform::gfx;

// Palette slots of the grid's colour roles.
constexpr int kFlat = 18, kUp = 19, kDown = 20, kFlash = 47;
constexpr int kRowOdd = 22, kRowEven = 53, kHeaderBack = 4, kGridLine = 40, kSelectionFrame = 26;
constexpr int kHeaderText = 27, kCellText = 28, kSelectedText = 29, kContrastText = 2;
constexpr int kDropMarker = 69, kMovingBack = 6, kMovingText = 7, kFloatingFrame = 8;
constexpr int kPromptBack = 5, kPromptTitleBack = 16, kPromptFrame = 17, kPromptText = 7;
constexpr int kMainMark = 70, kUserPlateMark = 85;

// Text formats of the skin's table.
constexpr int kHeaderFont = 3, kNumberFont = 21, kNumberFontAlt = 24, kNameFont = 4, kNameFontAlt = 0;
constexpr int kPromptTitleFont = 13, kPromptLinkFont = 14;

// The installation's icon font in the sizes the grid draws its glyphs at.
gfx::TextFormat* IconFormat(float size) {
  // The array owns the formats, so callers must not delete the pointer. Creation is unlocked and
  // relies on the UI-thread rule.
  static std::unique_ptr<gfx::TextFormat> formats[3];
  // A slot keeps the size of its first request. The sizes asked for here, 12 and 16, land in slots
  // 0 and 2.
  const int slot = size <= 12 ? 0 : size <= 14 ? 1 : 2;
  if (!formats[slot])
    formats[slot] = std::make_unique<gfx::TextFormat>(L"iconfont", static_cast<DWRITE_FONT_WEIGHT>(400), gfx::FontStyle::Normal,
                                                      gfx::FontStretch::Normal, size, L"en-us");
  return formats[slot].get();
}

}  // namespace

GridColours CurrentGridColours() {
  const QuoteSkinConfig& s = QuoteSkinConfig::Instance();
  auto c = [&s](int slot) { return s.Colour(slot); };
  // Filled by position: the order must follow GridColours member for member, since all are the
  // same integer type and a swap would still compile.
  return {c(kFlat),        c(kUp),          c(kDown),          c(kFlash),        c(kRowOdd),
          c(kRowEven),     c(kHeaderBack),  c(kGridLine),      c(kSelectionFrame), c(kHeaderText),
          c(kCellText),    c(kSelectedText), c(kContrastText), c(kDropMarker),   c(kMovingBack),
          c(kMovingText),  c(kFloatingFrame), c(kPromptBack),  c(kPromptTitleBack), c(kPromptFrame),
          c(kPromptText),  c(kMainMark),    c(kUserPlateMark)};
}

PanelSkin CurrentPanelSkin() {
  // Slot 7 serves both buttonGlyph and panelText.
  const QuoteSkinConfig& s = QuoteSkinConfig::Instance();
  // Palette slots and text formats of the cards' and panels' roles.
  return {s.Colour(3),  s.Colour(55), s.Colour(56), s.Colour(6),     s.Colour(7),  s.Colour(70),
          s.Colour(7),  s.Colour(5),  s.Format(20), s.Format(21),    IconFormat(16), s.Format(13),
          s.Format(25)};
}

GridFonts CurrentGridFonts() {
  const QuoteSkinConfig& s = QuoteSkinConfig::Instance();
  return {s.Format(kHeaderFont), s.Format(kNumberFont), s.Format(kNumberFontAlt), s.Format(kNameFont),
          s.Format(kNameFontAlt), IconFormat(12),        IconFormat(12),            IconFormat(16),
          s.Format(kPromptTitleFont), s.Format(kPromptLinkFont)};
}

GridSwitches CurrentGridSwitches() {
  const QuoteSkinConfig& s = QuoteSkinConfig::Instance();
  // Zeroed first, so an unfilled set reads as flag off.
  korvane::QuoteColourSet set{};
  s.GetColourSet(&set);
  // Alternative fonts: the set's first flag; flashing: switches 1 to 3.
  return {set.Flags[0] != 0, s.Switch(0) != 0, s.Switch(1) != 0, s.Switch(2) != 0};
}

int GridRowHeight() {
  // A height of 0 would keep BuildRows from ever reaching the page's bottom.
  const int h = QuoteSkinConfig::Instance().sizeSetting();
  return h > 0 ? h : 1;
}

}  // namespace quoteboard
