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
    Freed(LateCalls* owner, int round) : owner(owner), round(round) {}
    LateCalls* owner;
    int round;
    void OnHisQuote(const char*, char, std::int32_t) override { owner->Called(round); }
    void OnHisQuoteFrom(const char*, char, std::uint64_t, std::uint64_t, std::int32_t) override {
      owner->Called(round);
    }
    void OnTimeLine(const char*, std::int32_t, std::int32_t) override { owner->Called(round); }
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
    int round;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      round = ++round_;
      gone_ = false;
    }
    auto freed = std::make_unique<Freed>(this, round);
    subscribe(freed.get());
    {
      std::unique_lock<std::mutex> lock(mutex_);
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
  // A call to the subscriber of a round whose unsubscription returned.
  void Called(int round) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (round < round_ || gone_) ++late_;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false, inPass_ = false, gone_ = false;
  int round_ = 0;  // the current round's subscriber
  std::atomic<int> late_{0};
};

}  // namespace marketfeed::histest
