// An order's way through a real StrategyHost of an installation copy in
// real time: a live bar from QuantLink's end makes the script call
// E_A_SendOrder, whose order request (818) arrives back at QuantLink's end;
// QuantLink's order push for that request makes the script's 'O' event,
// whose E_A_DeleteOrder arrives back as the cancel (820). Beside them, in
// the same run, the plain frame round trip on the strategy pipes: a
// ControlCommand 'R' answered by the pipe thread with StrategyStateNotice
// (533), no script on the way. Medians and p99 of each, in microseconds.
// The cancel names the order by the event's OrderId: the engine records an
// order's local number only after its request has gone out, so a push that
// answers at once may find no local number to link.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuantLinkEnd.h"
#include "BenchSupport.h"
#include "Strategy.h"

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libpython3.11.so\n"
         "leak:_multiarray_umath\n"
         "leak:libcrypto.so\n";
}

namespace {

using namespace korvane;
using namespace korvane::strategyhost;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kContract = "SHFE|F|CU|2309";
constexpr int kWaitMs = 60000;

using bench::Installation;

CltHisQuoteData Bar(std::uint32_t index, std::uint32_t date, std::uint64_t totalQty) {
  CltHisQuoteData b;
  std::memset(&b, 0, sizeof b);
  b.Index = index;
  b.TradeDate = date;
  b.DateTimeStamp = static_cast<std::uint64_t>(date) * 1000000000ULL + 90000000ULL;
  b.TotalQty = totalQty;
  b.Open = b.High = b.Low = b.Close = 1000.0;
  return b;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(at, v.size() - 1)];
}

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void BM_SendOrderToFrame(benchmark::State& state) {
  Installation inst("korvane-bench-order");
  const std::string strategy = inst.root + "/Zudev/Strategy/orders.py";
  std::ofstream(strategy) << "import c_base_api as api\n"
                             "def handle_data(context):\n"
                             "    t = context.triggerType()\n"
                             "    if t == 'O':\n"
                             "        api.E_A_DeleteOrder('', context.triggerData()['OrderId'])\n"
                             "    elif t != 'H':\n"
                             "        api.E_A_SendOrder('', '', 'B', 'O', 1, 1000.0, '2', '0', 'T')\n";
  testing::QuantLinkEnd ql(4700);
  if (!ql.Spawn(inst.root + "/Zudev/StrategyHost", strategy, 2) || !ql.WaitConnected(kWaitMs)) {
    state.SkipWithError("StrategyHost did not start");
    return;
  }
  StrategyConfig c = DefaultStrategyConfig();
  c.ReplaceCont = 'N';
  c.TriggerWay = kTriggerBars | kTriggerTrade;
  c.RunMode = 1;
  std::snprintf(c.UserNo[0], sizeof c.UserNo[0], "ACC1");
  c.ContCount = 1;
  BarSeriesSlot& slot = c.ContValue[0];
  std::memset(&slot, 0, sizeof slot);
  std::snprintf(slot.ContractNo, sizeof slot.ContractNo, "%s", kContract);
  slot.KLineType = 'M';
  slot.KLineSlice = 1;
  slot.KLineStartType = 'A';
  slot.DataMaxLen = 2000;
  slot.IsTrigger = 1;
  SeriesDesc series;
  std::memset(&series, 0, sizeof series);
  std::snprintf(series.ContractNo, sizeof series.ContractNo, "%s", kContract);
  series.KLineType = 'M';
  series.KLineSlice = 1;
  ContractRecord contract;
  std::memset(&contract, 0, sizeof contract);
  std::snprintf(contract.ContractNo, sizeof contract.ContractNo, "%s", kContract);
  contract.PriceTick = 1;
  contract.CoverMode = 'C';
  ServerStateRecord connected;
  std::memset(&connected, 0, sizeof connected);
  connected.ServerType = 'T';
  connected.EventType = 1;
  std::snprintf(connected.UserNo, sizeof connected.UserNo, "ACC1");
  if (!ql.SendConfig(c) || !ql.WaitFor(StrategyMsg::ConfigAnswer, kWaitMs) ||
      !ql.SendMessage(StrategyMsg::ServerState, &connected, sizeof connected, sizeof connected, 1) ||
      !ql.SendBars(StrategyMsg::BarHistory, series, {Bar(1, 20230901, 10)}) || !ql.SendContracts({contract}) ||
      !ql.WaitForLine("phase=C", kWaitMs)) {
    state.SkipWithError("StrategyHost did not reach real time");
    return;
  }
  std::vector<double> send, event, plain;
  std::uint32_t index = 2;
  for (auto _ : state) {
    // The plain round trip.
    const std::size_t states = ql.FramesOf(StrategyMsg::StrategyStateNotice).size();
    auto t0 = Clock::now();
    if (!ql.SendControl('R') || !ql.WaitFor(StrategyMsg::StrategyStateNotice, kWaitMs, states + 1)) {
      state.SkipWithError("no state notice");
      break;
    }
    plain.push_back(Micros(Clock::now() - t0));
    // Bar to order request.
    const std::size_t requests = ql.FramesOf(StrategyMsg::OrderRequest).size();
    t0 = Clock::now();
    if (!ql.SendBars(StrategyMsg::BarPush, series, {Bar(index, 20230901 + index, 10 + index)}) ||
        !ql.WaitFor(StrategyMsg::OrderRequest, kWaitMs, requests + 1)) {
      state.SkipWithError("no order request");
      break;
    }
    const auto sent = Clock::now() - t0;
    send.push_back(Micros(sent));
    state.SetIterationTime(std::chrono::duration<double>(sent).count());
    // Order push to the script's 'O' event and its cancel.
    const testing::ReceivedFrame request = ql.FramesOf(StrategyMsg::OrderRequest).back();
    QuantOrderReq q;
    std::memcpy(&q, request.Body(), sizeof q);
    LiveOrderRecord o;
    std::memset(&o, 0, sizeof o);
    o.SessionId = request.Head.RequestId;
    std::memcpy(o.UserNo, q.UserNo, sizeof q.UserNo);
    std::memcpy(o.Cont, q.Cont, sizeof q.Cont);
    o.Direct = q.Direct;
    o.Offset = q.Offset;
    o.OrderQty = q.OrderQty;
    o.OrderPrice = q.OrderPrice;
    o.OrderState = '4';
    o.OrderId = 90000 + index;
    std::snprintf(o.OrderNo, sizeof o.OrderNo, "B%u", index);
    const std::size_t cancels = ql.FramesOf(StrategyMsg::OrderCancel).size();
    t0 = Clock::now();
    if (!ql.SendMessage(StrategyMsg::OrderPush, &o, sizeof o, sizeof o, 1) ||
        !ql.WaitFor(StrategyMsg::OrderCancel, kWaitMs, cancels + 1)) {
      state.SkipWithError("no cancel");
      break;
    }
    event.push_back(Micros(Clock::now() - t0));
    ++index;
  }
  state.counters["send_median_us"] = Percentile(send, 0.5);
  state.counters["send_p99_us"] = Percentile(send, 0.99);
  state.counters["order_event_median_us"] = Percentile(event, 0.5);
  state.counters["order_event_p99_us"] = Percentile(event, 0.99);
  state.counters["plain_median_us"] = Percentile(plain, 0.5);
  state.counters["plain_p99_us"] = Percentile(plain, 0.99);
  ql.SendControl('P');
  ql.WaitForLine("state=2", kWaitMs);
  ql.CloseStrategyEnd();
  ql.WaitExit(kWaitMs);
}
BENCHMARK(BM_SendOrderToFrame)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
