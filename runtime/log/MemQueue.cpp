#include "MemQueue.h"

#include <time.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace runtime {
namespace {

uint32_t MonotonicTick() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

constexpr int kLengthSize = 4;

}  // namespace

MemQueue::MemQueue(TickFn tick) : tick_(tick ? tick : MonotonicTick), lastResizeTick_(tick_()) {}

MemQueue::~MemQueue() { std::free(data_); }

uint32_t MemQueue::Now() const { return tick_(); }

int MemQueue::Used() const {
  if (tail_ > head_) return tail_ - head_;
  if (tail_ < head_) return capacity_ - head_ + tail_;
  return state_ == kPushed ? capacity_ : 0;
}

bool MemQueue::Resize(int newCapacity) {
  char* grown = static_cast<char*>(std::realloc(data_, static_cast<size_t>(newCapacity)));
  if (!grown) return false;
  data_ = grown;
  return true;
}

bool MemQueue::ReserveForPush(int need) {
  const int used = Used();
  auto step = [this, need]() -> int64_t {
    if (capacity_ / need > 64) return capacity_ / 4;
    if (capacity_ / need > 8) return 16LL * need;
    return 4LL * need;
  };
  int64_t growth;
  if (capacity_ == 0) growth = 4LL * need;
  else if ((head_ < tail_ || used == 0) && capacity_ - tail_ < need)
    // Room behind the tail, grown in the same large steps as below: growing by
    // just this record would move or reallocate the whole queue on every push.
    growth = std::max<int64_t>(int64_t{tail_} + need - capacity_, step());
  else if (capacity_ - used >= need) growth = 0;
  else growth = step();

  if (growth > 0) {
    const int64_t wanted = std::max<int64_t>(capacity_ + growth, kMinCapacity);
    if (wanted > INT_MAX) return false;
    const int newCapacity = static_cast<int>(wanted);
    if (head_ >= tail_ && used > 0) {
      // Wrapped or full: enlarge and move the run from the head to the old
      // end up against the new end.
      if (!Resize(newCapacity)) return false;
      const int run = capacity_ - head_;
      std::memmove(data_ + newCapacity - run, data_ + head_, static_cast<size_t>(run));
      head_ += newCapacity - capacity_;
      capacity_ = newCapacity;
    } else if (capacity_ - used >= newCapacity - tail_) {
      // Enough room once the records move to the start.
      std::memmove(data_, data_ + head_, static_cast<size_t>(used));
      head_ = 0;
      tail_ = used;
    } else {
      if (!Resize(newCapacity)) return false;
      capacity_ = newCapacity;
    }
    idleCountdown_ = kIdleRounds;
    lastResizeTick_ = Now();
  }
  lastWasPush_ = true;
  return true;
}

char* MemQueue::BeginPush(int n) {
  if (n <= 0 || n > INT_MAX - kLengthSize) return nullptr;
  const int need = n + kLengthSize;
  if (!ReserveForPush(need)) return nullptr;
  std::memcpy(data_ + tail_, &n, kLengthSize);
  pendingSize_ = n;
  return data_ + tail_ + kLengthSize;
}

void MemQueue::CommitPush() {
  const int need = pendingSize_ + kLengthSize;
  tail_ = (tail_ + need) % capacity_;
  state_ = kPushed;
  pendingSize_ = 0;
}

bool MemQueue::Front(const char** data, int* n) {
  if (Empty()) return false;
  int length = 0;
  const int used = Used();
  if (used >= kLengthSize && capacity_ - head_ >= kLengthSize) std::memcpy(&length, data_ + head_, kLengthSize);
  if (length <= 0 || length > used - kLengthSize || length > capacity_ - head_ - kLengthSize) {
    head_ = tail_ = 0;
    state_ = kPopped;
    return false;
  }
  *data = data_ + head_ + kLengthSize;
  *n = length;
  return true;
}

void MemQueue::Pop() {
  const char* data;
  int n;
  if (!Front(&data, &n)) return;
  state_ = kPopped;
  head_ = (head_ + n + kLengthSize) % capacity_;
  if (head_ == tail_) head_ = tail_ = 0;  // empty: start again at the front
  ConsiderShrink(n + kLengthSize);
}

void MemQueue::ConsiderShrink(int need) {
  if (!lastWasPush_ || capacity_ <= kMinCapacity) {
    lastWasPush_ = false;
    return;
  }
  const int used = Used();
  const int records = used / need;
  if (records == 0) return;
  const int freeSlots = (capacity_ - used) / need;
  if (freeSlots == 0) return;
  const int margin = records > 64 ? records / 4 : records > 8 ? 16 : 4;
  const int keep = freeSlots / records <= 2 ? margin : records;
  if (keep >= freeSlots) {
    idleCountdown_ = kIdleRounds;
    return;
  }
  if (--idleCountdown_ != 0) {
    lastWasPush_ = false;
    return;
  }
  const uint32_t now = Now();
  if (now - lastResizeTick_ <= kShrinkIntervalMs) {
    lastWasPush_ = false;
    return;
  }
  const int64_t wanted = int64_t{used} + int64_t{keep} * need;
  if (wanted < capacity_ && wanted > used && wanted > kMinCapacity) {
    const int size = static_cast<int>(wanted);
    if (head_ > tail_) {
      const int run = capacity_ - head_;
      std::memmove(data_ + size - run, data_ + head_, static_cast<size_t>(run));
      head_ -= capacity_ - size;
    } else if (tail_ > size) {
      std::memmove(data_, data_ + head_, static_cast<size_t>(used));
      head_ = 0;
      tail_ = used;
    }
    // Shrinking in place cannot fail to keep the bytes; a refused realloc
    // leaves the larger block, which is still ours.
    Resize(size);
    capacity_ = size;
  }
  idleCountdown_ = kIdleRounds;
  lastResizeTick_ = now;
  lastWasPush_ = false;
}

}  // namespace runtime
