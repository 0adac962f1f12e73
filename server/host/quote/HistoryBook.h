// The history and minute-series requests that wait for MarketFeed, the push
// registrations of the contracts the client follows, and the ServiceHost
// thread that answers MarketFeed's history callbacks.
//
// Lock order: mutex_ is a leaf. It is never held while calling MarketFeed,
// QuoteHub or a reply pipe, so a MarketFeed call that calls back (on any
// thread) cannot deadlock with it. MarketFeed's callbacks only queue a task
// here and return; the worker fetches the bars and sends them.
//
// A request is entered as provisional before the subscribe call (its handle
// is known only afterwards); a callback that arrives while any entry is still
// provisional waits until the handler has completed or dropped it, so an
// answer is never lost to that race.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <korvane/Thread.h>
#include <platform/Sync.h>

namespace servicehost {

class QuoteSession;

struct PendingHisRequest {
  int32_t requestId = 0;
  uint32_t sequence = 0;
  int32_t count = 0;
  char kind = 0;
  int32_t period = 0;
  uint64_t start = 0;  // 0: the latest bars
};

// contract -> type -> periods
using PushTable = std::map<std::string, std::map<char, std::set<int32_t>>>;

class HistoryBook {
 public:
  explicit HistoryBook(QuoteSession& session);
  ~HistoryBook();  // stops and joins the worker
  HistoryBook(const HistoryBook&) = delete;
  HistoryBook& operator=(const HistoryBook&) = delete;

  // Handler side. Begin* returns a token; Complete* files the entry under
  // MarketFeed's handle, Drop* forgets it (the data was answered at once).
  uint64_t BeginHistory(const std::string& contract, const PendingHisRequest& request);
  uint64_t BeginMinutes(const std::string& contract, const PendingHisRequest& request);
  void Complete(uint64_t token, int32_t requestId);
  void Drop(uint64_t token);

  void AddKLinePush(const std::string& contract, char kind, int32_t period);
  void AddTimeLinePush(const std::string& contract, char kind, int32_t period);
  // 0x1206: forgets one contract's K-line pushes, or all of them (empty
  // text); returns the contracts forgotten.
  std::vector<std::string> RemoveKLinePushes(const std::string& contract);

  // Callback side (MarketFeed's threads): queue and return.
  void PostHisQuote(const char* contract, int32_t requestId);
  void PostTimeLine(const char* contract, int32_t requestId);
  // Any other work that must not run on MarketFeed's thread.
  void Post(std::function<void()> work);

  // Pending entries (tests of the book itself).
  size_t PendingCount();

 private:
  struct Task {
    enum Kind { kHisQuote, kTimeLine, kWork } kind;
    std::string contract;
    int32_t requestId = 0;
    std::function<void()> work;
  };
  struct Entry {
    bool minutes = false;
    bool provisional = true;
    std::string contract;
    PendingHisRequest request;
  };
  class Worker : public TThread {
   public:
    explicit Worker(HistoryBook& book) : book_(book) {}
    ~Worker() override { StopAndJoin(kDestructorJoinMs); }
    void Run() override { book_.RunWorker(); }

   private:
    HistoryBook& book_;
  };

  uint64_t Begin(bool minutes, const std::string& contract, const PendingHisRequest& request);
  void Enqueue(Task task);
  void RequeueDeferredLocked();
  void RunWorker();
  void AnswerHisQuote(const Task& task);
  void AnswerTimeLine(const Task& task);

  QuoteSession& session_;
  std::mutex mutex_;  // guards everything below; a leaf lock (see above)
  std::map<uint64_t, Entry> entries_;  // by token, in arrival order
  uint64_t nextToken_ = 1;
  size_t provisional_ = 0;
  std::deque<Task> tasks_;
  std::deque<Task> deferred_;
  bool stopping_ = false;
  platform::Event wake_{false};
  PushTable klinePushes_;
  PushTable timeLinePushes_;
  // The worker's own buffers (only the worker touches them).
  std::vector<uint8_t> bars_;
  std::vector<uint8_t> points_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace servicehost
