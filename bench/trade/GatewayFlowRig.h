// What the gateway order-flow benchmarks share: the hub side they read
// (the ready step, fills by number, refusals) and the tests' hub stand-in
// looking orders up by number from the newest.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "EtfTestHub.h"
#include "GatewayText.h"
#include "Signalled.h"
#include "SimFrontProcess.h"
#include "tests/CtpTestPlugin.h"

namespace gatewaybench {

using Clock = std::chrono::steady_clock;

// The hub side the bench reads: the ready step, the fills by number (a
// close is reported twice, the second time with its profits) and refusals.
class FillSpi : public korvane::stubs::IRawTradeSpiStub, public Signalled<20000> {
 public:
  void OnInitProgress(korvane::IRawTradeApi*, const korvane::TLogin*, int error, int step) override {
    Signal([&] {
      if (step == 26) ready = error == 0 ? 1 : -1;
    });
  }
  void OnOrder(korvane::IRawTradeApi*, const korvane::TOrder* order, int error, char) override {
    if (order->OrderState == 'B') Signal([&] {
        ++refused;
        lastError = error;
      });
  }
  void OnMatch(korvane::IRawTradeApi*, const korvane::TMatch* match, int, char) override {
    const Clock::time_point now = Clock::now();
    Signal([&] {
      if (fills.insert(match->MatchNo).second) {
        filled += match->MatchQty;
        lastFill = now;
      }
    });
  }
  int ready = 0;
  long filled = 0;
  long refused = 0;
  int lastError = 0;
  std::set<std::string> fills;
  Clock::time_point lastFill;
};

// The tests' hub stand-in, looking orders up by number from the newest: a
// fill's order is among the last sent, and the store only grows.
class BenchHubData : public etftest::TestHubData {
 public:
  korvane::TOrder* FindOrderByNo(const char* orderNo, const char*) override {
    if (orderNo == nullptr || orderNo[0] == 0) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (auto it = orders.rbegin(); it != orders.rend(); ++it)
      if (std::strcmp(it->second.OrderNo, orderNo) == 0) return &it->second;
    return nullptr;
  }
};

// The benchmarks' order on rb2310 of SHFE: a buy to open or a sell to close
// today, priced to fill at once against the simulated liquidity.
inline korvane::TOrderInsert rb_order(bool buy) {
  korvane::TOrderInsert in{};
  gateway::copy_field(in.Sign, "bench");
  gateway::copy_field(in.Contract.ExchangeNo, "SHFE");
  in.Contract.CommodityType = 'F';
  gateway::copy_field(in.Contract.CommodityNo, "RB");
  gateway::copy_field(in.Contract.ContractNo1, "2310");
  in.Contract.CallOrPutFlag1 = 'N';
  in.Contract.CallOrPutFlag2 = 'N';
  gateway::copy_field(in.UserNo, "10001");
  in.OrderType = '2';
  in.ValidType = '0';
  in.Direct = buy ? 'B' : 'S';
  in.Offset = buy ? 'O' : 'T';
  in.Hedge = 'T';
  in.OrderPrice = buy ? 4000 : 3400;
  in.OrderQty = 1;
  in.StrategyType = 'N';
  return in;
}

// A simfront of its own with deep simulated liquidity and a quiet market,
// its data under dir; null (with a line on stderr) when it did not start or
// has no port of that front.
inline std::unique_ptr<simtest::SimFrontProcess> bench_front(const std::string& dir, int simtest::Ports::*port,
                                                             const char* name) {
  const std::string settings = dir + "/bench.ini";
  std::ofstream out(settings);
  out << "[Market]\nInstruments=" << KORVANE_DIST << "/config/simfront/instruments.csv\nTickMs=600000\n"
      << "LevelVolume=100000000\n[Account.10001]\nBrokerID=9999\nPassword=bench\nBalance=1000000000\n";
  out.close();
  auto front = std::make_unique<simtest::SimFrontProcess>(
      dir + "/data", std::vector<std::string>{"--settings", settings, "--tick-ms", "600000"});
  std::string error;
  if (!front->Start(&error) || front->ports().*port == 0) {
    std::fprintf(stderr, "simfront: %s\n", error.empty() ? (std::string("no ") + name + " front").c_str() : error.c_str());
    return nullptr;
  }
  front->Control("tick");  // lay out the simulated liquidity
  return front;
}

// The hub makes the order under that id, the adapter sends it.
inline int send_new_order(BenchHubData& hub, korvane::IRawTradeApi* api, std::uint32_t id,
                          const korvane::TOrderInsert& in) {
  korvane::TOrder* order = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(hub.lock);
    hub.NewOrder(id, in);
    order = &hub.orders[id];
  }
  return api->InsertOrder(order, id);
}

// A gateway plug-in in a temporary installation with the tests' hub
// stand-in, logged in on a simfront of its own; Open leaves ok once ready.
struct PluginRig {
  std::string dir = simtest::MakeTempDir();
  std::unique_ptr<simtest::SimFrontProcess> front;
  ctptest::TestLoader<BenchHubData> loader;
  std::unique_ptr<ctptest::Plugin> plugin;
  FillSpi spi;
  korvane::IRawTradeApi* api = nullptr;
  std::uint32_t nextId = 0;
  bool ok = false;

  PluginRig() = default;
  PluginRig(const PluginRig&) = delete;
  PluginRig& operator=(const PluginRig&) = delete;
  ~PluginRig() {
    if (api != nullptr) {
      api->Close(4);
      plugin->release(api);
    }
    front.reset();
    simtest::RemoveTree(dir);
  }
  void Open(const char* gateway, const char* errorMaps, const korvane::TLogin& login) {
    plugin = std::make_unique<ctptest::Plugin>(gateway, &loader, errorMaps);
    if (plugin->install.handle() == nullptr || plugin->create == nullptr) {
      std::fprintf(stderr, "%s did not load\n", gateway);
      return;
    }
    api = static_cast<korvane::IRawTradeApi*>(plugin->create(nullptr));
    if (api == nullptr) return;
    api->SetSpi(&spi);
    loader.hub.data.login = login;
    if (api->Open(&login) != 0) return;
    ok = spi.WaitFor([&] { return spi.ready != 0; }, 60000) && spi.ready > 0;
    if (!ok) std::fprintf(stderr, "%s did not become ready\n", gateway);
  }
  // An order that fills at once: buy to open, then sell to close today, in turn.
  int Send() {
    const std::uint32_t id = ++nextId;
    return send_new_order(loader.hub.data, api, id, rb_order(id % 2 == 1));
  }
};

}  // namespace gatewaybench

