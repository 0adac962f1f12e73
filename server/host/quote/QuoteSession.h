// What the quote-side handlers and callbacks share for one ServiceHost: the
// quote-side plug-ins as they were bound on the client's access, the decoded
// quote password and MarketFeed's history capacity. The session's quote
// settings (source type, product text, language) are the manager's.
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

  // Keeps the quote user and the decoded password (never logged).
  void StoreQuoteAuth(const char* user21, const char* password21);

  // MarketFeed's largest history answer; read when first needed and again
  // when the client asks for a new quote source (0x0101).
  uint32_t capacity();
  void RefreshCapacity();

 private:
  void FetchLocked();

  TServerManager& manager_;
  std::mutex mutex_;  // guards plugins_, fetched_ and the quote login
  QuotePlugins plugins_;
  std::atomic<bool> fetched_{false};
  std::atomic<int64_t> capacity_{-1};
  char quoteUser_[21] = {};
  char quotePassword_[21] = {};
};

}  // namespace servicehost
