#include <algorithm>
#include <cstring>

#include "Buttons.h"
#include "Credentials.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "LoginPainter.h"
#include "Palette.h"
#include "QuotePanels.h"
#include "QuoteTitle.h"
#include "Routines.h"
#include "Startup.h"
#include "WindowText.h"
#include "korvane/ClientLinkApi.h"
#include "platform/Codepage.h"

namespace logindesk {

namespace {

std::string QuoteField(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// The GBK form of an edit's text into a 21-byte field when it fits with its
// terminator; false (the field unchanged) otherwise.
bool StoreGbk(char (&field)[21], const std::wstring& text) {
  std::string gbk = platform::FromWide(text, platform::kCodePageGbk);
  const bool fits = gbk.size() < sizeof field;
  if (fits) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, gbk.data(), gbk.size());
  }
  Wipe(gbk);
  return fits;
}

void MaskField(char (&field)[21]) {
  for (std::size_t i = 0; i < sizeof field && field[i] != 0; ++i)
    field[i] = static_cast<char>(static_cast<unsigned char>(field[i]) + 128);
}

}  // namespace

TAuthentPanel::TAuthentPanel() {
  SetUseFocus(1);
  const bool english = GetLoginGlobals().languageId == 1033;
  UserEdit = NewEdit(this, 338, 34, VC_V_ALIGN_BOTTOM, 20, false);
  UserEdit->SetPos(157, 31);
  UserEdit->SetTipText(Text(65).c_str());
  PasswordEdit = NewEdit(this, 338, 34, VC_V_ALIGN_BOTTOM, 20, true);
  PasswordEdit->SetPos(157, 74);
  PasswordEdit->SetTipText(Text(66).c_str());
  LoginButton = NewButton(this, Text(59).c_str(), TButton::kPlain);
  LoginButton->SetPos(157, 217);
  LoginButton->SetSize(336, 31);
  RememberCheck = NewCheck(this, Text(63).c_str());
  RememberCheck->SetPos(157, 165);
  RememberCheck->SetSize(english ? 125 : 90, 23);
  RememberCheck->Owner = this;
  StoreLink = NewButton(this, Text(64).c_str(), TButton::kLink);
  StoreLink->SetPos(420, 165);
  StoreLink->SetSize(english ? 83 : 70, 23);
  StoreLink->Align = 1;
  StoreLink->SetTextColor(PaletteColor(10), VC_STATUS_ALL);
  StoreLink->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  TAuthentPanel::BindEvents();

  QuoteCredentialStore& store = GetQuoteCredentialStore();
  {
    std::lock_guard<std::mutex> guard(store.lock);
    const std::string user = QuoteField(store.user, sizeof store.user);
    if (user != "test") {
      UserEdit->SetText(platform::ToWide(user, platform::kCodePageGbk).c_str());
      std::wstring wide = UnmaskNarrowToWide(store.password, sizeof store.password);
      PasswordEdit->SetText(wide.c_str());
      Wipe(wide);
      RememberCheck->SetChecked(store.remember != 0 ? 1 : 0);
    }
  }
  if (GetQuoteAuthState().authenticated != 0) {
    UserEdit->SetEnabled(0);
    PasswordEdit->SetEnabled(0);
    LoginButton->SetCaption(Text(23).c_str());
  } else {
    ShowStatus();
  }
}

TAuthentPanel::~TAuthentPanel() {
  if (!Used) return;
  SaveFields();
  QuoteCredentialStore& store = GetQuoteCredentialStore();
  QuoteAuthState& state = GetQuoteAuthState();
  {
    std::lock_guard<std::mutex> guard(store.lock);
    std::memcpy(state.user, store.user, sizeof state.user);
    std::memcpy(state.password, store.password, sizeof state.password);
  }
  if (TQuoteTitle* title = QuoteTitle()) {
    title->SetSize(static_cast<float>(title->UpdateWidth()), 38);
    title->Redraw();
  }
}

void TAuthentPanel::BindEvents() {
  auto* self = static_cast<VCCallback*>(this);
  for (TButton* b : {LoginButton, StoreLink}) b->SetOnClick(self, static_cast<VCOnMouse>(&TAuthentPanel::OnClick));
}

void TAuthentPanel::SaveFields() {
  std::wstring user = EditText(UserEdit, 20), password = EditText(PasswordEdit, 20);
  QuoteCredentialStore& store = GetQuoteCredentialStore();
  {
    std::lock_guard<std::mutex> guard(store.lock);
    StoreGbk(store.user, user);
    // The stored password is masked; a password that does not fit keeps
    // the old (masked) one.
    char plain[21] = {};
    if (StoreGbk(plain, password)) {
      MaskField(plain);
      std::memcpy(store.password, plain, sizeof plain);
    }
    Wipe(plain, sizeof plain);
    store.remember = RememberCheck->GetChecked() != 0 ? 1 : 0;
  }
  Wipe(password);
  if (!SaveQuoteAccount()) WriteLogLine(L"[TAuthentPanel] the quote account file could not be saved\r\n");
}

void TAuthentPanel::ShowStatus() {
  message_ = GetQuoteAuthState().statusText;
  Redraw();
}

void TAuthentPanel::OnMessage(int msg, std::int64_t, std::int64_t) {
  if (msg == 1329) SaveFields();  // the remember check
}

void TAuthentPanel::OnClick(void* sender, unsigned short, int, int) {
  if (sender == StoreLink) {
    const std::string& address = GetCredentialSettings().webStore;
    if (!address.empty()) OpenUrl(platform::ToWide(address, platform::kCodePageUtf8));
    return;
  }
  if (sender == LoginButton) Login();
}

void TAuthentPanel::Login() {
  QuoteAuthState& state = GetQuoteAuthState();
  message_.clear();
  state.statusText.clear();
  SaveFields();
  LoginButton->SetEnabled(0);
  korvane::IClientLink* link = GetLoginGlobals().clientLink;
  if (state.started != 0 && state.authenticated != 0) {
    const std::string user = QuoteField(state.user, sizeof state.user);
    if (link != nullptr) link->QuoteAuthLogout(user.c_str());
    LoginButton->SetCaption(Text(59).c_str());
    Redraw();
    return;
  }
  char user[21] = {}, masked[21] = {};
  QuoteCredentialStore& store = GetQuoteCredentialStore();
  {
    std::lock_guard<std::mutex> guard(store.lock);
    std::memcpy(user, store.user, sizeof user);
    std::memcpy(masked, store.password, sizeof masked);
  }
  user[20] = masked[20] = 0;
  if (user[0] != 0 && masked[0] != 0) {
    std::memcpy(state.user, user, sizeof state.user);
    std::memcpy(state.password, masked, sizeof state.password);
    state.started = 1;
    char plain[21] = {};
    for (std::size_t i = 0; i < 20 && masked[i] != 0; ++i)
      plain[i] = static_cast<char>(static_cast<unsigned char>(masked[i]) - 128);
    // ClientLink encodes the password itself; the plain copy goes at once.
    if (link != nullptr) link->QuoteAuthLogin(user, plain);
    Wipe(plain, sizeof plain);
  } else {
    LoginButton->SetEnabled(1);
    message_ = Text(104);
    state.authenticated = 0;
    state.lastError = 999;
    state.statusText = Text(104);
  }
  Wipe(masked, sizeof masked);
  Redraw();
}

void TAuthentPanel::OnStateNotice() {
  LoginButton->SetCaption(Text(59).c_str());
  LoginButton->SetEnabled(1);
  if (GetQuoteAuthState().authenticated == 0) {
    UserEdit->SetEnabled(1);
    PasswordEdit->SetEnabled(1);
  }
  Redraw();
}

void TAuthentPanel::OnShown() {
  if (EditText(UserEdit, 20).empty()) {
    UserEdit->SetFocus();
    return;
  }
  std::wstring password = EditText(PasswordEdit, 20);
  const bool empty = password.empty();
  Wipe(password);
  if (empty) PasswordEdit->SetFocus();
}

void TAuthentPanel::MsgDraw(void* renderTarget) {
  VCPanel::MsgDraw(renderTarget);
  if (message_.empty()) return;
  TPainter painter(renderTarget);
  painter.DrawTextEx(message_.c_str(), {157, 195, 493, 317}, PaletteColor(GetQuoteAuthState().lastError != 0 ? 5 : 9),
                     GetLoginIconFont()->Text13, 2, 0);
}

}  // namespace logindesk
