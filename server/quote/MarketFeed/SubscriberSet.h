// A set of callback pointers whose callbacks run without any lock of ours:
// each call takes a snapshot under the lock and calls outside it. Removing a
// subscriber waits until the calls running on other threads that copied it
// have ended, so that none reaches it after its removal returned; a removal
// made from inside a call does not wait for itself.
#pragma once
#include <mutex>
#include <set>
#include <vector>

#include "CallsInFlight.h"

namespace marketfeed {

template <typename T>
class SubscriberSet {
 public:
  bool Add(T* s) {
    if (s == nullptr) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    set_.insert(s);
    return true;
  }
  bool Remove(T* s) {
    if (s == nullptr) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      set_.erase(s);
    }
    calls_.WaitFor(s);
    return true;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_.clear();
  }
  std::size_t Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_.size();
  }
  // Calls fn(subscriber) for each one registered, in pointer order, skipping
  // any that was removed in the meantime.
  template <typename Fn>
  void ForEach(Fn fn) {
    CallsInFlight::Pass pass(calls_);
    std::vector<T*> snapshot;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      snapshot.assign(set_.begin(), set_.end());
      for (T* s : snapshot) pass.Hold(s);
    }
    for (T* s : snapshot) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (set_.count(s) == 0) continue;
      }
      fn(s);
    }
  }

 private:
  mutable std::mutex mutex_;
  std::set<T*> set_;
  CallsInFlight calls_;
};

}  // namespace marketfeed
