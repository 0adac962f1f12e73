// VLForm: the form's window, its three layers, input routing to controls,
// the tab-stop key, user messages, position and size, pop-ups, modal runs,
// hiding and destruction.
#include <unistd.h>

#include <cmath>
#include <vector>

#include "ErrorTrace.h"
#include "Internals.h"
#include "LiveRegistry.h"
#include "UiQueue.h"

namespace window = platform::window;
using platform::gfx::RenderTarget;
using vorn::SVLForm;

namespace {

uint64_t g_iconSmall = 0;  // UI thread: the icon all forms share
uint64_t g_iconLarge = 0;

void LocalPoint(VLCtrl* ctrl, int x, int y, int& lx, int& ly) {
  float fx = 0, fy = 0;
  ctrl->GetFormPos(fx, fy);
  lx = int(float(x) - fx);
  ly = int(float(y) - fy);
}

}  // namespace

VLForm::VLForm(VLForm* owner)
    : window_(nullptr),
      fullRedraw_(0),
      focus_(nullptr),
      capture_(nullptr),
      hover_(nullptr),
      leaveTracking_(0),
      tabStopKey_(9),
      tabStopSys_(0),
      modalResult_(nullptr),
      lastFocus_(nullptr),
      formStyle_(0),
      originX_(0),
      originY_(0),
      pendingRoot_(nullptr),
      modal_(0) {
  inline_.SetBgColor({1, 1, 1, 1});
  popup_.SetBgColor({0, 0, 0, 0});
  mark_.SetBgColor({0, 0, 0, 0});
  popup_.visible_ = 0;
  mark_.visible_ = 0;
  inline_.ownerForm_ = popup_.ownerForm_ = mark_.ownerForm_ = this;

  vorn::EnsurePlatform();
  vorn::NoteFormThread();
  auto w = std::make_unique<SVLForm>();
  w->form = this;
  w->ownerForm = owner;
  window::WindowParams params;
  params.kind = window::WindowKind::TopLevel;
  params.owner = owner && owner->window_ ? owner->window_->window.get() : nullptr;
  params.title = L"class SVLForm";
  w->window = window::Window::Create(params);
  if (!w->window) {
    vorn::ErrorTrace("CreateWindow fail");
    throw 0;
  }
  w->target = RenderTarget::CreateImageTarget(1, 1, vorn::DpiX(), vorn::DpiY(), platform::gfx::AlphaMode::Ignore);
  if (!w->target) {
    vorn::ErrorTrace("CreateDCRenderTarget fail");
    throw 0;
  }
  w->caption = params.title;
  w->window->SetUserData(w.get());
  window_ = w.release();
  vorn::RegisterForm(window_, this, window_->window->Id());
}

VLForm::~VLForm() {
  if (modal_) HideWindow();
  vorn::UnregisterForm(this);
  HideWindow();
  window_->target.reset();
  window_->window.reset();
  delete window_;
  window_ = nullptr;
  if (vorn::LiveFormCount() == 0) {
    // The last form is gone: the process ends here, before any static
    // destructor can run while other threads still work.
    VL_QuitLoop();
    _exit(0);
  }
  // Controls' destructors may detach children, which looks at these entries
  // and leaves the subscriber set: the entries must not point at controls
  // already freed, and every attached control goes here, while the set still
  // exists (members go in reverse order, the set before the layer roots).
  focus_ = capture_ = hover_ = lastFocus_ = pendingRoot_ = nullptr;
  for (VLCtrl* root : {&inline_, &popup_, &mark_}) {
    while (root->childCount_ > 0) delete root->children_[0];
  }
}

window::Window* VLForm::GetHwnd() const { return window_->window.get(); }

void VLForm::HideWindow() {
  SVLForm* w = window_;
  w->shown = 0;
  if (w->modal) {
    window::PostQuitMessage(0);
    for (uint32_t id : w->disabledWindows) {
      if (window::Window* other = window::FindWindowById(id)) other->Enable(true);
    }
    w->disabledWindows.clear();
    w->modal = 0;
    modal_ = 0;
  }
  window::Window* owner = w->window->GetOwner();
  const bool active = window::GetActiveWindow() == w->window.get();
  if (owner && owner->IsVisible() && active) owner->Raise();
  w->window->Show(SW_HIDE);
  // The active window hidden hands the keyboard on when no other window
  // took it, as the desktop does where it knows the windows' owners (one
  // without a window manager gives it to no window, and the next keys
  // would be lost): to its owner; else to the window it took the keyboard
  // from when it was shown on top (a drop-down list closed by a pick gives
  // it back to the form of its box); or, while the owner is held back by a
  // modal run, to the window of that run.
  const uint32_t from = w->keyboardFrom;
  w->keyboardFrom = 0;
  if (active && window::GetFocusWindow() == nullptr) {
    auto takes = [](window::Window* x) { return x != nullptr && x->IsVisible() && x->IsEnabled(); };
    window::Window* next = takes(owner) ? owner : nullptr;
    if (window::Window* before = from != 0 ? window::FindWindowById(from) : nullptr;
        next == nullptr && before != w->window.get() && takes(before))
      next = before;
    for (VLForm* form : vorn::LiveForms()) {
      SVLForm* other = next == nullptr ? vorn::WindowOfForm(form) : nullptr;
      if (other != nullptr && other != w && other->modal && takes(other->window.get()))
        next = other->window.get();
    }
    if (next != nullptr) next->SetFocus();
  }
}

void VLForm::Show() {
  window_->shown = 1;
  window_->window->Show(SW_SHOW);
  window_->window->SetFocus();
  DrawWhole();
}

void VLForm::Hide() { HideWindow(); }

void VLForm::Close() {
  HideWindow();
  window::PostMessage(window_->window.get(), WM_CLOSE, 0, 0);
}

char VLForm::IsShow() const { return window_->shown; }
char VLForm::IsMin() const { return window_->window->IsMinimized() ? 1 : 0; }
char VLForm::IsMax() const { return window_->window->IsMaximized() ? 1 : 0; }

void VLForm::ShowMin() {
  if (modal_ || window_->modal) return;
  window_->window->Show(SW_MINIMIZE);
}

void VLForm::ShowMax() {
  window_->maximised = 1;
  window_->window->Show(SW_SHOWMAXIMIZED);
  SIZE px = window_->window->GetSize();
  window_->target->Resize(px.cx > 0 ? px.cx : 1, px.cy > 0 ? px.cy : 1);
  unsigned w = unsigned(px.cx / vorn::ScaleX());
  unsigned h = unsigned(px.cy / vorn::ScaleY());
  SetSize(w, h);
  inline_.SetSize(float(w), float(h));
  popup_.SetSize(float(w), float(h));
  mark_.SetSize(float(w), float(h));
  OnSize(w, h);
}

void VLForm::ShowRestore() {
  window_->window->Show(SW_RESTORE);
  window_->maximised = 0;
  SIZE px = window_->window->GetSize();
  window_->target->Resize(px.cx > 0 ? px.cx : 1, px.cy > 0 ? px.cy : 1);
  unsigned w = unsigned(px.cx / vorn::ScaleX());
  unsigned h = unsigned(px.cy / vorn::ScaleY());
  SetSize(w, h);
  inline_.SetSize(float(w), float(h));
  popup_.SetSize(float(w), float(h));
  mark_.SetSize(float(w), float(h));
  OnSize(w, h);
}

void VLForm::ShowTop(char flags, VLForm*) {
  window::Window* w = window_->window.get();
  // A pop-up shown without activation must never take the keyboard from the
  // form that opened it (an editable combo keeps typing in its box while its
  // list shows): it becomes a pop-up window, which the desktop does not
  // activate. A form that keeps its task-bar button (flag 4) is a top level
  // whether or not it activates; shown activated without it, a tool window.
  const bool activates = (flags & 3) != 0;
  if (activates && !w->HasFocus()) {
    window::Window* had = window::GetFocusWindow();
    window_->keyboardFrom = had != nullptr ? had->Id() : 0;
  }
  w->SetKind((flags & 4) ? window::WindowKind::TopLevel
             : activates ? window::WindowKind::Tool
                         : window::WindowKind::Popup);
  if (flags & 2) {
    w->Show(SW_SHOW);
    w->SetTopmost(true);
    w->SetTopmost(false);
  } else {
    w->SetTopmost(true);
    w->Show((flags & 1) ? SW_SHOW : SW_SHOWNA);
  }
  window_->shown = 1;
  DrawWhole();
}

void VLForm::ShowFullScreen() { Redraw(); }

void VLForm::SetPos(int x, int y) {
  window_->window->SetPos(int(x * vorn::ScaleX()), int(y * vorn::ScaleY()));
}

void VLForm::GetPos(int& x, int& y) const {
  POINT p = window_->window->GetPos();
  x = int(p.x / vorn::ScaleX());
  y = int(p.y / vorn::ScaleY());
}

void VLForm::SetSize(unsigned int w, unsigned int h) {
  if (inline_.width_ == float(w) && inline_.height_ == float(h)) return;
  inline_.SetSize(float(w), float(h));
  popup_.SetSize(float(w), float(h));
  mark_.SetSize(float(w), float(h));
  int pw = int(std::ceil(w * vorn::ScaleX()));
  int ph = int(std::ceil(h * vorn::ScaleY()));
  window_->target->Resize(pw > 0 ? pw : 1, ph > 0 ? ph : 1);
  window_->window->SetSize(pw, ph);
  OnSize(w, h);
}

void VLForm::GetSize(unsigned int& w, unsigned int& h) const {
  RECT r = window_->window->GetRect();
  w = unsigned((r.right - r.left) / vorn::ScaleX());
  h = unsigned((r.bottom - r.top) / vorn::ScaleY());
}

char VLForm::AddMark(VLCtrl* c) {
  char added = mark_.AddChild(c);
  mark_.visible_ = 1;
  return added;
}

VLCtrl* VLForm::GetFocusCtrl() const {
  // Controls still ask while the form destroys its layers.
  return window_ && window_->window->HasFocus() ? focus_ : nullptr;
}

bool VLForm::EnableForm(bool enable) {
  bool wasDisabled = !window_->window->IsEnabled();
  window_->window->Enable(enable);
  return wasDisabled;
}

bool VLForm::IsEnableForm() const { return window_->window->IsEnabled(); }

char VLForm::IsActiveWindow() const { return window::GetActiveWindow() == window_->window.get(); }

void VLForm::SetCaption(const wchar_t* text) {
  if (!text) return;
  window_->caption = text;
  window_->window->SetTitle(window_->caption);
}

unsigned int VLForm::GetCaption(wchar_t* buf, unsigned int n) const {
  const std::wstring& text = window_->caption;
  if (buf && n > 0) {
    size_t count = std::min<size_t>(text.size(), n - 1);
    text.copy(buf, count);
    buf[count] = 0;
  }
  return unsigned(text.size());
}

void VLForm::SetIcon(uint64_t icon, char small) { (small ? g_iconSmall : g_iconLarge) = icon; }
uint64_t VLForm::GetIcon(char small) const { return small ? g_iconSmall : g_iconLarge; }

// ---- User messages --------------------------------------------------------------

char VLForm::PostUserMsg(unsigned int id, int64_t p1, int64_t p2) {
  if (id < unsigned(vorn::kFirstUserMsg)) return 0;
  auto result = vorn::UiQueue::Instance().Post({this, nullptr, int32_t(id), uint64_t(p1), uint64_t(p2)});
  return result == vorn::UiQueue::PostResult::kFull ? 0 : 1;
}

bool VLForm::RegEvent(VLCtrl* ctrl) {
  const vorn::Serial serial = vorn::CtrlSerial(ctrl);
  if (serial == 0) return false;
  vorn::MarkSubscribed(ctrl);
  std::lock_guard<std::recursive_mutex> guard(userMsgLock_);
  subscribers_[ctrl] = serial;
  return true;
}

bool VLForm::UnregEvent(VLCtrl* ctrl) {
  std::lock_guard<std::recursive_mutex> guard(userMsgLock_);
  return subscribers_.erase(ctrl) != 0;
}

void VLForm::DoUserMsg(unsigned int id, uint64_t p1, uint64_t p2) {
  std::vector<std::pair<VLCtrl*, uint64_t>> walk;
  {
    std::lock_guard<std::recursive_mutex> guard(userMsgLock_);
    walk.assign(subscribers_.begin(), subscribers_.end());
  }
  // A subscriber may unsubscribe or destroy others while the walk runs: each
  // one is checked again right before its call, by its serial.
  for (const auto& [ctrl, serial] : walk) {
    {
      std::lock_guard<std::recursive_mutex> guard(userMsgLock_);
      auto it = subscribers_.find(ctrl);
      if (it == subscribers_.end() || it->second != serial) continue;
    }
    if (!vorn::IsCtrlAlive(ctrl, serial)) continue;
    ctrl->OnUserMsg(id, p1, p2);
  }
  OnUserMsg(id, p1, p2);
}

// ---- Modal runs -----------------------------------------------------------------

void VLForm::ShowModal(int64_t& result) {
  modal_ = 1;
  modalResult_ = &result;
  result = 0;
  int x = 0, y = 0;
  GetPos(x, y);
  if (!ComIsInFullScreen(x, y)) {
    unsigned w = 0, h = 0;
    GetSize(w, h);
    SetPos(ComGetSystemMetrics(SM_CXSCREEN) / 2 - int(w) / 2, ComGetSystemMetrics(SM_CYSCREEN) / 2 - int(h) / 2);
  }
  RedrawLater();
  SVLForm* w = window_;
  w->modal = 1;
  w->shown = 1;
  w->window->SetTopmost(true);
  w->window->Show(SW_SHOW);
  for (window::Window* other : window::AllWindows()) {
    if (other == w->window.get() || !other->IsVisible() || !other->IsEnabled()) continue;
    other->Enable(false);
    w->disabledWindows.push_back(other->Id());
  }
  VL_MsgLoop();
  // The form may have closed itself during the run.
  if (!vorn::IsFormAlive(this)) return;
  if (w->modal) {
    // The run ended some other way (VL_QuitLoop): give the other windows
    // back without ending the outer loop too.
    for (uint32_t id : w->disabledWindows) {
      if (window::Window* other = window::FindWindowById(id)) other->Enable(true);
    }
    w->disabledWindows.clear();
    w->modal = 0;
    modal_ = 0;
  }
}

void VLForm::HideModal() {
  if (!modal_) return;
  HideWindow();
}

void VLForm::SetModalResult(int64_t value) {
  if (modal_ && modalResult_) *modalResult_ = value;
}

// ---- Input ----------------------------------------------------------------------

VLCtrl* VLForm::InputRoot() { return popup_.visible_ ? &popup_ : &inline_; }

void VLForm::DoMouseMove(unsigned short keys, int x, int y) {
  if (!leaveTracking_) {
    window_->window->TrackMouseLeave();
    leaveTracking_ = 1;
  }
  int lx, ly;
  if (capture_) {
    if (capture_ != hover_) {
      if (hover_) hover_->OnMouseLeave();
      hover_ = capture_;
      leaveTracking_ = 0;
    }
    if (capture_ && capture_->ownerForm_) {
      LocalPoint(capture_, x, y, lx, ly);
      capture_->OnMouseMove(keys, lx, ly);
    }
    return;
  }
  if (popup_.visible_) {
    VLCtrl* hit = popup_.GetCtrlByFormPos(float(x), float(y));
    if (!hit || !hit->ownerForm_) return;
    if (hit != hover_) {
      if (hover_) hover_->OnMouseLeave();
      hover_ = hit;
      leaveTracking_ = 0;
    }
    LocalPoint(hit, x, y, lx, ly);
    hit->OnMouseMove(keys, lx, ly);
    hit->OnSetCursor(keys, lx, ly);
    return;
  }
  VLCtrl* hit = inline_.GetCtrlByFormPos(float(x), float(y));
  if (!hit || !hit->ownerForm_) return;
  LocalPoint(hit, x, y, lx, ly);
  hit->OnMouseMove(keys, lx, ly);
  if (vorn::IsCtrlAlive(hit)) hit->OnSetCursor(keys, lx, ly);
  if (vorn::IsCtrlAlive(hit) && hit != hover_) {
    if (hover_) hover_->OnMouseLeave();
    hover_ = hit;
    leaveTracking_ = 0;
  }
}

VLCtrl* VLForm::ButtonTarget(int x, int y, int& lx, int& ly) {
  VLCtrl* target = capture_ ? capture_ : InputRoot()->GetCtrlByFormPos(float(x), float(y));
  if (!target || !target->ownerForm_) return nullptr;
  LocalPoint(target, x, y, lx, ly);
  return target;
}

void VLForm::DoMouseDown(unsigned short keys, int x, int y) {
  int lx, ly;
  if (VLCtrl* target = ButtonTarget(x, y, lx, ly)) target->OnMouseDown(keys, lx, ly);
}

void VLForm::DoMouseUp(unsigned short keys, int x, int y) {
  int lx, ly;
  if (VLCtrl* target = ButtonTarget(x, y, lx, ly)) target->OnMouseUp(keys, lx, ly);
}

void VLForm::DoMouseDbClk(unsigned short keys, int x, int y) {
  int lx, ly;
  if (VLCtrl* target = ButtonTarget(x, y, lx, ly)) target->OnMouseDbClk(keys, lx, ly);
}

void VLForm::DoMouseWheel(unsigned short keys, short delta) {
  if (!window_->window->IsEnabled()) return;
  VLCtrl* target = capture_;
  if (!target) {
    POINT cursor;
    window::GetCursorPos(cursor);
    POINT origin = window_->window->GetPos();
    int x = int(cursor.x / vorn::ScaleX()) - int(origin.x / vorn::ScaleX());
    int y = int(cursor.y / vorn::ScaleY()) - int(origin.y / vorn::ScaleY());
    target = InputRoot()->GetCtrlByFormPos(float(x), float(y));
  }
  if (target && target->ownerForm_) target->OnMouseWheel(keys, delta);
}

void VLForm::DoMouseLeave(VLCtrl* ctrl) {
  if (ctrl == hover_) return;
  if (hover_) hover_->OnMouseLeave();
  hover_ = ctrl;
  leaveTracking_ = 0;
}

void VLForm::DoTimer(VLCtrl* ctrl) {
  if (ctrl) ctrl->OnTimer();
}

void VLForm::DoKeyDown(uint64_t vkey, uint64_t lParam, char sys) {
  if ((formStyle_ & 1) && vkey == VK_ESCAPE) {
    HideWindow();
    window::PostMessage(window_->window.get(), WM_CLOSE, 0, 0);
    return;
  }
  if (!focus_ || focus_->ownerForm_ != this) return;
  if (vkey == tabStopKey_ && sys == char(tabStopSys_)) {
    DoTabStop();
    return;
  }
  focus_->OnKeyDown(vkey, lParam, sys);
}

void VLForm::DoChar(uint64_t ch, uint64_t lParam, char sys) {
  if (focus_ && focus_->ownerForm_ == this) focus_->OnChar(ch, lParam, sys);
}

void VLForm::DoTabStop() {
  if (!focus_ || !focus_->parent_) return;
  VLCtrl* parent = focus_->parent_;
  int n = parent->childCount_;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (parent->children_[i] == focus_) at = i;
  if (at < 0) return;
  for (int step = 1; step < n; ++step) {
    VLCtrl* next = parent->children_[(at + step) % n];
    if (next->tabStop_) {
      next->SetFocus();
      return;
    }
  }
}

void VLForm::DoKillFocus() {
  VLCtrl* ctrl = focus_;
  if (!ctrl || ctrl->ownerForm_ != this) return;
  lastFocus_ = ctrl;
  focus_ = nullptr;
  ctrl->OnKillFocus();
}

void VLForm::DoSetFocus() {
  if ((formStyle_ & 2) && !focus_ && lastFocus_ && vorn::IsCtrlAlive(lastFocus_)) lastFocus_->SetFocus();
}

// ---- Window notices the loop hands over -----------------------------------------

namespace vorn {

void Internals::MouseLeaveFromWindow(VLForm* f) {
  VLCtrl* hover = f->hover_;
  f->hover_ = nullptr;
  f->leaveTracking_ = 0;
  if (hover) hover->OnMouseLeave();
}

void Internals::OnWindowPosChanged(VLForm* f, int widthPx, int heightPx) {
  SVLForm* w = f->window_;
  if (w->window->IsMaximized()) {
    int m = window::MonitorFromWindow(*w->window);
    auto monitors = window::GetMonitors();
    if (m >= 0 && size_t(m) < monitors.size()) {
      const RECT& work = monitors[size_t(m)].work;
      widthPx = std::min<int>(widthPx, work.right - work.left);
      heightPx = std::min<int>(heightPx, work.bottom - work.top);
    }
  }
  f->SetSize(unsigned(std::max(0, widthPx) / ScaleX()), unsigned(std::max(0, heightPx) / ScaleY()));
}

void Internals::OnShowWindow(VLForm* f, bool shown, int64_t reason) {
  if (reason != SW_PARENTCLOSING && reason != SW_PARENTOPENING) return;
  f->window_->shown = shown ? 1 : 0;
  if (shown) f->RedrawLater();
}

void Internals::Char(VLForm* f, uint64_t ch, uint64_t lParam, char sys) { f->DoChar(ch, lParam, sys); }

}  // namespace vorn
