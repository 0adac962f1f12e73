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
  try {
    g_loader = loader;
    std::string program = gateway::program_dir_of_plugin(&g_loader);
    if (!program.empty()) gateway::set_exe_dir(program);
    std::string error;
    std::string library = gateway::exe_path(std::string("plugins/") + kBuild.pluginName + "/" + kBuild.libraryFile);
    if (!ctp::load_trader_library(library, &error))
      std::fprintf(stderr, "%s: broker library not loaded: %s\n", kBuild.pluginName, error.c_str());
    if (loader != nullptr) loader->CreatePluginApi(L"NativeGateway", L"9.x.0.1");
  } catch (...) {
    std::fprintf(stderr, "%s: load failed\n", kBuild.pluginName);
  }
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  try {
    auto* adapter = new ctp::CtpctTrade(kBuild);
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
