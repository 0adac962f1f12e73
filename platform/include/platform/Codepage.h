// Code-page conversions with the system's semantics: a character the target
// cannot represent becomes '?' and the conversion still succeeds; only a
// destination buffer that is too small fails, and then nothing is written.
// Narrow text in records, pipes, logs and files is GBK unless said otherwise.
//
// Invalid input: a narrow source is decoded as far as it is valid; each
// invalid byte becomes '?' when the source is GBK or Big5 (a well-formed
// double-byte pair without a mapping gives one '?') and U+FFFD when it is
// UTF-8. A wide character that is not a Unicode scalar value becomes '?' in
// GBK/Big5 and U+FFFD in UTF-8. GBK's user-defined areas have no mapping
// here and read as '?'. Safe to call from any thread.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum : unsigned {
  kCodePageGbk = 936,
  kCodePageBig5 = 950,
  kCodePageUtf8 = 65001,
};

// Whole-string forms. An unknown code page (0, the ANSI page, among them)
// is treated as GBK.
std::wstring ToWide(std::string_view text, unsigned codePage = kCodePageGbk);
std::string FromWide(std::wstring_view text, unsigned codePage = kCodePageGbk);
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// UTF-16 exists only at the boundaries that call for it (files, record fields).
// A lone surrogate keeps its value in both directions, as it would in a
// Windows wide string; a wide character beyond U+10FFFF becomes U+FFFD.
std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view text);

// Buffer forms in the manner of MultiByteToWideChar/WideCharToMultiByte.
// srcLen < 0: src is zero-terminated and the terminator is converted too.
// srcLen == 0 or src == nullptr: returns 0.
// dst == nullptr or dstCount == 0: returns the units needed.
// Otherwise returns the units written, or 0 when dst is too small (and then
// dst is left untouched).
int NarrowToWide(unsigned codePage, const char* src, int srcLen, wchar_t* dst, int dstCount);
int WideToNarrow(unsigned codePage, const wchar_t* src, int srcLen, char* dst, int dstSize);

// Bounded copy of wide text into a fixed narrow field: converts, cuts at a
// whole character so the field stays zero-terminated, zero-fills the rest.
void CopyToField(char* field, size_t fieldSize, std::wstring_view text, unsigned codePage = kCodePageGbk);
// The same for text already in the field's code page: never splits a
// double-byte (or UTF-8) character at the cut.
void CopyTextToField(char* field, size_t fieldSize, std::string_view text, unsigned codePage = kCodePageGbk);

}  // namespace platform
