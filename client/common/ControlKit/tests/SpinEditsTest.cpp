// The number edits built of parts: a fraction edit's text from its parts,
// and a spin edit stepped by its arrows or handing the step to its owner.
#include <string>

#include "SpinEdits.h"
#include "KitFormTest.h"

namespace {

using korvane::kit::TFractEdit;
using korvane::kit::TSpinEdit;

class SpinEditsTest : public KitFormTest {};

TEST_F(SpinEditsTest, AFractionEditsTextFromItsParts) {
  auto* fract = new TFractEdit();
  fract->SetPos(10, 10);
  form->AddInline(fract);
  fract->SetSize(120, 24);
  fract->SetDenominator(32);
  EXPECT_EQ(fract->NumPart->MaxValue, 32);
  struct Case {
    const wchar_t* integer;
    const wchar_t* numerator;
    const wchar_t* text;
  } cases[] = {{L"12", L"3", L"12+3"}, {L"12", L"", L"12+0"}, {L"", L"5", L""}};
  for (const Case& c : cases) {
    fract->IntPart->SetText(c.integer);
    fract->NumPart->SetText(c.numerator);
    wchar_t text[64] = {L'x'};
    fract->GetText(text, 64);
    EXPECT_STREQ(text, c.text) << c.integer << "+" << c.numerator;
  }
}

TEST_F(SpinEditsTest, ArrowsStepTheEditOrReachTheOwner) {
  auto* spin = new TSpinEdit(13);
  spin->SetPos(10, 10);
  form->AddInline(spin);
  spin->SetSize(100, 24);
  spin->SetText(L"5");
  // The up arrow's half, then the down arrow's.
  Click(10 + 100 - 9, 10 + 5);
  EXPECT_EQ(spin->GetInt(), 6);
  Click(10 + 100 - 9, 10 + 19);
  Click(10 + 100 - 9, 10 + 19);
  EXPECT_EQ(spin->GetInt(), 4);

  int steps = 0, lastDelta = 0;
  struct Seen {
    int* steps;
    int* delta;
  } seen{&steps, &lastDelta};
  spin->Owner = &seen;
  spin->OnStep = [](void* owner, TSpinEdit*, int, int delta) {
    auto* s = static_cast<Seen*>(owner);
    ++*s->steps;
    *s->delta = delta;
  };
  Click(10 + 100 - 9, 10 + 5);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(lastDelta, 120);
  EXPECT_EQ(spin->GetInt(), 4) << "the owner steps it";
}

}  // namespace

// A view that is the owner of the fraction edit it holds, as the order
// views are: the edit tells it when the focus has left both parts.
class FractOwnerPanel final : public VCPanel {
 public:
  explicit FractOwnerPanel(int* told) : told_(told) {
    fract = new TFractEdit();
    fract->SetPos(0, 0);
    AddChild(fract);
    fract->SetSize(120, 24);
    fract->Owner = this;
    fract->OnChanged = [](void* owner, TFractEdit*) { ++*static_cast<FractOwnerPanel*>(owner)->told_; };
  }
  TFractEdit* fract = nullptr;

 private:
  int* told_;
};

// The edit goes with its owner and says nothing while it goes: neither the
// owner's going nor the form losing the desktop focus afterwards reaches the
// owner through the part that had the focus (under AddressSanitizer a call
// would land on the freed view).
TEST_F(SpinEditsTest, AFractionEditGoesWithItsOwnerAndTellsItNothingOnTheWay) {
  int told = 0;
  auto* view = new FractOwnerPanel(&told);
  view->SetPos(10, 10);
  form->AddInline(view);
  view->SetSize(200, 40);
  view->fract->IntPart->SetFocus();
  vorntest::RunUntilIdle();
  ASSERT_EQ(form->GetFocusCtrl(), view->fract->IntPart);
  delete view;  // it leaves the form itself
  EXPECT_EQ(form->GetFocusCtrl(), nullptr);
  form->DoKillFocus();
  vorntest::RunUntilIdle();
  EXPECT_EQ(told, 0);
}
