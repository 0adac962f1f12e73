// MemQueue: a growable ring of length-prefixed records (a 32-bit length, then
// that many bytes, never split at the buffer's end). It grows in large steps
// on push and shrinks only after several under-used pops and 30 s after the
// last resize, never below 16,384 bytes. Not thread-safe: the owner locks.
#pragma once
#include <cstdint>

namespace runtime {

class MemQueue {
 public:
  using TickFn = uint32_t (*)();  // millisecond tick count
  static constexpr int kMinCapacity = 16384;
  static constexpr int kIdleRounds = 5;
  static constexpr uint32_t kShrinkIntervalMs = 30000;

  explicit MemQueue(TickFn tick = nullptr);
  ~MemQueue();
  MemQueue(const MemQueue&) = delete;
  MemQueue& operator=(const MemQueue&) = delete;

  // Room for a record of n bytes at the tail: returns where to write them, or
  // null when memory cannot be obtained (the record is then dropped). The
  // record becomes visible with CommitPush.
  char* BeginPush(int n);
  void CommitPush();
  // The record at the head; false when empty. A damaged entry (length not
  // positive or beyond the bytes held) empties the queue and returns false.
  bool Front(const char** data, int* n);
  // Removes the head record and considers shrinking.
  void Pop();

  bool Empty() const { return head_ == tail_ && state_ != kPushed; }
  int Used() const;
  int capacity() const { return capacity_; }

 private:
  enum : int { kUnused = 0, kPopped = 1, kPushed = 2 };
  bool ReserveForPush(int need);
  void ConsiderShrink(int need);
  bool Resize(int newCapacity);
  uint32_t Now() const;

  TickFn tick_;
  int state_ = kUnused;
  char* data_ = nullptr;
  int capacity_ = 0;
  int head_ = 0;
  int tail_ = 0;
  int idleCountdown_ = kIdleRounds;
  uint32_t lastResizeTick_;
  bool lastWasPush_ = false;
  int pendingSize_ = 0;  // size of the record between BeginPush and CommitPush
};

}  // namespace runtime
