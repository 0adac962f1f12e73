// Windows, input and the desktop for the toolkit, shaped after the Win32 calls
// it makes: frameless top-level, pop-up and tool windows with owners and
// modal disabling; a per-thread message queue that turns the desktop's input
// into WM_* messages with virtual-key codes (one path for real and injected
// events); timers; a thread-safe wake; clipboard text; cursors; key names;
// monitors, work areas and DPI. Positions and sizes are pixels. Everything
// runs on the UI thread (the one that called Startup) unless marked
// "any thread". SDL stays behind this header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WinTypes.h"

namespace platform::gfx {
class RenderTarget;
}

namespace platform::window {

// Starts the video subsystem on the calling thread, which becomes the UI
// thread. Uses SDL_VIDEODRIVER when set (tests: "offscreen"), else the X
// display DISPLAY names or the Wayland one WAYLAND_DISPLAY names. Returns
// false with one line on stderr when no display can be opened. Repeated
// calls return the first result.
bool Startup();
// Why the last Startup failed, one plain sentence; empty after a success.
std::string StartupError();
// Destroys nothing the caller owns; closes the display. Windows must be gone.
void Shutdown();
bool IsStarted();
// Name of the video driver in use ("x11", "offscreen", ...), empty before Startup.
std::string VideoDriver();

class Window;

// ---- Messages ----------------------------------------------------------------

struct Message {
  Window* window = nullptr;  // null for thread messages (WM_QUIT, PostThreadMessage)
  unsigned message = WM_NULL;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  uint32_t time = 0;  // milliseconds since Startup (wraps after 49 days)
  POINT pt;           // mouse messages: client pixels; WM_WINDOWPOSCHANGED: new size
  // Mouse messages: the cursor's screen position when the event happened.
  // Taking the message makes it the position GetCursorPos reports.
  bool hasCursor = false;
  POINT cursor;
  std::wstring text;  // WM_IME_COMPOSITION: the composition string
};

enum class WaitResult { Message, Woken, Timeout };

// Takes the next message of the UI thread's queue, if any (PeekMessage with
// PM_REMOVE). Desktop events are translated first; WM_PAINT (merged per
// window) and then due timers' WM_TIMER come only when nothing else is queued.
// Key-downs arrive already followed by their WM_CHAR messages: characters come
// from typed text and committed input-method text, plus 13 for Enter; none
// while Ctrl, Alt or a Windows key is down (as the toolkit's loop wants), so
// the loop never translates keys itself. The desktop's close request arrives
// as WM_SYSCOMMAND with SC_CLOSE. Input for a disabled window is dropped;
// keyboard input goes to the focus window; mouse input to the capture window
// while there is one (coordinates relative to it).
bool PeekMessage(Message& out);
// Blocks until a message is queued, Wake() is called, or timeoutMs passes
// (-1 = no limit). Queued messages are left in the queue for PeekMessage.
WaitResult WaitMessage(int timeoutMs = -1);
// Any thread: makes a blocked WaitMessage return Woken (or the next one, if
// none is blocked). Several wakes before a wait may merge into one.
void Wake();
// Any thread: queues a message for a window (null: a thread message) and wakes
// the UI thread. A message for a window destroyed meanwhile is dropped.
void PostMessage(Window* window, unsigned message, uint64_t wParam, int64_t lParam);
// Any thread: queues WM_QUIT with the exit code.
void PostQuitMessage(int exitCode);

// ---- Synthetic input ---------------------------------------------------------

// Input injected by tests. It enters the desktop event stream and is
// translated exactly as real input is (modifier state, key names, characters,
// capture, double clicks), then comes out of PeekMessage. Any thread, after
// Startup (dropped before it, and when `window` is not alive).
struct InputEvent {
  enum class Kind {
    KeyDown, KeyUp,      // vkey (+ extended for the right-hand/cursor-block keys)
    Text,                // text: committed characters (typed or from the input method)
    Composition,         // text: composition string; cursor
    MouseMove,           // x, y client pixels
    MouseDown, MouseUp,  // button 1 left, 2 right, 3 middle; x, y; clicks 2 = double
    MouseWheel,          // wheelY notches (positive away from the user); x, y
    MouseLeave,          // the pointer left the window
    FocusGained, FocusLost,
    Close,               // the user asked to close the window
    Exposed,             // content must be repainted
  };
  Kind kind = Kind::KeyDown;
  Window* window = nullptr;
  unsigned vkey = 0;
  bool extended = false;
  bool repeat = false;
  std::wstring text;
  int cursor = 0;
  int x = 0, y = 0;
  int button = 1;
  int clicks = 1;
  int wheelY = 0;
};
void InjectEvent(const InputEvent& event);

// ---- Windows -----------------------------------------------------------------

enum class WindowKind {
  TopLevel,  // a form: no system frame, in the task bar
  Popup,     // a pop-up/menu: no frame, not in the task bar, does not take activation
  Tool,      // a tool window: no frame, not in the task bar
  Tooltip,   // a tip: as Popup, always on top
};
// Pop-ups and tips are never activated by the desktop: showing one leaves
// the keyboard focus where it is (the toolkit may still give it its own).
inline bool ActivatesWhenShown(WindowKind kind) { return kind == WindowKind::TopLevel || kind == WindowKind::Tool; }

struct WindowParams {
  WindowKind kind = WindowKind::TopLevel;
  Window* owner = nullptr;  // kept above it; hidden with its owner's minimise, shown on restore
  std::wstring title;
  int x = 0, y = 0;          // screen pixels
  int width = 0, height = 0; // client pixels; 0 is allowed (the window exists, shows nothing)
  bool topmost = false;
};

class Window {
 public:
  // Creates the window hidden. Null (with a log line) when it cannot be made.
  static std::unique_ptr<Window> Create(const WindowParams& params);
  // Destroys the window; its queued messages and timers go with it. Owned
  // windows are not destroyed (their owner becomes null).
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_SHOWNOACTIVATE, SW_SHOWNA, SW_SHOWMINIMIZED,
  // SW_MINIMIZE, SW_SHOWMAXIMIZED, SW_RESTORE. Queues WM_SHOWWINDOW on a change of
  // visibility. Returns whether it was visible before.
  bool Show(int command);
  bool IsVisible() const;
  bool IsMinimized() const;
  bool IsMaximized() const;

  void SetPos(int x, int y);  // screen pixels of the client's top-left corner
  POINT GetPos() const;
  void SetSize(int width, int height);  // client pixels; negative counts as 0
  SIZE GetSize() const;
  RECT GetRect() const;  // screen pixels
  // The desktop's name of the window (task bar, window switcher). On X the
  // window also carries the class hint "korvane" with its kind as the
  // instance name ("korvane-form", "korvane-popup", "korvane-tool",
  // "korvane-tooltip") and, when it has an owner, the owner as its
  // transient-for window, so a window manager keeps it above the owner.
  void SetTitle(std::wstring_view title);
  // The picture the desktop shows for the window (task bar, window switcher;
  // _NET_WM_ICON on X): width x height pixels, rows top first, each pixel
  // 0xAARRGGBB with straight alpha. Kept through SetKind. An empty or
  // mis-sized picture (fewer than width * height pixels, a side of 0 or over
  // 1024) removes none and changes nothing: returns false.
  bool SetIcon(const uint32_t* argb, size_t count, int width, int height);
  SIZE IconSize() const;  // {0, 0} while none is set
  void SetTopmost(bool topmost);
  // Brings the window to the top; the visible windows it owns stay above it.
  void Raise();
  // Visible, and another visible window lies above it over some of its
  // pixels: the desktop's stacking on X, our own record elsewhere. Pop-ups,
  // tips and the windows this one owns do not count.
  bool IsCovered() const;
  // Changes what kind of window this is (a form becomes a pop-up or a tool
  // window when it is shown as one). The desktop fixes a window's kind when
  // it makes it, so the desktop window is made again; Id(), position, size,
  // visibility, owner, timers and queued messages stay.
  void SetKind(WindowKind kind);

  // A disabled window receives no mouse or keyboard input (modal runs disable
  // the other windows of the thread).
  void Enable(bool enabled);
  bool IsEnabled() const;

  // Keyboard focus (and activation) to this window.
  void SetFocus();
  bool HasFocus() const;

  // All mouse input goes to this window until ReleaseCapture.
  void SetCapture();

  // Window timer: WM_TIMER with wParam = id every `ms` (min 10 ms). Starting an
  // id again restarts it with the new period. Returns the id, 0 on failure.
  uint64_t SetTimer(uint64_t id, unsigned ms);
  bool KillTimer(uint64_t id);

  // One WM_MOUSELEAVE when the pointer next leaves the window (TrackMouseEvent).
  void TrackMouseLeave();

  // Queues one WM_PAINT (merged with a pending one).
  void Invalidate();

  // Copies the target's pixels (its bound region, or `region` in buffer
  // pixels when given) to the window at the same position and shows them.
  bool Present(const gfx::RenderTarget& target, const RECT* region = nullptr);
  // Straight 0xAARRGGBB of the last presented content, 0 outside (tests).
  uint32_t ReadPresentedPixel(int x, int y) const;

  // Input method: open/closed state for this window, and where its candidate
  // window goes (client pixels of the caret). The desktop's input method
  // cannot be switched off while text input runs: while closed, composition
  // messages are not delivered; committed text still arrives as WM_CHAR.
  void SetImeOpen(bool open);
  bool IsImeOpen() const;
  void SetImePosition(POINT caret, int caretHeight = 0);

  Window* GetOwner() const;
  WindowKind GetKind() const;
  uint32_t Id() const;  // stable while the window lives; never 0
  void SetUserData(void* data);
  void* GetUserData() const;

  struct Impl;
  Impl& impl() { return *impl_; }
  const Impl& impl() const { return *impl_; }

 private:
  Window();
  std::unique_ptr<Impl> impl_;
};

Window* FindWindowById(uint32_t id);
// Windows of the UI thread in creation order.
std::vector<Window*> AllWindows();
Window* GetFocusWindow();
Window* GetActiveWindow();
Window* GetCaptureWindow();
void ReleaseCapture();

// ---- Keyboard ----------------------------------------------------------------

// GetAsyncKeyState's high bit: the key (or button) is down now, as the
// translated input stream says. VK_SHIFT/VK_CONTROL/VK_MENU are either side;
// VK_LSHIFT ... VK_RMENU, VK_LWIN, VK_RWIN one side; VK_LBUTTON ... buttons.
bool IsKeyDown(unsigned vkey);
// MK_ flags of the current button and modifier state.
unsigned GetMouseKeyFlags();

// Scan code (set 1) of a virtual key (MapVirtualKey, MAPVK_VK_TO_VSC); 0 for none.
unsigned VirtualKeyToScanCode(unsigned vkey);
// Virtual key of a scan code with the extended bit (MAPVK_VSC_TO_VK_EX-like).
unsigned ScanCodeToVirtualKey(unsigned scanCode, bool extended);
// GetKeyNameText: the name of the key in a key message's lParam (scan code in
// bits 16-23, extended in bit 24), e.g. "Ctrl", "Shift", "Alt", "F5", "A",
// "Num 7" (no extended bit) / "Home" (extended). Empty for an unknown key.
std::wstring GetKeyNameText(int64_t lParam);
// The name of a virtual key (builds the lParam as the hot-key box does).
std::wstring KeyName(unsigned vkey, bool extended = false);
// VkKeyScan: low byte the virtual key that types `ch` on the US layout, high
// byte the shift state (1 Shift); -1 when no key types it.
int16_t VkKeyScan(wchar_t ch);

// ---- Clipboard (Unicode text) ------------------------------------------------

// False when the desktop has no clipboard (offscreen) or refuses the text.
bool SetClipboardText(std::wstring_view text);
// False when there is no text on the clipboard.
bool GetClipboardText(std::wstring& text);
bool HasClipboardText();

// ---- Cursors -----------------------------------------------------------------

// The ids the toolkit's ComSetCursor uses (0-10), then a few of our own.
enum class CursorId : int {
  Arrow = 0,
  SizeWE = 1,
  SizeNS = 2,
  SizeNWSE = 3,
  SizeNESW = 4,
  Hand = 5,
  ClosedHand = 6,  // grabbing hand
  OpenHand = 7,
  Pencil = 8,
  Eraser = 9,
  SizeAll = 10,
  IBeam = 100,
  Wait = 101,
  Crosshair = 102,
  No = 103,
};
void SetCursor(CursorId id);
CursorId GetCursor();
// Screen pixels.
bool GetCursorPos(POINT& pos);
bool SetCursorPos(int x, int y);

unsigned GetCaretBlinkTime();  // milliseconds
unsigned GetDoubleClickTime();

// ---- Monitors and DPI --------------------------------------------------------

struct MonitorInfo {
  RECT monitor;  // screen pixels
  RECT work;     // without panels and task bars
  bool primary = false;
  float dpiX = 96, dpiY = 96;
  std::string name;
};
std::vector<MonitorInfo> GetMonitors();  // primary first; empty before Startup
// Stands in for the desktop's monitors (a layout of several monitors where the
// desktop has one: tests, virtual displays); GetMonitors and everything built
// on it answer from this list until an empty list gives the desktop's back.
void SetMonitorLayout(std::vector<MonitorInfo> monitors);
// Index into GetMonitors() of the monitor holding the point; -1 for none.
int MonitorFromPoint(POINT screen);
// The monitor a window mostly lies on (nearest when none); -1 before Startup.
int MonitorFromWindow(const Window& window);
// DPI of the primary monitor; 96 when the desktop does not say. The variable
// KORVANE_DPI (e.g. 144) overrides it for tests and odd screens.
float GetSystemDpi();
// GetSystemMetrics in pixels for the SM_ indexes of WinTypes.h; 0 for others.
int GetSystemMetrics(int index);

}  // namespace platform::window
