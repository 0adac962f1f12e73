// PriceWatch: price alerts and the market radar, fetched as "PriceWatch"
// "9.x.0.1". ServiceHost registers its IPriceAlertSpi and forwards the
// client's alert and radar requests.
#pragma once
#include <cstddef>
#include <cstdint>

namespace korvane {

inline constexpr std::size_t kPriceAlertSize = 351;    // TPriceAlert
inline constexpr std::size_t kRadarRecordSize = 846;   // a market-radar record
inline constexpr std::size_t kRadarParamsSize = 195;

// Callbacks, in slot order; PriceWatch calls them on its own threads.
class IPriceAlertSpi {
 public:
  virtual void OnPriceAlert(const void* alert351) {}     // 0
  virtual void OnMarketRadar(const void* radar) {}       // 1 (846 bytes reach the client)
  virtual void OnNotice5A21(const void* record109) {}    // 2
  virtual void OnNotice5A1B(const void* record353) {}    // 3
  virtual void OnNotice5A1C(const void* record226) {}    // 4

 protected:
  ~IPriceAlertSpi() = default;
};

// Slot order is the plug-in interface.
class IPriceAlertApi {
 public:
  virtual bool RegisterSpi(IPriceAlertSpi* spi) = 0;                                   // 0
  virtual bool UnregisterSpi(IPriceAlertSpi* spi) = 0;                                 // 1
  virtual bool WatchContract(const char* contractNo) = 0;                              // 2
  // Up to 50 contract texts (101 bytes each) from body offset 42.
  virtual std::int32_t AddRadarContracts(const void* body) = 0;                        // 3
  virtual std::int32_t SetRadarParams(const void* body) = 0;                           // 4
  virtual std::int32_t StopRadar() = 0;                                                // 5
  virtual std::uint8_t AddAlert(const void* alert351) = 0;                             // 6
  virtual std::uint8_t DeleteAlert(const char* key101) = 0;                            // 7
  virtual std::int32_t GetAlertCount() = 0;                                            // 8
  virtual std::int32_t GetAlerts(std::uint32_t index, void* out351, std::int32_t max, std::uint8_t skip) = 0;  // 9
  // The record starts with a UTF-16 key; an empty key removes every entry.
  virtual std::uint8_t RemoveRadar(const void* record) = 0;                            // 10
  virtual std::int32_t GetRadarCount() = 0;                                            // 11
  virtual std::int32_t GetRadars(const char16_t* key, void* out846, std::int32_t max, std::uint8_t skip) = 0;  // 12

 protected:
  ~IPriceAlertApi() = default;
};

}  // namespace korvane
