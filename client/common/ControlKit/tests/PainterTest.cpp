// The painter on image targets: its figures' points, text measuring, pixels
// of fills, frames, check marks and triangles, and icon glyphs from the
// installation's icon font (and none without it, while text still draws).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Painter.h"
#include "platform/gfx/Gfx.h"

namespace {

namespace gfx = platform::gfx;
using korvane::kit::TPainter;

constexpr D3DCOLORVALUE kRed{1, 0, 0, 1};
constexpr D3DCOLORVALUE kBlack{0, 0, 0, 1};

// Absolute tolerance in float units, so points derived by division, such as 16 / 6, compare
// without exact equality.
bool Near(D2D_POINT_2F p, float x, float y) { return std::abs(p.x - x) < 1e-4f && std::abs(p.y - y) < 1e-4f; }

// Dark (inked) pixels inside and outside a rectangle of a white target.
struct Ink {
  int inside = 0, outside = 0;
};
// Splits the target's dark pixels by whether they touch r. Call it after EndDraw, as the tests
// here do.
Ink InkOf(const gfx::RenderTarget& t, const D2D_RECT_F& r) {
  Ink ink;
  const SIZE size = t.GetPixelSize();
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) {
      const uint32_t p = t.ReadPixel(x, y);
      // Light or mostly transparent pixels are not ink. The test looks at the red channel alone,
      // so pure red (255) would not count either; callers draw in black.
      if (gfx::PixelR(p) > 160 || gfx::PixelA(p) < 128) continue;
      // Pixel x covers x to x + 1, and touching the rectangle is enough to be inside. With r.left
      // = 20, pixel 20 is inside and pixel 19 is not, since 19 + 1 > 20 fails.
      const bool in = x + 1 > r.left && x < r.right && y + 1 > r.top && y < r.bottom;
      (in ? ink.inside : ink.outside) += 1;
    }
  return ink;
}

// The target comes back with its drawing still open: the caller draws, then calls EndDraw before
// it reads pixels.
std::unique_ptr<gfx::RenderTarget> WhiteTarget(int w, int h) {
  auto t = gfx::RenderTarget::CreateImageTarget(w, h);
  t->BeginDraw();
  t->Clear({1, 1, 1, 1});
  return t;
}

TEST(PainterTest, FigurePoints) {
  D2D_POINT_2F p[3];
  ASSERT_TRUE(korvane::kit::TrianglePoints({0, 0, 8, 4}, 2, p));
  // Direction 2 points down: the tip comes first, at the middle of the bottom side, followed by
  // the two top corners.
  EXPECT_TRUE(Near(p[0], 4, 4) && Near(p[1], 0, 0) && Near(p[2], 8, 0));
  ASSERT_TRUE(korvane::kit::TrianglePoints({0, 0, 8, 4}, 0, p));
  EXPECT_TRUE(Near(p[0], 0, 2)) << "left points to the left side's middle";
  // Direction 4 is refused by the return value, so a caller has to check it before using the
  // points.
  EXPECT_FALSE(korvane::kit::TrianglePoints({0, 0, 8, 4}, 4, p));

  // The ratio places the bottom point from the right side: 16 - 16 * 0.618 = 6.112, at three
  // quarters of the height. The ends lie a sixth of the width in from each side, at half and a
  // quarter of the height.
  korvane::kit::CheckMarkPoints({0, 0, 16, 16}, 0.618f, p);
  EXPECT_TRUE(Near(p[1], 16 - 16 * 0.618f, 12)) << p[1].x << "," << p[1].y;
  EXPECT_TRUE(Near(p[0], 16.0f / 6, 8));
  EXPECT_TRUE(Near(p[2], 16 - 16.0f / 6, 4));
}

TEST(PainterTest, MeasureTextAddsThreeToAnyText) {
  gfx::TextFormat format(L"SimSun", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal, 13,
                         L"en-us");
  // The extra 3 is not added here: empty text measures 0, and so does text without a format.
  EXPECT_EQ(korvane::kit::MeasureText(L"", &format).width, 0);
  EXPECT_EQ(korvane::kit::MeasureText(L"abc", nullptr).width, 0);
  gfx::TextLayout layout(L"abc", format, 0, 0);
  // The layout's maximum width is 0, so without NoWrap the text could be broken into lines and its
  // width would no longer be that of the whole string.
  layout.SetWordWrapping(gfx::WordWrapping::NoWrap);
  gfx::TextMetrics m;
  layout.GetMetrics(m);
  const D2D_SIZE_F size = korvane::kit::MeasureText(L"abc", &format);
  EXPECT_FLOAT_EQ(size.width, m.widthIncludingTrailingWhitespace + 3);
  EXPECT_GT(size.height, 0);
}

TEST(PainterTest, FramesCheckMarksAndTrianglesInk) {
  auto t = WhiteTarget(40, 40);
  {
    TPainter painter(t.get());
    painter.DrawRect({2, 2, 18, 18}, kRed, true);
    // The painter keeps the triangle as its current path, which the fill and the stroke below both
    // use. Its tip is at (28, 28).
    ASSERT_TRUE(painter.MakeTriangle({20, 20, 36, 28}, 2));
    painter.FillPath(kBlack);
    painter.StrokePath(kBlack, 1);
  }
  ASSERT_EQ(t->EndDraw(), 0);
  // The check mark's bottom point (2 + 16 - 16 * 0.618, 2 + 12) is inked red;
  // the box's middle away from the stroke is not.
  const uint32_t bottom = t->ReadPixel(int(18 - 16 * 0.618f), 13);
  EXPECT_GT(gfx::PixelR(bottom), 150);
  EXPECT_LT(gfx::PixelG(bottom), 150);
  // Green is the channel to check: red ink lowers it, while the red channel stays at 255 on white
  // and on pure red alike.
  const uint32_t middle = t->ReadPixel(6, 5);
  EXPECT_EQ(gfx::PixelG(middle), 255);
  // The triangle points down: filled just above its tip, empty beside it.
  EXPECT_LT(gfx::PixelR(t->ReadPixel(28, 25)), 80);
  // This pixel is within the triangle's bounding box but beside its slope: at y = 26.5 the filled
  // part runs only from 26.5 to 29.5, plus the stroke.
  EXPECT_EQ(gfx::PixelR(t->ReadPixel(21, 26)), 255);
}

// Gives each test a folder named by process id and test name, so tests running side by side do not
// share files, and a font block of its own.
class IconGlyphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("ck-" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_ / "config");
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT, so the block is released and the folder removed on
    // early exits too.
    korvane::kit::ReleaseIconFont(&block_);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
  korvane::kit::MouseIconFont block_;
};

TEST_F(IconGlyphTest, AGlyphOfTheInstallationsFontIsDrawnInsideItsRectangle) {
  std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ / "config/iconfont.ttf");
  // The glyph table is copied into the test's own block, because DrawIcon below is handed that
  // block and not the shared one.
  std::copy(std::begin(korvane::kit::GetMouseIconFont()->Glyphs), std::end(korvane::kit::GetMouseIconFont()->Glyphs),
            block_.Glyphs);
  ASSERT_TRUE(korvane::kit::InstallIconFont(&block_, folder_.string()));
  ASSERT_NE(block_.Text13, nullptr);
  EXPECT_EQ(block_.Text70->GetFontSize(), 70);
  for (int glyph : {2, 6, 13, 40}) {
    SCOPED_TRACE(glyph);
    auto t = WhiteTarget(60, 60);
    const D2D_RECT_F r{20, 22, 40, 40};
    // The temporary painter is gone at the end of this statement, before EndDraw.
    TPainter(t.get()).DrawIcon(glyph, r, kBlack, block_.Text15, &block_);
    ASSERT_EQ(t->EndDraw(), 0);
    const Ink ink = InkOf(*t, r);
    EXPECT_GT(ink.inside, 20);
    EXPECT_EQ(ink.outside, 0);
    // The picture goes beside the folder, not into it, since TearDown deletes the folder with its
    // contents.
    if (ink.inside <= 20 || ink.outside != 0) t->SavePng(folder_.string() + "/../icon-glyph-" + std::to_string(glyph) + ".png");
  }
}

TEST_F(IconGlyphTest, WithoutTheInstallationsFontNoGlyphButText) {
  // A font file in the working folder is not the installation's.
  std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ / "iconfont.ttf");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  const bool installed = korvane::kit::InstallIconFont(&block_, (folder_ / "nothing-here").string());
  // The working folder belongs to the whole process, so it is put back before the first check that
  // could leave the test early.
  std::filesystem::current_path(before);
  EXPECT_FALSE(installed);
  ASSERT_NE(block_.Text15, nullptr) << "the text formats are made anyway";
  // With the glyph table filled, an empty icon area comes from the absent font and not from an
  // absent glyph code.
  std::copy(std::begin(korvane::kit::GetMouseIconFont()->Glyphs), std::end(korvane::kit::GetMouseIconFont()->Glyphs),
            block_.Glyphs);

  auto t = WhiteTarget(100, 40);
  {
    TPainter painter(t.get());
    painter.DrawIcon(6, {0, 0, 30, 30}, kBlack, block_.Text15, &block_);
    painter.DrawText(L"Buy", {40, 0, 100, 40}, kBlack, block_.Text15, 0, 2);
  }
  ASSERT_EQ(t->EndDraw(), 0);
  EXPECT_EQ(InkOf(*t, {0, 0, 30, 30}).inside, 0);
  // The text's ink proves that the painter did draw on this target, which gives the zero above its
  // meaning.
  EXPECT_GT(InkOf(*t, {40, 0, 100, 40}).inside, 10);
}

TEST(PainterTextTest, UntrimmedFalseLeavesTheFormatUnwrappedAndKeepsItsTrimming) {
  gfx::TextFormat format(L"SimSun", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal, 13,
                         L"en-us");
  auto t = WhiteTarget(60, 20);
  TPainter painter(t.get());
  painter.untrimmed = false;
  EXPECT_EQ(painter.DrawText(L"a long text that does not fit", {0, 0, 60, 20}, kBlack, &format, 2, 2), 0);
  // DrawText changes the caller's own format object: the wrapping and alignment read here were set
  // by the call above, and they stay set after it.
  EXPECT_EQ(format.GetWordWrapping(), gfx::WordWrapping::NoWrap);
  EXPECT_EQ(format.GetTrimming().granularity, gfx::TrimmingGranularity::None);
  EXPECT_EQ(format.GetTextAlignment(), gfx::TextAlignment::Center);
  // A null format is answered with 0 and needs no check by the caller.
  EXPECT_EQ(painter.DrawText(L"x", {0, 0, 60, 20}, kBlack, nullptr, 0, 0), 0);
  ASSERT_EQ(t->EndDraw(), 0);
}

}  // namespace
