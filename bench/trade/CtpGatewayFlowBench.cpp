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

struct GatewayRig : gatewaybench::PluginRig {
  GatewayRig() {
    ::setenv("KORVANE_GATEWAY_PAUSE_MS", "100", 1);
    front = gatewaybench::bench_front(dir, &simtest::Ports::front, "CTP");
    if (front == nullptr) return;
    // The hub knows rb's commodity, so fills are priced as in a session.
    auto rb = std::make_unique<korvane::TCommodity>();
    std::memset(rb.get(), 0, sizeof(korvane::TCommodity));
    copy_field(rb->Core.CommodityNo, "SHFE|F|RB");
    rb->Core.CommodityType = 'F';
    rb->Core.ContractSize = 10;
    rb->Core.CoverMode = 'T';
    loader.hub.data.commodities.push_back(std::move(rb));
    korvane::TLogin login{};
    copy_field(login.Sign, "bench");
    copy_field(login.Address, "127.0.0.1");
    login.Port = static_cast<std::uint16_t>(front->ports().front);
    copy_field(login.BrokerNo, "9999");
    copy_field(login.UserNo, "10001");
    copy_field(login.Password, "bench");
    login.UserType = 'p';
    Open("CtpV6Gateway", "ctpclassicgateway", login);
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
