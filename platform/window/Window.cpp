// Frameless desktop windows: kinds, owners, visibility with minimise and
// maximise kept here (the desktop may have no window manager), positions in
// pixels, timers, capture, the input method's state, and presenting a render
// target's pixels.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "WindowInternal.h"
#include "platform/Codepage.h"
#include "platform/gfx/Gfx.h"

namespace platform::window {
namespace {

// The desktop window for a kind: pop-ups and tips are override-redirect
// windows that the desktop never activates, tool windows stay out of the
// task bar.
SDL_Window* MakeDesktopWindow(WindowKind kind, bool topmost, const std::wstring& title, int x, int y, int w, int h) {
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
  switch (kind) {
    case WindowKind::TopLevel: break;
    case WindowKind::Popup: flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR; break;
    case WindowKind::Tool: flags |= SDL_WINDOW_UTILITY | SDL_WINDOW_SKIP_TASKBAR; break;
    case WindowKind::Tooltip: flags |= SDL_WINDOW_TOOLTIP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP; break;
  }
  if (topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  std::string utf8 = platform::FromWide(title, platform::kCodePageUtf8);
  SDL_Window* sdl = SDL_CreateWindow(utf8.c_str(), x, y, std::max(1, w), std::max(1, h), flags);
  if (!sdl) std::fprintf(stderr, "window: cannot create a window: %s\n", SDL_GetError());
  return sdl;
}

// Shows a desktop window, asking the desktop not to activate it unless it
// is shown to be activated and its kind activates.
void ShowDesktopWindow(SDL_Window* sdl, WindowKind kind, bool activate = true) {
  const bool quiet = !activate || !ActivatesWhenShown(kind);
  if (!quiet) {
    SDL_ShowWindow(sdl);
    return;
  }
  SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
  ShowWithoutFocus(sdl);
  SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
}

void PosChanged(Window* w) {
  Window::Impl& d = w->impl();
  Message m = Make(w, WM_WINDOWPOSCHANGED, 0, MAKELPARAM(d.x, d.y));
  m.pt = {d.width, d.height};
  Enqueue(std::move(m));
}

}  // namespace

Window::Window() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<Window> Window::Create(const WindowParams& p) {
  Context& c = Ctx();
  if (!c.started || !c.startOk) {
    std::fprintf(stderr, "window: Create before a successful Startup\n");
    return nullptr;
  }
  const int w = std::max(0, p.width), h = std::max(0, p.height);
  SDL_Window* sdl = MakeDesktopWindow(p.kind, p.topmost, p.title, p.x, p.y, w, h);
  if (!sdl) return nullptr;
  std::unique_ptr<Window> win(new Window());
  Impl& d = *win->impl_;
  d.sdl = sdl;
  d.sdlId = SDL_GetWindowID(sdl);
  d.id = c.nextId++;
  d.kind = p.kind;
  d.topmost = p.topmost;
  d.x = p.x;
  d.y = p.y;
  d.width = w;
  d.height = h;
  // An owner that is not one of ours is ignored.
  if (p.owner && std::find(c.windows.begin(), c.windows.end(), p.owner) != c.windows.end()) d.owner = p.owner;
  {
    std::lock_guard<std::mutex> lock(c.lock);
    c.live[win.get()] = d.sdlId;
  }
  c.windows.push_back(win.get());
  c.stack.push_back(win.get());
  ApplyDesktopHints(win.get());
  return win;
}

Window::~Window() {
  std::vector<Window*> owned;
  for (Window* w : Ctx().windows)
    if (w->impl().owner == this) owned.push_back(w);
  ForgetWindow(this);
  for (Window* w : owned) ApplyDesktopHints(w);  // they have no owner now
  if (impl_->sdl) SDL_DestroyWindow(impl_->sdl);
}

bool Window::Show(int command) {
  Impl& d = *impl_;
  const bool wasVisible = d.visible;
  // Shown without activation, or minimised: the keyboard stays where it is.
  const bool activating = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINIMIZED &&
                          command != SW_MINIMIZE;
  auto makeVisible = [&] {
    if (!d.visible) {
      ShowDesktopWindow(d.sdl, d.kind, activating);
      d.visible = true;
      StackOnTop(this);
      RaiseOwnedOnDesktop(this);
      d.hiddenByOwner = false;
      Enqueue(Make(this, WM_SHOWWINDOW, 1, 0));
      Invalidate();
    }
  };
  auto restore = [&] {
    if (d.minimized) {
      d.minimized = false;
      SDL_RestoreWindow(d.sdl);
      OwnerMinimized(this, false);
      Invalidate();
    }
    if (d.maximized) {
      d.maximized = false;
      SDL_SetWindowPosition(d.sdl, d.restoreRect.left, d.restoreRect.top);
      d.width = d.restoreRect.right - d.restoreRect.left;
      d.height = d.restoreRect.bottom - d.restoreRect.top;
      d.x = d.restoreRect.left;
      d.y = d.restoreRect.top;
      SDL_SetWindowSize(d.sdl, std::max(1, d.width), std::max(1, d.height));
      PosChanged(this);
      Invalidate();
    }
  };
  const bool activates = ActivatesWhenShown(d.kind);
  switch (command) {
    case SW_HIDE:
      if (d.visible) {
        SDL_HideWindow(d.sdl);
        d.visible = false;
        Enqueue(Make(this, WM_SHOWWINDOW, 0, 0));
        if (Ctx().focus == this) ChangeFocus(nullptr);
        if (Ctx().capture == this) ReleaseCapture();
      }
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      makeVisible();
      restore();
      if (activates) SetFocus();
      break;
    case SW_SHOW:
      makeVisible();
      if (activates) SetFocus();
      break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      makeVisible();
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      makeVisible();
      if (!d.minimized) {
        d.minimized = true;
        SDL_MinimizeWindow(d.sdl);
        OwnerMinimized(this, true);
        Enqueue(Make(this, WM_SIZE, SIZE_MINIMIZED, 0));
        if (Ctx().focus == this) ChangeFocus(nullptr);
      }
      break;
    case SW_SHOWMAXIMIZED: {
      makeVisible();
      if (d.minimized) restore();
      if (!d.maximized) {
        // Maximised = the work area of the window's monitor, as the system
        // does for frameless windows; done here so it works without a
        // window manager.
        d.restoreRect = GetRect();
        RECT work = WorkAreaOf(*this);
        d.maximized = true;
        d.x = work.left;
        d.y = work.top;
        d.width = work.right - work.left;
        d.height = work.bottom - work.top;
        SDL_SetWindowPosition(d.sdl, d.x, d.y);
        SDL_SetWindowSize(d.sdl, std::max(1, d.width), std::max(1, d.height));
        Enqueue(Make(this, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(d.width, d.height)));
        PosChanged(this);
        Invalidate();
      }
      if (activates) SetFocus();
      break;
    }
    default: break;
  }
  return wasVisible;
}

bool Window::IsVisible() const { return impl_->visible; }
bool Window::IsMinimized() const { return impl_->minimized; }
bool Window::IsMaximized() const { return impl_->maximized; }

void Window::SetPos(int x, int y) {
  Impl& d = *impl_;
  if (d.x == x && d.y == y) return;
  d.x = x;
  d.y = y;
  SDL_SetWindowPosition(d.sdl, x, y);
  PosChanged(this);
}

POINT Window::GetPos() const { return {impl_->x, impl_->y}; }

void Window::SetSize(int width, int height) {
  Impl& d = *impl_;
  width = std::max(0, width);
  height = std::max(0, height);
  if (d.width == width && d.height == height) return;
  d.width = width;
  d.height = height;
  SDL_SetWindowSize(d.sdl, std::max(1, width), std::max(1, height));
  PosChanged(this);
  Invalidate();
}

SIZE Window::GetSize() const { return {impl_->width, impl_->height}; }
RECT Window::GetRect() const {
  const Impl& d = *impl_;
  return {d.x, d.y, d.x + d.width, d.y + d.height};
}

void Window::SetTitle(std::wstring_view title) {
  SDL_SetWindowTitle(impl_->sdl, platform::FromWide(title, platform::kCodePageUtf8).c_str());
}

namespace {
void ApplyIcon(const Window::Impl& d) {
  if (d.icon.empty()) return;
  // SDL copies the pixels into the desktop's property; the surface only
  // borrows our buffer for the call.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(d.icon.data()), d.iconWidth,
                                                            d.iconHeight, 32, d.iconWidth * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(d.sdl, surface);
  SDL_FreeSurface(surface);
}
}  // namespace

bool Window::SetIcon(const uint32_t* argb, size_t count, int width, int height) {
  if (!argb || width <= 0 || height <= 0 || width > 1024 || height > 1024) return false;
  if (count < size_t(width) * size_t(height)) return false;
  Impl& d = *impl_;
  d.icon.assign(argb, argb + size_t(width) * size_t(height));
  d.iconWidth = width;
  d.iconHeight = height;
  ApplyIcon(d);
  return true;
}

SIZE Window::IconSize() const { return {impl_->iconWidth, impl_->iconHeight}; }

void Window::SetTopmost(bool topmost) {
  impl_->topmost = topmost;
  SDL_SetWindowAlwaysOnTop(impl_->sdl, topmost ? SDL_TRUE : SDL_FALSE);
}

void Window::SetKind(WindowKind kind) {
  Impl& d = *impl_;
  if (d.kind == kind) return;
  Context& c = Ctx();
  const char* title = SDL_GetWindowTitle(d.sdl);
  std::wstring wtitle = platform::ToWide(title ? title : "", platform::kCodePageUtf8);
  SDL_Window* sdl = MakeDesktopWindow(kind, d.topmost, wtitle, d.x, d.y, d.width, d.height);
  if (!sdl) return;  // keeps the window it has
  SDL_DestroyWindow(d.sdl);
  d.sdl = sdl;
  d.sdlId = SDL_GetWindowID(sdl);
  d.kind = kind;
  {
    std::lock_guard<std::mutex> lock(c.lock);
    c.live[this] = d.sdlId;
  }
  d.mouseInside = false;
  // The new desktop window needs the hints again, and the windows this one
  // owns must name it as their owner.
  ApplyDesktopHints(this);
  ApplyIcon(d);
  for (Window* w : c.windows)
    if (w->impl().owner == this) ApplyDesktopHints(w);
  if (d.visible) {
    ShowDesktopWindow(sdl, kind);
    StackOnTop(this);
    RaiseOwnedOnDesktop(this);
  }
  Invalidate();
}

void Window::Raise() {
  SDL_RaiseWindow(impl_->sdl);
  StackOnTop(this);
  RaiseOwnedOnDesktop(this);
}

bool Window::IsCovered() const {
  const Impl& d = *impl_;
  if (!d.visible) return false;
  bool known = false;
  const bool covered = DesktopCovers(this, known);
  if (known) return covered;
  Context& c = Ctx();
  auto at = std::find(c.stack.begin(), c.stack.end(), this);
  if (at == c.stack.end()) return false;
  const RECT mine = GetRect();
  for (auto it = at + 1; it != c.stack.end(); ++it) {
    const Window* other = *it;
    const Impl& o = other->impl();
    if (!o.visible || o.kind == WindowKind::Popup || o.kind == WindowKind::Tooltip || IsOwnedBy(other, this)) continue;
    const RECT r = other->GetRect();
    if (r.left < mine.right && mine.left < r.right && r.top < mine.bottom && mine.top < r.bottom) return true;
  }
  return false;
}

bool IsOwnedBy(const Window* w, const Window* owner) {
  for (int depth = 0; w && depth < 64; ++depth, w = w->GetOwner())
    if (w == owner) return true;
  return false;
}

void StackOnTop(Window* w) {
  std::vector<Window*>& stack = Ctx().stack;
  auto at = std::find(stack.begin(), stack.end(), w);
  if (at == stack.end()) return;
  // The window, then what it owns in the order they were stacked, go to the top.
  std::vector<Window*> moving;
  for (Window* s : stack)
    if (s == w || (s->IsVisible() && IsOwnedBy(s, w))) moving.push_back(s);
  stack.erase(std::remove_if(stack.begin(), stack.end(),
                             [&](Window* s) { return std::find(moving.begin(), moving.end(), s) != moving.end(); }),
              stack.end());
  std::stable_partition(moving.begin(), moving.end(), [w](Window* s) { return s == w; });
  stack.insert(stack.end(), moving.begin(), moving.end());
}

void Window::Enable(bool enabled) {
  Impl& d = *impl_;
  if (d.enabled == enabled) return;
  d.enabled = enabled;
  if (!enabled && Ctx().capture == this) ReleaseCapture();
  Enqueue(Make(this, WM_ENABLE, enabled ? 1 : 0, 0));
}

bool Window::IsEnabled() const { return impl_->enabled; }

void Window::SetFocus() {
  // A hidden window cannot hold the keyboard: taking it would leave the
  // window the user types into (a modal login window over a main window
  // still held back) without its keys. The toolkit keeps the control it
  // meant for when the window is shown; showing one that activates focuses it.
  if (!impl_->enabled || !impl_->visible) return;
  ChangeFocus(this);
  // Pop-ups never take the desktop's focus; keys reach them through ours.
  if (impl_->visible && ActivatesWhenShown(impl_->kind)) Raise();
}

bool Window::HasFocus() const { return Ctx().focus == this; }

void Window::SetCapture() {
  Context& c = Ctx();
  // Routing to the capture window is ours. The desktop is not asked to grab
  // the pointer: it already keeps it on the pressed window while a button is
  // held, and an explicit grab makes it report a crossing that SDL turns
  // into a move to wherever the real pointer is, which would jump the
  // cursor position under a drag.
  c.capture = this;
}

uint64_t Window::SetTimer(uint64_t id, unsigned ms) {
  Context& c = Ctx();
  const uint32_t period = std::max(10u, ms);
  const uint64_t due = NowMs() + period;
  for (Timer& t : c.timers) {
    if (t.window == this && t.id == id) {
      t.period = period;
      t.due = due;
      return id;
    }
  }
  c.timers.push_back({this, id, period, due});
  return id;
}

bool Window::KillTimer(uint64_t id) {
  Context& c = Ctx();
  auto it = std::find_if(c.timers.begin(), c.timers.end(),
                         [&](const Timer& t) { return t.window == this && t.id == id; });
  if (it == c.timers.end()) return false;
  c.timers.erase(it);
  return true;
}

void Window::TrackMouseLeave() {
  Impl& d = *impl_;
  if (!d.mouseInside) {
    Enqueue(Make(this, WM_MOUSELEAVE, 0, 0));
    d.trackLeave = false;
    return;
  }
  d.trackLeave = true;
}

void Window::Invalidate() {
  Context& c = Ctx();
  if (std::find(c.paints.begin(), c.paints.end(), this) == c.paints.end()) c.paints.push_back(this);
}

bool Window::Present(const gfx::RenderTarget& target, const RECT* region) {
  Impl& d = *impl_;
  SDL_Surface* dst = SDL_GetWindowSurface(d.sdl);
  if (!dst) return false;
  SIZE size = target.GetPixelSize();
  RECT r = region ? *region : target.GetBoundRegion();
  r.left = std::clamp(r.left, 0, std::min(size.cx, dst->w));
  r.top = std::clamp(r.top, 0, std::min(size.cy, dst->h));
  r.right = std::clamp(r.right, r.left, std::min(size.cx, dst->w));
  r.bottom = std::clamp(r.bottom, r.top, std::min(size.cy, dst->h));
  if (r.right == r.left || r.bottom == r.top) return true;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(target.Pixels()), size.cx, size.cy, 32,
                                                        target.Stride(), SDL_PIXELFORMAT_ARGB8888);
  if (!src) return false;
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  SDL_Rect rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
  SDL_Rect dstRect = rect;
  bool ok = SDL_BlitSurface(src, &rect, dst, &dstRect) == 0;
  SDL_FreeSurface(src);
  ok = ok && SDL_UpdateWindowSurfaceRects(d.sdl, &rect, 1) == 0;
  return ok;
}

uint32_t Window::ReadPresentedPixel(int x, int y) const {
  SDL_Surface* s = SDL_GetWindowSurface(impl_->sdl);
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h || x >= impl_->width || y >= impl_->height) return 0;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
  uint32_t raw = 0;
  std::memcpy(&raw, row + x * s->format->BytesPerPixel, std::min<int>(4, s->format->BytesPerPixel));
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  uint8_t r, g, b, a;
  SDL_GetRGBA(raw, s->format, &r, &g, &b, &a);
  if (s->format->Amask == 0) a = 255;
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

void Window::SetImeOpen(bool open) { impl_->imeOpen = open; }
bool Window::IsImeOpen() const { return impl_->imeOpen; }

void Window::SetImePosition(POINT caret, int caretHeight) {
  Context& c = Ctx();
  if (c.focus != this) return;
  // The desktop places the candidate window relative to the window that has
  // its keyboard focus, which for a pop-up of ours is the owning top level.
  int x = caret.x, y = caret.y;
  if (SDL_Window* kf = SDL_GetKeyboardFocus(); kf && kf != impl_->sdl) {
    for (Window* w : c.windows) {
      if (w->impl().sdl != kf) continue;
      x += impl_->x - w->impl().x;
      y += impl_->y - w->impl().y;
    }
  }
  SDL_Rect r{x, y, 1, std::max(1, caretHeight)};
  SDL_SetTextInputRect(&r);
}

Window* Window::GetOwner() const { return impl_->owner; }
WindowKind Window::GetKind() const { return impl_->kind; }
uint32_t Window::Id() const { return impl_->id; }
void Window::SetUserData(void* data) { impl_->userData = data; }
void* Window::GetUserData() const { return impl_->userData; }

Window* FindWindowById(uint32_t id) {
  for (Window* w : Ctx().windows)
    if (w->impl().id == id) return w;
  return nullptr;
}

std::vector<Window*> AllWindows() { return Ctx().windows; }
Window* GetFocusWindow() { return Ctx().focus; }
Window* GetActiveWindow() {
  // The active window is the top level that holds (or owns) the focus.
  Window* w = Ctx().focus;
  while (w && w->GetKind() != WindowKind::TopLevel && w->GetOwner()) w = w->GetOwner();
  return w;
}
Window* GetCaptureWindow() { return Ctx().capture; }

void ReleaseCapture() {
  Context& c = Ctx();
  if (!c.capture) return;
  c.capture = nullptr;
}

}  // namespace platform::window
