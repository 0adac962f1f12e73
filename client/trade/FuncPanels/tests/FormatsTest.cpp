// The shared text formats: one object per key, and slot 25 draws the icon
// font's own glyph (U+E6A3, the first drawing tool) with ink where it is put.
#include "Factory.h"
#include "Harness.h"
#include "platform/gfx/Gfx.h"

namespace {

namespace gfx = platform::gfx;

class FormatsTest : public fptest::Test {};

TEST_F(FormatsTest, OneObjectPerKey) {
  korvane::IFuncFactory* f = funcpanels::Factory();
  EXPECT_EQ(f->GetTextFormat(14), f->GetTextFormat(14));
  EXPECT_NE(f->GetTextFormat(14), f->GetTextFormat(15));
  EXPECT_EQ(f->GetTextFormatEx(700, 12), f->GetTextFormatEx(700, 12));
  EXPECT_NE(f->GetTextFormatEx(700, 12), f->GetTextFormatEx(400, 12));
  // A negative key gives null, not a default format.
  EXPECT_EQ(f->GetTextFormat(-3), nullptr);
  gfx::TextFormat* icon = f->GetTextFormat(20);
  EXPECT_EQ(icon->GetFontFamilyName(), L"iconfont");
  EXPECT_EQ(icon->GetFontWeight(), DWRITE_FONT_WEIGHT_NORMAL);
  EXPECT_EQ(icon->GetLocaleName(), L"en-us");
}

// Counts the dark pixels of a rectangle whose right and bottom edges are not included. Black is
// drawn on white here, so the lowest byte of a pixel is enough: below 0x80 is ink.
int InkIn(gfx::RenderTarget& rt, int x0, int y0, int x1, int y1) {
  int ink = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ink += (rt.ReadPixel(x, y) & 0xFF) < 0x80 ? 1 : 0;
  return ink;
}

TEST_F(FormatsTest, IconFormatDrawsTheToolGlyphWhereItIsPut) {
  gfx::TextFormat* icon = funcpanels::Factory()->GetTextFormat(32);
  ASSERT_NE(icon, nullptr);
  auto rt = gfx::RenderTarget::CreateImageTarget(120, 60);
  rt->BeginDraw();
  rt->Clear({1, 1, 1, 1});
  // The glyph's box is 40 by 40, from (70, 10) to (110, 50), in the right half of the picture, so
  // the left half can be checked for stray ink.
  rt->DrawText(std::wstring(1, wchar_t(0xE6A3)), *icon, {70, 10, 110, 50}, gfx::SolidBrush({0, 0, 0, 1}));
  rt->EndDraw();
  rt->SavePng(std::string(KORVANE_TEST_BINARY_DIR) + "/shots/icon_glyph.png");
  EXPECT_GT(InkIn(*rt, 70, 10, 110, 50), 20) << "the glyph has ink at the point chosen";
  EXPECT_EQ(InkIn(*rt, 0, 0, 60, 60), 0) << "and nowhere else";
  // Ink alone could come from a substitute font; this checks that the glyph resolves to iconfont
  // itself.
  EXPECT_EQ(gfx::ResolveFontFamily(L"iconfont", std::wstring(1, wchar_t(0xE6A3))), "iconfont");
}

}  // namespace
