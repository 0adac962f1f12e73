// The unit's two log lists: the main list (at most 1,000 records, the
// oldest dropped first) and the unbounded 'S' list of trade lines.
#include <cstring>
#include <ctime>

#include "Lifecycle.h"
#include "engine/QuantEngine.h"
#include "platform/Codepage.h"

namespace korvane::quantlink {

// The engine's log gets the whole text, while the unit's own record keeps at most the first 500
// bytes of its UTF-8 form.
void CStrategyUnit::Log(char level, const std::wstring& text) {
  engine_.Log(text);
  QuantLogRecord record{};
  record.Level = level;
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  std::snprintf(record.Time, sizeof record.Time, "%02d-%02d %02d:%02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  std::string utf8 = platform::FromWide(text, platform::kCodePageUtf8);
  // After the cut at 500 bytes the end moves back while the first byte left out is a continuation
  // byte, so no character is split: a three-byte character at bytes 499 to 501 is dropped whole
  // and n becomes 499.
  std::size_t n = utf8.size() <= 500 ? utf8.size() : 500;
  while (n < utf8.size() && n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  std::memcpy(record.Text, utf8.data(), n);
  AddLog(record);
}

void CStrategyUnit::AddLog(const QuantLogRecord& record) {
  {
    std::lock_guard<std::mutex> lock(logLock_);
    if (record.Level == 'S') {
      tradeLogs_.push_back(record);
    } else {
      mainLogs_.push_back(record);
      while (mainLogs_.size() > kMainLogMax) mainLogs_.pop_front();
    }
    if (record.Level == 'E') engine_.KeepLog(id_, record);
  }
  // logLock_ is released by now: a handler that reads the logs on this thread would otherwise lock
  // it twice.
  StrategyInfo info = GetInfo();
  engine_.Raise(kQuantLog, &info.Status, &record);
}

std::uint32_t CStrategyUnit::GetLogCount(char list) {
  std::lock_guard<std::mutex> lock(logLock_);
  return static_cast<std::uint32_t>(list == 'S' ? tradeLogs_.size() : mainLogs_.size());
}

std::uint32_t CStrategyUnit::GetLogs(std::int32_t skip, QuantLogRecord* out, std::int32_t max, char list) {
  if (out == nullptr || max <= 0) return 0;
  std::lock_guard<std::mutex> lock(logLock_);
  const auto& logs = list == 'S' ? tradeLogs_ : mainLogs_;
  std::uint32_t n = 0;
  // skip counts from the oldest record; a negative one starts at 0, and one past the end gives no
  // records.
  for (std::size_t i = skip > 0 ? std::size_t(skip) : 0; i < logs.size() && n < std::uint32_t(max); ++i)
    out[n++] = logs[i];
  return n;
}

int CStrategyUnit::ClearLogs(char list) {
  std::lock_guard<std::mutex> lock(logLock_);
  (list == 'S' ? tradeLogs_ : mainLogs_).clear();
  return 0;
}

void CStrategyUnit::CopyLogsFrom(CStrategyUnit& from) {
  // Copying a unit onto itself would lock logLock_ twice. The trim below takes from the front: 900
  // copied lines ahead of 200 own ones lose their oldest 100.
  if (&from == this) return;
  std::lock_guard<std::mutex> outer(from.logLock_);
  std::lock_guard<std::mutex> inner(logLock_);
  // Ahead of what the new unit has logged itself: oldest first.
  mainLogs_.insert(mainLogs_.begin(), from.mainLogs_.begin(), from.mainLogs_.end());
  while (mainLogs_.size() > kMainLogMax) mainLogs_.pop_front();
  tradeLogs_.insert(tradeLogs_.begin(), from.tradeLogs_.begin(), from.tradeLogs_.end());
}

}  // namespace korvane::quantlink
