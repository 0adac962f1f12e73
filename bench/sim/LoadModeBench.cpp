// simfront's load mode: 5,000 synthetic contracts moved at a set total rate
// of price changes, received through the CTP market-data stand-in. Reports
// the rate simfront says it sustained and the rate of depth records the
// client really received, for each set rate.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Signalled.h"
#include "SimFrontProcess.h"
#include "Wire.h"
#include "ctp/CtpMdApi.h"

namespace {

class CountingMdSpi : public CThostFtdcMdSpi, public Signalled<30000> {
 public:
  void OnFrontConnected() override { Signal([&] { connected = true; }); }
  void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField*, int, bool) override {
    Signal([&] { loggedIn = true; });
  }
  void OnRspSubMarketData(CThostFtdcSpecificInstrumentField*, CThostFtdcRspInfoField*, int, bool) override {
    Signal([&] { ++subscribed; });
  }
  void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField*) override { depths.fetch_add(1, std::memory_order_relaxed); }
  bool connected = false;
  bool loggedIn = false;
  int subscribed = 0;
  std::atomic<long> depths{0};
};

constexpr int kContracts = 5000;

void BM_LoadMode(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  simtest::SimFrontProcess front("", {"--load-contracts", std::to_string(kContracts), "--load-rate",
                                      std::to_string(rate), "--tick-ms", "1000"});
  std::string error;
  if (!front.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto factory = reinterpret_cast<CThostFtdcMdApi* (*)(const char*, bool, bool)>(
      simtest::LoadStandIn("thostmduserapi_se", CTP_MD_FACTORY_SYMBOL, &error));
  if (factory == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::string flow = simtest::MakeTempDir();
  CThostFtdcMdApi* api = factory(flow.c_str(), false, false);
  CountingMdSpi spi;
  api->RegisterSpi(&spi);
  std::string address = front.FrontAddress();
  api->RegisterFront(address.data());
  api->Init();
  CThostFtdcReqUserLoginField login{};
  bool ok = spi.WaitFor([&] { return spi.connected; }) && api->ReqUserLogin(&login, 1) == 0 &&
            spi.WaitFor([&] { return spi.loggedIn; });
  std::vector<std::string> ids;
  for (int i = 1; i <= kContracts; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "zz%04d", i);
    ids.push_back(id);
  }
  std::vector<char*> p;
  for (auto& id : ids) p.push_back(id.data());
  ok = ok && api->SubscribeMarketData(p.data(), static_cast<int>(p.size())) == 0 &&
       spi.WaitFor([&] { return spi.subscribed == kContracts; });
  if (!ok) {
    state.SkipWithError("no market-data session");
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // warm up: every subscription answered, queues flowing
    for (auto _ : state) {
      long before = spi.depths.load();
      auto start = std::chrono::steady_clock::now();
      std::this_thread::sleep_for(std::chrono::seconds(3));
      long received = spi.depths.load() - before;
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.SetIterationTime(seconds);
      state.counters["received_per_s"] = received / seconds;
    }
    // "OK contracts 5000 rate R sustained S"
    std::string answer = front.Control("load");
    size_t at = answer.rfind("sustained ");
    state.counters["sustained_per_s"] = at == std::string::npos ? -1 : std::atof(answer.c_str() + at + 10);
    state.counters["target_per_s"] = rate;
  }
  api->RegisterSpi(nullptr);
  api->Release();
  simtest::RemoveTree(flow);
}

BENCHMARK(BM_LoadMode)->Arg(10000)->Arg(100000)->Arg(200000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
