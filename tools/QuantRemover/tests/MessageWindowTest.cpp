// The final message drawn as the trader sees it, in the three languages with
// the installation's fonts: every text whole, the OK button where clicks
// find it; and the window shown on the offscreen driver, ended by Enter and
// by a click on OK.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "MessageWindow.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/TextRunWatch.h"
#include "platform/window/Window.h"

namespace quantremover {
namespace {

namespace gfx = platform::gfx;
namespace win = platform::window;

TEST(QuantRemoverMessage, EachLanguagesMessageIsDrawnWholeWithItsButton) {
  ASSERT_TRUE(gfx::Startup(std::string(KORVANE_DIST) + "/config/fonts.conf"));
  for (std::uint16_t language : {2052, 1028, 1033}) {
    SCOPED_TRACE(language);
    auto target = gfx::RenderTarget::CreateImageTarget(kMessageWidth, kMessageHeight, 96, 96, gfx::AlphaMode::Ignore);
    ASSERT_NE(target, nullptr);
    gfx::StartTextRunWatch();
    DrawMessage(*target, TextsFor(language), language);
    const std::vector<gfx::CutTextRun> cut = gfx::StopTextRunWatch();
    for (const auto& run : cut) ADD_FAILURE() << "cut text run of " << run.text.size() << " characters";
    // Ink in the message's row, and the OK button's frame where its box is.
    int dark = 0;
    for (int x = 10; x < kMessageWidth - 10; ++x)
      for (int y = 40; y < OkButton().top; ++y)
        if ((target->ReadPixel(x, y) & 0xFF) < 0x80) ++dark;
    EXPECT_GT(dark, 40) << "the message text shows";
    const Box ok = OkButton();
    EXPECT_EQ(target->ReadPixel(ok.left, (ok.top + ok.bottom) / 2) & 0xFFFFFF, 0x3373CCu);
    target->SavePng(std::string(KORVANE_TEST_BINARY_DIR) + "/quantremover-message-" + std::to_string(language) +
                    ".png");
  }
}

// The window on whatever driver the tests run with (offscreen, or Xvfb's
// x11), ended by input as the trader would end it; a click beside OK and
// other keys do not end it.
TEST(QuantRemoverMessage, TheWindowEndsWithEnterOrAClickOnOkAndNothingElse) {
  auto run = [](MessageWindow& window, int steps) {
    for (int i = 0; i < steps; ++i)
      if (!window.Step(20)) return true;
    return false;
  };
  auto key = [](win::Window* w, unsigned vkey) {
    win::InputEvent e;
    e.window = w;
    e.vkey = vkey;
    e.kind = win::InputEvent::Kind::KeyDown;
    win::InjectEvent(e);
    e.kind = win::InputEvent::Kind::KeyUp;
    win::InjectEvent(e);
  };
  auto click = [](win::Window* w, int x, int y) {
    win::InputEvent e;
    e.window = w;
    e.x = x;
    e.y = y;
    for (auto kind : {win::InputEvent::Kind::MouseMove, win::InputEvent::Kind::MouseDown, win::InputEvent::Kind::MouseUp}) {
      e.kind = kind;
      win::InjectEvent(e);
    }
  };
  const Box ok = OkButton();
  {
    MessageWindow window;
    ASSERT_TRUE(window.Open(TextsFor(2052), 2052)) << "the test's display opens";
    key(window.Window(), 'A');
    click(window.Window(), ok.left - 20, ok.top + 5);
    EXPECT_FALSE(run(window, 30)) << "neither a letter nor a click beside OK answers it";
    key(window.Window(), VK_RETURN);
    EXPECT_TRUE(run(window, 500));
  }
  {
    MessageWindow window;
    ASSERT_TRUE(window.Open(TextsFor(1033), 1033));
    click(window.Window(), (ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    EXPECT_TRUE(run(window, 500));
  }
}

}  // namespace
}  // namespace quantremover
