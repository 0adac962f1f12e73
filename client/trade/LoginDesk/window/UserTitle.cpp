#include "UserTitle.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <vector>

#include "Accounts.h"
#include "Catalogue.h"
#include "CheckedFormat.h"
#include "Globals.h"
#include "LoginLogic.h"
#include "LoginPainter.h"
#include "Palette.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"
#include "platform/Codepage.h"

namespace logindesk {

namespace {

std::atomic<unsigned> g_titlePeriodForTest{0};

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The logins ClientLink holds now, refreshed into the login container.
const korvane::TContainer& CurrentLogins() {
  GetLoginContainer().Reload(GetLoginGlobals().clientLink);
  return GetLoginContainer().Items();
}

const korvane::TLoginInfo* FindLogin(const korvane::TContainer& logins, const LoginKey& key) {
  for (int i = 0; i < logins.Count(); ++i) {
    const auto& login = logins.Get<korvane::TLoginInfo>(i);
    if (KeyOfLogin(login) == key) return &login;
  }
  return nullptr;
}

bool LoginWindowOpen() { return GetLoginLogic().LoginWindow() != nullptr; }

}  // namespace

LoginKey KeyOfLogin(const korvane::TLoginInfo& login) {
  return {FieldText(login.UserNo, 0, sizeof login.UserNo), FieldText(login.Sign, 0, sizeof login.Sign)};
}

bool IsBlockingLoginError(int code, std::string_view gateway) {
  std::string upper(gateway);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  switch (code) {
    case 3:
      return StartsWith(upper, "CTP");
    case 10002:
    case 10008:
      return StartsWith(upper, "BRIMDEL") || StartsWith(upper, "CINDRAL");
    case 369064:
      return StartsWith(upper, "HUNDSUN");
    case 3110013:
      return StartsWith(upper, "KINGSTAR");
    default:
      return false;
  }
}

bool IsReconnectTick(int n) {
  if (n < 0) return false;
  if (n >= 600) return n % 20 == 0;
  const int k = (2 * n + 2) / 5;
  const int d = static_cast<int>(std::sqrt(static_cast<double>(k)) - 0.5) + 1;
  return n % d == 0;
}

// ---- TUserReconnect ------------------------------------------------------------

void TUserReconnect::CheckAccountStatus() {
  WriteLogLine(L"[TUserReconnect::CheckAccountStatus-Enter]\r\n");
  const korvane::TContainer& logins = CurrentLogins();
  WriteLogLine(L"[TUserReconnect::CheckAccountStatus]All User:" + std::to_wstring(logins.Count()) + L"\r\n");
  const bool windowOpen = LoginWindowOpen();
  for (int i = 0; i < logins.Count(); ++i) {
    const auto& login = logins.Get<korvane::TLoginInfo>(i);
    const LoginKey key = KeyOfLogin(login);
    if (loggedOut_.count(key) != 0) continue;
    WriteLogLineA("[TUserReconnect::CheckAccountStatus]User:" + key.first + " Sign:" + key.second +
                  " State:" + std::to_string(login.IsLoginOk) + " ReadyCount: " + std::to_string(login.ReadyCount) +
                  "\r\n");
    if (login.IsLoginOk == 0 && login.ReadyCount != 0 && !windowOpen) candidates_.emplace(key, 0);
  }
  WriteLogLine(L"[TUserReconnect::CheckAccountStatus-Exit]\r\n");
}

void TUserReconnect::ResetLogins() {
  candidates_.clear();
  failed_.clear();
  blocked_.clear();
}

void TUserReconnect::MarkFailed(const korvane::TLoginInfo& login) { failed_.insert(KeyOfLogin(login)); }

void TUserReconnect::NoteAccountError(int code, const korvane::TLoginInfo& login) {
  const LoginKey key = KeyOfLogin(login);
  if (code == 1) loggedOut_.insert(key);
  if (IsBlockingLoginError(code, FieldText(login.TradeApi, 0, sizeof login.TradeApi)))
    blocked_.insert(key);
  else if (code == 0)
    blocked_.erase(key);
  if (login.IsLoginOk == 1) loggedOut_.erase(key);
}

bool TUserReconnect::WalkCandidates() {
  const korvane::TContainer& logins = CurrentLogins();
  LoginAccountList& list = GetLoginAccountList();
  // A login sent below may come back here through the flow (an account
  // change, a reset): walk a copy of the keys, look each one up again.
  std::vector<LoginKey> keys;
  for (const auto& entry : candidates_) keys.push_back(entry.first);
  for (const LoginKey& key : keys) {
    auto it = candidates_.find(key);
    if (it == candidates_.end()) continue;
    TLoginAccount* account = list.FindByUser(key.first);
    const korvane::TLoginInfo* login = FindLogin(logins, key);
    if (account == nullptr || account->selected == 0) {
      WriteLogLine(L"[TUserTitle::OnTimer-erase1]\r\n");
      candidates_.erase(it);
      continue;
    }
    if (account->state == 2 || login == nullptr || login->Password[0] == 0) {
      WriteLogLine(L"[TUserTitle::OnTimer-erase2]\r\n");
      candidates_.erase(it);
      continue;
    }
    if (loggedOut_.count(key) != 0) {
      WriteLogLine(L"[TUserTitle::OnTimer-erase3]\r\n");
      candidates_.erase(it);
      continue;
    }
    if (failed_.count(key) != 0) {
      WriteLogLine(L"[TUserTitle::OnTimer-continue]\r\n");
      continue;
    }
    if (blocked_.count(key) != 0) {
      WriteLogLine(L"[TUserTitle::OnTimer-continue2]\r\n");
      continue;
    }
    if (login->IsLoginOk == 1) {
      // Its login is underway (connected, not ready yet: a timed login, a
      // login of another plug-in): another one now would close that
      // session and start over, again at every tick.
      WriteLogLine(L"[TUserTitle::OnTimer-underway]\r\n");
      continue;
    }
    const bool attempt = IsReconnectTick(it->second);
    ++it->second;
    if (attempt) {
      account->timedLogin = 1;  // silent: the login window is not told
      GetLoginLogic().LoginTrade(account, nullptr, 'N');
      WriteLogLine(L"[TUserTitle::OnTimer-LoginTrade]\r\n");
    }
  }
  return !candidates_.empty();
}

// ---- TUserTitle ----------------------------------------------------------------

void TUserTitle::SetPeriodForTest(unsigned ms) { g_titlePeriodForTest = ms; }

TUserTitle::TUserTitle() : THeaderTitle(0), random_(std::random_device{}()) {
  SetUseFocus(0);
  VCBaseCtrl::SetSize(static_cast<float>(UpdateWidth()), 38);
}

std::wstring TUserTitle::TitleText() const {
  const korvane::TContainer& logins = GetLoginContainer().Items();
  std::set<LoginKey> in;
  const korvane::TLoginInfo* one = nullptr;
  for (int i = 0; i < logins.Count(); ++i) {
    const auto& login = logins.Get<korvane::TLoginInfo>(i);
    if (login.IsReady != 1) continue;
    if (in.insert(KeyOfLogin(login)).second) one = &login;
  }
  if (in.size() > 1) {
    // A language text used as a format: only its first "%d" takes the count.
    const std::wstring format = Text(60);
    return korvane::common::FormatChecked(format.c_str(), {static_cast<int>(in.size())});
  }
  if (in.size() == 1) return platform::ToWide(FieldText(one->UserNo, 0, sizeof one->UserNo), platform::kCodePageGbk);
  return Text(61);
}

int TUserTitle::UpdateWidth() {
  const std::wstring text = TitleText();
  const int width = static_cast<int>(korvane::kit::MeasureText(text.c_str(), GetLoginIconFont()->Text14).width) + 35;
  if (korvane::IMainShellApi* shell = GetLoginGlobals().mainShell) shell->SetHeaderCtrlWidth(0, width);
  return width;
}

void TUserTitle::AccountChange(int code, const korvane::TLoginInfo& login) {
  WriteLogLine(L"[TUserTitle::AccountChange-Enter]\r\n");
  WriteLogLineA("ErrorCode=" + std::to_string(code) + ",LoginUser=" + KeyOfLogin(login).first + "\r\n");
  NoteAccountError(code, login);
  CheckAccountStatus();
  RestartTrade();
  UpdateWidth();
  Redraw();
  WriteLogLine(L"[TUserTitle::AccountChange-Exit]\r\n");
}

void TUserTitle::RestartTrade() {
  WriteLogLine(L"[TUserTitle::RestartTrade-Enter]\r\n");
  if (!LoginWindowOpen()) {
    // A generator of its own, seeded from the system's random source: the
    // clock would give every client started in the same second one period.
    const unsigned fixed = g_titlePeriodForTest;
    period_ = fixed != 0 ? fixed : std::uniform_int_distribution<unsigned>(15000, 29999)(random_);
    SetTimer(period_);
  }
  WriteLogLine(L"[TUserTitle::RestartTrade-Exit]\r\n");
}

void TUserTitle::MsgTimer() {
  ++ticks_;
  WriteLogLine(L"[TUserTitle::OnTimer-Enter]\r\n");
  if (!WalkCandidates()) {
    WriteLogLine(L"[TUserTitle::SetTimer]\r\n");
    SetTimer(0);
  }
  WriteLogLine(L"[TUserTitle::OnTimer-Exit]\r\n");
}

void TUserTitle::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PaletteColor(24));
  LoginIconFont* fonts = GetLoginIconFont();
  const std::wstring text = TitleText();
  painter.DrawText(text.c_str(), {18, 0, w, h}, PaletteColor(Hovered() ? 26 : 25), fonts->Text14, 2, 2);
  const float textWidth = korvane::kit::MeasureText(text.c_str(), fonts->Text14).width;
  const float x = (w - textWidth - 30) * 0.5f;
  painter.DrawLoginIcon(fonts->Glyphs[0], {x, 4, x + 18, h}, PaletteColor(25), fonts->Text23);
}


}  // namespace logindesk
