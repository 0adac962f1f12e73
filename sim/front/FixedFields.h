// Writes a text into a fixed-size character field of a broker record: cut
// to the field, always zero-terminated.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace simfront {

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace simfront
