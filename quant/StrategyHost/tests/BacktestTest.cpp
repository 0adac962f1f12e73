// A back-test in the test host process measured against an independent
// reference: the fixed file's 20,000 bars go to the moving-average cross as
// history, and the trade list, the equity curve, the period records and the
// report the host answers equal those of tests/reference/backtest_ref.py;
// and the framing of the four answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "BacktestRig.h"
#include "reference/ReferenceCompare.h"

namespace korvane::strategyhost {
namespace {

using testing::Ask;
using testing::BacktestRig;
using testing::CostConfig;
using testing::HostRig;
using testing::kBtCu;
using testing::kBtSourceDir;
using testing::MinuteBars;
using testing::ReadHistoryCsv;
using testing::Records;

// An answer's frames: full frames of perFrame records with Chain 1, the last
// with Chain 0 (the stage answer: then an empty closing frame).
void ExpectChained(const std::vector<testing::ReceivedFrame>& frames, std::size_t perFrame, bool closingFrame) {
  // The fatal assertion ends this helper but not the calling test, and it must come first because
  // back() has no meaning on an empty vector.
  ASSERT_FALSE(frames.empty());
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    EXPECT_EQ(frames[i].Head.Chain, 1) << i;
    EXPECT_LE(frames[i].Head.FieldCount, perFrame) << i;
    EXPECT_GT(frames[i].Head.FieldCount, 0) << i;
  }
  EXPECT_EQ(frames.back().Head.Chain, 0);
  if (closingFrame) {
    EXPECT_EQ(frames.back().Head.FieldCount, 0);
  } else {
    // The stage answer is left out of this check because its frames can be short midway: 250 bars
    // of one day give five frames of one record each, one for each kind of period.
    for (std::size_t i = 0; i + 2 < frames.size(); ++i) EXPECT_EQ(frames[i].Head.FieldCount, perFrame) << i;
  }
}

// The host and the Python script work out the same back-test separately from one CSV file, once
// without slippage and once with one tick. Each pass starts its own host, so the second begins
// with no trades left over from the first.
TEST(HonestBacktest, TwentyThousandBarsEqualTheReference) {
  const std::vector<CltHisQuoteData> bars = ReadHistoryCsv(kBtSourceDir + "/data/SHFE_F_CU_2309_1m.csv");
  ASSERT_EQ(bars.size(), 20000u);
  for (std::int32_t moveTick : {0, 1}) {
    SCOPED_TRACE("MoveTick " + std::to_string(moveTick));
    BacktestRig b(2100 + static_cast<std::uint32_t>(moveTick));
    ASSERT_TRUE(b.Run(CostConfig(moveTick), bars));
    const std::string refPath = b.rig.inst.root + "/reference.txt";
    // The 5 20 1 must equal the arguments of the macross line in BacktestRig::Run's default
    // scenario, and moveTick the value given to CostConfig; otherwise the two sides calculate
    // different strategies.
    const std::string command = "/usr/bin/python3 " + kBtSourceDir + "/reference/backtest_ref.py " + kBtSourceDir +
                                "/data/SHFE_F_CU_2309_1m.csv 5 20 1 " + std::to_string(moveTick) + " " + refPath +
                                " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto ref = testing::ReferenceByKind(refPath);
    // count() guards at(), which throws for a missing key. More than 100 reference trades are
    // required so that two nearly empty lists cannot pass as agreement.
    ASSERT_GT(ref.count("T") ? ref.at("T").size() : 0, 100u) << "the strategy trades";

    auto tradeFrames = Ask(b.rig.ql, StrategyMsg::TradeListRequest, StrategyMsg::TradeListAnswer, 11);
    auto equityFrames = Ask(b.rig.ql, StrategyMsg::EquityRequest, StrategyMsg::EquityAnswer, 12);
    auto stageFrames = Ask(b.rig.ql, StrategyMsg::StageRequest, StrategyMsg::StageAnswer, 13);
    ExpectChained(tradeFrames, 100, false);
    ExpectChained(equityFrames, 200, false);
    ExpectChained(stageFrames, 100, true);
    auto equity = Records(equityFrames);
    auto report = Records(Ask(b.rig.ql, StrategyMsg::ReportRequest, StrategyMsg::ReportAnswer, 14));
    EXPECT_EQ(equity.size(), 20000u);
    EXPECT_EQ(report.size(), 1u);
    const std::string bad =
        testing::CompareBacktest(ref, Records(tradeFrames), equity, Records(stageFrames), report);
    EXPECT_EQ(bad, "");
  }
}

TEST(ReportAnswers, FramesCarryTheRequestNumberAndEndWithChainZero) {
  // 250 minute bars without trades: 250 equity points, no fills, one day.
  BacktestRig b(2110);
  // The scenario without a macross line replaces Run's default, so nothing trades. 250 bars are
  // more than the 200 points of a full equity frame, which forces a second frame of 50.
  ASSERT_TRUE(b.Run(CostConfig(0), MinuteBars(250, 20230901090000000ULL, 20230901), "[H]\n"));
  auto report = Ask(b.rig.ql, StrategyMsg::ReportRequest, StrategyMsg::ReportAnswer, 77);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].Head.FieldSize, sizeof(BacktestReport));
  EXPECT_EQ(report[0].Head.FieldCount, 1);
  EXPECT_EQ(report[0].Head.Chain, 0);
  BacktestReport r;
  std::memcpy(&r, report[0].Body(), sizeof r);
  EXPECT_EQ(r.InitialFunds, 1000000.0);
  EXPECT_STREQ(r.Contracts, kBtCu);
  EXPECT_EQ(r.KLineType, 'M');
  EXPECT_EQ(r.FirstDate, 20230901u);
  EXPECT_EQ(r.Days, 1u);
  EXPECT_EQ(r.FlatBars, 250);
  EXPECT_EQ(r.Trips, 0u);
  EXPECT_EQ(r.Sharpe, 0.0f);

  auto equity = Ask(b.rig.ql, StrategyMsg::EquityRequest, StrategyMsg::EquityAnswer, 78);
  ASSERT_EQ(equity.size(), 2u);
  EXPECT_EQ(equity[0].Head.FieldCount, 200);
  EXPECT_EQ(equity[0].Head.Chain, 1);
  EXPECT_EQ(equity[1].Head.FieldCount, 50);
  EXPECT_EQ(equity[1].Head.Chain, 0);
  EXPECT_EQ(equity[0].Head.FieldSize, sizeof(EquityRecord));

  auto trades = Ask(b.rig.ql, StrategyMsg::TradeListRequest, StrategyMsg::TradeListAnswer, 79);
  // An empty list still needs one frame with Chain 0, since Ask waits for that mark and would
  // otherwise run into its time limit of 120 seconds.
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades[0].Head.FieldCount, 0);
  EXPECT_EQ(trades[0].Head.Chain, 0);

  // One day, week, month, quarter and year, then the closing frame.
  auto stages = Ask(b.rig.ql, StrategyMsg::StageRequest, StrategyMsg::StageAnswer, 80);
  ASSERT_EQ(stages.size(), 6u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(stages[i].Head.FieldCount, 1);
    EXPECT_EQ(stages[i].Head.Chain, 1);
    // The first byte of a stage record is its kind, 0 for the day up to 4 for the year, so this
    // also checks the order.
    EXPECT_EQ(stages[i].Body()[0], i);
  }
  EXPECT_EQ(stages[5].Head.FieldCount, 0);
  // Length counts the head itself, so a frame without records has the head's size and not 0.
  EXPECT_EQ(stages[5].Head.Length, sizeof(FrameHead));
  EXPECT_EQ(stages[5].Head.Chain, 0);
}

// HostRig is used directly because BacktestRig::Run sends history and waits for the real-time
// stage.
TEST(ReportAnswers, WithoutHistoryTheStageListsAreOneEmptyFrame) {
  HostRig rig(2111);
  ASSERT_TRUE(rig.Start("[H]\n"));
  ASSERT_TRUE(rig.ql.SendConfig(CostConfig(0)));
  ASSERT_TRUE(rig.Sync());
  auto stages = Ask(rig.ql, StrategyMsg::StageRequest, StrategyMsg::StageAnswer, 5);
  ASSERT_EQ(stages.size(), 1u);
  EXPECT_EQ(stages[0].Head.FieldCount, 0);
  EXPECT_EQ(stages[0].Head.Chain, 0);
  auto equity = Ask(rig.ql, StrategyMsg::EquityRequest, StrategyMsg::EquityAnswer, 6);
  ASSERT_EQ(equity.size(), 1u);
  EXPECT_EQ(equity[0].Head.FieldCount, 0);
  EXPECT_EQ(equity[0].Head.Chain, 0);
}

}  // namespace
}  // namespace korvane::strategyhost
