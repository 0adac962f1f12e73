// The UI thread's message queue: desktop events (real or injected) are
// translated into WM_* messages with virtual-key codes here, posted messages
// join them in order, and WM_PAINT and WM_TIMER are made when nothing else
// waits. Other threads only post, inject and wake.
#include <algorithm>
#include <climits>
#include <condition_variable>

#include "WindowInternal.h"
#include "platform/Codepage.h"

namespace platform::window {
namespace {

// Its waits hold Context::lock and test the queue and the woken flag under it. Once the desktop
// runs, WaitMessage sleeps in SDL instead and an SDL event has to end that sleep.
std::condition_variable g_cv;  // wakes a wait before the desktop is started

// Null is a normal result: an event may still name a desktop window that was destroyed, or one
// that Window::SetKind has replaced under a new id.
Window* WindowOfSdl(uint32_t sdlId) {
  for (Window* w : Ctx().windows)
    if (w->impl().sdlId == sdlId) return w;
  return nullptr;
}

// Pushes the wake event unless one is already on its way.
void PushWakeLocked() {
  Context& c = Ctx();
  // The caller holds Context::lock, which guards wakePending. Ten posts before the UI thread looks
  // push one event; Translate clears the flag when that event arrives.
  if (!c.started || !c.startOk || c.wakePending) return;
  SDL_Event ev{};
  ev.type = c.wakeEvent;
  // The flag is set only when SDL took the event, so after a failed push the next post or wake
  // tries again.
  if (SDL_PushEvent(&ev) == 1) c.wakePending = true;
}

bool ModifierBlocksText() {
  return IsKeyDown(VK_CONTROL) || IsKeyDown(VK_MENU) || IsKeyDown(VK_LWIN) || IsKeyDown(VK_RWIN);
}

// Takes null, so callers can pass a failed window lookup straight in and drop the event.
bool Accepts(Window* w) { return w && w->impl().enabled; }

// lParam of a key message: repeat 1, scan code, extended, Alt, previous, up.
int64_t KeyLParam(const KeyInfo& k, bool repeat, bool up) {
  // For scan code 0x1C a first press gives 0x001C0001 and the release 0xC01C0001. The value is
  // built unsigned in 64 bits, so bit 31 does not make the result negative.
  uint64_t lp = 1u | (static_cast<uint64_t>(k.scan & 0xFF) << 16);
  if (k.extended) lp |= 1u << 24;
  if (IsKeyDown(VK_MENU)) lp |= 1u << 29;
  if (repeat || up) lp |= 1u << 30;
  if (up) lp |= 1u << 31;
  return static_cast<int64_t>(lp);
}

void TranslateKey(const SDL_KeyboardEvent& e) {
  Context& c = Ctx();
  const bool down = e.type == SDL_KEYDOWN;
  KeyInfo k = KeyFromScancode(e.keysym.scancode, (e.keysym.mod & KMOD_NUM) != 0);
  if (k.vkey == 0) return;
  // The state changes before the target is checked, so a key released over a disabled window does
  // not stay down. The Alt and Ctrl tests below therefore see the state after this event.
  SetKeyState(k.vkey, down);
  // Our own focus comes before the window SDL names, because a pop-up of ours can hold the focus
  // while the desktop sends the keys to its top level.
  Window* target = c.focus ? c.focus : WindowOfSdl(e.windowID);
  if (!Accepts(target)) return;
  const bool altHeld = IsKeyDown(VK_MENU) && !IsKeyDown(VK_CONTROL);
  // Alt's own release has already changed the key state above, so it is the tests on the key
  // itself that make it a WM_SYSKEYUP. Ctrl+Alt combinations count as ordinary keys.
  const bool sys = altHeld || k.vkey == VK_F10 || k.vkey == VK_LMENU || k.vkey == VK_RMENU;
  unsigned wpKey = k.vkey;
  // The key state is kept per side, but the message carries the neutral code: VK_RSHIFT is stored
  // as down and sent as VK_SHIFT.
  if (wpKey == VK_LSHIFT || wpKey == VK_RSHIFT) wpKey = VK_SHIFT;
  if (wpKey == VK_LCONTROL || wpKey == VK_RCONTROL) wpKey = VK_CONTROL;
  if (wpKey == VK_LMENU || wpKey == VK_RMENU) wpKey = VK_MENU;
  const int64_t lp = KeyLParam(k, e.repeat != 0, !down);
  Enqueue(Make(target, down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP), wpKey, lp));
  // Enter types a carriage return; other characters come as text input.
  if (down && wpKey == VK_RETURN && !ModifierBlocksText()) Enqueue(Make(target, WM_CHAR, 13, lp));
}

void EndComposition(Window* target) {
  Context& c = Ctx();
  if (!c.composing) return;
  // The flag is cleared even without a target, so a composition whose window is gone does not
  // swallow the next WM_IME_STARTCOMPOSITION.
  c.composing = false;
  if (target) Enqueue(Make(target, WM_IME_ENDCOMPOSITION, 0, 0));
}

void TranslateText(const char* utf8) {
  Context& c = Ctx();
  Window* target = c.focus;
  if (!Accepts(target)) return;
  // Comes before the characters so that WM_IME_ENDCOMPOSITION is read first, and before the
  // modifier test so that the composition ends even when its text is dropped.
  EndComposition(target);
  if (ModifierBlocksText()) return;
  // One message goes out per wchar_t. The lParam of 1 is a repeat count with no scan code, since
  // text input is not tied to a key.
  for (wchar_t ch : platform::ToWide(utf8, platform::kCodePageUtf8))
    Enqueue(Make(target, WM_CHAR, static_cast<uint64_t>(ch), 1));
}

void TranslateEditing(const char* utf8, int cursor) {
  Context& c = Ctx();
  Window* target = c.focus;
  if (!Accepts(target) || !target->impl().imeOpen) return;
  std::wstring text = platform::ToWide(utf8, platform::kCodePageUtf8);
  // Empty editing text means the composition was cancelled or finished; nothing is sent if none
  // was running.
  if (text.empty()) {
    EndComposition(target);
    return;
  }
  if (!c.composing) {
    c.composing = true;
    Enqueue(Make(target, WM_IME_STARTCOMPOSITION, 0, 0));
  }
  // A negative cursor is raised to 0, as it would otherwise turn into a huge unsigned wParam. The
  // string itself travels in the message's text.
  Message m = Make(target, WM_IME_COMPOSITION, static_cast<uint64_t>(std::max(0, cursor)), 0);
  m.text = std::move(text);
  Enqueue(std::move(m));
}

// Mouse input goes to the capture window when there is one, in its coordinates.
Window* MouseTarget(uint32_t sdlId, int x, int y, POINT& local) {
  Context& c = Ctx();
  Window* src = WindowOfSdl(sdlId);
  int sx = x, sy = y;
  // Event coordinates are relative to the source window. With the source at (100, 50), an event at
  // (10, 5) is (110, 55) on the screen, and a capture window at (90, 40) gets (20, 15). Without a
  // known source, x and y are taken as screen coordinates.
  if (src) {
    sx += src->impl().x;
    sy += src->impl().y;
  }
  // Stored even when there is no target. StampCursor and TranslateWheel read these fields, so
  // MouseTarget has to run before StampCursor for the same event.
  c.eventX = sx;
  c.eventY = sy;
  Window* target = c.capture ? c.capture : src;
  if (!target) return nullptr;
  local = {sx - target->impl().x, sy - target->impl().y};
  return target;
}

int64_t PointLParam(POINT p) { return MAKELPARAM(p.x, p.y); }

// The screen position travels with the message and becomes the current mouse position when
// TakeQueued hands the message out, so a handler sees the position that belongs to its message.
void StampCursor(Message& m) {
  m.hasCursor = true;
  m.cursor = {Ctx().eventX, Ctx().eventY};
}

void TranslateMouseMove(const SDL_MouseMotionEvent& e) {
  POINT local;
  Window* src = WindowOfSdl(e.windowID);
  // Set on the window under the pointer, not on the capture window. TrackMouseLeave posts
  // WM_MOUSELEAVE at once while this is false, so a move has to count as an entry even if no enter
  // event came.
  if (src) src->impl().mouseInside = true;
  Window* target = MouseTarget(e.windowID, e.x, e.y, local);
  if (!Accepts(target)) return;
  Message m = Make(target, WM_MOUSEMOVE, GetMouseKeyFlags(), PointLParam(local));
  m.pt = local;
  StampCursor(m);
  Enqueue(std::move(m));
}

void TranslateButton(const SDL_MouseButtonEvent& e) {
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  unsigned vk = 0, msgDown = 0, msgUp = 0, msgDbl = 0;
  switch (e.button) {
    case SDL_BUTTON_LEFT: vk = VK_LBUTTON; msgDown = WM_LBUTTONDOWN; msgUp = WM_LBUTTONUP; msgDbl = WM_LBUTTONDBLCLK; break;
    case SDL_BUTTON_RIGHT: vk = VK_RBUTTON; msgDown = WM_RBUTTONDOWN; msgUp = WM_RBUTTONUP; msgDbl = WM_RBUTTONDBLCLK; break;
    case SDL_BUTTON_MIDDLE: vk = VK_MBUTTON; msgDown = WM_MBUTTONDOWN; msgUp = WM_MBUTTONUP; msgDbl = WM_MBUTTONDBLCLK; break;
    default: return;
  }
  // Recorded before the target checks, so a button released over a disabled window does not stay
  // pressed.
  SetKeyState(vk, down);
  POINT local;
  Window* target = MouseTarget(e.windowID, e.x, e.y, local);
  if (!Accepts(target)) return;
  // Every second click of a series is a double click, as on the system.
  const unsigned msg = down ? (e.clicks >= 2 && e.clicks % 2 == 0 ? msgDbl : msgDown) : msgUp;
  Message m = Make(target, msg, GetMouseKeyFlags(), PointLParam(local));
  m.pt = local;
  StampCursor(m);
  Enqueue(std::move(m));
}

void TranslateWheel(const SDL_MouseWheelEvent& e) {
  Context& c = Ctx();
  // With WHEEL_DELTA at 120, one notch towards the user (y = -1) gives -120, which is stored below
  // as 0xFF88 in the upper half of wParam.
  int delta = e.y * WHEEL_DELTA;
  if (e.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
  // A purely horizontal scroll has y = 0 and ends here.
  if (delta == 0) return;
  Window* src = WindowOfSdl(e.windowID);
  Window* target = c.capture ? c.capture : src;
  if (!Accepts(target)) return;
  // The position is the one left by the last motion or button event. lParam carries it in screen
  // coordinates, unlike the other mouse messages; pt holds the target's own coordinates.
  POINT screen{c.eventX, c.eventY};
  uint64_t wp = (static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16) | (GetMouseKeyFlags() & 0xFFFF);
  Message m = Make(target, WM_MOUSEWHEEL, wp, PointLParam(screen));
  m.pt = {screen.x - target->impl().x, screen.y - target->impl().y};
  StampCursor(m);
  Enqueue(std::move(m));
}

void ShowOwned(Window* owner, bool show);

// Whether a focus gain for another window of ours waits in the desktop's queue.
bool FocusGainWaits(uint32_t losingSdlId) {
  SDL_Event pending[64];
  // Peeking leaves the events in SDL's queue for their normal turn. An error returns a negative
  // count, which skips the loop and reads as no gain waiting.
  const int n = SDL_PeepEvents(pending, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < n; ++i) {
    const SDL_WindowEvent& w = pending[i].window;
    if (w.event == SDL_WINDOWEVENT_FOCUS_GAINED && w.windowID != losingSdlId && WindowOfSdl(w.windowID)) return true;
  }
  return false;
}

void TranslateWindowEvent(const SDL_WindowEvent& e) {
  Context& c = Ctx();
  Window* w = WindowOfSdl(e.windowID);
  if (!w) return;
  Window::Impl& d = w->impl();
  switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED: w->Invalidate(); break;
    case SDL_WINDOWEVENT_MOVED:
      // Window::SetPos stores the new position and queues its own message before the desktop
      // answers, so the desktop's echo of that move matches here and adds nothing.
      if (e.data1 != d.x || e.data2 != d.y) {
        d.x = e.data1;
        d.y = e.data2;
        Enqueue(Make(w, WM_MOVE, 0, MAKELPARAM(d.x, d.y)));
        Message m = Make(w, WM_WINDOWPOSCHANGED, 0, MAKELPARAM(d.x, d.y));
        // In WM_WINDOWPOSCHANGED, lParam holds the position and pt the size, not a point.
        m.pt = {d.width, d.height};
        Enqueue(std::move(m));
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // A 0 × 0 window is 1 × 1 on the desktop; that is no change.
      if ((e.data1 != d.width && !(d.width == 0 && e.data1 == 1)) ||
          (e.data2 != d.height && !(d.height == 0 && e.data2 == 1))) {
        d.width = e.data1;
        d.height = e.data2;
        Enqueue(Make(w, WM_SIZE, d.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(d.width, d.height)));
        Message m = Make(w, WM_WINDOWPOSCHANGED, 0, MAKELPARAM(d.x, d.y));
        m.pt = {d.width, d.height};
        Enqueue(std::move(m));
        w->Invalidate();
      }
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      // Window::Show sets the flag before it asks the desktop to minimise, so the notice that
      // follows does not hide the owned windows or queue WM_SIZE a second time.
      if (!d.minimized) {
        d.minimized = true;
        ShowOwned(w, false);
        Enqueue(Make(w, WM_SIZE, SIZE_MINIMIZED, 0));
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (d.minimized) {
        d.minimized = false;
        ShowOwned(w, true);
        Enqueue(Make(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(d.width, d.height)));
        w->Invalidate();
      }
      break;
    case SDL_WINDOWEVENT_ENTER: d.mouseInside = true; break;
    case SDL_WINDOWEVENT_LEAVE:
      d.mouseInside = false;
      // Each TrackMouseLeave call buys one WM_MOUSELEAVE; the window must ask again for the next.
      if (d.trackLeave) {
        d.trackLeave = false;
        Enqueue(Make(w, WM_MOUSELEAVE, 0, 0));
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: {
      // Pop-ups get the focus only when the toolkit gives it (some desktops
      // hand them the keyboard when they are mapped); a top level that gets
      // the desktop focus keeps ours where it lies in one of its pop-ups.
      if (!d.enabled || d.kind == WindowKind::Popup || d.kind == WindowKind::Tooltip) break;
      // A notice that is already out of date (the desktop moved the focus on
      // to another window of ours, such as a menu shown right after this
      // form) changes nothing: the later notice decides.
      if (FocusGainWaits(e.windowID)) break;
      bool ours = false;
      // Walks from the focus up through its owners. If a menu owned by this form has the focus,
      // the form is found on the way and the menu keeps the keyboard.
      for (Window* f = c.focus; f; f = f->impl().owner) ours |= f == w;
      if (!ours) ChangeFocus(w);
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST: {
      // The desktop focus may sit on a top-level window while the focus we
      // gave went to one of its pop-ups: losing the top level loses both,
      // unless the desktop focus only moved to another of our windows.
      // The desktop reports a move as a loss followed at once by a gain, so
      // the gain already waits in its queue (the desktop's present focus is
      // not asked: it says nothing of an injected loss).
      if (FocusGainWaits(e.windowID)) break;
      bool ours = false;
      for (Window* f = c.focus; f; f = f->impl().owner) ours |= f == w;
      // Reached when the losing window holds the focus or owns, directly or through others, the
      // window that does. A loss by an unrelated window leaves the focus alone.
      if (ours) ChangeFocus(nullptr);
      break;
    }
    case SDL_WINDOWEVENT_CLOSE:
      // Closing is only requested, and the window stays until the toolkit acts on the message. A
      // disabled window, such as one behind a modal dialog, ignores the request.
      if (d.enabled) Enqueue(Make(w, WM_SYSCOMMAND, SC_CLOSE, 0));
      break;
    default: break;
  }
}

}  // namespace

// Hides (or shows again) the visible windows a window owns when it is
// minimised (restored), with the reasons the system gives.
namespace {
void ShowOwned(Window* owner, bool show) {
  for (Window* w : Ctx().windows) {
    Window::Impl& d = w->impl();
    if (d.owner != owner) continue;
    // hiddenByOwner marks the windows hidden here, so a window that was already hidden when its
    // owner was minimised stays hidden when the owner comes back.
    if (!show && d.visible) {
      SDL_HideWindow(d.sdl);
      d.visible = false;
      d.hiddenByOwner = true;
      Enqueue(Make(w, WM_SHOWWINDOW, 0, SW_PARENTCLOSING));
    } else if (show && d.hiddenByOwner) {
      SDL_ShowWindow(d.sdl);
      d.visible = true;
      d.hiddenByOwner = false;
      Enqueue(Make(w, WM_SHOWWINDOW, 1, SW_PARENTOPENING));
      w->Invalidate();
    }
  }
}
}  // namespace

// Window::Show calls this itself because it changes the minimized flag first, which makes
// TranslateWindowEvent skip its own ShowOwned call.
void OwnerMinimized(Window* owner, bool minimized) { ShowOwned(owner, !minimized); }

Context& Ctx() {
  static Context* context = new Context();  // lives for the process; threads may post late
  return *context;
}

uint64_t NowMs() {
  Context& c = Ctx();
  if (c.started && c.startOk) return SDL_GetTicks64();
  return 0;
}

void Enqueue(Message m) {
  Context& c = Ctx();
  {
    std::lock_guard<std::mutex> lock(c.lock);
    // The pointer is only looked up, not followed, so a destroyed window is harmless here and its
    // message is dropped. No wake event is pushed: WaitMessage looks at the queue again after each
    // event it translates.
    if (m.window && !c.live.count(m.window)) return;
    c.queue.push_back(std::move(m));
  }
  g_cv.notify_all();
}

void ChangeFocus(Window* to) {
  Context& c = Ctx();
  if (c.focus == to) return;
  Window* old = c.focus;
  // The focus moves before the messages are queued, so a handler of WM_KILLFOCUS already sees the
  // new focus window. The composition is ended first, while the old window is still next in line
  // for messages.
  c.focus = to;
  if (c.composing) EndComposition(old);
  if (old) Enqueue(Make(old, WM_KILLFOCUS, 0, 0));
  if (to) {
    Enqueue(Make(to, WM_SETFOCUS, 0, 0));
    // A 1 × 1 rectangle at the origin replaces the previous window's caret until the new one calls
    // SetImePosition.
    SDL_Rect r{0, 0, 1, 1};
    SDL_SetTextInputRect(&r);
  }
}

void ForgetWindow(Window* w) {
  Context& c = Ctx();
  {
    std::lock_guard<std::mutex> lock(c.lock);
    // Leaving the live map and clearing the queue happen under one lock. Otherwise another thread
    // could post between the two steps and leave a message with a dangling window.
    c.live.erase(w);
    c.queue.erase(std::remove_if(c.queue.begin(), c.queue.end(), [w](const Message& m) { return m.window == w; }),
                  c.queue.end());
  }
  c.windows.erase(std::remove(c.windows.begin(), c.windows.end(), w), c.windows.end());
  c.stack.erase(std::remove(c.stack.begin(), c.stack.end(), w), c.stack.end());
  c.timers.erase(std::remove_if(c.timers.begin(), c.timers.end(), [w](const Timer& t) { return t.window == w; }),
                 c.timers.end());
  c.paints.erase(std::remove(c.paints.begin(), c.paints.end(), w), c.paints.end());
  // Set directly rather than through ChangeFocus, as the window is going away and can no longer
  // receive WM_KILLFOCUS.
  if (c.focus == w) c.focus = nullptr;
  if (c.capture == w) ReleaseCapture();
  // Clears links that would dangle. The destructor collects the owned windows before calling this,
  // since they cannot be found by owner afterwards.
  for (Window* other : c.windows)
    if (other->impl().owner == w) other->impl().owner = nullptr;
}

void Translate(const SDL_Event& ev) {
  Context& c = Ctx();
  // The wake event's type is a value held in Context, so it cannot be a case label. Clearing the
  // flag lets the next post push a fresh event; what was posted is already in the queue.
  if (ev.type == c.wakeEvent) {
    std::lock_guard<std::mutex> lock(c.lock);
    c.wakePending = false;
    return;
  }
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(ev.key); break;
    case SDL_TEXTINPUT: TranslateText(ev.text.text); break;
    case SDL_TEXTEDITING: TranslateEditing(ev.edit.text, ev.edit.start); break;
    case SDL_MOUSEMOTION: TranslateMouseMove(ev.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(ev.button); break;
    case SDL_MOUSEWHEEL: TranslateWheel(ev.wheel); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(ev.window); break;
    default: break;  // SDL_QUIT among them: closing is the toolkit's decision
  }
}

namespace {
void PumpDesktop() {
  Context& c = Ctx();
  if (!c.started || !c.startOk) return;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) Translate(ev);
}

bool TakeQueued(Message& out) {
  Context& c = Ctx();
  std::lock_guard<std::mutex> lock(c.lock);
  if (c.queue.empty()) return false;
  out = std::move(c.queue.front());
  c.queue.pop_front();
  // With moves to (10, 10) and (20, 20) queued, taking the first puts the mouse at (10, 10)
  // although eventX is already 20. Messages without a stamp leave the position alone.
  if (out.hasCursor) {
    c.mouseX = out.cursor.x;
    c.mouseY = out.cursor.y;
  }
  return true;
}

// Earliest due timer, or null.
Timer* NextTimer() {
  // The timer found may still lie in the future, so callers compare due with the clock. The
  // pointer goes into the timers vector and holds only until that list changes.
  Timer* best = nullptr;
  for (Timer& t : Ctx().timers)
    if (!best || t.due < best->due) best = &t;
  return best;
}
}  // namespace

bool PeekMessage(Message& out) {
  Context& c = Ctx();
  PumpDesktop();
  if (TakeQueued(out)) return true;
  if (!c.paints.empty()) {
    Window* w = c.paints.front();
    // Removed before it is handed out, so an Invalidate during painting asks for another WM_PAINT
    // instead of being taken for this one.
    c.paints.erase(c.paints.begin());
    out = Make(w, WM_PAINT, 0, 0);
    return true;
  }
  if (Timer* t = NextTimer()) {
    const uint64_t now = NowMs();
    if (t->due <= now) {
      out = Make(t->window, WM_TIMER, t->id, 0);
      // Counted from now, so missed ticks are not made up: a 100 ms timer due at 1000 and read at
      // 1350 fires once and is next due at 1450.
      t->due = now + t->period;
      return true;
    }
  }
  return false;
}

WaitResult WaitMessage(int timeoutMs) {
  Context& c = Ctx();
  const uint64_t start = NowMs();
  for (;;) {
    // Must run without the lock, because translating ends in Enqueue, which takes the same
    // non-recursive mutex.
    PumpDesktop();
    {
      std::unique_lock<std::mutex> lock(c.lock);
      if (!c.queue.empty()) return WaitResult::Message;
      // Queued messages win over a wake, which stays set for a later call. Several wakes before
      // this point are reported as one.
      if (c.woken) {
        c.woken = false;
        return WaitResult::Woken;
      }
      if (!c.started || !c.startOk) {
        // No desktop: wait for posts and wakes only.
        auto ready = [&] { return !c.queue.empty() || c.woken; };
        if (timeoutMs < 0) {
          g_cv.wait(lock, ready);
        } else if (!g_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
          return WaitResult::Timeout;
        }
        // Goes round again so that the tests at the top decide between Message and Woken.
        continue;
      }
    }
    if (!c.paints.empty()) return WaitResult::Message;
    const uint64_t now = NowMs();
    // The time left is worked out anew on each round: with start 1000, a timeout of 50 and now
    // 1030, 20 ms remain. Events that produce no message therefore do not lengthen the wait.
    int64_t wait = timeoutMs < 0 ? INT_MAX : static_cast<int64_t>(start + timeoutMs) - static_cast<int64_t>(now);
    if (wait <= 0) return WaitResult::Timeout;
    if (Timer* t = NextTimer()) {
      if (t->due <= now) return WaitResult::Message;
      // Sleeps no longer than the next timer allows; the following round then finds it due and
      // returns Message.
      wait = std::min<int64_t>(wait, static_cast<int64_t>(t->due - now));
    }
    SDL_Event ev;
    // The wait takes the event out of SDL's queue, so it has to be translated here or it would be
    // lost.
    if (SDL_WaitEventTimeout(&ev, static_cast<int>(std::min<int64_t>(wait, INT_MAX)))) Translate(ev);
  }
}

void Wake() {
  Context& c = Ctx();
  {
    std::lock_guard<std::mutex> lock(c.lock);
    c.woken = true;
    // If WaitMessage has just released the lock but is not yet asleep, the event waits in SDL's
    // queue and ends the sleep at once.
    PushWakeLocked();
  }
  g_cv.notify_all();
}

void PostMessage(Window* window, unsigned message, uint64_t wParam, int64_t lParam) {
  Context& c = Ctx();
  {
    std::lock_guard<std::mutex> lock(c.lock);
    // A null window is accepted, for messages such as WM_QUIT that belong to no window. A post to
    // a destroyed window is dropped without notice.
    if (window && !c.live.count(window)) return;
    Message m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<uint32_t>(NowMs());
    c.queue.push_back(std::move(m));
    PushWakeLocked();
  }
  g_cv.notify_all();
}

// WM_QUIT takes its place behind messages already queued. The code is sign-extended, so -1 comes
// back as -1 when wParam is cast to int.
void PostQuitMessage(int exitCode) { PostMessage(nullptr, WM_QUIT, static_cast<uint64_t>(static_cast<int64_t>(exitCode)), 0); }

// ---- Synthetic input ---------------------------------------------------------

namespace {
void PushText(uint32_t type, uint32_t windowId, std::wstring_view text, int cursor) {
  // One desktop event carries at most 31 bytes of UTF-8: split at characters.
  std::string chunk;
  // The event starts zeroed and a chunk stays below the buffer size, so the copied text is
  // followed by its terminating zero.
  auto flush = [&] {
    SDL_Event ev{};
    ev.type = type;
    if (type == SDL_TEXTINPUT) {
      ev.text.windowID = windowId;
      std::copy(chunk.begin(), chunk.end(), ev.text.text);
    } else {
      ev.edit.windowID = windowId;
      std::copy(chunk.begin(), chunk.end(), ev.edit.text);
      ev.edit.start = cursor;
      ev.edit.length = 0;
    }
    SDL_PushEvent(&ev);
    chunk.clear();
  };
  for (wchar_t ch : text) {
    std::string one = platform::FromWide(std::wstring_view(&ch, 1), platform::kCodePageUtf8);
    // With a 32-byte buffer, 30 bytes plus a 3-byte character would make 33, so the 30 go out
    // first; a 1-byte character still fits.
    if (chunk.size() + one.size() >= SDL_TEXTINPUTEVENT_TEXT_SIZE) {
      if (type == SDL_TEXTEDITING) break;  // a composition string is cut, not split
      flush();
    }
    chunk += one;
  }
  // An empty composition is sent as well, because TranslateEditing reads it as the end of the
  // composition. Empty text input sends nothing.
  if (!chunk.empty() || type == SDL_TEXTEDITING) flush();
}
}  // namespace

void InjectEvent(const InputEvent& in) {
  Context& c = Ctx();
  if (!c.started || !c.startOk) return;
  uint32_t id = 0;
  {
    std::lock_guard<std::mutex> lock(c.lock);
    // The id comes from the live map under the lock, not from the window, which the UI thread may
    // be destroying meanwhile.
    auto it = c.live.find(in.window);
    if (it != c.live.end()) id = it->second;
  }
  // A window that is no longer live drops the event. A null window passes with id 0: keys then go
  // to the focus, and mouse positions count as screen coordinates.
  if (in.window && id == 0) return;
  SDL_Event ev{};
  switch (in.kind) {
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp: {
      SDL_Scancode sc = ScancodeFromKey(in.vkey, in.extended);
      if (sc == SDL_SCANCODE_UNKNOWN) return;
      ev.type = in.kind == InputEvent::Kind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
      ev.key.windowID = id;
      ev.key.state = in.kind == InputEvent::Kind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
      ev.key.repeat = in.repeat ? 1 : 0;
      ev.key.keysym.scancode = sc;
      ev.key.keysym.sym = SDL_GetKeyFromScancode(sc);
      // The key is translated as if Num Lock were on, whatever the real keyboard's state.
      ev.key.keysym.mod = KMOD_NUM;
      break;
    }
    // PushText pushes its own events, hence the return. TranslateText and TranslateEditing send
    // them to the focus window, whatever id is given here.
    case InputEvent::Kind::Text: PushText(SDL_TEXTINPUT, id, in.text, 0); return;
    case InputEvent::Kind::Composition: PushText(SDL_TEXTEDITING, id, in.text, in.cursor); return;
    case InputEvent::Kind::MouseMove:
      ev.type = SDL_MOUSEMOTION;
      ev.motion.windowID = id;
      ev.motion.x = in.x;
      ev.motion.y = in.y;
      break;
    case InputEvent::Kind::MouseDown:
    case InputEvent::Kind::MouseUp:
      ev.type = in.kind == InputEvent::Kind::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      ev.button.windowID = id;
      // The caller's numbering differs from SDL's: 2 is right and 3 is middle, and other values
      // mean left.
      ev.button.button = static_cast<uint8_t>(in.button == 2 ? SDL_BUTTON_RIGHT : in.button == 3 ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT);
      ev.button.state = in.kind == InputEvent::Kind::MouseDown ? SDL_PRESSED : SDL_RELEASED;
      // Kept within what a byte holds: 0 becomes 1 and 300 becomes 255, where a plain cast would
      // wrap round to 44.
      ev.button.clicks = static_cast<uint8_t>(std::clamp(in.clicks, 1, 255));
      ev.button.x = in.x;
      ev.button.y = in.y;
      break;
    case InputEvent::Kind::MouseWheel:
      ev.type = SDL_MOUSEWHEEL;
      ev.wheel.windowID = id;
      ev.wheel.y = in.wheelY;
      ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      break;
    case InputEvent::Kind::MouseLeave:
    case InputEvent::Kind::FocusGained:
    case InputEvent::Kind::FocusLost:
    case InputEvent::Kind::Close:
    case InputEvent::Kind::Exposed:
      ev.type = SDL_WINDOWEVENT;
      ev.window.windowID = id;
      ev.window.event = in.kind == InputEvent::Kind::MouseLeave    ? SDL_WINDOWEVENT_LEAVE
                        : in.kind == InputEvent::Kind::FocusGained ? SDL_WINDOWEVENT_FOCUS_GAINED
                        : in.kind == InputEvent::Kind::FocusLost   ? SDL_WINDOWEVENT_FOCUS_LOST
                        : in.kind == InputEvent::Kind::Close       ? SDL_WINDOWEVENT_CLOSE
                                                                   : SDL_WINDOWEVENT_EXPOSED;
      break;
  }
  // Injected events queue up with the real ones and pass through the same Translate. The pushed
  // event itself ends a wait in SDL, so no wake event is needed.
  SDL_PushEvent(&ev);
}

}  // namespace platform::window
