// NotifyManage: the hub's one notification thread. The store posts raw
// events (pointing at its own record copies); the thread delivers them in
// post order to every ITradeSpi subscriber, after the store's lock is
// released. Within one batch a session-state event of one login record is
// delivered once. RecycleThread frees removed records late: not before a
// minimum age and not before every event posted ahead of the hand-over has
// been delivered.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "korvane/RawTradeApi.h"
#include "korvane/Thread.h"

namespace korvane::hub {

// Calls the ITradeSpi operation of one event (the switch of the hub).
void DispatchToSpi(ITradeSpi* spi, const TRawEvent& event);

class NotifyManage : public TThread {
 public:
  NotifyManage();
  ~NotifyManage() override;

  void StartThread();
  // Sets the closing mark and joins the thread; queued events are dropped.
  void Shutdown();
  bool Closing() const { return closing_.load(); }

  // now == false: queued for the thread. now == true: delivered at once on
  // the caller's thread.
  void Post(const TRawEvent& event, bool now);
  void Register(ITradeSpi* spi);
  // From another thread: waits until a delivery that may be calling it has
  // ended. From inside a callback: marks the subscriber removed and returns.
  void Unregister(ITradeSpi* spi);

  // Sequence number of the last posted event and of the last one whose
  // delivery has ended (or that was dropped).
  std::uint64_t PostedSeq() const { return posted_.load(); }
  std::uint64_t DeliveredSeq() const { return delivered_.load(); }

 private:
  struct Subscriber {
    ITradeSpi* spi;
    std::atomic<bool> removed{false};
    explicit Subscriber(ITradeSpi* s) : spi(s) {}
  };
  void Run() override;
  void Deliver(const TRawEvent& event);
  std::vector<std::shared_ptr<Subscriber>> Snapshot();

  std::atomic<bool> closing_{false};
  std::mutex queueLock_;  // guards writeQueue_
  std::condition_variable queueWake_;
  std::deque<std::pair<std::uint64_t, TRawEvent>> writeQueue_;
  std::atomic<std::uint64_t> posted_{0};
  std::atomic<std::uint64_t> delivered_{0};

  std::mutex spiLock_;  // guards subscribers_ and running_
  std::condition_variable spiIdle_;
  std::vector<std::shared_ptr<Subscriber>> subscribers_;  // ordered by address
  int running_ = 0;  // deliveries in progress
};

class RecycleThread : public TThread {
 public:
  // minAgeMs: how long a record stays readable at least; periodMs: the
  // interval of the release walk.
  RecycleThread(NotifyManage& notify, std::uint32_t minAgeMs, std::uint32_t periodMs);
  ~RecycleThread() override;
  void StartThread();
  void Shutdown();  // joins; what is left is released with the list
  void Put(std::shared_ptr<void> record);
  std::size_t Pending();

 private:
  struct Entry {
    std::uint32_t handedAt;
    std::uint64_t seq;
    std::shared_ptr<void> record;
  };
  void Run() override;
  void Walk();

  NotifyManage& notify_;
  const std::uint32_t minAgeMs_;
  const std::uint32_t periodMs_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<Entry> entries_;
};

}  // namespace korvane::hub
