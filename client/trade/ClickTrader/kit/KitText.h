// The kit's text helpers: a record's fixed-size text field read up to its
// first NUL, and a wide text cut to a length.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>

namespace clicktrader {

inline std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return Field(field, N);
}

inline std::wstring Cut(std::wstring text, std::size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

}  // namespace clicktrader
