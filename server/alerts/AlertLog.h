// PriceWatch's text log, log/PriceWatch.log in the server folder: one
// "[time] [level] text" line per call, appended and closed at once so that
// no line is lost when the server process ends abruptly.
#pragma once
#include <mutex>
#include <string>

namespace pricewatch {

class AlertLog {
 public:
  void SetFolder(const std::string& serverFolder);
  void Info(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Warn(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  void Write(const char* level, const char* format, __builtin_va_list args);
  std::mutex mutex_;  // serialises the lines and guards path_
  std::string path_;
};

}  // namespace pricewatch
