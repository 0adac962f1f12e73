#include <qrencode.h>

#include <cstring>
#include <vector>

#include "Accounts.h"
#include "Buttons.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "LoginPainter.h"
#include "Palette.h"
#include "Panels.h"
#include "QuotePanels.h"
#include "Routines.h"
#include "WindowText.h"
#include "korvane/ClientLinkApi.h"
#include "platform/Codepage.h"
#include "platform/gfx/Gfx.h"

namespace logindesk {

namespace {

enum : int { kQrSelector = 1039, kQrRefused = 1060, kQrRefresh = 1061, kQrReply = 1062, kQrBack = 1035 };
constexpr float kQrScale = 0.35f;

std::string QrGbk(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageGbk); }

}  // namespace

std::unique_ptr<platform::gfx::Bitmap> MakeQrPicture(const std::string& text, int moduleSize) {
  if (text.empty() || moduleSize <= 0) return nullptr;
  QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_H, QR_MODE_8, 1);
  if (code == nullptr) return nullptr;
  const int modules = code->width, w = modules * moduleSize;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(w), 0xFFFFFFFFu);
  for (int row = 0; row < modules; ++row)
    for (int col = 0; col < modules; ++col) {
      if ((code->data[row * modules + col] & 1) == 0) continue;
      for (int y = row * moduleSize; y < (row + 1) * moduleSize; ++y)
        for (int x = col * moduleSize; x < (col + 1) * moduleSize; ++x)
          pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = 0xFF000000u;
    }
  QRcode_free(code);
  return platform::gfx::Bitmap::FromPixels(w, w, pixels.data());
}

QRCodePanel::QRCodePanel() {
  SetUseFocus(1);
  BackButton = NewButton(this, Text(36).c_str(), TButton::kPlain);
  BackButton->SetPos(157, 239);
  BackButton->SetSize(336, 31);
  Selector = NewComBox(this, 15);
  Selector->SetPos(157, 20);
  Selector->SetSize(85, 25);
  Selector->SetFrameColor(PaletteColor(23), VC_STATUS_ALL);
  Selector->SetFrameColor(PaletteColor(1), VC_STATUS_NORMAL);
  Selector->AddItem(Text(57).c_str(), 0, L"");
  Selector->AddItem(Text(166).c_str(), 1, L"");
  Selector->SetCurSel(0);
  Selector->Target = this;
  CodeEdit = new TNumberEdit();
  CodeEdit->MaxValue = 9999;
  CodeEdit->MinValue = 0;
  CodeEdit->Step = 1;
  CodeEdit->RangeCheck = 1;
  CodeEdit->AllowMinus = false;
  CodeEdit->AllowDecimal = false;
  CodeEdit->SetMultilineMode(0);
  CodeEdit->SetHAlign(VC_H_ALIGN_LEFT);
  CodeEdit->SetVAlign(VC_V_ALIGN_CENTER);
  CodeEdit->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT_NORMAL);
  CodeEdit->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  CodeEdit->SetFrameColor(PaletteColor(1), VC_STATUS_ALL);
  CodeEdit->SetTextColor(PaletteColor(9), VC_STATUS_ALL);
  CodeEdit->SetPos(252, 20);
  CodeEdit->SetSize(155, 25);
  AddChild(CodeEdit);
  CodeEdit->Hide();
  ActionButton = NewButton(this, Text(165).c_str(), TButton::kPlain);
  ActionButton->SetPos(417, 20);
  ActionButton->SetSize(80, 25);
  ActionButton->Hide();
  QRCodePanel::BindEvents();
}

void QRCodePanel::BindEvents() {
  auto* self = static_cast<VCCallback*>(this);
  for (TButton* b : {BackButton, ActionButton}) b->SetOnClick(self, static_cast<VCOnMouse>(&QRCodePanel::OnClick));
}

int QRCodePanel::SelectedItem() const { return Selector->CurSel == 1 ? 1 : 0; }

void QRCodePanel::Bind(TLoginAccount* account, VCPanel* returnPanel) {
  return_ = returnPanel;
  account_ = account;
  if (account != nullptr && account->state != 2) Selector->SetCurSel(1);
  Refresh();
}

void QRCodePanel::Refresh() {
  CodeEdit->Hide();
  ActionButton->Hide();
  if (account_ == nullptr) return;
  if (SelectedItem() == 1) {
    if (account_->qr[1].kind == '2') {
      CodeEdit->Show();
      ActionButton->SetCaption(Text(165).c_str());
    } else {
      ActionButton->SetCaption(Text(169).c_str());
    }
    ActionButton->Show();
  }
  Redraw();
}

void QRCodePanel::OnMessage(int msg, std::int64_t, std::int64_t) {
  switch (msg) {
    case kQrSelector:
    case kQrRefused:
    case kQrRefresh:
      Refresh();
      return;
    case kQrReply:
      if (account_ != nullptr)
        ShowMessageBox(GetOwnerForm(), Text(48), platform::ToWide(account_->qr[1].reply, platform::kCodePageUtf8), 0);
      return;
    default:
      return;
  }
}

void QRCodePanel::OnClick(void* sender, unsigned short, int, int) {
  if (sender == BackButton) {
    NotifyForm(this, kQrBack, return_, 5);
    return;
  }
  if (sender == ActionButton) Act();
}

void QRCodePanel::Act() {
  if (account_ == nullptr) return;
  char action = 0;
  std::string code;
  switch (account_->qr[1].kind) {
    case '2': {
      const std::wstring typed = EditText(CodeEdit, 100);
      if (typed.empty()) {
        ShowMessageBox(GetOwnerForm(), Text(48), Text(170), 0);
        return;
      }
      action = '0';
      code = QrGbk(typed);
      break;
    }
    case '1':
      action = '1';
      break;
    default:
      return;  // nothing to answer
  }
  korvane::IClientLink* link = GetLoginGlobals().clientLink;
  if (link == nullptr) return;
  const std::string user = QrGbk(account_->user);
  link->SendTrade31C2(user.c_str(), account_->sign, static_cast<std::uint8_t>(action), code.c_str());
  Wipe(code);
}

void QRCodePanel::MsgDraw(void* renderTarget) {
  VCPanel::MsgDraw(renderTarget);
  if (account_ == nullptr) return;
  const int item = SelectedItem();
  const QrRecord& record = account_->qr[item];
  TPainter painter(renderTarget);
  if (item == 1 && record.kind != '2') {
    const std::wstring text = Text(record.kind == '0' ? 168 : 167);
    painter.DrawText(text.c_str(), {0, 70, 648, 100}, PaletteColor(9), GetLoginIconFont()->Text15, 2, 2);
    return;
  }
  // Built anew at every paint: the record changes with the server's answers.
  const std::unique_ptr<platform::gfx::Bitmap> picture = MakeQrPicture(record.text, 8);
  painter.DrawBitmap(picture.get(), 260, 70, kQrScale, kQrScale, 1);
}

}  // namespace logindesk
