// Text into a fixed-size field of a record: at most size - 1 bytes, the
// rest of the field zeroed (records leave no stale bytes behind).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace marketfeed {

inline void CopyFixedText(char* out, std::size_t size, std::string_view text) {
  if (out == nullptr || size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  std::memset(out + n, 0, size - n);
}

}  // namespace marketfeed
