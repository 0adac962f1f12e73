// A strategy's order through the whole chain: StrategyHost's test script
// host (put in place of the installation's StrategyHost) sends a buy from
// its live-bar event in phase 'C'; the order goes over the strategy pipe to
// QuantLink, through ClientLink, ServiceHost and the trade gateways to
// simfront, and its fill comes back the same way to the strategy's 'M'
// event. Each step of simfront's walk (control "tick") gives one live bar,
// so one order. The figure is from the script's "SendOrder" line to its
// "OnEvent C M" line in the script's trace file, both stamped by one
// watcher of the file (CLOCK_MONOTONIC), so the watcher's own delay falls
// on both ends. BM_OrderPathInsertToBrokerPush and the raw hops run in the
// same program (ChainBench.cpp).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ChainSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace chainbench;

// Buys at a limit above the book (filled at the best ask); 25 lots keep
// within the account's margin.
constexpr int kOrders = 25;

// Reads the lines the file gains, each stamped when first seen.
class TraceWatcher {
 public:
  explicit TraceWatcher(fs::path file) : file_(std::move(file)) {}
  // Waits (3 s at most by default) for a new line starting with `prefix`; its
  // stamp in ns, 0 when none came.
  std::int64_t WaitFor(const std::string& prefix, std::chrono::milliseconds wait = std::chrono::seconds(3)) {
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
      while (next_ < lines_.size()) {
        const auto& [stamp, line] = lines_[next_++];
        if (line.rfind("OnEvent C O ", 0) == 0 && line.find(" state=B ") != std::string::npos) ++refused_;
        if (line.rfind(prefix, 0) == 0) return last_ = line, stamp;
      }
      if (std::chrono::steady_clock::now() > end) return 0;
      Poll();
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  }
  const std::string& Last() const { return last_; }
  int Refused() const { return refused_; }

 private:
  void Poll() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    in.seekg(static_cast<std::streamoff>(offset_));
    std::string chunk((std::istreambuf_iterator<char>(in)), {});
    if (chunk.empty()) return;
    const std::int64_t now = Now();
    partial_ += chunk;
    offset_ += chunk.size();
    for (std::size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
      lines_.emplace_back(now, partial_.substr(0, nl));
      partial_.erase(0, nl + 1);
    }
  }

  fs::path file_;
  std::size_t offset_ = 0;
  std::string partial_;
  std::vector<std::pair<std::int64_t, std::string>> lines_;
  std::size_t next_ = 0;
  std::string last_;
  int refused_ = 0;  // order events in the broker's refused state
};

void BM_StrategyOrderRoundTrip(benchmark::State& state) {
  e2e::Installation* inst = Chain(state);
  if (inst == nullptr) return;
  if (TradeSign(inst).empty()) {
    state.SkipWithError("the trade login did not become ready");
    return;
  }
  // The script host in place of the Python host: a link, as the shipped
  // programs are (StrategyHost starts only with a strategy).
  const fs::path host = inst->root() / "Zudev/StrategyHost";
  fs::remove(host);
  std::error_code error;
  fs::create_hard_link(STRATEGYHOST_TESTHOST, host, error);
  if (error) fs::copy_file(STRATEGYHOST_TESTHOST, host);
  const fs::path scenario = inst->root() / "bench-order.scenario";
  std::ofstream(scenario) << "[K]\nSendOrder 10001 SHFE|F|CU|2309 2 B O T 69990 1\n";
  const fs::path config = inst->root() / "bench-order.config";
  std::ofstream(config) << "Module=" << scenario.string()
                        << "\nContract=SHFE|F|CU|2309\nKLineType=M\nKLineSlice=1\nStartType=Q\nCount=5\n"
                           "RunMode=1\nTriggerWay=0x25\nUser=10001\n";
  inst->Send("qt create " + config.string());
  const auto created = inst->Until("qt create ");
  if (created.empty() || created.back() == "qt create 0" || created.back().find("error") != std::string::npos) {
    state.SkipWithError("the strategy did not start");
    return;
  }
  TraceWatcher trace(scenario.string() + ".trace");
  if (trace.WaitFor("OnHisOver", std::chrono::seconds(60)) == 0) {
    state.SkipWithError("the strategy never left its history");
    return;
  }
  std::vector<double> samples;
  int lost = 0, notSent = 0;
  for (auto _ : state) {
    for (int i = 0; i < kOrders; ++i) {
      if (inst->Control("tick") != "OK") break;
      const std::int64_t sent = trace.WaitFor("SendOrder -> ");
      if (sent == 0 || trace.Last().rfind("SendOrder -> 0 ", 0) != 0) {
        ++notSent;
        continue;
      }
      const std::int64_t filled = trace.WaitFor("OnEvent C M ");
      if (filled == 0) {
        ++lost;
        continue;
      }
      samples.push_back(double(filled - sent) / 1000.0);
    }
  }
  const std::string id = created.back().substr(std::string("qt create ").size());
  inst->Send("qt operate " + id + " S");
  inst->Until("qt operate ");
  Report(state, samples);
  // Against the order path's own chain (InsertOrder to the broker's push)
  // and the raw Unix-socket round trip of this run.
  if (g_orderPathMedian > 0) state.counters["over_order_path"] = Median(samples) / g_orderPathMedian;
  if (g_unixRoundTrip > 0) state.counters["over_unix_round_trip"] = Median(samples) / g_unixRoundTrip;
  state.counters["lost"] = lost;
  state.counters["not_sent"] = notSent;  // no live bar, or the host's own refusal
  state.counters["refused"] = trace.Refused();
}
BENCHMARK(BM_StrategyOrderRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
