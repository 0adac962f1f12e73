/*
 * Keeps the books of a simulated futures account in CTP's records and flag characters. ApplyFill
 * is the one function here that changes the account: an opening fill appends a position detail, a
 * closing fill eats into the existing ones, so fills must come in trade order for first in first
 * out to hold. Funds, totals and detail records are computed afresh from the details and the
 * current prices. Used-up details are deleted, and their volume and profit live on in the
 * account's closed map, which PositionTotals adds back in.
 */
#include "Account.h"

#include <algorithm>
#include <cmath>

#include "Wire.h"

namespace simfront {

namespace {

// On these exchanges today's lots close only with the close-today offset, and the totals keep
// today's and earlier lots in separate rows.
bool SeparatesToday(const std::string& exchangeId) { return exchangeId == "SHFE" || exchangeId == "INE"; }

// The price from which by-date profit and margin count: a lot opened today starts at its own
// price, an older one at the previous settlement.
double BasePrice(const PositionDetail& d, const PriceView& p, const std::string& tradingDay) {
  return d.openDate == tradingDay ? d.openPrice : p.preSettlement;
}

}  // namespace

// Offset '3' (close today) takes today's lots on any exchange; the other offsets take them only
// where SeparatesToday is false.
bool ClosesToday(const std::string& exchangeId, char offset, const std::string& tradingDay,
                 const PositionDetail& d) {
  if (d.openDate != tradingDay) return false;
  if (offset == '3') return true;
  return !SeparatesToday(exchangeId);
}

bool ClosesEarlier(const std::string& exchangeId, char offset, const std::string& tradingDay,
                   const PositionDetail& d) {
  return d.openDate != tradingDay && offset != '3';
}

// The direction is that of the held lots, not of the closing order. With 3 earlier lots and 2 of
// today, offset '1' gives 3 on SHFE and 5 on DCE, and offset '3' gives 2 on both. Nothing is taken
// off for orders still waiting.
int ClosableVolume(const Account& a, const std::string& instrumentId, const std::string& exchangeId,
                   char positionDirection, char offset, const std::string& tradingDay) {
  int v = 0;
  for (const PositionDetail& d : a.details) {
    if (d.instrumentId != instrumentId || d.direction != positionDirection) continue;
    // The two tests need opposite results for the open date, so no lot is counted twice.
    if (ClosesToday(exchangeId, offset, tradingDay, d) || ClosesEarlier(exchangeId, offset, tradingDay, d))
      v += d.volume;
  }
  return v;
}

// A fixed part per lot plus a share of turnover: 2 per lot and rate 0.0001 for 3 lots at 4000 with
// multiple 10 give 6 + 12 = 18.
double Fee(const InstrumentSpec& s, double price, int volume) {
  return s.feePerLot * volume + s.feeRate * price * volume * s.record.VolumeMultiple;
}

// The absolute value keeps the margin from turning negative with a price below zero.
double Margin(const InstrumentSpec& s, double price, int volume) {
  return std::fabs(price) * volume * s.record.VolumeMultiple * s.marginRatio;
}

// The fee is charged before the fill is split into open or close, so both pay it. A close needs
// enough closable lots, as ClosableVolume counts them: volume beyond that matches no detail.
void ApplyFill(Account& a, const InstrumentSpec& s, const CThostFtdcTradeField& t, const PriceView& prices,
               const std::string& tradingDay) {
  a.commission += Fee(s, t.Price, t.Volume);
  std::string exchange = sim::FieldText(t.ExchangeID);
  if (t.OffsetFlag == '0') {
    PositionDetail d;
    d.instrumentId = sim::FieldText(t.InstrumentID);
    d.exchangeId = exchange;
    d.direction = t.Direction;
    d.hedge = t.HedgeFlag ? t.HedgeFlag : '1';
    d.openDate = sim::FieldText(t.TradingDay);
    d.tradeId = sim::FieldText(t.TradeID);
    d.volume = t.Volume;
    d.openPrice = t.Price;
    a.details.push_back(d);
    return;
  }
  // A trade closes the opposite side: a buy ('0') reduces short details ('1'), a sell long ones.
  char positionDirection = t.Direction == '0' ? '1' : '0';
  double mult = s.record.VolumeMultiple;
  double sign = positionDirection == '0' ? 1.0 : -1.0;
  int left = t.Volume;
  // Earlier days first, then today, each first in first out.
  for (int pass = 0; pass < 2 && left > 0; ++pass) {
    for (PositionDetail& d : a.details) {
      if (left == 0) break;
      if (d.instrumentId != sim::FieldText(t.InstrumentID) || d.direction != positionDirection || d.volume == 0)
        continue;
      bool eligible = pass == 0 ? ClosesEarlier(exchange, t.OffsetFlag, tradingDay, d)
                                : ClosesToday(exchange, t.OffsetFlag, tradingDay, d);
      if (!eligible) continue;
      int v = std::min(left, d.volume);
      // An earlier long of 2 lots opened at 3900, with previous settlement 3950 and multiple 10,
      // closed at 4000 gives 1000 by date and 2000 by trade.
      double byDate = (t.Price - BasePrice(d, prices, tradingDay)) * v * mult * sign;
      d.closeProfitByDate += byDate;
      d.closeProfitByTrade += (t.Price - d.openPrice) * v * mult * sign;
      d.volume -= v;
      d.closeVolume += v;
      d.closeAmount += t.Price * v * mult;
      a.closeProfit += byDate;
      left -= v;
      // PositionTotals takes this key apart again, so the layout must stay the same in both
      // places: a2305^0^1 is a long of a2305 opened today.
      Account::Closed& k = a.closed[d.instrumentId + "^" + d.direction + "^" + (d.openDate == tradingDay ? "1" : "0")];
      k.exchangeId = d.exchangeId;
      k.hedge = d.hedge;
      k.volume += v;
      k.profitByDate += byDate;
    }
  }
  // Erased only after both passes, since erasing inside the loops would invalidate their
  // iterators.
  a.details.erase(std::remove_if(a.details.begin(), a.details.end(), [](const PositionDetail& d) { return d.volume == 0; }),
                  a.details.end());
}

double CurrentMargin(const Account& a, const InstrumentCatalog& c, const std::map<std::string, PriceView>& prices,
                     const std::string& tradingDay) {
  double m = 0;
  for (const PositionDetail& d : a.details) {
    const InstrumentSpec* s = c.Find(d.instrumentId);
    auto p = prices.find(d.instrumentId);
    // A lot without a catalog entry or a price adds no margin; Funds leaves it out of the position
    // profit in the same way.
    if (s == nullptr || p == prices.end() || d.volume == 0) continue;
    m += Margin(*s, BasePrice(d, p->second, tradingDay), d.volume);
  }
  return m;
}

CThostFtdcTradingAccountField Funds(const Account& a, const InstrumentCatalog& c,
                                    const std::map<std::string, PriceView>& prices, double frozenMargin,
                                    double frozenCommission, const std::string& tradingDay) {
  CThostFtdcTradingAccountField f{};
  sim::CopyText(f.BrokerID, a.settings.brokerId);
  sim::CopyText(f.AccountID, a.settings.userId);
  sim::CopyText(f.CurrencyID, "CNY");
  sim::CopyText(f.TradingDay, tradingDay);
  f.PreBalance = a.preBalance;
  f.Deposit = a.deposit;
  f.Withdraw = a.withdraw;
  f.Commission = a.commission;
  f.CloseProfit = a.closeProfit;
  f.FrozenMargin = frozenMargin;
  f.FrozenCommission = frozenCommission;
  f.CurrMargin = CurrentMargin(a, c, prices, tradingDay);
  f.ExchangeMargin = f.CurrMargin;
  double positionProfit = 0;
  for (const PositionDetail& d : a.details) {
    const InstrumentSpec* s = c.Find(d.instrumentId);
    auto p = prices.find(d.instrumentId);
    if (s == nullptr || p == prices.end() || d.volume == 0) continue;
    double sign = d.direction == '0' ? 1.0 : -1.0;
    positionProfit += (p->second.last - BasePrice(d, p->second, tradingDay)) * d.volume * s->record.VolumeMultiple * sign;
  }
  f.PositionProfit = positionProfit;
  // 100000 before, 1000 closed profit, 500 position profit and 18 commission give 101482. The next
  // line reads this balance and the margins, so they must be filled in first.
  f.Balance = f.PreBalance + f.Deposit - f.Withdraw + f.CloseProfit + f.PositionProfit - f.Commission;
  f.Available = Available(f);
  // Available may go below zero, the sum that can be withdrawn may not.
  f.WithdrawQuota = f.Available > 0 ? f.Available : 0;
  f.SettlementID = 1;
  return f;
}

double Available(const CThostFtdcTradingAccountField& f) {
  return f.Balance - f.CurrMargin - f.FrozenMargin - f.FrozenCommission;
}

// Builds the rows in two steps: open details first, then the volume closed today. Both go through
// the total lambda, which finds a row or creates it, so a position closed in full still gets a row
// with Position 0.
std::vector<CThostFtdcInvestorPositionField> PositionTotals(const Account& a, const InstrumentCatalog& c,
                                                            const std::map<std::string, PriceView>& prices,
                                                            const std::string& tradingDay) {
  std::map<std::string, CThostFtdcInvestorPositionField> totals;  // instrument^direction^date
  auto total = [&](const std::string& instrumentId, const std::string& exchangeId, char direction, char hedge,
                   bool today, const PriceView& p) -> CThostFtdcInvestorPositionField& {
    // Only earlier lots on SHFE and INE get '2' (history); elsewhere one '1' row holds old and new
    // lots together.
    char date = SeparatesToday(exchangeId) && !today ? '2' : '1';
    char posiDirection = direction == '0' ? '2' : '3';
    std::string key = instrumentId + "^" + posiDirection + "^" + date;
    // A new record is value-initialized, so the sums below start from zero.
    auto [it, fresh] = totals.try_emplace(key);
    CThostFtdcInvestorPositionField& t = it->second;
    if (fresh) {
      sim::CopyText(t.InstrumentID, instrumentId);
      sim::CopyText(t.BrokerID, a.settings.brokerId);
      sim::CopyText(t.InvestorID, a.settings.userId);
      sim::CopyText(t.ExchangeID, exchangeId);
      sim::CopyText(t.TradingDay, tradingDay);
      t.PosiDirection = posiDirection;
      t.HedgeFlag = hedge;
      t.PositionDate = date;
      t.PreSettlementPrice = p.preSettlement;
      t.SettlementPrice = p.last;
    }
    return t;
  };
  for (const PositionDetail& d : a.details) {
    const InstrumentSpec* s = c.Find(d.instrumentId);
    auto p = prices.find(d.instrumentId);
    if (s == nullptr || p == prices.end()) continue;
    bool today = d.openDate == tradingDay;
    CThostFtdcInvestorPositionField& t = total(d.instrumentId, d.exchangeId, d.direction, d.hedge, today, p->second);
    double mult = s->record.VolumeMultiple;
    double sign = d.direction == '0' ? 1.0 : -1.0;
    double base = today ? d.openPrice : p->second.preSettlement;
    t.Position += d.volume;
    if (today) {
      t.TodayPosition += d.volume;
      // Counts only what is still open; the closed step adds the rest. Of 5 lots opened today with
      // 2 closed, 3 come from here and 2 from there. YdPosition is restored to its full count in
      // the same way.
      t.OpenVolume += d.volume;
    } else {
      t.YdPosition += d.volume;
    }
    t.PositionCost += base * d.volume * mult;
    t.OpenCost += d.openPrice * d.volume * mult;
    t.UseMargin += Margin(*s, base, d.volume);
    t.PositionProfit += (p->second.last - base) * d.volume * mult * sign;
  }
  for (const auto& [key, k] : a.closed) {
    std::string instrumentId = key.substr(0, key.find('^'));
    auto p = prices.find(instrumentId);
    if (p == prices.end()) continue;
    // In a2305^0^1 the id is 5 characters long, so index 6 is the direction, and the last
    // character tells today from earlier.
    char direction = key[instrumentId.size() + 1];
    bool today = key.back() == '1';
    CThostFtdcInvestorPositionField& t = total(instrumentId, k.exchangeId, direction, k.hedge, today, p->second);
    if (today) {
      t.OpenVolume += k.volume;
    } else {
      t.YdPosition += k.volume;
    }
    t.CloseVolume += k.volume;
    t.CloseProfit += k.profitByDate;
  }
  std::vector<CThostFtdcInvestorPositionField> out;
  // The map is sorted, so the rows come out in key order: instrument, direction, date.
  for (auto& [k, v] : totals) out.push_back(v);
  return out;
}

CThostFtdcInvestorPositionDetailField DetailRecord(const Account& a, const PositionDetail& d,
                                                   const InstrumentSpec& s, const PriceView& p,
                                                   const std::string& tradingDay) {
  CThostFtdcInvestorPositionDetailField r{};
  sim::CopyText(r.InstrumentID, d.instrumentId);
  sim::CopyText(r.BrokerID, a.settings.brokerId);
  sim::CopyText(r.InvestorID, a.settings.userId);
  sim::CopyText(r.ExchangeID, d.exchangeId);
  r.HedgeFlag = d.hedge;
  r.Direction = d.direction;
  sim::CopyText(r.OpenDate, d.openDate);
  sim::CopyText(r.TradeID, d.tradeId);
  sim::CopyText(r.TradingDay, tradingDay);
  r.Volume = d.volume;
  r.OpenPrice = d.openPrice;
  r.SettlementID = 1;
  r.TradeType = '0';
  // The same choice as in BasePrice, so the margin and by-date profit here agree with those in
  // Funds.
  double base = d.openDate == tradingDay ? d.openPrice : p.preSettlement;
  double sign = d.direction == '0' ? 1.0 : -1.0;
  double mult = s.record.VolumeMultiple;
  r.CloseProfitByDate = d.closeProfitByDate;
  r.CloseProfitByTrade = d.closeProfitByTrade;
  // By date counts from base, by trade from the opening price; for a lot opened today the two are
  // equal.
  r.PositionProfitByDate = (p.last - base) * d.volume * mult * sign;
  r.PositionProfitByTrade = (p.last - d.openPrice) * d.volume * mult * sign;
  r.Margin = Margin(s, base, d.volume);
  r.ExchMargin = r.Margin;
  r.MarginRateByMoney = s.marginRatio;
  r.LastSettlementPrice = p.preSettlement;
  r.SettlementPrice = p.last;
  r.CloseVolume = d.closeVolume;
  r.CloseAmount = d.closeAmount;
  return r;
}

}  // namespace simfront
