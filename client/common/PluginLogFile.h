// A client plug-in's own log file, log/<name>.log beside the program: each
// line stamped with the local time and written at once (appended and
// closed), so that a line can be read while the program runs. Without a
// folder the line goes to stderr. Callers serialise their lines.
#pragma once
#include <mutex>
#include <set>
#include <string>

namespace korvane::common {

void AppendLogLine(const std::string& programFolder, const char* name, const char* text);

// A plug-in's installation folder (the running program's, unless a test
// sets another) and its log: lines serialised, a "not built" line once per
// text. Any thread.
class PluginLog {
 public:
  explicit PluginLog(const char* name) : name_(name) {}
  std::string Folder();
  void SetFolder(const std::string& folder);
  void Line(const char* text);
  // Writes "<what><suffix>" the first time `what` is given.
  void Once(const std::string& what, const char* suffix);

 private:
  const char* name_;
  std::mutex folderLock_;  // guards folder_
  std::string folder_;
  std::mutex lineLock_;  // serialises the lines; guards logged_
  std::set<std::string> logged_;
};

}  // namespace korvane::common
