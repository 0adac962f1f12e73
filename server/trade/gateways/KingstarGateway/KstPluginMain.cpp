// The entry points of the KingstarGateway plug-in: the Kingstar trade kit
// beside it, loaded by full path at OnPluginInit; one KstTrade per login. No
// exception leaves an export.
#include <string>

#include "KstTrade.h"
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
  return gateway::init_gateway_plugin(
      loader, &g_loader, "KingstarGateway", "Kingstar trade kit",
      [](std::string* error) { return kingstar::load_kit(gateway::exe_path("plugins/KingstarGateway/"), error); },
      false);
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return gateway::create_gateway_adapter(
      g_loader, []() -> kingstar::KstTrade* { return kingstar::kit_loaded() ? new kingstar::KstTrade : nullptr; });
}

KORVANE_EXPORT void FreePluginApi(void* api) { gateway::free_gateway_adapter(api); }
