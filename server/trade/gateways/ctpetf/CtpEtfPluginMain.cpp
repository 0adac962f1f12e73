// The entry points of CtpEtfGateway, the stock-option gateway plug-in.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "CtpetfTrade.h"
#include "ModuleLanguage.h"
#include "RawTradeApi.h"
#include "korvane/PluginApi.h"
#include "korvane/RawTradeApi.h"

KORVANE_RAW_TRADE_ADAPTER();

namespace {

TModuleLoaderApi* g_loader = nullptr;

// The program folder of the installation this plug-in was loaded from:
// <program>/plugins/CtpEtfGateway/CtpEtfGateway.so.
std::string program_dir_of_plugin() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&program_dir_of_plugin), &info) == 0 || info.dli_fname == nullptr)
    return {};
  std::string path = info.dli_fname;
  for (int up = 0; up < 3; ++up) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    path.resize(slash);
  }
  return path + "/";
}

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int languageId) {
  return gateway::fix_module_language(static_cast<uint16_t>(languageId));
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  try {
    g_loader = loader;
    std::string program = program_dir_of_plugin();
    if (!program.empty()) gateway::set_exe_dir(program);
    std::string error;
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
