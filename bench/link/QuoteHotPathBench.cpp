// The quote hot path end to end: MarketFeed (the base-data fake) calls
// OnQuote, the real ServiceHost frames the change as 0x1039 onto the quote
// reply pipe, ClientLink's reader dispatches it to an ISwtQuoteSpi. Each
// push carries the fake's CLOCK_MONOTONIC stamp, which the subscriber reads
// back. Reports pushes per second for bursts and the median (and 99th
// percentile) time of one push from MarketFeed's OnQuote to the subscriber;
// beside it the same single push from the real MarketFeed fed by simfront,
// timed from simfront's sending of the quote frame (2563) to the subscriber.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/VornApi.h>

#include "BaseData.h"
#include "DataManager.h"
#include "FeedLink.h"
#include "RealFeedLink.h"

namespace {

using namespace clientlink;

class StampSpi : public korvane::ISwtQuoteSpi {
 public:
  void OnQuote(const void* record, std::uint32_t) override {
    const std::uint64_t now = test::MonotonicNs();
    const auto* field = static_cast<const std::uint8_t*>(record) + 101 + e2efeed::kFieldStamp * 9;
    std::uint64_t stamp = 0;
    if (field[0] != 0) std::memcpy(&stamp, field + 1, sizeof stamp);
    std::lock_guard<std::mutex> lock(mutex_);
    if (stamp != 0) latencies_.push_back(now - stamp);
    if (++count_ >= target_) reached_.notify_all();
  }
  // Expects n more pushes; Wait() returns when they have arrived.
  void Arm(std::uint64_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    target_ = count_ + n;
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    return reached_.wait_for(lock, std::chrono::seconds(60), [&] { return count_ >= target_; });
  }
  // Takes the latencies seen since the last call (nanoseconds).
  std::vector<std::uint64_t> TakeLatencies() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(latencies_, {});
  }

 private:
  std::mutex mutex_;
  std::condition_variable reached_;
  std::uint64_t count_ = 0, target_ = ~0ull;
  std::vector<std::uint64_t> latencies_;
};

// One ServiceHost with the fake MarketFeed and one subscribed contract,
// shared by the benchmarks (the host ends with the process's static objects).
struct HotPath {
  HotPath() {
    std::string why;
    ready = feed.ConnectReady(&why);
    if (!ready) {
      std::fprintf(stderr, "not ready: %s\n", why.c_str());
      return;
    }
    char code[101] = {};
    std::strcpy(code, kCode);
    std::uint32_t sequence = 0;
    spi.Arm(1);
    ready = feed.Link().QrySnapshots(code, 1, &spi, &sequence) == 1 && spi.Wait();
    spi.TakeLatencies();
  }
  static constexpr const char* kCode = "SHFE|F|CU|0001";
  test::FeedLink feed;
  StampSpi spi;
  bool ready = false;
};

HotPath& Shared() {
  static HotPath hot;
  return hot;
}

double Percentile(std::vector<std::uint64_t> v, double p) {
  if (v.empty()) return 0;
  const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return static_cast<double>(v[k]) / 1000.0;
}

void Report(benchmark::State& state, const std::vector<std::uint64_t>& latencies) {
  state.counters["median_us"] = Percentile(latencies, 0.5);
  state.counters["p99_us"] = Percentile(latencies, 0.99);
}

// Bursts of n pushes, back to back: pushes per second through the whole path.
void BM_EndToEndQuoteBurst(benchmark::State& state) {
  HotPath& hot = Shared();
  if (!hot.ready) {
    state.SkipWithError("ServiceHost with the fake MarketFeed did not become ready");
    return;
  }
  const auto n = static_cast<std::uint64_t>(state.range(0));
  const std::string command = std::string("burst ") + HotPath::kCode + " " + std::to_string(n);
  for (auto _ : state) {
    hot.spi.Arm(n);
    if (!hot.feed.Command(command) || !hot.spi.Wait()) {
      state.SkipWithError("pushes did not arrive");
      return;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
  Report(state, hot.spi.TakeLatencies());
}
BENCHMARK(BM_EndToEndQuoteBurst)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One push at a time: the time of a single push from MarketFeed's OnQuote
// to the subscriber (the counters), without queueing behind others.
void BM_EndToEndQuoteOnePush(benchmark::State& state) {
  HotPath& hot = Shared();
  if (!hot.ready) {
    state.SkipWithError("ServiceHost with the fake MarketFeed did not become ready");
    return;
  }
  const std::string command = std::string("burst ") + HotPath::kCode + " 1";
  for (auto _ : state) {
    hot.spi.Arm(1);
    if (!hot.feed.Command(command) || !hot.spi.Wait()) {
      state.SkipWithError("the push did not arrive");
      return;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  Report(state, hot.spi.TakeLatencies());
}
BENCHMARK(BM_EndToEndQuoteOnePush)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The first push's arrival after each market step.
class ArrivalSpi : public korvane::ISwtQuoteSpi {
 public:
  void OnQuote(const void*, std::uint32_t) override {
    const std::uint64_t now = test::MonotonicNs();
    std::lock_guard<std::mutex> lock(mutex_);
    if (first_ == 0) first_ = now;
    reached_.notify_all();
  }
  void Arm() {
    std::lock_guard<std::mutex> lock(mutex_);
    first_ = 0;
  }
  // The arrival time of the first push since Arm, 0 when none came.
  std::uint64_t Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    reached_.wait_for(lock, std::chrono::seconds(10), [&] { return first_ != 0; });
    return first_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable reached_;
  std::uint64_t first_ = 0;
};

struct RealPath {
  RealPath() {
    std::string why;
    ready = feed.Start(&why);
    if (!ready) {
      std::fprintf(stderr, "real feed not ready: %s\n", why.c_str());
      return;
    }
    char code[101] = "SHFE|F|CU|2309";
    std::uint32_t sequence = 0;
    spi.Arm();
    ready = feed.Link().QrySnapshots(code, 1, &spi, &sequence) == 1 && spi.Wait() != 0;
  }
  ArrivalSpi spi;  // outlives the link
  test::RealFeedLink feed;
  bool ready = false;
};

// simfront steps its market once; the time from its first 2563 frame on
// the quote link to the subscriber's OnQuote, through MarketFeed's decoding,
// ServiceHost's 0x1039 and ClientLink's reader.
void BM_RealFeedQuoteOnePush(benchmark::State& state) {
  static RealPath real;
  if (!real.ready) {
    state.SkipWithError("ServiceHost with the real MarketFeed and simfront did not become ready");
    return;
  }
  std::vector<std::uint64_t> latencies;
  for (auto _ : state) {
    real.feed.Sim().Control("quote-sent");  // forget an earlier send
    real.spi.Arm();
    if (real.feed.Sim().Control("tick") != "OK") {
      state.SkipWithError("simfront refused the market step");
      return;
    }
    const std::uint64_t arrived = real.spi.Wait();
    const std::string sent = real.feed.Sim().Control("quote-sent");
    const std::uint64_t at = sent.size() > 3 ? std::strtoull(sent.c_str() + 3, nullptr, 10) : 0;
    if (arrived == 0 || at == 0) {
      state.SkipWithError("the push did not arrive");
      return;
    }
    if (arrived > at) latencies.push_back(arrived - at);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  Report(state, latencies);
}
BENCHMARK(BM_RealFeedQuoteOnePush)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
