#include "DataLog.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>

namespace clientlink {

namespace {
constexpr std::size_t kMaxLine = 2047;
}  // namespace

std::string LinkLogFolder(const std::string& clientFolder) {
  const std::string log = clientFolder + "/log";
  const std::string folder = log + "/ClientLink/";
  ::mkdir(log.c_str(), 0755);
  ::mkdir(folder.c_str(), 0755);
  return folder;
}

std::string LocalTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

TDataLog::TDataLog(std::string path, bool keepOpen) : path_(std::move(path)), keepOpen_(keepOpen) {
  if (keepOpen_) file_ = std::fopen(path_.c_str(), "ab");
}

TDataLog::~TDataLog() { Close(); }

void TDataLog::Write(const char* text) {
  std::string line = "[" + LocalTimeText() + "] " + (text ? text : "") + "\r\n";
  if (line.size() > kMaxLine) line.resize(kMaxLine);
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return;
  if (keepOpen_) {
    if (!file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
    return;
  }
  if (FILE* f = std::fopen(path_.c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

void TDataLog::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace clientlink
