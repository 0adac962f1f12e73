// The trade views' controls on the shown main form of a started TradeViews,
// driven by the window layer's synthetic input. A failing test leaves the
// form's picture as tradeviews-<test>.png in the working folder (every test
// does with TRADEVIEWS_TEST_PICTURES set, for looking at them).
#pragma once
#include <cstdlib>
#include <string>

#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/vorn/VCEdit.h"
#include "platform/window/Window.h"

namespace tvtest {

inline std::wstring TextOf(const VCEdit* edit) {
  wchar_t buf[512] = {};
  edit->GetText(buf, 512);
  return buf;
}

class ControlsTest : public TradeViewsTest {
 protected:
  void SetUp() override {
    TradeViewsTest::SetUp();
    Start();
    form = mainForm_;
    form->Show();
    Pump();
  }
  void TearDown() override {
    if (HasFailure() || std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr) {
      form->Redraw();
      const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      vorntest::BackBuffer(form)->SavePng("tradeviews-" + name + ".png");
    }
    TradeViewsTest::TearDown();
  }
  static void ClickOn(VLForm* f, int x, int y, int clicks = 1) {
    vorntest::MouseMove(f, x, y);
    vorntest::MouseDown(f, x, y, 1, clicks);
    vorntest::MouseUp(f, x, y);
    Pump();
  }
  void Click(int x, int y, int clicks = 1) { ClickOn(form, x, y, clicks); }
  static void WheelOn(VLForm* f, int x, int y, int notches) {
    vorntest::MouseWheel(f, x, y, notches);
    Pump();
  }
  static void KeyOn(VLForm* f, unsigned vkey) {
    vorntest::KeyDown(f, vkey);
    Pump();
    vorntest::KeyUp(f, vkey);
    Pump();
  }
  void Key(unsigned vkey) { KeyOn(form, vkey); }
  void Type(const std::wstring& text) {
    vorntest::TypeText(form, text);
    Pump();
  }
  // A pixel of the form drawn now as its controls stand.
  std::uint32_t Px(int x, int y) {
    form->Redraw();
    return vorntest::Pixel(form, x, y);
  }
  VLForm* form = nullptr;
};

}  // namespace tvtest
