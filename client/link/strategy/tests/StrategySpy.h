// A subscriber of the common (5) and common-UI (7) categories for the
// strategy-order tests: copies what each callback hands over and lets a test
// wait for a number of calls without sleeping.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/DataContainer.h>

#include "LinkTestSupport.h"

namespace clientlink::test {

class StrategySpy : public korvane::ICommonSpi, public korvane::ICommonUISpi {
 public:
  struct OrderAnswer {
    bool check = false;
    Bytes record;
    std::uint32_t sequence = 0;
    std::uint32_t value = 0;
    std::string text;
  };
  struct SpreadOrder {
    Bytes record;
    std::vector<Bytes> legs;
    std::uint32_t sequence = 0;
  };
  struct Rights {
    std::uint32_t word = 0;
    std::uint32_t readInside = 0;  // the link's rights read from inside the callback
  };

  // Registers with both categories of `link`, whose GetFunctionRights is
  // read inside OnFunctionRights.
  template <class Link>
  void Subscribe(Link& link) {
    link.RegisterSpi(korvane::kSpiCommon, static_cast<korvane::ICommonSpi*>(this));
    link.RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
    rightsOf_ = [&link] { return link.GetFunctionRights(); };
  }

  void OnFunctionRights(std::uint32_t rights) override {
    const std::uint32_t inside = rightsOf_ ? rightsOf_() : 0;
    Add([&] { rights_.push_back({rights, inside}); });
  }
  void OnOrderInsertEx(const void* record, std::uint32_t sequence, std::uint32_t value, const char* text) override {
    AddOrder(false, record, 437, sequence, value, text);
  }
  void OnOrderCheck(const void* record, std::uint32_t sequence, std::uint32_t value, const void* data) override {
    AddOrder(true, record, 447, sequence, value, static_cast<const char*>(data));
  }
  void OnSpreadOrder(const char* key, korvane::IDataContainer* records, std::uint32_t sequence) override {
    SpreadOrder s;
    s.record.assign(reinterpret_cast<const std::uint8_t*>(key), reinterpret_cast<const std::uint8_t*>(key) + 1042);
    for (int i = 0; i < records->Count(); ++i) {
      const auto* leg = static_cast<const std::uint8_t*>(records->At(static_cast<std::uint32_t>(i)));
      s.legs.emplace_back(leg, leg + 220);
    }
    s.sequence = sequence;
    Add([&] { spreads_.push_back(std::move(s)); });
  }

  // Waits until `count` calls in all have arrived.
  bool WaitCalls(std::size_t count, int timeoutMs = kWaitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return calls_ >= count; });
  }
  std::size_t Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::vector<OrderAnswer> Orders() {
    std::lock_guard<std::mutex> lock(mutex_);
    return orders_;
  }
  std::vector<SpreadOrder> Spreads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return spreads_;
  }
  std::vector<Rights> RightsCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return rights_;
  }

 private:
  template <class Fn>
  void Add(Fn&& fn) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fn();
      ++calls_;
    }
    changed_.notify_all();
  }
  void AddOrder(bool check, const void* record, std::size_t size, std::uint32_t sequence, std::uint32_t value,
                const char* text) {
    OrderAnswer a;
    a.check = check;
    a.record.assign(static_cast<const std::uint8_t*>(record), static_cast<const std::uint8_t*>(record) + size);
    a.sequence = sequence;
    a.value = value;
    a.text = text;
    Add([&] { orders_.push_back(std::move(a)); });
  }

  std::function<std::uint32_t()> rightsOf_;
  std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  std::size_t calls_ = 0;
  std::vector<OrderAnswer> orders_;
  std::vector<SpreadOrder> spreads_;
  std::vector<Rights> rights_;
};

}  // namespace clientlink::test
