// The entry points of the XOneGateway plug-in: one XOneTrade per login over
// the X-One trader API beside it. No exception leaves an export; there is no
// OnPluginFree.
#include <cstdio>
#include <string>

#include "ModuleLanguage.h"
#include "RawTradeApi.h"
#include "XOneTrade.h"
#include "korvane/PluginApi.h"
#include "korvane/RawTradeApi.h"

KORVANE_RAW_TRADE_ADAPTER();

namespace {
TModuleLoaderApi* g_loader = nullptr;
}  // namespace

KORVANE_EXPORT int OnPluginLoad(int languageId) {
  return gateway::fix_module_language(static_cast<uint16_t>(languageId));
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  // The hub is asked for only to see that it is there.
  return gateway::init_gateway_plugin(loader, &g_loader, "XOneGateway", "", {}, true);
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return gateway::create_gateway_adapter(g_loader, [] { return xone::XOneTrade::Create(); });
}

KORVANE_EXPORT void FreePluginApi(void* api) { gateway::free_gateway_adapter(api); }
