// The text of a fixed-size character field of a record: up to its first
// zero byte, never past the field's end (a full field has no terminator).
#pragma once
#include <cstddef>
#include <cstring>
#include <string>

namespace platform {

inline std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

}  // namespace platform
