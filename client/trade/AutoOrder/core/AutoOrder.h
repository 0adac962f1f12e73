// The plug-in object: the one IAutoOrderAPI of the process, ClientLink's
// configuration, rights and trade-login callbacks, and MainShell's
// frame-event sink. Its operations run on the UI thread; the callbacks on
// ClientLink's reader threads copy what they need under the state lock and
// hand window changes to the UI thread by user messages.
#pragma once
#include <cstdint>
#include <string>

#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/MainShellApi.h"

namespace autoorder {

// User messages to the windows (both parameters 0).
enum : unsigned {
  kMsgUserInfo = 1025,
  kMsgAdvancedConfig = 1026,
  kMsgLoggedOut = 1027,
  kMsgAccountReport = 1028,
  kMsgFastConfig = 1029,
};

class AutoOrder final : public korvane::IAutoOrderAPI,
                        public korvane::IConfigSpi,
                        public korvane::ICommonSpi,
                        public korvane::IClientTradeSpi,
                        public korvane::IFrameEvent {
 public:
  // IAutoOrderAPI (AutoOrderApi.h gives each one's record and failure value).
  void SetCurrentUser(const char* userNo, const char* sign) override;
  void SetCurrentContract(const char* contractId) override;
  void ToggleLineOrderWin() override;
  int EndLineDrawing() override;
  int InsertLineOrder(const korvane::TLineOrderReq* record, int kind, int ignored) override;
  int LineOrderOp(const korvane::TLineOpReq* record, int ignored1, int ignored2) override;
  int ShowStopLossOpenWin(const char* record184) override;
  void ShowConditionOrderWin() override;
  int ModifyServerOrder(const void* order) override;
  void ToggleBankTransferWin() override;
  int ShowSpreadConfigWin(const char* spreadDefinition, int mode) override;
  int ShowTimedOrderWin(const void* record) override;
  int ShowCloudStopLossWin(const korvane::TStopPosition* record, int mode) override;
  bool AddPriceAlert(const char* contractId, double price, double currentPrice, VLForm* owner) override;
  bool RemovePriceAlert(const char* contractId, double price) override;
  bool MovePriceAlert(const char* contractId, double oldPrice, double newPrice, double currentPrice,
                      VLForm* owner) override;
  int GetPriceAlert(const char* contractId, korvane::TPriceAlert* out) override;
  int SetOptionListener(korvane::IOptionLegListener* listener) override;
  int GetOptionLegCount() override;
  int GetOptionLegs(korvane::TOptionLegPosition* out, int capacity) override;

  // The object's own operations, reached from the menu commands and the
  // radar windows.
  void ShowQueryBillWin();
  void ShowAboutDlg();
  int ShowAccountReportWin();
  void ShowRadarAlertWin();
  void ShowRadarResults(bool show);

  // ClientLink's callbacks (reader threads).
  void OnConfigBlock(std::uint8_t type, const void* block) override;
  void OnConfigList(std::uint8_t type) override;
  void OnFunctionRights(std::uint32_t rights) override;
  void OnLoginStateNotice(const korvane::TLoginInfo* login) override;
  void OnUserInfoUpdate() override;

  // Frame events 1 and 3 re-theme, 2 starts the state bar, 4 the update
  // command, 7 hides three windows (Commands.cpp).
  int OnFrameEvent(int event, int64_t a, int64_t b) override;

  // UI side of the rights and user-information callbacks.
  void ApplyRights();
  void DeliverUserInfo();

  std::string CurrentContract() const;
  // Back to the state of a fresh library (tests).
  void ResetForTest();

 private:
  // The main form, or null without MainShell.
  VLForm* MainForm() const;
  // false (and the operation ends) when MainShell refuses the trade login.
  bool TradeLoginChecked() const;
  // The contract's commodity type, or 0 when ClientLink does not list it.
  char ListedCommodityType(const char* contract) const;
  void ReTheme();

  bool lineOrderFirstShow_ = true;
  bool conditionFirstShow_ = true;
  bool lineOrderIdle_ = true;
  bool stopLossFirstShow_ = true;
  bool stateBarStarted_ = false;
  std::string currentContract_;  // under StateLock()
};

AutoOrder& TheAutoOrder();

// The object's address as other plug-ins receive it.
korvane::IAutoOrderAPI* AutoOrderApi();

}  // namespace autoorder
