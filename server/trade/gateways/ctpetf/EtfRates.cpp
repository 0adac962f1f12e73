/*
 * Prices fills and positions from a rate entry. A fee depends on the fills before it: fee_of asks
 * the shared TodayVolumeBook for the units opened today, which also books the fill, then splits
 * the quantity between two sets of rates. So each fill should be priced once and in order. The
 * margin functions keep no state.
 */
#include "EtfRates.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ctpetf {

using gateway::field_text;

std::uint32_t TodayVolumeBook::today_volume(const korvane::TMatch& fill, char closeTodayMode) {
  if (fill.Contract.CommodityType == 'O') return 0;
  // The key names the side of the position, not of the fill: a sell that closes looks up the units
  // a buy opened.
  char direction = fill.Offset == 'O' ? fill.Direct : (fill.Direct == 'B' ? 'S' : 'B');
  gateway::SingleLeg leg{};
  // Copies the leading bytes of the fill, so TMatch must begin with the layout of SingleLeg.
  std::memcpy(&leg, &fill, sizeof leg);
  std::string key = gateway::leg_code(leg) + " " + direction;
  // ZCE units are pooled across hedge flags; elsewhere each flag has its own count.
  if (field_text(fill.Contract.ExchangeNo) != "ZCE") key += fill.Hedge;
  std::lock_guard<std::mutex> guard(lock_);
  auto it = units_.find(key);
  std::uint32_t v = it == units_.end() ? 0 : it->second;
  if (closeTodayMode == 'T') return v;
  std::uint32_t q = fill.MatchQty > 0 ? static_cast<std::uint32_t>(fill.MatchQty) : 0;
  // A close takes off at most what is booked, as the unsigned count would wrap below 0.
  units_[key] = fill.Offset == 'O' ? v + q : v - std::min(v, q);
  return v;
}

void TodayVolumeBook::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  units_.clear();
}

double fee_of(const korvane::TMatch& fill, const korvane::TCalcParam& r, double multiplier, char closeTodayMode,
              TodayVolumeBook& book) {
  std::uint32_t today = book.today_volume(fill, closeTodayMode);
  const double q = fill.MatchQty > 0 ? fill.MatchQty : 0;
  double d = 0, e = 0;
  if (fill.Offset == 'O') {
    d = q;
  } else if (closeTodayMode == 'T') {
    (fill.Offset == 'T' ? d : e) = q;
  } else {
    // Today's units are used up first: with 3 booked, a close of 5 gives d = 3 and e = 2.
    d = std::min<double>(today, q);
    e = q - d;
  }
  const bool open = fill.Offset == 'O';
  // d holds either opened units or today's closed ones, so its rates follow the offset; e stays 0
  // on an open.
  const double rm = open ? r.OpenFeeRate : r.CloseTodayFeeRate;
  const double rv = open ? r.OpenFeePerLot : r.CloseTodayFeePerLot;
  const double p = fill.MatchPrice;
  return (p * r.CloseFeeRate * multiplier + r.CloseFeePerLot) * e + (p * rm * multiplier + rv) * d;
}

double deposit_of(char commodityType, char direct, char hedge, double openPrice, std::uint32_t qty,
                  const korvane::TCalcParam& r, double multiplier) {
  if (commodityType == 'O') return direct == 'B' ? 0.0 : openPrice * multiplier * qty;
  double values[4];  // long by money, long by volume, short by money, short by volume
  if (hedge == 'B') {
    values[0] = r.HedgeLongMarginRate, values[1] = r.HedgeLongMarginPerLot;
    values[2] = r.HedgeShortMarginRate, values[3] = r.HedgeShortMarginPerLot;
  } else if (hedge == 'M') {
    values[0] = r.MakerLongMarginRate, values[1] = r.MakerLongMarginPerLot;
    values[2] = r.MakerShortMarginRate, values[3] = r.MakerShortMarginPerLot;
  } else if (hedge == 'S') {
    values[0] = r.ArbLongMarginRate, values[1] = r.ArbLongMarginPerLot;
    values[2] = r.ArbShortMarginRate, values[3] = r.ArbShortMarginPerLot;
  } else {
    // Any other hedge flag falls back to these rates.
    values[0] = r.SpecLongMarginRate, values[1] = r.SpecLongMarginPerLot;
    values[2] = r.SpecShortMarginRate, values[3] = r.SpecShortMarginPerLot;
  }
  const double byMoney = direct == 'B' ? values[0] : values[2];
  const double byVolume = direct == 'B' ? values[1] : values[3];
  return (openPrice * multiplier * byMoney + byVolume) * qty;
}

void option_margin_of(const CThostFtdcOptionInstrTradeCostField& cost, const korvane::TMoney* funds,
                      korvane::TOptionMargin& out) {
  out.Hedge = hedge_to_local(cost.HedgeFlag);
  const double margin = std::max(cost.FixedMargin + cost.Royalty, cost.MiniMargin);
  out.MarginPerLot = margin;
  out.FixedMargin = cost.Royalty;  // the royalty per unit travels in this field
  out.MaxQty = 0;
  // A margin of 0 would divide by zero below; MaxQty keeps its 0.
  if (funds == nullptr || margin == 0) return;
  const double units = std::trunc(funds->Available / margin);
  if (!std::isfinite(units)) return;
  const double limit = std::numeric_limits<std::int32_t>::max();
  // Clamped before the cast, which is undefined for a double outside the target's range; negative
  // funds give a negative count.
  out.MaxQty = static_cast<std::int32_t>(std::clamp(units, -limit, limit));
}

}  // namespace ctpetf
