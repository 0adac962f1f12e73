// The simulated account's booking of matched signals: the check of a close against the position, the funds checks, the fill
// with its fee, margin, turnover and close profit, the matching of closes
// against earlier openings, and the trade position, strategy position and
// trade statistics that follow from each fill. The strategy thread books;
// each booking holds the trade lock for its whole course, so a rename of
// the account (the reader thread) comes before or after it, never inside.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "FrameBuild.h"
#include "Strategy.h"
#include "TimeText.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// A letter other than O, C or T neither opens nor closes: it costs no fee and leaves the
// quantities as they are.
bool BookOpens(char offset) { return offset == 'O'; }
bool BookCloses(char offset) { return offset == 'C' || offset == 'T'; }

// The markets that tell closing today's positions from earlier ones.
bool CloseTodayMarket(const char* contract) {
  // The separator belongs to the compared text, so an exchange whose code merely begins with the
  // same letters doesn't match.
  return std::strncmp(contract, "SHFE|", 5) == 0 || std::strncmp(contract, "INE|", 4) == 0;
}

// A book is one account, one contract and one hedge letter. The comparisons stop at the field
// width, so a field filled to its last byte isn't read past its end.
bool SameTradeBook(const SignalOrder& a, const SignalOrder& b) {
  return a.Hedge == b.Hedge && std::strncmp(a.UserNo, b.UserNo, sizeof a.UserNo) == 0 &&
         std::strncmp(a.Cont, b.Cont, sizeof a.Cont) == 0;
}

}  // namespace

// ---- Cost formulas and funds ----

double CStrategy::FeeOf(const ContractCost& k, char offset, std::uint32_t qty, double price) {
  // Mode 2 charges a share of the turnover, every other mode an amount per lot. For 2 lots at 3000
  // with size 10, a value of 0.0001 gives 60000 * 0.0001 = 6, while a per-lot value of 5 gives 10.
  // Closing today's lots ('T') costs the same as an ordinary close.
  const double q = qty;
  if (BookOpens(offset)) return (k.OpenFeeMode == 2 ? q * price * k.ContractSize : q) * k.OpenFeeValue;
  if (BookCloses(offset)) return (k.CoverFeeMode == 2 ? q * price * k.ContractSize : q) * k.CoverFeeValue;
  return 0;
}

// The modes are tested the other way round than for fees: here 1 means per lot and everything else
// a share of the value. 2 lots at 3000 with size 10 and a value of 0.1 need 6000.
double CStrategy::MarginOf(const ContractCost& k, std::uint32_t qty, double price) {
  const double q = qty;
  return (k.MarginMode == 1 ? q : q * price * k.ContractSize) * k.MarginValue;
}

double CStrategy::AvailableFunds() {
  Lock lock(sim_.TradeLock);
  // Until the first booking adds an equity point, the initial funds are what is available.
  return sim_.EquityPoints.empty() ? sim_.Stats.InitialFunds : sim_.EquityPoints.back().Head.Available;
}

bool CStrategy::HasFundsForFee(const std::string& contract, char offset, std::uint32_t qty, double price,
                               double otherwise) {
  const double available = AvailableFunds();
  // The amount in otherwise is used only for an offset that neither opens nor closes. Funds
  // exactly equal to the need are enough.
  if (BookOpens(offset) || BookCloses(offset)) return available >= FeeOf(GetContractCost(contract), offset, qty, price);
  return available >= otherwise;
}

bool CStrategy::CanOpenWithFunds(const std::string& contract, std::uint32_t qty, double price) {
  const ContractCost k = GetContractCost(contract);
  return AvailableFunds() >= MarginOf(k, qty, price) + FeeOf(k, 'O', qty, price);
}

// Returns 0 when the book has no position, -1 when the quantity is zero, the side is unknown or
// empty, or the funds don't cover the fee, and otherwise the whole quantity of the side to be
// closed. The fee is worked out for that whole quantity, not for qty.
std::int64_t CStrategy::CoverableQty(const std::string& account, const std::string& contract, char side,
                                     std::uint32_t qty, double price, char hedge) {
  TradePosition p;
  if (!FindTradePosition(account, contract, hedge, &p)) return 0;
  if (qty == 0) return -1;
  std::uint64_t n;
  if (side == 'B') {
    n = p.ShortQty;
  } else if (side == 'S') {
    n = p.LongQty;
  } else {
    return -1;
  }
  if (n == 0) return -1;
  const double fee = FeeOf(GetContractCost(contract), 'C', static_cast<std::uint32_t>(n), price);
  return AvailableFunds() >= fee ? static_cast<std::int64_t>(n) : -1;
}

void CStrategy::BookingLog(const std::wstring& text, char level, bool alert) {
  {
    // While a queue is set, lines go there with their level and alert flag, and nothing is written
    // or sent. BookSignalOrder calls this with the trade lock already held, which works because
    // the mutex is recursive.
    Lock lock(sim_.TradeLock);
    if (deferredLines_) {
      deferredLines_->push_back({text, level, alert});
      return;
    }
  }
  WriteLog(text, level);
  if (alert) SendAlert('W', platform::FromWide(text, platform::kCodePageUtf8));
}

// ---- The close against the position ----

bool CStrategy::CheckCoverPosition(const SignalOrder& o) {
  const int sid = static_cast<int>(args_.StrategyId);
  if (o.Qty == 0) {
    BookingLog(quant::WFormat(L"[INFO][%d]: %ls", sid,
                              Text(L"定单手数不大于0！", L"定單手數不大於0！", L"Order quantity is not greater than 0!")),
               'Y');
    return false;
  }
  TradePosition p;
  const bool have = FindTradePosition(KV_FIELD(o, UserNo), KV_FIELD(o, Cont), o.Hedge, &p);
  const bool todayMarket = CloseTodayMarket(o.Cont);
  if (o.Direct != 'B' && o.Direct != 'S') return true;
  // A buy closes shorts and a sell closes longs, so the direction picks the opposite side. Without
  // a position both counts are 0.
  const std::uint64_t today = !have ? 0 : o.Direct == 'B' ? p.ShortTodayQty : p.LongTodayQty;
  const std::uint64_t total = !have ? 0 : o.Direct == 'B' ? p.ShortQty : p.LongQty;
  bool refused = false;
  if (o.Offset == 'C') {
    // Where today's lots are kept apart, 'C' may use only the earlier ones: with 5 in total and 3
    // from today, 2 remain, so a close of 3 is refused here but passes on other markets. The min
    // keeps the unsigned subtraction from wrapping.
    refused = !have || (todayMarket ? total - std::min(today, total) < o.Qty : total < o.Qty);
  } else if (o.Offset == 'T') {
    refused = !have || today < o.Qty;
  } else {
    return true;
  }
  if (!refused) return true;
  const wchar_t* text;
  if (o.Direct == 'B') {
    text = o.Offset == 'C' ? Text(L"平卖仓失败，仓位不足！", L"平賣倉失敗，倉位不足！",
                                  L"Failed to close the sell position, insufficient position!")
                           : Text(L"买入平今失败，仓位不足！", L"買入平今失敗，倉位不足！",
                                  L"Failed to close sell today position, insufficient position!");
  } else {
    text = o.Offset == 'C' ? Text(L"平买仓失败，仓位不足！", L"平買倉失敗，倉位不足！",
                                  L"Failed to close the buy position, insufficient position!")
                           : Text(L"卖出平今失败，仓位不足！", L"賣出平今失敗，倉位不足！",
                                  L"Failed to close buy today position, insufficient position!");
  }
  BookingLog(quant::WFormat(L"[INFO][%d]: %llu, %ls", sid, static_cast<unsigned long long>(o.BarTime), text), 'Y');
  return false;
}

// ---- Booking ----

bool CStrategy::BookSignalOrder(SignalOrder* order) {
  if (!order || order->Qty == 0) return false;
  // Held until the end, so other threads never see a fill without its position and statistics. The
  // methods called below lock it again, which needs a recursive mutex.
  Lock lock(sim_.TradeLock);
  if (sim_.Stats.InitialFunds == 0) return false;
  // The first order of a run only starts the limits. Later ones are checked, and any code other
  // than 0 refuses the order before it has a number or leaves a trace in the journal.
  if (sim_.Journal.empty()) {
    sim_.Limits.StartFrom(*order);
  } else if (const std::int32_t code = sim_.Limits.Check(*order)) {
    std::wstring text;
    switch (code) {
      case 1:
        text = quant::WFormat(L"Exceeded maximum consecutive same-direction opening positions: %d!",
                              sim_.Limits.MaxConsecutive);
        break;
      case 2:
        text = quant::WFormat(L"Max entries per candle [%d] exceeded for this direction!", sim_.Limits.MaxPerBar);
        break;
      case 3:
        text = L"No reverse opening is allowed on the same candle!";
        break;
      default:
        text = L"No new opening is allowed on the same candle after closing!";
        break;
    }
    std::uint8_t runMode;
    {
      // The data lock is taken inside the trade lock. Code that needs both has to take them in
      // this order, or two threads can block each other.
      Lock data(dataLock_);
      runMode = config_.RunMode;
    }
    BookingLog(text, 'E', (runMode & 4) != 0);
    return false;
  }
  // Numbered only after the limits have passed, so refused orders use up no number, and before the
  // order is logged and copied into its fill.
  order->OrderId = ++sim_.RunOrderCounter;
  BookingLog(L"(calc)" + FormatOrderLine(*order), 'S');
  // A flat bar that sees an opening is no longer flat.
  if (order->BarTime == sim_.FlatBarTime) {
    bool flat = true;
    // This looks at the positions as they were before the order, so it has to run ahead of
    // UpdateStrategyPosition.
    for (const StrategyPosition& p : sim_.StrategyPositions) flat = flat && p.LongQty == 0 && p.ShortQty == 0;
    if (flat && sim_.FlatRun > 0) {
      --sim_.FlatBars;
      --sim_.FlatRun;
    }
    // A record raised earlier is set back to the current run: if the run went from 5 to 4 just
    // now, the longest run becomes 4 as well. Clearing the flag keeps the next order on this bar
    // from doing it again.
    if (sim_.FlatRunRaised) {
      sim_.LongestFlatRun = sim_.FlatRun;
      sim_.FlatRunRaised = 0;
    }
  }
  // The order of these calls matters. The fill needs the position from before the order, the trade
  // position needs the opening remainders the fill has reduced, the strategy position copies the
  // trade position, and the statistics read both the newest fill and the stored trade position.
  AppendSignalFill(*order);
  UpdateTradePosition(*order);
  UpdateStrategyPosition();
  UpdateTradeStatistics();
  const SignalFill& f = sim_.Journal.back();
  RecalcEquity(order->BarTime);
  AppendEquityPoint(order->BarTime, f.NetProfit, f.Fee, order->TradeDate);
  UpdatePeriodRecords();
  UpdateDailyEquity();
  sim_.FloatStopActive.store(false);
  return true;
}

// Walks from the newest opening back and passes over the first skip lots, so the oldest lots are
// closed first. With remainders of 3 (older) and 4 (newer), a close of 5 has skip 2: it takes 2
// from the newer opening and then all 3 of the older. The remainders are only read here; the
// caller reduces them.
void CStrategy::MatchCoverToOpens(const SignalOrder& close, std::uint64_t need, std::int64_t skip, char side,
                                  std::vector<FillMatch>* out) {
  Lock lock(sim_.TradeLock);
  for (std::size_t i = sim_.Journal.size(); i-- > 0 && need >= 1;) {
    const SignalFill& f = sim_.Journal[i];
    if (f.Order.Offset != 'O' || f.Order.Direct != side || !SameTradeBook(f.Order, close)) continue;
    const std::uint64_t m = f.OpenRemainder;
    // Compared as signed numbers because skip turns negative once the lots to pass over are used
    // up. As an unsigned value it would look huge and end the matching.
    if (skip < static_cast<std::int64_t>(m) && m != 0) {
      std::uint64_t take = skip > 0 ? m - static_cast<std::uint64_t>(skip) : m;
      take = std::min(need, take);
      out->push_back(FillMatch{static_cast<std::uint32_t>(i), take});
      need -= take;
    }
    skip -= static_cast<std::int64_t>(m);
  }
}

double CStrategy::AvgPriceOfNewestOpens(const SignalOrder& book, std::uint64_t n, char side) {
  // An empty rest has no average, and going on would divide by zero.
  if (n == 0) return 0;
  Lock lock(sim_.TradeLock);
  std::uint64_t left = n;
  double sum = 0;
  // Counts what is still open in each opening, newest first, so after a close the remainders must
  // be reduced before this is called.
  for (std::size_t i = sim_.Journal.size(); i-- > 0 && left >= 1;) {
    const SignalFill& f = sim_.Journal[i];
    if (f.Order.Offset != 'O' || f.Order.Direct != side || !SameTradeBook(f.Order, book)) continue;
    const std::uint64_t remainder = f.OpenRemainder;
    const std::uint64_t take = std::min(remainder, left);
    sum += static_cast<double>(take) * f.Order.Price;
    left -= take;
  }
  return sum / static_cast<double>(n);
}

void CStrategy::AppendSignalFill(const SignalOrder& o) {
  Lock lock(sim_.TradeLock);
  const ContractCost k = GetContractCost(KV_FIELD(o, Cont));
  const auto q32 = static_cast<std::uint32_t>(o.Qty);
  const double q = static_cast<double>(o.Qty), p = o.Price, s = k.ContractSize;
  TradePosition before{};
  // UpdateTradePosition hasn't run yet, so this is the position before the fill, whose old total
  // and average the close profit needs. If there is none, the zeroed record stands for an empty
  // position.
  FindTradePosition(KV_FIELD(o, UserNo), KV_FIELD(o, Cont), o.Hedge, &before);
  SignalFill f;
  std::memset(&f, 0, sizeof f);
  f.Order = o;
  f.Fee = FeeOf(k, o.Offset, q32, p);
  f.Margin = BookOpens(o.Offset) ? MarginOf(k, q32, p) : 0;
  f.Turnover = q * p * s;
  // Slippage is kept as a figure of its own and isn't taken off the net profit below.
  f.SlippageCost = q * k.SlippageTicks * k.PriceTick * s;
  double closeProfit = 0;
  std::vector<FillMatch> matches;
  if (BookCloses(o.Offset) && (o.Direct == 'B' || o.Direct == 'S')) {
    const bool shorts = o.Direct == 'B';  // a buy closes shorts
    const std::uint64_t today = shorts ? before.ShortTodayQty : before.LongTodayQty;
    const std::uint64_t total = shorts ? before.ShortQty : before.LongQty;
    const double average = shorts ? before.ShortPrice : before.LongPrice;
    const char openSide = shorts ? 'S' : 'B';
    // With 3 earlier lots and 4 from today, a 'T' of 1 skips 3 and takes the oldest of today's,
    // while a 'C' of 1 skips 6 and takes the oldest of all. Signed, since a close larger than the
    // position gives a negative skip.
    const std::int64_t skip =
        static_cast<std::int64_t>(o.Offset == 'T' ? today : total) - static_cast<std::int64_t>(o.Qty);
    MatchCoverToOpens(o, o.Qty, skip, openSide, &matches);
    // Has to come before the average of the rest is taken, or the lots just closed would still
    // count as open.
    for (const FillMatch& m : matches) sim_.Journal[m.OpenIndex].OpenRemainder -= m.Qty;
    const double a = static_cast<double>(total);
    const std::uint64_t rest = total >= o.Qty ? total - o.Qty : 0;
    const double r = static_cast<double>(rest);
    const double v = AvgPriceOfNewestOpens(o, rest, openSide);
    // The cost of the closed lots is the cost of the whole position less that of the rest. Longs
    // of 3 at 100 and 4 at 110 cost 740; closing 5 at 120 leaves 2 at 110, or 220, so 600 - 520 =
    // 80, and with size 10 the profit is 800.
    closeProfit = shorts ? (a * average - r * v - q * p) * s : (q * p - (a * average - r * v)) * s;
  }
  f.CoverProfit = closeProfit;
  f.NetProfit = closeProfit - f.Fee;
  if (BookOpens(o.Offset)) {
    f.OpenRemainder = o.Qty;
  } else if (!matches.empty()) {
    // The array belongs to the journal entry from here on. Fills without matches keep the null
    // pointer and zero count from the memset.
    f.Matches = new FillMatch[matches.size()];
    std::memcpy(f.Matches, matches.data(), matches.size() * sizeof(FillMatch));
    f.MatchCount = matches.size();
  }
  sim_.Journal.push_back(f);
}

void CStrategy::UpdateTradePosition(const SignalOrder& o) {
  Lock lock(sim_.TradeLock);
  const std::string account = KV_FIELD(o, UserNo), contract = KV_FIELD(o, Cont);
  double last = GetLastPrice(contract);
  // Without a last price the fill's own price stands in, since NaN would spread into the margins
  // and the floating profit.
  if (std::isnan(last)) last = o.Price;
  const ContractCost k = GetContractCost(contract);
  const double s = k.ContractSize;
  TradePosition t;
  if (!FindTradePosition(account, contract, o.Hedge, &t)) {
    std::memset(&t, 0, sizeof t);
    quant::CopyText(t.UserNo, sizeof t.UserNo, account);
    quant::CopyText(t.Cont, sizeof t.Cont, contract);
    t.Hedge = o.Hedge;
  }
  const std::uint64_t q = o.Qty;
  // Packed fields: worked on as copies of one side.
  const bool longSide = o.Direct == 'S' ? BookCloses(o.Offset) : !BookCloses(o.Offset);
  // An opening buy and a closing sell work on the long side, an opening sell and a closing buy on
  // the short side.
  std::uint64_t total = longSide ? t.LongQty : t.ShortQty;
  std::uint64_t today = longSide ? t.LongTodayQty : t.ShortTodayQty;
  double average = longSide ? t.LongPrice : t.ShortPrice;
  const bool sides = o.Direct == 'B' || o.Direct == 'S';
  if (BookCloses(o.Offset) && sides) {
    total = total >= q ? total - q : 0;
    // Recalculated from the openings still left, because closes use the oldest lots first: 3 at
    // 100 and 4 at 110 average about 105.71, but after a close of 5 the 2 that remain average 110.
    average = AvgPriceOfNewestOpens(o, total, longSide ? 'B' : 'S');
    if (o.Offset == 'T') {
      today = today >= q ? today - q : 0;
    } else {
      // An ordinary close uses the earlier lots first, so today's count drops only when the total
      // falls below it: 7 with 4 from today becomes 5 with 4 after closing 2, but 2 with 2 after
      // closing 5.
      today = std::min(total, today);
    }
  } else if (BookOpens(o.Offset) && sides) {
    // Uses the old total, so it must stand before the additions. The divisor can't be 0 because
    // BookSignalOrder refuses an order without quantity.
    average = (static_cast<double>(q) * o.Price + static_cast<double>(total) * average) / static_cast<double>(q + total);
    total += q;
    today += q;
  }
  if (longSide) {
    t.LongQty = total;
    t.LongTodayQty = today;
    t.LongPrice = average;
  } else {
    t.ShortQty = total;
    t.ShortTodayQty = today;
    t.ShortPrice = average;
  }
  // Both sides are valued anew at the last price, unlike the margin in the fill, which keeps the
  // fill's own price.
  if (k.MarginMode == 1) {
    t.LongMargin = static_cast<double>(t.LongQty) * k.MarginValue;
    t.ShortMargin = static_cast<double>(t.ShortQty) * k.MarginValue;
  } else {
    t.LongMargin = s * last * static_cast<double>(t.LongQty) * k.MarginValue;
    t.ShortMargin = s * last * static_cast<double>(t.ShortQty) * k.MarginValue;
  }
  t.LongFloatProfit = (last - t.LongPrice) * static_cast<double>(t.LongQty) * s;
  t.ShortFloatProfit = (t.ShortPrice - last) * static_cast<double>(t.ShortQty) * s;
  t.FloatProfit = t.LongFloatProfit + t.ShortFloatProfit;
  t.Fees += FeeOf(k, o.Offset, static_cast<std::uint32_t>(q), o.Price);
  StoreTradePosition(t);
}

void CStrategy::UpdateStrategyPosition() {
  Lock lock(sim_.TradeLock);
  if (sim_.Journal.empty()) return;
  const SignalFill& f = sim_.Journal.back();
  const SignalOrder& o = f.Order;
  const BarPoint point{static_cast<std::int32_t>(o.BarIndex), o.TradeDate, o.BarTime, o.Price};
  TradePosition t;
  const bool haveTrade = FindTradePosition(KV_FIELD(o, UserNo), KV_FIELD(o, Cont), o.Hedge, &t);
  StrategyPosition* sp = nullptr;
  for (StrategyPosition& p : sim_.StrategyPositions)
    if (p.Hedge == o.Hedge && std::strncmp(p.UserNo, o.UserNo, sizeof p.UserNo) == 0 &&
        std::strncmp(p.Cont, o.Cont, sizeof p.Cont) == 0)
      sp = &p;
  // Quantities, prices and margins are replaced by those of the trade position, while fees and
  // close profit are added up fill by fill.
  auto copyTrade = [&](StrategyPosition& p) {
    if (haveTrade) {
      p.LongQty = t.LongQty;
      p.ShortQty = t.ShortQty;
      p.LongPrice = t.LongPrice;
      p.ShortPrice = t.ShortPrice;
      p.LongMargin = t.LongMargin;
      p.ShortMargin = t.ShortMargin;
      p.FloatProfit = t.FloatProfit;
    }
    p.Fees += f.Fee;
    p.CoverProfit += f.CoverProfit;
  };
  // The highest and lowest price start again from the fill price at every opening, also when it
  // adds to an open position.
  auto entered = [&](StrategyPosition& p) {
    if (o.Direct == 'B') {
      p.LastLongEntryBar = static_cast<std::int32_t>(o.BarIndex);
      p.LongEntryPrice = p.LongHighest = p.LongLowest = o.Price;
    } else if (o.Direct == 'S') {
      p.LastShortEntryBar = static_cast<std::int32_t>(o.BarIndex);
      p.ShortEntryPrice = p.ShortHighest = p.ShortLowest = o.Price;
    }
  };
  if (BookOpens(o.Offset)) {
    if (sp) {
      // Must be tested before copyTrade writes the new quantities, or the position would never
      // look flat here and the first entry would stay that of an earlier trade.
      if (sp->LongQty == 0 && sp->ShortQty == 0) sp->FirstEntry = point;
      sp->LastEntry = point;
      entered(*sp);
      copyTrade(*sp);
      return;
    }
    StrategyPosition p;
    std::memset(&p, 0, sizeof p);
    std::memcpy(p.UserNo, o.UserNo, sizeof p.UserNo);
    std::memcpy(p.Cont, o.Cont, sizeof p.Cont);
    p.Hedge = o.Hedge;
    p.FirstEntry = p.LastEntry = point;
    // The memset would leave bar 0, so -1 is written to say that there has been no such bar.
    p.LastExit = BarPoint{-1, 0, 0, 0};
    p.LastLongEntryBar = p.LastShortEntryBar = -1;
    entered(p);
    copyTrade(p);
    sim_.StrategyPositions.push_back(p);
    return;
  }
  if (!BookCloses(o.Offset) || !sp) return;
  sp->LastExit = point;
  copyTrade(*sp);
  // Entry data is cleared only when both sides are empty. The last exit set above stays.
  if (sp->LongQty + sp->ShortQty == 0) {
    sp->LastLongEntryBar = sp->LastShortEntryBar = -1;
    sp->LongEntryPrice = sp->LongHighest = sp->LongLowest = 0;
    sp->ShortEntryPrice = sp->ShortHighest = sp->ShortLowest = 0;
    sp->FirstEntry = sp->LastEntry = BarPoint{-1, 0, 0, 0};
  }
}

void CStrategy::UpdateTradeStatistics() {
  Lock lock(sim_.TradeLock);
  if (sim_.Journal.empty()) return;
  const SignalFill& f = sim_.Journal.back();
  const SignalOrder& o = f.Order;
  TradePosition t;
  // Leaves every total untouched when the book has no stored position, which is why
  // UpdateTradePosition has to run first.
  if (!FindTradePosition(KV_FIELD(o, UserNo), KV_FIELD(o, Cont), o.Hedge, &t)) return;
  TradeStatistics& s = sim_.Stats;
  const double n = f.NetProfit;
  // The net profit is after fees, so an opening with a fee of 6 counts as a loss of 6.
  if (n > 0) s.GrossProfit += n;
  if (n < 0) s.GrossLoss += -n;
  s.NetProfitSum += n;
  if (BookCloses(o.Offset)) {
    t.NetProfit += n;
    // A trip ends when both sides are flat, and d is what the closing fills since the previous
    // flat point have earned. Closes of +500 and -200 that end flat make one winning trip of 300.
    // NetProfitAtFlat then moves up so that the next trip starts from 0.
    const double d = t.NetProfit - t.NetProfitAtFlat;
    if (t.LongQty == 0 && t.ShortQty == 0) {
      t.NetProfitAtFlat = t.NetProfit;
      if (d > 0) {
        ++s.WinTrips;
        ++sim_.WinStreak;
        sim_.LossStreak = 0;
        if (d > s.LargestWin) s.LargestWin = d;
        if (sim_.WinStreak > s.LongestWinStreak) s.LongestWinStreak = sim_.WinStreak;
      } else if (d < 0) {
        ++s.LossTrips;
        ++sim_.LossStreak;
        sim_.WinStreak = 0;
        if (-d > s.LargestLoss) s.LargestLoss = -d;
        if (sim_.LossStreak > s.LongestLossStreak) s.LongestLossStreak = sim_.LossStreak;
      } else {
        // An even trip leaves both streaks as they are.
        ++s.EvenTrips;
      }
      ++s.Trips;
      // Every trip that didn't lose counts as won: 5 wins, 1 even and 4 losses give 0.6. The count
      // was raised just before, so the divisor is at least 1.
      s.WinRatio = static_cast<float>(static_cast<double>(s.Trips - s.LossTrips) / static_cast<double>(s.Trips));
      if ((o.Direct == 'B' || o.Direct == 'S') && s.EquityAtLastTrip != 0) {
        const double r = static_cast<float>(s.Equity / s.EquityAtLastTrip - 1);
        if (d > 0) s.WinTripReturns += r;
        if (d < 0) s.LossTripReturns += r;
        s.EquityAtLastTrip = s.Equity;
      }
      sim_.TripResults.push_back(d);
    }
    // The position was worked on as a copy, so it is stored after partial closes too, or their
    // profit would be missing when the trip ends.
    StoreTradePosition(t);
  } else if (BookOpens(o.Offset)) {
    s.OpenedQty += static_cast<std::int32_t>(o.Qty);
    ++s.OpeningFills;
  }
  // Keeps the largest fall from the peak, not the current one: running sums of 500, 200 and 400
  // leave a peak of 500 and a fall of 300.
  if (s.NetProfitSum > s.NetProfitPeak) {
    s.NetProfitPeak = s.NetProfitSum;
  } else if (s.NetProfitPeak - s.NetProfitSum > s.NetProfitFall) {
    s.NetProfitFall = s.NetProfitPeak - s.NetProfitSum;
    s.NetProfitFallTime = o.BarTime;
    s.NetProfitFallRatio = static_cast<float>(s.NetProfitFall / s.PeakEquity);
  }
  s.CoverProfitSum += f.CoverProfit;
  s.TurnoverSum += f.Turnover;
  s.FeeSum += f.Fee;
  s.SlippageSum += f.SlippageCost;
}

}  // namespace korvane::strategyhost
