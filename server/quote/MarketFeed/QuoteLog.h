// A text log file of the quote source: "[yyyy-mm-dd hh:mm:ss] text" lines,
// each appended under the log's own lock with the file opened and closed.
// Never give it a password or a key.
#pragma once
#include <mutex>
#include <string>

namespace marketfeed {

class QuoteLog {
 public:
  void SetPath(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = std::move(path);
  }
  void Write(const std::string& text);
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  std::mutex mutex_;
  std::string path_;
};

}  // namespace marketfeed
