// The fixture of the CF controls' cases: a shown form at (100, 50) in the
// light skin with the installation's text and icon formats, synthetic input
// through the toolkit's test helpers, pixel read-outs of the form's own
// buffer (DIPs are pixels here), and the form's picture under shots/ for a
// failed case.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "CFComboBoxCtrl.h"
#include "TestForms.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "platform/gfx/Gfx.h"

namespace autoorder_controls_test {

class FixedSkin : public autoorder::ThemeSource {
 public:
  explicit FixedSkin(int skin) : skin_(skin) {}
  int GetSkinId() override { return skin_; }
  int GetOption(int) override { return 0; }

 private:
  int skin_;
};

inline void UseSkin(int skin) {
  FixedSkin source(skin);
  autoorder::ThemeColors::Rebuild(&source);
}

// The lists with what the cases read of their state.
template <class List>
class ReadList : public List {
 public:
  using List::List;
  using autoorder::CFComboBoxBase::GetOpenMenu;
  int Count() const { return this->ItemCount(); }
  bool Hovered() const { return this->hover_ != 0; }
  D2D_RECT_F TextRect() const { return this->textRect_; }
  D2D_RECT_F ArrowRect() const { return this->arrowRect_; }
  D3DCOLORVALUE Back() const { return this->back_; }
  D3DCOLORVALUE Frame() const { return this->frame_; }
  D3DCOLORVALUE Text() const { return this->text_; }
  D3DCOLORVALUE ArrowBack() const { return this->arrowBack_; }
};
using Combo = ReadList<autoorder::CFComboBoxCtrl>;
using ComboEx = ReadList<autoorder::CFComboBoxExCtrl>;

// Bounds of matching pixels; left > right when none.
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
};

class ControlsForm : public ::testing::Test {
 protected:
  static constexpr int kFormX = 100, kFormY = 50;

  void SetUp() override {
    vorntest::Prepare();
    if (autoorder::ThemeTextFormats::Get(12) == nullptr) autoorder::ThemeTextFormats::Build(autoorder::Utf8ToWString(KORVANE_DIST));
    UseSkin(0);
    form = new VLForm(nullptr);
    form->SetPos(kFormX, kFormY);
    form->SetSize(800, 400);
    form->SetInlineBgColor(autoorder::MakeColorF(0x7F7F7F));
    form->Show();
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    if (HasFailure() && form) Shot(form, "failed");
    delete form;
    form = nullptr;
    vorntest::RunUntilIdle();
  }

  static void Shot(VLForm* f, const std::string& tag) {
    const std::string dir = std::string(KORVANE_TEST_BINARY_DIR) + "/shots";
    std::filesystem::create_directories(dir);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    f->Redraw();
    vorntest::BackBuffer(f)->SavePng(dir + "/autoorder-" + name + "-" + tag + ".png");
  }
  static uint32_t Px(VLForm* f, int x, int y) { return vorntest::Pixel(f, x, y); }
  static bool Near(VLForm* f, int x, int y, const D3DCOLORVALUE& c, int tol = 2) {
    return vorntest::ColorNear(Px(f, x, y), c, tol);
  }
  // Pixels of [x0, x1) x [y0, y1) near a colour, and their bounds.
  static int Count(VLForm* f, int x0, int y0, int x1, int y1, const D3DCOLORVALUE& c, int tol = 8,
                   Box* bounds = nullptr) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        if (!vorntest::ColorNear(Px(f, x, y), c, tol)) continue;
        ++n;
        if (bounds) {
          bounds->left = std::min(bounds->left, x);
          bounds->top = std::min(bounds->top, y);
          bounds->right = std::max(bounds->right, x + 1);
          bounds->bottom = std::max(bounds->bottom, y + 1);
        }
      }
    return n;
  }
  static void Click(VLForm* f, int x, int y, int button = 1) {
    vorntest::MouseMove(f, x, y);
    vorntest::MouseDown(f, x, y, button);
    vorntest::MouseUp(f, x, y, button);
    vorntest::RunUntilIdle();
  }
  static void DoubleClick(VLForm* f, int x, int y) {
    vorntest::MouseMove(f, x, y);
    vorntest::MouseDown(f, x, y, 1, 1);
    vorntest::MouseUp(f, x, y, 1);
    vorntest::MouseDown(f, x, y, 1, 2);
    vorntest::MouseUp(f, x, y, 1);
    vorntest::RunUntilIdle();
  }
  static void Move(VLForm* f, int x, int y) {
    vorntest::MouseMove(f, x, y);
    vorntest::RunUntilIdle();
  }

  VLForm* form = nullptr;
};

}  // namespace autoorder_controls_test
