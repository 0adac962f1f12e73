// The second-verification and certificate PIN dialogs over the ClientLink
// fake: the methods and their masked addresses, the code requests and their
// flags, the countdown, the login answers, the close glyph; the PIN checks,
// the repeated 'A' login and the PIN reset record.
#include <cstring>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Buttons.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "LoginLogic.h"
#include "LoginWindowFixture.h"
#include "RecordingWindow.h"
#include "VerifyDialogs.h"
#include "korvane/ClientLinkApi.h"

namespace logintest {
namespace {

using logindesk::TCertificateApply;
using logindesk::TSecondVertify;

// One method record of the verification notice.
std::string Method(const std::string& user, const std::string& sign, char letter, const std::string& addresses) {
  // The record has a fixed 244 bytes, and the addresses have the 201 bytes from 43 on, separated
  // by semicolons. Each replace swaps equal lengths; a longer list would stretch the record and
  // shift those appended after it.
  std::string r(244, '\0');
  r.replace(0, user.size(), user);
  r.replace(21, sign.size(), sign);
  r[42] = letter;
  r.replace(43, addresses.size(), addresses);
  return r;
}

class VerifyDialogsTest : public LoginCasesTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoginCasesTest::SetUp());
    account_ = SignedAccount();
  }
  // The dialogs were built on mainForm_ and go before the base teardown. Deleting null does
  // nothing, so a test may leave either one unused, but one that frees a dialog itself has to
  // reset the pointer.
  void TearDown() override {
    delete verify_;
    verify_ = nullptr;
    delete certificate_;
    certificate_ = nullptr;
    LoginWindowTest::TearDown();
  }
  // Hands out the dialog while the fixture keeps ownership. A second call overwrites verify_, so
  // the earlier dialog must be deleted first. The records are often a temporary that dies with the
  // calling statement, so the dialog cannot rely on those bytes afterwards.
  TSecondVertify* Verify(const std::string& records) {
    verify_ = new TSecondVertify();
    EXPECT_TRUE(verify_->Build(mainForm_));
    verify_->Setup(reinterpret_cast<const std::uint8_t*>(records.data()), static_cast<int>(records.size() / 244));
    verify_->Show(true);
    Pump();
    return verify_;
  }
  logindesk::TLoginAccount* account_ = nullptr;
  TSecondVertify* verify_ = nullptr;
  TCertificateApply* certificate_ = nullptr;
};

TEST_F(VerifyDialogsTest, TotpAloneHidesTheAddressesWidensTheCodeAndEnablesConfirm) {
  TSecondVertify* dialog = Verify(Method("10001", "S1", 'T', ""));
  EXPECT_EQ(dialog->MethodBox->Text, L"TOTP");
  EXPECT_FALSE(dialog->AddressBox->IsShow());
  float w = 0, h = 0;
  dialog->CodeEdit->GetSize(w, h);
  EXPECT_EQ(w, 320);
  // With TOTP there is no code to send, so confirming is possible at once and the button that asks
  // for a code stays off.
  EXPECT_TRUE(dialog->ConfirmButton->GetEnabled());
  EXPECT_FALSE(dialog->CodeButton->GetEnabled());
  // The check request: the code cut to 10 bytes, trust 'N', kind 'O'.
  dialog->CodeEdit->SetText(L"123456789012");
  dialog->TrustCheck->SetChecked(1);
  dialog->Confirm();
  ASSERT_EQ(Calls("CheckVerificationCode").size(), 1u);
  // The code's ten bytes end at 51 and the zero at 52 closes the field, followed by the two
  // letters that fill the 55 bytes. The whole record is compared.
  std::string golden(55, '\0');
  golden.replace(0, 5, "10001");
  golden.replace(21, 2, "S1");
  golden.replace(42, 10, "1234567890");
  golden[53] = 'N';
  golden[54] = 'O';
  EXPECT_EQ(Calls("CheckVerificationCode")[0], golden);
  EXPECT_TRUE(dialog->Waiting());
  // The method record carries only the user and the session, so the company and site names in the
  // header have to be looked up.
  EXPECT_EQ(dialog->Header(), L"10001 Sim Futures SimFront site");
}

TEST_F(VerifyDialogsTest, PhonesAreOfferedMaskedAndARepeatedLetterKeepsItsFirstList) {
  TSecondVertify* dialog = Verify(Method("10001", "S1", 'S', "13812345678;13900001111") +
                                  Method("10001", "S1", 'S', "15000000000") +
                                  Method("10001", "S1", 'W', "wx-id"));
  // Three records give two methods: the second 'S' adds neither an entry nor its phone
  // 15000000000, as the address list below shows.
  ASSERT_EQ(dialog->MethodBox->GetItems().size(), 2u);
  EXPECT_EQ(dialog->MethodBox->Text, L"#55");
  std::vector<std::wstring> shown;
  for (const auto& item : dialog->AddressBox->GetItems()) shown.push_back(item.text);
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"138123***78", L"139000***11"}));
  EXPECT_TRUE(dialog->AddressBox->IsShow());
  EXPECT_TRUE(dialog->CodeButton->GetEnabled());
  // Unlike with TOTP, confirming has to wait until a code has gone out.
  EXPECT_FALSE(dialog->ConfirmButton->GetEnabled());
  // Asking sends the address as received, with the method letter.
  dialog->AskCode();
  ASSERT_EQ(Calls("QryVerificationCode").size(), 1u);
  const std::string ask = Calls("QryVerificationCode")[0];
  EXPECT_EQ(ask[42], 'S');
  EXPECT_STREQ(ask.c_str() + 43, "13812345678");
  // The button goes off with the request itself, before any answer, so a second request cannot be
  // clicked in between.
  EXPECT_FALSE(dialog->CodeButton->GetEnabled());
  // The code went out: a 60 s countdown on the button, then enabled again.
  std::string sent(55, '\0');
  sent.replace(42, 8, "138***78");
  dialog->OnCodeSent(reinterpret_cast<const std::uint8_t*>(sent.data()), sent.size());
  EXPECT_EQ(dialog->CodeButton->Caption(), L"#54(60s)");
  EXPECT_TRUE(dialog->ConfirmButton->GetEnabled());
  // The caption starts at 60 s, so 59 ticks leave 1 s with the button still off; the sixtieth
  // restores the plain caption and enables it.
  for (int i = 0; i < 59; ++i) dialog->OnTimer();
  EXPECT_EQ(dialog->CodeButton->Caption(), L"#54(1s)");
  EXPECT_FALSE(dialog->CodeButton->GetEnabled());
  dialog->OnTimer();
  EXPECT_EQ(dialog->CodeButton->Caption(), L"#54");
  EXPECT_TRUE(dialog->CodeButton->GetEnabled());
  // The trust box unticked: 'T' and 'T'.
  dialog->Confirm();
  ASSERT_EQ(Calls("CheckVerificationCode").size(), 1u);
  EXPECT_EQ(Calls("CheckVerificationCode")[0][53], 'T');
  EXPECT_EQ(Calls("CheckVerificationCode")[0][54], 'T');
}

TEST_F(VerifyDialogsTest, TheLoginAnswerWhileWaitingShowsItsTextOrHidesTheDialog) {
  logindesk::TLoginDesk* window = OpenPlain();
  // This dialog belongs to the login window, so it is not stored in verify_, which TearDown would
  // delete.
  TSecondVertify* dialog = window->VerifyDialog();
  ASSERT_NE(dialog, nullptr);
  // State 12 asks for the methods; their notice shows the dialog.
  Notice(Login("10001", 12, 0, "S1"));
  ASSERT_EQ(Calls("QryTrade30D0").size(), 1u);
  const std::string methods = Method("10001", "S1", 'T', "");
  logindesk::GetTradeSpi().OnTrade30D0(methods.data(), 1, 0);  // as ClientLink's reader calls it
  Pump();
  ASSERT_TRUE(dialog->Popup()->IsShow());
  // Confirming sets the dialog waiting, which makes it the receiver of the login notices that
  // follow.
  dialog->Confirm();
  struct Case {
    int code;
    const wchar_t* message;
  } cases[] = {{14002, L"#9"}, {5, L"#8"}};
  // The notice's own text "refused" is not shown: 14002 has a fixed text and other errors share
  // #8. One Confirm serves both rounds, so a refusal leaves the dialog waiting.
  for (const Case& c : cases) {
    Notice(Login("10001", 2, c.code, "S1", "refused"));
    EXPECT_EQ(dialog->Message(), c.message);
    EXPECT_TRUE(dialog->Popup()->IsShow());
  }
  Notice(Login("10001", 2, 0, "S1"));
  // Success only hides the popup; it still exists, unlike that of a closed certificate dialog,
  // which becomes null.
  EXPECT_FALSE(dialog->Popup()->IsShow());
}

TEST_F(VerifyDialogsTest, TheCloseGlyphEndsTheLoginUnlessItIsATimedOne) {
  struct Case {
    std::uint8_t timed;
    int done;
  } cases[] = {{0, 1}, {1, 0}};
  for (const Case& c : cases) {
    auto* window = new RecordingWindow();  // a form: Close frees it
    // The recording form stands in as the login window, so the end-of-login message can be counted
    // instead of acted on.
    logindesk::GetLoginLogic().SetLoginWindow(window);
    account_->timedLogin = c.timed;
    TSecondVertify* dialog = Verify(Method("10001", "S1", 'T', ""));
    // The glyph is reached by its rectangle, so the click is played at its centre on the popup
    // itself.
    const D2D_RECT_F close = dialog->CloseRect();
    const int x = static_cast<int>((close.left + close.right) / 2), y = static_cast<int>((close.top + close.bottom) / 2);
    vorntest::MouseMove(dialog->Popup(), x, y);
    vorntest::MouseDown(dialog->Popup(), x, y);
    vorntest::MouseUp(dialog->Popup(), x, y);
    Pump();
    // Both kinds hide the dialog, but a timed login does not report the login as done.
    EXPECT_EQ(window->Count(logindesk::kMsgLoginDone), c.done) << int(c.timed);
    EXPECT_FALSE(dialog->Popup()->IsShow());
    // The order matters: the login logic lets go of the window before Close frees it, and the
    // dialog is deleted here because the next round's Verify overwrites verify_.
    logindesk::GetLoginLogic().SetLoginWindow(nullptr);
    delete verify_;
    verify_ = nullptr;
    window->Close();
    Pump();
  }
}

// ---- Certificate PIN ---------------------------------------------------------------

TEST_F(VerifyDialogsTest, TheAccountPasswordAsPinMustHaveSixCharacters) {
  struct Case {
    const wchar_t* password;
    bool sent;
  } cases[] = {{L"12345", false}, {L"123456", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.password);
    account_->fromList = 1;
    account_->savedPassword = logindesk::MaskWide(c.password);
    // The second argument selects what confirming does: 0 repeats the login, while 1 in the tests
    // below sends a reset record.
    certificate_ = new TCertificateApply(*account_, 0);
    ASSERT_TRUE(certificate_->Build(mainForm_));
    // The box starts ticked, which locks the PIN edit and takes the account's password as the PIN.
    // That is why the password's length is checked.
    EXPECT_TRUE(certificate_->SameCheck->GetChecked());
    EXPECT_FALSE(certificate_->PinEdit->GetEnabled());
    // The fake's calls and the boxes add up over the rounds, so each round compares with the
    // counts taken before it.
    const std::size_t boxes = panels_.BoxTexts().size(), logins = Calls("TradeLogin").size();
    certificate_->OnConfirm();
    if (c.sent) {
      ASSERT_EQ(Calls("TradeLogin").size(), logins + 1);
      const std::string sent = Calls("TradeLogin").back();
      // The pointer looks into the copy held by sent, which therefore has to outlive it.
      const auto* info = reinterpret_cast<const korvane::TTradeLoginInfo*>(sent.data());
      EXPECT_EQ(info->Flag, 'A');
      EXPECT_EQ(std::string(info->Extra), logindesk::MaskNarrow("123456")) << "the PIN +128 a byte";
      EXPECT_TRUE(account_->savedSecond.empty()) << "the listed account is unchanged";
      EXPECT_EQ(certificate_->Popup(), nullptr) << "closed";
    } else {
      ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1);
      EXPECT_EQ(panels_.BoxTexts().back(), L"#164");
      EXPECT_EQ(Calls("TradeLogin").size(), logins);
    }
    delete certificate_;
    // The pointer is reset because the next round may stop at a fatal assertion, and TearDown
    // deletes whatever it still holds.
    certificate_ = nullptr;
    Pump();
  }
}

TEST_F(VerifyDialogsTest, ATypedPinIsCheckedThenSentAsAResetRecord) {
  account_->fromList = 1;
  certificate_ = new TCertificateApply(*account_, 1);
  ASSERT_TRUE(certificate_->Build(mainForm_));
  // Unticking opens the edits.
  certificate_->SameCheck->SetChecked(0);
  // The control's notice is delivered by hand after the box is changed; the edits are expected
  // open once it has been handled.
  certificate_->OnCtrlNotify(1329, certificate_->SameCheck, 0);
  EXPECT_TRUE(certificate_->PinEdit->GetEnabled());
  struct Case {
    const wchar_t *pin, *repeat, *message;
  } cases[] = {{L"", L"", L"#162"}, {L"654321", L"654320", L"#163"}};
  for (const Case& c : cases) {
    certificate_->PinEdit->SetText(c.pin);
    certificate_->RepeatEdit->SetText(c.repeat);
    certificate_->OnConfirm();
    EXPECT_EQ(certificate_->Message(), c.message);
  }
  EXPECT_TRUE(Calls("QryTrade31A0").empty());
  certificate_->PinEdit->SetText(L"654321");
  certificate_->RepeatEdit->SetText(L"654321");
  certificate_->OnConfirm();
  ASSERT_EQ(Calls("QryTrade31A0").size(), 1u);
  // Here the session comes first and the user at 21, the reverse of the verification records. The
  // PIN at 42 is not raised, unlike in the login's Extra field.
  std::string golden(64, '\0');
  golden.replace(0, 2, "S1");
  golden.replace(21, 5, "10001");
  golden.replace(42, 6, "654321");
  golden[63] = 'P';
  EXPECT_EQ(Calls("QryTrade31A0")[0], golden);
  // Taken from the list: the list's account keeps the PIN (held raised).
  EXPECT_EQ(logindesk::UnmaskWide(account_->savedSecond), L"654321");
  // A typed PIN also clears the account's mark that the PIN equals the password.
  EXPECT_EQ(account_->samePassword, 0);
  EXPECT_FALSE(log_.Has(L"654321"));
}

TEST_F(VerifyDialogsTest, APinResetAfterTheListedAccountWasDeletedAndAddedAgainKeepsThePinInTheNewOne) {
  account_->fromList = 1;
  certificate_ = new TCertificateApply(*account_, 1);
  ASSERT_TRUE(certificate_->Build(mainForm_));
  // While the dialog is open the editor deletes the account and adds it
  // again: the record the dialog was opened for is freed.
  logindesk::TLoginAccount again = *account_;
  // With the copy's PIN emptied, the one found in the list later can only come from the
  // confirmation.
  again.savedSecond.clear();
  // account_ points to the freed record from here on, so the rest of the test works with the entry
  // looked up again.
  logindesk::GetLoginAccountList().RemoveByUser(*account_);
  logindesk::GetLoginAccountList().AddUnique(again);
  logindesk::TLoginAccount* listed = logindesk::GetLoginAccountList().FindByUser("10001");
  ASSERT_NE(listed, nullptr);
  certificate_->SameCheck->SetChecked(0);
  certificate_->OnCtrlNotify(1329, certificate_->SameCheck, 0);
  certificate_->PinEdit->SetText(L"654321");
  certificate_->RepeatEdit->SetText(L"654321");
  certificate_->OnConfirm();
  ASSERT_EQ(Calls("QryTrade31A0").size(), 1u);
  EXPECT_EQ(logindesk::UnmaskWide(listed->savedSecond), L"654321") << "the account the list holds now";
  EXPECT_EQ(listed->samePassword, 0);

  // Deleted for good: only the request goes out.
  delete certificate_;
  // Six characters, so that this password passes the PIN length check when the box stays ticked.
  listed->savedPassword = logindesk::MaskWide(L"123456");
  certificate_ = new TCertificateApply(*listed, 1);
  ASSERT_TRUE(certificate_->Build(mainForm_));
  logindesk::GetLoginAccountList().RemoveByUser(*listed);
  EXPECT_EQ(logindesk::GetLoginAccountList().FindByUser("10001"), nullptr);
  // The listed record is already freed, so the dialog has to manage with what it took over when it
  // was created. The count of 2 includes the request sent before.
  certificate_->OnConfirm();  // the same box: the account's password as PIN
  EXPECT_EQ(Calls("QryTrade31A0").size(), 2u);
}

}  // namespace
}  // namespace logintest
