// The trade views' controls on the shown main form of a started TradeViews,
// driven by the window layer's synthetic input. A failing test leaves the
// form's picture as tradeviews-<test>.png in the working folder (every test
// does with TRADEVIEWS_TEST_PICTURES set, for looking at them).
#pragma once
#include <algorithm>
#include <cstdlib>
#include <string>

#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/vorn/VCEdit.h"
#include "platform/window/Window.h"

namespace tvtest {

// The box around the pixels of an area that are not its back colour (form
// coordinates, right and bottom exclusive); empty when there are none.
struct Ink {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left; }
  float MidX() const { return (left + right) / 2.0f; }
  float MidY() const { return (top + bottom) / 2.0f; }
};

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
  // The ink on `back` in the area (x, y, right, bottom) as the form draws now.
  Ink InkIn(int x, int y, int right, int bottom, const D3DCOLORVALUE& back) {
    form->Redraw();
    Ink ink{right, bottom, x, y};
    for (int py = y; py < bottom; ++py)
      for (int px = x; px < right; ++px) {
        if (vorntest::ColorNear(vorntest::Pixel(form, px, py), back, 40)) continue;
        ink.left = std::min(ink.left, px);
        ink.top = std::min(ink.top, py);
        ink.right = std::max(ink.right, px + 1);
        ink.bottom = std::max(ink.bottom, py + 1);
      }
    return ink.Empty() ? Ink{} : ink;
  }
  VLForm* form = nullptr;
};

}  // namespace tvtest
