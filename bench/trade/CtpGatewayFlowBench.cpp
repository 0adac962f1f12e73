// Order flow through CtpV6Gateway: the hub's InsertOrder to the adapter's
// OnMatch, with the CTP gateway tests' hub stand-in as the trade data and
// simfront behind the library stand-in. Single orders give the latency
// (median, p99), batches of pipelined orders the orders per second. Built
// into one program with bench/sim/OrderFlowBench.cpp, whose raw stand-in
// insert-to-fill figures run beside these (its BENCHMARK_MAIN is the main).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EtfTestHub.h"
#include "GatewayFlowRig.h"
#include "GatewayText.h"
#include "OrderFlowRuns.h"
#include "Signalled.h"
#include "SimFrontProcess.h"
#include "tests/CtpTestPlugin.h"

namespace {

using Clock = std::chrono::steady_clock;
using gateway::copy_field;

using gatewaybench::BenchHubData;
using gatewaybench::FillSpi;

struct GatewayRig {
  std::string dir;
  std::unique_ptr<simtest::SimFrontProcess> front;
  ctptest::TestLoader<BenchHubData> loader;
  std::unique_ptr<ctptest::Plugin> plugin;
  FillSpi spi;
  korvane::IRawTradeApi* api = nullptr;
  std::uint32_t nextId = 0;
  bool ok = false;

  GatewayRig() {
    ::setenv("KORVANE_GATEWAY_PAUSE_MS", "100", 1);
    dir = simtest::MakeTempDir();
    const std::string settings = dir + "/bench.ini";
    std::ofstream out(settings);
    out << "[Market]\nInstruments=" << KORVANE_DIST << "/config/simfront/instruments.csv\nTickMs=600000\n"
        << "LevelVolume=100000000\n[Account.10001]\nBrokerID=9999\nPassword=bench\nBalance=1000000000\n";
    out.close();
    front = std::make_unique<simtest::SimFrontProcess>(
        dir + "/data", std::vector<std::string>{"--settings", settings, "--tick-ms", "600000"});
    std::string error;
    if (!front->Start(&error)) {
      std::fprintf(stderr, "simfront: %s\n", error.c_str());
      return;
    }
    front->Control("tick");  // lay out the simulated liquidity
    // The hub knows rb's commodity, so fills are priced as in a session.
    auto rb = std::make_unique<korvane::TCommodity>();
    std::memset(rb.get(), 0, sizeof(korvane::TCommodity));
    copy_field(rb->Core.CommodityNo, "SHFE|F|RB");
    rb->Core.CommodityType = 'F';
    rb->Core.ContractSize = 10;
    rb->Core.CoverMode = 'T';
    loader.hub.data.commodities.push_back(std::move(rb));

    plugin = std::make_unique<ctptest::Plugin>("CtpV6Gateway", &loader, "ctpclassicgateway");
    if (plugin->install.handle() == nullptr || plugin->create == nullptr) {
      std::fprintf(stderr, "CtpV6Gateway did not load\n");
      return;
    }
    api = static_cast<korvane::IRawTradeApi*>(plugin->create(nullptr));
    if (api == nullptr) return;
    api->SetSpi(&spi);
    korvane::TLogin login{};
    copy_field(login.Sign, "bench");
    copy_field(login.Address, "127.0.0.1");
    login.Port = static_cast<std::uint16_t>(front->ports().front);
    copy_field(login.BrokerNo, "9999");
    copy_field(login.UserNo, "10001");
    copy_field(login.Password, "bench");
    login.UserType = 'p';
    loader.hub.data.login = login;
    if (api->Open(&login) != 0) return;
    ok = spi.WaitFor([&] { return spi.ready != 0; }, 60000) && spi.ready > 0;
    if (!ok) std::fprintf(stderr, "CtpV6Gateway did not become ready\n");
  }
  ~GatewayRig() {
    if (api != nullptr) {
      api->Close(4);
      plugin->release(api);
    }
    front.reset();
    simtest::RemoveTree(dir);
  }
  // An order that fills at once: buy to open, then sell to close today, in turn.
  int Send() {
    const std::uint32_t id = ++nextId;
    const bool buy = id % 2 == 1;
    return gatewaybench::send_new_order(loader.hub.data, api, id, gatewaybench::rb_order(buy));
  }
};

GatewayRig& TheGatewayRig() {
  static GatewayRig rig;
  return rig;
}

void BM_GatewayInsertToMatch(benchmark::State& state) { orderflow::InsertToFill(state, TheGatewayRig(), "gateway rig not ready"); }
BENCHMARK(BM_GatewayInsertToMatch)->Iterations(2000)->UseRealTime();

void BM_GatewayPipelinedOrders(benchmark::State& state) { orderflow::Pipelined(state, TheGatewayRig(), "gateway rig not ready"); }
BENCHMARK(BM_GatewayPipelinedOrders)->Arg(1000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
