// A fast-order key to its fill, on the real chain:
// BM_FastKeyToFill: the key the fast order window binds to a counterparty
// buy (or sell) pressed on the client's main form as the keyboard sends it
// (AutoOrder's chain build injects it and stamps the steady clock just
// before: "ao fastkey press") -> MainShell's hot-key hook -> the window's
// key action -> ClientLink's 0x6153 order check -> ServiceHost -> the
// SharedServices stand-in, which prices it at simfront's ask (bid) and
// places it through the hub -> NativeGateway -> CtpV6Gateway -> simfront,
// which fills it at once -> the fill's push back in ClientLink (the probe
// stamps the callback with CLOCK_MONOTONIC, the clock of every process of
// the machine). Both stamps are taken in the client program, so the
// probe's command polling is not in the figure.
// Buys and sells alternate in automatic mode, so 10001's copper long moves
// between 2 and 3 lots and the margin never runs out.
// The chain is an installation of its own (AutoOrder's and ClickTrader's
// chain builds, the keys bound in its settings file), apart from the one
// the other chain benchmarks share; BM_OrderPathInsertToBrokerPush (the
// order's first broker push after InsertOrder, ChainBench.cpp) gives the
// order path beside it when both run ("over_order_path": the median over
// its median).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChainSupport.h"

namespace {

using namespace chainbench;

constexpr int kFillKeyBuy = 65, kFillKeySell = 83, kFillKeyShow = 70;
constexpr int kFillSamples = 200;
constexpr char kFillQuotes[] = "price cu2309 68000 67990 68010";

// The installation with the fast order window's builds and keys, 10001
// logged in, the window shown on copper; null with `why` when it failed.
e2e::Installation* FastFillChain(std::string& why) {
  static std::unique_ptr<e2e::Installation> inst;
  static std::string error;
  if (inst != nullptr || !error.empty()) {
    why = error;
    return inst.get();
  }
  auto made = std::make_unique<e2e::Installation>();
  made->UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
  made->UsePluginBuild("ClickTrader", CLICKTRADER_CHAIN_PLUGIN);
  std::ofstream(made->root() / "config/SettingsStore.pri", std::ios::app)
      << "\r\n[FastOrder]\r\niOpenClose=" << kFillKeyShow << "\r\niConsiderationBuy=" << kFillKeyBuy
      << "\r\niConsiderationSell=" << kFillKeySell << "\r\n";
  if (!made->Start(&error) || !made->WaitFor("lk state 10")) {
    if (error.empty()) error = "the client's base data did not come";
    error += "\n" + made->Logs();
    why = error;
    return nullptr;
  }
  made->Send("lk tlogin SIM SimFront 10001 sim123456");
  bool ready = false;
  for (int i = 0; i < 40 && !ready; ++i) {
    const auto lines = made->Until("lk loginstate 10001 ", std::chrono::seconds(30));
    if (lines.empty()) break;
    ready = lines.back().find(" 8 ", 20) != std::string::npos;
  }
  if (!ready) {
    error = "the trade login did not become ready";
    why = error;
    return nullptr;
  }
  // Ctrl+F shows the window once the login is known to it.
  for (int i = 0; i < 100; ++i) {
    if (made->Ask("ao fast read", "ao fast").find("fast shown=1 account=10001 ") != std::string::npos) break;
    made->Ask("ctrlpress " + std::to_string(kFillKeyShow), "ctrlpress");
    made->Ask("ctrlup", "ctrlup");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (made->Ask("ao fast read", "ao fast").find("fast shown=1 account=10001 ") == std::string::npos ||
      made->Ask("ao fast follow SHFE|F|CU|2309", "ao fast") != "ao fast followed") {
    error = "the fast order window did not show on copper";
    why = error;
    return nullptr;
  }
  inst = std::move(made);
  return inst.get();
}

void BM_FastKeyToFill(benchmark::State& state) {
  std::string why;
  e2e::Installation* inst = FastFillChain(why);
  if (inst == nullptr) {
    state.SkipWithError(why.c_str());
    return;
  }
  inst->Send("lk stamp 1");
  inst->Until("lk stamp");
  std::vector<double> samples;
  int missed = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFillSamples; ++i) {
      if (inst->Control(kFillQuotes) != "OK") break;
      inst->Until("lk nothing", std::chrono::milliseconds(5));  // the quote's own lines
      const int key = i % 2 == 0 ? kFillKeyBuy : kFillKeySell;
      const std::string pressed = inst->Ask("ao fastkey press " + std::to_string(key), "ao fastkey");
      const std::int64_t start = StampOf(pressed);
      const auto lines = inst->Until("lk fillrow push ", std::chrono::seconds(5));
      const std::int64_t at = lines.empty() ? 0 : StampOf(lines.back());
      if (start <= 0 || at <= start) {
        ++missed;
        continue;
      }
      samples.push_back(double(at - start) / 1000.0);
      inst->Until("lk nothing", std::chrono::milliseconds(5));  // the order's and position's other pushes
    }
  }
  inst->Send("lk stamp 0");
  inst->Until("lk stamp");
  Report(state, samples);
  state.counters["missed"] = missed;
  if (g_orderPathMedian > 0 && !samples.empty())
    state.counters["over_order_path"] = Median(samples) / g_orderPathMedian;
}
BENCHMARK(BM_FastKeyToFill)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
