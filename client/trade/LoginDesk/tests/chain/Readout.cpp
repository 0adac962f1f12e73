// What the login window shows, read by name from outside the plug-in: an
// end-to-end test's probe, loaded into the same client, finds these entry
// points in LoginDesk.so through the API object and reports to its test.
// UI thread only, as the window is. Nothing here reports a password (of
// the quote panel's only whether it is empty).
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "Accounts.h"
#include "Credentials.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "LoginLogic.h"
#include "LoginWindow.h"
#include "Panels.h"
#include "PasswordDialog.h"
#include "QuotePanels.h"
#include "QuoteTitle.h"
#include "Startup.h"
#include "UserTitle.h"
#include "WindowText.h"
#include "korvane/PluginApi.h"
#include "platform/Codepage.h"

namespace {

std::string ReadoutUtf8(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageUtf8); }

// A read-out word: UTF-8, spaces as '_', "-" when empty.
std::string ReadoutWord(const std::wstring& text) {
  std::string s = ReadoutUtf8(text);
  std::replace(s.begin(), s.end(), ' ', '_');
  return s.empty() ? std::string("-") : s;
}

int ReadoutCopy(const std::string& text, char* out, int size) {
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

// The users of a set of logins, comma-separated, "-" when none.
template <typename Keys>
std::string ReadoutUsers(const Keys& keys) {
  std::string out;
  for (const auto& key : keys) out += (out.empty() ? "" : ",") + key.first;
  return out.empty() ? std::string("-") : out;
}

// The password dialog LoginLogic holds, while its form is shown.
logindesk::TModifyPassword* ShownPasswordDialog() {
  logindesk::LoginLogic& logic = logindesk::GetLoginLogic();
  std::lock_guard<std::recursive_mutex> guard(logic.lock);
  logindesk::TModifyPassword* dialog = logic.passwordDialog;
  return dialog != nullptr && dialog->Popup() != nullptr && dialog->Popup()->IsShow() ? dialog : nullptr;
}

}  // namespace

// "none" without a login window, else "open panel <0 single|1 multi|2
// editor|3 quote login|4 QR> ...", the texts UTF-8 with spaces as '_' ("-"
// when empty). The trade panels go on "site <site box text> user <user edit
// text> state <the first account's state> message <its message>"; the quote
// panel "user <user edit text> password <empty|set> error <the quote
// login's last error> message <its message line>". Answers the length
// written, -1 for a null buffer.
KORVANE_EXPORT int LoginDeskWindowState(korvane::IAuthent*, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  std::string text = "none";
  auto* window = dynamic_cast<logindesk::TLoginDesk*>(logindesk::GetLoginLogic().LoginWindow());
  if (window != nullptr) {
    const VCPanel* current = window->Current();
    logindesk::TAuthentPanel* quote = window->Quote();
    const int panel = current == window->Single() ? 0
                      : current == window->Multi() ? 1
                      : current == window->Editor() ? 2
                      : current == static_cast<const VCPanel*>(quote) ? 3
                                                                      : 4;
    text = "open panel " + std::to_string(panel);
    if (panel == 3) {
      std::wstring typed = logindesk::EditText(quote->PasswordEdit, 20);
      const bool password = !typed.empty();
      logindesk::Wipe(typed);
      text += " user " + ReadoutWord(logindesk::EditText(quote->UserEdit, 20)) + " password " +
              (password ? "set" : "empty") + " error " +
              std::to_string(logindesk::GetQuoteAuthState().lastError) + " message " + ReadoutWord(quote->Message());
    } else {
      logindesk::SinglePanel* single = window->Single();
      const logindesk::TLoginAccount* account = single->Account();
      text += " site " + ReadoutWord(single->SiteBox->Text) + " user " + ReadoutWord(single->UserText()) + " state " +
              std::to_string(account != nullptr ? account->state : -1) + " message " +
              ReadoutWord(account != nullptr ? account->message : std::wstring());
    }
  }
  return ReadoutCopy(text, out, size);
}

// "none" while no password dialog is shown, else "open mode <0|1> intro
// <0|1> users <the account box's users, comma-separated> message <its
// message line>".
KORVANE_EXPORT int LoginDeskPasswordState(korvane::IAuthent*, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  std::string text = "none";
  if (logindesk::TModifyPassword* dialog = ShownPasswordDialog()) {
    std::string users;
    for (const auto& item : dialog->AccountBox->GetItems())
      users += (users.empty() ? "" : ",") + ReadoutUtf8(item.text);
    text = "open mode " + std::to_string(dialog->Mode()) + " intro " + (dialog->IntroShown() ? "1" : "0") +
           " users " + (users.empty() ? std::string("-") : users) + " message " + ReadoutWord(dialog->Message());
  }
  return ReadoutCopy(text, out, size);
}

// The shown password dialog's form (input goes there), null without one.
KORVANE_EXPORT VLForm* LoginDeskPasswordForm(korvane::IAuthent*) {
  logindesk::TModifyPassword* dialog = ShownPasswordDialog();
  return dialog != nullptr ? dialog->Popup() : nullptr;
}

// The trade header button's reconnect: "period <ms> ticks <timer ticks so
// far> candidates <user:attempt counter,...> blocked <users> loggedout
// <users>" ("-" for an empty set); "none" without the button.
KORVANE_EXPORT int LoginDeskReconnectState(korvane::IAuthent*, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  std::string text = "none";
  if (logindesk::TUserTitle* title = logindesk::TradeTitle()) {
    std::string candidates;
    for (const auto& [key, count] : title->Candidates())
      candidates += (candidates.empty() ? "" : ",") + key.first + ":" + std::to_string(count);
    text = "period " + std::to_string(title->Period()) + " ticks " + std::to_string(title->Ticks()) +
           " candidates " + (candidates.empty() ? std::string("-") : candidates) + " blocked " +
           ReadoutUsers(title->Blocked()) + " loggedout " + ReadoutUsers(title->LoggedOut());
  }
  return ReadoutCopy(text, out, size);
}

// A fixed reconnect period for the next arming of the timer (0: the random
// one again), so that a test's ticks come within seconds.
KORVANE_EXPORT void LoginDeskSetReconnectPeriod(korvane::IAuthent*, unsigned ms) {
  logindesk::TUserTitle::SetPeriodForTest(ms);
}

// LoginDesk's trade accounts as the UI thread has applied their logins:
// "<user>:<state>" each (TLoginAccount::state, 2 once in), comma-separated,
// "-" without accounts. A login ClientLink reports ready is applied on the
// UI thread later; a test that means LoginDesk's own state reads it here.
KORVANE_EXPORT int LoginDeskAccountState(korvane::IAuthent*, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  std::string text;
  logindesk::LoginAccountList& list = logindesk::GetLoginAccountList();
  {
    std::lock_guard<std::recursive_mutex> guard(list.lock);
    for (const auto& account : list.accounts)
      text += (text.empty() ? "" : ",") + ReadoutWord(account->user) + ":" + std::to_string(account->state);
  }
  return ReadoutCopy(text.empty() ? std::string("-") : text, out, size);
}

// The login window's form now (input goes there), null without one.
KORVANE_EXPORT VLForm* LoginDeskWindowForm(korvane::IAuthent*) { return logindesk::GetLoginLogic().LoginWindow(); }

// The quote header button's centre and a point of its badge, in the
// coordinates of the form it lies on (MainShell's main form), into out[4];
// 0 when it is on no form.
KORVANE_EXPORT int LoginDeskQuoteTitlePoints(korvane::IAuthent*, int* out) {
  logindesk::TQuoteTitle* title = logindesk::QuoteTitle();
  float x = 0, y = 0, w = 0, h = 0;
  if (out == nullptr || title == nullptr || !title->GetFormPos(x, y)) return 0;
  title->GetSize(w, h);
  const D2D_POINT_2F badge = title->BadgePoint();
  out[0] = static_cast<int>(x + w / 2);
  out[1] = static_cast<int>(y + h / 2);
  out[2] = static_cast<int>(x + badge.x);
  out[3] = static_cast<int>(y + badge.y);
  return 1;
}
