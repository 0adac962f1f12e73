/*
 * Turns any text into a file name by writing bytes other than ASCII letters, digits, '_', '-' and
 * '.' as %XX; '%' is escaped too, so different texts give different names.
 */
#include "platform/FileName.h"

namespace platform {

std::string SafeFileName(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // "." and ".." name directories, so dots alone are escaped: ".." gives "%2E%2E".
  const bool onlyDots = !text.empty() && text.find_first_not_of('.') == std::string_view::npos;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || (c == '.' && !onlyDots);
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace platform
