// The deferred-work ring of the UI loop: redraw requests and user messages
// that any thread may post, drained by the loop on the UI thread. A ring of
// 50,000 entries keeps one slot free, so it holds at most 49,999. Redraws of
// the same (form, control) pair merge while they wait. Each entry carries the
// serials of its form and control, taken when it was posted: the loop
// delivers it only to those very objects, never to a new one made at a freed
// address.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>

class VLForm;
class VLCtrl;

namespace vorn {

constexpr int32_t kQueueRedraw = 15;
constexpr int32_t kFirstUserMsg = 1024;

struct VLQueueEntry {
  VLForm* form;
  VLCtrl* control;
  int32_t kind;
  uint64_t p1;
  uint64_t p2;
  uint64_t formSerial = 0;  // filled by Post
  uint64_t ctrlSerial = 0;
};

class UiQueue {
 public:
  static constexpr size_t kRingSize = 50000;
  enum class PostResult { kQueued, kMerged, kFull };

  // Created once, on first use from any thread; lives for the process.
  static UiQueue& Instance();

  // Looks up the serials of the entry's form and control, then queues it.
  PostResult Post(VLQueueEntry entry);
  // Takes the oldest entry; false when the ring is empty.
  bool Take(VLQueueEntry* out);
  size_t Count();
  // Clears the wake mark before a drain; a post after this wakes again.
  bool ConsumeWake() { return signalled_.exchange(false); }
  // Called (from the posting thread) when the ring goes from quiet to
  // signalled; the loop's waiter wakes up on it.
  void SetWake(void (*wake)()) { wake_.store(wake); }

 private:
  UiQueue();
  struct PairHash {
    size_t operator()(const std::pair<uint64_t, uint64_t>& p) const noexcept {
      return std::hash<uint64_t>()(p.first) * 31 ^ std::hash<uint64_t>()(p.second);
    }
  };
  std::mutex lock_;  // guards ring_, read_, write_, pending_, overflowing_
  VLQueueEntry* ring_;
  size_t read_ = 0;
  size_t write_ = 0;
  std::unordered_set<std::pair<uint64_t, uint64_t>, PairHash> pending_;  // serials of waiting redraws
  bool overflowing_ = false;
  std::atomic<bool> signalled_{false};
  std::atomic<void (*)()> wake_{nullptr};
};

}  // namespace vorn
