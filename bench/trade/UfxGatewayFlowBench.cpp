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

struct UfxRig : gatewaybench::PluginRig {
  UfxRig() {
    front = gatewaybench::bench_front(dir, &simtest::Ports::ufx, "UFX");
    if (front == nullptr) return;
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
    Open("HundsunGateway", "hundsungateway", login);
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
