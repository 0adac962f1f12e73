// Windows under the offscreen driver: showing, moving, sizing, maximising,
// owners, timers, posting and waking across threads, presenting a render
// target, clipboard, cursors and monitors.
#include <stdlib.h>

#include <thread>

#include "WindowFixture.h"
#include "platform/gfx/Gfx.h"

namespace platform::window {
namespace {

using WindowTest = WindowFixture;

// The queue is drained after each step, so every message count below belongs to the one Show or
// move before it.
TEST_F(WindowTest, ShowMoveResizeHide) {
  Window* w = Make(10, 20, 200, 100);
  EXPECT_FALSE(w->IsVisible());
  EXPECT_EQ(w->GetPos().x, 10);
  EXPECT_EQ(w->GetSize().cx, 200);
  Drain();

  // Show returns the visibility from before the call: false on this first show, true for the
  // SW_HIDE further down.
  EXPECT_FALSE(w->Show(SW_SHOW));
  EXPECT_TRUE(w->IsVisible());
  EXPECT_TRUE(w->HasFocus());
  auto msgs = Drain();
  auto shown = Only(msgs, {WM_SHOWWINDOW});
  ASSERT_EQ(shown.size(), 1u);
  // wParam carries the new visibility, 1 for shown here and 0 for hidden at the end of the test.
  EXPECT_EQ(shown[0].wParam, 1u);
  EXPECT_EQ(Count(msgs, WM_SETFOCUS, w), 1);
  EXPECT_EQ(Count(msgs, WM_PAINT, w), 1);

  w->SetPos(50, 60);
  w->SetSize(300, 150);
  EXPECT_EQ(w->GetPos().x, 50);
  EXPECT_EQ(w->GetPos().y, 60);
  // The rectangle holds edges, not a size: 50 + 300 gives 350 and 60 + 150 gives 210.
  RECT r = w->GetRect();
  EXPECT_EQ(r.right, 350);
  EXPECT_EQ(r.bottom, 210);
  msgs = Drain();
  auto pos = Only(msgs, {WM_WINDOWPOSCHANGED});
  ASSERT_FALSE(pos.empty());
  // The move and the resize may each report a change, so only the last one has to carry the final
  // state. In this message pt holds the size, not the position.
  EXPECT_EQ(pos.back().pt.x, 300);
  EXPECT_EQ(pos.back().pt.y, 150);
  EXPECT_EQ(Count(msgs, WM_PAINT, w), 1);  // merged

  EXPECT_TRUE(w->Show(SW_HIDE));
  EXPECT_FALSE(w->IsVisible());
  msgs = Drain();
  shown = Only(msgs, {WM_SHOWWINDOW});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].wParam, 0u);
  // The window had the focus from its first show, so hiding it must also take the focus away.
  EXPECT_EQ(Count(msgs, WM_KILLFOCUS, w), 1);
}

TEST_F(WindowTest, MaximiseFillsWorkAreaAndRestoreReturns) {
  Window* w = Make(30, 40, 200, 100);
  w->Show(SW_SHOWMAXIMIZED);
  EXPECT_TRUE(w->IsMaximized());
  auto monitors = GetMonitors();
  ASSERT_FALSE(monitors.empty());
  // MonitorFromWindow yields an index into the GetMonitors list, which is why the list is checked
  // for being empty first.
  RECT work = monitors[static_cast<size_t>(MonitorFromWindow(*w))].work;
  RECT r = w->GetRect();
  EXPECT_EQ(r.left, work.left);
  EXPECT_EQ(r.top, work.top);
  EXPECT_EQ(r.right, work.right);
  EXPECT_EQ(r.bottom, work.bottom);
  auto msgs = Drain();
  auto sizes = Only(msgs, {WM_SIZE});
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes[0].wParam, SIZE_MAXIMIZED);

  // Restoring must bring back the rectangle from before the maximise: 30 + 200 gives 230 and 40 +
  // 100 gives 140.
  w->Show(SW_RESTORE);
  EXPECT_FALSE(w->IsMaximized());
  r = w->GetRect();
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right, 230);
  EXPECT_EQ(r.bottom, 140);
}

TEST_F(WindowTest, MinimisingOwnerHidesOwnedWindowsUntilRestore) {
  Window* owner = Make(0, 0, 200, 200);
  Window* popup = Make(10, 10, 50, 50, WindowKind::Popup, owner);
  // Has no owner, so it shows that minimising hides owned windows and not simply every other
  // window.
  Window* stranger = Make(300, 0, 50, 50, WindowKind::Tool);
  EXPECT_EQ(popup->GetOwner(), owner);
  owner->Show(SW_SHOW);
  popup->Show(SW_SHOWNA);
  stranger->Show(SW_SHOWNA);
  Drain();

  owner->Show(SW_MINIMIZE);
  EXPECT_TRUE(owner->IsMinimized());
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_TRUE(stranger->IsVisible());
  // Exactly one message is expected, for the popup. Neither the owner nor the stranger gets a
  // WM_SHOWWINDOW, and lParam tells the popup that its owner was the cause.
  auto msgs = Only(Drain(), {WM_SHOWWINDOW});
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].window, popup);
  EXPECT_EQ(msgs[0].lParam, SW_PARENTCLOSING);

  owner->Show(SW_RESTORE);
  EXPECT_TRUE(popup->IsVisible());
  msgs = Only(Drain(), {WM_SHOWWINDOW});
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].wParam, 1u);
  EXPECT_EQ(msgs[0].lParam, SW_PARENTOPENING);
}

TEST_F(WindowTest, ZeroSizedWindowExistsAndDrawsNothing) {
  Window* w = Make(0, 0, 0, 0);
  EXPECT_EQ(w->GetSize().cx, 0);
  w->Show(SW_SHOWNA);
  auto target = gfx::RenderTarget::CreateImageTarget(10, 10);
  // Presenting to a window without pixels counts as success, and reading a pixel back gives 0
  // instead of failing.
  EXPECT_TRUE(w->Present(*target));
  EXPECT_EQ(w->ReadPresentedPixel(0, 0), 0u);
}

TEST_F(WindowTest, DestroyedWindowTakesItsMessagesAndTimersAlong) {
  Window* keep = Make(0, 0, 10, 10);
  // Made last on purpose: the pop_back below destroys the newest window in the fixture's list.
  Window* gone = Make(0, 0, 10, 10);
  PostMessage(gone, WM_USER + 1, 1, 2);
  PostMessage(keep, WM_USER + 2, 3, 4);
  gone->SetTimer(5, 10);
  gone->Invalidate();
  windows_.pop_back();  // destroys `gone`
  PostMessage(gone, WM_USER + 3, 0, 0);  // a stale window: dropped
  // Only the message of the surviving window may come out. The earlier post, the paint request and
  // the late post to the destroyed window must all be gone.
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].window, keep);
  EXPECT_EQ(msgs[0].message, WM_USER + 2u);
  // The wait of 40 is four times the timer's period of 10, so a timer that outlived its window
  // would end it early.
  EXPECT_EQ(WaitMessage(40), WaitResult::Timeout);  // the timer went with the window
}

TEST_F(WindowTest, TimersTickAndStop) {
  Window* w = Make(0, 0, 10, 10);
  Drain();
  EXPECT_EQ(w->SetTimer(7, 15), 7u);
  // The limit is far above the period of 15 so that a slow machine does not fail the test; the
  // wait ends at the first tick.
  ASSERT_EQ(WaitMessage(2000), WaitResult::Message);
  Message m;
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.window, w);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_TRUE(w->KillTimer(7));
  // The second call finds no timer with this id and says so.
  EXPECT_FALSE(w->KillTimer(7));
  // Long enough for three more ticks at a period of 15, so silence shows that the timer has
  // stopped.
  EXPECT_EQ(WaitMessage(50), WaitResult::Timeout);
  EXPECT_FALSE(PeekMessage(m));
}

TEST_F(WindowTest, OtherThreadsPostInOrderAndWake) {
  Window* w = Make(0, 0, 10, 10);
  Drain();
  // The quit message is posted after the 200 others, so once the loop below sees it, all of them
  // must have arrived already.
  std::thread poster([w] {
    for (int i = 0; i < 200; ++i) PostMessage(w, WM_USER + 5, static_cast<uint64_t>(i), 0);
    PostQuitMessage(3);
  });
  std::vector<Message> got;
  bool quit = false;
  while (!quit) {
    WaitResult r = WaitMessage(5000);
    ASSERT_NE(r, WaitResult::Timeout);
    Message m;
    // One return from WaitMessage can stand for many queued messages, so the queue is emptied
    // before waiting again.
    while (PeekMessage(m)) {
      if (m.message == WM_QUIT) {
        EXPECT_EQ(m.wParam, 3u);
        EXPECT_EQ(m.window, nullptr);
        quit = true;
        break;
      }
      got.push_back(m);
    }
  }
  poster.join();
  ASSERT_EQ(got.size(), 200u);
  // wParam carries the loop counter of the posting thread, so equality with the index proves both
  // order and completeness.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].wParam, i);

  std::thread waker([] { Wake(); });
  EXPECT_EQ(WaitMessage(5000), WaitResult::Woken);
  waker.join();
  EXPECT_EQ(WaitMessage(20), WaitResult::Timeout);  // one wake, one return
}

TEST_F(WindowTest, PresentShowsTheTargetsPixels) {
  Window* w = Make(0, 0, 100, 50);
  w->Show(SW_SHOWNA);
  // The target has the window's size, so target and window coordinates match in the checks below.
  auto target = gfx::RenderTarget::CreateImageTarget(100, 50, 96, 96, gfx::AlphaMode::Ignore);
  target->BeginDraw();
  target->Clear({1, 0, 0, 1});
  target->FillRectangle({50, 0, 100, 50}, gfx::SolidBrush({0, 0, 1, 1}));
  ASSERT_EQ(target->EndDraw(), 0);
  ASSERT_TRUE(w->Present(*target));
  // Pixels read back as 0xAARRGGBB. The point at x = 10 lies in the red left half, the one at x =
  // 90 in the blue rectangle that starts at 50.
  EXPECT_EQ(w->ReadPresentedPixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(w->ReadPresentedPixel(90, 10), 0xFF0000FFu);

  // A region presents only that part.
  target->BeginDraw();
  target->Clear({0, 1, 0, 1});
  ASSERT_EQ(target->EndDraw(), 0);
  RECT part{0, 0, 20, 20};
  ASSERT_TRUE(w->Present(*target, &part));
  EXPECT_EQ(w->ReadPresentedPixel(10, 10), 0xFF00FF00u);
  // Outside the 20 by 20 region the window must keep the red of the first present, although the
  // whole target is green by now.
  EXPECT_EQ(w->ReadPresentedPixel(30, 30), 0xFFFF0000u);
}

TEST_F(WindowTest, ClipboardRoundTripsUnicodeText) {
  const std::wstring text = L"价格 3500.5\t成交";
  // A failed set is taken as a desktop without a clipboard, so the test is skipped, not failed.
  if (!SetClipboardText(text)) GTEST_SKIP() << "the " << VideoDriver() << " desktop has no clipboard";
  EXPECT_TRUE(HasClipboardText());
  std::wstring back;
  ASSERT_TRUE(GetClipboardText(back));
  EXPECT_EQ(back, text);
}

TEST_F(WindowTest, CursorsKeepTheirIds) {
  SetCursor(CursorId::OpenHand);
  EXPECT_EQ(GetCursor(), CursorId::OpenHand);
  SetCursor(CursorId::SizeWE);
  EXPECT_EQ(GetCursor(), CursorId::SizeWE);
  for (CursorId id : {CursorId::ClosedHand, CursorId::Pencil, CursorId::Eraser, CursorId::IBeam}) {
    SetCursor(id);
    EXPECT_EQ(GetCursor(), id);
  }
  // A number that is no known cursor falls back to the arrow instead of being stored.
  SetCursor(static_cast<CursorId>(42));
  EXPECT_EQ(GetCursor(), CursorId::Arrow);
  EXPECT_TRUE(SetCursorPos(15, 25));
  POINT p;
  EXPECT_TRUE(GetCursorPos(p));
  // The exact position is only checked under the offscreen driver; elsewhere it is enough that
  // both calls succeed.
  if (VideoDriver() == "offscreen") {
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 25);
  }
  EXPECT_GT(GetCaretBlinkTime(), 0u);
}

TEST_F(WindowTest, MonitorsWorkAreasAndMetrics) {
  auto ms = GetMonitors();
  ASSERT_FALSE(ms.empty());
  EXPECT_TRUE(ms[0].primary);
  const RECT& m = ms[0].monitor;
  const RECT& w = ms[0].work;
  EXPECT_GT(m.right - m.left, 0);
  EXPECT_GE(w.left, m.left);
  EXPECT_LE(w.right, m.right);
  EXPECT_EQ(MonitorFromPoint({(m.left + m.right) / 2, (m.top + m.bottom) / 2}), 0);
  // A point off every monitor gives -1. A window off every monitor, further down, still gets an
  // index.
  EXPECT_EQ(MonitorFromPoint({m.left - 100000, 0}), -1);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), m.right - m.left);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), static_cast<int>(ms.size()));
  Window* far = Make(-50000, -50000, 10, 10);
  EXPECT_GE(MonitorFromWindow(*far), 0);  // nearest
}

TEST_F(WindowTest, AMonitorLayoutStandsInForTheDesktopsUntilCleared) {
  const std::vector<MonitorInfo> desktop = GetMonitors();
  MonitorInfo left, right;
  // The two monitors stand side by side, 1920 by 1080 and 2560 by 1440, and the right one keeps 40
  // rows at the bottom out of its work area.
  left.monitor = left.work = {0, 0, 1920, 1080};
  left.primary = true;
  right.monitor = {1920, 0, 4480, 1440};
  right.work = {1920, 0, 4480, 1400};
  SetMonitorLayout({left, right});
  ASSERT_EQ(GetMonitors().size(), 2u);
  // Row 1430 is below the work area's end at 1400 but inside the monitor, so the lookup goes by
  // the monitor rectangle.
  EXPECT_EQ(MonitorFromPoint({2000, 1430}), 1);
  EXPECT_EQ(MonitorFromPoint({1919, 1079}), 0);
  // The left monitor ends at row 1080, so this point lies in the empty corner below it and belongs
  // to neither.
  EXPECT_EQ(MonitorFromPoint({1919, 1200}), -1);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 4480);
  Window* onRight = Make(3000, 100, 200, 100);
  EXPECT_EQ(MonitorFromWindow(*onRight), 1);
  // An empty layout means no layout, not a desktop without monitors.
  SetMonitorLayout({});
  ASSERT_EQ(GetMonitors().size(), desktop.size());
  EXPECT_EQ(GetMonitors()[0].monitor.right, desktop[0].monitor.right);
}

TEST(DpiTest, EnvironmentSettingWins) {
  const char* old = getenv("KORVANE_DPI");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("KORVANE_DPI", "144", 1);
  EXPECT_FLOAT_EQ(GetSystemDpi(), 144.0f);
  setenv("KORVANE_DPI", "garbage", 1);
  // Removed so that it cannot influence the fallback, which must be the plain 96.
  unsetenv("GDK_SCALE");
  EXPECT_FLOAT_EQ(GetSystemDpi(), 96.0f);
  // The pointer is tested, not the copy, so a variable that was set but empty is put back as empty
  // and not removed.
  if (old)
    setenv("KORVANE_DPI", saved.c_str(), 1);
  else
    unsetenv("KORVANE_DPI");
}

// A plain TEST without the window fixture, so nothing here has started a desktop through it.
TEST(NoDesktopTest, QueueWorksBeforeStartup) {
  // Posting and waking need no desktop; windows do.
  PostMessage(nullptr, WM_USER, 9, 0);
  // A timeout of 0 only polls; the message posted just before has to be found at once.
  EXPECT_EQ(WaitMessage(0), WaitResult::Message);
  Message m;
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.wParam, 9u);
  std::thread waker([] { Wake(); });
  EXPECT_EQ(WaitMessage(5000), WaitResult::Woken);
  waker.join();
  EXPECT_EQ(Window::Create({}), nullptr);
}

}  // namespace
}  // namespace platform::window
