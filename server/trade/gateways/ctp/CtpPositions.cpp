#include "CtpPositions.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "GatewayKeys.h"
#include "GatewayText.h"

namespace ctp {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;
using korvane::TMatch;
using korvane::TPosition;

namespace {

const gateway::SingleLeg& leg_of(const TPosition& p) { return *reinterpret_cast<const gateway::SingleLeg*>(&p); }
const gateway::SingleLeg& leg_of(const TMatch& m) { return *reinterpret_cast<const gateway::SingleLeg*>(&m); }
static_assert(sizeof(gateway::SingleLeg) == sizeof(TPosition::Sign) + sizeof(TPosition::Contract));
static_assert(sizeof(gateway::SingleLeg) == sizeof(TMatch::Sign) + sizeof(TMatch::Contract));

bool separate_today(std::string_view exchange) { return exchange == "SHFE" || exchange == "INE"; }

char opposite(char direct) { return direct == 'B' ? 'S' : 'B'; }

std::string now_hms() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16] = {};
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// Units as the broker counts them: never negative.
std::uint32_t units(std::int32_t qty) { return qty > 0 ? static_cast<std::uint32_t>(qty) : 0u; }

}  // namespace

std::string position_list_key(const TPosition& p) {
  std::string_view exchange = field_text(p.Contract.ExchangeNo);
  std::string key;
  if (separate_today(exchange)) key += 'C';
  if (exchange != "ZCE") key += p.Hedge;
  key += p.Direct;
  return key + gateway::leg_code(leg_of(p));
}

std::string fill_list_key(const TMatch& m) {
  std::string_view exchange = field_text(m.Contract.ExchangeNo);
  std::string key;
  if (separate_today(exchange)) key += m.Offset == 'O' ? 'T' : m.Offset;
  if (exchange != "ZCE") key += m.Hedge;
  key += m.Offset == 'O' ? m.Direct : opposite(m.Direct);
  return key + gateway::leg_code(leg_of(m));
}

std::string position_entry_key(const TPosition& p) {
  std::string key = "0";
  if (field_text(p.Contract.ExchangeNo) == "ZCE") key += p.Hedge == 'B' ? '2' : p.IsCombDerived == 'Y' ? '1' : '0';
  return key + std::string(field_text(p.PositionNo));
}

std::string fill_entry_key(const TMatch& m, bool spreadOrder) {
  std::string key = "1";
  if (field_text(m.Contract.ExchangeNo) == "ZCE") key += m.Hedge == 'B' ? '2' : spreadOrder ? '1' : '0';
  return key + std::string(field_text(m.MatchNo));
}

bool position_from_detail(const CThostFtdcInvestorPositionDetailField& d, const char* sign,
                          InstrumentExchangeMap* exchanges, int sequence,
                          const std::function<double(const TPosition&)>& multiplier, TPosition& p) {
  if (field_text(d.OpenDate) == field_text(d.TradingDay)) return false;
  auto& leg = *reinterpret_cast<gateway::SingleLeg*>(&p);
  std::string_view signText = sign != nullptr ? std::string_view(sign) : std::string_view();
  leg_to_local(exchanges, signText, field_text(d.ExchangeID), field_text(d.InstrumentID), leg);
  copy_field(p.Sign, signText);
  copy_field(p.UserNo, field_text(d.InvestorID));
  p.Hedge = hedge_to_local(d.HedgeFlag);
  p.Direct = d.Direction == '0' ? 'B' : 'S';
  std::string exchange(field_text(p.Contract.ExchangeNo));
  copy_field(p.MatchNo, gateway::fill_no(field_text(d.OpenDate), field_text(d.TradeID), exchange, p.Direct));
  copy_field(p.PositionNo, gateway::position_no(p.Contract.CommodityType, field_text(d.OpenDate),
                                                field_text(d.TradeID), exchange, p.Direct, p.Hedge, sequence));
  p.IsCombDerived = d.TradeType == '4' ? 'Y' : 'N';
  p.OpenPrice = d.OpenPrice;
  // Units still held plus those closed today: the position as the day began.
  std::int64_t qty = static_cast<std::int64_t>(units(d.Volume)) + units(d.CloseVolume);
  p.PositionQty = p.PrePositionQty = static_cast<std::int32_t>(std::min<std::int64_t>(qty, INT32_MAX));
  p.PreSettlePrice = d.LastSettlementPrice;
  p.Deposit = p.Deposit2 = d.Margin;
  copy_field(p.OpenDate, field_text(d.OpenDate));
  double mult = multiplier ? multiplier(p) : 1.0;
  double price = d.SettlementPrice != 0 ? d.SettlementPrice : d.LastSettlementPrice;
  p.ProfitCalcPrice = price;
  double sign1 = p.Direct == 'B' ? 1.0 : -1.0;
  double base = p.PrePositionQty != 0 ? d.LastSettlementPrice : d.OpenPrice;
  p.FloatProfit = (price - base) * units(d.Volume) * mult * sign1;
  p.FloatProfitTrade = (price - d.OpenPrice) * units(d.Volume) * mult * sign1;
  copy_field(p.CurrencyNo, "CNY");
  p.PositionType = 'D';
  copy_field(p.UpdateTime, now_hms());
  return true;
}

korvane::TUserCurrency currency_of(const korvane::TMoney& money) {
  korvane::TUserCurrency currency{};
  copy_field(currency.Sign, field_text(money.Sign));
  copy_field(currency.UserNo, field_text(money.UserNo));
  copy_field(currency.CurrencyNo, field_text(money.CurrencyNo));
  currency.IsBase = 'N';
  currency.ExchangeRate = 1.0;
  return currency;
}

PositionBook::PositionBook()
    : gateway::PositionBook(Rules{position_list_key, fill_list_key, position_entry_key, fill_entry_key,
                                  [](const std::string& no) {
                                    return no.size() > 3 ? gateway::right8(no, no.size() - 3) : std::string();
                                  },
                                  nullptr}) {}

bool PositionBook::OpenFromFill(const TMatch& m, bool spreadOrder, const std::function<double(const TPosition&)>& margin,
                                TPosition* out) {
  if (m.Offset != 'O') return false;
  const std::string date(field_text(m.MatchDateTime).substr(0, 10));
  const std::string exchange(field_text(m.Contract.ExchangeNo));
  return OpenFromFill(m, spreadOrder,
                      gateway::position_no(m.Contract.CommodityType, date, field_text(m.SystemNo), exchange, m.Direct,
                                           m.Hedge, 0),
                      m.MatchPrice, margin, out);
}

std::string position_memory_key(const CThostFtdcInvestorPositionDetailField& detail,
                                const korvane::TPosition& position) {
  return gateway::format_text("%s^%s^%s^%c^%d", std::string(gateway::field_text(detail.OpenDate)).c_str(),
                              std::string(gateway::field_text(detail.TradeID)).c_str(),
                              std::string(gateway::field_text(position.Contract.ExchangeNo)).c_str(), position.Direct,
                              position.PositionQty);
}

bool fill_hits_combination(const korvane::TMatch& fill, const std::vector<korvane::TCombPosition>& combinations) {
  if (fill.Offset != 'C' && fill.Offset != 'T') return false;
  const std::string key = gateway::contract_caret_key(*reinterpret_cast<const gateway::SingleLeg*>(&fill));
  for (const korvane::TCombPosition& comb : combinations) {
    if (gateway::field_text(comb.UserNo) != gateway::field_text(fill.UserNo)) continue;
    gateway::SingleLeg legs[2]{};
    gateway::split_legs(*reinterpret_cast<const gateway::TwoLeg*>(&comb), legs);
    if (gateway::contract_caret_key(legs[0]) == key || gateway::contract_caret_key(legs[1]) == key) return true;
  }
  return false;
}

}  // namespace ctp
