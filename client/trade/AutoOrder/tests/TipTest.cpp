// The one-line tip on its own top-most form: its size from the text's
// layout (an injected measure), its fill, outline and ink by pixel, the
// 126-character cut, a second tip moving and resizing the same form, and
// the owner freeing it by deleting the form.
#include <gtest/gtest.h>

#include <string>

#include "CFPopTipCtrl.h"
#include "ControlsForm.h"

namespace autoorder_tip_test {

using autoorder::CFPopTipCtrl;
using autoorder::ThemeColors;
using autoorder_controls_test::Box;
using autoorder_controls_test::ControlsForm;

// A tip whose text layout has a given width, or the real measure when 0.
class MeasuredTip : public CFPopTipCtrl {
 public:
  using CFPopTipCtrl::CFPopTipCtrl;
  float layout = 0;

 protected:
  float LayoutWidth(const wchar_t* text) override { return layout > 0 ? layout : CFPopTipCtrl::LayoutWidth(text); }
};

class AutoOrderTip : public ControlsForm {};

TEST_F(AutoOrderTip, ALayout195Point6WideMakesA206By26TipFilledAndOutlinedByTheTheme) {
  auto* tip = new MeasuredTip(form);
  tip->layout = 195.6f;
  VLForm* tipForm = tip->GetOwnerForm();
  ASSERT_NE(tipForm, nullptr);
  EXPECT_FALSE(tipForm->IsShow()) << "hidden until the first tip";
  tip->ShowTip(L"IF2406 spread 12.5", 300, 200);
  vorntest::RunUntilIdle();
  unsigned w = 0, h = 0;
  tipForm->GetSize(w, h);
  EXPECT_EQ(w, 206u);
  EXPECT_EQ(h, 26u);
  EXPECT_TRUE(tipForm->IsShow());
  int x = 0, y = 0;
  tipForm->GetPos(x, y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  tipForm->Redraw();
  vorntest::RunUntilIdle();
  const D3DCOLORVALUE fill = ThemeColors::Color(2), ink = ThemeColors::Color(1);
  EXPECT_TRUE(Near(tipForm, 3, 3, fill)) << "entry 2 fill";
  EXPECT_TRUE(Near(tipForm, 0, 13, ink)) << "entry 1 outline, left";
  EXPECT_TRUE(Near(tipForm, 205, 13, ink)) << "right";
  EXPECT_TRUE(Near(tipForm, 100, 0, ink)) << "top";
  EXPECT_TRUE(Near(tipForm, 100, 25, ink)) << "bottom";
  // The text's ink, centred in the tip.
  Box text;
  EXPECT_GT(Count(tipForm, 2, 2, 204, 24, ink, 60, &text), 30);
  EXPECT_NEAR((text.left + text.right) / 2.0, 103, 4);
  EXPECT_NEAR((text.top + text.bottom) / 2.0, 13, 3);
  if (HasFailure()) Shot(tipForm, "tip");
  // The owner frees the tip with its form.
  delete tipForm;
  vorntest::RunUntilIdle();
}

TEST_F(AutoOrderTip, LongTextsAreCutTo126AndASecondTipMovesAndResizesTheSameForm) {
  auto* tip = new MeasuredTip(form);
  VLForm* tipForm = tip->GetOwnerForm();
  const std::wstring longText(200, L'8');
  tip->ShowTip(longText.c_str(), 120, 300);
  vorntest::RunUntilIdle();
  EXPECT_EQ(std::wstring(tip->GetTipText()), std::wstring(126, L'8'));
  unsigned w1 = 0, h1 = 0;
  tipForm->GetSize(w1, h1);
  Shot(tipForm, "long");

  // The real measure of a short text: a narrower tip, same form.
  tip->ShowTip(L"Spread 3", 400, 500);
  vorntest::RunUntilIdle();
  EXPECT_EQ(tip->GetOwnerForm(), tipForm);
  unsigned w2 = 0, h2 = 0;
  tipForm->GetSize(w2, h2);
  int x = 0, y = 0;
  tipForm->GetPos(x, y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 500);
  EXPECT_LT(w2, w1);
  EXPECT_GT(w2, 10u + 30u) << "the text's width plus 10";
  EXPECT_EQ(h2, 26u);
  Box text;
  Count(tipForm, 2, 2, int(w2) - 2, 24, ThemeColors::Color(1), 60, &text);
  EXPECT_GE(text.left, 3) << "the whole text inside the tip";
  EXPECT_LE(text.right, int(w2) - 3);
  Shot(tipForm, "short");

  tip->HideTip();
  vorntest::RunUntilIdle();
  EXPECT_FALSE(tipForm->IsShow());
  delete tipForm;
  vorntest::RunUntilIdle();
}

}  // namespace autoorder_tip_test
