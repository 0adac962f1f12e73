// ServiceHost's side of the settings, shared-service and price-alert plug-ins'
// callback interfaces (SettingsStore, SharedServices, PriceWatch): each
// operation copies the plug-in's record into one notification frame for the
// client. Called on the plug-ins' own threads; no answer is awaited.
#pragma once
#include <cstdint>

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
  void OnConfigBlock(int blockType, const void* block) override;
  void OnConfigList(int listType) override;
  void OnSpreadConfig(int reserved) override {}

  // SharedServices.
  void OnFunctionRights(std::int32_t value) override;
  void OnNotice6502(const void* record) override;
  void OnNotice6512(const void* record) override;
  void OnNotice6522(const void* record) override;
  void OnNotice6532(const void* record) override;
  void OnNotice6542(const void* recordA, const void* recordB) override;
  void OnNotice6554(const void* record) override;
  void OnNotice6574(const void* record) override;

  // PriceWatch.
  void OnPriceAlert(const void* alert) override;
  void OnMarketRadar(const void* radar) override;
  void OnNotice5A21(const void* record) override;
  void OnNotice5A1B(const void* record) override;
  void OnNotice5A1C(const void* record) override;

 protected:
  TServerManager& manager_;

 private:
  // One frame of `size` bytes of the record (the first `copy` of them).
  void Notify(uint16_t id, char kind, const void* record, uint16_t size, uint16_t copy);
};

}  // namespace servicehost
