// What a window manager on an X display reads of our windows, which SDL has
// no call for: the class hint (WM_CLASS) that task bars and Alt-Tab name and
// group windows by, and the owner as WM_TRANSIENT_FOR, so that an owned
// window stays above its owner as Windows keeps it. Without a window manager
// nobody honours the hint, so raising a window restacks its owned windows
// above it here too. The desktop's own stacking answers whether a window is
// covered. A window that must not take the keyboard leaves the X input focus
// where it was when it is mapped. Only the x11 driver gets any of this.
#include "WindowInternal.h"

#ifdef KORVANE_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#endif

namespace platform::window {

#ifdef KORVANE_HAVE_X11
namespace {

constexpr char kResClass[] = "korvane";

struct XWin {
  Display* display = nullptr;
  ::Window window = 0;
};

bool XOf(SDL_Window* sdl, XWin& out) {
  if (!sdl || Ctx().driver != "x11") return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  out.display = info.info.x11.display;
  out.window = info.info.x11.window;
  return out.display != nullptr && out.window != 0;
}

// The instance name says what kind of window it is; the class names the program.
const char* ResName(WindowKind kind) {
  switch (kind) {
    case WindowKind::TopLevel: return "korvane-form";
    case WindowKind::Popup: return "korvane-popup";
    case WindowKind::Tool: return "korvane-tool";
    case WindowKind::Tooltip: return "korvane-tooltip";
  }
  return "korvane";
}

// Reading other programs' windows races with their going: an X error for a
// window gone between the listing and the read would reach SDL's handler and
// from there Xlib's default one, which ends the process. While one of these
// is alive, errors are ignored (a failed read reads as nothing).
class IgnoreXErrors {
 public:
  explicit IgnoreXErrors(Display* d) : display_(d) {
    XSync(display_, False);
    previous_ = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~IgnoreXErrors() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  IgnoreXErrors(const IgnoreXErrors&) = delete;
  IgnoreXErrors& operator=(const IgnoreXErrors&) = delete;

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

// The child of the root that holds the window: the window itself without a
// window manager, its frame with one.
::Window TopOf(Display* d, ::Window w) {
  for (int depth = 0; depth < 16; ++depth) {
    ::Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return 0;
    if (kids) XFree(kids);
    if (parent == root || parent == 0) return w;
    w = parent;
  }
  return 0;
}

// The root's children, bottom first.
std::vector<::Window> Stacking(Display* d) {
  ::Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  std::vector<::Window> out;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return out;
  out.assign(kids, kids + n);
  if (kids) XFree(kids);
  return out;
}

}  // namespace

void LogXErrors() {
  if (Ctx().driver != "x11") return;
  XSetErrorHandler([](Display* display, XErrorEvent* e) {
    char text[160] = {};
    XGetErrorText(display, e->error_code, text, sizeof text);
    std::fprintf(stderr, "window: X error ignored: %s (request %d.%d, resource 0x%lx)\n", text,
                 static_cast<int>(e->request_code), static_cast<int>(e->minor_code), e->resourceid);
    return 0;
  });
}

void ApplyDesktopHints(Window* w) {
  XWin x;
  if (!XOf(w->impl().sdl, x)) return;
  XClassHint hint;
  hint.res_name = const_cast<char*>(ResName(w->impl().kind));
  hint.res_class = const_cast<char*>(kResClass);
  XSetClassHint(x.display, x.window, &hint);
  XWin owner;
  if (Window* o = w->impl().owner; o && XOf(o->impl().sdl, owner))
    XSetTransientForHint(x.display, x.window, owner.window);
  else
    XDeleteProperty(x.display, x.window, XA_WM_TRANSIENT_FOR);
  XFlush(x.display);
}

void RaiseOwnedOnDesktop(Window* owner) {
  XWin o;
  if (!XOf(owner->impl().sdl, o)) return;
  std::vector<std::pair<size_t, ::Window>> owned;  // stacking index, window
  IgnoreXErrors trap(o.display);
  const std::vector<::Window> stack = Stacking(o.display);
  for (Window* w : Ctx().windows) {
    XWin x;
    if (w == owner || !w->impl().visible || !IsOwnedBy(w, owner) || !XOf(w->impl().sdl, x)) continue;
    const ::Window top = TopOf(x.display, x.window);
    const auto at = std::find(stack.begin(), stack.end(), top);
    owned.emplace_back(size_t(at - stack.begin()), x.window);
  }
  if (owned.empty()) return;
  std::stable_sort(owned.begin(), owned.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [index, window] : owned) XRaiseWindow(o.display, window);
  XFlush(o.display);
}

void ShowWithoutFocus(SDL_Window* sdl) {
  XWin x;
  if (!XOf(sdl, x)) {
    SDL_ShowWindow(sdl);
    return;
  }
  // Without a window manager SDL gives every window it maps the input focus
  // (reverting to none): a pop-up shown over a form would take the keys from
  // it and, once it went, leave them to nobody. The focus goes back where it
  // was at once; a window manager never focuses such windows, and then
  // nothing changes here.
  ::Window before = 0;
  int revert = RevertToParent;
  XGetInputFocus(x.display, &before, &revert);
  SDL_ShowWindow(sdl);
  IgnoreXErrors trap(x.display);  // the window that had it may be gone
  ::Window after = 0;
  int afterRevert = 0;
  XGetInputFocus(x.display, &after, &afterRevert);
  if (after == x.window && before != x.window) XSetInputFocus(x.display, before, revert, CurrentTime);
}

bool DesktopCovers(const Window* w, bool& known) {
  known = false;
  XWin x;
  if (!XOf(w->impl().sdl, x)) return false;
  IgnoreXErrors trap(x.display);
  const ::Window top = TopOf(x.display, x.window);
  const std::vector<::Window> stack = Stacking(x.display);
  const auto at = std::find(stack.begin(), stack.end(), top);
  if (top == 0 || at == stack.end()) return false;
  XWindowAttributes mine;
  if (!XGetWindowAttributes(x.display, top, &mine)) return false;
  known = true;
  // Frames of the windows this one owns lie above it by rule and do not count.
  std::vector<::Window> ownTops;
  for (Window* other : Ctx().windows) {
    XWin ox;
    if (other != w && IsOwnedBy(other, w) && XOf(other->impl().sdl, ox)) ownTops.push_back(TopOf(ox.display, ox.window));
  }
  const int left = mine.x, top0 = mine.y;
  const int right = left + mine.width + 2 * mine.border_width, bottom = top0 + mine.height + 2 * mine.border_width;
  for (auto it = at + 1; it != stack.end(); ++it) {
    if (std::find(ownTops.begin(), ownTops.end(), *it) != ownTops.end()) continue;
    XWindowAttributes a;
    if (!XGetWindowAttributes(x.display, *it, &a)) continue;
    // Menus and tips (override-redirect) come and go; they bury nothing.
    if (a.map_state != IsViewable || a.override_redirect || a.c_class == InputOnly) continue;
    const int l = a.x, t = a.y, r = a.x + a.width + 2 * a.border_width, b = a.y + a.height + 2 * a.border_width;
    if (l < right && left < r && t < bottom && top0 < b) return true;
  }
  return false;
}

#else

void LogXErrors() {}
void ApplyDesktopHints(Window*) {}
void ShowWithoutFocus(SDL_Window* sdl) { SDL_ShowWindow(sdl); }
void RaiseOwnedOnDesktop(Window*) {}
bool DesktopCovers(const Window*, bool& known) {
  known = false;
  return false;
}

#endif

}  // namespace platform::window
