// TThread: one thread per object, the stop flag, exceptions in Run, the
// bounded join, and destruction from outside and from the thread itself.
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "korvane/Thread.h"

namespace {

// A one-shot gate the test opens for a waiting thread (no sleeps).
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// TThread's own Run is abstract; a thread built with a target still needs a
// subclass.
struct TargetThread : TThread {
  using TThread::TThread;
  void Run() override {}
};

class Worker : public TThread {
 public:
  ~Worker() override { StopAndJoin(kDestructorJoinMs); }
  void Run() override {
    runs.fetch_add(1);
    gate.Wait();
    sawStopAtGate = IsStopped();
    while (!IsStopped()) std::this_thread::yield();
  }
  std::atomic<int> runs{0};
  std::atomic<bool> sawStopAtGate{true};
  Gate gate;
};

}  // namespace

TEST(TThread, StartTwiceRunsOneThreadAndStopThenStartKeepsItRunning) {
  Worker worker;
  EXPECT_EQ(worker.GetHandle(), -1);
  EXPECT_EQ(worker.GetThreadId(), 0u);
  worker.Start();
  const intptr_t handle = worker.GetHandle();
  EXPECT_NE(handle, -1);
  EXPECT_NE(worker.GetThreadId(), 0u);
  EXPECT_NE(worker.GetThreadId(), static_cast<uint32_t>(::syscall(SYS_gettid)));
  worker.Stop();
  worker.Start();  // clears the flag before the thread looked at it
  EXPECT_FALSE(worker.IsStopped());
  worker.gate.Open();
  EXPECT_FALSE(worker.Join(20));  // still running: it never saw the stop
  EXPECT_FALSE(worker.sawStopAtGate.load());
  EXPECT_EQ(worker.GetHandle(), handle);
  EXPECT_TRUE(worker.StopAndJoin(5000));
  EXPECT_EQ(worker.runs.load(), 1);
  worker.Start();  // a finished TThread is not started again
  EXPECT_TRUE(worker.Join(5000));
  EXPECT_EQ(worker.runs.load(), 1);
  EXPECT_EQ(worker.GetHandle(), handle);
}

TEST(TThread, ExceptionInRunEndsTheThreadQuietly) {
  struct Thrower : TRunnable {
    void Run() override { throw 42; }
  } thrower;
  TargetThread thread(&thrower);
  thread.Start();
  EXPECT_TRUE(thread.Join(5000));
  EXPECT_TRUE(thread.IsFinished());
  EXPECT_NE(thread.GetHandle(), -1);
}

TEST(TThread, NeverStartedThreadNeedsNoJoin) {
  TargetThread thread(nullptr);
  EXPECT_TRUE(thread.Join(0));
  EXPECT_FALSE(thread.IsFinished());
  EXPECT_EQ(thread.GetHandle(), -1);
}

TEST(TThread, DestructorStopsAndJoinsATargetThread) {
  struct Loop : TRunnable {
    TThread* owner = nullptr;
    std::atomic<bool> done{false};
    Gate started;
    void Run() override {
      started.Open();
      while (!owner->IsStopped()) std::this_thread::yield();
      done.store(true);
    }
  } loop;
  {
    TargetThread thread(&loop);
    loop.owner = &thread;
    thread.Start();
    loop.started.Wait();
  }
  EXPECT_TRUE(loop.done.load());  // joined before the destructor returned
}

TEST(TThread, JoinIsBoundedAndAThreadMayDestroyItsOwnObject) {
  struct SelfDelete : TRunnable {
    TThread* owner = nullptr;
    Gate go;
    Gate deleted;
    void Run() override {
      go.Wait();
      EXPECT_FALSE(owner->Join(10));  // no join on the thread itself
      delete owner;                   // must not deadlock on its own join
      deleted.Open();
    }
  } body;
  auto* thread = new TargetThread(&body);
  body.owner = thread;
  thread->Start();
  EXPECT_FALSE(thread->Join(10));  // bounded: the body still waits
  body.go.Open();
  body.deleted.Wait();
}

namespace {

// The destructor's reports in the test below: counted, and the test waits
// for them instead of sleeping.
std::mutex gReportMutex;
std::condition_variable gReported;
int gReports = 0;

void CountReport(uint32_t, uint32_t) {
  std::lock_guard<std::mutex> lock(gReportMutex);
  ++gReports;
  gReported.notify_all();
}

// Goes on using the object (TThread's own state, and the subclass's members
// when it is one) after the stop was asked, for longer than the destructor's
// report interval.
struct Lingering : TRunnable {
  Lingering(Gate& release, std::atomic<bool>& wrote) : release_(release), wrote_(wrote) {}
  void Use(TThread& owner, int* values, size_t count) {
    while (!owner.IsStopped()) std::this_thread::yield();
    release_.Wait();
    // Reads and writes after the destructor has run out of its interval:
    // freed memory if the destructor had let go of the thread.
    for (size_t i = 0; i < count; ++i) values[i] += 1;
    if (!owner.IsStopped() || owner.GetThreadId() == 0) values[0] = 0;
    wrote_.store(true);
  }
  Gate& release_;
  std::atomic<bool>& wrote_;
};

// The thread runs a target and reads only TThread's own state.
struct LingeringTarget : Lingering {
  using Lingering::Lingering;
  void Run() override { Use(*owner, nullptr, 0); }
  TThread* owner = nullptr;
};

// The thread runs a subclass's Run over its members; the subclass waits in
// its own destructor.
class LingeringThread : public TThread {
 public:
  LingeringThread(Gate& release, std::atomic<bool>& wrote) : body_(release, wrote) {}
  ~LingeringThread() override { StopAndWait(); }
  void Run() override { body_.Use(*this, values_, std::size(values_)); }

 private:
  struct Body : Lingering {
    using Lingering::Lingering;
    void Run() override {}
  } body_;
  int values_[64] = {};
};

}  // namespace

// A destructor outlives its report interval (a few ms here) and keeps
// waiting: the thread's later reads and writes of the object are of live
// memory (AddressSanitizer reports a use after free otherwise) and have
// happened before the delete returns. Both the destructor of TThread itself
// and a subclass's StopAndWait.
TEST(TThread, WaitPastTheReportIntervalKeepsTheObjectAlive) {
  for (bool subclass : {false, true}) {
    SCOPED_TRACE(subclass ? "subclass" : "target");
    TThread::SetStallReport(5, &CountReport);
    {
      std::lock_guard<std::mutex> lock(gReportMutex);
      gReports = 0;
    }
    Gate release;
    std::atomic<bool> wrote{false};
    std::atomic<bool> wroteBeforeDeleteReturned{false};
    LingeringTarget target(release, wrote);
    TThread* thread = nullptr;
    if (subclass) {
      thread = new LingeringThread(release, wrote);
    } else {
      thread = new TargetThread(&target);
      target.owner = thread;
    }
    thread->Start();
    std::thread deleter([&] {
      delete thread;
      wroteBeforeDeleteReturned.store(wrote.load());
    });
    {
      std::unique_lock<std::mutex> lock(gReportMutex);
      gReported.wait(lock, [] { return gReports >= 2; });
    }
    release.Open();
    deleter.join();
    TThread::SetStallReport(TThread::kDestructorJoinMs, nullptr);
    EXPECT_TRUE(wroteBeforeDeleteReturned.load());
  }
}
