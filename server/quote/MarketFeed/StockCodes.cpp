/*
 * Stock codes gather in a sorted set without duplicates until one call takes them out and writes
 * them to disk; the setting, under the same mutex as the set, gates both steps.
 */
#include "StockCodes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace marketfeed {

void StockCodeFile::Note(const std::string& code, const std::string& exchange, char commodityType) {
  if (code.empty() || commodityType == 'O' || (exchange != "SSE" && exchange != "SZSE")) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (setting_ != 0) codes_.insert(code);
}

bool StockCodeFile::WriteOnce(const std::string& path, const std::function<bool(const std::string&)>& hasName,
                              std::string* error) {
  std::set<std::string> codes;
  int setting;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    setting = setting_;
    if (setting == 0) return false;
    // Cleared in the same locked step that takes the codes, so of two concurrent callers only one
    // writes; hasName and the file work then run unlocked.
    setting_ = 0;
    codes.swap(codes_);
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    if (error != nullptr) *error = path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  for (const std::string& code : codes) {
    if (setting != 1 && hasName && hasName(code)) continue;
    ok = ok && std::fprintf(f, "%s\r\n", code.c_str()) >= 0;
  }
  // fclose stands first so that it runs even after a failed line; buffered output may fail only
  // here.
  ok = std::fclose(f) == 0 && ok;
  if (!ok && error != nullptr) *error = path + ": write failed";
  return ok;
}

}  // namespace marketfeed
