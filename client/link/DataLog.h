// A line log of ClientLink: "[%s] %s\r\n" with the local time, each line
// cut at 2,047 bytes and appended under the log's own lock. Used for the data
// log (kept open) and the pipe log (opened per line).
#pragma once
#include <cstdio>
#include <mutex>
#include <string>

namespace clientlink {

// "<client folder>/log/ClientLink/", created when missing.
std::string LinkLogFolder(const std::string& clientFolder);
// The local time as "%04d-%02d-%02d %02d:%02d:%02d".
std::string LocalTimeText();

class TDataLog {
 public:
  // keepOpen: open once for appending (lines are dropped when it cannot be
  // opened); otherwise the file is opened for every line.
  TDataLog(std::string path, bool keepOpen);
  ~TDataLog();
  TDataLog(const TDataLog&) = delete;
  TDataLog& operator=(const TDataLog&) = delete;

  void Write(const char* text);
  void Close();  // later lines are dropped
  const std::string& Path() const { return path_; }

 private:
  const std::string path_;
  const bool keepOpen_;
  std::mutex mutex_;  // guards file_ and closed_
  FILE* file_ = nullptr;
  bool closed_ = false;
};

}  // namespace clientlink
