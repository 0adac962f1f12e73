#include "CtpRates.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace ctp {

using gateway::SingleLeg;

void RateBook::Update(const std::string& key, const std::function<void(RateEntry&)>& change) {
  std::lock_guard<std::mutex> guard(lock_);
  change(entries_[key]);
}

bool RateBook::Has(const std::string& key, bool needFee) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = entries_.find(key);
  return it != entries_.end() && (!needFee || it->second.feeSet);
}

bool RateBook::Get(const std::string& key, RateEntry* out) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  if (out != nullptr) *out = it->second;
  return true;
}

bool RateBook::rates_ready(const std::string& userNo, const std::string& instrument, char hedge,
                           const InstrumentExchangeMap& exchanges,
                           const std::function<void(const korvane::TCalcParam&)>& report) {
  korvane::TCalcParam copy{};
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = entries_.find(userNo + "^" + instrument);
    if (it == entries_.end()) return false;
    RateEntry& entry = it->second;
    bool ready = hedge == 'B'   ? entry.hedgeMarginSet
                 : hedge == 'S' ? true
                 : hedge == 'T' ? entry.specMarginSet
                                : entry.specMarginSet && entry.hedgeMarginSet;
    if (!ready) return false;
    static_assert(sizeof(SingleLeg) <= sizeof(korvane::TCalcParam));
    auto& leg = reinterpret_cast<SingleLeg&>(entry.param);
    if (std::string(gateway::field_text(leg.ExchangeNo)) == "NONE") {
      std::string exchange = exchanges.Get(std::string(gateway::field_text(leg.CommodityNo)));
      if (exchange != "NONE") {
        std::string ctpInstrument = leg_to_ctp(leg);
        std::string sign(gateway::field_text(leg.Sign));
        leg_to_local(nullptr, sign, exchange, ctpInstrument, leg);
      }
    }
    if (std::string(gateway::field_text(leg.ExchangeNo)) == "NONE") return true;
    copy = entry.param;
  }
  if (report) report(copy);
  return true;
}

void RateBook::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  entries_.clear();
}

size_t RateBook::size() {
  std::lock_guard<std::mutex> guard(lock_);
  return entries_.size();
}

}  // namespace ctp

namespace ctp {

using gateway::copy_field;
using gateway::field_text;

std::string rate_instrument(const std::string& instrument) { return gateway::underlying_code(instrument); }

void rate_entry_head(RateEntry& entry, const InstrumentExchangeMap& exchanges, const std::string& sign,
                     const std::string& investor, const std::string& instrument) {
  auto& leg = reinterpret_cast<SingleLeg&>(entry.param);
  leg_to_local(nullptr, sign, exchanges.Get(commodity_prefix(instrument)), instrument, leg);
  copy_field(entry.param.Sign, sign);
  copy_field(entry.param.UserNo, investor);
  copy_field(entry.param.CurrencyNo, "CNY");
}

void margin_rate_to_entry(const CThostFtdcInstrumentMarginRateField& a, RateEntry& entry) {
  size_t block = 0;
  switch (a.HedgeFlag) {
    case '1': block = offsetof(korvane::TCalcParam, SpecLongMarginRate); entry.specMarginSet = true; break;
    case '2': block = offsetof(korvane::TCalcParam, ArbLongMarginRate); entry.arbMarginSet = true; break;
    case '3': block = offsetof(korvane::TCalcParam, HedgeLongMarginRate); entry.hedgeMarginSet = true; break;
    default: return;
  }
  const double values[4] = {a.LongMarginRatioByMoney, a.LongMarginRatioByVolume, a.ShortMarginRatioByMoney,
                            a.ShortMarginRatioByVolume};
  // The record is packed: its rates are written byte-wise.
  std::memcpy(reinterpret_cast<char*>(&entry.param) + block, values, sizeof values);
}

void commission_to_entry(double openByMoney, double openByVolume, double closeByMoney, double closeByVolume,
                         double closeTodayByMoney, double closeTodayByVolume, RateEntry& entry) {
  korvane::TCalcParam& p = entry.param;
  entry.feeSet = true;
  p.OpenFeeRate = openByMoney;
  p.CloseFeeRate = closeByMoney;
  p.CloseTodayFeeRate = closeTodayByMoney;
  p.OpenFeePerLot = openByVolume;
  p.CloseFeePerLot = closeByVolume;
  p.CloseTodayFeePerLot = closeTodayByVolume;
  p.ClosePrevFeeRate = closeByMoney;  // the strike ratios
  p.ClosePrevFeePerLot = closeByVolume;
}

void option_cost_to_entry(const CThostFtdcOptionInstrTradeCostField& a, RateEntry& entry) {
  const double perUnit = std::max(a.FixedMargin + a.Royalty, a.MiniMargin);
  korvane::TCalcParam& p = entry.param;
  if (a.HedgeFlag == '1') {
    entry.specMarginSet = true;
    p.SpecLongMarginPerLot = p.SpecShortMarginPerLot = perUnit;
    gateway::debug_print("Option_Deposit:Royalty:%0.2f--FixMargin%0.2f---MiniMargin%0.2f---ExchFixedMargin%0.2f\n",
                         a.Royalty, a.FixedMargin, a.MiniMargin, a.ExchFixedMargin);
  } else if (a.HedgeFlag == '3') {
    entry.hedgeMarginSet = true;
    p.HedgeLongMarginPerLot = p.HedgeShortMarginPerLot = perUnit;
  }
}

bool entry_reportable(const RateEntry& entry) {
  if (field_text(entry.param.Contract.ExchangeNo) == "NONE") return false;
  if (!entry.feeSet) return false;
  return entry.param.Contract.CommodityType == 'O' || (entry.specMarginSet && entry.hedgeMarginSet);
}

}  // namespace ctp
