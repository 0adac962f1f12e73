// The simulated account's revaluation on every bar and after every booking:
// margins and float profit at the last price, equity and its drawdowns, the
// extremes since entry, the equity curve, the day, week, month, quarter and
// year records, the daily equity, the flat-bar count and the back-test
// report computed from them. The strategy thread updates everything under
// the trade lock; the report answers copy under the same lock.
#include <cmath>
#include <cstring>
#include <ctime>

#include "FrameBuild.h"
#include "Strategy.h"
#include "TimeText.h"

namespace korvane::strategyhost {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// A record's fixed-width contract field holds exactly this text.
template <std::size_t N>
bool SameContract(const char (&field)[N], const std::string& text) {
  // The length test rejects a text that would fill the field with no room for its terminator.
  // Below that size the comparison runs through the terminator, so a mere prefix never matches.
  return text.size() < N && std::strncmp(field, text.c_str(), N) == 0;
}

// These are indexes into sim_.Periods and sim_.ClosedPeriods, so both must keep this order.
constexpr int kYears = 0, kQuarters = 1, kMonths = 2, kWeeks = 3, kDays = 4;

}  // namespace

std::int32_t CStrategy::WeekOfDate(std::uint32_t date) {
  // Every bar asks for its date's week, and bars come many a day: the last
  // answer is kept (per thread) instead of converting the date again.
  thread_local std::uint32_t lastDate = 0;
  thread_local std::int32_t lastWeek = -1;
  // Date 0 is also the starting value of lastDate, so it never counts as a hit and goes through
  // the conversion, which answers -1 for it.
  if (date == lastDate && date != 0) return lastWeek;
  lastDate = date;
  lastWeek = WeekOfDateUncached(date);
  return lastWeek;
}

// Lets mktime work out the weekday and the day of the year, and answers -1 for anything that is
// not a calendar date.
std::int32_t CStrategy::WeekOfDateUncached(std::uint32_t date) {
  std::tm t{};
  t.tm_year = static_cast<int>(date / 10000) - 1900;
  t.tm_mon = static_cast<int>(date / 100 % 100) - 1;
  t.tm_mday = static_cast<int>(date % 100);
  t.tm_isdst = -1;
  // mktime normalises the struct in place, turning 30 February into a day in March, so the fields
  // are kept here to be compared afterwards.
  const int year = t.tm_year, month = t.tm_mon, day = t.tm_mday;
  if (month < 0 || month > 11 || day < 1 || day > 31) return -1;
  if (std::mktime(&t) == static_cast<std::time_t>(-1)) return -1;
  // A day past its month's end is no date of its own.
  if (t.tm_year != year || t.tm_mon != month || t.tm_mday != day) return -1;
  // Both values count from 0, and weekday 0 is Sunday. Weeks turn on Sunday, and the days before
  // the year's first turn are week 0. In 2024, Saturday 6 January has y=5, d=6 and gives 0; Sunday
  // the 7th has y=6, d=0 and gives 0+1=1; Monday the 8th has y=7, d=1 and gives 1+0=1.
  const int y = t.tm_yday, d = t.tm_wday;
  return y / 7 + (d < y % 7 ? 1 : 0);
}

// Each helper locks TradeLock again, which works because the mutex is recursive. Holding it here
// as well keeps other threads from seeing an account that is only partly updated.
void CStrategy::UpdateAccountOnBar(std::uint32_t tradeDate, std::uint64_t barTime, const std::string& contract,
                                   double high, double low) {
  Lock lock(sim_.TradeLock);
  if (sim_.FirstBarDate == 0) sim_.FirstBarDate = tradeDate;
  sim_.LastBarDate = tradeDate;
  // The order matters. Revaluation recognises a new day by comparing LastBarDate with the last
  // equity point, so it must run before the new point is appended. RecalcEquity sums the margins
  // and profits just revalued, the equity point copies those totals, and the period and daily
  // records read that point.
  RevalueTradePositions(contract);
  RecalcEquity(barTime);
  TrackPositionExtremes(contract, high, low);
  AppendEquityPoint(barTime, 0, 0, tradeDate);
  UpdatePeriodRecords();
  UpdateDailyEquity();
  BarEntry current;
  if (!GetLastBar(DefaultBarKey(), &current)) return;
  const std::uint64_t t = current.Bar.DateTimeStamp;
  // FlatBarTime 0 means no bar has been counted yet. The first bar counts as flat without a look
  // at the positions.
  if (sim_.FlatBarTime == 0) {
    sim_.FlatBarTime = t;
    ++sim_.FlatRun;
    ++sim_.FlatBars;
    ++sim_.LongestFlatRun;
    sim_.FlatRunRaised = 1;
    return;
  }
  // Several updates may carry the same bar stamp. Only the first of them counts the bar, so the
  // holding test below sees the positions as they are at that moment.
  if (t == sim_.FlatBarTime) return;
  sim_.FlatBarTime = t;
  bool holding = false;
  for (const StrategyPosition& p : sim_.StrategyPositions) holding = holding || p.LongQty != 0 || p.ShortQty != 0;
  if (holding) {
    sim_.FlatRun = 0;
    return;
  }
  // FlatBars is the running total, while FlatRun starts again after a bar with a holding. Flat,
  // flat, holding, flat leaves FlatBars 3, FlatRun 1 and LongestFlatRun 2.
  ++sim_.FlatBars;
  ++sim_.FlatRun;
  if (sim_.FlatRun > sim_.LongestFlatRun) {
    sim_.LongestFlatRun = sim_.FlatRun;
    sim_.FlatRunRaised = 1;
  }
}

// Updates margin and float profit of the positions in the underlying contract of contractText.
// Positions in other contracts keep their figures from their own last revaluation.
void CStrategy::RevalueTradePositions(const std::string& contractText) {
  const std::string real = GetUnderlyingContract(contractText);
  const double last = GetLastPrice(real);
  // NaN means there is no price to value with; the earlier margins and profits stay in place.
  if (std::isnan(last)) return;
  const ContractCost k = GetContractCost(real);
  const double s = k.ContractSize;
  Lock lock(sim_.TradeLock);
  // LastBarDate already holds the current bar's date while the last equity point still belongs to
  // an earlier bar, so a difference marks a change of trading day. The quantities opened today
  // then go back to 0, but the total quantities stay.
  const bool newDay = !sim_.EquityPoints.empty() && sim_.LastBarDate != sim_.EquityPoints.back().Head.TradeDate;
  for (auto& [key, t] : sim_.Positions) {
    if (!SameContract(t.Cont, real)) continue;
    if (newDay) {
      t.LongTodayQty = 0;
      t.ShortTodayQty = 0;
      sim_.Changed.store(true);
    }
    const double lq = static_cast<double>(t.LongQty), sq = static_cast<double>(t.ShortQty);
    double longMargin, shortMargin;
    // In mode 1 MarginValue is an amount per lot; otherwise it is a share of the contract value.
    // With size 10, price 3500, 2 lots and a share of 0.1, the margin is 10 * 3500 * 2 * 0.1 =
    // 7000.
    if (k.MarginMode == 1) {
      longMargin = lq * k.MarginValue;
      shortMargin = sq * k.MarginValue;
    } else {
      longMargin = s * last * lq * k.MarginValue;
      shortMargin = s * last * sq * k.MarginValue;
    }
    // Changed is raised only for a real difference, so revaluing at the same price on the same day
    // leaves the flag alone.
    if (longMargin != t.LongMargin || shortMargin != t.ShortMargin) {
      t.LongMargin = longMargin;
      t.ShortMargin = shortMargin;
      sim_.Changed.store(true);
    }
    // Two long lots bought at 3500 with a last price of 3520 and size 10 give 20 * 2 * 10 = 400;
    // the same short position gives -400.
    const double longFloat = (last - t.LongPrice) * lq * s;
    const double shortFloat = (t.ShortPrice - last) * sq * s;
    const double floatProfit = longFloat + shortFloat;
    if (floatProfit != t.FloatProfit) {
      t.LongFloatProfit = longFloat;
      t.ShortFloatProfit = shortFloat;
      t.FloatProfit = floatProfit;
      sim_.Changed.store(true);
    }
  }
}

void CStrategy::RecalcEquity(std::uint64_t barTime) {
  Lock lock(sim_.TradeLock);
  double margin = 0, floatProfit = 0;
  for (const auto& [key, t] : sim_.Positions) {
    margin += t.LongMargin + t.ShortMargin;
    floatProfit += t.FloatProfit;
  }
  TradeStatistics& s = sim_.Stats;
  const double before = s.Equity;
  s.Margin = margin;
  s.FloatProfit = floatProfit;
  // Available leaves out the float profit but gives up the margin, while Equity does the reverse.
  // With funds of 100000, net profit 500, margin 7000 and float profit 400, Available is 93500 and
  // Equity 100900. Return follows closed profit alone.
  s.Available = s.InitialFunds + s.NetProfitSum - margin;
  s.Equity = s.InitialFunds + s.NetProfitSum + floatProfit;
  s.Return = static_cast<float>(s.NetProfitSum / s.InitialFunds);
  if (s.Equity >= s.PeakEquity) {
    s.PeakEquity = s.Equity;
    s.PeakTime = barTime;
  } else if (s.Equity < s.LowestEquity) {
    s.LowestEquity = s.Equity;
    s.LowestTime = barTime;
    s.LowestEquityLossRatio = static_cast<float>(1 - s.Equity / s.InitialFunds);
  }
  // Only a call that lowers the equity can set a new drawdown, measured from the highest equity so
  // far.
  if (s.Equity < before && s.PeakEquity - s.Equity > s.MaxDrawdown) {
    s.MaxDrawdown = s.PeakEquity - s.Equity;
    s.MaxDrawdownBarTime = barTime;
    s.MaxDrawdownLowTime = s.LowestTime;
    // The ratio can stay while the amount grows: 11000 down from 110000 is 10%, and a later 15000
    // down from 200000 is only 7.5%. The test can sit inside the amount's test because the peak
    // only rises here, so a later drop that is no larger in amount cannot be larger in proportion.
    const double ratio = (s.PeakEquity - s.Equity) / s.PeakEquity;
    if (ratio > s.MaxDrawdownRatio) {
      s.MaxDrawdownRatio = static_cast<float>(ratio);
      s.MaxDrawdownRatioBarTime = barTime;
      s.MaxDrawdownRatioLowTime = s.LowestTime;
    }
  }
}

// Refreshes the strategy's own position rows from the matching trade positions before touching the
// extremes, so that the quantity tests below see the current holding. A row without a match keeps
// its earlier figures.
void CStrategy::TrackPositionExtremes(const std::string& contractText, double high, double low) {
  const std::string real = GetUnderlyingContract(contractText);
  Lock lock(sim_.TradeLock);
  for (StrategyPosition& p : sim_.StrategyPositions) {
    if (!SameContract(p.Cont, real)) continue;
    TradePosition t;
    if (FindTradePosition(KV_FIELD(p, UserNo), real, p.Hedge, &t)) {
      p.LongQty = t.LongQty;
      p.ShortQty = t.ShortQty;
      p.LongPrice = t.LongPrice;
      p.ShortPrice = t.ShortPrice;
      p.LongMargin = t.LongMargin;
      p.ShortMargin = t.ShortMargin;
      p.FloatProfit = t.FloatProfit;
    }
    if (p.LongQty != 0) {
      if (!std::isnan(high) && high > p.LongHighest) p.LongHighest = high;
      if (!std::isnan(low) && low < p.LongLowest) p.LongLowest = low;
    } else {
      // A flat side drops its extremes, so the next entry does not inherit those of the last
      // holding.
      p.LongHighest = p.LongLowest = 0;
    }
    if (p.ShortQty != 0) {
      if (!std::isnan(high) && high > p.ShortHighest) p.ShortHighest = high;
      if (!std::isnan(low) && low < p.ShortLowest) p.ShortLowest = low;
    } else {
      p.ShortHighest = p.ShortLowest = 0;
    }
  }
}

// Keeps one point per bar time. A call with a time not later than the last point's adds its profit
// and fee to that point; a later time opens a new one that carries the closed equity forward. The
// bar update passes 0 for both amounts and so only refreshes the state.
void CStrategy::AppendEquityPoint(std::uint64_t barTime, double netProfit, double fee, std::uint32_t tradeDate) {
  Lock lock(sim_.TradeLock);
  std::vector<EquityPoint>& list = sim_.EquityPoints;
  EquityPoint* p;
  if (!list.empty() && list.back().Head.BarTime >= barTime) {
    p = &list.back();
    p->Head.Fee += fee;
    p->Head.ClosedEquity += netProfit;
  } else {
    const double closed = (list.empty() ? sim_.Stats.InitialFunds : list.back().Head.ClosedEquity) + netProfit;
    EquityPoint n;
    std::memset(&n, 0, sizeof n);
    n.Head.Index = static_cast<std::uint32_t>(list.size());
    n.Head.BarTime = barTime;
    n.Head.TradeDate = tradeDate;
    n.Head.Fee = fee;
    n.Head.ClosedEquity = closed;
    list.push_back(n);
    // The address is taken after push_back, which may move the whole vector.
    p = &list.back();
  }
  double longMargin = 0, shortMargin = 0;
  for (const auto& [key, t] : sim_.Positions) {
    longMargin += t.LongMargin;
    shortMargin += t.ShortMargin;
  }
  // Written for new and existing points alike, so a point ends with the last state of its bar.
  // Stats must have been recalculated before the call.
  p->Head.LongMargin = longMargin;
  p->Head.ShortMargin = shortMargin;
  p->Head.Available = sim_.Stats.Available;
  p->Head.Equity = sim_.Stats.Equity;
  p->EquityAgain = sim_.Stats.Equity;
  p->Head.Return = sim_.Stats.Return;
}

// Derives the five keys from the last bar's date. 20240515 gives day 20240515, week 202419, month
// 202405, quarter 202402, as (5 + 2) / 3 is 2, and year 2024.
void CStrategy::UpdatePeriodRecords() {
  Lock lock(sim_.TradeLock);
  const std::uint32_t d = sim_.LastBarDate;
  const std::uint32_t year = d / 10000, month = d / 100 % 100;
  const std::int32_t week = WeekOfDate(d);
  UpdatePeriodRecord(kDays, d);
  // The sum is signed because WeekOfDate can answer -1.
  UpdatePeriodRecord(kWeeks, static_cast<std::uint32_t>(static_cast<std::int64_t>(year) * 100 + week));
  UpdatePeriodRecord(kMonths, year * 100 + month);
  UpdatePeriodRecord(kQuarters, year * 100 + (month + 2) / 3);
  UpdatePeriodRecord(kYears, year);
}

// Rebuilds the open period's record from scratch on each call, as the account's running totals
// less the sums of the closed periods. With 12 trips in all and 9 in closed periods, the record
// shows 3. Repeated calls therefore never count a trip twice.
void CStrategy::UpdatePeriodRecord(int listNo, std::uint32_t key) {
  Lock lock(sim_.TradeLock);
  if (sim_.EquityPoints.empty()) return;
  std::vector<PeriodRecord>& list = sim_.Periods[listNo];
  SimAccount::PeriodSums& closed = sim_.ClosedPeriods[listNo];
  const bool fresh = list.empty() || list.back().Key != key;
  if (fresh && !list.empty()) {
    // The last record is closed now: its figures join the closed sums in
    // the order the list holds them.
    const PeriodRecord& r = list.back();
    closed.Trips += r.Trips;
    closed.WinTrips += r.WinTrips;
    closed.LossTrips += r.LossTrips;
    closed.EvenTrips += r.EvenTrips;
    closed.GrossProfit += r.GrossProfit;
    closed.GrossLoss += r.GrossLoss;
  }
  // The base is the period before this one. A fresh record is not in the list yet, so that is the
  // last entry; otherwise the last entry is this period itself and the base is the one before it.
  const PeriodRecord* base = nullptr;
  if (fresh) {
    if (!list.empty()) base = &list.back();
  } else if (list.size() >= 2) {
    base = &list[list.size() - 2];
  }
  // The first period has no predecessor and measures its profit from the initial funds.
  const double baseEquity = base && base->Equity != 0 ? base->Equity : sim_.Stats.InitialFunds;
  const float baseReturn = base ? base->Return : 0.0f;
  PeriodRecord r;
  std::memset(&r, 0, sizeof r);
  r.Key = key;
  r.Equity = sim_.EquityPoints.back().Head.Equity;
  r.Profit = r.Equity - baseEquity;
  // The lower bound keeps the divisor above zero when the base equity is not.
  r.Return = static_cast<float>(r.Profit / std::max(baseEquity, 0.0001));
  const TradeStatistics& s = sim_.Stats;
  r.Trips = s.Trips - closed.Trips;
  r.WinTrips = s.WinTrips - closed.WinTrips;
  r.LossTrips = s.LossTrips - closed.LossTrips;
  r.EvenTrips = s.EvenTrips - closed.EvenTrips;
  r.GrossProfit = s.GrossProfit - closed.GrossProfit;
  r.GrossLoss = s.GrossLoss - closed.GrossLoss;
  r.WinRatio = r.Trips ? static_cast<float>(static_cast<double>(r.WinTrips) / r.Trips) : 0.0f;
  // This is the average win over the average loss: 600 from 3 wins and 200 lost in 2 give 200 /
  // 100 = 2. Without a loss it is the average win itself.
  if (r.WinTrips == 0) {
    r.WinLossRatio = 0;
  } else if (r.LossTrips == 0) {
    r.WinLossRatio = static_cast<float>(r.GrossProfit / r.WinTrips);
  } else {
    const double averageLoss = r.GrossLoss / r.LossTrips;
    r.WinLossRatio = averageLoss > 0 ? static_cast<float>((r.GrossProfit / r.WinTrips) / averageLoss) : 0.0f;
  }
  r.ReturnChange = r.Return - baseReturn;
  if (fresh) {
    list.push_back(r);
  } else {
    list.back() = r;
  }
}

void CStrategy::UpdateDailyEquity() {
  Lock lock(sim_.TradeLock);
  if (sim_.EquityPoints.empty()) return;
  const EquityRecord& e = sim_.EquityPoints.back().Head;
  const double initial = sim_.Stats.InitialFunds;
  const std::int32_t sign = e.Equity > initial ? 1 : e.Equity < initial ? -1 : 0;
  // Each update overwrites the date's entry, so a day ends up with its last equity.
  sim_.DailyEquity[e.TradeDate] = SimAccount::DayEquity{sign, e.Equity};
}

// Finds the longest runs of days above and below the initial funds and of rising and falling
// equity. It relies on DailyEquity being walked in date order.
void CStrategy::CalcDayStreaks(DayStreak out[4]) {
  for (int i = 0; i < 4; ++i) {
    std::memset(&out[i], 0, sizeof out[i]);
    std::strcpy(out[i].Dates, "-");
  }
  struct Counter {
    std::uint32_t Days = 0, Start = 0, End = 0;
  } counters[4];  // above, below, rising, falling
  auto extend = [&](int i, std::uint32_t date) {
    Counter& c = counters[i];
    if (c.Days == 0) c.Start = date;
    ++c.Days;
    c.End = date;
    // Strictly greater, so of two equally long runs the earlier one keeps its dates.
    if (c.Days > out[i].Days) {
      out[i].Days = c.Days;
      std::snprintf(out[i].Dates, sizeof out[i].Dates, "%u - %u", c.Start, c.End);
    }
  };
  Lock lock(sim_.TradeLock);
  bool first = true;
  double previous = 0;
  for (const auto& [date, day] : sim_.DailyEquity) {
    const auto d = static_cast<std::uint32_t>(date);
    // A day exactly at the initial funds extends neither run and ends neither; unchanged equity is
    // treated the same way in the rising and falling runs.
    if (day.Sign == 1) {
      extend(0, d);
      counters[1].Days = 0;
    } else if (day.Sign == -1) {
      extend(1, d);
      counters[0].Days = 0;
    }
    if (!first) {
      if (day.Equity > previous) {
        extend(2, d);
        counters[3].Days = 0;
      } else if (day.Equity < previous) {
        extend(3, d);
        counters[2].Days = 0;
      }
    }
    first = false;
    previous = day.Equity;
  }
}

void CStrategy::ComputeBacktestReport() {
  Lock lock(sim_.TradeLock);
  BacktestReport& r = sim_.Report;
  std::memset(&r, 0, sizeof r);
  const TradeStatistics& s = sim_.Stats;
  r.InitialFunds = s.InitialFunds;
  {
    // dataLock_ is taken while TradeLock is held. Code that needs both must take them in this
    // order, or two threads can block each other.
    Lock data(dataLock_);
    std::string joined;
    for (std::uint32_t i = 0; i < config_.ContCount && i < kMaxBarSeries; ++i) {
      if (i) joined += ',';
      joined += KV_FIELD(config_.ContValue[i], ContractNo);
    }
    // The cut falls between whole characters and leaves a byte for the terminator.
    quant::CopyText(r.Contracts, sizeof r.Contracts, std::string(CutUtf8(joined, sizeof r.Contracts - 1)));
    r.KLineType = defaultKind_;
    r.KLineSlice = defaultPeriod_;
  }
  r.FirstDate = sim_.FirstBarDate;
  r.LastDate = sim_.LastBarDate;
  const int between = quant::DaysBetween(r.FirstDate, r.LastDate);
  r.Days = static_cast<std::uint32_t>(between + 1);
  double finalFunds = s.InitialFunds;
  for (const StrategyPosition& p : sim_.StrategyPositions) finalFunds += p.CoverProfit - p.Fees;
  r.FinalFunds = finalFunds;
  r.FlatBars = sim_.FlatBars;
  r.LongestFlatRun = sim_.LongestFlatRun;
  r.PeakEquity = s.PeakEquity;
  r.LowestEquity = s.LowestEquity;
  r.FeeSum = s.FeeSum;
  r.SlippageSum = s.SlippageSum;
  r.TurnoverSum = s.TurnoverSum;
  // Both counts are divisors below. Without them the report keeps the figures set so far, and the
  // rest stays zero.
  if (s.Trips == 0 || r.Days == 0) return;
  const double days = r.Days;
  const double trips = s.Trips;
  const double net = s.GrossProfit - s.GrossLoss;
  const double mean = net / trips;
  double squares = 0;
  for (double x : sim_.TripResults) squares += (x - mean) * (x - mean);
  // Divides by the number of trips, not by one less.
  const double deviation = std::sqrt(squares / trips);
  r.StdDev = static_cast<float>(deviation);
  if (mean != 0) r.StdDevRatio = static_cast<float>(deviation / mean);
  // Scaled linearly, without compounding: a return of 0.05 over 73 days becomes 0.25.
  r.AnnualReturn = static_cast<float>(static_cast<double>(s.Return) * 365 / days);
  // StdDevRatio is nonzero only if the deviation is, which keeps the Sharpe divisor from being
  // zero.
  if (r.StdDevRatio != 0)
    r.Sharpe = static_cast<float>(std::sqrt(days / 365) * (static_cast<double>(r.AnnualReturn) - 0.015) /
                                  (deviation / s.InitialFunds));
  if (s.GrossLoss != 0) {
    // Equals the mean trip over the average loss. With 600 won, 200 lost and 2 losses in 5 trips
    // it is 400 * 2 / (200 * 5) = 0.8, the same as 80 / 100.
    r.ProfitLossFactor = static_cast<float>((s.GrossProfit - s.GrossLoss) * s.LossTrips / (s.GrossLoss * trips));
    r.ProfitFactor = static_cast<float>(s.GrossProfit / s.GrossLoss);
  }
  r.MaxDrawdown = s.MaxDrawdown;
  r.MaxDrawdownLowTime = s.MaxDrawdownLowTime;
  r.MaxDrawdownBarTime = s.MaxDrawdownBarTime;
  r.MaxDrawdownRatio = s.MaxDrawdownRatio;
  r.MaxDrawdownRatioLowTime = s.MaxDrawdownRatioLowTime;
  r.MaxDrawdownRatioBarTime = s.MaxDrawdownRatioBarTime;
  r.LowestEquityLossRatio = s.LowestEquityLossRatio;
  if (s.LowestEquityLossRatio != 0)
    r.AnnualToLossRatio = static_cast<float>(static_cast<double>(r.AnnualReturn) / s.LowestEquityLossRatio);
  r.Return = s.Return;
  r.MonthlyReturn = static_cast<float>(static_cast<double>(s.Return) * 30 / days);
  // Growth includes the float profit, unlike Return. A growth of 1.1 over 73 days compounds five
  // times a year, to 1.1^5 - 1 = 0.61.
  const double growth = s.Equity / s.InitialFunds;
  r.CompoundAnnualReturn = static_cast<float>(std::pow(growth, 365 / days) - 1);
  r.CompoundMonthlyReturn = static_cast<float>(std::pow(growth, 30 / days) - 1);
  r.WinRatio = s.WinRatio;
  if (s.WinTrips > 0 && s.LossTrips > 0 && std::fabs(s.GrossLoss) > 1e-8)
    r.ProfitRatioWeighted = static_cast<float>(s.LossTrips * s.GrossProfit / (s.WinTrips * s.GrossLoss));
  // Without a winning round trip the weighted return ratio would divide by
  // zero: it stays 0 like the other ratios without their divisor.
  if (s.WinTrips > 0 && s.LossTrips > 0 && std::fabs(s.LossTripReturns) > 1e-8)
    r.ReturnRatioWeighted = static_cast<float>(s.LossTrips * s.WinTripReturns / (s.WinTrips * s.LossTripReturns));
  r.NetProfit = net;
  r.GrossProfit = s.GrossProfit;
  r.GrossLoss = s.GrossLoss;
  r.FloatProfit = s.FloatProfit;
  r.Trips = s.Trips;
  r.WinTrips = s.WinTrips;
  r.LossTrips = s.LossTrips;
  r.EvenTrips = s.EvenTrips;
  r.WinTripRatio = static_cast<float>(s.WinTrips / trips);
  r.MeanTrip = mean;
  if (s.WinTrips) r.AverageWin = s.GrossProfit / s.WinTrips;
  if (s.LossTrips) r.AverageLoss = s.GrossLoss / s.LossTrips;
  DayStreak streaks[4];
  CalcDayStreaks(streaks);
  r.AboveStreak = streaks[0];
  r.BelowStreak = streaks[1];
  r.RisingStreak = streaks[2];
  r.FallingStreak = streaks[3];
  if (s.MaxDrawdown != 0) {
    r.MeanTripToDrawdown = static_cast<float>(mean / s.MaxDrawdown);
    r.ReturnToDrawdown = static_cast<float>(static_cast<double>(s.Return) / s.MaxDrawdown);
  }
  r.NetProfitPeak = s.NetProfitPeak;
  r.NetProfitFall = s.NetProfitFall;
  r.NetProfitFallRatio = s.NetProfitFallRatio;
  r.NetProfitFallTime = s.NetProfitFallTime;
}

// Computes the report afresh for each request and copies it under one hold of the lock, so no
// booking can fall between the two steps.
void CStrategy::GetBacktestReport(BacktestReport* out) {
  Lock lock(sim_.TradeLock);
  ComputeBacktestReport();
  std::memcpy(out, &sim_.Report, sizeof *out);
}

}  // namespace korvane::strategyhost
