// VCScrollBar (thumb geometry, press, drag, auto show) and VCSpinButton (two
// glyph arrows with auto-repeat while held).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Buttons.h"
#include "korvane/vorn/VCScrollBar.h"
#include "platform/gfx/Gfx.h"

namespace gfx = platform::gfx;

namespace {

constexpr float kDragThreshold = 8;
constexpr unsigned kRepeatMs = 100;
// The first repetition comes this long after the press.
constexpr unsigned kFirstRepeatMs = 320;

}  // namespace

// ---- VCScrollBar -----------------------------------------------------------------------

struct VCScrollBarState {
  uint8_t vertical = 1;
  uint8_t autoShow = 0;
  float canvas = 0;
  float page = 0;
  float position = 0;
  VCOnScroll onScroll = nullptr;
  void* onScrollOwner = nullptr;
  float grabOffset = 0;
  uint8_t pressedOnThumb = 0;
};

VCScrollBar::VCScrollBar() : scroll_(new VCScrollBarState()) {
  VCBaseCtrl::SetSize(8, 8);
  SetUseFocus(0);
  D3DCOLORVALUE c;
  VCFrameCtrl::GetBackColor(c, VC_STATUS_NORMAL);
  VCFrameCtrl::SetBackColor(c, VC_STATUS_ALL);
  SetFrameWeight(0);
  SetForeColor({0.38f, 0.38f, 0.38f, 1}, VC_STATUS_NORMAL);
  SetForeColor({0.38f, 0.38f, 0.38f, 1}, VC_STATUS_DISABLE);
  SetForeColor({0.52f, 0.52f, 0.52f, 1}, VC_STATUS_HOVER);
  SetForeColor({0.52f, 0.52f, 0.52f, 1}, VC_STATUS_DOWN);
}

VCScrollBar::~VCScrollBar() {
  delete scroll_;
  scroll_ = nullptr;
}

void VCScrollBar::ApplyAutoShow() {
  if (!scroll_->autoShow) return;
  bool needed = scroll_->canvas > scroll_->page;
  if (needed == (IsShow() != 0)) return;
  if (needed)
    VCBaseCtrl::Show();
  else
    VCBaseCtrl::Hide();
}

void VCScrollBar::SetScrollInfo(char vertical, float canvas, float page, char redraw) {
  scroll_->vertical = uint8_t(vertical != 0);
  scroll_->canvas = canvas;
  scroll_->page = page;
  if (redraw) VLCtrl::Redraw();
  ApplyAutoShow();
}

void VCScrollBar::GetScrollInfo(char& vertical, float& canvas, float& page) const {
  vertical = char(scroll_->vertical);
  canvas = scroll_->canvas;
  page = scroll_->page;
}

char VCScrollBar::IsVert() const { return char(scroll_->vertical); }
float VCScrollBar::GetCanvasSize() const { return scroll_->canvas; }
float VCScrollBar::GetPageSize() const { return scroll_->page; }

void VCScrollBar::SetAutoShow(char autoShow) {
  uint8_t v = uint8_t(autoShow != 0);
  if (scroll_->autoShow == v) return;
  scroll_->autoShow = v;
  ApplyAutoShow();
}

char VCScrollBar::GetAutoShow() const { return char(scroll_->autoShow); }
float VCScrollBar::GetScrollPos() const { return scroll_->position; }
float VCScrollBar::GetMaxPos() const { return std::max(0.0f, scroll_->canvas - scroll_->page); }

float VCScrollBar::GetScrollWeight() const {
  float w, h;
  GetSize(w, h);
  return scroll_->vertical ? w : h;
}

float VCScrollBar::GetScrollSize() const {
  float w, h;
  GetSize(w, h);
  return scroll_->vertical ? h : w;
}

float VCScrollBar::GetTrackSize() const {
  if (scroll_->canvas == 0) return 0;
  return std::max(GetScrollSize() * scroll_->page / scroll_->canvas, GetScrollWeight());
}

float VCScrollBar::GetTrackPos() const {
  float thumb = GetTrackSize();
  float range = scroll_->canvas - scroll_->page;
  if (range == 0) return thumb / 2;
  return thumb / 2 + (GetScrollSize() - thumb) * scroll_->position / range;
}

float VCScrollBar::TrackPosToScrollPos(float trackStart) const {
  float free = GetScrollSize() - GetTrackSize();
  if (free == 0) return 0;
  return (scroll_->canvas - scroll_->page) * trackStart / free;
}

void VCScrollBar::SetScrollPos(float pos) {
  if (std::fabs(scroll_->position - pos) < 0.000001f) return;
  float maxPos = GetMaxPos();
  if (pos > maxPos) pos = maxPos;
  // A negative position would draw the thumb and the owner's content out of place.
  if (pos < 0) pos = 0;
  scroll_->position = pos;
  VLCtrl::Redraw();
  Call_OnScroll(char(scroll_->vertical), pos);
  MsgScroll(char(scroll_->vertical), pos);
}

void VCScrollBar::SetOnScroll(void* owner, VCOnScroll fn) {
  scroll_->onScrollOwner = owner;
  scroll_->onScroll = fn;
}

void VCScrollBar::Call_OnScroll(char vertical, float position) {
  if (scroll_->onScroll && scroll_->onScrollOwner)
    (static_cast<VCCallback*>(scroll_->onScrollOwner)->*scroll_->onScroll)(this, vertical, position);
}

void VCScrollBar::DoMsgScroll(char vertical, float position) {
  Call_OnScroll(vertical, position);
  MsgScroll(vertical, position);
}

void VCScrollBar::UpdatePos(float x, float y) {
  float c = scroll_->vertical ? y : x;
  float pos = TrackPosToScrollPos(c - scroll_->grabOffset);
  pos = std::clamp(pos, 0.0f, GetMaxPos());
  SetScrollPos(pos);
}

void VCScrollBar::MsgMouseDown(unsigned short, int x, int y) {
  if (auto* parent = dynamic_cast<VCBaseCtrl*>(GetParentCtrl())) {
    if (parent->GetUseFocus() && !parent->IsFocus()) parent->SetFocus();
  }
  float c = float(scroll_->vertical ? y : x);
  float thumb = GetTrackSize();
  float start = GetTrackPos() - thumb / 2;
  scroll_->pressedOnThumb = c >= start && c <= start + thumb;
  if (scroll_->pressedOnThumb) scroll_->grabOffset = c - start;
  UpdatePos(float(x), float(y));
}

void VCScrollBar::MsgDragBegin(int dx, int dy, int, int, char& dragging) {
  int along = scroll_->vertical ? dy : dx;
  if (std::abs(along) > kDragThreshold && scroll_->pressedOnThumb) dragging = 1;
}

void VCScrollBar::MsgDragOver(int x, int y) { UpdatePos(float(x), float(y)); }

void VCScrollBar::MsgDraw(void* renderTarget) {
  VCFrameCtrl::MsgDraw(renderTarget);
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  float w, h;
  GetSize(w, h);
  target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  gfx::SolidBrush brush(VCFrameCtrl::GetBackColor());
  target->FillRectangle({0, 0, w, h}, brush);
  float thumb = GetTrackSize();
  float centre = GetTrackPos();
  brush.SetColor(VCFrameCtrl::GetForeColor());
  if (scroll_->vertical)
    target->FillRectangle({0, centre - thumb / 2, w, centre + thumb / 2}, brush);
  else
    target->FillRectangle({centre - thumb / 2, 0, centre + thumb / 2, h}, brush);
  target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}

// ---- VCSpinButton ----------------------------------------------------------------------

struct VCSpinButtonState {
  uint8_t vertical = 1;
  VCDrawBtn* first = nullptr;
  VCDrawBtn* second = nullptr;
  VCOnSpinBtnClick onSpin = nullptr;
  void* onSpinOwner = nullptr;
  uint8_t repeatDelayPending = 0;
};

VCSpinButton::VCSpinButton() : spin_(new VCSpinButtonState()) {
  spin_->first = new VCDrawBtn();
  spin_->second = new VCDrawBtn();
  spin_->first->SetGlyph(0);
  spin_->second->SetGlyph(1);
  VCCallback* self = this;
  for (VCDrawBtn* arrow : {spin_->first, spin_->second}) {
    arrow->SetUseFocus(0);
    arrow->SetOnClick(self, static_cast<VCOnMouse>(&VCSpinButton::BtnMouseUp));
    arrow->SetOnMouseDown(self, static_cast<VCOnMouse>(&VCSpinButton::BtnMouseDown));
    arrow->SetOnMouseLeave(self, static_cast<VCOnNotify>(&VCSpinButton::BtnMouseLeave));
    arrow->SetOnDBClick(self, static_cast<VCOnMouse>(&VCSpinButton::BtnDbClick));
    arrow->SetOnTimer(self, static_cast<VCOnNotify>(&VCSpinButton::OnTimer));
    AddChild(arrow);
  }
  SetTabStop(0);
}

VCSpinButton::~VCSpinButton() {
  for (VCDrawBtn* arrow : {spin_->first, spin_->second}) {
    DelChild(arrow);
    delete arrow;
  }
  delete spin_;
  spin_ = nullptr;
}

VCDrawBtn* VCSpinButton::GetFirstBtn() const { return spin_->first; }
VCDrawBtn* VCSpinButton::GetSecondBtn() const { return spin_->second; }

void VCSpinButton::SetVert(char vertical) {
  uint8_t v = uint8_t(vertical != 0);
  if (spin_->vertical == v) return;
  spin_->vertical = v;
  float w, h;
  GetSize(w, h);
  Update(int(w), int(h));
}

char VCSpinButton::IsVert() const { return char(spin_->vertical); }

void VCSpinButton::SetFrameWeight(float weight) {
  spin_->first->SetFrameWeight(weight);
  spin_->second->SetFrameWeight(weight);
}

float VCSpinButton::GetFrameWeight() const { return spin_->first->GetFrameWeight(); }

void VCSpinButton::SetBackColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status) {
  spin_->first->SetBackColor(color, status);
  spin_->second->SetBackColor(color, status);
}

void VCSpinButton::GetBackColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const {
  spin_->first->GetBackColor(color, status);
}

void VCSpinButton::SetForeColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status) {
  spin_->first->SetForeColor(color, status);
  spin_->second->SetForeColor(color, status);
}

void VCSpinButton::GetForeColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const {
  spin_->first->GetForeColor(color, status);
}

void VCSpinButton::SetOnSpinBtnClick(void* owner, VCOnSpinBtnClick fn) {
  spin_->onSpinOwner = owner;
  spin_->onSpin = fn;
}

void VCSpinButton::Call_OnOnSpinBtnClick(char up, unsigned short keys) {
  if (spin_->onSpin && spin_->onSpinOwner)
    (static_cast<VCCallback*>(spin_->onSpinOwner)->*spin_->onSpin)(this, up, keys);
}

void VCSpinButton::DoMsgSpinBtnClick(char up, unsigned short keys) {
  Call_OnOnSpinBtnClick(up, keys);
  MsgSpinBtnClick(up, keys);
}

void VCSpinButton::BtnMouseDown(void* sender, unsigned short keys, int x, int y) {
  if (GetUseFocus() && !IsFocus()) SetFocus();
  BtnDbClick(sender, keys, x, y);
}

void VCSpinButton::BtnDbClick(void* sender, unsigned short keys, int, int) {
  DoMsgSpinBtnClick(char(sender == spin_->first), keys);
  spin_->repeatDelayPending = 1;
  // The repeat timer first waits for the delay, then ticks at the repeat rate
  // (without stalling the UI thread in between).
  if (keys == MK_LBUTTON) static_cast<VCDrawBtn*>(sender)->VLCtrl::SetTimer(kFirstRepeatMs);
}

void VCSpinButton::BtnMouseUp(void* sender, unsigned short keys, int, int) {
  if (keys == MK_LBUTTON) static_cast<VCDrawBtn*>(sender)->VLCtrl::SetTimer(0);
}

void VCSpinButton::BtnMouseLeave(void*) { DoMsgMouseLeave(); }

void VCSpinButton::OnTimer(void* sender) {
  auto* arrow = static_cast<VCDrawBtn*>(sender);
  // Released outside the arrow: no click stopped the timer, so stop here
  // rather than spin later under a hovering cursor.
  if (!ComGetAsyncKeyState(VK_LBUTTON)) {
    arrow->VLCtrl::SetTimer(0);
    return;
  }
  if (spin_->repeatDelayPending) {
    spin_->repeatDelayPending = 0;
    arrow->VLCtrl::SetTimer(kRepeatMs);
  }
  POINT cursor;
  if (!ComGetCursorPos(&cursor)) return;
  float fx, fy, w, h;
  if (!arrow->GetFormPos(fx, fy)) return;
  arrow->GetSize(w, h);
  int formX = 0, formY = 0;
  if (VLForm* form = arrow->GetOwnerForm()) form->GetPos(formX, formY);
  float left = fx + float(formX);
  float top = fy + float(formY);
  if (cursor.x >= left && cursor.x <= left + w && cursor.y >= top && cursor.y <= top + h)
    DoMsgSpinBtnClick(char(arrow == spin_->first), MK_LBUTTON);
}

void VCSpinButton::Update(int w, int h) {
  if (spin_->vertical) {
    int e = (h - 1) / 2;
    spin_->first->SetPos(0, 0);
    spin_->first->SetSize(float(w), float(e));
    spin_->second->SetPos(0, float(e + 1));
    spin_->second->SetSize(float(w), float(h % 2 == 0 ? e + 1 : e));
  } else {
    int d = (w - 1) / 2;
    spin_->first->SetPos(0, 0);
    spin_->first->SetSize(float(d), float(h));
    spin_->second->SetPos(float(d + 1), 0);
    spin_->second->SetSize(float(d), float(h));
  }
}

void VCSpinButton::MsgSize(float w, float h) { Update(int(w), int(h)); }
