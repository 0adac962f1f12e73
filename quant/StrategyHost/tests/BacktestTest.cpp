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

// One record of the reference: "<offset>:<type>:<value>" fields.
struct RefField {
  std::size_t Offset;
  char Type;
  std::string Value;
};
struct RefRecord {
  std::string Kind;
  std::vector<RefField> Fields;
};

std::vector<RefRecord> ReadReference(const std::string& path) {
  std::vector<RefRecord> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    RefRecord r;
    std::string index, token;
    s >> r.Kind >> index;
    while (s >> token) {
      const std::size_t a = token.find(':'), b = token.find(':', a + 1);
      RefField f{std::stoul(token.substr(0, a)), token[a + 1], token.substr(b + 1)};
      std::replace(f.Value.begin(), f.Value.end(), '~', ' ');
      r.Fields.push_back(f);
    }
    out.push_back(r);
  }
  return out;
}

// Every field of the reference record against the received bytes: counts,
// times and texts exactly, f64 within 1e-6, f32 within one step of the
// reference's rounding. The differences, one a line.
std::string Compare(const RefRecord& ref, const std::uint8_t* bytes, std::size_t size, const std::string& what) {
  std::ostringstream bad;
  bad.precision(17);
  for (const RefField& f : ref.Fields) {
    if (f.Offset >= size) {
      bad << what << " +" << f.Offset << " past the record\n";
      continue;
    }
    const std::uint8_t* p = bytes + f.Offset;
    switch (f.Type) {
      case 'd': {
        double got, want = std::strtod(f.Value.c_str(), nullptr);
        std::memcpy(&got, p, 8);
        if (!(std::fabs(got - want) <= 1e-6)) bad << what << " +" << f.Offset << " " << got << " != " << want << "\n";
        break;
      }
      case 'f': {
        float got, want = static_cast<float>(std::strtod(f.Value.c_str(), nullptr));
        std::memcpy(&got, p, 4);
        if (!(got == want || got == std::nextafter(want, INFINITY) || got == std::nextafter(want, -INFINITY)))
          bad << what << " +" << f.Offset << " " << got << " != " << want << " (f32)\n";
        break;
      }
      case 'u':
      case 'i': {
        std::int64_t want = std::strtoll(f.Value.c_str(), nullptr, 10);
        std::uint32_t got;
        std::memcpy(&got, p, 4);
        if (static_cast<std::int64_t>(f.Type == 'i' ? static_cast<std::int32_t>(got) : got) != want)
          bad << what << " +" << f.Offset << " " << got << " != " << want << "\n";
        break;
      }
      case 'q': {
        std::uint64_t got, want = std::strtoull(f.Value.c_str(), nullptr, 10);
        std::memcpy(&got, p, 8);
        if (got != want) bad << what << " +" << f.Offset << " " << got << " != " << want << "\n";
        break;
      }
      case 'c':
        if (static_cast<char>(*p) != f.Value[0]) bad << what << " +" << f.Offset << " " << *p << "\n";
        break;
      case 's': {
        std::string got(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), size - f.Offset));
        if (got != f.Value) bad << what << " +" << f.Offset << " [" << got << "] != [" << f.Value << "]\n";
        break;
      }
      default:
        bad << what << " unknown type " << f.Type << "\n";
    }
  }
  return bad.str();
}

// An answer's frames: full frames of perFrame records with Chain 1, the last
// with Chain 0 (the stage answer: then an empty closing frame).
void ExpectChained(const std::vector<testing::ReceivedFrame>& frames, std::size_t perFrame, bool closingFrame) {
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
    for (std::size_t i = 0; i + 2 < frames.size(); ++i) EXPECT_EQ(frames[i].Head.FieldCount, perFrame) << i;
  }
}

TEST(HonestBacktest, TwentyThousandBarsEqualTheReference) {
  const std::vector<CltHisQuoteData> bars = ReadHistoryCsv(kBtSourceDir + "/data/SHFE_F_CU_2309_1m.csv");
  ASSERT_EQ(bars.size(), 20000u);
  for (std::int32_t moveTick : {0, 1}) {
    SCOPED_TRACE("MoveTick " + std::to_string(moveTick));
    BacktestRig b(2100 + static_cast<std::uint32_t>(moveTick));
    ASSERT_TRUE(b.Run(CostConfig(moveTick), bars));
    const std::string refPath = b.rig.inst.root + "/reference.txt";
    const std::string command = "/usr/bin/python3 " + kBtSourceDir + "/reference/backtest_ref.py " + kBtSourceDir +
                                "/data/SHFE_F_CU_2309_1m.csv 5 20 1 " + std::to_string(moveTick) + " " + refPath +
                                " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::map<std::string, std::vector<RefRecord>> ref;
    for (RefRecord& r : ReadReference(refPath)) ref[r.Kind].push_back(std::move(r));
    ASSERT_GT(ref["T"].size(), 100u) << "the strategy trades";

    auto tradeFrames = Ask(b.rig.ql, StrategyMsg::TradeListRequest, StrategyMsg::TradeListAnswer, 11);
    auto equityFrames = Ask(b.rig.ql, StrategyMsg::EquityRequest, StrategyMsg::EquityAnswer, 12);
    auto stageFrames = Ask(b.rig.ql, StrategyMsg::StageRequest, StrategyMsg::StageAnswer, 13);
    ExpectChained(tradeFrames, 100, false);
    ExpectChained(equityFrames, 200, false);
    ExpectChained(stageFrames, 100, true);
    auto trades = Records(tradeFrames);
    auto equity = Records(equityFrames);
    auto stages = Records(stageFrames);
    auto report = Records(Ask(b.rig.ql, StrategyMsg::ReportRequest, StrategyMsg::ReportAnswer, 14));
    std::string bad;
    ASSERT_EQ(trades.size(), ref["T"].size());
    for (std::size_t i = 0; i < trades.size() && bad.size() < 4000; ++i)
      bad += Compare(ref["T"][i], trades[i].data(), trades[i].size(), "trade " + std::to_string(i));
    ASSERT_EQ(equity.size(), ref["E"].size());
    ASSERT_EQ(equity.size(), 20000u);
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

TEST(ReportAnswers, FramesCarryTheRequestNumberAndEndWithChainZero) {
  // 250 minute bars without trades: 250 equity points, no fills, one day.
  BacktestRig b(2110);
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
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades[0].Head.FieldCount, 0);
  EXPECT_EQ(trades[0].Head.Chain, 0);

  // One day, week, month, quarter and year, then the closing frame.
  auto stages = Ask(b.rig.ql, StrategyMsg::StageRequest, StrategyMsg::StageAnswer, 80);
  ASSERT_EQ(stages.size(), 6u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(stages[i].Head.FieldCount, 1);
    EXPECT_EQ(stages[i].Head.Chain, 1);
    EXPECT_EQ(stages[i].Body()[0], i);
  }
  EXPECT_EQ(stages[5].Head.FieldCount, 0);
  EXPECT_EQ(stages[5].Head.Length, sizeof(FrameHead));
  EXPECT_EQ(stages[5].Head.Chain, 0);
}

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
