// XOneTrade: the rate cache, the commission of a fill and the margin of a
// holding from it (the broker's rate replies fill the cache).
#include <algorithm>
#include <cstring>

#include "XOneTrade.h"
#include "korvane/VornApi.h"
#include "xone/Orders.h"

namespace xone {

using korvane::TMatch;
using korvane::TPosition;

std::string XOneTrade::rate_key(std::string_view investor, std::string_view apiExchange, std::string_view contract,
                                char hedge) {
  std::string key = std::string(investor) + "^" + std::string(apiExchange) + "^" + std::string(contract) + "^";
  const char code = hedge_to_api(hedge);
  // No code for other hedges: the key ends at the separator.
  if (code != 0) key += code;
  return key;
}

void XOneTrade::StoreRates(const std::string& key, const gateway::RateEntry& entry) {
  std::lock_guard<std::mutex> guard(rates_lock_);
  rates_[key] = entry;
}

bool XOneTrade::FindRates(const std::string& key, gateway::RateEntry* out) {
  std::lock_guard<std::mutex> guard(rates_lock_);
  auto it = rates_.find(key);
  if (it == rates_.end()) return false;
  *out = it->second;
  return true;
}

double XOneTrade::get_fee(const TMatch& fill) {
  korvane::ITradeData* data = trade_data();
  const korvane::TCommodity* commodity =
      fill.Commodity != nullptr ? fill.Commodity : data != nullptr ? data->GetCommodity(&fill) : nullptr;
  gateway::SingleLeg leg;
  std::memcpy(&leg, &fill, sizeof leg);
  if (LogIf(commodity == nullptr, "%s commodity not exist at %s(%d): func %s", LegCode(leg).c_str(), kSource, __LINE__,
            "XOneTrade::get_fee"))
    return 0;
  const std::string key =
      rate_key(field_text(fill.UserNo), exchange_to_api(field_text(fill.Contract.ExchangeNo)),
               contract_head_to_api(*reinterpret_cast<const korvane::TLegSignKey*>(&fill), 'N'), fill.Hedge);
  gateway::RateEntry entry;
  if (LogIf(!FindRates(key, &entry), "%s calcparam not exist at %s(%d): func %s", key.c_str(), kSource, __LINE__,
            "XOneTrade::get_fee"))
    return 0;
  const char cover = commodity->Core.CoverMode;
  // Options are not tracked; a fill priced again (its rates came late) gets
  // the count it saw the first time.
  const std::uint32_t today = fill.Contract.CommodityType == 'O' ? 0u : today_open_.Take(fill, cover);
  return gateway::fill_fee(fill, entry.param, commodity->Core.ContractSize, today, cover);
}

double XOneTrade::get_desposit(const TPosition& holding) {
  if (holding.Contract.CommodityType == 'O' && holding.Direct == 'B') return 0;
  // A holding untouched since it was loaded keeps the broker's margin.
  // One loaded without a margin is priced like any other.
  if (holding.PrePositionQty != 0 && holding.PositionQty == holding.PrePositionQty && holding.Deposit != 0)
    return holding.Deposit;
  korvane::ITradeData* data = trade_data();
  const korvane::TCommodity* commodity = holding.Commodity;
  if (commodity == nullptr && holding.OpenMatch != nullptr) commodity = holding.OpenMatch->Commodity;
  if (commodity == nullptr && data != nullptr) commodity = data->GetCommodity(&holding);
  gateway::SingleLeg leg;
  std::memcpy(&leg, &holding, sizeof leg);
  if (LogIf(commodity == nullptr, "%s commodity not exist at %s(%d): func %s", LegCode(leg).c_str(), kSource,
            __LINE__, "XOneTrade::get_desposit"))
    return 0;
  std::string contract = contract_head_to_api(*reinterpret_cast<const korvane::TLegSignKey*>(&holding), 'N');
  contract.erase(std::remove(contract.begin(), contract.end(), '*'), contract.end());
  const std::string key = rate_key(field_text(holding.UserNo), exchange_to_api(field_text(holding.Contract.ExchangeNo)),
                                   contract_part(contract), holding.Hedge);
  gateway::RateEntry entry;
  if (LogIf(!FindRates(key, &entry), "%s calcparam not exist at %s(%d): func %s", key.c_str(), kSource, __LINE__,
            "XOneTrade::get_desposit"))
    return 0;
  const double size = commodity->Core.ContractSize;
  if (holding.Contract.CommodityType != 'O') return gateway::position_margin(holding, entry.param, size, {});
  // A sold option: the underlying future's price from the last price map.
  gateway::SingleLeg underlying = leg;
  underlying.CommodityType = 'F';
  std::string commodityNo(field_text(underlying.CommodityNo));
  copy_field(underlying.CommodityNo, commodityNo.substr(0, commodityNo.find('*')));
  std::memset(underlying.StrikePrice, 0, sizeof underlying.StrikePrice);
  underlying.CallOrPutFlag = 'N';
  const std::string text = LegCode(underlying);
  double price = 0;
  {
    std::lock_guard<std::mutex> guard(price_lock_);
    auto it = last_prices_.find(text);
    if (it != last_prices_.end()) price = it->second;
  }
  if (price == 0) {
    LogIf(true, "%s quote not exist at %s(%d): func %s", text.c_str(), kSource, __LINE__, "XOneTrade::get_desposit");
    // The depth query goes through the pool (task 16: exchange, contract);
    // task 18 would run nothing and the margin would stay 0.
    AddQueryTask(16, std::string(exchange_to_api(field_text(underlying.ExchangeNo))).c_str(), "",
                 contract_head_to_api(*reinterpret_cast<const korvane::TLegSignKey*>(&underlying), 'N').c_str());
    return 0;
  }
  return gateway::position_margin(holding, entry.param, size, [price](const std::string&, double* out) {
    *out = price;
    return true;
  });
}

}  // namespace xone

namespace xone {

int XOneTrade::QryCalcParam(const korvane::TCalcParamKey* request) {
  if (request == nullptr) return -1;
  static_assert(sizeof(korvane::TLegSignKey) <= sizeof(korvane::TCalcParamKey));
  korvane::TLegSignKey head{};
  std::memcpy(&head, request, sizeof head);
  const std::string code = contract_head_to_api(head, 'N');
  const std::string exchange = exchange_to_api(field_text(request->Contract.ExchangeNo));
  const std::string investor(field_text(request->UserNo));
  const std::string key = investor + "^" + exchange + "^" + contract_part(code) + "^N";
  {
    std::lock_guard<std::mutex> guard(rates_lock_);
    if (!requested_rates_.insert(key).second) return 0;
  }
  // Margin and commission, speculation then hedge.
  for (char hedge : {'1', '3'}) {
    AddQueryTask(10, exchange.c_str(), investor.c_str(), code.c_str(), hedge, 1);
    AddQueryTask(11, exchange.c_str(), investor.c_str(), code.c_str(), hedge, 1);
  }
  return 0;
}

}  // namespace xone
