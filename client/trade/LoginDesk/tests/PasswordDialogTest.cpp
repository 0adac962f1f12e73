// The password-change dialog over the ClientLink fake: the order of its
// input checks, the change request and its answer (a trade password logs
// the account out, the second kind keeps it in), the eye icons, and the
// forced change of a login in state 11 with its repeated 'Y' login.
#include <cstring>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Buttons.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "LoginLogic.h"
#include "LoginWindowFixture.h"
#include "PasswordDialog.h"
#include "korvane/ClientLinkApi.h"

namespace logintest {
namespace {

using logindesk::TModifyPassword;

class PasswordDialogTest : public LoginCasesTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoginCasesTest::SetUp());
    Account(L"10001");
  }
  void TearDown() override {
    delete dialog_;
    dialog_ = nullptr;
    LoginWindowTest::TearDown();
  }
  // A login as ClientLink delivers it: the password at byte 181 as the
  // trade hub holds it, decoded (GBK, not raised by 128).
  korvane::TLoginInfo Held(const std::string& user, std::uint8_t state, bool loggedIn,
                           const std::string& gateway = "SimGateway", const std::string& password = "sim123456") {
    korvane::TLoginInfo login = Login(user, state, 0, "S" + user);
    login.IsReady = loggedIn ? 1 : 0;
    std::memcpy(login.Password, password.data(), std::min<std::size_t>(password.size(), 20));
    std::strncpy(login.TradeApi, gateway.c_str(), sizeof login.TradeApi - 1);
    link_.PublishLogin(login);
    return login;
  }
  TModifyPassword* OpenDialog(int mode) {
    dialog_ = new TModifyPassword(mode);
    EXPECT_TRUE(dialog_->Build(L"password", mode == 1 ? mainForm_ : nullptr));
    return dialog_;
  }
  void Type(const wchar_t* old, const wchar_t* fresh, const wchar_t* repeat) {
    if (dialog_->Mode() == 0) dialog_->Edits[0]->SetText(old);
    dialog_->Edits[1]->SetText(fresh);
    dialog_->Edits[2]->SetText(repeat);
  }
  TModifyPassword* dialog_ = nullptr;
};

TEST_F(PasswordDialogTest, TheChecksComeInOrderAndOnlyAPassingChangeIsSent) {
  Held("10001", 2, true);
  Held("10002", 2, false);  // not logged in: not offered
  TModifyPassword* dialog = OpenDialog(0);
  ASSERT_EQ(dialog->Open(1), 1);
  Pump();
  EXPECT_EQ(dialog->AccountBox->GetItems().size(), 1u);
  EXPECT_EQ(dialog->AccountBox->Text, L"10001");
  struct Case {
    const wchar_t *old, *fresh, *repeat;
    const wchar_t* message;
    int focus;  // the edit that takes the focus, -1 none
  } cases[] = {
      {L"", L"a1", L"a1", L"#140", 0},
      {L"sim123456", L"", L"", L"#44", 1},
      {L"sim123456", L"sim123456", L"other", L"#45", 1},  // before the repeat is compared
      {L"sim123456", L"new1", L"new2", L"#46", 2},
      {L"sim123456", L"n\u00e9w", L"n\u00e9w", L"#108", 2},  // even when the repeat matches
      {L"wrong", L"new1", L"new1", L"#47", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.message);
    Type(c.old, c.fresh, c.repeat);
    dialog->OnConfirm();
    EXPECT_EQ(dialog->Message(), c.message);
    if (c.focus >= 0) {
      EXPECT_TRUE(dialog->Edits[c.focus]->IsFocus());
    }
  }
  EXPECT_TRUE(Calls("ChangePassword").empty());
  Type(L"sim123456", L"new1", L"new1");
  dialog->OnConfirm();
  const std::vector<std::string> sent = Calls("ChangePassword");
  ASSERT_EQ(sent.size(), 1u);
  std::string golden(85, '\0');
  golden.replace(0, 5, "10001");
  golden.replace(21, 6, "S10001");
  golden.replace(42, 9, logindesk::MaskNarrow("sim123456"));  // raised by 128, as the hub takes them
  golden.replace(63, 4, logindesk::MaskNarrow("new1"));
  golden[84] = 'T';
  EXPECT_EQ(sent[0], golden);
  EXPECT_EQ(dialog->Message(), L"");
  EXPECT_TRUE(dialog->Popup()->IsShow()) << "it waits for the answer";
}

TEST_F(PasswordDialogTest, ASuccessLogsTheTradePasswordOutAndKeepsTheSecondKindIn) {
  struct Case {
    const char* gateway;
    bool secondKind;
    const wchar_t* old;
    char kind;
    bool loggedOut;
  } cases[] = {{"SimGateway", false, L"sim123456", 'T', true}, {"CindralGateway", true, L"wrong", 'P', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gateway);
    korvane::TLoginInfo login = Held("10001", 2, true, c.gateway);
    TModifyPassword* dialog = OpenDialog(0);
    ASSERT_EQ(dialog->Open(1), 1);
    Pump();
    EXPECT_EQ(dialog->TypeBox->IsShow() != 0, c.secondKind);
    if (c.secondKind) dialog->TypeBox->SetCurSel(1);
    const std::size_t sentBefore = Calls("ChangePassword").size(), outBefore = Calls("TradeLogout").size();
    Type(c.old, L"new1", L"new1");
    dialog->OnConfirm();
    ASSERT_EQ(Calls("ChangePassword").size(), sentBefore + 1) << "kind 'P' does not check the old password here";
    EXPECT_EQ(Calls("ChangePassword").back()[84], c.kind);
    // An error answer: its text in the message line, the dialog stays.
    std::uint8_t error[269] = {};
    std::strcpy(reinterpret_cast<char*>(error) + 68, "refused by the broker");
    logindesk::GetLoginLogic().ForwardPasswordResult(error, &login);
    Pump();
    EXPECT_EQ(dialog->Message(), L"refused by the broker");
    // Success: the box with text 13, and the logout for a trade password.
    logindesk::GetLoginLogic().ForwardPasswordResult(nullptr, &login);
    Pump();
    ASSERT_FALSE(panels_.BoxTexts().empty());
    EXPECT_EQ(panels_.BoxTexts().back(), L"#13");
    EXPECT_EQ(Calls("TradeLogout").size(), outBefore + (c.loggedOut ? 1 : 0));
    if (c.loggedOut) {
      EXPECT_EQ(Calls("TradeLogout").back(), "10001|S10001");
      EXPECT_TRUE(log_.Has(L"LogoutTrade:User=10001"));
    }
    EXPECT_EQ(dialog->Popup(), nullptr) << "closed";
    delete dialog_;
    dialog_ = nullptr;
    Pump();
  }
  EXPECT_FALSE(log_.Has(L"new1"));
  EXPECT_FALSE(log_.Has(L"sim123456"));
}

TEST_F(PasswordDialogTest, TheEyeShowsAndMasksItsEdit) {
  Held("10001", 2, true);
  TModifyPassword* dialog = OpenDialog(0);
  ASSERT_EQ(dialog->Open(1), 1);
  Pump();
  for (bool shown : {true, false}) {
    const D2D_RECT_F eye = dialog->EyeRect(1);
    const int x = static_cast<int>((eye.left + eye.right) / 2), y = static_cast<int>((eye.top + eye.bottom) / 2);
    vorntest::MouseMove(dialog->Popup(), x, y);
    vorntest::MouseDown(dialog->Popup(), x, y);
    vorntest::MouseUp(dialog->Popup(), x, y);
    Pump();
    EXPECT_EQ(dialog->Shown(1), shown);
    EXPECT_EQ(dialog->Edits[1]->GetPasswordChar(), shown ? 0 : L'*');
    EXPECT_EQ(dialog->Edits[2]->GetPasswordChar(), L'*');
  }
  if (HasFailure()) SaveIfFailed(dialog->Popup(), "eye");
}

TEST_F(PasswordDialogTest, TheForcedChangeListsStateElevenLoginsOfListedAccountsAndLogsInWithY) {
  TModifyPassword* dialog = OpenDialog(1);
  Held("10001", 2, false);
  EXPECT_EQ(dialog->Open(1), 0) << "no login must change its password: nothing opens";
  EXPECT_FALSE(dialog->Popup()->IsShow());
  Held("10001", 11, false);
  Held("10002", 11, false);  // no account of the list
  Account(L"10003");
  Held("10003", 2, true);
  ASSERT_EQ(dialog->Open(1), 1);
  Pump();
  ASSERT_EQ(dialog->Logins().size(), 1u);
  EXPECT_STREQ(dialog->Logins()[0].UserNo, "10001");
  EXPECT_TRUE(dialog->IntroShown());
  EXPECT_EQ(dialog->Message(), L"#140");
  wchar_t old[32] = {};
  dialog->Edits[0]->GetText(old, 32);
  EXPECT_STREQ(old, L"sim123456") << "the held password, read-only";
  dialog->OnConfirm();  // leaves the intro
  EXPECT_FALSE(dialog->IntroShown());
  Type(nullptr, L"new\u00e9", L"new\u00e9");
  dialog->OnConfirm();
  EXPECT_EQ(dialog->Message(), L"#108");
  Type(nullptr, L"new1", L"new1");
  dialog->OnConfirm();
  std::vector<std::string> logins;
  for (const auto& c : link_.TradeCalls())
    if (c.op == "TradeLogin") logins.push_back(c.bytes);
  ASSERT_EQ(logins.size(), 1u);
  const auto* info = reinterpret_cast<const korvane::TTradeLoginInfo*>(logins[0].data());
  EXPECT_EQ(info->Flag, 'Y');
  EXPECT_EQ(std::string(info->NewPassword), logindesk::MaskNarrow("new1")) << "the new password +128 a byte";
  EXPECT_FALSE(dialog->Popup()->IsShow()) << "mode 1 hides, to be reused";
  EXPECT_NE(dialog->Popup(), nullptr);
}

// "暂不修改" (the intro's second button, the dialog's second button, the
// close glyph) keeps the password: the repeated login carries the held one
// as its new password, exactly as the account logged in with it.
TEST_F(PasswordDialogTest, KeepingThePasswordLogsInWithYAndTheHeldPasswordAsTheNewOne) {
  Account(L"20001");
  struct Case {
    const char* user;
    std::string password;
    bool leaveIntro;  // the full dialog's second button, else the intro's
  } cases[] = {{"10001", "sim123456", false}, {"20001", "Ab9~x", true}};
  TModifyPassword* dialog = OpenDialog(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    Held(c.user, 11, false, "SimGateway", c.password);
    ASSERT_EQ(dialog->Open(1), 1);
    Pump();
    wchar_t old[32] = {};
    dialog->Edits[0]->GetText(old, 32);
    EXPECT_EQ(std::wstring(old), std::wstring(c.password.begin(), c.password.end())) << "the held password as it is";
    const std::size_t before = link_.TradeCalls().size();
    if (c.leaveIntro) {
      dialog->OnConfirm();
      ASSERT_FALSE(dialog->IntroShown());
      ClickMiddle(dialog->SecondButton);
    } else {
      ClickMiddle(dialog->IntroSecond);
    }
    Pump();
    const auto calls = link_.TradeCalls();
    std::vector<std::string> logins;
    for (std::size_t i = before; i < calls.size(); ++i)
      if (calls[i].op == "TradeLogin") logins.push_back(calls[i].bytes);
    ASSERT_EQ(logins.size(), 1u);
    const auto* info = reinterpret_cast<const korvane::TTradeLoginInfo*>(logins[0].data());
    EXPECT_STREQ(info->UserNo, c.user);
    EXPECT_EQ(info->Flag, 'Y');
    EXPECT_EQ(std::string(info->NewPassword), logindesk::MaskNarrow(c.password))
        << "the held password, raised by 128 as every password the client sends";
    EXPECT_FALSE(dialog->Popup()->IsShow());
    Held(c.user, 2, true, "SimGateway", c.password);  // in now: no longer offered
  }
}

TEST_F(PasswordDialogTest, AStateElevenNoticeOpensTheLoginWindowsDialog) {
  logindesk::TLoginDesk* window = OpenPlain();
  ASSERT_NE(window->PasswordDialog(), nullptr);
  Held("10001", 11, false);
  Notice(Held("10001", 11, false));
  Pump();
  EXPECT_TRUE(window->PasswordDialog()->Popup()->IsShow());
  EXPECT_TRUE(window->PasswordDialog()->IntroShown());
  if (HasFailure()) SaveIfFailed(window->PasswordDialog()->Popup(), "forced");
}

}  // namespace
}  // namespace logintest
