// Order flow through HundsunGateway and UfxEtfGateway: the hub's InsertOrder
// to the adapter's OnMatch, with the CTP gateway tests' hub stand-in as the
// trade data and simfront's UFX front behind the T2 stand-in (its futures
// counter, and its stock-option counter for an option order). Single orders
// give the latency (median, p99), batches of pipelined orders the orders per
// second.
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

// The bench's login at simfront's UFX front: broker, user, the password
// "bench".
korvane::TLogin UfxLogin(int port, const char* broker, const char* user) {
  korvane::TLogin login{};
  gateway::copy_field(login.Sign, "bench");
  gateway::copy_field(login.Address, "127.0.0.1");
  login.Port = static_cast<std::uint16_t>(port);
  login.ServerType = 't';
  login.UserType = 'c';
  gateway::copy_field(login.BrokerNo, broker);
  gateway::copy_field(login.UserNo, user);
  gateway::scramble(login.Password, "bench");
  login.OpenCount = 1;
  return login;
}


struct UfxRig : gatewaybench::PluginRig {
  UfxRig() {
    front = gatewaybench::bench_front(dir, &simtest::Ports::ufx, "UFX");
    if (front == nullptr) return;
    korvane::TLogin login = UfxLogin(front->ports().ufx, "9999", "10001");
    gateway::copy_field(login.SiteAuth, "f_1_2_5");
    Open("HundsunGateway", "hundsungateway", login);
  }
};

UfxRig& TheUfxRig() {
  static UfxRig rig;
  return rig;
}

// The option account on the stock-option counter, its market standing
// still with deep liquidity on the fixed list's 510050 call.
struct UfxEtfRig : gatewaybench::PluginRig {
  UfxEtfRig() {
    const std::string settings = dir + "/bench-etf.ini";
    std::ofstream(settings) << "[Market]\nLevelVolume=100000000\n[Account.20001]\nBrokerID=2001\nPassword=bench\n"
                            << "Balance=1000000000\nUfxCounter=O\n";
    front = std::make_unique<simtest::SimFrontProcess>(
        dir + "/data", std::vector<std::string>{"--settings", settings, "--tick-ms", "600000"});
    std::string error;
    if (!front->Start(&error) || front->ports().ufx == 0) {
      std::fprintf(stderr, "simfront: %s\n", error.empty() ? "no UFX front" : error.c_str());
      front.reset();
      return;
    }
    front->Control("price 10005001 0.1500 0.1490 0.1510");
    korvane::TLogin login = UfxLogin(front->ports().ufx, "2001", "20001");
    Open("UfxEtfGateway", "hundsungateway", login);
  }
  // A call bought to open at the ask's side, then sold to close at the bid's, in turn.
  int Send() {
    const std::uint32_t id = ++nextId;
    const bool buy = id % 2 == 1;
    korvane::TOrderInsert in{};
    gateway::copy_field(in.Sign, "bench");
    gateway::copy_field(in.Contract.ExchangeNo, "SSE");
    in.Contract.CommodityType = 'O';
    gateway::copy_field(in.Contract.CommodityNo, "510050M");
    gateway::copy_field(in.Contract.ContractNo1, "2306");
    gateway::copy_field(in.Contract.StrikePrice1, "02700");
    in.Contract.CallOrPutFlag1 = 'C';
    gateway::copy_field(in.UserNo, "20001");
    in.OrderType = '2';
    in.ValidType = '0';
    in.Direct = buy ? 'B' : 'S';
    in.Offset = buy ? 'O' : 'C';
    in.Hedge = 'T';
    in.OrderPrice = buy ? 0.1600 : 0.1400;
    in.OrderQty = 1;
    in.StrategyType = 'N';
    return gatewaybench::send_new_order(loader.hub.data, api, id, in);
  }
};

UfxEtfRig& TheUfxEtfRig() {
  static UfxEtfRig rig;
  return rig;
}

void BM_UfxInsertToMatch(benchmark::State& state) { orderflow::InsertToFill(state, TheUfxRig(), "UFX rig not ready"); }

void BM_UfxEtfInsertToMatch(benchmark::State& state) {
  orderflow::InsertToFill(state, TheUfxEtfRig(), "UFX stock-option rig not ready");
}
BENCHMARK(BM_UfxEtfInsertToMatch)->Iterations(2000)->UseRealTime();
BENCHMARK(BM_UfxInsertToMatch)->Iterations(2000)->UseRealTime();

void BM_UfxPipelinedOrders(benchmark::State& state) { orderflow::Pipelined(state, TheUfxRig(), "UFX rig not ready"); }
BENCHMARK(BM_UfxPipelinedOrders)->Arg(1000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
