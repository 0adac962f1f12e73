// State shared by the window layer's source files: the UI thread's message
// queue, live windows, timers, focus/capture/hover and the key state that the
// translation of desktop events maintains.
#pragma once
#include <SDL.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/window/Window.h"

namespace platform::window {

struct Window::Impl {
  SDL_Window* sdl = nullptr;
  uint32_t sdlId = 0;  // the desktop window's id (changes with SetKind)
  uint32_t id = 0;     // ours: stable for the window's life
  WindowKind kind = WindowKind::TopLevel;
  Window* owner = nullptr;
  void* userData = nullptr;
  int x = 0, y = 0;           // screen pixels
  int width = 0, height = 0;  // client pixels as the caller sees them (may be 0)
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  RECT restoreRect{};  // before maximising
  bool enabled = true;
  bool hiddenByOwner = false;  // hidden because its owner was minimised
  bool imeOpen = true;
  bool trackLeave = false;
  bool mouseInside = false;
  bool topmost = false;
  std::vector<uint32_t> icon;  // 0xAARRGGBB rows, iconWidth x iconHeight; empty: none set
  int iconWidth = 0, iconHeight = 0;
};

struct Timer {
  Window* window;
  uint64_t id;
  uint32_t period;
  uint64_t due;  // ms since start
};

// Everything below belongs to the UI thread except what `lock` guards.
struct Context {
  std::atomic<bool> started{false};
  std::atomic<bool> startOk{false};
  uint32_t wakeEvent = 0;  // SDL user event type
  std::string driver;
  std::string startError;  // why Startup failed
  bool offscreen = false;

  std::mutex lock;                          // guards queue, live, woken
  std::deque<Message> queue;                // translated and posted messages
  std::unordered_map<Window*, uint32_t> live;  // window -> desktop window id
  bool woken = false;
  bool wakePending = false;  // a wake event is in the desktop's queue

  std::vector<Window*> windows;  // creation order (UI thread)
  // Our own record of the stacking, bottom first: a shown or raised window
  // goes to the top with the windows it owns above it. Answers IsCovered
  // where the desktop cannot be asked (offscreen).
  std::vector<Window*> stack;
  uint32_t nextId = 1;
  std::vector<Timer> timers;
  std::vector<Window*> paints;  // windows with a pending WM_PAINT
  Window* focus = nullptr;
  Window* capture = nullptr;
  bool composing = false;

  std::atomic<uint8_t> keys[256] = {};  // bit 0x80: down
  // The cursor's screen position as of the last mouse message taken off the
  // queue (what GetCursorPos reports), and as of the last mouse event
  // translated into the queue (where a wheel event happens).
  std::atomic<int> mouseX{0}, mouseY{0};
  int eventX = 0, eventY = 0;
  CursorId cursor = CursorId::Arrow;
  std::unordered_map<int, SDL_Cursor*> cursors;
};

Context& Ctx();
// Milliseconds since the desktop started (64 bits: timers survive 49 days).
uint64_t NowMs();

// A message to `w`, stamped now.
inline Message Make(Window* w, unsigned msg, uint64_t wp, int64_t lp) {
  Message m;
  m.window = w;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  m.time = static_cast<uint32_t>(NowMs());
  return m;
}

// Queues a message (any thread; takes the lock). Messages for windows that
// are not alive are dropped.
void Enqueue(Message m);
// Moves the focus between windows, queueing WM_KILLFOCUS/WM_SETFOCUS.
void ChangeFocus(Window* to);
// Drops everything that names a window about to be destroyed.
void ForgetWindow(Window* w);
// Translates one desktop event into messages.
void Translate(const SDL_Event& ev);
// Hides the visible windows a window owns (minimised) or shows them again.
void OwnerMinimized(Window* owner, bool minimized);
// Work area of the monitor a window mostly lies on (Desktop.cpp).
RECT WorkAreaOf(const Window& w);
// True when `w` is `owner` or owned by it, directly or through other windows.
bool IsOwnedBy(const Window* w, const Window* owner);
// Puts a window on top of our stacking record, then the visible windows it
// owns above it, keeping their order (Window.cpp).
void StackOnTop(Window* w);

// What an X window manager reads of our windows (X11Hints.cpp; nothing on
// other desktops): the class hint by the window's kind and the owner as the
// transient-for hint. Called when the desktop window is made or remade.
void ApplyDesktopHints(Window* w);
// Restacks the visible windows a raised window owns above it, in their
// present order.
void RaiseOwnedOnDesktop(Window* owner);
// On the x11 driver: an X protocol error (a request about a window that
// went meanwhile, which SDL's calls can race with) is logged and the program
// goes on; Xlib's own handler would end the process. Called once the video
// driver is up.
void LogXErrors();
// Shows a desktop window that must not take the keyboard: the desktop's
// input focus stays with the window that held it.
void ShowWithoutFocus(SDL_Window* sdl);
// Whether the desktop stacks another window above this one over any of its
// pixels. False with `known` false where the desktop cannot say.
bool DesktopCovers(const Window* w, bool& known);

// Keyboard tables (Keyboard.cpp).
struct KeyInfo {
  unsigned vkey = 0;
  unsigned scan = 0;
  bool extended = false;
};
KeyInfo KeyFromScancode(SDL_Scancode sc, bool numLock);
SDL_Scancode ScancodeFromKey(unsigned vkey, bool extended);
void SetKeyState(unsigned vkey, bool down);

}  // namespace platform::window
