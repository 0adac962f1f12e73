// What a stand-in's callback thread changes and a benchmark waits on: every
// change is made under `lock` and wakes the waiters.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

template <int kDefaultWaitMs>
class Signalled {
 public:
  template <class Pred>
  bool WaitFor(Pred pred, int ms = kDefaultWaitMs) {
    std::unique_lock<std::mutex> g(lock);
    return cv.wait_for(g, std::chrono::milliseconds(ms), pred);
  }
  template <class F>
  void Signal(F f) {
    std::lock_guard<std::mutex> g(lock);
    f();
    cv.notify_all();
  }
  std::mutex lock;
  std::condition_variable cv;
};
