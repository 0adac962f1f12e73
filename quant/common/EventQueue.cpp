#include "EventQueue.h"

#include <cstring>

namespace korvane::quant {

std::unique_ptr<EventQueue> EventQueue::Create(std::uint32_t mebibytes) {
  if (mebibytes == 0) return nullptr;
  return std::make_unique<EventQueue>(static_cast<std::size_t>(mebibytes) * 1024 * 1024 - 23);
}

EventQueue::EventQueue(std::size_t capacity) : capacity_(capacity) {
  for (Buffer& b : buffers_) b.data = std::make_unique<std::uint8_t[]>(capacity);
  current_ = &buffers_[0];
  spare_ = &buffers_[1];
  consumer_ = &buffers_[2];
}

bool EventQueue::Push(const void* record, std::size_t length) {
  if (!record || length < sizeof(EventRecordHead) || length > capacity_) return false;
  EventRecordHead h;
  std::memcpy(&h, record, sizeof h);
  if (h.Length != length) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  spaceReady_.wait(lock, [&] { return closed_ || capacity_ - current_->used >= length || spare_ != nullptr; });
  if (closed_) return false;
  if (capacity_ - current_->used < length) {
    // current is full: it waits for the consumer, the spare takes appends.
    full_ = current_;
    current_ = spare_;
    spare_ = nullptr;
  }
  std::memcpy(current_->data.get() + current_->used, record, length);
  current_->used += length;
  dataReady_.notify_one();
  return true;
}

bool EventQueue::Push(std::uint32_t kind, const void* payload, std::size_t payloadLength) {
  if (payloadLength > 0xFFFF - sizeof(EventRecordHead)) return false;
  const std::size_t length = sizeof(EventRecordHead) + payloadLength;
  if (length > capacity_) return false;
  // Built in place under the lock: no copy of the payload on the side.
  EventRecordHead h{kind, static_cast<std::uint16_t>(length)};
  std::unique_lock<std::mutex> lock(mutex_);
  spaceReady_.wait(lock, [&] { return closed_ || capacity_ - current_->used >= length || spare_ != nullptr; });
  if (closed_) return false;
  if (capacity_ - current_->used < length) {
    full_ = current_;
    current_ = spare_;
    spare_ = nullptr;
  }
  std::uint8_t* at = current_->data.get() + current_->used;
  std::memcpy(at, &h, sizeof h);
  if (payloadLength) std::memcpy(at + sizeof h, payload, payloadLength);
  current_->used += length;
  dataReady_.notify_one();
  return true;
}

EventQueue::Batch EventQueue::Take() {
  std::unique_lock<std::mutex> lock(mutex_);
  Buffer* taken;
  if (full_) {
    taken = full_;
    full_ = nullptr;
    consumer_->used = 0;
    spare_ = consumer_;
  } else {
    dataReady_.wait(lock, [&] { return closed_ || current_->used > 0 || full_ != nullptr; });
    if (closed_) return Batch{};
    if (full_) {
      taken = full_;
      full_ = nullptr;
      consumer_->used = 0;
      spare_ = consumer_;
    } else {
      taken = current_;
      consumer_->used = 0;
      current_ = consumer_;
    }
  }
  if (closed_) return Batch{};
  consumer_ = taken;
  Batch batch{taken->data.get(), taken->used};
  // The bytes stay where they are; nobody appends to the consumer's buffer.
  spaceReady_.notify_all();
  return batch;
}

void EventQueue::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  dataReady_.notify_all();
  spaceReady_.notify_all();
}

}  // namespace korvane::quant
