#include "Board.h"

#include <algorithm>
#include <cstring>

#include <korvane/MainShellApi.h>

namespace mainshell {

int64_t Board::Put(const void* bytes, int size) {
  if (size < 0 || size > korvane::kBoardRecordLimit || (bytes == nullptr && size > 0)) {
    if (log) log("board record refused: size " + std::to_string(size));
    return -1;
  }
  if (records_.size() >= size_t(korvane::kBoardRecordCount)) {
    if (log) log("board full: oldest record " + std::to_string(records_.begin()->first) + " dropped");
    records_.erase(records_.begin());
  }
  const int64_t id = nextId_++;
  records_.emplace(id, bytes != nullptr ? std::string(static_cast<const char*>(bytes), size_t(size)) : std::string());
  return id;
}

int Board::Get(int64_t id, void* buffer, int size) const {
  auto it = records_.find(id);
  if (it == records_.end()) return -1;
  if (buffer != nullptr && size > 0) {
    std::memcpy(buffer, it->second.data(), std::min(size_t(size), it->second.size()));
  }
  return int(it->second.size());
}

}  // namespace mainshell
