// The module loader a CTP gateway plug-in gets at init in the tests: it finds
// only NativeGateway, a hub stand-in whose trade data is the test's Data;
// and the part of that data both gateways' session tests share.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "CtpHubStubs.h"
#include "korvane/PluginApi.h"
#include "korvane/TradeApi.h"

namespace ctptest {

// The hub's login record, its data lock (how deep and how often taken), its
// orders by id and its fills by number, as the adapter reads and writes them.
class HubOrderData : public korvane::stubs::ITradeDataStub {
 public:
  korvane::TLogin* GetLogin(const char* userNo, const char*) override {
    return userNo != nullptr && std::strcmp(userNo, login.UserNo) == 0 ? &login : nullptr;
  }
  void LockData() override {
    lock.lock();
    ++depth;
    ++locks;
  }
  void UnlockData() override {
    --depth;
    lock.unlock();
  }
  korvane::TOrder* GetOrder(std::uint32_t orderId) override {
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto it = orders.find(orderId);
    return it != orders.end() ? &it->second : nullptr;
  }
  korvane::TOrder* FindOrderByNo(const char* orderNo, const char*) override {
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (auto& [id, order] : orders)
      if (orderNo != nullptr && orderNo[0] != 0 && std::strcmp(order.OrderNo, orderNo) == 0) return &order;
    return nullptr;
  }
  const korvane::TMatch* FindMatch(const char* matchNo, const char*) override {
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto it = matches.find(matchNo != nullptr ? matchNo : "");
    return it != matches.end() ? &it->second : nullptr;
  }
  void NewOrder(std::uint32_t id, const korvane::TOrderInsert& insert) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    korvane::TOrder& order = orders[id];
    order.Insert = insert;
    order.OrderId = static_cast<std::int32_t>(id);
  }
  // An order reported in a record of the adapter's own is taken in by copy
  // (one of no id gets the next foreign id).
  void TakeOrder(const korvane::TOrder& order) {
    {
      std::lock_guard<std::recursive_mutex> guard(lock);
      auto it = orders.find(static_cast<std::uint32_t>(order.OrderId));
      if (it == orders.end() || &it->second != &order) {
        std::uint32_t id = order.OrderId != 0 ? static_cast<std::uint32_t>(order.OrderId) : nextForeignId++;
        orders[id] = order;
        orders[id].OrderId = static_cast<std::int32_t>(id);
      }
    }
    changed.notify_all();
  }
  // Waits (20 s at most) until the order of that id satisfies the check.
  template <class Check>
  bool WaitOrder(std::uint32_t id, Check check, korvane::TOrder* out = nullptr) {
    std::unique_lock<std::recursive_mutex> guard(lock);
    bool ok = changed.wait_for(guard, std::chrono::seconds(20), [&] {
      auto it = orders.find(id);
      return it != orders.end() && check(it->second);
    });
    if (ok && out != nullptr) *out = orders[id];
    return ok;
  }

  korvane::TLogin login{};
  std::map<std::uint32_t, korvane::TOrder> orders;
  std::map<std::string, korvane::TMatch> matches;
  std::uint32_t nextForeignId = 1000;
  std::condition_variable_any changed;
  std::recursive_mutex lock;
  std::atomic<int> depth{0};
  std::atomic<int> locks{0};
};

template <class Data>
class TestHubApi : public korvane::stubs::ITradeApiStub {
 public:
  korvane::ITradeData* GetTradeData() override { return &data; }
  Data data;
};

template <class Data>
class TestLoader : public TModuleLoaderApi {
 public:
  void* CreatePluginApi(const wchar_t* name, const wchar_t*) override {
    return std::wstring(name) == L"NativeGateway" ? static_cast<korvane::ITradeApi*>(&hub) : nullptr;
  }
  void FreePluginApi(const wchar_t*, void*) override {}
  TestHubApi<Data> hub;
};

}  // namespace ctptest
