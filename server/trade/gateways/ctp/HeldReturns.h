// The broker's returns that arrive before the login is ready: kept in
// arrival order and handed back once it is, for both CTP gateways.
#pragma once
#include <cstddef>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace ctp {

template <class Kind>
class HeldReturns {
 public:
  // A broker replays a whole day before the login is ready; past this many
  // kept bytes a front that never gets ready cannot grow the list further.
  static constexpr std::size_t kDefaultLimitBytes = 256u * 1024u * 1024u;
  explicit HeldReturns(std::size_t limitBytes = kDefaultLimitBytes) : limitBytes_(limitBytes) {}

  // Keeps a copy of the record (true) while not ready; false once ready:
  // the caller handles the record at once. A record past the limit is
  // dropped (still true); *firstDrop is set for the first one of a session,
  // so that the caller writes one log line.
  bool hold(Kind kind, const void* record, std::size_t size, bool* firstDrop = nullptr) {
    std::lock_guard<std::mutex> guard(lock_);
    if (ready_) return false;
    if (heldBytes_ + size > limitBytes_) {
      if (firstDrop != nullptr) *firstDrop = dropped_ == 0;
      ++dropped_;
      return true;
    }
    const char* bytes = static_cast<const char*>(record);
    held_.emplace_back(kind, std::vector<char>(bytes, bytes + size));
    heldBytes_ += size;
    return true;
  }
  std::size_t limit_bytes() const { return limitBytes_; }

  // Hands every kept return to handle(kind, bytes) in arrival order, in
  // batches so that no lock of ours is held while it runs (what arrives
  // meanwhile joins the next batch); ready once none is left.
  template <class Handle>
  void replay(Handle handle) {
    for (;;) {
      std::vector<std::pair<Kind, std::vector<char>>> batch;
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (held_.empty()) {
          ready_ = true;
          return;
        }
        batch.swap(held_);
        heldBytes_ = 0;
      }
      for (auto& [kind, bytes] : batch) handle(kind, bytes);
    }
  }

  // Not ready again: what arrives from now on is kept.
  void not_ready() {
    std::lock_guard<std::mutex> guard(lock_);
    ready_ = false;
  }
  // The kept returns dropped.
  void clear() {
    std::lock_guard<std::mutex> guard(lock_);
    held_.clear();
    heldBytes_ = 0;
    dropped_ = 0;
  }
  // Both at once: a new session keeps what arrives from now on, and only that.
  void reset() {
    std::lock_guard<std::mutex> guard(lock_);
    ready_ = false;
    held_.clear();
    heldBytes_ = 0;
    dropped_ = 0;
  }

  // A copy of a kept record of the expected size.
  template <class Record>
  static bool as(const std::vector<char>& bytes, Record& record) {
    if (bytes.size() != sizeof(Record)) return false;
    std::memcpy(&record, bytes.data(), sizeof record);
    return true;
  }

 private:
  const std::size_t limitBytes_;
  std::mutex lock_;  // guards everything below
  bool ready_ = false;
  std::vector<std::pair<Kind, std::vector<char>>> held_;
  std::size_t heldBytes_ = 0;
  std::size_t dropped_ = 0;  // past the limit in this session
};

}  // namespace ctp
