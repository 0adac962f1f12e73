// The adapter's rate entries: per "%s^%s" of investor and CTP instrument one
// hub TCalcParam with the four flags that say which of its parts hold broker
// rates. One lock guards the map for the callback and the query threads.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "CtpContract.h"
#include "GatewayRates.h"
#include "ctp/CtpTraderApi.h"
#include "korvane/TradeApi.h"

namespace ctp {

using gateway::RateEntry;

class RateBook {
 public:
  // Runs change on the entry of key (made empty when absent) under the lock.
  void Update(const std::string& key, const std::function<void(RateEntry&)>& change);
  bool Has(const std::string& key, bool needFee);
  // A copy of the entry of key; false when there is none.
  bool Get(const std::string& key, RateEntry* out);
  // Whether the margin of this hedge ('B' hedge, 'S' none needed, 'T'
  // speculation, else both) is known. An entry still on exchange "NONE" is
  // given the exchange of its commodity when that is known now; an entry
  // with a known exchange is handed to report (outside the lock).
  bool rates_ready(const std::string& userNo, const std::string& instrument, char hedge,
                   const InstrumentExchangeMap& exchanges,
                   const std::function<void(const korvane::TCalcParam&)>& report);
  void Clear();
  size_t size();

 private:
  std::mutex lock_;
  std::map<std::string, RateEntry> entries_;
};

// The key instrument of a futures rate: the instrument cut before its
// option part (m2309-C-3000 -> m2309); options keep their own id.
std::string rate_instrument(const std::string& instrument);

// The head every rate answer writes: the contract (exchange from the map,
// "NONE" when its product is unknown), sign, user and currency.
void rate_entry_head(RateEntry& entry, const InstrumentExchangeMap& exchanges, const std::string& sign,
                     const std::string& investor, const std::string& instrument);
void margin_rate_to_entry(const CThostFtdcInstrumentMarginRateField& answer, RateEntry& entry);
// Both commission answers fill the fee block the same way; the strike
// ratios carry the close ratios.
void commission_to_entry(double openByMoney, double openByVolume, double closeByMoney, double closeByVolume,
                         double closeTodayByMoney, double closeTodayByVolume, RateEntry& entry);
void option_cost_to_entry(const CThostFtdcOptionInstrTradeCostField& answer, RateEntry& entry);
// Whether an entry is complete enough to report: its commission and, for
// anything but an option, the speculation and hedge margins; never while its
// exchange is unknown.
bool entry_reportable(const RateEntry& entry);

using gateway::fill_fee;
using gateway::position_margin;
using gateway::SettleLookup;
using gateway::TodayVolumeBook;

}  // namespace ctp
