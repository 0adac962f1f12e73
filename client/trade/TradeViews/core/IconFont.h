// The icon-font block of the trade views: the icon font of the
// installation and seven SimSun text formats (11, 13, 13, 15, 17, 21, 25)
// the views draw their symbols and small texts with.
#pragma once
#include <cstdint>
#include <string>

namespace platform::gfx {
class TextFormat;
}

namespace tradeviews {

struct TIconFont {
  platform::gfx::TextFormat* formats[7] = {};
  bool fontFile = false;  // config/iconfont.ttf of the installation was loaded
  // The symbols the views draw (search U+E60B, clear U+E649 ...).
  std::uint16_t glyphs[14] = {0xE6A0, 0xE604, 0xE608, 0xE622, 0xE649, 0xE64A, 0xE64B,
                              0xE65C, 0xE656, 0xE60B, 0xE689, 0xE612, 0xE60A, 0xE6D2};
};

TIconFont& GetIconFont();
// Loads <installDir>/config/iconfont.ttf (never one of the working folder)
// and makes the formats; true in every case, fontFile tells the font.
bool LoadIconFont(TIconFont& block, const std::string& installDir);
void ReleaseIconFont(TIconFont& block);

}  // namespace tradeviews
