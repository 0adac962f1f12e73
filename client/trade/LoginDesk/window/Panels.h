// The login window's trade panels. AccountForm is the trade-account form
// the single-account panel and the account editor share: company box and
// picker, site box and server list, user edit, password and certificate
// password edits, the same-password check and the zero-fill rule of the
// XOne sites. SinglePanel logs the list's first account in; MultiplePanel
// shows every account as a card and starts a run of the ticked ones;
// ConfigPanel adds or changes one account of the list, with its timed-login
// times in TSetTimeView. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "BaseProc.h"
#include "LoginForm.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCTextPanel.h"

namespace korvane::kit {
class CFTimeEditCtrl;
}

namespace logindesk {

struct TLoginAccount;
struct TLoginCompany;
struct TLoginSite;
class TButton;
class TCheck;
class TCorpForm;
class TDownBox;
class TEdit;
class TPsdEdit;
class TServerForm;

// Tells the form the control lies on (a LoginDesk form), if any.
void NotifyForm(VLCtrl* ctrl, int event, void* sender, std::int64_t value);

class AccountForm : public VCPanel, public VCCallback, public korvane::kit::baseproc {
 public:
  AccountForm();
  ~AccountForm() override;

  virtual void SetCompany(const TLoginCompany* company);
  virtual void SetSite(const TLoginSite* site);
  void ApplyZeroFill();
  // The boxes' choices.
  const TLoginCompany* Company() const { return company_; }
  const TLoginSite* Site() const { return site_; }
  std::wstring UserText() const;
  std::wstring PasswordText() const;
  std::wstring SecondText() const;
  bool SecondShown() const;

  TDownBox* CompanyBox = nullptr;
  TDownBox* SiteBox = nullptr;
  TEdit* UserEdit = nullptr;
  TPsdEdit* PasswordEdit = nullptr;
  TPsdEdit* SecondEdit = nullptr;
  TCheck* SameCheck = nullptr;
  TCorpForm* CorpPicker = nullptr;
  TServerForm* SitePicker = nullptr;

  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;

 protected:
  void OnCompanyBoxClick(void* sender, unsigned short keys, int x, int y);
  void OnSiteBoxClick(void* sender, unsigned short keys, int x, int y);
  // Shows or hides the certificate controls for a site.
  void ShowSecond(bool show);
  void MsgDraw(void* renderTarget) override;
  void DrawMessage(void* renderTarget, const std::wstring& text, bool error, const D2D_RECT_F& r, int vAlign);

  const TLoginCompany* company_ = nullptr;
  const TLoginSite* site_ = nullptr;
};

class SinglePanel final : public AccountForm {
 public:
  SinglePanel();
  void ShowFirstAccount();
  void RefreshState();
  void Login();
  void Leave();
  void OnShown();
  void SetCompany(const TLoginCompany* company) override;
  void SetSite(const TLoginSite* site) override;
  TLoginAccount* Account() const { return account_; }
  virtual void BindEvents();

  TButton* MultiLink = nullptr;
  TButton* QrLink = nullptr;
  TButton* LoginButton = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgKillFocus() override;

 private:
  void OnClick(void* sender, unsigned short keys, int x, int y);
  void OnUserKillFocus(void* sender);
  void OnUserDrawn(void* sender, void* renderTarget);

  TLoginAccount* account_ = nullptr;
};

class MultiplePanel final : public VCPanel, public VCCallback {
 public:
  struct Card {
    TLoginAccount* account = nullptr;
    D2D_RECT_F card{}, remove{}, icon{}, check{};
  };
  MultiplePanel();
  void Layout();
  const std::vector<Card>& Cards() const { return cards_; }
  bool Usable(std::size_t i) const;
  void SetMessageAccount(TLoginAccount* account) { message_ = account; }
  TLoginAccount* MessageAccount() const { return message_; }
  void OnShown();
  // The login button: the ticked accounts become the run, which starts.
  void PressLogin();
  virtual void BindEvents();

  TButton* SingleLink = nullptr;
  TButton* LoginButton = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;

 private:
  void OnCardClick(void* sender, unsigned short keys, int x, int y);
  void OnButton(void* sender, unsigned short keys, int x, int y);

  std::vector<Card> cards_;
  TLoginAccount* message_ = nullptr;
  int hover_ = -1;
  bool iconHover_ = false;
};

// The timed-login times: two rows of start and end (hours and minutes).
class TSetTimeView final : public TLoginForm, public VCCallback {
 public:
  explicit TSetTimeView(VLForm* owner);
  // Times as hour * 10000 + minute * 100.
  void SetTimes(const int starts[2], const int ends[2]);
  void GetTimes(int starts[2], int ends[2]) const;
  korvane::kit::CFTimeEditCtrl* StartEdit(int row) const { return starts_[row]; }
  korvane::kit::CFTimeEditCtrl* EndEdit(int row) const { return ends_[row]; }
  void HideWhenInactive(void* sender);

 protected:
  void OnSize(unsigned int width, unsigned int height) override;
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  void OnPanelDrawn(void* sender, void* renderTarget);
  VCPanel* panel_ = nullptr;
  korvane::kit::CFTimeEditCtrl* starts_[2] = {};
  korvane::kit::CFTimeEditCtrl* ends_[2] = {};
};

// The time edit of the login windows: hours and minutes, seconds off.
korvane::kit::CFTimeEditCtrl* NewTimeEdit(VLCtrl* parent);

class ConfigPanel final : public AccountForm {
 public:
  ConfigPanel();
  ~ConfigPanel() override;
  void Edit(TLoginAccount* account);
  void Confirm();
  void SetCompany(const TLoginCompany* company) override;
  void SetSite(const TLoginSite* site) override;
  const std::wstring& Message() const { return message_; }
  TSetTimeView* TimeView() const { return timeView_; }
  TLoginAccount* Edited() const { return edited_; }
  virtual void BindEvents();

  TButton* ConfirmButton = nullptr;
  TButton* CancelButton = nullptr;
  TButton* TimeLink = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgKillFocus() override;

 private:
  void OnClick(void* sender, unsigned short keys, int x, int y);
  void OnUserKillFocus(void* sender);
  void MakeTimeView();

  TSetTimeView* timeView_ = nullptr;
  TLoginAccount* work_;
  TLoginAccount* edited_ = nullptr;
  std::wstring message_;
};

}  // namespace logindesk
