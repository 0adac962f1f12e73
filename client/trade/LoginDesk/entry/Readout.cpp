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
#include "QuotePanels.h"
#include "QuoteTitle.h"
#include "Startup.h"
#include "WindowText.h"
#include "korvane/PluginApi.h"
#include "platform/Codepage.h"

namespace {

std::string ReadoutUtf8(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageUtf8); }

}  // namespace

// "none" without a login window, else "open panel <0 single|1 multi|2
// editor|3 quote login|4 QR> site <site box text> user <user edit text> state <the first
// account's state> message <its message>", the texts UTF-8 with spaces as '_'. Answers the
// length written, -1 for a null buffer.
KORVANE_EXPORT int LoginDeskWindowState(korvane::IAuthent*, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  std::string text = "none";
  auto* window = dynamic_cast<logindesk::TLoginDesk*>(logindesk::GetLoginLogic().LoginWindow());
  if (window != nullptr) {
    const VCPanel* current = window->Current();
    const int panel = current == window->Single() ? 0
                      : current == window->Multi() ? 1
                      : current == window->Editor() ? 2
                      : current == static_cast<const VCPanel*>(window->Quote()) ? 3
                                                                            : 4;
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
