// The frame queue between the pipe reader and one dispatcher: three buffers
// of 0xFFFF5 bytes (write, consumer's, and spare or ready), one producer and
// one consumer. Push blocks while there is no room; Pop hands over every
// frame of one buffer at once.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace servicehost {

class ByteQueue {
 public:
  static constexpr size_t kCapacity = 0xFFFF5;

  ByteQueue();
  ByteQueue(const ByteQueue&) = delete;
  ByteQueue& operator=(const ByteQueue&) = delete;

  // Appends one whole frame (length <= kCapacity). False once closed.
  bool Push(const uint8_t* frame, size_t length);
  // Blocks until frames are queued; the bytes stay valid until the next Pop.
  // {nullptr, 0} once closed.
  std::pair<const uint8_t*, size_t> Pop();
  // Wakes both sides for good (used when the owner stops its dispatcher).
  void Close();

 private:
  struct Buffer {
    std::unique_ptr<uint8_t[]> bytes;
    size_t fill = 0;
  };
  std::mutex mutex_;  // guards everything below
  std::condition_variable dataReady_;
  std::condition_variable spaceReady_;
  Buffer buffers_[3];
  Buffer* write_;
  Buffer* consumer_;
  Buffer* spare_;  // empty, ready to become the write buffer; or null
  Buffer* ready_;  // full, waiting for the consumer; or null
  bool closed_ = false;
};

}  // namespace servicehost
