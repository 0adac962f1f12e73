/*
 * Appends time-stamped lines to a text file. Format expands its arguments in two passes and hands
 * the text to Write, which builds the line on the stack and takes the lock just for the path and
 * the file.
 */
#include "QuoteLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

namespace marketfeed {

void QuoteLog::Write(const std::string& text) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char line[2048];
  int n = std::snprintf(line, sizeof line, "[%04d-%02d-%02d %02d:%02d:%02d] ", tm.tm_year + 1900, tm.tm_mon + 1,
                        tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  // A text too long for the line is cut; the line end is always written.
  n += std::snprintf(line + n, sizeof line - n - 1, "%s", text.c_str());
  // snprintf returns the length it wanted, not what it wrote, so a cut text is brought back to
  // 2046, leaving index 2046 for the line end.
  if (n > static_cast<int>(sizeof line) - 2) n = static_cast<int>(sizeof line) - 2;
  line[n++] = '\n';
  std::lock_guard<std::mutex> lock(mutex_);
  if (path_.empty()) return;
  if (std::FILE* f = std::fopen(path_.c_str(), "a")) {
    std::fwrite(line, 1, static_cast<std::size_t>(n), f);
    std::fclose(f);
  }
}

void QuoteLog::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up its argument list, so it gets a copy and `args` stays fresh for the
  // real pass.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (n > 0) {
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    text.assign(buf.data(), static_cast<std::size_t>(n));
  }
  va_end(args);
  Write(text);
}

}  // namespace marketfeed
