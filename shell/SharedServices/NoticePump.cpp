#include "NoticePump.h"

namespace standin {

namespace {
constexpr uint32_t kJoinMs = 2000;
}

NoticePump::~NoticePump() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Stop();
  }
  wake_.notify_all();
  Join(kJoinMs);
}

void NoticePump::Post(std::function<void()> work) {
  bool start = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(work));
    start = !started_;
    started_ = true;
  }
  if (start) Start();
  wake_.notify_one();
}

bool NoticePump::Drain(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return queue_.empty() && !busy_; });
}

void NoticePump::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return !queue_.empty() || IsStopped(); });
    if (queue_.empty()) return;
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    work();
    lock.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace standin
