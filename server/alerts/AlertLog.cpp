/*
 * Each level method packs its arguments for Write, which builds the whole line in a stack buffer
 * before taking the lock, then appends it to the file, or sends it to stderr while no folder is
 * set or the file does not open.
 */
#include "AlertLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace pricewatch {

void AlertLog::SetFolder(const std::string& serverFolder) {
  const std::string folder = serverFolder + "/log";
  ::mkdir(folder.c_str(), 0755);
  std::lock_guard<std::mutex> lock(mutex_);
  path_ = folder + "/PriceWatch.log";
}

void AlertLog::Write(const char* level, const char* format, va_list args) {
  char line[2048];
  const time_t now = ::time(nullptr);
  struct tm local;
  ::localtime_r(&now, &local);
  int n = static_cast<int>(std::strftime(line, 32, "[%Y-%m-%d %H:%M:%S] ", &local));
  n += std::snprintf(line + n, sizeof(line) - n, "%s ", level);
  // One byte less than the room left is offered, so a cut text still leaves space for the newline.
  // After a 26-byte prefix the size is 2021, at most 2020 characters land, and the newline goes to
  // index 2046.
  const int text = std::vsnprintf(line + n, sizeof(line) - n - 1, format, args);
  if (text < 0) return;
  n = std::min<int>(n + text, static_cast<int>(sizeof(line)) - 2);
  line[n++] = '\n';
  std::lock_guard<std::mutex> lock(mutex_);
  const int fd = path_.empty() ? -1 : ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    // The newline took the place of the terminating zero, so the length has to be passed.
    std::fprintf(stderr, "PriceWatch: %.*s", n, line);
    return;
  }
  for (int done = 0; done < n;) {
    const ssize_t w = ::write(fd, line + done, static_cast<size_t>(n - done));
    if (w <= 0) break;
    done += static_cast<int>(w);
  }
  ::close(fd);
}

#define PRICEWATCH_LOG_LEVEL(name, tag)        \
  void AlertLog::name(const char* format, ...) { \
    va_list args;                              \
    va_start(args, format);                    \
    Write(tag, format, args);                  \
    va_end(args);                              \
  }
PRICEWATCH_LOG_LEVEL(Info, "[I]")
PRICEWATCH_LOG_LEVEL(Warn, "[W]")
PRICEWATCH_LOG_LEVEL(Error, "[E]")
#undef PRICEWATCH_LOG_LEVEL

}  // namespace pricewatch
