// Fixed-width GBK text fields of the records: read up to their first NUL,
// written NUL-padded with at most one character less than their width.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace standin {

inline std::string FieldText(const char* text, std::size_t size) {
  return text == nullptr ? std::string() : std::string(text, strnlen(text, size));
}

template <std::size_t N>
void PutField(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace standin
