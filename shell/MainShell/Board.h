// The shared board: plug-ins hand one another byte records by id instead of
// by address. A record is a copy of at most 64 KiB under a positive id that
// is never given out again; at most 4,096 are held, the oldest dropped first.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace mainshell {

class Board {
 public:
  std::function<void(const std::string&)> log;

  // -1 when refused (no bytes, a negative size or more than 64 KiB).
  int64_t Put(const void* bytes, int size);
  // The record's size, its first min(size, record) bytes copied; -1 when
  // there is no such record.
  int Get(int64_t id, void* buffer, int size) const;
  void Drop(int64_t id) { records_.erase(id); }
  size_t Count() const { return records_.size(); }

 private:
  std::map<int64_t, std::string> records_;  // ids rise, so begin() is the oldest
  int64_t nextId_ = 1;
};

}  // namespace mainshell
