// LogService: the log service behind LogClient and LogServer. Channels are
// files <base>/log/<name>.log; records are stamped with a level tag and the
// local time and either written on the caller's thread (direct channels) or
// queued for one writer thread that swaps two queues and writes them out.
#pragma once
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "MemQueue.h"
#include "korvane/LogApi.h"
#include "korvane/Thread.h"

// A log channel: one file, opened (truncated) at its first write.
class TLog {
 public:
  TLog(std::string path, bool wide, bool reserved, bool direct)
      : path_(std::move(path)), wide_(wide), reserved_(reserved), direct_(direct) {}
  virtual ~TLog();

  // Writes the bytes; flushes once more than 32,768 bytes were written since
  // the last flush, or at once when force is set. Bytes are dropped while the
  // file cannot be opened (the next write tries again).
  void Write(const char* bytes, int count, bool force = false);
  void FlushIfPending();

  bool wide() const { return wide_; }
  bool direct() const { return direct_; }
  const std::string& path() const { return path_; }
  int flushes() const;  // for tests

  static constexpr int kFlushThreshold = 32768;

 private:
  mutable std::mutex mutex_;  // guards everything below (writer thread, direct callers, shut-down)
  FILE* file_ = nullptr;
  bool pending_ = false;
  const std::string path_;
  const bool wide_;
  const bool reserved_;
  const bool direct_;
  int count_ = 0;
  int flushes_ = 0;
};

namespace runtime {

// What differs between the client's and the server's build of the service.
struct LogFlavor {
  int channelRefSize;       // bytes the queued record's channel reference counts for
  bool refuseLargeRecords;  // records of 65,536 bytes or more become an error block
  bool cleanUpOldFiles;     // shut-down deletes files under log/ older than 30 days
  static LogFlavor Client() { return {8, false, true}; }
  static LogFlavor Server() { return {4, true, false}; }
};

class LogService final : public ILogClient {
 public:
  static constexpr int kMaxRecordSize = 65536;  // LogServer: this size or more is refused
  static constexpr int kErrorBlockSize = 1024;
  static constexpr int kMaxPathLength = 2048;
  static constexpr uint32_t kWriterJoinMs = 5000;
  static constexpr int kCleanupDays = 30;

  LogService(std::string baseFolder, LogFlavor flavor, MemQueue::TickFn tick = nullptr);
  ~LogService() override;

  TLog* OpenLog(const wchar_t* name, bool wide, bool reserved, bool direct) override;
  void WriteLog(TLog* log, char tag, int level, const char* data, int length) override;

  // Stops the writer, writes what was queued, cleans up old files (client),
  // flushes every channel. Later records of queued channels are written on
  // the caller's thread. Safe to call again.
  void Shutdown();

  // Deletes files in folder and its subfolders (links are not followed)
  // whose modification day lies more than 30 local calendar days back.
  static void LogFolderCleanup(const std::string& folder, int64_t nowSeconds);

 private:
  class BufDealThread;
  void DealBuf(const char* record, int size);
  int BuildHeader(char tag, int level, bool wide, char* out) const;

  const std::string baseFolder_;
  const LogFlavor flavor_;

  std::mutex serviceMutex_;  // guards names_, channels_ (OpenLog) and shut-down
  std::map<std::wstring, TLog*> names_;
  std::deque<std::unique_ptr<TLog>> channels_;
  bool shutDown_ = false;

  std::unique_ptr<BufDealThread> writer_;
};

}  // namespace runtime
