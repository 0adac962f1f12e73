// The fraction price edit on a shown form: values shown and read back by
// denominator (no carry, the sign of a value below one, an unset
// denominator dividing by nothing), its text, the collapse of an empty
// whole part when it loses the focus and the restore when the focus comes
// back, and the wheel stepping.
#include <gtest/gtest.h>

#include <string>

#include "CFFractEdit.h"
#include "ControlsForm.h"

namespace autoorder_fract_test {

using autoorder::CFFractEdit;
using autoorder_controls_test::ControlsForm;

std::wstring TextOf(const VCEdit* edit) {
  wchar_t buf[64] = {};
  edit->GetText(buf, 64);
  return buf;
}

class AutoOrderFract : public ControlsForm {
 protected:
  // The edit has no listener. The caller owns it and takes it off the form before deleting it.
  CFFractEdit* AddFract(int denominator) {
    auto* edit = new CFFractEdit(nullptr);
    edit->SetPos(40, 40);
    edit->SetSize(120, 26);
    form->AddInline(edit);
    edit->SetDenominator(denominator);
    vorntest::RunUntilIdle();
    return edit;
  }
};

TEST_F(AutoOrderFract, ValuesShownAndReadByDenominator) {
  const struct {
    int denominator;
    double value;
    // The whole part carries the sign even when it has no digits: -0.25 in eighths shows "-" and
    // "2", since 0.25 * 8 = 2. The text joins both fields with a plus sign, giving "-+2".
    const wchar_t *whole, *numerator, *text;
    // Differs from the value where the numerator was rounded: 1.99 in quarters has 0.99 * 4 =
    // 3.96, shown as 4 beside an unchanged 1, and reads back as 1 + 4/4 = 2.0.
    double readBack;
  } cases[] = {
      {8, 12.375, L"12", L"3", L"12+3", 12.375},
      {8, -0.25, L"-", L"2", L"-+2", -0.25},
      {8, -3.5, L"-3", L"4", L"-3+4", -3.5},
      {4, 1.99, L"1", L"4", L"1+4", 2.0},  // no carry into the whole part
      {8, 0, L"0", L"0", L"0+0", 0},
  };
  for (const auto& c : cases) {
    CFFractEdit* edit = AddFract(c.denominator);
    edit->SetValue(c.value);
    EXPECT_EQ(TextOf(edit->IntegerField()), c.whole) << c.value;
    EXPECT_EQ(TextOf(edit->NumeratorField()), c.numerator) << c.value;
    wchar_t buf[32] = {};
    edit->GetText(buf, 32);
    EXPECT_EQ(std::wstring(buf), c.text) << c.value;
    EXPECT_DOUBLE_EQ(edit->GetValue(), c.readBack) << c.value;
    form->DelInline(edit);
    delete edit;
  }
}

TEST_F(AutoOrderFract, EmptyWholePartGivesAnEmptyTextAndAZeroDenominatorDividesByOne) {
  CFFractEdit* edit = AddFract(8);
  edit->IntegerField()->SetText(L"");
  edit->NumeratorField()->SetText(L"3");
  // The first unit is filled so that a GetText returning 0 without writing a terminator would be
  // noticed.
  wchar_t buf[8] = {L'#'};
  EXPECT_EQ(edit->GetText(buf, 8), 0u);
  EXPECT_EQ(std::wstring(buf), L"");
  EXPECT_EQ(edit->GetDenominator(), 8);
  form->DelInline(edit);
  delete edit;

  // SetDenominator is left out on purpose for this edit: the value must come out as 3 + 1/1 = 4.
  auto* unset = new CFFractEdit(nullptr);
  form->AddInline(unset);
  unset->IntegerField()->SetText(L"3");
  unset->NumeratorField()->SetText(L"1");
  EXPECT_DOUBLE_EQ(unset->GetValue(), 4.0) << "denominator 0 reads as 1, not infinite";
  EXPECT_EQ(unset->GetDenominator(), 1);
  form->DelInline(unset);
  delete unset;
}

TEST_F(AutoOrderFract, AnEmptyWholePartCollapsesOnLosingTheFocusAndTheFocusBackRestores) {
  CFFractEdit* edit = AddFract(8);
  // A second control gives the focus somewhere to go, so the fraction edit loses it through a real
  // focus change.
  auto* other = new autoorder::CFEditCtrl(nullptr);
  other->SetPos(40, 100);
  other->SetSize(120, 24);
  form->AddInline(other);
  vorntest::RunUntilIdle();
  float w = 0, h = 0, nw = 0, nh = 0;
  edit->NumeratorField()->GetSize(nw, nh);
  edit->IntegerField()->GetSize(w, h);
  // Kept for comparison after the restore, because w is overwritten by the collapsed width.
  const float twoFieldWidth = w;
  EXPECT_GT(nw, 5.f) << "the numerator as wide as the label";
  // The numerator and the label each take nw out of the 120, and 2 more are left free; the whole
  // part gets the rest. With nw at 20 that would be 78.
  EXPECT_NEAR(twoFieldWidth, 120 - 2 * nw - 2, 0.01);

  edit->IntegerField()->SetText(L"");
  // The whole part must hold the focus first, otherwise moving it to the other edit would not be a
  // loss of focus for this field.
  edit->IntegerField()->SetFocus();
  vorntest::RunUntilIdle();
  other->SetFocus();
  vorntest::RunUntilIdle();
  EXPECT_FALSE(edit->NumeratorField()->IsShow()) << "collapsed";
  edit->IntegerField()->GetSize(w, h);
  // Collapsed, the whole part takes the edit's full width less 2: 120 - 2 = 118.
  EXPECT_FLOAT_EQ(w, 118.f) << "w - 2";
  Shot(form, "collapsed");

  // The field is still empty here, so it is the returning focus and not new text that brings the
  // numerator back.
  edit->IntegerField()->SetFocus();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(edit->NumeratorField()->IsShow()) << "restored";
  edit->IntegerField()->GetSize(w, h);
  EXPECT_FLOAT_EQ(w, twoFieldWidth);

  // A whole part with text stays two fields.
  edit->IntegerField()->SetText(L"12");
  // The same loss of focus as before, now with "12" in the whole part, so only the text makes the
  // difference.
  other->SetFocus();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(edit->NumeratorField()->IsShow());
  form->DelInline(other);
  delete other;
  form->DelInline(edit);
  delete edit;
}

TEST_F(AutoOrderFract, TheWheelOverEitherFieldStepsTheValue) {
  CFFractEdit* edit = AddFract(8);
  edit->SetStep(0.125);
  edit->SetValue(1);
  // The edit starts at 40, 40, so this point lies 20 to the right and 12 down inside it, over the
  // whole part. One notch up gives 1 + 0.125 = 1.125, shown as 1 and 1.
  vorntest::MouseWheel(form, 40 + 20, 40 + 12, 1);
  vorntest::RunUntilIdle();
  EXPECT_DOUBLE_EQ(edit->GetValue(), 1.125);
  EXPECT_EQ(TextOf(edit->NumeratorField()), L"1");
  float x = 0, y = 0;
  edit->NumeratorField()->GetPos(x, y);
  // The numerator's position is relative to the edit, hence the added 40; 2 more puts the pointer
  // just inside its left edge.
  vorntest::MouseWheel(form, 40 + int(x) + 2, 40 + 12, -1);
  vorntest::MouseWheel(form, 40 + int(x) + 2, 40 + 12, -1);
  vorntest::RunUntilIdle();
  // Two notches down cross the whole number: 1.125 - 2 * 0.125 = 0.875, which is 0 and 7 eighths.
  EXPECT_DOUBLE_EQ(edit->GetValue(), 0.875);
  EXPECT_EQ(TextOf(edit->IntegerField()), L"0");
  EXPECT_EQ(TextOf(edit->NumeratorField()), L"7");
  Shot(form, "stepped");
  form->DelInline(edit);
  delete edit;
}

}  // namespace autoorder_fract_test
