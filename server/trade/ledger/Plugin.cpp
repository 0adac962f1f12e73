// TradeLedger's entry points: the one TableCenter and its sinks.
#include <cstdio>
#include <memory>
#include <mutex>

#include <korvane/PluginApi.h>

#include "Sinks.h"
#include "TableCenter.h"

namespace {

using namespace korvane;
using tradeledger::Sinks;
using tradeledger::TableCenter;

int gLanguageId = 2052;
std::mutex gMutex;  // guards gCenter and gSinks
std::unique_ptr<TableCenter> gCenter;
std::unique_ptr<Sinks> gSinks;

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int languageId) {
  gLanguageId = languageId == 0 ? 2052 : languageId;
  return 0;
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gCenter) return 1;
  tradeledger::Services services;
  services.languageId = gLanguageId;
  if (loader != nullptr) {
    services.lang = static_cast<ILangPack*>(loader->CreatePluginApi(L"ServerLangPack", L"9.3.0.1"));
    services.tradeApi = static_cast<ITradeApi*>(loader->CreatePluginApi(L"NativeGateway", L"9.x.0.1"));
    services.shared = static_cast<ISharedServices*>(loader->CreatePluginApi(L"SharedServices", L"1.0.0.1"));
    services.feed = static_cast<IVornApi*>(loader->CreatePluginApi(L"MarketFeed", L"9.5.1.1"));
  }
  if (services.lang != nullptr) services.lang->SetModule(L"TradeLedger");
  if (services.tradeApi != nullptr) services.tradeData = services.tradeApi->GetTradeData();
  // The center exists before any sink can post to it.
  gCenter = std::make_unique<TableCenter>(services);
  gSinks = std::make_unique<Sinks>(*gCenter);
  gSinks->Register();
  std::printf("InitExternDll\n");
  std::fflush(stdout);
  gCenter->Start();
  return 1;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  std::lock_guard<std::mutex> lock(gMutex);
  return gCenter ? static_cast<ITradeTab*>(gCenter.get()) : nullptr;
}

KORVANE_EXPORT void FreePluginApi(void*) {}

// Unlike the registrations the hub's, SharedServices' are undone too: their
// sinks point at the center that goes here.
KORVANE_EXPORT int OnPluginFree() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (!gCenter) return 0;
  gSinks->Unregister();
  gCenter->Stop();
  gSinks.reset();
  gCenter.reset();
  return 0;
}
