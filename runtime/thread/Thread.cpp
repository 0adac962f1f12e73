#include "korvane/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>

// State shared between the object and its thread. The thread holds its own
// reference, so a thread whose object was destroyed on the thread itself
// never touches freed memory after its Run has returned.
struct TThread::Shared {
  std::mutex mutex;  // guards started, finished
  std::condition_variable cv;
  bool started = false;
  bool finished = false;
};

namespace {

std::atomic<uint32_t> gStallEveryMs{TThread::kDestructorJoinMs};
std::atomic<TThread::StallReport> gStallReport{nullptr};

}  // namespace

void TThread::SetStallReport(uint32_t everyMs, StallReport report) {
  gStallEveryMs.store(everyMs == 0 ? 1 : everyMs);
  gStallReport.store(report);
}

TThread::TThread() : shared_(std::make_shared<Shared>()) {}

TThread::TThread(TRunnable* target) : target_(target), shared_(std::make_shared<Shared>()) {}

TThread::~TThread() {
  if (!thread_.joinable()) return;
  stop_.store(true, std::memory_order_release);
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  // The thread may still read this object (its stop flag, its target, a
  // subclass's members), so it is joined however long that takes.
  WaitWithoutLimit();
}

void TThread::WaitWithoutLimit() {
  if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
  uint32_t waited = 0;
  for (;;) {
    const uint32_t every = gStallEveryMs.load();
    if (Join(every)) return;
    waited += every;
    if (StallReport report = gStallReport.load()) {
      report(threadId_.load(), waited);
    } else {
      std::fprintf(stderr, "TThread: thread %u has not stopped after %u ms; still waiting\n", threadId_.load(),
                   waited);
    }
  }
}

void TThread::ThreadProc(TThread* self, std::shared_ptr<Shared> shared) {
  {
    std::lock_guard<std::mutex> lock(shared->mutex);
    self->threadId_.store(static_cast<uint32_t>(::syscall(SYS_gettid)));
    shared->started = true;
  }
  shared->cv.notify_all();
  try {
    if (self->target_) self->target_->Run();
    else self->Run();
  } catch (...) {
    // An exception from Run ends the thread quietly.
  }
  {
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->finished = true;
  }
  shared->cv.notify_all();
}

void TThread::Start() {
  stop_.store(false, std::memory_order_release);
  if (thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (shared_->started) return;  // already ran and was joined
  }
  try {
    thread_ = std::thread(&TThread::ThreadProc, this, shared_);
  } catch (...) {
    throw 0;
  }
  handle_.store(static_cast<intptr_t>(thread_.native_handle()));
  // The thread id is known once the thread runs; Start returns with it set.
  std::unique_lock<std::mutex> lock(shared_->mutex);
  shared_->cv.wait(lock, [this] { return shared_->started; });
}

void TThread::Stop() { stop_.store(true, std::memory_order_release); }

bool TThread::IsStopped() const { return stop_.load(std::memory_order_acquire); }

bool TThread::Join(uint32_t timeoutMs) {
  if (!thread_.joinable()) return true;
  if (thread_.get_id() == std::this_thread::get_id()) return false;
  {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    if (!shared_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return shared_->finished; }))
      return false;
  }
  thread_.join();
  return true;
}

bool TThread::StopAndJoin(uint32_t timeoutMs) {
  Stop();
  return Join(timeoutMs);
}

void TThread::StopAndWait() {
  Stop();
  WaitWithoutLimit();
}

bool TThread::IsFinished() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->finished;
}

intptr_t TThread::GetHandle() const { return handle_.load(); }

uint32_t TThread::GetThreadId() const { return threadId_.load(); }
