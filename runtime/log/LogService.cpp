#include "LogService.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <new>
#include <utility>

#include "platform/Codepage.h"

TLog::~TLog() {
  if (file_) std::fclose(file_);
}

void TLog::Write(const char* bytes, int count, bool force) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_) {
    // Opened by its UTF-8 bytes; an earlier run's file of the same name is
    // truncated.
    file_ = std::fopen(path_.c_str(), "wb+");
    if (file_ && wide_) {
      std::fwrite("\xFF\xFE", 1, 2, file_);
      pending_ = true;
    }
  }
  if (!file_) return;
  bool flush = force;
  count_ += count;
  if (count_ > kFlushThreshold) {
    flush = true;
    count_ = 0;
  }
  fwrite_unlocked(bytes, 1, static_cast<size_t>(count), file_);  // mutex_ serialises the writers
  if (flush) {
    std::fflush(file_);
    ++flushes_;
  }
  pending_ = !flush;
}

void TLog::FlushIfPending() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ && pending_) {
    std::fflush(file_);
    ++flushes_;
  }
  pending_ = false;
}

int TLog::flushes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return flushes_;
}

namespace runtime {
namespace {

constexpr int kRefBytes = sizeof(TLog*);  // what a queued record actually carries
constexpr int kTimeStampLength = 25;      // [YYYY-MM-DD hh:mm:ss:mmm]
constexpr int kLevelTagLength = 3;

bool IsForbiddenInName(wchar_t c) { return c != 0 && std::wcschr(L"\"*/:<>?\\|", c) != nullptr; }

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int64_t LocalDay(int64_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  tm local{};
  localtime_r(&t, &local);
  return DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday));
}

// One record written on the caller's thread.
void WriteDirect(TLog* log, const char* header, int headerLength, const char* data, int length, int terminator) {
  if (int64_t{headerLength} + length + terminator > INT_MAX) return;
  std::string record(header, static_cast<size_t>(headerLength));
  if (length > 0) record.append(data, static_cast<size_t>(length));
  record.append(static_cast<size_t>(terminator), '\0');
  log->Write(record.data(), static_cast<int>(record.size()));
}

}  // namespace

// The writer: callers push into the write side under the writer lock; the
// thread swaps the sides and writes the drain side out without a lock. It
// ends only when asked to stop and nothing is left queued.
class LogService::BufDealThread final : public TThread {
 public:
  BufDealThread(LogService* owner, MemQueue::TickFn tick) : owner_(owner), first_(tick), second_(tick) {}
  ~BufDealThread() override {
    RequestStop();  // wakes the thread if it sleeps on cv_
    StopAndJoin(kWriterJoinMs);
  }

  void Run() override {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (writeSide_->Empty()) {
          if (IsStopped()) return;
          // Asleep until a push finds the queue empty or a stop is asked: no
          // wake-ups of our own while nothing is logged.
          asleep_ = true;
          cv_.wait(lock, [this] { return !writeSide_->Empty() || IsStopped(); });
          asleep_ = false;
          continue;
        }
        std::swap(writeSide_, drainSide_);
      }
      Drain(drainSide_);
    }
  }

  void RequestStop() {
    std::lock_guard<std::mutex> lock(mutex_);
    Stop();
    cv_.notify_all();
  }

  // Pushes one record, or writes it at once after shut-down.
  void Push(TLog* log, const char* header, int headerLength, const char* data, int length, int terminator) {
    const int64_t payload = int64_t{headerLength} + length + terminator;
    const int64_t total = kRefBytes + payload;
    if (total > INT_MAX) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (direct_) {
      WriteDirect(log, header, headerLength, data, length, terminator);
      return;
    }
    char* out = writeSide_->BeginPush(static_cast<int>(total));
    if (!out) return;  // no memory for the queue: the record is dropped
    std::memcpy(out, &log, kRefBytes);
    std::memcpy(out + kRefBytes, header, static_cast<size_t>(headerLength));
    if (length > 0) std::memcpy(out + kRefBytes + headerLength, data, static_cast<size_t>(length));
    std::memset(out + kRefBytes + headerLength + length, 0, static_cast<size_t>(terminator));
    writeSide_->CommitPush();
    if (asleep_) cv_.notify_one();  // one wake per batch, none while it drains
  }

  // After the thread is gone (or could not start): write what is left and
  // switch to writing on the callers' threads.
  void FinishDirect(bool threadGone) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (threadGone) {
      Drain(drainSide_);
      Drain(writeSide_);
    }
    direct_ = true;
  }

 private:
  void Drain(MemQueue* queue) {
    const char* record;
    int size;
    while (queue->Front(&record, &size)) {
      owner_->DealBuf(record, size);
      queue->Pop();
    }
  }

  LogService* const owner_;
  std::mutex mutex_;  // the writer lock: guards the side pointers, every push and direct_
  std::condition_variable cv_;
  MemQueue first_;
  MemQueue second_;
  MemQueue* writeSide_ = &second_;
  MemQueue* drainSide_ = &first_;
  bool direct_ = false;
  bool asleep_ = false;  // the thread waits on cv_ (under the writer lock)
};

LogService::LogService(std::string baseFolder, LogFlavor flavor, MemQueue::TickFn tick)
    : baseFolder_(std::move(baseFolder)), flavor_(flavor), writer_(std::make_unique<BufDealThread>(this, tick)) {
  try {
    writer_->Start();
  } catch (int) {
    std::fprintf(stderr, "LogService: the writer thread could not start; records are written directly\n");
    writer_->FinishDirect(false);
  }
}

LogService::~LogService() { Shutdown(); }

TLog* LogService::OpenLog(const wchar_t* name, bool wide, bool reserved, bool direct) {
  if (!name || !*name) return nullptr;
  const std::wstring full(name);
  size_t cut = full.rfind(L'\\');
  if (cut == std::wstring::npos) cut = full.rfind(L'/');
  const std::wstring last = cut == std::wstring::npos ? full : full.substr(cut + 1);
  if (last.empty()) return nullptr;
  for (wchar_t c : last)
    if (IsForbiddenInName(c)) return nullptr;

  std::lock_guard<std::mutex> lock(serviceMutex_);
  auto found = names_.find(full);
  if (found != names_.end()) return found->second;

  std::wstring relative = full;
  for (wchar_t& c : relative)
    if (c == L'\\') c = L'/';
  const std::wstring widePath = platform::ToWide(baseFolder_, platform::kCodePageUtf8) + L"/log/" + relative + L".log";
  if (widePath.size() > kMaxPathLength) return nullptr;
  const std::string path = platform::FromWide(widePath, platform::kCodePageUtf8);

  // A leading '\' of the name does not make a folder of its own.
  std::wstring folderName = full;
  if (!folderName.empty() && folderName[0] == L'\\') folderName.erase(0, 1);
  for (wchar_t& c : folderName)
    if (c == L'\\') c = L'/';
  std::string folder = baseFolder_ + "/log/" + platform::FromWide(folderName, platform::kCodePageUtf8);
  folder.erase(folder.rfind('/'));
  std::error_code ignored;  // a failed creation shows later as a file that cannot be opened
  std::filesystem::create_directories(folder, ignored);

  channels_.push_back(std::make_unique<TLog>(path, wide, reserved, direct));
  TLog* log = channels_.back().get();
  names_.emplace(full, log);
  return log;
}

int LogService::BuildHeader(char tag, int level, bool wide, char* out) const {
  char narrow[1 + kLevelTagLength + kTimeStampLength + 1];
  int n = 0;
  if (tag != 0) narrow[n++] = tag;
  static const char* const kLevels[] = {"[D]", "[I]", "[W]", "[E]", "[F]"};
  if (level >= 0 && level <= 4) std::memcpy(narrow + n, kLevels[level], kLevelTagLength);
  else std::memset(narrow + n, 0, kLevelTagLength);
  n += kLevelTagLength;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // The text up to the seconds changes once a second: each thread keeps its
  // own copy and only the milliseconds are written per record.
  thread_local time_t cachedSecond = -1;
  thread_local char stamp[kTimeStampLength + 8];
  if (now.tv_sec != cachedSecond) {
    tm local{};
    localtime_r(&now.tv_sec, &local);
    std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d %02d:%02d:%02d:000]", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    cachedSecond = now.tv_sec;
  }
  const int millis = static_cast<int>(now.tv_nsec / 1000000);
  stamp[21] = static_cast<char>('0' + millis / 100);
  stamp[22] = static_cast<char>('0' + millis / 10 % 10);
  stamp[23] = static_cast<char>('0' + millis % 10);
  std::memcpy(narrow + n, stamp, kTimeStampLength);
  n += kTimeStampLength;
  if (!wide) {
    std::memcpy(out, narrow, static_cast<size_t>(n));
    return n;
  }
  // On a wide channel the tag byte stays one byte; level tag and time stamp
  // are UTF-16LE.
  int w = 0;
  int i = 0;
  if (tag != 0) out[w++] = narrow[i++];
  for (; i < n; ++i) {
    out[w++] = narrow[i];
    out[w++] = 0;
  }
  return w;
}

void LogService::WriteLog(TLog* log, char tag, int level, const char* data, int length) {
  if (!log || length < 0 || (length > 0 && !data)) return;
  char header[2 * (1 + kLevelTagLength + kTimeStampLength)];
  const int headerLength = BuildHeader(tag, level, log->wide(), header);
  const int terminator = tag == 1 ? (log->wide() ? 4 : 1) : 0;
  try {
    if (log->direct()) {
      WriteDirect(log, header, headerLength, data, length, terminator);
      return;
    }
    writer_->Push(log, header, headerLength, data, length, terminator);
  } catch (const std::bad_alloc&) {
    // No memory for the record: it is dropped, the caller goes on.
  }
}

void LogService::DealBuf(const char* record, int size) {
  if (size <= kRefBytes) return;
  TLog* log;
  std::memcpy(&log, record, kRefBytes);
  if (!log) return;
  // Sized as the server counts a record: with a 4-byte channel reference.
  const int64_t counted = int64_t{size} - kRefBytes + flavor_.channelRefSize;
  if (flavor_.refuseLargeRecords && counted >= kMaxRecordSize) {
    char block[kErrorBlockSize] = {};
    std::snprintf(block, sizeof block, "error buf_size %d", static_cast<int>(counted));
    log->Write(block, kErrorBlockSize, true);
    return;
  }
  log->Write(record + kRefBytes, size - kRefBytes);
}

void LogService::Shutdown() {
  std::lock_guard<std::mutex> lock(serviceMutex_);
  if (!shutDown_) {
    shutDown_ = true;
    writer_->RequestStop();
    const bool joined = writer_->Join(kWriterJoinMs);
    if (!joined) std::fprintf(stderr, "LogService: the writer did not finish within %u ms\n", kWriterJoinMs);
    writer_->FinishDirect(joined);
    if (flavor_.cleanUpOldFiles) LogFolderCleanup(baseFolder_ + "/log", static_cast<int64_t>(::time(nullptr)));
  }
  for (auto& channel : channels_) channel->FlushIfPending();
}

void LogService::LogFolderCleanup(const std::string& folder, int64_t nowSeconds) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int64_t today = LocalDay(nowSeconds);
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      LogFolderCleanup(path, nowSeconds);  // folders themselves stay
      continue;
    }
    // Aged by modification time: Linux keeps no reliable access time.
    if (today - LocalDay(st.st_mtime) > kCleanupDays) ::unlink(path.c_str());
  }
  ::closedir(dir);
}

}  // namespace runtime
