#include "ByteQueue.h"

#include <cstring>

namespace servicehost {

ByteQueue::ByteQueue() {
  for (Buffer& b : buffers_) b.bytes = std::make_unique<uint8_t[]>(kCapacity);
  write_ = &buffers_[0];
  consumer_ = &buffers_[1];
  spare_ = &buffers_[2];
  ready_ = nullptr;
}

bool ByteQueue::Push(const uint8_t* frame, size_t length) {
  if (length > kCapacity) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  spaceReady_.wait(lock, [&] { return closed_ || kCapacity - write_->fill >= length || spare_ != nullptr; });
  if (closed_) return false;
  if (kCapacity - write_->fill < length) {
    ready_ = write_;
    write_ = spare_;
    spare_ = nullptr;
  }
  std::memcpy(write_->bytes.get() + write_->fill, frame, length);
  write_->fill += length;
  dataReady_.notify_one();
  return true;
}

std::pair<const uint8_t*, size_t> ByteQueue::Pop() {
  std::unique_lock<std::mutex> lock(mutex_);
  consumer_->fill = 0;  // the previous block is no longer in use
  dataReady_.wait(lock, [&] { return closed_ || ready_ != nullptr || write_->fill != 0; });
  if (closed_) return {nullptr, 0};
  Buffer* taken;
  if (ready_ != nullptr) {
    taken = ready_;
    ready_ = nullptr;
    spare_ = consumer_;
  } else {
    taken = write_;
    write_ = consumer_;
  }
  consumer_ = taken;
  spaceReady_.notify_one();
  return {taken->bytes.get(), taken->fill};
}

void ByteQueue::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  dataReady_.notify_all();
  spaceReady_.notify_all();
}

}  // namespace servicehost
