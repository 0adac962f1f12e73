// Modal runs: every other visible, enabled window of the thread is disabled
// for the run and enabled again after it; the result comes back; a form off
// every monitor is centred.
#include <gtest/gtest.h>

#include "Internals.h"
#include "TestForms.h"

namespace {

class ModalForm : public VLForm {
 public:
  ModalForm() : VLForm(nullptr) {}
  VLForm* shown = nullptr;
  VLForm* alreadyDisabled = nullptr;
  bool shownWasDisabled = false;
  bool otherStayedDisabled = false;
  bool selfEnabled = false;
  char modalInside = 0;

 protected:
  void OnUserMsg(unsigned int id, uint64_t, uint64_t) override {
    shownWasDisabled = !shown->IsEnableForm();
    otherStayedDisabled = !alreadyDisabled->IsEnableForm();
    selfEnabled = IsEnableForm();
    modalInside = IsModal();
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

}  // namespace
