// Reads fields of a record at byte offsets, for golden-offset checks.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>

namespace korvane::testing {

template <class T>
T At(const void* record, std::size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
  return value;
}

// The zero-terminated text at an offset, read within `size` bytes.
inline std::string TextAt(const void* record, std::size_t offset, std::size_t size) {
  const char* p = static_cast<const char*>(record) + offset;
  return std::string(p, strnlen(p, size));
}

inline bool AllZero(const void* record, std::size_t from, std::size_t to) {
  const unsigned char* p = static_cast<const unsigned char*>(record);
  for (std::size_t i = from; i < to; ++i)
    if (p[i] != 0) return false;
  return true;
}

template <std::size_t N>
void Fill(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::strncpy(field, text, N);  // a text of N bytes fills the field without terminator
}

}  // namespace korvane::testing
