// The shipped moving-average sample, as it stands in the installation, back-
// tested by the real StrategyHost over the fixed file's 20,000 minute bars
// with the configuration's costs alone: its trade list, equity curve, period
// records and report equal those of the independent reference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "../BacktestRig.h"
#include "../python/PyHostRig.h"
#include "../reference/ReferenceCompare.h"

namespace korvane::strategyhost {
namespace {

using testing::Ask;
using testing::Compare;
using testing::Records;
using testing::RefRecord;

const std::string kSampleTests = std::string(KORVANE_SOURCE_DIR) + "/quant/StrategyHost/tests";

TEST(SampleBacktest, TwentyThousandBarsOfTheShippedSampleEqualTheReference) {
  const std::string csv = kSampleTests + "/data/SHFE_F_CU_2309_1m.csv";
  const std::vector<CltHisQuoteData> bars = testing::ReadHistoryCsv(csv);
  ASSERT_EQ(bars.size(), 20000u);
  const std::string sample = testing::ReadFile(std::string(KORVANE_DIST) + "/Zudev/Strategy/samples/ma_cross.py");
  ASSERT_NE(sample.find("g_params['fast'] = 5"), std::string::npos);
  for (std::int32_t moveTick : {0, 1}) {
    SCOPED_TRACE("MoveTick " + std::to_string(moveTick));
    testing::PyInstallation inst;
    const std::string script = inst.Put("Strategy/ma_cross.py", sample);
    testing::QuantLinkEnd ql(2300 + static_cast<std::uint32_t>(moveTick));
    ASSERT_TRUE(ql.Spawn(inst.program, script, 2));
    ASSERT_TRUE(ql.WaitForLine("InitModule", testing::kPyWait));
    ASSERT_TRUE(ql.WaitConnected(testing::kPyWait));
    StrategyConfig config = testing::CostConfig(moveTick);
    ASSERT_EQ(config.ContValue[0].DataMaxLen, 2000);
    ASSERT_TRUE(ql.SendConfig(config));
    ASSERT_TRUE(ql.WaitFor(StrategyMsg::ConfigAnswer, testing::kPyWait));
    ASSERT_TRUE(ql.SendContracts({testing::CopperContract()}));
    ASSERT_TRUE(ql.SendBars(StrategyMsg::BarHistory, testing::Series(testing::kBtCu, 'M', 1), bars));
    ASSERT_TRUE(ql.WaitForLine("phase=C", testing::kBtRunWait)) << testing::Joined(testing::LogTexts(ql));

    const std::string refPath = inst.root + "/reference.txt";
    const std::string command = "/usr/bin/python3 " + kSampleTests + "/reference/backtest_ref.py " + csv + " 5 20 1 " +
                                std::to_string(moveTick) + " '" + refPath + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::map<std::string, std::vector<RefRecord>> ref;
    for (RefRecord& r : testing::ReadReference(refPath)) ref[r.Kind].push_back(std::move(r));
    ASSERT_GT(ref["T"].size(), 100u) << "the sample trades";

    auto trades = Records(Ask(ql, StrategyMsg::TradeListRequest, StrategyMsg::TradeListAnswer, 21));
    auto equity = Records(Ask(ql, StrategyMsg::EquityRequest, StrategyMsg::EquityAnswer, 22));
    auto stages = Records(Ask(ql, StrategyMsg::StageRequest, StrategyMsg::StageAnswer, 23));
    auto report = Records(Ask(ql, StrategyMsg::ReportRequest, StrategyMsg::ReportAnswer, 24));
    std::string bad;
    ASSERT_EQ(trades.size(), ref["T"].size());
    for (std::size_t i = 0; i < trades.size() && bad.size() < 4000; ++i)
      bad += Compare(ref["T"][i], trades[i].data(), trades[i].size(), "trade " + std::to_string(i));
    ASSERT_EQ(equity.size(), ref["E"].size());
    for (std::size_t i = 0; i < equity.size() && bad.size() < 4000; ++i)
      bad += Compare(ref["E"][i], equity[i].data(), equity[i].size(), "equity " + std::to_string(i));
    std::vector<std::vector<std::uint8_t>> lists[5];
    for (auto& s : stages) {
      ASSERT_EQ(s.size(), sizeof(StageRecord));
      ASSERT_LT(s[0], 5);
      lists[s[0]].emplace_back(s.begin() + 1, s.end());
    }
    for (int l = 0; l < 5; ++l) {
      const auto& want = ref["P" + std::to_string(l)];
      ASSERT_EQ(lists[l].size(), want.size()) << "period list " << l;
      for (std::size_t i = 0; i < want.size() && bad.size() < 4000; ++i)
        bad += Compare(want[i], lists[l][i].data(), lists[l][i].size(),
                       "period " + std::to_string(l) + "/" + std::to_string(i));
    }
    ASSERT_EQ(report.size(), 1u);
    ASSERT_EQ(ref["R"].size(), 1u);
    bad += Compare(ref["R"][0], report[0].data(), report[0].size(), "report");
    EXPECT_EQ(bad, "");
  }
}

}  // namespace
}  // namespace korvane::strategyhost
