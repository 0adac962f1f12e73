// VCBaseCtrl: gated input, the control's own mouse state (inside, button
// down, dragging, capture after leaving), flags, size limits, the hint and
// the twenty event slots.
#include "korvane/VornCtrl.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "VCString.h"
#include "platform/WinTypes.h"

namespace {

// Painting, input, timer and focus callbacks from VLCtrl reach the On... overrides, which forward
// them to DoMsg... methods; Show, Hide and SetSize call theirs directly. A DoMsg method runs a
// virtual Msg... hook for derived controls and the handler stored in the matching event slot, in
// an order that differs between events. Keyboard, wheel and mouse input and focus gain must first
// pass Gate(), while painting, focus loss, size, timer and show notifications do not. The button,
// drag and capture flags in VCBaseCtrlState follow one press from mouse down to mouse up, where a
// click may result.
enum EventSlot {
  kDrawBefore,
  kDrawAfter,
  kKeyDown,
  kKeyChar,
  kMouseWheel,
  kMouseMove,
  kMouseDown,
  kMouseUp,
  kMouseLeave,
  kSetFocus,
  kKillFocus,
  kMouseEnter,
  kClick,
  kDBClick,
  kDragBegin,
  kDragOver,
  kDragEnd,
  kSize,
  kTimer,
  kShow,
  kEventCount
};

using AnyHandler = void (VCCallback::*)();

// Set when a control gains focus and not cleared when it loses it, so it names the last focused
// control until another takes over or this one is destroyed.
VLCtrl* g_activeCtrl = nullptr;  // UI thread
// Set on mouse enter and left alone on mouse leave; only the destructor resets it to null.
VLCtrl* g_enterCtrl = nullptr;   // UI thread

}  // namespace

struct VCBaseCtrlState {
  // A handler with its type erased. Both members must be non-null, or Call does nothing.
  struct Slot {
    AnyHandler handler = nullptr;
    void* owner = nullptr;
  };
  Slot events[kEventCount];
  VCString hint;
  // What the caller asked for, kept apart from the effective tab stop in VLCtrl so that disabling
  // and enabling a control restores the wish.
  uint8_t tabStopWanted = 0;
  uint8_t enabled = 1;
  // The other half of Gate(). Unlike enabled, it affects neither the tab stop nor the children.
  uint8_t notify = 1;
  uint8_t mouseInside = 0;
  uint8_t buttonDown = 0;
  uint8_t dragging = 0;
  uint8_t useFocus = 1;
  uint8_t noDbclick = 0;
  // Press position in the control's own coordinates, the origin for the drag distances.
  int32_t downX = 0;
  int32_t downY = 0;
  // A zero member means no limit on that side.
  VC_SIZE_LIMIT sizeLimit{0, 0, 0, 0};
  // Set while the control holds the capture it took when the mouse left with the button down.
  uint8_t capturedAfterLeaving = 0;
  // Borrowed from the latest DoMsgDraw and never deleted here.
  platform::gfx::RenderTarget* lastTarget = nullptr;

  // Fn must be the very type the setter stored for this slot, because only its size is checked at
  // compile time. SetOnSize and DoMsgSize, for example, both use VCOnSize. The owner is cast from
  // void* to VCCallback*, so callers must pass a pointer that was a VCCallback* before it became
  // void*.
  template <typename Fn, typename... Args>
  void Call(int slot, Args&&... args) {
    Slot& s = events[slot];
    if (!s.handler || !s.owner) return;
    Fn fn;
    static_assert(sizeof(Fn) == sizeof(AnyHandler));
    std::memcpy(&fn, &s.handler, sizeof fn);  // the slot keeps the handler's own bits
    (static_cast<VCCallback*>(s.owner)->*fn)(std::forward<Args>(args)...);
  }
  // A slot holds one handler: setting it again replaces the earlier one, and a null owner silences
  // it.
  template <typename Fn>
  void Set(int slot, void* owner, Fn fn) {
    events[slot].owner = owner;
    static_assert(sizeof(Fn) == sizeof(AnyHandler));
    std::memcpy(&events[slot].handler, &fn, sizeof fn);
  }
};

VCBaseCtrl::VCBaseCtrl() : state_(new VCBaseCtrlState()) {
  // Start from the value VLCtrl already has, so a later UpdateTabStop does not lose it.
  state_->tabStopWanted = IsTabStop();
  // Draws nothing for a detached control; kept for derived controls that
  // construct already attached.
  Redraw();
}

VCBaseCtrl::~VCBaseCtrl() {
  if (g_activeCtrl == this) {
    VLForm* form = GetOwnerForm();
    VLCtrl* focus = form ? form->GetFocusCtrl() : nullptr;
    // The form may still report this control as focused during destruction; null is stored then,
    // so no pointer to a dead control remains.
    g_activeCtrl = focus != this ? focus : nullptr;
  }
  if (g_enterCtrl == this) g_enterCtrl = nullptr;
  delete state_;
  state_ = nullptr;
}

bool VCBaseCtrl::Gate() const { return state_->enabled && state_->notify; }

// The call must name VLCtrl: this class's own SetTabStop would overwrite the wish and call back
// here without end.
void VCBaseCtrl::UpdateTabStop() {
  VLCtrl::SetTabStop(state_->enabled && state_->useFocus ? state_->tabStopWanted : 0);
}

// The change is passed down through children that are VCBaseCtrl. An unchanged value returns
// early, so children set differently in the meantime are not brought back in line.
void VCBaseCtrl::SetEnabled(char enabled) {
  if (state_->enabled == uint8_t(enabled)) return;
  state_->enabled = uint8_t(enabled);
  UpdateTabStop();
  VLCtrl* kids[16];
  int n = GetChildCtrls(kids, 16);
  for (int i = 0; i < n; ++i) {
    if (auto* child = dynamic_cast<VCBaseCtrl*>(kids[i])) child->SetEnabled(enabled);
  }
}

char VCBaseCtrl::GetEnabled() const { return char(state_->enabled); }
void VCBaseCtrl::SetNotify(char on) { state_->notify = uint8_t(on); }
char VCBaseCtrl::GetNotify() const { return char(state_->notify); }
void VCBaseCtrl::SetNoDbclick(char on) { state_->noDbclick = uint8_t(on); }
char VCBaseCtrl::GetNoDbclick() const { return char(state_->noDbclick); }

void VCBaseCtrl::SetUseFocus(char on) {
  if (state_->useFocus == uint8_t(on)) return;
  state_->useFocus = uint8_t(on);
  UpdateTabStop();
}

char VCBaseCtrl::GetUseFocus() const { return char(state_->useFocus); }

void VCBaseCtrl::SetTabStop(char tabStop) {
  state_->tabStopWanted = uint8_t(tabStop);
  UpdateTabStop();
}

void VCBaseCtrl::SetFocus() {
  if (state_->useFocus && !IsFocus()) VLCtrl::SetFocus();
}

// The show event follows every call, even if the control was already visible.
void VCBaseCtrl::Show() {
  VLCtrl::Show();
  DoMsgShow(1);
}

void VCBaseCtrl::Hide() {
  VLCtrl::Hide();
  DoMsgShow(0);
}

// The early return compares the requested size, before limits apply. With maxWidth 100 and a
// current width of 100, asking for 150 is clamped to 100 and still raises the size event.
void VCBaseCtrl::SetSize(float w, float h) {
  float cw, ch;
  GetSize(cw, ch);
  if (w == cw && h == ch) return;
  const VC_SIZE_LIMIT& l = state_->sizeLimit;
  if (l.minWidth != 0 && w < l.minWidth)
    w = l.minWidth;
  else if (l.maxWidth != 0 && w > l.maxWidth)
    w = l.maxWidth;
  if (l.minHeight != 0 && h < l.minHeight)
    h = l.minHeight;
  else if (l.maxHeight != 0 && h > l.maxHeight)
    h = l.maxHeight;
  VLCtrl::SetSize(w, h);
  DoMsgSize(w, h);
}

// Only stores the limit; the present size is not adjusted until the next SetSize.
void VCBaseCtrl::SetSizeLimit(const VC_SIZE_LIMIT& limit) { state_->sizeLimit = limit; }
void VCBaseCtrl::GetSizeLimit(VC_SIZE_LIMIT& limit) const { limit = state_->sizeLimit; }
void VCBaseCtrl::SetHint(const wchar_t* text) { state_->hint.Assign(text); }

// Returns the full hint length whatever n is, so a call with a null buffer can be used to size
// one. A non-null buffer needs room for at least one character, since the terminator is written
// without looking at n.
unsigned int VCBaseCtrl::GetHint(wchar_t* buf, unsigned int n) const {
  if (buf) {
    buf[0] = 0;
    if (n > 1 && !state_->hint.IsEmpty()) state_->hint.CopyTo(buf, n);
  }
  return state_->hint.GetLength();
}

platform::gfx::RenderTarget* VCBaseCtrl::GetRender() const { return state_->lastTarget; }

// One bit per key, so left Alt with the left Windows key gives 0x10 | 0x40 = 0x50. Zero means no
// modifier is held, which VCButton relies on.
unsigned short VCBaseCtrl::GetShiftState() const {
  unsigned short s = 0;
  if (ComGetAsyncKeyState(VK_SHIFT)) s |= 0x01;
  if (ComGetAsyncKeyState(VK_RSHIFT)) s |= 0x02;
  if (ComGetAsyncKeyState(VK_CONTROL)) s |= 0x04;
  if (ComGetAsyncKeyState(VK_RCONTROL)) s |= 0x08;
  if (ComGetAsyncKeyState(VK_LMENU)) s |= 0x10;
  if (ComGetAsyncKeyState(VK_RMENU)) s |= 0x20;
  if (ComGetAsyncKeyState(VK_LWIN)) s |= 0x40;
  if (ComGetAsyncKeyState(VK_RWIN)) s |= 0x80;
  return s;
}

// The leading :: selects the free function, which the member of the same name hides.
void VCBaseCtrl::ClearChilds() { ::ClearChilds(this); }

// ---- Event setters ------------------------------------------------------------------

void VCBaseCtrl::SetOnDrawBefore(void* o, VCOnDrawBefore fn) { state_->Set(kDrawBefore, o, fn); }
void VCBaseCtrl::SetOnDrawAfter(void* o, VCOnDraw fn) { state_->Set(kDrawAfter, o, fn); }
void VCBaseCtrl::SetOnKeyDown(void* o, VCOnKeyDown fn) { state_->Set(kKeyDown, o, fn); }
void VCBaseCtrl::SetOnKeyChar(void* o, VCOnKeyChar fn) { state_->Set(kKeyChar, o, fn); }
void VCBaseCtrl::SetOnMouseWheel(void* o, VCOnMouseWheel fn) { state_->Set(kMouseWheel, o, fn); }
void VCBaseCtrl::SetOnMouseMove(void* o, VCOnMouse fn) { state_->Set(kMouseMove, o, fn); }
void VCBaseCtrl::SetOnMouseDown(void* o, VCOnMouse fn) { state_->Set(kMouseDown, o, fn); }
void VCBaseCtrl::SetOnMouseUp(void* o, VCOnMouse fn) { state_->Set(kMouseUp, o, fn); }
void VCBaseCtrl::SetOnMouseLeave(void* o, VCOnNotify fn) { state_->Set(kMouseLeave, o, fn); }
void VCBaseCtrl::SetOnSetFocus(void* o, VCOnNotify fn) { state_->Set(kSetFocus, o, fn); }
void VCBaseCtrl::SetOnKillFocus(void* o, VCOnNotify fn) { state_->Set(kKillFocus, o, fn); }
void VCBaseCtrl::SetOnMouseEnter(void* o, VCOnNotify fn) { state_->Set(kMouseEnter, o, fn); }
void VCBaseCtrl::SetOnClick(void* o, VCOnMouse fn) { state_->Set(kClick, o, fn); }
void VCBaseCtrl::SetOnDBClick(void* o, VCOnMouse fn) { state_->Set(kDBClick, o, fn); }
void VCBaseCtrl::SetOnDragBegin(void* o, VCOnDragBegin fn) { state_->Set(kDragBegin, o, fn); }
void VCBaseCtrl::SetOnDragOver(void* o, VCOnPoint fn) { state_->Set(kDragOver, o, fn); }
void VCBaseCtrl::SetOnDragEnd(void* o, VCOnPoint fn) { state_->Set(kDragEnd, o, fn); }
void VCBaseCtrl::SetOnSize(void* o, VCOnSize fn) { state_->Set(kSize, o, fn); }
void VCBaseCtrl::SetOnTimer(void* o, VCOnNotify fn) { state_->Set(kTimer, o, fn); }
void VCBaseCtrl::SetOnShow(void* o, VCOnShow fn) { state_->Set(kShow, o, fn); }

// ---- VLCtrl callbacks -------------------------------------------------------------

void VCBaseCtrl::OnDraw(void* renderTarget, char) { DoMsgDraw(renderTarget); }

// The key and flags are copied into locals because DoMsgKeyDown takes references; changes made by
// hooks do not travel back to the caller.
void VCBaseCtrl::OnKeyDown(uint64_t vkey, uint64_t lParam, char) {
  unsigned char key = static_cast<unsigned char>(vkey & 0xFF);
  unsigned int flags = static_cast<unsigned int>(lParam & 0xFFFFFFFFu);
  DoMsgKeyDown(key, flags);
}

void VCBaseCtrl::OnChar(uint64_t ch, uint64_t, char) {
  wchar_t c = static_cast<wchar_t>(ch);
  DoMsgKeyChar(c);
}

void VCBaseCtrl::OnMouseWheel(unsigned short keys, short delta) { DoMsgMouseWheel(keys, delta); }
void VCBaseCtrl::OnMouseMove(unsigned short keys, int x, int y) { DoMsgMouseMove(keys, x, y); }
void VCBaseCtrl::OnMouseDown(unsigned short keys, int x, int y) { DoMsgMouseDown(keys, x, y); }
void VCBaseCtrl::OnMouseUp(unsigned short keys, int x, int y) { DoMsgMouseUp(keys, x, y); }
void VCBaseCtrl::OnMouseLeave() { DoMsgMouseLeave(); }
void VCBaseCtrl::OnMouseDbClk(unsigned short keys, int x, int y) { DoMsgMouseDbClk(keys, x, y); }
void VCBaseCtrl::OnTimer() { DoMsgTimer(); }
void VCBaseCtrl::OnSetFocus() { DoMsgSetFocus(); }
void VCBaseCtrl::OnKillFocus() { DoMsgKillFocus(); }

// ---- DoMsg operations ---------------------------------------------------------------

void VCBaseCtrl::DoMsgDraw(void* renderTarget) {
  if (!renderTarget) return;
  // Stored before the visibility check, so even a hidden control's GetRender returns the latest
  // target.
  state_->lastTarget = static_cast<platform::gfx::RenderTarget*>(renderTarget);
  if (!IsShow()) return;
  // The before-handler can set this to replace MsgDraw entirely; the after-handler runs either
  // way.
  char handled = 0;
  state_->Call<VCOnDrawBefore>(kDrawBefore, this, renderTarget, handled);
  if (!handled) MsgDraw(renderTarget);
  state_->Call<VCOnDraw>(kDrawAfter, this, renderTarget);
}

void VCBaseCtrl::DoMsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  if (!Gate()) return;
  // The handler runs first on the same variables, so one that takes the key by reference can
  // change what MsgKeyDown sees. Setting VK_RETURN to 0, for example, keeps a VCButton from
  // clicking.
  state_->Call<VCOnKeyDown>(kKeyDown, this, vkey, flags);
  MsgKeyDown(vkey, flags);
}

void VCBaseCtrl::DoMsgKeyChar(wchar_t& ch) {
  if (!Gate()) return;
  state_->Call<VCOnKeyChar>(kKeyChar, this, ch);
  MsgKeyChar(ch);
}

void VCBaseCtrl::DoMsgMouseWheel(unsigned short keys, short delta) {
  if (!Gate()) return;
  state_->Call<VCOnMouseWheel>(kMouseWheel, this, keys, delta);
  MsgMouseWheel(keys, delta);
}

void VCBaseCtrl::DoMsgMouseMove(unsigned short keys, int x, int y) {
  if (!Gate()) return;
  VCBaseCtrlState* s = state_;
  // Mouse enter is derived from the first move after a leave.
  if (!s->mouseInside) {
    s->mouseInside = 1;
    g_enterCtrl = this;
    DoMsgMouseEnter();
  }
  // The hooks are asked on each move until one sets dragging, so they can apply their own
  // threshold. A press at 10,10 moved to 13,14 offers the distance 3,4. The move that starts the
  // drag also counts as its first drag-over.
  if (s->buttonDown && !s->dragging) {
    char dragging = 0;
    DoMsgDragBegin(x - s->downX, y - s->downY, x, y, dragging);
    if (dragging) s->dragging = 1;
  }
  if (s->dragging) DoMsgDragOver(x, y);
  MsgMouseMove(keys, x, y);
  s->Call<VCOnMouse>(kMouseMove, this, keys, x, y);
  if (!s->useFocus) {
    // A control that takes no focus passes mouse moves on to its parent.
    if (VLCtrl* parent = GetParentCtrl()) {
      // Shift into the parent's coordinates: x = 5 in a child at 20.5 becomes 25.
      float px, py;
      GetPos(px, py);
      parent->OnMouseMove(keys, int(std::trunc(x + px)), int(std::trunc(y + py)));
    }
  }
}

void VCBaseCtrl::DoMsgMouseDown(unsigned short keys, int x, int y) {
  if (!Gate()) return;
  if (state_->useFocus && !IsFocus()) VLCtrl::SetFocus();
  state_->Call<VCOnMouse>(kMouseDown, this, keys, x, y);
  MsgMouseDown(keys, x, y);
  // Set only after both hooks, so a move delivered while they run cannot start a drag from an old
  // press position.
  state_->buttonDown = 1;
  state_->downX = x;
  state_->downY = y;
}

void VCBaseCtrl::DoMsgMouseUp(unsigned short keys, int x, int y) {
  if (!Gate()) return;
  VCBaseCtrlState* s = state_;
  // Give the capture back before any hook runs, so handlers find it already released.
  if (s->capturedAfterLeaving) {
    s->capturedAfterLeaving = 0;
    VLCtrl::KillCapture();
  }
  s->Call<VCOnMouse>(kMouseUp, this, keys, x, y);
  MsgMouseUp(keys, x, y);
  if (s->dragging) {
    s->dragging = 0;
    DoMsgDragEnd(x, y);
  }
  if (s->buttonDown) {
    s->buttonDown = 0;
    float w, h;
    GetSize(w, h);
    // The edges count as inside: a control 100 wide accepts x from 0 to 100. A release outside
    // gives no click, while a drag that ends inside gives both a drag end and a click.
    if (x >= 0 && x <= int(w) && y >= 0 && y <= int(h)) DoMsgClick(keys, x, y);
  }
}

void VCBaseCtrl::DoMsgMouseDbClk(unsigned short keys, int x, int y) {
  if (!Gate()) return;
  // Treat the second press as an ordinary one. This sets buttonDown again, without which the
  // following mouse up would produce no click.
  if (state_->noDbclick) {
    OnMouseDown(keys, x, y);
    return;
  }
  MsgDBClick(keys, x, y);
  state_->Call<VCOnMouse>(kDBClick, this, keys, x, y);
}

// Not gated itself, and also called directly by VCButton for the Return key. MsgClick runs first,
// so a click handler on a check box already reads the new state.
void VCBaseCtrl::DoMsgClick(unsigned short keys, int x, int y) {
  MsgClick(keys, x, y);
  state_->Call<VCOnMouse>(kClick, this, keys, x, y);
}

void VCBaseCtrl::DoMsgDragBegin(int dx, int dy, int x, int y, char& dragging) {
  MsgDragBegin(dx, dy, x, y, dragging);
  state_->Call<VCOnDragBegin>(kDragBegin, this, dx, dy, x, y, dragging);
}

void VCBaseCtrl::DoMsgDragOver(int x, int y) {
  MsgDragOver(x, y);
  // Like the other drag notifications, the derived control's hook goes before the handler.
  state_->Call<VCOnPoint>(kDragOver, this, x, y);
}

void VCBaseCtrl::DoMsgDragEnd(int x, int y) {
  MsgDragEnd(x, y);
  state_->Call<VCOnPoint>(kDragEnd, this, x, y);
}

void VCBaseCtrl::DoMsgMouseEnter() {
  MsgMouseEnter();
  state_->Call<VCOnNotify>(kMouseEnter, this);
}

void VCBaseCtrl::DoMsgMouseLeave() {
  if (!Gate()) return;
  VCBaseCtrlState* s = state_;
  VLForm* form = GetOwnerForm();
  // The early return leaves mouseInside set and reports no leave. A later leave finds the capture
  // flag set or the button up and is reported normally.
  if (s->buttonDown && !s->capturedAfterLeaving && form && form->IsActiveWindow()) {
    // Keep the button-up coming back to this control.
    s->capturedAfterLeaving = 1;
    VLCtrl::SetCapture();
    return;
  }
  s->mouseInside = 0;
  s->Call<VCOnNotify>(kMouseLeave, this);
  MsgMouseLeave();
}

void VCBaseCtrl::DoMsgSetFocus() {
  if (!Gate()) return;
  state_->Call<VCOnNotify>(kSetFocus, this);
  MsgSetFocus();
  // Assigned after both hooks, so GetActiveCtrl() called inside them still returns the earlier
  // control.
  g_activeCtrl = this;
}

// Not gated, so a control disabled while it had focus still learns that it lost it.
void VCBaseCtrl::DoMsgKillFocus() {
  state_->Call<VCOnNotify>(kKillFocus, this);
  MsgKillFocus();
}

void VCBaseCtrl::DoMsgSize(float w, float h) {
  MsgSize(w, h);
  state_->Call<VCOnSize>(kSize, this, w, h);
}

void VCBaseCtrl::DoMsgTimer() {
  MsgTimer();
  state_->Call<VCOnNotify>(kTimer, this);
}

void VCBaseCtrl::DoMsgShow(char shown) {
  MsgShow(shown);
  state_->Call<VCOnShow>(kShow, this, shown);
}

// ---- Global functions ---------------------------------------------------------------

void ClearCtrls(VLForm* form) {
  if (!form) return;
  ClearChilds(form->GetInline());
  ClearChilds(form->GetPopup());
}

// Works depth first: each child is emptied before it is detached. The first child is fetched anew
// every round because DelChild changes the list.
void ClearChilds(VLCtrl* ctrl) {
  if (!ctrl) return;
  VLCtrl* first = nullptr;
  while (ctrl->GetChildCtrls(&first, 1) == 1) {
    ClearChilds(first);
    // A child that refuses to detach would loop forever.
    if (!ctrl->DelChild(first)) break;
  }
}

VLCtrl* GetActiveCtrl() { return g_activeCtrl; }
VLCtrl* GetEnterCtrl() { return g_enterCtrl; }
