// Label, group box, image, progress bar and track bar on an off-screen form:
// the label's deafness to the mouse, the group box's margin and frame
// styles, the progress rules and fill, track-bar clicks, the image's status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlFormTest.h"
#include "TestForms.h"
#include "korvane/vorn/VCSimpleCtrls.h"

using vorntest::ColorNear;
using vorntest::Describe;
using vorntest::Pixel;

namespace {

const D3DCOLORVALUE kPlainWhite{1, 1, 1, 1};
const D3DCOLORVALUE kPlainGrey{0.25f, 0.25f, 0.25f, 1};
const D3DCOLORVALUE kPlainBlue{0, 0.48f, 0.8f, 1};

struct Counter : VCCallback {
  int downs = 0, clicks = 0;
  void OnDown(void*, unsigned short, int, int) { ++downs; }
  void OnClick(void*, unsigned short, int, int) { ++clicks; }
};

class GroupBox : public VCGroupBox {
 public:
  using VCGroupBox::GetTextMargin;
};

class Image : public VCImage {
 public:
  using VCImage::GetStatus;
  using VCImage::GetTextColor;
};

class SimpleCtrlsTest : public ControlFormTest {
 protected:
  SimpleCtrlsTest() : ControlFormTest(260, 120) {}
  void Click(int x, int y) {
    vorntest::MouseMove(form, x, y);
    vorntest::MouseDown(form, x, y);
    vorntest::MouseUp(form, x, y);
    vorntest::RunUntilIdle();
  }
  void Expect(int x, int y, const D3DCOLORVALUE& c) {
    EXPECT_TRUE(ColorNear(Pixel(form, x, y), c)) << x << "," << y << ": " << Describe(Pixel(form, x, y));
  }
  // A 1-pixel line on a whole coordinate y lands on row y - 1 or y.
  void ExpectLineAt(int x, int y, const D3DCOLORVALUE& c) {
    EXPECT_TRUE(ColorNear(Pixel(form, x, y - 1), c) || ColorNear(Pixel(form, x, y), c))
        << x << "," << y << ": " << Describe(Pixel(form, x, y - 1)) << " / " << Describe(Pixel(form, x, y));
  }
};

TEST_F(SimpleCtrlsTest, LabelIgnoresTheMouseAndTheFocus) {
  VCLabel* label = Add<VCLabel>(10, 10, 100, 20);
  Counter c;
  label->SetOnMouseDown(&c, static_cast<VCOnMouse>(&Counter::OnDown));
  label->SetOnClick(&c, static_cast<VCOnMouse>(&Counter::OnClick));
  Click(50, 20);
  EXPECT_EQ(c.downs, 0);
  EXPECT_EQ(c.clicks, 0);
  EXPECT_EQ(label->IsFocus(), 0);
  EXPECT_EQ(label->IsTabStop(), 0);
  EXPECT_EQ(label->GetFrameWeight(), 0);
  EXPECT_EQ(label->GetHAlign(), VC_H_ALIGN_LEFT);
  D3DCOLORVALUE hover;
  label->GetTextColor(hover, VC_STATUS_HOVER);
  EXPECT_FLOAT_EQ(hover.r, 0.85f);
  form->Redraw();
  Expect(10, 20, kPlainWhite);  // transparent and without frame
  label->SetNotify(1);
  Click(50, 20);
  EXPECT_EQ(c.clicks, 1);
}

TEST_F(SimpleCtrlsTest, GroupBoxMarginAndStyles) {
  GroupBox* box = Add<GroupBox>(10, 10, 100, 40);
  VC_MARGIN m;
  box->GetTextMargin(m);
  EXPECT_EQ(m.left, 10);
  EXPECT_EQ(m.top, 0);
  EXPECT_EQ(m.right, 5);
  EXPECT_EQ(m.bottom, 1);
  EXPECT_EQ(box->GetBoxStyle(), VC_GROUPBOX_ROUND);
  box->SetBoxStyle(VC_GROUPBOX_RECT);
  form->Redraw();
  ExpectLineAt(60, 30, kPlainGrey);  // the frame starts at half the height
  Expect(60, 25, kPlainWhite);
  Expect(20, 29, kPlainWhite);  // the gap at 9..11 in the background colour
  Expect(20, 30, kPlainWhite);
  box->SetBoxStyle(VC_GROUPBOX_LINE);
  EXPECT_EQ(box->GetFrameWeight(), 0);
  form->Redraw();
  ExpectLineAt(60, 40, kPlainGrey);  // one line three quarters down, one pixel thick
  EXPECT_FALSE(ColorNear(Pixel(form, 60, 39), kPlainGrey) && ColorNear(Pixel(form, 60, 40), kPlainGrey));
  Expect(60, 38, kPlainWhite);
  Expect(60, 41, kPlainWhite);
  Expect(60, 30, kPlainWhite);
  Expect(10, 45, kPlainWhite);  // no outer frame any more
}

TEST_F(SimpleCtrlsTest, ProgressRangeAndPosition) {
  VCProgressBar* bar = Add<VCProgressBar>(10, 10, 200, 20);
  EXPECT_EQ(bar->GetProgress(), 25);
  EXPECT_EQ(bar->IsTabStop(), 0);
  struct InfoCase {
    char vertical;
    int min, max;
    int expectMin, expectMax;
  };
  const InfoCase infos[] = {{0, 10, 10, 0, 100}, {0, 20, 10, 0, 100}, {0, 0, 200, 0, 200}, {0, 0, 100, 0, 100}};
  for (const InfoCase& c : infos) {
    bar->SetInfo(c.vertical, c.min, c.max);
    char v;
    int lo, hi;
    bar->GetInfo(v, lo, hi);
    EXPECT_EQ(lo, c.expectMin);
    EXPECT_EQ(hi, c.expectMax);
    EXPECT_EQ(bar->GetProgress(), 25) << "the position stays";
  }
  struct Case {
    int set;
    int pos;
    const wchar_t* text;
  };
  const Case cases[] = {{150, 100, L"100%"}, {-5, 0, L"0%"}, {33, 33, L"33%"}, {50, 50, L"50%"}};
  for (const Case& c : cases) {
    bar->SetProgress(c.set);
    EXPECT_EQ(bar->GetProgress(), c.pos);
    wchar_t text[16];
    bar->GetText(text, 16);
    EXPECT_STREQ(text, c.text);
  }
  bar->SetInfo(0, INT32_MIN, INT32_MAX);
  bar->SetProgress(INT32_MAX);
  wchar_t text[16];
  bar->GetText(text, 16);
  EXPECT_STREQ(text, L"100%") << "no overflow on a full int range";
  bar->SetInfo(0, 0, 100);
  bar->SetProgress(50);
  form->Redraw();
  // Filled from the frame weight to 100 in blue; the rest transparent.
  Expect(12, 20, kPlainBlue);
  Expect(10 + 99, 20, kPlainBlue);
  Expect(10 + 101, 20, kPlainWhite);
  Expect(10 + 150, 20, kPlainWhite);
}

TEST_F(SimpleCtrlsTest, VerticalProgressFillsFromTheBottom) {
  VCProgressBar* bar = Add<VCProgressBar>(10, 10, 20, 100);
  bar->SetInfo(1, 0, 100);
  bar->SetProgress(50);
  form->Redraw();
  Expect(20, 10 + 95, kPlainBlue);
  Expect(20, 10 + 52, kPlainBlue);
  Expect(20, 10 + 40, kPlainWhite);
}

TEST_F(SimpleCtrlsTest, TrackBarClicks) {
  VCTrackBar* bar = Add<VCTrackBar>(10, 10, 100, 20);
  struct Case {
    int x;
    int pos;
  };
  const Case cases[] = {{10, 0}, {90, 100}, {50, 50}, {2, 0}, {98, 100}};
  for (const Case& c : cases) {
    Click(10 + c.x, 20);
    EXPECT_EQ(bar->GetProgress(), c.pos) << c.x;
  }
}

TEST_F(SimpleCtrlsTest, TrackBarDragsAfterEightPixels) {
  VCTrackBar* bar = Add<VCTrackBar>(10, 10, 100, 20);
  bar->SetProgress(0);
  vorntest::MouseMove(form, 20, 20);
  vorntest::MouseDown(form, 20, 20);
  vorntest::MouseMove(form, 28, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(bar->GetProgress(), 0);
  vorntest::MouseMove(form, 29, 20);
  vorntest::MouseMove(form, 60, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(bar->GetProgress(), 50);
  vorntest::MouseUp(form, 60, 20);
  vorntest::RunUntilIdle();
}

TEST_F(SimpleCtrlsTest, ImageKeepsSettingsAndAButtonStatus) {
  Image* image = Add<Image>(10, 10, 40, 40);
  D3DCOLORVALUE key{};
  EXPECT_EQ(image->LoadFromFile(L"/nonexistent.png", VC_PIC_GROUP_SINGLE, key), 0);
  EXPECT_EQ(image->SaveToFile(L"/tmp/x.png"), 0);
  wchar_t buf[8] = L"keep";
  EXPECT_FLOAT_EQ(image->GetFont(buf, 8), 13.0f);
  EXPECT_STREQ(buf, L"keep");
  EXPECT_EQ(image->SetText(L"a"), 1);
  EXPECT_EQ(image->SetText(L"a"), 0);
  EXPECT_EQ(image->GetText(nullptr, 0), 1u);
  EXPECT_EQ(image->GetVAlign(), VC_V_ALIGN_CENTER);

  struct Step {
    enum Kind { kMove, kDown, kUp } kind;
    int x, y;
    VC_CTRL_STATUS status;
  };
  const Step steps[] = {{Step::kMove, 20, 20, VC_STATUS_HOVER},
                        {Step::kDown, 20, 20, VC_STATUS_DOWN},
                        {Step::kUp, 20, 20, VC_STATUS_HOVER},
                        {Step::kMove, 200, 100, VC_STATUS_NORMAL}};
  for (const Step& s : steps) {
    if (s.kind == Step::kMove) vorntest::MouseMove(form, s.x, s.y);
    if (s.kind == Step::kDown) vorntest::MouseDown(form, s.x, s.y);
    if (s.kind == Step::kUp) vorntest::MouseUp(form, s.x, s.y);
    vorntest::RunUntilIdle();
    EXPECT_EQ(image->GetStatus(), s.status);
  }
  image->SetTextColor({1, 0, 0, 1}, VC_STATUS_HOVER);
  D3DCOLORVALUE c;
  image->GetTextColor(c, VC_STATUS_HOVER);
  EXPECT_EQ(c.r, 1);
  image->SetEnabled(0);
  EXPECT_EQ(image->GetStatus(), VC_STATUS_DISABLE);
  EXPECT_FLOAT_EQ(image->GetTextColor().r, 0.5f);
  image->SetEnabled(1);
  EXPECT_EQ(image->GetStatus(), VC_STATUS_NORMAL);
  // The image draws nothing itself: the form's white shows through.
  form->Redraw();
  Expect(30, 30, kPlainWhite);
}

}  // namespace
