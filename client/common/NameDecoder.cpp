/*
 * Turns GBK bytes into wide text and puts wide text into fixed buffers. The buffer form decodes
 * the whole field into a temporary string first and cuts afterwards, so the cut never falls
 * between the two bytes of a GBK character.
 */
#include "NameDecoder.h"

#include <algorithm>
#include <cstring>

#include "platform/Codepage.h"

namespace korvane::common {

std::wstring DecodeName(const char* gbk, std::size_t maxBytes) {
  if (!gbk) return {};
  // memchr gives null for a full field without a terminator; the length is then maxBytes.
  const char* end = maxBytes == std::string_view::npos ? gbk + std::strlen(gbk)
                                                       : static_cast<const char*>(std::memchr(gbk, 0, maxBytes));
  const std::size_t length = end ? static_cast<std::size_t>(end - gbk) : maxBytes;
  return platform::ToWide(std::string_view(gbk, length), platform::kCodePageGbk);
}

void CopyWideTo(const std::wstring& text, wchar_t* out, std::size_t count) {
  if (!out || count == 0) return;
  const std::size_t n = std::min(text.size(), count - 1);
  std::copy_n(text.data(), n, out);
  out[n] = 0;
}

void DecodeNameTo(const char* gbk, std::size_t maxBytes, wchar_t* out, std::size_t count) {
  if (!out || count == 0) return;
  CopyWideTo(DecodeName(gbk, maxBytes), out, count);
}

}  // namespace korvane::common
