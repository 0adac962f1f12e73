// The frame control painting its state colours into a form's back buffer,
// driven by synthetic input; the glyph painter; the base control's click,
// drag and size rules.
#include <gtest/gtest.h>

#include "Glyph.h"
#include "Internals.h"
#include "TestForms.h"
#include "korvane/VornCtrl.h"

using vorntest::Describe;
using vorntest::Pixel;

namespace {

// Colours of a control left at its defaults. The normal frame and the hover background have the
// same value, so only the probed position tells them apart; the blue frame marks both hover and
// focus.
const D3DCOLORVALUE kBackNormal{0.18f, 0.18f, 0.19f, 1};
const D3DCOLORVALUE kFrameNormal{0.25f, 0.25f, 0.25f, 1};
const D3DCOLORVALUE kHoverBack{0.25f, 0.25f, 0.25f, 1};
const D3DCOLORVALUE kFrameBlue{0, 0.48f, 0.8f, 1};

// Makes members public that the tests call directly.
class Frame : public VCFrameCtrl {
 public:
  using VCFrameCtrl::GetStatus;
  using VCFrameCtrl::SetRoundRadius;
  using VCFrameCtrl::SetTransparent;
};

// Counts the calls of each handler. A test registers an instance on its stack, which must exist
// for as long as input is sent to the control.
class FrameEvents : public VCCallback {
 public:
  int clicks = 0, downs = 0, dbl = 0, dragAsks = 0, sizes = 0;
  bool acceptDrag = false;
  void OnClick(void*, unsigned short, int, int) { ++clicks; }
  void OnDown(void*, unsigned short, int, int) { ++downs; }
  void OnDbl(void*, unsigned short, int, int) { ++dbl; }
  // Leaves the flag untouched unless acceptDrag is set, so by default a drag request goes
  // unanswered.
  void OnDrag(void*, int, int, int, int, char& dragging) {
    ++dragAsks;
    if (acceptDrag) dragging = 1;
  }
};

// The control covers form pixels 10 to 49 across and 10 to 29 down. Thus (20, 20) is inside, while
// x 10 and x 49 are its outermost columns.
class FrameCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(120, 60);
    frame = new Frame();
    frame->SetPos(10, 10);
    frame->SetSize(40, 20);
    form->AddInline(frame);
    form->Show();
    vorntest::RunUntilIdle();
  }
  void TearDown() override { delete form; }
  // Takes form pixels, not control coordinates, and reports the point and the colour found there
  // on failure.
  void Expect(int x, int y, const D3DCOLORVALUE& c) {
    EXPECT_TRUE(vorntest::ColorNear(Pixel(form, x, y), c)) << x << "," << y << ": " << Describe(Pixel(form, x, y));
  }
  VLForm* form;
  Frame* frame;
};

TEST_F(FrameCtrlTest, PaintsStateColoursFollowingTheMouse) {
  Expect(20, 20, kBackNormal);
  Expect(10, 20, kFrameNormal);  // 1-DIP frame on the left edge
  Expect(49, 20, kFrameNormal);
  vorntest::MouseMove(form, 20, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(frame->GetStatus(), VC_STATUS_HOVER);
  Expect(20, 20, kHoverBack);
  Expect(10, 20, kFrameBlue);
  // Outside the control but still within the 120 by 60 form, so the control sees the mouse leave.
  vorntest::MouseMove(form, 100, 50);
  vorntest::RunUntilIdle();
  EXPECT_EQ(frame->GetStatus(), VC_STATUS_NORMAL);
  Expect(20, 20, kBackNormal);
}

TEST_F(FrameCtrlTest, FocusKeepsTheHoverFrame) {
  frame->SetFocus();
  vorntest::RunUntilIdle();
  Expect(10, 20, kFrameBlue);
  Expect(20, 20, kBackNormal);  // the back colour does not follow the focus
}

TEST_F(FrameCtrlTest, ColourSettersTouchWhatIsVisibleOnly) {
  D3DCOLORVALUE bg;
  // The mouse is not over the control, so a colour for the hover state alone must change neither
  // the reported background nor the pixels.
  frame->SetBackColor({1, 0, 0, 1}, VC_STATUS_HOVER);
  frame->GetBgColor(bg);
  EXPECT_FLOAT_EQ(bg.r, 0.9f) << "the hover colour leaves the VLCtrl background alone";
  form->Redraw();
  Expect(20, 20, kBackNormal);
  // Covers the normal state too, so both the VLCtrl background and the visible fill follow.
  frame->SetBackColor({0, 1, 0, 1}, VC_STATUS_ALL);
  frame->GetBgColor(bg);
  EXPECT_FLOAT_EQ(bg.g, 1.0f);
  form->Redraw();
  Expect(20, 20, {0, 1, 0, 1});
}

TEST_F(FrameCtrlTest, TransparentFillsWithTheParentsBackground) {
  frame->SetTransparent(1);
  Expect(20, 20, {1, 1, 1, 1});  // the inline root is white
}

TEST_F(FrameCtrlTest, FrameWeightIsTruncated) {
  // Weight 2.9 strokes 2 DIPs centred on w + 0.5 - 2.9: the right line
  // covers the pixels 37 and 38 of the control.
  frame->SetFrameWeight(2.9f);
  form->Redraw();
  // Control pixels 37 and 38 are form pixels 47 and 48, because the control starts at 10.
  Expect(47, 20, kFrameNormal);
  Expect(48, 20, kFrameNormal);
  Expect(46, 20, kBackNormal);
  // The centre is now 40 + 0.5 - 1.5 = 39, so the line spans 38.5 to 39.5 and takes control pixel
  // 38, which is form pixel 48; pixel 47 goes back to the background.
  frame->SetFrameWeight(1.5f);  // one DIP
  form->Redraw();
  Expect(48, 20, kFrameNormal);
  Expect(47, 20, kBackNormal);
}

TEST_F(FrameCtrlTest, DisabledStaysDisabledUnderTheMouse) {
  frame->SetEnabled(0);
  EXPECT_EQ(frame->GetStatus(), VC_STATUS_DISABLE);
  // Entering the control must not replace the disabled state with hover.
  vorntest::MouseMove(form, 20, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(frame->GetStatus(), VC_STATUS_DISABLE);
  Expect(20, 20, {0.31f, 0.31f, 0.31f, 1});
}

TEST_F(FrameCtrlTest, ClickNeedsDownAndUpOnTheControl) {
  FrameEvents ev;
  frame->SetOnClick(&ev, static_cast<VCOnMouse>(&FrameEvents::OnClick));
  vorntest::MouseMove(form, 20, 20);
  vorntest::MouseDown(form, 20, 20);
  vorntest::MouseUp(form, 20, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(ev.clicks, 1);
  // Released on the right edge (x = width) still clicks.
  vorntest::MouseDown(form, 20, 20);
  // The control's x range ends at 10 + 40 = 50, one past its last painted column at 49.
  vorntest::MouseMove(form, 50, 20);
  vorntest::MouseUp(form, 50, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(ev.clicks, 2);
}

TEST_F(FrameCtrlTest, DragBeginIsAskedOnEveryMoveUntilAccepted) {
  FrameEvents ev;
  frame->SetOnDragBegin(&ev, static_cast<VCOnDragBegin>(&FrameEvents::OnDrag));
  vorntest::MouseMove(form, 20, 20);
  vorntest::MouseDown(form, 20, 20);
  // Two moves with the button down and no acceptance, so the handler is asked twice.
  vorntest::MouseMove(form, 22, 20);
  vorntest::MouseMove(form, 24, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(ev.dragAsks, 2);
  ev.acceptDrag = true;
  // The first of these moves is accepted and the second no longer asks, which makes 2 + 1 = 3.
  vorntest::MouseMove(form, 26, 20);
  vorntest::MouseMove(form, 28, 20);
  vorntest::MouseUp(form, 28, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(ev.dragAsks, 3);
}

TEST_F(FrameCtrlTest, NoDoubleClickMakesASecondPress) {
  FrameEvents ev;
  frame->SetOnMouseDown(&ev, static_cast<VCOnMouse>(&FrameEvents::OnDown));
  frame->SetOnDBClick(&ev, static_cast<VCOnMouse>(&FrameEvents::OnDbl));
  frame->SetNoDbclick(1);
  // Calls the message method directly, so nothing but this double click can raise the counts.
  frame->DoMsgMouseDbClk(1, 5, 5);
  EXPECT_EQ(ev.downs, 1);
  EXPECT_EQ(ev.dbl, 0);
  frame->SetNoDbclick(0);
  frame->DoMsgMouseDbClk(1, 5, 5);
  EXPECT_EQ(ev.dbl, 1);
}

TEST_F(FrameCtrlTest, SizeLimitsAndTabStop) {
  // The 50 acts as a smallest width and the zeros set no limit: a request for 10 by 10 gives 50 by
  // 10.
  VC_SIZE_LIMIT limit{0, 50, 0, 0};
  frame->SetSizeLimit(limit);
  frame->SetSize(10, 10);
  float w, h;
  frame->GetSize(w, h);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 10);
  frame->SetTabStop(1);
  EXPECT_EQ(frame->IsTabStop(), 1);
  // Disabling only hides the tab stop. The setting is kept and counts again once the control is
  // enabled.
  frame->SetEnabled(0);
  EXPECT_EQ(frame->IsTabStop(), 0);
  frame->SetEnabled(1);
  EXPECT_EQ(frame->IsTabStop(), 1);
}

TEST_F(FrameCtrlTest, ActiveControlForgetsADestroyedControl) {
  frame->SetFocus();
  vorntest::RunUntilIdle();
  EXPECT_EQ(GetActiveCtrl(), frame);
  // Detaches the control without destroying it, so the test deletes it itself and TearDown's form
  // no longer owns it.
  form->DelInline(frame);
  delete frame;
  EXPECT_NE(GetActiveCtrl(), static_cast<VLCtrl*>(frame));
}

TEST(Glyph, DownTriangleFillsTheExpectedPoints) {
  // An off-screen image is enough here; the glyph painter needs no form.
  auto target = platform::gfx::RenderTarget::CreateImageTarget(16, 16);
  target->BeginDraw();
  target->Clear({1, 1, 1, 1});
  platform::gfx::SolidBrush brush({0, 0, 0, 1});
  D2D_RECT_F r{0, 0, 16, 16};
  vorn::DrawGlyph(1, &r, target.get(), &brush, 0.5f);
  // This call and the next draw onto the same image, so any ink they left on the probed white
  // points would fail the checks below.
  vorn::DrawGlyph(4, &r, target.get(), &brush, 1);    // draws nothing
  vorn::DrawGlyph(1, &r, target.get(), nullptr, 1);  // draws nothing
  target->EndDraw();
  // The triangle (6, 7), (8, 9), (10, 7): dark in its middle, white outside.
  EXPECT_LT(platform::gfx::PixelR(target->ReadPixel(8, 7)), 128);
  // Three points just outside: below the tip at y 9, left of the corner at x 6, and above the top
  // edge at y 7.
  EXPECT_EQ(platform::gfx::PixelR(target->ReadPixel(8, 10)), 255);
  EXPECT_EQ(platform::gfx::PixelR(target->ReadPixel(4, 7)), 255);
  EXPECT_EQ(platform::gfx::PixelR(target->ReadPixel(8, 5)), 255);
}

}  // namespace
