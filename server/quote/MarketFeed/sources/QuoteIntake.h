// The adapter's quote path: raw source fields onto a contract's snapshot
// and depth, the change list that goes to the subscribers, and the fields
// the adapter derives itself. Called under the contract's sequence count.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "korvane/VornApi.h"

namespace marketfeed {

enum { kIntakeChange = 0, kIntakeSnapshot = 1, kIntakeCompact = 2 };
// A TQuoteChange with room for 128 items.
inline constexpr std::size_t kChangeBufferSize = 8 + 1 + 128 * 9;

struct IntakeTarget {
  korvane::TQuoteSnapshot* snapshot;
  korvane::TDepth* bid;
  korvane::TDepth* ask;
  std::int32_t* divisor;
};

// Wire items {u8 id, 8 bytes}: depth ids first, then the id mapped onto the
// snapshot; only changed fields enter the change list (a derived last
// volume too). Answers the number of items listed.
int ApplyChangeItems(const IntakeTarget& t, std::uint64_t stamp, const std::uint8_t* items, int count,
                     std::uint8_t* change);
// Snapshot items stored as they are (ids below 128), the depth copied; the
// change list is the entry itself.
int ApplySnapshotItems(const IntakeTarget& t, std::uint64_t stamp, const std::uint8_t* items, int count,
                       const korvane::TDepth* bid, const korvane::TDepth* ask, std::uint8_t* change);
// Compact items {u8 id, i32 value} with the contract's price divisor.
int ApplyCompactItems(const IntakeTarget& t, std::uint64_t stamp, const std::uint8_t* items, int count,
                      std::uint8_t* change);
// Validity of the best prices, zero volume, average price, bounds of the
// option figures, time value, net change, position change, volume ratio.
void DeriveFields(korvane::TQuoteSnapshot* s, double contractSize, const std::string& exchange);

// Copies a state written under `sequence` (odd while a writer is busy)
// until the copy saw no write.
template <typename Fn>
void ReadConsistent(const std::atomic<std::uint32_t>& sequence, Fn copy) {
  for (int tries = 0;; ++tries) {
    const std::uint32_t before = sequence.load(std::memory_order_acquire);
    if ((before & 1u) == 0) {
      copy();
      std::atomic_thread_fence(std::memory_order_acquire);
      if (sequence.load(std::memory_order_relaxed) == before) return;
    }
    if (tries > 64) std::this_thread::yield();
  }
}

}  // namespace marketfeed
