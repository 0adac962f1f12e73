// The painter by pixel colours at chosen points of an image target.
#include <filesystem>

#include "BoardFixture.h"
#include "D2dPainter.h"
#include "QuoteSkin.h"
#include "platform/gfx/Gfx.h"

namespace boardtest {
namespace {

namespace gfx = platform::gfx;
using quoteboard::D2dPainter;

class PainterTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    target_ = gfx::RenderTarget::CreateImageTarget(120, 80);
    target_->BeginDraw();
    target_->Clear({1, 1, 1, 1});
  }
  void TearDown() override {
    if (target_->IsDrawing()) target_->EndDraw();
    if (HasFailure()) target_->SavePng(folder_ + "/../painter-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    BoardTest::TearDown();
  }
  std::uint32_t At(int x, int y) {
    if (target_->IsDrawing()) target_->EndDraw();
    return target_->ReadPixel(x, y) & 0xFFFFFF;
  }
  // Bounding box of pixels darker than mid-grey.
  D2D_RECT_F Ink() {
    if (target_->IsDrawing()) target_->EndDraw();
    D2D_RECT_F box{1e9, 1e9, -1, -1};
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 120; ++x)
        if (gfx::PixelR(target_->ReadPixel(x, y)) < 128) {
          box.left = std::min<float>(box.left, x), box.top = std::min<float>(box.top, y);
          box.right = std::max<float>(box.right, x), box.bottom = std::max<float>(box.bottom, y);
        }
    return box;
  }
  std::unique_ptr<gfx::RenderTarget> target_;
};

TEST_F(PainterTest, AliasedFillsHaveOpaqueEdgesAndRestoreTheMode) {
  D2dPainter painter(target_.get());
  target_->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
  painter.FillRect({10.4f, 10.4f, 30.6f, 30.6f}, 0xFF0000, 1, false);
  EXPECT_EQ(target_->GetAntialiasMode(), gfx::AntialiasMode::PerPrimitive);
  target_->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  painter.FillEllipse({50, 10, 70, 30}, 0x0000FF);
  EXPECT_EQ(target_->GetAntialiasMode(), gfx::AntialiasMode::Aliased);
  // Every pixel of the rectangle is either pure red or pure white.
  for (int y = 8; y < 33; ++y)
    for (int x = 8; x < 33; ++x) {
      const std::uint32_t p = At(x, y);
      EXPECT_TRUE(p == 0xFF0000 || p == 0xFFFFFF) << x << "," << y << " " << std::hex << p;
    }
  EXPECT_EQ(At(20, 20), 0xFF0000u);
}

TEST_F(PainterTest, TextFlagsPlaceTheInk) {
  D2dPainter painter(target_.get());
  gfx::TextFormat format(L"DejaVu Sans", DWRITE_FONT_WEIGHT_BOLD, gfx::FontStyle::Normal, gfx::FontStretch::Normal, 14);
  painter.DrawText(L"WW", &format, {0, 0, 120, 80}, 5, 0x000000);
  const D2D_RECT_F centred = Ink();
  EXPECT_NEAR((centred.left + centred.right) / 2, 60, 3);
  EXPECT_NEAR((centred.top + centred.bottom) / 2, 40, 4);
  target_->BeginDraw();
  target_->Clear({1, 1, 1, 1});
  painter.DrawText(L"WW", &format, {0, 0, 120, 80}, 10, 0x000000);
  const D2D_RECT_F corner = Ink();
  EXPECT_GT(corner.right, 110);
  EXPECT_GT(corner.bottom, 65);
  EXPECT_GT(corner.left, 60);
}

TEST_F(PainterTest, AnOverflowingTextKeepsItsEndInViewOnlyWithFlag16) {
  // A text wider than its room, left-aligned in the room [40, 80): with 16
  // its ink ends at the room's right edge and its start is cut at the left
  // one, nothing drawn outside; without it the ink starts at the left edge;
  // a text that fits keeps its alignment.
  gfx::TextFormat format(L"DejaVu Sans", DWRITE_FONT_WEIGHT_BOLD, gfx::FontStyle::Normal, gfx::FontStretch::Normal, 14);
  struct Case {
    const wchar_t* text;
    int flags;
    float left, right;  // where the ink must lie (within 3 pixels)
  };
  const Case cases[] = {{L"WWWWWW", 4 | 16, 40, 80}, {L"WWWWWW", 4, 40, -1}, {L"W", 4 | 16, 40, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    target_->BeginDraw();
    target_->Clear({1, 1, 1, 1});
    D2dPainter painter(target_.get());
    painter.DrawText(c.text, &format, {40, 0, 80, 80}, c.flags, 0x000000, false, false, 14);
    const D2D_RECT_F ink = Ink();
    EXPECT_NEAR(ink.left, c.left, 3);
    if (c.right >= 0) EXPECT_NEAR(ink.right, c.right, 3);
    if (c.flags & 16) EXPECT_GE(ink.left, 40);  // nothing left of the room
    EXPECT_LT(ink.left, ink.right);
  }
}

TEST_F(PainterTest, SymbolsTrianglesAndRectHelpers) {
  D2dPainter painter(target_.get());
  painter.DrawSymbol({10, 10, 30, 30}, 0x000000, 16);  // nothing
  EXPECT_EQ(At(20, 20), 0xFFFFFFu);
  target_->BeginDraw();
  painter.DrawSymbol({10, 10, 30, 30}, 0x000000, 15);  // filled diamond
  painter.FillTriangle({40, 10, 60, 30}, 3, 0x000000);  // points down
  EXPECT_EQ(At(20, 20), 0x000000u);
  EXPECT_EQ(At(11, 11), 0xFFFFFFu);
  EXPECT_EQ(At(50, 12), 0x000000u);
  EXPECT_EQ(At(42, 28), 0xFFFFFFu) << "the triangle narrows to its tip";
  D2D_RECT_F r{0, 0, 6, 6};
  EXPECT_FALSE(quoteboard::InflateRectF(&r, -4, -4));
  EXPECT_EQ(r.right, 6);
  EXPECT_TRUE(quoteboard::InflateRectF(&r, -2, -1));
  EXPECT_EQ(r.left, 2);
  gfx::TextFormat format(L"DejaVu Sans", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal, 14);
  D2D_SIZE_F plain{}, blank{};
  quoteboard::MeasureText(L"abc", &format, plain);
  quoteboard::MeasureText(L"abc ", &format, blank);
  EXPECT_GT(blank.width, plain.width);
  const quoteboard::SineWave wave = painter.DrawSineWave(0, 100, {30, 40}, {30, 10}, 0, 1, 0);
  EXPECT_EQ(wave.k, 0);
}

TEST_F(BoardTest, ThePngResourcesDecode) {
  auto target = gfx::RenderTarget::CreateImageTarget(8, 8);
  auto strip = quoteboard::LoadPngResource(*target, 107);
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->Width(), 256);
  EXPECT_EQ(strip->Height(), 16);
  auto big = quoteboard::LoadPngResource(*target, 121);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->Width(), 384);
  EXPECT_FALSE(quoteboard::LoadPngResource(*target, 5));
}

TEST_F(BoardTest, TheIconFontOfTheInstallationDrawsOurGlyph) {
  // The installation's font file, where the plug-in looks for it.
  std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ + "/config/iconfont.ttf");
  Start();
  gfx::TextFormat* icons = panels_.Api()->GetTextFormat(40);
  ASSERT_NE(icons, nullptr);
  auto target = gfx::RenderTarget::CreateImageTarget(60, 60);
  target->BeginDraw();
  target->Clear({1, 1, 1, 1});
  D2dPainter painter(target.get());
  painter.DrawText(std::wstring(1, wchar_t(0xE6AB)), icons, {0, 0, 60, 60}, 5, 0x000000);  // drawing tool 7, a frame
  target->EndDraw();
  // Our rectangle frame: a wide box of ink, hollow in its middle.
  int left = 60, right = -1, top = 60, bottom = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (gfx::PixelR(target->ReadPixel(x, y)) < 128)
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  const bool hollow = right > left && gfx::PixelR(target->ReadPixel((left + right) / 2, (top + bottom) / 2)) > 200;
  if (right - left < 15 || !hollow) target->SavePng(folder_ + "/../iconfont-glyph.png");
  EXPECT_GE(right - left, 15);
  EXPECT_GT(right - left, bottom - top);  // wider than high, as our frame is
  EXPECT_TRUE(hollow);
}

}  // namespace
}  // namespace boardtest
