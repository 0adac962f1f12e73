// Destroying a form with every control that leaves the form's subscriber set
// or clears its own children in its destructor still attached. Without the
// form's teardown order these read the freed set (AddressSanitizer reports
// it); the controls must all be gone afterwards.
#include <gtest/gtest.h>

#include "LiveRegistry.h"
#include "TestForms.h"
#include "korvane/VornCtrl.h"

namespace {

TEST(FormTeardown, FormWithSubscribedControlsGridTreeTabAndEditsIsDestroyedCleanly) {
  vorntest::Prepare();
  auto* form = new VLForm(nullptr);
  form->SetSize(600, 400);
  form->Show();
  std::vector<VLCtrl*> ctrls = {new VCGridCtrl(), new VCTreeCtrl(0), new VCTabCtrl(), new VCEdit(),
                                new VCSpinEdit(), new VCListCtrl(), new VCSpinButton()};
  float y = 0;
  for (VLCtrl* c : ctrls) {
    c->SetPos(0, y);
    c->SetSize(200, 40);
    y += 45;
    ASSERT_EQ(form->AddInline(c), 1);
    ASSERT_TRUE(form->RegEvent(c));  // every control subscribes
  }
  auto* popupCtrl = new VCEdit();
  form->AddPopup(popupCtrl);
  form->RegEvent(popupCtrl);
  ctrls.push_back(popupCtrl);
  ctrls[3]->SetFocus();
  vorntest::RunUntilIdle();
  delete form;
  vorntest::RunUntilIdle();
  for (VLCtrl* c : ctrls) EXPECT_FALSE(vorn::IsCtrlAlive(c));
}

}  // namespace
