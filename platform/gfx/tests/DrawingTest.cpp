// Drawing into an image target, checked by its pixels: fills, clips, rounded
// corners, dashes, winding fills, layers, transforms, DPI and bound regions.
#include <gtest/gtest.h>

#include <limits>

#include "platform/gfx/Gfx.h"

namespace platform::gfx {
namespace {

// Issues drawing calls between BeginDraw and EndDraw and then compares single pixels, packed as
// 0xAARRGGBB, with values worked out from the geometry. The fixture hands over a transparent 200 ×
// 200 target with its draw already open, and the first call of At closes that draw, so a test has
// to finish drawing before it reads. Tests that need another size, DPI or alpha mode, or that
// check the draw state itself, make their own target and end its draw themselves.
constexpr D3DCOLORVALUE kRed{1, 0, 0, 1};
constexpr D3DCOLORVALUE kBlue{0, 0, 1, 1};

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = RenderTarget::CreateImageTarget(200, 200);
    ASSERT_NE(target_, nullptr);
    target_->BeginDraw();
    target_->Clear({0, 0, 0, 0});
  }
  // Ends the draw (expecting success) and returns a pixel.
  uint32_t At(int x, int y) {
    // Only the first read ends the draw; later ones find it closed and just read, so a test can
    // call At repeatedly.
    if (target_->IsDrawing()) {
      EXPECT_EQ(target_->EndDraw(), 0);
    }
    return target_->ReadPixel(x, y);
  }
  std::unique_ptr<RenderTarget> target_;
};

TEST_F(DrawingTest, FillRectangleColoursInsideOnly) {
  target_->FillRectangle({10, 10, 50, 50}, SolidBrush(kRed));
  EXPECT_EQ(At(20, 20), 0xFFFF0000u);
  // Right and bottom edges are exclusive: pixel 49 spans 49 to 50 and is filled, pixel 50 is not.
  EXPECT_EQ(At(49, 49), 0xFFFF0000u);
  EXPECT_EQ(At(5, 5), 0u);
  EXPECT_EQ(At(50, 50), 0u);
}

TEST_F(DrawingTest, BrushOpacityScalesAlpha) {
  target_->FillRectangle({0, 0, 20, 20}, SolidBrush(kRed, 0.5f));
  uint32_t p = At(10, 10);
  EXPECT_NEAR(PixelA(p), 128, 2);
  EXPECT_EQ(PixelR(p), 255);
}

TEST_F(DrawingTest, AxisAlignedClipIsRespectedAndNests) {
  target_->PushAxisAlignedClip({0, 0, 100, 100});
  // The inner clip narrows the outer one to 50..100 on both axes, so (25, 25) fails the inner clip
  // and (125, 125) the outer.
  target_->PushAxisAlignedClip({50, 50, 150, 150});
  target_->FillRectangle({0, 0, 200, 200}, SolidBrush(kBlue));
  target_->PopAxisAlignedClip();
  target_->PopAxisAlignedClip();
  target_->FillRectangle({180, 180, 190, 190}, SolidBrush(kRed));  // no clip any more
  EXPECT_EQ(At(75, 75), 0xFF0000FFu);
  EXPECT_EQ(At(25, 25), 0u);
  EXPECT_EQ(At(125, 125), 0u);
  EXPECT_EQ(At(185, 185), 0xFFFF0000u);
}

TEST_F(DrawingTest, ClipFollowsTransformAndClearHonoursClip) {
  target_->SetTransform(TranslationMatrix(100, 0));
  // The clip is placed by the transform in force when it is pushed, so it covers columns 100 to
  // 119 of the target. Clear stays within it, which leaves (130, 10) at the fixture's zero.
  target_->PushAxisAlignedClip({0, 0, 20, 20});
  target_->Clear(kRed);
  target_->PopAxisAlignedClip();
  EXPECT_EQ(At(110, 10), 0xFFFF0000u);
  EXPECT_EQ(At(10, 10), 0u);
  EXPECT_EQ(At(130, 10), 0u);
}

TEST_F(DrawingTest, RoundedRectangleLeavesCornersTransparent) {
  // The top left arc is centred on (30, 30). The centre of pixel (11, 11) lies about 26 from
  // there, beyond the radius of 20, though the box contains it.
  target_->FillRoundedRectangle(RoundedRect({10, 10, 110, 110}, 20, 20), SolidBrush(kRed));
  EXPECT_EQ(At(11, 11), 0u);        // outside the arc
  EXPECT_EQ(At(108, 108), 0u);
  EXPECT_EQ(At(60, 60), 0xFFFF0000u);
  EXPECT_EQ(At(60, 11), 0xFFFF0000u);  // straight edge reaches the side
  EXPECT_EQ(At(11, 60), 0xFFFF0000u);
}

TEST_F(DrawingTest, EllipseFillsCentreNotBoxCorner) {
  target_->FillEllipse(Ellipse({100, 100}, 50, 30), SolidBrush(kBlue));
  EXPECT_EQ(At(100, 100), 0xFF0000FFu);
  EXPECT_EQ(At(145, 100), 0xFF0000FFu);
  // This pixel is inside the bounding box, but (48.5/50)² + (28.5/30)² is about 1.84, and above 1
  // means outside the ellipse.
  EXPECT_EQ(At(148, 128), 0u);
}

// Counts on/off runs along row y between x0 and x1.
int Runs(RenderTarget& t, int y, int x0, int x1) {
  int runs = 0;
  bool prev = false;
  for (int x = x0; x < x1; ++x) {
    // More than half coverage counts as on, so faint antialiased dash ends do not join two runs.
    // Since prev starts false, a line already on at x0 counts as a run.
    bool on = PixelA(t.ReadPixel(x, y)) > 128;
    if (on && !prev) ++runs;
    prev = on;
  }
  return runs;
}

TEST_F(DrawingTest, DashStylesBreakTheLine) {
  struct Case {
    DashStyle style;
    int minRuns, maxRuns;
  } cases[] = {{DashStyle::Solid, 1, 1}, {DashStyle::Dash, 10, 60}, {DashStyle::Dot, 10, 60},
               {DashStyle::DashDot, 10, 60}};
  for (const Case& c : cases) {
    auto t = RenderTarget::CreateImageTarget(200, 20);
    t->BeginDraw();
    StrokeStyleProperties props;
    props.dashStyle = c.style;
    StrokeStyle style(props);
    // A width of 2 centred on y = 10 fills rows 9 and 10 completely, so the scan of row 10 meets
    // full alpha.
    t->DrawLine({0, 10}, {200, 10}, SolidBrush(kRed), 2.0f, &style);
    ASSERT_EQ(t->EndDraw(), 0);
    int runs = Runs(*t, 10, 0, 200);
    EXPECT_GE(runs, c.minRuns) << static_cast<int>(c.style);
    EXPECT_LE(runs, c.maxRuns) << static_cast<int>(c.style);
  }
}

TEST_F(DrawingTest, CustomDashesUseStrokeWidthUnits) {
  StrokeStyleProperties props;
  props.dashStyle = DashStyle::Custom;
  StrokeStyle style(props, {5, 5});  // 10 on, 10 off at width 2
  target_->DrawLine({0, 10}, {200, 10}, SolidBrush(kRed), 2.0f, &style);
  ASSERT_EQ(target_->EndDraw(), 0);
  // One period is 20 pixels, so 200 pixels hold ten dashes; x = 5 lies in the first dash and x =
  // 15 in the first gap.
  EXPECT_EQ(Runs(*target_, 10, 0, 200), 10);
  EXPECT_GT(PixelA(target_->ReadPixel(5, 10)), 128);
  EXPECT_EQ(PixelA(target_->ReadPixel(15, 10)), 0);
}

// A five-pointed star drawn in one stroke crosses itself: the centre has
// winding number 2, so a winding fill covers it and an alternate fill does not.
void Star(PathGeometry& g, FillMode mode) {
  const D2D_POINT_2F pts[] = {{100, 10}, {153, 181}, {14, 75}, {186, 75}, {47, 181}};
  g.SetFillMode(mode);
  g.BeginFigure(pts[0], FigureBegin::Filled);
  // BeginFigure has already placed the first point, so the other four are added here, and closing
  // the figure supplies the fifth edge.
  g.AddLines(pts + 1, 4);
  g.EndFigure(FigureEnd::Closed);
  g.Close();
}

TEST_F(DrawingTest, PathGeometryWindingFillCoversSelfOverlap) {
  PathGeometry winding;
  Star(winding, FillMode::Winding);
  target_->FillGeometry(winding, SolidBrush(kRed));
  EXPECT_EQ(At(100, 100), 0xFFFF0000u);  // centre
  EXPECT_EQ(At(100, 40), 0xFFFF0000u);   // a point
  EXPECT_EQ(At(10, 190), 0u);

  auto t = RenderTarget::CreateImageTarget(200, 200);
  PathGeometry alternate;
  Star(alternate, FillMode::Alternate);
  t->BeginDraw();
  t->FillGeometry(alternate, SolidBrush(kRed));
  ASSERT_EQ(t->EndDraw(), 0);
  EXPECT_EQ(t->ReadPixel(100, 100), 0u);
  // The tip has winding number 1, so both modes fill it; only the centre tells them apart.
  EXPECT_EQ(t->ReadPixel(100, 40), 0xFFFF0000u);
}

TEST_F(DrawingTest, PathGeometryArcMakesHalfDisc) {
  // From (50,100) clockwise over the top to (150,100), radius 50, closed.
  PathGeometry g;
  g.SetFillMode(FillMode::Winding);
  g.BeginFigure({50, 100});
  // The chord of 100 equals the diameter, so both possible arcs are half circles and the sweep
  // direction alone picks the upper one, as y grows downwards.
  g.AddArc({{150, 100}, {50, 50}, 0, SweepDirection::Clockwise, ArcSize::Small});
  g.EndFigure(FigureEnd::Closed);
  g.Close();
  D2D_RECT_F b = g.GetBounds();
  // The arc peaks at y = 50. Bounds taken from the end points alone would give 100.
  EXPECT_LE(b.top, 51);
  target_->FillGeometry(g, SolidBrush(kBlue));
  EXPECT_EQ(At(100, 60), 0xFF0000FFu);  // upper half
  EXPECT_EQ(At(100, 140), 0u);          // lower half stays empty
  EXPECT_EQ(At(55, 55), 0u);            // outside the circle
}

TEST_F(DrawingTest, LayerComposesWithOpacityOnce) {
  target_->PushLayer({0, 0, 100, 100}, 0.5f);
  target_->FillRectangle({0, 0, 150, 150}, SolidBrush(kRed));
  target_->FillRectangle({0, 0, 50, 50}, SolidBrush(kRed));  // overlap does not add up
  target_->PopLayer();
  uint32_t overlap = At(25, 25);
  // The layer is filled opaque and then faded once, giving 0.5. Fading the two fills separately
  // would give 0.5 + 0.5 × 0.5 = 0.75, an alpha of about 191.
  EXPECT_NEAR(PixelA(overlap), 128, 2);
  EXPECT_EQ(PixelR(overlap), 255);
  EXPECT_NEAR(PixelA(target_->ReadPixel(75, 75)), 128, 2);
  EXPECT_EQ(target_->ReadPixel(120, 120), 0u);  // outside the layer bounds
}

TEST_F(DrawingTest, TransformsMoveRotateAndScale) {
  target_->SetTransform(TranslationMatrix(100, 100));
  target_->FillRectangle({0, 0, 10, 10}, SolidBrush(kRed));
  // 90 degrees about (50, 50): the rect right of the centre lands below it.
  target_->SetTransform(RotationMatrix(90, {50, 50}));
  // The rectangle's centre (70, 50) is 20 right of the pivot and turns to 20 below it, (50, 70).
  // Setting a transform replaces the last one, so the earlier shift by 100 has no part in this.
  target_->FillRectangle({60, 45, 80, 55}, SolidBrush(kBlue));
  // Scaling applies first: corner (10, 10) becomes (20, 20), then (20, 170). In the other order
  // the offset of 150 would double to 300, below the target.
  target_->SetTransform(Multiply(ScaleMatrix(2, 2), TranslationMatrix(0, 150)));
  target_->FillRectangle({0, 0, 10, 10}, SolidBrush(kRed));
  EXPECT_EQ(At(105, 105), 0xFFFF0000u);
  EXPECT_EQ(At(5, 5), 0u);
  EXPECT_EQ(At(50, 70), 0xFF0000FFu);
  EXPECT_EQ(At(70, 50), 0u);
  EXPECT_EQ(At(18, 168), 0xFFFF0000u);
  EXPECT_EQ(At(22, 172), 0u);
}

TEST_F(DrawingTest, AliasedModeGivesHardEdges) {
  target_->SetAntialiasMode(AntialiasMode::Aliased);
  // With antialiasing, edges at half pixels would leave columns of about half alpha; aliased
  // drawing has to decide for or against whole pixels.
  target_->FillRectangle({10.5f, 10.5f, 20.5f, 20.5f}, SolidBrush(kRed));
  ASSERT_EQ(target_->EndDraw(), 0);
  for (int x = 5; x < 25; ++x) {
    int a = PixelA(target_->ReadPixel(x, 15));
    EXPECT_TRUE(a == 0 || a == 255) << x << " alpha " << a;
  }
}

TEST(RenderTargetTest, DpiScalesDipsToPixels) {
  // 192 DPI is two pixels per DIP, so 100 pixels measure 50 DIPs and a side of 10 DIPs ends at
  // pixel 20.
  auto t = RenderTarget::CreateImageTarget(100, 100, 192, 192);
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t->GetSize().width, 50);
  t->BeginDraw();
  t->FillRectangle({0, 0, 10, 10}, SolidBrush(kRed));
  ASSERT_EQ(t->EndDraw(), 0);
  EXPECT_EQ(t->ReadPixel(19, 19), 0xFFFF0000u);
  EXPECT_EQ(t->ReadPixel(21, 21), 0u);
}

TEST(RenderTargetTest, BoundRegionMovesOriginAndCutsDrawing) {
  auto t = RenderTarget::CreateImageTarget(200, 200);
  ASSERT_TRUE(t->BindRegion({50, 50, 100, 100}));
  EXPECT_FLOAT_EQ(t->GetSize().width, 50);
  t->BeginDraw();
  t->FillRectangle({0, 0, 1000, 1000}, SolidBrush(kRed));
  ASSERT_EQ(t->EndDraw(), 0);
  // Drawing starts at the region's corner, but ReadPixel still counts from the corner of the whole
  // buffer.
  EXPECT_EQ(t->ReadPixel(50, 50), 0xFFFF0000u);
  EXPECT_EQ(t->ReadPixel(99, 99), 0xFFFF0000u);
  EXPECT_EQ(t->ReadPixel(100, 100), 0u);
  EXPECT_EQ(t->ReadPixel(49, 49), 0u);
  // Resize keeps the content and binds the whole buffer again.
  ASSERT_TRUE(t->Resize(300, 120));
  EXPECT_EQ(t->GetPixelSize().cx, 300);
  EXPECT_EQ(t->ReadPixel(60, 60), 0xFFFF0000u);
  EXPECT_EQ(t->GetBoundRegion().right, 300);
}

TEST(RenderTargetTest, EndDrawReportsMisuseAndTargetStaysUsable) {
  auto t = RenderTarget::CreateImageTarget(50, 50);
  EXPECT_EQ(t->EndDraw(), kErrWrongState);
  t->BeginDraw();
  t->PushAxisAlignedClip({0, 0, 10, 10});
  t->PushLayer({0, 0, 10, 10}, 1.0f);
  t->PopAxisAlignedClip();  // wrong order
  EXPECT_EQ(t->EndDraw(), kErrUnbalancedPush);
  t->FillRectangle({0, 0, 10, 10}, SolidBrush(kRed));  // outside a draw: ignored
  t->BeginDraw();
  t->FillRectangle({0, 0, 50, 50}, SolidBrush(kBlue));
  EXPECT_EQ(t->EndDraw(), 0);
  // This pixel lies outside the clip and layer left by the failed draw, so blue here shows that
  // the new draw did not inherit them.
  EXPECT_EQ(t->ReadPixel(40, 40), 0xFF0000FFu);
}

TEST(RenderTargetTest, SingularTransformDrawsNothingAndBreaksNothing) {
  auto t = RenderTarget::CreateImageTarget(50, 50);
  t->BeginDraw();
  t->SetTransform(ScaleMatrix(0, 0));
  t->FillRectangle({0, 0, 50, 50}, SolidBrush(kRed));
  // Pushed under the zero scale, this clip is empty and stays empty after the transform is
  // restored. It still counts as a push and needs its pop for EndDraw to succeed.
  t->PushAxisAlignedClip({0, 0, 50, 50});
  t->SetTransform(IdentityMatrix());
  t->FillRectangle({0, 0, 50, 50}, SolidBrush(kRed));  // inside the empty clip
  t->PopAxisAlignedClip();
  D2D_MATRIX_3X2_F nan = IdentityMatrix();
  nan._31 = std::numeric_limits<float>::quiet_NaN();
  t->SetTransform(nan);
  t->FillRectangle({0, 0, 50, 50}, SolidBrush(kRed));
  t->SetTransform(IdentityMatrix());
  t->FillRectangle({40, 40, 50, 50}, SolidBrush(kBlue));
  EXPECT_EQ(t->EndDraw(), 0);
  EXPECT_EQ(t->ReadPixel(10, 10), 0u);
  EXPECT_EQ(t->ReadPixel(45, 45), 0xFF0000FFu);
}

TEST(RenderTargetTest, OpaqueTargetIgnoresAlpha) {
  auto t = RenderTarget::CreateImageTarget(20, 20, 96, 96, AlphaMode::Ignore);
  t->BeginDraw();
  t->Clear({1, 1, 1, 1});
  t->FillRectangle({0, 0, 10, 10}, SolidBrush({0, 0, 0, 0.5f}));
  ASSERT_EQ(t->EndDraw(), 0);
  uint32_t p = t->ReadPixel(5, 5);
  EXPECT_EQ(PixelA(p), 255);
  // Half-opaque black over white leaves about 255 × 0.5, while the stored alpha stays full.
  EXPECT_NEAR(PixelR(p), 128, 2);
  EXPECT_EQ(t->ReadPixel(15, 15), 0xFFFFFFFFu);
}

TEST(RenderTargetTest, RejectsImpossibleSizes) {
  EXPECT_EQ(RenderTarget::CreateImageTarget(0, 10), nullptr);
  EXPECT_EQ(RenderTarget::CreateImageTarget(-5, 10), nullptr);
  EXPECT_EQ(RenderTarget::CreateImageTarget(100000, 100000), nullptr);
}

}  // namespace
}  // namespace platform::gfx
