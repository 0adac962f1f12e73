// PriceWatch, the price-alert plug-in: keeps the alerts and alert messages
// (AlertStore), evaluates the alerts on MarketFeed's quotes, answers the
// reference-price requests, plays the alert sound and fronts the market
// radar. ServiceHost reaches it through IPriceAlertApi and is called back
// through IPriceAlertSpi, never with PriceWatch's lock held.
#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <korvane/PriceWatchApi.h>
#include <korvane/VornApi.h>

#include "AlertLog.h"
#include "AlertStore.h"
#include "MarketRadar.h"

class ILangPack;

namespace pricewatch {

class PriceWatch final : public korvane::IPriceAlertApi,
                         public korvane::IVQuoteEventSpi,
                         public korvane::IVQuoteDataSpi {
 public:
  PriceWatch();
  ~PriceWatch();

  // serverFolder: the folder of ServiceHost; feed may be null (no quotes).
  // lang: ServerLangPack with the "PriceWatch" section selected, or null.
  void Start(const std::string& serverFolder, korvane::IVornApi* feed, int languageId, ILangPack* lang = nullptr,
             std::unique_ptr<IRadarLink> radarLink = nullptr);
  // Writes what is pending and stops the worker; MarketFeed is released.
  void Stop();

  // IPriceAlertApi
  bool RegisterSpi(korvane::IPriceAlertSpi* spi) override;
  bool UnregisterSpi(korvane::IPriceAlertSpi* spi) override;
  bool WatchContract(const char* contractNo) override;
  std::int32_t AddRadarContracts(const void* body) override;
  std::int32_t SetRadarParams(const void* body) override;
  std::int32_t StopRadar() override;
  std::uint8_t AddAlert(const void* alert351) override;
  std::uint8_t DeleteAlert(const char* key101) override;
  std::int32_t GetAlertCount() override;
  std::int32_t GetAlerts(std::uint32_t index, void* out351, std::int32_t max, std::uint8_t skip) override;
  std::uint8_t RemoveRadar(const void* record) override;
  std::int32_t GetRadarCount() override;
  std::int32_t GetRadars(const char16_t* key, void* out846, std::int32_t max, std::uint8_t skip) override;

  // IVQuoteEventSpi
  void OnInitComplete() override;
  // IVQuoteDataSpi
  void OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) override;

  MarketRadar& radar() { return *radar_; }
  const std::string& alertSound() const { return sound_; }

 private:
  using Job = std::function<void()>;

  std::vector<korvane::IPriceAlertSpi*> Spis();
  // Reads [Sound] Sound_Alert of the client's sound settings.
  void ChooseSound();
  void PlayAlertSound();
  // Contracts held by an alert or a pending reference request.
  bool HeldLocked(const std::string& contractNo) const;
  void Subscribe(const std::vector<std::string>& contracts);
  void UnsubscribeUnheld(const std::vector<std::string>& contracts);
  void Post(Job job);
  void RunWorker();
  // Writes the store's unsaved files (the message file only with
  // `messages`) outside mutex_; false when one could not be written.
  bool SaveStore(bool messages);
  // Has the worker save the alert file (and retry a failed save).
  void WakeSaver();
  static constexpr int kRetrySeconds = 2;

  AlertLog log_;
  std::string serverFolder_, clientFolder_;
  korvane::IVornApi* feed_ = nullptr;
  int languageId_ = 0;
  ILangPack* lang_ = nullptr;

  std::mutex mutex_;  // guards store_, pendingRef_, subscribed_ and sound_
  AlertStore store_{log_};
  std::set<std::string> pendingRef_;   // 0x5A20 contracts awaiting their first quote
  std::set<std::string> subscribed_;
  std::string sound_;

  std::mutex spiMutex_;  // guards spis_
  std::vector<korvane::IPriceAlertSpi*> spis_;

  std::unique_ptr<MarketRadar> radar_;

  std::mutex saveMutex_;  // one save at a time; taken before mutex_, never under it
  std::string saveError_;  // the last failed save's reason (under saveMutex_)

  // The worker: MarketFeed calls that may not run on MarketFeed's own
  // thread, the alert file changed on the feed's thread, the message file
  // (at most once a second), and the retries of failed saves.
  std::mutex workMutex_;  // guards jobs_, saveAlerts_ and stop_
  std::condition_variable workWake_;
  std::vector<Job> jobs_;
  bool saveAlerts_ = false;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace pricewatch
