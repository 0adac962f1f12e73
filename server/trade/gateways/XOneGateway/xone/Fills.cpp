/*
 * Turns the API's trade, position-detail and account records into hub records, and builds the text
 * keys under which the position book files them. The converters have to run first: the key
 * functions read the contract, direction, hedge and fill number that they write. A bucket key
 * groups the holdings a close can draw on and an entry key names one holding, so the holding and
 * the fill versions must spell the same thing alike. The book's constructor hands these key
 * functions to the skeleton.
 */
#include "xone/Fills.h"

#include <cstring>

#include "GatewayText.h"
#include "xone/Keys.h"
#include "xone/Orders.h"
#include "xone/Text.h"

namespace xone {

using korvane::TMatch;
using korvane::TPosition;

namespace {

// Missing letters become blanks, so the end of a fill number keeps its width: "SHFE" gives 'S' and
// 'H', an empty text two blanks. The buffer gets no terminating zero and must be read by index.
const char* two_letters(std::string_view exchange, char out[2]) {
  out[0] = exchange.size() > 0 ? exchange[0] : ' ';
  out[1] = exchange.size() > 1 ? exchange[1] : ' ';
  return out;
}

bool today_buckets(std::string_view exchange) { return exchange == "SHFE" || exchange == "INE"; }

// Copies the front of the record as bytes, so Record must begin with the same layout as SingleLeg
// and be at least as long.
template <class Record>
std::string description(const Record& record) {
  gateway::SingleLeg leg;
  std::memcpy(&leg, &record, sizeof leg);
  return LegCode(leg);
}

// The methanol test comes first, so a 'B' hedge on MA gives '2' even for a combination.
char zce_second(const std::string& commodity, char hedge, bool combination) {
  if (commodity == "MA" && hedge == 'B') return '2';
  return combination ? '1' : '0';
}

}  // namespace

std::string fill_number(std::string_view date, std::string_view tradeId, char direct, std::string_view exchange) {
  char letters[2];
  return PositionKey(date, tradeId, direct, two_letters(exchange, letters));
}

void fill_to_local(TMatch& m, const XOneTradePlatform::CThostFtdcTradeField& r, std::string_view sign,
                   CommodityExchanges* exchanges) {
  gateway::SingleLeg leg;
  std::memcpy(&leg, &m, sizeof leg);
  code_to_local(exchanges, sign, field_text(r.ExchangeID), field_text(r.InstrumentID), leg);
  // The leg goes out and back whole, so what code_to_local leaves alone keeps its value. Sign is
  // written afterwards, where this copy cannot undo it.
  std::memcpy(&m, &leg, sizeof leg);
  copy_field(m.Sign, sign);
  copy_field(m.UserNo, field_text(r.InvestorID));
  m.Direct = direction_to_local(r.Direction);
  m.Offset = offset_to_local(r.OffsetFlag);
  m.Hedge = hedge_to_local(r.HedgeFlag);
  copy_field(m.OrderNo, OrderSystemKey(field_text(r.OrderLocalID), field_text(r.TraderID), 'o'));
  // Needs Direct and the local exchange code, which are both set above.
  copy_field(m.MatchNo, fill_number(field_text(r.TradeDate), field_text(r.TradeID), m.Direct,
                                    field_text(m.Contract.ExchangeNo)));
  copy_field(m.SystemNo, field_text(r.TradeID));
  const std::string when = api_date_time(field_text(r.TradeDate), field_text(r.TradeTime));
  copy_field(m.MatchDateTime, when);
  copy_field(m.MatchDateTime2, when);
  copy_field(m.ParticipantNo, field_text(r.ParticipantID));
  m.MatchPrice = r.Price;
  m.MatchQty = r.Volume;
  m.MatchWay = 'E';
  m.MatchFlag1 = m.MatchFlag3 = 'N';
  copy_field(m.CurrencyNo, "CNY");
  copy_field(m.CurrencyNo2, "CNY");
}

int position_to_local(TPosition& p, const XOneTradePlatform::CThostFtdcInvestorPositionDetailField& r,
                      std::string_view sign, CommodityExchanges* exchanges, int number, double multiplier,
                      std::string_view now) {
  // Today's openings enter the book through their fills, so loading them here as well would count
  // them twice. Two empty dates are equal too and give -1.
  if (field_text(r.OpenDate) == field_text(r.TradingDay)) return -1;
  gateway::SingleLeg leg;
  std::memcpy(&leg, &p, sizeof leg);
  code_to_local(exchanges, sign, field_text(r.ExchangeID), field_text(r.InstrumentID), leg);
  std::memcpy(&p, &leg, sizeof leg);
  copy_field(p.Sign, sign);
  copy_field(p.UserNo, field_text(r.InvestorID));
  p.Hedge = hedge_to_local(r.HedgeFlag);
  // Unlike direction_to_local this has no 'N': whatever is not '0' counts as a sell, in the key
  // and in the profit sign below.
  p.Direct = r.Direction == '0' ? 'B' : 'S';
  copy_field(p.MatchNo, fill_number(field_text(r.OpenDate), field_text(r.TradeID), p.Direct,
                                    field_text(p.Contract.ExchangeNo)));
  copy_field(p.PositionNo, gateway::format_text("%s%08d", std::string(field_text(p.UserNo)).c_str(), number));
  p.IsCombDerived = r.TradeType == '4' ? 'Y' : 'N';
  p.OpenPrice = r.OpenPrice;
  // The closed quantity is added back: Volume 3 and CloseVolume 2 make a holding of 5.
  const int volume = r.Volume + r.CloseVolume;
  p.PositionQty = volume;
  p.PrePositionQty = volume;
  p.PreSettlePrice = r.LastSettlementPrice;
  p.Deposit = p.Deposit2 = r.Margin;
  // PrePositionQty equals volume here, so the open price is picked just when volume is zero, and
  // both profits are then zero anyway.
  const double base = p.PrePositionQty != 0 ? p.PreSettlePrice : p.OpenPrice;
  p.ProfitCalcPrice = r.SettlementPrice != 0 ? r.SettlementPrice : p.PreSettlePrice;
  const double s = p.Direct == 'B' ? 1.0 : -1.0;
  // Short 2 at 105, previous settlement 100, settlement 98, multiplier 10: FloatProfit is (98 -
  // 100) * 2 * 10 * -1 = 40, FloatProfitTrade (98 - 105) * 2 * 10 * -1 = 140.
  p.FloatProfit = (p.ProfitCalcPrice - base) * volume * multiplier * s;
  p.FloatProfitTrade = (p.ProfitCalcPrice - p.OpenPrice) * volume * multiplier * s;
  copy_field(p.CurrencyNo, "CNY");
  p.PositionType = 'D';
  copy_field(p.UpdateTime, now);
  copy_field(p.OpenDate, field_text(r.OpenDate));
  return 0;
}

std::string opened_position_no(const TMatch& m) {
  return PositionDescription(std::string_view(m.MatchDateTime, strnlen(m.MatchDateTime, 10)), field_text(m.SystemNo),
                             field_text(m.UserNo), description(m), m.Direct, m.Hedge);
}

void funds_to_local(korvane::TMoney& m, const XOneTradePlatform::CThostFtdcTradingAccountField& a,
                    std::string_view sign, std::string_view now) {
  copy_field(m.Sign, sign);
  copy_field(m.UserNo, field_text(a.AccountID));
  copy_field(m.CurrencyGroupNo, "");
  copy_field(m.CurrencyNo, field_text(a.CurrencyID));
  m.ExchangeRate = 1.0;
  m.MoneyFlags[0] = '1';
  m.MoneyFlags[1] = '2';
  // A substring test: a currency id that contains "USD" starts from PreDeposit, others from
  // PreBalance.
  const double pre = field_text(a.CurrencyID).find("USD") != std::string_view::npos ? a.PreDeposit : a.PreBalance;
  m.PreBalance = m.PrevEquity = m.PreAvailable = pre;
  m.CashIn = a.Deposit;
  m.CashOut = a.Withdraw;
  m.FrozenFee = a.FrozenCommission;
  m.FrozenDeposit = a.FrozenMargin;
  m.Fee = a.Commission;
  m.CoverProfit = a.CloseProfit;
  m.FloatProfit = a.PositionProfit;
  m.Deposit = m.Deposit2 = a.CurrMargin;
  m.StaticEquity = a.Balance - a.PositionProfit;
  m.Equity = a.Balance;
  m.Available = a.Available;
  m.CanCashOut = a.WithdrawQuota;
  m.NetCashInOut = a.Deposit - a.Withdraw;
  m.ReserveBalance = a.ReserveBalance;
  // Copied as raw doubles, so the order written here is the order in the hub's array, which must
  // have room for six.
  const double mortgage[6] = {a.PreFundMortgageIn, a.PreFundMortgageOut,     a.FundMortgageIn,
                              a.FundMortgageOut,   a.FundMortgageAvailable, a.MortgageableFund};
  const double special[6] = {a.SpecProductMargin,           a.SpecProductFrozenMargin,   a.SpecProductCommission,
                             a.SpecProductFrozenCommission, a.SpecProductPositionProfit, a.SpecProductCloseProfit};
  std::memcpy(m.MortgageValues, mortgage, sizeof mortgage);
  std::memcpy(m.SpecProductValues, special, sizeof special);
  // An empty account has nothing to divide by: it counts as fully used.
  m.RiskRate = a.Balance != 0 ? (a.FrozenCommission + a.FrozenMargin + a.CurrMargin) / a.Balance : 1.0;
  copy_field(m.UpdateTime, now);
}

korvane::TUserCurrency currency_of(const korvane::TMoney& money, std::string_view currency) {
  korvane::TUserCurrency c{};
  copy_field(c.Sign, field_text(money.Sign));
  copy_field(c.UserNo, currency);
  copy_field(c.CurrencyNo, field_text(money.CurrencyGroupNo));
  c.IsBase = 'N';
  c.ExchangeRate = 1.0;
  return c;
}

std::string holding_bucket(const TPosition& p) {
  const std::string exchange(field_text(p.Contract.ExchangeNo));
  std::string key;
  if (today_buckets(exchange)) key += 'C';
  if (exchange != "ZCE") key += p.Hedge;
  key += p.Direct;
  return key + description(p);
}

// On SHFE with hedge 'T', a buy that opens gives "TTB" plus the contract text. A sell with offset
// 'T' gives the same key and finds it, while a sell with offset 'C' gives "CTB", the key
// holding_bucket makes for an older long.
std::string fill_bucket(const TMatch& m) {
  const std::string exchange(field_text(m.Contract.ExchangeNo));
  std::string key;
  if (today_buckets(exchange)) key += m.Offset == 'O' ? 'T' : m.Offset;
  if (exchange != "ZCE") key += m.Hedge;
  key += m.Offset == 'O' ? m.Direct : (m.Direct == 'B' ? 'S' : 'B');
  return key + description(m);
}

// As text, the leading "0" sorts before the "1" of fill_entry, so loaded holdings come ahead of
// those opened today.
std::string holding_entry(const TPosition& p) {
  std::string key = "0";
  if (field_text(p.Contract.ExchangeNo) == "ZCE")
    key += zce_second(std::string(field_text(p.Contract.CommodityNo)), p.Hedge, p.IsCombDerived == 'Y');
  return key + std::string(field_text(p.MatchNo));
}

std::string fill_entry(const TMatch& m, bool spreadOrder) {
  std::string key = "1";
  if (field_text(m.Contract.ExchangeNo) == "ZCE")
    key += zce_second(std::string(field_text(m.Contract.CommodityNo)), m.Hedge, spreadOrder);
  return key + std::string(field_text(m.MatchNo));
}

// For a number ending in "     123BSH" the result is "    123B". Two characters or fewer give an
// empty text, and five give the first three.
std::string close_tail(const std::string& matchNo) {
  if (matchNo.size() <= 2) return std::string();
  const size_t end = matchNo.size() - 2;
  const size_t start = end > 8 ? end - 8 : 0;
  return matchNo.substr(start, end - start);
}

// Rules is filled by position. The two holding functions share a signature, as the bucket and
// entry keys do there, so swapping them would still compile.
PositionBook::PositionBook()
    : gateway::PositionBook(Rules{holding_bucket, fill_bucket, holding_entry, fill_entry, close_tail, {}}) {}

}  // namespace xone
