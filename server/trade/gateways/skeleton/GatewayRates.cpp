/*
 * Prices a holding's margin and a fill's commission from a rate record, and counts the units
 * opened today per key. The two pricing functions keep no state. TodayVolumeBook supplies the
 * count fill_fee splits a closing fill by: Take returns the count before the fill and then moves
 * it, while Peek only reads. Counts and seen fills share one lock, held while a custom key
 * function runs, so that function must not call the book.
 */
#include "GatewayRates.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "GatewayText.h"

namespace gateway {

double position_margin(const korvane::TPosition& p, const korvane::TCalcParam& r, double mult,
                       const SettleLookup& settle) {
  const bool option = p.Contract.CommodityType == 'O';
  if (option && p.Direct == 'B') return 0.0;
  // Selects the first of four doubles read in the order long by money, long by volume, short by
  // money, short by volume. Those fields must stay adjacent and in that order in TCalcParam; any
  // other hedge uses the speculative block.
  const size_t block = p.Hedge == 'B'   ? offsetof(korvane::TCalcParam, HedgeLongMarginRate)
                       : p.Hedge == 'M' ? offsetof(korvane::TCalcParam, MakerLongMarginRate)
                       : p.Hedge == 'S' ? offsetof(korvane::TCalcParam, ArbLongMarginRate)
                                        : offsetof(korvane::TCalcParam, SpecLongMarginRate);
  double blockValues[4];
  std::memcpy(blockValues, reinterpret_cast<const char*>(&r) + block, sizeof blockValues);
  const double byMoney = p.Direct == 'B' ? blockValues[0] : blockValues[2];
  const double byVolume = p.Direct == 'B' ? blockValues[1] : blockValues[3];
  const double price = p.OpenPrice;
  const double qty = static_cast<std::uint32_t>(p.PositionQty);
  // Price 100, multiplier 10, money rate 0.1 and 2 per lot give (100 + 2) * 3 = 306 for 3 units.
  if (!option) return (price * mult * byMoney + byVolume) * qty;
  const double premium = price * mult * qty;
  SingleLeg underlying{};
  std::memcpy(&underlying, &p, sizeof underlying);
  underlying.CommodityType = 'F';
  std::string commodity(field_text(underlying.CommodityNo));
  // Keeps the part before '*' as the underlying's commodity; without a '*' find returns npos and
  // the whole text stays.
  copy_field(underlying.CommodityNo, commodity.substr(0, commodity.find('*')));
  std::memset(underlying.StrikePrice, 0, sizeof underlying.StrikePrice);
  underlying.CallOrPutFlag = 'N';
  double u = 0;
  // Without a settle price for the underlying, only the premium is charged.
  if (!settle || !settle(gateway::leg_code(underlying), &u)) return premium;
  const double future = (mult * u * byMoney + byVolume) * qty;
  const double strike = std::strtod(std::string(field_text(p.Contract.StrikePrice1)).c_str(), nullptr);
  const bool call = p.Contract.CallOrPutFlag1 == 'C';
  const double outOfMoney = call ? std::max(strike - u, 0.0) : std::max(u - strike, 0.0);
  const double j = qty * mult * outOfMoney;
  std::string_view exchange = field_text(p.Contract.ExchangeNo);
  // The out-of-the-money relief is half the smaller amount: with future 1000 and j 600 the margin
  // is premium + 700, and at least half of future always remains.
  if (exchange == "ZCE" || exchange == "DCE") return premium + future - 0.5 * std::min(j, future);
  // Here the whole of j is deducted, down to a floor: half of future for a call, half of a margin
  // taken at the strike for a put.
  if (exchange == "CFFEX")
    return call ? premium + std::max(future - j, 0.5 * future)
                : premium + std::max(future - j, 0.5 * (strike * mult * byMoney + byVolume) * qty);
  if (exchange == "SHFE") return premium + std::max(0.5 * future, future - 0.5 * j);
  return premium;
}

double fill_fee(const korvane::TMatch& m, const korvane::TCalcParam& r, double mult, std::uint32_t today,
                char mode) {
  const std::uint32_t q = m.MatchQty > 0 ? static_cast<std::uint32_t>(m.MatchQty) : 0u;
  std::uint32_t d = 0, e = 0;
  if (m.Offset == 'O') {
    d = q;
  } else if (mode == 'T') {
    (m.Offset == 'T' ? d : e) = q;
  } else {
    // Today's units go first: with 3 opened today, a close of 5 pays the close-today rate on 3 and
    // the normal close rate on 2.
    d = std::min(today, q);
    e = q - d;
  }
  const bool open = m.Offset == 'O';
  const double rm = open ? r.OpenFeeRate : r.CloseTodayFeeRate;
  const double rv = open ? r.OpenFeePerLot : r.CloseTodayFeePerLot;
  const double price = m.MatchPrice;
  return (price * r.CloseFeeRate * mult + r.CloseFeePerLot) * e + (price * rm * mult + rv) * d;
}

std::string TodayVolumeBook::key_of(const korvane::TMatch& m) {
  // A close trades against the position it reduces, so its direction is flipped; a buy that opens
  // and a sell that closes share one key.
  const char direct = m.Offset == 'O' ? m.Direct : (m.Direct == 'B' ? 'S' : 'B');
  std::string key = gateway::leg_code(reinterpret_cast<const SingleLeg&>(m)) + ' ' + direct;
  if (field_text(m.Contract.ExchangeNo) != "ZCE") key += m.Hedge;
  return key;
}

std::uint32_t TodayVolumeBook::Take(const korvane::TMatch& m, char mode) {
  std::lock_guard<std::mutex> guard(lock_);
  const std::string fillNo(field_text(m.MatchNo));
  // Must come before the count moves, or a repeated fill would shift it twice and be priced
  // differently.
  if (auto seen = seen_.find(fillNo); seen != seen_.end()) return seen->second;
  const std::string key = KeyFor(m);
  if (key.empty()) return 0;
  const std::uint32_t v = units_.count(key) != 0 ? units_[key] : 0u;
  if (mode != 'T') {
    const std::uint32_t q = m.MatchQty > 0 ? static_cast<std::uint32_t>(m.MatchQty) : 0u;
    // Opens add and closes subtract, stopping at zero: a count of 3 and a close of 5 leave 0,
    // while the caller still gets 3.
    units_[key] = m.Offset == 'O' ? v + q : v - std::min(v, q);
  }
  seen_[fillNo] = v;
  return v;
}

std::uint32_t TodayVolumeBook::Peek(const korvane::TMatch& m) {
  std::lock_guard<std::mutex> guard(lock_);
  if (auto seen = seen_.find(std::string(field_text(m.MatchNo))); seen != seen_.end()) return seen->second;
  // The fill is not remembered here, so a later Take still books it.
  auto found = units_.find(KeyFor(m));
  return found != units_.end() ? found->second : 0u;
}

void TodayVolumeBook::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  // Both maps go together: a fill number left behind would return its old count and never book
  // into the emptied one.
  units_.clear();
  seen_.clear();
}

std::uint32_t TodayVolumeBook::Units(const std::string& key) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = units_.find(key);
  return found != units_.end() ? found->second : 0u;
}

}  // namespace gateway
