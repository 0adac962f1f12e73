// The text log of a stand-in plug-in: log/<Name>.log in the installation's
// server folder, one "[time] [level] text" line per call, appended and
// closed at once so that no line is lost when the server process is ended.
// Never give it a password or a key.
#pragma once
#include <mutex>
#include <string>

namespace standin {

// The server folder of the installation the calling plug-in lies in
// (<server>/plugins/<Name>/<Name>.so), found from the plug-in's own file so
// that it holds wherever the library is loaded from.
std::string ServerFolder();

class PluginLog {
 public:
  explicit PluginLog(const char* name) : name_(name) {}
  void Info(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Warn(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  void Write(const char* level, const char* format, __builtin_va_list args);
  const char* name_;
  std::mutex mutex_;  // serialises the lines and guards path_
  std::string path_;
};

}  // namespace standin
