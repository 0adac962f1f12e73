// The text and icon buttons and the drawn check box on a shown form: the
// box's geometry and its caption's start by ink, its look in every checked
// and enabled state and in radio style by pixel, the click rule through
// real clicks and double clicks (the owner's handler seeing the new state),
// one receiver for two buttons, and the icon button's glyph over the
// toolkit's face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFButton.h"
#include "CFCheckBoxCtrl.h"
#include "ControlsForm.h"
#include "IconFont.h"

namespace autoorder_buttons_test {

using autoorder::CFButton;
using autoorder::CFCheckBoxCtrl;
using autoorder::CFIconButton;
using autoorder::MakeColorF;
using autoorder::ThemeColors;
using autoorder_controls_test::Box;
using autoorder_controls_test::ControlsForm;

const D3DCOLORVALUE kWhite = MakeColorF(0xFFFFFF), kBlack = MakeColorF(0x000000);
const D3DCOLORVALUE kRed = MakeColorF(0xFF0000), kBlue = MakeColorF(0x0000FF), kGreen = MakeColorF(0x00C000);

// Counts its draws and what its owner's click handler saw.
class CountedCheckBox : public CFCheckBoxCtrl, public VCCallback {
 public:
  CountedCheckBox() { SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&CountedCheckBox::Clicked)); }
  using CFCheckBoxCtrl::BoxRect;
  int draws = 0;
  std::vector<bool> seenByHandler;
  // The click or the double-click reaction as the toolkit calls it.
  void ClickRuleNow(bool doubleClick) {
    if (doubleClick) {
      MsgDBClick(1, 5, 5);
    } else {
      MsgClick(1, 5, 5);
    }
  }

 protected:
  void MsgDraw(void* target) override {
    ++draws;
    CFCheckBoxCtrl::MsgDraw(target);
  }

 private:
  void Clicked(void*, unsigned short, int, int) { seenByHandler.push_back(GetChecked() != 0); }
};

class AutoOrderControls : public ControlsForm {
 protected:
  // A check box at (x0, y0) of the form, w x h.
  CountedCheckBox* AddCheckBox(int x0, int y0, int w, int h) {
    auto* box = new CountedCheckBox();
    box->SetPos(float(x0), float(y0));
    box->SetSize(float(w), float(h));
    form->AddInline(box);
    return box;
  }
};

TEST_F(AutoOrderControls, CheckBoxGeometryByHeightAndTheCaptionAfterTheBox) {
  const struct {
    int height;
    D2D_RECT_F box;  // shrunk, as drawn
    int captionFrom;
  } cases[] = {{12, {3, 2, 11, 10}, 17}, {20, {3, 5, 15, 17}, 21}};
  int y0 = 20;
  for (const auto& c : cases) {
    CountedCheckBox* box = AddCheckBox(20, y0, 300, c.height);
    const D2D_RECT_F r = box->BoxRect(float(c.height));
    EXPECT_EQ(r.left, c.box.left) << c.height;
    EXPECT_EQ(r.top, c.box.top) << c.height;
    EXPECT_EQ(r.right, c.box.right) << c.height;
    EXPECT_EQ(r.bottom, c.box.bottom) << c.height;
    // An unchecked box's fill and outline land on the shrunk box (the
    // aliased 1-unit outline on its edge, within a pixel of it), the fill
    // inside the outline.
    box->SetBkColor(kWhite);
    box->SetCheckColor(kRed);
    box->SetBoxColor(kGreen);
    box->SetTextColor(kBlack);
    box->SetText(L"HHHH");
    form->Redraw();
    Box red, green;
    Count(form, 20, y0, 20 + 40, y0 + c.height, kRed, 8, &red);
    Count(form, 20, y0, 20 + 40, y0 + c.height, kGreen, 8, &green);
    EXPECT_NEAR(green.left - 20, c.box.left, 1) << c.height;
    EXPECT_NEAR(green.top - y0, c.box.top, 1) << c.height;
    EXPECT_NEAR(green.right - 20, c.box.right, 1) << c.height;
    EXPECT_NEAR(green.bottom - y0, c.box.bottom, 1) << c.height;
    EXPECT_GT(red.left, green.left) << c.height;
    EXPECT_GT(red.top, green.top) << c.height;
    EXPECT_LT(red.right, green.right) << c.height;
    EXPECT_LT(red.bottom, green.bottom) << c.height;
    // Caption ink from its start on, none in the gap after the box.
    Box ink;
    const int dark = Count(form, 20 + int(c.box.right) + 1, y0, 20 + 300, y0 + c.height, kBlack, 120, &ink);
    EXPECT_GT(dark, 10) << c.height;
    EXPECT_GE(ink.left - 20, c.captionFrom) << c.height;
    EXPECT_LT(ink.left - 20, c.captionFrom + 4) << c.height;
    y0 += 40;
  }
  Shot(form, "geometry");
}

TEST_F(AutoOrderControls, CheckBoxCaptionDrawsItsFirstHundredCharactersOnly) {
  form->SetSize(1000, 100);
  CountedCheckBox* box = AddCheckBox(0, 20, 1000, 20);
  box->SetBkColor(kWhite);
  box->SetTextColor(kBlack);
  for (const auto& [blanks, inked] : {std::pair{99, true}, std::pair{100, false}}) {
    box->SetText((std::wstring(size_t(blanks), L' ') + L"WWWW").c_str());
    form->Redraw();
    EXPECT_EQ(Count(form, 21, 20, 1000, 40, kBlack, 120) > 10, inked) << blanks << " blanks before the text";
  }
}

TEST_F(AutoOrderControls, CheckBoxLooksByCheckedAndEnabledStateAndInRadioStyle) {
  // A 20-high box: shrunk box (3, 5, 15, 17), centre (9, 11).
  const D3DCOLORVALUE grey = MakeColorF(0xC8C8C8), purple = ThemeColors::Color(20), tick = ThemeColors::Color(19);
  ASSERT_EQ(tick.r, 1.0f) << "the light skin's tick is white";
  const struct {
    const char* what;
    bool checked, enabled, fill;
    D3DCOLORVALUE corner;  // inside the box near its top-left corner
    bool tick;              // white tick pixels inside the box
  } cases[] = {
      {"checked enabled", true, true, false, purple, true},
      {"checked disabled", true, false, false, grey, true},
      {"checked enabled with a check colour", true, true, true, purple, true},
      {"unchecked enabled", false, true, false, kBlue, false},
      {"unchecked enabled with a check colour", false, true, true, kRed, false},
      {"unchecked disabled", false, false, false, grey, false},
      {"unchecked disabled with a check colour", false, false, true, grey, false},
  };
  for (const auto& c : cases) {
    CountedCheckBox* box = AddCheckBox(20, 20, 200, 20);
    box->SetBkColor(kBlue);
    box->SetBoxColor(kGreen);
    if (c.fill) box->SetCheckColor(kRed);
    box->SetChecked(c.checked);
    box->SetEnabled(c.enabled);
    form->Redraw();
    const int x0 = 20, y0 = 20;
    EXPECT_TRUE(Near(form, x0 + 5, y0 + 7, c.corner, 3)) << c.what << ": " << vorntest::Describe(Px(form, x0 + 5, y0 + 7));
    const int ticks = Count(form, x0 + 3, y0 + 5, x0 + 15, y0 + 17, kWhite, 40);
    if (c.tick) {
      EXPECT_GT(ticks, 4) << c.what;
    } else {
      EXPECT_EQ(ticks, 0) << c.what;
      // The whole outline in the box colour on the box's four edges, a
      // check colour or not: a box, not an open corner.
      Box outline;
      Count(form, x0, y0, x0 + 20, y0 + 20, kGreen, 8, &outline);
      ASSERT_FALSE(outline.Empty()) << c.what;
      const int side = outline.right - outline.left, height = outline.bottom - outline.top;
      EXPECT_GE(side, 11) << c.what;
      EXPECT_GE(height, 11) << c.what;
      EXPECT_GE(Count(form, outline.left, outline.top, outline.right, outline.top + 1, kGreen, 8), side - 1)
          << c.what << ": top edge";
      EXPECT_GE(Count(form, outline.left, outline.bottom - 1, outline.right, outline.bottom, kGreen, 8), side - 1)
          << c.what << ": bottom edge";
      EXPECT_GE(Count(form, outline.left, outline.top, outline.left + 1, outline.bottom, kGreen, 8), height - 1)
          << c.what << ": left edge";
      EXPECT_GE(Count(form, outline.right - 1, outline.top, outline.right, outline.bottom, kGreen, 8), height - 1)
          << c.what << ": right edge";
      EXPECT_FALSE(Near(form, x0 + 9, y0 + 11, kGreen, 8)) << c.what << ": the centre is not outline";
    }
    EXPECT_TRUE(Near(form, x0 + 100, y0 + 2, kBlue)) << c.what << ": the back colour fills the control";
    if (::testing::Test::HasFailure()) Shot(form, c.what);
    form->DelInline(box);
    delete box;
  }

  // Radio style, a box of 24 in a 30-high control: (3, 6, 23, 26), centre
  // (13, 16): an outline, then a ring of back colour round a dot.
  for (bool checked : {true, false}) {
    CountedCheckBox* box = AddCheckBox(20, 20, 200, 30);
    box->SetMode(1);
    box->SetBoxSize(24);
    box->SetBkColor(kWhite);
    box->SetBoxColor(kBlack);
    box->SetChecked(checked);
    form->Redraw();
    const int cx = 20 + 13, cy = 20 + 16;
    EXPECT_EQ(Near(form, cx, cy, kBlack, 30), checked) << "the dot: " << vorntest::Describe(Px(form, cx, cy));
    EXPECT_TRUE(Near(form, cx + 7, cy, kWhite, 30)) << "the ring of back colour";
    EXPECT_TRUE(Near(form, cx, cy - 7, kWhite, 30));
    EXPECT_LT(platform::gfx::PixelR(Px(form, cx - 10, cy)), 200) << "the outline";
    EXPECT_LT(platform::gfx::PixelR(Px(form, cx, cy + 10)), 200);
    EXPECT_TRUE(Near(form, 20 + 3, 20 + 6, kWhite, 30)) << "round: the box's corner stays back colour";
    Shot(form, checked ? "radio-checked" : "radio-unchecked");
    form->DelInline(box);
    delete box;
  }
}

TEST_F(AutoOrderControls, ClicksToggleASquareBoxAndAlwaysCheckARadioOne) {
  CountedCheckBox* square = AddCheckBox(20, 20, 200, 20);
  CountedCheckBox* radio = AddCheckBox(20, 60, 200, 20);
  radio->SetMode(1);
  vorntest::RunUntilIdle();

  Click(form, 30, 30);
  EXPECT_TRUE(square->GetChecked());
  Click(form, 30, 30);
  EXPECT_FALSE(square->GetChecked()) << "twice: as it was";
  DoubleClick(form, 30, 30);
  EXPECT_FALSE(square->GetChecked()) << "the click, then the double click toggles once more";
  DoubleClick(form, 30, 30);
  EXPECT_FALSE(square->GetChecked());
  Click(form, 30, 30);
  EXPECT_TRUE(square->GetChecked());
  EXPECT_EQ(square->seenByHandler, (std::vector<bool>{true, false, true, true, true}))
      << "the owner's handler sees the state after each click (a double click's second press is another event)";

  Click(form, 30, 70);
  EXPECT_TRUE(radio->GetChecked());
  Click(form, 30, 70);
  DoubleClick(form, 30, 70);
  EXPECT_TRUE(radio->GetChecked()) << "a radio box stays checked";
  // The rule itself (the pointer's hover look redraws on its own): a
  // checked radio box is not redrawn, a square one is at every toggle.
  int draws = radio->draws;
  radio->ClickRuleNow(false);
  radio->ClickRuleNow(true);
  EXPECT_TRUE(radio->GetChecked());
  EXPECT_EQ(radio->draws, draws) << "not redrawn";
  draws = square->draws;
  const bool before = square->GetChecked() != 0;
  square->ClickRuleNow(false);
  square->ClickRuleNow(true);
  EXPECT_EQ(square->GetChecked() != 0, before) << "click, then double click";
  EXPECT_EQ(square->draws, draws + 2);
}

class ButtonSpy : public autoorder::ICFButtonSpi {
 public:
  struct Call {
    std::string what;
    VLCtrl* sender;
    int a, b, c;
  };
  std::vector<Call> calls;
  bool clearKey = false;
  void OnButtonKeyDown(VLCtrl* sender, unsigned char& vkey, unsigned int& flags) override {
    calls.push_back({"key", sender, vkey, int(flags), 0});
    if (clearKey) vkey = 0;
  }
  void OnButtonClick(VLCtrl* sender, unsigned short keys, int x, int y) override {
    calls.push_back({"click", sender, keys, x, y});
  }
};

TEST_F(AutoOrderControls, TwoButtonsReachOneReceiverToldApartBySenderAndANullReceiverReportsNothing) {
  ButtonSpy spy;
  auto* ok = new CFButton(&spy);
  auto* cancel = new CFButton(&spy);
  auto* mute = new CFButton(nullptr);
  const struct {
    CFButton* b;
    const wchar_t* text;
    int x;
  } buttons[] = {{ok, L"OK", 20}, {cancel, L"Cancel", 120}, {mute, L"Mute", 220}};
  for (const auto& b : buttons) {
    b.b->SetPos(float(b.x), 20);
    b.b->SetSize(80, 26);
    b.b->SetText(b.text);
    form->AddInline(b.b);
  }
  vorntest::RunUntilIdle();
  Click(form, 30, 30);
  Click(form, 150, 35);
  Click(form, 250, 30);
  ASSERT_EQ(spy.calls.size(), 2u);
  EXPECT_EQ(spy.calls[0].what, "click");
  EXPECT_EQ(spy.calls[0].sender, static_cast<VLCtrl*>(ok));
  EXPECT_EQ(spy.calls[0].a, 1);
  EXPECT_EQ(spy.calls[0].b, 10);
  EXPECT_EQ(spy.calls[0].c, 10);
  EXPECT_EQ(spy.calls[1].sender, static_cast<VLCtrl*>(cancel));
  EXPECT_EQ(spy.calls[1].b, 30);
  EXPECT_EQ(spy.calls[1].c, 15);

  // Keys reach the receiver of the focused button, with that button.
  spy.calls.clear();
  cancel->SetUseFocus(1);
  cancel->SetFocus();
  vorntest::RunUntilIdle();
  vorntest::KeyDown(form, 'A');
  vorntest::KeyUp(form, 'A');
  vorntest::RunUntilIdle();
  mute->SetUseFocus(1);
  mute->SetFocus();
  vorntest::RunUntilIdle();
  vorntest::KeyDown(form, 'B');
  vorntest::KeyUp(form, 'B');
  vorntest::RunUntilIdle();
  ASSERT_EQ(spy.calls.size(), 1u);
  EXPECT_EQ(spy.calls[0].what, "key");
  EXPECT_EQ(spy.calls[0].sender, static_cast<VLCtrl*>(cancel));
  EXPECT_EQ(spy.calls[0].a, 'A');
  Shot(form, "buttons");
}

TEST_F(AutoOrderControls, AnIconButtonDrawsItsGlyphOverTheToolkitFaceAndGlyphZeroNothing) {
  auto* plain = new VCButton();
  auto* empty = new CFIconButton();
  auto* close = new CFIconButton();
  VCButton* all[] = {plain, empty, close};
  int x = 20;
  for (VCButton* b : all) {
    b->SetPos(float(x), 20);
    b->SetSize(40, 40);
    b->SetBackColor(kWhite, VC_STATUS_ALL);
    b->SetFrameColor(kBlue, VC_STATUS_ALL);
    form->AddInline(b);
    x += 60;
  }
  close->SetIcon(autoorder::kGlyphClose);
  close->SetIconColor(kRed);
  form->Redraw();
  Shot(form, "icons");
  int differing = 0;
  for (int y = 20; y < 60; ++y)
    for (int dx = 0; dx < 40; ++dx) differing += Px(form, 20 + dx, y) != Px(form, 80 + dx, y) ? 1 : 0;
  EXPECT_EQ(differing, 0) << "glyph 0: only the toolkit's button";
  Box ink;
  EXPECT_GT(Count(form, 140, 20, 180, 60, kRed, 60, &ink), 15) << "U+E64B in the glyph colour";
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 160, 3) << "centred";
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 40, 3);
  EXPECT_TRUE(Near(form, 140, 40, kBlue, 3) || Near(form, 141, 40, kBlue, 3)) << "the toolkit's frame under it";
}

}  // namespace autoorder_buttons_test
