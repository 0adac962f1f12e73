// The quote hot path of ClientLink: 0x1039 pushes written to a reply pipe of
// the client by a stand-in server, read by the pipe's reader thread,
// dispatched and delivered to an ISwtQuoteSpi subscriber. Reports pushes per
// second for bursts and the time of one push from write to OnQuote.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include <korvane/ClientLinkApi.h>

#include "DataManager.h"
#include "LinkTestSupport.h"
#include "RefTestRecords.h"

namespace {

using namespace clientlink;
using test::Bytes;

class CountingQuoteSpi : public korvane::ISwtQuoteSpi {
 public:
  void OnQuote(const void*, std::uint32_t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    if (count_ >= target_) reached_.notify_all();
  }
  // Waits until `n` more quotes than at the last call have arrived.
  bool WaitMore(std::uint64_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    target_ = seen_ + n;
    const bool ok = reached_.wait_for(lock, std::chrono::seconds(20), [&] { return count_ >= target_; });
    seen_ = target_;
    return ok;
  }

 private:
  std::mutex mutex_;
  std::condition_variable reached_;
  std::uint64_t count_ = 0, target_ = ~0ull, seen_ = 0;
};

template <class T>
Bytes Reply(std::uint16_t id, std::initializer_list<T> records) {
  Bytes body;
  for (const T& r : records) {
    const Bytes b = test::RecordBytes(r);
    body.insert(body.end(), b.begin(), b.end());
  }
  return test::MakeFrame({.kind = 'Q', .id = id, .recordSize = sizeof(T),
                          .recordCount = static_cast<std::uint16_t>(records.size()), .body = body});
}

// One linked client with one subscribed contract, shared by the benchmarks.
struct Linked {
  Linked() {
    server = std::make_unique<test::FakeServer>(install.root);
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root});
    link->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&events));
    link->Start(false);
    server->ReadFrame();
    server->Send(0, Reply<korvane::TExchangeInfo>(0x1012, {reftest::Exchange("ZCE")}));
    server->Send(0, Reply<korvane::TCommodityInfo>(0x1022, {reftest::Commodity("ZCE|F|SR")}));
    server->Send(0, Reply<korvane::TContractInfo>(0x1032, {reftest::Contract("ZCE|F|SR|605")}));
    server->Send(0, Reply<korvane::TCodePair>(0x1042, {}));
    events.WaitFor("state 5");
    char code[101] = "ZCE|F|SR|605";
    std::uint32_t sequence = 0;
    link->QrySnapshots(code, 1, &spi, &sequence);
    server->ReadUntil(0x1033);
    Bytes push(1610, 0);
    std::memcpy(push.data(), code, std::strlen(code));
    one = test::MakeFrame({.kind = 'Q', .id = 0x1039, .recordSize = 1610, .recordCount = 1, .body = push});
  }
  ~Linked() {
    link.reset();
    server.reset();
  }
  test::TempInstall install;
  test::RecordingEventSpi events;
  CountingQuoteSpi spi;
  std::unique_ptr<test::FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
  Bytes one;
};

Linked& Shared() {
  static Linked* linked = new Linked;  // lives until the process ends
  return *linked;
}

void BM_QuotePushBurst(benchmark::State& state) {
  Linked& l = Shared();
  const int n = static_cast<int>(state.range(0));
  Bytes burst;
  for (int i = 0; i < n; ++i) burst.insert(burst.end(), l.one.begin(), l.one.end());
  for (auto _ : state) {
    l.server->Send(0, burst);
    if (!l.spi.WaitMore(static_cast<std::uint64_t>(n))) state.SkipWithError("pushes lost");
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_QuotePushBurst)->Arg(1000)->UseRealTime();

void BM_OnePushLatency(benchmark::State& state) {
  Linked& l = Shared();
  for (auto _ : state) {
    l.server->Send(0, l.one);
    if (!l.spi.WaitMore(1)) state.SkipWithError("push lost");
  }
}
BENCHMARK(BM_OnePushLatency)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
