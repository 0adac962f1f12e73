// Events (manual and auto reset), waits on several events with a time-out,
// the cross-process named event, and the single-instance lock by name. An event can also be waited on with
// poll() beside sockets and processes: pollFd() is readable while it is set.
#pragma once
// std::chrono comes from <condition_variable>: <chrono> itself does not
// compile under -fexec-charset=GBK with GCC 12 (its "\u00b5s" suffix).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr int kWaitTimeout = -1;
constexpr int kWaitFailed = -2;
constexpr int kWaitCancelled = -3;

// A time-out in milliseconds (kInfinite: none) turned into a deadline, for
// waits that loop over several polls.
class WaitDeadline {
 public:
  explicit WaitDeadline(uint32_t timeoutMs);
  bool Expired() const;
  // Milliseconds to hand to poll(): -1 when infinite, rounded up otherwise
  // so that a poll never ends just before the deadline and spins.
  int PollMs() const;

 private:
  bool infinite_;
  std::chrono::steady_clock::time_point end_;
};

class Event {
 public:
  explicit Event(bool manualReset, bool initialState = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // True when signalled within timeoutMs (kInfinite waits forever). An
  // auto-reset event is consumed by the one waiter that it wakes.
  bool Wait(uint32_t timeoutMs = kInfinite);
  bool IsSet() const;
  // An eventfd that is readable exactly while the event is set (-1 when none
  // could be made; waits then fall back to short slices). After poll() says
  // readable, call Wait(0): another waiter may have consumed an auto-reset
  // event first.
  int pollFd() const { return efd_; }

 private:
  friend bool WaitForAll(const std::vector<Event*>&, uint32_t);
  void SetStateLocked(bool on);
  const bool manualReset_;
  const int efd_;
  mutable std::mutex mutex_;  // guards state_ and the eventfd's counter
  std::condition_variable cv_;
  bool state_ = false;
};

// Index of the first signalled event (consumed when auto-reset), or
// kWaitTimeout. An empty list or a null entry is kWaitFailed.
int WaitForAny(const std::vector<Event*>& events, uint32_t timeoutMs);
// True when all are signalled at once within the time-out; the auto-reset
// ones are then consumed together.
bool WaitForAll(const std::vector<Event*>& events, uint32_t timeoutMs);

// A manual-reset event shared by name between processes: a small state file
// in the private per-user folder (see Pipe.h), named from the hash of the
// normalised name, mapped by every handle; waits sleep on a futex in it. The
// event exists while some handle of it is open anywhere: the first handle
// opened finds it non-signalled. One Set wakes every waiter of every
// process, even when a Reset follows at once. Each handle may be used from
// several threads.
class NamedEvent {
 public:
  // nullptr when the folder is refused or the file cannot be made (*error
  // says why).
  static std::unique_ptr<NamedEvent> Open(const std::string& name, std::string* error = nullptr);
  ~NamedEvent();
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  // 0 when the event is set, or was set after the wait began; kWaitTimeout
  // after timeoutMs (kInfinite waits forever); kWaitCancelled once Cancel was
  // called on this handle.
  int Wait(uint32_t timeoutMs = kInfinite);
  // Ends this handle's waits, present and future, with kWaitCancelled (any
  // thread). Other handles keep waiting.
  void Cancel();

 private:
  struct Shared;
  NamedEvent(int fd, Shared* shared) : fd_(fd), shared_(shared) {}
  void WakeAll();
  const int fd_;
  Shared* const shared_;
  std::atomic<bool> cancelled_{false};
  std::atomic<int> waiting_{0};  // threads between their cancel check and the end of their sleep
};

// The single-instance mutex: flock on a lock file in the private per-user
// pipe folder (see Pipe.h), named from the hash of the mutex text after the
// same separator normalisation as pipe names. Held while the object lives
// and released by the kernel when the process ends. The lock file's fd is
// close-on-exec, so spawned programs do not inherit the lock.
class InstanceLock {
 public:
  // nullptr when not acquired: *alreadyHeld is true when another holder has
  // the same name, false on an error (*error says why).
  static std::unique_ptr<InstanceLock> Acquire(const std::string& name, bool* alreadyHeld,
                                               std::string* error = nullptr);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace platform
