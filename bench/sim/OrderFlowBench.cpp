// Order flow through the trader stand-in into simfront and back: orders per
// second (inserts pipelined, every one filled and its fill return received)
// and the insert-to-fill-return latency of single orders (median, p99).
// simfront runs as its own process on ephemeral ports with deep simulated
// liquidity and a quiet market.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>

#include "OrderFlowRuns.h"
#include "Signalled.h"
#include "SimFrontProcess.h"
#include "Wire.h"
#include "ctp/CtpTraderApi.h"

namespace {

using Clock = std::chrono::steady_clock;

class CountingSpi : public CThostFtdcTraderSpi, public Signalled<20000> {
 public:
  void OnFrontConnected() override { Signal([&] { connected = true; }); }
  void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* i, int, bool) override {
    Signal([&] { loggedIn = !i || i->ErrorID == 0 ? 1 : -1; });
  }
  void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField*, int, bool) override {
    Signal([&] { confirmed = true; });
  }
  void OnRtnTrade(CThostFtdcTradeField* t) override {
    Clock::time_point now = Clock::now();
    Signal([&] {
      filled += t->Volume;
      lastFill = now;
    });
  }
  void OnRspOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField* i, int, bool) override {
    if (i && i->ErrorID != 0) Signal([&] {
      refused++;
      lastError = i->ErrorID;
    });
  }
  bool connected = false;
  int loggedIn = 0;
  bool confirmed = false;
  long filled = 0;
  long refused = 0;
  int lastError = 0;
  Clock::time_point lastFill;
};

struct Rig {
  std::string dir;
  std::unique_ptr<simtest::SimFrontProcess> front;
  CThostFtdcTraderApi* api = nullptr;
  CountingSpi spi;
  std::string flow;
  int ref = 0;
  bool ok = false;

  Rig() {
    dir = simtest::MakeTempDir();
    std::string settings = dir + "/bench.ini";
    std::ofstream out(settings);
    out << "[Market]\nInstruments=" << KORVANE_DIST << "/config/simfront/instruments.csv\nTickMs=600000\n"
        << "LevelVolume=100000000\n[Account.10001]\nBrokerID=9999\nPassword=bench\nBalance=1000000000\n";
    out.close();
    front = std::make_unique<simtest::SimFrontProcess>(dir + "/data", std::vector<std::string>{"--settings", settings, "--tick-ms", "600000"});
    std::string error;
    if (!front->Start(&error)) {
      std::fprintf(stderr, "simfront: %s\n", error.c_str());
      return;
    }
    front->Control("tick");  // lay out the simulated liquidity
    auto factory = reinterpret_cast<CThostFtdcTraderApi* (*)(const char*)>(
        simtest::LoadStandIn("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL, &error));
    if (!factory) return;
    flow = simtest::MakeTempDir();
    api = factory(flow.c_str());
    api->RegisterSpi(&spi);
    api->SubscribePrivateTopic(THOST_TERT_QUICK);
    api->SubscribePublicTopic(THOST_TERT_QUICK);
    std::string address = front->FrontAddress();
    api->RegisterFront(address.data());
    api->Init();
    if (!spi.WaitFor([&] { return spi.connected; })) return;
    CThostFtdcReqUserLoginField login{};
    sim::CopyText(login.BrokerID, "9999");
    sim::CopyText(login.UserID, "10001");
    sim::CopyText(login.Password, "bench");
    api->ReqUserLogin(&login, 1);
    if (!spi.WaitFor([&] { return spi.loggedIn != 0; }) || spi.loggedIn < 0) return;
    CThostFtdcSettlementInfoConfirmField c{};
    sim::CopyText(c.BrokerID, "9999");
    sim::CopyText(c.InvestorID, "10001");
    api->ReqSettlementInfoConfirm(&c, 2);
    ok = spi.WaitFor([&] { return spi.confirmed; });
  }
  ~Rig() {
    if (api) {
      api->RegisterSpi(nullptr);
      api->Release();
    }
    front.reset();
    simtest::RemoveTree(flow);
    simtest::RemoveTree(dir);
  }
  // An order that fills at once: buy to open, then sell to close, in turn.
  int Send() {
    ++ref;
    CThostFtdcInputOrderField o{};
    sim::CopyText(o.BrokerID, "9999");
    sim::CopyText(o.InvestorID, "10001");
    sim::CopyText(o.UserID, "10001");
    sim::CopyText(o.InstrumentID, "rb2310");
    char text[16];
    std::snprintf(text, sizeof text, "%012d", ref);
    sim::CopyText(o.OrderRef, text);
    o.OrderPriceType = '2';
    bool buy = ref % 2 == 1;
    o.Direction = buy ? '0' : '1';
    o.CombOffsetFlag[0] = buy ? '0' : '3';  // SHFE closes today's position with '3'
    o.CombHedgeFlag[0] = '1';
    o.LimitPrice = buy ? 4000 : 3400;
    o.VolumeTotalOriginal = 1;
    o.TimeCondition = '1';
    o.VolumeCondition = '1';
    o.MinVolume = 1;
    o.ContingentCondition = '1';
    return api->ReqOrderInsert(&o, ref);
  }
};

Rig& TheRig() {
  static Rig rig;
  return rig;
}

void BM_InsertToFillReturn(benchmark::State& state) { orderflow::InsertToFill(state, TheRig(), "simfront rig not ready"); }
BENCHMARK(BM_InsertToFillReturn)->Iterations(2000)->UseRealTime();

void BM_PipelinedOrders(benchmark::State& state) { orderflow::Pipelined(state, TheRig(), "simfront rig not ready"); }
BENCHMARK(BM_PipelinedOrders)->Arg(1000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
