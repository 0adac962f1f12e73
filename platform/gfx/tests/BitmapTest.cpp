// Bitmaps from PNG bytes: a round trip through a real file, refusal of
// broken data, and drawing with scaling and opacity.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/gfx/Gfx.h"

namespace platform::gfx {
namespace {

// Draws a small strip of known colours into an image target, saves it as a real PNG in a temporary
// directory that lives for one test, and reads the bytes back. The decoding test compares pixels
// with those colours, and the refusal test damages copies of the same bytes. The scaling test
// needs no file: it builds its bitmap from pixels in memory and reads the target back after
// EndDraw.
class BitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/korvane-gfx-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable array, and dir_
    // can take the name only after the call.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // A 4 × 2 PNG: red, green, blue, half-transparent white on the top row.
  std::string MakePng() {
    auto t = RenderTarget::CreateImageTarget(4, 2);
    t->BeginDraw();
    t->Clear({0, 0, 0, 0});
    t->FillRectangle({0, 0, 1, 1}, SolidBrush({1, 0, 0, 1}));
    t->FillRectangle({1, 0, 2, 1}, SolidBrush({0, 1, 0, 1}));
    t->FillRectangle({2, 0, 3, 1}, SolidBrush({0, 0, 1, 1}));
    t->FillRectangle({3, 0, 4, 1}, SolidBrush({1, 1, 1, 0.5f}));
    EXPECT_EQ(t->EndDraw(), 0);
    std::string path = dir_ + "/strip.png";
    EXPECT_TRUE(t->SavePng(path));
    return ReadAll(path);
  }
  std::string dir_;
};

TEST_F(BitmapTest, DecodesPngBytes) {
  std::string png = MakePng();
  auto bmp = Bitmap::FromPng(png.data(), png.size());
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->Width(), 4);
  EXPECT_EQ(bmp->Height(), 2);
  EXPECT_EQ(bmp->PixelAt(0, 0), 0xFFFF0000u);
  EXPECT_EQ(bmp->PixelAt(1, 0), 0xFF00FF00u);
  EXPECT_EQ(bmp->PixelAt(2, 0), 0xFF0000FFu);
  EXPECT_NEAR(PixelA(bmp->PixelAt(3, 0)), 128, 2);
  EXPECT_EQ(bmp->PixelAt(0, 1), 0u);
  EXPECT_EQ(bmp->PixelAt(9, 9), 0u);
  auto fromFile = Bitmap::FromPngFile(dir_ + "/strip.png");
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(fromFile->PixelAt(2, 0), 0xFF0000FFu);
}

TEST_F(BitmapTest, RefusesBrokenData) {
  std::string png = MakePng();
  EXPECT_EQ(Bitmap::FromPng(nullptr, 10), nullptr);
  EXPECT_EQ(Bitmap::FromPng(png.data(), 0), nullptr);
  EXPECT_EQ(Bitmap::FromPng("not a png at all", 16), nullptr);
  // The cuts end after the PNG signature, inside the header chunk just behind the width, halfway,
  // and one byte before the end.
  for (size_t cut : {8ul, 20ul, png.size() / 2, png.size() - 1})
    EXPECT_EQ(Bitmap::FromPng(png.data(), cut), nullptr) << cut;
  std::string corrupt = png;
  corrupt[png.size() / 2] ^= 0x5A;
  corrupt[png.size() / 2 + 1] ^= 0x5A;
  EXPECT_EQ(Bitmap::FromPng(corrupt.data(), corrupt.size()), nullptr);
  EXPECT_EQ(Bitmap::FromPngFile(dir_ + "/missing.png"), nullptr);
  // A header that claims 100000 × 100000 pixels is refused before decoding.
  std::string huge = png;
  // Big-endian 0x000186A0 is 100000; a PNG keeps its width at byte 16 and its height at byte 20,
  // after 8 signature bytes, a length and a chunk type.
  const unsigned char side[4] = {0x00, 0x01, 0x86, 0xA0};
  huge.replace(16, 4, reinterpret_cast<const char*>(side), 4);
  huge.replace(20, 4, reinterpret_cast<const char*>(side), 4);
  EXPECT_EQ(Bitmap::FromPng(huge.data(), huge.size()), nullptr);
}

TEST_F(BitmapTest, DrawsScaledWithOpacity) {
  const uint32_t px[] = {0xFFFF0000u, 0xFF0000FFu};
  auto bmp = Bitmap::FromPixels(2, 1, px);
  ASSERT_NE(bmp, nullptr);
  auto t = RenderTarget::CreateImageTarget(40, 20);
  t->BeginDraw();
  D2D_RECT_F dst{0, 0, 40, 10};
  t->DrawBitmap(*bmp, &dst, 1.0f, Interpolation::NearestNeighbor);
  // The source rectangle takes only the right, blue pixel and stretches it over the lower left 20
  // × 10 area.
  D2D_RECT_F dst2{0, 10, 20, 20}, src{1, 0, 2, 1};
  t->DrawBitmap(*bmp, &dst2, 0.5f, Interpolation::NearestNeighbor, &src);
  ASSERT_EQ(t->EndDraw(), 0);
  EXPECT_EQ(t->ReadPixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(t->ReadPixel(35, 5), 0xFF0000FFu);
  uint32_t half = t->ReadPixel(5, 15);
  EXPECT_NEAR(PixelA(half), 128, 2);
  // Colour reads back undimmed by alpha: premultiplied blue would be about 128 here.
  EXPECT_EQ(PixelB(half), 255);
  EXPECT_EQ(t->ReadPixel(30, 15), 0u);
}

}  // namespace
}  // namespace platform::gfx
