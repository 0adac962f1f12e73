// An optimisation worker in the test host process: one run of the history
// per parameter combination with the combination's values in the
// parameters, one BacktestResult each, the simulated account started again
// between runs, pause and stop between runs, and no run without history.
#include <gtest/gtest.h>

#include <cmath>

#include "BacktestRig.h"

namespace korvane::strategyhost {
namespace {

using testing::HostRig;
using testing::TraceLines;

constexpr const char* kOptAp = "ZCE|F|AP|605";
constexpr int kOptWait = 60000;

// A worker's configuration with an int, a text and a real parameter.
StrategyConfig WorkerConfig() {
  StrategyConfig c = testing::ConfigOf({testing::Slot(kOptAp, 'M', 1)});
  c.BacktestWorker = 'Y';
  c.Hedge = 'T';
  c.ParamCount = 3;
  const char* keys[] = {"n", "s", "x"};
  for (int i = 0; i < 3; ++i) {
    c.Param[i].KeyType = 1;
    std::strcpy(c.Param[i].Key.Text, keys[i]);
  }
  c.Param[0].ValueType = 0;
  c.Param[0].Value.Int = 7;
  c.Param[1].ValueType = 2;
  std::strcpy(c.Param[1].Value.Text, "abc");
  c.Param[2].ValueType = 1;
  c.Param[2].Value.Double = 0.5;
  return c;
}

// n from -2.7 to 2.7 in steps of 2.7 (three combinations), s and x fixed.
std::unique_ptr<OptimizeRangeBody> ThreeCombinations(const StrategyConfig& c) {
  auto r = std::make_unique<OptimizeRangeBody>();
  std::memset(r.get(), 0, sizeof *r);
  r->Task.ParamCount = 3;
  std::memcpy(r->Task.Params, c.Param, sizeof r->Task.Params);
  r->Task.Start[0] = -2.7;
  r->Task.End[0] = 2.7;
  r->Task.Step[0] = 2.7;
  r->Task.Start[2] = r->Task.End[2] = 1.5;
  r->First = 0;
  r->Count = 3;
  return r;
}

// 60 minute bars whose closes swing 10 either side of 100 (tick 1): the
// averages cross several times.
std::vector<CltHisQuoteData> SwingBars() {
  std::vector<CltHisQuoteData> bars;
  for (std::uint32_t i = 0; i < 60; ++i) {
    const double close = 100 + std::round(10 * std::sin(i / 4.0));
    CltHisQuoteData b = testing::Bar(i + 1, 20230901, 20230901090000000ULL + 100000ULL * i, 10 * (i + 1), close);
    b.High = b.Low = b.Open = close;
    bars.push_back(b);
  }
  return bars;
}

ContractRecord AppleContract() {
  ContractRecord c = testing::Contract(kOptAp, 1);
  c.ContractSize = 10;
  c.CoverMode = 'C';
  c.CommodityType = 'F';
  return c;
}

std::vector<OptimizeResult> Results(testing::QuantLinkEnd& ql) {
  std::vector<OptimizeResult> out;
  for (const auto& f : ql.FramesOf(StrategyMsg::BacktestResult)) {
    OptimizeResult r;
    std::memcpy(&r, f.Body(), sizeof r);
    out.push_back(r);
  }
  return out;
}

bool StartWorker(HostRig& rig, const std::string& scenario, const std::vector<CltHisQuoteData>& bars) {
  const StrategyConfig config = WorkerConfig();
  if (!rig.Start(scenario) || !rig.ql.SendConfig(config)) return false;
  auto range = ThreeCombinations(config);
  return rig.ql.SendMessage(StrategyMsg::OptimizeRange, range.get(), sizeof *range, sizeof *range, 1) &&
         rig.ql.SendContracts({AppleContract()}) &&
         rig.ql.SendBars(StrategyMsg::BarHistory, testing::Series(kOptAp, 'M', 1), bars);
}

TEST(OptimizeWorker, ThreeCombinationsRunOneAfterAnotherFromAFreshAccount) {
  HostRig rig(2300);
  ASSERT_TRUE(StartWorker(rig, "[I]\nFills\nreport\n[H]\nmacross 5 20 1\n", SwingBars()));
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BacktestResult, kOptWait, 3));
  auto frames = rig.ql.FramesOf(StrategyMsg::BacktestResult);
  ASSERT_EQ(frames.size(), 3u);
  const std::uint8_t chains[] = {1, 1, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(frames[i].Head.Chain, chains[i]);
    EXPECT_EQ(frames[i].Head.FieldSize, sizeof(OptimizeResult));
    EXPECT_EQ(frames[i].Head.RequestId, 0u);
  }
  auto results = Results(rig.ql);
  const std::int32_t ints[] = {-2, 0, 2};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i].ParamCount, 3u);
    EXPECT_EQ(results[i].Param[0].Value.Int, ints[i]);
    EXPECT_STREQ(results[i].Param[1].Value.Text, "abc");
    EXPECT_EQ(results[i].Param[2].Value.Double, 1.5);
    // Every run trades the same bars the same way from the same funds.
    EXPECT_GT(results[i].Report.Trips, 0u);
    EXPECT_EQ(results[i].Report.Trips, results[0].Report.Trips);
    EXPECT_EQ(results[i].Report.FinalFunds, results[0].Report.FinalFunds);
    EXPECT_EQ(results[i].Report.InitialFunds, 1000000.0);
  }
  // Each initialize after a run finds the account started again: no fills,
  // no equity points, the funds at Balance.
  const std::string trace = rig.Trace();
  auto fills = TraceLines(trace, "Fills -> ");
  auto reports = TraceLines(trace, "report -> ");
  ASSERT_EQ(fills.size(), 4u) << trace;  // the configuration's initialize, then one per run
  for (std::size_t i = 0; i < fills.size(); ++i) {
    EXPECT_EQ(fills[i], "Fills -> 0");
    EXPECT_NE(reports[i].find("trips=0 "), std::string::npos) << reports[i];
    EXPECT_NE(reports[i].find("final=1000000.000000 points=0"), std::string::npos) << reports[i];
  }
  EXPECT_EQ(TraceLines(trace, "Run").size(), 4u);
}

TEST(OptimizeWorker, TheSecondRunsFirstFillHasIdOne) {
  HostRig rig(2301);
  // The journal after every bar.
  ASSERT_TRUE(StartWorker(rig, "[H]\nmacross 5 20 1\nFills\n", SwingBars()));
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BacktestResult, kOptWait, 3));
  auto fills = TraceLines(rig.Trace(), "Fills -> ");
  ASSERT_EQ(fills.size(), 180u);
  // The last bar of each run: the same bookings, numbered from 1.
  const std::string& first = fills[59];
  EXPECT_NE(first.find(" [1B"), std::string::npos) << first;
  EXPECT_EQ(fills[119], first);
  EXPECT_EQ(fills[179], first);
  // The second run's first bar sees an empty journal.
  EXPECT_EQ(fills[60], "Fills -> 0");
}

TEST(OptimizeWorker, PauseHoldsTheNextRunAndStopEndsTheLoop) {
  HostRig rig(2302);
  ASSERT_TRUE(StartWorker(rig, "[H]\nonce\nwaitfile " + rig.FlagPath("go") + "\n", SwingBars()));
  ASSERT_TRUE(rig.WaitTrace("OnEvent H H", kOptWait));
  ASSERT_TRUE(rig.ql.SendControl('S'));
  ASSERT_TRUE(rig.Sync());
  rig.Raise("go");
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BacktestResult, kOptWait, 1));
  // Paused: no second run within several of the pause's 100 ms rounds.
  EXPECT_FALSE(rig.ql.WaitFor(StrategyMsg::BacktestResult, 600, 2));
  EXPECT_EQ(TraceLines(rig.Trace(), "Run").size(), 2u);
  ASSERT_TRUE(rig.ql.SendControl('P'));
  ASSERT_TRUE(rig.ql.WaitForLine("state=2", kOptWait));
  EXPECT_FALSE(rig.ql.WaitFor(StrategyMsg::BacktestResult, 600, 2));
  EXPECT_EQ(TraceLines(rig.Trace(), "Run").size(), 2u);
  EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::BacktestResult).size(), 1u);
}

TEST(OptimizeWorker, WithoutHistoryBarsNoCombinationRuns) {
  HostRig rig(2303);
  ASSERT_TRUE(StartWorker(rig, "[H]\nmacross 5 20 1\n", {}));
  ASSERT_TRUE(rig.ql.WaitForLine("phase=C", kOptWait));
  EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::BacktestResult).size(), 0u);
  EXPECT_EQ(TraceLines(rig.Trace(), "Run").size(), 1u);
}

}  // namespace
}  // namespace korvane::strategyhost
