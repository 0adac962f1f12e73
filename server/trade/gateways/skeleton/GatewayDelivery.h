// The memory of deliveries a broker sends again after a new login request
// (the day's fills, the position details): a delivery seen again takes over
// the identity of its earlier copy. CTP and X-One keep their fills in one
// form of key.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "korvane/TradeApi.h"

namespace gateway {

// What arrived since the login answer, so that a delivery seen again after
// a new login request takes over its earlier identity. Under each key the
// entries stay in arrival order, each used or free; a login request frees
// them all, a login answer forgets them.
template <class Record>
class DeliveryMemory {
 public:
  // A free entry under the key is used again: carry moves what the new
  // delivery brings into the stored record, which then replaces record
  // (true). Without a free entry the record is kept as a new used entry
  // (false) and *sequence gives its place among all entries (from 1).
  bool Take(const std::string& key, Record& record, const std::function<void(Record& stored, const Record&)>& carry,
            int* sequence = nullptr) {
    std::lock_guard<std::mutex> guard(lock_);
    auto& list = entries_[key];
    for (auto& [used, stored] : list) {
      if (used) continue;
      // One delivery takes one earlier delivery, so that a fill delivered
      // twice before is recognised twice after.
      used = true;
      carry(stored, record);
      record = stored;
      return true;
    }
    ++count_;
    if (sequence != nullptr) *sequence = count_;
    list.emplace_back(true, record);
    return false;
  }
  void FreeAll() {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& [key, list] : entries_)
      for (auto& entry : list) entry.first = false;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
    count_ = 0;
  }
  size_t size() {
    std::lock_guard<std::mutex> guard(lock_);
    size_t n = 0;
    for (const auto& [key, list] : entries_) n += list.size();
    return n;
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::vector<std::pair<bool, Record>>> entries_;
  int count_ = 0;
};

// The key of a fill in the memory: its exchange fill number, exchange,
// direction and quantity ("%s^%s^%c^%d").
std::string fill_memory_key(const korvane::TMatch& fill);

}  // namespace gateway
