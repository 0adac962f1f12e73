#include "CalEdit.h"

#include <cwchar>

#include "EmbeddedResource.h"
#include "korvane/VornLib.h"
#include "platform/gfx/Gfx.h"

namespace korvane::kit {
namespace {

std::wstring DateOf(int date) {
  wchar_t text[16];
  std::swprintf(text, 16, L"%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
  return text;
}

// Drops the focus as one: the pop-up hides when its calendar loses it.
class PopupCalendar : public VCMonthCal {
 public:
  explicit PopupCalendar(TCalendar* form) : form_(form) {}

 protected:
  void MsgKillFocus() override { form_->Deactivated(); }

 private:
  TCalendar* form_;
};

}  // namespace

TCalendar::TCalendar(VLForm* owner, int earliest, int latest) : VLForm(owner) {
  VLForm::SetSize(static_cast<unsigned>(CalWidth), static_cast<unsigned>(CalHeight));
  SetInlineBgColor({0.7961f, 0.7961f, 0.7961f, 1});
  Calendar = new PopupCalendar(this);
  Calendar->SetPos(1, 1);
  Calendar->SetSize(static_cast<float>(CalWidth - 2), static_cast<float>(CalHeight - 2));
  Calendar->SetFontSize(static_cast<float>(13 * ComGetDPIMulti(0)));
  Calendar->SetRange(earliest, latest);
  Calendar->SetUseFocus(1);
  Calendar->SetOnDatePicked(this, &TCalendar::Picked);
  AddInline(Calendar);
  DateText = DateOf(Calendar->GetToday());
}

void TCalendar::Open(int x, int y) {
  SetPos(x, y);
  VLForm::SetSize(static_cast<unsigned>(CalWidth), static_cast<unsigned>(CalHeight));
  ShowTop(1, nullptr);
  Calendar->SetFocus();
  Shown = true;
}

void TCalendar::Deactivated() {
  if (!Shown) return;
  Shown = false;
  Hide();
  if (CalOwner != nullptr && OnDeactivate != nullptr) OnDeactivate(CalOwner, this);
}

void TCalendar::Picked(void* owner, VCMonthCal*, int32_t date) {
  auto* self = static_cast<TCalendar*>(owner);
  self->DateText = DateOf(date);
  self->Shown = false;
  self->Hide();
  if (self->CalOwner != nullptr && self->OnSelect != nullptr) self->OnSelect(self->CalOwner, self);
}

TCalEdit::TCalEdit(VLForm* calendarOwner, int earliest, int latest) {
  SetReadOnly(1);
  SetFont(L"SimSun", 12, DWRITE_FONT_WEIGHT_BOLD);
  SetBackColor({1, 1, 1, 1}, VC_STATUS_ALL);
  SetFrameColor({0.4784f, 0.4784f, 0.4784f, 1}, VC_STATUS_NORMAL);
  SetFrameColor({0.8f, 0.8f, 0.8f, 1}, VC_STATUS_DISABLE);
  SetTextColor({0.2f, 0.2f, 0.2f, 1}, VC_STATUS_ALL);
  SetTextColor({0.5922f, 0.5922f, 0.5922f, 1}, VC_STATUS_DISABLE);
  SetCaretColor({1, 1, 1, 1});
  Calendar = new TCalendar(calendarOwner, earliest, latest);
  Calendar->CalOwner = this;
  Calendar->OnSelect = &TCalEdit::OnDatePicked;
  Calendar->OnDeactivate = &TCalEdit::OnDeactivated;
  OnDatePicked(this, Calendar);
}

TCalEdit::~TCalEdit() {
  delete icon_;
  delete Calendar;
}

void TCalEdit::OnDatePicked(void* owner, TCalendar* calendar) {
  auto* edit = static_cast<TCalEdit*>(owner);
  edit->SetText(calendar->DateText.c_str());
  if (edit->GetOwnerForm() != nullptr) edit->SetFocus();
  if (edit->Owner != nullptr && edit->OnPick != nullptr) edit->OnPick(edit->Owner, edit);
}

void TCalEdit::OnDeactivated(void* owner, TCalendar*) { static_cast<TCalEdit*>(owner)->DoMsgKillFocus(); }

void TCalEdit::MsgDraw(void* renderTarget) {
  VCEdit::MsgDraw(renderTarget);
  if (icon_ == nullptr) {
    const EmbeddedResource* png = FindEmbeddedResource(105);
    if (png == nullptr) return;
    icon_ = platform::gfx::Bitmap::FromPng(png->data, png->size).release();
    if (icon_ == nullptr) return;  // tried again at the next drawing
    float w = 0, h = 0;
    GetSize(w, h);
    const D2D_SIZE_F size = icon_->GetSize();
    IconRect.right = w - 4;
    IconRect.left = IconRect.right - size.width;
    IconRect.top = (h - size.height) / 2;
    IconRect.bottom = IconRect.top + size.height;
  }
  static_cast<platform::gfx::RenderTarget*>(renderTarget)->DrawBitmap(*icon_, &IconRect, 1.0f);
}

void TCalEdit::MsgMouseUp(unsigned short keys, int x, int y) {
  VCEdit::MsgMouseUp(keys, x, y);
  if (!(x >= IconRect.left && x <= IconRect.right && y >= IconRect.top && y <= IconRect.bottom)) return;
  if (IconRect.right <= IconRect.left) return;
  VLForm* form = GetOwnerForm();
  float fx = 0, fy = 0, w = 0, h = 0;
  if (form == nullptr || !GetFormPos(fx, fy)) return;
  GetSize(w, h);
  int x0 = 0, y0 = 0;
  form->GetPos(x0, y0);
  Calendar->Open(x0 + static_cast<int>(fx), y0 + static_cast<int>(fy + h));
}

}  // namespace korvane::kit
