// NativeGateway for the orders tests: a small trade hub that keeps the
// orders it is given and answers at once. An insert gets the next order id
// (from 1001) and is reported queued; a modify or cancel of a working order
// changes it and reports it again; an unknown or cancelled order answers -1.
// Its store also holds one fill, one position total, one funds record and
// the calculation parameters of ZCE|F|AP for the query tests. Events reach
// the subscriber on the calling thread, outside the store's lock.
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include <korvane/PluginApi.h>

#include "OrdersFakeStubs.h"

namespace {

using namespace korvane;

constexpr char kStateQueued = '4';
constexpr char kStateModified = '6';
constexpr char kStateCancelled = '9';
constexpr std::int32_t kFirstOrderId = 1001;

template <std::size_t N>
void Put(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

void ZceApple(TLegKey& key) {
  Put(key.ExchangeNo, "ZCE");
  key.CommodityType = 'F';
  Put(key.CommodityNo, "AP");
  Put(key.ContractNo1, "605");
  key.CallOrPutFlag1 = 'N';
}

class Data : public stubs::ITradeDataStub {
 public:
  Data() {
    Put(match_.Sign, "S000");
    Put(match_.UserNo, "U000");
    ZceApple(match_.Contract);
    Put(match_.MatchNo, "M1");
    match_.Direct = 'B';
    match_.MatchPrice = 7890.5;
    match_.MatchQty = 2;
    Put(position_.Sign, "S000");
    Put(position_.UserNo, "U000");
    ZceApple(position_.Contract);
    position_.Direct = 'B';
    position_.PositionQty = 4;
    Put(money_.Sign, "S000");
    Put(money_.UserNo, "U000");
    Put(money_.CurrencyNo, "CNY");
    money_.PreBalance = 1000000;
    Put(calc_.Sign, "S000");
    Put(calc_.UserNo, "U000");
    ZceApple(calc_.Contract);
    calc_.OpenFeePerLot = 5;
  }

  void RegisterSpi(ITradeSpi* spi) override {
    std::lock_guard<std::mutex> lock(mutex_);
    spi_ = spi;
  }
  void UnregisterSpi(ITradeSpi*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    spi_ = nullptr;
  }
  void GetOrders(IDataContainer* out, int, const char*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const TOrder& o : orders_) out->Add(&o);
  }
  void GetMatches(IDataContainer* out, int, const char*) override { out->Add(&match_); }
  void GetPositionTotals(IDataContainer* out, const char*) override { out->Add(&position_); }
  void GetMoneys(IDataContainer* out, const char*) override { out->Add(&money_); }
  const TMoney* FindMoney(const char* userNo, const char* currencyNo, const char*) override {
    return std::strcmp(userNo, money_.UserNo) == 0 && std::strcmp(currencyNo, money_.CurrencyNo) == 0 ? &money_
                                                                                                       : nullptr;
  }
  const TCalcParam* FindCalcParam(const TCalcParamKey* key, bool) override {
    return std::strcmp(key->Contract.CommodityNo, "AP") == 0 ? &calc_ : nullptr;
  }
  bool IsOrderShowCapped() override { return false; }

  int Insert(const TOrderInsert& insert) {
    TOrder order{};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      order.Insert = insert;
      order.OrderId = kFirstOrderId + static_cast<std::int32_t>(orders_.size());
      std::snprintf(order.OrderNo, sizeof order.OrderNo, "N%d", order.OrderId);
      order.OrderState = kStateQueued;
      order.WorkingQty = insert.OrderQty;
      orders_.push_back(order);
    }
    Report(order);
    return order.OrderId;
  }
  int Modify(const TOrderModify& modify) {
    TOrder order{};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      TOrder* found = Working(static_cast<std::uint32_t>(modify.OrderId));
      if (!found) return -1;
      found->Insert.OrderPrice = modify.Insert.OrderPrice;
      found->Insert.OrderQty = modify.Insert.OrderQty;
      found->WorkingQty = modify.Insert.OrderQty;
      found->OrderState = kStateModified;
      order = *found;
    }
    Report(order);
    return 0;
  }
  int Cancel(std::uint32_t id) {
    TOrder order{};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      TOrder* found = Working(id);
      if (!found) return -1;
      found->OrderState = kStateCancelled;
      found->WorkingQty = 0;
      order = *found;
    }
    Report(order);
    return 0;
  }

 private:
  TOrder* Working(std::uint32_t id) {
    for (TOrder& o : orders_) {
      if (static_cast<std::uint32_t>(o.OrderId) == id) return o.OrderState == kStateCancelled ? nullptr : &o;
    }
    return nullptr;
  }
  void Report(const TOrder& order) {
    ITradeSpi* spi = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      spi = spi_;
    }
    if (spi) spi->OnOrder(&order);
  }

  std::mutex mutex_;  // guards spi_ and orders_
  ITradeSpi* spi_ = nullptr;
  std::deque<TOrder> orders_;  // addresses stay put while it grows
  TMatch match_{};
  TPosition position_{};
  TMoney money_{};
  TCalcParam calc_{};
};

class Api : public stubs::ITradeApiStub {
 public:
  ITradeData* GetTradeData() override { return &data_; }
  int InsertOrder(const TOrderInsert* order) override { return data_.Insert(*order); }
  int ModifyOrder(const TOrderModify* order) override { return data_.Modify(*order); }
  int CancelOrder(std::uint32_t id) override { return data_.Cancel(id); }

 private:
  Data data_;
};

Api gApi;

}  // namespace

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return static_cast<ITradeApi*>(&gApi); }
KORVANE_EXPORT void FreePluginApi(void*) {}
