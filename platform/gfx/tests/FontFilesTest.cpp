// Font files an application adds: the file added last wins over an earlier
// copy of the same family, and a copy whose file has gone (an earlier
// installation's, removed) no longer shadows it, whose face would draw
// every glyph as a missing-glyph box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gfx/Gfx.h"

namespace platform::gfx {
namespace {

// The box of the dark pixels of one glyph of the icon font, drawn black on
// white at 32 px.
struct GlyphBox {
  int width = 0, height = 0, count = 0;
};
GlyphBox IconGlyph(wchar_t glyph) {
  constexpr int kSide = 48;
  auto target = RenderTarget::CreateImageTarget(kSide, kSide, 96, 96);
  target->BeginDraw();
  target->Clear({1, 1, 1, 1});
  TextFormat format(L"iconfont", DWRITE_FONT_WEIGHT_NORMAL, FontStyle::Normal, FontStretch::Normal, 32, L"en-us");
  target->DrawText(std::wstring(1, glyph), format, {0, 0, float(kSide), float(kSide)}, SolidBrush({0, 0, 0, 1}));
  target->EndDraw();
  int left = kSide, right = -1, top = kSide, bottom = -1;
  GlyphBox box;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (PixelR(target->ReadPixel(x, y)) >= 128) continue;
      ++box.count;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right >= left) box.width = right - left + 1, box.height = bottom - top + 1;
  return box;
}

TEST(FontFilesTest, TheFileAddedLastWinsOverAnEarlierCopyThatHasGone) {
  namespace fs = std::filesystem;
  const fs::path font = fs::path(KORVANE_DIST) / "config/iconfont.ttf";
  ASSERT_TRUE(fs::is_regular_file(font)) << font;
  char first[] = "/tmp/gfx-fonts-XXXXXX", second[] = "/tmp/gfx-fonts-XXXXXX";
  ASSERT_NE(::mkdtemp(first), nullptr);
  ASSERT_NE(::mkdtemp(second), nullptr);
  fs::copy_file(font, fs::path(first) / "iconfont.ttf");
  fs::copy_file(font, fs::path(second) / "iconfont.ttf");
  ASSERT_TRUE(AddFontFile((fs::path(first) / "iconfont.ttf").string()));
  fs::remove_all(first);  // that installation is gone before anything was drawn from it
  ASSERT_TRUE(AddFontFile((fs::path(second) / "iconfont.ttf").string()));
  // U+E639: a ring around a plus, as wide as it is tall and most of the
  // em high; a missing-glyph box is a narrow frame, a lost face no ink.
  const GlyphBox ring = IconGlyph(wchar_t(0xE639));
  EXPECT_GT(ring.height, 24) << ring.width << "x" << ring.height;
  EXPECT_NEAR(ring.width, ring.height, 3) << ring.width << "x" << ring.height;
  fs::remove_all(second);
}

}  // namespace
}  // namespace platform::gfx
