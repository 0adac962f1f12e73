// The hub's event path: a raw order event from an adapter thread through the
// store's intake and the notification thread to a subscriber, beside a bare
// mutex-and-queue hand-off between two threads. Throughput (events/s) and
// the latency of one event; the *ToPipeRecord runs have the subscriber turn
// each order into the trade pipe's order record, as ServiceHost's trade side
// does before it writes the frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "HubSupport.h"
#include "Trade.h"
#include "TradeConvert.h"

using namespace korvane;
using namespace korvane::hub;

namespace {

class Counter : public ITradeSpi {
 public:
  void OnOrder(const TOrder* order) override {
    if (toPipe && order != nullptr) {
      korvane::OrderToPipe(*order, record);
      benchmark::DoNotOptimize(record);
    }
    std::lock_guard<std::mutex> lock(mutex);
    ++seen;
    wake.notify_all();
  }
  void WaitFor(std::uint64_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait(lock, [&] { return seen >= n; });
  }
  std::mutex mutex;
  std::condition_variable wake;
  std::uint64_t seen = 0;
  bool toPipe = false;
  TOrderData record{};
};

struct Hub {
  explicit Hub(bool toPipe = false) {
    counter.toPipe = toPipe;
    Services().programFolder = "/nonexistent";
    trade = std::make_unique<Trade>(HubTiming());
    trade->GetTradeData()->RegisterSpi(&counter);
    std::snprintf(order.Insert.Sign, sizeof order.Insert.Sign, "S1");
    std::snprintf(order.OrderNo, sizeof order.OrderNo, "B1");
    order.OrderId = 1;
    order.OrderState = '4';
  }
  ~Hub() { trade->Shutdown(); }
  void Raise() { trade->Data().OnOrder(nullptr, &order, 0, 'Y'); }
  std::unique_ptr<Trade> trade;
  Counter counter;
  TOrder order{};
};

void BM_HubOrderEventThroughput(benchmark::State& state) {
  Hub hub(state.range(0) != 0);
  std::uint64_t sent = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) hub.Raise();
    sent += 1000;
    hub.counter.WaitFor(sent);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(sent));
}
BENCHMARK(BM_HubOrderEventThroughput)->ArgName("ToPipeRecord")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_HubOrderEventLatency(benchmark::State& state) {
  Hub hub(state.range(0) != 0);
  std::uint64_t sent = 0;
  for (auto _ : state) {
    hub.Raise();
    hub.counter.WaitFor(++sent);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(sent));
}
BENCHMARK(BM_HubOrderEventLatency)->ArgName("ToPipeRecord")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The bare hand-off: one mutex, one queue, one consumer thread.
struct HandOff {
  HandOff() : consumer([this] { Run(); }) {}
  ~HandOff() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wake.notify_all();
    consumer.join();
  }
  void Post(const TRawEvent& e) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      queue.push_back(e);
    }
    wake.notify_one();
  }
  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stop || !queue.empty(); });
      if (stop) return;
      std::deque<TRawEvent> batch;
      batch.swap(queue);
      lock.unlock();
      for (auto& e : batch) counter.OnOrder(static_cast<const TOrder*>(e.Record));
      lock.lock();
    }
  }
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<TRawEvent> queue;
  bool stop = false;
  Counter counter;
  std::thread consumer;
};

void BM_BareHandOffThroughput(benchmark::State& state) {
  HandOff h;
  TRawEvent e{};
  e.Code = 28;
  std::uint64_t sent = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) h.Post(e);
    sent += 1000;
    h.counter.WaitFor(sent);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(sent));
}
BENCHMARK(BM_BareHandOffThroughput)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BareHandOffLatency(benchmark::State& state) {
  HandOff h;
  TRawEvent e{};
  e.Code = 28;
  std::uint64_t sent = 0;
  for (auto _ : state) {
    h.Post(e);
    h.counter.WaitFor(++sent);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(sent));
}
BENCHMARK(BM_BareHandOffLatency)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
