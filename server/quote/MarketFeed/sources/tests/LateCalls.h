// A check shared by the history store's and the time lines' tests: a
// subscriber freed right after its unsubscription returned must not be
// called by a pass of callbacks that copied it before. The pass is held
// inside an earlier subscriber's callback until the unsubscription has
// returned (or for a bound, when the unsubscription rightly waits for the
// pass); a late call then reads the freed subscriber (AddressSanitizer
// reports it) and counts as late.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "korvane/VornApi.h"

namespace marketfeed::histest {

class LateCalls {
 public:
  // The subscriber that is freed: every call after its unsubscription
  // returned counts.
  struct Freed : korvane::IVHisQuoteSpi {
    explicit Freed(LateCalls* owner) : owner(owner) {}
    LateCalls* owner;
    void OnHisQuote(const char*, char, std::int32_t) override { owner->Called(); }
    void OnHisQuoteFrom(const char*, char, std::uint64_t, std::uint64_t, std::int32_t) override { owner->Called(); }
    void OnTimeLine(const char*, std::int32_t, std::int32_t) override { owner->Called(); }
  };

  // Called from the earlier subscriber's callback: holds an armed pass.
  void HoldPass() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!armed_) return;
    armed_ = false;
    inPass_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::milliseconds(100), [&] { return gone_; });
  }

  // One round: `subscribe` registers the new subscriber, then a pass is
  // awaited and `unsubscribe` runs while the pass holds; the subscriber is
  // freed at once. False when no pass came within the bound.
  bool Round(const std::function<void(Freed*)>& subscribe, const std::function<void(Freed*)>& unsubscribe) {
    auto freed = std::make_unique<Freed>(this);
    subscribe(freed.get());
    {
      std::unique_lock<std::mutex> lock(mutex_);
      gone_ = false;
      inPass_ = false;
      armed_ = true;
      if (!changed_.wait_for(lock, std::chrono::seconds(10), [&] { return inPass_; })) return false;
    }
    unsubscribe(freed.get());
    {
      std::lock_guard<std::mutex> lock(mutex_);
      gone_ = true;
    }
    changed_.notify_all();
    freed.reset();
    return true;
  }

  int Late() const { return late_.load(); }

 private:
  void Called() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (gone_) ++late_;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false, inPass_ = false, gone_ = false;
  std::atomic<int> late_{0};
};

}  // namespace marketfeed::histest
