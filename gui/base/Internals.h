// What the pieces of VornLib share inside the library: the form's window
// object, the process's DPI and scales, the UI-thread test and access to the
// private state of controls and forms.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvane/VornLib.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace vorn {

// One per form: the window, its back buffer and the modal bookkeeping.
struct SVLForm {
  std::unique_ptr<platform::gfx::RenderTarget> target;
  std::vector<uint32_t> disabledWindows;  // ids of windows a modal run disabled
  VLForm* form = nullptr;
  VLForm* ownerForm = nullptr;
  uint8_t modal = 0;
  uint8_t shown = 0;
  std::unique_ptr<platform::window::Window> window;
  uint8_t maximised = 0;
  std::wstring caption;
  // The window that had the keyboard when this form, shown on top, took it
  // (0: none); it gets it back when this form goes without handing it on.
  uint32_t keyboardFrom = 0;
};

// DPI of the process, read once when the first form is made.
void EnsurePlatform();
double ScaleX();
double ScaleY();
float DpiX();
float DpiY();

// The UI thread: the thread that last entered the loop or, before any loop
// ran, the thread that made the first form.
bool OnUiThread();
void NoteFormThread();

bool LoopHasRun();
bool DrawMarkFlag();
int CompatibilityFlag();
void ReadCompatibilityFlag();

// Tests: an installation folder of their own (config/ and log/), set before
// the first form.
void SetInstallFolder(const std::string& folder);

struct Internals {
  static SVLForm* Window(const VLForm* f) { return f->window_; }
  static VLCtrl* Focus(const VLForm* f) { return f->focus_; }
  static VLCtrl* Capture(const VLForm* f) { return f->capture_; }
  static VLCtrl* Hover(const VLForm* f) { return f->hover_; }
  static VLCtrl* LastFocus(const VLForm* f) { return f->lastFocus_; }
  static VLCtrl* PendingRoot(const VLForm* f) { return f->pendingRoot_; }
  static platform::gfx::RenderTarget* Target(const VLForm* f) { return f->window_->target.get(); }
  static void MouseLeaveFromWindow(VLForm* f);
  static void OnWindowPosChanged(VLForm* f, int widthPx, int heightPx);
  static void OnShowWindow(VLForm* f, bool shown, int64_t reason);
  static void TimerTick(VLCtrl* c) { c->OnTimer(); }
  static bool Subscribed(VLForm* f, VLCtrl* c) {
    std::lock_guard<std::recursive_mutex> guard(f->userMsgLock_);
    return f->subscribers_.count(c) != 0;
  }
  static void Char(VLForm* f, uint64_t ch, uint64_t lParam, char sys);
};

}  // namespace vorn
