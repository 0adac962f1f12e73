/*
 * Carries log lines from the calling threads to one log thread, which appends them to a text file.
 * Log turns a text into a GBK record and pushes it on the queue; Run takes the batches and hands
 * each text to WriteLine, which flushes it and rotates the file at the limit. Stop pushes an end
 * marker behind the queued lines and joins the thread, so they are written before the queue
 * closes.
 */
#include "QuantLinkLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "DebugPrint.h"
#include "platform/Codepage.h"

namespace korvane::quantlink {
namespace {

constexpr std::uint32_t kEndKind = 0;  // Stop's marker: what came before is written

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

QuantLinkLog::QuantLinkLog(const std::string& programFolder, std::uint32_t limitMiB, LogClock clock)
    : limitBytes_(std::uint64_t(limitMiB) * 1024 * 1024), clock_(std::move(clock)) {
  std::tm t = clock_();
  char stamp[32];
  // A start at 09:07 on 5 March 2024 gives 202403050907. The file is opened for append, so a
  // second start in that minute continues it.
  std::snprintf(stamp, sizeof stamp, "%d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min);
  folder_ = programFolder + "/log/QuantLink";
  base_ = folder_ + "/" + stamp;
  // One level only: the program folder's log folder is expected to exist.
  if (!Exists(folder_)) ::mkdir(folder_.c_str(), 0755);
  file_ = std::fopen((base_ + ".txt").c_str(), "a");
}

QuantLinkLog::~QuantLinkLog() {
  if (file_) std::fclose(file_);
}

void QuantLinkLog::WriteLine(const char* gbkText) {
  if (!file_) return;
  std::tm t = clock_();
  std::fprintf(file_, "[%d\\%d\\%d %d.%d.%d] %s\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
               t.tm_sec, gbkText);
  std::fflush(file_);
  long at = std::ftell(file_);
  // Checked after the write: a line is not split over two files, and the full file may pass the
  // limit by part of its last line.
  if (at >= 0 && std::uint64_t(at) / 1024 >= limitBytes_ / 1024) Rotate();
}

void QuantLinkLog::Rotate() {
  std::fclose(file_);
  file_ = nullptr;
  // One file kept: the full file takes the number 1, replacing the one a
  // rotation before left there.
  const std::string numbered = base_ + "1.txt";
  if (std::rename((base_ + ".txt").c_str(), numbered.c_str()) != 0)
    quant::DebugPrint("QuantLinkLog: cannot rename the full file: %s", std::strerror(errno));
  // After a failed rename this reopens the same full file and the next line tries to rotate again.
  // If the open fails, file_ stays null and later lines are dropped.
  file_ = std::fopen((base_ + ".txt").c_str(), "a");
}

LogPipeline::LogPipeline(const std::string& programFolder, std::uint32_t limitMiB)
    : queue_(quant::EventQueue::Create(1)) {
  try {
    thread_ = std::thread([this, programFolder, limitMiB] { Run(programFolder, limitMiB); });
    running_.store(true);
  } catch (const std::system_error&) {
    quant::DebugPrint("日志线程创建失败");
  }
}

LogPipeline::~LogPipeline() { Stop(); }

void LogPipeline::Log(const std::wstring& text) {
  if (!running_.load()) return;  // no log thread: nothing would ever take the line
  std::wstring cut = text.size() > kMaxChars ? text.substr(0, kMaxChars) : text;
  std::string gbk = platform::FromWide(cut, platform::kCodePageGbk);
  // 25-byte record head: kind, length, zeros; the text from byte 25.
  if (gbk.size() + 1 + 25 > 32767) gbk.resize(32767 - 26);
  // GBK can take two bytes for one character, hence the second cut in bytes: 25 + 32741 + 1 is
  // 32767 at most, which fits the head's 16-bit length.
  std::vector<std::uint8_t> record(25 + gbk.size() + 1, 0);
  quant::EventRecordHead head{kLogKind, static_cast<std::uint16_t>(record.size())};
  std::memcpy(record.data(), &head, sizeof head);
  std::memcpy(record.data() + 25, gbk.data(), gbk.size());
  queue_->Push(record.data(), record.size());
}

void LogPipeline::Stop() {
  std::lock_guard<std::mutex> lock(stopMutex_);
  if (!thread_.joinable()) return;
  queue_->Push(kEndKind, nullptr, 0);
  thread_.join();
  running_.store(false);
  queue_->Close();
}

void LogPipeline::Run(std::string programFolder, std::uint32_t limitMiB) {
  QuantLinkLog log(programFolder, limitMiB);
  for (;;) {
    quant::EventQueue::Batch batch = queue_->Take();
    if (batch.size < 8) return;
    bool end = false;
    quant::EventQueue::ForEach(batch, [&](std::uint32_t kind, const std::uint8_t* payload, std::size_t n) {
      if (kind == kEndKind) end = true;
      // Even an empty line has 19 zero bytes and a terminator, 20 in all.
      if (end || kind != kLogKind || n < 20) return;
      // The payload follows the 6-byte head: 19 zero bytes, then the text.
      std::string text(reinterpret_cast<const char*>(payload) + 19, strnlen(reinterpret_cast<const char*>(payload) + 19, n - 19));
      log.WriteLine(text.c_str());
    });
    if (end) return;
  }
}

}  // namespace korvane::quantlink
