/*
 * Loads the plug-in loader library, fetches the plug-ins through it and connects their listeners
 * to one ServerCallbacks object. Load comes first, because the other methods work on the pointers
 * it stores. SetUpMarketFeed then configures MarketFeed, the one plug-in that may be absent. At
 * shut-down ReleaseMarketFeed comes before FreeAll, while MarketFeed can still be called.
 */
#include "PluginBinding.h"

#include <dlfcn.h>

#include <korvane/PluginApi.h>
#include <korvane/TradeTabApi.h>

#include "ServerCallbacks.h"
#include "ServerLog.h"
#include "trade/TableRequests.h"

namespace servicehost {
namespace {

template <typename T>
T* Fetch(TModuleLoaderMgrApi* loader, const wchar_t* name, const wchar_t* version) {
  // The cast is unchecked: T must be the interface that belongs to this name and version.
  return static_cast<T*>(loader->CreatePluginApi(name, version));
}

}  // namespace

bool BoundPlugins::Load(ServerLog& log, const std::string& programFolder, uint16_t languageId,
                        ServerCallbacks& callbacks) {
  const std::string path = programFolder + "/ServerModuleLoader.so";
  // RTLD_NOW resolves the library's functions here, so an unresolved one fails the load and not a
  // later call. RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded afterwards.
  library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // A failed step leaves null for the next, so the one test of loader covers a missing library, a
  // missing entry point and a null result.
  auto getLoader = library != nullptr ? reinterpret_cast<GetModuleLoaderFn>(::dlsym(library, "GetModuleLoader")) : nullptr;
  loader = getLoader != nullptr ? getLoader() : nullptr;
  if (loader == nullptr) {
    log.WriteLog("插件管理器加载失败");
    return false;
  }
  loader->LoadPlugins(languageId);
  marketFeed = Fetch<korvane::IVornApi>(loader, L"MarketFeed", L"9.5.1.1");
  accessGateway = Fetch<korvane::IAccessGateway>(loader, L"AccessGateway", L"9.x.0.1");
  tradeLedger = Fetch<korvane::ITradeTab>(loader, L"TradeLedger", L"9.5.3.1");
  quoteHub = Fetch<korvane::QuoteHubAPI>(loader, L"QuoteHub", L"9.5.1.1");
  if (tradeLedger != nullptr) {
    tradeLedger->SetResetCallback(TradeTableResetCallback);
    tradeLedger->SetRowsCallback(TradeTableRowsCallback);
  }
  // ServerCallbacks has several interface bases, and the cast picks the one this plug-in expects.
  if (quoteHub != nullptr) quoteHub->SetSpi(static_cast<korvane::QuoteHubSPI*>(&callbacks));
  sharedServices = Fetch<korvane::ISharedServices>(loader, L"SharedServices", L"1.0.0.1");
  settingsStore = Fetch<korvane::ISettingsStore>(loader, L"SettingsStore", L"9.5.0.1");
  priceWatch = Fetch<korvane::IPriceAlertApi>(loader, L"PriceWatch", L"9.x.0.1");
  // Each listener is handed over as the interface of its own category.
  if (sharedServices != nullptr) {
    sharedServices->RegisterInteract(static_cast<korvane::ICommonInteractStrategy*>(&callbacks),
                                     korvane::kInteractStrategy);
    sharedServices->RegisterInteract(static_cast<korvane::ICommonUINotice*>(&callbacks), korvane::kInteractUINotice);
  }
  if (settingsStore != nullptr) {
    settingsStore->RegisterSpi(static_cast<korvane::IConfigTradeInteract*>(&callbacks), korvane::kConfigTradeListener);
    settingsStore->RegisterSpi(static_cast<korvane::IConfigListInteract*>(&callbacks), korvane::kConfigListListener);
    settingsStore->RegisterSpi(static_cast<korvane::IConfigSpreadInteract*>(&callbacks),
                               korvane::kConfigSpreadListener);
  }
  if (priceWatch != nullptr) priceWatch->RegisterSpi(static_cast<korvane::IPriceAlertSpi*>(&callbacks));
  // A false result undoes nothing: without PriceWatch, for example, QuoteHub keeps the listener
  // registered above.
  return accessGateway != nullptr && tradeLedger != nullptr && quoteHub != nullptr && sharedServices != nullptr &&
         settingsStore != nullptr && priceWatch != nullptr;
}

void BoundPlugins::SetUpMarketFeed(uint8_t quoteSourceType, const char* productText, uint16_t languageId,
                                   ServerCallbacks& callbacks) {
  if (marketFeed == nullptr) return;
  marketFeed->SetCompany(static_cast<char>(quoteSourceType), productText, languageId);
  marketFeed->SetAccessApi(accessGateway);
  marketFeed->RegisterSpi(static_cast<korvane::IVQuoteEventSpi*>(&callbacks));
  marketFeed->RegisterFuncSpi(static_cast<korvane::IVQuoteFuncSpi*>(&callbacks));
  const std::int32_t capacity = marketFeed->GetKLineMaxCount();
  // A zero or negative capacity is stored as 0; a plain cast would turn -1 into 4294967295.
  klineMaxCount = capacity > 0 ? static_cast<uint32_t>(capacity) : 0;
}

void BoundPlugins::ReleaseMarketFeed(ServerCallbacks& callbacks) {
  if (marketFeed == nullptr) return;
  marketFeed->UnregisterSpi(static_cast<korvane::IVQuoteEventSpi*>(&callbacks));
  marketFeed->UnregisterFuncSpi(static_cast<korvane::IVQuoteFuncSpi*>(&callbacks));
}

void BoundPlugins::FreeAll() {
  // The plug-in pointers keep their old values, so none of them may be used after this.
  if (loader != nullptr) loader->FreePluginAll();
}

}  // namespace servicehost
