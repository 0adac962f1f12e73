// ServiceHost's own log: one plain-text file per run under log/Server of the
// program's folder, one "[time] message\r\n" line per call, written
// synchronously (open, append, close) from any thread.
#pragma once
#include <mutex>
#include <string>

namespace servicehost {

class ServerLog {
 public:
  // Creates <folder>/log/Server and fixes the file name from the local time
  // and the given object address ("Data %04d-%02d-%02d %02d%02d%02d %x.txt").
  ServerLog(const std::string& programFolder, const void* owner);
  ServerLog(const ServerLog&) = delete;
  ServerLog& operator=(const ServerLog&) = delete;

  // Writes the message unchanged (a '%' is not interpreted); at most 2,047
  // characters of it. A file that cannot be opened drops the line.
  void WriteLog(const char* message);
  void LogFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const std::string& path() const { return path_; }

 private:
  std::mutex mutex_;  // serialises the open-write-close of one line
  std::string path_;
};

// The local time as "%04d-%02d-%02d %02d:%02d:%02d" (20 characters + zero).
void FormatLocalTime(char out[21]);

}  // namespace servicehost
