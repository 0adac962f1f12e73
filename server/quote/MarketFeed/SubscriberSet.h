// A set of callback pointers whose callbacks run without any lock of ours:
// each call takes a snapshot under the lock and calls outside it. Removing a
// subscriber waits until calls running on other threads have ended, so that
// none reaches it after its removal returned; a removal made from inside a
// call does not wait for itself.
#pragma once
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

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
    std::unique_lock<std::mutex> lock(mutex_);
    set_.erase(s);
    const std::thread::id self = std::this_thread::get_id();
    cv_.wait(lock, [&] {
      return std::all_of(callers_.begin(), callers_.end(), [&](std::thread::id id) { return id == self; });
    });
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
    std::vector<T*> snapshot;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      snapshot.assign(set_.begin(), set_.end());
      callers_.push_back(std::this_thread::get_id());
    }
    for (T* s : snapshot) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (set_.count(s) == 0) continue;
      }
      fn(s);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      callers_.erase(std::find(callers_.begin(), callers_.end(), std::this_thread::get_id()));
    }
    cv_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::set<T*> set_;
  std::vector<std::thread::id> callers_;
};

}  // namespace marketfeed
