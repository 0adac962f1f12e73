// Events (manual and auto reset), waits on several events with a time-out,
// and the single-instance lock by name.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr int kWaitTimeout = -1;
constexpr int kWaitFailed = -2;

class Event {
 public:
  explicit Event(bool manualReset, bool initialState = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // True when signalled within timeoutMs (kInfinite waits forever). An
  // auto-reset event is consumed by the waiter that it wakes.
  bool Wait(uint32_t timeoutMs = kInfinite);
  bool IsSet() const;

 private:
  friend int WaitForAny(const std::vector<Event*>&, uint32_t);
  friend bool WaitForAll(const std::vector<Event*>&, uint32_t);
  struct Waiter;
  bool TryConsumeLocked();
  const bool manualReset_;
  mutable std::mutex mutex_;  // guards state_ and waiters_
  std::condition_variable cv_;
  bool state_;
  std::vector<Waiter*> waiters_;
};

// Index of the first signalled event (consumed when auto-reset), or
// kWaitTimeout. An empty list is kWaitFailed.
int WaitForAny(const std::vector<Event*>& events, uint32_t timeoutMs);
// True when all are signalled at once within the time-out.
bool WaitForAll(const std::vector<Event*>& events, uint32_t timeoutMs);

// The single-instance mutex: flock on a lock file in the private per-user
// folder, named from the hash of the system's mutex text. Held while the
// object lives (and released by the kernel when the process ends).
class InstanceLock {
 public:
  // alreadyHeld is true when another process holds the same name.
  static std::unique_ptr<InstanceLock> Acquire(const std::string& name, bool* alreadyHeld);
  ~InstanceLock();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace platform
