#include "SeriesGather.h"

#include <algorithm>
#include <cstring>

namespace clientlink {

namespace {

TGatherNow SteadyNow(TGatherNow now) {
  if (now) return now;
  return [] { return TGatherClock::now(); };
}

// Drops the entries that had no frame for longer than idleLimit; their keys
// go to *dropped.
template <class Entry>
void DropIdle(std::vector<Entry>& open, TGatherClock::time_point now, std::chrono::milliseconds idleLimit,
              std::vector<std::string>* dropped) {
  auto idle = [&](const Entry& e) { return now - e.lastFrame > idleLimit; };
  for (const Entry& e : open)
    if (idle(e)) dropped->push_back(e.key);
  open.erase(std::remove_if(open.begin(), open.end(), idle), open.end());
}

// The open entry of key, or a new one at the back (dropping the oldest when
// maxOpen are open; its key goes to *dropped). Either way stamped `now`.
template <class Entry>
Entry& OpenEntry(std::vector<Entry>& open, std::string_view key, std::size_t maxOpen, TGatherClock::time_point now,
                 std::vector<std::string>* dropped, bool* created) {
  auto it = std::find_if(open.begin(), open.end(), [&](const Entry& e) { return e.key == key; });
  *created = it == open.end();
  if (!*created) {
    it->lastFrame = now;
    return *it;
  }
  if (open.size() >= maxOpen && !open.empty()) {
    dropped->push_back(open.front().key);
    open.erase(open.begin());
  }
  open.emplace_back();
  open.back().key = std::string(key);
  open.back().lastFrame = now;
  return open.back();
}

template <class Entry>
Entry TakeEntry(std::vector<Entry>& open, std::string_view key) {
  auto it = std::find_if(open.begin(), open.end(), [&](const Entry& e) { return e.key == key; });
  Entry done = std::move(*it);
  open.erase(it);
  return done;
}

template <class Entry>
bool DropEntry(std::vector<Entry>& open, std::string_view key) {
  const auto end = std::remove_if(open.begin(), open.end(), [&](const Entry& e) { return e.key == key; });
  const bool found = end != open.end();
  open.erase(end, open.end());
  return found;
}

}  // namespace

TSeriesGather::TSeriesGather(std::uint32_t itemSize, std::uint32_t capacity, std::size_t maxOpen,
                             TEvictNotice evicted, std::chrono::milliseconds idleLimit, TGatherNow now)
    : itemSize_(itemSize), capacity_(capacity), maxOpen_(std::max<std::size_t>(maxOpen, 1)),
      evicted_(std::move(evicted)), idleLimit_(idleLimit), now_(SteadyNow(std::move(now))) {}

std::optional<TSeriesGather::TSeries> TSeriesGather::Add(std::string_view key, std::uint8_t flag, std::int32_t value,
                                                         const std::uint8_t* items, std::uint32_t n, bool last) {
  std::vector<std::string> dropped;
  std::optional<TSeries> done;
  const TGatherClock::time_point now = now_();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    DropIdle(open_, now, idleLimit_, &dropped);
    bool created = false;
    TSeries& series = OpenEntry(open_, key, maxOpen_, now, &dropped, &created);
    if (created) {
      series.flag = flag;
      series.value = value;
    }
    const std::uint32_t take = std::min(n, capacity_ - series.count);
    if (take > 0 && items) {
      series.items.insert(series.items.end(), items, items + std::size_t(take) * itemSize_);
      series.count += take;
    }
    if (last) done = TakeEntry(open_, key);
  }
  if (evicted_)
    for (const std::string& k : dropped) evicted_(k);
  return done;
}

bool TSeriesGather::Drop(std::string_view key) {
  std::lock_guard<std::mutex> lock(mutex_);
  return DropEntry(open_, key);
}

std::size_t TSeriesGather::OpenCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_.size();
}

std::uint32_t TPageItemGather::TItems::ReportedCount() const {
  if (slots.size() == 1 && slots[0].Item[0] == 0) return 0;
  return static_cast<std::uint32_t>(slots.size());
}

TPageItemGather::TPageItemGather(std::uint32_t capacity, std::size_t maxOpen, TEvictNotice evicted,
                                 std::chrono::milliseconds idleLimit, TGatherNow now)
    : capacity_(capacity), maxOpen_(std::max<std::size_t>(maxOpen, 1)), evicted_(std::move(evicted)),
      idleLimit_(idleLimit), now_(SteadyNow(std::move(now))) {}

std::optional<TPageItemGather::TItems> TPageItemGather::Add(std::string_view key, const std::uint8_t* item169,
                                                            const std::uint8_t* subRecords, std::uint32_t n,
                                                            bool last) {
  std::vector<std::string> dropped;
  std::optional<TItems> done;
  const TGatherClock::time_point now = now_();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    DropIdle(open_, now, idleLimit_, &dropped);
    bool created = false;
    TItems& entry = OpenEntry(open_, key, maxOpen_, now, &dropped, &created);
    if (entry.slots.size() < capacity_) {
      korvane::TPageItemSlot slot{};
      std::memcpy(slot.Item, item169, kPageItemSize);
      slot.SubRecords = nullptr;
      if (n > 0 && subRecords) {
        // A moved vector keeps its buffer, so the slot's pointer stays valid.
        entry.subRecords.emplace_back(subRecords, subRecords + std::size_t(n) * kPageSubRecordSize);
        slot.SubRecords = entry.subRecords.back().data();
      }
      entry.slots.push_back(slot);
    }
    if (last) done = TakeEntry(open_, key);
  }
  if (evicted_)
    for (const std::string& k : dropped) evicted_(k);
  return done;
}

bool TPageItemGather::Drop(std::string_view key) {
  std::lock_guard<std::mutex> lock(mutex_);
  return DropEntry(open_, key);
}

std::size_t TPageItemGather::OpenCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_.size();
}

}  // namespace clientlink
