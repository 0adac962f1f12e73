#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "GatewayThreads.h"
#include "platform/Sync.h"

using namespace gateway;

namespace {

struct Journal {
  std::mutex lock;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  platform::Event gate{true, true};
  platform::Event done{true, false};
  int expected = 0;
};

struct TestTask {
  Journal* journal = nullptr;
  int kind = 0;
  int id = 0;
  bool throws = false;
  bool Run() {
    if (journal == nullptr) return false;
    if (journal->running.fetch_add(1) != 0) journal->overlapped = true;
    journal->gate.Wait();
    {
      std::lock_guard<std::mutex> guard(journal->lock);
      journal->order.push_back(id);
      if (static_cast<int>(journal->order.size()) == journal->expected) journal->done.Set();
    }
    journal->running.fetch_sub(1);
    if (throws) throw std::runtime_error("task failed");
    return true;
  }
};

}  // namespace

TEST(MachinePool, OneWorkerRunsTasksInOrderOneAtATime) {
  Journal journal;
  journal.expected = 5;
  journal.gate.Reset();  // hold the first task so the others queue behind it
  MachinePool<TestTask> pool(1);
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(pool.AddTask({&journal, i, i, i == 2}));
  journal.gate.Set();
  ASSERT_TRUE(journal.done.Wait(10000));
  EXPECT_EQ(journal.order, (std::vector<int>{1, 2, 3, 4, 5}));  // a throwing task does not stop the worker
  EXPECT_FALSE(journal.overlapped);
  EXPECT_EQ(pool.WorkerCount(), 1);
}

TEST(MachinePool, DedupeKeepsOneWaitingTaskPerKind) {
  Journal journal;
  journal.gate.Reset();
  journal.expected = 3;
  MachinePool<TestTask> pool(1, 0, true);
  ASSERT_TRUE(pool.AddTask({&journal, 7, 1}));  // taken by the worker at once
  pool.AddTask({&journal, 7, 2});
  pool.AddTask({&journal, 7, 3});  // same kind still waiting: dropped
  pool.AddTask({&journal, 8, 4});
  EXPECT_EQ(pool.PendingCount(), 2u);
  journal.gate.Set();
  ASSERT_TRUE(journal.done.Wait(10000));
  std::lock_guard<std::mutex> guard(journal.lock);
  EXPECT_EQ(journal.order, (std::vector<int>{1, 2, 4}));
}

TEST(MachinePool, ShutdownWaitsForTheRunningTaskAndDropsTheRest) {
  Journal journal;
  journal.gate.Reset();
  journal.expected = 100;
  auto pool = std::make_unique<MachinePool<TestTask>>(1);
  pool->AddTask({&journal, 1, 1});
  pool->AddTask({&journal, 1, 2});
  while (journal.running.load() == 0) std::this_thread::yield();
  // Opened only once Shutdown has dropped the waiting task.
  std::thread opener([&] {
    while (pool->PendingCount() != 0) std::this_thread::yield();
    journal.gate.Set();
  });
  pool->Shutdown();
  opener.join();
  EXPECT_EQ(journal.running.load(), 0);
  EXPECT_FALSE(pool->AddTask({&journal, 1, 3}));
  pool.reset();
  EXPECT_EQ(journal.order, (std::vector<int>{1}));
}

namespace {

struct CountingTimer : IThreadTimer {
  std::atomic<int> ticks{0};
  platform::Event ticked{false, false};
  std::atomic<bool> parkOnTick{false};
  void OnTimer(BaseSleepThread* thread) override {
    ++ticks;
    if (parkOnTick) thread->Park(false);
    ticked.Set();
    if (ticks.load() == 2) throw 5;  // a throwing tick does not end the thread
  }
};

}  // namespace

TEST(BaseSleepThread, TicksOnlyWhileAwake) {
  CountingTimer timer;
  BaseSleepThread thread(&timer, 1);
  thread.Start();
  EXPECT_FALSE(timer.ticked.Wait(50));  // parked: no tick
  thread.Wake();
  ASSERT_TRUE(timer.ticked.Wait(10000));
  ASSERT_TRUE(timer.ticked.Wait(10000));
  ASSERT_TRUE(timer.ticked.Wait(10000));  // goes on after the throwing tick
  timer.parkOnTick = true;
  while (thread.IsAwake()) ASSERT_TRUE(timer.ticked.Wait(10000));
  timer.parkOnTick = false;
  int parkedAt = timer.ticks.load();
  thread.Wake();
  while (timer.ticks.load() == parkedAt) ASSERT_TRUE(timer.ticked.Wait(10000));
  EXPECT_TRUE(thread.IsAwake());
  thread.Shutdown();
}

TEST(BaseSleepThread, ShutdownOfAParkedThreadReturns) {
  CountingTimer timer;
  for (int i = 0; i < 20; ++i) {
    BaseSleepThread thread(&timer, 1000);
    thread.Start();
    if (i % 2) thread.Wake();
  }  // each destructor stops and joins a thread parked in its sleep or its wait
  EXPECT_EQ(timer.ticks.load(), 0);
}

TEST(AdapterPause, VariableShortensButNeverLengthens) {
  setenv("KORVANE_GATEWAY_PAUSE_MS", "20", 1);
  EXPECT_EQ(adapter_pause_ms(), 20u);
  setenv("KORVANE_GATEWAY_PAUSE_MS", "5000", 1);
  EXPECT_EQ(adapter_pause_ms(), 1000u);
  setenv("KORVANE_GATEWAY_PAUSE_MS", "x", 1);
  EXPECT_EQ(adapter_pause_ms(), 1000u);
  unsetenv("KORVANE_GATEWAY_PAUSE_MS");
  EXPECT_EQ(adapter_pause_ms(), 1000u);
}
