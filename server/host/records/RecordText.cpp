#include "RecordText.h"

#include <algorithm>
#include <string>

namespace korvane {

std::size_t DbcsFit(const char* text, std::size_t length, std::size_t room) {
  if (length <= room) return length;
  std::size_t i = 0;
  while (i < room) {
    const std::size_t width = static_cast<unsigned char>(text[i]) >= 0x81 ? 2 : 1;
    if (i + width > room) break;
    i += width;
  }
  return i;
}

void CopyText(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize, std::size_t maxChars) {
  if (dstSize == 0) return;
  const std::size_t length = strnlen(src, srcSize);
  const std::size_t n = DbcsFit(src, length, std::min(dstSize - 1, maxChars));
  std::memcpy(dst, src, n);
  std::memset(dst + n, 0, dstSize - n);
}

void Utf16ToUtf8(char* dst, std::size_t dstSize, const char16_t* src, std::size_t srcUnits) {
  if (dstSize == 0) return;
  std::memset(dst, 0, dstSize);
  std::size_t n = 0;
  for (std::size_t i = 0; i < srcUnits && src[i] != 0; ++i) {
    const char16_t u = src[i];
    unsigned char bytes[3];
    std::size_t width;
    if (u < 0x80) {
      bytes[0] = static_cast<unsigned char>(u);
      width = 1;
    } else if (u < 0x800) {
      bytes[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
      bytes[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
      width = 2;
    } else {
      bytes[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
      bytes[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
      bytes[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
      width = 3;
    }
    if (n + width > dstSize - 1) break;  // never half a character
    std::memcpy(dst + n, bytes, width);
    n += width;
  }
}

void TextToUtf8(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize, unsigned codePage) {
  const std::u16string units =
      platform::WideToUtf16(platform::ToWide(std::string_view(src, strnlen(src, srcSize)), codePage));
  Utf16ToUtf8(dst, dstSize, units.data(), units.size());
}

}  // namespace korvane
