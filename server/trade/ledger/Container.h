// TContainer: the record list every source list, row list and key list of
// TradeLedger uses, and that crosses to ServiceHost as an IDataContainer. A
// vector of record pointers (the list's order) and a set of the same pointers
// (membership). It never owns the records.
#pragma once
#include <cstdint>
#include <set>
#include <stdexcept>
#include <vector>

#include <korvane/DataContainer.h>

namespace tradeledger {

class TContainer final : public korvane::IDataContainer {
 public:
  int Count() const override { return static_cast<int>(items_.size()); }
  const void* At(std::uint32_t index) const override {
    if (index >= items_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return items_[index];
  }
  void Clear() override {
    items_.clear();
    members_.clear();
  }
  void Add(const void* record) override {
    items_.push_back(record);
    members_.insert(record);
  }
  // Unlike ServiceHost's container, Reserve empties the list first.
  void Reserve(std::uint32_t n) override {
    Clear();
    items_.reserve(n);
  }
  void Remove(const void* record) {
    if (members_.erase(record) == 0) return;
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (*it == record) {
        items_.erase(it);
        break;
      }
    }
  }
  void AddUnique(const void* record) {
    if (members_.count(record) == 0) Add(record);
  }
  void AddFront(const void* record) {
    items_.insert(items_.begin(), record);
    members_.insert(record);
  }
  void AddFrontUnique(const void* record) {
    if (members_.count(record) == 0) AddFront(record);
  }
  // Puts `fresh` where `old` stood (every occurrence).
  void Replace(const void* old, const void* fresh) {
    if (members_.erase(old) == 0) return;
    for (auto& item : items_) {
      if (item == old) item = fresh;
    }
    members_.insert(fresh);
  }
  bool Contains(const void* record) const { return members_.count(record) != 0; }

  std::vector<const void*>& items() { return items_; }
  const std::vector<const void*>& items() const { return items_; }

 private:
  std::vector<const void*> items_;
  std::set<const void*> members_;
};

}  // namespace tradeledger
