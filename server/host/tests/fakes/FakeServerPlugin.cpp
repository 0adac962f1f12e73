// One server plug-in for ServiceHost's process tests, chosen by the macro
// FAKE_PLUGIN_<Name>: it hands out a do-nothing API object whose binding
// operations append a line to the file named by KORVANE_FAKE_TRACE, so a test
// sees which plug-ins ServiceHost fetched, with which versions and in which
// order, and what it registered. With KORVANE_FAKE_FILLS set, the trade hub
// fills each order at once at its price into its position totals and tells
// its subscribers (OnPositionTotal), so position changes can be followed.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <korvane/PluginApi.h>

#include "ServerPluginStubs.h"
#include <korvane/VornApi.h>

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
  void RegisterSpi(ITradeSpi* spi) override {
    Trace("NativeGateway RegisterSpi %s", spi != nullptr ? "set" : "null");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (spi != nullptr) spis_.insert(spi);
  }
  void UnregisterSpi(ITradeSpi* spi) override {
    Trace("NativeGateway UnregisterSpi");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    spis_.erase(spi);
  }
  void LockData() override { mutex_.lock(); }
  void UnlockData() override { mutex_.unlock(); }
  // Every commodity has the cover mode KORVANE_FAKE_COVER_MODE names (unknown without it).
  const TCommodity* GetCommodity(const void*) override {
    const char* mode = std::getenv("KORVANE_FAKE_COVER_MODE");
    if (mode == nullptr || *mode == '\0') return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    commodity_.Core.CoverMode = *mode;
    return &commodity_;
  }
  // Every user has the speculative margin ratios KORVANE_FAKE_MARGIN_RATE names in every contract (none without it).
  const TCalcParam* FindCalcParam(const TCalcParamKey* key, bool) override {
    const char* rate = std::getenv("KORVANE_FAKE_MARGIN_RATE");
    if (key == nullptr || rate == nullptr || *rate == '\0') return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    calcParam_ = TCalcParam{};
    std::memcpy(&calcParam_, key, sizeof *key);
    calcParam_.SpecLongMarginRate = calcParam_.SpecShortMarginRate = std::atof(rate);
    calcParam_.Complete = 1;
    return &calcParam_;
  }
  TPosition* FindPositionTotal(const char* userNo, const TContractSignKey* contract, char direct, char hedge) override {
    if (userNo == nullptr || contract == nullptr) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto found = totals_.find(Key(userNo, &contract->Key, direct, hedge));
    return found == totals_.end() ? nullptr : &found->second;
  }
  // An opening order adds to its side's total at its price, a closing one
  // takes from the other side; the subscribers hear of the changed total.
  void Fill(const TOrderInsert& order) {
    if (order.OrderQty <= 0 || (order.Direct != 'B' && order.Direct != 'S')) return;
    const bool open = order.Offset == 'O';
    const char side = open ? order.Direct : (order.Direct == 'B' ? 'S' : 'B');
    const char hedge = order.Hedge != '\0' ? order.Hedge : 'T';
    TPosition changed;
    std::set<ITradeSpi*> spis;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      TPosition& total = totals_[Key(order.UserNo, &order.Contract, side, hedge)];
      if (total.UserNo[0] == '\0') {
        std::memcpy(total.Sign, order.Sign, sizeof total.Sign);
        std::memcpy(&total.Contract, &order.Contract, sizeof total.Contract);
        std::memcpy(total.UserNo, order.UserNo, sizeof total.UserNo);
        total.Direct = side;
        total.Hedge = hedge;
        total.PositionType = 'T';
      }
      if (open) {
        const double amount = total.OpenPrice * total.PositionQty + order.OrderPrice * order.OrderQty;
        total.PositionQty += order.OrderQty;
        total.OpenPrice = amount / total.PositionQty;
      } else {
        total.PositionQty = order.OrderQty >= total.PositionQty ? 0 : total.PositionQty - order.OrderQty;
        if (total.PositionQty == 0) total.OpenPrice = 0;
      }
      changed = total;
      spis = spis_;
    }
    for (ITradeSpi* spi : spis) spi->OnPositionTotal(&changed);
  }
  // A placed order that is not filled rests until it is cancelled; the
  // subscribers hear of both changes.
  void Rest(int id, const TOrderInsert& order) {
    TOrder rested{};
    rested.Insert = order;
    rested.OrderId = id;
    rested.OrderState = '4';
    rested.WorkingQty = order.OrderQty;
    std::set<ITradeSpi*> spis;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      orders_[id] = rested;
      spis = spis_;
    }
    for (ITradeSpi* spi : spis) spi->OnOrder(&rested);
  }
  void Cancel(int id) {
    TOrder cancelled{};
    std::set<ITradeSpi*> spis;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      const auto found = orders_.find(id);
      if (found == orders_.end()) return;
      cancelled = found->second;
      orders_.erase(found);
      spis = spis_;
    }
    cancelled.OrderState = '5';
    cancelled.WorkingQty = 0;
    for (ITradeSpi* spi : spis) spi->OnOrder(&cancelled);
  }
  // The resting orders (none of them a strategy's).
  void GetWorkingOrders(IDataContainer* out, int flags, const char*) override {
    if (out == nullptr || flags == 8) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& [id, order] : orders_) out->Add(&order);
  }

 private:
  static std::string Key(const char* userNo, const void* contract, char direct, char hedge) {
    return std::string(userNo, strnlen(userNo, 21)) + '\0' +
           std::string(static_cast<const char*>(contract), sizeof(TLegKey)) + direct + hedge;
  }
  std::recursive_mutex mutex_;  // guards spis_ and totals_; LockData holds it for the caller
  std::set<ITradeSpi*> spis_;
  std::map<std::string, TPosition> totals_{};
  std::map<int, TOrder> orders_;  // resting, by id
  TCommodity commodity_{};
  TCalcParam calcParam_{};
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
    const char* fills = std::getenv("KORVANE_FAKE_FILLS");
    if (fills != nullptr && *fills != '\0') {
      data_.Fill(*order);
    } else {
      {
        std::lock_guard<std::mutex> lock(ordersMutex_);
        working_.insert(id);
      }
      data_.Rest(id, *order);
    }
    return id;
  }
  // Working orders (those placed and not filled) can be re-priced and
  // cancelled; an unknown id is refused (-1), as the hub refuses it.
  int ModifyOrder(const TOrderModify* order) override {
    if (order == nullptr) return -1;
    const int id = order->OrderId;  // a packed field: copied before use
    {
      std::lock_guard<std::mutex> lock(ordersMutex_);
      if (working_.count(id) == 0) return -1;
    }
    const double price = order->Insert.OrderPrice;
    const int qty = order->Insert.OrderQty;
    Trace("NativeGateway ModifyOrder %d %.4f %d", id, price, qty);
    return 0;
  }
  int CancelOrder(std::uint32_t id) override {
    {
      std::lock_guard<std::mutex> lock(ordersMutex_);
      if (working_.erase(static_cast<int>(id)) == 0) return -1;
    }
    Trace("NativeGateway CancelOrder %u", id);
    data_.Cancel(static_cast<int>(id));
    return 0;
  }

 private:
  Data data_;
  std::atomic<int> nextOrderId_{7001};
  std::mutex ordersMutex_;  // guards working_
  std::set<int> working_;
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
