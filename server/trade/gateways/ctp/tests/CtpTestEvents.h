// What the CTP gateways' test spis keep of the adapter's reports: every
// report in order as an Event, with the waits and look-ups the tests use.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace ctptest {

struct Event {
  Event(std::string k = {}, int c = 0, int ctx = 0, std::string t = {})
      : kind(std::move(k)), code(c), context(ctx), text(std::move(t)) {}
  std::string kind;
  int code = 0;
  int context = 0;
  std::string text;
};

// The record a recording spi writes into (through add) and a test reads.
class EventLog {
 public:
  // Every event of that kind so far.
  std::vector<Event> All(const std::string& kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Event> out;
    for (const Event& e : events_)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  // The statuses of the progress reports so far.
  std::vector<int> Steps() {
    std::vector<int> steps;
    for (const Event& e : All("progress")) steps.push_back(e.code);
    return steps;
  }
  std::vector<Event> Everything() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  int Count(const std::string& kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const Event& e : events_) n += e.kind == kind;
    return n;
  }
  // Events so far, and those of a kind after such a mark.
  size_t Mark() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
  }
  std::vector<Event> Since(size_t mark, const std::string& kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Event> out;
    for (size_t i = mark; i < events_.size(); ++i)
      if (events_[i].kind == kind) out.push_back(events_[i]);
    return out;
  }
  // Waits until count events of the kind came after the mark.
  bool WaitSince(size_t mark, const std::string& kind, size_t count, int seconds = 20) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(seconds), [&] {
      size_t n = 0;
      for (size_t i = mark; i < events_.size(); ++i) n += events_[i].kind == kind;
      return n >= count;
    });
  }
  // Waits for the next event of that kind after the ones already taken.
  bool WaitFor(const std::string& kind, Event* out, int seconds = 20) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(seconds), [&] {
      for (size_t i = taken_; i < events_.size(); ++i)
        if (events_[i].kind == kind) {
          if (out) *out = events_[i];
          taken_ = i + 1;
          return true;
        }
      return false;
    });
  }

 protected:
  void add(Event e) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(e));
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Event> events_;
  size_t taken_ = 0;
};

// Waits for the progress report of that status.
inline bool WaitForStatus(EventLog& log, int status) {
  Event event;
  while (log.WaitFor("progress", &event))
    if (event.code == status) return true;
  return false;
}

}  // namespace ctptest
