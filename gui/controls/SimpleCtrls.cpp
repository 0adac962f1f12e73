// VCLabel, VCGroupBox, VCImage, VCProgressBar, VCTrackBar and VCSplitter.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string_view>

#include "VCString.h"
#include "TextUtil.h"
#include "korvane/vorn/VCSimpleCtrls.h"
#include "platform/gfx/Gfx.h"

namespace gfx = platform::gfx;

namespace {

// Copies one status's colour of a kind to all four statuses.
template <typename Get, typename Set>
void SpreadColor(VC_CTRL_STATUS from, Get get, Set set) {
  D3DCOLORVALUE c;
  get(c, from);
  set(c, VC_STATUS_ALL);
}

}  // namespace

// ---- VCLabel ---------------------------------------------------------------------------

VCLabel::VCLabel() {
  SpreadColor(
      VC_STATUS_NORMAL, [this](D3DCOLORVALUE& c, VC_CTRL_STATUS s) { GetTextColor(c, s); },
      [this](const D3DCOLORVALUE& c, VC_CTRL_STATUS s) { SetTextColor(c, s); });
  SetFrameWeight(0);
  VCPanel::SetHAlign(VC_H_ALIGN_LEFT);
  SetTransparent(1);
  VCBaseCtrl::SetNotify(0);
  SetTabStop(0);
}

VCLabel::~VCLabel() = default;

// ---- VCGroupBox ------------------------------------------------------------------------

struct VCGroupBoxState {
  VC_GROUPBOX_STYLE style = VC_GROUPBOX_ROUND;
};

VCGroupBox::VCGroupBox() : group_(new VCGroupBoxState()) {
  float f = GetFrameWeight();
  SetTextMargin({10, 0, f + 4, f});
  SetHAlign(VC_H_ALIGN_LEFT);
  SetVAlign(VC_V_ALIGN_TOP);
  SetTransparent(1);
  SpreadColor(
      VC_STATUS_NORMAL, [this](D3DCOLORVALUE& c, VC_CTRL_STATUS s) { GetTextColor(c, s); },
      [this](const D3DCOLORVALUE& c, VC_CTRL_STATUS s) { SetTextColor(c, s); });
  SpreadColor(
      VC_STATUS_NORMAL, [this](D3DCOLORVALUE& c, VC_CTRL_STATUS s) { VCFrameCtrl::GetFrameColor(c, s); },
      [this](const D3DCOLORVALUE& c, VC_CTRL_STATUS s) { SetFrameColor(c, s); });
}

VCGroupBox::~VCGroupBox() {
  delete group_;
  group_ = nullptr;
}

void VCGroupBox::SetBoxStyle(VC_GROUPBOX_STYLE style) {
  if (group_->style == style) return;
  group_->style = style;
  if (style == VC_GROUPBOX_LINE) SetFrameWeight(0);
  VLCtrl::Redraw();
}

VC_GROUPBOX_STYLE VCGroupBox::GetBoxStyle() const { return group_->style; }

void VCGroupBox::MsgDraw(void* renderTarget) {
  VCPanel::MsgDraw(renderTarget);
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  float w, h;
  GetSize(w, h);
  float m = h / 2;
  float weight = GetFrameWeight();
  float stroke = std::trunc(weight == 0 ? 1.0f : weight);
  gfx::SolidBrush brush(VCFrameCtrl::GetFrameColor());
  target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  switch (group_->style) {
    case VC_GROUPBOX_ROUND:
      target->DrawRoundedRectangle({{0, m, w, h}, 4, 4}, brush, stroke);
      break;
    case VC_GROUPBOX_LINE: {
      float y = m + (h - m) / 2;
      target->DrawLine({0, y}, {w, y}, brush, stroke);
      break;
    }
    default:
      target->DrawRectangle({0, m, w, h}, brush, stroke);
      break;
  }
  if (group_->style != VC_GROUPBOX_LINE) {
    brush.SetColor(VCFrameCtrl::GetBackColor());
    target->DrawLine({9, m}, {11, m}, brush, std::trunc(2 * weight));
  }
  target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}

// ---- VCImage ---------------------------------------------------------------------------

namespace {

enum ImageSlot { kImgNormal, kImgDisabled, kImgHover, kImgDown };

ImageSlot ImageSlotOf(int status) {
  switch (status) {
    case VC_STATUS_DISABLE: return kImgDisabled;
    case VC_STATUS_HOVER: return kImgHover;
    case VC_STATUS_DOWN: return kImgDown;
    default: return kImgNormal;
  }
}

}  // namespace

struct VCImageState {
  VC_CTRL_STATUS status = VC_STATUS_NORMAL;
  uint8_t autoSize = 0;
  VC_PIC_SHOW_MODE showMode = VC_PIC_SHOW_NORMAL;
  VC_MARGIN picMargin{0, 0, 0, 0};
  VC_MARGIN txtMargin{0, 0, 0, 0};
  // Statuses 0, 3, 1, 2.
  D3DCOLORVALUE textColors[4] = {
      {0.85f, 0.85f, 0.85f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.85f, 0.85f, 0.85f, 1}};
  VCString text;
  uint8_t switchBtn = 0;
  uint8_t switchedOn = 0;
};

VCImage::VCImage() : image_(new VCImageState()) { SetNoDbclick(1); }

VCImage::~VCImage() {
  delete image_;
  image_ = nullptr;
}

void VCImage::SetEnabled(char enabled) {
  char before = GetEnabled();
  VCBaseCtrl::SetEnabled(enabled);
  if (GetEnabled() == before) return;
  SetStatus(enabled ? VC_STATUS_NORMAL : VC_STATUS_DISABLE, 1);
}

long VCImage::LoadFromFile(const wchar_t*, VC_PIC_GROUP_TYPE, D3DCOLORVALUE&) { return 0; }
long VCImage::SaveToFile(const wchar_t*) { return 0; }
void VCImage::SetAutoSize(char) {}
char VCImage::IsAutoSize() const { return char(image_->autoSize); }

void VCImage::SetShowMode(VC_PIC_SHOW_MODE mode) {
  if (image_->showMode == mode) return;
  image_->showMode = mode;
  VLCtrl::Redraw();
}

VC_PIC_SHOW_MODE VCImage::GetShowMode() const { return image_->showMode; }

void VCImage::SetPicMargin(const VC_MARGIN& margin) {
  image_->picMargin = margin;
  VLCtrl::Redraw();
}

void VCImage::GetPicMargin(VC_MARGIN& margin) const { margin = image_->picMargin; }

void VCImage::SetTxtMargin(const VC_MARGIN& margin) {
  image_->txtMargin = margin;
  VLCtrl::Redraw();
}

void VCImage::GetTxtMargin(VC_MARGIN& margin) const { margin = image_->txtMargin; }

char VCImage::SetText(const wchar_t* text) {
  VCString& t = image_->text;
  if (text && !t.IsEmpty() && std::wstring_view(t.GetText(), t.GetLength()) == std::wstring_view(text)) return 0;
  t.Assign(text);
  VLCtrl::Redraw();
  return 1;
}

unsigned VCImage::GetText(wchar_t* buf, unsigned size) const {
  if (buf && size > 0) image_->text.CopyTo(buf, size);
  return image_->text.GetLength();
}

void VCImage::SetFont(const wchar_t*, float) {}
float VCImage::GetFont(wchar_t*, unsigned) const { return 13.0f; }

void VCImage::SetTextColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status) {
  if (status == VC_STATUS_ALL) {
    for (auto s : {VC_STATUS_DISABLE, VC_STATUS_HOVER, VC_STATUS_DOWN, VC_STATUS_NORMAL}) SetTextColor(color, s);
    return;
  }
  if (status < 0 || status > 3) return;
  D3DCOLORVALUE& slot = image_->textColors[ImageSlotOf(status)];
  if (vorn::SameColor(slot, color)) return;
  slot = color;
  VLCtrl::Redraw();
}

void VCImage::GetTextColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status) const {
  color = image_->textColors[ImageSlotOf(status)];
}

const D3DCOLORVALUE& VCImage::GetTextColor() const {
  return image_->textColors[GetNotify() ? ImageSlotOf(image_->status) : kImgNormal];
}

void VCImage::SetHAlign(VC_H_ALIGN) { VLCtrl::Redraw(); }
VC_H_ALIGN VCImage::GetHAlign() const { return VC_H_ALIGN_LEFT; }
void VCImage::SetVAlign(VC_V_ALIGN) {}
VC_V_ALIGN VCImage::GetVAlign() const { return VC_V_ALIGN_CENTER; }
void VCImage::SetWordWarp(char) {}
char VCImage::GetWordWarp() const { return 0; }
void VCImage::SetReadDirect(VC_READ_DIRECT) {}
VC_READ_DIRECT VCImage::GetReadDirect() const { return VC_READ_LEFT_TO_RIGHT; }

void VCImage::SetSwitchBtn(char on) { image_->switchBtn = uint8_t(on != 0); }
char VCImage::GetSwitchBtn() const { return char(image_->switchBtn); }
char VCImage::GetSwitchOn() const { return char(image_->switchedOn); }

void VCImage::SetSwitchOn(char on) {
  uint8_t v = uint8_t(on != 0);
  if (!image_->switchBtn || v == image_->switchedOn) return;
  image_->switchedOn = v;
  SetStatus(v ? VC_STATUS_DOWN : VC_STATUS_NORMAL, 1);
}

void VCImage::SetStatus(VC_CTRL_STATUS status, char redraw) {
  image_->status = status;
  StatusChange(redraw);
}

VC_CTRL_STATUS VCImage::GetStatus() const { return image_->status; }

void VCImage::StatusChange(char redraw) {
  if (redraw) VLCtrl::Redraw();
}

void VCImage::MsgKeyDown(unsigned char& vkey, unsigned int&) {
  if (GetShiftState() == 0 && vkey == VK_RETURN && IsFocus()) DoMsgClick(VK_RETURN, 0, 0);
}

void VCImage::MsgMouseEnter() {
  if (!image_->switchBtn) SetStatus(VC_STATUS_HOVER, 1);
}

void VCImage::MsgMouseLeave() {
  if (!image_->switchBtn) SetStatus(VC_STATUS_NORMAL, 1);
}

void VCImage::MsgMouseUp(unsigned short, int, int) {
  if (!image_->switchBtn) SetStatus(VC_STATUS_HOVER, 1);
}

void VCImage::MsgMouseDown(unsigned short, int, int) {
  if (!image_->switchBtn) {
    SetStatus(VC_STATUS_DOWN, 1);
    return;
  }
  image_->switchedOn = !image_->switchedOn;
  SetStatus(image_->switchedOn ? VC_STATUS_DOWN : VC_STATUS_NORMAL, 1);
}

void VCImage::MsgSize(float, float) { VLCtrl::Redraw(); }
void VCImage::MsgSetFocus() { VLCtrl::Redraw(); }
void VCImage::MsgKillFocus() { VLCtrl::Redraw(); }

// ---- VCProgressBar ---------------------------------------------------------------------

struct VCProgressBarState {
  uint8_t vertical = 0;
  int32_t min = 0;
  int32_t max = 100;
  int32_t position = 25;
  uint8_t showText = 1;
};

VCProgressBar::VCProgressBar() : progress_(new VCProgressBarState()) {
  SpreadColor(
      VC_STATUS_NORMAL, [this](D3DCOLORVALUE& c, VC_CTRL_STATUS s) { GetTextColor(c, s); },
      [this](const D3DCOLORVALUE& c, VC_CTRL_STATUS s) { SetTextColor(c, s); });
  D3DCOLORVALUE c;
  VCFrameCtrl::GetBackColor(c, VC_STATUS_DOWN);
  SetForeColor(c, VC_STATUS_ALL);
  SetTransparent(1);
  SetTabStop(0);
}

VCProgressBar::~VCProgressBar() {
  delete progress_;
  progress_ = nullptr;
}

void VCProgressBar::SetInfo(char vertical, int min, int max) {
  VCProgressBarState* p = progress_;
  uint8_t v = uint8_t(vertical != 0);
  if ((v == p->vertical && min == p->min && max == p->max) || min >= max) return;
  p->vertical = v;
  p->min = min;
  p->max = max;
  VLCtrl::Redraw();
}

void VCProgressBar::GetInfo(char& vertical, int& min, int& max) const {
  vertical = char(progress_->vertical);
  min = progress_->min;
  max = progress_->max;
}

char VCProgressBar::IsVert() const { return char(progress_->vertical); }
void VCProgressBar::ShowText(char show) { progress_->showText = uint8_t(show != 0); }
char VCProgressBar::IsShowText() const { return char(progress_->showText); }
int VCProgressBar::GetProgress() const { return progress_->position; }

void VCProgressBar::SetProgress(int pos) {
  VCProgressBarState* p = progress_;
  if (pos == p->position) return;
  p->position = std::clamp(pos, p->min, p->max);
  // 64-bit: a range near the int limits must not overflow.
  int64_t percent = (int64_t(p->position) - p->min) * 100 / (int64_t(p->max) - p->min);
  wchar_t text[16];
  std::swprintf(text, 16, L"%d%%", int(percent));
  SetText(text);
}

void VCProgressBar::MsgDraw(void* renderTarget) {
  VCFrameCtrl::MsgDraw(renderTarget);
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  const VCProgressBarState* p = progress_;
  float w, h;
  GetSize(w, h);
  float f = GetFrameWeight();
  float q = float(double(int64_t(p->position) - p->min) / double(int64_t(p->max) - p->min));
  gfx::SolidBrush brush(VCFrameCtrl::GetForeColor());
  target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  if (p->vertical)
    target->FillRectangle({f, h - q * h + f, w - f, h - f}, brush);
  else
    target->FillRectangle({f, f, q * w, h - f}, brush);
  target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
}

// ---- VCTrackBar ------------------------------------------------------------------------

VCTrackBar::VCTrackBar() = default;
VCTrackBar::~VCTrackBar() = default;

void VCTrackBar::MsgClick(unsigned short, int x, int y) { Update(x, y); }
void VCTrackBar::MsgDragOver(int x, int y) { Update(x, y); }

void VCTrackBar::MsgDragBegin(int dx, int dy, int, int, char& dragging) {
  int along = IsVert() ? dy : dx;
  if (std::abs(along) > 8) dragging = 1;
}

void VCTrackBar::Update(int x, int y) {
  float fw, fh;
  GetSize(fw, fh);
  int64_t w = int64_t(fw), h = int64_t(fh);
  char vertical;
  int min, max;
  GetInfo(vertical, min, max);
  int64_t range = int64_t(max) - min;
  int64_t delta;
  if (!vertical) {
    int64_t e = h / 2;
    int64_t div = w - 2 * e;
    if (div == 0) return;
    delta = range * (x - e) / div;
  } else {
    int64_t e = w / 2;
    int64_t div = h - 2 * e;
    if (div == 0) return;
    delta = (h - e - y) * range / div;
  }
  int64_t target = std::clamp<int64_t>(int64_t(min) + delta, min, max);
  SetProgress(int(target));
}

void VCTrackBar::MsgDraw(void* renderTarget) { VCFrameCtrl::MsgDraw(renderTarget); }

// ---- VCSplitter ------------------------------------------------------------------------

VCSplitter::VCSplitter() = default;
VCSplitter::~VCSplitter() = default;
