// VCFrameCtrl: four colours (frame, back, fore, text) per state, the state
// following the mouse and enabling, cached brushes for derived controls, and
// a filled background with a square or rounded frame.
#include <cmath>

#include "korvane/VornCtrl.h"
#include "TextUtil.h"
#include "platform/gfx/Gfx.h"

namespace gfx = platform::gfx;

namespace {

enum Kind { kFrame, kBack, kFore, kText, kKinds };
// Colour slots in the order the state keeps them.
enum Slot { kNormal, kDisabled, kHover, kDown, kSlots };

Slot SlotOf(int status) {
  switch (status) {
    case VC_STATUS_HOVER: return kHover;
    case VC_STATUS_DOWN: return kDown;
    case VC_STATUS_DISABLE: return kDisabled;
    default: return kNormal;
  }
}

}  // namespace

struct VCFrameState {
  VC_CTRL_STATUS status = VC_STATUS_NORMAL;
  float frameWeight = 1.0f;
  float roundRadius = 0.0f;
  D3DCOLORVALUE colors[kKinds][kSlots] = {
      {{0.25f, 0.25f, 0.25f, 1}, {0.25f, 0.25f, 0.25f, 1}, {0, 0.48f, 0.8f, 1}, {0, 0.48f, 0.8f, 1}},
      {{0.18f, 0.18f, 0.19f, 1}, {0.31f, 0.31f, 0.31f, 1}, {0.25f, 0.25f, 0.25f, 1}, {0, 0.48f, 0.8f, 1}},
      {{0.85f, 0.85f, 0.85f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.85f, 0.85f, 0.85f, 1}},
      {{0.85f, 0.85f, 0.85f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.85f, 0.85f, 0.85f, 1}},
  };
  uint8_t transparent = 0;
  D3DCOLORVALUE parentColor{0.1f, 0.1f, 0.1f, 1};
  gfx::SolidBrush* brushes[kKinds] = {nullptr, nullptr, nullptr, nullptr};
  void* brushTarget = nullptr;

  void ReleaseBrushes() {
    for (auto*& b : brushes) {
      delete b;
      b = nullptr;
    }
  }
};

VCFrameCtrl::VCFrameCtrl() : frame_(new VCFrameState()) {}

VCFrameCtrl::~VCFrameCtrl() {
  frame_->ReleaseBrushes();
  delete frame_;
  frame_ = nullptr;
}

bool VCFrameCtrl::HasFocusNow() const { return IsFocus() != 0; }

// ---- Current colours ------------------------------------------------------------------

const D3DCOLORVALUE& VCFrameCtrl::GetFrameColor() const {
  if (HasFocusNow() || frame_->status == VC_STATUS_HOVER) return frame_->colors[kFrame][kHover];
  return frame_->colors[kFrame][SlotOf(frame_->status)];
}

const D3DCOLORVALUE& VCFrameCtrl::GetBackColor() const {
  if (frame_->transparent && GetParentCtrl()) {
    GetParentCtrl()->GetBgColor(frame_->parentColor);
    return frame_->parentColor;
  }
  return frame_->colors[kBack][SlotOf(frame_->status)];
}

const D3DCOLORVALUE& VCFrameCtrl::GetForeColor() const {
  return frame_->colors[kFore][GetNotify() ? SlotOf(frame_->status) : kNormal];
}

const D3DCOLORVALUE& VCFrameCtrl::GetTextColor() const {
  return frame_->colors[kText][GetNotify() ? SlotOf(frame_->status) : kNormal];
}

// ---- Colour setters and getters -----------------------------------------------------

namespace {

// Stores one state's colour; the kind's brush follows at once when that state
// is the one in use.
template <typename Current>
void StoreColor(VCFrameState* f, int kind, const D3DCOLORVALUE& color, int status, Current current) {
  D3DCOLORVALUE& slot = f->colors[kind][SlotOf(status)];
  if (vorn::SameColor(slot, color)) return;
  slot = color;
  if (f->brushes[kind] && &current() == &slot) f->brushes[kind]->SetColor(color);
}

}  // namespace

void VCFrameCtrl::SetFrameColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status) {
  if (status == VC_STATUS_ALL) {
    for (auto s : {VC_STATUS_DISABLE, VC_STATUS_HOVER, VC_STATUS_DOWN, VC_STATUS_NORMAL}) SetFrameColor(color, s);
    return;
  }
  if (status < 0 || status > 3) return;
  StoreColor(frame_, kFrame, color, status, [this]() -> const D3DCOLORVALUE& { return GetFrameColor(); });
}

void VCFrameCtrl::SetBackColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status) {
  if (status == VC_STATUS_ALL) {
    for (auto s : {VC_STATUS_DISABLE, VC_STATUS_HOVER, VC_STATUS_DOWN, VC_STATUS_NORMAL}) SetBackColor(color, s);
    return;
  }
  if (status < 0 || status > 3) return;
  if (status == VC_STATUS_NORMAL) SetBgColor(color);
  StoreColor(frame_, kBack, color, status, [this]() -> const D3DCOLORVALUE& { return GetBackColor(); });
}

void VCFrameCtrl::SetForeColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status) {
  if (status == VC_STATUS_ALL) {
    for (auto s : {VC_STATUS_DISABLE, VC_STATUS_HOVER, VC_STATUS_DOWN, VC_STATUS_NORMAL}) SetForeColor(color, s);
    return;
  }
  if (status < 0 || status > 3) return;
  StoreColor(frame_, kFore, color, status, [this]() -> const D3DCOLORVALUE& { return GetForeColor(); });
}

void VCFrameCtrl::SetTextColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status) {
  if (status == VC_STATUS_ALL) {
    for (auto s : {VC_STATUS_DISABLE, VC_STATUS_HOVER, VC_STATUS_DOWN, VC_STATUS_NORMAL}) SetTextColor(color, s);
    return;
  }
  if (status < 0 || status > 3) return;
  StoreColor(frame_, kText, color, status, [this]() -> const D3DCOLORVALUE& { return GetTextColor(); });
}

void VCFrameCtrl::GetFrameColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const {
  color = frame_->colors[kFrame][SlotOf(status)];
}

void VCFrameCtrl::GetBackColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const {
  if (frame_->transparent && GetParentCtrl()) {
    GetParentCtrl()->GetBgColor(color);
    return;
  }
  color = frame_->colors[kBack][SlotOf(status)];
}

void VCFrameCtrl::GetForeColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const {
  color = frame_->colors[kFore][SlotOf(status)];
}

void VCFrameCtrl::GetTextColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const {
  color = frame_->colors[kText][SlotOf(status)];
}

// ---- Other settings ---------------------------------------------------------------

void VCFrameCtrl::SetTransparent(char transparent) {
  if (frame_->transparent == uint8_t(transparent)) return;
  frame_->transparent = uint8_t(transparent);
  StatusChange(1);
}

char VCFrameCtrl::GetTransparent() const { return char(frame_->transparent); }
void VCFrameCtrl::SetFrameWeight(float weight) { frame_->frameWeight = weight; }
float VCFrameCtrl::GetFrameWeight() const { return frame_->frameWeight; }

void VCFrameCtrl::SetRoundRadius(float radius) {
  if (frame_->roundRadius == radius) return;
  frame_->roundRadius = radius;
  VLCtrl::Redraw();
}

float VCFrameCtrl::GetRoundRadius() const { return frame_->roundRadius; }
gfx::SolidBrush* VCFrameCtrl::GetFrameBrush() const { return frame_->brushes[kFrame]; }
gfx::SolidBrush* VCFrameCtrl::GetBackBrush() const { return frame_->brushes[kBack]; }
gfx::SolidBrush* VCFrameCtrl::GetForeBrush() const { return frame_->brushes[kFore]; }
gfx::SolidBrush* VCFrameCtrl::GetTextBrush() const { return frame_->brushes[kText]; }

void VCFrameCtrl::SetStatus(VC_CTRL_STATUS status, char redraw) {
  frame_->status = status;
  StatusChange(redraw);
}

VC_CTRL_STATUS VCFrameCtrl::GetStatus() const { return frame_->status; }

void VCFrameCtrl::StatusChange(char redraw) {
  if (frame_->brushes[kFrame]) frame_->brushes[kFrame]->SetColor(GetFrameColor());
  if (frame_->brushes[kBack]) frame_->brushes[kBack]->SetColor(GetBackColor());
  if (frame_->brushes[kFore]) frame_->brushes[kFore]->SetColor(GetForeColor());
  if (frame_->brushes[kText]) frame_->brushes[kText]->SetColor(GetTextColor());
  if (redraw) VLCtrl::Redraw();
}

void VCFrameCtrl::SetEnabled(char enabled) {
  if (GetEnabled() == enabled) return;
  VCBaseCtrl::SetEnabled(enabled);
  frame_->status = enabled ? VC_STATUS_NORMAL : VC_STATUS_DISABLE;
  StatusChange(1);
}

// ---- Reactions --------------------------------------------------------------------

void VCFrameCtrl::MsgMouseEnter() { SetStatus(VC_STATUS_HOVER, 1); }
void VCFrameCtrl::MsgMouseLeave() { SetStatus(VC_STATUS_NORMAL, 1); }
void VCFrameCtrl::MsgMouseUp(unsigned short, int, int) { SetStatus(VC_STATUS_HOVER, 1); }
void VCFrameCtrl::MsgSetFocus() { StatusChange(1); }
void VCFrameCtrl::MsgKillFocus() { StatusChange(1); }

void VCFrameCtrl::MsgDraw(void* renderTarget) {
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  VCFrameState* f = frame_;
  if (renderTarget != f->brushTarget) {
    f->ReleaseBrushes();
    f->brushTarget = renderTarget;
  }
  gfx::SolidBrush scratch(gfx::ColorF(0, 0, 0, 1));
  if (!f->brushes[kFrame]) f->brushes[kFrame] = new gfx::SolidBrush(GetFrameColor());
  if (!f->brushes[kBack]) f->brushes[kBack] = new gfx::SolidBrush(GetBackColor());
  if (!f->brushes[kFore]) f->brushes[kFore] = new gfx::SolidBrush(GetForeColor());
  if (!f->brushes[kText]) f->brushes[kText] = new gfx::SolidBrush(GetTextColor());
  float w, h;
  GetSize(w, h);
  float stroke = std::trunc(f->frameWeight);
  if (f->roundRadius == 0) {
    scratch.SetColor(GetBackColor());
    target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
    target->FillRectangle({0, 0, w, h}, scratch);
    if (stroke > 0) {
      scratch.SetColor(GetFrameColor());
      target->DrawRectangle({0.5f, 0.5f, w + 0.5f - f->frameWeight, h + 0.5f - f->frameWeight}, scratch, stroke);
    }
  } else {
    float r = GetRoundRadius();
    scratch.SetColor(GetBackColor());
    target->FillRoundedRectangle({{0, 0, w, h}, r, r}, scratch);
    if (stroke > 0) {
      scratch.SetColor(GetFrameColor());
      target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
      target->DrawRoundedRectangle({{0.5f, 0.5f, w, h}, r, r}, scratch, stroke);
    }
  }
  target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}
