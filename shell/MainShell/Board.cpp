/*
 * Keeps copies of byte records under rising ids and hands them back by id. Put checks the size,
 * makes room on a full board and only then takes an id, so a refusal uses none up. Get can be
 * called twice, with a null buffer for the size and then for the bytes. No lock is taken, so calls
 * must not overlap between threads.
 */
#include "Board.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <korvane/MainShellApi.h>

namespace mainshell {

int64_t Board::Now() const {
  if (nowMs) return nowMs();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t Board::Put(const void* bytes, int size) {
  if (size < 0 || size > korvane::kBoardRecordLimit || (bytes == nullptr && size > 0)) {
    if (log) log("board record refused: size " + std::to_string(size));
    return -1;
  }
  const int64_t now = Now();
  if (records_.size() >= size_t(korvane::kBoardRecordCount)) {
    // A receiver may not have taken its record yet: only one left for more
    // than a minute gives way.
    auto oldest = records_.begin();
    // A record aged exactly 60,000 ms may go; one of 59,999 may not.
    if (now - oldest->second.putMs < kKeepMs) {
      if (log) log("board full of records younger than 60 s: record refused");
      return -1;
    }
    if (log) log("board full: oldest record " + std::to_string(oldest->first) + " dropped");
    records_.erase(oldest);
  }
  const int64_t id = nextId_++;
  Record r{bytes != nullptr ? std::string(static_cast<const char*>(bytes), size_t(size)) : std::string(), now};
  records_.emplace(id, std::move(r));
  return id;
}

int Board::Get(int64_t id, void* buffer, int size) const {
  auto it = records_.find(id);
  if (it == records_.end()) return -1;
  const std::string& bytes = it->second.bytes;
  if (buffer != nullptr && size > 0) std::memcpy(buffer, bytes.data(), std::min(size_t(size), bytes.size()));
  return int(bytes.size());
}

}  // namespace mainshell
