// TThread as AutoOrder's workers use it: one thread per object for its
// whole life, a stop flag that Start clears, and a destructor that stops
// the thread and waits for it.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Utilities.h"

namespace {

// A one-way gate the test and a thread meet at.
class ThreadGate {
 public:
  void Open() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return open_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Counts the runs; each run says it is running, then waits to be released.
// Each case joins it before its members go.
class GatedThread final : public TThread {
 public:
  void Run() override {
    runs.fetch_add(1);
    running.Open();
    release.Wait();
  }
  std::atomic<int> runs{0};
  ThreadGate running;
  ThreadGate release;
};

TEST(AutoOrderThread, StartTwiceStartsNothingNewEvenAfterTheThreadEnded) {
  GatedThread thread;
  GatedThread& body = thread;
  EXPECT_EQ(thread.GetHandle(), -1) << "no thread before Start";
  thread.Start();
  body.running.Wait();
  const intptr_t handle = thread.GetHandle();
  const uint32_t id = thread.GetThreadId();
  EXPECT_NE(handle, -1);
  EXPECT_NE(id, 0u);

  thread.Start();  // while it runs
  body.release.Open();
  ASSERT_TRUE(thread.Join(60000));
  EXPECT_EQ(body.runs.load(), 1);

  thread.Start();  // after it ended: a second run would be joined below
  ASSERT_TRUE(thread.Join(60000));
  EXPECT_EQ(body.runs.load(), 1);
  EXPECT_EQ(thread.GetHandle(), handle);
  EXPECT_EQ(thread.GetThreadId(), id);
}

TEST(AutoOrderThread, StopThenStartOnARunningThreadClearsTheFlagOnly) {
  GatedThread thread;
  GatedThread& body = thread;
  thread.Start();
  body.running.Wait();
  const intptr_t handle = thread.GetHandle();
  thread.Stop();
  EXPECT_TRUE(thread.IsStopped());
  thread.Start();
  EXPECT_FALSE(thread.IsStopped());
  EXPECT_EQ(thread.GetHandle(), handle);
  body.release.Open();
  ASSERT_TRUE(thread.Join(60000));
  EXPECT_EQ(body.runs.load(), 1);
  EXPECT_FALSE(thread.IsStopped()) << "nothing but Stop sets the flag";
}

// A worker whose Run polls the stop flag, as the report workers do; what it
// reports lives outside it.
struct WorkerOutcome {
  ThreadGate running;
  std::atomic<bool> returned{false};
};

class PollingWorker final : public TThread {
 public:
  explicit PollingWorker(WorkerOutcome& outcome) : outcome_(outcome) {}
  void Run() override {
    outcome_.running.Open();
    while (!IsStopped()) std::this_thread::yield();
    outcome_.returned.store(true);
  }

 private:
  WorkerOutcome& outcome_;
};

TEST(AutoOrderThread, DestroyingAStartedThreadStopsAndJoinsIt) {
  WorkerOutcome outcome;
  auto* worker = new PollingWorker(outcome);
  worker->Start();
  outcome.running.Wait();
  delete worker;  // returns only once Run has returned
  EXPECT_TRUE(outcome.returned.load());
}

}  // namespace
