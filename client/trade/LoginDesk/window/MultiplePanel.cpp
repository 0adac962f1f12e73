#include <cstring>

#include "Accounts.h"
#include "Buttons.h"
#include "Catalogue.h"
#include "Globals.h"
#include "LoginPainter.h"
#include "LoginWindow.h"
#include "Palette.h"
#include "Panels.h"
#include "platform/Codepage.h"

namespace logindesk {

namespace {

constexpr int kCardWidth = 269, kCardHeight = 27, kCardGap = 9;

bool InCardRect(const D2D_RECT_F& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

bool CindralSite(const TLoginAccount* a) {
  return a != nullptr && a->site != nullptr && std::strcmp(a->site->gatewayName, "CindralGateway") == 0;
}

}  // namespace

MultiplePanel::MultiplePanel() {
  SetUseFocus(1);
  SingleLink = NewButton(this, Text(31).c_str(), TButton::kTriangle);
  SingleLink->TriangleDirection = 0;
  SingleLink->TriangleRect = {11, 9, 17, 21};
  SingleLink->Align = 0;
  SingleLink->SetTextColor(PaletteColor(9), VC_STATUS_ALL);
  SingleLink->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  SingleLink->SetPos(22, 239);
  SingleLink->SetSize(120, 31);
  LoginButton = NewButton(this, Text(22).c_str(), TButton::kPlain);
  LoginButton->SetPos(157, 239);
  LoginButton->SetSize(336, 31);
  MultiplePanel::BindEvents();
  Layout();
}

void MultiplePanel::BindEvents() {
  auto* self = static_cast<VCCallback*>(this);
  SetOnClick(self, static_cast<VCOnMouse>(&MultiplePanel::OnCardClick));
  SingleLink->SetOnClick(self, static_cast<VCOnMouse>(&MultiplePanel::OnButton));
  LoginButton->SetOnClick(self, static_cast<VCOnMouse>(&MultiplePanel::OnButton));
}

void MultiplePanel::Layout() {
  LoginAccountList& list = GetLoginAccountList();
  const std::size_t n = list.accounts.size();
  cards_.assign(n + 1, Card{});
  for (std::size_t i = 0; i <= n; ++i) {
    Card& c = cards_[i];
    c.account = i < n ? list.accounts[i].get() : nullptr;
    const float x = n > 4 ? (i % 2 == 0 ? 34.f : 348.f) : static_cast<float>((650 - kCardWidth) / 2);
    const std::size_t row = n > 4 ? i / 2 : i;
    const float top = static_cast<float>(row * (kCardHeight + kCardGap) + 33);
    c.card = {x, top, x + kCardWidth, top + kCardHeight};
    c.remove = {c.card.right + 3, top + 5, c.card.right + 23, top + 25};
    c.icon = {c.card.right - 24, top + 5, c.card.right - 6, top + 18};
    c.check = {x + 8, top + 8, x + 21, top + 21};
  }
  hover_ = -1;
}

bool MultiplePanel::Usable(std::size_t i) const { return i < cards_.size() && (cards_[i].account != nullptr || cards_.size() < 11); }

void MultiplePanel::MsgDraw(void* renderTarget) {
  VCPanel::MsgDraw(renderTarget);
  TPainter painter(renderTarget);
  LoginIconFont* fonts = GetLoginIconFont();
  static std::unique_ptr<platform::gfx::Bitmap> qr, qrHover;
  if (!qr) qr = TPainter::LoadPngResource(104);
  if (!qrHover) qrHover = TPainter::LoadPngResource(105);
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    if (!Usable(i)) continue;
    const Card& c = cards_[i];
    painter.StrokeRect(c.card, PaletteColor(1), 1);
    const TLoginAccount* a = c.account;
    if (a == nullptr) {
      painter.DrawText(Text(25).c_str(), c.card, PaletteColor(9), fonts->Text14, 2, 2);
      continue;
    }
    if (a->state == 2) {
      painter.FillRect({c.card.left + 1, c.card.top + 1, c.card.right, c.card.bottom}, PaletteColor(22));
      if (fonts->IconFile)
        painter.DrawLoginIcon(kGlyphLoggedIn, {c.check.left - 3, c.check.top - 3, c.check.right, c.check.bottom},
                              PaletteColor(16), fonts->Text15);
      if (CindralSite(a)) {
        const bool hot = static_cast<int>(i) == hover_ && iconHover_;
        painter.DrawBitmap((hot ? qrHover : qr).get(), c.icon.left, c.icon.top, 1, 1, 1);
      }
    } else {
      painter.FillRect(c.check, PaletteColor(21));
      painter.DrawRect(c.check, PaletteColor(20), a->selected != 0);
    }
    if (a->site != nullptr) {
      std::wstring site = platform::ToWide(a->site->siteName, platform::kCodePageGbk);
      if (site.size() > 50) site.resize(50);
      const std::wstring text = site + L"-" + a->user;
      painter.DrawText(text.c_str(), {c.check.left + 21, c.card.top, c.icon.left - 10, c.card.bottom},
                       PaletteColor(a->state == 1 ? 5 : 9), fonts->Text14, 0, 2);
    }
  }
  if (message_ != nullptr)
    painter.DrawTextEx(message_->message.c_str(), {150, 200, 500, 235}, PaletteColor(message_->errorCode != 0 ? 5 : 9),
                       fonts->Text13, 2, 1);
  if (hover_ >= 0 && static_cast<std::size_t>(hover_) < cards_.size() && cards_[hover_].account != nullptr &&
      fonts->IconFile) {
    const Card& c = cards_[hover_];
    const bool busy = c.account->state == 2 || c.account->state == 4;
    painter.DrawLoginIcon(busy ? kGlyphLogOut : kGlyphDelete,
                          {c.remove.left - 3, c.remove.top - 3, c.remove.right - 3, c.remove.bottom - 3},
                          PaletteColor(4), fonts->Text17);
  }
  for (const Card& c : cards_) {
    const TLoginAccount* a = c.account;
    if (a == nullptr || !fonts->IconFile) continue;
    if (a->startTimes[0] == 0 && a->startTimes[1] == 0 && a->endTimes[0] == 0 && a->endTimes[1] == 0) continue;
    painter.DrawLoginIcon(kGlyphClock, {c.check.left - 23, c.check.top - 2, c.check.left - 3, c.check.bottom - 2},
                          PaletteColor(23), fonts->Text17);
  }
}

void MultiplePanel::MsgMouseMove(unsigned short, int x, int y) {
  const int oldHover = hover_;
  const bool oldIcon = iconHover_;
  hover_ = -1;
  iconHover_ = false;
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    const Card& c = cards_[i];
    if (x >= c.card.left && x <= c.card.right + 30 && y >= c.card.top && y <= c.card.bottom) {
      hover_ = static_cast<int>(i);
      iconHover_ = c.account != nullptr && c.account->state == 2 && CindralSite(c.account) && InCardRect(c.icon, x, y);
      break;
    }
  }
  if (oldHover != -1 || hover_ != -1 || oldIcon != iconHover_) Redraw();
}

void MultiplePanel::MsgMouseLeave() {
  if (hover_ == -1) return;
  hover_ = -1;
  iconHover_ = false;
  Redraw();
}

void MultiplePanel::OnCardClick(void*, unsigned short, int x, int y) {
  if (!LoginButton->GetEnabled()) return;  // a run is under way
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    const Card c = cards_[i];
    TLoginAccount* a = c.account;
    if (InCardRect(c.card, x, y)) {
      if (a == nullptr) {
        if (cards_.size() < 11) NotifyForm(this, kEvShowPanel, nullptr, kPanelEditor);
        return;
      }
      const bool busy = a->state == 2 || a->state == 4;
      if (InCardRect(c.check, x, y) && !busy) {
        a->selected = a->selected != 0 ? 0 : 1;
        Redraw();
      } else if (a->state == 2 && CindralSite(a) && InCardRect(c.icon, x, y)) {
        NotifyForm(this, kEvShowPanel, a, kPanelQrMulti);
      } else if (a->state != 2) {
        NotifyForm(this, kEvShowPanel, a, kPanelEditor);
      }
      return;  // the panel may have changed: the walk ends here
    }
    if (a != nullptr && InCardRect(c.remove, x, y)) {
      if (a->state != 2 && a->state != 4) {
        if (message_ == a) message_ = nullptr;
        GetLoginAccountList().RemoveByUser(*a);
        Layout();
        Redraw();
      } else {
        NotifyForm(this, kEvLogout, this, reinterpret_cast<std::int64_t>(a));
      }
      return;
    }
  }
}

void MultiplePanel::PressLogin() {
  GetLoginAccountList().CollectSelected();
  NotifyForm(this, kEvStartRun, this, 0);
}

void MultiplePanel::OnButton(void* sender, unsigned short, int, int) {
  if (sender == SingleLink)
    NotifyForm(this, kEvShowPanel, this, kPanelSingle);
  else if (sender == LoginButton)
    PressLogin();
}

void MultiplePanel::OnShown() { LoginButton->SetFocus(); }

}  // namespace logindesk
