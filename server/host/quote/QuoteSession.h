// What the quote-side handlers and callbacks share for one ServiceHost: the
// quote-side plug-ins as they were bound on the client's access, the
// session's quote settings (source type, product text, package code,
// language, the decoded quote password) and MarketFeed's history capacity.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

namespace korvane {
class IVornApi;
class IAccessGateway;
class QuoteHubAPI;
class ISettingsStore;
class IPriceAlertApi;
class ISharedServices;
}  // namespace korvane

namespace servicehost {

class TServerManager;

struct QuotePlugins {
  korvane::IVornApi* marketFeed = nullptr;
  korvane::IAccessGateway* accessGateway = nullptr;
  korvane::QuoteHubAPI* quoteHub = nullptr;
  korvane::ISettingsStore* settingsStore = nullptr;
  korvane::IPriceAlertApi* priceWatch = nullptr;
  korvane::ISharedServices* sharedServices = nullptr;
};

class QuoteSession {
 public:
  explicit QuoteSession(TServerManager& manager) : manager_(manager) {}
  QuoteSession(const QuoteSession&) = delete;
  QuoteSession& operator=(const QuoteSession&) = delete;

  TServerManager& manager() { return manager_; }

  // The plug-ins the binding obtained; all null before the client's access.
  const QuotePlugins& plugins();

  // Session data stored by the access (0x0001) and ready (0x0101) requests.
  void StoreAccess(const char* productText21, uint16_t languageId, uint8_t quoteSourceType);
  uint8_t quoteSourceType() const { return quoteSourceType_.load(); }
  uint16_t languageId() const { return languageId_.load(); }
  void productText(char out[21]);
  void SetPackageCode(const char* code11);

  // Keeps the quote user and the decoded password (never logged).
  void StoreQuoteAuth(const char* user21, const char* password21);

  // MarketFeed's largest history answer; read when first needed and again
  // when the client asks for a new quote source (0x0101).
  uint32_t capacity();
  void RefreshCapacity();

 private:
  void FetchLocked();

  TServerManager& manager_;
  std::mutex mutex_;  // guards plugins_, fetched_ and the texts below
  QuotePlugins plugins_;
  std::atomic<bool> fetched_{false};
  std::atomic<uint8_t> quoteSourceType_{0};
  std::atomic<uint16_t> languageId_{2052};
  std::atomic<int64_t> capacity_{-1};
  char productText_[21] = {};
  char packageCode_[11] = "000103";
  char quoteUser_[21] = {};
  char quotePassword_[21] = {};
};

}  // namespace servicehost
