// The stock codes of the contract table, written once a run to a text file
// when the base data is complete. Setting `savestockcode` of
// VornApi.Default.pub: 0 off; 1 every stock code; any other value only the
// codes that have no contract name.
#pragma once
#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace marketfeed {

class StockCodeFile {
 public:
  explicit StockCodeFile(int setting) : setting_(setting) {}

  void SetSetting(int setting) {
    std::lock_guard<std::mutex> lock(mutex_);
    setting_ = setting;
  }
  int Setting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return setting_;
  }
  // A contract entering the table: kept while the setting is on when its
  // exchange is SSE or SZSE and its commodity type is not an option's ('O').
  void Note(const std::string& code, const std::string& exchange, char commodityType);
  // Writes the kept codes, one a line ended by CR LF, to `path` (replacing
  // it): all of them with setting 1, else those for which hasName is false.
  // Then the setting is 0 for the rest of the run. False when the setting
  // is off (nothing written) or the file cannot be written (error says why).
  bool WriteOnce(const std::string& path, const std::function<bool(const std::string&)>& hasName,
                 std::string* error);

 private:
  mutable std::mutex mutex_;
  int setting_;
  std::set<std::string> codes_;
};

}  // namespace marketfeed
