// VCSpinEdit: the range check of SetText, stepping by keys, wheel and arrows,
// the typing filter and the spin button's place at the right end.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>

#include "korvane/vorn/VCScrollBar.h"
#include "korvane/vorn/VCSpinEdit.h"

// Receives the spin button's events for the box.
struct VCSpinEdit::Sink : VCCallback {
  VCSpinEdit* box = nullptr;
  void Click(void* sender, char up, unsigned short keys) { box->SpinBtnClick(sender, up, keys); }
  void Leave(void* sender) { box->SpinBtnMouseLeave(sender); }
};

struct VCSpinEditState {
  int32_t minimum = 0;
  int32_t maximum = 100;
  int32_t step = 1;
  VCSpinButton* button = nullptr;
  VCSpinEdit::Sink sink;
};

namespace {

// _wtoi: the leading decimal number, INT_MAX or INT_MIN when it overflows.
int WToI(const wchar_t* text) {
  errno = 0;
  long long v = std::wcstoll(text, nullptr, 10);
  if (errno == ERANGE) return v < 0 ? INT_MIN : INT_MAX;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}

std::wstring Format(long long v) {
  wchar_t buf[32];
  std::swprintf(buf, 32, L"%lld", v);
  return buf;
}

}  // namespace

VCSpinEdit::VCSpinEdit() : spin_(new VCSpinEditState()) {
  VCSpinEditState* s = spin_;
  s->sink.box = this;
  s->button = new VCSpinButton();
  s->button->SetOnSpinBtnClick(&s->sink, static_cast<VCOnSpinBtnClick>(&Sink::Click));
  s->button->SetOnMouseLeave(&s->sink, static_cast<VCOnNotify>(&Sink::Leave));
  s->button->SetUseFocus(0);
  s->button->SetFrameWeight(0);
  AddChild(s->button);
  SetText(Format(s->minimum).c_str());
  SetVAlign(VC_V_ALIGN_CENTER);
}

VCSpinEdit::~VCSpinEdit() {
  DelChild(spin_->button);
  delete spin_->button;
  delete spin_;
  spin_ = nullptr;
}

VCSpinButton* VCSpinEdit::GetSpinButton() const { return spin_->button; }

void VCSpinEdit::SetLimitValue(int min, int max) {
  if (min >= max) return;
  spin_->minimum = min;
  spin_->maximum = max;
}

void VCSpinEdit::GetLimitValue(int& min, int& max) const {
  min = spin_->minimum;
  max = spin_->maximum;
}

void VCSpinEdit::SetStep(int step) { spin_->step = step; }
int VCSpinEdit::GetStep() const { return spin_->step; }
void VCSpinEdit::SetValue(int value) { SetText(Format(value).c_str()); }

int VCSpinEdit::GetValue() const {
  wchar_t buf[64];
  GetText(buf, 64);
  return int(std::wcstol(buf, nullptr, 10));
}

char VCSpinEdit::SetText(const wchar_t* text) {
  if (!text) return 0;
  if (text[0] != 0 && std::wcscmp(text, L"-") != 0) {
    int v = WToI(text);
    if (v == 0 && std::wcscmp(text, L"0") != 0) return 0;
    if (v == INT_MAX || v == INT_MIN) return 0;
    if (v < spin_->minimum || v > spin_->maximum) return 0;
  }
  return VCEdit::SetText(text);
}

void VCSpinEdit::StepBy(long long delta) {
  wchar_t buf[64];
  GetText(buf, 64);
  long long v = std::wcstoll(buf, nullptr, 10);
  SetText(Format(v + delta).c_str());
}

// ---- Input -----------------------------------------------------------------------------------

void VCSpinEdit::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  VCEdit::MsgKeyDown(vkey, flags);
  if (vkey == VK_UP)
    StepBy(spin_->step);
  else if (vkey == VK_DOWN)
    SetText(Format((long long)GetValue() - spin_->step).c_str());
}

void VCSpinEdit::MsgKeyChar(wchar_t& ch) {
  if (ch == L'-') {
    unsigned anchor;
    int length;
    GetSelect(anchor, length);
    if (anchor != 0 && int64_t(anchor) + length != 0) {
      ch = 0;
      return;
    }
  } else if (!std::iswdigit(wint_t(ch))) {
    ch = 0;
    return;
  }
  VCEdit::MsgKeyChar(ch);
}

void VCSpinEdit::MsgMouseWheel(unsigned short keys, short delta) {
  VCEdit::MsgMouseWheel(keys, delta);
  StepBy(delta > 0 ? spin_->step : -(long long)spin_->step);
}

void VCSpinEdit::SpinBtnClick(void*, char up, unsigned short) {
  StepBy(up ? spin_->step : -(long long)spin_->step);
  if (GetUseFocus() && !IsFocus()) SetFocus();
}

void VCSpinEdit::SpinBtnMouseLeave(void*) {
  if (GetStatus() == VC_STATUS_HOVER) DoMsgMouseLeave();
}

// ---- Button and layout ---------------------------------------------------------------------

void VCSpinEdit::SetBtnVert(char vertical) {
  if (spin_->button->IsVert() == (vertical ? 1 : 0)) return;
  spin_->button->SetVert(vertical ? 1 : 0);
  Update();
}

char VCSpinEdit::GetBtnVert() const { return spin_->button->IsVert(); }

void VCSpinEdit::SetBtnFrameWeight(float weight) {
  if (spin_->button->GetFrameWeight() != weight) spin_->button->SetFrameWeight(weight);
}

float VCSpinEdit::GetBtnFrameWeight() const { return spin_->button->GetFrameWeight(); }

void VCSpinEdit::SetBtnBackColor(const D3DCOLORVALUE& c, VC_CTRL_STATUS status) {
  spin_->button->SetBackColor(c, status);
}

void VCSpinEdit::GetBtnBackColor(D3DCOLORVALUE& c, VC_CTRL_STATUS status) const {
  spin_->button->GetBackColor(c, status);
}

void VCSpinEdit::SetBtnForeColor(const D3DCOLORVALUE& c, VC_CTRL_STATUS status) {
  spin_->button->SetForeColor(c, status);
}

void VCSpinEdit::GetBtnForeColor(D3DCOLORVALUE& c, VC_CTRL_STATUS status) const {
  spin_->button->GetForeColor(c, status);
}

void VCSpinEdit::GetPageSize(float& w, float& h) {
  VCEdit::GetPageSize(w, h);
  float bw, bh;
  spin_->button->GetSize(bw, bh);
  w = std::max(0.0f, w - (bw + 4));
}

void VCSpinEdit::MsgSize(float w, float h) {
  VCEdit::MsgSize(w, h);
  Update();
}

void VCSpinEdit::Update() {
  float fw = GetFrameWeight();
  VC_MARGIN m;
  GetTextMargin(m);
  float w, h;
  VCEdit::GetPageSize(w, h);
  float width = spin_->button->IsVert() ? h : std::trunc(1.5f * h);
  spin_->button->SetPos(fw + m.left + w - width, fw + m.top);
  spin_->button->SetSize(width, h);
}
