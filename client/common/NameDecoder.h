// The one decoder of the names ClientLink hands out (commodity, exchange and
// contract names, short codes): GBK bytes, as the pipes carry them. Plate
// names are UTF-8 and go through Utf8Codec instead.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::common {

// Copies a text into a buffer of `count` wide characters, cut to fit and
// always ended (nothing written when count is 0).
void CopyWideTo(const std::wstring& text, wchar_t* out, std::size_t count);

// At most `maxBytes` bytes of the field are read (a fixed record field need
// not be terminated); null gives the empty text.
std::wstring DecodeName(const char* gbk, std::size_t maxBytes = std::string_view::npos);
// Into a buffer of `count` characters, cut to count - 1, always terminated.
void DecodeNameTo(const char* gbk, std::size_t maxBytes, wchar_t* out, std::size_t count);

}  // namespace korvane::common
