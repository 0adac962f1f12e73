// The store's derived tables: fill sub-totals and totals, sub positions and
// position totals with their closable quantities, per-account counts,
// margins and option values, the contract and commodity summaries, the
// combination totals, the funds ratios and the working quantities of orders.
// Every step runs inside the event intake under the data lock.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <limits>

#include "HubSupport.h"
#include "PositionCalc.h"
#include "Trade.h"
#include "StoreHelpers.h"
#include "TradeData.h"

namespace korvane::hub {

namespace {

// Stands in for an infinite ratio in CompleteMoney, whose divide returns it when the divisor is
// practically zero. It is the largest finite double, so the stored rates stay finite numbers.
constexpr double kLargest = 1.7976931348623157e308;

// q1·p1 + q2·p2 over q1 + q2; 0 when the quantities cancel (never NaN).
double Weighted(double sum, double qty) { return qty == 0 ? 0.0 : sum / qty; }

// Builds the map keys of this file. An empty part still gets its separator, so the fields keep
// their places: {"u", "", "x"} gives "u^^x". A part dropped instead of left empty would let two
// different records meet in one key.
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  bool first = true;
  for (std::string_view p : parts) {
    if (!first) out += '^';
    out.append(p.data(), p.size());
    first = false;
  }
  return out;
}

// The view points at the caller's own character, so that character must outlive it. A zero byte
// becomes an empty key field rather than an embedded terminator.
std::string_view Letter(const char& c) { return c == '\0' ? std::string_view() : std::string_view(&c, 1); }

}  // namespace

// Sign, exchange, commodity, type ('B' as 'F'), contract, strike, option letter.
std::string RecordKeyText(std::string_view sign, const TLegKey& k) {
  // The fold happens in the key itself, so a 'B' record and an 'F' record of the same contract
  // reach the same row. Only the first leg takes part: sign S1, exchange EX, commodity AB, type
  // 'B', contract 2401, no strike and letter 'N' give "S1^EX^AB^F^2401^^N".
  const char type = k.CommodityType == 'B' ? 'F' : k.CommodityType;
  return Join({sign, Text(k.ExchangeNo), Text(k.CommodityNo), Letter(type), Text(k.ContractNo1), Text(k.StrikePrice1),
               Letter(k.CallOrPutFlag1)});
}

// A price as the keys carry it: the commodity's precision, or its fraction.
std::string PriceText(double price, const TCommodity* commodity) {
  // Without a commodity there is no precision to print with, so the text is empty. A key joined
  // with it ends in a bare '^' and still differs from the same key built without a price field.
  if (commodity == nullptr) return {};
  if (price != 0) {
    // Reads the biased exponent of the double, where 1023 stands for 1. Values below 2^-33 or from
    // 2^78 up are refused with an empty text, and so are infinities and NaN, whose exponent is
    // 2047. Zero has exponent 0 and would be refused too, which is why it bypasses the test.
    std::uint64_t bits;
    std::memcpy(&bits, &price, 8);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    if (exponent < 990 || exponent > 1100) return {};
  }
  std::string out;
  if (price < 0) {
    out = "-";
    price = -price;
  }
  const int precision = std::min<int>(commodity->Core.Precision, 8);
  const int d = commodity->Core.Denominator;
  if (d < 2) {
    // Adds half a unit of the last digit and cuts, so halves move away from zero, the minus sign
    // having been set aside above. With precision 2, 3.14159 becomes 3.14659, then 314.659, then
    // 314, and prints as "3.14". The key needs one fixed text per price, or equal prices would
    // open separate rows.
    return out + FormatText("%.*f", precision, std::floor((price + 5 * std::pow(10.0, -(precision + 1))) *
                                                          std::pow(10.0, precision)) / std::pow(10.0, precision));
  }
  // A denominator of 2 or more prints whole part and fraction. With denominator 32, 101.25 gives
  // whole 101 and numerator floor(32 * 0.25 + 0.5) = 8, so "101+8/32"; 0.5 has no whole part and
  // gives "16/32".
  const double whole = std::floor(price);
  const auto numerator = static_cast<long long>(std::floor(d * (price - whole) + 0.5));
  if (whole != 0) out += FormatText("%.0f+", whole);
  return out + FormatText("%lld/%d", numerator, d);
}

namespace {

// An unknown commodity or a size of 0 counts as 1, so amounts fall back to quantity times price
// instead of vanishing.
double Multiplier(const TCommodity* c) { return c != nullptr && c->Core.ContractSize != 0 ? c->Core.ContractSize : 1.0; }
// The summaries count whole multipliers.
double SummaryMultiplier(const TCommodity* c) {
  // The size is cut, not rounded: 12.5 counts as 12. Unlike in Multiplier, a size of 0 is not
  // replaced by 1 here, so the two helpers are not interchangeable.
  if (c == nullptr) return 1.0;
  return std::trunc(c->Core.ContractSize);
}
// The zero byte for an unknown commodity equals none of the mode letters the callers compare with,
// so such a commodity takes their default branch.
char CloseMode(const TCommodity* c) { return c != nullptr ? c->Core.CoverMode : '\0'; }
// In these two modes the closable quantity is reduced by the closing orders alone; in the other
// modes it is reduced by the whole working quantity of the opposite side. Closable and
// UpdateWorkingQty must make this choice alike.
bool DistinguishesToday(const TCommodity* c) { return CloseMode(c) == 'C' || CloseMode(c) == 'T'; }

// Tells sessions whose summaries get their net position from the position totals from those that
// get it from fills and previous-day details. The test is on the start of the adapter's name. An
// unknown login counts as the second kind.
bool TotalFed(const TLogin* login) {
  if (login == nullptr) return false;
  const std::string_view name = Text(login->TradeApi);
  return name.rfind("Brimdel", 0) == 0 || name.rfind("Dolve", 0) == 0;
}

// Signed product q·p with q possibly 0.
double Amount(std::int32_t q, double p) { return q == 0 ? 0.0 : q * p; }

// Finds a row or adds one with all its bytes zero. The memset restricts T to plain records without
// members that own anything. The map owns the row behind a unique_ptr, so the returned address
// survives later insertions.
template <class T>
T* NewZeroed(std::map<std::string, std::unique_ptr<T>>& table, const std::string& key) {
  auto& slot = table[key];
  if (!slot) {
    slot = std::make_unique<T>();
    std::memset(static_cast<void*>(slot.get()), 0, sizeof(T));
  }
  return slot.get();
}

}  // namespace

// ---- fills ----------------------------------------------------------------

void TradeData::OnMatchEvent(Output& out) {
  // A fill can arrive several times, as a new, corrected or deleted version. The sub-totals and
  // totals take the difference to the stored version, so that version has to stay untouched until
  // they are done; it is replaced at the very end.
  TRawEvent& e = out.main;
  if (e.Record == nullptr) return;
  auto m = NewCopy<TMatch>(e);
  // Number and sign together identify a fill, so equal numbers from different signs stay apart.
  const std::string key = Key(Text(m->MatchNo), Text(m->Sign));
  auto prevIt = matches_.find(key);
  const TMatch* prev = prevIt != matches_.end() ? prevIt->second.get() : nullptr;
  // Pre-step: commodity, order and its fill list, option premium.
  m->Commodity = GetCommodity(m.get());
  // The order pointer that comes with the event is used only when it is one of the store's own
  // orders. Otherwise the order is looked up by number and sign, and a fill whose order is unknown
  // goes on with a null pointer.
  const TOrder* order = IsStoredOrder(m->Order) ? m->Order : nullptr;
  if (order == nullptr) {
    if (auto it = orderIndex_.find(Key(Text(m->OrderNo), Text(m->Sign))); it != orderIndex_.end()) order = it->second;
  }
  m->Order = order;
  // The product is rounded to the price precision before the multiplier is applied, and a purchase
  // is negative. Three lots at 1.23 with precision 1 and size 100 give 3.69, rounded 3.7, so a
  // premium of 370, stored as -370 for a buy. Without a commodity two digits and a multiplier of 1
  // are used.
  if (m->Contract.CommodityType == 'O') {
    const int precision = m->Commodity != nullptr ? std::min<int>(m->Commodity->Core.Precision, 8) : 2;
    const double scale = std::pow(10.0, precision);
    const double amount = std::round(m->MatchQty * m->MatchPrice * scale) / scale * Multiplier(m->Commodity);
    m->Premium = m->Direct == 'B' ? -amount : amount;
  }
  const TMatch& n = *m;
  // A version marked deleted has already left the accumulators, so there is nothing of it to
  // subtract. In that case, as with no earlier version, the branches below add the fill whole.
  const bool usable = prev != nullptr && prev->Deleted != 'Y';
  const bool deleted = n.Deleted == 'Y';
  const std::string user(Text(n.UserNo));
  const std::string contract = RecordKeyText(Text(n.Sign), n.Contract);
  const std::string_view direct = Letter(n.Direct), offset = Letter(n.Offset), hedge = Letter(n.Hedge);
  // Called with 1 to add a fill's money and -1 to take it out. A correction makes both calls, the
  // new version in and the old one out, and leaves just the difference.
  auto addMoney = [](TMatch& acc, const TMatch& a, double sign) {
    acc.MatchFee += sign * a.MatchFee;
    acc.Premium += sign * a.Premium;
    acc.MatchValue2 += sign * a.MatchValue2;
    acc.MatchValue3 += sign * a.MatchValue3;
  };
  // The accumulator starts as a full copy of its first fill, so fields that are not summed, such
  // as the fill number, keep that fill's values. The type is folded to 'F' to agree with the key.
  auto newAccumulator = [&](std::map<std::string, std::unique_ptr<TMatch>>& table, const std::string& k) {
    auto copy = std::make_unique<TMatch>(n);
    if (copy->Contract.CommodityType == 'B') copy->Contract.CommodityType = 'F';
    TMatch* p = copy.get();
    table[k] = std::move(copy);
    return p;
  };
  // Sub-total: by price.
  {
    // The price enters as its printed text, so prices that print alike at the commodity's
    // precision share one sub-total and tiny floating-point differences do not split it.
    const std::string k = Join({user, contract, direct, offset, hedge, PriceText(n.MatchPrice, n.Commodity)});
    TMatch* acc;
    if (auto it = matchSubTotals_.find(k); it != matchSubTotals_.end()) {
      acc = it->second.get();
      if (usable && deleted) {
        // A deletion larger than what is left stops at 0 instead of turning the quantity negative.
        acc->MatchQty = std::max(0, acc->MatchQty - n.MatchQty);
        addMoney(*acc, n, -1);
      } else if (usable) {
        acc->MatchQty += n.MatchQty - prev->MatchQty;
        addMoney(*acc, n, 1);
        addMoney(*acc, *prev, -1);
      } else {
        acc->MatchQty += n.MatchQty;
        addMoney(*acc, n, 1);
      }
      std::memcpy(acc->MatchDateTime2, n.MatchDateTime2, sizeof acc->MatchDateTime2);
      if (acc->Contract.CommodityType == 'B') acc->Contract.CommodityType = 'F';
    } else {
      acc = newAccumulator(matchSubTotals_, k);
    }
    out.Add(62, acc);
  }
  // Total: one per account, contract, side, offset and hedge.
  {
    const std::string k = Join({user, contract, direct, offset, hedge});
    TMatch* acc;
    if (auto it = matchTotals_.find(k); it != matchTotals_.end()) {
      acc = it->second.get();
      const double q = acc->MatchQty, p = acc->MatchPrice;
      if (usable && deleted) {
        // Deleting 3 lots at 12 from a total of 5 at 11.2 leaves 2 lots and (56 - 36) / 2 = 10.
        // When nothing is left, Weighted returns a price of 0.
        const std::int32_t q2 = n.MatchQty > acc->MatchQty ? 0 : acc->MatchQty - n.MatchQty;
        acc->MatchPrice = Weighted(q * p - Amount(n.MatchQty, n.MatchPrice), q2);
        acc->MatchQty = q2;
        addMoney(*acc, n, -1);
      } else if (usable) {
        // A correction takes the old lots out and puts the new ones in within one step. If a total
        // of 5 at 11.2 holds a fill of 3 at 12 that is corrected to 1 at 12, the quantity becomes
        // 3 and the price (12 + 56 - 36) / 3 = 10.67.
        const std::int32_t q2 = acc->MatchQty + n.MatchQty - prev->MatchQty;
        acc->MatchPrice = Weighted(Amount(n.MatchQty, n.MatchPrice) + q * p - Amount(prev->MatchQty, prev->MatchPrice), q2);
        acc->MatchQty = q2;
        addMoney(*acc, n, 1);
        addMoney(*acc, *prev, -1);
      } else {
        // The average is weighted by quantity: 2 lots at 10 joined by 3 at 12 give (36 + 20) / 5 =
        // 11.2. The price is set first because it needs the quantity from before the fill.
        const std::int32_t q2 = acc->MatchQty + n.MatchQty;
        acc->MatchPrice = Weighted(Amount(n.MatchQty, n.MatchPrice) + q * p, q2);
        acc->MatchQty = q2;
        addMoney(*acc, n, 1);
      }
      std::memcpy(acc->MatchDateTime2, n.MatchDateTime2, sizeof acc->MatchDateTime2);
    } else {
      acc = newAccumulator(matchTotals_, k);
    }
    out.Add(63, acc);
  }
  // The contract and commodity summaries take a fill once, with its first version. Corrections and
  // deletions go into the sub-totals and totals above but not through here.
  if (prev == nullptr) SummaryByMatch(out, n, e.Adapter);
  // Option premiums of the account (not for the one adapter that reports them itself).
  if (n.Contract.CommodityType == 'O') {
    const TUserInfo* u = FindUserInfo(user.c_str(), std::string(Text(n.Sign)).c_str());
    const TLogin* login = u != nullptr && IsStoredLogin(u->Login) ? u->Login : nullptr;
    if (login == nullptr || Text(login->TradeApi) != "CindralGateway") {
      // Same sign rule as the Premium field, but not rounded. The account total moves by the new
      // version less the stored one, so repeated versions of a fill do not add up. CompleteMoney
      // uses that total when a funds record brings no premium.
      auto signedPremium = [](const TMatch& f) {
        const double v = f.MatchQty * f.MatchPrice * Multiplier(f.Commodity);
        return f.Direct == 'B' ? -v : v;
      };
      OptionValue& v = optionValues_[user];
      v.sign = std::string(Text(n.Sign));
      v.premiumTotal += signedPremium(n) - (prev != nullptr ? signedPremium(*prev) : 0.0);
    }
  }
  // The fill table keeps the newest version; only a new fill is published.
  if (prev != nullptr) {
    // Overwriting in place keeps the record's address, which matchOrder_, the order's fill list
    // and the OpenMatch of position details may hold.
    TMatch* stored = prevIt->second.get();
    *stored = *m;
    out.notify = false;
    return;
  }
  // The address is taken before the move empties m. matches_ owns the record; the two lists below
  // hold plain pointers to it, so an entry must not be erased from matches_ while they refer to
  // it.
  const TMatch* stored = m.get();
  matches_.emplace(key, std::move(m));
  matchOrder_.push_back(stored);
  if (order != nullptr) orderMatches_[static_cast<std::uint32_t>(order->OrderId)].push_back(stored);
  e.Record = stored;
  out.notify = true;
}

// ---- summaries --------------------------------------------------------------

namespace {

// The summary row carries the folded type as well. ApplySummaryPrice relies on this when it builds
// the commodity key straight from the row.
void SetLegFrom(TPositionSummary& s, std::string_view sign, const TLegKey& contract, std::string_view user) {
  Put(s.Sign, sign);
  s.Contract = contract;
  if (s.Contract.CommodityType == 'B') s.Contract.CommodityType = 'F';
  Put(s.UserNo, user);
}

// Fields of the packed records are read and written by value (never bound
// to references: most of them are not aligned).
#define KV_ADD_PAIR(rec, P, Q, addQty, addPrice)                                  \
  do {                                                                             \
    const std::int32_t q_ = (rec).Q + (addQty);                                    \
    (rec).P = Weighted(Amount((rec).Q, (rec).P) + Amount((addQty), (addPrice)), q_); \
    (rec).Q = q_;                                                                  \
  } while (0)
// Exchanges one contract's old share `o` for its new share `c` in a commodity row. With the row at
// 5 lots at 10 and the contract going from 2 at 10 to 4 at 13, the quantity is 7 and the price (50
// + 52 - 20) / 7 = 11.71. At a quantity of 0 the last price is kept. The quantity is written after
// the price, which still needs the old one.
#define KV_MERGE_PAIR(s, c, o, P, Q)                                                      \
  do {                                                                                    \
    const std::int32_t q_ = (s).Q + (c).Q - (o).Q;                                        \
    if (q_ != 0) (s).P = (Amount((s).Q, (s).P) + Amount((c).Q, (c).P) - Amount((o).Q, (o).P)) / q_; \
    (s).Q = q_;                                                                           \
  } while (0)

// Net quantity, price and profits of a detail-fed summary.
void NetRecompute(TPositionSummary& s) {
  // Each side joins the previous-day position with the day's fills. Buys of 5 at 10 and sells of 2
  // at 12, priced at 11 with multiplier 10, give a net 3 at 10, a floating profit of 30, a profit
  // of (12 - 10) * 2 * 10 = 40 on the two offset lots, and 70 together.
  const double m = SummaryMultiplier(s.Commodity);
  const std::int32_t longQty = s.HisPosQtyBuy + s.MatchQtyBuyT, shortQty = s.HisPosQtySell + s.MatchQtySellT;
  const double longPrice = Weighted(Amount(s.HisPosQtyBuy, s.HisPosPriceBuy) + Amount(s.MatchQtyBuyT, s.MatchPriceBuyT), longQty);
  const double shortPrice =
      Weighted(Amount(s.HisPosQtySell, s.HisPosPriceSell) + Amount(s.MatchQtySellT, s.MatchPriceSellT), shortQty);
  s.PositionQty = longQty - shortQty;
  // The net position takes the average price of the larger side as a whole. What the offset lots
  // earned is not worked into this price; it goes to CoverProfit.
  s.PositionPrice = s.PositionQty > 0 ? longPrice : s.PositionQty < 0 ? shortPrice : 0.0;
  // A calculation price of 0 means no price has come yet. The floating part is then 0, so the
  // position is not valued as if the market stood at zero.
  s.FloatProfitPos = s.ProfitCalcPrice == 0 ? 0.0 : (s.ProfitCalcPrice - s.PositionPrice) * s.PositionQty * m;
  const std::int32_t offset = std::min(longQty, shortQty);
  s.CoverProfit = offset <= 0 ? 0.0 : (shortPrice - longPrice) * offset * m;
  s.FloatProfit = s.FloatProfitPos + s.CoverProfit;
}

// The same rule as for the net position, limited to the previous-day pairs.
void HisNet(TPositionSummary& s) {
  s.HisNetQty = s.HisPosQtyBuy - s.HisPosQtySell;
  s.HisNetPrice = s.HisNetQty > 0 ? s.HisPosPriceBuy : s.HisNetQty < 0 ? s.HisPosPriceSell : 0.0;
}

// Net position of a total-fed summary from its four total slots.
void TotalsRecompute(TPositionSummary& s, bool profit) {
  // The slots ending in T and the plain ones are added up per side before netting.
  const std::int32_t longQty = s.TotalQtyBuyT + s.TotalQtyBuy, shortQty = s.TotalQtySellT + s.TotalQtySell;
  s.PositionQty = longQty - shortQty;
  if (s.PositionQty > 0)
    s.PositionPrice = Weighted(Amount(s.TotalQtyBuyT, s.TotalPriceBuyT) + Amount(s.TotalQtyBuy, s.TotalPriceBuy), longQty);
  else if (s.PositionQty < 0)
    s.PositionPrice =
        Weighted(Amount(s.TotalQtySellT, s.TotalPriceSellT) + Amount(s.TotalQtySell, s.TotalPriceSell), shortQty);
  else
    s.PositionPrice = 0;
  // MergeIntoCommodity passes false: a commodity row spans contracts with different prices, so its
  // profit is kept as a sum of contract changes and cannot be computed from one calculation price.
  if (!profit) return;
  const double p = s.ProfitCalcPrice, m = SummaryMultiplier(s.Commodity);
  // Each slot is valued against its own average price, sell slots with the opposite sign, so both
  // sides contribute even when they net to zero.
  s.FloatProfitPos = p == 0 ? 0.0
                            : ((p - s.TotalPriceBuyT) * s.TotalQtyBuyT + (p - s.TotalPriceBuy) * s.TotalQtyBuy -
                               (p - s.TotalPriceSellT) * s.TotalQtySellT - (p - s.TotalPriceSell) * s.TotalQtySell) *
                                  m;
}


}  // namespace

// Finds the row of an account and contract or adds an empty one. `created` tells the caller to
// fill in commodity and login, to treat the previous state as nothing, and to register the row
// with the price calculator.
TPositionSummary* TradeData::ContractSummary(std::string_view user, std::string_view sign, const TLegKey& contract,
                                             bool* created) {
  const std::string key = Join({user, RecordKeyText(sign, contract)});
  auto& slot = contractSummaries_[key];
  *created = !slot;
  if (!slot) {
    slot = std::make_unique<TPositionSummary>();
    std::memset(static_cast<void*>(slot.get()), 0, sizeof(TPositionSummary));
    SetLegFrom(*slot, sign, contract, user);
  }
  return slot.get();
}

// Like ContractSummary, but the key stops at the commodity, so the contracts of one commodity and
// type share the row. With type 'B' folded to 'F' the two types meet here as well.
TPositionSummary* TradeData::CommoditySummary(std::string_view user, std::string_view sign, const TLegKey& contract,
                                              bool* created) {
  const char type = contract.CommodityType == 'B' ? 'F' : contract.CommodityType;
  const std::string key = Join({user, sign, Text(contract.ExchangeNo), Text(contract.CommodityNo), Letter(type)});
  auto& slot = commoditySummaries_[key];
  *created = !slot;
  if (!slot) {
    slot = std::make_unique<TPositionSummary>();
    std::memset(static_cast<void*>(slot.get()), 0, sizeof(TPositionSummary));
    // Only exchange, type and commodity are filled. Contract number, strike and option letter stay
    // zero because the row stands for several contracts.
    TLegKey commodity{};
    std::memcpy(commodity.ExchangeNo, contract.ExchangeNo, sizeof commodity.ExchangeNo);
    commodity.CommodityType = type;
    std::memcpy(commodity.CommodityNo, contract.CommodityNo, sizeof commodity.CommodityNo);
    SetLegFrom(*slot, sign, commodity, user);
  }
  return slot.get();
}

// Brings a commodity row up to date after one contract row changed from c0 to c. The caller must
// therefore copy the contract row before touching it. A null c0 means the contract row is new and
// its whole content is added.
void TradeData::MergeIntoCommodity(TPositionSummary& s, const TPositionSummary& c, const TPositionSummary* c0,
                                   bool totalFed, bool fromTotals) {
  static const TPositionSummary kNone{};
  const TPositionSummary& o = c0 != nullptr ? *c0 : kNone;
  // Changes that come from a position total touch the four total slots. The net position and
  // profit follow from them only for total-fed sessions; for the others those fields are kept by
  // the branch further down.
  if (fromTotals) {
    KV_MERGE_PAIR(s, c, o, TotalPriceBuyT, TotalQtyBuyT);
    KV_MERGE_PAIR(s, c, o, TotalPriceSellT, TotalQtySellT);
    KV_MERGE_PAIR(s, c, o, TotalPriceBuy, TotalQtyBuy);
    KV_MERGE_PAIR(s, c, o, TotalPriceSell, TotalQtySell);
    s.TotalPreQtyBuyT += c.TotalPreQtyBuyT - o.TotalPreQtyBuyT;
    s.TotalPreQtySellT += c.TotalPreQtySellT - o.TotalPreQtySellT;
    s.TotalPreQtyBuy += c.TotalPreQtyBuy - o.TotalPreQtyBuy;
    s.TotalPreQtySell += c.TotalPreQtySell - o.TotalPreQtySell;
    if (totalFed) {
      s.FloatProfitPos += c.FloatProfitPos - o.FloatProfitPos;
      TotalsRecompute(s, false);
    }
    return;
  }
  if (!totalFed) {
    KV_MERGE_PAIR(s, c, o, HisPosPriceBuy, HisPosQtyBuy);
    KV_MERGE_PAIR(s, c, o, HisPosPriceSell, HisPosQtySell);
  }
  KV_MERGE_PAIR(s, c, o, MatchPriceBuyT, MatchQtyBuyT);
  KV_MERGE_PAIR(s, c, o, MatchPriceSellT, MatchQtySellT);
  // For a total-fed session a fill updates just the day's fill pairs. Going on would overwrite the
  // net position that the total slots have set.
  if (totalFed) return;
  s.FloatProfitPos += c.FloatProfitPos - o.FloatProfitPos;
  s.CoverProfit += c.CoverProfit - o.CoverProfit;
  HisNet(s);
  // The net position is rebuilt from the row's own merged pairs. Its price is an average over the
  // contracts of the commodity.
  const std::int32_t longQty = s.HisPosQtyBuy + s.MatchQtyBuyT, shortQty = s.HisPosQtySell + s.MatchQtySellT;
  s.PositionQty = longQty - shortQty;
  if (s.PositionQty > 0)
    s.PositionPrice = Weighted(Amount(s.HisPosQtyBuy, s.HisPosPriceBuy) + Amount(s.MatchQtyBuyT, s.MatchPriceBuyT), longQty);
  else if (s.PositionQty < 0)
    s.PositionPrice =
        Weighted(Amount(s.HisPosQtySell, s.HisPosPriceSell) + Amount(s.MatchQtySellT, s.MatchPriceSellT), shortQty);
  else
    s.PositionPrice = 0;
  if (!TotalFed(c.Login)) s.FloatProfit = s.FloatProfitPos + s.CoverProfit;
}

// Adds a new fill to its contract row and hands the difference on to the commodity row. Buy and
// sell lots are counted apart whatever the fill's offset letter says; the netting is left to
// NetRecompute.
void TradeData::SummaryByMatch(Output& out, const TMatch& f, IRawTradeApi* adapter) {
  const std::string user(Text(f.UserNo)), sign(Text(f.Sign));
  bool created = false;
  TPositionSummary* c = ContractSummary(user, sign, f.Contract, &created);
  // MergeIntoCommodity needs the state before the fill, so the copy has to be made ahead of the
  // first change to the row.
  TPositionSummary previous = *c;
  if (created) {
    c->Commodity = f.Commodity;
    const TUserInfo* u = FindUserInfo(user.c_str(), sign.c_str());
    c->Login = u != nullptr && IsStoredLogin(u->Login) ? u->Login : nullptr;
    // The first fill of a row is its whole net position, negative for a sale. For total-fed
    // sessions the position is left to SummaryByTotal.
    if (!TotalFed(c->Login)) {
      c->PositionPrice = f.MatchPrice;
      c->PositionQty = f.Direct == 'S' ? -f.MatchQty : f.MatchQty;
    }
    if (f.Direct == 'B') {
      c->MatchPriceBuyT = f.MatchPrice;
      c->MatchQtyBuyT = f.MatchQty;
    } else {
      c->MatchPriceSellT = f.MatchPrice;
      c->MatchQtySellT = f.MatchQty;
    }
  } else {
    if (f.Direct == 'B') KV_ADD_PAIR(*c, MatchPriceBuyT, MatchQtyBuyT, f.MatchQty, f.MatchPrice);
    else KV_ADD_PAIR(*c, MatchPriceSellT, MatchQtySellT, f.MatchQty, f.MatchPrice);
    if (c->Login != nullptr && !TotalFed(c->Login)) NetRecompute(*c);
  }
  out.Add(71, c);
  bool commodityCreated = false;
  TPositionSummary* s = CommoditySummary(user, sign, f.Contract, &commodityCreated);
  if (commodityCreated) {
    s->Commodity = f.Commodity;
    s->Login = GetLogin(user.c_str(), sign.c_str());
  }
  const TLogin* family = SessionOf(adapter);
  MergeIntoCommodity(*s, *c, created ? nullptr : &previous, TotalFed(family), false);
  out.Add(72, s);
  // Registration comes last because the calculator's entry carries the row's login, which is set
  // only during this call. A row is registered once, when it is created.
  if (created) RegisterSummary(*c);
}

// Copies a changed position total into its slot of the contract row, then carries the difference
// into the commodity row.
void TradeData::SummaryByTotal(Output& out, const TPosition& t, IRawTradeApi* adapter) {
  const TLogin* family = SessionOf(adapter);
  const bool totalFed = TotalFed(family);
  const std::string user(Text(t.UserNo)), sign(Text(t.Sign));
  bool created = false;
  TPositionSummary* c = ContractSummary(user, sign, t.Contract, &created);
  const TPositionSummary previous = *c;
  if (created) {
    c->Commodity = t.Commodity;
    c->Login = GetLogin(user.c_str(), sign.c_str());
    if (totalFed) {
      c->PositionPrice = t.OpenPrice;
      c->PositionQty = t.Direct == 'S' ? -t.PositionQty : t.PositionQty;
    }
  }
  // The hedge letter 'T' selects the slots ending in T; any other letter goes to the plain slots.
  // Values are replaced, not added, because a total already stands for all its details.
  const bool today = t.Hedge == 'T';
  if (t.Direct == 'B' && today) {
    c->TotalPriceBuyT = t.OpenPrice, c->TotalQtyBuyT = t.PositionQty, c->TotalPreQtyBuyT = t.PrePositionQty;
  } else if (t.Direct == 'B') {
    c->TotalPriceBuy = t.OpenPrice, c->TotalQtyBuy = t.PositionQty, c->TotalPreQtyBuy = t.PrePositionQty;
  } else if (today) {
    c->TotalPriceSellT = t.OpenPrice, c->TotalQtySellT = t.PositionQty, c->TotalPreQtySellT = t.PrePositionQty;
  } else {
    c->TotalPriceSell = t.OpenPrice, c->TotalQtySell = t.PositionQty, c->TotalPreQtySell = t.PrePositionQty;
  }
  // A new row got its position directly from the total above. From the second total on, the net
  // has to be worked out over all four slots.
  if (totalFed && !created) TotalsRecompute(*c, true);
  out.Add(71, c);
  bool commodityCreated = false;
  TPositionSummary* s = CommoditySummary(user, sign, t.Contract, &commodityCreated);
  if (commodityCreated) {
    s->Commodity = t.Commodity;
    s->Login = c->Login;
    s->PositionPrice = t.OpenPrice;
    s->PositionQty = t.Direct == 'S' ? -t.PositionQty : t.PositionQty;
  }
  MergeIntoCommodity(*s, *c, created ? nullptr : &previous, totalFed, true);
  out.Add(72, s);
  if (created) RegisterSummary(*c);
}

// Takes one previous-day position detail into the summaries. Only the difference to the stored
// version counts, so the same detail can be reported again without being added twice.
bool TradeData::MergePrevPosition(Output& out) {
  TRawEvent& e = out.main;
  if (e.Record == nullptr) return false;
  auto p = NewCopy<TPosition>(e);
  const std::string key = Key(Text(p->PositionNo), Text(p->Sign));
  auto it = prevPositions_.find(key);
  const TPosition* o = it != prevPositions_.end() ? it->second.get() : nullptr;
  // An empty detail matters only when it empties one that held lots. Otherwise it would create
  // summary rows without content.
  if (p->PositionQty == 0 && (o == nullptr || o->PositionQty == 0)) return false;
  p->Commodity = GetCommodity(p.get());
  // The pointer that arrived with the record is not one the store resolved, so it is dropped
  // before the copy is kept.
  p->OpenMatch = nullptr;
  const std::string user(Text(p->UserNo)), sign(Text(p->Sign));
  bool created = false;
  TPositionSummary* c = ContractSummary(user, sign, p->Contract, &created);
  const TPositionSummary previous = *c;
  if (created) {
    c->Commodity = p->Commodity;
    c->Login = GetLogin(user.c_str(), sign.c_str());
  }
  // Change of quantity and of quantity times price. A detail going from 2 at 10 to 3 at 11 gives a
  // = 1 and v = 33 - 20 = 13; a side standing at 5 at 10 then becomes 6 at (50 + 13) / 6 = 10.5. A
  // side that falls below one lot is reset to 0 at price 0.
  const std::int32_t a = p->PositionQty - (o != nullptr ? o->PositionQty : 0);
  const double v = Amount(p->PositionQty, p->OpenPrice) - (o != nullptr ? Amount(o->PositionQty, o->OpenPrice) : 0.0);
  auto apply = [&](double price, std::int32_t qty, double* outPrice, std::int32_t* outQty) {
    const std::int32_t q = qty + a;
    *outPrice = q < 1 ? 0.0 : (Amount(qty, price) + v) / q;
    *outQty = q < 1 ? 0 : q;
  };
  // The results go through locals because the summary's packed fields may be unaligned and must
  // not be reached through a pointer.
  double price;
  std::int32_t qty;
  if (p->Direct == 'B') {
    apply(c->HisPosPriceBuy, c->HisPosQtyBuy, &price, &qty);
    c->HisPosPriceBuy = price, c->HisPosQtyBuy = qty;
  } else {
    apply(c->HisPosPriceSell, c->HisPosQtySell, &price, &qty);
    c->HisPosPriceSell = price, c->HisPosQtySell = qty;
  }
  HisNet(*c);
  NetRecompute(*c);
  out.Add(71, c);
  bool commodityCreated = false;
  TPositionSummary* s = CommoditySummary(user, sign, p->Contract, &commodityCreated);
  if (commodityCreated) {
    s->Commodity = p->Commodity;
    s->Login = c->Login;
  }
  MergeIntoCommodity(*s, *c, created ? nullptr : &previous, false, false);
  if (created) RegisterSummary(*c);
  TPosition* stored;
  // The old version could be read through `o` until here; from this point it is replaced. An
  // existing record is overwritten in place, so its address stays the same.
  if (it != prevPositions_.end()) {
    *it->second = *p;
    stored = it->second.get();
  } else {
    stored = p.get();
    prevPositions_.emplace(key, std::move(p));
  }
  e.Record = stored;
  // The caller gets true only on the record marked as the last one, so the earlier ones of a
  // series report false.
  return e.IsLast == 'Y';
}

// Takes a new price for a contract row, recomputes its profits and passes the change on to the
// commodity row. When price updates are forbidden or the row does not exist, the event's record is
// cleared and nothing is changed.
bool TradeData::ApplySummaryPrice(Output& out) {
  TRawEvent& e = out.main;
  if (positionFloatForbid_ || e.Record == nullptr) {
    e.Record = nullptr;
    return false;
  }
  TSummaryPrice r{};
  CopyIn(r, e);
  const std::string key = Join({Text(r.UserNo), RecordKeyText(Text(r.Sign), r.Contract)});
  auto it = contractSummaries_.find(key);
  if (it == contractSummaries_.end()) {
    e.Record = nullptr;
    return false;
  }
  TPositionSummary& c = *it->second;
  // The commodity row is moved by the difference, so the profits from before the price are needed
  // below.
  const TPositionSummary old = c;
  // A row without a login keeps its figures; the event still points at it.
  if (c.Login != nullptr) {
    const double price = r.CalcPrice, m = SummaryMultiplier(c.Commodity);
    c.ProfitCalcPrice = price;
    c.FloatProfitPos = price == 0 ? 0.0 : (price - c.PositionPrice) * c.PositionQty * m;
    if (!TotalFed(c.Login)) {
      // NetRecompute rewrites the net position and also FloatProfitPos. The value computed just
      // above from the row's own position and price is put back, and the total profit is formed
      // again from it and the new cover profit.
      const double fp = c.FloatProfitPos;
      NetRecompute(c);
      c.FloatProfitPos = fp;
      c.FloatProfit = c.FloatProfitPos + c.CoverProfit;
    }
  }
  e.Record = &c;
  // Needs no folding from 'B' to 'F', since the row got the folded letter when it was created.
  const char type = c.Contract.CommodityType;
  const std::string commodityKey =
      Join({Text(c.UserNo), Text(c.Sign), Text(c.Contract.ExchangeNo), Text(c.Contract.CommodityNo), Letter(type)});
  if (auto s = commoditySummaries_.find(commodityKey); s != commoditySummaries_.end()) {
    TPositionSummary& sum = *s->second;
    sum.FloatProfitPos += c.FloatProfitPos - old.FloatProfitPos;
    if (c.Login != nullptr && !TotalFed(c.Login)) {
      sum.CoverProfit += c.CoverProfit - old.CoverProfit;
      sum.FloatProfit = sum.FloatProfitPos + sum.CoverProfit;
    }
    out.Add(72, &sum);
  }
  return e.IsLast == 'Y';
}

// ---- position details ---------------------------------------------------------

namespace {

// The summed profit fields of a sub position or total take a detail's change.
void AddProfits(TPosition& level, const TPosition& p, const TPosition* o) {
  // Price, time and PositionValue2 are taken over as the newest state, whereas the fields below
  // are sums and move by the difference. It must run while the old detail is still at hand; a null
  // `o` adds the detail whole.
  level.ProfitCalcPrice = p.ProfitCalcPrice;
  std::memcpy(level.UpdateTime, p.UpdateTime, sizeof level.UpdateTime);
  level.PositionValue2 = p.PositionValue2;
  auto add = [&](double TPosition::*f) { level.*f += p.*f - (o != nullptr ? o->*f : 0.0); };
  add(&TPosition::FloatProfit);
  add(&TPosition::FloatProfitTrade);
  add(&TPosition::Deposit);
  add(&TPosition::Deposit2);
  add(&TPosition::PositionValue1);
  add(&TPosition::PositionValue3);
  for (int i = 0; i < 6; ++i) level.PositionValues[i] += p.PositionValues[i] - (o != nullptr ? o->PositionValues[i] : 0.0);
}

}  // namespace

// The margin change of one of a total's details (`shown` is the total's
// margin before it). The broker's figure already covers the lots it was
// taken with: a detail priced again after it (its margin rate came later)
// leaves the figure as it stands; a detail that opens or closes lots moves
// it until the broker's next answer.
void TradeData::TakeTotalMargin(const std::string& key, TPosition& total, double shown, double change, bool lotsMoved) {
  // Keeps a second margin, the plain sum of the details, next to the one shown. If both agree, the
  // total follows its details. If they differ by more than rounding, the shown one is the
  // broker's. The first call starts the sum at the shown margin, so it finds them equal.
  auto [summed, fresh] = summedTotalMargins_.try_emplace(key, shown);
  const bool brokers = !fresh && std::fabs(shown - summed->second) > 1e-6;
  summed->second += change;
  // AddProfits has already moved Deposit, so this undoes it. With a sum of 100, a broker's figure
  // of 130 and a change of 5 the sum becomes 105 and Deposit goes from 135 back to 130. Had lots
  // moved, 135 would stay.
  if (brokers && !lotsMoved) total.Deposit = shown;
}

// Sub position (total == false) or total of a changed detail; null when it
// is missing and the change would not create it.
TPosition* TradeData::UpdateLevel(const TPosition& p, const TPosition* o, bool total) {
  // Works with differences, so it has to run before the stored detail is overwritten. The detail's
  // zero open price must also have been replaced by then, as the price is part of the sub
  // position's key.
  const std::int32_t delta = p.PositionQty - (o != nullptr ? o->PositionQty : 0);
  const std::int32_t preDelta = p.PrePositionQty - (o != nullptr ? o->PrePositionQty : 0);
  const std::string user(Text(p.UserNo));
  const std::string base = Join({user, RecordKeyText(Text(p.Sign), p.Contract), Letter(p.Direct), Letter(p.Hedge)});
  const TCommodity* commodity = p.Commodity != nullptr ? p.Commodity
                                : p.OpenMatch != nullptr ? p.OpenMatch->Commodity : nullptr;
  // Totals leave the price out of the key. So does a detail that is itself of type 'T', because
  // its price is an average that changes and would leave its old row behind.
  const std::string key = total || p.PositionType == 'T' ? base : Join({base, PriceText(p.OpenPrice, commodity)});
  auto& table = total ? positionTotals_ : subPositions_;
  auto it = table.find(key);
  TPosition* level;
  if (it != table.end()) {
    level = it->second.get();
    const std::int32_t q = level->PositionQty;
    // A detail of type 'T' brings a finished average, which is taken as it is. Otherwise the added
    // or removed lots are weighed in at the detail's price: 4 at 10 plus 1 at 15 gives 11. At 0
    // lots the last price stays.
    if (p.PositionType == 'T') level->OpenPrice = p.OpenPrice;
    else if (q + delta != 0) level->OpenPrice = (Amount(q, level->OpenPrice) + Amount(delta, p.OpenPrice)) / (q + delta);
    // Takes the detail's old quantity times settlement price out and puts the new one in, then
    // divides by the new quantity. Without lots there is no average and the price is 0.
    level->PreSettlePrice = q + delta == 0 ? 0.0
                            : (Amount(p.PositionQty, p.PreSettlePrice) -
                               (o != nullptr ? Amount(o->PositionQty, o->PreSettlePrice) : 0.0) +
                               Amount(q, level->PreSettlePrice)) / (q + delta);
    level->PositionQty += delta;
    level->PrePositionQty += preDelta;
    std::memcpy(level->OpenDate, p.OpenDate, sizeof level->OpenDate);
    // AddProfits changes Deposit, and TakeTotalMargin must see the margin as it was shown before
    // that.
    const double shown = level->Deposit;
    AddProfits(*level, p, o);
    if (total)
      TakeTotalMargin(key, *level, shown, p.Deposit - (o != nullptr ? o->Deposit : 0.0), delta != 0 || preDelta != 0);
  } else if (delta < 1) {
    if (total) {
      // A detail that loses lots or keeps its quantity should have a row already, so no row is
      // made up for it. The event is logged and the caller, getting null, publishes nothing for
      // this level.
      LogError("position total key error: inc_qty: %d", delta);
    } else {
      LogError("position sub key error, inc_qty: %d", delta);
      if (o != nullptr)
        LogInfo("old: %s qty: %d price: %f sub: %s", Key(Text(o->PositionNo), Text(o->Sign)).c_str(), o->PositionQty,
                o->OpenPrice, key.c_str());
      LogInfo("new: %s qty: %d price: %f sub: %s", Key(Text(p.PositionNo), Text(p.Sign)).c_str(), p.PositionQty,
              p.OpenPrice, key.c_str());
    }
    return nullptr;
  } else {
    // A new row starts as a copy of its first detail; fields that are not summed keep that
    // detail's values until a later one overwrites them.
    auto copy = std::make_unique<TPosition>(p);
    copy->PositionType = total ? 'T' : 'S';
    // Starts the sum of detail margins at the shown one. A leftover value for the same key would
    // make this total look like one with a broker's figure.
    if (total) summedTotalMargins_.insert_or_assign(key, copy->Deposit);
    level = copy.get();
    table.emplace(key, std::move(copy));
  }
  if (level->Contract.CommodityType == 'B') level->Contract.CommodityType = 'F';
  return level;
}

// Null means no working quantity was ever counted for this account, contract and hedge letter, and
// Closable then deducts nothing.
const TWorkingQty* TradeData::WorkingOf(std::string_view user, std::string_view sign, const TLegKey& contract,
                                        char hedge) const {
  auto it = workingQty_.find(Join({user, RecordKeyText(sign, contract), Letter(hedge)}));
  return it == workingQty_.end() ? nullptr : it->second.get();
}

// Sets how many lots of a total can still be closed. Sales close a long total and purchases a
// short one, so the working orders of the opposite side are deducted.
void TradeData::Closable(TPosition& t) {
  std::int32_t closable;
  const TWorkingQty* w = WorkingOf(Text(t.UserNo), Text(t.Sign), t.Contract, t.Hedge);
  // A long total of 10 with working sales of 3 in offset 'C', 2 in 'T' and 4 in 'O' leaves 10 - 3
  // - 2 = 5 where today's lots are told apart. In the other modes the whole SellQty of 9 is
  // deducted and 1 is left.
  if (t.PositionQty == 0) closable = 0;
  else if (w == nullptr) closable = t.PositionQty;
  else if (DistinguishesToday(t.Commodity))
    closable = t.Direct == 'B' ? t.PositionQty - w->SellCoverQty - w->SellCoverTodayQty
                               : t.PositionQty - w->BuyCoverQty - w->BuyCoverTodayQty;
  else
    closable = t.Direct == 'B' ? t.PositionQty - w->SellQty : t.PositionQty - w->BuyQty;
  // Orders can outnumber the lots for a while, for instance when a close is reported before its
  // order changes; the result then stops at 0.
  t.PositionNumber2 = std::max(0, closable);
}

// ---- option measures of details ----------------------------------------------------

namespace {

// A field not marked as set, and also NaN or an infinity, reads as 0, so callers can treat 0 as
// "no value". The bytes are copied because Value is not handed out as a double.
double SnapshotField(const TQuoteSnapshot& s, int id) {
  if (s.Fields[id].Set == 0) return 0;
  double v;
  std::memcpy(&v, s.Fields[id].Value, 8);
  return std::isfinite(v) ? v : 0.0;
}

// An empty or non-numeric strike text gives 0.
double Strike(const TLegKey& k) { return std::atof(std::string(Text(k.StrikePrice1)).c_str()); }

}  // namespace

// Returns the contract's snapshot if the feed has one. If not, it subscribes and returns false, so
// a caller has to manage without the quote this time.
bool TradeData::QuoteOf(const TLegKey& contract, TQuoteSnapshot* out) {
  IVornApi* feed = Services().marketFeed;
  if (feed == nullptr) return false;
  char keys[1][101] = {};
  CopyField(keys[0], sizeof keys[0], LegText(contract));
  if (feed->GetSnapshot(keys[0], out) == 1) return true;
  feed->SubscribeQuote(keys, 1, &quoteSpi_);  // the next call finds it
  return false;
}

// Delta and the snapshot fields 33, 35, 34 and 36 of the option, each times
// the quantity, negated for a short; all 0 without a snapshot.
void TradeData::OptionSensitivities(TPosition& p) {
  // The order of the ids decides the slots: they fill PositionValues 1 to 5. Slot 0 belongs to
  // ApplyOptionPrice and is left alone here.
  static constexpr int kIds[5] = {kFieldDelta, 33, 35, 34, 36};
  double values[5] = {};
  TQuoteSnapshot s{};
  if (p.Contract.CallOrPutFlag1 != 'N' && p.Contract.CallOrPutFlag1 != '\0' && QuoteOf(p.Contract, &s))
    for (int i = 0; i < 5; ++i) values[i] = SnapshotField(s, kIds[i]);
  // The minus sign for a short applies to all five values. A short of 3 lots with delta 0.4 stores
  // -1.2.
  const double sign = p.Direct == 'S' ? -1.0 : 1.0;
  for (int i = 0; i < 5; ++i) p.PositionValues[i + 1] = sign * values[i] * p.PositionQty;
}

// The underlying of an option detail and its Last and PreSettle (0 when not
// set); false when the underlying has no snapshot yet.
bool TradeData::UnderlyingQuote(const TPosition& p, TLegKey* underlying, double* last, double* preSettle) {
  // The underlying's key is handed back even when there is no quote, and both prices are zeroed
  // before the lookup. ApplyOptionPrice depends on this, as it goes on without looking at the
  // result.
  TContractSignKey k{};
  std::memcpy(k.Sign, p.Sign, sizeof k.Sign);
  std::memcpy(&k.Key, &p.Contract, sizeof p.Contract);
  ToUnderlying(&k);
  std::memcpy(underlying, &k.Key, sizeof *underlying);
  *last = *preSettle = 0;
  TQuoteSnapshot s{};
  if (!QuoteOf(*underlying, &s)) return false;
  *last = SnapshotField(s, kFieldLast);
  *preSettle = SnapshotField(s, kFieldPreSettle);
  return true;
}

// The option part of a price update: market value, margin of a written
// option, the value term and intrinsic value at the underlying's price, and
// the sensitivities. `open` and `calc` are the prices as the formulas round them.
void TradeData::ApplyOptionPrice(TPosition& d, const TPositionPrice& r, double open, double calc) {
  const TCommodity* c = d.Commodity;
  const double m = Multiplier(c), qty = d.PositionQty;
  const bool isLong = d.Direct != 'S', call = d.Contract.CallOrPutFlag1 == 'C';
  const double sign = isLong ? 1.0 : -1.0;
  d.PositionValue1 = sign * m * calc * qty;
  TLegKey underlying{};
  double uLast = 0, uPre = 0;
  UnderlyingQuote(d, &underlying, &uLast, &uPre);
  // Price of the underlying in order of preference: its last price, its previous settlement, then
  // the price that came with the update if it is finite. If all are missing, s is 0 and the value
  // term further down is skipped.
  double s = std::fabs(uLast) > 1e-6 ? uLast : uPre;
  if (std::fabs(uLast) <= 1e-6 && std::fabs(uPre) <= 1e-6) s = std::isfinite(r.UnderlyingPrice) ? r.UnderlyingPrice : 0.0;
  const double k = Strike(d.Contract);
  // Updates of kind 'D' and 9 leave the margin as it stands.
  if (r.Kind != 'D' && r.Kind != 9) {
    if (isLong) {
      d.Deposit = 0;
    } else if (uPre > 1e-6) {
      // A written option: premium plus the exchange's part, from the
      // underlying's parameters.
      TCalcParamKey key{};
      // The parameters are looked up for the underlying, not the option itself. If none are found
      // the margin keeps its present value.
      std::memcpy(key.Sign, d.Sign, sizeof key.Sign);
      key.Contract = underlying;
      std::memcpy(key.UserNo, d.UserNo, sizeof key.UserNo);
      if (const TCalcParam* param = FindCalcParam(&key, true)) {
        // Only written options get this far, hence the short rates even though a purchase has
        // rates of its own; the hedge letter chooses between the two sets.
        const bool hedge = d.Hedge == 'B';
        const double rate = hedge ? param->HedgeShortMarginRate : param->SpecShortMarginRate;
        const double perLot = hedge ? param->HedgeShortMarginPerLot : param->SpecShortMarginPerLot;
        const double premium = open * qty * m;
        // `g` is the underlying's margin and `out` the amount by which the option is out of the
        // money. Two calls at strike 105, underlying 100, size 10, rate 0.1, no amount per lot and
        // open price 5: premium 100, g 200, out 100. The general branch adds 200 - 50 for a margin
        // of 250; the CFFEX branch adds max(100, 100) and gives 200.
        const double g = (m * uPre * rate + perLot) * qty;
        const double out = qty * m * std::max(0.0, call ? k - uPre : uPre - k);
        double part;
        // Both branches lower the margin by the out-of-the-money amount but set a floor under it.
        // In the CFFEX branch the floor is half the margin, for a put worked out on the strike
        // instead of the underlying's price; in the other branch at most half of g is taken off.
        if (Text(d.Contract.ExchangeNo) == "CFFEX")
          part = call ? std::max(g - out, g * 0.5) : std::max(g - out, (m * k * rate + perLot) * qty * 0.5);
        else
          part = g - 0.5 * std::min(out, g);
        d.Deposit = premium + part;
      }
    }
  }
  if (s != 0) {
    // The strike is scaled by the commodity's factor before it is compared with the underlying's
    // price; without a commodity the factor is 1.
    const double f = c != nullptr ? c->Core.StrikeMultiplier : 1.0;
    const bool noIntrinsic = (isLong && !call) || (!isLong && call);
    const double h = noIntrinsic ? 0.0 : (s - f * k) * qty * m;
    // The premium paid or received plus, for a long call or a short put, the difference to the
    // strike. One long call opened at 3 with strike 100, size 10, factor 1 and the underlying at
    // 110 gives -30 + 100 = 70. For a long put and a short call just the premium part is stored.
    d.PositionValues[0] = -sign * open * qty * m + h;
    d.PositionValue2 = call ? s - f * k : -(s - f * k);
  }
  OptionSensitivities(d);
}

// Takes one position detail in and carries its change through the derived tables: account counts,
// option value, sub position, total, summaries and margin. All of them compare with the stored
// version `o`, so the detail itself is stored last.
bool TradeData::MergePosition(Output& out) {
  TRawEvent& e = out.main;
  if (e.Record == nullptr) return false;
  auto p = NewCopy<TPosition>(e);
  const std::string key = Key(Text(p->PositionNo), Text(p->Sign));
  auto it = positions_.find(key);
  const TPosition* o = it != positions_.end() ? it->second.get() : nullptr;
  // Lets a zero quantity through only when it closes a detail that held lots; a detail never seen
  // before and already empty would only produce missing-row errors further down.
  if (p->PositionQty == 0 && (o == nullptr || o->PositionQty == 0)) return false;
  p->Commodity = GetCommodity(p.get());
  // The incoming pointer is dropped and replaced by the store's own fill, if that fill has
  // arrived. UpdateLevel can take the commodity from it when the detail has none.
  p->OpenMatch = nullptr;
  if (auto m = matches_.find(Key(Text(p->MatchNo), Text(p->Sign))); m != matches_.end()) p->OpenMatch = m->second.get();
  const double multiplier = Multiplier(p->Commodity);
  if (p->Commodity != nullptr) p->PositionValue3 = p->PositionQty * multiplier * p->ProfitCalcPrice;
  const std::string user(Text(p->UserNo)), sign(Text(p->Sign));
  // Account counts.
  {
    // The counts move by the difference to the stored detail, separately for current and
    // previous-day lots, so reporting a detail again changes nothing.
    TPositionCount* count = NewZeroed(positionCounts_, user);
    Put(count->UserNo, user);
    Put(count->Sign, sign);
    const std::int32_t dq = p->PositionQty - (o != nullptr ? o->PositionQty : 0);
    const std::int32_t dp = p->PrePositionQty - (o != nullptr ? o->PrePositionQty : 0);
    if (p->Direct == 'B') {
      count->BuyQty += dq;
      count->BuyPreQty += dp;
    } else {
      count->SellQty += dq;
      count->SellPreQty += dp;
    }
  }
  if (p->Contract.CommodityType == 'O') {
    // Sensitivities from the option's snapshot; intrinsic value from the
    // underlying's price (left as reported while the underlying has no quote).
    OptionSensitivities(*p);
    TLegKey underlying{};
    double last = 0, pre = 0;
    if (UnderlyingQuote(*p, &underlying, &last, &pre)) {
      const double price = std::fabs(last) > 1e-6 ? last : pre;
      const double intrinsic = price - Strike(p->Contract);
      p->PositionValue2 = p->Contract.CallOrPutFlag1 == 'C' ? intrinsic : -intrinsic;
    }
  }
  // Some reports carry no open price. The stored one is used, since UpdateLevel puts the price
  // into the sub position's key and a 0 would look for a different row.
  if (p->OpenPrice == 0 && o != nullptr) p->OpenPrice = o->OpenPrice;
  // Option value of the account.
  if (p->Contract.CommodityType == 'O') {
    const TUserInfo* u = FindUserInfo(user.c_str(), sign.c_str());
    const TLogin* login = u != nullptr && IsStoredLogin(u->Login) ? u->Login : nullptr;
    if (login == nullptr || Text(login->TradeApi) != "CindralGateway") {
      // A detail already known is valued at its stored price, a new one at the price it brings.
      // Price changes themselves enter the account's value through ApplyPositionPrice.
      const double price = o != nullptr ? o->ProfitCalcPrice : p->ProfitCalcPrice;
      double value = p->PositionQty * price * multiplier;
      if (p->Direct == 'S') value = -value;
      p->PositionValue1 = 0;
      OptionValue& v = optionValues_[user];
      v.sign = sign;
      // `counted` remembers what each detail has contributed, so its share can be exchanged
      // instead of added again. If a detail was counted with 500 and is now worth 600, the
      // account's value rises by 100. ApplyPositionPrice uses the same entries under the same key.
      auto counted = v.counted.find(key);
      const double before = counted != v.counted.end() ? counted->second : (o != nullptr ? o->PositionValue1 : 0.0);
      v.positionValue += value - before;
      v.counted[key] = value;
    }
  }
  if (TPosition* sub = UpdateLevel(*p, o, false)) out.Add(32, sub);
  // The order matters: Closable needs the commodity to tell the close mode, the published total
  // must have its closable quantity, and the summary copies the finished total.
  if (TPosition* total = UpdateLevel(*p, o, true)) {
    if (total->Commodity == nullptr) total->Commodity = p->Commodity;
    Closable(*total);
    out.Add(33, total);
    SummaryByTotal(out, *total, e.Adapter);
  }
  // Margin of the account and currency.
  {
    const std::string_view currency =
        p->Commodity != nullptr ? FieldText(p->Commodity->Core.CurrencyNo, sizeof p->Commodity->Core.CurrencyNo)
                                : std::string_view();
    const char type = p->Contract.CommodityType;
    // Margins are kept per account and currency. When the currency is unknown they are kept per
    // commodity instead, with the type letter as it is and not folded. FindMargin has to build the
    // key by the same rule or it will miss the row.
    const std::string marginKey =
        !currency.empty() ? Join({user, currency})
                          : Join({user, sign, Text(p->Contract.ExchangeNo), Text(p->Contract.CommodityNo), Letter(type)});
    auto& slot = margins_[marginKey];
    if (!slot) {
      slot = std::make_unique<TAccountMargin>();
      std::memset(static_cast<void*>(slot.get()), 0, sizeof(TAccountMargin));
      Put(slot->Sign, sign);
      std::memcpy(slot->ExchangeNo, p->Contract.ExchangeNo, sizeof slot->ExchangeNo);
      slot->CommodityType = type;
      std::memcpy(slot->CommodityNo, p->Contract.CommodityNo, sizeof slot->CommodityNo);
      Put(slot->CurrencyNo, currency);
      Put(slot->UserNo, user);
    }
    // The change is booked on the side of the detail's direction, again as new less old.
    const double change = p->Deposit - (o != nullptr ? o->Deposit : 0.0);
    if (p->Direct == 'B') slot->BuyMargin += change;
    else slot->SellMargin += change;
  }
  TPosition* stored;
  if (it != positions_.end()) {
    *it->second = *p;
    stored = it->second.get();
  } else {
    // The address is taken before the move leaves p empty; the event then points at the stored
    // record and no longer at the adapter's.
    stored = p.get();
    positions_.emplace(key, std::move(p));
  }
  e.Record = stored;
  return e.IsLast == 'Y';
}

// ---- price updates of details ------------------------------------------------------

// The published copy of a price update; the one before goes to the late release.
const TPositionPrice* TradeData::KeepPrice(std::unique_ptr<TPositionPrice> record) {
  // The unique_ptr passed in is taken over, so callers must read what they still need from the
  // record before this call.
  if (lastPrice_) Retire(std::shared_ptr<void>(std::move(lastPrice_)));
  lastPrice_ = std::move(record);
  return lastPrice_.get();
}

// Has two jobs. An update of a registration kind with price 0 asks the calculator to watch the
// detail; any other one sets prices on the detail, recomputes its figures and passes the change to
// the sub position and total. Publishing is a separate step at the end.
bool TradeData::ApplyPositionPrice(Output& out) {
  TRawEvent& e = out.main;
  if (positionFloatForbid_ || e.Record == nullptr) return false;
  // A private copy, because the time is stamped into it and it may be published after the event's
  // own record is gone.
  auto r = NewCopy<TPositionPrice>(e);
  {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(r->UpdateTime, sizeof r->UpdateTime, "%H:%M:%S", &tm);
  }
  const bool registration = r->Kind == 1 || r->Kind == 'D' || r->Kind == 'E';
  auto it = positions_.find(Key(Text(r->PositionNo), Text(r->Sign)));
  TPosition* detail = it != positions_.end() ? it->second.get() : nullptr;
  // Price 0 is what marks the request for registration. It needs a stored detail; without one the
  // update runs on to the publishing step and is not registered.
  if (detail != nullptr && registration && r->CalcPrice == 0) {
    // Read before KeepPrice takes the record, since r is empty afterwards.
    const std::uint8_t kind = r->Kind;
    e.Record = KeepPrice(std::move(r));
    e.Size = sizeof(TPositionPrice);
    if (calc_) calc_->RegisterPosition(*detail, kind);
    return true;
  }
  if (detail != nullptr) {
    // Sub position and total move by the difference, so the detail is copied before any field
    // changes.
    const TPosition before = *detail;
    const std::string_view no = Text(detail->PositionNo);
    // Some details keep their prices, depending on the kind of update and a 'B' in their number:
    // at the first place for kind 1, the second for 'D', the last for 9. Kind 9 also requires the
    // open price to differ from the incoming settlement price. Publishing goes on below even for a
    // skipped detail.
    const bool skip = (r->Kind == 1 && !no.empty() && no[0] == 'B') || (r->Kind == 'D' && no.size() > 1 && no[1] == 'B') ||
                      (r->Kind == 9 && no.size() > 1 && no.back() == 'B' &&
                       std::fabs(detail->OpenPrice - r->PreSettlePrice) > 1e-8);
    if (!skip) {
      detail->ProfitCalcPrice = r->CalcPrice;
      detail->PreSettlePrice = r->PreSettlePrice;
      std::memcpy(detail->UpdateTime, r->UpdateTime, sizeof detail->UpdateTime);
      // Without an open price or a commodity a profit would be meaningless; only prices and time
      // are stored then, and the margin stays.
      if (std::fabs(detail->OpenPrice) > 1e-8 && detail->Commodity != nullptr) {
        const TCommodity* c = detail->Commodity;
        int precision = std::min<int>(c->Core.Precision, 8);
        // Close modes 'U' and 'N' get one more digit, so precision 2 rounds to three digits there.
        if (c->Core.CoverMode == 'U' || c->Core.CoverMode == 'N') ++precision;
        const double scale = std::pow(10.0, precision);
        auto round = [&](double v) { return std::round(v * scale) / scale; };
        double calc = detail->ProfitCalcPrice, open = detail->OpenPrice, pre = detail->PreSettlePrice;
        // A detail of type 'T' holds averaged prices, and rounding those would shift its profits,
        // so they are used unrounded.
        if (detail->PositionType != 'T') {
          detail->PreSettlePrice = pre = round(pre);
          calc = round(calc);
          open = round(open);
        }
        const double m = Multiplier(c);
        const double qty = detail->PositionQty, prev = detail->PrePositionQty;
        const double sign = detail->Direct == 'S' ? -1.0 : 1.0;
        // FloatProfitTrade measures all lots from the open price. FloatProfit does so just for
        // today's lots and measures older ones from the previous settlement. Long 5 with 2 from
        // before, open 10, settlement 11, price 12 and size 10: 100 for the first, 3 * 2 * 10 + 2
        // * 1 * 10 = 80 for the second.
        detail->FloatProfitTrade = sign * qty * (calc - open) * m;
        detail->FloatProfit = sign * ((qty - prev) * (calc - open) * m + prev * (calc - pre) * m);
        detail->PositionValue3 = m * calc * qty;
        // Margin of a futures detail from its calculation parameters.
        if (r->Kind != 'D' && r->Kind != 9 && detail->Contract.CommodityType != 'O') {
          TCalcParamKey key{};
          std::memcpy(key.Sign, detail->Sign, sizeof key.Sign);
          key.Contract = detail->Contract;
          std::memcpy(key.UserNo, detail->UserNo, sizeof key.UserNo);
          // If no parameters are found, the margin reported with the detail stays. ReplayCalcParam
          // registers details again when parameters arrive.
          if (const TCalcParam* param = FindCalcParam(&key, true)) {
            const bool isLong = detail->Direct == 'B', hedge = detail->Hedge == 'B';
            const double rate = hedge ? (isLong ? param->HedgeLongMarginRate : param->HedgeShortMarginRate)
                                      : (isLong ? param->SpecLongMarginRate : param->SpecShortMarginRate);
            const double perLot = hedge ? (isLong ? param->HedgeLongMarginPerLot : param->HedgeShortMarginPerLot)
                                        : (isLong ? param->SpecLongMarginPerLot : param->SpecShortMarginPerLot);
            // One lot from a previous day is enough to charge the whole detail at the settlement
            // price; otherwise the open price counts. With size 10, price 100, rate 0.1, 2 per lot
            // and 3 lots the margin is (100 + 2) * 3 = 306.
            const double price = detail->PrePositionQty != 0 ? detail->PreSettlePrice : detail->OpenPrice;
            detail->Deposit = (Multiplier(c) * price * rate + perLot) * qty;
          }
        }
        if (detail->Contract.CommodityType == 'O') {
          ApplyOptionPrice(*detail, *r, open, calc);
          // Only these two kinds move the account's option value. The detail's earlier
          // contribution is replaced by its new market value; one not counted so far starts from
          // 0.
          if (r->Kind == 1 || r->Kind == 'D') {
            const std::string user(Text(detail->UserNo));
            OptionValue& v = optionValues_[user];
            const std::string key = Key(Text(detail->PositionNo), Text(detail->Sign));
            auto counted = v.counted.find(key);
            const double old = counted != v.counted.end() ? counted->second : 0.0;
            v.positionValue += detail->PositionValue1 - old;
            v.counted[key] = detail->PositionValue1;
          }
        }
      }
      // The detail's sub position and total take the change.
      const TCommodity* commodity = detail->Commodity;
      // The keys are built as in UpdateLevel. A price update opens no positions, so a missing
      // level is passed over and not created.
      for (bool total : {false, true}) {
        const std::string base = Join({Text(detail->UserNo), RecordKeyText(Text(detail->Sign), detail->Contract),
                                       Letter(detail->Direct), Letter(detail->Hedge)});
        auto& table = total ? positionTotals_ : subPositions_;
        auto level = table.find(total || detail->PositionType == 'T' ? base
                                                                     : Join({base, PriceText(detail->OpenPrice, commodity)}));
        if (level == table.end()) continue;
        TPosition& l = *level->second;
        const double eq = l.PositionQty;
        // Spreads the detail's change of settlement price over the lots of the level. In a level
        // of 4 lots at 100, a detail of 1 lot moving from 98 to 102 gives (4 * 1 + 400) / 4 = 101.
        if (eq > 0)
          l.PreSettlePrice = ((detail->PreSettlePrice - before.PreSettlePrice) * detail->PositionQty + l.PreSettlePrice * eq) / eq;
        const double shown = l.Deposit;
        AddProfits(l, *detail, &before);
        // The lots did not change, so false is passed and a broker's margin on the total stays as
        // shown.
        if (total) TakeTotalMargin(level->first, l, shown, detail->Deposit - before.Deposit, false);
      }
    }
  }
  // The figures above are updated with each record, but a notice goes out only after the one
  // marked as last.
  if (e.IsLast != 'Y') return false;
  bool due;
  // For a registration kind the notice waits until the account's session is ready; an account
  // without a known login does not hold it back. A missing detail or an empty account sends none.
  if (registration) {
    due = false;
    if (detail != nullptr && detail->UserNo[0] != '\0') {
      const TUserInfo* u = FindUserInfo(std::string(Text(detail->UserNo)).c_str(), std::string(Text(detail->Sign)).c_str());
      const TLogin* login = u != nullptr && IsStoredLogin(u->Login) ? u->Login : nullptr;
      due = login == nullptr || login->Status == kTipReady;
    }
  } else {
    // Running price updates are announced at most once in four seconds, the first one at once. The
    // steady clock keeps the interval right when the system time is changed.
    const auto now = std::chrono::steady_clock::now();
    due = !positionNoticeSent_ || now - lastPositionNotice_ > std::chrono::milliseconds(4000);
  }
  if (!due) return false;
  positionNoticeSent_ = true;
  lastPositionNotice_ = std::chrono::steady_clock::now();
  // The pointer of a code 53 event is no address: it carries the number 32, 33 or, in the main
  // event, 31. It must not be dereferenced, and the main event's size is set to 0 accordingly.
  out.Add(53, reinterpret_cast<const void*>(std::uintptr_t{32}));
  out.Add(53, reinterpret_cast<const void*>(std::uintptr_t{33}));
  out.Add(38, KeepPrice(std::move(r)));
  e.Code = 53;
  e.Record = reinterpret_cast<const void*>(std::uintptr_t{31});
  e.Size = 0;
  return true;
}

// ---- working quantities of orders -----------------------------------------------

namespace {

// Orders whose strategy type keeps them out of the working quantities ('I'
// counts here, unlike in the order counts).
bool SkipsWorkingQty(const TOrder& order) {
  const TOrderInsert& in = order.Insert;
  if (in.OrderType == '7' || in.OrderType == 'C' || in.OrderType == 'D') return true;
  // These two types are left out only as long as they do not refer to another order.
  if ((in.OrderType == '9' || in.OrderType == 'A') && in.RefOrderId == 0) return true;
  // The test for the zero byte is needed because strchr also finds the terminator, which would
  // make an order without a strategy type look like a match.
  return in.StrategyType != '\0' && std::strchr("BDEFGHJLRSX", in.StrategyType) != nullptr;
}

}  // namespace

// A plain order is counted as it is. A spread order is split into two single-leg copies, counted
// one after the other, since each leg ties up the position of its own contract.
void TradeData::FollowWorkingQty(Output& out, const TOrder& order) {
  if (SkipsWorkingQty(order)) return;
  const TContractKey& k = order.Insert.Contract;
  if (!IsSpreadType(k.CommodityType)) {
    UpdateWorkingQty(out, order, 0);
    return;
  }
  const TCommodity* commodity = order.Commodity != nullptr ? order.Commodity : GetCommodity(&order);
  // The legs are rewritten in copies; the stored order keeps its spread contract. If the commodity
  // names its legs, the first one replaces the spread's commodity, otherwise the order's own
  // stays.
  TOrder first = order;
  if (!LegCommodityText(commodity, 0).empty()) ParseLegCommodity(LegCommodityText(commodity, 0), first.Insert.Contract);
  UpdateWorkingQty(out, first, 0);

  TOrder second = order;
  TContractKey& c2 = second.Insert.Contract;
  if (!LegCommodityText(commodity, 1).empty()) {
    ParseLegCommodity(LegCommodityText(commodity, 1), c2);
  } else {
    std::memcpy(c2.ExchangeNo, first.Insert.Contract.ExchangeNo, sizeof c2.ExchangeNo);
    std::memcpy(c2.CommodityNo, first.Insert.Contract.CommodityNo, sizeof c2.CommodityNo);
    c2.CommodityType = first.Insert.Contract.CommodityType;
  }
  // UpdateWorkingQty looks at the first contract fields only, so the second month moves there.
  // Without one the first leg's month is used. Buying the spread 2401/2405 thus counts as a
  // purchase of 2401 and a sale of 2405.
  if (k.ContractNo2[0] != '\0') {
    std::memcpy(c2.ContractNo1, k.ContractNo2, sizeof c2.ContractNo1);
    std::memcpy(c2.StrikePrice1, k.StrikePrice2, sizeof c2.StrikePrice1);
    c2.CallOrPutFlag1 = k.CallOrPutFlag2;
  } else {
    std::memcpy(c2.ContractNo1, first.Insert.Contract.ContractNo1, sizeof c2.ContractNo1);
    std::memcpy(c2.StrikePrice1, first.Insert.Contract.StrikePrice1, sizeof c2.StrikePrice1);
    c2.CallOrPutFlag1 = first.Insert.Contract.CallOrPutFlag1;
  }
  std::memset(c2.ContractNo2, 0, sizeof c2.ContractNo2);
  std::memset(c2.StrikePrice2, 0, sizeof c2.StrikePrice2);
  c2.CallOrPutFlag2 = 'N';
  TOrderInsert& in2 = second.Insert;
  // The second leg trades in the opposite direction. For order type 'B' its offset is turned round
  // too: open becomes 'C', and both 'C' and 'T' become 'O'. Type '8' carries a separate offset for
  // this leg, and other types use the same one for both.
  in2.Direct = in2.Direct == 'B' ? 'S' : 'B';
  if (in2.OrderType == 'B') in2.Offset = in2.Offset == 'O' ? 'C' : (in2.Offset == 'C' || in2.Offset == 'T') ? 'O' : in2.Offset;
  else if (in2.OrderType == '8') in2.Offset = in2.Offset2;
  UpdateWorkingQty(out, second, 1);
}

// Books the change in an order's unfilled quantity and, if it alters the closable lots of the
// position on the other side, publishes that total. legIndex keeps the two legs of one order
// apart.
void TradeData::UpdateWorkingQty(Output& out, const TOrder& order, int legIndex) {
  const TOrderInsert& in = order.Insert;
  // Working states (state 2 is listed among them but never counted).
  const bool counted =
      order.OrderState != '\0' && std::strchr("4578CDEG", order.OrderState) != nullptr && order.IsDeleted != 'Y';
  // An order that is deleted or in another state counts as 0, so whatever was booked for it
  // earlier comes out through the difference below.
  const std::int32_t working = counted ? in.OrderQty + in.OrderQty2 - order.MatchQty - order.MatchQty2 : 0;
  // The store keeps what it counted itself: an adapter's WorkingQty may
  // already hold the value after this event.
  const std::uint64_t legKey = static_cast<std::uint64_t>(static_cast<std::uint32_t>(order.OrderId)) * 2 + legIndex;
  // Order id and leg share one number: order 7 uses 14 for the first leg and 15 for the second.
  auto last = countedWorking_.find(legKey);
  // An order of 10 first books +10. After a fill of 4 the working quantity is 6 and -4 is booked;
  // when it is cancelled, the remaining -6 follow and the entry is removed, so the map holds only
  // orders with something left.
  const std::int32_t delta = working - (last != countedWorking_.end() ? last->second : 0);
  if (working == 0) {
    if (last != countedWorking_.end()) countedWorking_.erase(last);
  } else {
    countedWorking_[legKey] = working;
  }
  if (delta == 0) return;
  TLegKey contract;
  // The first leg lies at the start of the longer contract key, so copying the shorter record's
  // size takes exactly that part.
  std::memcpy(&contract, &in.Contract, sizeof contract);
  const std::string user(Text(in.UserNo)), sign(Text(in.Sign));
  const std::string key = Join({user, RecordKeyText(sign, contract), Letter(in.Hedge)});
  TWorkingQty* w = NewZeroed(workingQty_, key);
  // An empty account marks a row that was just added; its descriptive fields are filled once.
  if (w->UserNo[0] == '\0') {
    Put(w->Sign, sign);
    w->Contract = contract;
    Put(w->UserNo, user);
    w->Hedge = in.Hedge;
  }
  const std::string_view exchange = Text(contract.ExchangeNo);
  // These orders are booked on the sell side whatever their direction letter says, and an offset
  // other than 'C' counts as closing today's lots. Below they are set against the long total.
  const bool sellPair =
      in.OrderType == '5' || (in.OrderType == '6' && (exchange == "ZCE" || exchange == "SHFE" || exchange == "INE"));
  if (sellPair) {
    w->SellQty += delta;
    if (in.Offset == 'C') w->SellCoverQty += delta;
    else w->SellCoverTodayQty += delta;
  } else if (in.Direct == 'B') {
    w->BuyQty += delta;
    if (in.Offset == 'C') w->BuyCoverQty += delta;
    else if (in.Offset == 'O') w->BuyOpenQty += delta;
    else if (in.Offset == 'T') w->BuyCoverTodayQty += delta;
  } else {
    w->SellQty += delta;
    if (in.Offset == 'C') w->SellCoverQty += delta;
    else if (in.Offset == 'O') w->SellOpenQty += delta;
    else if (in.Offset == 'T') w->SellCoverTodayQty += delta;
  }
  // The total the order works against.
  const char direct = sellPair ? 'B' : (in.Direct == 'B' ? 'S' : 'B');
  const std::string totalKey = Join({user, RecordKeyText(sign, contract), Letter(direct), Letter(in.Hedge)});
  auto t = positionTotals_.find(totalKey);
  // Without a total the booking still stands in workingQty_, and Closable deducts it when
  // MergePosition builds the total.
  if (t == positionTotals_.end()) return;
  TPosition& total = *t->second;
  const std::int32_t before = total.PositionNumber2;
  const TCommodity* commodity = order.Commodity != nullptr ? order.Commodity : total.Commodity;
  std::int32_t closable;
  if (DistinguishesToday(commodity)) {
    // Same rule as in Closable, with the side taken from the order. Both places have to agree, or
    // the closable quantity would depend on which event came last.
    const bool sellSide = sellPair || in.Direct != 'B';
    closable = total.PositionQty - (sellSide ? w->SellCoverQty + w->SellCoverTodayQty : w->BuyCoverQty + w->BuyCoverTodayQty);
  } else {
    closable = total.PositionQty - (in.Direct == 'B' ? w->BuyQty : w->SellQty);
  }
  total.PositionNumber2 = std::max(0, closable);
  if (total.PositionNumber2 != before) out.Add(33, &total);
}

// ---- combinations ------------------------------------------------------------------

bool TradeData::MergeCombPosition(Output& out) {
  TRawEvent& e = out.main;
  // An event without a record is passed on as an empty 91, with no table touched.
  if (e.Record == nullptr) {
    out.Add(91, nullptr);
    return e.IsLast == 'Y';
  }
  TCombPosition c{};
  CopyIn(c, e);
  const std::string key = Key(Text(c.CombNo), Text(c.Sign));
  auto it = combPositions_.find(key);
  const TCombPosition* o = it != combPositions_.end() ? it->second.get() : nullptr;
  // Accepts a combination that holds lots, or one reduced below the stored quantity. An unknown
  // empty one is dropped.
  if (!(c.CombQty != 0 || (o != nullptr && o->CombQty > c.CombQty))) return false;
  // The total moves by quantity, value and amount differences. A combination going from 2 at 5 to
  // 4 at 6 gives dq = 2 and dv = 24 - 10 = 14; a total of 3 at 5 then becomes 5 at (15 + 14) / 5 =
  // 5.8.
  const std::int32_t dq = c.CombQty - (o != nullptr ? o->CombQty : 0);
  const double dv = Amount(c.CombQty, c.CombPrice) - (o != nullptr ? Amount(o->CombQty, o->CombPrice) : 0.0);
  const double da = c.CombAmount - (o != nullptr ? o->CombAmount : 0.0);
  const TContractKey& k = c.Contract;
  // Holds both legs with their strikes and letters, so combinations that differ in the second leg
  // alone do not mix. The type letter is not folded here.
  const std::string totalKey =
      Join({Text(c.UserNo), Text(c.Sign), Text(k.ExchangeNo), Text(k.CommodityNo), Letter(k.CommodityType),
            Text(k.ContractNo1), Text(k.StrikePrice1), Letter(k.CallOrPutFlag1), Text(k.ContractNo2),
            Text(k.StrikePrice2), Letter(k.CallOrPutFlag2), Letter(c.Direct), Letter(c.Hedge)});
  TCombPosition* total;
  if (auto t = combTotals_.find(totalKey); t != combTotals_.end()) {
    total = t->second.get();
    const std::int32_t q = total->CombQty;
    total->CombPrice = Weighted(Amount(q, total->CombPrice) + dv, q + dq);
    total->CombQty = q + dq;
    total->CombAmount += da;
  } else if (dq < 1) {
    // There is no total to take lots from, so the event is logged and dropped before the
    // combination itself is stored.
    LogError("positioncmb total key error: inc_qty: %d", dq);
    return false;
  } else {
    auto copy = std::make_unique<TCombPosition>(c);
    total = copy.get();
    combTotals_.emplace(totalKey, std::move(copy));
  }
  out.Add(91, total);
  // Finds the stored combination or adds one. It is overwritten only now because `o` points to the
  // same record and was needed for the differences.
  TCombPosition* stored = NewZeroed(combPositions_, key);
  *stored = c;
  e.Record = stored;
  return e.IsLast == 'Y';
}

// ---- funds --------------------------------------------------------------------------

int TradeData::RiskMode() {
  // The first byte of the buffer tells whether the switch has been read. A successful read is kept
  // for good; after a failure, or without the gateway, the buffer is zeroed, so the mode is 0 and
  // the next call asks again.
  if (riskMode_[0] == 0) {
    IAccessGateway* access = Services().access;
    std::memset(riskMode_, 0, sizeof riskMode_);
    if (access != nullptr) {
      // Copies the name without its terminator; the memset before it supplies the zero.
      std::memcpy(riskMode_, "Global.RiskMode", 15);
      if (access->GetSwitches(riskMode_, 1, 0) == 0) std::memset(riskMode_, 0, sizeof riskMode_);
    }
  }
  std::int32_t value = 0;
  std::memcpy(&value, riskMode_ + 48, 4);
  return value;
}

void TradeData::CompleteMoney(TMoney& m) {
  // The TBT closing profit takes precedence whenever it is not 0.
  const double closeProfit = m.CoverProfitTBT != 0 ? m.CoverProfitTBT : m.CoverProfit;
  m.NetProfit = closeProfit - m.Fee + m.OptionPremium;
  // The return is measured against the money put in: 1000 from before, 200 paid in and 100 taken
  // out give 1100, and a net profit of 55 is then a rate of 0.05. A base of 0 gives 0.
  const double base = m.PreBalance + m.CashIn - m.CashOut + m.AdjustFund;
  m.ReturnRate = base == 0 ? 0.0 : m.NetProfit / base;
  if (m.UserInfo == nullptr) m.UserInfo = FindUserInfo(std::string(Text(m.UserNo)).c_str(), std::string(Text(m.Sign)).c_str());
  auto divide = [](double a, double b) { return std::fabs(b) < 1e-12 ? kLargest : a / b; };
  // Counts frozen margin and fees together with the margin in use. With f = 250 and an equity of
  // 1000 `plain` is 0.25, which the default mode stores as RiskRate with 4 as the inverse. Mode 1
  // stores them the other way round.
  const double f = m.FrozenDeposit + m.FrozenFee + m.Deposit, eq = m.Equity;
  const double plain = divide(f, eq), plain3 = divide(f, eq - m.Deduction);
  switch (RiskMode()) {
    case 1:
      m.RiskRate = divide(1, plain);
      m.RiskRateInverse = plain;
      m.RiskRate3 = divide(1, plain3);
      break;
    case 2: case 3: {
      // Modes 2 and 3 take just the margin in use for the rate, while RiskRate3 keeps the frozen
      // amounts. Mode 3 is mode 2 with each rate turned into its inverse.
      const double rate = divide(m.Deposit, eq);
      m.RiskRate = rate;
      m.RiskRateInverse = divide(1, rate);
      m.RiskRate3 = plain3;
      if (RiskMode() == 3) {
        std::swap(m.RiskRate, m.RiskRateInverse);
        m.RiskRate3 = divide(1, plain3);
      }
      break;
    }
    default:
      m.RiskRate = plain;
      m.RiskRateInverse = divide(1, plain);
      m.RiskRate3 = plain3;
      break;
  }
  if (auto v = optionValues_.find(std::string(Text(m.UserNo))); v != optionValues_.end()) {
    // The store's own sums only fill in for figures that are 0, so reported ones win. OptionEquity
    // is formed after this because it needs the completed market value.
    if (m.OptionMarketValue == 0) m.OptionMarketValue = v->second.positionValue;
    if (m.OptionPremium == 0) m.OptionPremium = v->second.premiumTotal;
  }
  m.OptionEquity = m.OptionMarketValue + m.Equity;
  // A rate of 0 or less counts as missing and is taken from the account currency; if that is
  // unknown too, it stays as it came.
  if (m.ExchangeRate <= 0) {
    if (const TUserCurrency* c = FindCurrency(std::string(Text(m.CurrencyNo)).c_str(), std::string(Text(m.Sign)).c_str()))
      m.ExchangeRate = c->ExchangeRate;
  }
}

// ---- queries ---------------------------------------------------------------------------

void TradeData::GetMatchSubTotals(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [k, m] : matchSubTotals_)
    if (SignMatches(m->Sign, Arg(sign))) out->Add(m.get());
}

void TradeData::GetMatchTotals(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [k, m] : matchTotals_)
    if (SignMatches(m->Sign, Arg(sign))) out->Add(m.get());
}

void TradeData::GetSubPositions(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  // Closed sub positions stay in the table with a quantity of 0, so they are filtered out here.
  // The container is given the address of the store's own row.
  for (auto& [k, p] : subPositions_)
    if (p->PositionQty != 0 && SignMatches(p->Sign, Arg(sign))) out->Add(p.get());
}

void TradeData::GetPositionTotals(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [k, p] : positionTotals_)
    if (p->PositionQty != 0 && SignMatches(p->Sign, Arg(sign))) out->Add(p.get());
}

namespace {
// Relies on the two key types sharing their leading layout, as in UpdateWorkingQty.
TLegKey LegOf(const TContractKey& k) {
  TLegKey leg;
  std::memcpy(&leg, &k, sizeof leg);
  return leg;
}
}  // namespace

const TPosition* TradeData::FindSubPosition(const char* userNo, const TContractSignKey* contract, char direct, char hedge,
                                            double price) {
  if (contract == nullptr) return nullptr;
  Hold hold(*this);
  // The contract key record's sign lies before it (record with the key at 21).
  const char* record = reinterpret_cast<const char*>(contract);
  // The key must be put together as UpdateLevel does it; the account text is cut to 20 characters.
  const std::string base = Join({Arg(userNo).substr(0, 20), RecordKeyText(FieldText(record, 21), LegOf(contract->Key)),
                                 Letter(direct), Letter(hedge)});
  const TCommodity* commodity = GetCommodity(record);
  // Tries the row of that price first, then the one without a price, which is where details of
  // type 'T' are kept.
  if (auto it = subPositions_.find(Join({base, PriceText(price, commodity)})); it != subPositions_.end())
    return it->second.get();
  auto it = subPositions_.find(base);
  return it == subPositions_.end() ? nullptr : it->second.get();
}

// The result points to the live total, not a copy, and the lock is released on return, so later
// events may change what the caller reads.
TPosition* TradeData::FindPositionTotal(const char* userNo, const TContractSignKey* contract, char direct, char hedge) {
  if (contract == nullptr) return nullptr;
  Hold hold(*this);
  const char* record = reinterpret_cast<const char*>(contract);
  auto it = positionTotals_.find(Join({Arg(userNo).substr(0, 20),
                                       RecordKeyText(FieldText(record, 21), LegOf(contract->Key)), Letter(direct),
                                       Letter(hedge)}));
  return it == positionTotals_.end() ? nullptr : it->second.get();
}

const void* TradeData::FindWorkingQty(const char* userNo, const TContractSignKey* contract, char hedge) {
  if (contract == nullptr) return nullptr;
  Hold hold(*this);
  const char* record = reinterpret_cast<const char*>(contract);
  return WorkingOf(Arg(userNo).substr(0, 20), FieldText(record, 21), LegOf(contract->Key), hedge);
}

void TradeData::GetPositionQty(const char* userNo, const TContractSignKey* contract, char hedge, int* longQty,
                               int* shortQty, int* longTodayQty, int* shortTodayQty) {
  // The results are zeroed first, so the early returns and the skipped sides below leave 0 rather
  // than old values. Any of the four pointers may be null.
  int* outs[] = {longQty, shortQty, longTodayQty, shortTodayQty};
  for (int* p : outs)
    if (p != nullptr) *p = 0;
  if (Arg(userNo).empty() || contract == nullptr) return;
  const char* record = reinterpret_cast<const char*>(contract);
  const TCommodity* commodity = GetCommodity(record);
  // FindPositionTotal takes the same Hold again while this one is alive, so the lock behind it has
  // to stay re-entrant.
  Hold hold(*this);
  for (const char side : {'B', 'S'}) {
    std::int32_t qty = 0, pre = 0;
    // In close mode 'U' a contract with the letter 'N' reports 0 on both sides.
    if (CloseMode(commodity) == 'U' && contract->Key.CallOrPutFlag1 == 'N') continue;
    auto add = [&](char h) {
      if (const TPosition* t = FindPositionTotal(userNo, contract, side, h)) {
        qty += t->PositionQty;
        pre += t->PrePositionQty;
      }
    };
    // Where today's lots are told apart, a request for 'N' adds up the totals kept under 'T' and
    // 'B'. With 3 lots, none old, under 'T' and 5 old lots under 'B' the quantity is 8 and today's
    // part 8 - 5 = 3. Other requests read the one total of their letter.
    if (hedge != 'N' || commodity == nullptr || !DistinguishesToday(commodity)) {
      add(hedge);
    } else {
      add('T');
      add('B');
    }
    if (side == 'B') {
      if (longQty != nullptr) *longQty = qty;
      if (longTodayQty != nullptr) *longTodayQty = qty - pre;
    } else {
      if (shortQty != nullptr) *shortQty = qty;
      if (shortTodayQty != nullptr) *shortTodayQty = qty - pre;
    }
  }
}

void TradeData::GetContractSummaries(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [k, s] : contractSummaries_)
    if (SignMatches(s->Sign, Arg(sign))) out->Add(s.get());
}

void TradeData::GetCommoditySummaries(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [k, s] : commoditySummaries_)
    if (SignMatches(s->Sign, Arg(sign))) out->Add(s.get());
}

const void* TradeData::FindContractSummary(const void* record, const char* text) {
  if (record == nullptr) return nullptr;
  Hold hold(*this);
  const char* r = static_cast<const char*>(record);
  TLegKey leg;
  // The record begins with a sign field of 21 bytes, followed by the leg. The copy avoids reading
  // through an unaligned address.
  std::memcpy(&leg, r + 21, sizeof leg);
  auto it = contractSummaries_.find(Join({Arg(text).substr(0, 20), RecordKeyText(FieldText(r, 21), leg)}));
  return it == contractSummaries_.end() ? nullptr : it->second.get();
}

const void* TradeData::FindCommoditySummary(const void* record, const char* text) {
  if (record == nullptr) return nullptr;
  Hold hold(*this);
  const char* r = static_cast<const char*>(record);
  TLegKey leg;
  std::memcpy(&leg, r + 21, sizeof leg);
  // CommoditySummary folds 'B' to 'F' in its key, so the lookup has to do the same.
  const char type = leg.CommodityType == 'B' ? 'F' : leg.CommodityType;
  auto it = commoditySummaries_.find(Join({Arg(text).substr(0, 20), FieldText(r, 21), Text(leg.ExchangeNo),
                                           Text(leg.CommodityNo), Letter(type)}));
  return it == commoditySummaries_.end() ? nullptr : it->second.get();
}

const void* TradeData::FindMargin(const char* account, const void* record) {
  if (record == nullptr) return nullptr;
  const TCommodity* commodity = GetCommodity(record);
  Hold hold(*this);
  const char* r = static_cast<const char*>(record);
  TLegKey leg;
  std::memcpy(&leg, r + 21, sizeof leg);
  const std::string_view currency =
      commodity != nullptr ? FieldText(commodity->Core.CurrencyNo, sizeof commodity->Core.CurrencyNo) : std::string_view();
  const std::string_view user = Arg(account).substr(0, 20);
  // Mirrors the choice in MergePosition: account and currency if the currency is known, otherwise
  // account, sign and commodity with the type letter unchanged.
  const std::string key = !currency.empty() ? Join({user, currency})
                                            : Join({user, FieldText(r, 21), Text(leg.ExchangeNo), Text(leg.CommodityNo),
                                                    Letter(leg.CommodityType)});
  auto it = margins_.find(key);
  return it == margins_.end() ? nullptr : it->second.get();
}

void TradeData::GetCombTotals(IDataContainer* out, const char* filter) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [k, c] : combTotals_)
    if (c->CombQty != 0 && SignMatches(c->Sign, Arg(filter))) out->Add(c.get());
}

void TradeData::GetCombPositions(IDataContainer* out, const char* filter) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [k, c] : combPositions_)
    if (c->CombQty != 0 && SignMatches(c->Sign, Arg(filter))) out->Add(c.get());
}

const TCombPosition* TradeData::FindCombPosition(const char* text1, const char* text2) {
  Hold hold(*this);
  // The first text is the combination's number and the second the sign, each cut to the given
  // length before the key is formed.
  auto it = combPositions_.find(Key(Arg(text1).substr(0, 50), Arg(text2).substr(0, 20)));
  return it == combPositions_.end() ? nullptr : it->second.get();
}

const void* TradeData::FindMatchTotal(const char* userNo, const TContractSignKey* contract, char l1, char l2, char l3) {
  if (contract == nullptr) return nullptr;
  Hold hold(*this);
  const char* record = reinterpret_cast<const char*>(contract);
  // The three letters stand in the key's order: direction, offset, hedge.
  auto it = matchTotals_.find(Join({Arg(userNo).substr(0, 20), RecordKeyText(FieldText(record, 21), LegOf(contract->Key)),
                                    Letter(l1), Letter(l2), Letter(l3)}));
  return it == matchTotals_.end() ? nullptr : it->second.get();
}

}  // namespace korvane::hub

namespace korvane::hub {
void TradeData::RegisterSummary(const TPositionSummary& summary) {
  // Without a calculator the summary simply gets no price updates.
  if (calc_) calc_->RegisterSummary(summary);
}
}  // namespace korvane::hub

namespace korvane::hub {

// ---- tradable commodities -------------------------------------------------------

int TradeData::CountTradable(const char* pattern) {
  const std::string_view p = Arg(pattern);
  if (p.empty()) return 0;
  Hold hold(*this);
  std::size_t count = 0;
  // The keys consist of a sign and an exchange, and the pattern may match anywhere in them. An
  // empty pattern would match all of them, which is why it is answered with 0 above.
  for (auto& [key, texts] : tradable_)
    if (key.find(p) != std::string::npos) count += texts.size();
  return static_cast<int>(std::min<std::size_t>(count, INT32_MAX));
}

int TradeData::GetTradableRows(const char* pattern, void* out, int room) {
  const std::string_view p = Arg(pattern);
  if (p.empty() || out == nullptr || room <= 0) return 0;
  Hold hold(*this);
  char* rows = static_cast<char*>(out);
  int written = 0;
  // Never more than the caller's room, whatever was added since it counted.
  for (auto& [key, texts] : tradable_) {
    if (key.find(p) == std::string::npos) continue;
    // Splits at the last separator: "S1^EX" gives sign S1 and exchange EX. A key without a
    // separator counts entirely as the sign and leaves the exchange empty.
    const auto bar = key.rfind('^');
    const std::string_view sign = std::string_view(key).substr(0, bar);
    const std::string_view exchange = bar == std::string::npos ? std::string_view() : std::string_view(key).substr(bar + 1);
    for (const std::string& text : texts) {
      if (written >= room) return written;
      // A row is 53 bytes: sign 21, exchange 11, commodity text 21. It is zeroed first so that
      // unused bytes carry nothing from the caller's buffer.
      char* row = rows + static_cast<std::size_t>(written) * 53;
      std::memset(row, 0, 53);
      CopyField(row, 21, sign);
      CopyField(row + 21, 11, exchange);
      CopyField(row + 32, 21, text);
      ++written;
    }
  }
  return written;
}

void TradeData::GetTradableKeys(IDataContainer* out, const char* pattern) {
  const std::string_view p = Arg(pattern);
  if (out == nullptr || p.empty()) return;
  Hold hold(*this);
  for (auto& [key, texts] : tradable_) {
    if (key.find(p) == std::string::npos) continue;
    const auto bar = key.rfind('^');
    // The pointer leads into the map's own key, so it is good only while that entry exists.
    out->Add(key.c_str() + (bar == std::string::npos ? 0 : bar + 1));  // the stored key's exchange part
  }
}

// ---- calls into the hub ------------------------------------------------------------

void TradeData::GetExt1Children(IDataContainer* out, std::uint32_t id) {
  if (out == nullptr) return;
  std::string user, sign;
  std::vector<char> request;
  {
    // The block limits the lock to collecting the data. Account, sign and the whole record are
    // copied out because the stored record may change once the lock is gone.
    Hold hold(*this);
    if (auto it = ext1Children_.find(id); it != ext1Children_.end())
      for (auto& [orderId, order] : it->second) out->Add(order);
    auto record = ext1_.find(id);
    // Children found above are still returned; only the request to the hub is left out, since
    // there is no record to send.
    if (record == ext1_.end()) return;
    const char* r = reinterpret_cast<const char*>(record->second.get());
    user = std::string(FieldText(r + 21, 21));
    sign = std::string(FieldText(r + 712, 21));
    request.assign(r, r + sizeof(TExt1Record));
  }
  // The children were collected under the lock; the hub is asked after it.
  if (trade_ != nullptr) trade_->Request38(user.c_str(), sign.c_str(), request.data());
}

int TradeData::CallTrade66(const char* userNo, const char* sign, const void* request) {
  // Not under the data lock: the adapter may wait for its own report.
  return trade_ != nullptr ? trade_->GetSystemInfo(userNo, sign, request) : 0;
}

}  // namespace korvane::hub

namespace korvane::hub {

// A broker's value for a position total (event 100, 119 bytes): account at
// 88, direct and hedge letters at 109 and 110, the value at 111.
bool TradeData::ApplyPositionValue(Output& out) {
  TRawEvent& e = out.main;
  // Everything below reads at fixed offsets, so a record that is too short is turned away first.
  if (e.Record == nullptr || e.Size < kRawRecordSize) return false;
  const char* r = static_cast<const char*>(e.Record);
  TLegKey contract;
  std::memcpy(&contract, r + 21, sizeof contract);
  const std::string key = Join({FieldText(r + 88, 21), RecordKeyText(FieldText(r, 21), contract), Letter(r[109]),
                                Letter(r[110])});
  auto it = positionTotals_.find(key);
  if (it == positionTotals_.end()) return false;
  // Offset 111 is not aligned for a double, hence the byte copy.
  std::memcpy(&it->second->PositionValue4, r + 111, 8);
  // Turns the broker's event into a total update: code 33 with the store's own total as its
  // record. An unknown total leaves the event as it was.
  e.Code = 33;
  e.Record = it->second.get();
  e.Size = 0;
  return e.IsLast == 'Y';
}

// New parameters of a Ctp session's account and contract: its details are
// registered again, so their margins are recomputed with the next price.
void TradeData::ReplayCalcParam(const TCalcParam& param) {
  const TUserInfo* u = FindUserInfo(std::string(Text(param.UserNo)).c_str(), std::string(Text(param.Sign)).c_str());
  const TLogin* login = u != nullptr && IsStoredLogin(u->Login) ? u->Login
                                                                : GetLogin(std::string(Text(param.UserNo)).c_str(),
                                                                           std::string(Text(param.Sign)).c_str());
  // Concerns only sessions whose adapter name begins with "Ctp", and needs the calculator, since
  // the new margin comes with the next price it reports.
  if (login == nullptr || Text(login->TradeApi).rfind("Ctp", 0) != 0 || !calc_) return;
  const std::string wanted = Join({Text(param.UserNo), RecordKeyText(Text(param.Sign), param.Contract)});
  std::vector<TPosition*> details;
  for (auto& [k, p] : positions_) {
    TLegKey leg = p->Contract;
    // The parameters belong to a futures contract. Options and 'B' details are therefore compared
    // as the future of their month: type 'F', no strike, letter 'N'. The change is made on a copy
    // of the key.
    if (leg.CommodityType == 'O' || leg.CommodityType == 'B') {
      leg.CommodityType = 'F';
      std::memset(leg.StrikePrice1, 0, sizeof leg.StrikePrice1);
      leg.CallOrPutFlag1 = 'N';
    }
    if (Join({Text(p->UserNo), RecordKeyText(Text(param.Sign), leg)}) == wanted) details.push_back(p.get());
  }
  // Kind 1 is used because ApplyPositionPrice recomputes margins for it, which it does not for 'D'
  // and 9.
  for (TPosition* p : details) calc_->RegisterPosition(*p, 1);
}

}  // namespace korvane::hub

namespace korvane::hub {

// ---- order lists and contract codes -------------------------------------------

namespace {

// This list contains 'I', which SkipsWorkingQty leaves out: such an order counts as a strategy
// order in the lists and still ties up working quantity.
bool IsStrategyOrder(const TOrder& o) {
  const char t = o.Insert.StrategyType;
  return t != '\0' && std::strchr("BDEFGHIJLRSX", t) != nullptr;
}
// The zero byte is ruled out first because strchr would find it as the terminator. The second test
// differs only by the states '0' and '1'.
bool IsWorkingState(char s) { return s != '\0' && std::strchr("24578CDEG", s) != nullptr; }
bool IsPendingOrWorkingState(char s) { return s != '\0' && std::strchr("0124578CDEG", s) != nullptr; }

}  // namespace

void TradeData::GetOrders(IDataContainer* out, int flags, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  const std::string_view filter = Arg(sign);
  if (orders_.size() > 10000) {
    out->Reserve(static_cast<std::uint32_t>(orders_.size()));
    out->Clear();
  }
  for (auto& [id, o] : orders_) {
    bool pass;
    // Bit 4 selects ordinary orders, with bit 1 also dropping deleted ones; bit 8 selects strategy
    // orders and is looked at only without bit 4. Any other value returns everything, deleted
    // orders and other signs included.
    if ((flags & 4) != 0 && (flags & 1) != 0) pass = !IsStrategyOrder(*o) && o->IsDeleted != 'Y';
    else if ((flags & 4) != 0) pass = !IsStrategyOrder(*o);
    else if ((flags & 8) != 0) pass = IsStrategyOrder(*o);
    else {
      out->Add(o.get());  // every order in id order, without the text test
      continue;
    }
    if (pass && SignMatches(o->Insert.Sign, filter)) out->Add(o.get());
  }
}

void TradeData::GetWorkingOrders(IDataContainer* out, int flags, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  const std::string_view filter = Arg(sign);
  for (auto& [id, o] : orders_) {
    if (!SignMatches(o->Insert.Sign, filter) || o->IsDeleted == 'Y') continue;
    bool pass;
    // Flags 6 add the states '0' and '1' to the ordinary working orders, but 7 does not, as bit 1
    // switches that off. Strategy orders need exactly 8. Other values return working orders of
    // both sorts.
    if ((flags & 4) != 0 && (flags & 2) != 0 && (flags & 1) == 0)
      pass = IsPendingOrWorkingState(o->OrderState) && !IsStrategyOrder(*o);
    else if ((flags & 4) != 0) pass = IsWorkingState(o->OrderState) && !IsStrategyOrder(*o);
    else if (flags == 8) pass = IsWorkingState(o->OrderState) && IsStrategyOrder(*o);
    else pass = IsWorkingState(o->OrderState);
    if (pass) out->Add(o.get());
  }
}

void TradeData::GetMatches(IDataContainer* out, int mode, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  const std::string_view filter = Arg(sign);
  // Deleted fills show up only in a call without a sign filter and with a mode other than 1.
  const bool liveOnly = !filter.empty() || mode == 1;
  for (const TMatch* m : matchOrder_)
    if (SignMatches(m->Sign, filter) && (!liveOnly || m->Deleted != 'Y')) out->Add(m);
}

// Fills in a pattern whose names stand between percent signs. The text is delivered in `out`; the
// return value is 0 on every path and tells nothing about success.
int TradeData::FormatContractCode(const void* record, char* out, int outSize, const char* pattern) {
  if (record == nullptr || out == nullptr || outSize <= 0) return 0;
  TContractKey k;
  std::memcpy(&k, static_cast<const char*>(record) + 21, sizeof k);
  std::string tpl(Arg(pattern));
  // An empty pattern is replaced by one that suits the contract. A future AB 2401 becomes
  // "AB2401", and an option on it with letter C and strike 100 "AB2401C100".
  if (tpl.empty()) {
    const bool strike1 = k.StrikePrice1[0] != '\0', strike2 = k.StrikePrice2[0] != '\0', second = k.ContractNo2[0] != '\0';
    switch (k.CommodityType) {
      case 'O': tpl = "%c%%m1%%ot1%%p1%"; break;
      case 'm': tpl = "%c%%m1%/%m2%"; break;
      case 'F': case 'c': tpl = "%c%%m1%"; break;
      default:
        // For the remaining types the fields that are present decide: strikes bring in their
        // option letter, and a second month is set off with a slash.
        if (strike1) tpl = strike2 ? "%c%%m1%%ot1%%p1%/%m2%%ot2%%p2%" : second ? "%c%%m1%%ot1%%p1%/%m2%" : "%c%%m1%%ot1%%p1%";
        else tpl = strike2 ? "%c%%m1%/%m2%%ot2%%p2%" : second ? "%c%%m1%/%m2%" : "%c%%m1%";
        break;
    }
  }
  auto value = [&](const std::string& name) -> std::string {
    // The numbered names exist for both legs, but the key has one commodity, type and exchange, so
    // c, c1 and c2 give the same text.
    if (name == "c" || name == "c1" || name == "c2") return std::string(Text(k.CommodityNo));
    if (name == "ct" || name == "ct1" || name == "ct2") return std::string(Letter(k.CommodityType));
    if (name == "e" || name == "e1" || name == "e2") return std::string(Text(k.ExchangeNo));
    if (name == "m1") return std::string(Text(k.ContractNo1));
    if (name == "p1") return std::string(Text(k.StrikePrice1));
    if (name == "ot1") return std::string(Letter(k.CallOrPutFlag1));
    if (name == "m2") return std::string(Text(k.ContractNo2));
    if (name == "p2") return std::string(Text(k.StrikePrice2));
    if (name == "ot2") return std::string(Letter(k.CallOrPutFlag2));
    return "%" + name + "%";  // an unknown name stays as written
  };
  std::string result;
  for (std::size_t i = 0; i < tpl.size();) {
    // A percent sign opens a name that runs to the next one. If there is no next one, it is copied
    // like any other character, so "%c%/5%" gives "AB/5%" for commodity AB.
    const std::size_t end = tpl[i] == '%' ? tpl.find('%', i + 1) : std::string::npos;
    if (end == std::string::npos) {
      result += tpl[i++];
      continue;
    }
    result += value(tpl.substr(i + 1, end - i - 1));
    i = end + 1;
  }
  CopyField(out, static_cast<std::size_t>(outSize), result);
  return 0;
}

}  // namespace korvane::hub
