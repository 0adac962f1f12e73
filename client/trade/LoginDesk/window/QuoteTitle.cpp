#include "QuoteTitle.h"

#include <cstring>

#include "Credentials.h"
#include "Globals.h"
#include "LoginLogic.h"
#include "LoginPainter.h"
#include "Palette.h"
#include "korvane/MainShellApi.h"
#include "platform/gfx/Gfx.h"
#include "platform/Codepage.h"

namespace logindesk {

namespace {

VLForm* UnlinkMainForm() {
  korvane::IMainShellApi* shell = GetLoginGlobals().mainShell;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

}  // namespace

// ---- TQuoteTitle ---------------------------------------------------------------

TQuoteTitle::TQuoteTitle() : THeaderTitle(1) {
  SetUseFocus(0);
  VCBaseCtrl::SetSize(static_cast<float>(UpdateWidth()), 38);
}

std::wstring TQuoteTitle::TitleText() const {
  const QuoteAuthState& state = GetQuoteAuthState();
  const std::string user(state.user, strnlen(state.user, sizeof state.user));
  if (user.empty()) return Text(139);
  return platform::ToWide(user, platform::kCodePageGbk);
}

int TQuoteTitle::UpdateWidth() {
  const std::wstring text = TitleText();
  const int width = static_cast<int>(korvane::kit::MeasureText(text.c_str(), GetLoginIconFont()->Text14).width) + 35 + 20;
  if (korvane::IMainShellApi* shell = GetLoginGlobals().mainShell) shell->SetHeaderCtrlWidth(1, width);
  return width;
}

D2D_POINT_2F TQuoteTitle::BadgePoint() const {
  float w = 0, h = 0;
  GetSize(w, h);
  const std::wstring text = TitleText();
  const float textWidth = korvane::kit::MeasureText(text.c_str(), GetLoginIconFont()->Text14).width;
  return {((w - 35) - textWidth) / 2 + textWidth + 3 + 4, 19};
}

void TQuoteTitle::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PaletteColor(24));
  LoginIconFont* fonts = GetLoginIconFont();
  const std::wstring text = TitleText();
  const float textWidth = korvane::kit::MeasureText(text.c_str(), fonts->Text14).width;
  const float x = ((w - 35) - textWidth) / 2;
  painter.DrawText(text.c_str(), {x, 0, x + textWidth, h}, PaletteColor(Hovered() ? 26 : 25), fonts->Text14, 2, 2);
  const float m = x + textWidth + 3;
  if (text != Text(139)) {
    // The badge: gold while the quote account is authenticated.
    const D2D_RECT_F badge{m, 11, m + 32, h - 11};
    if (platform::gfx::RenderTarget* target = painter.Target())
      target->FillRoundedRectangle(platform::gfx::RoundedRect(badge, 2, 2),
                                   platform::gfx::SolidBrush(PaletteColor(GetQuoteAuthState().authenticated ? 27 : 28)));
    painter.DrawLoginIcon(fonts->Glyphs[1], {m, 0, m + 32, h - 13}, PaletteColor(23), fonts->Text8);
  } else {
    painter.DrawLoginIcon(fonts->Glyphs[1], {m, 0, m + 32, h - 17}, PaletteColor(25), fonts->Text11);
  }
}


// ---- TQuoteUnlink --------------------------------------------------------------

TQuoteUnlink::TQuoteUnlink() {
  IconGlyph = kGlyphNotice;
  CloseInsets = {0, 0, 0, 0};  // no close button: the notice goes with the link's return
}

void TQuoteUnlink::Show(bool show) {
  VLForm* popup = Popup();
  if (popup == nullptr) return;
  if (!show) {
    popup->Hide();
    return;
  }
  if (VLForm* main = UnlinkMainForm()) {
    int mx = 0, my = 0, x = 0, y = 0;
    unsigned mw = 0, mh = 0, w = 0, h = 0;
    main->GetPos(mx, my);
    main->GetSize(mw, mh);
    popup->GetSize(w, h);
    auto half = [](int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };  // rounded down
    x = mx + half(static_cast<int>(mw) - static_cast<int>(w));
    y = my + half(static_cast<int>(mh) - static_cast<int>(h));
    popup->SetPos(x, y);
  }
  TModal::Show(true);
}

void TQuoteUnlink::OnUserMsg(unsigned int id, uint64_t, uint64_t lParam) {
  if (id == kMsgQuoteUnlink) {
    Show(lParam != 0);
    WriteLogLine(lParam != 0 ? L"[TQuoteUnlink::Show 1]\r\n" : L"[TQuoteUnlink::Show 0]\r\n");
    return;
  }
  if (id == kMsgSkinChanged && Popup() != nullptr) {
    Popup()->Redraw();
    if (Content() != nullptr) Content()->Redraw();
  }
}

void TQuoteUnlink::OnPaint(void*, void* renderTarget) {
  VLForm* popup = Popup();
  if (popup == nullptr || !popup->IsShow() || renderTarget == nullptr || Content() == nullptr) return;
  float w = 0, h = 0;
  Content()->GetSize(w, h);
  const LoginIconFont* fonts = GetLoginIconFont();
  TPainter painter(renderTarget);
  painter.FillRect({0.5f, 0.5f, w, h}, PaletteColor(3));
  painter.StrokeRect({0.5f, 0.5f, w, h}, PaletteColor(23), 1);
  painter.FillRect({0.5f, 0.5f, w, 30}, PaletteColor(23));
  painter.DrawText(Title.c_str(), {37, 0.5f, w, 30}, PaletteColor(3), fonts->Text14, 0, 2);
  painter.DrawLoginIcon(IconGlyph, {15, 5, 30, 22}, PaletteColor(3), fonts->Text17);
  painter.FillRect({10.5f, 40, w - 10, h - 10}, PaletteColor(3));
  const std::wstring text = Text(100);
  painter.DrawTextEx(text.c_str(), {10.5f, 40, w - 10, h - 10}, PaletteColor(9), fonts->Text13, 2, 2);
}

}  // namespace logindesk
