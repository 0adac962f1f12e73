// Forms drawn into their off-screen back buffer: whole-form redraws, partial
// control redraws bound to and clipped by their rectangle, the popup rule,
// controls outside the drawable area, drawing into a caller's target.
#include <gtest/gtest.h>

#include <thread>

#include "Internals.h"
#include "TestForms.h"

using vorntest::Describe;
using vorntest::PaintCtrl;
using vorntest::Pixel;

namespace {

// Channels run from 0 to 1; kWhite is what the cases expect of the form's own background, which
// SetUp leaves unset.
const D3DCOLORVALUE kWhite{1, 1, 1, 1};
const D3DCOLORVALUE kRed{1, 0, 0, 1};
const D3DCOLORVALUE kBlue{0, 0, 1, 1};
const D3DCOLORVALUE kYellow{1, 1, 0, 1};
const D3DCOLORVALUE kGreen{0, 1, 0, 1};

// The 100 by 60 form holds red a at x 10..50, y 10..40, and its blue child b, which shows only at
// x 30..50, y 15..25. The cases probe the same few points: (35,20) lies in b, (15,35) in a alone,
// (55,20) in b's rectangle but outside a, and (2,2) on the bare form.
class Rendering : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(100, 60);
    a = new PaintCtrl();
    a->SetPos(10, 10);
    a->SetSize(40, 30);
    a->SetBgColor(kRed);
    b = new PaintCtrl();
    b->SetPos(20, 5);  // form x 30..70: sticks out of A on the right
    b->SetSize(40, 10);
    b->SetBgColor(kBlue);
    a->AddChild(b);
    form->AddInline(a);
    form->Show();
    // Work queued by showing the form is handled here, so it can't raise a draw count that a case
    // resets later.
    vorntest::RunUntilIdle();
  }
  void TearDown() override { delete form; }
  // Pixel reads back-buffer pixels while the controls are placed in form units, so these
  // coordinates agree only at scale 1.
  void ExpectColor(int x, int y, const D3DCOLORVALUE& c) {
    EXPECT_TRUE(vorntest::ColorNear(Pixel(form, x, y), c)) << "at " << x << "," << y << ": " << Describe(Pixel(form, x, y));
  }
  VLForm* form;
  PaintCtrl* a;
  PaintCtrl* b;
};

TEST_F(Rendering, WholeFormDrawsLayersClippedToAncestors) {
  ExpectColor(2, 2, kWhite);
  ExpectColor(15, 35, kRed);
  ExpectColor(35, 20, kBlue);
  ExpectColor(55, 20, kWhite);  // the child is cut to its parent
  // Column 49 is the last one inside a, which ends at 10 + 40 = 50.
  ExpectColor(49, 20, kBlue);
  // The window shows what was drawn.
  EXPECT_TRUE(vorntest::ColorNear(form->GetHwnd()->ReadPresentedPixel(35, 20), kBlue));
}

TEST_F(Rendering, PartialRedrawTouchesOnlyTheControlsClippedRectangle) {
  form->SetInlineBgColor(kGreen);  // visible only after a whole-form redraw
  b->SetBgColor(kYellow);
  a->draws = b->draws = 0;
  // Draws at once on this thread: the counts and colours are checked without running the loop.
  b->Redraw();
  EXPECT_EQ(a->draws, 0);
  EXPECT_EQ(b->draws, 1);
  ExpectColor(35, 20, kYellow);
  ExpectColor(49, 16, kYellow);
  ExpectColor(55, 20, kWhite);  // outside the parent nothing changes
  ExpectColor(15, 35, kRed);
  ExpectColor(2, 2, kWhite);
  EXPECT_TRUE(vorntest::ColorNear(form->GetHwnd()->ReadPresentedPixel(35, 20), kYellow));
  form->Redraw();
  ExpectColor(2, 2, kGreen);
}

TEST_F(Rendering, QueuedControlRedrawDrawsOnlyThatControl) {
  b->SetBgColor(kYellow);
  a->draws = 0;
  b->RedrawLater();
  vorntest::RunUntilIdle();
  EXPECT_EQ(a->draws, 0);
  ExpectColor(35, 20, kYellow);
}

TEST_F(Rendering, ControlsOutsideTheDrawableAreaAreNotDrawn) {
  auto* far = new PaintCtrl();
  far->SetPos(40000, 0);
  far->SetSize(10, 10);
  form->AddInline(far);
  auto* outside = new PaintCtrl();
  outside->SetPos(100, 100);  // completely outside A
  outside->SetSize(10, 10);
  a->AddChild(outside);
  form->Redraw();
  far->Redraw();
  outside->Redraw();
  EXPECT_EQ(far->draws, 0);
  EXPECT_EQ(outside->draws, 0);
}

// The popup covers 0..20 each way and b starts at x 30, so the whole form is redrawn even though
// the two don't touch. pop->draws is not reset: its 1 also says that adding and showing the popup
// drew nothing by then.
TEST_F(Rendering, AVisiblePopupTurnsAnInlineRedrawIntoAWholeOne) {
  auto* pop = new PaintCtrl();
  pop->SetPos(0, 0);
  pop->SetSize(20, 20);
  pop->SetBgColor(kGreen);
  form->AddPopup(pop);
  form->GetPopup()->Show();
  a->draws = 0;
  b->Redraw();
  EXPECT_EQ(a->draws, 1) << "the whole form was redrawn";
  EXPECT_EQ(pop->draws, 1);
  ExpectColor(5, 5, kGreen);
}

TEST_F(Rendering, HiddenFormsAndControlsDrawNothing) {
  b->Hide();
  a->draws = b->draws = 0;
  form->Redraw();
  EXPECT_EQ(a->draws, 1);
  EXPECT_EQ(b->draws, 0);
  form->Hide();
  form->Redraw();
  a->Redraw();
  // Still 1: neither the whole-form redraw nor the control's own one draws while the form is
  // hidden.
  EXPECT_EQ(a->draws, 1);
}

TEST_F(Rendering, MarkedRedrawIntoACallersTarget) {
  auto target = platform::gfx::RenderTarget::CreateImageTarget(100, 60);
  target->BeginDraw();
  target->Clear(kWhite);
  form->AddDrawRectLater(b);
  form->DoDrawRect(target.get(), {0, 0, 100, 60});
  target->EndDraw();
  EXPECT_TRUE(vorntest::ColorNear(target->ReadPixel(35, 20), kBlue));
  EXPECT_TRUE(vorntest::ColorNear(target->ReadPixel(15, 35), kWhite)) << "only the marked control draws";
  EXPECT_TRUE(vorntest::ColorNear(target->ReadPixel(55, 20), kWhite));
  // DoDrawRect uses the mark up.
  EXPECT_EQ(vorn::Internals::PendingRoot(form), nullptr);
}

// RedrawFull marks the whole inline layer for the caller's next marked
// redraw: every control is drawn into the caller's target then, and only
// then (it paints nothing by itself).
TEST_F(Rendering, RedrawFullMarksEveryControlForTheCallersTarget) {
  vorntest::RunUntilIdle();
  a->draws = b->draws = 0;
  form->RedrawFull();
  EXPECT_EQ(vorn::Internals::PendingRoot(form), form->GetInline());
  EXPECT_EQ(a->draws + b->draws, 0);
  auto target = platform::gfx::RenderTarget::CreateImageTarget(100, 60);
  target->BeginDraw();
  target->Clear(kWhite);
  form->DoDrawRect(target.get(), {0, 0, 100, 60});
  target->EndDraw();
  EXPECT_EQ(a->draws, 1);
  EXPECT_EQ(b->draws, 1);
  EXPECT_TRUE(vorntest::ColorNear(target->ReadPixel(35, 20), kBlue)) << Describe(target->ReadPixel(35, 20));
  EXPECT_TRUE(vorntest::ColorNear(target->ReadPixel(15, 35), kRed)) << Describe(target->ReadPixel(15, 35));
  EXPECT_EQ(vorn::Internals::PendingRoot(form), nullptr);
}

// The form keeps one pending root. b and c are both children of a, so marking c after b widens the
// root from b to a; pop sits in the popup layer, so marking it widens the root to the whole inline
// layer.
TEST_F(Rendering, PendingRootWidensToTheCommonAncestor) {
  auto* c = new PaintCtrl();
  c->SetSize(5, 5);
  a->AddChild(c);
  form->UpdateRedrawCtrl(b);
  EXPECT_EQ(vorn::Internals::PendingRoot(form), b);
  form->UpdateRedrawCtrl(c);
  EXPECT_EQ(vorn::Internals::PendingRoot(form), a);
  auto* pop = new PaintCtrl();
  form->AddPopup(pop);
  form->UpdateRedrawCtrl(pop);
  EXPECT_EQ(vorn::Internals::PendingRoot(form), form->GetInline()) << "different layers";
}

TEST_F(Rendering, OffThreadFormRedrawIsQueued) {
  b->SetBgColor(kYellow);
  // join ends the thread before the check, so blue at (35,20) means the redraw was queued, not
  // merely late; the loop on this thread then draws it.
  std::thread([this] { form->Redraw(); }).join();
  ExpectColor(35, 20, kBlue);
  vorntest::RunUntilIdle();
  ExpectColor(35, 20, kYellow);
}

}  // namespace
