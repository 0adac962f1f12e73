// Order flow through KingstarGateway: the hub's InsertOrder to the adapter's
// OnMatch, with the CTP gateway tests' hub stand-in as the trade data and
// simfront's Kingstar front behind the Kingstar kit stand-in; beside it the
// raw kit's own insert-to-trade on the same front. Built into
// CtpGatewayFlowBench.cpp's program, beside its CtpV6Gateway flows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GatewayFlowRig.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "OrderFlowRuns.h"
#include "Signalled.h"
#include "SimFrontProcess.h"
#include "kingstar/KSTradeApi.h"
#include "tests/CtpTestPlugin.h"

namespace {

namespace ks = KingstarAPI;
using KstClock = std::chrono::steady_clock;

struct KingstarRig : gatewaybench::PluginRig {
  KingstarRig() {
    ::setenv("KORVANE_GATEWAY_PAUSE_MS", "100", 1);
    front = gatewaybench::bench_front(dir, &simtest::Ports::kingstar, "Kingstar");
    if (front == nullptr) return;
    korvane::TLogin login{};
    gateway::copy_field(login.Sign, "bench");
    gateway::copy_field(login.Address, "127.0.0.1");
    login.Port = static_cast<std::uint16_t>(front->ports().kingstar);
    gateway::copy_field(login.BrokerNo, "9999");
    gateway::copy_field(login.UserNo, "10001");
    gateway::scramble(login.Password, "bench");
    Open("KingstarGateway", "kstradeapi", login);
  }
};

KingstarRig& TheKingstarRig() {
  static KingstarRig rig;
  return rig;
}

void BM_KingstarInsertToMatch(benchmark::State& state) {
  orderflow::InsertToFill(state, TheKingstarRig(), "Kingstar rig not ready");
}
BENCHMARK(BM_KingstarInsertToMatch)->Iterations(2000)->UseRealTime();

void BM_KingstarPipelinedOrders(benchmark::State& state) {
  orderflow::Pipelined(state, TheKingstarRig(), "Kingstar rig not ready");
}
BENCHMARK(BM_KingstarPipelinedOrders)->Arg(1000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- the kit alone -------------------------------------------------------------

class KitSpi : public ks::CThostFtdcTraderSpi, public Signalled<20000> {
 public:
  void OnFrontConnected() override { Signal([&] { connected = true; }); }
  void OnRspAuthenticate(ks::CThostFtdcRspAuthenticateField*, ks::CThostFtdcRspInfoField*, int, bool) override {
    Signal([&] { authenticated = true; });
  }
  void OnRspUserLogin(ks::CThostFtdcRspUserLoginField*, ks::CThostFtdcRspInfoField* i, int, bool) override {
    Signal([&] { loggedIn = !i || i->ErrorID == 0 ? 1 : -1; });
  }
  void OnRspSettlementInfoConfirm(ks::CThostFtdcSettlementInfoConfirmField*, ks::CThostFtdcRspInfoField*, int,
                                  bool) override {
    Signal([&] { confirmed = true; });
  }
  void OnRtnTrade(ks::CThostFtdcTradeField* t) override {
    const KstClock::time_point now = KstClock::now();
    Signal([&] {
      filled += t->Volume;
      lastFill = now;
    });
  }
  void OnRspOrderInsert(ks::CThostFtdcInputOrderField*, ks::CThostFtdcRspInfoField* i, int, bool) override {
    if (i != nullptr && i->ErrorID != 0) Signal([&] {
        ++refused;
        lastError = i->ErrorID;
      });
  }
  bool connected = false, authenticated = false, confirmed = false;
  int loggedIn = 0;
  long filled = 0;
  long refused = 0;
  int lastError = 0;
  KstClock::time_point lastFill;
};

struct KitRig {
  std::string dir;
  std::unique_ptr<simtest::SimFrontProcess> front;
  ks::CThostFtdcTraderApi* api = nullptr;
  KitSpi spi;
  int nextId = 0;
  int orders = 0;
  bool ok = false;

  KitRig() {
    dir = simtest::MakeTempDir();
    front = gatewaybench::bench_front(dir, &simtest::Ports::kingstar, "Kingstar");
    if (front == nullptr) return;
    using Factory = ks::CThostFtdcTraderApi* (*)(const char*);
    std::string error;
    auto factory = reinterpret_cast<Factory>(simtest::LoadStandIn(
        "KSTradeAPI", "_ZN11KingstarAPI19CThostFtdcTraderApi19CreateFtdcTraderApiEPKc", &error));
    if (factory == nullptr) {
      std::fprintf(stderr, "KSTradeAPI: %s\n", error.c_str());
      return;
    }
    const std::string flow = dir + "/flow/";
    std::filesystem::create_directories(flow);
    api = factory(flow.c_str());
    api->RegisterSpi(&spi);
    api->SubscribePrivateTopic(ks::KS_TERT_QUICK);
    api->SubscribePublicTopic(ks::KS_TERT_QUICK);
    std::string address = "tcp://127.0.0.1:" + std::to_string(front->ports().kingstar);
    api->RegisterFront(address.data());
    api->Init();
    if (!spi.WaitFor([&] { return spi.connected; })) return;
    ks::CThostFtdcReqAuthenticateField a{};
    gateway::copy_field(a.BrokerID, "9999");
    gateway::copy_field(a.UserID, "10001");
    gateway::copy_field(a.AppID, "client_korvane_9.5");
    api->ReqAuthenticate(&a, ++nextId);
    if (!spi.WaitFor([&] { return spi.authenticated; })) return;
    ks::CThostFtdcReqUserLoginField l{};
    gateway::copy_field(l.BrokerID, "9999");
    gateway::copy_field(l.UserID, "10001");
    gateway::copy_field(l.Password, "bench");
    api->ReqUserLogin(&l, ++nextId);
    if (!spi.WaitFor([&] { return spi.loggedIn != 0; }) || spi.loggedIn < 0) return;
    ks::CThostFtdcSettlementInfoConfirmField c{};
    gateway::copy_field(c.BrokerID, "9999");
    gateway::copy_field(c.InvestorID, "10001");
    api->ReqSettlementInfoConfirm(&c, ++nextId);
    ok = spi.WaitFor([&] { return spi.confirmed; });
  }
  ~KitRig() {
    if (api != nullptr) {
      api->RegisterSpi(nullptr);
      api->Release();
    }
    front.reset();
    simtest::RemoveTree(dir);
  }
  int Send() {
    const int id = ++nextId;
    const bool buy = ++orders % 2 == 1;  // open, then close today
    ks::CThostFtdcInputOrderField r{};
    gateway::copy_field(r.BrokerID, "9999");
    gateway::copy_field(r.InvestorID, "10001");
    gateway::copy_field(r.UserID, "10001");
    gateway::copy_field(r.InstrumentID, "rb2310");
    gateway::copy_field(r.OrderRef, std::to_string(id));
    r.OrderPriceType = '2';
    r.Direction = buy ? '0' : '1';
    r.CombOffsetFlag[0] = buy ? '0' : '3';
    r.CombHedgeFlag[0] = '1';
    r.LimitPrice = buy ? 4000 : 3400;
    r.VolumeTotalOriginal = 1;
    r.TimeCondition = '3';
    r.VolumeCondition = '1';
    r.ContingentCondition = '1';
    r.ForceCloseReason = '0';
    r.RequestID = id;
    return api->ReqOrderInsert(&r, id);
  }
};

KitRig& TheKitRig() {
  static KitRig rig;
  return rig;
}

void BM_KingstarKitInsertToTrade(benchmark::State& state) {
  orderflow::InsertToFill(state, TheKitRig(), "Kingstar kit rig not ready");
}
BENCHMARK(BM_KingstarKitInsertToTrade)->Iterations(2000)->UseRealTime();

}  // namespace
