// UTF-16 fields inside packed records: they may sit at odd offsets, so they
// are read and written unit by unit through memcpy, never through a
// char16_t pointer.
#pragma once
#include <cstring>
#include <string>

namespace funcpanels {

// The field's text up to its first zero unit or its `units`.
inline std::wstring ReadUtf16(const void* field, size_t units) {
  std::wstring text;
  const auto* bytes = static_cast<const unsigned char*>(field);
  for (size_t i = 0; i < units; ++i) {
    char16_t c;
    std::memcpy(&c, bytes + 2 * i, 2);
    if (c == 0) break;
    text.push_back(wchar_t(c));
  }
  return text;
}

// Writes at most units - 1 characters and zero-fills the rest.
inline void WriteUtf16(void* field, size_t units, const std::wstring& text) {
  auto* bytes = static_cast<unsigned char*>(field);
  std::memset(bytes, 0, 2 * units);
  for (size_t i = 0; i + 1 < units && i < text.size(); ++i) {
    const char16_t c = char16_t(text[i]);
    std::memcpy(bytes + 2 * i, &c, 2);
  }
}

}  // namespace funcpanels
