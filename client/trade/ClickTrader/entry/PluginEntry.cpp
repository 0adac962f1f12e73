// ClickTrader's five exports.
#include "ClickTraderParam.h"
#include "Startup.h"
#include "korvane/PluginApi.h"

KORVANE_EXPORT int OnPluginLoad(int languageId) {
  clicktrader::SetLanguage(languageId);
  return 0;
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  clicktrader::StartClickTrader(loader);
  return 0;
}

KORVANE_EXPORT int OnPluginFree() {
  clicktrader::StopClickTrader();
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return static_cast<korvane::IClickTraderParam*>(new clicktrader::TClickTraderParam());
}

KORVANE_EXPORT void FreePluginApi(void* api) {
  // The pointer CreatePluginApi handed out is that of the IClickTraderParam base, so it is cast
  // back to that base first and only then to the object, or delete could get a wrong address.
  delete static_cast<clicktrader::TClickTraderParam*>(static_cast<korvane::IClickTraderParam*>(api));
}
