/*
 * Converts between UTF-8 and wide text one code point at a time. DecodeOne uses up at least one
 * byte per call, which is what ends the decoding loop. A decoded code point goes into a single
 * wchar_t, so characters past U+FFFF need the 32-bit wchar_t of Linux; surrogate pairs are joined
 * on the way to UTF-8 only.
 */
#include "Utf8Codec.h"

#include <algorithm>

namespace korvane::common {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// One character from text[i...]; advances i past the bytes it used (a
// broken sequence uses its lead byte only, so the next character is found).
char32_t DecodeOne(std::string_view text, std::size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t cp;
  char32_t minimum;
  // C0 and C1 could only start over-long forms, and F5 upwards lies past U+10FFFF; these and stray
  // continuation bytes reach the last branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return kReplacement;
  }
  // The sequence cannot be complete. Its continuation bytes go with the lead, so a final E4 B8
  // gives one U+FFFD, not two.
  if (i + extra > text.size()) {
    while (i < text.size() && IsContinuation(static_cast<unsigned char>(text[i]))) ++i;
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[i + k]);
    if (!IsContinuation(c)) {
      // Skips the k good continuation bytes but not the offending one: F0 9F 41 42 gives U+FFFD,
      // A, B.
      i += k;
      return kReplacement;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += extra;
  // Rejected after all its bytes are used: E0 80 AF yields 0x2F, below the minimum 0x800, and
  // becomes a single U+FFFD.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

void EncodeOne(char32_t cp, std::string& out) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::wstring Utf8ToWideString(std::string_view utf8) {
  std::wstring out;
  // Enough for any input, since each character uses at least one byte.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) out += static_cast<wchar_t>(DecodeOne(utf8, i));
  return out;
}

std::wstring Utf8ToWideString(const char* utf8) { return utf8 ? Utf8ToWideString(std::string_view(utf8)) : std::wstring(); }

std::string WideToUtf8String(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size() * 3);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t cp = static_cast<char32_t>(wide[i]);
    // A UTF-16 pair that reached a wide text unjoined is joined here.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size()) {
      const char32_t low = static_cast<char32_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A half without its partner goes on
        // unchanged, and EncodeOne replaces it.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    EncodeOne(cp, out);
  }
  return out;
}

std::string WideToUtf8String(const wchar_t* wide) { return wide ? WideToUtf8String(std::wstring_view(wide)) : std::string(); }

void Utf8ToWideBuf(const char* utf8, wchar_t* out, std::size_t count) {
  if (!out || count == 0) return;
  // A null utf8 becomes an empty text here, so out still gets its terminator.
  const std::wstring wide = Utf8ToWideString(utf8);
  const std::size_t n = std::min(wide.size(), count - 1);
  std::copy_n(wide.data(), n, out);
  out[n] = 0;
}

}  // namespace korvane::common
