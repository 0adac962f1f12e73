// AutoOrder's five exports.
#include "AboutWin.h"
#include "AccountReportWin.h"
#include "ArbitrageSendOrderCtrl.h"
#include "AutoOrder.h"
#include "BankTransferWin.h"
#include "ChurningHotKey.h"
#include "CloudStopLossWin.h"
#include "ConditionOrderModifyWin.h"
#include "ConditionOrderWin.h"
#include "ConfigModalWin.h"
#include "DrawLineOrderWin.h"
#include "FastOrder.h"
#include "MessageManager.h"
#include "OptionSendOrderCtrl.h"
#include "PriceAlertWin.h"
#include "PriorityTypeCtrl.h"
#include "RadarAlert.h"
#include "RadarResult.h"
#include "SpreadConfigWin.h"
#include "Startup.h"
#include "StopLossOpenWin.h"
#include "TimedOrderWin.h"
#include "TradeStateBar.h"
#include "korvane/PluginApi.h"

// The language id is handed over before the first window is registered; keep that call in front.
// The result is 0 whatever the steps did, so the loader learns of no failure from it.
KORVANE_EXPORT int OnPluginLoad(int languageId) {
  autoorder::OnPluginLoadDo(languageId);
  autoorder::RegisterAboutWindow();
  autoorder::RegisterPriceAlertWindow();
  autoorder::RegisterRadarAlertWindow();
  autoorder::RegisterRadarResultWindows();
  autoorder::RegisterTradeStateBar();
  autoorder::RegisterMessageManager();
  autoorder::RegisterSettingsWindow();
  autoorder::RegisterBankTransferWindow();
  autoorder::RegisterAccountReportWindow();
  autoorder::RegisterConditionOrderWindow();
  autoorder::RegisterConditionModifyWindow();
  autoorder::RegisterTimedOrderWindow();
  autoorder::RegisterSpreadOptionsPopup();
  autoorder::RegisterChurningHotKeyPage();
  autoorder::RegisterFastOrderWindow();
  autoorder::RegisterLineOrderWindow();
  autoorder::RegisterStopLossOpenWindow();
  autoorder::RegisterCloudStopLossWindow();
  autoorder::RegisterOptionPanel();
  autoorder::RegisterSpreadConfigWindow();
  autoorder::RegisterArbitragePanel();
  return 0;
}

// Passes the loader's interface on to StartAutoOrder and reports 0 regardless of how the start
// went.
KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* manager) {
  autoorder::StartAutoOrder(manager);
  return 0;
}

// StopAutoOrder is the one call made here, so whatever has to be released on unloading must be
// reached through it.
KORVANE_EXPORT int OnPluginFree() {
  autoorder::StopAutoOrder();
  return 0;
}

// The requested name is ignored. The pointer travels as void*, so the caller must cast it back to
// exactly the type AutoOrderApi returns.
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return autoorder::AutoOrderApi(); }

// Releases nothing: a pointer obtained from CreatePluginApi is left untouched by this call.
KORVANE_EXPORT void FreePluginApi(void*) {}
