// QuantLink's report requests and their answers (the report, the period
// records, the equity curve and the trade list), and an optimisation
// worker's runs over its parameter combinations with one result each. The
// answers copy the simulated account's lists under the trade lock, so the
// strategy thread's bookings never change a list while it is copied, and
// send the copies after the lock is let go.
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "FrameBuild.h"
#include "Strategy.h"

namespace korvane::strategyhost {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Records in frames of at most perFrame (Chain 1 on all but the last); an
// empty list is one frame without records.
template <typename Record>
void SendInFrames(CStrategy& engine, std::uint32_t pid, std::uint16_t id, std::uint32_t requestId,
                  const std::vector<Record>& list, std::size_t perFrame) {
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, pid);
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(perFrame, list.size() - at);
    const bool more = at + n < list.size();
    b.Begin(id, requestId, sizeof(Record), static_cast<std::uint16_t>(n), more ? 1 : 0);
    if (n) b.Append(list.data() + at, n * sizeof(Record));
    engine.SendFrame(b.Finish(), b.Length());
    at += n;
  } while (at < list.size());
}

}  // namespace

void CStrategy::OnReportRequestFrame(const FrameHead& head, const std::uint8_t*, std::uint32_t) {
  SendReportAnswer(head.RequestId);
}

void CStrategy::OnStageRequestFrame(const FrameHead& head, const std::uint8_t*, std::uint32_t) {
  SendStageAnswer(head.RequestId);
}

void CStrategy::OnEquityRequestFrame(const FrameHead& head, const std::uint8_t*, std::uint32_t) {
  SendEquityAnswer(head.RequestId);
}

void CStrategy::OnTradeListRequestFrame(const FrameHead& head, const std::uint8_t*, std::uint32_t) {
  SendTradeListAnswer(head.RequestId);
}

void CStrategy::SendReportAnswer(std::uint32_t requestId) {
  BacktestReport r;
  GetBacktestReport(&r);
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
  b.Begin(StrategyMsg::ReportAnswer, requestId, sizeof r, 1);
  b.Append(&r, sizeof r);
  SendFrame(b.Finish(), b.Length());
}

void CStrategy::SendStageAnswer(std::uint32_t requestId) {
  std::vector<StageRecord> lists[5];
  {
    Lock lock(sim_.TradeLock);
    for (int i = 0; i < 5; ++i) {
      lists[i].reserve(sim_.Periods[i].size());
      for (const PeriodRecord& p : sim_.Periods[i]) {
        StageRecord s;
        s.List = static_cast<std::uint8_t>(i);
        s.Period = p;
        lists[i].push_back(s);
      }
    }
  }
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
  for (const auto& list : lists) {
    for (std::size_t at = 0; at < list.size(); at += 100) {
      const std::size_t n = std::min<std::size_t>(100, list.size() - at);
      b.Begin(StrategyMsg::StageAnswer, requestId, sizeof(StageRecord), static_cast<std::uint16_t>(n), 1);
      b.Append(list.data() + at, n * sizeof(StageRecord));
      SendFrame(b.Finish(), b.Length());
    }
  }
  b.Begin(StrategyMsg::StageAnswer, requestId, sizeof(StageRecord), 0, 0);
  SendFrame(b.Finish(), b.Length());
}

void CStrategy::SendEquityAnswer(std::uint32_t requestId) {
  std::vector<EquityRecord> list;
  {
    Lock lock(sim_.TradeLock);
    list.reserve(sim_.EquityPoints.size());
    for (const EquityPoint& p : sim_.EquityPoints) list.push_back(p.Head);
  }
  SendInFrames(*this, ownPid_, StrategyMsg::EquityAnswer, requestId, list, 200);
}

void CStrategy::SendTradeListAnswer(std::uint32_t requestId) {
  std::vector<TradeListRecord> list;
  {
    Lock lock(sim_.TradeLock);
    list.reserve(sim_.Journal.size());
    for (const SignalFill& f : sim_.Journal) {
      TradeListRecord r;
      std::memset(&r, 0, sizeof r);
      std::memcpy(&r, &f, offsetof(SignalFill, Matches));
      if (f.Matches && f.MatchCount > 0) {
        r.FirstMatchIndex = f.Matches[0].OpenIndex;
        r.FirstMatchQty = f.Matches[0].Qty;
      }
      r.MatchCount = f.MatchCount;
      r.Reserved = f.Reserved;
      list.push_back(r);
    }
  }
  SendInFrames(*this, ownPid_, StrategyMsg::TradeListAnswer, requestId, list, 100);
}

void CStrategy::SendBacktestResult(bool last) {
  OptimizeResult r;
  std::memset(&r, 0, sizeof r);
  {
    Lock lock(dataLock_);
    r.ParamCount = config_.ParamCount;
    std::memcpy(r.Param, config_.Param, sizeof r.Param);
  }
  GetBacktestReport(&r.Report);
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
  b.Begin(StrategyMsg::BacktestResult, 0, sizeof r, 1, last ? 0 : 1);
  b.Append(&r, sizeof r);
  SendFrame(b.Finish(), b.Length());
}

void CStrategy::RunOptimizeCombinations(const std::vector<BarEntry>& sorted) {
  const std::vector<std::array<double, 30>> rows = ParamCombinations();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    {
      Lock lock(dataLock_);
      std::memcpy(&config_, &receivedConfig_, sizeof config_);
      // The received copy's counts are cut to their arrays again, as the
      // configuration's were when it arrived.
      if (config_.ContCount > kMaxBarSeries) config_.ContCount = kMaxBarSeries;
      if (config_.SubContCount > kMaxSubContracts) config_.SubContCount = kMaxSubContracts;
      if (config_.TimeCount > 10) config_.TimeCount = 10;
      if (config_.ParamCount > 30) config_.ParamCount = 30;
      const std::uint32_t count = config_.ParamCount;
      for (std::uint32_t j = 0; j < count; ++j) {
        StrategyParam& p = config_.Param[j];
        const double v = rows[i][j];
        if (p.ValueType == 0) {
          // Truncated towards zero; values past the i32 range stop at its ends.
          const double t = std::trunc(v);
          p.Value.Int = t >= 2147483647.0    ? 2147483647
                        : t <= -2147483648.0 ? static_cast<std::int32_t>(-2147483647 - 1)
                                             : static_cast<std::int32_t>(t);
        } else if (p.ValueType == 1) {
          p.Value.Double = v;
        }
      }
    }
    while (ControlState() == '1' && !Stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const char state = ControlState();
    if (state == '2' || state == '3' || Stopped()) return;
    SetRunPhase('P');
    api_.Run();
    SetRunPhase('H');
    if (ReplayBars(sorted) != 0) return;
    SendBacktestResult(i + 1 == rows.size());
    support_.ReleasePyBarLists();
    ResetSimulatedAccount();
  }
}

}  // namespace korvane::strategyhost
