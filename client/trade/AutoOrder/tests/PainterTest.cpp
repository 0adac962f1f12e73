// The painter on image targets: the alignment flags as the format keeps
// them and as the ink lands, the ellipsis of an unwrapped text, the
// triangle's directions, the anti-aliasing mode each operation leaves, the
// measured width of trailing blanks and the drawn check box's fixed tick.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "D2dPainter.h"
#include "ThemeColors.h"
#include "Texts.h"
#include "ThemeTextFormats.h"
#include "platform/gfx/Gfx.h"

namespace {

namespace gfx = platform::gfx;
using autoorder::D2dPainter;
using autoorder::ThemeTextFormats;

constexpr D3DCOLORVALUE kBlack{0, 0, 0, 1};
constexpr D3DCOLORVALUE kWhite{1, 1, 1, 1};

// Each case gets its own 240 by 120 image target, already drawing and cleared to black. Cases
// paint white on it, flush, and read pixels back. After a failure the image is saved under the
// case's name.
class AutoOrderPainter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text formats are shared by the whole process and built just once, so alignment or
    // wrapping that one case leaves on format 4 is still there in the next.
    if (ThemeTextFormats::Get(4) == nullptr) ThemeTextFormats::Build(autoorder::Utf8ToWString(KORVANE_DIST));
    target = gfx::RenderTarget::CreateImageTarget(240, 120);
    ASSERT_NE(target, nullptr);
    target->BeginDraw();
    target->Clear(kBlack);
  }
  void TearDown() override {
    // Drawing is ended before the image is saved, and only if the case has not ended it itself.
    if (target->IsDrawing()) target->EndDraw();
    if (HasFailure()) {
      const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      target->SavePng("autoorder-painter-" + name + ".png");
    }
  }
  void Finish() { ASSERT_EQ(target->EndDraw(), 0); }
  // The red channel is enough because the cases draw in black and white. The threshold leaves out
  // the faint fringe of anti-aliased edges.
  bool Lit(int x, int y) const { return gfx::PixelR(target->ReadPixel(x, y)) > 100; }
  // Bounds of the lit pixels in [x0, x1) x [y0, y1); left > right when none.
  D2D_RECT_F Ink(int x0, int y0, int x1, int y1) const {
    // The bounds start inside out, so the first lit pixel replaces all four and an empty area
    // keeps left above right.
    D2D_RECT_F r{1e9f, 1e9f, -1e9f, -1e9f};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (Lit(x, y)) {
          r.left = std::min(r.left, float(x));
          r.top = std::min(r.top, float(y));
          // Right and bottom lie one past the last lit pixel, so their difference from left and
          // top is a size: a single pixel at (5, 7) gives 5, 7, 6, 8.
          r.right = std::max(r.right, float(x + 1));
          r.bottom = std::max(r.bottom, float(y + 1));
        }
    return r;
  }
  std::unique_ptr<gfx::RenderTarget> target;
};

// In these rows 0x01 centres and 0x02 trails horizontally, while 0x04 puts the text at the top and
// 0x10 at the bottom. With none of a pair set, the text is leading or vertically centred. When
// both are set, 0x01 wins over 0x02 (row 0x03) and 0x04 over 0x10 (row 0x14). 0x08 changes
// nothing.
TEST_F(AutoOrderPainter, AlignmentFlagsSetTheFormatAndPlaceTheInk) {
  const struct {
    std::uint8_t flags;
    gfx::TextAlignment h;
    gfx::ParagraphAlignment v;
  } cases[] = {{0x11, gfx::TextAlignment::Center, gfx::ParagraphAlignment::Far},
               {0x12, gfx::TextAlignment::Trailing, gfx::ParagraphAlignment::Far},
               {0x05, gfx::TextAlignment::Center, gfx::ParagraphAlignment::Near},
               {0x03, gfx::TextAlignment::Center, gfx::ParagraphAlignment::Center},
               {0x14, gfx::TextAlignment::Leading, gfx::ParagraphAlignment::Near},
               {0x00, gfx::TextAlignment::Leading, gfx::ParagraphAlignment::Center},
               {0x08, gfx::TextAlignment::Leading, gfx::ParagraphAlignment::Center},
               {0x0A, gfx::TextAlignment::Trailing, gfx::ParagraphAlignment::Center}};
  gfx::TextFormat* format = ThemeTextFormats::Get(4);
  const D2D_RECT_F box{20, 10, 220, 110};
  // All rows draw with the same format object, so each call must set both alignments. One it
  // skipped would still show the previous row's value.
  for (const auto& c : cases) {
    target->Clear(kBlack);
    D2dPainter(target.get()).DrawText(L"MW", 2, format, box, c.flags, kWhite, false);
    EXPECT_EQ(format->GetTextAlignment(), c.h) << "flags " << int(c.flags);
    EXPECT_EQ(format->GetParagraphAlignment(), c.v) << "flags " << int(c.flags);
    // Drawing calls may be batched, so they are flushed before the pixels are read.
    target->Flush();
    const D2D_RECT_F ink = Ink(0, 0, 240, 120);
    ASSERT_LT(ink.left, ink.right) << "flags " << int(c.flags);
    // The box spans 20 to 220 across and 10 to 110 down, so its centre is (120, 60). The limits
    // below leave a few pixels for the space a font keeps around its glyphs, with more of it above
    // and below the capitals than at the sides.
    const float cx = (ink.left + ink.right) / 2, cy = (ink.top + ink.bottom) / 2;
    switch (c.h) {
      case gfx::TextAlignment::Leading: EXPECT_LT(ink.left, 26) << int(c.flags); break;
      case gfx::TextAlignment::Trailing: EXPECT_GT(ink.right, 212) << int(c.flags); break;
      default: EXPECT_NEAR(cx, 120, 4) << int(c.flags); break;
    }
    switch (c.v) {
      case gfx::ParagraphAlignment::Near: EXPECT_LT(ink.top, 22) << int(c.flags); break;
      case gfx::ParagraphAlignment::Far: EXPECT_GT(ink.bottom, 98) << int(c.flags); break;
      default: EXPECT_NEAR(cy, 60, 5) << int(c.flags); break;
    }
  }
}

TEST_F(AutoOrderPainter, AnUnwrappedTextWiderThanItsBoxStaysOnOneLineEndingInAnEllipsis) {
  gfx::TextFormat* format = ThemeTextFormats::Get(4);
  const std::wstring text = L"IF2406 IF2409 IF2412 IF2503 IF2506 IF2509";
  const D2D_RECT_F box{10, 10, 130, 110};
  D2dPainter(target.get()).DrawText(text.c_str(), text.size(), format, box, 0x04, kWhite, false);
  EXPECT_EQ(format->GetWordWrapping(), gfx::WordWrapping::NoWrap);
  // The format as the painter left it keeps the text on one line.
  gfx::TextLayout layout(text, *format, 120, 100);
  // The layout takes its wrapping from the format, so a single line at the box's own width of 120
  // shows that the setting stayed on the format and did not just apply to that one draw.
  std::vector<gfx::LineMetrics> lines;
  ASSERT_EQ(layout.GetLineMetrics(lines), 0);
  EXPECT_EQ(lines.size(), 1u);
  target->Flush();
  const D2D_RECT_F oneLine = Ink(0, 0, 240, 120);
  EXPECT_LE(oneLine.right, 130) << "clipped to the box";
  EXPECT_LT(oneLine.bottom - oneLine.top, 20) << "one line";
  // The ellipsis: three dots at the end, each a small blob on the baseline,
  // where the uncut text would have had the tall "4" of "IF2412".
  int blobs = 0;
  // A column counts as lit if any row of the text has ink in it, and each change from dark to lit
  // starts a new blob. Two blobs are enough, so a pair of dots may run together.
  bool inBlob = false;
  for (int x = int(oneLine.right) - 14; x < int(oneLine.right) + 1; ++x) {
    bool lit = false;
    for (int y = int(oneLine.top); y < int(oneLine.bottom); ++y) lit = lit || Lit(x, y);
    if (lit && !inBlob) ++blobs;
    inBlob = lit;
  }
  EXPECT_GE(blobs, 2) << "the last ink is the ellipsis' dots";

  target->Clear(kBlack);
  // The same format now has to go back from no wrapping to wrapping, and the ink becomes taller
  // than one line could be.
  D2dPainter(target.get()).DrawText(text.c_str(), text.size(), format, box, 0x04, kWhite, true);
  target->Flush();
  const D2D_RECT_F wrapped = Ink(0, 0, 240, 120);
  EXPECT_GT(wrapped.bottom - wrapped.top, 25) << "wrapped over lines";
}

TEST_F(AutoOrderPainter, TriangleDirectionsAndDirectionFourDrawsNothing) {
  const D2D_RECT_F r{10, 10, 50, 50};
  const struct {
    // Each row names a point near one corner that must be covered and one near another that must
    // stay dark. Direction 0 covers (48, 14) but not (12, 12), which fits a triangle with its base
    // on the right edge. The bases of 1, 2 and 3 lie left, bottom and top in the same way.
    int direction;
    int filledX, filledY, emptyX, emptyY;
  } cases[] = {{0, 48, 14, 12, 12}, {1, 12, 14, 48, 12}, {2, 14, 48, 12, 12}, {3, 14, 12, 12, 48}};
  for (const auto& c : cases) {
    target->Clear(kBlack);
    D2dPainter(target.get()).FillTriangle(r, c.direction, kWhite);
    target->Flush();
    EXPECT_TRUE(Lit(c.filledX, c.filledY)) << "direction " << c.direction;
    EXPECT_FALSE(Lit(c.emptyX, c.emptyY)) << "direction " << c.direction;
    EXPECT_EQ(target->GetAntialiasMode(), gfx::AntialiasMode::PerPrimitive);
  }
  // Values outside 0 to 3 must leave the target black. Ink then returns its inside-out starting
  // bounds, with left above right.
  for (int direction : {4, -1, 9}) {
    target->Clear(kBlack);
    D2dPainter(target.get()).FillTriangle(r, direction, kWhite);
    target->Flush();
    const D2D_RECT_F ink = Ink(0, 0, 240, 120);
    EXPECT_GT(ink.left, ink.right) << "direction " << direction << " changed a pixel";
  }
}

TEST_F(AutoOrderPainter, StraightEdgedOperationsLeaveTheTargetPerPrimitive) {
  const D2D_RECT_F r{10, 10, 40, 30};
  // Lambdas without captures convert to plain function pointers, which lets operations with
  // different parameters share one table.
  const std::pair<const char*, void (*)(D2dPainter&, const D2D_RECT_F&)> ops[] = {
      {"FillRect", [](D2dPainter& p, const D2D_RECT_F& r) { p.FillRect(r, kWhite); }},
      {"DrawRect", [](D2dPainter& p, const D2D_RECT_F& r) { p.DrawRect(r, kWhite, 1); }},
      {"DrawRoundRect", [](D2dPainter& p, const D2D_RECT_F& r) { p.DrawRoundRect({r, 3, 3}, kWhite, 1); }},
      {"DrawLine aliased", [](D2dPainter& p, const D2D_RECT_F& r) {
         p.DrawLine({r.left, r.top}, {r.right, r.bottom}, kWhite, 1, false);
       }},
      {"DrawLine anti-aliased", [](D2dPainter& p, const D2D_RECT_F& r) {
         p.DrawLine({r.left, r.top}, {r.right, r.bottom}, kWhite, 1, true);
       }},
      {"DrawCheckBox", [](D2dPainter& p, const D2D_RECT_F& r) { p.DrawCheckBox(r, kWhite, kBlack); }},
  };
  for (const auto& [name, op] : ops) {
    // Both starting modes are tried because an operation that merely restored the mode it found
    // would pass from PerPrimitive and fail from Aliased.
    for (gfx::AntialiasMode before : {gfx::AntialiasMode::Aliased, gfx::AntialiasMode::PerPrimitive}) {
      target->SetAntialiasMode(before);
      D2dPainter painter(target.get());
      op(painter, r);
      EXPECT_EQ(target->GetAntialiasMode(), gfx::AntialiasMode::PerPrimitive) << name;
    }
  }
  // An ellipse after an aliased line has soft edges again.
  target->Clear(kBlack);
  D2dPainter painter(target.get());
  // The line at y 5 lies outside the area scanned below, so its pixels cannot add to the count.
  painter.DrawLine({100, 5}, {200, 5}, kWhite, 1, false);
  painter.FillEllipse({100, 20, 160, 100}, kWhite);
  target->Flush();
  int soft = 0;
  for (int y = 20; y < 100; ++y)
    for (int x = 100; x < 160; ++x) {
      const int r8 = gfx::PixelR(target->ReadPixel(x, y));
      // A partly covered pixel has a red value between the extremes. With aliasing the ellipse
      // would give just 0 or 255, and the count would stay at zero.
      soft += (r8 > 20 && r8 < 235) ? 1 : 0;
    }
  EXPECT_GT(soft, 20) << "the ellipse's edge is anti-aliased";
}

TEST_F(AutoOrderPainter, MeasureTextCountsTrailingBlanksAndRoundsUp) {
  gfx::TextFormat* format = ThemeTextFormats::Get(4);
  D2D_SIZE_F ab{}, abBlanks{};
  // The size comes back through the pointer. The two texts differ only in their trailing blanks,
  // so the extra width is theirs alone.
  autoorder::MeasureText(L"ab", format, &ab, 500, 100, false, 4);
  autoorder::MeasureText(L"ab  ", format, &abBlanks, 500, 100, false, 4);
  EXPECT_GT(ab.width, 0);
  EXPECT_GT(abBlanks.width, ab.width + 2);
  // The cast to int and back changes any value with a fraction, so equality proves a whole number.
  EXPECT_EQ(ab.width, float(int(ab.width))) << "a whole number";
  EXPECT_EQ(ab.height, float(int(ab.height)));
  EXPECT_EQ(abBlanks.height, ab.height);
  const D2D_SIZE_F same = autoorder::MeasureText(L"ab", format, 500, 100);
  EXPECT_EQ(same.width, ab.width) << "the order windows' form: no wrapping, flags 0";
  // Nothing to measure: the size stays.
  D2D_SIZE_F kept{7, 8};
  // The values 7 and 8 are there to be recognised: without a format the call must return without
  // writing to the size.
  autoorder::MeasureText(L"ab", nullptr, &kept, 500, 100, false, 4);
  EXPECT_EQ(kept.width, 7);
  EXPECT_EQ(kept.height, 8);
  // Wrapping at words in a narrow box makes it taller.
  D2D_SIZE_F wrapped{};
  // The text cannot fit a width of 50 on one line. More than one and a half line heights means at
  // least a second line, whatever the rounding up adds.
  autoorder::MeasureText(L"IF2406 IF2409 IF2412", format, &wrapped, 50, 200, true, 4);
  EXPECT_GT(wrapped.height, ab.height * 1.5f);
}

// The tick's pixels relative to the box's left edge and middle row.
std::set<std::pair<int, int>> TickPixels(gfx::RenderTarget* target, const D2D_RECT_F& box) {
  std::set<std::pair<int, int>> out;
  // The tick is dark on a light box, so this looks for low red values, the reverse of Lit. The
  // scan stays inside the box because the black background would count as tick. Offsets are taken
  // from the middle row, which is 16 for the small box and 40 for the large one.
  const int m = int(box.top + (box.bottom - box.top) / 2);
  for (int y = int(box.top); y < int(box.bottom); ++y)
    for (int x = int(box.left); x < int(box.right); ++x)
      if (gfx::PixelR(target->ReadPixel(x, y)) < 100) out.insert({x - int(box.left), y - m});
  return out;
}

// The boxes are 13 by 12 and 60 by 60. A tick that scaled with its box, or was centred across it,
// would give two different sets of offsets.
TEST_F(AutoOrderPainter, TheCheckBoxTickLiesAtFixedOffsetsWhateverTheBox) {
  const D2D_RECT_F small{10, 10, 23, 22}, large{60, 10, 120, 70};
  D2dPainter painter(target.get());
  painter.DrawCheckBox(small, kWhite, kBlack);
  painter.DrawCheckBox(large, kWhite, kBlack);
  target->Flush();
  const auto a = TickPixels(target.get(), small), b = TickPixels(target.get(), large);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  // The limits also keep the tick off the box's left edge, so a dark frame there would show up as
  // an offset of 0.
  for (const auto& [dx, dy] : b) {
    EXPECT_GE(dx, 2);
    EXPECT_LE(dx, 10);
    EXPECT_LE(std::abs(dy), 3);
  }
  // The box itself is filled, no frame.
  EXPECT_EQ(gfx::PixelR(target->ReadPixel(61, 11)), 255);
  EXPECT_EQ(gfx::PixelR(target->ReadPixel(60, 10)), 255);
}

}  // namespace
