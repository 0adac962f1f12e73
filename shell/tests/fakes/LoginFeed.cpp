// A MarketFeed for the stand-ins' tests: a quote source without a quote
// server of its own, which checks a quote login with the access plug-in
// that ServiceHost hands it (SetAccessApi) and answers OnLogin with 0 when
// the account is accepted and kLoginRefused when not, and which serves one
// scripted quote (SHELL_FAKE_QUOTE "contract;last;bid;ask") as its
// snapshot. Everything else is the stub's nothing.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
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
  std::int32_t GetSnapshot(const char* key, korvane::TQuoteSnapshot* out) override {
    const char* script = std::getenv("SHELL_FAKE_QUOTE");
    if (script == nullptr || key == nullptr || out == nullptr) return 0;
    const std::string text(script);
    const size_t semi = text.find(';');
    if (semi == std::string::npos || text.compare(0, semi, key) != 0) return 0;
    *out = korvane::TQuoteSnapshot{};
    const char* p = text.c_str() + semi + 1;
    for (int id : {4, 17, 19}) {  // last, bid, ask
      char* end = nullptr;
      const double value = std::strtod(p, &end);
      if (end == p) break;
      out->Fields[id].Set = 1;
      std::memcpy(out->Fields[id].Value, &value, 8);
      p = *end == ';' ? end + 1 : end;
    }
    return 1;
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
