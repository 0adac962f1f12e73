#include "UiQueue.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "ErrorTrace.h"
#include "LiveRegistry.h"

namespace vorn {

UiQueue& UiQueue::Instance() {
  // Never destroyed: posts may still arrive from other threads while the
  // process ends.
  static UiQueue* queue = new UiQueue();
  return *queue;
}

// The ring's 2.8 MB come zeroed from calloc: the system hands a fresh large
// block's pages over zeroed as they are first touched, where constructing
// and clearing each entry wrote every page at the process's start.
static_assert(std::is_trivially_copyable_v<VLQueueEntry> && std::is_trivially_destructible_v<VLQueueEntry>,
              "the ring's entries live in calloc'd memory");
UiQueue::UiQueue() : ring_(static_cast<VLQueueEntry*>(std::calloc(kRingSize, sizeof(VLQueueEntry)))) {
  if (ring_ == nullptr) throw std::bad_alloc();
}

UiQueue::PostResult UiQueue::Post(VLQueueEntry entry) {
  entry.formSerial = FormSerial(entry.form);
  entry.ctrlSerial = CtrlSerial(entry.control);
  bool full = false;
  bool traceOverflow = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    const std::pair<uint64_t, uint64_t> key(entry.formSerial, entry.ctrlSerial);
    if (entry.kind == kQueueRedraw && pending_.count(key)) return PostResult::kMerged;
    size_t next = (write_ + 1) % kRingSize;
    if (next == read_) {
      // One trace line per overflow episode; the episode ends with the next
      // accepted entry.
      full = true;
      traceOverflow = !overflowing_;
      overflowing_ = true;
    } else {
      overflowing_ = false;
      ring_[write_] = entry;
      write_ = next;
      if (entry.kind == kQueueRedraw) pending_.insert(key);
    }
  }
  if (full) {
    if (traceOverflow) ErrorTrace("PostMsg queue full (%u entries), dropping entries", unsigned(kRingSize - 1));
    return PostResult::kFull;
  }
  if (!signalled_.exchange(true)) {
    if (auto wake = wake_.load()) wake();
  }
  return PostResult::kQueued;
}

bool UiQueue::Take(VLQueueEntry* out) {
  std::lock_guard<std::mutex> guard(lock_);
  if (read_ == write_) return false;
  *out = ring_[read_];
  read_ = (read_ + 1) % kRingSize;
  if (out->kind == kQueueRedraw) pending_.erase({out->formSerial, out->ctrlSerial});
  return true;
}

size_t UiQueue::Count() {
  std::lock_guard<std::mutex> guard(lock_);
  return (write_ + kRingSize - read_) % kRingSize;
}

}  // namespace vorn
