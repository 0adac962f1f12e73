// ReplayFeed's log: callers hand over lines (UTF-16) and return at once; a
// log thread that lives as long as the log writes them, GBK, into rotating
// text files "<opening time>.txt", "<opening time>1.txt" ... of its folder.
// A writer never waits for the file: when the pending lines fill the buffer
// the line is dropped and counted.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace replayfeed {

class ReplayLog {
 public:
  static constexpr std::size_t kMaxRecord = 4096;  // bytes of a line's text with its terminator
  static constexpr std::size_t kBufferBytes = 3 * 1048565;
  static constexpr std::uint64_t kMaxFileBytes = 100ull * 1024 * 1024;
  static constexpr int kFilesKept = 5;

  // startThread false: nothing is written until Drain is called (tests).
  explicit ReplayLog(std::string folder, std::uint64_t maxFileBytes = kMaxFileBytes,
                     std::size_t bufferBytes = kBufferBytes, bool startThread = true);
  ~ReplayLog();

  // False when the line was dropped (buffer full).
  bool Write(std::u16string_view text);
  // Writes what is pending on the calling thread (without a log thread), or
  // waits until the log thread has written it; false on timeout.
  bool Drain(int timeoutMs = 20000);
  std::uint64_t Dropped() const;
  std::string CurrentFile() const;

 private:
  void Run();
  void WriteLines(std::deque<std::string>& lines);
  void Open();
  void Rotate();

  const std::string folder_;
  const std::uint64_t maxFileBytes_;
  const std::size_t bufferBytes_;
  mutable std::mutex mutex_;
  std::condition_variable ready_, written_;
  std::deque<std::string> pending_;
  std::size_t pendingBytes_ = 0;
  std::uint64_t dropped_ = 0, queued_ = 0, done_ = 0;
  bool stop_ = false;
  std::thread thread_;
  // Owned by the writing thread.
  std::string base_;
  std::FILE* file_ = nullptr;
  std::mutex fileMutex_;
};

// The first characters of a GBK text that fit max bytes, never splitting a
// double-byte character.
std::size_t GbkPrefix(std::string_view gbk, std::size_t max);

}  // namespace replayfeed
