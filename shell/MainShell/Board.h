// The shared board: plug-ins hand one another byte records by id instead of
// by address. A record is a copy of at most 64 KiB under a positive id that
// is never given out again. An id stays valid until its record is dropped:
// with 4,096 records held, a new one makes room only by dropping the oldest
// when that one is older than 60 s, and is refused otherwise.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace mainshell {

class Board {
 public:
  static constexpr int64_t kKeepMs = 60 * 1000;

  std::function<void(const std::string&)> log;
  // Milliseconds of a steady clock; tests set their own.
  std::function<int64_t()> nowMs;

  // -1 when refused (no bytes, a negative size, more than 64 KiB, or the
  // board full of records younger than 60 s).
  int64_t Put(const void* bytes, int size);
  // The record's size, its first min(size, record) bytes copied; -1 when
  // there is no such record.
  int Get(int64_t id, void* buffer, int size) const;
  void Drop(int64_t id) { records_.erase(id); }
  size_t Count() const { return records_.size(); }

 private:
  struct Record {
    std::string bytes;
    int64_t putMs;
  };
  int64_t Now() const;
  std::map<int64_t, Record> records_;  // ids rise, so begin() is the oldest
  int64_t nextId_ = 1;
};

}  // namespace mainshell
