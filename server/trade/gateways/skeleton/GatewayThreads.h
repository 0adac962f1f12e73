// The threads of a broker adapter: the one-second timer thread parked on an
// event, and the query pool whose workers run task records one after the
// other. Everything runs on TThread; owners stop and join the threads
// (Shutdown) before the state they reach goes away.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "korvane/Thread.h"
#include "platform/Sync.h"

namespace gateway {

// The pause the adapters take where a broker wants one second between
// requests; KORVANE_GATEWAY_PAUSE_MS shortens it (tests).
uint32_t adapter_pause_ms(uint32_t normalMs = 1000);
// How long a front gets to connect before the connection watchdog gives up on
// it: one second, or KORVANE_GATEWAY_WATCHDOG_MS (tests). Kept apart from the
// pause: tests shorten the pacing, and a busy machine must not make the
// watchdog fire on a front that is still connecting.
uint32_t adapter_watchdog_ms(uint32_t normalMs = 1000);
// Milliseconds of the monotonic clock.
int64_t steady_now_ms();
// Reports an exception a thread caught from one item of its work.
void report_thread_exception(const char* where);

class BaseSleepThread;

class IThreadTimer {
 public:
  virtual void OnTimer(BaseSleepThread* thread) = 0;

 protected:
  ~IThreadTimer() = default;
};

// Sleeps its period, waits for its wake event, then ticks the timer; a parked
// (reset) event stops the ticks after at most the current one.
class BaseSleepThread : public TThread {
 public:
  BaseSleepThread(IThreadTimer* timer, uint32_t periodMs);
  ~BaseSleepThread() override;

  // Lets the ticks run.
  void Wake();
  // Parks the thread before its next tick; skipNextTick also drops the tick
  // of the wake-up that follows.
  void Park(bool skipNextTick);
  bool IsAwake() const { return wake_.IsSet(); }
  // Stops the thread and waits until it has left OnTimer for good. Not from
  // the timer's own OnTimer.
  void Shutdown();

  void Run() override;

 private:
  IThreadTimer* timer_;
  const uint32_t periodMs_;
  platform::Event wake_{true, false};
  platform::Event stopEvent_{true, false};
  std::atomic<bool> skipTick_{false};
};

template <class Task>
class MachinePool;

// One pool worker: waits for a task, runs it, hands itself back.
template <class Task>
class TaskThread : public TThread {
 public:
  TaskThread(MachinePool<Task>* pool, uint32_t pauseMs) : pool_(pool), pauseMs_(pauseMs) {}
  ~TaskThread() override { Shutdown(); }

  // Only the caller that took this worker out of the idle list (or made it).
  void Assign(const Task& task) {
    task_ = task;
    wake_.Set();
  }
  void Park() { wake_.Reset(); }
  void Shutdown() {
    Stop();
    stopEvent_.Set();
    StopAndWait();
  }

  void Run() override {
    while (!IsStopped()) {
      if (platform::WaitForAny({&wake_, &stopEvent_}, platform::kInfinite) != 0 || IsStopped()) continue;
      try {
        task_.Run();
      } catch (...) {
        report_thread_exception("query task");
      }
      if (pauseMs_ != 0 && stopEvent_.Wait(pauseMs_)) break;
      if (pool_ != nullptr)
        pool_->HandBack(this);
      else
        wake_.Reset();
    }
  }

 private:
  MachinePool<Task>* pool_;
  const uint32_t pauseMs_;
  Task task_{};
  platform::Event wake_{true, false};
  platform::Event stopEvent_{true, false};
};

// Workers made lazily up to maxWorkers; tasks that find no idle worker wait
// in order. Task needs `int kind` (the de-duplication key) and `Run()`.
template <class Task>
class MachinePool {
 public:
  explicit MachinePool(int maxWorkers, uint32_t pauseMs = 0, bool dedupe = false)
      : maxWorkers_(maxWorkers), pauseMs_(pauseMs), dedupe_(dedupe) {}
  ~MachinePool() { Shutdown(); }
  MachinePool(const MachinePool&) = delete;
  MachinePool& operator=(const MachinePool&) = delete;

  // False when the task was dropped: the pool is shut down, or a new worker
  // could not be started.
  bool AddTask(const Task& task) {
    // The worker gets its task under the lock: a Shutdown that follows
    // finds it running and waits for it, and never frees a worker that is
    // about to be handed a task.
    std::lock_guard<std::mutex> guard(lock_);
    if (closed_) return false;
    TaskThread<Task>* worker = nullptr;
    if (!idle_.empty()) {
      worker = idle_.front();
      idle_.pop_front();
    } else if (static_cast<int>(workers_.size()) < maxWorkers_) {
      auto made = std::make_unique<TaskThread<Task>>(this, pauseMs_);
      try {
        made->Start();
      } catch (...) {
        return false;
      }
      worker = made.get();
      workers_.push_back(std::move(made));
    }
    if (worker != nullptr) {
      worker->Assign(task);
      return true;
    }
    if (dedupe_) {
      if (pendingKinds_.count(static_cast<int64_t>(task.kind)) != 0) return true;
      pendingKinds_.insert(static_cast<int64_t>(task.kind));
    }
    pending_.push_back(task);
    return true;
  }

  void QueueTask(const Task& task) {
    std::lock_guard<std::mutex> guard(lock_);
    if (closed_) return;
    if (dedupe_) {
      if (pendingKinds_.count(static_cast<int64_t>(task.kind)) != 0) return;
      pendingKinds_.insert(static_cast<int64_t>(task.kind));
    }
    pending_.push_back(task);
  }

  void HandBack(TaskThread<Task>* worker) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!closed_ && !pending_.empty()) {
      Task next = pending_.front();
      pending_.pop_front();
      if (!pendingKinds_.empty()) pendingKinds_.erase(static_cast<int64_t>(next.kind));
      worker->Assign(next);
      return;
    }
    worker->Park();
    if (!closed_) idle_.push_back(worker);
  }

  size_t PendingCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return pending_.size();
  }
  int WorkerCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(workers_.size());
  }

  // Drops the waiting tasks, stops every worker and waits for a running task
  // to end. Later AddTask calls drop their task. Not from a worker.
  void Shutdown() {
    std::vector<std::unique_ptr<TaskThread<Task>>> workers;
    {
      std::lock_guard<std::mutex> guard(lock_);
      closed_ = true;
      pending_.clear();
      pendingKinds_.clear();
      idle_.clear();
      workers.swap(workers_);
    }
    for (auto& worker : workers) worker->Shutdown();
  }

 private:
  const int maxWorkers_;
  const uint32_t pauseMs_;
  const bool dedupe_;
  std::mutex lock_;
  bool closed_ = false;
  std::deque<Task> pending_;
  std::unordered_set<int64_t> pendingKinds_;
  std::deque<TaskThread<Task>*> idle_;
  std::vector<std::unique_ptr<TaskThread<Task>>> workers_;
};

}  // namespace gateway
