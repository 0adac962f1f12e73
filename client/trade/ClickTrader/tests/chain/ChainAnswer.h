// The answer of the chain tests' entry points: one line of text into the
// caller's buffer, cut to size - 1 and terminated; the length written, or
// -1 without a buffer.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>

namespace clicktrader {

inline int ChainAnswer(const std::string& text, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace clicktrader
