// VLCtrl: the control tree, geometry, hit testing, focus, capture, timers
// and the input method. Drawing lives in Rendering.cpp.
#include <cstring>

#include "Internals.h"
#include "LiveRegistry.h"
#include "UiQueue.h"

using platform::window::Window;

namespace {

// Null covers a null form as well as a form without a window, so callers test a single pointer.
Window* FormWindow(VLForm* form) {
  vorn::SVLForm* w = form ? vorn::Internals::Window(form) : nullptr;
  return w ? w->window.get() : nullptr;
}

bool InSubtree(const VLCtrl* ctrl, const VLCtrl* root);

}  // namespace

// Recurses through the whole subtree but leaves parent_ and depth_ alone, so the detached branch
// keeps its shape.
void VLCtrl::ClearOwner(VLCtrl* ctrl) {
  ctrl->ownerForm_ = nullptr;
  for (int i = 0; i < ctrl->childCount_; ++i) ClearOwner(ctrl->children_[i]);
}

namespace {

// Climbs from ctrl to the root. A control counts as part of its own subtree, which is how AddChild
// also refuses a cycle.
bool InSubtree(const VLCtrl* ctrl, const VLCtrl* root) {
  for (const VLCtrl* c = ctrl; c; c = c->GetParentCtrl())
    if (c == root) return true;
  return false;
}

}  // namespace

VLCtrl::VLCtrl()
    : ownerForm_(nullptr),
      parent_(nullptr),
      children_{},
      childCount_(0),
      x_(0),
      y_(0),
      width_(0),
      height_(0),
      bgColor_{0.9f, 0.9f, 0.9f, 1.0f},
      visible_(1),
      timerId_(0),
      tabStop_(0),
      drawing_(0),
      immEnabled_(0),
      depth_(0),
      timerWindowId_(0) {
  vorn::RegisterCtrl(this);
}

VLCtrl::~VLCtrl() {
  // A control may have subscribed to other forms than its own: it leaves
  // every set before its address can be reused.
  if (vorn::WasSubscribed(this)) {
    for (VLForm* form : vorn::LiveForms()) form->UnregEvent(this);
  }
  vorn::UnregisterCtrl(this);
  // A timer left running would tick for whatever control is made at this
  // address next.
  if (timerId_ == reinterpret_cast<uint64_t>(this) && timerWindowId_) {
    if (Window* w = platform::window::FindWindowById(timerWindowId_)) w->KillTimer(timerId_);
  }
  // Only this control's own entries go here. Each child still has its ownerForm_ and clears its
  // own entries when it is deleted below.
  if (ownerForm_ && vorn::IsFormAlive(ownerForm_)) ClearFormEntries(ownerForm_, false);
  // Deleting a control that is still attached would leave its parent holding
  // a dangling pointer; detach it first.
  if (parent_) {
    VLCtrl* p = parent_;
    for (int i = 0; i < p->childCount_; ++i) {
      if (p->children_[i] == this) {
        // Closes the gap: with 5 children and i = 1, 5 - 1 - 1 = 3 pointers move down. For the
        // last child nothing moves.
        std::memmove(&p->children_[i], &p->children_[i + 1], sizeof(VLCtrl*) * (p->childCount_ - i - 1));
        p->children_[--p->childCount_] = nullptr;
        break;
      }
    }
  }
  // The children are owned and die with their parent. The array is copied and emptied, and each
  // parent_ cleared, before the deletes; otherwise a child's destructor would detach itself from
  // the very array being walked.
  VLCtrl* kids[16];
  int n = childCount_;
  std::memcpy(kids, children_, sizeof kids);
  childCount_ = 0;
  std::memset(children_, 0, sizeof children_);
  for (int i = 0; i < n; ++i) {
    kids[i]->parent_ = nullptr;
    delete kids[i];
  }
}

// Drops each pointer the form holds to this control, or with subtree also to its descendants.
// Descendants are found by climbing from the entry, so the links below this control must still be
// intact.
void VLCtrl::ClearFormEntries(VLForm* form, bool subtree) {
  auto names = [&](VLCtrl* entry) { return entry && (entry == this || (subtree && InSubtree(entry, this))); };
  if (names(form->focus_)) form->focus_ = nullptr;
  if (names(form->capture_)) form->capture_ = nullptr;
  if (names(form->hover_)) form->hover_ = nullptr;
  if (names(form->lastFocus_)) form->lastFocus_ = nullptr;
  if (names(form->pendingRoot_)) form->pendingRoot_ = nullptr;
  LeaveSubscribers(form, this, subtree);
}

void VLCtrl::LeaveSubscribers(VLForm* form, VLCtrl* ctrl, bool subtree) {
  form->UnregEvent(ctrl);
  if (!subtree) return;
  for (int i = 0; i < ctrl->childCount_; ++i) LeaveSubscribers(form, ctrl->children_[i], true);
}

// The flag changes before the notice goes out. OnShow passes down to the children without touching
// their own visible_, so a child hidden by itself stays hidden.
void VLCtrl::Show() {
  visible_ = 1;
  OnShow();
}

void VLCtrl::Hide() {
  visible_ = 0;
  OnHide();
}

void VLCtrl::OnShow() {
  for (int i = 0; i < childCount_; ++i) children_[i]->OnShow();
}

void VLCtrl::OnHide() {
  for (int i = 0; i < childCount_; ++i) children_[i]->OnHide();
}

// Each child gets its owner and depth before the recursion, because the next level copies both
// from it.
void VLCtrl::OnBindOwnerForm() {
  for (int i = 0; i < childCount_; ++i) {
    children_[i]->ownerForm_ = ownerForm_;
    children_[i]->depth_ = depth_ + 1;
    children_[i]->OnBindOwnerForm();
  }
}

void VLCtrl::OnSetCursor(unsigned short keys, int x, int y) {
  if (ComGetCursor() != 0) ComSetCursor(0);
}

// Every ancestor must be visible and the form shown, but an empty size counts only for this
// control, not for its ancestors.
char VLCtrl::IsVisible() const {
  if (!ownerForm_ || width_ == 0 || height_ == 0) return 0;
  for (const VLCtrl* c = this; c; c = c->parent_)
    if (!c->visible_) return 0;
  vorn::SVLForm* w = vorn::Internals::Window(ownerForm_);
  return w && w->shown ? 1 : 0;
}

void VLCtrl::SetPos(float x, float y) {
  x_ = x;
  y_ = y;
}

void VLCtrl::GetPos(float& x, float& y) const {
  x = x_;
  y = y_;
}

void VLCtrl::SetSize(float w, float h) {
  width_ = w < 0 ? 0 : w;
  height_ = h < 0 ? 0 : h;
}

void VLCtrl::GetSize(float& w, float& h) const {
  w = width_;
  h = height_;
}

// Adds up the offsets to the root: a control at (5, 5) in a parent at (10, 20) under a root at (0,
// 0) gives (15, 25). Without an owner form x and y stay untouched.
char VLCtrl::GetFormPos(float& x, float& y) const {
  if (!ownerForm_) return 0;
  float fx = 0, fy = 0;
  for (const VLCtrl* c = this; c; c = c->parent_) {
    fx += c->x_;
    fy += c->y_;
  }
  x = fx;
  y = fy;
  return 1;
}

// Children are tried from last to first, so the later one wins where two overlap. The left and top
// edges belong to the control, the right and bottom ones do not: left 10 and width 20 take x from
// 10 to just below 30. A child's part outside its parent is never hit, as the parent's test fails
// first.
VLCtrl* VLCtrl::GetCtrlByFormPos(float x, float y) {
  if (!ownerForm_ || !visible_) return nullptr;
  float left, top;
  GetFormPos(left, top);
  if (!(left <= x && x < left + width_ && top <= y && y < top + height_)) return nullptr;
  for (int i = childCount_ - 1; i >= 0; --i) {
    if (VLCtrl* hit = children_[i]->GetCtrlByFormPos(x, y)) return hit;
  }
  return this;
}

char VLCtrl::PosInRect(D2D_RECT_F rect) const {
  // These starting values stand when there is no owner form, since GetFormPos then writes nothing.
  float left = x_, top = y_;
  GetFormPos(left, top);
  return left >= rect.left && top >= rect.top && left + width_ <= rect.right && top + height_ <= rect.bottom;
}

void VLCtrl::SetFocus() {
  VLForm* form = ownerForm_;
  if (!form) return;
  Window* window = FormWindow(form);
  bool windowFocus = window && window->HasFocus();
  VLCtrl* previous = nullptr;
  // The early return below applies only while the window has the keyboard. Otherwise the control
  // is set again and its OnSetFocus runs even if it was already in focus_.
  if (!windowFocus || !form->focus_) {
    if (window && !windowFocus) window->SetFocus();
  } else {
    if (form->focus_ == this) return;
    previous = form->focus_;
  }
  form->focus_ = this;
  if (previous) previous->OnKillFocus();
  // Read from the form again, because OnKillFocus may have cleared or moved the focus.
  if (form->focus_) form->focus_->OnSetFocus();
}

void VLCtrl::KillFocus() {
  VLForm* form = ownerForm_;
  if (!form || form->focus_ != this) return;
  // Remembered for DoSetFocus, which gives the focus back on forms with style bit 2. focus_ is
  // cleared before the callback, so OnKillFocus already sees the form without it.
  form->lastFocus_ = this;
  form->focus_ = nullptr;
  OnKillFocus();
}

char VLCtrl::IsFocus() const {
  if (!ownerForm_) return 0;
  Window* window = FormWindow(ownerForm_);
  return window && window->HasFocus() && ownerForm_->focus_ == this;
}

// While capture_ is set, the form sends mouse moves, buttons and the wheel here without a hit
// test. focus_ is written directly, so the focus callbacks do not run.
void VLCtrl::SetCapture() {
  VLForm* form = ownerForm_;
  if (!form) return;
  form->capture_ = this;
  form->focus_ = this;
  if (Window* window = FormWindow(form)) window->SetCapture();
}

void VLCtrl::KillCapture() {
  VLForm* form = ownerForm_;
  if (!form || form->capture_ != this) return;
  form->capture_ = nullptr;
  platform::window::ReleaseCapture();
}

// On success the parent owns the child and deletes it in its destructor; on 0 the caller keeps it.
// The limit of 16 matches the array the destructor copies.
char VLCtrl::AddChild(VLCtrl* child) {
  if (!child || childCount_ >= 16 || child->ownerForm_ || child == this) return 0;
  for (int i = 0; i < childCount_; ++i)
    if (children_[i] == child) return 0;
  // A detached control that still has a parent (or would become its own
  // ancestor) cannot be attached here without corrupting the tree.
  if (child->parent_ || InSubtree(this, child)) return 0;
  children_[childCount_++] = child;
  child->ownerForm_ = ownerForm_;
  child->parent_ = this;
  child->depth_ = depth_ + 1;
  child->OnBindOwnerForm();
  return 1;
}

// Detaches without deleting, so the child is the caller's again.
char VLCtrl::DelChild(VLCtrl* child) {
  if (!child || child->parent_ != this || childCount_ == 0) return 0;
  if (child->ownerForm_ && child->ownerForm_ != ownerForm_) return 0;
  int index = -1;
  for (int i = 0; i < childCount_; ++i)
    if (children_[i] == child) index = i;
  if (index < 0) return 0;
  std::memmove(&children_[index], &children_[index + 1], sizeof(VLCtrl*) * (childCount_ - index - 1));
  children_[--childCount_] = nullptr;
  child->parent_ = nullptr;
  if (ownerForm_) child->ClearFormEntries(ownerForm_, true);
  // The whole detached subtree stops naming the form, so that it can be
  // attached again (or cleared) without the form it left.
  ClearOwner(child);
  return 1;
}

// Returns the smaller of n and the child count, also with a null dst: 5 children and n = 3 give 3.
int VLCtrl::GetChildCtrls(VLCtrl** dst, int n) const {
  if (n <= 0) return 0;
  int count = childCount_ < n ? childCount_ : n;
  if (dst) std::memcpy(dst, children_, sizeof(VLCtrl*) * count);
  return count;
}

VLCtrl* VLCtrl::GetTopCtrl() {
  VLCtrl* c = this;
  while (c->parent_) c = c->parent_;
  return c;
}

void VLCtrl::RedrawLater() {
  if (!vorn::OnUiThread()) {
    // Off the UI thread nothing of the control may be read: the checks run
    // when the loop takes the entry.
    vorn::UiQueue::Instance().Post({nullptr, this, vorn::kQueueRedraw, 0, 0});
    return;
  }
  // On the UI thread a control that cannot be seen queues nothing.
  if (!IsVisible()) return;
  vorn::UiQueue::Instance().Post({ownerForm_, this, vorn::kQueueRedraw, 0, 0});
}

// The control's address serves as its timer id, and 0 ms stops the timer. The window is remembered
// by id, not by pointer, so the timer can be stopped after a detach and a window that is gone is
// simply not found.
char VLCtrl::SetTimer(unsigned int ms) {
  uint64_t self = reinterpret_cast<uint64_t>(this);
  if (ms > 0) {
    Window* window = FormWindow(ownerForm_);
    if (!window) return 0;
    timerId_ = window->SetTimer(self, ms);
    timerWindowId_ = timerId_ ? window->Id() : 0;
    return timerId_ == self;
  }
  // A control detached from its form still stops the timer it started there,
  // though without an owner form the call reports 0.
  const bool running = timerId_ == self;
  if (running) {
    if (Window* window = platform::window::FindWindowById(timerWindowId_)) window->KillTimer(self);
    timerId_ = 0;
    timerWindowId_ = 0;
  }
  return ownerForm_ && running ? 1 : 0;
}

void VLCtrl::SetImmEnable(char enable) {
  // Kept even without the focus, but the window's input method changes only while this control
  // holds it.
  immEnabled_ = enable;
  if (ownerForm_ && ownerForm_->focus_ == this) {
    if (Window* window = FormWindow(ownerForm_)) window->SetImeOpen(enable != 0);
  }
}

void VLCtrl::SetImmPos(int x, int y) {
  if (!ownerForm_ || ownerForm_->focus_ != this) return;
  if (Window* window = FormWindow(ownerForm_)) {
    // The platform places the candidate window in client pixels.
    POINT caret;
    // Fractions are cut off: x = 101 at scale 1.5 gives 151.
    caret.x = int32_t(x * vorn::ScaleX());
    caret.y = int32_t(y * vorn::ScaleY());
    window->SetImePosition(caret);
  }
}
