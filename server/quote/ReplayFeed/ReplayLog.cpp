#include "ReplayLog.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <vector>

#include <platform/Codepage.h>

namespace replayfeed {

namespace fs = std::filesystem;

std::size_t GbkPrefix(std::string_view gbk, std::size_t max) {
  std::size_t i = 0;
  while (i < gbk.size()) {
    const std::size_t width = static_cast<unsigned char>(gbk[i]) >= 0x81 ? 2 : 1;
    if (i + width > max || i + width > gbk.size()) break;
    i += width;
  }
  return i;
}

ReplayLog::ReplayLog(std::string folder, std::uint64_t maxFileBytes, std::size_t bufferBytes, bool startThread)
    : folder_(std::move(folder)), maxFileBytes_(maxFileBytes), bufferBytes_(bufferBytes) {
  if (startThread) thread_ = std::thread([this] { Run(); });
}

ReplayLog::~ReplayLog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  ready_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(fileMutex_);
  if (file_ != nullptr) std::fclose(file_);
}

bool ReplayLog::Write(std::u16string_view text) {
  std::string gbk = platform::FromWide(platform::Utf16ToWide(text));
  gbk.resize(GbkPrefix(gbk, kMaxRecord - 1));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pendingBytes_ + gbk.size() + 3 > bufferBytes_) {
      ++dropped_;
      return false;
    }
    pendingBytes_ += gbk.size() + 3;
    pending_.push_back(std::move(gbk));
    ++queued_;
  }
  ready_.notify_one();
  return true;
}

bool ReplayLog::Drain(int timeoutMs) {
  if (!thread_.joinable()) {
    std::deque<std::string> lines;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lines.swap(pending_);
      pendingBytes_ = 0;
      done_ += lines.size();
    }
    WriteLines(lines);
    return true;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  const std::uint64_t target = queued_;
  return written_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done_ >= target; });
}

std::uint64_t ReplayLog::Dropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

std::string ReplayLog::CurrentFile() const { return base_.empty() ? std::string() : base_ + ".txt"; }

void ReplayLog::Run() {
  for (;;) {
    std::deque<std::string> lines;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return stop_ || !pending_.empty(); });
      if (pending_.empty()) return;  // stopping with nothing left
      lines.swap(pending_);
      pendingBytes_ = 0;
    }
    try {
      WriteLines(lines);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "ReplayFeed log: %s\n", e.what());
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ += lines.size();
    }
    written_.notify_all();
  }
}

void ReplayLog::Open() {
  std::error_code error;
  fs::create_directories(folder_, error);
  if (base_.empty()) {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min);
    base_ = folder_ + "/" + stamp;
  }
  file_ = std::fopen((base_ + ".txt").c_str(), "ab");  // lines are lost while it cannot be opened
}

void ReplayLog::Rotate() {
  std::fclose(file_);
  file_ = nullptr;
  std::error_code error;
  for (int i = kFilesKept - 1; i >= 1; --i) {
    const std::string older = base_ + std::to_string(i) + ".txt";
    if (!fs::exists(older, error)) continue;
    if (i == kFilesKept - 1) {
      fs::remove(older, error);
    } else {
      fs::rename(older, base_ + std::to_string(i + 1) + ".txt", error);
    }
  }
  fs::rename(base_ + ".txt", base_ + "1.txt", error);
  Open();
}

void ReplayLog::WriteLines(std::deque<std::string>& lines) {
  std::lock_guard<std::mutex> lock(fileMutex_);
  for (const std::string& text : lines) {
    if (file_ == nullptr) Open();
    if (file_ == nullptr) continue;
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    std::fprintf(file_, "[%d\\%d\\%d %d.%d.%d] %s\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                 t.tm_sec, text.c_str());
    std::fflush(file_);
    const long size = std::ftell(file_);
    if (size >= 0 && static_cast<std::uint64_t>(size) >= maxFileBytes_) Rotate();
  }
}

}  // namespace replayfeed
