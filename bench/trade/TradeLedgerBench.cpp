// TradeLedger's costs: order events applied by the update thread (beside a
// bare queue push and pop of the same count), and a 10,000-row order table
// queried through a real ServiceHost (rebuild, sort by update time, one
// 50-row page), beside the same query answered by ServiceHost's TradeLedger
// fake (no rebuild, no sort) in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/PipeRecords.h>
#include <korvane/TradeTabApi.h>
#include <platform/Process.h>

#include "HubFakeControl.h"
#include "TableCenter.h"
#include "TestSupport.h"

namespace {

using namespace korvane;
namespace test = servicehost::test;

constexpr int kEvents = 100000;
constexpr int kRows = 10000;
constexpr int kWaitMs = 20000;

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

TOrder Order(int id) {
  TOrder o{};
  Put(o.Insert.Sign, "S000");
  Put(o.Insert.UserNo, "U000");
  o.Insert.Contract.CommodityType = 'F';
  Put(o.Insert.Contract.CommodityNo, "AP");
  Put(o.Insert.Contract.ContractNo1, "2405");
  o.Insert.Direct = id % 2 == 0 ? 'B' : 'S';
  o.OrderId = id;
  o.OrderState = id % 3 == 0 ? '6' : '1';
  char when[32];
  std::snprintf(when, sizeof(when), "2026-01-05 %02d:%02d:%02d", id / 3600 % 24, id / 60 % 60, id % 60);
  Put(id % 4 == 0 ? o.InsertDateTime : o.UpdateDateTime, when);
  return o;
}

void BM_BareQueuePushPop(benchmark::State& state) {
  std::mutex mutex;
  std::deque<tradeledger::Message> queue;
  for (auto _ : state) {
    for (int i = 0; i < kEvents; ++i) {
      std::lock_guard<std::mutex> lock(mutex);
      queue.push_back(tradeledger::Message{1035, &queue, tradeledger::Origin::kHub});
    }
    while (true) {
      std::lock_guard<std::mutex> lock(mutex);
      if (queue.empty()) break;
      benchmark::DoNotOptimize(queue.front());
      queue.pop_front();
    }
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_BareQueuePushPop)->Unit(benchmark::kMillisecond)->UseRealTime();

// Order events posted as the hub's sink posts them, applied to the order
// lists with three open order tables marked on each.
void BM_OrderEventsApplied(benchmark::State& state) {
  std::vector<TOrder> orders;
  orders.reserve(kEvents);
  for (int i = 0; i < kEvents; ++i) orders.push_back(Order(i % 5000));
  tradeledger::TableCenter center(tradeledger::Services{});
  center.Start(false);
  for (const char* name : {"all", "working", "acp"}) {
    TTableOpenReq req{};
    Put(req.TableName, name);
    req.Kind = name[0] == 'a' && name[1] == 'l' ? 0 : name[0] == 'w' ? 1 : 15;
    center.OpenTable(req);
  }
  for (auto _ : state) {
    for (const TOrder& o : orders) center.Post(1035, &o, tradeledger::Origin::kHub);
    if (!center.WaitIdle(kWaitMs)) state.SkipWithError("the update thread did not finish");
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
  center.Stop();
}
BENCHMARK(BM_OrderEventsApplied)->Unit(benchmark::kMillisecond)->UseRealTime();

// A ServiceHost with the hub fake and either the real TradeLedger or its fake.
class Host {
 public:
  bool Start(bool realLedger) {
    pipes_ = test::UsePrivatePipeFolder();
    root_ = test::MakeTempFolder("ledgerbench");
    server_ = test::InstallServer(root_);
    pid_ = static_cast<uint32_t>(::getpid());
    const std::string control = "\\\\.\\Pipe\\" + root_ + "\\HubControl";
    ::setenv("FAKE_HUB_CONTROL", control.c_str(), 1);
    ::setenv("FAKE_TABLE_ROWS", "50", 1);
    test::InstallPlugin(server_, HUB_FAKE_PLUGINS, "NativeGateway");
    test::InstallPlugin(server_, realLedger ? KORVANE_DIST "/server/plugins" : TRADE_FAKE_PLUGINS, "TradeLedger");
    for (const char* name : {"SettingsStore", "PriceWatch", "SharedServices"}) {
      test::InstallPlugin(server_, TRADE_FAKE_PLUGINS, name);
    }
    for (const char* name : {"MarketFeed", "QuoteHub"}) test::InstallPlugin(server_, SERVICEHOST_FAKE_PLUGINS, name);
    test::InstallPlugin(server_, KORVANE_DIST "/server/plugins", "AccessGateway");
    answers_ = std::make_unique<test::ReplyPipe>(server_, pid_, 1);
    tables_ = std::make_unique<test::ReplyPipe>(server_, pid_, 3);
    std::string error;
    host_ = platform::Process::Spawn(server_ + "/ServiceHost", {}, server_, &error);
    if (!host_) return false;
    manager_ = platform::ConnectPipe("\\\\.\\Pipe\\" + root_ + "\\server\\KorvaneManagerPipe", kWaitMs, &error);
    if (!manager_) return false;
    std::vector<uint8_t> access(24, 0);
    std::memcpy(access.data(), "korvane v9.5", 12);
    const uint16_t language = 2052;
    std::memcpy(access.data() + 21, &language, 2);
    Send('A', 0x0001, 1, 24, access);
    if (test::IdOf(answers_->ReadFrame()) != 0x0002) return false;
    std::vector<uint8_t> regs = {'R', 3, 0, 0, 0};
    Send('A', 0x0006, 2, 5, regs);
    if (test::IdOf(answers_->ReadFrame()) != 0x0007) return false;
    if (realLedger) {
      hubfake::Control hub;
      if (!hub.Connect(control, kWaitMs)) return false;
      for (int i = 0; i < kRows; ++i) {
        if (hub.Place(hubfake::kOrder, Order(i + 1), false) != 0) return false;
      }
      if (hub.Raise(5, kTipReady) != 0) return false;  // the reload lists them
    }
    TTableOpenReq req{};
    Put(req.TableName, "orders");
    req.SortColumn = 33;
    std::vector<uint8_t> body(sizeof(req));
    std::memcpy(body.data(), &req, sizeof(req));
    Send('T', 0x4000, 3, sizeof(req), body);
    return true;
  }
  ~Host() {
    if (host_ && host_->IsRunning()) host_->Terminate();
    if (host_) host_->Wait(kWaitMs);
    ::unsetenv("FAKE_HUB_CONTROL");
    ::unsetenv("FAKE_TABLE_ROWS");
    test::RemoveTree(root_);
    test::RemoveTree(pipes_);
  }
  // The table is marked (an empty configuration), then one page queried.
  bool QueryPage(uint32_t sequence) {
    std::vector<uint8_t> config(25, 0);
    std::memcpy(config.data(), "orders", 6);
    Send('T', 0x4002, sequence, 1, config);
    std::vector<uint8_t> query(30, 0);
    std::memcpy(query.data() + 1, "orders", 6);
    const uint32_t count = 50;
    std::memcpy(query.data() + 26, &count, 4);
    Send('T', 0x4100, sequence, 30, query);
    for (;;) {
      auto frame = answers_->ReadFrame();
      if (frame.empty()) return false;
      if (test::HeaderOf(frame).MoreFollows == 0) return true;
    }
  }

 private:
  void Send(char kind, uint16_t id, uint32_t sequence, uint16_t size, const std::vector<uint8_t>& body) {
    auto frame = test::MakeFrame({.kind = kind, .id = id, .sequence = sequence, .pid = pid_, .channel = 1,
                                  .recordSize = size, .recordCount = 1, .body = body});
    manager_->WriteAll(frame.data(), frame.size());
  }
  std::string pipes_, root_, server_;
  uint32_t pid_ = 0;
  std::unique_ptr<platform::Process> host_;
  std::unique_ptr<platform::PipeConnection> manager_;
  std::unique_ptr<test::ReplyPipe> answers_, tables_;
};

void QueryThroughHost(benchmark::State& state, bool realLedger) {
  Host host;
  if (!host.Start(realLedger)) {
    state.SkipWithError("ServiceHost did not start");
    return;
  }
  uint32_t sequence = 100;
  for (auto _ : state) {
    if (!host.QueryPage(++sequence)) {
      state.SkipWithError("no answer");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_QueryTenThousandOrdersThroughServiceHost(benchmark::State& state) { QueryThroughHost(state, true); }
void BM_QueryOfTheFakeLedgerThroughServiceHost(benchmark::State& state) { QueryThroughHost(state, false); }
BENCHMARK(BM_QueryTenThousandOrdersThroughServiceHost)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueryOfTheFakeLedgerThroughServiceHost)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
