#include "PluginLogFile.h"

#include <cstdio>
#include <ctime>

namespace korvane::common {

void AppendLogLine(const std::string& programFolder, const char* name, const char* text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
  std::FILE* file =
      programFolder.empty() ? nullptr : std::fopen((programFolder + "/log/" + name + ".log").c_str(), "a");
  std::fprintf(file ? file : stderr, "[%s] %s\n", stamp, text);
  if (file) std::fclose(file);
}

}  // namespace korvane::common
