// What the login window shows, read by name from outside the plug-in: an
// end-to-end test's probe, loaded into the same client, finds these entry
// points in LoginDesk.so through the API object and reports to its test.
// UI thread only, as the window is. Nothing here reads a password.
#include <algorithm>
#include <cstring>
#include <string>

#include "Accounts.h"
#include "LoginCtrls.h"
#include "LoginLogic.h"
#include "LoginWindow.h"
#include "Panels.h"
#include "WindowText.h"
#include "korvane/PluginApi.h"
#include "platform/Codepage.h"

namespace {

std::string ReadoutUtf8(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageUtf8); }

}  // namespace

// "none" without a login window, else "open panel <0 single|1 multi|2
// editor> site <site box text> user <user edit text> state <the first
// account's state> message <its message>", the texts UTF-8 with spaces as '_'. Answers the
// length written, -1 for a null buffer.
KORVANE_EXPORT int LoginDeskWindowState(korvane::IAuthent*, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  std::string text = "none";
  auto* window = dynamic_cast<logindesk::TLoginDesk*>(logindesk::GetLoginLogic().LoginWindow());
  if (window != nullptr) {
    const int panel = window->Current() == window->Single() ? 0 : window->Current() == window->Multi() ? 1 : 2;
    logindesk::SinglePanel* single = window->Single();
    const logindesk::TLoginAccount* account = single->Account();
    auto word = [](std::string s) {
      std::replace(s.begin(), s.end(), ' ', '_');
      return s.empty() ? std::string("-") : s;
    };
    text = "open panel " + std::to_string(panel) + " site " + word(ReadoutUtf8(single->SiteBox->Text)) + " user " +
           word(ReadoutUtf8(single->UserText())) + " state " + std::to_string(account != nullptr ? account->state : -1) +
           " message " +
           word(ReadoutUtf8(account != nullptr ? account->message : std::wstring()));
  }
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

// The login window's form now (input goes there), null without one.
KORVANE_EXPORT VLForm* LoginDeskWindowForm(korvane::IAuthent*) { return logindesk::GetLoginLogic().LoginWindow(); }
