// Subscribers of categories 6 and 7 for the alert tests: each call is kept
// as a line ("alerts 3") with a copy of the bytes it was given, and tests
// wait on the lines without sleeping.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>

#include "LinkTestSupport.h"

namespace clientlink::test {

struct AlertCall {
  std::string what;
  Bytes data;   // the records (count x size) or the body bytes named below
  Bytes other;  // the second record of OnCommonNtf6542
};

class CallLog {
 public:
  void Add(std::string what, const void* data, std::size_t size, const void* other = nullptr,
           std::size_t otherSize = 0) {
    AlertCall call{std::move(what), {}, {}};
    if (data) call.data.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    if (other)
      call.other.assign(static_cast<const std::uint8_t*>(other), static_cast<const std::uint8_t*>(other) + otherSize);
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
    changed_.notify_all();
  }
  // Waits until at least n calls are kept; false on time-out.
  bool WaitCount(std::size_t n, int timeoutMs = kWaitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return calls_.size() >= n; });
  }
  // Waits until a call with this line is kept.
  bool WaitFor(const std::string& what, int timeoutMs = kWaitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      for (const AlertCall& c : calls_)
        if (c.what == what) return true;
      return false;
    });
  }
  // Waits until pred(calls) holds.
  template <class Pred>
  bool WaitUntil(Pred pred, int timeoutMs = kWaitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pred(calls_); });
  }
  std::vector<AlertCall> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const AlertCall& c : calls_) out.push_back(c.what);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<AlertCall> calls_;
};

// Copies what each call hands over: records by count x size, fixed records
// by the size their subscribers read.
class RecordingAlertSpi : public korvane::IClientPriceAlertSpi, public CallLog {
 public:
  void OnAlertNtf5A21(const void* body) override { Add("quote", body, 109); }
  void OnPriceAlerts(const void* records, std::uint16_t count) override {
    Add("alerts " + std::to_string(count), records, std::size_t(count) * 351);
  }
  void OnPriceAlertsDeleted(const void* records, std::uint16_t count) override {
    Add("deleted " + std::to_string(count), records, std::size_t(count) * 101);
  }
  void OnAlertMessages(const void* records, std::uint16_t count) override {
    Add("messages " + std::to_string(count), records, std::size_t(count) * 1206);
  }
  void OnAlertMessagesRemoved(const void* keys, std::uint16_t count) override {
    Add("removed " + std::to_string(count), keys, std::size_t(count) * 402);
  }
  void OnAlertNtf5A1B(const void* body) override { Add("radar result", body, 353); }
  void OnAlertNtf5A1C(const void* body) override { Add("radar state", body, 226); }
};

class RecordingUISpi : public korvane::ICommonUISpi, public CallLog {
 public:
  void OnCommonNtf6502(const void* body) override { Add("6502", body, 237); }
  void OnCommonNtf6512(const void* body) override { Add("6512", body, 146); }
  void OnCommonNtf6522(const void* body) override { Add("6522", body, 170); }
  void OnCommonNtf6532(const void* body) override { Add("6532", body, 739); }
  void OnCommonNtf6542(const void* a, const void* b) override {
    Add(std::string("6542 ") + (a ? "A" : "-") + (b ? "B" : "-"), a, a ? 182 : 0, b, b ? 125 : 0);
  }
  // The value is the address of a message notice: a 33-byte head and a
  // zero-terminated text.
  void OnCommonUI(std::uint64_t value) override {
    const auto* notice = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(value));
    const std::size_t size = 33 + std::strlen(reinterpret_cast<const char*>(notice + 33)) + 1;
    Add("notice", notice, size);
  }
  void OnCommonNtf6574(const void* body) override { Add("6574", body, 195); }
};

}  // namespace clientlink::test
