// The decimal spin edit on a shown form: typing in integer mode and as a
// signed decimal, the change notices, the spin button's place and look,
// and the arrows and the wheel reaching the owner's wheel handler (nothing
// while disabled).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFSpinDouEditCtrl.h"
#include "ControlsForm.h"

namespace autoorder_spin_test {

using autoorder::CFSpinDouEditCtrl;
using autoorder::MakeColorF;
using autoorder_controls_test::ControlsForm;

class Owner : public autoorder::ISpinEditCtrlSpi, public VCCallback {
 public:
  std::vector<std::wstring> texts;
  std::vector<int> deltas;
  void OnSpinEditChange(void*, const wchar_t* text) override { texts.emplace_back(text); }
  // This overrides nothing: the control calls it through the member pointer set in AddSpin, so its
  // signature must match VCOnMouseWheel.
  void OnWheel(void*, unsigned short, short delta) { deltas.push_back(delta); }
};

std::wstring TextOf(const VCEdit* edit) {
  wchar_t buf[64] = {};
  edit->GetText(buf, 64);
  return buf;
}

class AutoOrderSpin : public ControlsForm {
 protected:
  // The caller owns the returned edit and takes it off the form before deleting it. The owner must
  // outlive it.
  CFSpinDouEditCtrl* AddSpin(Owner* owner) {
    auto* edit = new CFSpinDouEditCtrl(owner);
    edit->SetPos(40, 40);
    edit->SetSize(120, 26);
    // Owner has two bases, so the cast picks its VCCallback part, the object through which the
    // member pointer is called.
    edit->SetOnMouseWheel(static_cast<VCCallback*>(owner), static_cast<VCOnMouseWheel>(&Owner::OnWheel));
    form->AddInline(edit);
    vorntest::RunUntilIdle();
    // Focus is given only once the edit is on the form, so that typed keys reach it.
    edit->SetFocus();
    vorntest::RunUntilIdle();
    return edit;
  }
};

TEST_F(AutoOrderSpin, TypingInIntegerModeAndAsASignedDecimal) {
  // One notice is due per accepted character and none for a refused one. In integer mode "1.-2"
  // loses the point and the minus, giving "1" then "12". As a decimal, a minus counts only at the
  // start, and a second point is dropped.
  const struct {
    bool integerOnly;
    const wchar_t *typed, *result;
    std::vector<std::wstring> notices;
  } cases[] = {
      {true, L"1.-2", L"12", {L"1", L"12"}},
      {false, L"-1.5", L"-1.5", {L"-", L"-1", L"-1.", L"-1.5"}},
      {false, L"1-", L"1", {L"1"}},
      {false, L"1.2.a3", L"1.23", {L"1", L"1.", L"1.2", L"1.23"}},
  };
  for (const auto& c : cases) {
    Owner owner;
    // A new edit for each case keeps integer mode from carrying over.
    CFSpinDouEditCtrl* edit = AddSpin(&owner);
    if (c.integerOnly) edit->SetIntegerOnly();
    vorntest::TypeText(form, c.typed);
    vorntest::RunUntilIdle();
    EXPECT_EQ(TextOf(edit), c.result) << c.typed;
    EXPECT_EQ(owner.texts, c.notices) << c.typed;
    owner.texts.clear();
    vorntest::KeyDown(form, 0x08);
    vorntest::KeyUp(form, 0x08);
    vorntest::RunUntilIdle();
    EXPECT_EQ(owner.texts.size(), 1u) << "Backspace notifies";
    owner.texts.clear();
    edit->SetText(L"5", false);
    // Without the second argument SetText is as silent as with false; only true notifies.
    edit->SetText(L"6");
    EXPECT_TRUE(owner.texts.empty());
    edit->SetText(L"7", true);
    EXPECT_EQ(owner.texts, std::vector<std::wstring>{L"7"});
    form->DelInline(edit);
    delete edit;
  }
}

TEST_F(AutoOrderSpin, ArrowsAndTheWheelReachTheOwnersWheelHandlerOnlyWhileEnabled) {
  Owner owner;
  CFSpinDouEditCtrl* edit = AddSpin(&owner);
  edit->SetText(L"3650", false);
  float x = 0, y = 0, w = 0, h = 0;
  edit->SpinButton()->GetPos(x, y);
  edit->SpinButton()->GetSize(w, h);
  // In the 120 by 26 edit, the 22-unit button ends at 119 and 24, leaving one unit at the right
  // and two above and below.
  EXPECT_EQ(x, 97.f);
  EXPECT_EQ(y, 2.f);
  EXPECT_EQ(w, 22.f);
  EXPECT_EQ(h, 22.f);
  form->Redraw();
  vorntest::RunUntilIdle();
  Shot(form, "spin");
  const int bx = 40 + 97, by = 40 + 2;
  EXPECT_GT(Count(form, bx, by, bx + 22, by + 22, MakeColorF(0xFFFFFF), 8), 150) << "white back";
  EXPECT_GT(Count(form, bx, by, bx + 22, by + 22, MakeColorF(0x000000), 60), 4) << "black arrows";

  // Offsets 5 and 17 fall in the upper and lower halves of the button. The arrows report 1 and 0,
  // while a wheel notch reports 120 or -120, so the handler can tell them apart.
  Click(form, bx + 11, by + 5);
  Click(form, bx + 11, by + 17);
  vorntest::MouseWheel(form, 60, 52, 1);
  vorntest::MouseWheel(form, 60, 52, -1);
  vorntest::RunUntilIdle();
  EXPECT_EQ(owner.deltas, (std::vector<int>{1, 0, 120, -120}));

  owner.deltas.clear();
  edit->SetEnabled(0);
  vorntest::RunUntilIdle();
  Click(form, bx + 11, by + 5);
  Click(form, bx + 11, by + 17);
  EXPECT_TRUE(owner.deltas.empty());
  // The text has survived the enabled presses too: the control reports a delta and leaves changing
  // the number to its owner.
  EXPECT_EQ(TextOf(edit), L"3650");
  form->DelInline(edit);
  delete edit;
}

}  // namespace autoorder_spin_test
