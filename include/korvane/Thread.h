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
  // Bounded wait used by the destructor when the owner did not join itself.
  static constexpr uint32_t kDestructorJoinMs = 5000;

  TThread();
  explicit TThread(TRunnable* target);
  // Asks the thread to stop and joins it with a bounded wait (not when called
  // on the thread itself). A subclass whose Run uses its own members must call
  // StopAndJoin in its own destructor: by the time this one runs, the subclass
  // part is gone. If the wait runs out the thread is detached and logged; the
  // state it shares with this object is kept alive on the heap.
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
  // True once a started thread's Run has returned.
  bool IsFinished() const;
  // -1 while no thread has been started, else the native thread handle.
  intptr_t GetHandle() const;
  // Kernel thread id of the thread, 0 before Start.
  uint32_t GetThreadId() const;

 private:
  struct Shared;
  static void ThreadProc(TThread* self, std::shared_ptr<Shared> shared);

  std::thread thread_;
  std::atomic<intptr_t> handle_{-1};
  TRunnable* target_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<uint32_t> threadId_{0};
  std::shared_ptr<Shared> shared_;
};
