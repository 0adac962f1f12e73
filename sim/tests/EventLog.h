// Records the callbacks a stand-in makes, with a copy of each record, so a
// test can wait for the next callback of a kind (on an event, not a sleep).
#pragma once
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ctp/CtpFields.h"

namespace simtest {

struct Event {
  std::string name;
  int requestId = 0;
  bool isLast = false;
  bool hasRspInfo = false;
  int errorId = 0;
  std::string errorMsg;
  bool hasRecord = false;
  std::vector<uint8_t> record;
  bool consumed = false;

  template <class T>
  T As() const {
    T t{};
    if (record.size() == sizeof t) std::memcpy(&t, record.data(), sizeof t);
    return t;
  }
};

class EventLog {
 public:
  template <class T>
  void Add(const char* name, const T* record, const CThostFtdcRspInfoField* rsp, int requestId, bool isLast) {
    Event e;
    e.name = name;
    e.requestId = requestId;
    e.isLast = isLast;
    if (rsp) {
      e.hasRspInfo = true;
      e.errorId = rsp->ErrorID;
      e.errorMsg = rsp->ErrorMsg;
    }
    if (record) {
      e.hasRecord = true;
      e.record.assign(reinterpret_cast<const uint8_t*>(record), reinterpret_cast<const uint8_t*>(record) + sizeof(T));
    }
    std::lock_guard<std::mutex> g(lock_);
    events_.push_back(std::move(e));
    cv_.notify_all();
  }
  void AddPlain(const char* name, int value) {
    Event e;
    e.name = name;
    e.requestId = value;
    std::lock_guard<std::mutex> g(lock_);
    events_.push_back(std::move(e));
    cv_.notify_all();
  }

  // Takes the first unconsumed event of that name that fits; false on time-out.
  bool Next(const std::string& name, Event* out, int timeoutMs = 15000,
            const std::function<bool(const Event&)>& fits = nullptr) {
    std::unique_lock<std::mutex> g(lock_);
    bool found = cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] {
      for (Event& e : events_) {
        if (!e.consumed && e.name == name && (!fits || fits(e))) {
          e.consumed = true;
          if (out) *out = e;
          return true;
        }
      }
      return false;
    });
    return found;
  }
  // Collects records of one answer up to its last one.
  bool Answer(const std::string& name, int requestId, std::vector<Event>* out, int timeoutMs = 15000) {
    while (true) {
      Event e;
      if (!Next(name, &e, timeoutMs, [&](const Event& x) { return x.requestId == requestId; })) return false;
      out->push_back(e);
      if (e.isLast) return true;
    }
  }
  int Count(const std::string& name) {
    std::lock_guard<std::mutex> g(lock_);
    int n = 0;
    for (const Event& e : events_) n += e.name == name;
    return n;
  }
  void ConsumeAll() {
    std::lock_guard<std::mutex> g(lock_);
    for (Event& e : events_) e.consumed = true;
  }

 private:
  std::mutex lock_;
  std::condition_variable cv_;
  std::vector<Event> events_;
};

}  // namespace simtest
