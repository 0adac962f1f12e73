// The desktop: start-up of the video subsystem, clipboard text, cursors,
// monitors with work areas, DPI and the few system metrics the toolkit asks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "WindowInternal.h"
#include "platform/Codepage.h"
#include "platform/gfx/Gfx.h"

namespace platform::window {

// Runs once: later calls return the first outcome, a failure included, until Shutdown clears
// c.started. The hints come before SDL_InitSubSystem because the video driver is chosen and set up
// there.
bool Startup() {
  Context& c = Ctx();
  if (c.started) return c.startOk;
  c.started = true;
  c.startError.clear();
  // The process's own signal handling stays with the process; closing the
  // last window is the toolkit's business; the input method shows its own
  // candidate window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  // Without this hint SDL swallows the click that brings a window to the front; with it the same
  // click also reaches the window as a mouse event.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Otherwise a full-screen window could be minimized as soon as another window takes the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Window surfaces are plain memory blitted by the driver: no GL context
  // (offscreen would start a software GL renderer per window).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Without SDL_VIDEODRIVER the display is the one the session names: X by
  // DISPLAY, else Wayland by WAYLAND_DISPLAY. SDL's own probing of every
  // driver is not used: with neither set it would end on an off-screen
  // driver nobody sees, its Wayland attempt printing unrelated complaints
  // (about XDG_RUNTIME_DIR) on the way.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked == nullptr || *asked == '\0') {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // DISPLAY is looked at first, so a Wayland session that also offers an X display runs on x11.
    if (display != nullptr && *display != '\0') {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    } else if (wayland != nullptr && *wayland != '\0') {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    } else {
      c.startError = "no X display found: DISPLAY must name one (for example DISPLAY=:0)";
      std::fprintf(stderr, "window: %s\n", c.startError.c_str());
      return false;
    }
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    c.startError = std::string("no display could be opened: ") + SDL_GetError();
    std::fprintf(stderr, "window: %s\n", c.startError.c_str());
    return false;
  }
  c.wakeEvent = SDL_RegisterEvents(1);
  if (c.wakeEvent == static_cast<uint32_t>(-1)) {
    std::fprintf(stderr, "window: no user event type left\n");
    // Undone here because Shutdown quits the video subsystem only when startOk is set.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  c.driver = driver ? driver : "";
  c.offscreen = c.driver == "offscreen" || c.driver == "dummy";
  LogXErrors();
  SDL_StartTextInput();
  // Set last, so IsStarted() holds only once the display, the wake event and text input are all in
  // place.
  c.startOk = true;
  return true;
}

// Also needed after a failed Startup: it clears the started flag so that the next Startup tries
// again, but releases the video subsystem only if it was really brought up.
void Shutdown() {
  Context& c = Ctx();
  if (!c.started) return;
  // SDL cursors belong to the video subsystem, so they go before it is closed.
  for (auto& [id, cursor] : c.cursors) SDL_FreeCursor(cursor);
  c.cursors.clear();
  if (c.startOk) {
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Nothing else of SDL in use (audio has its own owner): release its
    // process-wide helpers (the D-Bus connection among them) as well.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  c.started = false;
  c.startOk = false;
  c.driver.clear();
  // A later Startup begins with a clean input state.
  {
    // The queue and both wake flags are reset together under the lock, so a thread holding it does
    // not see an empty queue with a wake-up still pending.
    std::lock_guard<std::mutex> lock(c.lock);
    c.queue.clear();
    c.woken = false;
    c.wakePending = false;
  }
  for (auto& k : c.keys) k.store(0);
  c.focus = nullptr;
  c.capture = nullptr;
  c.composing = false;
  c.paints.clear();
  c.timers.clear();
  c.cursor = CursorId::Arrow;
}

bool IsStarted() { return Ctx().started && Ctx().startOk; }
// The text outlives Shutdown and is cleared by the next Startup that really runs.
std::string StartupError() { return Ctx().startError; }
std::string VideoDriver() { return Ctx().driver; }

// ---- Clipboard -----------------------------------------------------------------

bool SetClipboardText(std::wstring_view text) {
  if (!IsStarted()) return false;
  // SDL takes a null-terminated string, so text after an embedded null character does not reach
  // the clipboard.
  std::string utf8 = platform::FromWide(text, platform::kCodePageUtf8);
  return SDL_SetClipboardText(utf8.c_str()) == 0;
}

// The text is emptied first, so a false result leaves nothing of the caller's old contents.
bool GetClipboardText(std::wstring& text) {
  text.clear();
  if (!IsStarted() || !SDL_HasClipboardText()) return false;
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return false;
  text = platform::ToWide(utf8, platform::kCodePageUtf8);
  // The buffer was allocated by SDL and must go back through SDL_free.
  SDL_free(utf8);
  return true;
}

bool HasClipboardText() { return IsStarted() && SDL_HasClipboardText(); }

// ---- Cursors -------------------------------------------------------------------

namespace {
// Gives the nearest desktop shape, so several ids share one. The hands, the pencil and the eraser
// are listed too because SetCursor falls back to this when drawing them fails.
SDL_SystemCursor SystemCursorFor(CursorId id) {
  switch (id) {
    case CursorId::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case CursorId::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case CursorId::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case CursorId::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case CursorId::Hand:
    case CursorId::OpenHand:
    case CursorId::ClosedHand: return SDL_SYSTEM_CURSOR_HAND;
    case CursorId::Pencil:
    case CursorId::Crosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case CursorId::Eraser:
    case CursorId::No: return SDL_SYSTEM_CURSOR_NO;
    case CursorId::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case CursorId::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case CursorId::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// An id may be cast from a plain number. Only 0 to 10 and 100 to 103 are accepted; 11, for
// example, makes SetCursor use the arrow.
bool KnownCursor(CursorId id) {
  const int v = static_cast<int>(id);
  return (v >= 0 && v <= 10) || (v >= 100 && v <= 103);
}

// The toolkit's own cursors (grabbing and open hands, pencil, eraser) are
// drawn here, 32 × 32 with the hot spots the toolkit expects; the desktop
// has no such shapes.
SDL_Cursor* DrawnCursor(CursorId id) {
  using namespace platform::gfx;
  auto target = RenderTarget::CreateImageTarget(32, 32);
  if (!target) return nullptr;
  SolidBrush fill({1, 1, 1, 1}), line({0, 0, 0, 1});
  POINT hot{0, 0};
  target->BeginDraw();
  target->Clear({0, 0, 0, 0});
  // The brush fills the inside only; the outline is drawn in black whatever brush is passed.
  auto polygon = [&](std::initializer_list<D2D_POINT_2F> pts, const SolidBrush& brush) {
    PathGeometry g;
    g.SetFillMode(FillMode::Winding);
    auto it = pts.begin();
    g.BeginFigure(*it);
    for (++it; it != pts.end(); ++it) g.AddLine(*it);
    g.EndFigure(FigureEnd::Closed);
    g.Close();
    target->FillGeometry(g, brush);
    target->DrawGeometry(g, line, 1.0f);
  };
  // A finger is 4 wide with corner radius 2, so its ends are half circles. Edges lie on .5 because
  // a 1-pixel stroke centred on 7.5 covers exactly the column from 7 to 8; on whole numbers it
  // would blur over two columns.
  auto finger = [&](float x, float top, float bottom) {
    D2D1_ROUNDED_RECT r = RoundedRect({x, top, x + 4, bottom}, 2, 2);
    target->FillRoundedRectangle(r, fill);
    target->DrawRoundedRectangle(r, line, 1.0f);
  };
  switch (id) {
    case CursorId::OpenHand:
      hot = {15, 17};
      finger(7.5f, 6.5f, 20);
      finger(11.5f, 3.5f, 18);
      finger(15.5f, 2.5f, 18);
      finger(19.5f, 4.5f, 19);
      finger(23.5f, 12.5f, 22);  // thumb
      // The palm is drawn after the fingers and starts at 14.5, above their lower ends at 18 to
      // 22, so it hides those ends and the hand looks like one shape.
      target->FillRoundedRectangle(RoundedRect({7.5f, 14.5f, 25.5f, 28.5f}, 5, 5), fill);
      target->DrawRoundedRectangle(RoundedRect({7.5f, 14.5f, 25.5f, 28.5f}, 5, 5), line, 1.0f);
      break;
    case CursorId::ClosedHand:
      hot = {16, 18};
      target->FillRoundedRectangle(RoundedRect({8.5f, 11.5f, 25.5f, 27.5f}, 5, 5), fill);
      target->DrawRoundedRectangle(RoundedRect({8.5f, 11.5f, 25.5f, 27.5f}, 5, 5), line, 1.0f);
      // Three short strokes divide the top of the fist into folded fingers.
      for (float x : {11.5f, 15.5f, 19.5f}) target->DrawLine({x, 11.5f}, {x, 16.5f}, line, 1.0f);
      break;
    case CursorId::Pencil:
      hot = {0, 20};
      polygon({{0, 20}, {2, 13}, {16, -1}, {22, 5}, {8, 19}}, fill);  // body with the point at (0, 20)
      polygon({{0, 20}, {2, 15}, {5, 18}}, line);                     // lead
      break;
    case CursorId::Eraser:
      hot = {9, 18};
      polygon({{9, 18}, {3, 12}, {13, 2}, {19, 8}}, fill);
      polygon({{13, 2}, {19, 8}, {24, 3}, {18, -3}}, line);
      break;
    default: break;
  }
  if (target->EndDraw() != 0) return nullptr;
  // The surface only points at the target's pixels, so the target must stay alive until the cursor
  // is made. SDL_CreateColorCursor takes its own copy; after that the surface can be freed and the
  // target may go. The caller owns the returned cursor.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(target->Pixels()), 32, 32, 32,
                                                            target->Stride(), SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hot.x, hot.y);
  SDL_FreeSurface(surface);
  return cursor;
}
}  // namespace

void SetCursor(CursorId id) {
  Context& c = Ctx();
  if (!KnownCursor(id)) id = CursorId::Arrow;
  // Recorded even before start-up, so GetCursor answers with the last request, though Startup does
  // not apply it to the desktop.
  c.cursor = id;
  if (!IsStarted()) return;
  const int key = static_cast<int>(id);
  // Each id's cursor is made at first use and kept until Shutdown frees it.
  auto it = c.cursors.find(key);
  SDL_Cursor* cursor = nullptr;
  if (it != c.cursors.end()) {
    cursor = it->second;
  } else {
    const bool drawn = id == CursorId::OpenHand || id == CursorId::ClosedHand || id == CursorId::Pencil ||
                       id == CursorId::Eraser;
    if (drawn) cursor = DrawnCursor(id);
    if (!cursor) cursor = SDL_CreateSystemCursor(SystemCursorFor(id));
    // A failure is not stored, so the next request for this id tries again.
    if (cursor) c.cursors[key] = cursor;
  }
  if (cursor) SDL_SetCursor(cursor);
}

CursorId GetCursor() { return Ctx().cursor; }

bool GetCursorPos(POINT& pos) {
  // The position the last mouse event set, real or injected, as a message
  // carries its own point: asking the desktop would disagree with injected
  // input and with events still waiting in the queue.
  Context& c = Ctx();
  pos = {c.mouseX.load(), c.mouseY.load()};
  return IsStarted();
}

bool SetCursorPos(int x, int y) {
  Context& c = Ctx();
  if (!IsStarted()) return false;
  // Stored at once, so GetCursorPos agrees with this call before any motion event has come back
  // from the desktop.
  c.mouseX = c.eventX = x;
  c.mouseY = c.eventY = y;
  // The off-screen drivers have no real pointer to move; there the stored position is all that
  // changes.
  if (!c.offscreen) return SDL_WarpMouseGlobal(x, y) == 0;
  return true;
}

unsigned GetCaretBlinkTime() { return 530; }
unsigned GetDoubleClickTime() { return 500; }

// ---- Monitors --------------------------------------------------------------------

namespace {
std::mutex g_layoutLock;               // guards g_layout
std::vector<MonitorInfo> g_layout;     // SetMonitorLayout's list; empty: the desktop's
}  // namespace

void SetMonitorLayout(std::vector<MonitorInfo> monitors) {
  std::lock_guard<std::mutex> guard(g_layoutLock);
  g_layout = std::move(monitors);
}

std::vector<MonitorInfo> GetMonitors() {
  std::vector<MonitorInfo> out;
  if (!IsStarted()) return out;
  {
    std::lock_guard<std::mutex> guard(g_layoutLock);
    // The list is copied while the guard is held, so another thread's SetMonitorLayout cannot
    // change it halfway.
    if (!g_layout.empty()) return g_layout;
  }
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect b{}, u{};
    // A display that cannot be queried is left out, so positions in this list may differ from
    // SDL's display numbers.
    if (SDL_GetDisplayBounds(i, &b) != 0) continue;
    // If the usable area is unknown or empty, the whole display counts as work area.
    if (SDL_GetDisplayUsableBounds(i, &u) != 0 || u.w <= 0 || u.h <= 0) u = b;
    MonitorInfo m;
    // Width and height become exclusive edges: a 1920-wide display at x 1920 gets left 1920 and
    // right 3840.
    m.monitor = {b.x, b.y, b.x + b.w, b.y + b.h};
    m.work = {u.x, u.y, u.x + u.w, u.y + u.h};
    m.primary = i == 0;
    float ddpi = 0, hdpi = 0, vdpi = 0;
    // Values outside 48 to 960 are taken as nonsense, and the monitor keeps the DPI that
    // MonitorInfo starts with.
    if (SDL_GetDisplayDPI(i, &ddpi, &hdpi, &vdpi) == 0 && hdpi >= 48 && hdpi <= 960 && vdpi >= 48 && vdpi <= 960) {
      m.dpiX = hdpi;
      m.dpiY = vdpi;
    }
    // SDL may return null here, which must not be assigned to a string.
    if (const char* name = SDL_GetDisplayName(i)) m.name = name;
    out.push_back(m);
  }
  return out;
}

namespace {
// Right and bottom are outside, so a point on the border of two adjoining monitors belongs to one:
// x 1920 is not in 0..1920 but is in 1920..3840.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
// Both sides are clamped at 0; without that, two rectangles apart in both directions would
// multiply two negative lengths into a positive area.
int64_t Overlap(const RECT& a, const RECT& b) {
  const int64_t w = std::max(0, std::min(a.right, b.right) - std::max(a.left, b.left));
  const int64_t h = std::max(0, std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
  return w * h;
}
// The last column inside is right - 1, hence the + 1: with right at 1920, x 1919 gives 0 and x
// 1920 gives 1. Squares are enough for comparing, so no root is taken.
int64_t DistanceSq(const RECT& r, POINT p) {
  const int64_t dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
  const int64_t dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
  return dx * dx + dy * dy;
}
}  // namespace

int MonitorFromPoint(POINT screen) {
  std::vector<MonitorInfo> ms = GetMonitors();
  for (size_t i = 0; i < ms.size(); ++i)
    if (Inside(ms[i].monitor, screen)) return static_cast<int>(i);
  return -1;
}

// Picks the monitor sharing the largest area with the window; on a tie the earlier one stays. A
// window that touches none goes to the monitor nearest its top left corner, so -1 comes back only
// when there are no monitors.
int MonitorFromWindow(const Window& window) {
  std::vector<MonitorInfo> ms = GetMonitors();
  if (ms.empty()) return -1;
  RECT r = window.GetRect();
  int best = -1;
  int64_t bestArea = 0;
  for (size_t i = 0; i < ms.size(); ++i) {
    int64_t a = Overlap(ms[i].monitor, r);
    if (a > bestArea) {
      bestArea = a;
      best = static_cast<int>(i);
    }
  }
  if (best >= 0) return best;
  POINT corner{r.left, r.top};
  int64_t bestDist = -1;
  for (size_t i = 0; i < ms.size(); ++i) {
    int64_t d = DistanceSq(ms[i].monitor, corner);
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

RECT WorkAreaOf(const Window& w) {
  std::vector<MonitorInfo> ms = GetMonitors();
  int i = MonitorFromWindow(w);
  // Without monitors the window's own rectangle stands in, so callers still get a usable area.
  if (i < 0) return w.GetRect();
  return ms[static_cast<size_t>(i)].work;
}

float GetSystemDpi() {
  // Desktops report physical sizes badly; the user's setting decides.
  if (const char* v = std::getenv("KORVANE_DPI")) {
    // atof gives 0 for text that is no number, which fails the range check and lets GDK_SCALE
    // decide.
    const float dpi = static_cast<float>(std::atof(v));
    if (dpi >= 48 && dpi <= 960) return dpi;
  }
  if (const char* v = std::getenv("GDK_SCALE")) {
    const int scale = std::atoi(v);
    // A scale of 2 gives 192 DPI.
    if (scale >= 1 && scale <= 8) return 96.0f * static_cast<float>(scale);
  }
  return 96.0f;
}

int GetSystemMetrics(int index) {
  std::vector<MonitorInfo> ms = GetMonitors();
  // The first monitor in the list counts as primary here; its flag is not consulted. With no
  // monitors the sizes are all 0.
  RECT primary = ms.empty() ? RECT{} : ms.front().monitor;
  RECT all = primary;
  // Grows the box around all monitors. With one at -1280..0 beside a primary at 0..1920, the
  // virtual screen starts at -1280 and is 3200 wide.
  for (const MonitorInfo& m : ms) {
    all.left = std::min(all.left, m.monitor.left);
    all.top = std::min(all.top, m.monitor.top);
    all.right = std::max(all.right, m.monitor.right);
    all.bottom = std::max(all.bottom, m.monitor.bottom);
  }
  switch (index) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_CMONITORS: return static_cast<int>(ms.size());
    default: return 0;
  }
}

}  // namespace platform::window
