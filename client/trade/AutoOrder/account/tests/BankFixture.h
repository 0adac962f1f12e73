// The account windows' cases (in AutoOrder's test program): the real
// transfer window and fund-password dialog over ClientLink's shared fake
// (accounts, bank accounts, recorded requests, answers from its own
// thread) and FuncPanels' fake message box, with the installation's
// language files and fonts, drawn on shown forms.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ModalSteps.h"
#include "AutoOrderTestStubs.h"
#include "BankTransferWin.h"
#include "CFundPswChange.h"
#include "ControlsForm.h"
#include "FakeClientLink.h"
#include "FakeFuncPanels.h"
#include "Globals.h"
#include "LangTable.h"
#include "Log.h"
#include "Palette.h"
#include "TableLangPack.h"
#include "TestForms.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "WindowSlots.h"

namespace bank_test {

class BankShell final : public korvane::stubs::IMainShellApiStub {
 public:
  VLForm* GetMainForm() override { return mainForm; }
  int GetSkinId() override { return 0; }
  int GetOption(int) override { return 0; }
  VLForm* mainForm = nullptr;
};

// Copies at most N - 1 bytes and leaves the rest zero, so the field always ends in a zero byte and
// longer text is cut. The zero fill also matters to cases that compare whole requests byte by
// byte: leftover bytes would make equal requests differ.
template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

inline korvane::TBankAccountData BankAccount(const std::string& user, const std::string& sign, const std::string& bankNo,
                                             const std::string& account, const std::string& currency,
                                             const std::string& utf8Name) {
  korvane::TBankAccountData a{};
  Put(a.UserNo, user);
  Put(a.Sign, sign);
  Put(a.BankNo, bankNo);
  Put(a.BankAccount, account);
  Put(a.CurrencyNo, currency);
  Put(a.BankName, utf8Name);
  return a;
}

// User, login, bank and account are the ones SetUp adds, so a record belongs to the account the
// window has chosen. The cases tell records apart by serial and time; they use 'I' and 'O' for the
// direction, 'S' and 'F' for the state.
inline korvane::TBankTransferData TransferRecord(int serial, const std::string& time, char direction, double amount,
                                                 char state, int error = 0, const std::string& utf8Error = "") {
  korvane::TBankTransferData r{};
  Put(r.UserNo, "10001");
  Put(r.Sign, "CTP1");
  Put(r.BankNo, "01");
  Put(r.BankAccount, "6222000011110000");
  Put(r.CurrencyNo, "CNY");
  r.TransferDirect = direction;
  r.TransferAmount = amount;
  r.TransferState = state;
  r.TransferSerialNo = serial;
  Put(r.TransferTime, time);
  r.ErrorCode = error;
  Put(r.ErrorText, utf8Error);
  return r;
}

using autoorder_controls_test::ModalSteps;

class BankFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    autoorder::AutoOrderLog().SetFolder(vorntest::InstallDir());
    // The formats outlast a single case: they are built only when size 12 is not there yet, so
    // later cases in the same run reuse them.
    if (autoorder::ThemeTextFormats::Get(12) == nullptr)
      autoorder::ThemeTextFormats::Build(autoorder::Utf8ToWString(KORVANE_DIST));
    UseLanguage(2052);
    autoorder_controls_test::UseSkin(0);
    autoorder::BuildPalette();
    autoorder::ResetGlobals();
    autoorder::Services& s = autoorder::GetServices();
    // The services hold plain pointers to this fixture's fakes, so TearDown empties them before
    // the members go. The main form is set on the shell a few lines below, still before a window
    // can ask for it.
    s.mainShell = &shell;
    s.clientLink = link.Api();
    s.funcPanels = funcs.Api();
    s.messageBox = funcs.Api()->GetMessageBox();
    main = new VLForm(nullptr);
    main->SetPos(0, 0);
    main->SetSize(1200, 800);
    shell.mainForm = main;
    // Each case starts with this one logged-in user and one bank account; cases add further users,
    // or swap in an empty link to have none.
    link.SetUser("10001", "CTP1", true);
    link.AddBankAccount(BankAccount("10001", "CTP1", "01", "6222000011110000", "CNY", "Simulated Bank"));
  }
  void TearDown() override {
    // The picture of a failed case has to be taken while its window still exists, hence before
    // CloseWindow.
    if (win != nullptr && HasFailure()) Shot(win, "failed");
    CloseWindow();
    // Slots, services and language pack are let go only after the window is closed, and the main
    // form, its owner, is deleted last. The final loop run handles what the deletion left queued.
    autoorder::ClearSlots();
    autoorder::GetServices() = {};
    autoorder::SetLangPack(nullptr);
    delete main;
    main = nullptr;
    vorntest::RunUntilIdle();
  }

  // Call it with no window open: the old table is freed before the new pack is installed, and a
  // window made earlier keeps the texts it was made with until something sets them again.
  void UseLanguage(int language) {
    table = std::make_unique<runtime::LangTable>();
    table->SetLanguage(language);
    table->Load(std::string(KORVANE_DIST) + "/config/LangPack");
    lang = std::make_unique<autoorder_test::TableLangPack>(*table);
    autoorder::SetLangPack(lang.get());
  }

  // The window as the plug-in object makes it: through its factory, in
  // its slot, shown on the main form.
  autoorder::BankTransferWin* OpenWindow() {
    autoorder::RegisterBankTransferWindow();
    autoorder::WindowArgs args;
    args.owner = main;
    args.width = 1050;
    args.height = 380;
    args.titleText = 428;
    auto* role = autoorder::SlotMade<autoorder::PlainWindowRole>(autoorder::Window::kBankTransfer, args);
    // The slot hands back the role interface, so the window is reached by a cast across. Keeping
    // it in win also lets TearDown close it when a failed assertion ends the case early.
    win = dynamic_cast<autoorder::BankTransferWin*>(role);
    if (win == nullptr) return nullptr;
    role->ShowWin();
    vorntest::RunUntilIdle();
    return win;
  }
  // Closed as its close glyph does; the toolkit deletes it and its slot empties.
  void CloseWindow() {
    // Does nothing without a window, so a case may close its own and TearDown can still call this.
    // After the loop has run the object is deleted, so win must be cleared and not used.
    if (win == nullptr) return;
    win->Close();
    vorntest::RunUntilIdle();
    EXPECT_EQ(autoorder::SlotOf(autoorder::Window::kBankTransfer), nullptr);
    win = nullptr;
  }

  // Gives the recorded bytes of one kind of request in the order sent, so back() is the latest and
  // size() counts them.
  std::vector<std::string> Calls(const std::string& op) {
    std::vector<std::string> out;
    for (const auto& call : link.TradeCalls())
      if (call.op == op) out.push_back(call.bytes);
    return out;
  }
  std::vector<std::wstring> Boxes() { return funcs.BoxTexts(); }
  static std::wstring Text(unsigned number) { return autoorder::GetLangText(number); }
  static std::wstring EditText(VCEdit* edit) {
    wchar_t buffer[64] = {};
    edit->GetText(buffer, 64);
    return buffer;
  }
  // Runs the loop after setting the text, so whatever the edit control posts on a change is
  // handled before the next step.
  static void Type(VCEdit* edit, const std::wstring& text) {
    edit->SetText(text.c_str());
    vorntest::RunUntilIdle();
  }
  // shots/autoorder-bank-<case>-<tag>.png beside the test program.
  static void Shot(VLForm* form, const std::string& tag) {
    const std::string dir = std::string(KORVANE_TEST_BINARY_DIR) + "/shots";
    std::filesystem::create_directories(dir);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The back buffer holds the last drawing, so a redraw comes first; otherwise the picture could
    // show the state before the latest change.
    form->Redraw();
    vorntest::BackBuffer(form)->SavePng(dir + "/autoorder-bank-" + name + "-" + tag + ".png");
  }

  BankShell shell;
  fakes::FakeClientLink link;
  fakes::FakeFuncPanels funcs;
  std::unique_ptr<runtime::LangTable> table;
  // Built over *table and declared after it, so it is destroyed first.
  std::unique_ptr<autoorder_test::TableLangPack> lang;
  VLForm* main = nullptr;
  autoorder::BankTransferWin* win = nullptr;
};

}  // namespace bank_test
