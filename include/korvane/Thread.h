// TThread and TRunnable: the thread base every deliverable that starts worker
// threads uses. A TThread owns one thread that runs a runnable's body (its own
// Run or a target's) until asked to stop; the owner stops and joins it.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class TRunnable {
 public:
  virtual void Run() = 0;

 protected:
  ~TRunnable() = default;
};

class TThread : public TRunnable {
 public:
  // The bound owners commonly give StopAndJoin, and the interval at which a
  // destructor that is still waiting reports the thread.
  static constexpr uint32_t kDestructorJoinMs = 5000;
  // Called by a destructor each time another interval has passed while its
  // thread still runs (threadId, milliseconds waited so far).
  using StallReport = void (*)(uint32_t threadId, uint32_t waitedMs);

  TThread();
  explicit TThread(TRunnable* target);
  // Asks the thread to stop and waits, without limit, until its Run has
  // returned, reporting it every interval while it keeps running (see
  // SetStallReport); the thread is never detached while it can still reach
  // this object. Called on the thread itself it does not wait: the thread is
  // detached and touches nothing of this object after its Run returns.
  // A subclass whose Run uses members with destructors of their own must make
  // sure the thread has ended before they go (StopAndWait in its destructor):
  // by the time this destructor runs, the subclass part is gone.
  virtual ~TThread();

  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Clears the stop flag; starts the thread unless one was already created
  // (a TThread runs at most one thread in its life). Throws int 0 when the
  // thread cannot be created.
  void Start();
  // Sets the stop flag; does not wait.
  void Stop();
  bool IsStopped() const;
  // Waits up to timeoutMs for the thread to finish and joins it. True when no
  // thread runs any more (also when none was started). On the thread itself it
  // returns false at once.
  bool Join(uint32_t timeoutMs);
  // Stop() then Join(timeoutMs).
  bool StopAndJoin(uint32_t timeoutMs);
  // Stop() then a join without limit, reported as the destructor's is. Not on
  // the thread itself (returns at once there).
  void StopAndWait();
  // The interval of the destructor's reports and where they go (nullptr: a
  // line on stderr). Process-wide; for hosts with a log of their own and for
  // tests.
  static void SetStallReport(uint32_t everyMs, StallReport report);
  // True once a started thread's Run has returned.
  bool IsFinished() const;
  // -1 while no thread has been started, else the native thread handle.
  intptr_t GetHandle() const;
  // Kernel thread id of the thread, 0 before Start.
  uint32_t GetThreadId() const;

 private:
  struct Shared;
  static void ThreadProc(TThread* self, std::shared_ptr<Shared> shared);
  void WaitWithoutLimit();

  std::thread thread_;
  std::atomic<intptr_t> handle_{-1};
  TRunnable* target_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<uint32_t> threadId_{0};
  std::shared_ptr<Shared> shared_;
};
