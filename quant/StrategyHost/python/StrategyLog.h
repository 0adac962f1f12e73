// The strategy's log file, written by the engine's log thread alone:
// <program folder>/../log/StrategyLog/<yyyymmddHHMM>_<id>_<name>.txt, one
// GBK line a call behind "[y\m\d h.m.s] ", flushed each time, rotated at
// its size limit into five numbered backups.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace korvane::strategyhost {

class StrategyLog {
 public:
  static constexpr std::uint64_t kDefaultLimit = 100ull * 1024 * 1024;
  static constexpr int kBackups = 5;

  // name: the strategy name (UTF-8), made safe for a file name.
  StrategyLog(const std::string& programFolder, std::uint32_t strategyId, const std::string& name,
              std::uint64_t limitBytes = kDefaultLimit);
  ~StrategyLog();
  StrategyLog(const StrategyLog&) = delete;
  StrategyLog& operator=(const StrategyLog&) = delete;

  void Write(const std::string& gbkText);
  void Rotate();
  // "<folder>/<time>_<id>_<name>": the file is this plus ".txt", backup k
  // this plus k and ".txt".
  const std::string& BaseName() const { return base_; }
  std::string Path() const { return base_ + ".txt"; }

 private:
  std::string base_;
  std::uint64_t limit_;
  std::FILE* file_ = nullptr;
};

}  // namespace korvane::strategyhost
