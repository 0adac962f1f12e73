// The real chain measured, with the raw hops beside it in the same run:
// - quote path: simfront's quote server sending a quote packet (its control
//   command "quote-sent" gives the steady clock just before the first quote
//   packet of the step went to the socket) -> MarketFeed source 0 ->
//   ServiceHost 0x1039 -> ClientLink OnQuote in the client program (the probe
//   stamps the callback with the steady clock, CLOCK_MONOTONIC, which every
//   process of the machine shares). The step is driven by the control
//   command "tick"; the step's own time in simfront (tick -> send) and the
//   whole tick -> OnQuote are reported beside it;
// - quote rate: simfront's load mode over 1,000 subscribed contracts, the
//   quotes ClientLink hands to the probe counted over three seconds;
// - order path: InsertOrder in ClientLink -> ServiceHost -> NativeGateway ->
//   CtpV6Gateway -> simfront and back to the order's first push with the
//   broker's state in ClientLink (measured inside the client program); the
//   hub's own state-0 push, written before the order leaves ServiceHost, is
//   reported beside it;
// - raw hops: a 64-byte round trip over TCP on 127.0.0.1 and over a Unix
//   socket pair, each between two threads. One hop is half a round trip.
// Latencies are reported in microseconds (median and p99 of the samples);
// "hops_ratio" is the chain's median over the goal's hops of this run (the
// quote path against one TCP and one Unix-socket hop, the order path
// against two of each). The click and login-window paths are in
// UiPathBench.cpp; ChainSupport.h holds what the files share.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChainSupport.h"

namespace {

using namespace chainbench;
using Clock = std::chrono::steady_clock;

// ---- raw hops ----------------------------------------------------------------

// Echoes 64-byte messages on `fd` until it closes.
void Echo(int fd) {
  char buffer[64];
  for (;;) {
    std::size_t got = 0;
    while (got < sizeof buffer) {
      const ssize_t r = ::read(fd, buffer + got, sizeof buffer - got);
      if (r <= 0) return;
      got += std::size_t(r);
    }
    if (::write(fd, buffer, sizeof buffer) != ssize_t(sizeof buffer)) return;
  }
}

// `count` round trips, back to back, or with `gapMicroseconds` of idle
// between them (both ends asleep in read when the next one starts, as the
// chain's threads are when a quote or an order comes).
std::vector<double> RoundTrips(int fd, int count, int gapMicroseconds = 0) {
  std::vector<double> samples;
  char buffer[64] = {};
  for (int i = 0; i < count; ++i) {
    if (gapMicroseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(gapMicroseconds));
    const std::int64_t start = Now();
    if (::write(fd, buffer, sizeof buffer) != ssize_t(sizeof buffer)) break;
    std::size_t got = 0;
    while (got < sizeof buffer) {
      const ssize_t r = ::read(fd, buffer + got, sizeof buffer - got);
      if (r <= 0) return samples;
      got += std::size_t(r);
    }
    samples.push_back(double(Now() - start) / 1000.0);
  }
  return samples;
}

// Back to back: 20,000; with gaps: about two seconds' worth, 200 at least.
int Count(int gapMicroseconds) { return gapMicroseconds > 0 ? std::max(200, 2000000 / gapMicroseconds) : 20000; }

void BM_RawTcpRoundTrip(benchmark::State& state) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
  const int server = ::accept(listener, nullptr, nullptr);
  const int one = 1;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::thread echo(Echo, server);
  const int gap = int(state.range(0));
  std::vector<double> samples;
  for (auto _ : state) samples = RoundTrips(client, Count(gap), gap);
  ::shutdown(client, SHUT_RDWR);
  echo.join();
  for (int fd : {client, server, listener}) ::close(fd);
  if (gap == 0) g_tcpRoundTrip = Median(samples);
  Report(state, samples);
}
// Arg: the idle gap before each round trip in microseconds (0: back to back,
// the figure the ratios use; 20,000 is about the chain benchmarks' pace).
BENCHMARK(BM_RawTcpRoundTrip)->Arg(0)->Arg(1000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RawUnixSocketRoundTrip(benchmark::State& state) {
  int pair[2];
  ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  std::thread echo(Echo, pair[1]);
  const int gap = int(state.range(0));
  std::vector<double> samples;
  for (auto _ : state) samples = RoundTrips(pair[0], Count(gap), gap);
  ::shutdown(pair[0], SHUT_RDWR);
  echo.join();
  ::close(pair[0]);
  ::close(pair[1]);
  if (gap == 0) g_unixRoundTrip = Median(samples);
  Report(state, samples);
}
BENCHMARK(BM_RawUnixSocketRoundTrip)->Arg(0)->Arg(1000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the chain -------------------------------------------------------------------

// The quote path's stages, walked back from the probe's OnQuote.
std::vector<e2e::StageStep> QuoteSteps() {
  return {
      {st::kSimQuoteSend, "simfront send"},
      {st::kFeedRecv, "MarketFeed recv", true},
      {st::kFeedPacket, "MarketFeed unpacked", true},
      {st::kFeedDecoded, "MarketFeed decoded", true},
      {st::kHostQuotePickup, "ServiceHost OnQuote"},
      {st::kHostPipeWrite, "ServiceHost pipe write", false, true},
      {st::kLinkRead, "ClientLink read", true},
      {st::kLinkQuoteCallback, "ClientLink quote callback"},
  };
}

// The order path's stages to the broker's first push.
std::vector<e2e::StageStep> OrderSteps() {
  return {
      {st::kLinkOrderWrite, "ClientLink write", false, false, true, 0x3032},
      {st::kHostPipeRead, "ServiceHost pipe read"},
      {st::kHostDispatch, "ServiceHost dispatch", true},
      {st::kHubIntake, "hub intake", true},
      {st::kHubToGateway, "hub to gateway"},
      {st::kGatewayApiCall, "gateway API call"},
      {st::kSimLinkSend, "broker library send"},
      {st::kSimOrderRecv, "simfront recv"},  // the answer may leave on another thread
      {st::kSimOrderAnswer, "simfront answer"},
      {st::kSimLinkRecv, "broker library recv", true},
      {st::kGatewayAnswer, "gateway OnRtnOrder", true},
      {st::kHubRawAnswer, "hub raw answer"},
      {st::kHubNotify, "hub notification thread", true},
      {st::kHostTradeFrame, "ServiceHost trade frame"},
      {st::kHostPipeWrite, "ServiceHost pipe write", false, true},
      {st::kLinkRead, "ClientLink read", true},
      {st::kLinkTradeCallback, "ClientLink order callback"},
  };
}

// The hub's own state-0 push.
std::vector<e2e::StageStep> StateZeroSteps() {
  return {
      {st::kLinkOrderWrite, "ClientLink write", false, false, true, 0x3032},
      {st::kHostPipeRead, "ServiceHost pipe read"},
      {st::kHostDispatch, "ServiceHost dispatch", true},
      {st::kHubIntake, "hub intake"},
      {st::kHubNotify, "hub notification thread", true},
      {st::kHostTradeFrame, "ServiceHost trade frame"},
      {st::kHostPipeWrite, "ServiceHost pipe write", false, true},
      {st::kLinkRead, "ClientLink read", true},
      {st::kLinkTradeCallback, "ClientLink order callback"},
  };
}


// `median` over `hops` TCP hops plus as many Unix-socket hops.
void Ratio(benchmark::State& state, double median, int hops) {
  const double goal = hops * (g_tcpRoundTrip + g_unixRoundTrip) / 2;
  if (goal > 0 && median > 0) state.counters["hops_ratio"] = median / goal;
  state.counters["hops_us"] = goal;
}

// Every futures contract of the fixed list, subscribed once a run (the
// benchmarks that time ticks may run alone): each tick moves most of them;
// the first quote after a tick is a sample.
void SubscribeFixedFutures(e2e::Installation* inst) {
  static bool done = false;
  if (done) return;
  done = true;
  for (const char* code : {"SHFE|F|CU|2309", "SHFE|F|CU|2310", "SHFE|F|AU|2312", "SHFE|F|RB|2310", "INE|F|SC|2309",
                           "DCE|F|M|2309", "DCE|F|A|2309", "DCE|F|I|2309", "ZCE|F|SR|401", "ZCE|F|CF|401",
                           "CFFEX|F|IF|2306", "GFEX|F|SI|2309"}) {
    inst->Send(std::string("lk sub ") + code);
    inst->Until("lk sub");
  }
  inst->Until("lk nothing", std::chrono::seconds(1));  // the first snapshots
}

void BM_QuotePathSendToOnQuote(benchmark::State& state) {
  e2e::Installation* inst = Chain(state);
  if (inst == nullptr) return;
  inst->Send("lk stamp 1");
  inst->Until("lk stamp");
  SubscribeFixedFutures(inst);
  std::vector<double> samples, steps, ticks;
  std::vector<Ends> ends;
  for (auto _ : state) {
    for (int i = 0; i < 300; ++i) {
      inst->Control("quote-sent");  // forget the sends before this step
      const std::int64_t start = Now();
      if (inst->Control("tick") != "OK") break;
      const auto lines = inst->Until("lk quote ", std::chrono::seconds(5));
      if (lines.empty()) break;
      const std::string stamp = Value(lines.back(), "t");
      const std::string sent = inst->Control("quote-sent");
      const std::int64_t sentAt = sent.rfind("OK ", 0) == 0 ? std::atoll(sent.c_str() + 3) : 0;
      if (!stamp.empty()) {
        const std::int64_t at = std::atoll(stamp.c_str());
        ticks.push_back(double(at - start) / 1000.0);
        ends.push_back({start, at});
        if (sentAt > start && sentAt <= at) {
          samples.push_back(double(at - sentAt) / 1000.0);
          steps.push_back(double(sentAt - start) / 1000.0);
        }
      }
      inst->Until("lk nothing", std::chrono::milliseconds(20));  // the tick's other quotes
    }
  }
  inst->Send("lk stamp 0");
  inst->Until("lk stamp");
  Report(state, samples);
  Report(state, steps, "simfront_step_");
  Report(state, ticks, "tick_to_onquote_");
  Ratio(state, Median(samples), 1);
  PrintStages("stages of BM_QuotePathSendToOnQuote (start: the tick command)", QuoteSteps(), ends);
}
BENCHMARK(BM_QuotePathSendToOnQuote)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_QuoteRateLoadMode(benchmark::State& state) {
  e2e::Installation* inst = Chain(state);
  if (inst == nullptr) return;
  const int rate = int(state.range(0));
  SubscribeFixedFutures(inst);
  inst->Send("lk quiet 1");
  inst->Until("lk quiet");
  inst->Send("lk subrange SHFE|F|ZZ| 1 " + std::to_string(kLoadContracts));
  inst->Until("lk subrange");
  auto count = [&](std::int64_t* at) {
    inst->Send("lk qcount");
    const auto lines = inst->Until("lk qcount");
    if (lines.empty()) return std::int64_t(-1);
    *at = std::atoll(Value(lines.back(), "t").c_str());
    return std::int64_t(std::atoll(lines.back().c_str() + 10));
  };
  inst->Send("lk stamp 1");
  inst->Until("lk stamp");
  const int pids[3] = {inst->SimfrontPid(), inst->HostPid(), inst->ClientPid()};
  const char* names[3] = {"simfront", "servicehost", "client"};
  double cpu[3] = {0, 0, 0};
  double perSecond = 0, seconds = 0;
  std::vector<double> latencies;  // tick -> OnQuote of a fixed contract, under the load
  std::string sustained;
  const std::size_t since = inst->Seen().size();
  for (auto _ : state) {
    inst->Control("load " + std::to_string(kLoadContracts) + " " + std::to_string(rate));
    std::this_thread::sleep_for(std::chrono::seconds(1));  // warm up
    std::int64_t t0 = 0, t1 = 0;
    double cpu0[3];
    for (int p = 0; p < 3; ++p) cpu0[p] = CpuMicroseconds(pids[p]);
    const std::int64_t c0 = count(&t0);
    // Three seconds of load; meanwhile one tick of the fixed contracts
    // every 20 ms, each timed from the tick to the first OnQuote it causes.
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < until) {
      const std::int64_t start = Now();
      if (inst->Control("tick") != "OK") break;
      const auto lines = inst->Until("lk quote ", std::chrono::seconds(2));
      if (!lines.empty()) {
        const std::string stamp = Value(lines.back(), "t");
        if (!stamp.empty()) latencies.push_back(double(std::atoll(stamp.c_str()) - start) / 1000.0);
      }
      inst->Until("lk nothing", std::chrono::milliseconds(20));  // the tick's other quotes
    }
    const std::int64_t c1 = count(&t1);
    for (int p = 0; p < 3; ++p) cpu[p] = CpuMicroseconds(pids[p]) - cpu0[p];
    sustained = inst->Control("load");
    inst->Control("load off");
    if (c0 >= 0 && c1 >= 0 && t1 > t0) {
      seconds = double(t1 - t0) / 1e9;
      perSecond = double(c1 - c0) / seconds;
    }
  }
  inst->Send("lk quiet 0");
  inst->Until("lk quiet");
  inst->Send("lk stamp 0");
  inst->Until("lk stamp");
  // Whether the chain held: quote-link losses ClientLink reported during
  // the load, and ServiceHost still running after it.
  int lost = 0;
  for (std::size_t i = since; i < inst->Seen().size(); ++i) lost += inst->Seen()[i] == "lk state 11";
  state.counters["quote_link_lost"] = lost;
  state.counters["servicehost_up"] = pids[1] > 0 && ::kill(pids[1], 0) == 0;
  const double changes = std::atof(Value(sustained + " ", "sustained").c_str());
  state.counters["quotes_per_s"] = perSecond;
  state.counters["simfront_changes_per_s"] = changes;
  Report(state, latencies, "tick_to_onquote_");
  // CPU per change simfront sustained (each gives ClientLink a quote and a depth).
  for (int p = 0; p < 3; ++p) {
    if (changes > 0 && seconds > 0 && cpu[p] >= 0)
      state.counters[std::string(names[p]) + "_cpu_us_per_change"] = cpu[p] / (changes * seconds);
  }
  state.SetLabel(sustained);
}
BENCHMARK(BM_QuoteRateLoadMode)->Arg(10000)->Arg(100000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OrderPathInsertToBrokerPush(benchmark::State& state) {
  e2e::Installation* inst = Chain(state);
  if (inst == nullptr) return;
  const std::string sign = StampedTradeSign(state, inst);
  if (sign.empty()) return;
  std::vector<double> samples, queued;
  std::vector<Ends> toBrokerEnds, toQueuedEnds;
  std::string states;
  int refused = 0;
  for (auto _ : state) {
    for (int i = 0; i < 300; ++i) {
      // A buy far below the market (the day's lower limit): it rests; its
      // first push is the hub's state 0, the next the broker's answer. It is
      // cancelled before the next, so the account's margin never runs out.
      inst->Send("lk order 10001 " + sign + " SHFE|F|CU|2309 2 BO 61200 1");
      const auto lines = inst->Until("lk orderlat ", std::chrono::seconds(5));
      if (lines.empty()) break;
      std::istringstream in(lines.back().substr(12));
      long long toQueued = -1, toBroker = -1, startedAt = 0;
      std::string brokerState, id;
      if (!(in >> toQueued >> toBroker >> brokerState >> id)) break;
      in >> startedAt;
      if (brokerState == "B") {
        ++refused;
        continue;
      }
      samples.push_back(double(toBroker) / 1000.0);
      if (toQueued >= 0) queued.push_back(double(toQueued) / 1000.0);
      if (startedAt > 0) {
        toBrokerEnds.push_back({startedAt, startedAt + toBroker});
        if (toQueued >= 0) toQueuedEnds.push_back({startedAt, startedAt + toQueued});
      }
      if (states.find(brokerState) == std::string::npos) states += brokerState;
      inst->Send("lk cancel " + id);
      inst->Until("lk orderrow push id " + id + " state 9 ", std::chrono::seconds(5));
      inst->Until("lk nothing", std::chrono::milliseconds(5));  // the cancel's other pushes
    }
  }
  inst->Send("lk stamp 0");
  inst->Until("lk stamp");
  Report(state, samples);
  Report(state, queued, "state0_");
  Ratio(state, Median(samples), 2);
  g_orderPathMedian = Median(samples);
  state.counters["refused"] = refused;
  state.SetLabel("first broker states: " + states);
  PrintStages("stages of BM_OrderPathInsertToBrokerPush (start: InsertOrder)", OrderSteps(), toBrokerEnds);
  PrintStages("stages of the hub's state-0 push (start: InsertOrder)", StateZeroSteps(), toQueuedEnds);
}
BENCHMARK(BM_OrderPathInsertToBrokerPush)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
