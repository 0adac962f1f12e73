// What the benchmarks that back-test in a real StrategyHost share: the
// configuration of one one-minute series, and a run from the start of the
// host to its real-time stage with the history sent (timed from the
// history's first frame).
#pragma once
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QuantLinkEnd.h"

namespace korvane::strategyhost::bench {

// One series of the contract (one-minute bars, DataMaxLen 2000, a trigger).
inline StrategyConfig MinuteSeriesConfig(const char* contract) {
  StrategyConfig c = DefaultStrategyConfig();
  c.ReplaceCont = 'N';
  c.TriggerWay = kTriggerBars;
  c.ContCount = 1;
  BarSeriesSlot& slot = c.ContValue[0];
  std::memset(&slot, 0, sizeof slot);
  std::snprintf(slot.ContractNo, sizeof slot.ContractNo, "%s", contract);
  slot.KLineType = 'M';
  slot.KLineSlice = 1;
  slot.KLineStartType = 'A';
  slot.DataMaxLen = 2000;
  slot.IsTrigger = 1;
  return c;
}

inline SeriesDesc MinuteSeries(const char* contract) {
  SeriesDesc series;
  std::memset(&series, 0, sizeof series);
  std::snprintf(series.ContractNo, sizeof series.ContractNo, "%s", contract);
  series.KLineType = 'M';
  series.KLineSlice = 1;
  return series;
}

// Starts the strategy in the host, sends the configuration, the contract
// and the bars and waits for the real-time stage; the seconds from the
// history's first frame to it, or a negative number with `error` set.
inline double RunToRealTime(testing::QuantLinkEnd& ql, const std::string& program, const std::string& strategy,
                            const StrategyConfig& config, const ContractRecord& contract,
                            const std::vector<CltHisQuoteData>& bars, int waitMs, std::string* error) {
  if (!ql.Spawn(program, strategy, 2) || !ql.WaitConnected(waitMs)) {
    *error = "StrategyHost did not start";
    return -1;
  }
  if (!ql.SendConfig(config) || !ql.WaitFor(StrategyMsg::ConfigAnswer, waitMs)) {
    *error = "no configuration answer";
    return -1;
  }
  const auto start = std::chrono::steady_clock::now();
  if (!ql.SendContracts({contract}) ||
      !ql.SendBars(StrategyMsg::BarHistory, MinuteSeries(config.ContValue[0].ContractNo), bars)) {
    *error = "the history was not sent";
    return -1;
  }
  // Polled every 10 ms rather than waited for: a wait looks through every
  // frame received at each new one, and a back-test that plots or trades
  // sends hundreds of thousands of them: the searches grow with the square
  // of the frames, take cores from the host and hold up the reader of its
  // frames (they run under its lock).
  const auto until = start + std::chrono::milliseconds(waitMs);
  while (ql.CountLines("phase=C") == 0) {
    if (std::chrono::steady_clock::now() > until) {
      *error = "the back-test did not end";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Pauses the strategy, closes QuantLink's end and waits for the host's exit.
inline void StopHost(testing::QuantLinkEnd& ql, int waitMs) {
  ql.SendControl('P');
  ql.WaitForLine("state=2", waitMs);
  ql.CloseStrategyEnd();
  ql.WaitExit(waitMs);
}

}  // namespace korvane::strategyhost::bench
