// The grids' scroll bar: the short thumb drawn and hit at its least length,
// a drag that was never begun, a hidden bar, and placing it again.
#include <memory>

#include "BoardFixture.h"
#include "D2dPainter.h"
#include "GridScrollBar.h"
#include "QuoteSkin.h"
#include "korvane/VornLib.h"
#include "platform/gfx/Gfx.h"

namespace boardtest {
namespace {

namespace gfx = platform::gfx;
using quoteboard::GridScrollBar;

class GridScrollBarTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Start();
  }
  // The bar drawn on a fresh white image; the rows of the thumb's colour in
  // the column x.
  std::pair<int, int> ThumbRows(const GridScrollBar& bar, int x, int height) {
    auto target = gfx::RenderTarget::CreateImageTarget(40, height);
    target->BeginDraw();
    target->Clear({1, 1, 1, 1});
    {
      quoteboard::D2dPainter painter(target.get());
      bar.Draw(painter);
    }
    target->EndDraw();
    const std::uint32_t thumb = quoteboard::QuoteSkinConfig::Instance().Colour(6) & 0xFFFFFF;
    int first = -1, last = -1;
    for (int y = 0; y < height; ++y) {
      if ((target->ReadPixel(x, y) & 0xFFFFFF) != thumb) continue;
      if (first < 0) first = y;
      last = y;
    }
    return {first, last};
  }
};

TEST_F(GridScrollBarTest, AnEightPixelThumbIsDrawnAndHitSixteenLong) {
  // 1,000 rows of 20 pixels, 20 shown, on a 400-pixel track from y = 10.
  GridScrollBar bar(true, false);
  bar.Place(2, 10, 8, 400);
  bar.SetRange(1000 * 20, 20 * 20);
  ASSERT_FLOAT_EQ(bar.thumbLen(), 8);
  ASSERT_NE(quoteboard::QuoteSkinConfig::Instance().Colour(6), quoteboard::QuoteSkinConfig::Instance().Colour(53));
  EXPECT_EQ(ThumbRows(bar, 5, 420), std::make_pair(10, 25));
  // Twelve pixels into the thumb is past its length but on what is drawn.
  EXPECT_TRUE(bar.HitThumb(5, 10 + 12));
  EXPECT_TRUE(bar.EndDrag());
  EXPECT_FALSE(bar.HitThumb(5, 10 + 17));
  // At the end of the track the drawn thumb stays inside it.
  bar.SetThumbPos(410 - 8);
  EXPECT_TRUE(bar.IsAtEnd());
  EXPECT_EQ(ThumbRows(bar, 5, 420), std::make_pair(410 - 16, 409));
  EXPECT_TRUE(bar.HitThumb(5, 410 - 16));
}

TEST_F(GridScrollBarTest, ADragBeforeTheThumbIsHitDoesNothing) {
  GridScrollBar bar(true, false);
  bar.Place(0, 0, 8, 400);
  bar.SetRange(4000, 400);
  float pos = -5;
  EXPECT_FALSE(bar.Drag(&pos));
  EXPECT_FLOAT_EQ(pos, -5);
  EXPECT_FLOAT_EQ(bar.thumbPos(), 0);
  EXPECT_FALSE(bar.HitThumb(4, 100)) << "below the 40-pixel thumb";
  EXPECT_FALSE(bar.Drag(&pos));
  // Hit, then the cursor moves 30 down: the thumb follows, up to the end.
  ComSetCursorPos(100, 100);
  ASSERT_TRUE(bar.HitThumb(4, 20));
  ComSetCursorPos(100, 130);
  ASSERT_TRUE(bar.Drag(&pos));
  EXPECT_FLOAT_EQ(pos, 30);
  ComSetCursorPos(100, 900);
  ASSERT_TRUE(bar.Drag(&pos));
  EXPECT_FLOAT_EQ(pos, 400 - 40);
  EXPECT_TRUE(bar.EndDrag());
  EXPECT_FALSE(bar.EndDrag());
  EXPECT_FALSE(bar.Drag(&pos));
}

TEST_F(GridScrollBarTest, AHiddenBarIsNeitherDrawnNorHit) {
  GridScrollBar bar(false, false);
  bar.Place(1, 10, 300, 8);
  bar.SetRange(-1, 0);
  EXPECT_FALSE(bar.IsNeeded());
  EXPECT_FALSE(bar.HitThumb(5, 12));
  EXPECT_FALSE(bar.OnTrack(5, 12));
  EXPECT_EQ(ThumbRows(bar, 5, 40), std::make_pair(-1, -1));
  bar.SetRange(900, 300);
  EXPECT_TRUE(bar.OnTrack(5, 12));
  EXPECT_TRUE(bar.OnTrack(300, 17));
  EXPECT_FALSE(bar.OnTrack(301, 12));
  EXPECT_FALSE(bar.OnTrack(5, 18));
}

TEST_F(GridScrollBarTest, PlacingAgainKeepsAThumbThatIsStillInTheTrack) {
  struct Row {
    const char* what;
    bool vertical;
    float thumb;
    int x, y;
    unsigned width, height;
    float after;
  };
  const Row rows[] = {
      {"vertical, larger", true, 150, 0, 0, 8, 600, 150},
      {"vertical, moved below the thumb", true, 150, 0, 200, 8, 300, 200},
      {"horizontal, inside", false, 150, 0, 0, 400, 8, 150},
      {"horizontal, narrower than the thumb", false, 150, 0, 0, 120, 8, 0},
      {"horizontal, at the track's start", false, 10, 10, 0, 300, 8, 10},
  };
  for (const Row& r : rows) {
    GridScrollBar bar(r.vertical, false);
    bar.Place(0, 0, r.vertical ? 8 : 500, r.vertical ? 500 : 8);
    bar.SetThumbPos(r.thumb);
    bar.Place(r.x, r.y, r.width, r.height);
    EXPECT_FLOAT_EQ(bar.thumbPos(), r.after) << r.what;
  }
  // A bar never placed starts at the track's beginning; one measured from
  // its right end at the track's end.
  GridScrollBar fresh(false, false), fromEnd(false, true);
  fresh.Place(5, 0, 200, 8);
  fromEnd.Place(5, 0, 200, 8);
  EXPECT_FLOAT_EQ(fresh.thumbPos(), 5);
  EXPECT_FLOAT_EQ(fromEnd.thumbPos(), 205);
}

}  // namespace
}  // namespace boardtest
