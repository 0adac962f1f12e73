// The order round trip: IClientLink::InsertOrder to the ISwtTradeSpi
// OnOrderInsert of its 0x3033 answer, through ClientLink's pipes and a real
// ServiceHost whose NativeGateway is a fake trade hub that answers at once
// (it also reports the queued order, as a hub does, before the answer).
// Each iteration is timed by hand; the median and the 99th percentile of the
// iterations are reported as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include <korvane/PipeRecords.h>

#include "DataManager.h"
#include "HostedLink.h"

namespace {

using namespace clientlink;
using Clock = std::chrono::steady_clock;

class InsertWaiter : public korvane::ISwtTradeSpi {
 public:
  void OnOrderInsert(std::uint32_t, std::uint32_t sequence, std::uint32_t) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      answered_ = sequence;
    }
    changed_.notify_all();
  }
  bool WaitFor(std::uint32_t sequence) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return answered_ == sequence; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint32_t answered_ = 0;
};

korvane::TOrderInsertReq Order() {
  korvane::TOrderInsertReq o{};
  std::snprintf(o.UserNo, sizeof o.UserNo, "U000");
  std::snprintf(o.Sign, sizeof o.Sign, "S000");
  std::snprintf(o.ContractNo, sizeof o.ContractNo, "ZCE|F|AP|605");
  o.OrderType = '2';
  o.ValidType = '0';
  o.Direct = 'B';
  o.Offset = 'O';
  o.OrderPrice = 7890;
  o.OrderQty = 1;
  return o;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

void BM_OrderInsertRoundTrip(benchmark::State& state) {
  test::HostedLink hosted(SERVICEHOST_FAKE_PLUGINS, {{"NativeGateway", ORDERS_FAKE_NATIVE_GATEWAY}});
  std::string why;
  if (!hosted.Connect(&why)) {
    state.SkipWithError("ServiceHost did not accept the link");
    return;
  }
  InsertWaiter waiter;
  hosted.Link().RegisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(&waiter));
  const korvane::TOrderInsertReq order = Order();
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  for (auto _ : state) {
    const auto start = Clock::now();
    std::uint32_t id = 0;
    if (hosted.Link().InsertOrder(&order, &id) != 0 || !waiter.WaitFor(id)) {
      state.SkipWithError("the insert was not answered");
      break;
    }
    const std::chrono::duration<double> took = Clock::now() - start;
    state.SetIterationTime(took.count());
    micros.push_back(took.count() * 1e6);
  }
  state.counters["median_us"] = Percentile(micros, 0.5);
  state.counters["p99_us"] = Percentile(micros, 0.99);
  hosted.Link().UnregisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(&waiter));
}
BENCHMARK(BM_OrderInsertRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
