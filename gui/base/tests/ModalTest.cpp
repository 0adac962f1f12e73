// Modal runs: every other visible, enabled window of the thread is disabled
// for the run and enabled again after it; the result comes back; a form off
// every monitor is centred; the keyboard goes back to the owner.
#include <gtest/gtest.h>

#include "Internals.h"
#include "TestForms.h"

namespace {

class ModalForm : public VLForm {
 public:
  explicit ModalForm(VLForm* owner = nullptr) : VLForm(owner) {}
  VLForm* shown = nullptr;
  VLForm* alreadyDisabled = nullptr;
  bool shownWasDisabled = false;
  bool otherStayedDisabled = false;
  bool selfEnabled = false;
  char modalInside = 0;
  bool hadKeyboard = false;
  // Shown and hidden during the run, with the keyboard: it goes back to
  // this form (the owner of `held` is held back by the run).
  VLForm* held = nullptr;
  bool keyboardBack = false;

 protected:
  void OnUserMsg(unsigned int id, uint64_t, uint64_t) override {
    shownWasDisabled = !shown->IsEnableForm();
    otherStayedDisabled = !alreadyDisabled->IsEnableForm();
    selfEnabled = IsEnableForm();
    modalInside = IsModal();
    hadKeyboard = GetHwnd()->HasFocus();
    if (held != nullptr) {
      held->Show();
      held->Hide();
      keyboardBack = GetHwnd()->HasFocus();
    }
    SetModalResult(42);
    HideModal();
  }
};

class Modal : public ::testing::Test {
 protected:
  void SetUp() override { vorntest::Prepare(); }
};

TEST_F(Modal, DisablesOtherVisibleEnabledWindowsForTheRun) {
  auto* visible = new VLForm(nullptr);
  visible->SetSize(30, 30);
  visible->Show();
  auto* disabled = new VLForm(nullptr);
  disabled->SetSize(30, 30);
  disabled->Show();
  disabled->EnableForm(false);
  auto* hidden = new VLForm(nullptr);
  auto* modal = new ModalForm();
  modal->shown = visible;
  modal->alreadyDisabled = disabled;
  modal->SetSize(40, 20);
  vorntest::RunUntilIdle();

  modal->PostUserMsg(6000, 0, 0);
  int64_t result = -1;
  modal->ShowModal(result);

  EXPECT_TRUE(modal->shownWasDisabled);
  EXPECT_TRUE(modal->otherStayedDisabled);
  EXPECT_TRUE(modal->selfEnabled);
  EXPECT_EQ(modal->modalInside, 1);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(modal->IsModal(), 0);
  EXPECT_EQ(modal->IsShow(), 0);
  EXPECT_TRUE(visible->IsEnableForm()) << "enabled again after the run";
  EXPECT_FALSE(disabled->IsEnableForm()) << "a window disabled before stays so";
  EXPECT_TRUE(hidden->IsEnableForm());
  modal->SetModalResult(7);
  EXPECT_EQ(result, 42) << "not modal any more";
  delete modal;
  delete hidden;
  delete disabled;
  delete visible;
}

TEST_F(Modal, AFormOffEveryMonitorIsCentred) {
  auto* modal = new ModalForm();
  auto* other = new VLForm(nullptr);
  modal->shown = other;
  modal->alreadyDisabled = other;
  modal->SetSize(40, 20);
  modal->SetPos(-30000, -30000);
  modal->PostUserMsg(6000, 0, 0);
  int64_t result = 0;
  modal->ShowModal(result);
  int x = 0, y = 0;
  modal->GetPos(x, y);
  EXPECT_EQ(x, ComGetSystemMetrics(SM_CXSCREEN) / 2 - 20);
  EXPECT_EQ(y, ComGetSystemMetrics(SM_CYSCREEN) / 2 - 10);

  // On a monitor it stays where it is.
  modal->SetPos(10, 12);
  modal->PostUserMsg(6000, 0, 0);
  modal->ShowModal(result);
  modal->GetPos(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 12);
  delete modal;
  delete other;
}

// The desktop need not hand the keyboard back when a dialog goes (one
// without a window manager gives it to no window): the owner takes it.
TEST_F(Modal, TheOwnerHasTheKeyboardAgainAfterTheRun) {
  auto* owner = new VLForm(nullptr);
  owner->SetSize(60, 60);
  owner->Show();
  auto* modal = new ModalForm(owner);
  modal->shown = owner;
  modal->alreadyDisabled = owner;
  modal->SetSize(40, 20);
  vorntest::RunUntilIdle();
  ASSERT_TRUE(owner->GetHwnd()->HasFocus());

  modal->PostUserMsg(6000, 0, 0);
  int64_t result = 0;
  modal->ShowModal(result);
  EXPECT_TRUE(modal->hadKeyboard) << "the dialog has it while it runs";
  EXPECT_TRUE(owner->GetHwnd()->HasFocus());
  EXPECT_FALSE(modal->GetHwnd()->HasFocus());

  // A window of the held-back owner shown and hidden during the run: the
  // keyboard goes back to the run's dialog.
  auto* report = new VLForm(owner);
  report->SetSize(30, 30);
  modal->held = report;
  modal->PostUserMsg(6000, 0, 0);
  modal->ShowModal(result);
  EXPECT_TRUE(modal->keyboardBack);
  modal->held = nullptr;
  delete report;

  // A dialog shown without the keyboard takes nothing from the window that has it.
  auto* other = new VLForm(nullptr);
  other->SetSize(30, 30);
  other->Show();
  ASSERT_TRUE(other->GetHwnd()->HasFocus());
  auto* quiet = new VLForm(owner);
  quiet->SetSize(30, 30);
  quiet->GetHwnd()->Show(SW_SHOWNOACTIVATE);
  quiet->Hide();
  EXPECT_TRUE(other->GetHwnd()->HasFocus());
  delete quiet;
  delete other;
  delete modal;
  delete owner;
}

}  // namespace
