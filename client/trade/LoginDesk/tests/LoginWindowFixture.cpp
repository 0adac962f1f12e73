/*
 * Runs test steps against a live login window and hands back what a case checks. A window comes
 * from ShowLoginWindow, with the steps called through the opened hook, or from OpenPlain, which
 * keeps it in plain_ so that TearDown can close it. The input helpers pump after sending, so the
 * next line of a case sees the result. Start and the sites have to be in place before a window
 * that shows them; LoginCasesTest does both in its SetUp.
 */
#include "LoginWindowFixture.h"

#include <cstring>

#include "Globals.h"
#include "LoginLogic.h"
#include "LoginPainter.h"
#include "Palette.h"
#include "Startup.h"
#include "platform/Codepage.h"

namespace logintest {

void LoginWindowTest::SetUp() {
  LoginDeskTest::SetUp();
  logindesk::FillLoginPalette(0);
  if (!logindesk::GetLoginIconFont()->IconFile) logindesk::InstallLoginIconFont(KORVANE_DIST);
  mainForm_->Show();
}

void LoginWindowTest::TearDown() {
  // The hook's lambdas capture locals of the case by reference. After a failed ASSERT the case
  // returns with the hook still set, so it is dropped here before those locals could be used
  // again.
  logindesk::TLoginDesk::SetOpenedHookForTest(nullptr);
  // A window that already closed itself is no longer the logic's window, so it is neither drawn
  // nor closed a second time.
  if (plain_ != nullptr && logindesk::GetLoginLogic().LoginWindow() == plain_) {
    SaveIfFailed(plain_, "window");
    plain_->CloseLogin();
  }
  Pump();
  LoginDeskTest::TearDown();
}

void LoginWindowTest::Catalogue() {
  link_.AddCompany("SIM", "Sim Futures", 1);
  link_.AddCompany("1157", "XOne Futures", 1);
  korvane::TSiteInfo xone = Site("1157", "02", "XOneSite", "XOneGateway");
  ReadyWith({Site("SIM", "01", "SimFront", "SimGateway"), Site("SIM", "01", "SimFrontEtf", "SimGateway"), xone});
}

bool LoginWindowTest::RunInWindow(const std::function<void(logindesk::TLoginDesk*)>& steps) {
  bool opened = false;
  logindesk::TLoginDesk::SetOpenedHookForTest([&](logindesk::TLoginDesk* window) {
    opened = true;
    Pump();
    steps(window);
    Pump();
    // The steps may have closed the window themselves. One still registered is closed here, or the
    // modal run would go on.
    if (logindesk::GetLoginLogic().LoginWindow() == window) {
      SaveIfFailed(window, "window");
      window->CloseLogin();
    }
  });
  const bool shown = logindesk::ShowLoginWindow(0);
  logindesk::TLoginDesk::SetOpenedHookForTest(nullptr);
  Pump();
  return shown && opened;
}

logindesk::TLoginDesk* LoginWindowTest::OpenPlain() {
  // Start() loads the icon font of the test's own folder, which has none.
  if (!logindesk::GetLoginIconFont()->IconFile) logindesk::InstallLoginIconFont(KORVANE_DIST);
  logindesk::GetLoginAccountList().EnsureDefault();
  plain_ = new logindesk::TLoginDesk(1);
  // TearDown and the cases compare plain_ with LoginWindow(), so the window is registered here by
  // hand.
  logindesk::GetLoginLogic().SetLoginWindow(plain_);
  plain_->SetPos(120, 80);
  plain_->SetSize(650, 400);
  plain_->Show();
  Pump();
  return plain_;
}

void LoginWindowTest::SaveIfFailed(VLForm* form, const char* tag) {
  if (!HasFailure() || form == nullptr) return;
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  vorntest::BackBuffer(form)->SavePng("logindesk-" + name + "-" + tag + ".png");
}

void LoginWindowTest::Click(VLCtrl* ctrl, float x, float y) {
  float fx = 0, fy = 0;
  ctrl->GetFormPos(fx, fy);
  VLForm* form = ctrl->GetOwnerForm();
  // Control position plus offset, cut to whole pixels: a control at 100.5 clicked at 10.25 gives
  // 110.
  const int cx = static_cast<int>(fx + x), cy = static_cast<int>(fy + y);
  vorntest::MouseMove(form, cx, cy);
  vorntest::MouseDown(form, cx, cy);
  vorntest::MouseUp(form, cx, cy);
  Pump();
}

void LoginWindowTest::ClickMiddle(VLCtrl* ctrl) {
  float w = 0, h = 0;
  ctrl->GetSize(w, h);
  Click(ctrl, w / 2, h / 2);
}

void LoginWindowTest::Key(VLForm* form, unsigned vkey) const {
  vorntest::KeyDown(form, vkey);
  vorntest::KeyUp(form, vkey);
  Pump();
}

logindesk::TLoginAccount* LoginWindowTest::Account(const std::wstring& user, const std::string& siteKey) {
  return AddAccount(user, siteKey);
}

std::wstring LoginWindowTest::EditTextOf(VCEdit* edit) {
  wchar_t buffer[64] = {};
  edit->GetText(buffer, 64);
  return buffer;
}

void LoginCasesTest::SetUp() {
  LoginWindowTest::SetUp();
  // A failed ASSERT in SetUp makes GoogleTest skip the case's body; TearDown still runs.
  ASSERT_TRUE(Start());
  Catalogue();
  logindesk::GetLoginAccountList().Clear();
}

logindesk::TLoginAccount* LoginCasesTest::SignedAccount() {
  logindesk::TLoginAccount* account = Account(L"10001");
  std::strcpy(account->sign, "S1");
  return account;
}

std::vector<std::string> LoginWindowTest::LoginUsers() const {
  std::vector<std::string> users;
  for (const auto& c : link_.TradeCalls())
    if (c.op == "TradeLogin") users.push_back(std::string(c.bytes.c_str() + offsetof(korvane::TTradeLoginInfo, UserNo)));
  return users;
}

}  // namespace logintest
