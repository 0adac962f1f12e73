// Requests that come in several frames (MoreFollows 1 on all but the last)
// are gathered per Sequence until their last frame. A client that never
// sends the last frame must not make the gathering grow for ever: at most
// maxOpen requests are open at once (the one that has waited longest goes
// first), each holds at most maxItems items, and one with no frame for
// maxAge is dropped. Every drop is logged. Used by one dispatcher thread.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "ServerLog.h"

namespace servicehost {

template <class Item>
class PartialGathering {
 public:
  using Clock = std::chrono::steady_clock;

  PartialGathering(const char* what, size_t maxOpen, size_t maxItems, Clock::duration maxAge)
      : what_(what), maxOpen_(maxOpen), maxItems_(maxItems), maxAge_(maxAge) {}

  // Adds one frame's items. Returns every item of the request once its last
  // frame (more false) has come; nothing while more follow, or when the
  // request was dropped for its size.
  std::optional<std::vector<Item>> Add(ServerLog& log, uint32_t sequence, std::vector<Item> items, bool more,
                                       Clock::time_point now = Clock::now()) {
    DropExpired(log, now);
    auto open = open_.find(sequence);
    if (open == open_.end()) {
      if (!more) return items;
      if (items.empty()) return std::nullopt;  // nothing to keep yet
      if (items.size() > maxItems_) {
        log.LogFormat("%s 序号 %u 的记录数 %zu 超过上限 %zu，请求已丢弃", what_, sequence, items.size(), maxItems_);
        return std::nullopt;
      }
      if (open_.size() >= maxOpen_) DropOldest(log);
      open_.emplace(sequence, Open{std::move(items), now});
      return std::nullopt;
    }
    Open& gathered = open->second;
    if (gathered.items.size() + items.size() > maxItems_) {
      log.LogFormat("%s 序号 %u 的记录数超过上限 %zu，请求已丢弃", what_, sequence, maxItems_);
      open_.erase(open);
      return std::nullopt;
    }
    gathered.items.insert(gathered.items.end(), std::make_move_iterator(items.begin()),
                          std::make_move_iterator(items.end()));
    gathered.last = now;
    if (more) return std::nullopt;
    std::vector<Item> all = std::move(gathered.items);
    open_.erase(open);
    return all;
  }

  size_t OpenCount() const { return open_.size(); }

 private:
  struct Open {
    std::vector<Item> items;
    Clock::time_point last;  // when its latest frame came
  };

  void DropExpired(ServerLog& log, Clock::time_point now) {
    for (auto it = open_.begin(); it != open_.end();) {
      if (now - it->second.last > maxAge_) {
        log.LogFormat("%s 序号 %u 久未收到后续帧，已丢弃 %zu 条记录", what_, it->first, it->second.items.size());
        it = open_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void DropOldest(ServerLog& log) {
    auto oldest = open_.begin();
    for (auto it = open_.begin(); it != open_.end(); ++it) {
      if (it->second.last < oldest->second.last) oldest = it;
    }
    log.LogFormat("%s 未完成的请求过多，丢弃序号 %u 的 %zu 条记录", what_, oldest->first, oldest->second.items.size());
    open_.erase(oldest);
  }

  const char* what_;
  const size_t maxOpen_;
  const size_t maxItems_;
  const Clock::duration maxAge_;
  std::map<uint32_t, Open> open_;
};

}  // namespace servicehost
