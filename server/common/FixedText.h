// Text in the fixed-size fields of records. A field holds its text up to its
// first NUL, or fills the whole field when it has none: a reader never looks
// past the field's size. A writer stores at most size - 1 bytes and zeroes
// the rest (records leave no stale bytes behind).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace korvane::text {

// The text of a field of `size` bytes; empty for a null field.
inline std::string FixedText(const char* field, std::size_t size) {
  return field == nullptr ? std::string() : std::string(field, ::strnlen(field, size));
}

inline std::string FixedText(const std::uint8_t* field, std::size_t size) {
  return FixedText(reinterpret_cast<const char*>(field), size);
}

// A field of UTF-16 units, `units` long.
inline std::u16string FixedText(const char16_t* field, std::size_t units) {
  if (field == nullptr) return {};
  std::size_t n = 0;
  while (n < units && field[n] != 0) ++n;
  return std::u16string(field, n);
}

// Writes the text into a field of `size` bytes.
inline void CopyFixedText(char* out, std::size_t size, std::string_view text) {
  if (out == nullptr || size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  std::memset(out + n, 0, size - n);
}

// The same from a C string, of which no more is read than the field takes
// (it may lack its NUL); a null text writes an empty field.
inline void CopyFixedText(char* out, std::size_t size, const char* text) {
  const std::size_t n = text == nullptr || size == 0 ? 0 : ::strnlen(text, size - 1);
  CopyFixedText(out, size, std::string_view(text == nullptr ? "" : text, n));
}

}  // namespace korvane::text
