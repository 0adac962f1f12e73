// The settings window: opened modally by menu command 41 over the main
// form, its title bar's drag rule, close box and colours, and MainShell's
// sink registration for its life.
#include "PluginFixture.h"
#include "SettingsFixture.h"

namespace settings_test {
namespace {

class AutoOrderSettingsWindow : public SettingsFixture {};

// The close box's middle in a 700-wide window.
constexpr int kCloseX = 700 - 15, kCloseY = 15;

TEST_F(AutoOrderSettingsWindow, APressInTheCloseBoxClosesOnlyWhenReleasedInside) {
  OpenWindow();
  EXPECT_EQ(win->Title()->Title(), autoorder::GetLangText(700));
  Press(win, kCloseX, kCloseY);
  EXPECT_TRUE(win->Title()->Hover());
  // Still on the title bar and 385 pixels from the press, far beyond the drag distance, so only
  // the press's starting point keeps the window in place.
  MoveTo(win, 300, 15);
  MoveTo(win, 300, 100);
  Release(win, 300, 100);
  ASSERT_FALSE(gone) << "released outside the close box";
  int x = 0, y = 0;
  win->GetPos(x, y);
  EXPECT_EQ(x, 100) << "a press that began in the close box never drags";
  EXPECT_EQ(y, 50);
  EXPECT_TRUE(win->IsShow());
  // The press did not leave the title bar unable to drag.
  Press(win, 200, 15);
  MoveTo(win, 230, 15);
  Release(win, 230, 15);
  win->GetPos(x, y);
  EXPECT_EQ(x, 130);
  Press(win, kCloseX, kCloseY);
  Release(win, kCloseX, kCloseY);
  EXPECT_TRUE(gone) << "pressed and released inside: closed and deleted";
  EXPECT_EQ(shell.removed.size(), 1u);
  // The window has deleted itself by now; clearing the pointer keeps the fixture from using it
  // again.
  win = nullptr;
}

TEST_F(AutoOrderSettingsWindow, NinePixelsBeginADragEightInBothDirectionsDoNot) {
  OpenWindow();
  ASSERT_EQ(shell.sinks.size(), 1u);
  // The cast is needed for a correct comparison, because a base class part may lie at a different
  // address from the window itself.
  EXPECT_EQ(shell.sinks[0], static_cast<korvane::IFrameEvent*>(win));
  EXPECT_EQ(win->OnFrameEvent(1, 0, 0), 0);
  struct Case {
    int dx, dy;
    bool moves;
  };
  int expectX = 100, expectY = 50;
  // A drag needs more than 8 pixels on at least one axis, in either direction. (8, 8) and (-8, -8)
  // leave the window at (100, 50); (9, 0) takes it to (109, 50) and (0, -9) to (109, 41).
  for (const Case& c : {Case{8, 8, false}, Case{-8, -8, false}, Case{9, 0, true}, Case{0, -9, true}}) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    // Mouse points are relative to the window, so the same spot hits the title bar even after an
    // earlier case moved it.
    Press(win, 300, 15);
    MoveTo(win, 300 + c.dx, 15 + c.dy);
    Release(win, 300 + c.dx, 15 + c.dy);
    // The expected place accumulates, since each case starts where the last one left the window.
    if (c.moves) expectX += c.dx, expectY += c.dy;
    int x = 0, y = 0;
    win->GetPos(x, y);
    EXPECT_EQ(x, expectX);
    EXPECT_EQ(y, expectY);
  }
}

TEST_F(AutoOrderSettingsWindow, TheTitleBarTakesEntryTwoAndTheCrossLightsUnderThePointer) {
  for (int skin : {0, 2}) {
    SCOPED_TRACE(skin);
    // The skin is chosen before the window opens, and the expected colour is read afterwards from
    // the same theme.
    UseSkin(skin);
    OpenWindow();
    const D3DCOLORVALUE title = autoorder::ThemeColors::Color(2);
    EXPECT_TRUE(vorntest::ColorNear(Px(win, 200, 3), title)) << vorntest::Describe(Px(win, 200, 3));
    EXPECT_TRUE(vorntest::ColorNear(Px(win, 1, 300), title)) << "the margin shows the title colour";
    // Searches the 16 by 16 pixel square around the close box's middle (x from 677 to 692, y from
    // 7 to 22) for one pixel near the colour. It redraws first, so a hover change since the last
    // drawing is seen.
    const auto crossHas = [&](uint32_t rgb) {
      win->Redraw();
      for (int x = 700 - 23; x < 700 - 7; ++x)
        for (int y = 7; y < 23; ++y)
          if (vorntest::ColorNear(vorntest::Pixel(win, x, y), autoorder::MakeColorF(rgb), 6)) return true;
      return false;
    };
    // Puts the pointer off the title bar first, so the cross is checked unlit before it is checked
    // lit.
    MoveTo(win, 300, 100);
    EXPECT_TRUE(crossHas(0xAAAAAA));
    EXPECT_FALSE(crossHas(0xFFFFFF));
    MoveTo(win, kCloseX, kCloseY);
    EXPECT_TRUE(crossHas(0xFFFFFF));
    Shot(win, "title-hover-skin" + std::to_string(skin));
    CloseWindow();
  }
  // Returns to skin 0, so later tests do not inherit skin 2.
  UseSkin(0);
}

// The real start-up registers the command; picking it runs the window
// modally over the main form.
class AutoOrderSettingsCommand : public aotest::PluginFixture {};

TEST_F(AutoOrderSettingsCommand, CommandFortyOneOpensTheWindowModallyOnGroupZeroItemZero) {
  // Registration comes before Start, because the menu entry is looked up right after start-up.
  autoorder::RegisterSettingsWindow();
  Start();
  const auto menu = std::find_if(w->shell.menus.begin(), w->shell.menus.end(), [](const auto& m) { return m.id == 41; });
  ASSERT_NE(menu, w->shell.menus.end());
  EXPECT_EQ(menu->name, L"config_general");
  ASSERT_EQ(autoorder::TheSettingsStore().GetGroups().size(), 2u);
  EXPECT_EQ(autoorder::TheSettingsStore().GetGroups()[1].items.size(), 6u);
  // The menu callback blocks for as long as the window is open, so everything about the open
  // window is checked from this queued step.
  auto* stepper = new Stepper();
  bool ran = false;
  stepper->Then([&] {
    ran = true;
    VLForm* shown = nullptr;
    // The window is not returned to the caller; it is found through its registration as a
    // MainShell sink, which also proves that it registered.
    for (auto* sink : w->shell.sinks)
      if (auto* settings = dynamic_cast<autoorder::ConfigModalWin*>(sink)) shown = settings;
    auto* settings = static_cast<autoorder::ConfigModalWin*>(shown);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->IsModal());
    int x = 0, y = 0;
    settings->GetPos(x, y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 50);
    unsigned width = 0, height = 0;
    settings->GetSize(width, height);
    EXPECT_EQ(width, 700u);
    EXPECT_EQ(height, 510u);
    EXPECT_EQ(settings->GetFormStyle() & 1, 1);
    EXPECT_EQ(settings->Frame()->HighlightGroup(), 0);
    EXPECT_EQ(settings->Frame()->HighlightIndex(), 0);
    vorntest::MouseMove(settings, kCloseX, kCloseY);
    vorntest::MouseDown(settings, kCloseX, kCloseY);
    // Releasing inside the close box is what ends the modal run and lets the callback return.
    vorntest::MouseUp(settings, kCloseX, kCloseY);
  });
  EXPECT_TRUE(menu->callback(41, nullptr, 0, 0));
  EXPECT_TRUE(ran);
  // Queued work finishes before the sink list is searched for the closed window.
  vorntest::RunUntilIdle();
  EXPECT_TRUE(std::none_of(w->shell.sinks.begin(), w->shell.sinks.end(),
                           [](auto* s) { return dynamic_cast<autoorder::ConfigModalWin*>(s) != nullptr; }))
      << "the closed window left MainShell";
  delete stepper;
}

}  // namespace
}  // namespace settings_test
