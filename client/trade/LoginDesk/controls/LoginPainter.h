// LoginDesk's drawing: the text-format block of the login windows
// (GetLoginIconFont: eight SimSun sizes and the icon glyphs of the one
// icon font), and the painter, the kit's with what the login windows add:
// scaled bitmaps, vertically centred text layouts, the plug-in's PNGs by
// number and icon glyphs by code point.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Painter.h"

namespace platform::gfx {
class Bitmap;
class TextFormat;
}  // namespace platform::gfx

namespace logindesk {

// The login windows' glyphs of config/iconfont.ttf, first the trade title.
enum : std::uint16_t {
  kGlyphTradeTitle = 0xE65D,
  kGlyphQuoteTitle = 0xE619,
  kGlyphDialogLogo = 0xE604,
  kGlyphNotice = 0xE608,
  kGlyphClose = 0xE64B,
  kGlyphDelete = 0xE649,
  kGlyphLogOut = 0xE64A,
  kGlyphLoggedIn = 0xE6A0,
  kGlyphEyeOpen = 0xE6A8,
  kGlyphEyeShut = 0xE6D3,
  kGlyphClock = 0xE8A9,
};
inline constexpr int kLoginGlyphCount = 11;

struct LoginIconFont {
  platform::gfx::TextFormat* Text8 = nullptr;
  platform::gfx::TextFormat* Text11 = nullptr;
  platform::gfx::TextFormat* Text13 = nullptr;
  platform::gfx::TextFormat* Text14 = nullptr;
  platform::gfx::TextFormat* Text15 = nullptr;
  platform::gfx::TextFormat* Text17 = nullptr;
  platform::gfx::TextFormat* Text21 = nullptr;
  platform::gfx::TextFormat* Text23 = nullptr;
  // The installation's icon font is loaded; without it no glyph is drawn.
  bool IconFile = false;
  std::uint16_t Glyphs[kLoginGlyphCount] = {kGlyphTradeTitle, kGlyphQuoteTitle, kGlyphDialogLogo, kGlyphNotice,
                                            kGlyphClose,      kGlyphDelete,     kGlyphLogOut,     kGlyphLoggedIn,
                                            kGlyphEyeOpen,    kGlyphEyeShut,    kGlyphClock};
};

LoginIconFont* GetLoginIconFont();
// Makes the formats (once) and loads <installDir>/config/iconfont.ttf, the
// installation's, never one of the working folder. False when the font
// is missing or refused: the windows then draw without glyphs.
bool InstallLoginIconFont(const std::string& installDir);
// Frees the formats and forgets the font.
void ReleaseLoginIconFont();

class TPainter : public korvane::kit::TPainter {
 public:
  using korvane::kit::TPainter::TPainter;

  // The whole bitmap into (x, y, x + width * sx, y + height * sy), linear
  // interpolation; nothing without a bitmap.
  void DrawBitmap(const platform::gfx::Bitmap* bitmap, float x, float y, float sx, float sy, float opacity);
  // Wrapped in the rectangle and vertically centred (bold with `bold`);
  // the laid-out width, 0 for nothing laid out.
  int DrawTextLayout(const wchar_t* text, const D2D_RECT_F& r, const D3DCOLORVALUE& colour,
                     platform::gfx::TextFormat* format, int hAlign);
  // A rectangle outline `width` wide, aliased (the mode restored).
  void StrokeRect(const D2D_RECT_F& r, const D3DCOLORVALUE& colour, float width);
  // An icon glyph by code point at the format's size, centred by its ink;
  // nothing while the icon font is not loaded.
  void DrawLoginIcon(std::uint16_t code, const D2D_RECT_F& r, const D3DCOLORVALUE& colour,
                     platform::gfx::TextFormat* format);
  // The plug-in's PNG of that number decoded; null for an unknown number or
  // bytes that do not decode.
  static std::unique_ptr<platform::gfx::Bitmap> LoadPngResource(int id);
};

}  // namespace logindesk
