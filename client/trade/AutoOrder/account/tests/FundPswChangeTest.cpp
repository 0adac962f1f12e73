/*
 * Drives the fund password dialog over a fake trade link and checks what it refuses, sends and
 * shows. The fixture queues a test's work as a step, starts the modal run and closes the dialog
 * after the work. Inside that run Fill and PressOk play the user, PushAnswer plays the server, and
 * Sent gives the raw requests. The last test opens dialogs without a modal run while a second
 * thread keeps pushing answers.
 */
#include <atomic>
#include <thread>

#include "BankFixture.h"
#include "CFEditCtrl.h"
#include "CFStaticCtrl.h"

namespace bank_test {
namespace {

using autoorder::CFundPswChange;

korvane::TChangePswRsp Answer(const std::string& user, const std::string& sign, char type, int error) {
  korvane::TChangePswRsp a{};
  Put(a.UserNo, user);
  Put(a.Sign, sign);
  a.PswState = std::uint8_t(type);
  a.Error = error;
  return a;
}

class AutoOrderFundDialog : public BankFixture {
 protected:
  // The dialog as the transfer window opens it, run modally; `work` runs
  // inside the run and the dialog is closed after it.
  void Run(const std::function<void(CFundPswChange*)>& work) {
    auto* dialog = new CFundPswChange(main, "10001", "CTP1");
    dialog->SetSize(320, 230);
    ModalSteps steps;
    // The step is queued before ShowDlg, which returns only once the dialog is closed; the step
    // itself does the closing.
    steps.Then([&] {
      work(dialog);
      dialog->Close();
    });
    main->Show();
    dialog->ShowDlg();
    vorntest::RunUntilIdle();
  }
  void Fill(CFundPswChange* d, const std::wstring& old, const std::wstring& fresh, const std::wstring& repeat) {
    d->OldEdit()->SetText(old.c_str());
    d->NewEdit()->SetText(fresh.c_str());
    d->RepeatEdit()->SetText(repeat.c_str());
  }
  void PressOk(CFundPswChange* d) {
    d->OnButtonClick(d->OkButton(), 1, 0, 0);
    vorntest::RunUntilIdle();
  }
  void PushAnswer(const korvane::TChangePswRsp& answer) {
    link.PushTrade([&](korvane::IClientTradeSpi* spi) { spi->OnChangePassword(&answer); });
    vorntest::RunUntilIdle();
  }
  std::vector<std::string> Sent() { return Calls("ChangePassword"); }
};

TEST_F(AutoOrderFundDialog, EntriesAreCheckedInOrderAndNothingIsSentOnARefusal) {
  // Each row passes the checks before its own and fails the next one: no old password, no new one,
  // no repeat, a repeat differing only in case, then characters that are not accepted. U+0400 has
  // a low byte of 0, so a cut to one byte would end the password there.
  const struct {
    const wchar_t *old, *fresh, *repeat;
    unsigned refusal;
  } cases[] = {
      {L"", L"", L"", 437},          {L"old", L"", L"", 438},           {L"old", L"new", L"", 439},
      {L"old", L"Abc", L"abc", 440}, {L"密码", L"abc", L"abc", 1094},   {L"old", L"\x0400", L"\x0400", 1094},
      {L"old", L"a\tb", L"a\tb", 1094},
  };
  Run([&](CFundPswChange* d) {
    for (const auto& c : cases) {
      const std::size_t before = Boxes().size();
      Fill(d, c.old, c.fresh, c.repeat);
      PressOk(d);
      ASSERT_EQ(Boxes().size(), before + 1) << autoorder::WStringToUtf8(c.fresh);
      EXPECT_EQ(Boxes().back(), Text(c.refusal)) << autoorder::WStringToUtf8(c.fresh);
      // The entries keep what was typed.
      EXPECT_EQ(EditText(d->NewEdit()), c.fresh);
    }
    EXPECT_EQ(d->Status()->GetText(), std::wstring());
  });
  EXPECT_TRUE(Sent().empty());
}

TEST_F(AutoOrderFundDialog, SendsTheFundPasswordRequestRaisedBy128EachPress) {
  Run([&](CFundPswChange* d) {
    EXPECT_EQ(d->GetTitleCtrl()->GetTitle(), Text(430) + L"10001");  // Chinese: no space
    Fill(d, L"abc", L"xyz", L"xyz");
    PressOk(d);
    PressOk(d);
    EXPECT_EQ(d->Status()->GetText(), Text(441));
    Fill(d, L"a b~", L"abcdefghijklmnopqrstuvwxy", L"abcdefghijklmnopqrstuvwxy");
    PressOk(d);
  });
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  // The request is 85 bytes: user at 0, sign at 21, old password at 42, new one at 63, each in a
  // field of 21, and the type at 84. Password characters are raised by 128, so 'a' (0x61) goes out
  // as 0xE1; unused bytes stay zero.
  std::string golden(85, '\0');
  std::memcpy(&golden[0], "10001", 5);
  std::memcpy(&golden[21], "CTP1", 4);
  golden[42] = char('a' + 128), golden[43] = char('b' + 128), golden[44] = char('c' + 128);
  golden[63] = char('x' + 128), golden[64] = char('y' + 128), golden[65] = char('z' + 128);
  golden[84] = 'M';
  EXPECT_EQ(sent[0], golden);
  EXPECT_EQ(sent[1], golden);
  EXPECT_EQ(std::string(&sent[2][42], 5), std::string("\xe1\xa0\xe2\xfe\0", 5));  // "a b~" + 128
  // 25 characters: the first 20 go.
  std::string twenty;
  for (char c = 'a'; c < 'a' + 20; ++c) twenty += char(c + 128);
  // The 21st byte is the terminator, so a long password cannot run into the type at 84.
  EXPECT_EQ(std::string(&sent[2][63], 21), twenty + '\0');
}

TEST_F(AutoOrderFundDialog, OnlyAFundAnswerForItsOwnAccountChangesTheStatusLine) {
  Run([&](CFundPswChange* d) {
    // Three near misses first, each wrong in one field: type, user, sign.
    PushAnswer(Answer("10001", "CTP1", 'T', 0));
    PushAnswer(Answer("10002", "CTP1", 'M', 0));
    PushAnswer(Answer("10001", "CTP9", 'M', 0));
    EXPECT_EQ(d->Status()->GetText(), std::wstring());
    PushAnswer(Answer("10001", "CTP1", 'M', 0));
    EXPECT_EQ(d->Status()->GetText(), Text(436));
    // The error picks text and colour: 0 gives text 436 in colour 60, 5 gives text 435 in colour
    // 59.
    const D3DCOLORVALUE fall = autoorder::ThemeColors::Color(60), rise = autoorder::ThemeColors::Color(59);
    EXPECT_EQ(std::memcmp(&d->Status()->TextColor(), &fall, sizeof fall), 0);
    PushAnswer(Answer("10001", "CTP1", 'M', 5));
    EXPECT_EQ(d->Status()->GetText(), Text(435));
    EXPECT_EQ(std::memcmp(&d->Status()->TextColor(), &rise, sizeof rise), 0);
  });
}

TEST_F(AutoOrderFundDialog, DialogDrawnInEachLanguageWithNoTextCut) {
  for (int language : {2052, 1028, 1033}) {
    UseLanguage(language);
    Run([&](CFundPswChange* d) {
      EXPECT_EQ(d->GetTitleCtrl()->GetTitle(), Text(430) + (language == 1033 ? L" 10001" : L"10001"));
      Fill(d, L"abc", L"", L"");
      // A failed answer fills the status line, so its text takes part in the check for cut texts.
      PushAnswer(Answer("10001", "CTP1", 'M', 5));
      const auto cut = vorntest::CutTextsOfFullDraw(d);
      EXPECT_TRUE(cut.empty()) << language << ": " << vorntest::DescribeCutTexts(cut);
      Shot(d, std::to_string(language));
    });
  }
}

TEST_F(AutoOrderFundDialog, AnswersFromTheReaderThreadWhileDialogsOpenAndClose) {
  std::atomic<bool> stop{false};
  const korvane::TChangePswRsp answer = Answer("10001", "CTP1", 'M', 0);
  std::thread reader([&] {
    while (!stop.load()) link.PushTrade([&](korvane::IClientTradeSpi* spi) { spi->OnChangePassword(&answer); });
  });
  for (int i = 0; i < 20; ++i) {
    auto* dialog = new CFundPswChange(main, "10001", "CTP1");
    dialog->SetSize(320, 230);
    dialog->Show();
    vorntest::RunUntilIdle();
    dialog->Close();
    vorntest::RunUntilIdle();
  }
  // The thread uses stop and answer by reference, so it is joined before they go out of scope. The
  // idle run then handles what the last answers left queued, before the registrations are checked.
  stop = true;
  reader.join();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(link.Registered(korvane::kSpiClientTrade).empty());
}

}  // namespace
}  // namespace bank_test
