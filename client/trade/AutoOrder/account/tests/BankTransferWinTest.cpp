/*
 * Drives the bank transfer window through its own methods and checks what it sends, which message
 * boxes it raises and what it shows. Server answers are pushed through the fake link as trade
 * callbacks, and the UI loop then runs until idle, so the window has handled them before anything
 * is checked. Requests are compared as raw recorded bytes, which ties the offsets used here to the
 * layout of the request structs. Message boxes pile up over a whole case, also across two windows,
 * so the cases compare the full list or its growth. The last case tests the amount format alone,
 * without a window.
 */
#include <atomic>
#include <cstring>
#include <thread>

#include "BankFixture.h"
#include "CFEditCtrl.h"
#include "CFGridCtrl.h"
#include "CFStaticCtrl.h"
#include "Commands.h"
#include "Numbers.h"

namespace bank_test {
namespace {

using autoorder::BankTransferWin;

std::wstring ResultText(BankTransferWin* w) { return w->Result()->GetText(); }

// Delivers the whole vector in one callback, as one batch. That matters for the balance query that
// follows records: the batch, not each record, sets it off.
void PushRecords(fakes::FakeClientLink& link, const std::vector<korvane::TBankTransferData>& records) {
  link.PushTrade([&](korvane::IClientTradeSpi* spi) {
    spi->OnBankTransfer(records.data(), std::uint16_t(records.size()), 0);
  });
  vorntest::RunUntilIdle();
}

korvane::TBankBalance Balance(const std::string& account, double value, int error = 0, const std::string& text = "") {
  korvane::TBankBalance b{};
  Put(b.UserNo, "10001");
  Put(b.Sign, "CTP1");
  Put(b.BankAccount, account);
  Put(b.CurrencyNo, "CNY");
  b.BankBalance = value;
  b.ErrorCode = error;
  Put(b.ErrorText, text);
  return b;
}

class AutoOrderBankWindow : public BankFixture {
 protected:
  void PushBalance(const korvane::TBankBalance& b) {
    link.PushTrade([&](korvane::IClientTradeSpi* spi) { spi->OnBankBalance(&b); });
    vorntest::RunUntilIdle();
  }
  // The login is fixed to CTP1, so only user and currency decide whether the window takes the
  // answer.
  void PushMoney(const std::string& user, const std::string& currency, double withdrawable) {
    korvane::TMoneyData m{};
    Put(m.UserNo, user);
    Put(m.Sign, "CTP1");
    Put(m.CurrencyNo, currency);
    m.CanCashOut = withdrawable;
    link.PushTrade([&](korvane::IClientTradeSpi* spi) { spi->OnMoney(&m); });
    vorntest::RunUntilIdle();
  }
  // Sets all three fields each time, so no text from an earlier step decides the next result.
  void Fill(const std::wstring& fund, const std::wstring& bank, const std::wstring& amount) {
    Type(win->FundPassword(), fund);
    Type(win->BankPassword(), bank);
    win->Amount()->SetText(amount.c_str());
  }
};

TEST_F(AutoOrderBankWindow, ListsLoggedInUsersOncePerNumberWithTheirMaskedBankAccounts) {
  link.SetUser("10001", "CTP2", true);  // the same number through a second login
  link.SetUser("10002", "CTP1", false);
  link.AddBankAccount(BankAccount("10001", "CTP1", "02", "1234", "USD", "Short Bank"));
  ASSERT_NE(OpenWindow(), nullptr);
  // Three logins but one entry: 10001 appears through CTP1 and CTP2 and counts once, while 10002
  // is not logged in and is left out.
  EXPECT_EQ(win->UserCount(), 1u);
  EXPECT_EQ(win->AccountList()->GetCurText(), L"10001");
  EXPECT_EQ(win->ChosenUser(), "10001");
  // Key order: bank 01 before 02.
  EXPECT_EQ(win->BankList()->GetCurItem()->text, L"Simulated Bank(CNY)************0000");
  EXPECT_EQ(win->BankList()->SelectByText(L"Short Bank(USD)1234"), 1);
  // The window asked for the account's transfer records at once.
  ASSERT_FALSE(Calls("QryBankTransfer").empty());
  // The length 9 is given explicitly because the text holds zero bytes: five digits and four zeros
  // of padding. Without it the string would end after the digits.
  EXPECT_EQ(Calls("QryBankTransfer").back().substr(0, 9), std::string("10001\0\0\0\0", 9));

  // The last four characters stay and each one before them becomes a star: five characters give
  // one star, sixteen give twelve, and four or fewer are shown unchanged.
  for (const auto& [number, shown] : std::vector<std::pair<std::wstring, std::wstring>>{
           {L"", L""}, {L"1234", L"1234"}, {L"12345", L"*2345"}, {L"6222000011110000", L"************0000"}})
    EXPECT_EQ(autoorder::MaskAccountNumber(number), shown) << autoorder::WStringToUtf8(number);
}

TEST_F(AutoOrderBankWindow, TransferRefusesInOrderAndSendsTheWholeRequest) {
  ASSERT_NE(OpenWindow(), nullptr);
  // Each step fixes the previous refusal; the first failing check speaks.
  const struct {
    const wchar_t *fund, *bank, *amount;
    unsigned refusal;
  } steps[] = {
      {L"", L"", L"0", 419},       {L"资金", L"", L"0", 1094},   {L"fund 1~", L"", L"0", 420},
      {L"fund 1~", L"\t", L"0", 1094}, {L"fund 1~", L"b@nk", L"0", 422}, {L"fund 1~", L"b@nk", L"-1", 422},
  };
  for (const auto& step : steps) {
    const std::size_t before = Boxes().size();
    Fill(step.fund, step.bank, step.amount);
    win->Transfer();
    // Exactly one more box per attempt: a refusal must stop the checks, not run on to the next
    // one.
    ASSERT_EQ(Boxes().size(), before + 1);
    EXPECT_EQ(Boxes().back(), Text(step.refusal)) << autoorder::WStringToUtf8(step.fund);
  }
  EXPECT_TRUE(Calls("BankTransfer").empty());

  Fill(L"fund 1~", L"b@nk", L"1000.5");
  win->Transfer();
  win->SetDirection(false);
  win->Transfer();
  const auto sent = Calls("BankTransfer");
  ASSERT_EQ(sent.size(), 2u);
  korvane::TBankReq expected{};
  Put(expected.UserNo, "10001");
  Put(expected.Sign, "CTP1");
  Put(expected.BankNo, "01");
  Put(expected.BankAccount, "6222000011110000");
  Put(expected.Currency, "CNY");
  Put(expected.Password, "fund 1~");
  Put(expected.BankPassword, "b@nk");
  expected.TransferDirection = 'I';
  expected.Amount = 1000.5;
  // Compares the full 176 bytes, padding included, which works because expected starts zeroed and
  // Put zero-fills. The direction is byte 167 and the eight-byte amount follows it, ending at 176.
  EXPECT_EQ(sent[0], std::string(reinterpret_cast<const char*>(&expected), 176));
  EXPECT_EQ(sent[1][167], 'O');
  // The passwords stay for the next query.
  EXPECT_EQ(EditText(win->FundPassword()), L"fund 1~");
}

TEST_F(AutoOrderBankWindow, TransferWithoutLoginOrBankAccountIsRefused) {
  // This link lives only inside the case, so the window using it is closed and the fixture's link
  // put back before the end. Otherwise TearDown would work with a destroyed object.
  fakes::FakeClientLink empty;
  autoorder::GetServices().clientLink = empty.Api();
  ASSERT_NE(OpenWindow(), nullptr);
  win->Transfer();
  CloseWindow();
  empty.SetUser("10003", "CTP1", true);  // logged in, no bank account
  ASSERT_NE(OpenWindow(), nullptr);
  Fill(L"f", L"b", L"1");
  win->Transfer();
  win->QueryBankBalance(true);  // no bank account: nothing at all
  // Text 120 comes from the first window, without a login, and 421 from the second, with a login
  // but no bank account. The balance query adds no third box.
  EXPECT_EQ(Boxes(), (std::vector<std::wstring>{Text(120), Text(421)}));
  CloseWindow();
  autoorder::GetServices().clientLink = link.Api();
  for (const auto& call : empty.TradeCalls()) EXPECT_NE(call.op, "BankTransfer");
}

TEST_F(AutoOrderBankWindow, BalanceQueryChecksPasswordsOnlyWhenAskedByTheTrader) {
  ASSERT_NE(OpenWindow(), nullptr);
  win->OnButtonClick(win->QueryButton(), 1, 0, 0);
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(419)});
  // The same query after a transfer record: silent, and nothing sent.
  PushRecords(link, {TransferRecord(1, "09:00:00", 'I', 10, 'S')});
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(Calls("QryBankBalance").empty());

  Fill(L"fund", L"bank", L"");
  win->OnButtonClick(win->QueryButton(), 1, 0, 0);
  PushRecords(link, {TransferRecord(2, "09:00:01", 'I', 10, 'S')});
  // A batch ending in an error asks for nothing.
  PushRecords(link, {TransferRecord(3, "09:00:02", 'I', 10, 'F', 7, "refused")});
  // Two requests from three triggers: the click and the good batch each send one, the batch ending
  // in error 7 sends none. The empty amount does not hinder a balance query.
  const auto sent = Calls("QryBankBalance");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].size(), 167u);
  EXPECT_EQ(sent[0], sent[1]);
  // The fund password starts at byte 125 and the bank password 21 bytes later, at 146; the request
  // ends at 167. Each string is read up to its first zero byte.
  EXPECT_EQ(std::string(&sent[0][125]), "fund");
  EXPECT_EQ(std::string(&sent[0][146]), "bank");
}

TEST_F(AutoOrderBankWindow, BalanceAnswersShowOnlyForTheChosenBankAccount) {
  ASSERT_NE(OpenWindow(), nullptr);
  PushBalance(Balance("6222000011110000", 1234.5649));
  EXPECT_EQ(ResultText(win), Text(434) + L":1234.57");
  // Both an error and a value for another account are pushed before the check, so neither may
  // replace the figure shown. An error for the chosen account does replace it, with the server's
  // own text.
  PushBalance(Balance("9999", 0, 3, "other account refused"));
  PushBalance(Balance("9999", 777));
  EXPECT_EQ(ResultText(win), Text(434) + L":1234.57");
  PushBalance(Balance("6222000011110000", 0, 3, "bank password wrong"));
  EXPECT_EQ(ResultText(win), L"bank password wrong");
}

TEST_F(AutoOrderBankWindow, RecordsFillTheGridInKeyOrderKeepingTheFirstOfAKey) {
  ASSERT_NE(OpenWindow(), nullptr);
  // Pushed as 12, 11, 13 but expected as 11, 12, 13, so the rows follow the key and not the
  // arrival. The repeated 11 carries amount 99 and state 'F'; row 0 must still show 1000 and the
  // text for 'S'.
  PushRecords(link, {TransferRecord(12, "10:00:00", 'O', 500, 'S'), TransferRecord(11, "09:00:00", 'I', 1000, 'S'),
                     TransferRecord(13, "11:00:00", 'I', 5, 'F', 9, "no money")});
  PushRecords(link, {TransferRecord(11, "09:00:00", 'I', 99, 'F')});  // the same key again
  autoorder::CFGridCtrl* grid = win->Grid();
  ASSERT_EQ(grid->GetRowCount(), 3);
  auto cell = [&](int row, int column) {
    wchar_t buffer[128] = {};
    grid->GetCellText(row, column, buffer, 128);
    return std::wstring(buffer);
  };
  EXPECT_EQ(cell(0, 1), L"09:00:00");
  EXPECT_EQ(cell(0, 2), Text(424));
  EXPECT_EQ(cell(0, 3), L"1000.000000");
  EXPECT_EQ(cell(0, 4), Text(429));
  EXPECT_EQ(cell(1, 2), Text(425));
  EXPECT_EQ(cell(2, 4), Text(423));
  EXPECT_EQ(cell(2, 5), L"no money");
  EXPECT_EQ(cell(2, 8), L"6222000011110000");
}

TEST_F(AutoOrderBankWindow, WithdrawableFundsShowOnlyOnTheFuturesToBankTab) {
  ASSERT_NE(OpenWindow(), nullptr);
  PushMoney("10001", "CNY", 500);
  // On the tab the window opens with, a matching answer is not shown at all.
  EXPECT_EQ(ResultText(win), L"");
  win->SetDirection(false);
  win->OnButtonClick(win->QueryButton(), 1, 0, 0);
  // The same button now asks for funds instead of the bank balance, and does so although no
  // password was filled in.
  EXPECT_EQ(Calls("QryMoney"), std::vector<std::string>{"10001|CTP1|CNY"});
  // One answer differs in currency, the other in user; either mismatch is enough to have it
  // ignored.
  PushMoney("10001", "USD", 1);
  PushMoney("10002", "CNY", 2);
  EXPECT_EQ(ResultText(win), L"");
  PushMoney("10001", "CNY", 999000.1);
  EXPECT_EQ(ResultText(win), Text(444) + L":999000.10");
  win->SetDirection(true);
  EXPECT_EQ(ResultText(win), L"");
}

TEST_F(AutoOrderBankWindow, ALogoutEmptiesTheListsOnTheNextUserNotice) {
  ASSERT_NE(OpenWindow(), nullptr);
  ASSERT_NE(win->BankList()->GetCurItem(), nullptr);
  link.SetUser("10001", "CTP1", false);
  link.PushUserInfoUpdate();
  vorntest::RunUntilIdle();
  EXPECT_EQ(win->UserCount(), 0u);
  EXPECT_EQ(win->BankList()->GetCurItem(), nullptr);
  // With all fields filled, no password or amount check can be the cause, so the refusal comes
  // from the missing login.
  Fill(L"f", L"b", L"1");
  win->Transfer();
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(120)});
  EXPECT_TRUE(Calls("BankTransfer").empty());
}

TEST_F(AutoOrderBankWindow, FundPasswordLinkOpensTheDialogForTheChosenAccount) {
  link.SetUser("10002", "CTP7", true);
  ASSERT_NE(OpenWindow(), nullptr);
  win->AccountList()->SelectByText(L"10002", true);
  ASSERT_EQ(win->ChosenUser(), "10002");
  autoorder::CFundPswChange* seen = nullptr;
  unsigned w = 0, h = 0;
  ModalSteps steps;
  // The click below does not return until the dialog is closed, so the checks made on the open
  // dialog must run as a step inside its modal loop, and that step must also close it.
  steps.Then([&] {
    for (void* spi : link.Registered(korvane::kSpiClientTrade))
      if (auto* d = dynamic_cast<autoorder::CFundPswChange*>(static_cast<korvane::IClientTradeSpi*>(spi))) seen = d;
    if (seen == nullptr) return;
    EXPECT_EQ(seen->User(), "10002");
    EXPECT_EQ(seen->Sign(), "CTP7");
    seen->GetSize(w, h);
    seen->Close();
  });
  win->OnLabelClick(static_cast<VCBaseCtrl*>(win->Link()), 1, 0, 0);  // returns when the dialog closed
  vorntest::RunUntilIdle();
  // Only compared with null, as the dialog is already closed; its size was copied to w and h while
  // it was open.
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(w, 320u);
  EXPECT_EQ(h, 230u);
  // The one receiver left is the transfer window, so the dialog has removed its own registration.
  EXPECT_EQ(link.Registered(korvane::kSpiClientTrade).size(), 1u);
}

TEST_F(AutoOrderBankWindow, FundPasswordLinkNeedsALogin) {
  fakes::FakeClientLink empty;
  autoorder::GetServices().clientLink = empty.Api();
  ASSERT_NE(OpenWindow(), nullptr);
  win->OnLabelClick(static_cast<VCBaseCtrl*>(win->Link()), 1, 0, 0);
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(120)});
  CloseWindow();
  autoorder::GetServices().clientLink = link.Api();
}

TEST_F(AutoOrderBankWindow, DrawnInEachLanguageWithNoTextCut) {
  for (int language : {2052, 1028, 1033}) {
    // Switched before the window is made, and after the previous pass has closed its own.
    UseLanguage(language);
    ASSERT_NE(OpenWindow(), nullptr);
    Fill(L"fund", L"bank", L"1000");
    PushRecords(link, {TransferRecord(11, "2026-12-30 09:00:00", 'I', 1000, 'S'),
                       TransferRecord(12, "2026-12-30 10:00:00", 'O', 500, 'F', 9, "no money")});
    PushBalance(Balance("6222000011110000", 1000000));
    // Taken after records and a balance have arrived, so grid cells and the result line are part
    // of the drawing. The other direction below is only pictured, not checked for cut texts.
    auto cut = vorntest::CutTextsOfFullDraw(win);
    // The drop-down's fixed 13-pixel font leaves a long bank name with its
    // masked number no room in the 265-wide list: known, the list shows it
    // whole when it drops down.
    std::erase_if(cut, [](const platform::gfx::CutTextRun& run) { return run.text.rfind(L"Simulated Bank(", 0) == 0; });
    EXPECT_TRUE(cut.empty()) << language << ": " << vorntest::DescribeCutTexts(cut);
    Shot(win, std::to_string(language));
    win->SetDirection(false);
    Shot(win, std::to_string(language) + "-out");
    CloseWindow();
  }
}

TEST_F(AutoOrderBankWindow, MenuCommandTogglesTheOneWindow) {
  autoorder::RegisterBankTransferWindow();
  ASSERT_TRUE(autoorder::CommandCallback(31, nullptr, 0, 0));
  // This window is opened by the command, so the fixture's win stays null and TearDown would not
  // close it; the second command has to.
  auto* opened = dynamic_cast<BankTransferWin*>(autoorder::SlotOf(autoorder::Window::kBankTransfer));
  ASSERT_NE(opened, nullptr);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(opened->IsShown());
  unsigned w = 0, h = 0;
  opened->GetSize(w, h);
  EXPECT_EQ(w, 1050u);
  EXPECT_EQ(h, 380u);
  EXPECT_EQ(opened->GetTitleCtrl()->GetTitle(), Text(428));
  EXPECT_EQ(opened->GetTitleCtrl()->GetIconGlyph(), wchar_t(0xE65C));
  EXPECT_EQ(link.Registered(korvane::kSpiClientTrade).size(), 1u);
  ASSERT_TRUE(autoorder::CommandCallback(31, nullptr, 0, 0));
  vorntest::RunUntilIdle();
  EXPECT_EQ(autoorder::SlotOf(autoorder::Window::kBankTransfer), nullptr);
  // Closing must also end the registration, or the link would go on calling a deleted window.
  EXPECT_TRUE(link.Registered(korvane::kSpiClientTrade).empty());
}

TEST_F(AutoOrderBankWindow, AnswersFromTheReaderThreadWhileWindowsOpenAndClose) {
  std::atomic<bool> stop{false};
  const auto records = std::vector<korvane::TBankTransferData>{TransferRecord(1, "09:00:00", 'I', 1, 'S')};
  const korvane::TBankBalance balance = Balance("6222000011110000", 5);
  // Pushes records, balances and user notices without a pause while the UI thread opens and closes
  // twenty windows, so answers arrive at every stage of a window's life. The data is const and
  // outlives the thread, which is joined before the case ends.
  std::thread reader([&] {
    while (!stop.load())
      link.PushTrade([&](korvane::IClientTradeSpi* spi) {
        spi->OnBankTransfer(records.data(), 1, 0);
        spi->OnBankBalance(&balance);
        spi->OnUserInfoUpdate();
      });
  });
  for (int i = 0; i < 20; ++i) {
    ASSERT_NE(OpenWindow(), nullptr);
    win->Redraw();
    CloseWindow();
  }
  stop = true;
  // Joined before the loop runs: while the thread still pushes, new work could keep arriving. The
  // run then handles what was queued for windows already closed.
  reader.join();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(link.Registered(korvane::kSpiClientTrade).empty());
}

TEST(AutoOrderBankAmounts, FormatAmountRoundsAndKeepsItsForm) {
  // The expected texts fit rounding to thousandths first and then to hundredths: 1234.5649 becomes
  // 1234.565 and then 1234.57, where a single rounding would give 1234.56. In the same way -0.0049
  // gives -0.01, while 1e-7 stays 0.00. A million is still written out in full, but 1e21 takes the
  // exponent form, with either sign.
  const struct {
    double value;
    const wchar_t* text;
  } cases[] = {{1234.5649, L"1234.57"}, {0, L"0.00"},           {1e-7, L"0.00"},         {-2.5, L"-2.50"},
               {-0.0049, L"-0.01"},     {1000000, L"1000000.00"}, {1e21, L"1.000000e+21"}, {-1e21, L"-1.000000e+21"}};
  for (const auto& c : cases) EXPECT_EQ(autoorder::FormatAmount(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace bank_test
