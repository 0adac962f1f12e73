// The simulated account's statistics on an engine of this process: the
// equity curve, the report's figures of a losing round trip and of a run
// without round trips, the periods across a year's end, the day streaks,
// the drawdown's start, the period sums against a direct evaluation, and
// the report answers copying the lists while the strategy books.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "BacktestRig.h"

namespace korvane::strategyhost {
namespace {

using testing::EngineRig;

constexpr const char* kStatAp = "ZCE|F|AP|605";

// An engine of this process configured with one minute series of AP
// (tick 1, size 10) but never given its history: the strategy thread keeps
// waiting, and the test plays the strategy thread, bar by bar.
struct StatEngine {
  explicit StatEngine(std::uint32_t id, double openFee = 0, int coverFeeMode = 1, double coverFee = 0)
      : rig(id) {
    desc = testing::Series(kStatAp, 'M', 1);
    StrategyConfig c = testing::ConfigOf({testing::Slot(kStatAp, 'M', 1)});
    c.Hedge = 'T';
    c.OpenFeeMode = 1;
    c.OpenFeeValue = openFee;
    c.CoverFeeMode = static_cast<std::uint8_t>(coverFeeMode);
    c.CoverFeeValue = coverFee;
    ok = rig.Start("") && rig.ql.SendConfig(c) && rig.ql.WaitFor(StrategyMsg::ConfigAnswer, 20000);
    ContractRecord k = testing::Contract(kStatAp, 1);
    k.ContractSize = 10;
    k.CoverMode = 'C';
    k.CommodityType = 'F';
    rig.engine.OnContractData(k);
  }
  // A delivered bar: into the script's list, the last price, the update.
  void Bar(std::uint32_t date, std::uint64_t stamp, double close) {
    BarEntry e;
    std::memset(&e, 0, sizeof e);
    e.Bar.Index = ++index;
    e.Bar.TradeDate = date;
    e.Bar.DateTimeStamp = stamp;
    e.Bar.Close = e.Bar.High = e.Bar.Low = close;
    e.Series = &desc;
    rig.engine.AppendScriptBar(e);
    rig.engine.UpdateLastPrice(kStatAp, &e);
    rig.engine.UpdateAccountOnBar(date, stamp, kStatAp, close, close);
  }
  bool Match(char direct, char offset, double price, std::uint32_t qty = 1) {
    return rig.engine.MatchSignal("", kStatAp, '2', '0', direct, offset, 'T', price, qty);
  }
  BacktestReport Report() {
    BacktestReport r;
    rig.engine.GetBacktestReport(&r);
    return r;
  }
  SimAccount& Sim() { return rig.engine.Sim(); }

  EngineRig rig;
  SeriesDesc desc;
  std::uint32_t index = 0;
  bool ok = false;
};

TEST(Statistics, ABookingAndABarOfOneTimeShareOneEquityPoint) {
  StatEngine s(2400, 2);
  ASSERT_TRUE(s.ok);
  s.Bar(20230901, 20230901090000000ULL, 1000);
  ASSERT_TRUE(s.Match('B', 'O', 1000));
  ASSERT_EQ(s.Sim().EquityPoints.size(), 1u);
  // The next bar's update after a booking of its own time.
  s.Bar(20230901, 20230901090100000ULL, 1010);
  ASSERT_TRUE(s.Match('B', 'O', 1010));
  s.Bar(20230901, 20230901090100000ULL, 1010);
  ASSERT_EQ(s.Sim().EquityPoints.size(), 2u);
  const EquityRecord& p = s.Sim().EquityPoints[1].Head;
  EXPECT_EQ(p.Index, 1u);
  EXPECT_EQ(p.BarTime, 20230901090100000ULL);
  EXPECT_EQ(p.Fee, 2.0);                         // the booking's fee, kept by the bar's update
  EXPECT_EQ(p.ClosedEquity, 1000000.0 - 4);      // both openings' fees
  EXPECT_EQ(p.Equity, 1000000.0 - 4 + 100);      // float profit of the first lot
  EXPECT_EQ(s.Sim().EquityPoints[1].EquityAgain, p.Equity);
  EXPECT_EQ(p.LongMargin, 2 * 1010 * 10 * 0.08);
}

TEST(Statistics, OneLosingRoundTripGivesItsRatios) {
  StatEngine s(2401);
  ASSERT_TRUE(s.ok);
  s.Bar(20230901, 20230901090000000ULL, 1000);
  ASSERT_TRUE(s.Match('B', 'O', 1000));
  s.Bar(20230904, 20230904090000000ULL, 500);
  ASSERT_TRUE(s.Match('S', 'C', 500));
  const BacktestReport r = s.Report();
  EXPECT_EQ(r.NetProfit, -5000.0);
  EXPECT_EQ(r.Return, -0.005f);
  EXPECT_EQ(r.WinRatio, 0.0f);
  EXPECT_EQ(r.Trips, 1u);
  EXPECT_EQ(r.LossTrips, 1u);
  EXPECT_EQ(r.ProfitLossFactor, -1.0f);  // +554
  EXPECT_EQ(r.ProfitFactor, 0.0f);       // +666: no gross profit
  EXPECT_EQ(r.Days, 4u);
  EXPECT_EQ(r.FinalFunds, 995000.0);
  EXPECT_EQ(r.AverageLoss, 5000.0);
  EXPECT_EQ(r.AverageWin, 0.0);
  // A single result has no spread: the ratios over the deviation stay 0.
  EXPECT_EQ(r.StdDev, 0.0f);
  EXPECT_EQ(r.Sharpe, 0.0f);
}

TEST(Statistics, WithoutARoundTripOnlyTheRunsFiguresAreFilled) {
  StatEngine s(2402, 1);
  ASSERT_TRUE(s.ok);
  s.Bar(20230901, 20230901090000000ULL, 1000);
  s.Bar(20230901, 20230901090100000ULL, 1000);
  ASSERT_TRUE(s.Match('B', 'O', 1000));
  s.Bar(20230901, 20230901090200000ULL, 900);
  ASSERT_NE(s.Sim().Stats.Return, 0.0f);
  ASSERT_NE(s.Sim().Stats.MaxDrawdown, 0.0);
  const BacktestReport r = s.Report();
  EXPECT_EQ(r.InitialFunds, 1000000.0);
  EXPECT_STREQ(r.Contracts, kStatAp);
  EXPECT_EQ(r.KLineType, 'M');
  EXPECT_EQ(r.KLineSlice, 1);
  EXPECT_EQ(r.Days, 1u);
  EXPECT_EQ(r.FinalFunds, 1000000.0 - 1);
  EXPECT_EQ(r.FlatBars, 1);  // the opening takes its flat bar back
  EXPECT_EQ(r.FeeSum, 1.0);
  EXPECT_EQ(r.PeakEquity, 1000000.0);
  EXPECT_EQ(r.LowestEquity, 1000000.0 - 1 - 1000);
  // Everything past the run's own figures stays 0.
  EXPECT_EQ(r.Return, 0.0f);
  EXPECT_EQ(r.MaxDrawdown, 0.0);
  EXPECT_EQ(r.FloatProfit, 0.0);
  EXPECT_EQ(r.AboveStreak.Days, 0u);
  EXPECT_STREQ(r.AboveStreak.Dates, "");
}

TEST(Statistics, AYearsEndStartsNewPeriodsFromItsEquity) {
  StatEngine s(2403);
  ASSERT_TRUE(s.ok);
  s.Bar(20231231, 20231231090000000ULL, 1000);
  ASSERT_TRUE(s.Match('B', 'O', 1000));
  s.Bar(20231231, 20231231090100000ULL, 1100);  // equity 1,001,000 at the end of 2023
  s.Bar(20240102, 20240102090000000ULL, 1200);  // 1,002,000
  const std::uint32_t keys[5][2] = {
      {2023, 2024}, {202304, 202401}, {202312, 202401}, {202352, 202400}, {20231231, 20240102}};
  for (int list = 0; list < 5; ++list) {
    SCOPED_TRACE(list);
    const auto& records = s.Sim().Periods[list];
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Key, keys[list][0]);
    EXPECT_EQ(records[1].Key, keys[list][1]);
    EXPECT_EQ(records[0].Equity, 1001000.0);
    EXPECT_EQ(records[0].Profit, 1000.0);
    EXPECT_EQ(records[1].Equity, 1002000.0);
    EXPECT_EQ(records[1].Profit, 1000.0);  // from the end of 2023, not from the initial funds
    EXPECT_EQ(records[1].Return, static_cast<float>(1000.0 / 1001000.0));
    EXPECT_EQ(records[1].ReturnChange, records[1].Return - records[0].Return);
  }
}

TEST(Statistics, DayStreaksSkipDaysAtTheInitialFunds) {
  struct Case {
    const char* name;
    std::vector<double> equities;  // one a day from 20240101
    std::uint32_t days[4];         // above, below, rising, falling
    const char* dates[4];
  } cases[] = {
      {"a day at the funds neither breaks nor extends", {1.1e6, 1e6, 1.05e6}, {2, 0, 1, 1},
       {"20240101 - 20240103", "-", "20240103 - 20240103", "20240102 - 20240102"}},
      {"the longer run stays, a later equal one does not replace it", {0.9e6, 0.95e6, 1.1e6, 0.8e6, 0.7e6},
       {1, 2, 2, 2}, {"20240103 - 20240103", "20240101 - 20240102", "20240102 - 20240103", "20240104 - 20240105"}},
      {"an unchanged equity neither rises nor falls", {1.2e6, 1.2e6, 1.3e6, 1.3e6, 1.4e6}, {5, 0, 2, 0},
       {"20240101 - 20240105", "-", "20240103 - 20240105", "-"}},
  };
  StatEngine s(2404);
  ASSERT_TRUE(s.ok);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard<std::recursive_mutex> lock(s.Sim().TradeLock);
      s.Sim().DailyEquity.clear();
      for (std::size_t i = 0; i < c.equities.size(); ++i) {
        const double e = c.equities[i];
        s.Sim().DailyEquity[20240101 + static_cast<std::uint32_t>(i)] = {e > 1e6 ? 1 : e < 1e6 ? -1 : 0, e};
      }
    }
    DayStreak out[4];
    s.rig.engine.CalcDayStreaks(out);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(out[i].Days, c.days[i]) << i;
      EXPECT_STREQ(out[i].Dates, c.dates[i]) << i;
    }
  }
}

TEST(Statistics, ADrawdownStartsAtTheLowestEquityBeforeIt) {
  StatEngine s(2405);
  ASSERT_TRUE(s.ok);
  TradeStatistics& st = s.Sim().Stats;
  const struct {
    double net;
    std::uint64_t time;
  } steps[] = {{0, 1}, {-50000, 2}, {100000, 3}, {0, 4}};
  for (const auto& step : steps) {
    st.NetProfitSum = step.net;
    s.rig.engine.RecalcEquity(step.time);
  }
  EXPECT_EQ(st.MaxDrawdown, 100000.0);
  EXPECT_EQ(st.MaxDrawdownBarTime, 4u);
  EXPECT_EQ(st.MaxDrawdownLowTime, 2u);  // the lowest point long before, not the peak at 3
  EXPECT_EQ(st.PeakTime, 3u);
  EXPECT_EQ(st.LowestTime, 2u);
  EXPECT_EQ(st.LowestEquityLossRatio, 0.05f);
  EXPECT_EQ(st.MaxDrawdownRatio, static_cast<float>(100000.0 / 1100000.0));
}

// The current record of a period list evaluated directly: every earlier
// record summed oldest first.
PeriodRecord DirectPeriod(const std::vector<PeriodRecord>& list, const TradeStatistics& s, double equity) {
  const std::size_t n = list.size();
  const PeriodRecord* base = n >= 2 ? &list[n - 2] : nullptr;
  std::uint32_t trips = 0, win = 0, loss = 0, even = 0;
  double gp = 0, gl = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    trips += list[i].Trips;
    win += list[i].WinTrips;
    loss += list[i].LossTrips;
    even += list[i].EvenTrips;
    gp += list[i].GrossProfit;
    gl += list[i].GrossLoss;
  }
  PeriodRecord r;
  std::memset(&r, 0, sizeof r);
  r.Key = list.back().Key;
  const double baseEquity = base && base->Equity != 0 ? base->Equity : s.InitialFunds;
  r.Equity = equity;
  r.Profit = equity - baseEquity;
  r.Return = static_cast<float>(r.Profit / std::max(baseEquity, 0.0001));
  r.Trips = s.Trips - trips;
  r.WinTrips = s.WinTrips - win;
  r.LossTrips = s.LossTrips - loss;
  r.EvenTrips = s.EvenTrips - even;
  r.GrossProfit = s.GrossProfit - gp;
  r.GrossLoss = s.GrossLoss - gl;
  r.WinRatio = r.Trips ? static_cast<float>(static_cast<double>(r.WinTrips) / r.Trips) : 0.0f;
  if (r.WinTrips && !r.LossTrips) {
    r.WinLossRatio = static_cast<float>(r.GrossProfit / r.WinTrips);
  } else if (r.WinTrips && r.GrossLoss / r.LossTrips > 0) {
    r.WinLossRatio = static_cast<float>((r.GrossProfit / r.WinTrips) / (r.GrossLoss / r.LossTrips));
  }
  r.ReturnChange = r.Return - (base ? base->Return : 0.0f);
  return r;
}

TEST(Statistics, RunningPeriodSumsEqualADirectEvaluationBitForBit) {
  // Three years of daily bars with a round trip every few days at prices
  // and fees that make the sums inexact in binary.
  StatEngine s(2406, 1.3, 2, 0.0137);
  ASSERT_TRUE(s.ok);
  std::tm day{};
  day.tm_year = 2021 - 1900;
  day.tm_mon = 0;
  day.tm_mday = 4;
  day.tm_hour = 12;
  int mismatches = 0;
  for (int i = 0; i < 3 * 365; ++i, ++day.tm_mday) {
    std::mktime(&day);
    const auto date = static_cast<std::uint32_t>((day.tm_year + 1900) * 10000 + (day.tm_mon + 1) * 100 + day.tm_mday);
    const std::uint64_t stamp = static_cast<std::uint64_t>(date) * 1000000000ULL + 90000000ULL;
    const double price = 1000 + std::round(80 * std::sin(i * 0.37) + 30 * std::cos(i * 0.11));
    s.Bar(date, stamp, price);
    if (i % 3 == 0) s.Match('B', 'O', price, 1 + i % 4);
    if (i % 3 == 2) s.Match('S', 'C', price, static_cast<std::uint32_t>(s.Sim().Positions.begin()->second.LongQty));
    std::lock_guard<std::recursive_mutex> lock(s.Sim().TradeLock);
    const double equity = s.Sim().EquityPoints.back().Head.Equity;
    for (int l = 0; l < 5; ++l) {
      const PeriodRecord want = DirectPeriod(s.Sim().Periods[l], s.Sim().Stats, equity);
      mismatches += std::memcmp(&want, &s.Sim().Periods[l].back(), sizeof want) != 0;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(s.Sim().Stats.Trips, 300u);
  EXPECT_EQ(s.Sim().Periods[0].size(), 4u);  // 2021 to 2024
  EXPECT_GT(s.Sim().Periods[3].size(), 150u);
}

TEST(BacktestRace, AnswersCopyTheListsWhileTheStrategyBooks) {
  StatEngine s(2407, 1, 2, 0.01);
  ASSERT_TRUE(s.ok);
  constexpr int kBars = 400;
  std::thread strategy([&] {
    for (int i = 0; i < kBars; ++i) {
      const double price = 1000 + (i % 17);
      s.Bar(20230901 + static_cast<std::uint32_t>(i / 100), 20230901090000000ULL + 100000ULL * i, price);
      s.Match(i % 2 ? 'S' : 'B', i % 2 ? 'C' : 'O', price);
    }
  });
  // The reader thread answers while the bookings go on.
  for (std::uint32_t round = 1; round <= 20; ++round) {
    auto trades = testing::Ask(s.rig.ql, StrategyMsg::TradeListRequest, StrategyMsg::TradeListAnswer, 4 * round);
    auto equity = testing::Ask(s.rig.ql, StrategyMsg::EquityRequest, StrategyMsg::EquityAnswer, 4 * round + 1);
    auto stages = testing::Ask(s.rig.ql, StrategyMsg::StageRequest, StrategyMsg::StageAnswer, 4 * round + 2);
    auto report = testing::Ask(s.rig.ql, StrategyMsg::ReportRequest, StrategyMsg::ReportAnswer, 4 * round + 3);
    ASSERT_EQ(report.size(), 1u);
    // Each answer is one whole copy: the equity points run without a gap.
    auto points = testing::Records(equity);
    for (std::size_t i = 0; i < points.size(); ++i) {
      EquityRecord e;
      std::memcpy(&e, points[i].data(), sizeof e);
      ASSERT_EQ(e.Index, i);
    }
  }
  strategy.join();
  auto points = testing::Records(testing::Ask(s.rig.ql, StrategyMsg::EquityRequest, StrategyMsg::EquityAnswer, 999));
  EXPECT_EQ(points.size(), static_cast<std::size_t>(kBars));
}

}  // namespace
}  // namespace korvane::strategyhost
