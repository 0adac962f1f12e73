// The store's derived tables under load, in one run:
//  - fills per second through the intake (fill table, sub-totals, totals,
//    contract and commodity summaries) for 100 contracts of 1,000 fills
//    each, beside inserting the same keys into plain ordered maps;
//  - the time from one quote of a contract held in 100 position details to
//    its 100 merged price updates and the query-end notices that close the
//    pass at the subscriber.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "HubBenchStubs.h"
#include "HubSupport.h"
#include "Trade.h"

using namespace korvane;
using namespace korvane::hub;

namespace {

// A quote source of one contract: its snapshot and its subscriber.
class OneContractFeed final : public stubs::IVornApiStub {
 public:
  std::int32_t GetSnapshot(const char*, TQuoteSnapshot* out) override {
    std::lock_guard<std::mutex> l(lock);
    if (out != nullptr) *out = snapshot;
    return 1;
  }
  std::int32_t SubscribeQuote(const char (*)[101], std::int32_t n, IVQuoteDataSpi* s) override {
    std::lock_guard<std::mutex> l(lock);
    spi = s;
    return n;
  }
  std::int32_t UnsubscribeQuote(const char (*)[101], std::int32_t n, IVQuoteDataSpi*) override { return n; }
  std::int32_t UnsubscribeAll(IVQuoteDataSpi*) override { return 0; }
  // A new last price and its change list, pushed like the source does.
  void Push(double last) {
    IVQuoteDataSpi* s;
    {
      std::lock_guard<std::mutex> l(lock);
      snapshot.Fields[4].Set = 1;
      std::memcpy(snapshot.Fields[4].Value, &last, 8);
      s = spi;
    }
    unsigned char bytes[8 + 1 + sizeof(TQuoteChangeItem)] = {};
    bytes[8] = 1;
    TQuoteChangeItem item{4, {}};
    std::memcpy(item.Value, &last, 8);
    std::memcpy(bytes + 9, &item, sizeof item);
    if (s != nullptr) s->OnQuote(&contract, reinterpret_cast<const TQuoteChange*>(bytes));
  }
  std::mutex lock;
  TQuoteSnapshot snapshot{};
  TContract contract{};
  IVQuoteDataSpi* spi = nullptr;
};

class Counter : public ITradeSpi {
 public:
  void OnMatch(const TMatch*) override { Count(fills); }
  void OnQueryEnd(char code) override {
    if (code == 33) Count(passes);
  }
  void Count(std::uint64_t& n) {
    std::lock_guard<std::mutex> l(mutex);
    ++n;
    wake.notify_all();
  }
  void WaitFor(std::uint64_t& n, std::uint64_t target) {
    std::unique_lock<std::mutex> l(mutex);
    wake.wait(l, [&] { return n >= target; });
  }
  std::mutex mutex;
  std::condition_variable wake;
  std::uint64_t fills = 0, passes = 0;
};

struct Hub {
  Hub() {
    Services().programFolder = "/nonexistent";
    Services().marketFeed = &feed;
    std::snprintf(feed.contract.ContractNo, sizeof feed.contract.ContractNo, "DCE|F|m|2409");
    trade = std::make_unique<Trade>(HubTiming());
    trade->GetTradeData()->RegisterSpi(&counter);
  }
  ~Hub() {
    trade->Shutdown();
    Services().marketFeed = nullptr;
  }
  void Raise(std::uint8_t code, const void* record, int size, char last = 'Y') {
    TRawEvent e{};
    e.Code = code;
    e.IsLast = last;
    e.Record = record;
    e.Size = size;
    trade->Data().OnRawEvent(&e);
  }
  OneContractFeed feed;
  std::unique_ptr<Trade> trade;
  Counter counter;
};

TLegKey Contract(int i) {
  TLegKey k{};
  std::snprintf(k.ExchangeNo, sizeof k.ExchangeNo, "DCE");
  k.CommodityType = 'F';
  std::snprintf(k.CommodityNo, sizeof k.CommodityNo, "c%d", i % 10);
  std::snprintf(k.ContractNo1, sizeof k.ContractNo1, "24%02d", i);
  k.CallOrPutFlag1 = 'N';
  return k;
}

constexpr int kContracts = 100, kFillsEach = 1000;

void BM_FillIntakeWithTotalsAndSummaries(benchmark::State& state) {
  std::uint64_t fills = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto hub = std::make_unique<Hub>();
    const std::uint64_t before = hub->counter.fills;
    state.ResumeTiming();
    TMatch m{};
    std::snprintf(m.Sign, sizeof m.Sign, "S1");
    std::snprintf(m.UserNo, sizeof m.UserNo, "u1");
    m.Offset = 'O';
    m.Hedge = 'T';
    m.Deleted = 'N';
    for (int c = 0; c < kContracts; ++c) {
      m.Contract = Contract(c);
      for (int f = 0; f < kFillsEach; ++f) {
        std::snprintf(m.MatchNo, sizeof m.MatchNo, "M%d-%d", c, f);
        m.Direct = f % 2 == 0 ? 'B' : 'S';
        m.MatchQty = 1 + f % 3;
        m.MatchPrice = 3000 + f % 7;
        hub->Raise(29, &m, sizeof m);
      }
    }
    hub->counter.WaitFor(hub->counter.fills, before + kContracts * kFillsEach);
    fills += kContracts * kFillsEach;
    state.PauseTiming();
    hub.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(fills));
}
BENCHMARK(BM_FillIntakeWithTotalsAndSummaries)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same keys into plain ordered maps (fill, sub-total, total, two summaries).
void BM_PlainMapsSameKeys(benchmark::State& state) {
  std::uint64_t fills = 0;
  for (auto _ : state) {
    std::map<std::string, int> table, subTotals, totals, contracts, commodities;
    for (int c = 0; c < kContracts; ++c) {
      const TLegKey k = Contract(c);
      const std::string contract = FormatText("S1^DCE^%s^F^%s^^N", k.CommodityNo, k.ContractNo1);
      for (int f = 0; f < kFillsEach; ++f) {
        const char direct = f % 2 == 0 ? 'B' : 'S';
        table[FormatText("M%d-%d^S1", c, f)] += 1;
        subTotals[FormatText("u1^%s^%c^O^T^%d", contract.c_str(), direct, 3000 + f % 7)] += 1;
        totals[FormatText("u1^%s^%c^O^T", contract.c_str(), direct)] += 1;
        contracts["u1^" + contract] += 1;
        commodities[FormatText("u1^S1^DCE^%s^F", k.CommodityNo)] += 1;
      }
    }
    benchmark::DoNotOptimize(table.size());
    fills += kContracts * kFillsEach;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(fills));
}
BENCHMARK(BM_PlainMapsSameKeys)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One quote to the 100 price updates of its details and the pass's notices.
void BM_QuoteToHundredPriceUpdates(benchmark::State& state) {
  Hub hub;
  const TLegKey m2409 = [] {
    TLegKey k{};
    std::snprintf(k.ExchangeNo, sizeof k.ExchangeNo, "DCE");
    k.CommodityType = 'F';
    std::snprintf(k.CommodityNo, sizeof k.CommodityNo, "m");
    std::snprintf(k.ContractNo1, sizeof k.ContractNo1, "2409");
    k.CallOrPutFlag1 = 'N';
    return k;
  }();
  for (int i = 0; i < 100; ++i) {
    TPosition p{};
    std::snprintf(p.Sign, sizeof p.Sign, "S1");
    p.Contract = m2409;
    std::snprintf(p.PositionNo, sizeof p.PositionNo, "P%03d", i);
    std::snprintf(p.UserNo, sizeof p.UserNo, "u1");
    p.Direct = 'B';
    p.Hedge = 'T';
    p.OpenPrice = 3000;
    p.PositionQty = 1;
    p.PositionType = 'D';
    hub.Raise(31, &p, sizeof p);
    TPositionPrice r{};
    r.Kind = 1;
    std::snprintf(r.Sign, sizeof r.Sign, "S1");
    std::snprintf(r.PositionNo, sizeof r.PositionNo, "P%03d", i);
    hub.Raise(38, &r, sizeof r);  // registration
  }
  std::uint64_t passes = hub.counter.passes;
  double price = 3001;
  for (auto _ : state) {
    hub.feed.Push(price);
    price = price == 3001 ? 3002 : 3001;
    hub.counter.WaitFor(hub.counter.passes, ++passes);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 100);
}
BENCHMARK(BM_QuoteToHundredPriceUpdates)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
