/*
 * Shows one signed value as a whole part and a numerator, and puts it together again when read.
 * The sign lives in the whole field alone, so a negative value above -1 is kept as a bare "-"
 * there. SetDenominator has to come before SetValue, which scales the fraction by it, and it also
 * lays out the fields, since the label's width sets theirs. Whether the numerator field is shown
 * is the state that tells the collapsed box from the full one; Restore and CollapseIfEmpty switch
 * it.
 */
#include "CFFractEdit.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

#include "D2dPainter.h"
#include "Numbers.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "platform/gfx/Gfx.h"

namespace autoorder {

namespace {

std::wstring FieldText(const VCEdit* field) {
  wchar_t buf[21] = {};
  field->GetText(buf, 21);
  return buf;
}

// Reads the leading number and ignores what follows, so "5-3" gives 5; text without a number, such
// as "-", gives 0.
double ReadDouble(const std::wstring& text) {
  if (text.empty()) return 0;
  wchar_t* end = nullptr;
  const double v = std::wcstod(text.c_str(), &end);
  return std::isfinite(v) ? v : 0;
}

}  // namespace

// Both fields report to the same spi, whose sender is then the inner field, not this panel.
CFFractEdit::CFFractEdit(IEditCtrlSpi* spi) : integer_(new CFEditCtrl(spi)), numerator_(new CFEditCtrl(spi)) {
  // The handlers are cast to VCCallback members, so the owner must be the address of that base;
  // once it is a void pointer nothing can adjust it.
  auto* self = static_cast<VCCallback*>(this);
  // 5 is kEditDigits with kEditMinus and no number check, so the position of the '-' is not
  // checked while typing.
  integer_->SetInputMode(5);
  integer_->SetHAlign(VC_H_ALIGN_CENTER);
  integer_->SetMaxLength(8);
  integer_->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT(400));
  integer_->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&CFFractEdit::OnPartWheel));
  AddChild(integer_);
  numerator_->SetHAlign(VC_H_ALIGN_CENTER);
  numerator_->SetMaxLength(8);
  numerator_->SetFont(L"SimSun", 12, DWRITE_FONT_WEIGHT(400));
  numerator_->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&CFFractEdit::OnPartWheel));
  AddChild(numerator_);
  label_.clear();
  for (VCBaseCtrl* c : {static_cast<VCBaseCtrl*>(this), static_cast<VCBaseCtrl*>(integer_),
                        static_cast<VCBaseCtrl*>(numerator_)}) {
    c->SetOnSetFocus(self, static_cast<VCOnNotify>(&CFFractEdit::OnPartSetFocus));
    c->SetOnKillFocus(self, static_cast<VCOnNotify>(&CFFractEdit::OnPartKillFocus));
  }
  numerator_->SetInputMode(1);
  SyncColors();
}

// The fields are children: the panel deletes them.
CFFractEdit::~CFFractEdit() = default;

void CFFractEdit::SetDenominator(int denominator) {
  denominator_ = denominator;
  wchar_t buf[24];
  std::swprintf(buf, 24, L"/%d", denominator);
  label_ = buf;
  // The panel's own text is set too because MsgSize measures its layout to find the label's width;
  // hence the MsgSize call below.
  VCPanel::SetText(label_.c_str());
  SetHAlign(VC_H_ALIGN_RIGHT);
  SetVAlign(VC_V_ALIGN_BOTTOM);
  SetTextMargin(VC_MARGIN{0, 0, 2, 2});
  float w = 0, h = 0;
  GetSize(w, h);
  MsgSize(w, h);
  RedrawLater();
}

// The half added away from zero rounds to the nearest numerator: with denominator 32, -3.5 gives
// -16 - 0.5, cut to -16, shown as "-3" and "16". The spi hears two changes, and during the first
// the old numerator still stands: going from 12.5 to 13.25, GetValue reads 13.5 there.
void CFFractEdit::SetValue(double value) {
  const int whole = int(value);
  const double fraction = value - whole;
  const bool negative = CompareDouble(value, 0, 1e-9) < 0;
  const int numerator = std::abs(int(std::trunc(fraction * denominator_ + (negative ? -0.5 : 0.5))));
  wchar_t buf[24];
  // An int cannot hold minus zero: -0.25 with denominator 32 becomes "-" and "8", which GetValue
  // turns back into -0.25.
  if (negative && whole == 0) {
    SetInteger(L"-");
  } else {
    std::swprintf(buf, 24, L"%d", whole);
    SetInteger(buf);
  }
  std::swprintf(buf, 24, L"%d", numerator);
  SetNumerator(buf);
}

double CFFractEdit::GetValue() const {
  const std::wstring wholeText = FieldText(integer_), numText = FieldText(numerator_);
  // An unset (0) or negative denominator reads as 1: no division by zero.
  const int d = denominator_ < 1 ? 1 : denominator_;
  const double part = std::fabs(ReadDouble(numText) / d);
  const bool minusOnly = wholeText == L"-";
  const double whole = minusOnly ? 0 : ReadDouble(wholeText);
  const bool negative = whole < 0 || minusOnly;
  // The sign is applied to the sum, as the numerator has none: "-3" and "16" over 32 is -(3 +
  // 0.5), not -3 + 0.5.
  const double magnitude = std::fabs(std::trunc(whole)) + part;
  return negative ? -magnitude : magnitude;
}

unsigned CFFractEdit::GetText(wchar_t* buf, unsigned size) const {
  if (buf == nullptr || size == 0) return 0;
  const std::wstring wholeText = FieldText(integer_);
  std::wstring text;
  if (!wholeText.empty()) {
    wchar_t out[64];
    // The whole part goes out as typed, while the numerator passes through a number, so an empty
    // one gives "12+0".
    std::swprintf(out, 64, L"%ls+%d", wholeText.c_str(), int(ReadDouble(FieldText(numerator_))));
    text = out;
  }
  if (text.size() > size - 1) text.resize(size - 1);
  std::wmemcpy(buf, text.c_str(), text.size() + 1);
  return unsigned(text.size());
}

void CFFractEdit::SetEnabled(char enabled) {
  VCBaseCtrl::SetEnabled(enabled);
  SetStatus(enabled ? VC_STATUS_NORMAL : VC_STATUS_DISABLE, 1);
  integer_->SetEnabled(enabled);
  numerator_->SetEnabled(enabled);
}

// Colours are copied at the time of the call; after a change to the panel's colours it must be
// called again. The disabled colours are set after VC_STATUS_ALL, which would otherwise overwrite
// them.
void CFFractEdit::SyncColors() {
  D3DCOLORVALUE normal{}, disabled{}, text{};
  GetBackColor(normal, VC_STATUS_NORMAL);
  GetBackColor(disabled, VC_STATUS_DISABLE);
  GetTextColor(text, VC_STATUS_NORMAL);
  for (CFEditCtrl* field : {integer_, numerator_}) {
    field->SetBackColor(normal, VC_STATUS_ALL);
    field->SetFrameColor(normal, VC_STATUS_ALL);
    field->SetFrameColor(disabled, VC_STATUS_DISABLE);
    field->SetTextColor(text, VC_STATUS_ALL);
    field->SetBackColor(disabled, VC_STATUS_DISABLE);
  }
}

// Focus on a field then no longer runs Restore, though losing it still collapses an empty box;
// SetValue still brings the numerator back.
void CFFractEdit::SetOnSetFocus(void* owner, VCOnNotify handler) {
  integer_->SetOnSetFocus(owner, handler);
  numerator_->SetOnSetFocus(owner, handler);
}

void CFFractEdit::SetInputMode(int mode) {
  integer_->SetInputMode(mode);
  // The numerator stays digits only whatever the mode, because the whole field carries the sign.
  numerator_->SetInputMode(1);
}

// Unlike SetInteger, this leaves a collapsed box collapsed.
void CFFractEdit::SetIntegerText(const wchar_t* text) { integer_->SetText(text); }

void CFFractEdit::SetTipText(const wchar_t* text) {
  integer_->SetTipText(text);
  CollapseIfEmpty();
}

unsigned CFFractEdit::GetTipText(wchar_t* buf, int size) const {
  // A negative size would turn into a huge unsigned one.
  return size > 0 ? integer_->GetTipText(buf, unsigned(size)) : 0;
}

void CFFractEdit::SetInteger(const wchar_t* text) {
  Restore();
  integer_->SetText(text);
}

void CFFractEdit::SetNumerator(const wchar_t* text) {
  Restore();
  numerator_->SetText(text);
}

void CFFractEdit::MsgSize(float w, float h) {
  int t = 0;
  if (platform::gfx::TextLayout* layout = GetTxtLayout()) {
    platform::gfx::TextMetrics m;
    layout->GetMetrics(m);
    t = int(m.width);
  }
  // Twice the label's width is kept free, once for the numerator and once for the label. With w
  // 120 and a label 20 wide, the whole field gets 78 and the numerator starts at 79, leaving the
  // space from 99 on for "/d".
  integerWidth_ = int(w - 2.0f * float(t) - 2.0f);
  fieldHeight_ = int(h - 2.0f);
  integer_->SetSize(float(integerWidth_), h - 2);
  integer_->SetPos(1, 1);
  numerator_->SetSize(float(t), h - 5);
  numerator_->SetPos(float(integerWidth_ + 1), 1);
}

void CFFractEdit::MsgDraw(void* renderTarget) {
  VCFrameCtrl::MsgDraw(renderTarget);
  if (renderTarget == nullptr || label_.empty()) return;
  float w = 0, h = 0;
  GetSize(w, h);
  VC_MARGIN m{};
  GetTextMargin(m);
  D3DCOLORVALUE text{};
  GetTextColor(text, VC_STATUS_NORMAL);
  D2dPainter painter(renderTarget);
  painter.DrawText(label_.c_str(), label_.size(), ThemeTextFormats::Get(2),
                   MakeRectF(0.5f + m.left, 0.5f + m.top, w - m.right, h - m.bottom), 0x12, text, false);
}

void CFFractEdit::Restore() {
  if (numerator_->IsShow()) return;
  integer_->SetSize(float(integerWidth_), float(fieldHeight_));
  numerator_->Show();
  RedrawLater();
}

// Only the whole part decides. The hidden numerator keeps its text, which GetValue still counts
// while GetText gives "".
void CFFractEdit::CollapseIfEmpty() {
  if (!FieldText(integer_).empty() || !numerator_->IsShow()) return;
  float w = 0, h = 0;
  GetSize(w, h);
  numerator_->Hide();
  integer_->SetSize(w - 2, float(fieldHeight_));
  RedrawLater();
}

// Stepping goes through the value, so carries and sign changes come out by themselves: with
// denominator 32 and step 1/32, 12 31/32 goes up to "13" and "0", and 0 goes down to "-" and "1".
void CFFractEdit::OnPartWheel(void*, unsigned short, short delta) {
  const double value = GetValue();
  SetValue(delta > 0 ? value + step_ : value - step_);
}

void CFFractEdit::OnPartSetFocus(void*) { Restore(); }

void CFFractEdit::OnPartKillFocus(void* sender) {
  if (sender == integer_) CollapseIfEmpty();
}

}  // namespace autoorder
