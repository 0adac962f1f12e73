// One server plug-in for ServiceHost's process tests, chosen by the macro
// FAKE_PLUGIN_<Name>: it hands out a do-nothing API object whose binding
// operations append a line to the file named by KORVANE_FAKE_TRACE, so a test
// sees which plug-ins ServiceHost fetched, with which versions and in which
// order, and what it registered.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <korvane/PluginApi.h>

#include "ServerPluginStubs.h"

namespace {

void Trace(const char* format, ...) {
  const char* path = std::getenv("KORVANE_FAKE_TRACE");
  if (path == nullptr || *path == '\0') return;
  char line[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof(line) - 1, format, args);
  va_end(args);
  if (n < 0) return;
  if (n > static_cast<int>(sizeof(line)) - 2) n = sizeof(line) - 2;
  line[n++] = '\n';
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ssize_t written = ::write(fd, line, static_cast<size_t>(n));
  (void)written;
  ::close(fd);
}

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; text != nullptr && *text != L'\0'; ++text) out += static_cast<char>(*text);
  return out;
}

using namespace korvane;

#if defined(FAKE_PLUGIN_MarketFeed)
class Api : public stubs::IVornApiStub {
 public:
  std::int32_t RegisterSpi(IVQuoteEventSpi* spi) override { return Note("RegisterSpi", spi); }
  std::int32_t UnregisterSpi(IVQuoteEventSpi* spi) override { return Note("UnregisterSpi", spi); }
  std::int32_t RegisterFuncSpi(IVQuoteFuncSpi* spi) override { return Note("RegisterFuncSpi", spi); }
  std::int32_t UnregisterFuncSpi(IVQuoteFuncSpi* spi) override { return Note("UnregisterFuncSpi", spi); }
  std::int32_t SetAccessApi(void* access) override { return Note("SetAccessApi", access); }
  std::int32_t SetCompany(char type, const char* text, std::uint16_t language) override {
    Trace("MarketFeed SetCompany %d %s %u", type, text, language);
    return 0;
  }
  std::int32_t GetKLineMaxCount() override {
    Trace("MarketFeed GetKLineMaxCount");
    return 2000;
  }

 private:
  std::int32_t Note(const char* what, const void* p) {
    Trace("MarketFeed %s %s", what, p != nullptr ? "set" : "null");
    return 0;
  }
};
#elif defined(FAKE_PLUGIN_TradeLedger)
class Api : public stubs::ITradeTabStub {
 public:
  void SetResetCallback(TableResetCallback callback) override {
    Trace("TradeLedger SetResetCallback %s", callback != nullptr ? "set" : "null");
  }
  void SetRowsCallback(TableRowsCallback callback) override {
    Trace("TradeLedger SetRowsCallback %s", callback != nullptr ? "set" : "null");
  }
};
#elif defined(FAKE_PLUGIN_QuoteHub)
class Api : public stubs::QuoteHubAPIStub {
 public:
  void SetSpi(QuoteHubSPI* spi) override { Trace("QuoteHub SetSpi %s", spi != nullptr ? "set" : "null"); }
};
#elif defined(FAKE_PLUGIN_SettingsStore)
class Api : public stubs::ISettingsStoreStub {
 public:
  bool RegisterSpi(void* listener, int kind) override {
    Trace("SettingsStore RegisterSpi %d %s", kind, listener != nullptr ? "set" : "null");
    return true;
  }
};
#elif defined(FAKE_PLUGIN_PriceWatch)
class Api : public stubs::IPriceAlertApiStub {
 public:
  bool RegisterSpi(IPriceAlertSpi* spi) override {
    Trace("PriceWatch RegisterSpi %s", spi != nullptr ? "set" : "null");
    return true;
  }
};
#elif defined(FAKE_PLUGIN_SharedServices)
class Api : public stubs::ISharedServicesStub {
 public:
  bool RegisterInteract(void* callback, int category) override {
    Trace("SharedServices RegisterInteract %d %s", category, callback != nullptr ? "set" : "null");
    return true;
  }
};
#elif defined(FAKE_PLUGIN_AccessGateway)
class Api : public stubs::IAccessGatewayStub {};
#elif defined(FAKE_PLUGIN_NativeGateway)
class Data : public stubs::ITradeDataStub {
 public:
  void RegisterSpi(ITradeSpi* spi) override { Trace("NativeGateway RegisterSpi %s", spi != nullptr ? "set" : "null"); }
  void UnregisterSpi(ITradeSpi* spi) override { Trace("NativeGateway UnregisterSpi"); }
};
class Api : public stubs::ITradeApiStub {
 public:
  ITradeData* GetTradeData() override {
    Trace("NativeGateway GetTradeData");
    return &data_;
  }
  // Each order gets the next id from 7001, traced with its fields.
  int InsertOrder(const TOrderInsert* order) override {
    if (order == nullptr) return -1;
    const int id = nextOrderId_.fetch_add(1);
    Trace("NativeGateway InsertOrder %d %.20s %c %c %c %.4f %d", id, order->UserNo, order->OrderType, order->Direct,
          order->Offset, order->OrderPrice, order->OrderQty);
    return id;
  }

 private:
  Data data_;
  std::atomic<int> nextOrderId_{7001};
};
#else
#error "FAKE_PLUGIN_<Name> selects the plug-in"
#endif

Api gApi;

}  // namespace

KORVANE_EXPORT void* CreatePluginApi(const wchar_t* version) {
  Trace("%s CreatePluginApi %s", FAKE_PLUGIN_NAME, Narrow(version).c_str());
  return &gApi;
}

KORVANE_EXPORT void FreePluginApi(void*) {}

KORVANE_EXPORT int OnPluginFree() {
  Trace("%s OnPluginFree", FAKE_PLUGIN_NAME);
  return 0;
}
