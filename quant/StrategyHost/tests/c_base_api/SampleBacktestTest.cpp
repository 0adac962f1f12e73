// The shipped moving-average sample, as it stands in the installation, back-
// tested by the real StrategyHost over the fixed file's 20,000 minute bars
// with the configuration's costs alone: its trade list, equity curve, period
// records and report equal those of the independent reference.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../BacktestRig.h"
#include "../python/PyHostRig.h"
#include "../reference/ReferenceCompare.h"

namespace korvane::strategyhost {
namespace {

using testing::Ask;
using testing::Records;

// Runs one strategy twice over the same bars, once in the spawned host and once in a Python
// reference program, and compares the results. The host gets the sample script, a cost
// configuration, the contract and the history, and is asked for its four result sets after the
// phase=C line. The reference reads the csv file itself and writes its records to a text file,
// which is loaded by record kind.
const std::string kSampleTests = std::string(KORVANE_SOURCE_DIR) + "/quant/StrategyHost/tests";

// One case per slippage setting (MoveTick 0 and 1): each back-test is a
// few CPU seconds of its own.
class SampleBacktest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(SampleBacktest, TwentyThousandBarsOfTheShippedSampleEqualTheReference) {
  const std::string csv = kSampleTests + "/data/SHFE_F_CU_2309_1m.csv";
  const std::vector<CltHisQuoteData> bars = testing::ReadHistoryCsv(csv);
  ASSERT_EQ(bars.size(), 20000u);
  const std::string sample = testing::ReadFile(std::string(KORVANE_DIST) + "/Zudev/Strategy/samples/ma_cross.py");
  // The reference is given 5 on its command line, so a sample with another fast setting must stop
  // the test here and not show up as differing trades.
  ASSERT_NE(sample.find("g_params['fast'] = 5"), std::string::npos);
  {
    const std::int32_t moveTick = GetParam();
    testing::PyInstallation inst;
    const std::string script = inst.Put("Strategy/ma_cross.py", sample);
    // Each slippage case has its own strategy id, 2300 or 2301.
    testing::QuantLinkEnd ql(2300 + static_cast<std::uint32_t>(moveTick));
    ASSERT_TRUE(ql.Spawn(inst.program, script, 2));
    ASSERT_TRUE(ql.WaitForLine("InitModule", testing::kPyWait));
    ASSERT_TRUE(ql.WaitConnected(testing::kPyWait));
    StrategyConfig config = testing::CostConfig(moveTick);
    // DataMaxLen is a tenth of the 20000 bars sent, yet one equity record per bar is still
    // expected below.
    ASSERT_EQ(config.ContValue[0].DataMaxLen, 2000);
    ASSERT_TRUE(ql.SendConfig(config));
    ASSERT_TRUE(ql.WaitFor(StrategyMsg::ConfigAnswer, testing::kPyWait));
    ASSERT_TRUE(ql.SendContracts({testing::CopperContract()}));
    ASSERT_TRUE(ql.SendBars(StrategyMsg::BarHistory, testing::Series(testing::kBtCu, 'M', 1), bars));
    ASSERT_TRUE(ql.WaitForLine("phase=C", testing::kBtRunWait)) << testing::Joined(testing::LogTexts(ql));

    const std::string refPath = inst.root + "/reference.txt";
    // The reference gets the same slippage as the host's configuration: with moveTick 1 the
    // numbers read 5 20 1 1.
    const std::string command = "/usr/bin/python3 " + kSampleTests + "/reference/backtest_ref.py " + csv + " 5 20 1 " +
                                std::to_string(moveTick) + " '" + refPath + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto ref = testing::ReferenceByKind(refPath);
    // Guards the comparison against passing on nearly empty lists. The count is tested first
    // because at() throws when the reference holds no trade record.
    ASSERT_GT(ref.count("T") ? ref.at("T").size() : 0, 100u) << "the sample trades";

    auto trades = Records(Ask(ql, StrategyMsg::TradeListRequest, StrategyMsg::TradeListAnswer, 21));
    auto equity = Records(Ask(ql, StrategyMsg::EquityRequest, StrategyMsg::EquityAnswer, 22));
    auto stages = Records(Ask(ql, StrategyMsg::StageRequest, StrategyMsg::StageAnswer, 23));
    auto report = Records(Ask(ql, StrategyMsg::ReportRequest, StrategyMsg::ReportAnswer, 24));
    EXPECT_EQ(equity.size(), bars.size());
    EXPECT_EQ(report.size(), 1u);
    // The comparison returns a text of the differences, empty when all four sets agree, so a
    // failure prints them.
    const std::string bad = testing::CompareBacktest(ref, trades, equity, stages, report);
    EXPECT_EQ(bad, "");
  }
}

INSTANTIATE_TEST_SUITE_P(MoveTicks, SampleBacktest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                           // Names the cases MoveTick0 and MoveTick1; gtest needs unique names
                           // made of letters, digits or underscores.
                           return "MoveTick" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace korvane::strategyhost
