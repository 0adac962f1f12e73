// The login through each broker gateway plug-in, from the adapter's Open to
// its ready step (26: logged in, settlement confirmed, the account's
// orders, fills, positions and funds queried and handed to the hub), on one
// simfront of its own with its shipped accounts, beside simfront's own login
// in the same run: the CTP stand-in library on a new connection, Init to the
// front's connection and ReqUserLogin to its answer. Each round makes a new
// adapter (a new connection, as a reconnect does) and closes it after.
//
// The gateways pace their queries where a broker asks for a pause between
// requests (one second); the benchmark's argument is that pause in
// milliseconds (KORVANE_GATEWAY_PAUSE_MS): 0 gives the gateway's and the
// front's own work, 1000 what a trader waits with the shipped pacing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GatewayFlowRig.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "Signalled.h"
#include "SimFrontProcess.h"
#include "Wire.h"
#include "ctp/CtpTraderApi.h"
#include "tests/CtpTestPlugin.h"

namespace {

using LoginClock = std::chrono::steady_clock;
using gateway::copy_field;

double MicrosBetween(LoginClock::time_point from, LoginClock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(static_cast<double>(v.size()) * q))];
}

// One simfront for the whole run, its market standing still.
simtest::SimFrontProcess* Front() {
  static std::unique_ptr<simtest::SimFrontProcess> front = [] {
    ::setenv("KORVANE_GATEWAY_WATCHDOG_MS", "5000", 1);  // a busy machine still connects
    auto f = std::make_unique<simtest::SimFrontProcess>("", std::vector<std::string>{"--tick-ms", "600000"});
    std::string error;
    if (!f->Start(&error)) {
      std::fprintf(stderr, "simfront: %s\n", error.c_str());
      f.reset();
    }
    return f;
  }();
  return front.get();
}

// ---- simfront's own login -------------------------------------------------------

class LoginSpi : public CThostFtdcTraderSpi, public Signalled<20000> {
 public:
  void OnFrontConnected() override {
    const LoginClock::time_point now = LoginClock::now();
    Signal([&] {
      connected = true;
      connectedAt = now;
    });
  }
  void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* i, int, bool) override {
    const LoginClock::time_point now = LoginClock::now();
    Signal([&] {
      loggedIn = !i || i->ErrorID == 0 ? 1 : -1;
      loggedInAt = now;
    });
  }
  bool connected = false;
  int loggedIn = 0;
  LoginClock::time_point connectedAt, loggedInAt;
};

// Medians of the last run of BM_SimfrontLogin, for the gateways' ratios.
double g_rawLoginMedian = 0, g_rawConnectLoginMedian = 0;

void BM_SimfrontLogin(benchmark::State& state) {
  simtest::SimFrontProcess* front = Front();
  std::string error;
  auto factory = reinterpret_cast<CThostFtdcTraderApi* (*)(const char*)>(
      simtest::LoadStandIn("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL, &error));
  if (front == nullptr || factory == nullptr) {
    state.SkipWithError(front == nullptr ? "simfront did not start" : error.c_str());
    return;
  }
  const std::string flow = simtest::MakeTempDir() + "/";
  std::vector<double> login, connectLogin;
  for (auto _ : state) {
    LoginSpi spi;
    CThostFtdcTraderApi* api = factory(flow.c_str());
    api->RegisterSpi(&spi);
    api->SubscribePrivateTopic(THOST_TERT_QUICK);
    api->SubscribePublicTopic(THOST_TERT_QUICK);
    std::string address = front->FrontAddress();
    api->RegisterFront(address.data());
    const LoginClock::time_point start = LoginClock::now();
    api->Init();
    bool ok = spi.WaitFor([&] { return spi.connected; });
    LoginClock::time_point asked;
    if (ok) {
      CThostFtdcReqUserLoginField l{};
      sim::CopyText(l.BrokerID, "9999");
      sim::CopyText(l.UserID, "10001");
      sim::CopyText(l.Password, "sim123456");
      asked = LoginClock::now();
      ok = api->ReqUserLogin(&l, 1) == 0 && spi.WaitFor([&] { return spi.loggedIn != 0; }) && spi.loggedIn > 0;
    }
    api->RegisterSpi(nullptr);
    api->Release();
    if (!ok) {
      state.SkipWithError("simfront's login failed");
      break;
    }
    login.push_back(MicrosBetween(asked, spi.loggedInAt));
    connectLogin.push_back(MicrosBetween(start, spi.loggedInAt));
  }
  simtest::RemoveTree(flow);
  if (login.empty()) return;
  g_rawLoginMedian = Quantile(login, 0.5);
  g_rawConnectLoginMedian = Quantile(connectLogin, 0.5);
  state.counters["login_median_us"] = g_rawLoginMedian;
  state.counters["login_p99_us"] = Quantile(login, 0.99);
  state.counters["connect_login_median_us"] = g_rawConnectLoginMedian;
  state.counters["connect_login_p99_us"] = Quantile(connectLogin, 0.99);
}
BENCHMARK(BM_SimfrontLogin)->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- the gateways ---------------------------------------------------------------

struct GatewayLogin {
  const char* gateway;
  const char* errorMaps;
  int simtest::Ports::*port;
  const char* broker;
  const char* user;
  bool scrambled;   // the password as the hub hands it to this gateway
  bool ufx;         // a T2 login (server type 't', client user, one connection)
  const char* siteAuth;
};

// The shipped accounts of simfront: 10001 (futures) and 20001 (stock
// options), both with the password sim123456.
const GatewayLogin kCtp{"CtpV6Gateway", "ctpclassicgateway", &simtest::Ports::front, "9999", "10001", false, false, ""};
const GatewayLogin kCtpOptions{"CtpEtfGateway", "ctpetfgateway", &simtest::Ports::front, "2001", "20001", false, false, ""};
const GatewayLogin kXOne{"XOneGateway", "xonegateway", &simtest::Ports::xone, "9999", "10001", true, false, ""};
const GatewayLogin kUfx{"HundsunGateway", "hundsungateway", &simtest::Ports::ufx, "9999", "10001", true, true, "f_1_2_5"};
const GatewayLogin kUfxOptions{"UfxEtfGateway", "hundsungateway", &simtest::Ports::ufx, "2001", "20001", true, true, ""};
const GatewayLogin kKingstar{"KingstarGateway", "kstradeapi", &simtest::Ports::kingstar, "9999", "10001", true, false, ""};

korvane::TLogin LoginRecord(const GatewayLogin& g, int port) {
  korvane::TLogin login{};
  copy_field(login.Sign, "bench");
  copy_field(login.Address, "127.0.0.1");
  login.Port = static_cast<std::uint16_t>(port);
  copy_field(login.BrokerNo, g.broker);
  copy_field(login.UserNo, g.user);
  if (g.scrambled)
    gateway::scramble(login.Password, "sim123456");
  else
    copy_field(login.Password, "sim123456");
  login.UserType = 'p';
  if (g.ufx) {
    login.ServerType = 't';
    login.UserType = 'c';
    login.OpenCount = 1;
  }
  copy_field(login.SiteAuth, g.siteAuth);
  return login;
}

// One installation and loaded plug-in per gateway for the whole run (a
// host loads a plug-in once); a new adapter per round.
struct LoadedGateway {
  explicit LoadedGateway(const GatewayLogin& g) : plugin(g.gateway, &loader, g.errorMaps) {}
  ctptest::TestLoader<gatewaybench::BenchHubData> loader;
  ctptest::Plugin plugin;
};

LoadedGateway& Loaded(const GatewayLogin& g) {
  static std::map<std::string, std::unique_ptr<LoadedGateway>> loaded;
  std::unique_ptr<LoadedGateway>& slot = loaded[g.gateway];
  if (slot == nullptr) slot = std::make_unique<LoadedGateway>(g);
  return *slot;
}

void BM_GatewayLogin(benchmark::State& state, const GatewayLogin& g) {
  simtest::SimFrontProcess* front = Front();
  if (front == nullptr || front->ports().*(g.port) == 0) {
    state.SkipWithError("simfront did not start, or has no front for this gateway");
    return;
  }
  LoadedGateway& gw = Loaded(g);
  if (gw.plugin.create == nullptr) {
    state.SkipWithError((std::string(g.gateway) + " did not load").c_str());
    return;
  }
  const std::string pause = std::to_string(state.range(0));
  ::setenv("KORVANE_GATEWAY_PAUSE_MS", pause.c_str(), 1);
  const korvane::TLogin login = LoginRecord(g, front->ports().*(g.port));
  std::vector<double> ready;
  long failed = 0;
  for (auto _ : state) {
    gatewaybench::FillSpi spi;
    auto* api = static_cast<korvane::IRawTradeApi*>(gw.plugin.create(nullptr));
    if (api == nullptr) {
      state.SkipWithError("no adapter");
      break;
    }
    api->SetSpi(&spi);
    gw.loader.hub.data.login = login;
    const LoginClock::time_point start = LoginClock::now();
    const bool opened = api->Open(&gw.loader.hub.data.login) == 0;
    const bool ok = opened && spi.WaitFor([&] { return spi.ready != 0; }, 120000) && spi.ready > 0;
    const LoginClock::time_point end = LoginClock::now();
    api->Close(4);
    gw.plugin.release(api);
    if (!ok) {
      ++failed;
      continue;
    }
    ready.push_back(MicrosBetween(start, end));
  }
  ::unsetenv("KORVANE_GATEWAY_PAUSE_MS");
  state.counters["failed"] = static_cast<double>(failed);
  if (ready.empty()) {
    state.SkipWithError("no login became ready");
    return;
  }
  const double median = Quantile(ready, 0.5);
  state.counters["ready_median_us"] = median;
  state.counters["ready_p99_us"] = Quantile(ready, 0.99);
  if (g_rawLoginMedian > 0) state.counters["over_simfront_login"] = median / g_rawLoginMedian;
  if (g_rawConnectLoginMedian > 0) state.counters["over_simfront_connect_login"] = median / g_rawConnectLoginMedian;
}

// The shipped pacing only for a few rounds: each login waits out its pauses.
#define GATEWAY_LOGIN(name, record)                                                                    \
  BENCHMARK_CAPTURE(BM_GatewayLogin, name, record)->Arg(0)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_GatewayLogin, name, record)->Arg(1000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond)
GATEWAY_LOGIN(Ctp, kCtp);
GATEWAY_LOGIN(CtpOptions, kCtpOptions);
GATEWAY_LOGIN(XOne, kXOne);
GATEWAY_LOGIN(Ufx, kUfx);
GATEWAY_LOGIN(UfxOptions, kUfxOptions);
GATEWAY_LOGIN(Kingstar, kKingstar);

}  // namespace

BENCHMARK_MAIN();
