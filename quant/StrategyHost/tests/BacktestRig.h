// What the back-test tests share: the fixed history file, the costs of the
// configuration, the copper contract, the report answers asked for and
// collected, and a test host run to the real-time stage.
#pragma once
#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "StrategyHostRig.h"

namespace korvane::strategyhost::testing {

constexpr int kBtRunWait = 120000;
constexpr const char* kBtCu = "SHFE|F|CU|2309";
inline const std::string kBtSourceDir = STRATEGYHOST_TEST_SOURCE;

// The 10-field history form (header line first) as source bars numbered
// from 1.
inline std::vector<CltHisQuoteData> ReadHistoryCsv(const std::string& path) {
  std::vector<CltHisQuoteData> bars;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream s(line);
    CltHisQuoteData b;
    std::memset(&b, 0, sizeof b);
    s >> b.TradeDate >> b.DateTimeStamp >> b.TotalQty >> b.PositionQty >> b.Close >> b.Qty >> b.Open >> b.High >>
        b.Low >> b.Average;
    if (s.fail()) continue;
    b.Index = static_cast<std::uint32_t>(bars.size() + 1);
    bars.push_back(b);
  }
  return bars;
}

// The configuration's costs alone: 2 a lot to open, 0.0001 of the
// turnover to close, margin 0.08, the given slippage.
inline StrategyConfig CostConfig(std::int32_t moveTick) {
  StrategyConfig c = ConfigOf({Slot(kBtCu, 'M', 1)});
  c.OpenFeeMode = 1;
  c.OpenFeeValue = 2;
  c.CoverFeeMode = 2;
  c.CoverFeeValue = 0.01;
  c.DepositRate = 0.08;
  c.MoveTick = moveTick;
  c.Hedge = 'T';
  return c;
}

inline ContractRecord CopperContract() {
  ContractRecord c = Contract(kBtCu, 10);
  c.ContractSize = 5;
  c.CoverMode = 'T';
  c.CommodityType = 'F';
  return c;
}

// The frames of one answer (its request number), in arrival order.
inline std::vector<ReceivedFrame> AnswerFrames(QuantLinkEnd& ql, std::uint16_t id, std::uint32_t requestId) {
  std::vector<ReceivedFrame> out;
  for (auto& f : ql.FramesOf(id))
    if (f.Head.RequestId == requestId) out.push_back(f);
  return out;
}

// Asks for an answer and waits for its closing frame (Chain 0).
inline std::vector<ReceivedFrame> Ask(QuantLinkEnd& ql, std::uint16_t request, std::uint16_t answer,
                               std::uint32_t requestId) {
  std::uint8_t zero[4] = {};
  const std::uint16_t size = request == StrategyMsg::EquityRequest ? 4 : 1;
  EXPECT_TRUE(ql.SendMessage(request, zero, size, size, 1, requestId));
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBtRunWait);
  while (std::chrono::steady_clock::now() < end) {
    auto frames = AnswerFrames(ql, answer, requestId);
    if (!frames.empty() && frames.back().Head.Chain == 0) return frames;
    ql.WaitFor(answer, 50, ql.FramesOf(answer).size() + 1);
  }
  ADD_FAILURE() << "no closing frame of " << answer;
  return {};
}

// The records of an answer's frames, FieldSize bytes each.
inline std::vector<std::vector<std::uint8_t>> Records(const std::vector<ReceivedFrame>& frames) {
  std::vector<std::vector<std::uint8_t>> out;
  for (const auto& f : frames)
    for (std::uint16_t i = 0; i < f.Head.FieldCount; ++i) {
      const std::uint8_t* r = f.Body() + static_cast<std::size_t>(i) * f.Head.FieldSize;
      out.emplace_back(r, r + f.Head.FieldSize);
    }
  return out;
}

// A host with a scenario (the macross strategy unless given), the contract
// and the history sent, the accounts of the configuration connected, run
// to the real-time stage.
struct BacktestRig {
  explicit BacktestRig(std::uint32_t id) : rig(id) {}
  bool Run(const StrategyConfig& config, const std::vector<CltHisQuoteData>& bars,
           const std::string& scenario = "[H]\nmacross 5 20 1\n", const ContractRecord& contract = CopperContract(),
           const SeriesDesc& series = Series(kBtCu, 'M', 1), int language = 2) {
    if (!rig.Start(scenario, language)) return false;
    if (!rig.ql.SendConfig(config) || !rig.ql.SendContracts({contract})) return false;
    if (config.UserNo[0][0]) {
      ServerStateRecord s;
      std::memset(&s, 0, sizeof s);
      s.ServerType = 'T';
      s.EventType = 1;
      std::memcpy(s.UserNo, config.UserNo[0], sizeof s.UserNo);
      if (!rig.ql.SendMessage(StrategyMsg::ServerState, &s, sizeof s, sizeof s, 1)) return false;
    }
    if (!rig.ql.SendBars(StrategyMsg::BarHistory, series, bars)) return false;
    return rig.ql.WaitForLine("phase=C", kBtRunWait);
  }
  HostRig rig;
};

}  // namespace korvane::strategyhost::testing
