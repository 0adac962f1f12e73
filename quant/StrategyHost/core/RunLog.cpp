// The run log: failures from before the regular log paths work, one small
// GBK file per process in the installation's log/Zudev folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Strategy.h"
#include "TimeText.h"

namespace korvane::strategyhost {

std::string CStrategy::RunLogPath() {
  std::lock_guard<std::mutex> lock(runLogMutex_);
  return runLogPath_;
}

void CStrategy::WriteRunLog(std::string_view gbk) {
  if (Stopped()) return;
  std::lock_guard<std::mutex> lock(runLogMutex_);
  if (runLogPath_.empty()) {
    std::string folder = programFolder_ + "/../log/Zudev/";
    ::mkdir(folder.c_str(), 0755);  // one level: log itself must exist
    runLogPath_ = folder + quant::FormatString("%u-%u.txt", args_.StrategyId, ownPid_);
  }
  char time[21];
  quant::NowText(time);
  std::string line = "[" + std::string(time) + "] " + std::string(gbk);
  // At most 2,047 bytes with the line end, cut at a whole character.
  line = std::string(CutGbk(line, 2045)) + "\r\n";
  int fd = ::open(runLogPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t w = ::write(fd, line.data(), line.size());
  (void)w;
  ::close(fd);
}

}  // namespace korvane::strategyhost
