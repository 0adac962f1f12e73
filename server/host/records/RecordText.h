// Bounded text copies between fixed record fields, and the UTF-8 form the
// client expects for a few hub texts.
#pragma once
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/Codepage.h"

namespace korvane {

// Bytes of a narrow text that fit in `room` bytes without splitting a
// double-byte character (GBK and Big5 lead bytes are 0x81-0xFE).
std::size_t DbcsFit(const char* text, std::size_t length, std::size_t room);

// Copies at most dstSize - 1 bytes of src (read no further than srcSize or
// its terminator), cut at a whole character; the rest of dst is zeroed.
// With maxChars, at most that many bytes are kept.
void CopyText(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize,
              std::size_t maxChars = static_cast<std::size_t>(-1));

template <std::size_t D, std::size_t S>
void CopyText(char (&dst)[D], const char (&src)[S]) {
  CopyText(dst, D, src, S);
}

// As above but keeping at most maxChars bytes.
template <std::size_t D, std::size_t S>
void CopyText(char (&dst)[D], const char (&src)[S], std::size_t maxChars) {
  CopyText(dst, D, src, S, maxChars);
}

// The text of a field up to its terminator, never past the field.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// Decodes a narrow text of the client's code page and writes it as UTF-8
// the way the client reads it: every UTF-16 unit on its own (a surrogate
// half becomes three bytes). Cut to dstSize - 1 bytes at a whole unit;
// the rest of dst is zeroed.
void TextToUtf8(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize,
                unsigned codePage = platform::kCodePageGbk);

// The same encoding from UTF-16 units (an answer's UTF-16 text), reading
// at most srcUnits units or up to the first 0.
void Utf16ToUtf8(char* dst, std::size_t dstSize, const char16_t* src, std::size_t srcUnits);

template <std::size_t D, std::size_t S>
void TextToUtf8(char (&dst)[D], const char (&src)[S], unsigned codePage = platform::kCodePageGbk) {
  TextToUtf8(dst, D, src, S, codePage);
}

}  // namespace korvane
