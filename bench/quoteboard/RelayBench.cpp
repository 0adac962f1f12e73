// QuoteBoard's relay: 148-byte blocks (a tick-statistics record) posted on a
// reader thread and delivered on the UI loop, beside bare PostUserMsg with
// no copy, in the same run. Reported: messages per second and the latency
// from the post to the delivery (median and p99, microseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "MsgRelay.h"
#include "korvane/VornLib.h"

namespace {

using Clock = std::chrono::steady_clock;
// Both the number posted per iteration and the count at which the loop is told to quit, so the two
// must stay the same.
constexpr int kBatch = 2000;

// A steady clock, so a change of the system time cannot distort a latency taken across two
// threads.
std::int64_t Now() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

struct Latencies {
  std::vector<std::int64_t> ns;
  int received = 0;
  // Runs on the thread of the UI loop, so it needs no lock. The 2,000th message quits the loop; a
  // missing one would leave it running, which is why the posting threads retry until a post is
  // accepted.
  void Note(std::int64_t posted) {
    ns.push_back(Now() - posted);
    if (++received == kBatch) VL_QuitLoop();
  }
};

class Receiver final : public quoteboard::IMsgCtrl {
 public:
  Latencies* sink = nullptr;
  // The post time sits in the first eight bytes of the block and is copied out, as the block has
  // no type that promises alignment.
  void OnMessage(unsigned int, const void* block) override {
    std::int64_t posted;
    std::memcpy(&posted, block, sizeof(posted));
    sink->Note(posted);
  }
};

class BareForm final : public VLForm {
 public:
  BareForm() : VLForm(nullptr) {}
  Latencies* sink = nullptr;

 protected:
  // Here the time travels in the message parameter itself, so no memory is passed along.
  void OnUserMsg(unsigned int, uint64_t posted, uint64_t) override { sink->Note(static_cast<std::int64_t>(posted)); }
};

// Sorts the samples of all iterations together. For one batch of 2,000 the median is entry 1,000
// and the p99 entry 1,980, turned from nanoseconds into microseconds.
void Report(benchmark::State& state, std::vector<std::int64_t>& all) {
  std::sort(all.begin(), all.end());
  if (all.empty()) return;
  state.counters["p50_us"] = all[all.size() / 2] / 1000.0;
  state.counters["p99_us"] = all[all.size() * 99 / 100] / 1000.0;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
}

void BM_RelayBlock148(benchmark::State& state) {
  // The last argument of 0 keeps a driver already chosen in the environment. It is set before the
  // relay is made, as SDL reads it when its video part starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Static because the library may call this function several times while it settles the iteration
  // count, and one relay serves them all.
  static quoteboard::QMsgFrom* relay = new quoteboard::QMsgFrom();
  Receiver receiver;
  relay->AddReceiver(&receiver);
  std::vector<std::int64_t> all;
  for (auto _ : state) {
    Latencies batch;
    receiver.sink = &batch;
    std::thread reader([&] {
      unsigned char block[148] = {};
      for (int i = 0; i < kBatch; ++i) {
        // Taken once, before the retries, so time spent waiting for the relay to accept the block
        // counts as latency. The one block is reused for all posts, which relies on PostMsg having
        // copied it when it returns.
        const std::int64_t t = Now();
        std::memcpy(block, &t, sizeof(t));
        while (!relay->PostMsg(2041, &receiver, block, sizeof(block))) std::this_thread::yield();
      }
    });
    VL_MsgLoop();
    reader.join();
    all.insert(all.end(), batch.ns.begin(), batch.ns.end());
  }
  // The receiver is a local, so it must be deregistered before the function ends.
  relay->RemoveReceiver(&receiver);
  Report(state, all);
}
BENCHMARK(BM_RelayBlock148)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BarePostUserMsg(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  static BareForm* form = new BareForm();
  std::vector<std::int64_t> all;
  for (auto _ : state) {
    Latencies batch;
    form->sink = &batch;
    std::thread reader([&] {
      // Now() is evaluated again on each attempt, so the latency here starts with the post that
      // was accepted.
      for (int i = 0; i < kBatch; ++i)
        while (!form->PostUserMsg(2041, Now(), 0)) std::this_thread::yield();
    });
    VL_MsgLoop();
    reader.join();
    all.insert(all.end(), batch.ns.begin(), batch.ns.end());
  }
  Report(state, all);
}
BENCHMARK(BM_BarePostUserMsg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
