/*
 * Appends time-stamped lines to a strategy's log file and rotates it by size. The constructor
 * fixes the base name, from which the file's and the backups' names are made; Write checks the
 * size after each line and calls Rotate.
 */
#include "StrategyLog.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/FileName.h"

namespace korvane::strategyhost {

StrategyLog::StrategyLog(const std::string& programFolder, std::uint32_t strategyId, const std::string& name,
                         std::uint64_t limitBytes)
    : limit_(limitBytes) {
  const std::string folder = programFolder + "/../log/StrategyLog";
  ::mkdir(folder.c_str(), 0755);  // one level; an existing folder is fine
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min);
  base_ = folder + "/" + stamp + "_" + std::to_string(strategyId) + "_" + platform::SafeFileName(name);
  // When the open fails, file_ stays null and Write does nothing.
  file_ = std::fopen(Path().c_str(), "ab");
}

StrategyLog::~StrategyLog() {
  if (file_) std::fclose(file_);
}

void StrategyLog::Write(const std::string& gbkText) {
  if (!file_) return;
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  std::fprintf(file_, "[%d\\%d\\%d %d.%d.%d] ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
               t.tm_sec);
  std::fwrite(gbkText.data(), 1, gbkText.size(), file_);
  std::fputc('\n', file_);
  // fstat sees just what has left the buffer, so the flush must come first.
  std::fflush(file_);
  struct stat st{};
  // Compared in whole KiB: the default limit is 102400.
  if (::fstat(fileno(file_), &st) == 0 && static_cast<std::uint64_t>(st.st_size) / 1024 >= limit_ / 1024) Rotate();
}

void StrategyLog::Rotate() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  // From the highest down, 4 to 5 first, so that no backup overwrites one not yet moved; the old
  // fifth is replaced.
  for (int k = kBackups - 1; k >= 1; --k) {
    const std::string from = base_ + std::to_string(k) + ".txt";
    struct stat st{};
    if (::stat(from.c_str(), &st) == 0) std::rename(from.c_str(), (base_ + std::to_string(k + 1) + ".txt").c_str());
  }
  std::rename(Path().c_str(), (base_ + "1.txt").c_str());
  file_ = std::fopen(Path().c_str(), "ab");
}

}  // namespace korvane::strategyhost
