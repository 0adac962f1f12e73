// The updater's log, WorkDir/log/tvupdate.log: one UTF-8 line per event,
// "[hh:mm:ss mmm]\t\t" + text + "\r\n", flushed as it is written.
#pragma once
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace updatefetcher {

class UpdateLog {
 public:
  static UpdateLog& Instance();
  // Opens (appending) <workDir>/log/tvupdate.log (a log open on another
  // folder is closed first; the same one stays open); false when it cannot.
  bool Open(const std::string& workDir);
  void Close();
  // Text is UTF-8. Lines before Open go to standard error alone.
  void Line(std::string_view text);
  const std::string& Path() const { return path_; }

 private:
  std::mutex mutex_;  // guards file_
  std::FILE* file_ = nullptr;
  std::string path_;
};

// Outside text for a log line: control bytes become '?', at most 200 bytes.
std::string Printable(std::string_view text);

inline void Log(std::string_view text) { UpdateLog::Instance().Line(text); }

}  // namespace updatefetcher
