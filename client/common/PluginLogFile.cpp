/*
 * Appends time-stamped lines to a plug-in's log file, opening and closing it for each line. Once
 * passes new texts on to Line, which fetches the folder under one mutex and then writes under the
 * other, so the two are never held together.
 */
#include "PluginLogFile.h"

#include <cstdio>
#include <ctime>

#include "platform/Process.h"

namespace korvane::common {

void AppendLogLine(const std::string& programFolder, const char* name, const char* text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
  std::FILE* file =
      programFolder.empty() ? nullptr : std::fopen((programFolder + "/log/" + name + ".log").c_str(), "a");
  // A missing log folder makes fopen fail, which also sends the line to stderr.
  std::fprintf(file ? file : stderr, "[%s] %s\n", stamp, text);
  if (file) std::fclose(file);
}

std::string PluginLog::Folder() {
  std::lock_guard<std::mutex> guard(folderLock_);
  if (folder_.empty()) folder_ = platform::ExecutableFolder();
  return folder_;
}

void PluginLog::SetFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(folderLock_);
  folder_ = folder;
}

void PluginLog::Line(const char* text) {
  const std::string folder = Folder();
  std::lock_guard<std::mutex> guard(lineLock_);
  AppendLogLine(folder, name_, text);
}

void PluginLog::Once(const std::string& what, const char* suffix) {
  {
    // Released before Line, which takes this same non-recursive mutex; keeping it would deadlock.
    std::lock_guard<std::mutex> guard(lineLock_);
    if (!logged_.insert(what).second) return;
  }
  Line((what + suffix).c_str());
}

}  // namespace korvane::common
