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
  try {
    if (!kingstar::kit_loaded()) return nullptr;  // the hub reports 953002
    auto* adapter = new kingstar::KstTrade;
    adapter->Init(g_loader);
    return static_cast<korvane::IRawTradeApi*>(adapter);
  } catch (...) {
    return nullptr;  // the hub reports 953002
  }
}

KORVANE_EXPORT void FreePluginApi(void* api) {
  if (api == nullptr) return;
  try {
    delete static_cast<korvane::IRawTradeApi*>(api);
  } catch (...) {
  }
}
