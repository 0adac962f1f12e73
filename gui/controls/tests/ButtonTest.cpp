// Buttons and check box driven by synthetic mouse and keyboard input on an
// off-screen form: the state machines of plain and switch buttons, keyboard
// clicks, glyph buttons, the check box's margin, box placement, toggling and
// drawing, and the shared check-box painter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Buttons.h"
#include "ControlFormTest.h"
#include "TestForms.h"
#include "platform/gfx/Gfx.h"

namespace gfx = platform::gfx;
using vorntest::ColorNear;
using vorntest::Describe;
using vorntest::Pixel;

namespace {

const D3DCOLORVALUE kBack{0.18f, 0.18f, 0.19f, 1};
const D3DCOLORVALUE kLight{0.85f, 0.85f, 0.85f, 1};
const D3DCOLORVALUE kGrey{0.25f, 0.25f, 0.25f, 1};
const D3DCOLORVALUE kBlue{0, 0.48f, 0.8f, 1};
const D3DCOLORVALUE kWhite{1, 1, 1, 1};

class Button : public VCButton {
 public:
  using VCButton::GetStatus;
};

class DrawBtn : public VCDrawBtn {
 public:
  using VCDrawBtn::GetStatus;
};

class CheckBox : public VCCheckBox {
 public:
  using VCCheckBox::GetBoxRect;
  using VCCheckBox::GetFirstLineHeight;
  using VCCheckBox::GetStatus;
  using VCCheckBox::GetTextMargin;
};

struct Clicks : VCCallback {
  std::vector<unsigned short> keys;
  std::vector<std::pair<int, int>> at;
  int dbl = 0;
  void OnClick(void*, unsigned short k, int x, int y) {
    keys.push_back(k);
    at.emplace_back(x, y);
  }
  void OnDbl(void*, unsigned short, int, int) { ++dbl; }
};

class ButtonTest : public ControlFormTest {
 protected:
  ButtonTest() : ControlFormTest(200, 100) {}
  void Expect(int x, int y, const D3DCOLORVALUE& c, int tol = 2) {
    EXPECT_TRUE(ColorNear(Pixel(form, x, y), c, tol)) << x << "," << y << ": " << Describe(Pixel(form, x, y));
  }
};

// A step of mouse input and what the button shows afterwards.
struct Step {
  enum Kind { kMove, kDown, kUp } kind;
  int x, y;
  VC_CTRL_STATUS status;
  int clicks;
  char switchedOn;
};

void Apply(VLForm* form, const Step& s) {
  switch (s.kind) {
    case Step::kMove: vorntest::MouseMove(form, s.x, s.y); break;
    case Step::kDown: vorntest::MouseDown(form, s.x, s.y); break;
    case Step::kUp: vorntest::MouseUp(form, s.x, s.y); break;
  }
  vorntest::RunUntilIdle();
}

TEST_F(ButtonTest, PlainAndSwitchButtonStates) {
  struct Case {
    const char* name;
    bool switchMode;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"plain press and release inside",
       false,
       {{Step::kMove, 20, 20, VC_STATUS_HOVER, 0, 0},
        {Step::kDown, 20, 20, VC_STATUS_HOVER, 0, 0},
        {Step::kUp, 20, 20, VC_STATUS_HOVER, 1, 0},
        {Step::kMove, 150, 80, VC_STATUS_NORMAL, 1, 0}}},
      {"plain release outside",
       false,
       {{Step::kMove, 20, 20, VC_STATUS_HOVER, 0, 0},
        {Step::kDown, 20, 20, VC_STATUS_HOVER, 0, 0},
        {Step::kMove, 150, 80, VC_STATUS_HOVER, 0, 0},
        {Step::kUp, 150, 80, VC_STATUS_HOVER, 0, 0}}},
      {"switch toggles on each press",
       true,
       {{Step::kMove, 20, 20, VC_STATUS_NORMAL, 0, 0},
        {Step::kDown, 20, 20, VC_STATUS_DOWN, 0, 1},
        {Step::kUp, 20, 20, VC_STATUS_DOWN, 1, 1},
        {Step::kMove, 150, 80, VC_STATUS_DOWN, 1, 1},
        {Step::kMove, 20, 20, VC_STATUS_DOWN, 1, 1},
        {Step::kDown, 20, 20, VC_STATUS_NORMAL, 1, 0},
        {Step::kUp, 20, 20, VC_STATUS_NORMAL, 2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Button* b = Add<Button>(10, 10, 60, 24);
    b->SetSwitchBtn(c.switchMode);
    Clicks clicks;
    b->SetOnClick(&clicks, static_cast<VCOnMouse>(&Clicks::OnClick));
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      Apply(form, s);
      EXPECT_EQ(b->GetStatus(), s.status) << "step " << i;
      EXPECT_EQ(int(clicks.keys.size()), s.clicks) << "step " << i;
      EXPECT_EQ(b->GetSwitchOn(), s.switchedOn) << "step " << i;
    }
    form->DelInline(b);
  }
}

TEST_F(ButtonTest, SwitchOnNeedsSwitchMode) {
  Button* b = Add<Button>(10, 10, 60, 24);
  b->SetSwitchOn(1);
  EXPECT_EQ(b->GetSwitchOn(), 0);
  EXPECT_EQ(b->GetStatus(), VC_STATUS_NORMAL);
  b->SetSwitchBtn(1);
  EXPECT_EQ(b->GetStatus(), VC_STATUS_NORMAL) << "setting the mode changes no status";
  b->SetSwitchOn(1);
  EXPECT_EQ(b->GetSwitchOn(), 1);
  EXPECT_EQ(b->GetStatus(), VC_STATUS_DOWN);
  Expect(30, 20, kBlue);  // the down background
  b->SetSwitchOn(0);
  EXPECT_EQ(b->GetStatus(), VC_STATUS_NORMAL);
  Expect(30, 20, kBack);
}

TEST_F(ButtonTest, EnterClicksTheFocusedButtonWithoutModifiers) {
  Button* b = Add<Button>(10, 10, 60, 24);
  Button* other = Add<Button>(100, 10, 60, 24);
  Clicks clicks;
  b->SetOnClick(&clicks, static_cast<VCOnMouse>(&Clicks::OnClick));
  b->SetFocus();
  vorntest::RunUntilIdle();
  // Modifier state is read when the key is handled: let it arrive first.
  vorntest::KeyDown(form, VK_SHIFT);
  vorntest::KeyDown(form, VK_RETURN);
  vorntest::RunUntilIdle();
  vorntest::KeyUp(form, VK_RETURN);
  vorntest::KeyUp(form, VK_SHIFT);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(clicks.keys.empty()) << "Shift+Enter does nothing";
  vorntest::KeyDown(form, VK_RETURN);
  vorntest::KeyUp(form, VK_RETURN);
  vorntest::RunUntilIdle();
  ASSERT_EQ(clicks.keys.size(), 1u);
  EXPECT_EQ(clicks.keys[0], 13);
  EXPECT_EQ(clicks.at[0], std::make_pair(0, 0));
  // A key that is not Enter, and Enter on another button, click nothing here.
  vorntest::KeyDown(form, VK_SPACE);
  other->SetFocus();
  vorntest::KeyDown(form, VK_RETURN);
  vorntest::RunUntilIdle();
  EXPECT_EQ(clicks.keys.size(), 1u);
}

TEST_F(ButtonTest, QuickSecondPressIsANewPress) {
  Button* b = Add<Button>(10, 10, 60, 24);
  b->SetSwitchBtn(1);
  Clicks clicks;
  b->SetOnClick(&clicks, static_cast<VCOnMouse>(&Clicks::OnClick));
  b->SetOnDBClick(&clicks, static_cast<VCOnMouse>(&Clicks::OnDbl));
  vorntest::MouseMove(form, 20, 20);
  vorntest::MouseDown(form, 20, 20);
  vorntest::MouseUp(form, 20, 20);
  vorntest::MouseDown(form, 20, 20, 1, 2);
  vorntest::MouseUp(form, 20, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(clicks.dbl, 0);
  EXPECT_EQ(clicks.keys.size(), 2u);
  EXPECT_EQ(b->GetSwitchOn(), 0) << "toggled twice";
}

TEST_F(ButtonTest, DrawButtonPaintsItsGlyphInTheForegroundColour) {
  struct Case {
    int glyph;
    int inkX, inkY;    // inside the triangle
    int bareX, bareY;  // just outside it
  };
  const Case cases[] = {{1, 8, 7, 8, 10}, {0, 8, 8, 8, 6}};
  for (const Case& c : cases) {
    DrawBtn* b = Add<DrawBtn>(20, 20, 16, 16);
    b->SetGlyph(c.glyph);
    form->Redraw();
    Expect(20 + c.inkX, 20 + c.inkY, kLight, 40);
    Expect(20 + c.bareX, 20 + c.bareY, kBack);
    form->DelInline(b);
  }
}

TEST_F(ButtonTest, CheckBoxMarginFollowsTheFirstLine) {
  CheckBox* box = Add<CheckBox>(10, 10, 120, 30);
  VC_MARGIN m;
  box->GetTextMargin(m);
  EXPECT_EQ(m.left, 1) << "no text, the margin stays";
  D2D_RECT_F r;
  box->GetBoxRect(r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.right, 16);
  EXPECT_EQ(r.bottom - r.top, 15);
  EXPECT_EQ(r.top, 7.5f);

  box->SetFont(L"Times", 14, DWRITE_FONT_WEIGHT_NORMAL);
  EXPECT_EQ(box->SetText(L"Agree"), 1);
  EXPECT_EQ(box->SetText(L"Agree"), 1) << "always true";
  float line = box->GetFirstLineHeight();
  ASSERT_GT(line, 10);
  box->GetTextMargin(m);
  EXPECT_FLOAT_EQ(m.left, 1.5f * line);
  EXPECT_EQ(m.top, 0);
  EXPECT_EQ(m.right, 0);
  EXPECT_EQ(m.bottom, 0);
  float side = std::max(15.0f, std::round(1.5f * line / 1.5f));
  box->GetBoxRect(r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.right, side + 1);

  box->SetBoxStyle(VC_CHECKBOX_STYLE_SWITCH);
  box->GetTextMargin(m);
  EXPECT_FLOAT_EQ(m.left, 2.5f * line);
  box->GetBoxRect(r);
  float b = std::max(15.0f, std::round(2.5f * line / 2.5f));
  EXPECT_EQ(r.bottom - r.top, b);
  EXPECT_EQ(r.right - r.left, 2 * b);

  box->SetBoxLayout(VC_CHECKBOX_RIGHT);
  box->GetTextMargin(m);
  EXPECT_EQ(m.left, 0);
  EXPECT_FLOAT_EQ(m.right, 2.5f * line);
  box->GetBoxRect(r);
  EXPECT_EQ(r.right, 119);
}

TEST_F(ButtonTest, CheckBoxPlacementByLayoutAndAlignment) {
  struct Case {
    VC_CHECKBOX_LAYOUT layout;
    VC_V_ALIGN valign;
    D2D_RECT_F expect;
  };
  // An empty box 100 x 30 with margin 1 and frame 1: the page starts at 2.
  const Case cases[] = {
      {VC_CHECKBOX_RIGHT, VC_V_ALIGN_CENTER, {84, 7.5f, 99, 22.5f}},
      {VC_CHECKBOX_LEFT, VC_V_ALIGN_TOP, {1, 2, 16, 17}},
      {VC_CHECKBOX_LEFT, VC_V_ALIGN_BOTTOM, {1, 13, 16, 28}},
  };
  for (const Case& c : cases) {
    CheckBox* box = Add<CheckBox>(10, 10, 100, 30);
    box->SetBoxLayout(c.layout);
    box->SetVAlign(c.valign);
    D2D_RECT_F r;
    box->GetBoxRect(r);
    EXPECT_EQ(r.left, c.expect.left);
    EXPECT_EQ(r.top, c.expect.top);
    EXPECT_EQ(r.right, c.expect.right);
    EXPECT_EQ(r.bottom, c.expect.bottom);
    form->DelInline(box);
  }
}

TEST_F(ButtonTest, CheckBoxTogglesOnClickAndTwiceOnDoubleClick) {
  CheckBox* box = Add<CheckBox>(10, 10, 100, 30);
  Clicks clicks;
  box->SetOnClick(&clicks, static_cast<VCOnMouse>(&Clicks::OnClick));
  box->SetOnDBClick(&clicks, static_cast<VCOnMouse>(&Clicks::OnDbl));
  vorntest::MouseMove(form, 50, 20);
  vorntest::MouseDown(form, 50, 20);
  vorntest::MouseUp(form, 50, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(box->GetChecked(), 1);
  EXPECT_EQ(box->GetStatus(), VC_STATUS_HOVER);
  vorntest::MouseDown(form, 50, 20);
  vorntest::MouseUp(form, 50, 20);
  vorntest::MouseDown(form, 50, 20, 1, 2);
  vorntest::MouseUp(form, 50, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(box->GetChecked(), 1) << "click + double click toggle twice more";
  EXPECT_EQ(clicks.keys.size(), 2u);
  EXPECT_EQ(clicks.dbl, 1);
  box->SetChecked(0);
  EXPECT_EQ(box->GetChecked(), 0);
}

TEST_F(ButtonTest, CheckedSwitchKeepsItsStatusUnderTheMouse) {
  CheckBox* box = Add<CheckBox>(10, 10, 100, 30);
  box->SetBoxStyle(VC_CHECKBOX_STYLE_SWITCH);
  box->SetChecked(1);
  vorntest::MouseMove(form, 50, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(box->GetStatus(), VC_STATUS_NORMAL);
  box->SetChecked(0);
  vorntest::MouseMove(form, 150, 80);
  vorntest::MouseMove(form, 50, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(box->GetStatus(), VC_STATUS_HOVER);
}

TEST_F(ButtonTest, CheckBoxDrawsTheBoxAndNoFrame) {
  CheckBox* box = Add<CheckBox>(10, 10, 100, 30);
  form->Redraw();
  // Transparent on the white inline root; the box 15 x 15 from (1, 7.5).
  Expect(60, 10, kWhite);   // the frame is covered in the background colour
  Expect(60, 25, kWhite);
  Expect(18, 25, kWhite);   // inside the box: the (transparent) background
  Expect(10, 25, kGrey);    // the box outline, normal frame colour
  box->SetChecked(1);
  form->Redraw();
  // The mark: (R - 3u + c, T + m + c) .. (R - 2u, T + m + u) .. (R, T + m - u)
  // with R = 16, T = 7, u = 5, m = 7, c = 1: (2, 15), (6, 19), (16, 9).
  Expect(10 + 4, 10 + 17, kGrey, 40);
  Expect(10 + 11, 10 + 13, kGrey, 40);
}

TEST_F(ButtonTest, SwitchStyleDrawsTrackAndKnob) {
  CheckBox* box = Add<CheckBox>(10, 10, 100, 30);
  box->SetBoxStyle(VC_CHECKBOX_STYLE_SWITCH);
  form->Redraw();
  D2D_RECT_F r;
  box->GetBoxRect(r);
  ASSERT_EQ(r.right - r.left, 30);
  int cy = 10 + int((r.top + r.bottom) / 2);
  // Unchecked: knob on the left in the foreground (grey), track background white.
  Expect(10 + int(r.left + 7), cy, kGrey, 10);
  Expect(10 + int(r.right - 7), cy, kWhite, 10);
  box->SetChecked(1);
  form->Redraw();
  Expect(10 + int(r.left + 4), cy, kGrey, 10);   // the filled track
  Expect(10 + int(r.right - 7), cy, kWhite, 10);  // the knob in the background colour
}

TEST(PaintCheckBox, FillOutlineAndMark) {
  auto target = gfx::RenderTarget::CreateImageTarget(20, 20);
  gfx::SolidBrush fill({1, 0, 0, 1}, 0.3f);  // the opacity does not carry over
  gfx::SolidBrush line({0, 0, 1, 1});
  target->BeginDraw();
  target->Clear({1, 1, 1, 1});
  vorn::PaintCheckBox(1, {0, 0, 15, 15}, target.get(), &fill, &line, 1.9f);
  vorn::PaintCheckBox(1, {0, 0, 15, 15}, nullptr, &fill, &line, 1);
  vorn::PaintCheckBox(1, {0, 0, 15, 15}, target.get(), nullptr, &line, 1);
  EXPECT_EQ(target->EndDraw(), 0);
  auto rgb = [&](int x, int y) { return target->ReadPixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(rgb(7, 4), 0xFF0000u) << "opaque fill";
  EXPECT_EQ(rgb(17, 17), 0xFFFFFFu) << "nothing outside";
  // The mark through (1, 8), (5, 12), (15, 2).
  EXPECT_EQ(rgb(3, 10), 0x0000FFu);
  EXPECT_EQ(rgb(10, 6), 0x0000FFu);
  EXPECT_EQ(rgb(3, 5), 0xFF0000u);

  target->BeginDraw();
  vorn::PaintCheckBox(0, {0, 0, 15, 15}, target.get(), &fill, &line, 1);
  target->EndDraw();
  EXPECT_EQ(rgb(3, 10), 0xFF0000u) << "no mark unchecked";
}

}  // namespace
