// The account report window: a modal dialog in which the trader picks an
// account logged in through CtpGateway or CtpV6Gateway and a period (today,
// seven days, thirty days or two dates), and which then collects the daily
// statements of that period (DBillReport), writes the report's page and
// data under the installation's log folder and opens the page in the
// period's browser view. The plug-in object makes the one window at set-up
// and destroys it at the end; closing it only hides it.
//
// UI thread. The collector's answers come as posted messages: 1036 the
// progress (done, total), 1034 a complete report with the collector's
// generation; a 1034 of a collector that a newer query replaced does
// nothing at all.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "BaseDlg.h"
#include "CFComboBoxCtrl.h"
#include "DBillReport.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"

class VCButton;
class VCProgressBar;

namespace korvane {
class IExplorer;
}

namespace autoorder {

class CFCheckBoxCtrl;
class CFStaticCtrl;
class CFTimeEditCtrl;

class AccountReportWin : public BaseDlg, public AccountReportRole, public ComboBoxSpi, public VCCallback {
 public:
  enum : unsigned {
    kMsgAccounts = 1025,
    kMsgMenu = 1028,
    kMsgComplete = DBillReport::kMsgComplete,
    kMsgProgress = DBillReport::kMsgProgress,
  };
  static constexpr int kChoices = 4;
  static constexpr wchar_t kTitleGlyph = 0xE604;

  explicit AccountReportWin(VLForm* owner);
  ~AccountReportWin() override;

  // AccountReportRole.
  VLForm* Form() override { return this; }
  void ApplyTheme() override;
  bool FillUserList() override;
  int ShowDlg() override { return BaseDlg::ShowDlg(); }
  bool IsShown() override { return IsShow() != 0; }
  void Hide() override { VLForm::Hide(); }
  // Closing only hides it: the account list, period, views and report stay
  // for the next show (the plug-in object destroys it at the end).
  char OnCloseQuery() override { return 0; }

  // ComboBoxSpi: the list does not report to the window.
  void OnSelChange(int, int) override {}

  void OnPeriodClick(void* sender, unsigned short keys, int x, int y);
  void OnQueryClick(void* sender, unsigned short keys, int x, int y);
  void SetProgress(int done, int total);
  void EnableChoices(bool enable);

  // date YYYYMMDD moved by whole local days.
  static int ShiftDate(int date, int days);
  // "YYYYMMDD" as "YYYY-MM-DD".
  static std::string ToDashedDate(const std::string& date);

  // Read-outs (tests).
  CFCheckBoxCtrl* Choice(int i) const { return choices_[i]; }
  CFTimeEditCtrl* StartDate() const { return start_; }
  CFTimeEditCtrl* EndDate() const { return end_; }
  CFComboBoxCtrl* AccountList() const { return accounts_; }
  VCButton* QueryButton() const { return query_; }
  VCProgressBar* Progress() const { return progress_; }
  CFStaticCtrl* View(int i) const { return views_[i]; }
  korvane::IExplorer* Explorer(int i) const { return explorers_[i]; }
  const DBillReport* Report() const { return report_.get(); }
  std::size_t AccountCount() const { return users_.size(); }

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  void CreateControls();
  int CheckedChoice() const;
  // The dates of the checked choice, oldest first; false (a message shown
  // for choice 4) when nothing is to be asked.
  bool DateList(std::vector<std::string>& dates);
  void ShowReport();
  void SetDatesEnabled(bool enable);

  std::map<std::string, const korvane::TUserRecord*> users_;
  std::unique_ptr<DBillReport> report_;
  std::uint64_t generation_ = 0;

  CFStaticCtrl* label_ = nullptr;
  CFCheckBoxCtrl* choices_[kChoices] = {};
  CFTimeEditCtrl* start_ = nullptr;
  CFStaticCtrl* dash_ = nullptr;
  CFTimeEditCtrl* end_ = nullptr;
  CFComboBoxCtrl* accounts_ = nullptr;
  VCButton* query_ = nullptr;
  // The views: a placeholder each, which holds the period's browser once a
  // report of that period was shown.
  CFStaticCtrl* views_[kChoices] = {};
  korvane::IExplorer* explorers_[kChoices] = {};
  VCProgressBar* progress_ = nullptr;
};

// The window's factory (the plug-in object's account-report slot).
void RegisterAccountReportWindow();

}  // namespace autoorder
