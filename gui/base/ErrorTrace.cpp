/*
 * Appends time-stamped lines to a text file whose path is settled on first use and then kept.
 * ErrorTrace formats its message before taking the lock, then picks the path if there is none yet
 * and writes under the lock. Setting a folder empties the path, so the next line starts a new file
 * name. A failed mkdir or open drops the line without telling the caller.
 */
#include "ErrorTrace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/Process.h"

namespace vorn {
namespace {

std::mutex& TraceLock() {
  // Never deleted, so a trace written while static destructors run still finds its lock.
  static std::mutex* lock = new std::mutex();
  return *lock;
}
std::string& TraceFolder() {  // guarded by TraceLock()
  static std::string* folder = new std::string();
  return *folder;
}
std::string& TracePath() {  // guarded by TraceLock()
  static std::string* path = new std::string();
  return *path;
}

}  // namespace

const std::string& InstallFolder() {
  static const std::string* folder = new std::string(platform::ModuleFolderOf(reinterpret_cast<const void*>(&InstallFolder)));
  return *folder;
}

void SetErrorTraceFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(TraceLock());
  TraceFolder() = folder;
  TracePath().clear();
}

std::string ErrorTracePath() {
  std::lock_guard<std::mutex> guard(TraceLock());
  return TracePath();
}

void ErrorTrace(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);

  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);

  std::lock_guard<std::mutex> guard(TraceLock());
  std::string& path = TracePath();
  if (path.empty()) {
    std::string folder = TraceFolder();
    if (folder.empty()) {
      // The parent (the installation's log folder) must exist already.
      folder = InstallFolder() + "/log/VornLib";
    }
    // Creates only the last folder level. On failure the path stays empty, so the next line tries
    // again.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return;
    char name[64];
    // 5 March 2024, 09:07:02 gives "/Error 2024-03-05 090702.txt".
    snprintf(name, sizeof name, "/Error %04d-%02d-%02d %02d%02d%02d.txt", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    path = folder + name;
  }
  char line[1200];
  int n = snprintf(line, sizeof line, "[%04d-%02d-%02d %02d:%02d:%02d] %s\r\n", local.tm_year + 1900,
                   local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, message);
  if (n < 0) return;
  // snprintf returns the length it wanted, which may exceed what the buffer holds.
  if (size_t(n) >= sizeof line) n = int(sizeof line - 1);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;  // the line is lost, as a trace that cannot open is
  ssize_t written = write(fd, line, size_t(n));
  (void)written;
  close(fd);
}

}  // namespace vorn
