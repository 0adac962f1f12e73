// The entry points of the DolveGateway plug-in: a new cloud session adapter
// for every CreatePluginApi. No exception leaves an export.
#include "DolveTrade.h"
#include "ModuleLanguage.h"
#include "RawTradeApi.h"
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
  return gateway::init_gateway_plugin(loader, &g_loader, "DolveGateway", "", {}, true);
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return gateway::create_gateway_adapter(g_loader, [] { return new dolve::DolveTrade(); });
}

KORVANE_EXPORT void FreePluginApi(void* api) { gateway::free_gateway_adapter(api); }
