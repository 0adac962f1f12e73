#include "Log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace simfront {

void Log(const std::string& line) {
  static std::mutex lock;  // one line at a time
  char stamp[32];
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  std::lock_guard<std::mutex> g(lock);
  std::fprintf(stderr, "%s simfront %s\n", stamp, line.c_str());
}

}  // namespace simfront
