// ServiceHost's side of the settings, shared-service and price-alert plug-ins'
// callback interfaces (SettingsStore, SharedServices, PriceWatch): each
// operation turns the event into frames on the client's channels. Called on
// the plug-ins' own threads.
#pragma once
#include <korvane/PriceWatchApi.h>
#include <korvane/SettingsStoreApi.h>
#include <korvane/SharedServicesApi.h>

namespace servicehost {

class TServerManager;

class NoticeCallbacks : public korvane::IConfigTradeInteract,
                        public korvane::IConfigListInteract,
                        public korvane::IConfigSpreadInteract,
                        public korvane::ICommonInteractStrategy,
                        public korvane::IPriceAlertSpi,
                        public korvane::ICommonUINotice {
 public:
  explicit NoticeCallbacks(TServerManager& manager) : manager_(manager) {}
  NoticeCallbacks(const NoticeCallbacks&) = delete;
  NoticeCallbacks& operator=(const NoticeCallbacks&) = delete;

  // SettingsStore's listeners.
  void OnConfigBlock(int blockType, const void* block) override {}
  void OnConfigList(int listType) override {}
  void OnSpreadConfig(int reserved) override {}

 protected:
  [[maybe_unused]] TServerManager& manager_;
};

}  // namespace servicehost
