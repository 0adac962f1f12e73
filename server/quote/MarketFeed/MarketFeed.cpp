// MarketFeed's plug-in entry points: the facade is fetched as "9.5.1.1".
#include <cstring>
#include <cwchar>
#include <mutex>

#include "QuoteAdapter.h"
#include "VornExport.h"
#include "VornSource.h"
#include "korvane/PluginApi.h"

namespace {

TModuleLoaderApi* gLoader = nullptr;
void* gSettingsStore = nullptr;

korvane::IVornApi* MakeSource(char type) {
  if (type == 1 || type == 2 || type == 4) {
    // One adapter per type, made at its first selection and kept until the
    // process ends (callers may hold its entries to the last moment).
    static std::mutex mutex;
    static marketfeed::TVornApiEx* adapters[5] = {};
    std::lock_guard<std::mutex> lock(mutex);
    marketfeed::TVornApiEx*& adapter = adapters[static_cast<int>(type)];
    if (adapter == nullptr) adapter = new marketfeed::TVornApiEx(type);
    return adapter;
  }
  if (type != 0) return nullptr;
  marketfeed::SetSubordinateMaker(&marketfeed::MakeQuoteSource);  // source mode 2's CTP and older-protocol sources
  static marketfeed::TVornApi source;
  return &source;
}

marketfeed::TVornApiExport* gFacade = nullptr;
std::once_flag gFacadeOnce;

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int languageId) {
  marketfeed::SetLanguageId(static_cast<std::uint16_t>(languageId));
  return 0;
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  if (loader == nullptr) return 0;
  gLoader = loader;
  gSettingsStore = loader->CreatePluginApi(L"SettingsStore", L"9.5.0.1");
  marketfeed::SetSettingsStore(static_cast<korvane::ISettingsStore*>(gSettingsStore));
  loader->CreatePluginApi(L"SharedServices", L"1.0.0.1");
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t* version) {
  if (version == nullptr || std::wcscmp(version, L"9.5.1.1") != 0) return nullptr;
  std::call_once(gFacadeOnce, [] {
    static marketfeed::TVornApiExport facade(&MakeSource);
    gFacade = &facade;
  });
  return static_cast<korvane::IVornApi*>(gFacade);
}

KORVANE_EXPORT void FreePluginApi(void*) {}

KORVANE_EXPORT int OnPluginFree() {
  if (gFacade != nullptr) gFacade->Stop();
  return 0;
}
