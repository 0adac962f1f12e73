// Fixed-width text fields of the strategy and ClientLink records.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/Codepage.h"

namespace korvane::quantlink::fields {

// The field's text up to its NUL (never past the field).
inline std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// The text NUL-padded into the field, at most size - 1 bytes.
inline void SetField(char* field, std::size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// A count of a packed record bounded (by value: packed fields bind no reference).
inline std::uint64_t Cap(std::uint64_t value, std::uint64_t bound) { return value < bound ? value : bound; }

inline std::wstring Wide(const std::string& utf8) { return platform::ToWide(utf8, platform::kCodePageUtf8); }

}  // namespace korvane::quantlink::fields
