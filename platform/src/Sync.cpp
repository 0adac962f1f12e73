#include "platform/Sync.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/Pipe.h"

namespace platform {
namespace {

// Poll slice used when an event has no eventfd (descriptor limit reached).
constexpr int kFallbackSliceMs = 10;

// Waits until one of the events' fds is readable or the deadline passes.
void PollEvents(const std::vector<Event*>& events, const WaitDeadline& deadline) {
  std::vector<pollfd> pfds;
  bool fallback = false;
  for (Event* e : events) {
    if (e->pollFd() >= 0)
      pfds.push_back({e->pollFd(), POLLIN, 0});
    else
      fallback = true;
  }
  int ms = deadline.PollMs();
  if (fallback && (ms < 0 || ms > kFallbackSliceMs)) ms = kFallbackSliceMs;
  if (poll(pfds.data(), pfds.size(), ms) < 0 && errno != EINTR) {
    // Nothing sensible to do but wait a slice instead of spinning.
    poll(nullptr, 0, kFallbackSliceMs);
  }
}

}  // namespace

WaitDeadline::WaitDeadline(uint32_t timeoutMs)
    : infinite_(timeoutMs == kInfinite),
      end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(infinite_ ? 0 : timeoutMs)) {}

bool WaitDeadline::Expired() const { return !infinite_ && std::chrono::steady_clock::now() >= end_; }

int WaitDeadline::PollMs() const {
  if (infinite_) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now()).count();
  if (left <= 0) return 0;
  return left >= INT_MAX ? INT_MAX : static_cast<int>(left);
}

Event::Event(bool manualReset, bool initialState)
    : manualReset_(manualReset), efd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (initialState) SetStateLocked(true);
}

Event::~Event() {
  if (efd_ >= 0) close(efd_);
}

// The eventfd's counter mirrors state_: 1 while set, 0 while not.
void Event::SetStateLocked(bool on) {
  if (on == state_) return;
  state_ = on;
  if (efd_ < 0) return;
  uint64_t value = 1;
  ssize_t n = on ? write(efd_, &value, sizeof value) : read(efd_, &value, sizeof value);
  (void)n;
}

void Event::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    SetStateLocked(true);
  }
  if (manualReset_)
    cv_.notify_all();
  else
    cv_.notify_one();
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  SetStateLocked(false);
}

bool Event::IsSet() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

bool Event::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto isSet = [this] { return state_; };
  if (timeoutMs == kInfinite)
    cv_.wait(lock, isSet);
  else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet))
    return false;
  if (!manualReset_) SetStateLocked(false);
  return true;
}

int WaitForAny(const std::vector<Event*>& events, uint32_t timeoutMs) {
  if (events.empty() || std::find(events.begin(), events.end(), nullptr) != events.end()) return kWaitFailed;
  WaitDeadline deadline(timeoutMs);
  for (;;) {
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i]->Wait(0)) return static_cast<int>(i);
    if (deadline.Expired()) return kWaitTimeout;
    PollEvents(events, deadline);
  }
}

bool WaitForAll(const std::vector<Event*>& events, uint32_t timeoutMs) {
  if (events.empty() || std::find(events.begin(), events.end(), nullptr) != events.end()) return false;
  // Locks are taken in address order so two WaitForAll calls never deadlock.
  std::vector<Event*> ordered(events);
  std::sort(ordered.begin(), ordered.end());
  ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
  WaitDeadline deadline(timeoutMs);
  for (;;) {
    std::vector<Event*> unset;
    {
      std::vector<std::unique_lock<std::mutex>> locks;
      locks.reserve(ordered.size());
      for (Event* e : ordered) locks.emplace_back(e->mutex_);
      for (Event* e : ordered)
        if (!e->state_) unset.push_back(e);
      if (unset.empty()) {
        for (Event* e : ordered)
          if (!e->manualReset_) e->SetStateLocked(false);
        return true;
      }
    }
    if (deadline.Expired()) return false;
    PollEvents(unset, deadline);
  }
}

// ---- NamedEvent ----

// The state every handle maps. seq counts the Sets: a waiter sleeps on it,
// so a Set is never missed even when a Reset follows before it runs.
struct NamedEvent::Shared {
  std::atomic<uint32_t> seq;
  std::atomic<uint32_t> state;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

namespace {

constexpr off_t kEventFileSize = 64;

// Process-shared futex operations (the word lies in a shared file mapping).
long FutexCall(std::atomic<uint32_t>* word, int op, uint32_t value, const timespec* timeout) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, value, timeout, nullptr, 0);
}

bool FlockRetry(int fd, int op) {
  int rc;
  do {
    rc = flock(fd, op);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

int OpenPrivateFile(const std::string& path, std::string* error) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 && error) *error = "cannot open " + path + ": " + std::strerror(errno);
  return fd;
}

}  // namespace

std::unique_ptr<NamedEvent> NamedEvent::Open(const std::string& name, std::string* error) {
  std::string folder = PipeFolder(error);
  if (folder.empty()) return nullptr;
  const std::string base = folder + "/" + HashName(NormalisePipeName(name));
  // Handles are opened one at a time (a guard lock), so "no other handle is
  // open" is decided once; each open handle holds a shared lock on the state
  // file until it is closed or its process ends.
  const int guard = OpenPrivateFile(base + ".evlock", error);
  if (guard < 0) return nullptr;
  if (!FlockRetry(guard, LOCK_EX)) {
    if (error) *error = "cannot lock " + base + ".evlock: " + std::strerror(errno);
    close(guard);
    return nullptr;
  }
  auto fail = [&](int fd, const std::string& what) -> std::unique_ptr<NamedEvent> {
    if (error) *error = what + " " + base + ".event: " + std::strerror(errno);
    if (fd >= 0) close(fd);
    close(guard);
    return nullptr;
  };
  const int fd = OpenPrivateFile(base + ".event", error);
  if (fd < 0) {
    close(guard);
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(fd, "not a regular file:");
  if (st.st_size < kEventFileSize && ftruncate(fd, kEventFileSize) != 0) return fail(fd, "cannot size");
  void* map = mmap(nullptr, kEventFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return fail(fd, "cannot map");
  auto* shared = static_cast<Shared*>(map);
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) shared->state.store(0);  // the first handle: a new event
  if (!FlockRetry(fd, LOCK_SH)) {
    munmap(map, kEventFileSize);
    return fail(fd, "cannot lock");
  }
  close(guard);
  return std::unique_ptr<NamedEvent>(new NamedEvent(fd, shared));
}

NamedEvent::~NamedEvent() {
  munmap(shared_, kEventFileSize);
  close(fd_);
}

void NamedEvent::WakeAll() { FutexCall(&shared_->seq, FUTEX_WAKE, INT_MAX, nullptr); }

void NamedEvent::Set() {
  shared_->state.store(1);
  shared_->seq.fetch_add(1);
  WakeAll();
}

void NamedEvent::Reset() { shared_->state.store(0); }

bool NamedEvent::IsSet() const { return shared_->state.load() != 0; }

int NamedEvent::Wait(uint32_t timeoutMs) {
  WaitDeadline deadline(timeoutMs);
  const uint32_t start = shared_->seq.load();
  for (;;) {
    // Counted before the cancel check: Cancel then either is seen here or
    // sees this thread and wakes it.
    waiting_.fetch_add(1);
    int result = 1;
    if (cancelled_.load())
      result = kWaitCancelled;
    else if (shared_->state.load() != 0 || shared_->seq.load() != start)
      result = 0;
    else if (deadline.Expired())
      result = kWaitTimeout;
    if (result != 1) {
      waiting_.fetch_sub(1);
      return result;
    }
    const int ms = deadline.PollMs();
    timespec ts{};
    if (ms >= 0) {
      ts.tv_sec = ms / 1000;
      ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    }
    FutexCall(&shared_->seq, FUTEX_WAIT, start, ms >= 0 ? &ts : nullptr);
    waiting_.fetch_sub(1);
  }
}

void NamedEvent::Cancel() {
  cancelled_.store(true);
  // A waiter may be between its check and its sleep: wake until none is
  // left (the other handles' waiters wake for nothing and sleep again).
  while (waiting_.load() != 0) {
    WakeAll();
    poll(nullptr, 0, 1);
  }
}

// ---- InstanceLock ----

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::string& name, bool* alreadyHeld, std::string* error) {
  if (alreadyHeld) *alreadyHeld = false;
  std::string folder = PipeFolder(error);
  if (folder.empty()) return nullptr;
  std::string path = folder + "/" + HashName(NormalisePipeName(name)) + ".lock";
  // The file is never removed: removing a lock file races with a process
  // that has opened it but not yet locked it.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error) *error = "cannot open lock file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) {
      if (alreadyHeld) *alreadyHeld = true;
      if (error) *error = "instance lock " + name + " is held by another process";
    } else if (error) {
      *error = "cannot lock " + path + ": " + std::strerror(err);
    }
    return nullptr;
  }
  return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() { close(fd_); }

}  // namespace platform
