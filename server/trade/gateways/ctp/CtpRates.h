// The adapter's rate entries: per "%s^%s" of investor and CTP instrument one
// hub TCalcParam with the four flags that say which of its parts hold broker
// rates. One lock guards the map for the callback and the query threads.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "CtpContract.h"
#include "ctp/CtpTraderApi.h"
#include "korvane/TradeApi.h"

namespace ctp {

struct RateEntry {
  korvane::TCalcParam param{};
  bool feeSet = false;
  bool specMarginSet = false;
  bool hedgeMarginSet = false;
  bool arbMarginSet = false;
};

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

// The last settlement price of a broker code, when known.
using SettleLookup = std::function<bool(const std::string& legCode, double* price)>;

// The margin of a position from its rates (0 for a bought option or without
// rates; a sold option counts its premium and the underlying's margin by
// its exchange's rule). mult is the commodity's multiplier.
double position_margin(const korvane::TPosition& position, const korvane::TCalcParam& rates, double mult,
                       const SettleLookup& settle);
// The commission of a fill: todayUnits are the units opened today in the
// position direction before this fill, closeTodayMode the commodity's.
double fill_fee(const korvane::TMatch& fill, const korvane::TCalcParam& rates, double mult, std::uint32_t todayUnits,
                char closeTodayMode);

// Units opened today per contract, position direction and hedge (ZCE: no
// hedge). A fill moves it once, when first seen; every later pricing of the
// same fill gets the count that fill saw. Close-today mode 'T' leaves it alone.
class TodayVolumeBook {
 public:
  std::uint32_t Take(const korvane::TMatch& fill, char closeTodayMode);
  // The count a fill saw, or for a fill not taken the current count; moves nothing.
  std::uint32_t Peek(const korvane::TMatch& fill);
  void Clear();
  std::uint32_t Units(const std::string& key);
  static std::string key_of(const korvane::TMatch& fill);

 private:
  std::mutex lock_;
  std::map<std::string, std::uint32_t> units_;
  std::map<std::string, std::uint32_t> seen_;  // fill number -> the count it saw
};

}  // namespace ctp
