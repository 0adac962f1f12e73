/*
 * Loads the icon font and owns the text formats, which live from LoadIconFont to ReleaseIconFont.
 */
#include "IconFont.h"

#include <filesystem>

#include "platform/gfx/Gfx.h"

namespace tradeviews {

namespace gfx = platform::gfx;

TIconFont& GetIconFont() {
  static TIconFont* block = new TIconFont();  // lives to process exit
  return *block;
}

bool LoadIconFont(TIconFont& block, const std::string& installDir) {
  const std::string path = installDir + "/config/iconfont.ttf";
  std::error_code error;
  // The error-code overload keeps a missing path from throwing, and AddFontFile is tried only on a
  // regular file.
  block.fontFile = std::filesystem::is_regular_file(path, error) && gfx::AddFontFile(path);
  const float sizes[7] = {11, 13, 13, 15, 17, 21, 25};
  // Existing formats are kept, so a repeated load does not leak them.
  for (int i = 0; i < 7; ++i)
    if (block.formats[i] == nullptr)
      block.formats[i] = new gfx::TextFormat(L"SimSun", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal,
                                             gfx::FontStretch::Normal, sizes[i], L"en-us");
  return true;
}

void ReleaseIconFont(TIconFont& block) {
  for (gfx::TextFormat*& format : block.formats) {
    delete format;
    // Null lets a later LoadIconFont make the format again.
    format = nullptr;
  }
  block.fontFile = false;
}

}  // namespace tradeviews
