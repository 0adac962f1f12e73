/*
 * The variadic wrappers hand their va_list to one helper that turns a cut or failed vsnprintf into
 * an empty buffer and -1, and StrCpy11 applies the same all-or-nothing rule to an 11-byte field.
 */
#include "SmallOps.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace autoorder {

namespace {

int FormatInto(char* buffer, std::size_t size, const char* format, std::va_list args) {
  if (buffer == nullptr || size == 0) return -1;
  if (format == nullptr) {
    buffer[0] = '\0';
    return -1;
  }
  const int n = std::vsnprintf(buffer, size, format, args);
  // vsnprintf returns the length the whole text needs, without its terminator, so n equal to size
  // already means a cut: 511 characters fit in 512 bytes, 512 do not.
  if (n < 0 || std::size_t(n) >= size) {
    buffer[0] = '\0';
    return -1;
  }
  return n;
}

}  // namespace

int SPrintfN(char* buffer, std::size_t size, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int n = FormatInto(buffer, size, format, args);
  va_end(args);
  return n;
}

int FormatText512(char (&buffer)[kText512], const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int n = FormatInto(buffer, kText512, format, args);
  va_end(args);
  return n;
}

int FormatPath(char (&buffer)[kPath1024], const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int n = FormatInto(buffer, kPath1024, format, args);
  va_end(args);
  return n;
}

int StrCpy11(char* field11, const char* source) {
  if (field11 == nullptr) return EINVAL;
  field11[0] = '\0';
  if (source == nullptr) return EINVAL;
  // Looks at no more than 11 bytes of the source, so a long one is refused without being read to
  // its end.
  const std::size_t length = strnlen(source, kField11);
  if (length >= kField11) return ERANGE;
  std::memcpy(field11, source, length + 1);
  return 0;
}

}  // namespace autoorder
