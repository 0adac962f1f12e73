// Fixture of the control tests: a shown form of a given size, the controls a
// test adds to its inline layer, and their clean-up (detached, then freed,
// then the form).
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "TestForms.h"
#include "korvane/VornCtrl.h"

class ControlFormTest : public ::testing::Test {
 protected:
  ControlFormTest(unsigned width, unsigned height) : width_(width), height_(height) {}
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(width_, height_);
    form->Show();
  }
  void TearDown() override {
    ClearCtrls(form);
    for (VLCtrl* c : owned) delete c;
    delete form;
  }
  // Places a control of type T on the form; the fixture frees it.
  template <typename T>
  T* Add(float x, float y, float w, float h) {
    T* c = new T();
    c->SetPos(x, y);
    c->SetSize(w, h);
    Own(c);
    return c;
  }
  void Own(VLCtrl* c) {
    form->AddInline(c);
    owned.push_back(c);
    vorntest::RunUntilIdle();
  }

  VLForm* form = nullptr;
  std::vector<VLCtrl*> owned;

 private:
  unsigned width_, height_;
};
