// The scroll bar's thumb geometry, position rules, auto show, press and drag
// through synthetic mouse input, and its drawing; the spin button's layout,
// spin events and auto-repeat while an arrow is held.
#include <gtest/gtest.h>

#include <vector>

#include "Buttons.h"
#include "TestForms.h"
#include "korvane/vorn/VCScrollBar.h"

using vorntest::ColorNear;
using vorntest::Describe;
using vorntest::Pixel;

namespace {

struct Recorder : VCCallback {
  std::vector<float> positions;
  std::vector<std::pair<int, int>> spins;  // up, keys
  int shows = 0, hides = 0;
  void OnScroll(void*, char, float pos) { positions.push_back(pos); }
  void OnSpin(void*, char up, unsigned short keys) { spins.emplace_back(up, keys); }
  void OnShow(void*, char shown) { (shown ? shows : hides)++; }
};

class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(200, 160);
    bar = new VCScrollBar();
    bar->SetPos(10, 10);
    bar->SetSize(8, 100);
    bar->SetScrollInfo(1, 1000, 100, 0);
    bar->SetOnScroll(&rec, static_cast<VCOnScroll>(&Recorder::OnScroll));
    form->AddInline(bar);
    form->Show();
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    ClearCtrls(form);
    delete bar;
    delete form;
  }
  VLForm* form;
  VCScrollBar* bar;
  Recorder rec;
};

TEST_F(ScrollBarTest, ThumbGeometry) {
  struct Case {
    float w, h, canvas, page, pos;
    float thumb, centre, maxPos;
  };
  const Case cases[] = {
      {8, 100, 1000, 100, 450, 10, 50, 900},
      {8, 100, 1000, 100, 0, 10, 5, 900},
      {8, 100, 1000, 100, 900, 10, 95, 900},
      {8, 100, 10000, 100, 0, 8, 4, 9900},  // never thinner than the bar is thick
      {8, 100, 50, 100, 0, 200, 100, 0},    // page larger than the canvas
      {8, 100, 0, 100, 0, 0, 0, 0},
      {100, 8, 400, 100, 150, 25, 50, 300},  // horizontal
  };
  for (const Case& c : cases) {
    bar->SetSize(c.w, c.h);
    bar->SetScrollInfo(c.w < c.h, c.canvas, c.page, 0);
    bar->SetScrollPos(c.pos);
    EXPECT_FLOAT_EQ(bar->GetTrackSize(), c.thumb) << c.canvas;
    EXPECT_FLOAT_EQ(bar->GetTrackPos(), c.centre) << c.canvas;
    EXPECT_FLOAT_EQ(bar->GetMaxPos(), c.maxPos) << c.canvas;
    EXPECT_FLOAT_EQ(bar->GetScrollWeight(), 8);
    bar->SetScrollPos(0);
  }
}

TEST_F(ScrollBarTest, SetScrollPosLimitsAndFiresOnChange) {
  struct Case {
    float set;
    float stored;
    size_t events;  // total so far
  };
  const Case cases[] = {{5000, 900, 1}, {900, 900, 1}, {450, 450, 2}, {450.0000001f, 450, 2}, {-5, 0, 3}};
  for (const Case& c : cases) {
    bar->SetScrollPos(c.set);
    EXPECT_FLOAT_EQ(bar->GetScrollPos(), c.stored) << c.set;
    EXPECT_EQ(rec.positions.size(), c.events) << c.set;
  }
  bar->DoMsgScroll(1, 123);
  EXPECT_EQ(rec.positions.back(), 123);
  EXPECT_FLOAT_EQ(bar->GetScrollPos(), 0) << "DoMsgScroll does not move";
  bar->SetScrollInfo(1, 300, 100, 0);
  EXPECT_FLOAT_EQ(bar->GetScrollPos(), 0);
}

TEST_F(ScrollBarTest, AutoShowFollowsCanvasAndPage) {
  bar->SetOnShow(&rec, static_cast<VCOnShow>(&Recorder::OnShow));
  bar->SetAutoShow(1);  // canvas 1000 > page 100: already shown
  EXPECT_EQ(rec.shows + rec.hides, 0);
  bar->SetScrollInfo(1, 100, 200, 0);
  EXPECT_EQ(bar->IsShow(), 0);
  EXPECT_EQ(rec.hides, 1);
  bar->SetScrollInfo(1, 300, 200, 0);
  EXPECT_EQ(bar->IsShow(), 1);
  EXPECT_EQ(rec.shows, 1);
  bar->SetScrollInfo(1, 200, 200, 0);
  EXPECT_EQ(bar->IsShow(), 0);
  bar->SetAutoShow(0);
  bar->SetScrollInfo(1, 300, 200, 0);
  EXPECT_EQ(bar->IsShow(), 0) << "without auto show the bar is left alone";
}

TEST_F(ScrollBarTest, PressAndDragMoveTheThumb) {
  struct Step {
    enum Kind { kDown, kMove, kUp } kind;
    int y;  // bar coordinates
    float pos;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Thumb 10 long over 90 free pixels: a thumb start t means position 10 t.
  const std::vector<Case> cases = {
      {"drag from the thumb after more than 8 pixels",
       {{Step::kDown, 5, 0}, {Step::kMove, 13, 0}, {Step::kMove, 14, 90}, {Step::kMove, 40, 350},
        // Leaving the bar captures the mouse; the moves after that reach it.
        {Step::kMove, 140, 350}, {Step::kMove, 141, 900}, {Step::kUp, 141, 900}}},
      {"press outside jumps by the last grab offset (5), then no drag",
       {{Step::kDown, 50, 450}, {Step::kMove, 70, 450}, {Step::kMove, 90, 450}, {Step::kUp, 90, 450}}},
      {"a press on the thumb sets the grab offset for later presses",
       {{Step::kDown, 7, 0}, {Step::kUp, 7, 0}, {Step::kDown, 57, 500}, {Step::kUp, 57, 500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar->SetScrollPos(0);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      if (s.kind == Step::kDown) {
        vorntest::MouseMove(form, 14, 10 + s.y);
        vorntest::MouseDown(form, 14, 10 + s.y);
      } else if (s.kind == Step::kMove) {
        vorntest::MouseMove(form, 14, 10 + s.y);
      } else {
        vorntest::MouseUp(form, 14, 10 + s.y);
      }
      vorntest::RunUntilIdle();
      EXPECT_NEAR(bar->GetScrollPos(), s.pos, 0.01) << "step " << i;
    }
  }
}

TEST_F(ScrollBarTest, EmptyCanvasPressesToZero) {
  bar->SetScrollInfo(1, 0, 100, 0);
  vorntest::MouseMove(form, 14, 60);
  vorntest::MouseDown(form, 14, 60);
  vorntest::MouseUp(form, 14, 60);
  vorntest::RunUntilIdle();
  EXPECT_EQ(bar->GetScrollPos(), 0);
  EXPECT_TRUE(rec.positions.empty());
}

TEST_F(ScrollBarTest, PressGivesTheParentTheFocus) {
  form->DelInline(bar);
  VCFrameCtrl parent;
  parent.SetPos(0, 0);
  parent.SetSize(100, 150);
  parent.AddChild(bar);
  form->AddInline(&parent);
  vorntest::MouseMove(form, 14, 60);
  vorntest::MouseDown(form, 14, 60);
  vorntest::MouseUp(form, 14, 60);
  vorntest::RunUntilIdle();
  EXPECT_EQ(parent.IsFocus(), 1);
  EXPECT_EQ(bar->IsFocus(), 0);
  ClearCtrls(form);
}

TEST_F(ScrollBarTest, DrawsTrackAndThumb) {
  bar->SetScrollPos(450);  // thumb 45..55
  form->Redraw();
  const D3DCOLORVALUE track{0.18f, 0.18f, 0.19f, 1}, thumb{0.38f, 0.38f, 0.38f, 1};
  for (int y : {2, 44, 45, 54, 55, 70, 98})
    EXPECT_TRUE(ColorNear(Pixel(form, 14, 10 + y), y >= 45 && y < 55 ? thumb : track))
        << y << ": " << Describe(Pixel(form, 14, 10 + y));
  vorntest::MouseMove(form, 14, 60);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(ColorNear(Pixel(form, 14, 60), {0.52f, 0.52f, 0.52f, 1})) << "hover thumb";
}

// ---- Spin button ------------------------------------------------------------------------

class SpinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(200, 100);
    spin = new VCSpinButton();
    spin->SetPos(10, 10);
    spin->SetSize(20, 21);
    spin->SetOnSpinBtnClick(&rec, static_cast<VCOnSpinBtnClick>(&Recorder::OnSpin));
    form->AddInline(spin);
    form->Show();
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    ClearCtrls(form);
    delete spin;
    delete form;
  }
  VLForm* form;
  VCSpinButton* spin;
  Recorder rec;
};

TEST_F(SpinTest, ArrowLayout) {
  struct Case {
    char vertical;
    float w, h;
    D2D_RECT_F first, second;  // x, y, w, h
  };
  const Case cases[] = {
      {1, 20, 21, {0, 0, 20, 10}, {0, 11, 20, 10}},
      {1, 20, 20, {0, 0, 20, 9}, {0, 10, 20, 10}},
      {0, 41, 10, {0, 0, 20, 10}, {21, 0, 20, 10}},
  };
  for (const Case& c : cases) {
    spin->SetVert(c.vertical);
    spin->SetSize(c.w, c.h);
    float x, y, w, h;
    spin->GetFirstBtn()->GetPos(x, y);
    spin->GetFirstBtn()->GetSize(w, h);
    EXPECT_EQ(y, c.first.top);
    EXPECT_EQ(x, c.first.left);
    EXPECT_EQ(w, c.first.right);
    EXPECT_EQ(h, c.first.bottom);
    spin->GetSecondBtn()->GetPos(x, y);
    spin->GetSecondBtn()->GetSize(w, h);
    EXPECT_EQ(x, c.second.left);
    EXPECT_EQ(y, c.second.top);
    EXPECT_EQ(w, c.second.right);
    EXPECT_EQ(h, c.second.bottom);
    EXPECT_EQ(spin->GetFirstBtn()->GetGlyph(), 0);
    EXPECT_EQ(spin->GetSecondBtn()->GetGlyph(), 1);
  }
}

TEST_F(SpinTest, ArrowColoursAndWeightGoToBoth) {
  spin->SetForeColor({1, 0, 0, 1}, VC_STATUS_ALL);
  spin->SetBackColor({0, 1, 0, 1}, VC_STATUS_NORMAL);
  spin->SetFrameWeight(0);
  D3DCOLORVALUE c;
  spin->GetSecondBtn()->GetForeColor(c, VC_STATUS_HOVER);
  EXPECT_EQ(c.r, 1);
  spin->GetSecondBtn()->GetBackColor(c, VC_STATUS_NORMAL);
  EXPECT_EQ(c.g, 1);
  EXPECT_EQ(spin->GetSecondBtn()->GetFrameWeight(), 0);
  form->Redraw();
  EXPECT_TRUE(ColorNear(Pixel(form, 12, 12), {0, 1, 0, 1})) << Describe(Pixel(form, 12, 12));
  EXPECT_TRUE(ColorNear(Pixel(form, 20, 15), {1, 0, 0, 1}, 60)) << "glyph " << Describe(Pixel(form, 20, 15));
}

TEST_F(SpinTest, ClickFiresOnceAndStopsTheRepeat) {
  vorntest::MouseMove(form, 20, 25);
  vorntest::MouseDown(form, 20, 25);
  vorntest::MouseUp(form, 20, 25);
  vorntest::MouseMove(form, 20, 14);
  vorntest::MouseDown(form, 20, 14, 2);  // right button: no repeat timer
  vorntest::MouseUp(form, 20, 14, 2);
  vorntest::RunUntilIdle();
  ASSERT_EQ(rec.spins.size(), 2u);
  EXPECT_EQ(rec.spins[0], std::make_pair(0, int(MK_LBUTTON)));
  EXPECT_EQ(rec.spins[1].first, 1);
  EXPECT_EQ(rec.spins[1].second & MK_RBUTTON, int(MK_RBUTTON));
  EXPECT_TRUE(spin->GetFirstBtn()->IsTimerKilled());
  EXPECT_TRUE(spin->GetSecondBtn()->IsTimerKilled());
}

TEST_F(SpinTest, HeldArrowRepeatsWhileTheCursorStaysOnIt) {
  vorntest::MouseMove(form, 20, 14);
  vorntest::MouseDown(form, 20, 14);
  vorntest::RunUntilIdle();
  ASSERT_EQ(rec.spins.size(), 1u) << "one event at once";
  EXPECT_FALSE(spin->GetFirstBtn()->IsTimerKilled());
  ASSERT_TRUE(vorntest::RunUntil([](void* r) { return static_cast<Recorder*>(r)->spins.size() >= 4; }, &rec));
  for (auto& s : rec.spins) EXPECT_EQ(s, std::make_pair(1, int(MK_LBUTTON)));
  vorntest::MouseUp(form, 20, 14);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(spin->GetFirstBtn()->IsTimerKilled());
}

TEST_F(SpinTest, ReleaseOutsideStopsTheRepeat) {
  vorntest::MouseMove(form, 20, 14);
  vorntest::MouseDown(form, 20, 14);
  vorntest::MouseMove(form, 150, 80);
  vorntest::MouseUp(form, 150, 80);
  vorntest::RunUntilIdle();
  ASSERT_TRUE(vorntest::RunUntil(
      [](void* s) { return static_cast<VCSpinButton*>(s)->GetFirstBtn()->IsTimerKilled() != 0; }, spin));
  // Hovering the arrow afterwards spins nothing.
  vorntest::MouseMove(form, 20, 14);
  vorntest::RunUntilIdle();
  EXPECT_EQ(rec.spins.size(), 1u);
}

}  // namespace

namespace {

TEST(SpinLifetime, FormDeletesAttachedSpinButtons) {
  vorntest::Prepare();
  VLForm* form = new VLForm(nullptr);
  form->SetSize(100, 100);
  for (int i = 0; i < 2; ++i) {
    auto* spin = new VCSpinButton();
    spin->SetPos(10, 10 + 40 * i);
    spin->SetSize(20, 30);
    form->AddInline(spin);
  }
  form->Show();
  vorntest::MouseMove(form, 20, 15);
  vorntest::MouseDown(form, 20, 15);
  vorntest::MouseUp(form, 20, 15);
  vorntest::RunUntilIdle();
  delete form;
}

}  // namespace
