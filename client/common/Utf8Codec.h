// UTF-8 <-> wide text for the places that name UTF-8: JSON settings files,
// plate and exchange names from the server, the quote frames' texts. Every
// Unicode character is coded, four-byte forms included; a broken or
// over-long sequence, a lone surrogate and a code point past U+10FFFF become
// U+FFFD, so what is written is always valid UTF-8 (JSON readers refuse
// anything else).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::common {

std::wstring Utf8ToWideString(std::string_view utf8);
// Null gives the empty text.
std::wstring Utf8ToWideString(const char* utf8);
std::string WideToUtf8String(std::wstring_view wide);
std::string WideToUtf8String(const wchar_t* wide);

// Converts into a fixed buffer of `count` characters, cut to count - 1 and
// always terminated (nothing for count 0).
void Utf8ToWideBuf(const char* utf8, wchar_t* out, std::size_t count);

}  // namespace korvane::common
