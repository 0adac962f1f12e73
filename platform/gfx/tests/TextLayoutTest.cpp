// Text layouts: metrics that follow wrapping and alignment, hit tests that
// round-trip wchar_t positions (CJK and characters beyond the BMP included),
// per-range formatting, and the font aliases that make CJK text draw.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gfx/Gfx.h"
#include "platform/gfx/TextInk.h"
#include "platform/gfx/TextRunWatch.h"

namespace platform::gfx {
namespace {

// Builds text layouts from a common format and checks the numbers they report against each other,
// against the box they were given and against pixels actually drawn. Text positions count wchar_t
// units, and a character beyond the BMP takes one. The later tests paint between StartTextRunWatch
// and StopTextRunWatch, which returns the runs noted in between; one of them repeats a paint in
// record-only mode and expects the same runs with the window's pixels untouched. Targets are read
// only after EndDraw.
TextFormat Format(const wchar_t* family = L"Microsoft Yahei", float size = 14) {
  return TextFormat(family, DWRITE_FONT_WEIGHT_NORMAL, FontStyle::Normal, FontStretch::Normal, size, L"zh-CN");
}

TEST(FontAliasTest, SystemFamilyNamesResolveToCjkFaces) {
  Startup();
  // Checked before the families, so that a failure tells a missing configuration from a wrong
  // alias.
  EXPECT_FALSE(LoadedFontsConf().empty());
  // The Chinese and Latin names of a family have to reach the same face, and so do the two
  // capitalisations of YaHei. Times is a Latin family but must also end at a face with CJK glyphs.
  struct Case {
    const wchar_t* family;
    const char* face;
  } cases[] = {
      {L"微软雅黑", "WenQuanYi Micro Hei"},   {L"Microsoft Yahei", "WenQuanYi Micro Hei"},
      {L"Microsoft YaHei", "WenQuanYi Micro Hei"}, {L"SimSun", "Noto Serif CJK SC"},
      {L"宋体", "Noto Serif CJK SC"},          {L"Times", "WenQuanYi Micro Hei"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveFontFamily(c.family), c.face);
}

int InkPixels(RenderTarget& t) {
  int ink = 0;
  SIZE s = t.GetPixelSize();
  for (int y = 0; y < s.cy; ++y)
    for (int x = 0; x < s.cx; ++x) ink += PixelA(t.ReadPixel(x, y)) > 64;
  return ink;
}

TEST(FontAliasTest, CjkTextInAliasedFamilyLeavesInk) {
  auto t = RenderTarget::CreateImageTarget(200, 40);
  t->BeginDraw();
  t->DrawText(L"价格成交量", Format(L"微软雅黑", 20), {0, 0, 200, 40}, SolidBrush({0, 0, 0, 1}));
  ASSERT_EQ(t->EndDraw(), 0);
  EXPECT_GT(InkPixels(*t), 100);
}

TEST(TextLayoutTest, WrappingIncreasesHeight) {
  const std::wstring text = L"The quick brown fox jumps over the lazy dog 价格 成交量 持仓量";
  // Both layouts get the same text and the same box 120 wide, so wrapping alone explains any
  // difference between them.
  TextLayout oneLine(text, Format(), 120, 400);
  oneLine.SetWordWrapping(WordWrapping::NoWrap);
  TextLayout wrapped(text, Format(), 120, 400);
  wrapped.SetWordWrapping(WordWrapping::Wrap);
  TextMetrics a, b;
  oneLine.GetMetrics(a);
  wrapped.GetMetrics(b);
  EXPECT_EQ(a.lineCount, 1u);
  EXPECT_GT(b.lineCount, 1u);
  EXPECT_GT(b.height, a.height * 1.5f);
  EXPECT_GT(a.width, 120);
  // The wrapped text must keep to the box, with half a unit allowed for rounding, while the
  // unwrapped line above is free to run past it.
  EXPECT_LE(b.width, 120.5f);
  EXPECT_LT(wrapped.DetermineMinWidth(), a.width);
}

TEST(TextLayoutTest, InkBoundsHoldTheDrawnPixelsAndIgnoreBlankSpace) {
  TextLayout dot(L".", Format(L"Microsoft Yahei", 30), 100, 60);
  // Centring moves the dot away from the left edge, so bounds that forgot the alignment offset
  // would miss the drawn pixels below.
  dot.SetTextAlignment(TextAlignment::Center);
  D2D_RECT_F ink{};
  ASSERT_EQ(GetInkBounds(dot, ink), 0);
  TextMetrics m;
  dot.GetMetrics(m);
  // A full stop inks a small square near the baseline, far below the top of
  // its line and narrower than its advance.
  EXPECT_GT(ink.right, ink.left);
  EXPECT_LT(ink.right - ink.left, m.widthIncludingTrailingWhitespace);
  EXPECT_GT(ink.top, m.top + m.height / 2);

  auto t = RenderTarget::CreateImageTarget(100, 60);
  t->BeginDraw();
  // Drawn at the origin, the layout's coordinates are also the target's pixel coordinates, and the
  // bounds need no shift.
  t->DrawTextLayout({0, 0}, dot, SolidBrush({0, 0, 0, 1}));
  ASSERT_EQ(t->EndDraw(), 0);
  int inside = 0, outside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      if (PixelA(t->ReadPixel(x, y)) < 128) continue;
      // Pixel x spans x to x + 1 and counts as inside when it touches the bounds. With a left edge
      // at 48.3, pixel 48 passes because 49 is not less than 48.3.
      const bool in = x + 1 >= ink.left && x <= ink.right && y + 1 >= ink.top && y <= ink.bottom;
      (in ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);

  TextLayout blank(L"   ", Format(), 100, 60);
  ASSERT_EQ(GetInkBounds(blank, ink), 0);
  // Spaces advance the line but leave no ink, so the call succeeds with a rectangle of no width.
  EXPECT_EQ(ink.right - ink.left, 0);
}

TEST(TextLayoutTest, HitTestRoundTripsWcharPositions) {
  // Latin, CJK, a space, and U+20BB7 (one wchar_t, four UTF-8 bytes).
  const std::wstring text = L"Ab 价格x\U00020BB7z";
  TextLayout layout(text, Format(), 500, 50);
  layout.SetWordWrapping(WordWrapping::NoWrap);
  // Starts below zero so that the first character, which may sit at x = 0, passes the strictly
  // increasing check.
  float prevX = -1;
  for (uint32_t pos = 0; pos < text.size(); ++pos) {
    float x = 0, y = 0;
    HitTestMetrics m;
    ASSERT_EQ(layout.HitTestTextPosition(pos, false, &x, &y, &m), 0);
    EXPECT_EQ(m.textPosition, pos);
    EXPECT_EQ(m.length, 1u);
    EXPECT_GT(m.width, 0) << pos;
    EXPECT_GT(x, prevX) << pos;
    prevX = x;
    // Both flags start as the opposite of what the next call should report, so a call that left
    // them unwritten would fail.
    bool trailing = true, inside = false;
    HitTestMetrics hit;
    // A quarter of the way across is the leading half of the character and three quarters the
    // trailing half. For a character at 20 that is 8 wide, the points are 22 and 26; both must
    // name the same position and differ only in the trailing flag.
    ASSERT_EQ(layout.HitTestPoint(x + m.width * 0.25f, y + m.height / 2, &trailing, &inside, &hit), 0);
    EXPECT_EQ(hit.textPosition, pos);
    EXPECT_FALSE(trailing) << pos;
    EXPECT_TRUE(inside);
    ASSERT_EQ(layout.HitTestPoint(x + m.width * 0.75f, y + m.height / 2, &trailing, &inside, &hit), 0);
    EXPECT_EQ(hit.textPosition, pos);
    EXPECT_TRUE(trailing) << pos;
  }
  // The end position sits after the last character; a point past the line
  // end hits the last character's trailing edge.
  float endX = 0, y = 0, lastTrailX = 0;
  // A position equal to the text length is valid and means the end of the text. The metrics
  // pointer may be null when only the point is wanted.
  layout.HitTestTextPosition(static_cast<uint32_t>(text.size()), false, &endX, &y, nullptr);
  layout.HitTestTextPosition(static_cast<uint32_t>(text.size() - 1), true, &lastTrailX, &y, nullptr);
  EXPECT_NEAR(endX, lastTrailX, 0.01f);
  bool trailing = false, inside = true;
  HitTestMetrics hit;
  // Outside the text the nearest character is still reported, so a caller has to look at the
  // inside flag to tell a real hit.
  layout.HitTestPoint(endX + 50, 5, &trailing, &inside, &hit);
  EXPECT_EQ(hit.textPosition, text.size() - 1);
  EXPECT_TRUE(trailing);
  EXPECT_FALSE(inside);
}

TEST(TextLayoutTest, HitTestTextRangeCountsWcharsAndSplitsLines) {
  const std::wstring text = L"价格价格价格价格价格价格价格价格";
  // At size 14 a box 60 wide holds about four of these characters, so the sixteen break over
  // several lines and the range below crosses line ends.
  TextLayout layout(text, Format(), 60, 400);
  std::vector<HitTestMetrics> rects;
  // The range is a start and a length, here positions 2 to 11. The last two numbers are an origin
  // added to the returned rectangles, which is why none lies left of 100 or above 200.
  ASSERT_EQ(layout.HitTestTextRange(2, 10, 100, 200, rects), 0);
  ASSERT_GT(rects.size(), 1u);
  uint32_t covered = 0;
  for (const auto& r : rects) {
    covered += r.length;
    EXPECT_GE(r.left, 100);
    EXPECT_GE(r.top, 200);
    EXPECT_GT(r.width, 0);
  }
  EXPECT_EQ(rects.front().textPosition, 2u);
  // Lengths adding up to exactly 10 show that no position was dropped or counted twice where lines
  // break.
  EXPECT_EQ(covered, 10u);
  EXPECT_GT(rects.back().top, rects.front().top);
  // A range past the end is cut; an empty one gives nothing.
  layout.HitTestTextRange(14, 100, 0, 0, rects);
  // Of sixteen characters only 14 and 15 remain, both on the last line. The vector is replaced by
  // each call, not added to, as the empty result below also shows.
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].length, 2u);
  layout.HitTestTextRange(3, 0, 0, 0, rects);
  EXPECT_TRUE(rects.empty());
}

TEST(TextLayoutTest, AlignmentsPlaceTextInTheBox) {
  struct Case {
    TextAlignment h;
    ParagraphAlignment v;
  } cases[] = {{TextAlignment::Leading, ParagraphAlignment::Near},
               {TextAlignment::Center, ParagraphAlignment::Center},
               {TextAlignment::Trailing, ParagraphAlignment::Far}};
  // Placement must not depend on wrapping, so the alignment pairs run in both modes.
  for (WordWrapping wrap : {WordWrapping::NoWrap, WordWrapping::Wrap}) {
    for (const Case& c : cases) {
      TextLayout layout(L"价格 abc", Format(), 300, 100);
      layout.SetWordWrapping(wrap);
      layout.SetTextAlignment(c.h);
      layout.SetParagraphAlignment(c.v);
      TextMetrics m;
      layout.GetMetrics(m);
      // Alignment shares out the space the text leaves free, by a factor of 0, 0.5 or 1. Text 60
      // wide in the box of 300 leaves 240, so its left edge belongs at 0, 120 or 240.
      const float freeX = 300 - m.widthIncludingTrailingWhitespace, freeY = 100 - m.height;
      const float fx = c.h == TextAlignment::Leading ? 0 : c.h == TextAlignment::Center ? 0.5f : 1;
      const float fy = c.v == ParagraphAlignment::Near ? 0 : c.v == ParagraphAlignment::Center ? 0.5f : 1;
      EXPECT_NEAR(m.left, freeX * fx, 1.0f) << static_cast<int>(c.h) << " wrap " << static_cast<int>(wrap);
      EXPECT_NEAR(m.top, freeY * fy, 1.0f) << static_cast<int>(c.v);
      float x = 0, y = 0;
      layout.HitTestTextPosition(0, false, &x, &y, nullptr);
      EXPECT_NEAR(x, m.left, 1.0f);
      EXPECT_NEAR(y, m.top, 1.0f);
      // Selection rectangles follow the same placement.
      std::vector<HitTestMetrics> rects;
      layout.HitTestTextRange(0, 1, 0, 0, rects);
      ASSERT_EQ(rects.size(), 1u);
      EXPECT_NEAR(rects[0].left, x, 1.0f);
    }
  }
}

TEST(TextLayoutTest, PerRangeSizeAndWeightChangeTheLayout) {
  const std::wstring text = L"成交 volume";
  TextLayout plain(text, Format(), 400, 100);
  TextLayout big(text, Format(), 400, 100);
  // The range covers only the two Chinese characters, yet the whole line grows, since a line is as
  // tall as its tallest part.
  big.SetFontSize(30, {0, 2});
  TextMetrics a, b;
  plain.GetMetrics(a);
  big.GetMetrics(b);
  EXPECT_GT(b.height, a.height + 5);
  EXPECT_GT(b.width, a.width);
  // A range beyond the text is cut, not refused.
  EXPECT_EQ(big.SetFontSize(20, {5, 1000}), 0);
  // A size of zero is an error, unlike the overlong range above, which is shortened and accepted.
  EXPECT_EQ(big.SetFontSize(0, {0, 1}), -1);

  auto inkOf = [&](DWRITE_FONT_WEIGHT w) {
    // Text, size and target are the same for both calls, so a difference in ink comes from the
    // weight alone.
    TextLayout l(text, Format(L"Noto Sans CJK SC", 20), 400, 100);
    l.SetFontWeight(w, {0, static_cast<uint32_t>(text.size())});
    auto t = RenderTarget::CreateImageTarget(300, 60);
    t->BeginDraw();
    t->DrawTextLayout({0, 0}, l, SolidBrush({0, 0, 0, 1}));
    t->EndDraw();
    int ink = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 300; ++x) ink += PixelA(t->ReadPixel(x, y)) > 128;
    return ink;
  };
  // Integer arithmetic asks for more than ten per cent extra ink: 1000 pixels at normal weight
  // need at least 1101 in bold.
  EXPECT_GT(inkOf(DWRITE_FONT_WEIGHT_BOLD), inkOf(DWRITE_FONT_WEIGHT_NORMAL) * 11 / 10);
}

TEST(TextLayoutTest, TrimmingCutsToTheBox) {
  const std::wstring text = L"一个很长很长很长很长很长很长很长很长的合约名称";
  TextLayout full(text, Format(), 80, 20);
  full.SetWordWrapping(WordWrapping::NoWrap);
  TextLayout trimmed(text, Format(), 80, 20);
  // Wrapping is off in both layouts, as wrapped text would go on to further lines instead of
  // running over the right edge, and there would be nothing to trim.
  trimmed.SetWordWrapping(WordWrapping::NoWrap);
  trimmed.SetTrimming({TrimmingGranularity::Character, true});
  TextMetrics a, b;
  full.GetMetrics(a);
  trimmed.GetMetrics(b);
  EXPECT_GT(a.widthIncludingTrailingWhitespace, 80);
  EXPECT_LE(b.widthIncludingTrailingWhitespace, 80.5f);
  EXPECT_EQ(b.lineCount, 1u);
}

TEST(TextLayoutTest, LineMetricsCountWcharsAndNewlines) {
  TextLayout layout(L"价格\r\nab \nc", Format(), 500, 100);
  std::vector<LineMetrics> lines;
  layout.GetLineMetrics(lines);
  ASSERT_EQ(lines.size(), 3u);
  // A line's length includes its newline: two characters plus CR and LF make 4. The three lengths
  // add up to the 9 characters of the text.
  EXPECT_EQ(lines[0].length, 4u);
  EXPECT_EQ(lines[0].newlineLength, 2u);
  EXPECT_EQ(lines[1].length, 4u);
  EXPECT_EQ(lines[1].newlineLength, 1u);
  // Trailing whitespace counts the newline as well as the space before it.
  EXPECT_EQ(lines[1].trailingWhitespaceLength, 2u);
  EXPECT_EQ(lines[2].length, 1u);
  for (const auto& l : lines) {
    EXPECT_GT(l.height, 0);
    EXPECT_GT(l.baseline, 0);
  }
}

TEST(TextLayoutTest, EmptyAndOddTextIsSafe) {
  TextLayout empty(L"", Format(), 100, 30);
  TextMetrics m;
  empty.GetMetrics(m);
  // Even without text there is one line with the height of the font, while the width is zero.
  EXPECT_EQ(m.lineCount, 1u);
  EXPECT_GT(m.height, 0);
  EXPECT_EQ(m.width, 0);
  float x = -1, y = -1;
  HitTestMetrics hm;
  // Position 5 does not exist here; it is pulled back to 0 and the call still succeeds.
  EXPECT_EQ(empty.HitTestTextPosition(5, true, &x, &y, &hm), 0);
  EXPECT_EQ(hm.textPosition, 0u);
  bool trailing = true, inside = true;
  EXPECT_EQ(empty.HitTestPoint(10, 10, &trailing, &inside, &hm), 0);
  EXPECT_FALSE(inside);
  // NUL, lone surrogate values and values past U+10FFFF keep one position each.
  const std::wstring odd{L'a', L'\0', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'b'};
  TextLayout layout(odd, Format(), 300, 30);
  layout.HitTestTextPosition(4, false, nullptr, nullptr, &hm);
  // If one of the three odd values were dropped or took two positions, the b would no longer be
  // found at 4.
  EXPECT_EQ(hm.textPosition, 4u);
  std::vector<HitTestMetrics> rects;
  layout.HitTestTextRange(1, 3, 0, 0, rects);
  ASSERT_FALSE(rects.empty());
  EXPECT_EQ(rects[0].length, 3u);
}

TEST(TextLayoutTest, UnboundedBoxesBehaveAsVeryLarge) {
  // This size is close to the largest float, about 3.4e38; merely doubling it gives infinity,
  // which would then spread into the aligned positions.
  TextLayout layout(L"价格 abc", Format(), 3.0e38f, 3.0e38f);
  layout.SetTextAlignment(TextAlignment::Center);
  TextMetrics m;
  EXPECT_EQ(layout.GetMetrics(m), 0);
  EXPECT_EQ(m.lineCount, 1u);
  EXPECT_GT(m.width, 0);
  EXPECT_TRUE(std::isfinite(m.left));
  float x = 0, y = 0;
  layout.HitTestTextPosition(1, false, &x, &y, nullptr);
  EXPECT_TRUE(std::isfinite(x));
}

TEST(TextFormatTest, SettingsAndBoundedFamilyCopy) {
  TextFormat f = Format(L"Times", 11);
  EXPECT_EQ(f.GetTextAlignment(), TextAlignment::Leading);
  EXPECT_EQ(f.SetTextAlignment(TextAlignment::Center), 0);
  // A value outside the enumeration is refused and the earlier setting stays, as the next line
  // checks.
  EXPECT_EQ(f.SetTextAlignment(static_cast<TextAlignment>(9)), -1);
  EXPECT_EQ(f.GetTextAlignment(), TextAlignment::Center);
  EXPECT_FLOAT_EQ(f.GetFontSize(), 11);
  // Times has five letters and needs six places with its terminator. A buffer of five is refused
  // rather than given a shortened name.
  wchar_t small[5];
  EXPECT_EQ(f.GetFontFamilyName(small, 5), -1);
  wchar_t buf[6];
  EXPECT_EQ(f.GetFontFamilyName(buf, 6), 0);
  EXPECT_EQ(std::wstring(buf), L"Times");
  // A layout copies the format: later changes to the format do not reach it.
  TextLayout layout(L"x", f, 10, 10);
  f.SetTextAlignment(TextAlignment::Trailing);
  EXPECT_EQ(layout.GetTextAlignment(), TextAlignment::Center);
}

TEST(TextDrawTest, ClipOptionKeepsTextInsideTheBox) {
  auto t = RenderTarget::CreateImageTarget(200, 60);
  // Twelve characters at size 20 on one line are far wider than the box of 40, so without clipping
  // they would reach well beyond it.
  TextLayout layout(L"价格价格价格价格价格价格", Format(L"Microsoft Yahei", 20), 40, 30);
  layout.SetWordWrapping(WordWrapping::NoWrap);
  t->BeginDraw();
  t->DrawTextLayout({10, 10}, layout, SolidBrush({0, 0, 0, 1}), kDrawTextClip);
  ASSERT_EQ(t->EndDraw(), 0);
  int inside = 0, outside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      // Alpha above zero already counts, so even a faint fringe beyond the box fails the test.
      bool ink = PixelA(t->ReadPixel(x, y)) > 0;
      bool in = x >= 10 && x < 50 && y >= 10 && y < 40;
      (in ? inside : outside) += ink;
    }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
}

TEST(TextDrawTest, LayoutMadeOnAnotherThreadDrawsHere) {
  // Controls may be built off the UI thread and painted on it.
  std::unique_ptr<TextLayout> layout;
  TextMetrics there{};
  std::thread maker([&] {
    layout = std::make_unique<TextLayout>(L"价格 123", Format(), 200, 40);
    layout->GetMetrics(there);
  });
  // The thread writes layout and there through references, so it has to be joined before either is
  // read.
  maker.join();
  TextMetrics here;
  layout->GetMetrics(here);
  EXPECT_NEAR(here.width, there.width, 0.01f);
  auto t = RenderTarget::CreateImageTarget(200, 40);
  t->BeginDraw();
  t->DrawTextLayout({0, 0}, *layout, SolidBrush({0, 0, 0, 1}));
  ASSERT_EQ(t->EndDraw(), 0);
  EXPECT_GT(InkPixels(*t), 30);
}

// A window's whole paint: a background, a kept image drawn into while the
// window's target draws and then copied onto it, texts plain, clipped by
// pushes, by their own box, shortened, moved and scaled by transforms and
// inside a layer. Returns the kept image.
std::unique_ptr<RenderTarget> PaintWatchedScene(RenderTarget& t, float dpi) {
  const TextFormat format = Format(L"微软雅黑", 16);
  TextFormat trimmed = Format(L"微软雅黑", 16);
  trimmed.SetTrimming(Trimming{TrimmingGranularity::Character, true});
  const SolidBrush black({0, 0, 0, 1}), back({0.9f, 0.95f, 1, 1}), red({0.8f, 0.1f, 0.1f, 1});
  // The size is in pixels and does not grow with the DPI: at 144 DPI the 120 pixels are 80 DIPs.
  auto kept = RenderTarget::CreateImageTarget(120, 40, dpi, dpi);
  t.BeginDraw();
  t.Clear({1, 1, 1, 1});
  t.FillRectangle({10, 10, 390, 60}, back);
  t.DrawRectangle({10, 10, 390, 60}, red, 2);
  // This draw opens and closes while the window's own draw is still open, so the watch has to keep
  // the two targets apart.
  kept->BeginDraw();
  kept->Clear({1, 1, 0.8f, 1});
  kept->DrawText(L"1234.5", format, {0, 0, 120, 40}, black);
  kept->EndDraw();
  t.DrawTarget(*kept, {250, 140});
  t.DrawText(L"fits 成交量", format, {12, 12, 200, 40}, black);
  t.PushAxisAlignedClip({0, 40, 30, 70});
  // Starts inside the clip, which is 30 wide, and runs out of it; the next text begins at 100 and
  // is never visible.
  t.DrawText(L"37.04% cut", format, {0, 40, 200, 70}, black);
  t.DrawText(L"away", format, {100, 40, 200, 70}, black);
  t.PopAxisAlignedClip();
  t.DrawText(L"浮动盈亏 in a box", format, {0, 80, 40, 110}, black, kDrawTextClip);
  t.DrawText(L"shortened with an ellipsis", trimmed, {0, 160, 60, 190}, black);
  // The half unit puts the text between whole pixels even at 96 DPI, so the recorded boxes are
  // also tested on fractions.
  t.SetTransform(TranslationMatrix(150.5f, 70));
  t.FillEllipse({{20, 20}, 10, 8}, red);
  t.DrawText(L"moved 持仓", format, {0, 0, 120, 30}, black);
  // The scale is taken about (150, 110), so that point stays where it is and the text grows to the
  // right and down from it.
  t.SetTransform(ScaleMatrix(1.5f, 1.5f, {150, 110}));
  t.DrawText(L"scaled", format, {150, 110, 250, 140}, black);
  t.SetTransform(IdentityMatrix());
  t.PushLayer({200, 0, 400, 40}, 0.5f);
  t.FillRectangle({200, 0, 400, 40}, red);
  t.DrawText(L"in a layer 涨跌", format, {210, 5, 420, 35}, black);
  t.PopLayer();
  EXPECT_EQ(t.EndDraw(), 0);
  return kept;
}

std::vector<uint32_t> PixelsOf(const RenderTarget& t) {
  std::vector<uint32_t> out;
  const SIZE s = t.GetPixelSize();
  // Pixels go in row by row, so equal vectors from targets of the same size mean equal images.
  for (int y = 0; y < s.cy; ++y)
    for (int x = 0; x < s.cx; ++x) out.push_back(t.ReadPixel(x, y));
  return out;
}

// A record-only watch records of a paint exactly the runs a drawn paint
// records (texts, ink and shown boxes, cuts and ellipses), at whole and
// fractional scales, while the window's pixels stay those of its last drawn
// paint; the kept image drawn meanwhile, another thread's paint and the
// watch's later paints draw as always.
TEST(TextRunWatchTest, ARecordOnlyPaintRecordsTheRunsADrawnPaintRecordsAndLeavesThePixels) {
  // The scales are 1, 1.5 and 1.25, making the window 400 × 200, 600 × 300 and 500 × 250 pixels.
  for (const float dpi : {96.0f, 144.0f, 120.0f}) {
    SCOPED_TRACE(dpi);
    const int w = int(400 * dpi / 96), h = int(200 * dpi / 96);
    auto drawn = RenderTarget::CreateImageTarget(w, h, dpi, dpi);
    StartTextRunWatch();
    const std::unique_ptr<RenderTarget> keptDrawn = PaintWatchedScene(*drawn, dpi);
    const std::vector<CutTextRun> expected = StopTextRunWatch(true);
    // The scene draws nine texts, one of them into the kept image. That one counts too, so eight
    // are left.
    ASSERT_EQ(expected.size(), 8u);  // all but the run scrolled away

    // The same paint recorded only, over a window last drawn otherwise.
    auto window = RenderTarget::CreateImageTarget(w, h, dpi, dpi);
    // This paint comes before the watch starts and differs from the scene, so any pixel the
    // recorded paint touched would show in the comparison.
    window->BeginDraw();
    window->Clear({0.2f, 0.4f, 0.6f, 1});
    window->DrawText(L"the last drawn paint", Format(), {0, 0, 300, 30}, SolidBrush({1, 1, 1, 1}));
    ASSERT_EQ(window->EndDraw(), 0);
    const std::vector<uint32_t> before = PixelsOf(*window);
    StartTextRunWatch(WatchedPaint::RecordOnly);
    auto elsewhere = RenderTarget::CreateImageTarget(40, 20);
    // Runs while the record-only watch is on but before the window's paint, and must not be taken
    // for the paint to record.
    std::thread([&] {
      elsewhere->BeginDraw();
      elsewhere->Clear({0, 0, 0, 1});
      elsewhere->EndDraw();
    }).join();
    const std::unique_ptr<RenderTarget> keptRecorded = PaintWatchedScene(*window, dpi);
    // The watch is still running, but the paint it records has ended, so this one has to reach its
    // pixels.
    auto later = RenderTarget::CreateImageTarget(40, 20);
    later->BeginDraw();
    later->Clear({0, 0, 0, 1});
    ASSERT_EQ(later->EndDraw(), 0);
    const std::vector<CutTextRun> recorded = StopTextRunWatch(true);

    // The sizes must match before the loop, which uses the same index in both lists.
    ASSERT_EQ(recorded.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      const CutTextRun &a = expected[i], &b = recorded[i];
      EXPECT_EQ(b.text, a.text);
      EXPECT_EQ(b.cut, a.cut);
      EXPECT_EQ(b.ellipsized, a.ellipsized);
      for (const auto& [x, y] : {std::pair{b.ink, a.ink}, std::pair{b.shown, a.shown}}) {
        // Boxes are compared exactly, without tolerance: recording must reach the very same
        // numbers as drawing.
        EXPECT_EQ(x.left, y.left);
        EXPECT_EQ(x.top, y.top);
        EXPECT_EQ(x.right, y.right);
        EXPECT_EQ(x.bottom, y.bottom);
      }
    }
    EXPECT_TRUE(PixelsOf(*window) == before) << "the window's pixels stay its last drawn paint's";
    EXPECT_TRUE(PixelsOf(*keptRecorded) == PixelsOf(*keptDrawn)) << "the kept image draws";
    EXPECT_EQ(later->ReadPixel(5, 5), 0xFF000000u) << "a later paint of the watch draws";
    EXPECT_EQ(elsewhere->ReadPixel(5, 5), 0xFF000000u) << "another thread's paint draws";

    // Once the watch stopped the window draws again: as the drawn paint.
    PaintWatchedScene(*window, dpi);
    EXPECT_TRUE(PixelsOf(*window) == PixelsOf(*drawn));
  }
}

// The tests' build records text drawn cut off: by a clip, by its own box when
// drawn clipped, by an ellipsis; a run that fits, or that lies wholly outside
// the clip (scrolled away), is not recorded.
TEST(TextRunWatchTest, RecordsRunsCutByClipsBoxesAndEllipses) {
  auto t = RenderTarget::CreateImageTarget(400, 200);
  const TextFormat format = Format(L"微软雅黑", 16);
  TextFormat trimmed = Format(L"微软雅黑", 16);
  trimmed.SetTrimming(Trimming{TrimmingGranularity::Character, true});
  // Without wrapping the text stays on one line and overhangs its box, which alone must not count
  // as cut.
  TextFormat oneLine = Format(L"微软雅黑", 16);
  oneLine.SetWordWrapping(WordWrapping::NoWrap);
  const SolidBrush black({0, 0, 0, 1});
  StartTextRunWatch();
  EXPECT_TRUE(TextRunWatchActive());
  t->BeginDraw();
  t->DrawText(L"fits 成交量", format, {0, 0, 200, 30}, black);
  t->PushAxisAlignedClip({0, 40, 30, 70});
  t->DrawText(L"37.04% cut", format, {0, 40, 200, 70}, black);  // cut by the clip
  t->DrawText(L"away", format, {100, 40, 200, 70}, black);       // wholly outside it
  t->PopAxisAlignedClip();
  t->DrawText(L"浮动盈亏 in a box", format, {0, 80, 40, 110}, black, kDrawTextClip);  // cut by its box
  t->DrawText(L"浮动盈亏 overhangs", oneLine, {0, 120, 40, 150}, black);  // not clipped: shows whole
  t->DrawText(L"shortened with an ellipsis", trimmed, {0, 160, 60, 190}, black);
  ASSERT_EQ(t->EndDraw(), 0);
  const std::vector<CutTextRun> cut = StopTextRunWatch();
  EXPECT_FALSE(TextRunWatchActive());
  std::vector<std::wstring> texts;
  for (const CutTextRun& run : cut) texts.push_back(run.text);
  // Runs come back in the order they were drawn, so the checks below can use fixed indexes.
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"37.04% cut", L"浮动盈亏 in a box", L"shortened with an ellipsis"}));
  ASSERT_EQ(cut.size(), 3u);
  // The ink box is the full extent of the text and the shown box what was left of it, so a cut
  // run's ink reaches further right.
  EXPECT_GT(cut[0].ink.right, cut[0].shown.right + 1);
  EXPECT_FLOAT_EQ(cut[1].shown.right, 40);
  EXPECT_TRUE(cut[2].ellipsized);
  // Every run that showed, when asked: the cut ones flagged, the one
  // scrolled away still left out.
  StartTextRunWatch();
  t->BeginDraw();
  t->DrawText(L"fits 成交量", format, {0, 0, 200, 30}, black);
  t->PushAxisAlignedClip({0, 40, 30, 70});
  t->DrawText(L"37.04% cut", format, {0, 40, 200, 70}, black);
  t->DrawText(L"away", format, {100, 40, 200, 70}, black);
  t->PopAxisAlignedClip();
  ASSERT_EQ(t->EndDraw(), 0);
  const std::vector<CutTextRun> every = StopTextRunWatch(true);
  ASSERT_EQ(every.size(), 2u);
  EXPECT_EQ(every[0].text, L"fits 成交量");
  EXPECT_FALSE(every[0].cut);
  EXPECT_TRUE(every[1].cut);
  // Nothing is recorded once the watch stopped.
  t->BeginDraw();
  // This clip would cut the text and have it recorded if the watch were still on; the watch
  // started afterwards must come back empty.
  t->PushAxisAlignedClip({0, 0, 10, 10});
  t->DrawText(L"unwatched", format, {0, 0, 200, 30}, black);
  t->PopAxisAlignedClip();
  ASSERT_EQ(t->EndDraw(), 0);
  StartTextRunWatch();
  EXPECT_TRUE(StopTextRunWatch().empty());
}

}  // namespace
}  // namespace platform::gfx
