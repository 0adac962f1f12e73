// A MarketFeed for the stand-ins' tests: a quote source without a quote
// server of its own, which checks a quote login with the access plug-in
// that ServiceHost hands it (SetAccessApi) and answers OnLogin with 0 when
// the account is accepted and kLoginRefused when not. Everything else is
// the stub's nothing.
#include <algorithm>
#include <mutex>
#include <vector>

#include <korvane/AccessGatewayApi.h>
#include <korvane/PluginApi.h>

#include "ShellFakeStubs.h"

namespace {

constexpr std::int32_t kLoginRefused = 10010;

class LoginFeed : public korvane::stubs::IVornApiStub {
 public:
  std::int32_t RegisterSpi(korvane::IVQuoteEventSpi* spi) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(spi);
    return 0;
  }
  std::int32_t UnregisterSpi(korvane::IVQuoteEventSpi* spi) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.erase(std::remove(events_.begin(), events_.end(), spi), events_.end());
    return 0;
  }
  std::int32_t SetAccessApi(void* accessApi) override {
    std::lock_guard<std::mutex> lock(mutex_);
    access_ = static_cast<korvane::IAccessGateway*>(accessApi);
    return 1;
  }
  std::int32_t GetKLineMaxCount() override { return 100; }
  std::int32_t Login(const char* user, const char* password) override {
    std::vector<korvane::IVQuoteEventSpi*> events;
    korvane::IAccessGateway* access = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events = events_;
      access = access_;
    }
    const bool accepted = access != nullptr && access->CheckAccess(user, password, nullptr, nullptr);
    for (korvane::IVQuoteEventSpi* spi : events) spi->OnLogin(user, accepted ? 0 : kLoginRefused, 'Q');
    return 0;
  }

 private:
  std::mutex mutex_;  // guards events_ and access_
  std::vector<korvane::IVQuoteEventSpi*> events_;
  korvane::IAccessGateway* access_ = nullptr;
};

LoginFeed gFeed;

}  // namespace

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return static_cast<korvane::IVornApi*>(&gFeed); }

KORVANE_EXPORT void FreePluginApi(void*) {}
