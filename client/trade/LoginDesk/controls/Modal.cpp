#include "Modal.h"

#include "Globals.h"
#include "LoginPainter.h"
#include "Palette.h"
#include "korvane/MainShellApi.h"

namespace logindesk {

void TMsgFrm::OnCtrlNotify(int event, void* sender, std::int64_t value) {
  if (Dialog != nullptr) Dialog->OnCtrlNotify(event, sender, value);
}

void TMsgFrm::OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) {
  if (Dialog != nullptr) Dialog->OnUserMsg(id, p1, p2);
}

TModal::TModal() {
  CloseInsets = {25, 7, 10, 25};
  IconGlyph = kGlyphDialogLogo;
  TitleHeight = 30;
}

TModal::~TModal() {
  VLForm* popup = Popup();
  VCBaseCtrl* content = Content();
  if (popup == nullptr || content == nullptr || VL_CtrlSerial(content) != contentSerial_) return;
  static_cast<TMsgFrm*>(popup)->Dialog = nullptr;
  // The content goes now, so nothing of it calls this dialog again; the
  // form closes (and is freed) at its close message.
  korvane::kit::TModal::Close();
  delete content;
}

VLForm* TModal::NewPopup(VLForm* owner) { return new TMsgFrm(owner, this); }

void TModal::CreateContent(VCBaseCtrl* content) {
  contentSerial_ = VL_CtrlSerial(content);
  content->SetOnTimer(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&TModal::OnContentTimer));
  OnCreate(content);
}

bool TModal::Create(VLForm* owner, const wchar_t* title, int width, int height) {
  owner_ = owner;
  Colors.White = PaletteColor(3);
  korvane::kit::TModal::Create(owner, title, width, height);
  // The title the band draws also names the dialog on the desktop, as the
  // login window's does.
  if (Popup() != nullptr) Popup()->SetCaption(title != nullptr ? title : L"");
  korvane::IMainShellApi* shell = GetLoginGlobals().mainShell;
  VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr;
  if (main != nullptr && Popup() != nullptr) {
    if (main->IsMin()) main->ShowRestore();
    int mx = 0, my = 0;
    unsigned mw = 0, mh = 0;
    main->GetPos(mx, my);
    main->GetSize(mw, mh);
    const int x = static_cast<int>(mw) > width ? mx + static_cast<int>((static_cast<int>(mw) - width) * 0.5) : mx;
    const int y = static_cast<int>(mh) > height ? my + static_cast<int>((static_cast<int>(mh) - height) * 0.5) : my;
    Popup()->SetPos(x, y);
  }
  return true;
}

void TModal::Show(bool show) {
  VLForm* popup = Popup();
  if (popup == nullptr) return;
  if (!show) {
    popup->Hide();
    return;
  }
  if (popup->IsShow()) return;
  popup->ShowTop(1, owner_);
  RedrawDialog();
}

void TModal::RedrawDialog() {
  if (Popup() != nullptr) Popup()->Redraw();
  if (Content() != nullptr) Content()->Redraw();
}

void TModal::OnContentTimer(void*) { OnTimer(); }

void TModal::OnPaint(void*, void* renderTarget) {
  VLForm* popup = Popup();
  if (popup == nullptr || !popup->IsShow() || renderTarget == nullptr || Content() == nullptr) return;
  float w = 0, h = 0;
  Content()->GetSize(w, h);
  const LoginIconFont* fonts = GetLoginIconFont();
  const float bar = static_cast<float>(TitleHeight);
  TPainter painter(renderTarget);
  painter.FillRect({1, 1, w, h}, PaletteColor(3));
  // The band takes the title entry the skin's other title bands use (the
  // unlink notice, the password intro): entry 19 is white in the dark
  // skin, where the white title and glyphs vanished on it.
  painter.DrawRect({1, 1, w, h}, PaletteColor(kTitleBandEntry), false);
  painter.FillRect({1, 1, w, bar}, PaletteColor(kTitleBandEntry));
  painter.DrawText(Title.c_str(), {37, 1, w, bar}, PaletteColor(3), fonts->Text14, 0, 2);
  painter.DrawLoginIcon(IconGlyph, {10, 5, 30, 25}, PaletteColor(3), fonts->Text17);
  D2D_RECT_F close = CloseRect();
  if (CloseHover()) close = {close.left - 1, close.top - 1, close.right + 1, close.bottom + 1};
  painter.DrawLoginIcon(kGlyphClose, close, PaletteColor(CloseHover() ? 4 : 3), fonts->Text15);
  OnPaintContent(painter, w, h);
}

}  // namespace logindesk
