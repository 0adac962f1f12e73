/*
 * Builds two composite number edits out of toolkit panels and child edits, and turns arrow keys
 * and arrow clicks into wheel steps of 120 up or -120 down. In the spin edit a button release goes
 * through a static callback either to the owner or to the number edit's wheel handling, and the
 * edit's own notifications reach the owner with delta 0. The fraction edit splits its width
 * between an integer part, a numerator and a painted denominator label measured from the panel's
 * text. Its focus handlers hide the numerator while there is no integer part and tell the owner
 * once focus has left the whole control.
 */
#include "SpinEdits.h"

#include <algorithm>
#include <cwchar>

#include "Painter.h"
#include "platform/gfx/Gfx.h"

namespace korvane::kit {
namespace {

// A number part that hands Up and Down to its own wheel, as a step.
class StepEdit : public TNumberEdit {
 protected:
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override {
    // The step is made first and the key then goes on unchanged, so the base class sees the text
    // as the step left it.
    ArrowKeyStep(this, vkey);
    TNumberEdit::MsgKeyDown(vkey, flags);
  }
};

}  // namespace

void ArrowKeyStep(VCBaseCtrl* sender, unsigned char vkey) {
  if (sender == nullptr) return;
  if (vkey == VK_UP) sender->DoMsgMouseWheel(0, 120);
  else if (vkey == VK_DOWN) sender->DoMsgMouseWheel(0, -120);
}

// ---- TSpinButton ---------------------------------------------------------------

void TSpinButton::MsgSize(float w, float h) {
  // The two halves leave a gap of 2 between them: at a height of 22 the upper runs from 0 to 11
  // and the lower from 13 to 22, so a release at y 12 steps nothing. Drawing and hit testing both
  // use these rectangles.
  UpRect = {0, 0, w, h / 2};
  DownRect = {0, h / 2 + 2, w, h};
}

void TSpinButton::MsgMouseUp(unsigned short keys, int x, int y) {
  VCFrameCtrl::MsgMouseUp(keys, x, y);
  if (Owner == nullptr || OnStep == nullptr) return;
  // Only the release point is tested, not where the press began. The edges belong to the
  // rectangle.
  auto in = [&](const D2D_RECT_F& r) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; };
  if (in(UpRect)) OnStep(Owner, this, 120);
  else if (in(DownRect)) OnStep(Owner, this, -120);
}

void TSpinButton::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  D3DCOLORVALUE back{}, arrow{};
  // The disabled colour needs both a disabled button and DisabledBack; the arrows keep the normal
  // colour in either state.
  GetBackColor(back, GetEnabled() || !DisabledBack ? VC_STATUS_NORMAL : VC_STATUS_DISABLE);
  GetForeColor(arrow, VC_STATUS_NORMAL);
  painter.FillRect({0, 0, w, h}, back);
  for (bool up : {true, false}) {
    const D2D_RECT_F& r = up ? UpRect : DownRect;
    // The arrow is a seventh of its half's height and twice as wide as high, and is moved 2
    // towards the middle. In a button 15 by 28 the upper half is 14 high, so c is 2 and the 4 by 2
    // triangle starts at 5.5, 8.
    const float rh = r.bottom - r.top, c = rh / 7;
    const float rw = static_cast<float>(static_cast<int>(r.right - r.left));
    const float left = r.left + (rw - 2 * c) / 2, top = r.top + (rh - c) / 2 + (up ? 2 : -2);
    if (painter.MakeTriangle({left, top, left + 2 * c, top + c}, up ? 1 : 2)) {
      painter.FillPath(arrow);
      painter.StrokePath(arrow, 1);
    }
  }
}

// ---- TSpinEdit -----------------------------------------------------------------

TSpinEdit::TSpinEdit(float fontSize) {
  Edit = new TNumberEdit();
  Edit->Decoration = 0;
  Edit->SetFont(L"SimSun", fontSize, DWRITE_FONT_WEIGHT_NORMAL);
  Edit->SetPasteEnable(0);
  Edit->SetFrameWeight(0);
  // The callbacks cast this void pointer straight back to TSpinEdit, so it must be stored as
  // exactly that type. With two base classes, a pointer to one of the bases may be another
  // address.
  Edit->Owner = this;
  Edit->OnNotify = &TSpinEdit::EditNotify;
  // Gaining and losing focus share one handler that only redraws, because MsgDraw picks the frame
  // colour from the edit's focus.
  Edit->SetOnSetFocus(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&TSpinEdit::EditFocus));
  Edit->SetOnKillFocus(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&TSpinEdit::EditFocus));
  AddChild(Edit);
  Buttons = new TSpinButton();
  Buttons->SetBackColor({1, 1, 1, 1}, VC_STATUS_ALL);
  Buttons->SetForeColor({0.5922f, 0.5922f, 0.5922f, 1}, VC_STATUS_ALL);
  Buttons->SetUseFocus(0);
  Buttons->Owner = this;
  Buttons->OnStep = &TSpinEdit::ButtonStep;
  AddChild(Buttons);
}

void TSpinEdit::SetEnabled(char enabled) {
  VCPanel::SetEnabled(enabled);
  // The children keep an enabled state of their own, and the buttons read theirs when drawing, so
  // it has to be passed on.
  Edit->SetEnabled(enabled);
  Buttons->SetEnabled(enabled);
}

int TSpinEdit::GetInt() const {
  wchar_t text[101] = {};
  Edit->GetText(text, 101);
  // Parsing stops at the first character that is no digit, so "1.5" gives 1 and an empty text
  // gives 0.
  return static_cast<int>(std::wcstol(text, nullptr, 10));
}

void TSpinEdit::ButtonStep(void* owner, TSpinButton*, int delta) {
  auto* self = static_cast<TSpinEdit*>(owner);
  // The owner gets the raw step only with a callback set and ArrowsStepEdit off, and must then
  // change the text itself. Otherwise the edit steps, and the owner hears of it through
  // EditNotify.
  if (self->Owner != nullptr && self->OnStep != nullptr && !self->ArrowsStepEdit)
    self->OnStep(self->Owner, self, 0, delta);
  else self->Edit->DoMsgMouseWheel(0, static_cast<short>(delta));
}

void TSpinEdit::EditNotify(void* owner, TEdit*, int) {
  auto* self = static_cast<TSpinEdit*>(owner);
  // The edit's code is dropped. Delta 0 tells the owner that this is a notification and not a step
  // to carry out.
  if (self->Owner != nullptr && self->OnStep != nullptr) self->OnStep(self->Owner, self, 0, 0);
}

void TSpinEdit::EditFocus(void*) { Redraw(); }

void TSpinEdit::MsgSize(float w, float h) {
  VCPanel::MsgSize(w, h);
  // At a width of 100 the buttons start at 83 and, with the default width of 16, end at 99, which
  // leaves 1 for the frame. ShowButtons is applied here, so set it before the control gets its
  // size.
  Buttons->SetPos(ShowButtons ? w - 17 : w - 2, 1);
  Buttons->SetSize(ButtonWidth, h - 2);
  if (ShowButtons) Buttons->Show();
  else Buttons->Hide();
  Edit->SetPos(1, 1);
  Edit->SetSize(ShowButtons ? w - 17 : w - 2, h - 2);
}

void TSpinEdit::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  D3DCOLORVALUE back{}, frame{};
  // The panel fills with the edit's own back colour, so the strip around the edit matches it.
  Edit->GetBackColor(back, GetStatus());
  GetFrameColor(frame, (Edit->IsFocus() || GetStatus() == VC_STATUS_HOVER) ? VC_STATUS_HOVER : VC_STATUS_NORMAL);
  painter.FillRect({0.5f, 0.5f, w, h}, back);
  painter.DrawRect({0.5f, 0.5f, w, h}, frame, false);
}

// ---- TFractEdit ----------------------------------------------------------------

TFractEdit::TFractEdit() {
  for (TNumberEdit** part : {&IntPart, &NumPart}) {
    *part = new StepEdit();
    (*part)->Decoration = 0;
    (*part)->RangeCheck = 1;
    (*part)->SetBackColor({1, 1, 1, 1}, VC_STATUS_ALL);
    (*part)->SetFrameColor({1, 1, 1, 1}, VC_STATUS_ALL);
    (*part)->SetTextColor({0.2f, 0.2f, 0.2f, 1}, VC_STATUS_ALL);
    (*part)->SetOnSetFocus(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&TFractEdit::PartFocus));
    AddChild(*part);
  }
  IntPart->SetHAlign(VC_H_ALIGN_CENTER);
  NumPart->SetHAlign(VC_H_ALIGN_RIGHT);
  // The integer part has its own handler because leaving it empty also hides the numerator; that
  // handler then goes on to PartKillFocus like the others.
  IntPart->SetOnKillFocus(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&TFractEdit::IntKillFocus));
  NumPart->SetOnKillFocus(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&TFractEdit::PartKillFocus));
  SetOnKillFocus(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&TFractEdit::PartKillFocus));
  for (TNumberEdit* part : {IntPart, NumPart}) {
    part->SetOnMouseEnter(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&TFractEdit::PartEnter));
    part->SetOnMouseLeave(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&TFractEdit::PartLeave));
  }
  SetBackColor({1, 1, 1, 1}, VC_STATUS_ALL);
  SetTextColor({0.2f, 0.2f, 0.2f, 1}, VC_STATUS_ALL);
}

void TFractEdit::SetDenominator(int d) {
  Denominator = d;
  wchar_t text[32];
  std::swprintf(text, 32, L"/%d", d);
  DenominatorText = text;
  // The panel's text is set only to be measured: MsgSize takes the label's width from its layout,
  // so this must come before the MsgSize call below.
  VCPanel::SetText(text);
  SetHAlign(VC_H_ALIGN_RIGHT);
  SetVAlign(VC_V_ALIGN_BOTTOM);
  NumPart->MaxValue = d;
  SetTextMargin({0, 0, 2, 2});
  float w = 0, h = 0;
  GetSize(w, h);
  MsgSize(w, h);
  RedrawLater();
}

void TFractEdit::ShowNumerator() {
  // A visible numerator means the integer part already has its normal width. Otherwise this undoes
  // the widening done by IntKillFocus.
  if (NumPart->IsShow()) return;
  NumPart->Show();
  float w = 0, h = 0;
  IntPart->GetSize(w, h);
  IntPart->SetSize(static_cast<float>(std::max(0, IntWidth)), h);
  RedrawLater();
}

void TFractEdit::SetNumerator(int n) {
  ShowNumerator();
  NumPart->SetText(std::to_wstring(n).c_str());
}

void TFractEdit::SetInteger(int n) {
  ShowNumerator();
  IntPart->SetText(std::to_wstring(n).c_str());
}

void TFractEdit::SetFontSize(int size) {
  FontSize = size;
  // The numerator and the label are 2 smaller than the integer part: size 14 gives 14, 12 and 12.
  IntPart->SetFont(L"SimSun", static_cast<float>(size), DWRITE_FONT_WEIGHT_NORMAL);
  NumPart->SetFont(L"SimSun", static_cast<float>(size - 2), DWRITE_FONT_WEIGHT_NORMAL);
  SetFont(L"SimSun", static_cast<float>(size - 2), DWRITE_FONT_WEIGHT_NORMAL);
}

unsigned TFractEdit::GetText(wchar_t* buf, unsigned size) const {
  wchar_t integer[101] = {}, numerator[101] = {};
  IntPart->GetText(integer, 101);
  if (integer[0] == 0) {
    if (buf != nullptr && size > 0) buf[0] = 0;
    return 0;
  }
  NumPart->GetText(numerator, 101);
  wchar_t text[256];
  // Integer "110" with numerator "08" becomes "110+8", as the numerator goes through a number and
  // loses its leading zero. The result, 5 here, is the full length even when the buffer is null or
  // too short.
  const int n = std::swprintf(text, 256, L"%ls+%d", integer, static_cast<int>(std::wcstol(numerator, nullptr, 10)));
  if (buf != nullptr && size > 0) std::swprintf(buf, size, L"%ls", text);
  return n > 0 ? static_cast<unsigned>(n) : 0;
}

void TFractEdit::MsgSize(float w, float h) {
  VCPanel::MsgSize(w, h);
  float c = 0;
  if (platform::gfx::TextLayout* layout = GetTxtLayout()) {
    platform::gfx::TextMetrics m;
    layout->GetMetrics(m);
    c = m.widthIncludingTrailingWhitespace;
  }
  PartHeight = static_cast<int>(h - 2);
  // The numerator is as wide as the label. With a width of 100 and a label of 18, the integer part
  // gets 62, the numerator starts at 63 and ends at 81, and the rest is left for the label. A
  // narrow panel can make this negative, hence the clamping wherever it is used as a size.
  IntWidth = static_cast<int>(w - 2 * c - 2);
  IntPart->SetPos(1, 1);
  IntPart->SetSize(static_cast<float>(std::max(0, IntWidth)), std::max(0.0f, h - 2));
  NumPart->SetPos(static_cast<float>(IntWidth + 1), 1);
  NumPart->SetSize(std::max(0.0f, c), std::max(0.0f, h - 5));
}

bool TFractEdit::AnyFocus() const { return IsFocus() || IntPart->IsFocus() || NumPart->IsFocus(); }

void TFractEdit::PartFocus(void*) {
  ShowNumerator();
  RedrawLater();
}

void TFractEdit::IntKillFocus(void* sender) {
  RedrawLater();
  // An empty integer part means there is no price, so the numerator goes and the integer part
  // takes the full inner width until ShowNumerator restores it.
  if (IntPart->GetText(nullptr, 0) == 0) {
    NumPart->Hide();
    float w = 0, h = 0, pw = 0, ph = 0;
    GetSize(w, h);
    IntPart->GetSize(pw, ph);
    IntPart->SetSize(w - 2, ph);
  }
  PartKillFocus(sender);
}

// The toolkit moves the focus before it tells the loser, so a move between
// the parts finds the other part focused here and tells nobody.
void TFractEdit::PartKillFocus(void*) {
  RedrawLater();
  // The text isn't compared with an earlier one, so the owner is also told when nothing was
  // edited.
  if (Owner != nullptr && OnChanged != nullptr && !AnyFocus()) OnChanged(Owner, this);
}

void TFractEdit::PanelHover(bool in) {
  hover_[0] = in;
  RedrawLater();
}

void TFractEdit::MsgMouseEnter() {
  VCPanel::MsgMouseEnter();
  PanelHover(true);
}

void TFractEdit::MsgMouseLeave() {
  VCPanel::MsgMouseLeave();
  PanelHover(false);
}

void TFractEdit::PartEnter(void* sender) {
  // Panel and parts each have their own flag, so when the mouse crosses from one to the other, a
  // late leave can't wipe out the enter that came before it.
  hover_[sender == IntPart ? 1 : 2] = true;
  RedrawLater();
}

void TFractEdit::PartLeave(void* sender) {
  hover_[sender == IntPart ? 1 : 2] = false;
  RedrawLater();
}

void TFractEdit::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  D3DCOLORVALUE back{};
  GetBackColor(back, VC_STATUS_NORMAL);
  painter.FillRect({0, 0, w, h}, back);
  const bool lit = AnyFocus() || (HoverFrame && (hover_[0] || hover_[1] || hover_[2]));
  painter.DrawRect({1, 1, w, h}, lit ? FrameHoverColor : FrameColor, false);
  VC_MARGIN m{};
  GetTextMargin(m);
  const int hAlign = GetHAlign() == VC_H_ALIGN_CENTER ? 2 : GetHAlign() == VC_H_ALIGN_RIGHT ? 1 : 0;
  // The label is painted here from DenominatorText, since this handler doesn't call the panel's
  // own drawing.
  painter.DrawText(DenominatorText.c_str(), {m.left + 1, m.top + 1, w - m.right + 1, h - m.bottom + 1}, LabelColor,
                   GetTxtFormat(), hAlign, 2);
}

}  // namespace korvane::kit
