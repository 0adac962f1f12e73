// The check boxes' and drop-down lists' theme routines over the palette
// built from the skin: the colours each control takes in the dark skin 2
// and in the light skin 0, and an unchecked check box drawn in the fill
// they give it while a checked one keeps its own colours; the spin and
// fraction edits in the dark skin, the fraction edit's fields included.
#include <gtest/gtest.h>

#include "CFCheckBoxCtrl.h"
#include "CFComboPopCode.h"
#include "CFFractEdit.h"
#include "CFSpinDouEditCtrl.h"
#include "CFStaticCtrl.h"
#include "CFTimeEditCtrl.h"
#include "ControlThemes.h"
#include "ControlsForm.h"
#include "Palette.h"

namespace autoorder_themes_test {

using autoorder::CFCheckBoxCtrl;
using autoorder::MakeColorF;
using autoorder_controls_test::Combo;
using autoorder::ThemeColors;
using autoorder_controls_test::Box;
using autoorder_controls_test::ControlsForm;

// Compares all four channels exactly, alpha included. That suits colours read back from a
// control's state, where nothing is blended; drawn pixels go through Near and Count, which take a
// tolerance.
bool Same(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class AutoOrderThemes : public ControlsForm {
 protected:
  // Puts skin 0 back before the base tears the form down. ControlsForm::SetUp refills the colour
  // table but does not call BuildPalette itself, so a palette left in skin 2 would carry over into
  // the next case.
  void TearDown() override {
    autoorder_controls_test::UseSkin(0);
    autoorder::BuildPalette();
    ControlsForm::TearDown();
  }
  // The order matters: the palette is built from the colour table that UseSkin has just refilled.
  // Call it before the Apply routines, as the cases here do.
  static void Skin(int skin) {
    autoorder_controls_test::UseSkin(skin);
    autoorder::BuildPalette();
  }
};

TEST_F(AutoOrderThemes, ComboBoxesTakeTheEditBackgroundFrameAndTextOfTheSkin) {
  // The skin 0 row reads its table entries here, while the skin 0 table from SetUp is still
  // loaded. They are stored by value, so the skin 2 pass, which runs first and refills the table,
  // does not change them.
  const struct {
    int skin;
    D3DCOLORVALUE back, frame, text;
  } cases[] = {{2, MakeColorF(0x000000), MakeColorF(0x363636), MakeColorF(0xE6E6E6)},
               {0, MakeColorF(0xFFFFFF), ThemeColors::Color(10), ThemeColors::Color(9)}};
  for (const auto& c : cases) {
    Skin(c.skin);
    Combo a(1, nullptr), b(2, nullptr);
    // The null sits between two real lists: the routine has to skip it and still reach b. The
    // count of 3 is the number of slots, not of controls.
    autoorder::CFComboBoxCtrl* list[] = {&a, nullptr, &b};
    autoorder::ApplyComboBoxTheme(list, 3);
    for (Combo* combo : {&a, &b}) {
      EXPECT_TRUE(Same(combo->Back(), c.back)) << "skin " << c.skin;
      EXPECT_TRUE(Same(combo->ArrowBack(), c.back)) << "skin " << c.skin;
      EXPECT_TRUE(Same(combo->Text(), c.text)) << "skin " << c.skin;
      EXPECT_TRUE(Same(combo->Frame(), c.frame)) << "skin " << c.skin;
      // Pins the text as fully opaque on its own, because Same would also pass if the expected
      // colour carried another alpha.
      EXPECT_EQ(combo->Text().a, 1.0f);
    }
  }
  // A null array with a count above zero must be left unread. The call has no expectation; coming
  // back from it is the check.
  autoorder::ApplyComboBoxTheme(nullptr, 4);
}

TEST_F(AutoOrderThemes, CheckBoxesTakeTextAndBackAndFillAnUncheckedBoxInEntryTwentyOne) {
  Skin(2);
  auto* unchecked = new CFCheckBoxCtrl();
  auto* checked = new CFCheckBoxCtrl();
  int y = 20;
  for (CFCheckBoxCtrl* box : {unchecked, checked}) {
    // The boxes start at y 20 and y 60, so in the pixel checks below 20 + n and 60 + n are offsets
    // inside the first and the second control.
    box->SetPos(20, float(y));
    box->SetSize(200, 20);
    box->SetText(L"止损开仓");
    form->AddInline(box);
    y += 40;
  }
  // Only the checked state differs between the two. Both go through the same theme call, so any
  // difference in the picture comes from how a box draws its state.
  checked->SetChecked(1);
  CFCheckBoxCtrl* list[] = {unchecked, checked};
  autoorder::ApplyCheckBoxTheme(list, 2);
  form->Redraw();
  Shot(form, "skin2");
  const D3DCOLORVALUE back = MakeColorF(0x000000), fill = ThemeColors::Color(21);
  // Box (3, 5, 15, 17) in each; the back of the control elsewhere.
  EXPECT_TRUE(Near(form, 20 + 150, 20 + 2, back)) << "P1";
  // Offset (9, 11) is the middle of the box: (3 + 15) / 2 and (5 + 17) / 2.
  EXPECT_TRUE(Near(form, 20 + 9, 20 + 11, fill)) << vorntest::Describe(Px(form, 29, 31));
  // Read two pixels in from the box's corner instead of at its middle, because this box also has a
  // tick drawn in it.
  EXPECT_TRUE(Near(form, 20 + 5, 60 + 7, ThemeColors::Color(20), 3)) << "checked: entry 20";
  // The wide tolerance takes in softened edge pixels, and the low threshold asks only that a tick
  // is there, not what its exact shape is.
  EXPECT_GT(Count(form, 20 + 3, 60 + 5, 20 + 15, 60 + 17, ThemeColors::Color(19), 40), 4) << "the tick in 19";
  // Starts at offset 21, right of the box's edge at 15, so neither the box nor the tick can be
  // counted as caption.
  EXPECT_GT(Count(form, 20 + 21, 20, 20 + 200, 40, MakeColorF(0xE6E6E6), 60), 10) << "the caption in P0";
}

TEST_F(AutoOrderThemes, FractionAndSpinEditsTakeTheEditColoursOfTheDarkSkinFieldsAndSpinButtonIncluded) {
  Skin(2);
  const D3DCOLORVALUE p0 = MakeColorF(0xE6E6E6), p2 = MakeColorF(0x363636), p3 = MakeColorF(0x404353),
                      p4 = MakeColorF(0x000000);
  auto* fract = new autoorder::CFFractEdit(nullptr);
  fract->SetPos(20, 20);
  fract->SetSize(120, 26);
  fract->SetDenominator(8);
  form->AddInline(fract);
  auto* spin = new autoorder::CFSpinDouEditCtrl(nullptr);
  spin->SetPos(20, 80);
  spin->SetSize(120, 26);
  form->AddInline(spin);
  // One array has its null first and the other has it last, so skipping is covered at both ends.
  autoorder::CFFractEdit* fracts[] = {nullptr, fract};
  autoorder::ApplyFractEditTheme(fracts, 2);
  autoorder::CFSpinDouEditCtrl* spins[] = {spin, nullptr};
  autoorder::ApplySpinDouEditTheme(spins, 2);
  autoorder::ApplyFractEditTheme(nullptr, 3);
  autoorder::ApplySpinDouEditTheme(nullptr, 3);

  D3DCOLORVALUE c{};
  fract->GetFrameColor(c, VC_STATUS_NORMAL);
  EXPECT_TRUE(Same(c, p2)) << "frame P2";
  fract->GetFrameColor(c, VC_STATUS_HOVER);
  EXPECT_TRUE(Same(c, p3)) << "hover frame P3";
  // The casts give the edit and its two inner fields one common type, so the same checks show that
  // the theme reaches the fields and not just the outer control.
  for (VCPanel* ctrl : {static_cast<VCPanel*>(fract), static_cast<VCPanel*>(fract->IntegerField()),
                        static_cast<VCPanel*>(fract->NumeratorField())}) {
    ctrl->GetBackColor(c, VC_STATUS_NORMAL);
    EXPECT_TRUE(Same(c, p4)) << "background P4";
    ctrl->GetTextColor(c, VC_STATUS_NORMAL);
    EXPECT_TRUE(Same(c, p0)) << "text P0";
  }
  // A field's frame has the colour of its background, so only the frame of the whole edit can be
  // seen.
  fract->IntegerField()->GetFrameColor(c, VC_STATUS_NORMAL);
  EXPECT_TRUE(Same(c, p4)) << "the fields show no frame of their own";

  spin->GetFrameColor(c, VC_STATUS_NORMAL);
  EXPECT_TRUE(Same(c, p2));
  spin->GetBackColor(c, VC_STATUS_NORMAL);
  EXPECT_TRUE(Same(c, p4));
  spin->GetSpinBackColor(c, VC_STATUS_NORMAL);
  EXPECT_TRUE(Same(c, p4)) << "spin button back P4";
  spin->GetSpinForeColor(c, VC_STATUS_HOVER);
  EXPECT_TRUE(Same(c, p0)) << "spin arrows P0";
  // With the denominator 8 set above, 12.375 is 12 and 3/8, so both the integer and the numerator
  // have something to draw.
  fract->SetValue(12.375);
  spin->SetText(L"3650.2", false);
  form->Redraw();
  vorntest::RunUntilIdle();
  Shot(form, "edits-skin2");
  // The area lies two pixels or more inside the edit, which covers 20 to 140 by 20 to 46, and so
  // leaves its outer edge out of the count.
  EXPECT_GT(Count(form, 22, 22, 138, 44, p0, 60), 10) << "the fraction's texts in P0";
}

TEST_F(AutoOrderThemes, LabelsTimeEditsAndCodeEditsInTheDarkAndLightSkins) {
  // As in the combo box case, the skin 0 entries are read before the loop changes the table. The
  // disabled colour has its own column because it differs from P4 in both skins.
  const struct {
    int skin;
    D3DCOLORVALUE p0, p1, p2, p3, p4, disabled;
  } cases[] = {
      {2, MakeColorF(0xE6E6E6), MakeColorF(0x000000), MakeColorF(0x363636), MakeColorF(0x404353),
       MakeColorF(0x000000), MakeColorF(0x1E1E23)},
      {0, ThemeColors::Color(9), ThemeColors::Color(94), ThemeColors::Color(10), ThemeColors::Color(11),
       MakeColorF(0xFFFFFF), MakeColorF(0xE6E6E6)},
  };
  for (const auto& k : cases) {
    Skin(k.skin);
    const std::string skin = "skin " + std::to_string(k.skin);
    // New controls for each pass, so no colour from the previous skin can satisfy a check. They
    // are freed at the end of the pass.
    auto* label = new autoorder::CFStaticCtrl;
    auto* time = new autoorder::CFTimeEditCtrl(false, true, 0);
    auto* code = new autoorder::CFComboPopCode(1, nullptr, 0);
    autoorder::CFStaticCtrl* labels[] = {nullptr, label};
    autoorder::ApplyStaticTheme(labels, 2);
    autoorder::CFTimeEditCtrl* times[] = {time, nullptr};
    autoorder::ApplyTimeEditTheme(times, 2);
    autoorder::CFComboPopCode* codes[] = {code};
    autoorder::ApplyCodeEditTheme(codes, 1);
    autoorder::ApplyStaticTheme(nullptr, 3);
    autoorder::ApplyTimeEditTheme(nullptr, 3);
    autoorder::ApplyCodeEditTheme(nullptr, 3);

    EXPECT_TRUE(Same(label->TextColor(), k.p0)) << skin;
    EXPECT_TRUE(Same(label->BkColor(), k.p1)) << skin;

    D3DCOLORVALUE c{};
    time->GetFrameColor(c, VC_STATUS_NORMAL);
    EXPECT_TRUE(Same(c, k.p2)) << skin;
    time->GetFrameColor(c, VC_STATUS_HOVER);
    EXPECT_TRUE(Same(c, k.p3)) << skin;
    time->GetBackColor(c, VC_STATUS_NORMAL);
    EXPECT_TRUE(Same(c, k.p4)) << skin;
    time->GetBackColor(c, VC_STATUS_DISABLE);
    EXPECT_TRUE(Same(c, k.disabled)) << skin << ": the panel's disabled state";
    // Goes through every field up to kFieldCount. The states differ on purpose: text is read while
    // hovered and background while disabled, so a theme that set only the normal state would fail.
    for (int f = 0; f < autoorder::CFTimeEditCtrl::kFieldCount; ++f) {
      autoorder::CFEditCtrl* field = time->GetField(autoorder::CFTimeEditCtrl::Field(f));
      field->GetBackColor(c, VC_STATUS_NORMAL);
      EXPECT_TRUE(Same(c, k.p4)) << skin << " field " << f;
      field->GetTextColor(c, VC_STATUS_HOVER);
      EXPECT_TRUE(Same(c, k.p0)) << skin << " field " << f;
      field->GetBackColor(c, VC_STATUS_DISABLE);
      EXPECT_TRUE(Same(c, k.disabled)) << skin << " field " << f << ": disabled";
    }

    code->GetBackColor(c, VC_STATUS_HOVER);
    EXPECT_TRUE(Same(c, k.p4)) << skin;
    code->GetFrameColor(c, VC_STATUS_NORMAL);
    EXPECT_TRUE(Same(c, k.p2)) << skin;
    code->GetFrameColor(c, VC_STATUS_HOVER);
    EXPECT_TRUE(Same(c, k.p3)) << skin;
    code->GetTextColor(c, VC_STATUS_DISABLE);
    EXPECT_TRUE(Same(c, k.p0)) << skin;
    EXPECT_TRUE(Same(code->ListBkColor(), k.p4)) << skin << ": the button";
    EXPECT_TRUE(Same(code->ListTextColor(), k.p0)) << skin << ": the arrow";

    // Only the dark pass draws. The light pass never puts its controls on the form and compares
    // their stored colours alone.
    if (k.skin == 2) {
      // Drawn: the button in P4 with a P0 arrow at its middle, the greyed
      // seconds field in the disabled colour.
      form->SetInlineBgColor(MakeColorF(0x7F7F7F));
      label->SetPos(20, 20);
      label->SetSize(120, 24);
      label->SetText(L"\u8BBE\u7F6E\u4EF7\u683C");
      time->SetPos(20, 60);
      time->SetSize(150, 24);
      time->SetTimeValue(93000);
      code->SetPos(20, 100);
      code->SetSize(160, 24);
      code->SetText(L"ZCE SR 105");
      form->AddInline(label);
      form->AddInline(time);
      form->AddInline(code);
      vorntest::RunUntilIdle();
      form->Redraw();
      Shot(form, "skin2");
      // Button (136, 1, 159, 23) in the edit: centre (147, 12).
      EXPECT_TRUE(Near(form, 20 + 140, 100 + 5, k.p4)) << "button fill";
      // Starts out inverted, and Count widens it with each match. Its right and bottom are one
      // past the last matching pixel.
      Box arrow;
      EXPECT_GT(Count(form, 20 + 137, 101, 20 + 159, 123, k.p0, 60, &arrow), 2) << "arrow";
      // The button's middle is (136 + 159) / 2 = 147.5 in the edit, which itself starts at x 20.
      // The tolerance of 1.5 allows for rounding to whole pixels.
      EXPECT_NEAR((arrow.left + arrow.right) / 2.0, 20 + 147.5, 1.5) << "centred in the button";
      EXPECT_LE(arrow.bottom - arrow.top, 4) << "a small triangle";
      EXPECT_TRUE(Near(form, 20 + 120, 60 + 12, k.disabled)) << "the greyed seconds field";
      EXPECT_GT(Count(form, 20, 20, 140, 44, k.p0, 80), 10) << "the label's text in P0";
      // Taken off the form before the deletes below, since the form lives on into the next pass
      // and is drawn again if the case fails.
      form->DelInline(label);
      form->DelInline(time);
      form->DelInline(code);
    }
    delete label;
    delete time;
    delete code;
  }
}

}  // namespace autoorder_themes_test
