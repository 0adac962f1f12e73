// TradeViews' five exports.
#include "Factory.h"
#include "Startup.h"
#include "korvane/PluginApi.h"

KORVANE_EXPORT int OnPluginLoad(int languageId) {
  tradeviews::GetDisplayGlobals();
  tradeviews::SetLanguage(languageId);
  return 0;
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* manager) {
  tradeviews::StartTradeViews(manager);
  return 0;
}

KORVANE_EXPORT int OnPluginFree() {
  tradeviews::StopTradeViews();
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return static_cast<korvane::ITradeViews*>(new tradeviews::TDisplayFactory());
}

// Casts back through ITradeViews, the type CreatePluginApi turned into void*. Going straight to
// TDisplayFactory would give a wrong address if the interface were not at the start of the object.
KORVANE_EXPORT void FreePluginApi(void* api) {
  delete static_cast<tradeviews::TDisplayFactory*>(static_cast<korvane::ITradeViews*>(api));
}
