/*
 * Builds each log line whole in a stack buffer, then appends it to a file under the server folder.
 * The level methods only pack their arguments for Write, which formats without the lock and takes
 * it for the path and the file. The path is worked out once and kept for later lines.
 */
#include "PluginLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include <platform/Process.h>

namespace standin {

std::string ServerFolder() {
  const std::filesystem::path own = platform::ModuleFolderOf(reinterpret_cast<const void*>(&ServerFolder));
  // Two steps up from the plug-in's folder: /srv/plugins/Foo gives /srv.
  return own.parent_path().parent_path().string();
}

void PluginLog::Write(const char* level, const char* format, va_list args) {
  char line[1024];
  const time_t now = ::time(nullptr);
  struct tm local;
  ::localtime_r(&now, &local);
  int n = static_cast<int>(std::strftime(line, 32, "[%Y-%m-%d %H:%M:%S] ", &local));
  n += std::snprintf(line + n, sizeof(line) - n, "%s ", level);
  const int text = std::vsnprintf(line + n, sizeof(line) - n - 1, format, args);
  if (text < 0) return;
  // vsnprintf returns the length before truncation, so n is capped. After a 26-byte prefix, 2000
  // bytes of text give n = 1022; the newline goes to index 1022 and 1023 bytes are written.
  n = std::min<int>(n + text, static_cast<int>(sizeof(line)) - 2);
  line[n++] = '\n';
  std::lock_guard<std::mutex> lock(mutex_);
  if (path_.empty()) {
    const std::string folder = ServerFolder() + "/log";
    ::mkdir(folder.c_str(), 0755);
    path_ = folder + "/" + name_ + ".log";
  }
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    // The newline has replaced the terminating null, hence the explicit length.
    std::fprintf(stderr, "%s: %.*s", name_, n, line);
    return;
  }
  for (int done = 0; done < n;) {
    const ssize_t w = ::write(fd, line + done, static_cast<size_t>(n - done));
    if (w <= 0) break;
    done += static_cast<int>(w);
  }
  ::close(fd);
}

void PluginLog::Info(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write("[I]", format, args);
  va_end(args);
}

void PluginLog::Warn(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write("[W]", format, args);
  va_end(args);
}

void PluginLog::Error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write("[E]", format, args);
  va_end(args);
}

}  // namespace standin
