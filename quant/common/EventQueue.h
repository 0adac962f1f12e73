// A queue of variable-length records {u32 kind, u16 length (head included),
// payload} for one consumer thread: three buffers under one mutex, so that a
// producer appends to one buffer while the consumer walks another and a
// third takes the overflow. A producer waits only when all three are full.
// StrategyHost's strategy and log queues and QuantLink's log queue.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace korvane::quant {

#pragma pack(push, 1)
struct EventRecordHead {
  std::uint32_t Kind;
  std::uint16_t Length;  // head included
};
#pragma pack(pop)
static_assert(sizeof(EventRecordHead) == 6);

class EventQueue {
 public:
  // Three buffers of `mebibytes` MiB less 23 bytes each.
  static std::unique_ptr<EventQueue> Create(std::uint32_t mebibytes);
  // Three buffers of `capacity` bytes each (tests use small ones).
  explicit EventQueue(std::size_t capacity);
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Appends a whole record (its head's Length = length); waits while no
  // buffer has room. False when the record is malformed or larger than a
  // buffer, or the queue is closed.
  bool Push(const void* record, std::size_t length);
  // Builds the head and appends; payload up to 65,529 bytes.
  bool Push(std::uint32_t kind, const void* payload, std::size_t payloadLength);

  // The consumer's side: waits for records and hands over a whole buffer of
  // them; the bytes stay valid until the next Take. An empty batch once the
  // queue is closed.
  struct Batch {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
  };
  Batch Take();
  // Ends every wait: Take returns an empty batch, Push false (any thread).
  void Close();

  // Walks the records of a batch; stops at a record whose length does not
  // fit. fn(kind, payload, payloadLength).
  template <typename Fn>
  static void ForEach(const Batch& batch, Fn&& fn);

  std::size_t capacity() const { return capacity_; }

 private:
  struct Buffer {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t used = 0;
  };
  const std::size_t capacity_;
  Buffer buffers_[3];
  std::mutex mutex_;  // guards the pointers below, every buffer's used and closed_
  std::condition_variable dataReady_;
  std::condition_variable spaceReady_;
  Buffer* current_;  // appends go here
  Buffer* spare_;    // empty, or null while it serves as current or full
  Buffer* full_ = nullptr;
  Buffer* consumer_;  // the consumer's own, walked outside the lock
  bool closed_ = false;
};

template <typename Fn>
void EventQueue::ForEach(const Batch& batch, Fn&& fn) {
  std::size_t at = 0;
  while (at + sizeof(EventRecordHead) <= batch.size) {
    EventRecordHead h;
    __builtin_memcpy(&h, batch.data + at, sizeof h);
    if (h.Length < sizeof h || at + h.Length > batch.size) return;
    fn(h.Kind, batch.data + at + sizeof h, static_cast<std::size_t>(h.Length - sizeof h));
    at += h.Length;
  }
}

}  // namespace korvane::quant
