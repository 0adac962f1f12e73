// The dialog bases on shown forms, driven by the toolkit's synthetic input:
// placement on the owner and its dimming during modal runs (nested ones
// too), the frame, title bar and body by pixel in two skins, the close
// glyph's hover and its press/release rule, key states, edges, dragging, a
// pop-up without close glyph, the icon state and white title, and the
// spread-options pop-up's press outside. Steps inside a modal run go
// through a form's user messages, which the run's own loop handles. Every
// case saves its pictures under shots/ beside the test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "ModalSteps.h"
#include "BaseDlg.h"
#include "IconFont.h"
#include "TestForms.h"
#include "ThemeColors.h"
#include "Texts.h"
#include "ThemeTextFormats.h"
#include "platform/gfx/Gfx.h"

namespace {

namespace gfx = platform::gfx;
using autoorder::BaseDlg;
using autoorder::BasePopDlg;
using autoorder::ThemeColors;

class SkinTheme : public autoorder::ThemeSource {
 public:
  explicit SkinTheme(int skin) : skin_(skin) {}
  int GetSkinId() override { return skin_; }
  int GetOption(int) override { return 0; }

 private:
  int skin_;
};

// The source is a local that is gone on return, so Rebuild has to take what it needs during the
// call. The table is shared by the whole program, and a skin chosen here stays until the next
// call.
void UseSkin(int skin) {
  SkinTheme theme(skin);
  ThemeColors::Rebuild(&theme);
}

using Stepper = autoorder_controls_test::ModalSteps;

// A modeless dialog that tells when the toolkit deleted it.
class TrackedDlg : public BaseDlg {
 public:
  // The flag may be null; otherwise it must outlive the dialog, because the destructor writes to
  // it.
  TrackedDlg(VLForm* owner, bool modal, bool* deleted) : BaseDlg(owner, modal), deleted_(deleted) {}
  // The cases cannot look at a dialog the toolkit has deleted, so the flag outside it is the only
  // evidence left.
  ~TrackedDlg() override {
    if (deleted_) *deleted_ = true;
  }

 private:
  bool* deleted_;
};

// Counts the two calls that a press on the glyph or outside the window can lead to. Hiding still
// goes on to the base, so visibility stays real, while saving is only counted.
class CountingPopup : public BasePopDlg {
 public:
  explicit CountingPopup(VLForm* owner) : BasePopDlg(owner) {}
  void HideDlg() override {
    ++hides;
    BasePopDlg::HideDlg();
  }
  void SaveConfig() override { ++saves; }
  int hides = 0, saves = 0;
};

constexpr D3DCOLORVALUE kOwnerWhite{1, 1, 1, 1};

class AutoOrderDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    // The formats outlive a case, so they are built only when the lookup still finds none.
    if (autoorder::ThemeTextFormats::Get(12) == nullptr) autoorder::ThemeTextFormats::Build(autoorder::Utf8ToWString(KORVANE_DIST));
    // TearDown does not restore the skin, and some cases end in skin 1 or 2, so each case has to
    // select skin 0 for itself.
    UseSkin(0);
    owner = new VLForm(nullptr);
    // The expected positions follow from this rectangle. A dialog of 360 x 420 is centred at x =
    // 100 + (1000 - 360) / 2 = 420 and y = 50 + (800 - 420) / 2 = 240.
    owner->SetPos(100, 50);
    owner->SetSize(1000, 800);
    owner->SetInlineBgColor(kOwnerWhite);
    owner->Show();
    stepper = new Stepper();
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    // The owner is null when a case has deleted it itself; then there is no picture to take, and
    // the delete below does nothing.
    if (HasFailure() && owner) Shot(owner, "owner-failed");
    delete stepper;
    delete owner;
    vorntest::RunUntilIdle();
  }

  // shots/<case>-<tag>.png beside the test program.
  static void Shot(VLForm* form, const std::string& tag) {
    const std::string dir = std::string(KORVANE_TEST_BINARY_DIR) + "/shots";
    std::filesystem::create_directories(dir);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    form->Redraw();
    vorntest::BackBuffer(form)->SavePng(dir + "/autoorder-" + name + "-" + tag + ".png");
  }
  static uint32_t Px(VLForm* form, int x, int y) {
    // Redraws on each read, so the pixel shows the state of this moment and not the last frame.
    form->Redraw();
    return vorntest::Pixel(form, x, y);
  }
  static bool Near(VLForm* form, int x, int y, const D3DCOLORVALUE& c, int tol = 2) {
    return vorntest::ColorNear(Px(form, x, y), c, tol);
  }
  // Pixels of [x0, x1) x [y0, y1) near a colour.
  static int CountNear(VLForm* form, int x0, int y0, int x1, int y1, const D3DCOLORVALUE& c, int tol = 8) {
    // One redraw serves the whole area. Calling Px for each pixel would draw the form again every
    // time.
    form->Redraw();
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += vorntest::ColorNear(vorntest::Pixel(form, x, y), c, tol) ? 1 : 0;
    return n;
  }
  // The brightest red channel in [x0, x1) x [y0, y1).
  static int MaxRed(VLForm* form, int x0, int y0, int x1, int y1) {
    // As in CountNear, one redraw for the area. An empty area gives 0.
    form->Redraw();
    int m = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) m = std::max(m, gfx::PixelR(vorntest::Pixel(form, x, y)));
    return m;
  }
  // The owner drawn now: white, or white under the 15 % black dim.
  bool OwnerDimmed() const { return gfx::PixelR(Px(owner, 30, 30)) < 225 && gfx::PixelR(Px(owner, 30, 30)) > 210; }
  // Plain white reads 255, and under the dim about 255 * 0.85 = 217. With a tolerance of 1 here
  // and the 211 to 224 window above, no pixel can pass as both.
  bool OwnerPlain() const { return vorntest::ColorNear(Px(owner, 30, 30), kOwnerWhite, 1); }

  // Moves first and lets the form settle, so the hover state is up to date when the button goes
  // down.
  static void Press(VLForm* f, int x, int y, int button = 1) {
    vorntest::MouseMove(f, x, y);
    vorntest::RunUntilIdle();
    vorntest::MouseDown(f, x, y, button);
    vorntest::RunUntilIdle();
  }
  static void Release(VLForm* f, int x, int y, int button = 1) {
    vorntest::MouseUp(f, x, y, button);
    vorntest::RunUntilIdle();
  }
  static void Move(VLForm* f, int x, int y) {
    vorntest::MouseMove(f, x, y);
    vorntest::RunUntilIdle();
  }

  // A case that deletes the owner must set this to null, or TearDown would delete it a second
  // time.
  VLForm* owner = nullptr;
  Stepper* stepper = nullptr;
};

// The close cell's middle of a dialog 360 wide.
constexpr int kCloseX = 360 - 19, kCloseY = 15;

TEST_F(AutoOrderDialogs, AModalDialogIsCentredDimsItsOwnerForTheRunAndEndsMinusOneThroughItsGlyph) {
  const D3DCOLORVALUE planted{0, 0, 1, 0};
  // An unusual colour, blue with alpha 0, is put where the run sets its dim. Finding the same
  // values afterwards proves that the old colour was restored and not replaced by a default.
  owner->SetPopupBgColor(planted);
  bool deleted = false;
  auto* dlg = new TrackedDlg(owner, true, &deleted);
  dlg->SetTitle(L"Modify order");
  bool ran = false;
  // Queued before ShowDlg, which does not return until the run ends. The ran flag matters because
  // the expectations inside would otherwise be skipped without a failure.
  stepper->Then([&] {
    ran = true;
    int x = 0, y = 0;
    dlg->GetPos(x, y);
    EXPECT_EQ(x, 420);
    EXPECT_EQ(y, 240);
    unsigned w = 0, h = 0;
    dlg->GetSize(w, h);
    // No size was set, so 360 x 420 is the dialog's own default.
    EXPECT_EQ(w, 360u);
    EXPECT_EQ(h, 420u);
    EXPECT_TRUE(dlg->IsModal());
    EXPECT_TRUE(OwnerDimmed()) << vorntest::Describe(Px(owner, 30, 30));
    Shot(owner, "owner-during");
    Shot(dlg, "dialog");
    // A press on the glyph neither drags nor closes; releasing elsewhere
    // does nothing.
    Press(dlg, kCloseX, kCloseY);
    EXPECT_TRUE(dlg->IsShow());
    // The button is still down during this move. From a plain title bar point the window would now
    // follow the pointer.
    Move(dlg, 100, 100);
    dlg->GetPos(x, y);
    EXPECT_EQ(x, 420) << "no drag";
    EXPECT_EQ(y, 240);
    Release(dlg, 100, 100);
    EXPECT_TRUE(dlg->IsShow());
    EXPECT_TRUE(dlg->IsModal());
    // The release over it closes; the run ends with the toolkit's loop.
    vorntest::MouseMove(dlg, kCloseX, kCloseY);
    // Sent directly and not through Press and Release, which would pump messages inside the step
    // while the dialog is closing. The run's own loop finishes the work after the step returns.
    vorntest::MouseDown(dlg, kCloseX, kCloseY);
    vorntest::MouseUp(dlg, kCloseX, kCloseY);
  });
  const int result = dlg->ShowDlg();
  EXPECT_TRUE(ran);
  EXPECT_EQ(result, -1);
  vorntest::RunUntilIdle();
  // Looked at only after the idle run above, which gives the toolkit the chance to carry out the
  // deletion. The case must not delete the dialog itself.
  EXPECT_TRUE(deleted) << "closed through the glyph, the toolkit deletes the form";
  EXPECT_TRUE(OwnerPlain()) << vorntest::Describe(Px(owner, 30, 30));
  EXPECT_FALSE(owner->GetPopup()->IsShow());
  D3DCOLORVALUE after;
  owner->GetPopupBgColor(after);
  EXPECT_EQ(after.b, 1.0f);
  EXPECT_EQ(after.a, 0.0f);
}

TEST_F(AutoOrderDialogs, AModalRunInsideAnotherOnTheSameOwnerLeavesTheOuterDimInPlace) {
  auto* outer = new BaseDlg(owner, true);
  outer->SetTitle(L"Outer");
  // Declared outside the steps because the inner step captures it by reference and uses it while
  // the outer step is still waiting in ShowDlg.
  BaseDlg* inner = nullptr;
  int innerResult = 0;
  bool dimmedInInner = false, dimmedAfterInner = false;
  stepper->Then([&] {
    inner = new BaseDlg(owner, true);
    inner->SetTitle(L"Inner");
    inner->SetSize(300, 200);
    // Queued from within the outer step. The loop that inner->ShowDlg starts is what gets to run
    // it.
    stepper->Then([&] {
      dimmedInInner = OwnerDimmed();
      int x = 0, y = 0;
      inner->GetPos(x, y);
      // Centred on the owner and not on the outer dialog: 100 + (1000 - 300) / 2 = 450 and 50 +
      // (800 - 200) / 2 = 350.
      EXPECT_EQ(x, 450);
      EXPECT_EQ(y, 350);
      vorntest::MouseMove(inner, 300 - 19, 15);
      vorntest::MouseDown(inner, 300 - 19, 15);
      vorntest::MouseUp(inner, 300 - 19, 15);
    });
    innerResult = inner->ShowDlg();
    // Read after the inner run has ended and before the outer one is closed, the only moment at
    // which a dim removed too early would show.
    dimmedAfterInner = OwnerDimmed();
    Shot(owner, "after-inner");
    vorntest::MouseMove(outer, kCloseX, kCloseY);
    vorntest::MouseDown(outer, kCloseX, kCloseY);
    vorntest::MouseUp(outer, kCloseX, kCloseY);
  });
  EXPECT_EQ(outer->ShowDlg(), -1);
  EXPECT_EQ(innerResult, -1);
  EXPECT_TRUE(dimmedInInner);
  EXPECT_TRUE(dimmedAfterInner) << "the outer run's dim stays";
  EXPECT_TRUE(OwnerPlain()) << "as before once the outer run ends: " << vorntest::Describe(Px(owner, 30, 30));
  EXPECT_FALSE(owner->GetPopup()->IsShow());
  vorntest::RunUntilIdle();
}

TEST_F(AutoOrderDialogs, AnOwnerDeletedDuringTheRunIsNotTouchedAfterIt) {
  auto* dlg = new BaseDlg(owner, true);
  stepper->Then([&] {
    delete owner;
    // Keeps TearDown off the deleted form.
    owner = nullptr;
    vorntest::MouseMove(dlg, kCloseX, kCloseY);
    vorntest::MouseDown(dlg, kCloseX, kCloseY);
    vorntest::MouseUp(dlg, kCloseX, kCloseY);
  });
  // On its way out the run would normally undo the owner's dim. Here it has to notice that the
  // owner is gone and still return its usual -1.
  EXPECT_EQ(dlg->ShowDlg(), -1);
  vorntest::RunUntilIdle();
}

TEST_F(AutoOrderDialogs, FrameTitleBarBodyAndTitleInkInSkinsZeroAndOne) {
  for (int skin : {0, 1}) {
    UseSkin(skin);
    auto* dlg = new BaseDlg(owner, false);
    dlg->SetTitle(skin == 0 ? L"Cloud stop-loss" : L"云端止损单");
    // A body colour set by the case, so that the points inside the frame can be told from frame
    // and title bar.
    dlg->GetTitleCtrl()->SetBgColor(autoorder::MakeColorF(0x336699));
    EXPECT_EQ(dlg->ShowDlg(), 0) << "modeless: 0 at once";
    vorntest::RunUntilIdle();
    EXPECT_TRUE(dlg->IsShow());
    int x = 0, y = 0;
    dlg->GetPos(x, y);
    EXPECT_EQ(x, 420);
    EXPECT_EQ(y, 240);
    Shot(dlg, "skin" + std::to_string(skin));
    const D3DCOLORVALUE frame = ThemeColors::Color(2), body = autoorder::MakeColorF(0x336699);
    // The expected frame is two pixels wide: x 0, 1, 358 and 359 and y 418 and 419 belong to it,
    // while 2, 357 and 417 are body. The last two points lie in the title bar, which shares the
    // frame's colour, and y 31 is body below it.
    const struct {
      int x, y;
      bool ring;
    } points[] = {{0, 200, true},   {1, 200, true},   {2, 200, false},  {359, 200, true}, {358, 200, true},
                  {357, 200, false}, {180, 419, true}, {180, 418, true}, {180, 417, false}, {180, 31, false},
                  {300, 2, true},    {300, 28, true}};
    for (const auto& p : points)
      EXPECT_TRUE(Near(dlg, p.x, p.y, p.ring ? frame : body))
          << "skin " << skin << " at " << p.x << "," << p.y << ": " << vorntest::Describe(Px(dlg, p.x, p.y));
    // The area begins right of the icon and ends left of the close cell, so only the title's
    // letters can add to the count.
    EXPECT_GT(CountNear(dlg, 35, 0, 300, 30, ThemeColors::Color(1), 30), 20) << "title ink in entry 1";
    EXPECT_GT(CountNear(dlg, 0, 0, 26, 30, ThemeColors::Color(1), 60), 5) << "the default icon glyph";
    delete dlg;
    vorntest::RunUntilIdle();
  }
}

TEST_F(AutoOrderDialogs, TheCloseGlyphIsOpaqueWhileHoveredAndHalfTransparentAfterLeaving) {
  auto* dlg = new BaseDlg(owner, false);
  dlg->ShowDlg();
  vorntest::RunUntilIdle();
  const int titleRed = gfx::PixelR(Px(dlg, 300, 3));  // entry 2 under the glyph
  Move(dlg, kCloseX, kCloseY);
  // The area is the close cell, x 334 to 347. Taking its brightest pixel finds the glyph's ink
  // without depending on the glyph's shape.
  const int hot = MaxRed(dlg, 360 - 26, 0, 360 - 12, 30);
  Shot(dlg, "hot");
  Move(dlg, 200, 15);
  const int cold = MaxRed(dlg, 360 - 26, 0, 360 - 12, 30);
  EXPECT_GT(hot, 245) << "alpha 1.0";
  // White at half alpha lies midway between 255 and the title bar's own red: a bar with red 51
  // would give (255 + 51) / 2 = 153.
  EXPECT_NEAR(cold, (255 + titleRed) / 2, 12) << "alpha 0.5";
  Move(dlg, kCloseX, kCloseY);
  EXPECT_GT(MaxRed(dlg, 360 - 26, 0, 360 - 12, 30), 245);
  // The pointer leaves from the glyph with no further move inside the window, so the hover has to
  // end through the leave message alone.
  vorntest::MouseLeaveWindow(dlg);
  vorntest::RunUntilIdle();
  EXPECT_NEAR(MaxRed(dlg, 360 - 26, 0, 360 - 12, 30), cold, 2);
  delete dlg;
}

TEST_F(AutoOrderDialogs, OnlyAPlainLeftPressInsideTheTitleBarOffTheCloseCellDrags) {
  auto* dlg = new BaseDlg(owner, false);
  dlg->ShowDlg();
  vorntest::RunUntilIdle();
  // The rows mark the limits: the outermost pixels of the bar, x 0, y 0 and y 30, do not drag, and
  // the close cell's own edges at 334 and 348 count as outside the cell and do.
  const struct {
    const char* what;
    int x, y;
    unsigned held;  // a key held down during the press
    bool drags;
  } cases[] = {
      {"title bar", 100, 15, 0, true},
      {"top edge", 100, 0, 0, false},
      {"bottom edge of the title bar", 100, 30, 0, false},
      {"left edge", 0, 15, 0, false},
      {"body", 100, 100, 0, false},
      {"close cell", kCloseX, kCloseY, 0, false},
      {"close cell's left edge (outside it)", 360 - 26, 15, 0, true},
      {"close cell's right edge (outside it)", 360 - 12, 15, 0, true},
      {"with Shift", 100, 15, VK_SHIFT, false},
      {"with Ctrl", 100, 15, VK_CONTROL, false},
      {"with the right button", 100, 15, VK_RBUTTON, false},
  };
  for (const auto& c : cases) {
    // The right button goes down first and stays down, so the left press that follows is not a
    // plain one. Keys are held in the same way.
    if (c.held == VK_RBUTTON) {
      Press(dlg, c.x, c.y, 2);
    } else if (c.held) {
      vorntest::KeyDown(dlg, c.held);
      vorntest::RunUntilIdle();
    }
    Press(dlg, c.x, c.y);
    // A drag moves the window with the pointer (positions relative to it).
    Move(dlg, c.x + 7, c.y + 5);
    int x = 0, y = 0;
    dlg->GetPos(x, y);
    // The move is 7 right and 5 down, so a dragged window goes from (420, 240) to (427, 245).
    EXPECT_EQ(x, c.drags ? 427 : 420) << c.what;
    EXPECT_EQ(y, c.drags ? 245 : 240) << c.what;
    // Where the pointer is: on the grabbed point of a dragged window (never
    // inside the close cell here: a release there would close the dialog).
    if (c.drags) {
      // The window has moved along with the pointer, which is therefore back at the grabbed point
      // in window coordinates.
      Release(dlg, c.x, c.y);
    } else {
      Release(dlg, c.x + 7, c.y + 5);
    }
    if (c.held == VK_RBUTTON) {
      Release(dlg, c.x, c.y, 2);
    } else if (c.held) {
      vorntest::KeyUp(dlg, c.held);
      vorntest::RunUntilIdle();
    }
    // A drag that had survived the release would move the window again here.
    Move(dlg, c.x + 20, c.y + 20);
    dlg->GetPos(x, y);
    EXPECT_EQ(x, c.drags ? 427 : 420) << c.what << ": the release ended the drag";
    EXPECT_TRUE(dlg->IsShow()) << c.what;
    // Back to the start, since the next row expects 420 and 240 as its base.
    dlg->SetPos(420, 240);
  }
  // A release on the close cell's edge is outside it: nothing closes.
  Press(dlg, 100, 100);
  // Both edges lie just outside the close cell. The press was in the body, so this covers the
  // release side of the rule.
  Release(dlg, 360 - 26, 15);
  Release(dlg, 360 - 12, 15);
  EXPECT_TRUE(dlg->IsShow());
  delete dlg;
}

TEST_F(AutoOrderDialogs, ADragKeepsTheGrabbedPointUnderThePointerAndARightReleaseKeepsIt) {
  auto* dlg = new BaseDlg(owner, false);
  dlg->ShowDlg();
  vorntest::RunUntilIdle();
  Press(dlg, 100, 15);
  // The pointer 30 right and 20 down of where it grabbed (window-relative
  // positions: the window follows, so the grabbed point is under it again).
  Move(dlg, 130, 35);
  int x = 0, y = 0;
  dlg->GetPos(x, y);
  // Each expected position is the last one plus the pointer's distance from the grabbed point
  // (100, 15): 420 + 30 and 240 + 20 here.
  EXPECT_EQ(x, 450);
  EXPECT_EQ(y, 260);
  Move(dlg, 90, 10);
  dlg->GetPos(x, y);
  // Relative to the moved window, (90, 10) is 10 left and 5 up of the grabbed point: 450 - 10 and
  // 260 - 5.
  EXPECT_EQ(x, 440);
  EXPECT_EQ(y, 255);
  // The right button pressed and released meanwhile: the drag goes on.
  vorntest::MouseDown(dlg, 100, 15, 2);
  vorntest::RunUntilIdle();
  vorntest::MouseUp(dlg, 100, 15, 2);
  vorntest::RunUntilIdle();
  Move(dlg, 110, 15);
  dlg->GetPos(x, y);
  // Still following after the right button's release: 10 right of the grabbed point takes 440 to
  // 450.
  EXPECT_EQ(x, 450);
  EXPECT_EQ(y, 255);
  Release(dlg, 100, 15);
  Move(dlg, 150, 40);
  dlg->GetPos(x, y);
  EXPECT_EQ(x, 450) << "no drag after the left release";
  EXPECT_EQ(y, 255);
  delete dlg;
}

TEST_F(AutoOrderDialogs, AModelessDialogClosedThroughItsGlyphIsDeletedByTheToolkit) {
  bool deleted = false;
  auto* dlg = new TrackedDlg(owner, false, &deleted);
  dlg->ShowDlg();
  vorntest::RunUntilIdle();
  Press(dlg, kCloseX, kCloseY);
  Release(dlg, kCloseX, kCloseY);
  // Gives the toolkit its chance to delete the closed form before the flag is read.
  vorntest::RunUntilIdle();
  EXPECT_TRUE(deleted);
}

TEST_F(AutoOrderDialogs, APopupWithCloseHiddenHasNoGlyphAndNeverClosesFromItsTitle) {
  auto* pop = new CountingPopup(owner);
  pop->SetSize(360, 300);
  pop->SetTitle(L"Line order");
  pop->SetCloseHidden(true);
  ASSERT_TRUE(pop->ShowDlg());
  vorntest::RunUntilIdle();
  Shot(pop, "no-close");
  const D2D_RECT_F cell = pop->GetTitleCtrl()->CloseRect();
  EXPECT_EQ(cell.right - cell.left, 0);
  // All 14 * 30 = 420 pixels of the cell's place must be plain title bar, so a single pixel of
  // glyph ink fails the check.
  EXPECT_EQ(CountNear(pop, 360 - 26, 0, 360 - 12, 30, ThemeColors::Color(2), 4), 14 * 30) << "no glyph ink";
  Move(pop, kCloseX, kCloseY);
  EXPECT_EQ(CountNear(pop, 360 - 26, 0, 360 - 12, 30, ThemeColors::Color(2), 4), 14 * 30) << "nothing hovered";
  Press(pop, kCloseX, kCloseY);
  Release(pop, kCloseX, kCloseY);
  EXPECT_TRUE(pop->IsShow());
  EXPECT_EQ(pop->hides, 0);
  // With the glyph the same release hides it (and keeps it).
  pop->SetCloseHidden(false);
  Press(pop, kCloseX, kCloseY);
  Release(pop, kCloseX, kCloseY);
  EXPECT_FALSE(pop->IsShow());
  EXPECT_EQ(pop->hides, 1);
  // ToggleShow returns true both when it shows and when it hides, so the result does not tell the
  // new state; IsShow does.
  EXPECT_TRUE(pop->ToggleShow());
  EXPECT_TRUE(pop->IsShow());
  EXPECT_TRUE(pop->ToggleShow());
  EXPECT_FALSE(pop->IsShow());
  // The second toggle hid the pop-up through HideDlg as well, which makes two with the press on
  // the glyph.
  EXPECT_EQ(pop->hides, 2);
  // A pop-up closed through its glyph is only hidden and can be shown again, so the case has to
  // delete it. A BaseDlg closed that way is deleted by the toolkit.
  delete pop;
}

TEST_F(AutoOrderDialogs, IconStateOneIsGreenInEverySkinAndAWhiteTitleIsWhite) {
  for (int skin : {0, 1, 2}) {
    UseSkin(skin);
    auto* pop = new BasePopDlg(owner);
    pop->SetSize(360, 300);
    pop->SetTitle(L"Price alert");
    pop->SetTitleIcon(autoorder::kGlyphDialogIcon, 1);
    pop->ShowDlg();
    vorntest::RunUntilIdle();
    // State 1 draws the icon in entry 0 whatever the skin, and the next check pins that entry's
    // green at full.
    EXPECT_GT(CountNear(pop, 0, 0, 26, 30, ThemeColors::Color(0), 60), 5) << "skin " << skin;
    EXPECT_EQ(ThemeColors::Color(0).g, 1.0f);
    Shot(pop, "green-skin" + std::to_string(skin));
    pop->SetTitleButton(autoorder::kGlyphDialogIcon, false);
    EXPECT_EQ(CountNear(pop, 0, 0, 26, 30, ThemeColors::Color(0), 60), 0) << "state 0 draws in entry 1";
    EXPECT_GT(CountNear(pop, 0, 0, 26, 30, ThemeColors::Color(1), 60), 5);
    // From here the icon's whole place, 26 * 30 = 780 pixels, has to be bare title bar.
    pop->ShowTitleButton(false);
    EXPECT_EQ(CountNear(pop, 0, 0, 26, 30, ThemeColors::Color(2), 2), 26 * 30) << "the glyph hidden";
    pop->SetWhiteTitle(true);
    // Tolerance 0: the white title has to be pure white, with nothing of the bar's colour blended
    // in.
    EXPECT_TRUE(Near(pop, 200, 5, kOwnerWhite, 0)) << vorntest::Describe(Px(pop, 200, 5));
    EXPECT_TRUE(Near(pop, 0, 150, ThemeColors::Color(2))) << "the frame keeps entry 2";
    delete pop;
    vorntest::RunUntilIdle();
  }
}

TEST_F(AutoOrderDialogs, TheSpreadOptionsPopupHidesAndSavesOnAPressOutsideAndIsNeverDragged) {
  auto* spread = new CountingPopup(owner);
  spread->SetSize(420, 377);
  // Registers this one pop-up for the rule about presses outside. The second pop-up, never
  // registered, is the counterexample further down.
  autoorder::SetSpreadOptionsPopup(spread);
  auto* other = new CountingPopup(owner);
  other->SetSize(200, 100);
  ASSERT_TRUE(spread->ShowDlg());
  vorntest::RunUntilIdle();
  int x0 = 0, y0 = 0;
  spread->GetPos(x0, y0);
  EXPECT_EQ(x0, 390);
  // Centring drops the half: 50 + (800 - 377) / 2 would be 261.5.
  EXPECT_EQ(y0, 261);
  // A press inside captures (no drag), so the next press reaches it
  // wherever it falls.
  Press(spread, 100, 15);
  Move(spread, 160, 60);
  int x = 0, y = 0;
  spread->GetPos(x, y);
  EXPECT_EQ(x, x0) << "never dragged";
  EXPECT_EQ(y, y0);
  Release(spread, 160, 60);
  EXPECT_TRUE(spread->IsShow());
  EXPECT_EQ(spread->hides, 0);
  // The window is 420 wide, so x 500 is outside it. The press still arrives because of the capture
  // taken by the earlier one.
  Press(spread, 500, 200);  // right of the window
  EXPECT_FALSE(spread->IsShow());
  EXPECT_EQ(spread->hides, 1);
  EXPECT_EQ(spread->saves, 1);
  // Lets the button go again although the pop-up is already hidden, so the second half starts with
  // no button held.
  Release(spread, 500, 200);

  // Another pop-up pressed outside with the same capture does neither.
  ASSERT_TRUE(other->ShowDlg());
  vorntest::RunUntilIdle();
  Press(other, 100, 15);
  // The first press takes the capture and this one falls outside the 200 x 100 window. An ordinary
  // pop-up must stay open and save nothing.
  Press(other, 400, 300);
  Release(other, 400, 300);
  EXPECT_TRUE(other->IsShow());
  EXPECT_EQ(other->hides + other->saves, 0);

  delete spread;
  // The registration is a plain pointer, so the destructor has to clear it or the getter would
  // hand out a dead pop-up.
  EXPECT_EQ(autoorder::GetSpreadOptionsPopup(), nullptr) << "a destroyed pop-up is forgotten";
  delete other;
}

TEST_F(AutoOrderDialogs, WithoutAnOwnerNothingShows) {
  auto* dlg = new BaseDlg(nullptr, true);
  // The dialog is modal, so 0 instead of -1 shows that no run took place.
  EXPECT_EQ(dlg->ShowDlg(), 0);
  EXPECT_FALSE(dlg->IsShow());
  auto* pop = new BasePopDlg(nullptr);
  EXPECT_FALSE(pop->ShowDlg());
  // True again although nothing could be shown, so callers must ask IsShow.
  EXPECT_TRUE(pop->ToggleShow());
  EXPECT_FALSE(pop->IsShow());
  EXPECT_EQ(pop->GetTitleHeight(), 30);
  EXPECT_EQ(pop->GetBorderWidth(), 1.0f);
  delete pop;
  delete dlg;
}

TEST_F(AutoOrderDialogs, CtrlToScreenAddsTheFormPositionOnlyForAnAttachedControl) {
  auto* parent = new vorntest::PaintCtrl();
  parent->SetPos(5, 6);
  parent->SetSize(200, 200);
  auto* child = new vorntest::PaintCtrl();
  child->SetPos(10, 20);
  child->SetSize(50, 50);
  parent->AddChild(child);
  int x = 3, y = 4;
  // On failure the coordinates must stay as they were, which the next two checks confirm.
  EXPECT_FALSE(autoorder::CtrlToScreen(child, x, y)) << "not on a form yet";
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_FALSE(autoorder::CtrlToScreen(nullptr, x, y));
  // Only the parent is put on the form; the child counts as attached through it.
  owner->AddInline(parent);
  EXPECT_TRUE(autoorder::CtrlToScreen(child, x, y));
  // The sum runs up the chain: form 100, parent 5, child 10 and the point's own 3 make 118.
  // Downwards it is 50 + 6 + 20 + 4 = 80.
  EXPECT_EQ(x, 100 + 5 + 10 + 3);
  EXPECT_EQ(y, 50 + 6 + 20 + 4);
}

}  // namespace
