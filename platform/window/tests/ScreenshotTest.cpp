// A real window on an X display (Xvfb in CI): a drawn target is presented and
// the screen itself is read back through Xlib, so what reaches the display is
// checked, not our own copy. Skipped visibly without a display.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

#ifdef KORVANE_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform::window {
namespace {

#ifdef KORVANE_HAVE_X11
struct Rgb {
  int r, g, b;
};

Rgb ScreenPixel(Display* d, int x, int y) {
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return {-1, -1, -1};
  unsigned long p = XGetPixel(img, 0, 0);
  auto channel = [p](unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    unsigned long max = mask >> shift;
    return static_cast<int>(((p & mask) >> shift) * 255 / max);
  };
  Rgb out{channel(img->red_mask), channel(img->green_mask), channel(img->blue_mask)};
  XDestroyImage(img);
  return out;
}
#endif

TEST(ScreenshotTest, PresentedTargetReachesTheScreen) {
#ifndef KORVANE_HAVE_X11
  GTEST_SKIP() << "built without Xlib";
#else
  const char* display = getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set: no X server to draw on";
  // This case alone uses the real display; the others keep their driver.
  struct DriverScope {
    std::string saved;
    bool had;
    DriverScope() : had(getenv("SDL_VIDEODRIVER") != nullptr) {
      if (had) saved = getenv("SDL_VIDEODRIVER");
      setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    ~DriverScope() {
      Shutdown();
      if (had)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
      else
        unsetenv("SDL_VIDEODRIVER");
    }
  } driver;
  ASSERT_TRUE(Startup()) << "an X display is set but cannot be opened";
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  {
    WindowParams p;
    p.x = 100;
    p.y = 120;
    p.width = 120;
    p.height = 80;
    p.title = L"截图";
    auto w = Window::Create(p);
    ASSERT_NE(w, nullptr);
    w->Show(SW_SHOW);
    auto target = gfx::RenderTarget::CreateImageTarget(120, 80, 96, 96, gfx::AlphaMode::Ignore);
    target->BeginDraw();
    target->Clear({1, 0, 0, 1});
    target->FillRectangle({60, 0, 120, 80}, gfx::SolidBrush({0, 0, 1, 1}));
    target->FillRoundedRectangle({{10, 10, 50, 70}, 8, 8}, gfx::SolidBrush({0, 1, 0, 1}));
    ASSERT_EQ(target->EndDraw(), 0);

    // Mapping is asynchronous: present on every paint until the screen shows
    // it. Other programs' windows on the same display (the tests running
    // beside this one) may come over it: it is raised again whenever one does.
    bool seen = false;
    Rgb left{}, right{}, green{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!seen && std::chrono::steady_clock::now() < deadline) {
      WaitMessage(50);
      Message m;
      while (PeekMessage(m)) {
      }
      if (w->IsCovered()) w->Raise();
      w->Present(*target);
      XSync(x, False);
      const POINT at = w->GetPos();
      left = ScreenPixel(x, at.x + 5, at.y + 5);
      right = ScreenPixel(x, at.x + 100, at.y + 40);
      green = ScreenPixel(x, at.x + 30, at.y + 40);
      seen = left.r > 200 && left.b < 50 && right.b > 200 && right.r < 50 && green.g > 200 && green.r < 50;
    }
    EXPECT_TRUE(seen) << "left " << left.r << "," << left.g << "," << left.b << " right " << right.r << ","
                      << right.g << "," << right.b << " green " << green.r << "," << green.g << "," << green.b;
  }
  XCloseDisplay(x);
#endif
}

}  // namespace
}  // namespace platform::window
