// The subscribers being called now, for tables whose callbacks run without
// any lock of ours: a caller opens a pass, marks each subscriber it copies
// while it still holds the table's lock, and calls them after releasing
// it; a removal, made after the subscriber left the table, waits until no
// pass of another thread holds it, so no call reaches a subscriber after
// its removal returned. A removal from inside a call does not wait for its
// own thread, and a removal waits for no pass that never copied the
// subscriber (a callback may wait for another thread's unrelated removal).
#pragma once
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace marketfeed {

class CallsInFlight {
 public:
  // One thread's calls: from the copies of the subscribers to the end of
  // its last call (also when a call throws).
  class Pass {
   public:
    explicit Pass(CallsInFlight& calls) : calls_(calls) {}
    ~Pass() { calls_.Release(held_); }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    // Marks a copied subscriber; made under the lock the copy was made
    // under.
    void Hold(const void* subscriber) { held_.push_back(calls_.Hold(subscriber)); }

   private:
    CallsInFlight& calls_;
    std::vector<std::multimap<const void*, std::thread::id>::iterator> held_;
  };

  // Returns once no pass of another thread holds any subscriber (after a
  // table was emptied).
  void WaitForAll() {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] {
      for (const auto& [subscriber, thread] : held_)
        if (thread != self) return false;
      return true;
    });
  }
  // Returns once no pass of another thread holds the subscriber.
  void WaitFor(const void* subscriber) {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] {
      const auto range = held_.equal_range(subscriber);
      for (auto it = range.first; it != range.second; ++it)
        if (it->second != self) return false;
      return true;
    });
  }

 private:
  std::multimap<const void*, std::thread::id>::iterator Hold(const void* subscriber) {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_.emplace(subscriber, std::this_thread::get_id());
  }
  void Release(const std::vector<std::multimap<const void*, std::thread::id>::iterator>& held) {
    if (held.empty()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it : held) held_.erase(it);
    }
    done_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable done_;
  std::multimap<const void*, std::thread::id> held_;  // subscriber -> the thread of a pass holding it
};

}  // namespace marketfeed
