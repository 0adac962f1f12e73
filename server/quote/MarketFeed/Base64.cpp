/*
 * Converts between bytes and base64 text in groups of three bytes to four characters, both ways
 * through one 24-bit value per group.
 */
#include "Base64.h"

namespace marketfeed {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(const std::uint8_t* bytes, std::size_t n) {
  std::string out;
  // Rounds up to whole groups, so 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters, the exact
  // length.
  out.reserve((n + 2) / 3 * 4);
  for (std::size_t i = 0; i < n; i += 3) {
    const std::uint32_t b0 = bytes[i];
    const std::uint32_t b1 = i + 1 < n ? bytes[i + 1] : 0;
    const std::uint32_t b2 = i + 2 < n ? bytes[i + 2] : 0;
    const std::uint32_t v = (b0 << 16) | (b1 << 8) | b2;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back(i + 2 < n ? kAlphabet[v & 63] : '=');
  }
  return out;
}

int Base64Decode(const char* text, std::size_t n, std::vector<std::uint8_t>* out) {
  // The output is emptied even when the input is refused, and after a bad group it still holds the
  // bytes decoded before it.
  out->clear();
  if (n % 4 != 0 || (n > 0 && text == nullptr)) return kBase64Invalid;
  out->reserve(n / 4 * 3);
  for (std::size_t i = 0; i < n; i += 4) {
    const auto* g = reinterpret_cast<const unsigned char*>(text + i);
    const int a = Value(g[0]), b = Value(g[1]);
    if (a < 0 || b < 0) return kBase64Invalid;
    int bytes = 3;
    int c = 0, d = 0;
    // Padding is judged per group: "QQ==" has a = b = 16, so v is 0x410000 and one byte, 0x41,
    // comes out.
    if (g[2] == '=') {
      if (g[3] != '=') return kBase64Invalid;
      bytes = 1;
    } else {
      c = Value(g[2]);
      if (c < 0) return kBase64Invalid;
      if (g[3] == '=') {
        bytes = 2;
      } else {
        d = Value(g[3]);
        if (d < 0) return kBase64Invalid;
      }
    }
    // Bits below the last byte kept are dropped unchecked, so "QR==" gives 0x41 too.
    const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
    out->push_back(static_cast<std::uint8_t>(v >> 16));
    if (bytes > 1) out->push_back(static_cast<std::uint8_t>(v >> 8));
    if (bytes > 2) out->push_back(static_cast<std::uint8_t>(v));
  }
  return 0;
}

}  // namespace marketfeed
