// Parameter optimisation through the plug-in: back-test workers as real
// StrategyHost processes (the recording stand-in, whose received frames are
// read back, or the test script host running a moving-average cross over
// the history), the history fetched once and fanned out, results stored
// under their keys with progress event 15, and the ways a worker ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>

#include "PluginFixture.h"
#include "korvane/StrategyPipe.h"

namespace {

using namespace qltest;
using korvane::OptimizeRequest;
using korvane::OptimizeResult;
using korvane::StrategyConfig;
namespace msg = korvane::StrategyMsg;

constexpr const char* kOptContract = "ZCE|F|SR|2409";

struct WorkerFrame {
  unsigned id = 0, count = 0, chain = 0, request = 0;
  std::string body;
};

// Event 15's {total, done}, in order.
class ProgressSpy final : public korvane::IQuantSpi {
 public:
  void OnQuantNotify(const korvane::QuantEventHead* head, const void* data) override {
    if (head->EventType != korvane::kQuantOptimize || data == nullptr) return;
    std::uint32_t v[2];
    std::memcpy(v, data, sizeof v);
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back({head->Status.StrategyId, v[0], v[1]});
  }
  struct Item {
    std::uint32_t id, total, done;
  };
  std::vector<Item> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::vector<Item> events_;
};

class QuantLinkOptimizeWorkers : public QuantLinkPlugin {
 protected:
  void Start(HostProgram program, const std::string& scenario = "") {
    Load(program);
    setThreads = reinterpret_cast<void (*)(std::uint32_t)>(::dlsym(handle, "QuantLinkTestSetWorkerThreads"));
    fillWorker = reinterpret_cast<bool (*)(std::uint32_t)>(::dlsym(handle, "QuantLinkTestFillWorkerQueue"));
    ASSERT_TRUE(setThreads && fillWorker);
    setThreads(1);  // 16 workers at most, the request's maximum below that
    api->AddSpi(&progress);
    module = Module("opt.py", scenario);
    StrategyConfig config = Config();
    config.TriggerWay = korvane::kTriggerBars;  // the history is run
    config.ParamCount = 1;
    config.Param[0].KeyType = 2;
    std::strcpy(config.Param[0].Key.Text, "n");
    config.Param[0].ValueType = 0;
    config.Param[0].Value.Int = 7;
    id = api->CreateStrategy(Wide(module).c_str(), &config);
    // The strategy's own start sequence has run: its bar request is out.
    ASSERT_TRUE(WaitUntil([&] { return data.CallsOf("QryHisQuote").size() == 1; })) << [&] {
      std::string calls = "state " + std::string(1, State(id)) + ", calls:";
      for (const auto& c : data.Calls()) calls += " " + c.op;
      return calls;
    }();
    request = std::make_unique<OptimizeRequest>();
    std::memset(request.get(), 0, sizeof *request);
    request->Task.ParamCount = 1;
    request->Task.Params[0] = config.Param[0];
    request->Task.Start[0] = 1;
    request->Task.End[0] = 4;
    request->Task.Step[0] = 1;
  }
  void TearDown() override {
    if (api) api->RemoveSpi(&progress);
    QuantLinkPlugin::TearDown();
  }
  // The workers are ready once the manager has asked for the history.
  std::uint32_t HistoryRequest() {
    EXPECT_TRUE(WaitUntil([&] { return data.CallsOf("QryHisQuote").size() == 2; }, 30000)) << [&] {
      std::string t = "hosts " + std::to_string(HostPid(100001)) + " " + std::to_string(HostPid(100002)) + "\n";
      for (const std::string& l : Lines(module + ".trace")) t += l + "\n";
      return t;
    }();
    const auto calls = data.CallsOf("QryHisQuote");
    return calls.size() == 2 ? calls[1].request : 0;
  }
  void Deliver(std::uint32_t requestId, std::size_t n) {
    std::vector<korvane::CltHisQuoteData> bars(n);
    for (std::size_t i = 0; i < n; ++i) {
      korvane::CltHisQuoteData& b = bars[i];
      b.Index = static_cast<std::uint32_t>(i + 1);
      b.TradeDate = 20230901;
      b.DateTimeStamp = 20230901000000000ULL + (9 + i / 60) * 10000000ULL + (i % 60) * 100000ULL;
      b.Close = b.Open = b.High = b.Low = 5000 + std::round(40 * std::sin(static_cast<double>(i) / 7.0));
      b.TotalQty = 10 * (i + 1);
    }
    // As ClientLink names it: the contract's 101 bytes and nothing after
    // them (the period is the request's).
    auto code = std::make_unique<char[]>(101);
    std::memset(code.get(), 0, 101);
    std::strcpy(code.get(), kOptContract);
    data.Push([&] {
      data.Quotes()->OnHisQuote(code.get(), bars.data(), static_cast<std::uint16_t>(n), requestId, true);
    });
  }
  // The frames the first worker's stand-in received (the strategy's own
  // unit runs the same module and may still be sending).
  std::vector<WorkerFrame> WorkerFrames(unsigned id) {
    std::vector<WorkerFrame> out;
    const auto lines = Lines(module + ".100001.frames");
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::istringstream in(lines[i]);
      WorkerFrame f;
      std::string hex;
      in >> f.id >> f.count >> f.chain >> f.request >> hex;
      for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
        f.body.push_back(static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16)));
      if (f.id == id) out.push_back(f);
    }
    return out;
  }
  std::vector<std::string> ResultKeys(std::int32_t skip = 0) {
    std::vector<OptimizeResult> out(8);
    out.resize(api->GetOptimizationResults(id, skip, out.data(), 8));
    std::vector<std::string> keys;
    for (const OptimizeResult& r : out) {
      std::string key = "[";
      for (std::uint32_t i = 0; i < r.ParamCount && i < 30; ++i) key += std::to_string(r.Param[i].Value.Int);
      keys.push_back(key + "]");
    }
    return keys;
  }

  void (*setThreads)(std::uint32_t) = nullptr;
  bool (*fillWorker)(std::uint32_t) = nullptr;
  ProgressSpy progress;
  std::string module;
  std::uint32_t id = 0;
  std::unique_ptr<OptimizeRequest> request;
};

// The run stopped with 'P' and started again: the second run's worker
// takes the same id, while the stopped one's process thread is still on
// its way out.
TEST_F(QuantLinkOptimizeWorkers, AWorkerSessionFrameByFrame) {
  Start(HostProgram::Recording);
  request->MaxWorkers = 1;
  EXPECT_EQ(api->CountCombinations(request.get()), 4u);
  EXPECT_EQ(api->StartWorker(id + 100, request.get()), 0);  // no such strategy: nothing starts
  EXPECT_EQ(api->StartWorker(id, request.get()), 0);
  EXPECT_EQ(api->StartWorker(id, request.get()), -1);  // one run at a time
  const std::uint32_t history = HistoryRequest();
  ASSERT_NE(history, 0u);
  EXPECT_NE(HostPid(100001), 0);
  EXPECT_EQ(HostPid(100002), 0);
  // The configuration went out as a back-test worker's, then the contracts
  // and the worker's slice.
  const auto configs = WorkerFrames(msg::ConfigRequest);
  ASSERT_EQ(configs.size(), 1u);
  ASSERT_EQ(configs[0].body.size(), sizeof(StrategyConfig));
  EXPECT_EQ(configs[0].body.back(), 'Y');
  const auto contracts = WorkerFrames(msg::ContractData);
  ASSERT_EQ(contracts.size(), 1u);
  EXPECT_EQ(contracts[0].chain, 0u);
  EXPECT_STREQ(contracts[0].body.c_str(), kOptContract);
  const auto ranges = WorkerFrames(msg::OptimizeRange);
  ASSERT_EQ(ranges.size(), 1u);
  korvane::OptimizeRangeBody range;
  ASSERT_EQ(ranges[0].body.size(), sizeof range);
  std::memcpy(&range, ranges[0].body.data(), sizeof range);
  EXPECT_EQ(range.First, 0u);
  EXPECT_EQ(range.Count, 4u);
  EXPECT_EQ(range.Task.End[0], 4.0);
  // History for another request is not the manager's; its own goes out in
  // chunks of 300, only the last unchained.
  Deliver(history + 77, 10);
  Deliver(history, 650);
  ASSERT_TRUE(WaitUntil([&] { return WorkerFrames(msg::BarHistory).size() >= 3; }));
  const auto bars = WorkerFrames(msg::BarHistory);
  ASSERT_EQ(bars.size(), 3u);
  const unsigned counts[] = {300, 300, 50}, chains[] = {1, 1, 0};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bars[i].count, counts[i]) << i;
    EXPECT_EQ(bars[i].chain, chains[i]) << i;
    EXPECT_EQ(bars[i].body.size(), sizeof(korvane::SeriesDesc) + 96u * counts[i]) << i;
    EXPECT_STREQ(bars[i].body.c_str(), kOptContract);
    // The series of the request: 1 minute bars.
    ASSERT_GE(bars[i].body.size(), sizeof(korvane::SeriesDesc));
    korvane::SeriesDesc series;
    std::memcpy(&series, bars[i].body.data(), sizeof series);
    EXPECT_EQ(series.KLineType, 'M') << i;
    EXPECT_EQ(series.KLineSlice, 1) << i;
  }
  // A stop mid-run ends the process and leaves no results.
  api->ControlOptimization('P');
  EXPECT_TRUE(WaitUntil([&] { return HostPid(100001) == 0; }));
  EXPECT_EQ(api->GetOptimizationProgress(id), 0u);
  // A new run may start; its worker, of the stopped one's id, is the run's
  // own: its configuration's answer brings the history request.
  EXPECT_EQ(api->StartWorker(id, request.get()), 0);
  EXPECT_TRUE(WaitUntil([&] { return HostPid(100001) != 0; }));
  EXPECT_TRUE(WaitUntil([&] { return data.CallsOf("QryHisQuote").size() == 3; }, 30000));
}

TEST_F(QuantLinkOptimizeWorkers, TwoWorkersRunTheirSlicesAndStoreEveryResult) {
  Start(HostProgram::TestHost, std::string("[I]\nSetBarInterval ") + kOptContract + " M 1\n[H]\nmacross 5 20 1\n");
  request->MaxWorkers = 2;
  ASSERT_EQ(api->StartWorker(id, request.get()), 0);
  const std::uint32_t history = HistoryRequest();
  ASSERT_NE(history, 0u);
  EXPECT_NE(HostPid(100001), 0);
  EXPECT_NE(HostPid(100002), 0);
  EXPECT_EQ(HostPid(100003), 0);
  Deliver(history, 650);
  ASSERT_TRUE(WaitUntil([&] {
    const auto events = progress.Events();
    return !events.empty() && events.back().done == 4 && events.back().total == 4 && events.size() >= 5;
  }, 60000)) << progress.Events().size() << " progress events; trace: " << [&] {
    std::string t;
    for (const std::string& l : Lines(module + ".trace")) t += l + "\n";
    return t.substr(t.size() > 3000 ? t.size() - 3000 : 0);
  }();
  // Each result {total, done}, then the last worker's end {results, results}.
  const auto events = progress.Events();
  ASSERT_EQ(events.size(), 5u);
  for (std::uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(events[i].id, id);
    EXPECT_EQ(events[i].total, 4u);
    EXPECT_EQ(events[i].done, i < 4 ? i + 1 : 4u);
  }
  // The chain-0 result ended each worker and its process.
  EXPECT_TRUE(WaitUntil([&] { return HostPid(100001) == 0 && HostPid(100002) == 0; }));
  EXPECT_EQ(api->GetOptimizationProgress(id), 4u);
  EXPECT_EQ(api->GetOptimizationProgress(id + 1), 0u);
  EXPECT_EQ(ResultKeys(), (std::vector<std::string>{"[1]", "[2]", "[3]", "[4]"}));
  EXPECT_EQ(ResultKeys(2), (std::vector<std::string>{"[3]", "[4]"}));
  // Each result holds its run's report.
  std::vector<OptimizeResult> out(4);
  ASSERT_EQ(api->GetOptimizationResults(id, 0, out.data(), 4), 4u);
  for (const OptimizeResult& r : out) EXPECT_STREQ(r.Param[0].Key.Text, "n");
  // The results outlive the run until a stop.
  api->ControlOptimization('P');
  EXPECT_EQ(api->GetOptimizationProgress(id), 0u);
}

TEST_F(QuantLinkOptimizeWorkers, AWorkerThatCannotKeepUpIsStoppedAtItsNextRelay) {
  Start(HostProgram::Recording);
  request->MaxWorkers = 1;
  ASSERT_EQ(api->StartWorker(id, request.get()), 0);
  const std::uint32_t history = HistoryRequest();
  const int pid = HostPid(100001);
  ASSERT_NE(pid, 0);
  // Its StrategyHost takes nothing more: the queue fills.
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(WaitUntil([&] { return fillWorker(100001); }, 10000));
  const auto start = std::chrono::steady_clock::now();
  Deliver(history, 650);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(took.count(), 150);
  EXPECT_LT(took.count(), 1500) << "ClientLink's thread held";
  // The worker ended: its process killed, the run over without results.
  EXPECT_TRUE(WaitUntil([&] { return HostPid(100001) == 0; }));
  EXPECT_TRUE(WaitUntil([&] {
    const auto events = progress.Events();
    return !events.empty() && events.back().total == 0 && events.back().done == 0;
  }));
  EXPECT_EQ(api->StartWorker(id, request.get()), 0) << "the run is over";
}

TEST_F(QuantLinkOptimizeWorkers, AWorkerWhoseStrategyHostEndsIsFreed) {
  Start(HostProgram::Recording);
  request->MaxWorkers = 1;
  ASSERT_EQ(api->StartWorker(id, request.get()), 0);
  HistoryRequest();
  const int pid = HostPid(100001);
  ASSERT_NE(pid, 0);
  // Its pipes close with it.
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_TRUE(WaitUntil([&] {
    const auto events = progress.Events();
    return !events.empty() && events.back().done == 0;
  }));
  EXPECT_TRUE(WaitUntil([&] { return HostPid(100001) == 0; }));
  EXPECT_EQ(api->StartWorker(id, request.get()), 0) << "the run is over";
}

}  // namespace
