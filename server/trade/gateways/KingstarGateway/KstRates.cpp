// KstTrade's rates and what it prices from them: the broker's margin and
// commission answers kept per investor and contract month and reported once
// complete, the fee of every fill and the margin of every position, and the
// start-of-day position details entering the book with their last
// settlement prices.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "GatewayKeys.h"
#include "KstCodes.h"
#include "KstOrderRecords.h"
#include "KstTrade.h"
#include "korvane/VornApi.h"

namespace kingstar {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;
using korvane::TMatch;
using korvane::TPosition;

namespace {

// Fee part, speculation and hedging margins: an entry the hub may use.
bool rate_complete(const gateway::RateEntry& entry) {
  // The arbitrage margin is not asked for, so an entry is reported without waiting for that group.
  return entry.feeSet && entry.specMarginSet && entry.hedgeMarginSet;
}

std::string upper_text(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string LocalTimeText(std::time_t at, const char* format) {
  std::tm local{};
  // The caller's own tm is filled, so threads do not share localtime's static buffer. The format
  // must give no more than 31 characters to fit the text below.
  localtime_r(&at, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, format, &local);
  return text;
}

const korvane::TCommodity* KstTrade::CommodityOf(const void* record, const korvane::TCommodity* known) {
  // A commodity already at hand saves the lookup. The result can be null, and callers have to
  // check it.
  if (known != nullptr) return known;
  korvane::ITradeData* data = trade_data();
  return data != nullptr ? data->GetCommodity(record) : nullptr;
}

std::string KstTrade::RateKey(std::string_view investor, std::string_view code) {
  // Storing and looking up both go through this function, so a rate is found again however the
  // code was first written.
  return std::string(investor) + "^" + CalcParamCode(code);
}

void KstTrade::TakeRate(std::string_view investor, std::string_view code,
                        const std::function<void(gateway::RateEntry&)>& fill) {
  // The entry's contract: the month's key on its commodity's exchange,
  // "NONE" while that is unknown (a later answer names it).
  const std::string month = CalcParamCode(code);
  const std::string exchange = exchanges_.Get(upper_text(CommodityLetters(month)));
  gateway::TwoLeg key{};
  KitCodeToKey(nullptr, field_text(login_.Sign), ToKitExchange(exchange), month, key);
  korvane::TCalcParam report{};
  bool complete = false;
  {
    std::lock_guard<std::mutex> guard(rateLock_);
    // The month has already been through CalcParamCode and goes through it again in RateKey. The
    // key therefore relies on that function leaving its own output unchanged.
    gateway::RateEntry& entry = calcParams_[RateKey(investor, month)];
    static_assert(sizeof(korvane::TCalcParam::Sign) + sizeof(korvane::TCalcParam::Contract) ==
                  sizeof(gateway::SingleLeg));
    // The key is written anew with each answer, which is how an exchange unknown at first gets
    // replaced.
    std::memcpy(&entry.param, &key, sizeof(gateway::SingleLeg));
    copy_field(entry.param.UserNo, investor);
    copy_field(entry.param.CurrencyNo, "CNY");
    // Runs under rateLock_, which is not recursive, so the callback must not call RatesOf or
    // TakeRate.
    fill(entry);
    complete = rate_complete(entry) && exchange != "NONE";
    // A copy is taken under the lock, so that the listener is called without it and sees a steady
    // record.
    if (complete) report = entry.param;
  }
  if (complete && spi() != nullptr) spi()->OnCalcParam(this, &report, 0, 'Y');
}

void KstTrade::OnRspQryInstrumentMarginRate(KingstarAPI::CThostFtdcInstrumentMarginRateField* rate,
                                            CThostFtdcRspInfoField*, int, bool) {
  if (rate == nullptr) return;
  TakeRate(field_text(rate->InvestorID), field_text(rate->InstrumentID), [&](gateway::RateEntry& entry) {
    korvane::TCalcParam* param = &entry.param;
    double* group = nullptr;
    bool gateway::RateEntry::*flag = nullptr;
    // Picks the first of four neighbouring fields for the hedge, together with the flag that says
    // the group has arrived.
    switch (rate->HedgeFlag) {
      case '1': group = &param->SpecLongMarginRate; flag = &gateway::RateEntry::specMarginSet; break;
      case '3': group = &param->HedgeLongMarginRate; flag = &gateway::RateEntry::hedgeMarginSet; break;
      case '2': group = &param->ArbLongMarginRate; flag = &gateway::RateEntry::arbMarginSet; break;
      // Leaves only the callback. TakeRate goes on, and an entry that was already complete is
      // reported once more.
      default: return;  // no group of that hedge
    }
    const double values[4] = {rate->LongMarginRatioByMoney, rate->LongMarginRatioByVolume,
                              rate->ShortMarginRatioByMoney, rate->ShortMarginRatioByVolume};
    // Fills the long rate, long per lot, short rate and short per lot in one go, so those four
    // fields must stay next to each other in this order.
    std::memcpy(group, values, sizeof values);  // the record is packed
    entry.*flag = true;
  });
}

void KstTrade::OnRspQryInstrumentCommissionRate(KingstarAPI::CThostFtdcInstrumentCommissionRateField* rate,
                                                CThostFtdcRspInfoField*, int requestId, bool last) {
  KingstarAPI::CThostFtdcInstrumentCommissionRateField answer{};
  // Works on a copy, because the codes in it may be replaced by those of the query.
  if (rate != nullptr) answer = *rate;
  {
    // The broker may answer a month's query with its product's rates: the
    // code asked is the one they are kept under.
    std::lock_guard<std::mutex> guard(dataLock_);
    // When no query is pending under this id, the answer keeps its own codes.
    auto asked = pendingQueries_.find(requestId);
    if (asked != pendingQueries_.end()) {
      std::memcpy(answer.BrokerID, asked->second.BrokerID, sizeof answer.BrokerID);
      std::memcpy(answer.InvestorID, asked->second.InvestorID, sizeof answer.InvestorID);
      std::memcpy(answer.InstrumentID, asked->second.InstrumentID, sizeof answer.InstrumentID);
      // An answer may have several records, so the query is forgotten only with the last. This
      // happens before the null check below, so an empty answer clears it too.
      if (last) pendingQueries_.erase(asked);
    }
  }
  if (rate == nullptr) return;
  TakeRate(field_text(answer.InvestorID), field_text(answer.InstrumentID), [&](gateway::RateEntry& entry) {
    korvane::TCalcParam& p = entry.param;
    entry.feeSet = true;
    p.OpenFeeRate = answer.OpenRatioByMoney;
    p.CloseFeeRate = answer.CloseRatioByMoney;
    p.CloseTodayFeeRate = answer.CloseTodayRatioByMoney;
    p.OpenFeePerLot = answer.OpenRatioByVolume;
    p.CloseFeePerLot = answer.CloseRatioByVolume;
    p.CloseTodayFeePerLot = answer.CloseTodayRatioByVolume;
    // The answer has no separate figures for earlier positions, so they get the ordinary close
    // rates.
    p.ClosePrevFeeRate = answer.CloseRatioByMoney;
    p.ClosePrevFeePerLot = answer.CloseRatioByVolume;
  });
}

bool KstTrade::RatesOf(const void* keyedRecord, std::string_view userNo, korvane::TCalcParam* out) {
  gateway::TwoLeg pair{};
  // Only the first leg is copied, and the 'N' below marks the missing second one. The record must
  // begin with a SingleLeg.
  std::memcpy(&pair, keyedRecord, sizeof(gateway::SingleLeg));
  pair.CallOrPutFlag2 = 'N';
  const std::string key = RateKey(userNo, KeyToKitCode(pair, TradingYear()));
  {
    std::lock_guard<std::mutex> guard(rateLock_);
    auto found = calcParams_.find(key);
    if (found != calcParams_.end()) {
      *out = found->second.param;
      return true;
    }
  }
  LogIf(true, "%s calcparam not exist", key.c_str());
  return false;
}

double KstTrade::get_fee(const TMatch& m) {
  const auto& leg = *reinterpret_cast<const gateway::SingleLeg*>(&m);
  const korvane::TCommodity* commodity = CommodityOf(&m, m.Commodity);
  if (commodity == nullptr) {
    LogIf(true, "%s commodity not exist", gateway::leg_code(leg).c_str());
    // An unknown commodity or missing rates give a fee of 0, and the log says which was missing.
    return 0;
  }
  const char coverMode = commodity->Core.CoverMode;
  // Options are not counted: their close-today part stays 0.
  const std::uint32_t today = m.Contract.CommodityType == 'O' ? 0u : todayOpen_.Take(m, coverMode);
  korvane::TCalcParam rates{};
  if (!RatesOf(&m, field_text(m.UserNo), &rates)) return 0;
  return gateway::fill_fee(m, rates, commodity->Core.ContractSize, today, coverMode);
}

double KstTrade::get_desposit(const TPosition& p) {
  // The buyer of an option has paid its premium and owes no margin.
  if (p.Contract.CommodityType == 'O' && p.Direct == 'B') return 0;
  const auto& leg = *reinterpret_cast<const gateway::SingleLeg*>(&p);
  // Tries the position's commodity, then that of its opening fill, and only then asks the hub.
  const korvane::TCommodity* commodity =
      CommodityOf(&p, p.Commodity != nullptr ? p.Commodity : p.OpenMatch != nullptr ? p.OpenMatch->Commodity : nullptr);
  if (commodity == nullptr) {
    LogIf(true, "%s commodity not exist", gateway::leg_code(leg).c_str());
    return 0;
  }
  korvane::TCalcParam rates{};
  if (!RatesOf(&p, field_text(p.UserNo), &rates)) return 0;
  std::string missing;
  const double margin = gateway::position_margin(p, rates, commodity->Core.ContractSize,
                                                 [&](const std::string& code, double* price) {
                                                   // Notes the code whose price was not found, so that
                                                   // a margin worked out without it can be thrown away
                                                   // below.
                                                   if (SettlePrice(code, price)) return true;
                                                   missing = code;
                                                   return false;
                                                 });
  if (!missing.empty()) {
    // Without the underlying's price a sold option's margin is not known.
    LogIf(true, "%s quote not exist", missing.c_str());
    return 0;
  }
  return margin;
}

bool KstTrade::SettlePrice(const std::string& code, double* price) {
  std::lock_guard<std::mutex> guard(settleLock_);
  auto found = settlePrices_.find(code);
  // On failure the price is left untouched. ProcessTradePush depends on that for its default of 0.
  if (found == settlePrices_.end()) return false;
  *price = found->second;
  return true;
}

// ---- funds ---------------------------------------------------------------------

void ConvertMoney(const KingstarAPI::CThostFtdcTradingAccountField& a, korvane::TMoney& m) {
  copy_field(m.UserNo, field_text(a.AccountID));
  copy_field(m.CurrencyGroupNo, "KST");
  copy_field(m.CurrencyNo, ToHubCurrency(field_text(a.CurrencyID)));
  // Fixed at 1, so no conversion is applied whatever currency the account names.
  m.ExchangeRate = 1.0;
  m.MoneyFlags[0] = '1';
  m.MoneyFlags[1] = '2';
  m.PreAvailable = a.PreBalance - a.PreMargin;
  m.PreBalance = m.PrevEquity = a.PreBalance;
  m.CashIn = a.Deposit;
  m.CashOut = a.Withdraw;
  m.FrozenFee = a.FrozenCommission;
  m.FrozenDeposit = a.FrozenMargin;
  m.Fee = a.Commission;
  m.CoverProfit = a.CloseProfit;
  m.FloatProfit = a.PositionProfit;
  m.Deposit = m.Deposit2 = a.CurrMargin;
  // Balance without the open positions' profit: a balance of 105000 with 5000 of position profit
  // gives 100000.
  m.StaticEquity = a.Balance - a.PositionProfit;
  m.Equity = a.Balance;
  m.Available = a.Available;
  m.CanCashOut = a.WithdrawQuota;
  m.NetCashInOut = a.Deposit - a.Withdraw;
  m.MortgageValues[0] = a.PreFundMortgageIn;
  m.MortgageValues[1] = a.PreFundMortgageOut;
  m.MortgageValues[2] = a.FundMortgageIn;
  m.MortgageValues[3] = a.FundMortgageOut;
  // Some counters send an undefined huge figure: the field keeps its value.
  if (a.FundMortgageAvailable > -1e100 && a.FundMortgageAvailable < 1e100) m.MortgageValues[4] = a.FundMortgageAvailable;
  m.MortgageValues[5] = a.MortgageableFund;
  const double special[6] = {a.SpecProductMargin,           a.SpecProductFrozenMargin,   a.SpecProductCommission,
                             a.SpecProductFrozenCommission, a.SpecProductPositionProfit, a.SpecProductCloseProfit};
  // Copied as one block, so the order of the array above must match the order of the values in the
  // record.
  std::memcpy(m.SpecProductValues, special, sizeof special);  // the record is packed
  // The local clock at conversion, not a time sent by the kit.
  copy_field(m.UpdateTime, LocalTimeText(std::time(nullptr), "%H:%M:%S"));
}

// ---- start-of-day positions --------------------------------------------------

void KstTrade::ConvertPositionDetail(const KingstarAPI::CThostFtdcInvestorPositionDetailField& d, TPosition& p) {
  gateway::TwoLeg key{};
  KitCodeToKey(&exchanges_, field_text(login_.Sign), field_text(d.ExchangeID), field_text(d.InstrumentID), key);
  // Sets the sign and first leg at the start of the position. The exchange read below and the
  // settlement key depend on it.
  std::memcpy(&p, &key, sizeof(gateway::SingleLeg));
  copy_field(p.UserNo, field_text(d.InvestorID));
  p.Hedge = HedgeToHub(d.HedgeFlag);
  p.Direct = d.Direction == '0' ? 'B' : 'S';
  const std::string exchange(field_text(p.Contract.ExchangeNo));
  // Built the same way as for a fill in ConvertTrade and needs the side set just above. The
  // combination query forms the same number to find a leg's open price.
  copy_field(p.MatchNo, gateway::fill_no(field_text(d.OpenDate), field_text(d.TradeID), exchange, p.Direct));
  // The counter is atomic, so two details never get the same number. Type 'F', user "12" and
  // sequence 1 give "F1200000001".
  const int seq = positionSeq_.fetch_add(1) + 1;
  copy_field(p.PositionNo,
             format_text("%c%s%08d", p.Contract.CommodityType, std::string(field_text(p.UserNo)).c_str(), seq));
  p.IsCombDerived = d.TradeType == '4' ? 'Y' : 'N';
  p.OpenPrice = d.OpenPrice;
  // The quantity the day began with: the day's closes come again as fills.
  const std::int64_t qty = static_cast<std::int64_t>(d.Volume > 0 ? d.Volume : 0) + (d.CloseVolume > 0 ? d.CloseVolume : 0);
  p.PositionQty = p.PrePositionQty = static_cast<std::int32_t>(std::min<std::int64_t>(qty, INT32_MAX));
  {
    std::lock_guard<std::mutex> guard(settleLock_);
    // Keeps the price for SettlePrice, which serves the booking of fills and the margin of sold
    // options. A later detail of the same contract overwrites it.
    settlePrices_[gateway::leg_code(*reinterpret_cast<const gateway::SingleLeg*>(&p))] = d.LastSettlementPrice;
  }
  p.PreSettlePrice = d.LastSettlementPrice;
  p.Deposit = p.Deposit2 = d.Margin;
  const korvane::TCommodity* commodity = CommodityOf(&p, nullptr);
  const double mult = commodity != nullptr && commodity->Core.ContractSize > 0 ? commodity->Core.ContractSize : 1.0;
  // Before today's settlement is known the last one stands in, which makes the profit against that
  // price zero.
  const double settle = d.SettlementPrice != 0 ? d.SettlementPrice : d.LastSettlementPrice;
  p.ProfitCalcPrice = settle;
  const double base = p.PrePositionQty != 0 ? d.LastSettlementPrice : d.OpenPrice;
  const double sign = p.Direct == 'B' ? 1.0 : -1.0;
  // Uses the lots still open, not the larger starting quantity. Two sold lots with base 3500,
  // settlement 3480 and multiplier 10 give -20 * 2 * 10 * -1 = 400.
  p.FloatProfit = (settle - base) * d.Volume * mult * sign;
  // The same sum measured from the price the position was opened at.
  p.FloatProfitTrade = (settle - d.OpenPrice) * d.Volume * mult * sign;
  copy_field(p.CurrencyNo, "CNY");
  p.PositionType = 'D';
  copy_field(p.UpdateTime, LocalTimeText(std::time(nullptr), "%H:%M:%S"));
  copy_field(p.OpenDate, field_text(d.OpenDate));
  p.Commodity = commodity;
}

void KstTrade::StoreHisPosition(const TPosition& p) {
  // The book takes the position before anyone is told, so it is entered even without a listener.
  book_.AddLoaded(p);
  if (spi() != nullptr) {
    spi()->OnPosition(this, &p, 0, 'Y');
    spi()->OnHisPosition(this, &p, 0, 'Y');
    ReportPositionNotice(p);
  }
  if (p.IsCombDerived != 'Y') return;
  // The "H_" key marks a leg from an earlier day and must match the one the combination query
  // builds.
  const std::string key = format_text("H_%s^%c", std::string(field_text(p.MatchNo)).c_str(), p.Hedge);
  bool again = false;
  {
    std::lock_guard<std::mutex> guard(openPriceLock_);
    // Checked before the assignment, which would create the key. With a duplicate the later price
    // wins, and it is logged once the lock is released.
    again = openPrices_.count(key) != 0;
    openPrices_[key] = p.OpenPrice;
  }
  if (again) {
    LogIf(true, "his position data duplication ");
    LogIf(true, "%s", key.c_str());
  }
}

void KstTrade::ReportPositionNotice(const TPosition& p) {
  // The notice names the position only by sign and number; the fields not set here stay zero.
  korvane::TPositionPrice notice{};
  notice.Kind = 1;
  copy_field(notice.Sign, field_text(p.Sign));
  copy_field(notice.PositionNo, field_text(p.PositionNo));
  // The listener is not checked here, so callers must do it first, as the three in this class do.
  spi()->OnPositionNotice(this, &notice, 0, 'Y');
}

}  // namespace kingstar
