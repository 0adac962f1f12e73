// Fees and margins of the stock-option adapter: rate entries filled from the
// broker's commission and margin answers, the fee of a fill, the margin of a
// position, and the option trade cost the client's option-margin query asks.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "CtpRates.h"
#include "EtfContract.h"
#include "korvane/TradeApi.h"

namespace ctpetf {

// The fee block of an entry from a commission answer (futures or option
// form): the six ratios, the strike ratios as the close ones; fee flag set.
template <class Answer>
void commission_to_entry(const Answer& a, ctp::RateEntry& entry) {
  entry.feeSet = true;
  korvane::TCalcParam& p = entry.param;
  p.OpenFeeRate = a.OpenRatioByMoney;
  p.CloseFeeRate = a.CloseRatioByMoney;
  p.CloseTodayFeeRate = a.CloseTodayRatioByMoney;
  p.OpenFeePerLot = a.OpenRatioByVolume;
  p.CloseFeePerLot = a.CloseRatioByVolume;
  p.CloseTodayFeePerLot = a.CloseTodayRatioByVolume;
  p.ClosePrevFeeRate = a.CloseRatioByMoney;
  p.ClosePrevFeePerLot = a.CloseRatioByVolume;
}
// The margin block of an answer goes into an entry through the futures code's
// ctp::margin_rate_to_entry.

// Units opened today per contract, direction and hedge, for the close-today
// split of a fee. An option never counts: its closes go at the close rates.
class TodayVolumeBook {
 public:
  // Units opened today before this fill; books the fill unless mode is 'T'.
  std::uint32_t today_volume(const korvane::TMatch& fill, char closeTodayMode);
  void Clear();

 private:
  std::mutex lock_;
  std::map<std::string, std::uint32_t> units_;
};

// The fee of a fill with the commodity's multiplier and close-today mode.
double fee_of(const korvane::TMatch& fill, const korvane::TCalcParam& rates, double multiplier, char closeTodayMode,
              TodayVolumeBook& book);
// The margin of a position: a bought option none, a sold one its premium
// (open price x multiplier x units), a security its ratios.
double deposit_of(char commodityType, char direct, char hedge, double openPrice, std::uint32_t qty,
                  const korvane::TCalcParam& rates, double multiplier);

// The answer to an option-margin query: margin per unit max(fixed margin +
// royalty, minimum margin), the royalty, and the units the available funds
// cover (0 without funds, a margin of 0 or a figure beyond an i32).
void option_margin_of(const CThostFtdcOptionInstrTradeCostField& cost, const korvane::TMoney* funds,
                      korvane::TOptionMargin& out);

}  // namespace ctpetf
