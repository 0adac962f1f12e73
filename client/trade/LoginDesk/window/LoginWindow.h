// TLoginDesk: the 650 x 400 login window over the main window. Its
// background control (TemplatePanel) draws the banner, the title, the
// version badge and the close glyph; below it one of the panels shows at a
// time. Panels and the login flow report here through OnCtrlNotify; the
// window switches panels, starts the queued logins one after another and
// closes when a run ends with every account in. UI thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "LoginForm.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCTextPanel.h"

namespace logindesk {

class TLoginDesk;
class SinglePanel;
class MultiplePanel;
class ConfigPanel;
class TAuthentPanel;
class QRCodePanel;
class TModifyPassword;
class TSecondVertify;
struct TLoginAccount;
struct TLoginSite;

// Panel kinds of ShowPanel.
enum PanelKind : int { kPanelSingle = 0, kPanelMulti = 1, kPanelEditor = 2, kPanelQrMulti = 3, kPanelQrSingle = 4,
                       kPanelGiven = 5 };

// Events of the window (OnCtrlNotify).
enum : int {
  kEvSiteChosen = 1026,
  kEvStartRun = 1029,
  kEvLogout = 1034,
  kEvShowPanel = 1035,
  kEvAddAccount = 1036,
  kEvCompanyChosen = 1057,
  kEvQrRefresh = 1061,
  kMsgOpened = 1068,
};

// Opens the login window modally over the main window, kind 1 quote, else
// trade; true once it closed, false when one is open already.
bool ShowLoginWindow(int kind);

class TemplatePanel final : public VCPanel {
 public:
  TemplatePanel(TLoginDesk* owner, bool trade);
  bool Trade;
  bool Hover = false;
  D2D_RECT_F CloseBox{620, 10, 640, 30};

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;

 private:
  TLoginDesk* owner_;
};

class TLoginDesk final : public TLoginForm, public VCCallback {
 public:
  // kind 1 trade, 0 quote.
  explicit TLoginDesk(int kind);
  ~TLoginDesk() override;

  void OnCtrlNotify(int event, void* sender, std::int64_t value) override;
  void ShowPanel(int kind, void* account);
  void CloseLogin();
  virtual void BindEvents();

  TemplatePanel* Template() const { return template_; }
  SinglePanel* Single() const { return single_; }
  MultiplePanel* Multi() const { return multi_; }
  ConfigPanel* Editor() const { return editor_; }
  TAuthentPanel* Quote() const { return quote_; }
  QRCodePanel* Qr() const { return qr_; }
  bool TradeKind() const { return template_->Trade; }
  TModifyPassword* PasswordDialog() const { return password_; }
  TSecondVertify* VerifyDialog() const { return verify_; }
  VCPanel* Current() const { return current_; }
  // The site the shown panel logs in at (the single panel's, the editor's);
  // null on the others.
  const TLoginSite* CurrentSite() const;

  // Tests: called once, when the next window handled its opening message.
  static void SetOpenedHookForTest(std::function<void(TLoginDesk*)> hook);

 protected:
  void OnSize(unsigned int width, unsigned int height) override;
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  void NextLogin(TLoginAccount* finished);
  void OnQuoteResult(int code);
  // The password reset of an account refused with 10025, modal.
  void OpenReset(TLoginAccount* account);
  void BindQr(TLoginAccount* account, VCPanel* returnPanel);
  void AddAccount(const TLoginAccount* record);
  void SwitchTo(VCPanel* panel);
  void OnKey(void* sender, unsigned char& vkey, unsigned int& flags);
  void OnDragBegin(void* sender, int dx, int dy, int x, int y, char& dragging);
  void OnDragOver(void* sender, int x, int y);

  int dragX_ = 0, dragY_ = 0;
  TemplatePanel* template_ = nullptr;
  SinglePanel* single_ = nullptr;
  MultiplePanel* multi_ = nullptr;
  ConfigPanel* editor_ = nullptr;
  TAuthentPanel* quote_ = nullptr;
  QRCodePanel* qr_ = nullptr;
  TModifyPassword* password_ = nullptr;  // mode 1, hidden until a login must change its password
  TSecondVertify* verify_ = nullptr;     // hidden until a login needs a second verification
  VCPanel* current_ = nullptr;
};

}  // namespace logindesk
