// The entry points of CtpEtfGateway, the stock-option gateway plug-in.
#include <cstdio>
#include <string>

#include "CtpetfTrade.h"
#include "ModuleLanguage.h"
#include "RawTradeApi.h"
#include "korvane/PluginApi.h"
#include "korvane/RawTradeApi.h"

// Gives a host the calls to set the language, hand over a module loader, and create and free
// adapters. OnPluginInit keeps the loader in g_loader and CreatePluginApi passes it to each new
// adapter, so init has to come first.
KORVANE_RAW_TRADE_ADAPTER();

namespace {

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
    // A library that fails to load is only logged; init goes on and still returns 0.
    if (!ctpetf::load_trader_library(gateway::exe_path("plugins/CtpEtfGateway/thosttraderapi_etf.so"), &error))
      std::fprintf(stderr, "CtpEtfGateway: broker library not loaded: %s\n", error.c_str());
    if (loader != nullptr) loader->CreatePluginApi(L"NativeGateway", L"9.x.0.1");
  } catch (...) {
    std::fprintf(stderr, "CtpEtfGateway: load failed\n");
  }
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  try {
    auto* adapter = new ctpetf::CtpetfTrade();
    adapter->Init(g_loader);
    // Converted to IRawTradeApi before becoming void*, because FreePluginApi casts back to exactly
    // that type to delete it.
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
