#include "PsdEdit.h"

#include "KeyBoard.h"
#include "LoginPainter.h"
#include "Palette.h"
#include "platform/gfx/Gfx.h"

namespace logindesk {

TPsdEdit::TPsdEdit() {
  SetVAlign(VC_V_ALIGN_BOTTOM);
  SetSize(30, 34);
  SetPasswordChar(L'*');
  SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT_NORMAL);
  SetTextMargin({4, 0, 25, 0});
  keyboard_ = new TKeyBoard();
  keyboardSerial_ = VL_CtrlSerial(keyboard_);
  keyboard_->SetPos(0, 0);
  keyboard_->SetSize(TKeyBoard::kWidth, TKeyBoard::kHeight);
  keyboard_->BuildKeys();
  keyboard_->LayoutKeys();
  keyboard_->InstallKillFocus();
  keyboard_->KeyTarget = this;
  keyboard_->OnKey = &TPsdEdit::OnKeyboardKey;
}

// The keyboard lies on its pop-up form once opened, and goes with it.
TPsdEdit::~TPsdEdit() {
  const bool keyboardAlive = VL_CtrlSerial(keyboard_) == keyboardSerial_;
  if (keyboardAlive) {
    keyboard_->KeyTarget = nullptr;
    keyboard_->OnKey = nullptr;
  }
  if (popup_ != nullptr) {
    if (keyboardAlive) delete popup_;
  } else if (keyboardAlive) {
    delete keyboard_;
  }
}

void TPsdEdit::MsgSize(float w, float h) {
  VCEdit::MsgSize(w, h);
  ButtonRect = {w - 26, 1, w - 1, h - 1};
}

void TPsdEdit::MsgMouseDown(unsigned short, int x, int y) {
  // The text part takes no clicks: the caret stays where it is.
  if (x >= ButtonRect.left && x <= ButtonRect.right && y >= ButtonRect.top && y <= ButtonRect.bottom) OpenKeyboard();
}

void TPsdEdit::OpenKeyboard() {
  VLForm* form = GetOwnerForm();
  if (form == nullptr || VL_CtrlSerial(keyboard_) != keyboardSerial_) return;
  float fx = 0, fy = 0, w = 0, h = 0;
  GetFormPos(fx, fy);
  GetSize(w, h);
  int px = 0, py = 0;
  form->GetPos(px, py);
  // Hangs from the field's bottom edge.
  const int sx = px + static_cast<int>(fx), sy = py + static_cast<int>(fy + h);
  SelectAll();
  keyboard_->PopupOwner = form;
  if (popup_ == nullptr) {
    popup_ = new VLForm(form);
    popup_->AddInline(keyboard_);
    popup_->SetSize(TKeyBoard::kWidth, TKeyBoard::kHeight);
    keyboard_->Popup = popup_;
  }
  keyboard_->BuildKeys();
  keyboard_->LayoutKeys();
  popup_->SetPos(sx - 53, sy);
  popup_->Show();
  keyboard_->SetFocus();
  popup_->Redraw();
  Pressed = 1;
  Redraw();
}

void TPsdEdit::OnKeyboardKey(void* field, TKeyBoard* keyboard, unsigned char code) {
  auto* edit = static_cast<TPsdEdit*>(field);
  if (edit == nullptr) return;
  if (code == TKeyBoard::kEsc) {
    if (keyboard != nullptr && keyboard->Popup != nullptr) keyboard->Popup->Hide();
  } else if (code == TKeyBoard::kEnter) {
    unsigned char key = 13;
    unsigned int flags = 0;
    edit->DoMsgKeyDown(key, flags);
  } else if (code >= 0x20 && code <= 0x7E) {
    wchar_t ch = code;
    edit->MsgKeyChar(ch);
  } else {
    unsigned char key = code;
    unsigned int flags = 0;
    edit->MsgKeyDown(key, flags);
  }
}

void TPsdEdit::MsgMouseUp(unsigned short keys, int x, int y) {
  VCEdit::MsgMouseUp(keys, x, y);
  if (Pressed == 0) return;
  Pressed = 0;
  Redraw();
}

void TPsdEdit::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  const unsigned short shift = GetShiftState();
  const bool ctrlOnly = (shift & 0x0C) != 0 && (shift & ~0x0C) == 0;
  if (ctrlOnly && (vkey == 'C' || vkey == 'X')) {
    vkey = 0;
    return;
  }
  VCEdit::MsgKeyDown(vkey, flags);
}

void TPsdEdit::MsgKillFocus() {
  unsigned anchor = 0;
  int length = 0;
  GetSelect(anchor, length);
  VCEdit::MsgKillFocus();
  SetSelect(anchor, length);
}

void TPsdEdit::MsgDraw(void* renderTarget) {
  VCEdit::MsgDraw(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  painter.DrawLine(0, h, w, h, PaletteColor(11), 1);
  if (!iconLoaded_) {
    icon_ = TPainter::LoadPngResource(113);
    iconLoaded_ = true;
  }
  if (icon_ == nullptr) return;
  const float shift = Pressed != 0 ? 1.0f : 0.0f;
  const float x = (ButtonRect.left + ButtonRect.right - static_cast<float>(icon_->Width())) / 2 + shift;
  const float y = (ButtonRect.top + ButtonRect.bottom - static_cast<float>(icon_->Height())) / 2 + shift;
  painter.DrawBitmap(icon_.get(), x, y, 1, 1, 1);
}

}  // namespace logindesk
