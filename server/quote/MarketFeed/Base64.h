// Base64 with the standard alphabet and '=' padding, as the key texts of the
// quote links are written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace marketfeed {

inline constexpr int kBase64Invalid = 1027;

std::string Base64Encode(const std::uint8_t* bytes, std::size_t n);
// 0, or 1027 for a length that is not a multiple of 4, a character outside
// the alphabet, or '=' anywhere but the group's fourth place or its third
// and fourth places together.
int Base64Decode(const char* text, std::size_t n, std::vector<std::uint8_t>* out);

}  // namespace marketfeed
