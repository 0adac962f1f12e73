#include "UpdateLog.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>

namespace updatefetcher {

UpdateLog& UpdateLog::Instance() {
  static UpdateLog log;
  return log;
}

bool UpdateLog::Open(const std::string& workDir) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string folder = workDir + "/log";
  if (file_ != nullptr && path_ == folder + "/tvupdate.log") return true;  // open already
  if (file_ != nullptr) std::fclose(file_);
  ::mkdir(folder.c_str(), 0700);
  path_ = folder + "/tvupdate.log";
  file_ = std::fopen(path_.c_str(), "ab");
  return file_ != nullptr;
}

void UpdateLog::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void UpdateLog::Line(std::string_view text) {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm t{};
  localtime_r(&now.tv_sec, &t);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d %03d]\t\t", t.tm_hour, t.tm_min, t.tm_sec,
                int(now.tv_usec / 1000));
  std::string line = stamp;
  line.append(text);
  line.append("\r\n");
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ == nullptr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

std::string Printable(std::string_view text) {
  std::string out(text.substr(0, 200));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

}  // namespace updatefetcher
