// The password reset over the ClientLink fake: the identity page's checks
// and request, the code page with its countdown and check, the new
// password's checks (a password its field cannot hold is refused), and the
// success that closes the dialog and logs the account out.
#include <cstring>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Buttons.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "LoginLogic.h"
#include "LoginWindowFixture.h"
#include "ResetDialog.h"

namespace logintest {
namespace {

using logindesk::TRestPsd;

class ResetDialogTest : public LoginCasesTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoginCasesTest::SetUp());
    dialog_ = new TRestPsd(*SignedAccount());
    ASSERT_TRUE(dialog_->Build(mainForm_));
    dialog_->Show(true);
    Pump();
  }
  void TearDown() override {
    // The dialog was built on mainForm_, so it goes before the base teardown. It is deleted here
    // even when a test has already closed it, because closing only ends the popup.
    delete dialog_;
    LoginWindowTest::TearDown();
  }
  // Builds the 247-byte reset answer: a 4-byte error at 42 and the text from 46 on. The replace
  // swaps equal lengths, so the record keeps its size as long as the text has at most 201 bytes.
  void Answer(std::int32_t error, const std::string& text = "") {
    std::string record(247, '\0');
    std::memcpy(record.data() + 42, &error, 4);
    record.replace(46, text.size(), text);
    dialog_->OnResetAnswer(reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
  }
  // Walks the pages by calling the handlers directly, so it needs neither an enabled MainButton
  // nor a typed code. Answer(0) turns page 1 into 2, and the zero login answer after the code
  // check turns 2 into 3.
  void ToPageThree() {
    dialog_->IdEdit->SetText(L"110101");
    dialog_->MailEdit->SetText(L"a@b");
    dialog_->PhoneEdit->SetText(L"13800001111");
    dialog_->OnMain();
    Answer(0);
    dialog_->OnMain();  // the code check
    dialog_->OnLoginAnswer(0);
    ASSERT_EQ(dialog_->Page(), 3);
  }
  TRestPsd* dialog_ = nullptr;
};

TEST_F(ResetDialogTest, TheIdentityChecksLetTheLastFailureSpeakAndSendTheResetRequest) {
  // Row one lacks both the id and the phone and expects #129, the phone's text. Row five lacks
  // only the id and gets #127, so a later failed check overwrites the message of an earlier one.
  // An address needs an at sign with something before it.
  struct Case {
    const wchar_t *id, *mail, *phone, *message;
  } cases[] = {
      {L"", L"a@b", L"", L"#129"},        {L"1", L"", L"1", L"#128"},   {L"1", L"@b", L"1", L"#136"},
      {L"1", L"ab", L"1", L"#136"},       {L"", L"a@b", L"1", L"#127"},
  };
  for (const Case& c : cases) {
    dialog_->IdEdit->SetText(c.id);
    dialog_->MailEdit->SetText(c.mail);
    dialog_->PhoneEdit->SetText(c.phone);
    dialog_->OnMain();
    EXPECT_EQ(dialog_->Message(), c.message) << c.mail;
  }
  EXPECT_TRUE(Calls("SendTrade3180").empty());
  dialog_->IdEdit->SetText(L"110101");
  dialog_->MailEdit->SetText(L"a@b");
  dialog_->PhoneEdit->SetText(L"13800001111");
  dialog_->OnMain();
  ASSERT_EQ(Calls("SendTrade3180").size(), 1u);
  // The whole record is compared, zero fill included, so a stray byte in any gap fails the test.
  // Each replace swaps equal lengths and keeps the 496 bytes; the phone takes 16, five for "(86) "
  // and eleven digits.
  std::string golden(496, '\0');
  golden.replace(0, 5, "10001");
  golden.replace(21, 2, "S1");
  golden[42] = '1';
  golden.replace(43, 6, "110101");
  golden.replace(94, 3, "a@b");
  golden.replace(295, 16, "(86) 13800001111");
  EXPECT_EQ(Calls("SendTrade3180")[0], golden);
  // The empty area code sends the phone bare.
  dialog_->AreaBox->SetCurSel(4);
  // Asking again works because a request alone does not turn the page; that waits for the answer.
  dialog_->OnMain();
  ASSERT_EQ(Calls("SendTrade3180").size(), 2u);
  EXPECT_STREQ(Calls("SendTrade3180")[1].c_str() + 295, "13800001111");
  // A refusal shows its text and keeps the page.
  Answer(5, "no such identity");
  EXPECT_EQ(dialog_->Message(), L"no such identity");
  EXPECT_EQ(dialog_->Page(), 1);
}

TEST_F(ResetDialogTest, TheCodePageCountsDownAndChecksTheCode) {
  dialog_->IdEdit->SetText(L"110101");
  dialog_->MailEdit->SetText(L"a@b");
  dialog_->PhoneEdit->SetText(L"13800001111");
  dialog_->OnMain();
  Answer(0);
  ASSERT_EQ(dialog_->Page(), 2);
  wchar_t contact[64] = {};
  dialog_->ContactEdit->GetText(contact, 64);
  // Only the display is masked: the area code stays, then six digits, three stars and the last
  // two. The request below still carries the full number.
  EXPECT_STREQ(contact, L"(86) 138000***11");
  EXPECT_FALSE(dialog_->MainButton->GetEnabled());
  dialog_->AskCode();
  ASSERT_EQ(Calls("QryVerificationCode").size(), 1u);
  EXPECT_STREQ(Calls("QryVerificationCode")[0].c_str() + 43, "(86) 13800001111");
  // A null record of size 0 is accepted as "code sent" and starts the countdown. The ticks are
  // then given by hand, so the sixty seconds take no real time.
  dialog_->OnCodeSent(nullptr, 0);
  EXPECT_EQ(dialog_->CodeButton->Caption(), L"#54(60s)");
  EXPECT_FALSE(dialog_->CodeButton->GetEnabled());
  for (int i = 0; i < 60; ++i) dialog_->OnTimer();
  EXPECT_EQ(dialog_->CodeButton->Caption(), L"#54");
  EXPECT_TRUE(dialog_->CodeButton->GetEnabled());
  dialog_->CodeEdit->SetText(L"123456789012");
  dialog_->OnMain();
  ASSERT_EQ(Calls("CheckVerificationCode").size(), 1u);
  const std::string check = Calls("CheckVerificationCode")[0];
  // Twelve digits are cut to ten, which leaves the field at 42 its closing zero at 52, just before
  // the letter at 53.
  EXPECT_STREQ(check.c_str() + 42, "1234567890");
  EXPECT_EQ(check[53], 'R');
  EXPECT_TRUE(dialog_->Waiting());
  // A refusal does not end the wait: the answers 14002, 7 and 0 are each taken after a single
  // OnMain. 14002 has its own text, while 7 gets the general one.
  dialog_->OnLoginAnswer(14002);
  EXPECT_EQ(dialog_->Message(), L"#9");
  dialog_->OnLoginAnswer(7);
  EXPECT_EQ(dialog_->Message(), L"#8");
  dialog_->OnLoginAnswer(0);
  EXPECT_EQ(dialog_->Page(), 3);
  EXPECT_EQ(dialog_->MainButton->Caption(), L"#26");
}

TEST_F(ResetDialogTest, ANewPasswordItsFieldCannotHoldIsRefusedAndASuccessClosesAndLogsOut) {
  ToPageThree();
  // In the last two rows both entries match, so #108 comes from the content and not from the
  // comparison. The accented row is only three characters long, so length is not the sole ground
  // for refusal.
  struct Case {
    const wchar_t *fresh, *repeat, *message;
  } cases[] = {
      {L"", L"", L"#44"},
      {L"abc", L"abd", L"#46"},
      {L"abcdefghijklmnopqrstu", L"abcdefghijklmnopqrstu", L"#108"},  // 21 bytes would go out empty
      {L"\u00e9t\u00e9", L"\u00e9t\u00e9", L"#108"},
  };
  for (const Case& c : cases) {
    dialog_->FreshEdit->SetText(c.fresh);
    dialog_->RepeatEdit->SetText(c.repeat);
    dialog_->OnMain();
    EXPECT_EQ(dialog_->Message(), c.message) << testing::PrintToString(std::wstring(c.fresh));
  }
  EXPECT_TRUE(Calls("ChangePassword").empty());
  dialog_->FreshEdit->SetText(L"abcdefghijklmnopqrst");  // 20 bytes fit
  dialog_->RepeatEdit->SetText(L"abcdefghijklmnopqrst");
  dialog_->OnMain();
  ASSERT_EQ(Calls("ChangePassword").size(), 1u);
  // Two 21-byte password fields follow the 42-byte head: the old one at 42, the new one at 63, and
  // the letter at 84. Twenty characters plus the closing zero fill a field exactly.
  const std::string change = Calls("ChangePassword")[0];
  EXPECT_STREQ(change.c_str() + 42, "") << "no old password";
  // Raised by 128 a byte, as the hub takes it: it subtracts 128 again.
  EXPECT_EQ(std::string(change.c_str() + 63), logindesk::MaskNarrow("abcdefghijklmnopqrst"));
  // An ASCII byte raised by 128 is never zero, so reading up to the first zero yields the whole
  // password. For example 'a' is 97, travels as 225 and comes back as 97.
  std::string decoded(change.c_str() + 63);
  for (char& c : decoded) c = static_cast<char>(static_cast<unsigned char>(c) - 128);
  EXPECT_EQ(decoded, "abcdefghijklmnopqrst");
  EXPECT_EQ(change[84], 'R');
  // The change succeeded: the box with text 130, closed, logged out.
  korvane::TLoginInfo login = Login("10001", 8, 0, "S1");
  dialog_->OnPasswordNotice(nullptr, login);
  Pump();
  ASSERT_FALSE(panels_.BoxTexts().empty());
  EXPECT_EQ(panels_.BoxTexts().back(), L"#130");
  // A null Popup marks the dialog as closed while the object itself lives on until TearDown.
  EXPECT_EQ(dialog_->Popup(), nullptr);
  EXPECT_EQ(Calls("TradeLogout"), (std::vector<std::string>{"10001|S1"}));
  EXPECT_EQ(logindesk::GetLoginLogic().resetDialog, nullptr);
  EXPECT_FALSE(log_.Has(L"abcdefghijklmnopqrst"));
}

}  // namespace
}  // namespace logintest
