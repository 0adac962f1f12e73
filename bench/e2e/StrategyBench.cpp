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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChainSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace chainbench;

// BM_StrategyOrderRoundTrip's median (µs), BM_PythonOrderRoundTrip's baseline;
// and BM_PythonOrderRoundTrip's, both set against BM_OrderPathInsertToFill's.
double g_strategyRoundTrip = 0, g_pythonRoundTrip = 0;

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

// Starts the strategy of `module` on copper 2309's minute bars with real
// orders from 10001 (live bars, order and fill events): its QuantLink id,
// empty when it did not start.
std::string StartStrategy(e2e::Installation* inst, const fs::path& module) {
  const fs::path config = module.string() + ".config";
  std::ofstream(config) << "Module=" << module.string()
                        << "\nContract=SHFE|F|CU|2309\nKLineType=M\nKLineSlice=1\nStartType=Q\nCount=5\n"
                           "RunMode=1\nTriggerWay=0x25\nUser=10001\n";
  inst->Send("qt create " + config.string());
  const auto created = inst->Until("qt create ");
  if (created.empty() || created.back() == "qt create 0" || created.back().find("error") != std::string::npos) return {};
  return created.back().substr(std::string("qt create ").size());
}

// The probe's lines of the last order (its quant events, order and fill
// pushes): the probe writes them into a pipe this program reads, and a full
// pipe would hold up the client's threads that write them, orders and fills
// of every strategy with them.
void DrainProbe(e2e::Installation* inst) { inst->Until("lk nothing", std::chrono::milliseconds(5)); }

// Stops the strategy ('P'), so that it sends no more orders on the later
// benchmarks' bars and its fills of the same account and contract reach no
// other strategy's fill events.
void StopStrategy(e2e::Installation* inst, const std::string& id) {
  inst->Send("qt operate " + id + " P");
  inst->Until("qt operate ");
}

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
  const fs::path shipped = inst->root() / "Zudev/StrategyHost.python";
  if (!fs::exists(shipped)) fs::rename(host, shipped);
  fs::remove(host);
  std::error_code error;
  fs::create_hard_link(STRATEGYHOST_TESTHOST, host, error);
  if (error) fs::copy_file(STRATEGYHOST_TESTHOST, host);
  const fs::path scenario = inst->root() / "bench-order.scenario";
  std::ofstream(scenario) << "[K]\nSendOrder 10001 SHFE|F|CU|2309 2 B O T 69990 1\n";
  const std::string id = StartStrategy(inst, scenario);
  if (id.empty()) {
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
      DrainProbe(inst);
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
  StopStrategy(inst, id);
  Report(state, samples);
  if (!samples.empty()) g_strategyRoundTrip = Median(samples);
  // Against the order path's own chain (InsertOrder to the broker's push)
  // and the raw Unix-socket round trip of this run.
  if (g_orderPathMedian > 0) state.counters["over_order_path"] = Median(samples) / g_orderPathMedian;
  if (g_unixRoundTrip > 0) state.counters["over_unix_round_trip"] = Median(samples) / g_unixRoundTrip;
  state.counters["lost"] = lost;
  state.counters["not_sent"] = notSent;  // no live bar, or the host's own refusal
  state.counters["refused"] = trace.Refused();
}
BENCHMARK(BM_StrategyOrderRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same order from a Python strategy in the installation's own
// StrategyHost: the script's E_A_SendOrder from its live-bar event in phase
// 'C' to its handle_data with the fill ('M'). Buys above the book and sells
// of today's lot below it take turns, so the margin the script host's lots
// hold leaves room for every order. The script writes each step to
// its trace file with its own CLOCK_MONOTONIC stamp (time.monotonic_ns, the
// clock of steady_clock here), so the figures need no watcher.
std::string PythonOrderScript(const fs::path& trace) {
  return "import time\n"
         "import c_base_api as api\n"
         "TRACE = '" + trace.string() + "'\n"
         "state = {'orders': 0}\n"
         "\n"
         "def out(line):\n"
         "    with open(TRACE, 'a') as f:\n"
         "        f.write(line + '\\n')\n"
         "\n"
         "def initialize(context):\n"
         "    pass\n"
         "\n"
         "def hisover_callback(context):\n"
         "    out('OnHisOver %d' % time.monotonic_ns())\n"
         "\n"
         "def handle_data(context):\n"
         "    now = time.monotonic_ns()\n"
         "    if context.strategyStatus() != 'C':\n"
         "        return\n"
         "    kind = context.triggerType()\n"
         "    if kind == 'K':\n"
         "        buy = state['orders'] % 2 == 0\n"
         "        state['orders'] += 1\n"
         "        sent = time.monotonic_ns()\n"
         "        if buy:\n"
         "            code, no = api.E_A_SendOrder('10001', 'SHFE|F|CU|2309', 'B', 'O', 1, 69990.0, '2', '0', 'T')\n"
         "        else:\n"
         "            code, no = api.E_A_SendOrder('10001', 'SHFE|F|CU|2309', 'S', 'T', 1, 61200.0, '2', '0', 'T')\n"
         "        out('Sent %d %d %d %d' % (code, now, sent, time.monotonic_ns()))\n"
         "    elif kind == 'M':\n"
         "        out('Fill %d' % now)\n"
         "    elif kind == 'O' and context.triggerData().get('OrderState') == 'B':\n"
         "        out('Refused %d' % now)\n";
}

// The numbers after the trace line's first word.
std::vector<std::int64_t> TraceNumbers(const std::string& line) {
  std::vector<std::int64_t> out;
  std::istringstream in(line.substr(std::min(line.size(), line.find(' '))));
  for (std::int64_t n; in >> n;) out.push_back(n);
  return out;
}

void BM_PythonOrderRoundTrip(benchmark::State& state) {
  e2e::Installation* inst = Chain(state);
  if (inst == nullptr) return;
  if (TradeSign(inst).empty()) {
    state.SkipWithError("the trade login did not become ready");
    return;
  }
  // The installation's Python host, also when BM_StrategyOrderRoundTrip put
  // the script host in its place in this run.
  const fs::path host = inst->root() / "Zudev/StrategyHost";
  const fs::path shipped = inst->root() / "Zudev/StrategyHost.python";
  if (fs::exists(shipped)) fs::rename(shipped, host);
  const fs::path trace = inst->root() / "bench-python-order.trace";
  fs::remove(trace);
  const fs::path script = inst->root() / "bench_python_order.py";
  std::ofstream(script) << PythonOrderScript(trace);
  const std::string id = StartStrategy(inst, script);
  if (id.empty()) {
    state.SkipWithError("the strategy did not start");
    return;
  }
  TraceWatcher watcher(trace);
  if (watcher.WaitFor("OnHisOver", std::chrono::seconds(60)) == 0) {
    state.SkipWithError("the strategy never left its history");
    return;
  }
  std::vector<double> samples, sendCalls, eventToSend;
  int lost = 0, notSent = 0, refused = 0;
  for (auto _ : state) {
    for (int i = 0; i < kOrders; ++i) {
      DrainProbe(inst);
      if (inst->Control("tick") != "OK") break;
      if (watcher.WaitFor("Sent ") == 0) {
        ++notSent;
        continue;
      }
      const std::vector<std::int64_t> sent = TraceNumbers(watcher.Last());
      if (sent.size() != 4 || sent[0] != 0) {
        ++notSent;
        continue;
      }
      // The fill, or the broker's refusal, whichever the script writes.
      std::int64_t filled = 0;
      for (;;) {
        if (watcher.WaitFor("") == 0) break;
        if (watcher.Last().rfind("Refused ", 0) == 0) {
          ++refused;
          break;
        }
        if (watcher.Last().rfind("Fill ", 0) == 0) {
          filled = TraceNumbers(watcher.Last()).at(0);
          break;
        }
      }
      if (filled == 0) {
        if (watcher.Last().rfind("Refused ", 0) != 0) ++lost;
        continue;
      }
      samples.push_back(double(filled - sent[2]) / 1000.0);
      sendCalls.push_back(double(sent[3] - sent[2]) / 1000.0);
      eventToSend.push_back(double(sent[2] - sent[1]) / 1000.0);
    }
  }
  StopStrategy(inst, id);
  Report(state, samples);
  Report(state, sendCalls, "send_call_");
  // Against the script host's round trip of this run: the part of the
  // figure the Python host and interpreter add.
  if (g_strategyRoundTrip > 0 && !samples.empty()) {
    state.counters["over_script_host"] = Median(samples) / g_strategyRoundTrip;
    state.counters["python_share"] = (Median(samples) - g_strategyRoundTrip) / Median(samples);
  }
  if (g_orderPathMedian > 0) state.counters["over_order_path"] = Median(samples) / g_orderPathMedian;
  if (!samples.empty()) g_pythonRoundTrip = Median(samples);
  state.counters["lost"] = lost;
  state.counters["not_sent"] = notSent;
  state.counters["refused"] = refused;
}
BENCHMARK(BM_PythonOrderRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

// The chain's own order path to the fill: ClientLink's InsertOrder of an
// order that fills at once (a buy of one lot above the book, then a sell of
// today's lot below it, in turn) to its fill's push in ClientLink, the
// baseline of the two strategy figures above (`script_over_fill_path`,
// `python_over_fill_path`: their medians over this one's). It runs after
// them: with these 100 fills and BM_OrderPathInsertToBrokerPush's 300
// cancelled orders of the same account before it, a strategy's start
// waits about a minute for the account's fills.
// The InsertOrder call's stamp of a "lk orderlat" line; 0 for a refused
// order or a line without it.
std::int64_t OrderStart(const std::string& line) {
  std::istringstream in(line.substr(std::string("lk orderlat ").size()));
  long long toQueued = 0, toBroker = 0;
  std::int64_t start = 0;
  std::string brokerState, id;
  return in >> toQueued >> toBroker >> brokerState >> id >> start && brokerState != "B" ? start : 0;
}

void BM_OrderPathInsertToFill(benchmark::State& state) {
  e2e::Installation* inst = Chain(state);
  if (inst == nullptr) return;
  const std::string sign = StampedTradeSign(state, inst);
  if (sign.empty()) return;
  std::vector<double> samples;
  int unfilled = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      const bool buy = i % 2 == 0;
      inst->Send("lk order 10001 " + sign + " SHFE|F|CU|2309 2 " + (buy ? "BO 69990" : "ST 61200") + " 1");
      std::int64_t start = 0, filled = 0;
      for (const auto& line : inst->Until("lk fillrow push ", std::chrono::seconds(5))) {
        if (line.rfind("lk orderlat ", 0) == 0) start = OrderStart(line);
        if (line.rfind("lk fillrow push ", 0) == 0) filled = StampOf(line);
      }
      if (filled != 0 && start == 0) {
        const auto late = inst->Until("lk orderlat ", std::chrono::seconds(1));
        if (!late.empty()) start = OrderStart(late.back());
      }
      if (filled == 0 || start == 0 || filled < start) {
        ++unfilled;
        continue;
      }
      samples.push_back(double(filled - start) / 1000.0);
      inst->Until("lk nothing", std::chrono::milliseconds(5));  // the fill's other pushes
    }
  }
  inst->Send("lk stamp 0");
  inst->Until("lk stamp");
  Report(state, samples);
  if (!samples.empty()) {
    if (g_orderPathMedian > 0) state.counters["over_broker_push"] = Median(samples) / g_orderPathMedian;
    if (g_strategyRoundTrip > 0) state.counters["script_over_fill_path"] = g_strategyRoundTrip / Median(samples);
    if (g_pythonRoundTrip > 0) state.counters["python_over_fill_path"] = g_pythonRoundTrip / Median(samples);
  }
  state.counters["unfilled"] = unfilled;
}
BENCHMARK(BM_OrderPathInsertToFill)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
