// The login controls' tests: a shown LoginDesk form that records what its
// controls tell it, the light palette, the installation's icon font, and
// pixel checks by palette entry. A failing test saves the forms it names
// (SaveIfFailed) as PNGs beside its output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "KitFormTest.h"
#include "LoginPainter.h"
#include "Palette.h"
#include "RecordingWindow.h"

namespace logintest {

class ControlsTest : public KitFormTest {
 protected:
  void SetUp() override {
    KitFormTest::SetUp();
    logindesk::FillLoginPalette(0);
    if (!logindesk::GetLoginIconFont()->IconFile) logindesk::InstallLoginIconFont(KORVANE_DIST);
    login = new RecordingWindow();
    login->SetPos(60, 60);
    login->SetSize(520, 400);
    login->Show();
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    SaveIfFailed(login, "form");
    delete login;
    KitFormTest::TearDown();
  }
  // After a failure, the form's picture as logindesk-<test>-<tag>.png in
  // the working folder (call it while the form lives).
  void SaveIfFailed(VLForm* f, const char* tag) {
    if (!HasFailure() || f == nullptr) return;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    vorntest::BackBuffer(f)->SavePng("logindesk-" + name + "-" + tag + ".png");
  }
  static const D3DCOLORVALUE& Entry(int n) { return logindesk::PaletteColor(n); }
  // A pixel of the form drawn now as its controls stand.
  static uint32_t Px(VLForm* f, int x, int y) {
    f->Redraw();
    return vorntest::Pixel(f, x, y);
  }
  static bool PxNear(VLForm* f, int x, int y, const D3DCOLORVALUE& c, int tol = 2) {
    return vorntest::ColorNear(Px(f, x, y), c, tol);
  }
  // Pixels of a form rectangle [x0, x1) x [y0, y1) near a palette entry,
  // the form drawn now.
  static int CountNear(VLForm* f, int x0, int y0, int x1, int y1, const D3DCOLORVALUE& c, int tol = 6) {
    f->Redraw();
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += vorntest::ColorNear(vorntest::Pixel(f, x, y), c, tol) ? 1 : 0;
    return n;
  }
  // Pixels that differ clearly from a background colour.
  static int CountInk(VLForm* f, int x0, int y0, int x1, int y1, const D3DCOLORVALUE& back) {
    return (x1 - x0) * (y1 - y0) - CountNear(f, x0, y0, x1, y1, back, 40);
  }
  void Put(VCBaseCtrl* ctrl, float x, float y, float w, float h) {
    ctrl->SetPos(x, y);
    ctrl->SetSize(w, h);
    login->AddInline(ctrl);
    login->Redraw();
    vorntest::RunUntilIdle();
  }

  RecordingWindow* login = nullptr;
};

}  // namespace logintest
