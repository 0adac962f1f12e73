// Order flow through HundsunGateway: the hub's InsertOrder to the adapter's
// OnMatch, with the CTP gateway tests' hub stand-in as the trade data and
// simfront's UFX front behind the T2 stand-in. Single orders give the
// latency (median, p99), batches of pipelined orders the orders per second.
// Built into CtpGatewayFlowBench.cpp's program, beside its CTP flows and the
// raw stand-in flows of bench/sim/OrderFlowBench.cpp.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EtfTestHub.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "OrderFlowRuns.h"
#include "Signalled.h"
#include "SimFrontProcess.h"
#include "tests/CtpTestPlugin.h"
#include "GatewayFlowRig.h"

namespace {

using UfxClock = std::chrono::steady_clock;

struct UfxRig {
  std::string dir;
  std::unique_ptr<simtest::SimFrontProcess> front;
  ctptest::TestLoader<gatewaybench::BenchHubData> loader;
  std::unique_ptr<ctptest::Plugin> plugin;
  gatewaybench::FillSpi spi;
  korvane::IRawTradeApi* api = nullptr;
  std::uint32_t nextId = 0;
  bool ok = false;

  UfxRig() {
    dir = simtest::MakeTempDir();
    const std::string settings = dir + "/bench.ini";
    std::ofstream out(settings);
    out << "[Market]\nInstruments=" << KORVANE_DIST << "/config/simfront/instruments.csv\nTickMs=600000\n"
        << "LevelVolume=100000000\n[Account.10001]\nBrokerID=9999\nPassword=bench\nBalance=1000000000\n";
    out.close();
    front = std::make_unique<simtest::SimFrontProcess>(
        dir + "/data", std::vector<std::string>{"--settings", settings, "--tick-ms", "600000"});
    std::string error;
    if (!front->Start(&error) || front->ports().ufx == 0) {
      std::fprintf(stderr, "simfront: %s\n", error.empty() ? "no UFX front" : error.c_str());
      return;
    }
    front->Control("tick");  // lay out the simulated liquidity
    plugin = std::make_unique<ctptest::Plugin>("HundsunGateway", &loader, "hundsungateway");
    if (plugin->install.handle() == nullptr || plugin->create == nullptr) {
      std::fprintf(stderr, "HundsunGateway did not load\n");
      return;
    }
    api = static_cast<korvane::IRawTradeApi*>(plugin->create(nullptr));
    if (api == nullptr) return;
    api->SetSpi(&spi);
    korvane::TLogin login{};
    gateway::copy_field(login.Sign, "bench");
    gateway::copy_field(login.Address, "127.0.0.1");
    login.Port = static_cast<std::uint16_t>(front->ports().ufx);
    login.ServerType = 't';
    login.UserType = 'c';
    gateway::copy_field(login.BrokerNo, "9999");
    gateway::copy_field(login.UserNo, "10001");
    gateway::scramble(login.Password, "bench");
    gateway::copy_field(login.SiteAuth, "f_1_2_5");
    login.OpenCount = 1;
    loader.hub.data.login = login;
    if (api->Open(&login) != 0) return;
    ok = spi.WaitFor([&] { return spi.ready != 0; }, 60000) && spi.ready > 0;
    if (!ok) std::fprintf(stderr, "HundsunGateway did not become ready\n");
  }
  ~UfxRig() {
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

UfxRig& TheUfxRig() {
  static UfxRig rig;
  return rig;
}

void BM_UfxInsertToMatch(benchmark::State& state) { orderflow::InsertToFill(state, TheUfxRig(), "UFX rig not ready"); }
BENCHMARK(BM_UfxInsertToMatch)->Iterations(2000)->UseRealTime();

void BM_UfxPipelinedOrders(benchmark::State& state) { orderflow::Pipelined(state, TheUfxRig(), "UFX rig not ready"); }
BENCHMARK(BM_UfxPipelinedOrders)->Arg(1000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
