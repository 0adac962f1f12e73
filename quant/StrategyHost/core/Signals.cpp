// The strategy's four signals, matched at once in the simulated account and,
// in the continuous phase, sent as real orders: their price and quantity
// preparation, the split of a close into today's and earlier positions,
// the match itself, the trade mark and the stop price.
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

// On these two exchanges MatchSignal keeps a close of today's lots as 'T'; elsewhere it books it
// as 'C'.
bool OrderCloseTodayMarket(const std::string& contract) {
  return contract.compare(0, 5, "SHFE|") == 0 || contract.compare(0, 4, "INE|") == 0;
}

bool OrderTickMultiple(double price, double tick) {
  if (tick <= 0) return true;
  const double r = std::fmod(price, tick);
  // The remainder of a true multiple can land just under tick instead of at 0: fmod(0.3, 0.1)
  // gives a hair less than 0.1, which the second test accepts. A tick of 0 or less lets every
  // price pass.
  return std::fabs(r) < 1e-6 || std::fabs(r - tick) < 1e-6;
}

bool QuoteFieldValue(const QuoteRecord& q, int id, double* out) {
  const TQuoteField& f = q.Head.Snapshot.Fields[id];
  if (!f.Set) return false;
  std::memcpy(out, f.Value, sizeof *out);
  return true;
}

// Commodity types whose zero price stays zero (spreads, options and the like).
bool KeepsZeroPrice(char type) {
  // The test for 0 matters because strchr also finds the terminator: an unknown contract, whose
  // type is 0, would otherwise count as one that keeps its zero price.
  return type != 0 && std::strchr("DEGMSUmsy", type) != nullptr;
}

// A close of `lq` lots of a position with `yesterday` and `today` lots:
// yesterday's lots first ('C'), then today's ('T'), never more than there is.
std::vector<CStrategy::CoverSplitEntry> YesterdayFirst(std::uint64_t yesterday, std::uint64_t today,
                                                       std::uint32_t lq) {
  // With 3 lots of yesterday and 4 of today, a close of 2 gives 2 'C', of 5 gives 3 'C' and 2 'T',
  // and of 9 gives 3 'C' and 4 'T'. An entry can hold 0 lots, which the callers skip.
  if (yesterday >= lq) return {{lq, 'C'}};
  if (yesterday + today >= lq)
    return {{static_cast<std::uint32_t>(yesterday), 'C'}, {static_cast<std::uint32_t>(lq - yesterday), 'T'}};
  return {{static_cast<std::uint32_t>(yesterday), 'C'}, {static_cast<std::uint32_t>(today), 'T'}};
}

}  // namespace

// ---- Signals ----

void CStrategy::PrepareOrderPrice(const std::string& contract, char side, std::uint32_t* qty, double* price) {
  const ContractRecord* c = FindContract(contract);
  const char type = c ? c->CommodityType : 0;
  // The steps depend on their order. A zero price is first replaced by the last price, the default
  // quantity is worked out from that, and slippage comes last, so it does not affect the quantity.
  // If the last price is NaN, the price stays as given.
  if (std::fabs(*price) < 1e-6 && !KeepsZeroPrice(type)) {
    const double last = GetLastPrice(contract);
    if (!std::isnan(last)) *price = last;
  }
  if (*qty == 0) DefaultOrderQty(qty, *price);
  if (*price == 0) return;
  const ContractCost k = GetContractCost(contract);
  // Two ticks of slippage at a tick of 0.5 make 1.0, so a buy at 100 goes to 101 and a sell to 99.
  const double slip = k.SlippageTicks * k.PriceTick;
  *price = side == 'B' ? *price + slip : *price - slip;
}

void CStrategy::DefaultOrderQty(std::uint32_t* qty, double price) {
  char mode;
  std::int32_t qtyValue, minQty;
  double ratio, money;
  {
    Lock lock(dataLock_);
    mode = config_.QtyMode;
    qtyValue = config_.QtyValue;
    minQty = config_.MinQty;
    ratio = config_.RatioValue;
    money = config_.MoneyValue;
  }
  if (mode == 'M') {
    // Fixed money: 100000 at a price of 3500 gives 28 lots, the fraction cut off. If the smallest
    // order costs more than the money, as 2 lots at 3500 against 5000, the quantity becomes 0.
    if (minQty * price > money) {
      WriteLog(quant::WFormat(Text(L"请确保您设置的默认下单量对应的固定资金%.2f不小于当前委托价%.6f与您设置的最小下单量 %d 的乘积！",
                                   L"請確保您設置的默認下單量對應的固定資金%.2f不小於當前委托價%.6f與您設置的最小下單量 %d 的乘積！",
                                   L"Please make sure that the fixed capital %.2f corresponding to the default order "
                                   L"amount you set is not less than the product of the current commission price %.6f "
                                   L"and the minimum order amount you set %d!"),
                              money, price, minQty),
               'E');
      *qty = 0;
    } else if (price > 1e-8) {
      *qty = static_cast<std::uint32_t>(std::trunc(money / price));
    }
  } else if (mode == 'Q') {
    if (static_cast<std::uint32_t>(qtyValue) < static_cast<std::uint32_t>(minQty)) {
      WriteLog(quant::WFormat(Text(L"请确保您设置的默认下单量 %d 对应的手数不小于您设置的最小下单量 %d！",
                                   L"請確保您設置的默認下單量 %d 對應的手數不小於您設置的最小下單量！",
                                   L"Please make sure that the lot size corresponding to the default order amount %d "
                                   L"you set is not less than the minimum order amount %d you set! "),
                              qtyValue, minQty),
               'E');
    } else {
      *qty = static_cast<std::uint32_t>(qtyValue);
    }
  } else if (mode == 'R') {
    // A share of the available funds: 10 percent of 200000 at a price of 4000 gives 5 lots. A
    // price of practically 0 leaves the quantity alone and avoids the division.
    if (price > 1e-8) {
      double available;
      {
        Lock lock(sim_.TradeLock);
        available = sim_.Stats.Available;
      }
      *qty = static_cast<std::uint32_t>(std::trunc(ratio / 100 * available / price));
    }
  }
}

// Appends the parts of a close to out. An automatic split, kind 'A', takes its counts from the
// account's position if useAccount and the other conditions hold, otherwise from the simulated
// position. side names the position being closed, 'B' for longs and 'S' for shorts, so it is the
// opposite of the trade's direction.
void CStrategy::SplitCoverQty(std::vector<CoverSplitEntry>* out, const std::string& account,
                              const std::string& contract, std::uint32_t n, char side, char hedge, char kind,
                              bool useAccount) {
  if (n < 1) return;
  const ContractRecord* c = FindContract(contract);
  if (!c) return;
  const char coverMode = c->CoverMode;
  std::uint64_t y = 0, t = 0;
  if (useAccount && kind == 'A' && IsStrategyAccount(account) && RunPhase() == 'C' && coverMode == 'T') {
    StrategyPositionRecord p;
    // If no account position is found, y and t stay 0 and the result is two entries of 0 lots, so
    // callers send no live order.
    if (FindAccountPosition(account, contract, side, hedge, &p)) {
      const std::int64_t total = p.PositionQty, pre = p.PrePositionQty;
      y = pre > 0 ? static_cast<std::uint64_t>(pre) : 0;
      t = total > pre ? static_cast<std::uint64_t>(total - pre) : 0;
    }
  } else if (coverMode == 'T' && kind == 'A') {
    TradePosition p;
    if (!FindTradePosition(account, contract, hedge, &p)) return;
    if (side == 'B') {
      const std::uint64_t total = p.LongQty;
      t = p.LongTodayQty;
      // Capping t at total keeps the unsigned subtraction from wrapping if today's lots exceed the
      // position.
      y = total - std::min(t, total);
    } else if (side == 'S') {
      const std::uint64_t total = p.ShortQty;
      t = p.ShortTodayQty;
      y = total - std::min(t, total);
    }
  } else {
    // An explicit kind, or a cover mode other than 'T', is neither divided nor compared with the
    // position; 'T' passes only in cover mode 'T'.
    out->push_back({n, coverMode == 'T' && kind == 'T' ? 'T' : 'C'});
    return;
  }
  if (y >= n && y >= 1) {
    out->push_back({n, 'C'});
  } else if (y + t >= n) {
    out->push_back({static_cast<std::uint32_t>(y), 'C'});
    out->push_back({static_cast<std::uint32_t>(n - y), 'T'});
  } else {
    out->push_back({static_cast<std::uint32_t>(y), 'C'});
    out->push_back({static_cast<std::uint32_t>(t), 'T'});
  }
}

void CStrategy::MarkTrade(const std::string& contract, char direct, char offset, std::uint64_t qty, double price) {
  BarEntry bar;
  // A mark needs a bar to sit on and the bar trigger to be set; unless both are there, the trade
  // goes unmarked.
  if (!GetLastBar(DefaultBarKey(), &bar) || !(TriggerWay() & kTriggerBars)) return;
  TradeMarkBody m;
  std::memset(&m, 0, sizeof m);
  m.StrategyId = args_.StrategyId;
  quant::CopyText(m.StrategyName, sizeof m.StrategyName, args_.Name);
  m.MarkCount = 1;
  m.Mark.BarIndex = bar.Bar.Index;
  quant::CopyText(m.Mark.Cont, sizeof m.Mark.Cont, contract);
  m.Mark.Direct = direct;
  m.Mark.Offset = offset;
  m.Mark.Price = price;
  m.Mark.Qty = qty;
  SendTradeMark(m);
}

// Takes a reference from the quote, moves it Points ticks up for a buy or down for a sell, and
// holds it within the limits. 0 means no price: PriceType 3 returns it at once, and a missing
// quote value returns it after a log line.
double CStrategy::CalcStopPrice(char direct, double tick, const StopPointEntry& entry, const QuoteRecord& q) {
  enum { kLast = 4, kUpper = 9, kLower = 10, kBid = 17, kAsk = 19 };
  if (entry.PriceType == 3) return 0;
  double upper = 0, lower = 0;
  const bool haveUpper = QuoteFieldValue(q, kUpper, &upper), haveLower = QuoteFieldValue(q, kLower, &lower);
  const wchar_t* noPrice =
      Text(L"止损止盈出错，没有最新价!", L"止損止盈出錯，沒有最新價", L"Stop loss or profit error, no latest price!");
  if (entry.PriceType == 4) {
    const bool have = direct == 'B' ? haveUpper : haveLower;
    if (!have) WriteLog(noPrice, 'E');
    return !have ? 0 : direct == 'B' ? upper : lower;
  }
  int field = kLast;
  // Type 1 takes the other side's quote, the ask for a buy and the bid for a sell; type 2 takes
  // the own side; the remaining types use the last price.
  if (entry.PriceType == 1) field = direct == 'B' ? kAsk : kBid;
  if (entry.PriceType == 2) field = direct == 'B' ? kBid : kAsk;
  double ref = 0;
  // Every missing reference is told, not only a missing last price: the
  // script learns why no stop order came.
  if (!QuoteFieldValue(q, field, &ref) || !(ref > 0)) {
    WriteLog(noPrice, 'E');
    return 0;
  }
  double price = direct == 'B' ? ref + entry.Points * tick : ref - entry.Points * tick;
  // A buy at reference 100 with 3 points of 0.5 comes to 101.5, and an upper limit of 101 brings
  // it down to 101. The opposite limit is looked at only when this first one is set.
  if (direct == 'B' && haveUpper) {
    const double m = std::min(price, upper);
    price = haveLower && m <= lower ? lower : m;
  } else if (direct != 'B' && haveLower) {
    const double m = std::max(price, lower);
    price = haveUpper && m >= upper ? upper : m;
  }
  return price;
}

// Turns a position round: shorts are bought back first, then qty lots are opened in full, without
// subtracting those covered. A live order follows only what the simulated match accepted.
void CStrategy::Buy(const std::string& accountText, const std::string& contractText, std::uint32_t qty, double price,
                    bool cover, char hedge) {
  const int sid = static_cast<int>(args_.StrategyId);
  std::int8_t direct;
  {
    Lock lock(dataLock_);
    direct = config_.Direct;
  }
  if (direct == 2) {
    WriteLog(quant::WFormat(L"[INFO][%d]: %ls", sid,
                            Text(L"多头下单失败，交易方向仅支持空头！", L"多頭下單失敗，交易方向僅支持空頭",
                                 L"Failed to go long. Only going short is allowed!")),
             'Y');
    return;
  }
  const std::string contract = GetUnderlyingContract(contractText);
  const ContractRecord* c = FindContract(contract);
  if (!c) return;
  const std::string account = AccountOf(accountText);
  PrepareOrderPrice(contract, 'B', &qty, &price);
  if (!OrderTickMultiple(price, c->PriceTick)) {
    WriteLog(quant::WFormat(L"[ERROR][%d]: %ls", sid,
                            Text(L"非最小变动价位倍数!", L"非最小變動價位倍數!", L"Not a multiple of the tick size!")),
             'E');
    return;
  }
  const bool debug = !BatchMode();
  const std::int64_t l = CoverableQty(account, contract, 'B', qty, price, hedge);
  if (l > 0) {
    const auto lq = static_cast<std::uint32_t>(l);
    if (c->CoverMode == 'T' || c->CoverMode == 'C') {
      // In cover modes 'T' and 'C' the shorts are closed only on request; without it the opening
      // below still goes ahead. Other modes close them whatever cover says.
      if (cover) {
        std::vector<CoverSplitEntry> split;
        if (c->CoverMode == 'T') {
          TradePosition p;
          if (FindTradePosition(account, contract, hedge, &p)) {
            const std::uint64_t total = p.ShortQty, today = p.ShortTodayQty;
            split = YesterdayFirst(total - std::min(today, total), today, lq);
          }
        } else {
          split.push_back({lq, 'C'});
        }
        std::uint32_t sum = 0;
        for (const CoverSplitEntry& e : split) {
          // sum counts matched lots alone, so a refused part does not stop the next one and adds
          // nothing to the live close.
          if (e.Qty == 0 || !MatchSignal(account, contract, '2', '0', 'B', e.Offset, hedge, price, e.Qty)) continue;
          sum += e.Qty;
          if (debug)
            QueueLogLine(quant::FormatString("Buy_Cover_inner: %s,%s,%f,%d", account.c_str(), contract.c_str(), price,
                                             static_cast<int>(e.Qty)));
        }
        if (sum != 0) {
          std::vector<CoverSplitEntry> live;
          // Divided anew, since the account's split between today and yesterday can differ from
          // the simulated one: 4 'C' and 2 'T' matched here may go out as 6 'C'.
          SplitCoverQty(&live, account, contract, sum, 'S', hedge, 'A', true);
          for (const CoverSplitEntry& e : live)
            if (e.Qty != 0) SendLiveOrder(account, contract, '2', '0', 'B', e.Offset, hedge, price, e.Qty);
        }
      }
    } else if (MatchSignal(account, contract, '2', '0', 'B', 'C', hedge, price, lq)) {
      if (debug)
        QueueLogLine(quant::FormatString("Buy_Cover_outer: %s,%s,%f,%d", account.c_str(), contract.c_str(), price,
                                         static_cast<int>(lq)));
      // The match books 'C', while the live order carries 'N' in these modes.
      SendLiveOrder(account, contract, '2', '0', 'B', 'N', hedge, price, lq);
    }
  }
  // Comes after the cover, so a shortage of funds stops the opening and leaves the close in place.
  if (!CanOpenWithFunds(contract, qty, price)) {
    WriteLog(Text(L"开仓失败，资金不足", L"開倉失敗，資金不足！", L"Failed to Open a Position due to fund shortage!"), 'Y');
    return;
  }
  if (MatchSignal(account, contract, '2', '0', 'B', 'O', hedge, price, qty)) {
    if (debug)
      QueueLogLine(quant::FormatString("Buy_Open: %s,%s,%f,%u", account.c_str(), contract.c_str(), price, qty));
    SendLiveOrder(account, contract, '2', '0', 'B', 'O', hedge, price, qty);
  }
}

// The mirror of Buy: longs are sold first, then qty shorts are opened in full. Direct 1 blocks it,
// where 2 blocks Buy.
void CStrategy::SellShort(const std::string& accountText, const std::string& contractText, std::uint32_t qty,
                          double price, bool cover, char hedge) {
  const int sid = static_cast<int>(args_.StrategyId);
  std::int8_t direct;
  {
    Lock lock(dataLock_);
    direct = config_.Direct;
  }
  if (direct == 1) {
    WriteLog(quant::WFormat(L"[INFO][%d]: %ls", sid,
                            Text(L"空头下单失败，交易方向仅支持多头！", L"空頭下單失敗，交易方向僅支持多頭！",
                                 L"Failed to go short. Only going long is allowed!")),
             'Y');
    return;
  }
  const std::string contract = GetUnderlyingContract(contractText);
  const ContractRecord* c = FindContract(contract);
  if (!c) return;
  const std::string account = AccountOf(accountText);
  // The price as given is checked, then prepared.
  if (!OrderTickMultiple(price, c->PriceTick)) {
    WriteLog(quant::WFormat(L"[ERROR][%d]: %ls", sid,
                            Text(L"非最小变动价位倍数!", L"非最小變動價位倍數!", L"Not a multiple of the tick size!")),
             'E');
    return;
  }
  // A zero price passes the test above and is filled in here; slippage too is taken off after the
  // test, whereas Buy tests the prepared price.
  PrepareOrderPrice(contract, 'S', &qty, &price);
  const bool debug = !BatchMode();
  const std::int64_t l = CoverableQty(account, contract, 'S', qty, price, hedge);
  if (l > 0) {
    const auto lq = static_cast<std::uint32_t>(l);
    if (c->CoverMode == 'T' || c->CoverMode == 'C') {
      if (cover) {
        std::vector<CoverSplitEntry> split;
        if (c->CoverMode == 'T') {
          TradePosition p;
          if (FindTradePosition(account, contract, hedge, &p)) {
            const std::uint64_t total = p.LongQty, today = p.LongTodayQty;
            split = YesterdayFirst(total - std::min(today, total), today, lq);
          }
        } else {
          split.push_back({lq, 'C'});
        }
        std::uint32_t sum = 0;
        for (const CoverSplitEntry& e : split) {
          if (e.Qty == 0 || !MatchSignal(account, contract, '2', '0', 'S', e.Offset, hedge, price, e.Qty)) continue;
          sum += e.Qty;
          if (debug)
            QueueLogLine(quant::FormatString("SellShort_Cover_inner: %s,%s,%f,%d", account.c_str(), contract.c_str(),
                                             price, static_cast<int>(e.Qty)));
        }
        if (sum != 0) {
          std::vector<CoverSplitEntry> live;
          // 'B' is the side of the longs being closed, although the orders themselves trade 'S'.
          SplitCoverQty(&live, account, contract, sum, 'B', hedge, 'A', true);
          for (const CoverSplitEntry& e : live)
            if (e.Qty != 0) SendLiveOrder(account, contract, '2', '0', 'S', e.Offset, hedge, price, e.Qty);
        }
      }
    } else if (MatchSignal(account, contract, '2', '0', 'S', 'C', hedge, price, lq)) {
      if (debug)
        QueueLogLine(quant::FormatString("SellShort_Cover_outer: %s,%s,%f,%d", account.c_str(), contract.c_str(),
                                         price, static_cast<int>(lq)));
      SendLiveOrder(account, contract, '2', '0', 'S', 'N', hedge, price, lq);
    }
  }
  if (!CanOpenWithFunds(contract, qty, price)) {
    WriteLog(Text(L"开仓失败，资金不足", L"開倉失敗，資金不足！", L"Failed to Open a Position due to fund shortage!"), 'Y');
    return;
  }
  if (MatchSignal(account, contract, '2', '0', 'S', 'O', hedge, price, qty)) {
    if (debug)
      QueueLogLine(quant::FormatString("SellShort_Open: %s,%s,%f,%u", account.c_str(), contract.c_str(), price, qty));
    SendLiveOrder(account, contract, '2', '0', 'S', 'O', hedge, price, qty);
  }
}

namespace {

// The side a close trades ('B' buys back shorts, 'S' sells longs) and the
// side of the positions it closes.
struct CloseSides {
  char Trade;
  char Position;
  const char* DebugName;  // null: no debug line
};

}  // namespace

// Carries both BuyToCover and Sell. Nothing is opened here and Direct is not consulted; the price
// and funds checks end the call before anything is booked.
static void CloseSignal(CStrategy& e, const CloseSides& sides, const std::string& accountText,
                        const std::string& contractText, std::uint32_t qty, double price, char coverOffset, char hedge,
                        char orderType) {
  const std::string contract = e.GetUnderlyingContract(contractText);
  const ContractRecord* c = e.FindContract(contract);
  if (!c) return;
  const std::string account = e.AccountOf(accountText);
  const int sid = static_cast<int>(e.Args().StrategyId);
  // A buy to cover prepares its price as a buy; a sell as a sell.
  e.PrepareOrderPrice(contract, sides.Trade, &qty, &price);
  if (!OrderTickMultiple(price, c->PriceTick)) {
    e.WriteLog(quant::WFormat(L"[ERROR][%d]: %ls", sid,
                              e.Text(L"非最小变动价位倍数!", L"非最小變動價位倍數!", L"Not a multiple of the tick size!")),
               'E');
    return;
  }
  const ContractCost k = e.GetContractCost(contract);
  // Fee mode 2 charges on turnover: 2 lots at 3500 with size 10 make 70000, and a value of 0.0001
  // needs 7. Otherwise the value is per lot, so 2 lots at 3 need 6.
  const double q = k.CoverFeeMode == 2 ? static_cast<double>(qty) * price * k.ContractSize : static_cast<double>(qty);
  if (e.AvailableFunds() < q * k.CoverFeeValue) {
    e.WriteLog(e.Text(L"平仓失败，资金不足", L"平倉失敗，資金不足！", L"Failed to Close a Position due to fund shortage!"),
               'Y');
    return;
  }
  std::vector<CStrategy::CoverSplitEntry> split;
  // false keeps to the simulated account, the one MatchSignal books in; an offset other than 'A'
  // comes back as a single entry.
  e.SplitCoverQty(&split, account, contract, qty, sides.Position, hedge, coverOffset, false);
  std::uint32_t sum = 0;
  for (const auto& s : split) {
    if (s.Qty == 0 || !e.MatchSignal(account, contract, orderType, '0', sides.Trade, s.Offset, hedge, price, s.Qty))
      continue;
    sum += s.Qty;
    if (sides.DebugName && !e.BatchMode())
      e.QueueLogLine(quant::FormatString("%s: %s,%s,%f,%d", sides.DebugName, account.c_str(), contract.c_str(), price,
                                         static_cast<int>(s.Qty)));
  }
  if (sum == 0) return;
  std::vector<CStrategy::CoverSplitEntry> live;
  // Only the matched lots are divided again, this time by the account's own position where that
  // applies.
  e.SplitCoverQty(&live, account, contract, sum, sides.Position, hedge, coverOffset, true);
  for (const auto& s : live)
    if (s.Qty != 0) e.SendLiveOrder(account, contract, orderType, '0', sides.Trade, s.Offset, hedge, price, s.Qty);
}

void CStrategy::BuyToCover(const std::string& account, const std::string& contract, std::uint32_t qty, double price,
                           char coverOffset, char hedge, char orderType) {
  CloseSignal(*this, {'B', 'S', "BuyToCover"}, account, contract, qty, price, coverOffset, hedge, orderType);
}

void CStrategy::Sell(const std::string& account, const std::string& contract, std::uint32_t qty, double price,
                     char coverOffset, char hedge, char orderType) {
  CloseSignal(*this, {'S', 'B', nullptr}, account, contract, qty, price, coverOffset, hedge, orderType);
}

// ---- The match in the simulated account ----

bool CStrategy::MatchSignal(const std::string& account, const std::string& contract, char orderType, char validType,
                            char direct, char offset, char hedge, double price, std::uint32_t qty) {
  SignalOrder o;
  // Fields not set below stay 0, among them BarTime and BarIndex when there is no bar.
  std::memset(&o, 0, sizeof o);
  quant::CopyText(o.UserNo, sizeof o.UserNo, account);
  quant::CopyText(o.Cont, sizeof o.Cont, contract);
  o.OrderType = orderType;
  o.ValidType = validType;
  o.Direct = direct;
  o.Offset = offset == 'T' && !OrderCloseTodayMarket(contract) ? 'C' : offset;
  o.Hedge = hedge;
  o.Price = price;
  o.Qty = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(qty)));
  BarEntry bar;
  if (GetLastBar(DefaultBarKey(), &bar)) {
    o.BarTime = bar.Bar.DateTimeStamp;
    o.TradeDate = bar.Bar.TradeDate;
    o.BarIndex = bar.Bar.Index;
  } else {
    o.TradeDate = 19700101;
  }
  o.StrategyId = args_.StrategyId;
  quant::CopyText(o.StrategyName, sizeof o.StrategyName, args_.Name);
  o.RunPhase = RunPhase();
  // The check and the booking under one hold of the trade lock: a switch of
  // the account comes before both or after both. Their lines are written
  // once the lock is let go.
  std::vector<DeferredLine> lines;
  bool booked;
  {
    Lock trade(sim_.TradeLock);
    // deferredLines_ is a member that points at a local vector, so it is set and cleared inside
    // one hold of the lock; left set, it would dangle once this call returns.
    deferredLines_ = &lines;
    // Opens skip the position check. A close that fails it is never booked, since the && stops
    // there.
    booked = (o.Offset != 'C' && o.Offset != 'T') || CheckCoverPosition(o);
    booked = booked && BookSignalOrder(&o);
    deferredLines_ = nullptr;
  }
  // Runs for a refused order too, before the return, so its lines still reach the log.
  for (const DeferredLine& l : lines) {
    WriteLog(l.Text, l.Level);
    if (l.Alert) SendAlert('W', platform::FromWide(l.Text, platform::kCodePageUtf8));
  }
  if (!booked) return false;
  // The mark carries the offset as asked for, 'T' included, even where o.Offset was changed to
  // 'C'.
  MarkTrade(contract, direct, offset, qty, price);
  return true;
}

}  // namespace korvane::strategyhost
