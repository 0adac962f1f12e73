// The entry points of the UfxEtfGateway plug-in: the T2 SDK wrapper and the
// terminal-information kit beside it, one EtfTrade per login. No exception
// leaves an export.
#include <string>

#include "EtfRules.h"
#include "EtfTrade.h"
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
      loader, &g_loader, "UfxEtfGateway", "T2 SDK",
      [](std::string* error) { return ufx::load_t2(gateway::exe_path("plugins/UfxEtfGateway/"), error); }, true);
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  try {
    auto* adapter = new ufxetf::EtfTrade;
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
