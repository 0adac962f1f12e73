// Gathers a list that the server pushes over several frames under one page
// key (grid rows, K-line bars, minute points, deal ticks, price levels, page
// items) until the frame that ends it. The quote hub pushes from several
// threads, so the frames of two pages may interleave: each key gathers on
// its own, every series is cut at the kind's capacity, and only a few series
// stay open per kind (the oldest is dropped when another key starts). A
// series whose last frame never comes must not swallow the next one of its
// key: an open series that has had no frame for the idle limit is dropped,
// and the hub part drops a key's series when it asks for that key again.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/QuoteHubApi.h>

namespace clientlink {

// Called (outside the gather's lock) with the key of a series dropped
// because too many were open or because it stayed idle too long.
using TEvictNotice = std::function<void(const std::string& key)>;
using TGatherClock = std::chrono::steady_clock;
// The time source of the idle limit (tests pass their own).
using TGatherNow = std::function<TGatherClock::time_point()>;
// An open series with no frame for this long is dropped.
inline constexpr std::chrono::milliseconds kSeriesIdleLimit{30000};

class TSeriesGather {
 public:
  struct TSeries {
    std::string key;
    std::uint8_t flag = 0;    // from the first frame of the key
    std::int32_t value = 0;   // from the first frame of the key
    std::uint32_t count = 0;  // items held
    std::vector<std::uint8_t> items;
    TGatherClock::time_point lastFrame;
  };

  TSeriesGather(std::uint32_t itemSize, std::uint32_t capacity, std::size_t maxOpen, TEvictNotice evicted = {},
                std::chrono::milliseconds idleLimit = kSeriesIdleLimit, TGatherNow now = {});

  // Drops the open series idle past the limit, then appends the frame's n
  // items (those beyond the capacity are cut). On the frame that ends the
  // series (`last`) the series is handed back and forgotten.
  std::optional<TSeries> Add(std::string_view key, std::uint8_t flag, std::int32_t value, const std::uint8_t* items,
                             std::uint32_t n, bool last);
  // Forgets what was gathered for key (a frame of it had to be dropped, or
  // the key is being asked for again); true when a series was open.
  bool Drop(std::string_view key);
  std::size_t OpenCount();

 private:
  const std::uint32_t itemSize_;
  const std::uint32_t capacity_;
  const std::size_t maxOpen_;
  TEvictNotice evicted_;
  const std::chrono::milliseconds idleLimit_;
  TGatherNow now_;
  std::mutex mutex_;            // guards open_
  std::vector<TSeries> open_;  // oldest first
};

// The page items of 0x501A: one slot per frame (the 169-byte item and a
// copy of its sub-records), at most `capacity` slots per key.
class TPageItemGather {
 public:
  struct TItems {
    std::string key;
    std::vector<korvane::TPageItemSlot> slots;
    std::vector<std::vector<std::uint8_t>> subRecords;  // owned copies the slots point into
    TGatherClock::time_point lastFrame;
    // Slots to report: a lone slot whose item begins with a zero byte is an
    // empty list.
    std::uint32_t ReportedCount() const;
  };

  TPageItemGather(std::uint32_t capacity, std::size_t maxOpen, TEvictNotice evicted = {},
                  std::chrono::milliseconds idleLimit = kSeriesIdleLimit, TGatherNow now = {});

  // item169: the item; subRecords: its n sub-records of 29 bytes.
  std::optional<TItems> Add(std::string_view key, const std::uint8_t* item169, const std::uint8_t* subRecords,
                            std::uint32_t n, bool last);
  bool Drop(std::string_view key);
  std::size_t OpenCount();

 private:
  const std::uint32_t capacity_;
  const std::size_t maxOpen_;
  TEvictNotice evicted_;
  const std::chrono::milliseconds idleLimit_;
  TGatherNow now_;
  std::mutex mutex_;           // guards open_
  std::vector<TItems> open_;  // oldest first
};

inline constexpr std::uint32_t kPageItemSize = 169;
inline constexpr std::uint32_t kPageSubRecordSize = korvane::kChartPositionItemSize;

}  // namespace clientlink
