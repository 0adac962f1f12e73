// What the trade fakes share: a trace file (KORVANE_TRADE_TRACE) to which
// every call they serve appends one line, hex dumps of records, and list
// sizes taken from the environment.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tradefake {

inline void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Trace(const char* format, ...) {
  const char* path = std::getenv("KORVANE_TRADE_TRACE");
  if (path == nullptr || *path == '\0') return;
  std::string line(4096, '\0');
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line.data(), line.size(), format, args);
  va_end(args);
  if (n < 0) return;
  if (n >= static_cast<int>(line.size())) {
    line.resize(static_cast<size_t>(n) + 1);
    va_start(args, format);
    std::vsnprintf(line.data(), line.size(), format, args);
    va_end(args);
  }
  line.resize(static_cast<size_t>(n));
  line += '\n';
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ssize_t written = ::write(fd, line.data(), line.size());
  (void)written;
  ::close(fd);
}

inline std::string Hex(const void* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

inline int EnvCount(const char* name, int fallback = 0) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

inline const char* Text(const char* text) { return text != nullptr ? text : "(null)"; }

template <size_t N>
void Put(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

}  // namespace tradefake
