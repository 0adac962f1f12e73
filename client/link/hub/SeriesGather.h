// Gathers a list that the server pushes over several frames under one page
// key (grid rows, K-line bars, minute points, deal ticks, price levels, page
// items) until the frame that ends it. The quote hub pushes from several
// threads, so the frames of two pages may interleave: each key gathers on
// its own, every series is cut at the kind's capacity, and only a few series
// stay open per kind (the oldest is dropped when another key starts).
#pragma once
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
// because too many were open.
using TEvictNotice = std::function<void(const std::string& key)>;

class TSeriesGather {
 public:
  struct TSeries {
    std::string key;
    std::uint8_t flag = 0;    // from the first frame of the key
    std::int32_t value = 0;   // from the first frame of the key
    std::uint32_t count = 0;  // items held
    std::vector<std::uint8_t> items;
  };

  TSeriesGather(std::uint32_t itemSize, std::uint32_t capacity, std::size_t maxOpen, TEvictNotice evicted = {});

  // Appends the frame's n items (those beyond the capacity are cut). On the
  // frame that ends the series (`last`) the series is handed back and
  // forgotten.
  std::optional<TSeries> Add(std::string_view key, std::uint8_t flag, std::int32_t value, const std::uint8_t* items,
                             std::uint32_t n, bool last);
  // Forgets what was gathered for key (a frame of it had to be dropped).
  void Drop(std::string_view key);
  std::size_t OpenCount();

 private:
  const std::uint32_t itemSize_;
  const std::uint32_t capacity_;
  const std::size_t maxOpen_;
  TEvictNotice evicted_;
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
    // Slots to report: a lone slot whose item begins with a zero byte is an
    // empty list.
    std::uint32_t ReportedCount() const;
  };

  TPageItemGather(std::uint32_t capacity, std::size_t maxOpen, TEvictNotice evicted = {});

  // item169: the item; subRecords: its n sub-records of 29 bytes.
  std::optional<TItems> Add(std::string_view key, const std::uint8_t* item169, const std::uint8_t* subRecords,
                            std::uint32_t n, bool last);
  void Drop(std::string_view key);
  std::size_t OpenCount();

 private:
  const std::uint32_t capacity_;
  const std::size_t maxOpen_;
  TEvictNotice evicted_;
  std::mutex mutex_;           // guards open_
  std::vector<TItems> open_;  // oldest first
};

inline constexpr std::uint32_t kPageItemSize = 169;
inline constexpr std::uint32_t kPageSubRecordSize = korvane::kChartPositionItemSize;

}  // namespace clientlink
