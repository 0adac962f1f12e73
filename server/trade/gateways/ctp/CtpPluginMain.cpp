// The entry points of one CTP futures plug-in (CtpV6Gateway or CtpGateway,
// chosen by CTP_PLUGIN_V6 when this source is built into the plug-in).
#include <cstdio>
#include <string>

#include "CtpctTrade.h"
#include "GatewayText.h"
#include "ModuleLanguage.h"
#include "RawTradeApi.h"
#include "korvane/PluginApi.h"
#include "korvane/RawTradeApi.h"

KORVANE_RAW_TRADE_ADAPTER();

namespace {

#if CTP_PLUGIN_V6
constexpr ctp::CtpBuild kBuild{true, "CtpV6Gateway", "thosttraderapi_ctv6.so"};
#else
constexpr ctp::CtpBuild kBuild{false, "CtpGateway", "thosttraderapi_ct.so"};
#endif

TModuleLoaderApi* g_loader = nullptr;

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int languageId) {
  return gateway::fix_module_language(static_cast<uint16_t>(languageId));
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  return gateway::init_gateway_plugin(loader, &g_loader, kBuild.pluginName, "broker library",
                                      [](std::string* error) {
                                        return ctp::load_trader_library(
                                            gateway::exe_path(std::string("plugins/") + kBuild.pluginName + "/" +
                                                              kBuild.libraryFile),
                                            error);
                                      },
                                      true);
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return gateway::create_gateway_adapter(g_loader, [] { return new ctp::CtpctTrade(kBuild); });
}

KORVANE_EXPORT void FreePluginApi(void* api) { gateway::free_gateway_adapter(api); }
