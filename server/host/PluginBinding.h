// The server plug-ins as ServiceHost binds them on the client's access:
// ServerModuleLoader is loaded from the program's folder, the plug-ins are
// fetched by name and version in a fixed order, and ServiceHost's callbacks
// are registered with those that were obtained.
#pragma once
#include <cstdint>
#include <string>

class TModuleLoaderMgrApi;

namespace korvane {
class IVornApi;
class IAccessGateway;
class ITradeTab;
class QuoteHubAPI;
class ISharedServices;
class ISettingsStore;
class IPriceAlertApi;
}  // namespace korvane

namespace servicehost {

class ServerLog;
class ServerCallbacks;

struct BoundPlugins {
  void* library = nullptr;
  TModuleLoaderMgrApi* loader = nullptr;
  korvane::IVornApi* marketFeed = nullptr;
  korvane::IAccessGateway* accessGateway = nullptr;
  korvane::ITradeTab* tradeLedger = nullptr;
  korvane::QuoteHubAPI* quoteHub = nullptr;
  korvane::ISharedServices* sharedServices = nullptr;
  korvane::ISettingsStore* settingsStore = nullptr;
  korvane::IPriceAlertApi* priceWatch = nullptr;
  uint32_t klineMaxCount = 0;

  // Loads the loader and the plug-ins; true only when every plug-in but
  // MarketFeed was obtained. "插件管理器加载失败" when the loader is missing.
  bool Load(ServerLog& log, const std::string& programFolder, uint16_t languageId, ServerCallbacks& callbacks);
  // MarketFeed's part of the access: company, access API, callbacks and the
  // history capacity.
  void SetUpMarketFeed(uint8_t quoteSourceType, const char* productText, uint16_t languageId,
                       ServerCallbacks& callbacks);
  // Shut-down: MarketFeed's callbacks are taken back, then every plug-in freed.
  void ReleaseMarketFeed(ServerCallbacks& callbacks);
  void FreeAll();
};

}  // namespace servicehost
