/*
 * Converts between fixed-size UTF-16 fields and wide text that holds one whole code point per
 * character. Both directions go through bytewise unit access, so alignment does not matter.
 */
#include "Utf16Field.h"

#include <cstring>

namespace quoteboard {

namespace {

// A field inside a packed record need not be aligned: read unit by unit.
char32_t Utf16UnitAt(const void* field, std::size_t i) {
  char16_t u;
  std::memcpy(&u, static_cast<const unsigned char*>(field) + i * 2, 2);
  return u;
}

void PutUtf16Unit(void* field, std::size_t i, char32_t u) {
  const auto v = static_cast<char16_t>(u);
  std::memcpy(static_cast<unsigned char*>(field) + i * 2, &v, 2);
}

}  // namespace

std::wstring FromUtf16Field(const void* field, std::size_t size) {
  std::wstring out;
  if (!field) return out;
  for (std::size_t i = 0; i < size && Utf16UnitAt(field, i); ++i) {
    const char32_t u = Utf16UnitAt(field, i);
    const char32_t next = i + 1 < size ? Utf16UnitAt(field, i + 1) : 0;
    if (u >= 0xD800 && u < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
      // D83D followed by DE00 gives 1F600; the extra step of i passes over the second half.
      out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
      ++i;
    } else {
      out += static_cast<wchar_t>(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
    }
  }
  return out;
}

void ToUtf16Field(const std::wstring& text, void* field, std::size_t size) {
  if (!field || size == 0) return;
  // Clearing the whole field first supplies the closing NUL and the padding.
  std::memset(field, 0, size * 2);
  std::size_t n = 0;
  for (wchar_t c : text) {
    const auto u = static_cast<char32_t>(c);
    if (u >= 0x10000 && u <= 0x10FFFF) {
      // A pair needs two free units plus the NUL: with size 4 it fits at n = 1 but not at n = 2.
      if (n + 2 >= size) break;
      PutUtf16Unit(field, n++, 0xD800 + ((u - 0x10000) >> 10));
      PutUtf16Unit(field, n++, 0xDC00 + ((u - 0x10000) & 0x3FF));
    } else {
      if (n + 1 >= size) break;
      PutUtf16Unit(field, n++, u > 0x10FFFF || (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
    }
  }
}

}  // namespace quoteboard
