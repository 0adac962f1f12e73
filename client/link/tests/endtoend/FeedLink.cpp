#include "FeedLink.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <korvane/VornApi.h>

#include "BaseData.h"

namespace clientlink::test {

namespace {

template <class T>
T FieldValue(const korvane::TQuoteSnapshot& snapshot, int id) {
  T value{};
  if (snapshot.Fields[id].Set != 0) std::memcpy(&value, snapshot.Fields[id].Value, sizeof value);
  return value;
}

}  // namespace

std::uint64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::uint64_t(ts.tv_sec) * 1000000000ull + std::uint64_t(ts.tv_nsec);
}

int CountLines(const std::string& text, const std::string& line) {
  int n = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view current(text.data() + at, end - at);
    if (!current.empty() && current.back() == '\r') current.remove_suffix(1);
    if (current == line) ++n;
    at = end + 1;
  }
  return n;
}

namespace {

// Under ThreadSanitizer the server process, which hosts the fake MarketFeed
// and inherits our environment, reads the suppressions kept for that fake
// (tsan.supp says why) unless the caller named suppressions of its own.
void SuppressFakeFeedOrderInTheServer() {
#if defined(__SANITIZE_THREAD__)
  const char* current = std::getenv("TSAN_OPTIONS");
  std::string options = current ? current : "";
  if (options.find("suppressions=") != std::string::npos) return;
  options += " suppressions=" + std::string(E2E_TSAN_SUPPRESSIONS);
  ::setenv("TSAN_OPTIONS", options.c_str(), 1);
#endif
}

std::map<std::string, std::string> WithFeed(std::map<std::string, std::string> plugins) {
  SuppressFakeFeedOrderInTheServer();
  plugins["MarketFeed"] = E2E_FAKE_MARKETFEED;
  return plugins;
}

}  // namespace

FeedLink::FeedLink(const std::map<std::string, std::string>& plugins)
    : hosted_(SERVICEHOST_FAKE_PLUGINS, WithFeed(plugins)) {}

bool FeedLink::ConnectReady(std::string* why) {
  const bool ok = hosted_.Connect(why) && Events().WaitFor("state 10");
  if (!ok && why) *why = DataLog();
  return ok;
}

bool FeedLink::WaitUntil(const std::function<bool()>& done) { return PollUntil(done); }

bool FeedLink::WaitLogLine(const std::string& line) {
  // Data-log lines are "[time] text".
  return PollUntil([&] { return DataLog().find("] " + line + "\r\n") != std::string::npos; });
}

std::string FeedLink::FeedFolder() const { return hosted_.Install().ServerFolder() + "/plugins/MarketFeed"; }

bool FeedLink::Command(const std::string& line) {
  const std::string path = FeedFolder() + "/" + e2efeed::kControlName;
  int fd = -1;
  PollUntil([&] { return (fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; });
  if (fd < 0) return false;
  const std::string text = line + "\n";
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

std::string FeedLink::Trace() const { return ReadFile(FeedFolder() + "/" + e2efeed::kTraceName); }

bool WaitFileLine(const std::string& path, const std::string& line, int count) {
  return PollUntil([&] { return CountLines(ReadFile(path), line) >= count; });
}

bool FeedLink::WaitTrace(const std::string& line, int count) {
  return WaitFileLine(FeedFolder() + "/" + e2efeed::kTraceName, line, count);
}

void RecordingQuoteSpi::OnQuote(const void* record, std::uint32_t sequence) {
  SeenQuote q;
  q.receivedNs = MonotonicNs();
  const char* code = static_cast<const char*>(record);
  q.code.assign(code, strnlen(code, 100));
  korvane::TQuoteSnapshot snapshot;
  std::memcpy(&snapshot, code + 101, sizeof snapshot);
  q.sequence = sequence;
  q.lastPrice = FieldValue<double>(snapshot, e2efeed::kFieldLastPrice);
  q.stamp = FieldValue<std::uint64_t>(snapshot, e2efeed::kFieldStamp);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back(std::move(q));
  }
  changed_.notify_all();
}

void RecordingQuoteSpi::OnHisQuote(const char* code, const void* bars, std::uint16_t n, std::uint32_t sequence,
                                   bool last) {
  SeenBars b;
  b.code.assign(code, strnlen(code, 100));
  b.count = n;
  b.sequence = sequence;
  b.last = last;
  for (std::uint16_t i = 0; i < n; ++i) {
    korvane::CltHisQuoteData bar;
    std::memcpy(&bar, static_cast<const std::uint8_t*>(bars) + std::size_t(i) * sizeof bar, sizeof bar);
    b.closes.push_back(bar.Close);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bars_.push_back(std::move(b));
  }
  changed_.notify_all();
}

bool RecordingQuoteSpi::WaitBars(std::size_t n) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return bars_.size() >= n; });
}

std::vector<SeenBars> RecordingQuoteSpi::Bars() {
  std::lock_guard<std::mutex> lock(mutex_);
  return bars_;
}

bool RecordingQuoteSpi::WaitCount(std::size_t n) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return seen_.size() >= n; });
}

bool RecordingQuoteSpi::WaitFor(const std::function<bool(const SeenQuote&)>& pred) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
    for (const SeenQuote& q : seen_) {
      if (pred(q)) return true;
    }
    return false;
  });
}

std::vector<SeenQuote> RecordingQuoteSpi::Seen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

std::size_t RecordingQuoteSpi::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_.size();
}

void RecordingQuoteSpi::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  seen_.clear();
}

}  // namespace clientlink::test
