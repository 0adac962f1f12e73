#include "CFSpinDouEditCtrl.h"

#include <cwctype>
#include <string>

#include "CFEditCtrl.h"
#include "Numbers.h"
#include "Texts.h"

namespace autoorder {

namespace {

std::wstring ReadSpinText(const VCEdit& edit, unsigned room) {
  std::wstring buf(room + 1, L'\0');
  const unsigned n = edit.GetText(buf.data(), room + 1);
  buf.resize(n < room ? n : room);
  return buf;
}

const D3DCOLORVALUE kSpinWhite = {1, 1, 1, 1}, kSpinBlack = {0, 0, 0, 1};

}  // namespace

CFSpinDouEditCtrl::CFSpinDouEditCtrl(ISpinEditCtrlSpi* spi) : spin_(new VCSpinButton), spi_(spi) {
  spin_->SetVert(1);
  spin_->SetBackColor(kSpinWhite, VC_STATUS_ALL);
  spin_->SetForeColor(kSpinBlack, VC_STATUS_ALL);
  spin_->SetOnSpinBtnClick(static_cast<VCCallback*>(this),
                           static_cast<VCOnSpinBtnClick>(&CFSpinDouEditCtrl::OnSpinClick));
  AddChild(spin_);
}

// The spin button is a child: the edit deletes it.
CFSpinDouEditCtrl::~CFSpinDouEditCtrl() = default;

char CFSpinDouEditCtrl::SetText(const wchar_t* text, bool notify) {
  const char result = VCEdit::SetText(text);
  if (notify && spi_) spi_->OnSpinEditChange(this, text ? text : L"");
  return result;
}

void CFSpinDouEditCtrl::NotifyChange() {
  if (spi_ == nullptr) return;
  const std::wstring text = ReadSpinText(*this, 100);
  spi_->OnSpinEditChange(this, text.c_str());
}

void CFSpinDouEditCtrl::MsgKeyChar(wchar_t& ch) {
  if (integerOnly_) {
    if (!std::iswdigit(std::wint_t(ch))) {
      ch = 0;
      return;
    }
  } else {
    if (!((ch >= L'0' && ch <= L'9') || ch == L'-' || ch == L'.')) return;
    unsigned anchor = 0;
    int length = 0;
    GetSelect(anchor, length);
    const std::wstring candidate = EditCandidate(ReadSpinText(*this, 259), anchor, length, ch);
    if (!IsNumberText(WStringToGbk(candidate), false, true)) return;
  }
  VCEdit::MsgKeyChar(ch);
  NotifyChange();
}

void CFSpinDouEditCtrl::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  const bool deleting = vkey == 0x2E || vkey == 0x08;
  VCEdit::MsgKeyDown(vkey, flags);
  if (deleting) NotifyChange();
}

void CFSpinDouEditCtrl::MsgSize(float w, float h) {
  VCEdit::MsgSize(w, h);
  spin_->SetSize(22, h - 4);
  spin_->SetPos(w - 23, 2);
}

// Up: delta 1, down: 0, through the control's own wheel road (nothing
// while disabled).
void CFSpinDouEditCtrl::OnSpinClick(void*, char up, unsigned short) { DoMsgMouseWheel(0, up ? 1 : 0); }

}  // namespace autoorder
