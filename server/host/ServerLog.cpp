/*
 * Each line is built in full before the mutex is taken, so the lock covers just the open, the
 * write and the close, and lines from different threads cannot mix. LogFormat renders its text and
 * passes it to WriteLog, which applies the length limit and the time stamp for both.
 */
#include "ServerLog.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace servicehost {
namespace {

constexpr size_t kMaxMessage = 2047;

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

}  // namespace

void FormatLocalTime(char out[21]) {
  const std::tm tm = LocalNow();
  std::snprintf(out, 21, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
}

ServerLog::ServerLog(const std::string& programFolder, const void* owner) {
  std::string folder = programFolder + "/log/";
  ::mkdir(folder.c_str(), 0755);
  // mkdir makes one level at a time, so "log" has to come before "Server". The results are ignored
  // because the folders exist from the second run on.
  folder += "Server/";
  ::mkdir(folder.c_str(), 0755);
  const std::tm tm = LocalNow();
  char name[96];
  std::snprintf(name, sizeof(name), "Data %04d-%02d-%02d %02d%02d%02d %lx.txt", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(owner)));
  path_ = folder + name;
}

void ServerLog::WriteLog(const char* message) {
  char time[21];
  FormatLocalTime(time);
  std::string line;
  line.reserve(32 + kMaxMessage);
  line += '[';
  line += time;
  line += "] ";
  if (message != nullptr) line.append(message, strnlen(message, kMaxMessage));
  line += "\r\n";
  std::lock_guard<std::mutex> lock(mutex_);
  if (FILE* f = std::fopen(path_.c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

void ServerLog::LogFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  // The first pass only measures, and it uses up its va_list, hence the copy. An empty or failed
  // rendering leaves a single zero byte, so a line with no text is still logged.
  const int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::vector<char> text(needed > 0 ? static_cast<size_t>(needed) + 1 : 1, '\0');
  if (needed > 0) std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  WriteLog(text.data());
}

}  // namespace servicehost
