// SharedServices' own thread: the pushes to the registered callbacks run
// here, never on the caller's thread, so no caller's lock is held while the
// server sends them. Started at the first push, stopped and joined when the
// pump goes.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include <korvane/Thread.h>

namespace standin {

class NoticePump : public TThread {
 public:
  ~NoticePump() override;
  void Post(std::function<void()> work);
  // True when every posted work item has run (for an orderly stop).
  bool Drain(uint32_t timeoutMs);

 private:
  void Run() override;
  std::mutex mutex_;  // guards queue_, started_ and busy_
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  bool started_ = false;
  bool busy_ = false;
};

}  // namespace standin
