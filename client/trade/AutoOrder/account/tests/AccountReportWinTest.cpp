/*
 * Runs the account report window against stub services and checks the account list, the dates
 * asked, refused queries, messages and the finished report. A typical case goes through Open,
 * Choose, Query and AnswerAll: the handlers are called directly, the fixture plays the server, and
 * RunUntilIdle lets posted messages arrive before the checks. A case that queries again after
 * answers clears the recorded calls and sets answered_ and fundsAnswered_ back to zero together,
 * because fundsAnswered_ is compared with the number of recorded requests.
 */
#include <ctime>

#include "AccountReportWin.h"
#include "CFCheckBoxCtrl.h"
#include "CFStaticCtrl.h"
#include "CFTimeEditCtrl.h"
#include "ReportFiles.h"
#include "ReportFixture.h"
#include "korvane/vorn/VCSimpleCtrls.h"

namespace report_test {
namespace {

using autoorder::AccountReportWin;

// MainShell's menu commands as the window adds them.
class MenuShell final : public korvane::stubs::IMainShellApiStub {
 public:
  VLForm* GetMainForm() override { return mainForm; }
  int GetSkinId() override { return 0; }
  int GetOption(int) override { return 0; }
  bool AddMenuCommand(int menu, int id, int subMenu, const wchar_t* name, const wchar_t* caption,
                      korvane::MenuCallback callback, int flag) override {
    // One line per command with its arguments in order, so a case compares the whole call at once.
    // Of the callback only its presence is kept, as a pointer has no stable text.
    commands.push_back(std::to_string(menu) + " " + std::to_string(id) + " " + std::to_string(subMenu) + " " +
                       autoorder::WStringToUtf8(name) + " " + autoorder::WStringToUtf8(caption) + " " +
                       (callback != nullptr ? "callback" : "none") + " " + std::to_string(flag));
    return true;
  }
  VLForm* mainForm = nullptr;
  std::vector<std::string> commands;
};

korvane::TLoginInfo Login(const char* adapter, bool ready) {
  // Value-initialised, so every field but the adapter name and the ready flag is zero; those two
  // are what the account list case varies.
  korvane::TLoginInfo login{};
  bank_test::Put(login.TradeApi, adapter);
  login.IsReady = ready ? 1 : 0;
  return login;
}

int TodayNumber() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm_year counts from 1900 and tm_mon from 0: 5 January 2027 is 127, 0 and 5, which gives
  // 20270105.
  return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

std::string Dashed(int date) { return AccountReportWin::ToDashedDate(std::to_string(date)); }

// Owns at most one window per case through win, and stands in for the main shell with menus, which
// outlives the window because TearDown deletes it first.
class AutoOrderReportWindow : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    menus.mainForm = main;
    autoorder::GetServices().mainShell = &menus;
    link.SetUserLogin("10001", "CTP1", Login("CtpV6Gateway", true));
    // The installation folder is the test program's: no page of an earlier case.
    std::filesystem::remove(autoorder::ReportHtmlPath(vorntest::InstallDir()));
    std::filesystem::remove(autoorder::ReportDataPath(vorntest::InstallDir()));
  }
  void TearDown() override {
    if (win != nullptr) {
      // The picture has to be taken while the window still exists, and the window goes before the
      // base fixture's own teardown.
      if (HasFailure()) Shot(win, "failed");
      delete win;
      win = nullptr;
    }
    ReportFixture::TearDown();
  }
  // Made as the plug-in object makes it, its list filled and shown (a
  // modal run of the test's: the form shown, the loop run).
  AccountReportWin* Open() {
    // The window is registered before its slot is made. A null result goes back to the case, whose
    // ASSERT_NE ends it.
    autoorder::RegisterAccountReportWindow();
    autoorder::WindowArgs args;
    args.owner = main;
    args.width = 720;
    args.height = 600;
    // The same text number that the menu case expects as the command's caption.
    args.titleText = 170;
    auto* role = autoorder::SlotMade<autoorder::AccountReportRole>(autoorder::Window::kAccountReport, args);
    win = dynamic_cast<AccountReportWin*>(role);
    if (win == nullptr) return nullptr;
    EXPECT_TRUE(role->FillUserList());
    role->ApplyTheme();
    win->SetPos(100, 100);
    // As a modal show lays the title out, without its modal run.
    win->GetTitleCtrl()->SetSize(720, 600);
    win->GetTitleCtrl()->Layout();
    win->Show();
    vorntest::RunUntilIdle();
    return win;
  }
  // Takes the index from 0; remarks in these cases that speak of choice 2 or 4 count from 1, so
  // choice 4, the free dates, is index 3.
  void Choose(int choice) {
    win->OnPeriodClick(static_cast<VCBaseCtrl*>(win->Choice(choice)), 1, 5, 5);
  }
  void SetDates(int from, int to) {
    auto tm = [](int d) {
      std::tm t{};
      // 20261231 splits into 126 (2026 - 1900), 11 (12 - 1) and 31.
      t.tm_year = d / 10000 - 1900;
      t.tm_mon = d / 100 % 100 - 1;
      t.tm_mday = d % 100;
      return t;
    };
    win->StartDate()->SetTime(tm(from));
    win->EndDate()->SetTime(tm(to));
  }
  void Query() {
    win->OnQueryClick(win->QueryButton(), 1, 5, 5);
    vorntest::RunUntilIdle();
  }
  bool ChoicesEnabled() {
    bool all = true, none = true;
    // A mix of enabled and disabled choices fails the case, since the window is expected to switch
    // them together; otherwise the result stands for all of them.
    for (int i = 0; i < AccountReportWin::kChoices; ++i) {
      all = all && win->Choice(i)->GetEnabled();
      none = none && !win->Choice(i)->GetEnabled();
    }
    EXPECT_TRUE(all || none);
    return all;
  }
  // Every asked date answered with a statement; today with the funds.
  void AnswerAll() {
    AnswerStatements([](const std::string&) { return "Balance b/f: 1000.00\nFund Avail.: 900.00\n"; });
    // A funds request is answered once: with one request recorded the first call sees 1 > 0 and
    // pushes, a later call sees 1 > 1 and does nothing.
    if (!FundsCalls().empty() && FundsCalls().size() > fundsAnswered_) {
      ++fundsAnswered_;
      PushFunds(Funds());
    }
    vorntest::RunUntilIdle();
  }

  MenuShell menus;
  AccountReportWin* win = nullptr;
  std::size_t fundsAnswered_ = 0;
};

TEST_F(AutoOrderReportWindow, ListsReadyCtpLoginsOncePerAccountNumber) {
  link.SetUserLogin("10001", "CTP2", Login("CtpGateway", true));   // the same number again
  link.SetUserLogin("10002", "CTP1", Login("CtpGateway", true));
  link.SetUserLogin("10003", "CTP1", Login("CtpV6Gateway", false));  // not ready
  link.SetUserLogin("10004", "CTP1", Login("CtpClassicGateway", true));
  link.SetUserLogin("10005", "CTP1", Login("XOneGateway", true));
  ASSERT_NE(Open(), nullptr);
  // 10001 (listed once despite its two signs) and 10002 remain: 10003 is not ready, and the other
  // two use adapters the list does not take.
  EXPECT_EQ(win->AccountCount(), 2u);
  EXPECT_EQ(win->AccountList()->GetCurText(), L"10001");
  EXPECT_EQ(win->AccountList()->SelectByText(L"10002", false), 1);
  EXPECT_EQ(win->AccountList()->SelectByText(L"10003", false), -1);
  // The first record of a number wins: its sign goes into the request.
  win->AccountList()->SetCurSel(0);
  Query();
  ASSERT_EQ(Calls("QryBill").size(), 1u);
  // The string is built from offset 21 up to the first zero byte, so whatever follows that byte
  // does not count.
  EXPECT_EQ(std::string(Calls("QryBill")[0].c_str() + 21), "CTP1");
  // A refreshed list (message 1025) drops a login that went away.
  link.SetUserLogin("10002", "CTP1", Login("CtpGateway", false));
  win->PostUserMsg(AccountReportWin::kMsgAccounts, 0, 0);
  vorntest::RunUntilIdle();
  EXPECT_EQ(win->AccountCount(), 1u);
  // Without ClientLink: false, the list as it was.
  autoorder::GetServices().clientLink = nullptr;
  EXPECT_FALSE(win->FillUserList());
  EXPECT_EQ(win->AccountCount(), 1u);
}

TEST_F(AutoOrderReportWindow, EachPeriodAsksItsDatesOldestFirst) {
  // The calendar arithmetic across month and year ends.
  const struct {
    int date, days, result;
  } shifts[] = {{20270105, -29, 20261207}, {20270105, -6, 20261230}, {20240301, -1, 20240229},
                {20261231, 1, 20270101},   {20270105, 0, 20270105}};
  // 29 days back from 5 January 2027 is 5 days to 31 December and 24 more to the 7th. 2024 is a
  // leap year, so the day before 1 March is the 29th.
  for (const auto& s : shifts) EXPECT_EQ(AccountReportWin::ShiftDate(s.date, s.days), s.result) << s.date;
  EXPECT_EQ(AccountReportWin::ToDashedDate("20270105"), "2027-01-05");

  ASSERT_NE(Open(), nullptr);
  const int today = TodayNumber();
  // asked holds only the first and last date expected (one entry when they are the same); the
  // number of dates stands in counts, at the same position.
  const struct {
    int choice;
    int from, to;  // choice 4's dates
    std::vector<std::string> asked;
  } cases[] = {
      {0, 0, 0, {Dashed(today)}},
      {1, 0, 0, {Dashed(AccountReportWin::ShiftDate(today, -6)), Dashed(today)}},
      {2, 0, 0, {Dashed(AccountReportWin::ShiftDate(today, -29)), Dashed(today)}},
      {3, 20261231, 20261231, {"2026-12-31"}},
      {3, 20261231, 20270101, {"2026-12-31", "2027-01-01"}},
  };
  // Both ends count: today - 6 to today is 7 dates, today - 29 to today is 30.
  const std::size_t counts[] = {1, 7, 30, 1, 2};
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    link.ClearTradeCalls();
    answered_ = fundsAnswered_ = 0;
    Choose(cases[c].choice);
    // The date edits are open for the free period alone, so the dates are set after the choice.
    EXPECT_EQ(win->StartDate()->GetEnabled() != 0, cases[c].choice == 3);
    if (cases[c].choice == 3) SetDates(cases[c].from, cases[c].to);
    Query();
    AnswerAll();
    const std::vector<std::string> asked = AskedDates();
    ASSERT_EQ(win->Report()->Dates().size(), counts[c]) << c;
    EXPECT_EQ(win->Report()->Dates().front(), cases[c].asked.front()) << c;
    EXPECT_EQ(win->Report()->Dates().back(), cases[c].asked.back()) << c;
    ASSERT_FALSE(asked.empty());
    // Dates() is the collector's own list; asked is what the fixture saw requested, and it must
    // begin with the oldest date.
    EXPECT_EQ(asked.front(), cases[c].asked.front());
  }
}

TEST_F(AutoOrderReportWindow, RefusedQueriesLeaveTheWindowUsable) {
  ASSERT_NE(Open(), nullptr);
  // The end before the start: text 177, nothing asked, everything usable.
  Choose(3);
  SetDates(20270105, 20270104);
  Query();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes().back(), Text(177));
  EXPECT_TRUE(Calls("QryBill").empty());
  EXPECT_TRUE(ChoicesEnabled());
  EXPECT_NE(win->StartDate()->GetEnabled(), 0);
  // No account: text 106; with both faults under choice 4, 177 first.
  link.SetUserLogin("10001", "CTP1", Login("CtpV6Gateway", false));
  win->FillUserList();
  Query();
  EXPECT_EQ(Boxes().back(), Text(177));
  SetDates(20270104, 20270105);
  Query();
  EXPECT_EQ(Boxes().back(), Text(106));
  Choose(1);
  Query();
  // The boxes add up over the case: 177, 177, 106, 106.
  ASSERT_EQ(Boxes().size(), 4u);
  EXPECT_EQ(Boxes().back(), Text(106));
  EXPECT_TRUE(Calls("QryBill").empty());
  EXPECT_TRUE(ChoicesEnabled());
  // A refused query makes no collector.
  EXPECT_EQ(win->Report(), nullptr);
}

TEST_F(AutoOrderReportWindow, MessagesDuringAQueryAndTheMenuCommand) {
  ASSERT_NE(Open(), nullptr);
  win->PostUserMsg(AccountReportWin::kMsgMenu, 0, 0);
  vorntest::RunUntilIdle();
  EXPECT_EQ(menus.commands, std::vector<std::string>{
                                "1 33 0 AccountReportWin " + autoorder::WStringToUtf8(Text(170)) + " callback 0"});

  Choose(1);
  Query();
  // Nothing is answered yet, so the query stays open and the choices stay locked.
  EXPECT_FALSE(ChoicesEnabled());
  const std::uint64_t first = win->Report()->Generation();
  // A second query replaces the first collector; its completion, still
  // queued, changes nothing and leaves the choices disabled.
  Query();
  const std::uint64_t second = win->Report()->Generation();
  ASSERT_NE(first, second);
  win->PostUserMsg(AccountReportWin::kMsgComplete, first, 0);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(ChoicesEnabled());
  // SetUp removed any earlier page, so a file here would mean the outdated completion was acted
  // on.
  EXPECT_FALSE(std::filesystem::exists(autoorder::ReportHtmlPath(vorntest::InstallDir())));
  for (int i = 0; i < AccountReportWin::kChoices; ++i) EXPECT_FALSE(win->View(i)->IsShow()) << i;
  // The progress as the collector posts it.
  win->PostUserMsg(AccountReportWin::kMsgProgress, 3, 7);
  vorntest::RunUntilIdle();
  // 3 of 7 is 42.86 percent, cut to 42 and not rounded.
  EXPECT_EQ(win->Progress()->GetProgress(), 42);
  EXPECT_TRUE(win->Progress()->IsShow());
  EXPECT_FALSE(ChoicesEnabled());
  // Any other message enables them again.
  win->PostUserMsg(AccountReportWin::kMsgAccounts, 0, 0);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(ChoicesEnabled());
  EXPECT_EQ(win->AccountCount(), 1u);
}

TEST_F(AutoOrderReportWindow, ACompleteReportIsWrittenAndShownInItsPeriodsBrowser) {
  ASSERT_NE(Open(), nullptr);
  Choose(1);
  Query();
  AnswerAll();
  EXPECT_TRUE(ChoicesEnabled());
  const std::string folder = vorntest::InstallDir();
  ASSERT_TRUE(std::filesystem::exists(autoorder::ReportHtmlPath(folder)));
  ASSERT_TRUE(std::filesystem::exists(autoorder::ReportDataPath(folder)));
  std::ifstream in(autoorder::ReportDataPath(folder));
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(data.find("\"LoginName\" : \"10001\""), std::string::npos) << data;
  EXPECT_NE(data.find("\"Time\" : \"" + Dashed(AccountReportWin::ShiftDate(TodayNumber(), -6)) + "/" +
                      Dashed(TodayNumber()) + "\""),
            std::string::npos)
      << data;

  auto uses = funcs.ExplorerUses();
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0].parent, static_cast<VLCtrl*>(win->View(1)));
  EXPECT_EQ(uses[0].creates, 1);
  ASSERT_NE(uses[0].control, nullptr);
  // Built with the same helpers as the page's path, so the check is that the browser gets that
  // file, not how a path is encoded.
  const std::wstring address = autoorder::Utf8ToWString(autoorder::FileUrl(autoorder::ReportHtmlPath(folder)));
  EXPECT_EQ(uses[0].addresses, std::vector<std::wstring>{address});
  EXPECT_EQ(uses[0].shows, std::vector<bool>{true});
  // On the dialog at (2, 120), 716 x 460, shown in the view of choice 2.
  float x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(uses[0].control->GetFormPos(x, y));
  uses[0].control->GetSize(w, h);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 120);
  EXPECT_EQ(w, 716);
  EXPECT_EQ(h, 460);
  for (int i = 0; i < AccountReportWin::kChoices; ++i) EXPECT_EQ(win->View(i)->IsShow() != 0, i == 1) << i;
  EXPECT_TRUE(uses[0].control->IsVisible());
  Shot(win, "report");

  // Another report of that period navigates the same browser again; the
  // theme leaves the view that holds it alone.
  link.ClearTradeCalls();
  answered_ = fundsAnswered_ = 0;
  Query();
  AnswerAll();
  uses = funcs.ExplorerUses();
  ASSERT_EQ(uses.size(), 1u);
  // One browser with two addresses: it was navigated again and not made anew.
  EXPECT_EQ(uses[0].addresses.size(), 2u);
  win->ApplyTheme();
  // A report of another period gets that period's browser.
  link.ClearTradeCalls();
  answered_ = fundsAnswered_ = 0;
  Choose(0);
  Query();
  AnswerAll();
  uses = funcs.ExplorerUses();
  ASSERT_EQ(uses.size(), 2u);
  EXPECT_EQ(uses[1].parent, static_cast<VLCtrl*>(win->View(0)));
  // The view shown for the seven-day report must be hidden again.
  for (int i = 0; i < AccountReportWin::kChoices; ++i) EXPECT_EQ(win->View(i)->IsShow() != 0, i == 0) << i;
}

}  // namespace
}  // namespace report_test
