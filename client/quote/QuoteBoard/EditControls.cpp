/*
 * Paints edit boxes from numbered skin colours and makes a spin edit report its changes. The
 * colour functions can run again on an existing box, while the constructors also set the font. In
 * SpainEdit the base class handles the input first, then the callback and the owner's redraw
 * follow.
 */
#include "EditControls.h"

#include "QuoteSkin.h"

namespace quoteboard {
namespace {

// Splits 0xRRGGBB into opaque channels from 0 to 1: 0xFF8000 gives 1, about 0.5 and 0.
D3DCOLORVALUE Colour(int slot) {
  const std::uint32_t c = QuoteSkinConfig::Instance().Colour(slot);
  return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1.0f};
}

}  // namespace

void ApplyEditColours(VCEdit* edit) {
  if (!edit) return;
  edit->SetBackColor(Colour(16), VC_STATUS_ALL);
  edit->SetFrameColor(Colour(40), VC_STATUS_ALL);
  edit->SetTextColor(Colour(2), VC_STATUS_ALL);
}

void ApplySpinEditColours(VCSpinEdit* edit) {
  if (!edit) return;
  edit->SetBackColor(Colour(23), VC_STATUS_ALL);
  edit->SetFrameColor(Colour(8), VC_STATUS_HOVER);
  edit->SetFrameColor(Colour(63), VC_STATUS_NORMAL);
  edit->SetTextColor(Colour(28), VC_STATUS_ALL);
  edit->SetBtnBackColor(Colour(63), VC_STATUS_ALL);
  edit->SetBtnForeColor(Colour(7), VC_STATUS_ALL);
}

QuoteEdit::QuoteEdit() {
  SetFrameWeight(1);
  ApplyEditColours(this);
  SetFont(L"SimSun", 12, DWRITE_FONT_WEIGHT_NORMAL);
}

SpainEdit::SpainEdit(VLCtrl* owner) : owner_(owner) { SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT_NORMAL); }

void SpainEdit::Changed() {
  if (context_ && callback_) callback_(context_, this);
  if (owner_) owner_->Redraw();
}

char SpainEdit::SetText(const wchar_t* text) {
  VCSpinEdit::SetText(text);
  Changed();
  return 1;
}

void SpainEdit::DoMsgKeyChar(wchar_t& ch) {
  VCSpinEdit::DoMsgKeyChar(ch);
  int low = 0, high = 0;
  GetLimitValue(low, high);
  const int value = GetValue();
  // With limits 1 to 100, a typed 250 becomes 100. The base SetText is called because the override
  // would run the callback an extra time. When low is not below high, nothing is limited.
  if (low < high && (value > high || value < low)) VCSpinEdit::SetText(std::to_wstring(value > high ? high : low).c_str());
  if (context_ && callback_) callback_(context_, this);
  if (owner_) owner_->Redraw();
}

void SpainEdit::DoMsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  VCSpinEdit::DoMsgKeyDown(vkey, flags);
  if (owner_) owner_->Redraw();
}

void SpainEdit::DoMsgMouseWheel(unsigned short keys, short delta) {
  VCSpinEdit::DoMsgMouseWheel(keys, delta);
  Changed();
}

}  // namespace quoteboard
