// The kit's control tests: a shown form the controls lie on, and input
// through the window layer (clicks, the wheel over a point).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "TestForms.h"
#include "korvane/vorn/VCEdit.h"
#include "platform/window/Window.h"

// An edit's text as it shows it.
inline std::wstring EditText(const VCEdit* e) {
  wchar_t buf[512] = {};
  e->GetText(buf, 512);
  return buf;
}

class KitFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetPos(50, 50);
    form->SetSize(400, 300);
    form->Show();
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    delete form;
    vorntest::RunUntilIdle();
  }
  static void ClickOn(VLForm* f, int x, int y, int clicks = 1) {
    vorntest::MouseMove(f, x, y);
    vorntest::MouseDown(f, x, y, 1, clicks);
    vorntest::MouseUp(f, x, y);
    vorntest::RunUntilIdle();
  }
  void Click(int x, int y, int clicks = 1) { ClickOn(form, x, y, clicks); }
  // The wheel goes to the control under the pointer.
  static void WheelOn(VLForm* f, int x, int y, int notches) {
    vorntest::MouseWheel(f, x, y, notches);
    vorntest::RunUntilIdle();
  }
  VLForm* form = nullptr;
};
