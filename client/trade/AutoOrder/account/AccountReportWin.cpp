/*
 * Builds the account report dialog and carries one report at a time through it. A query click
 * turns the checked period into a list of dates and gives them, with the chosen account, to a new
 * collector under a fresh generation number. The collector answers with posted messages: progress
 * moves the bar, and completion of the current generation writes the page and its data and shows
 * them in the browser of the checked period. The period boxes are locked when a query is sent and
 * released by OnUserMsg. Accounts are found by the text of the list, so the list and users_ have
 * to be filled together.
 */
#include "AccountReportWin.h"
#include "Utilities.h"

#include <filesystem>
#include <cstring>
#include <ctime>
#include <vector>

#include "CFCheckBoxCtrl.h"
#include "CFStaticCtrl.h"
#include "CFTimeEditCtrl.h"
#include "Commands.h"
#include "ControlThemes.h"
#include "Globals.h"
#include "Log.h"
#include "Palette.h"
#include "ReportFiles.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCSimpleCtrls.h"

namespace autoorder {

namespace {

// Place and size of the period views, which lie on top of each other. ShowReport subtracts this
// origin from the browser's, so the browser sits at (1, 0) in its view, with one pixel free on
// either side (716 in 718).
constexpr float kViewX = 1, kViewY = 120, kViewW = 718, kViewH = 460;
// Where the browser lies on the dialog, and its size.
constexpr float kBrowserX = 2, kBrowserY = 120, kBrowserW = 716, kBrowserH = 460;


bool IsReportAdapter(const korvane::TLoginInfo& login) {
  const std::string adapter = FixedText(login.TradeApi, sizeof login.TradeApi);
  return adapter == "CtpGateway" || adapter == "CtpV6Gateway";
}

// A local date as YYYYMMDD; false when its "%Y-%m-%d" text does not split
// into three parts.
bool DateNumber(const std::tm& local, int& out) {
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  const std::vector<std::string> parts = SplitText(text, '-');
  if (parts.size() < 3) return false;
  // The parts are zero-padded, so joining them as text keeps eight digits: "2024", "03", "05"
  // gives 20240305.
  out = std::atoi((parts[0] + parts[1] + parts[2]).c_str());
  return true;
}

// The picked day at local midnight. With the time of day cleared, the same day in both boxes gives
// equal times, and DateList accepts it as a range of one day. A tm_isdst of -1 leaves mktime to
// find out whether summer time applies on that day.
std::tm DateOnly(const CFTimeEditCtrl* edit) {
  std::tm t{};
  edit->GetTime(t);
  t.tm_hour = t.tm_min = t.tm_sec = 0;
  t.tm_isdst = -1;
  return t;
}

}  // namespace

// The controls have to exist before ApplyTheme, which uses them unchecked. The account list stays
// empty here; FillUserList fills it later, called directly or through kMsgAccounts.
AccountReportWin::AccountReportWin(VLForm* owner) : BaseDlg(owner, true) {
  SetTitleIcon(kTitleGlyph);
  CreateControls();
  ApplyTheme();
}

AccountReportWin::~AccountReportWin() {
  // The collector unregisters before the form it posts to goes.
  report_.reset();
}

void AccountReportWin::CreateControls() {
  auto place = [&](VLCtrl* c, float x, float y) {
    c->SetPos(x, y);
    AddInline(c);
  };
  label_ = new CFStaticCtrl();
  label_->SetSize(70, 25);
  label_->SetFont(ThemeTextFormats::GetText13());
  label_->SetText(GetLangText(171));
  place(label_, 20, 40);
  // The four boxes act as one exclusive choice, with the first checked at the start. They take
  // texts 172 to 175 and stand at x = 90, 180, 270 and 360, so the last ends at 450, where the
  // start date begins.
  for (int i = 0; i < kChoices; ++i) {
    auto* box = new CFCheckBoxCtrl();
    box->SetMode(1);
    box->SetSize(90, 25);
    box->SetText(GetLangText(172 + unsigned(i)));
    box->SetChecked(i == 0 ? 1 : 0);
    box->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&AccountReportWin::OnPeriodClick));
    // A double click goes to the same handler, so a quick second click on a box cannot leave the
    // choice without a checked box.
    box->SetOnDBClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&AccountReportWin::OnPeriodClick));
    choices_[i] = box;
    place(box, 90 + 90 * float(i), 40);
  }
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  auto date = [&](float x) {
    auto* edit = new CFTimeEditCtrl(true, false, -1);
    edit->SetSize(100, 25);
    edit->SetTime(today);
    // Both dates start as today and locked; just the fourth choice opens them.
    edit->SetEnabled(0);
    place(edit, x, 40);
    return edit;
  };
  start_ = date(450);
  dash_ = new CFStaticCtrl();
  dash_->SetSize(25, 25);
  dash_->SetFont(ThemeTextFormats::GetText13());
  dash_->SetAlign(9);
  dash_->SetText(L"-");
  place(dash_, 550, 40);
  end_ = date(575);
  accounts_ = new CFComboBoxCtrl(1, nullptr);
  accounts_->SetSize(100, 25);
  accounts_->SetListWidth(100);
  place(accounts_, 450, 75);
  query_ = new VCButton();
  query_->SetSize(100, 25);
  query_->SetText(GetLangText(176));
  query_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  query_->SetFrameWeight(1);
  query_->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&AccountReportWin::OnQueryClick));
  place(query_, 575, 75);
  for (CFStaticCtrl*& view : views_) {
    view = new CFStaticCtrl();
    view->SetSize(kViewW, kViewH);
    view->Hide();
    place(view, kViewX, kViewY);
  }
  progress_ = new VCProgressBar();
  progress_->SetSize(718, 2);
  progress_->SetInfo(0, 0, 100);
  progress_->ShowText(0);  // two pixels high: a bar, no figure
  progress_->Hide();
  place(progress_, 2, 110);
}

int AccountReportWin::CheckedChoice() const {
  for (int i = 0; i < kChoices; ++i) {
    if (choices_[i]->GetChecked()) return i;
  }
  return 0;
}

void AccountReportWin::SetDatesEnabled(bool enable) {
  start_->SetEnabled(enable ? 1 : 0);
  end_->SetEnabled(enable ? 1 : 0);
}

// Finds the box by comparing pointers, with each box cast to VCBaseCtrl for the comparison. All
// four states are then set anew, so a click on the box already checked leaves it checked.
void AccountReportWin::OnPeriodClick(void* sender, unsigned short, int, int) {
  int clicked = -1;
  for (int i = 0; i < kChoices; ++i) {
    if (sender == static_cast<VCBaseCtrl*>(choices_[i])) clicked = i;
  }
  if (clicked < 0) return;
  for (int i = 0; i < kChoices; ++i) choices_[i]->SetChecked(i == clicked ? 1 : 0);
  SetDatesEnabled(clicked == 3);
  RedrawLater();
}

void AccountReportWin::EnableChoices(bool enable) {
  for (CFCheckBoxCtrl* box : choices_) box->SetEnabled(enable ? 1 : 0);
}

void AccountReportWin::SetProgress(int done, int total) {
  progress_->SetInfo(0, 0, 100);
  // Worked out as a percentage in double, so 3 of 12 gives 25. A total of zero gives an empty bar
  // instead of a division by zero.
  progress_->SetProgress(total > 0 ? int(double(done) * 100.0 / double(total)) : 0);
  progress_->Show();
  RedrawLater();
}

int AccountReportWin::ShiftDate(int date, int days) {
  std::tm t{};
  // 20240301 splits into year 124 (counted from 1900), month 2 (counted from 0) and day 1.
  t.tm_year = date / 10000 % 10000 - 1900;
  t.tm_mon = date / 100 % 100 - 1;
  t.tm_mday = date % 100;
  t.tm_isdst = 0;
  std::time_t at = std::mktime(&t);
  // Whole days are added as seconds to a midnight taken as standard time. Where summer time runs
  // an hour ahead, the result reads 00:00 or 01:00 on the wanted day, so a clock change does not
  // shift the date. 20240301 moved by -1 gives 20240229.
  at += std::time_t(days) * 86400;
  std::tm out{};
  localtime_r(&at, &out);
  return (out.tm_year + 1900) * 10000 + (out.tm_mon + 1) * 100 + out.tm_mday;
}

std::string AccountReportWin::ToDashedDate(const std::string& date) {
  // Text under six characters comes back unchanged, because substr(6) below throws when the text
  // is shorter than that.
  if (date.size() < 6) return date;
  return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6);
}

bool AccountReportWin::DateList(std::vector<std::string>& dates) {
  const int choice = CheckedChoice();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int today = 0;
  if (!DateNumber(local, today)) return false;
  int end = today, span = 0;
  // The span counts the days before the end date, which is itself included: 6 makes seven dates
  // and 29 makes thirty. The first choice keeps 0, today alone.
  if (choice == 1) span = 6;
  if (choice == 2) span = 29;
  if (choice == 3) {
    std::tm from = DateOnly(start_), to = DateOnly(end_);
    const std::time_t first = std::mktime(&from), last = std::mktime(&to);
    if (last < first) {
      ShowMsgBox(this, 177, 0);
      return false;
    }
    span = int((last - first) / 86400);
    if (!DateNumber(to, end)) return false;
  }
  // Counting down puts the oldest date first. With an end of 20240310 and a span of 6 the list
  // runs from 2024-03-04 to 2024-03-10. Dates are appended, so the caller passes an empty list.
  for (int n = span; n >= 0; --n) dates.push_back(ToDashedDate(std::to_string(ShiftDate(end, -n))));
  return true;
}

void AccountReportWin::OnQueryClick(void*, unsigned short, int, int) {
  // The former report disappears at once, even when the query is then refused.
  for (CFStaticCtrl* view : views_) view->Hide();
  const auto found = users_.find(WStringToGbk(accounts_->GetCurText()));
  const bool listed = found != users_.end();
  // With both faults the date message comes first.
  if (!listed && CheckedChoice() != 3) {
    ShowMsgBox(this, 106, 0);
    return;
  }
  std::vector<std::string> dates;
  if (!DateList(dates)) return;
  if (!listed) {
    ShowMsgBox(this, 106, 0);
    return;
  }
  // The old collector is destroyed before the new one is constructed; the assignment alone would
  // build the new one first. The raised generation lets OnUserMsg tell a late completion of the
  // old collector from one of the new.
  report_.reset();
  report_ = std::make_unique<DBillReport>(this, ++generation_);
  for (const std::string& d : dates) report_->AddDate(d);
  report_->SendBillRequest(found->first, FixedText(found->second->Sign, sizeof found->second->Sign));
  // Locked while the collector works; the end of OnUserMsg opens them again. The query button is
  // not locked here, so another click can replace a running query.
  EnableChoices(false);
  if (CheckedChoice() == 3) SetDatesEnabled(false);
  RedrawLater();
}

void AccountReportWin::ShowReport() {
  const int k = CheckedChoice();
  const auto found = users_.find(WStringToGbk(accounts_->GetCurText()));
  ReportSummary summary;
  if (report_ != nullptr) BuildReportSummary(*report_, summary);
  std::string account, name;
  if (found != users_.end()) {
    account = found->first;
    name = FixedText(found->second->Name, sizeof found->second->Name);
  }
  const std::string folder = InstallFolder();
  std::error_code ec;
  // The error_code form reports a failure without throwing, so the code goes on to the writes
  // below.
  std::filesystem::create_directories(folder + "/log", ec);
  const std::string page = ReportHtmlPath(folder);
  // Page and data are both written before Navigate, so the browser opens the files of this report.
  WriteReportHtml(page, BuildReportHtml(folder));
  WriteReportData(ReportDataPath(folder), BuildReportData(account, name, summary));
  // One browser per view, sent to the page again by each report.
  korvane::IFuncFactory* funcs = GetServices().funcPanels;
  // A browser is made at the first report of its period and used again afterwards. Without the
  // factory there is none, and the view is shown empty.
  if (explorers_[k] == nullptr && funcs != nullptr) {
    explorers_[k] = funcs->CreateExplorer(views_[k]);
    if (explorers_[k] != nullptr && explorers_[k]->Create() == nullptr) {
      AutoOrderLog().Once("the account report's browser", " could not be created");
    }
  }
  if (korvane::IExplorer* browser = explorers_[k]) {
    browser->Navigate(Utf8ToWString(FileUrl(page)).c_str());
    // Placed in its view, which lies at (kViewX, kViewY) of the dialog.
    browser->SetRect(kBrowserX - kViewX, kBrowserY - kViewY, kBrowserW, kBrowserH);
    browser->Show(true);
  }
  for (int i = 0; i < kChoices; ++i) {
    if (i == k) views_[i]->Show();
    else views_[i]->Hide();
  }
  RedrawLater();
}

// The cases that break reach the unlocking at the end. Progress and the completion of a replaced
// collector return before it, so they leave the choices locked for the query still running.
void AccountReportWin::OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) {
  switch (id) {
    case kMsgProgress:
      SetProgress(int(p1), int(p2));
      return;
    case kMsgComplete:
      // A report a newer query replaced: nothing, the choices stay as the
      // running query left them.
      if (report_ == nullptr || p1 != report_->Generation()) return;
      ShowReport();
      break;
    case kMsgMenu:
      if (korvane::IMainShellApi* shell = GetServices().mainShell)
        shell->AddMenuCommand(1, 33, 0, L"AccountReportWin", GetLangText(170), &CommandCallback, 0);
      break;
    case kMsgAccounts:
      FillUserList();
      break;
    default:
      VLForm::OnUserMsg(id, p1, p2);
      break;
  }
  EnableChoices(true);
  if (CheckedChoice() == 3) SetDatesEnabled(true);
}

// Returns false just when there is no client link. No accounts at all is a success that leaves the
// list empty.
bool AccountReportWin::FillUserList() {
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr) return false;
  accounts_->ResetContent();
  users_.clear();
  const int count = link->GetUserCount();
  if (count <= 0) return true;
  std::vector<const void*> records(std::size_t(count), nullptr);
  const int n = link->GetUsers("", "", records.data(), count, true);
  // Bounded by both the returned number and the size of the array, so a count that changed between
  // the two calls cannot lead past the end.
  for (int i = 0; i < n && i < count; ++i) {
    const auto* user = static_cast<const korvane::TUserRecord*>(records[std::size_t(i)]);
    if (user == nullptr || user->Login == nullptr || user->Login->IsReady == 0 || !IsReportAdapter(*user->Login))
      continue;
    // The map keeps the link's record pointers and no copies. Of two records with the same account
    // number the first stays.
    users_.emplace(FixedText(user->User, sizeof user->User), user);
  }
  // Shown as the lookup reads it back (GBK both ways, as the records hold
  // it), so an account number the list shows is always found again.
  for (const auto& entry : users_) accounts_->AddItem(GbkToWString(entry.first).c_str(), -1);
  if (!users_.empty()) accounts_->SetCurSel(0);
  RedrawLater();
  return true;
}

void AccountReportWin::ApplyTheme() {
  const D3DCOLORVALUE back = PaletteColor(kPaletteBack);
  SetInlineBgColor(back);
  if (GetTitleCtrl() != nullptr) GetTitleCtrl()->SetBgColor(back);
  std::vector<CFStaticCtrl*> labels = {label_, dash_};
  for (int i = 0; i < kChoices; ++i) {
    // A view that already has its browser is left out of the static theming; the others are still
    // plain placeholders.
    if (explorers_[i] == nullptr) labels.push_back(views_[i]);
  }
  ApplyStaticTheme(labels.data(), int(labels.size()));
  ApplyCheckBoxTheme(choices_, kChoices);
  CFTimeEditCtrl* dates[] = {start_, end_};
  ApplyTimeEditTheme(dates, 2);
  VCPanel* buttons[] = {query_};
  ApplyButtonTheme(buttons, 1);
  CFComboBoxCtrl* lists[] = {accounts_};
  ApplyComboBoxTheme(lists, 1);
  RedrawLater();
}

void RegisterAccountReportWindow() {
  SetWindowFactory(Window::kAccountReport, [](const WindowArgs& args) -> WindowRole* {
    auto* window = new AccountReportWin(args.owner);
    // The fallback size fits the layout: the views end at 719 across and 580 down.
    window->SetSize(args.width > 0 ? args.width : 720, args.height > 0 ? args.height : 600);
    window->SetTitle(GetLangText(args.titleText != 0 ? args.titleText : 170));
    return static_cast<AccountReportRole*>(window);
  });
}

}  // namespace autoorder
