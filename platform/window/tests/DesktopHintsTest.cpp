// What the desktop knows of our windows besides their pixels: the stacking
// of owned windows over their owner and whether a window is covered (on
// every driver), and on a real X display (Xvfb in CI, no window manager)
// the name, class hint and transient-for hint a window manager reads, read
// back through Xlib. The X cases skip visibly without a display.
#include <gtest/gtest.h>
#include <unistd.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "WindowFixture.h"
#include "platform/window/Window.h"

#ifdef KORVANE_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform::window {
namespace {

using Stacking = WindowFixture;

// Two overlapping forms and one that lies apart; an owned window over the
// first; a pop-up over the second.
TEST_F(Stacking, AWindowIsCoveredOnlyByAnOverlappingWindowAboveIt) {
  Window* a = Make(100, 100, 300, 200);
  Window* b = Make(250, 150, 300, 200);
  Window* apart = Make(900, 100, 100, 100);
  a->Show(SW_SHOW);
  b->Show(SW_SHOW);
  apart->Show(SW_SHOW);
  EXPECT_TRUE(a->IsCovered()) << "b was shown later, over a's right part";
  EXPECT_FALSE(b->IsCovered());
  EXPECT_FALSE(apart->IsCovered()) << "a window shown later that does not overlap covers nothing";

  a->Raise();
  EXPECT_FALSE(a->IsCovered());
  EXPECT_TRUE(b->IsCovered());

  Window* owned = Make(120, 120, 100, 80, WindowKind::TopLevel, a);
  owned->Show(SW_SHOWNA);
  Window* popup = Make(260, 160, 50, 50, WindowKind::Popup, b);
  popup->Show(SW_SHOWNA);
  b->Raise();
  EXPECT_FALSE(b->IsCovered()) << "its own pop-up lies above it";
  EXPECT_TRUE(a->IsCovered());
  EXPECT_FALSE(owned->IsCovered()) << "b lies elsewhere";

  // Raising the owner keeps what it owns above it.
  a->Raise();
  EXPECT_FALSE(owned->IsCovered());
  EXPECT_FALSE(a->IsCovered()) << "a window it owns does not bury it";
  b->Show(SW_HIDE);
  EXPECT_FALSE(b->IsCovered()) << "a hidden window is not covered";
}

TEST_F(Stacking, FocusingTheOwnerLeavesTheOwnedWindowInSight) {
  Window* main = Make(0, 0, 800, 600);
  Window* order = Make(200, 150, 400, 200, WindowKind::TopLevel, main);
  main->Show(SW_SHOW);
  order->Show(SW_SHOW);
  main->SetFocus();  // a click on the main window
  EXPECT_FALSE(order->IsCovered());
  EXPECT_TRUE(main->HasFocus());
}

#ifdef KORVANE_HAVE_X11

// Runs a case on the real display with SDL's x11 driver, leaving the other
// cases their driver.
class X11Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set: no X server to ask";
    had_ = getenv("SDL_VIDEODRIVER") != nullptr;
    if (had_) saved_ = getenv("SDL_VIDEODRIVER");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    active_ = true;
    ASSERT_TRUE(Startup()) << "an X display is set but cannot be opened";
    ASSERT_EQ(VideoDriver(), "x11");
    x_ = XOpenDisplay(nullptr);
    ASSERT_NE(x_, nullptr);
  }
  void TearDown() override {
    if (!active_) return;
    windows_.clear();
    if (x_) XCloseDisplay(x_);
    Shutdown();
    if (had_)
      setenv("SDL_VIDEODRIVER", saved_.c_str(), 1);
    else
      unsetenv("SDL_VIDEODRIVER");
  }
  Window* Make(const std::wstring& title, int x, int y, int w, int h, WindowKind kind = WindowKind::TopLevel,
               Window* owner = nullptr) {
    WindowParams p;
    p.kind = kind;
    p.owner = owner;
    p.title = title;
    p.x = x;
    p.y = y;
    p.width = w;
    p.height = h;
    windows_.push_back(Window::Create(p));
    EXPECT_NE(windows_.back(), nullptr);
    return windows_.back().get();
  }
  // The UTF-8 _NET_WM_NAME of an X window, empty when it has none.
  std::string NetName(::Window w) {
    XSync(x_, False);
    Atom name = XInternAtom(x_, "_NET_WM_NAME", False), utf8 = XInternAtom(x_, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(x_, w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
      out.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
    }
    return out;
  }
  // False only for a window another process made (its _NET_WM_PID, which
  // SDL sets, names another process): test processes share the display and
  // make windows of the same names.
  bool OursOrUnknown(::Window w) {
    Atom pid = XInternAtom(x_, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool ours = true;
    if (XGetWindowProperty(x_, w, pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data) {
      if (format == 32 && count == 1) ours = *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(::getpid());
      XFree(data);
    }
    return ours;
  }
  // Our window on the display, found by its name among the root's children
  // (no window manager reparents them under Xvfb).
  // Other test processes may share the display: a window of theirs can go
  // between the listing and the read, which must not end this process.
  // The window of that name, waited for (5 s at most): SDL's own connection
  // sends a new window to the server when it next talks to it, which a
  // loaded machine may not have done yet when the test asks.
  ::Window Find(const std::string& utf8Name) {
    ::Window found = FindNow(utf8Name);
    for (int i = 0; i < 500 && found == 0; ++i) {
      Message m;
      while (PeekMessage(m)) {
      }
      WaitMessage(10);
      found = FindNow(utf8Name);
    }
    return found;
  }
  ::Window FindNow(const std::string& utf8Name) {
    XSync(x_, False);
    auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ::Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    ::Window found = 0;
    if (XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &kids, &n)) {
      for (unsigned i = 0; i < n && !found; ++i)
        if (NetName(kids[i]) == utf8Name && OursOrUnknown(kids[i])) found = kids[i];
      if (kids) XFree(kids);
    }
    XSync(x_, False);
    XSetErrorHandler(previous);
    return found;
  }
  // Positions in one reading of the root's stacking, bottom first; -1 for
  // a window not there. One reading for all: other processes on the display
  // add and remove windows between two readings, which shifts the positions.
  std::vector<int> StackIndexes(const std::vector<::Window>& windows) {
    std::vector<int> at(windows.size(), -1);
    ::Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &kids, &n)) {
      for (unsigned i = 0; i < n; ++i)
        for (std::size_t k = 0; k < windows.size(); ++k)
          if (kids[i] == windows[k]) at[k] = int(i);
      if (kids) XFree(kids);
    }
    return at;
  }
  ::Window TransientFor(::Window w) {
    XSync(x_, False);
    ::Window to = 0;
    return XGetTransientForHint(x_, w, &to) ? to : 0;
  }
  // The hint once it is `want`, or as it stands after about five seconds:
  // the window layer changes it over its own display connection, which the
  // server may take after this one's question.
  ::Window TransientForOnce(::Window w, ::Window want) {
    ::Window now = TransientFor(w);
    for (int i = 0; i < 100 && now != want; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      now = TransientFor(w);
    }
    return now;
  }

  Display* x_ = nullptr;
  std::vector<std::unique_ptr<Window>> windows_;
  bool active_ = false, had_ = false;
  std::string saved_;
};

// An X request about a window that is gone (a window can go between a call
// and the server's answer) is an error the desktop reports after the fact:
// the program logs it and goes on; Xlib's own handler would end it.
TEST_F(X11Desktop, AnErrorAboutAGoneWindowLeavesTheProgramRunning) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.format = 32;
  event.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
  const ::Window gone = 0x1fffff0;  // no window of any client on this display
  event.xclient.window = gone;
  XSendEvent(x_, gone, False, NoEventMask, &event);
  XSync(x_, False);
  Window* w = Make(L"still here", 10, 10, 120, 80);
  w->Show(SW_SHOW);
  EXPECT_NE(Find("still here"), 0u) << "the program went on after the error";
}

TEST_F(X11Desktop, TheTitleAndTheClassHintNameEachWindowForTheWindowManager) {
  const struct {
    WindowKind kind;
    const char* resName;
  } kinds[] = {
      {WindowKind::TopLevel, "korvane-form"},
      {WindowKind::Tool, "korvane-tool"},
      {WindowKind::Popup, "korvane-popup"},
      {WindowKind::Tooltip, "korvane-tooltip"},
  };
  int n = 0;
  for (const auto& k : kinds) {
    const std::wstring title = L"class SVLForm " + std::to_wstring(n++);
    Window* w = Make(title, 10, 10, 50, 40, k.kind);
    ::Window xw = Find(std::string(title.begin(), title.end()));
    ASSERT_NE(xw, 0u) << k.resName;
    w->SetTitle(L"闪电下单");
    // SDL's own connection sends the name when it next talks to the server:
    // the loop turns until the server holds it (5 s at most).
    const std::string want = "\xE9\x97\xAA\xE7\x94\xB5\xE4\xB8\x8B\xE5\x8D\x95";
    for (int i = 0; i < 500 && NetName(xw) != want; ++i) {
      Message m;
      while (PeekMessage(m)) {
      }
      WaitMessage(10);
    }
    EXPECT_EQ(NetName(xw), want) << k.resName;
    XClassHint hint{};
    ASSERT_NE(XGetClassHint(x_, xw, &hint), 0) << k.resName;
    EXPECT_STREQ(hint.res_name, k.resName);
    EXPECT_STREQ(hint.res_class, "korvane") << k.resName;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  // A Latin title is also the plain WM_NAME older tools read.
  Make(L"korvane v9.5", 10, 10, 50, 40);
  ::Window main = Find("korvane v9.5");
  ASSERT_NE(main, 0u);
  char* plain = nullptr;
  ASSERT_NE(XFetchName(x_, main, &plain), 0);
  EXPECT_STREQ(plain, "korvane v9.5");
  XFree(plain);
}

TEST_F(X11Desktop, AnOwnedWindowNamesItsOwnerAsTransientForThroughARemakeAndLosesItWithTheOwner) {
  Window* owner = Make(L"owner", 0, 0, 400, 300);
  Window* owned = Make(L"owned", 50, 50, 100, 80, WindowKind::TopLevel, owner);
  Window* alone = Make(L"alone", 500, 0, 100, 80);
  (void)owned;
  (void)alone;
  ::Window xOwner = Find("owner"), xOwned = Find("owned"), xAlone = Find("alone");
  ASSERT_NE(xOwner, 0u);
  ASSERT_NE(xOwned, 0u);
  EXPECT_EQ(TransientFor(xOwned), xOwner);
  EXPECT_EQ(TransientFor(xAlone), 0u);

  // The owner's desktop window is made again when it becomes a tool window:
  // the owned window follows it, and the remade window keeps its hints.
  owner->SetKind(WindowKind::Tool);
  ::Window xOwner2 = Find("owner");
  ASSERT_NE(xOwner2, 0u);
  EXPECT_EQ(TransientForOnce(xOwned, xOwner2), xOwner2);
  XClassHint hint{};
  ASSERT_NE(XGetClassHint(x_, xOwner2, &hint), 0);
  EXPECT_STREQ(hint.res_name, "korvane-tool");
  XFree(hint.res_name);
  XFree(hint.res_class);

  windows_.erase(windows_.begin());  // the owner goes
  EXPECT_EQ(TransientForOnce(xOwned, 0), 0u);
}

// The picture a task bar shows: _NET_WM_ICON holds width, height and the
// pixels as 0xAARRGGBB, and a window made again for another kind keeps it.
TEST_F(X11Desktop, TheIconIsTheWindowsNetWmIconAndSurvivesARemake) {
  Window* w = Make(L"iconed", 0, 0, 120, 80);
  ::Window xw = Find("iconed");
  ASSERT_NE(xw, 0u);
  auto icon = [&](::Window on) {
    XSync(x_, False);
    std::vector<unsigned long> out;
    Atom name = XInternAtom(x_, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x_, on, name, 0, 1 << 16, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
      // Xlib hands 32-bit items as longs, sign-extended.
      const long* items = reinterpret_cast<const long*>(data);
      for (unsigned long i = 0; i < count; ++i) out.push_back(static_cast<unsigned long>(items[i]) & 0xFFFFFFFFul);
      XFree(data);
    }
    return out;
  };
  // The window's own connection sends the property when it flushes: wait
  // for the picture (at most 2 s) before reading it.
  auto iconOf = [&](::Window on, std::size_t items) {
    std::vector<unsigned long> out = icon(on);
    for (int i = 0; i < 200 && out.size() != items; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      out = icon(on);
    }
    return out;
  };
  EXPECT_TRUE(icon(xw).empty()) << "no picture before one is set";

  // 3 x 2: opaque red, half-transparent green, clear, blue, white, black.
  const uint32_t pixels[] = {0xFFFF0000, 0x8000FF00, 0x00000000, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000};
  EXPECT_FALSE(w->SetIcon(pixels, 5, 3, 2)) << "fewer pixels than the sides ask for";
  EXPECT_FALSE(w->SetIcon(pixels, 6, 0, 2));
  EXPECT_FALSE(w->SetIcon(nullptr, 6, 3, 2));
  EXPECT_TRUE(icon(xw).empty()) << "a refused picture sets nothing";
  ASSERT_TRUE(w->SetIcon(pixels, 6, 3, 2));
  const std::vector<unsigned long> expected = {3, 2, 0xFFFF0000, 0x8000FF00, 0x00000000,
                                               0xFF0000FF, 0xFFFFFFFF, 0xFF000000};
  std::vector<unsigned long> got = iconOf(xw, expected.size());
  // A zero-alpha pixel may come back with any colour: compare alpha only there.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    if (i >= 2 && (expected[i] >> 24) == 0)
      EXPECT_EQ(got[i] >> 24, 0u) << i;
    else if (i >= 2 && (expected[i] >> 24) != 0xFF)
      EXPECT_EQ(got[i] >> 24, expected[i] >> 24) << i;
    else
      EXPECT_EQ(got[i], expected[i]) << i;
  }

  w->SetKind(WindowKind::Tool);
  ::Window remade = Find("iconed");
  ASSERT_NE(remade, 0u);
  std::vector<unsigned long> again = iconOf(remade, expected.size());
  ASSERT_EQ(again.size(), expected.size()) << "the remade window lost its picture";
  EXPECT_EQ(again[0], 3u);
  EXPECT_EQ(again[2], 0xFFFF0000u);
}

// Without a window manager nobody keeps the transient window up: raising
// the main window (a click on it focuses it) must not bury its owned window.
TEST_F(X11Desktop, RaisingTheOwnerKeepsItsOwnedWindowsAboveItInTheirOrder) {
  // Names of this process's own: other test processes share the display.
  const std::string tag = "-" + std::to_string(::getpid());
  const std::wstring wtag(tag.begin(), tag.end());
  // Far off the screen, where the other processes' windows on this display
  // (tests run side by side on one X server) never lie over these.
  const int ox = 6000 + 50 * (::getpid() % 40), oy = 4000;
  Window* main = Make(L"main" + wtag, ox, oy, 600, 400);
  Window* first = Make(L"first" + wtag, ox + 100, oy + 100, 200, 100, WindowKind::TopLevel, main);
  Window* second = Make(L"second" + wtag, ox + 150, oy + 120, 200, 100, WindowKind::TopLevel, main);
  Window* other = Make(L"other" + wtag, ox + 400, oy + 300, 300, 200);
  main->Show(SW_SHOW);
  second->Show(SW_SHOWNA);
  first->Show(SW_SHOWNA);  // first above second
  other->Show(SW_SHOW);
  const ::Window xMain = Find("main" + tag), xFirst = Find("first" + tag), xSecond = Find("second" + tag),
                 xOther = Find("other" + tag);
  ASSERT_TRUE(xMain && xFirst && xSecond && xOther);

  main->SetFocus();
  XSync(x_, False);
  const std::vector<int> at = StackIndexes({xMain, xFirst, xSecond, xOther});
  EXPECT_GT(at[1], at[0]);
  EXPECT_GT(at[2], at[0]);
  EXPECT_GT(at[1], at[2]) << "the owned windows keep their order";
  EXPECT_GT(at[0], at[3]);
  EXPECT_FALSE(first->IsCovered());
  EXPECT_FALSE(main->IsCovered()) << "only its own windows lie above it";

  // Another window raised over the owned ones buries them, and they say so.
  other->Raise();
  XSync(x_, False);
  EXPECT_TRUE(main->IsCovered());
  other->SetPos(ox + 700, oy + 500);
  EXPECT_FALSE(first->IsCovered()) << "moved away, it covers nothing of them";
  other->SetPos(ox + 120, oy + 110);
  EXPECT_TRUE(first->IsCovered());
  first->Raise();
  EXPECT_FALSE(first->IsCovered());
}

#endif

}  // namespace
}  // namespace platform::window
