#include "platform/Sync.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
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
