// The login window's tests: the plug-in started with the shared fakes, a
// catalogue of three companies and their sites, the light palette and the
// installation's icon font; the window opened through ShowLoginWindow
// (modal, the test's steps run once it handled its opening message), or
// built directly for the panels' own cases. A failing case saves the
// window as logindesk-<test>.png.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Catalogue.h"
#include "LoginDeskFixture.h"
#include "LoginWindow.h"
#include "Panels.h"
#include "TestForms.h"

namespace logintest {

class LoginWindowTest : public LoginDeskTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The catalogue: companies SIM (kind 1) and XONE 1157 (kind 1), sites
  // SimFront and SimFrontEtf in SIM's group 01, XOneSite of 1157.
  void Catalogue();
  // ShowLoginWindow(0) with `steps` run inside the window's modal loop; the
  // window is closed afterwards if the steps left it open. False when no
  // window opened.
  bool RunInWindow(const std::function<void(logindesk::TLoginDesk*)>& steps);
  // A window built and shown without the modal loop.
  logindesk::TLoginDesk* OpenPlain();
  void SaveIfFailed(VLForm* form, const char* tag);
  static void Click(VLCtrl* ctrl, float x, float y);
  static void ClickMiddle(VLCtrl* ctrl);
  void Key(VLForm* form, unsigned vkey) const;
  logindesk::TLoginAccount* Account(const std::wstring& user, const std::string& siteKey = "SIM01SimFront");
  std::vector<std::string> LoginUsers() const;  // users of the TradeLogin requests, in order
  // An edit's text (63 characters at most).
  static std::wstring EditTextOf(VCEdit* edit);

  logindesk::TLoginDesk* plain_ = nullptr;
};

// The cases of the login window's panels and dialogs: the plug-in started,
// the catalogue in place and no stored accounts.
class LoginCasesTest : public LoginWindowTest {
 protected:
  void SetUp() override;
  // Account 10001 of SIM01SimFront, signed "S1".
  logindesk::TLoginAccount* SignedAccount();
};

}  // namespace logintest
