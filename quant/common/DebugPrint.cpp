#include "DebugPrint.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace korvane::quant {

bool DebugOutputEnabled() {
  const char* v = std::getenv("KORVANE_DEBUG_OUTPUT");
  return v && std::strcmp(v, "1") == 0;
}

void DebugPrint(const char* format, ...) {
  if (!DebugOutputEnabled()) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0) return;
  size_t len = std::strlen(line);
  std::string out(line, len);
  if (out.empty() || out.back() != '\n') out.push_back('\n');
  // One write per line, so lines of several threads never interleave.
  ssize_t ignored = write(STDERR_FILENO, out.data(), out.size());
  (void)ignored;
}

}  // namespace korvane::quant
