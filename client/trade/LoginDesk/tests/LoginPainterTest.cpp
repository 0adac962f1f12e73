// The login painter on image targets: the kit's triangle and check box as
// the login windows use them, the centred text layout, bitmaps with scale,
// and the embedded PNGs by number.
#include <gtest/gtest.h>

#include <memory>

#include "LoginPainter.h"
#include "platform/gfx/Gfx.h"

namespace logintest {
namespace {

namespace gfx = platform::gfx;
using logindesk::TPainter;

constexpr D3DCOLORVALUE kInk{0, 0, 0, 1};
constexpr D3DCOLORVALUE kPaper{1, 1, 1, 1};

std::unique_ptr<gfx::RenderTarget> Paper(int w, int h) {
  auto t = gfx::RenderTarget::CreateImageTarget(w, h);
  t->BeginDraw();
  t->Clear(kPaper);
  return t;
}

bool Inked(const gfx::RenderTarget& t, int x, int y) { return gfx::PixelR(t.ReadPixel(x, y)) < 128; }

TEST(LoginPainterTest, ADownwardTriangleHasItsTipAtTheBottomMiddle) {
  auto t = Paper(20, 20);
  {
    TPainter painter(t.get());
    ASSERT_TRUE(painter.MakeTriangle({0, 0, 10, 6}, 2));
    painter.FillPath(kInk);
  }
  ASSERT_EQ(t->EndDraw(), 0);
  EXPECT_TRUE(Inked(*t, 5, 0));
  EXPECT_TRUE(Inked(*t, 1, 0)) << "the base spans the top edge";
  EXPECT_TRUE(Inked(*t, 8, 0));
  EXPECT_TRUE(Inked(*t, 5, 4)) << "down to the tip";
  EXPECT_FALSE(Inked(*t, 1, 4)) << "narrowing towards the tip";
  EXPECT_FALSE(Inked(*t, 9, 4));
  EXPECT_FALSE(Inked(*t, 5, 7)) << "nothing below the tip";
  EXPECT_FALSE(Inked(*t, 11, 1));
}

TEST(LoginPainterTest, AnUncheckedBoxIsOnlyItsSquare) {
  for (bool checked : {false, true}) {
    auto t = Paper(24, 24);
    TPainter(t.get()).DrawRect({2, 2, 20, 20}, kInk, checked);
    ASSERT_EQ(t->EndDraw(), 0);
    int inside = 0;
    for (int y = 5; y < 18; ++y)
      for (int x = 5; x < 18; ++x) inside += Inked(*t, x, y) ? 1 : 0;
    if (checked) EXPECT_GT(inside, 5) << "the tick";
    else EXPECT_EQ(inside, 0) << "no tick";
    EXPECT_TRUE(Inked(*t, 2, 10) || Inked(*t, 1, 10)) << "the square";
  }
}

TEST(LoginPainterTest, TheTextLayoutIsMeasuredAndEmptyTextGivesZero) {
  gfx::TextFormat format(L"SimSun", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal, 15,
                         L"en-us");
  auto t = Paper(200, 40);
  TPainter painter(t.get());
  EXPECT_EQ(painter.DrawTextLayout(L"", {0, 0, 200, 40}, kInk, &format, 0), 0);
  EXPECT_EQ(painter.DrawTextLayout(nullptr, {0, 0, 200, 40}, kInk, &format, 0), 0);
  const int regular = painter.DrawTextLayout(L"Login", {0, 0, 200, 40}, kInk, &format, 0);
  EXPECT_GT(regular, 10);
  EXPECT_LT(regular, 200);
  painter.bold = true;
  EXPECT_GE(painter.DrawTextLayout(L"Login", {0, 0, 200, 40}, kInk, &format, 0), regular);
  ASSERT_EQ(t->EndDraw(), 0);
  int top = 0, middle = 0;
  for (int x = 0; x < 100; ++x) {
    for (int y = 0; y < 8; ++y) top += Inked(*t, x, y) ? 1 : 0;
    for (int y = 12; y < 28; ++y) middle += Inked(*t, x, y) ? 1 : 0;
  }
  EXPECT_EQ(top, 0) << "vertically centred";
  EXPECT_GT(middle, 10);
}

TEST(LoginPainterTest, ThePluginsPngsDecodeAtTheirSizes) {
  struct Case {
    int id, w, h;
  } cases[] = {{102, 650, 400}, {108, 650, 400}, {104, 16, 16}, {105, 16, 16}, {109, 52, 25},
               {110, 34, 33},   {111, 34, 33},   {112, 34, 33}, {113, 20, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto png = TPainter::LoadPngResource(c.id);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Width(), c.w);
    EXPECT_EQ(png->Height(), c.h);
  }
  EXPECT_EQ(TPainter::LoadPngResource(106), nullptr) << "no font resource is carried";
  EXPECT_EQ(TPainter::LoadPngResource(0), nullptr);
  // The light and dark banners: a coloured band over a plain body.
  auto light = TPainter::LoadPngResource(102), dark = TPainter::LoadPngResource(108);
  EXPECT_NE(light->PixelAt(325, 50), light->PixelAt(325, 300));
  EXPECT_EQ(light->PixelAt(100, 300), light->PixelAt(500, 350));
  EXPECT_LT(gfx::PixelR(dark->PixelAt(325, 300)), gfx::PixelR(light->PixelAt(325, 300)));
}

TEST(LoginPainterTest, ABitmapIsDrawnScaledAndNothingWithoutOne) {
  auto icon = TPainter::LoadPngResource(113);
  ASSERT_NE(icon, nullptr);
  auto t = Paper(60, 40);
  {
    TPainter painter(t.get());
    painter.DrawBitmap(nullptr, 0, 0, 1, 1, 1);
    painter.DrawBitmap(icon.get(), 5, 5, 2, 2, 1);
  }
  ASSERT_EQ(t->EndDraw(), 0);
  // Its grey frame at twice the size: the right edge near x = 5 + 39.
  int frame = 0;
  for (int x = 40; x < 46; ++x) frame += gfx::PixelR(t->ReadPixel(x, 18)) < 230 ? 1 : 0;
  EXPECT_GT(frame, 0);
  for (int x = 47; x < 60; ++x) EXPECT_EQ(t->ReadPixel(x, 18), 0xFFFFFFFFu) << x;
  EXPECT_EQ(t->ReadPixel(2, 2), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace logintest
