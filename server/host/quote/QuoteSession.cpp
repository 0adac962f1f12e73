#include "QuoteSession.h"

#include <cstring>

#include <korvane/VornApi.h>

#include "PluginBinding.h"
#include "ServerManager.h"
#include "ServerMember.h"

namespace servicehost {

const QuotePlugins& QuoteSession::plugins() {
  if (fetched_.load(std::memory_order_acquire)) return plugins_;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!fetched_.load() && manager_.member() != nullptr) FetchLocked();
  return plugins_;
}

// The plug-ins the binding obtained, once the session is open; the access
// gateway and SharedServices come from the member.
void QuoteSession::FetchLocked() {
  TServerMember* member = manager_.member();
  const BoundPlugins& bound = manager_.plugins();
  plugins_.accessGateway = member->accessApi();
  plugins_.sharedServices = member->sharedApi();
  plugins_.marketFeed = bound.marketFeed;
  plugins_.quoteHub = bound.quoteHub;
  plugins_.settingsStore = bound.settingsStore;
  plugins_.priceWatch = bound.priceWatch;
  fetched_.store(true, std::memory_order_release);
}

void QuoteSession::StoreQuoteAuth(const char* user21, const char* password21) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(quoteUser_, user21, sizeof(quoteUser_));
  std::memcpy(quotePassword_, password21, sizeof(quotePassword_));
}

uint32_t QuoteSession::capacity() {
  const int64_t known = capacity_.load();
  if (known >= 0) return static_cast<uint32_t>(known);
  RefreshCapacity();
  const int64_t now = capacity_.load();
  return now < 0 ? 0 : static_cast<uint32_t>(now);
}

void QuoteSession::RefreshCapacity() {
  korvane::IVornApi* feed = plugins().marketFeed;
  if (feed == nullptr) return;
  const int32_t value = feed->GetKLineMaxCount();
  capacity_ = value > 0 ? value : 0;
}

}  // namespace servicehost
