// QuantLink's own text log: every part of the plug-in hands a line to the
// log queue, and one log thread writes the lines (GBK) to
// <program folder>/log/QuantLink/<yyyymmddhhmm>.txt, one file per start to
// the minute. A full file (the size limit, 100 MiB) becomes ...1.txt
// (replacing an older one) and a fresh file is started.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "EventQueue.h"

namespace korvane::quantlink {

// The local time of a line or of the file name.
using LogClock = std::function<std::tm()>;
std::tm LocalNow();

class QuantLinkLog {
 public:
  static constexpr std::uint32_t kLimitMiB = 100;

  // Builds the names from the clock's minute and opens the file (creating
  // the QuantLink folder below the program folder's log folder).
  QuantLinkLog(const std::string& programFolder, std::uint32_t limitMiB = kLimitMiB, LogClock clock = LocalNow);
  ~QuantLinkLog();
  QuantLinkLog(const QuantLinkLog&) = delete;
  QuantLinkLog& operator=(const QuantLinkLog&) = delete;

  // "[y\m\d h.m.s] " + text and a line end; rotates once the file reaches
  // the limit. Dropped while the file cannot be opened.
  void WriteLine(const char* gbkText);
  const std::string& BasePath() const { return base_; }
  bool IsOpen() const { return file_ != nullptr; }

 private:
  void Rotate();

  std::string folder_;
  std::string base_;  // folder + "/" + time stamp, no extension
  std::uint64_t limitBytes_;
  LogClock clock_;
  std::FILE* file_ = nullptr;
};

// The log queue (three buffers of 1 MiB) and its thread.
class LogPipeline {
 public:
  static constexpr std::uint32_t kLogKind = 11;
  static constexpr std::size_t kMaxChars = 32741;

  LogPipeline(const std::string& programFolder, std::uint32_t limitMiB = QuantLinkLog::kLimitMiB);
  ~LogPipeline();
  LogPipeline(const LogPipeline&) = delete;
  LogPipeline& operator=(const LogPipeline&) = delete;

  // Any thread: the text as one GBK line (cut to 32,741 characters). Waits
  // only while every buffer is full; without a log thread the line is
  // dropped and the caller never waits.
  void Log(const std::wstring& text);
  // Writes what is queued, then ends the thread (idempotent).
  void Stop();
  bool Running() const { return running_.load(); }

 private:
  void Run(std::string programFolder, std::uint32_t limitMiB);

  std::unique_ptr<quant::EventQueue> queue_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::mutex stopMutex_;
};

}  // namespace korvane::quantlink
