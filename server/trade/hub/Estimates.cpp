// Calculation parameters by their three keys, and the estimates the order
// screens ask before sending: margin, fee, frozen amount and the largest
// quantity the funds allow to open.
#include <climits>
#include <cmath>
#include <cstdlib>

#include "StoreHelpers.h"
#include "Trade.h"
#include "TradeData.h"

namespace korvane::hub {

namespace {

// Takes the flag by reference because the returned view points at the caller's own character; a
// by-value parameter would leave it dangling. A NUL flag becomes an empty view, not a
// one-character one.
std::string_view FlagLetter(const char& c) { return c == '\0' ? std::string_view() : std::string_view(&c, 1); }

// A whole number of lots, clamped to the int range (never an overflowing cast).
int Lots(double value) {
  // Zero and NaN both end up as 0 here, since neither comparison holds for NaN. Negatives truncate
  // toward zero, so -2.7 gives -2, and anything below the int range becomes INT_MIN.
  if (!(value > 0)) return value < 0 && value >= INT_MIN ? static_cast<int>(std::trunc(value)) : (value < 0 ? INT_MIN : 0);
  return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(std::trunc(value));
}

// An unset field reads as 0, so callers cannot tell it from a true zero. They treat 0 as "no
// price" where they have a fallback.
double SnapshotValue(const TQuoteSnapshot& s, int id) {
  if (s.Fields[id].Set == 0) return 0;
  double v;
  std::memcpy(&v, s.Fields[id].Value, 8);
  return v;
}

}  // namespace

// The exact key, then commodity and option type, then the underlying form.
std::vector<std::string> CalcParamKeys(std::string_view user, std::string_view sign, const TLegKey& k) {
  // The order of the three keys is a contract with the callers: element 0 is looked up in
  // calcParams_, elements 1 and 2 in calcParamIndex_, from narrow to broad as FindCalcParam walks
  // them.
  const std::string exact = Key(user, RecordKeyText(sign, k));
  const std::string head = Key(Key(user, sign), Key(Text(k.ExchangeNo), Text(k.CommodityNo), FlagLetter(k.CommodityType)));
  return {exact, Key(head, FlagLetter(k.CallOrPutFlag1)), Key(Key(head, Text(k.ContractNo1)), "", "N")};
}

std::string CalcParamKey(const TCalcParam& p) { return CalcParamKeys(Text(p.UserNo), Text(p.Sign), p.Contract)[0]; }

// Files a record under at most one of the two broader keys. The index keeps the raw pointer, so an
// entry must not outlive its record, and a later record with the same key replaces the earlier
// one.
void TradeData::IndexCalcParam(const TCalcParam* p) {
  const auto keys = CalcParamKeys(Text(p->UserNo), Text(p->Sign), p->Contract);
  // No contract number means the record covers the commodity and flag as a whole. One with a
  // contract number but no strike and no call or put flag stands for the underlying form; a record
  // for a single option gets no index entry and is reachable by its exact key alone.
  if (p->Contract.ContractNo1[0] == '\0') calcParamIndex_[keys[1]] = p;
  else if (p->Contract.StrikePrice1[0] == '\0' && p->Contract.CallOrPutFlag1 != 'C' && p->Contract.CallOrPutFlag1 != 'P')
    calcParamIndex_[keys[2]] = p;
}

// Tries the exact key, then the broader ones, and can queue a query for what is absent. The
// estimates call this while they already have a Hold, so Hold has to nest. The result points at a
// stored record and is not the caller's to free.
const TCalcParam* TradeData::FindCalcParam(const TCalcParamKey* key, bool ask) {
  if (key == nullptr) return nullptr;
  Hold hold(*this);
  const TCalcParam* found = nullptr;
  const auto keys = CalcParamKeys(Text(key->UserNo), Text(key->Sign), key->Contract);
  if (auto it = calcParams_.find(keys[0]); it != calcParams_.end()) found = it->second.get();
  for (std::size_t i = 1; found == nullptr && i < keys.size(); ++i)
    if (auto it = calcParamIndex_.find(keys[i]); it != calcParamIndex_.end()) found = it->second;
  // An incomplete record triggers a query too, but is still returned, so a caller may calculate
  // with it until the answer arrives.
  if ((found == nullptr || found->Complete == 0) && ask && trade_ != nullptr) {
    // The deferred call may run after the caller's key is gone (Load passes a local one), so the
    // lambda carries its own copy.
    const TCalcParamKey copy = *key;
    Trade* trade = trade_;
    Defer([trade, copy] { trade->QryCalcParam(&copy); });  // never under the data lock
  }
  return found;
}

const TCalcParam* TradeData::FindOrderCalcParam(const TOrder* order) {
  if (order == nullptr) return nullptr;
  TCalcParamKey key{};
  std::memcpy(key.Sign, order->Insert.Sign, sizeof key.Sign);
  // A raw copy between two contract types: both must keep the same field layout, or the lookup key
  // is garbage.
  std::memcpy(&key.Contract, &order->Insert.Contract, sizeof key.Contract);
  std::memcpy(key.UserNo, order->Insert.UserNo, sizeof key.UserNo);
  return FindCalcParam(&key, true);
}

// ---- estimates ----------------------------------------------------------------

struct TradeData::Estimate {
  // Both members are references, so an Estimate must not outlive the order or the Hold under which
  // it was made.
  TradeData& data;
  const TOrderInsert& order;

  // First, Second and FirstOfSpread fill only the key and side. The pointers stay null until Load
  // succeeds, and the per-lot helpers dereference param without a check.
  struct Leg {
    TContractSignKey key{};
    char direct = 'N';
    const TCalcParam* param = nullptr;
    const TCommodity* commodity = nullptr;
    double size = 0;       // contract size
    double reference = 0;  // PreSettle
    double last = 0;
    bool quoted = false;
  };

  // Parameters, commodity and quote of one leg; an option leg is replaced by
  // its underlying when `underlying` is set. 0 or a negative code.
  int Load(Leg& leg, bool underlying) {
    // A reference, so the switch to the underlying rewrites leg.key itself. Later margin and
    // position lookups through leg.key then ask for the underlying as well.
    TContractSignKey& k = leg.key;
    if (underlying && (k.Key.CallOrPutFlag1 == 'C' || k.Key.CallOrPutFlag1 == 'P')) {
      // The option's own commodity has to be known before the key is replaced; afterwards it could
      // no longer be checked.
      const TCommodity* own = data.GetCommodity(&k);
      if (own == nullptr) return -7;
      // The result is not needed: either way the key is rewritten, to the feed's underlying or to
      // the futures form of the same contract.
      data.ToUnderlying(&k);
    }
    leg.commodity = data.GetCommodity(&k);
    if (leg.commodity == nullptr) return -3;
    leg.size = leg.commodity->Core.ContractSize;
    IVornApi* feed = Services().marketFeed;
    TQuoteSnapshot snapshot{};
    TLegKey legKey;
    std::memcpy(&legKey, &k.Key, sizeof legKey);
    if (feed == nullptr || feed->GetSnapshot(LegText(legKey).c_str(), &snapshot) == 0) return -4;
    leg.reference = SnapshotValue(snapshot, 1);
    leg.last = SnapshotValue(snapshot, 4);
    leg.quoted = true;
    // Parameters come last on purpose of order: when -2 is returned, size, reference and last are
    // already filled. The option branches in Margin and OptionPair depend on this when they
    // tolerate -2.
    TCalcParamKey pk{};
    std::memcpy(pk.Sign, k.Sign, sizeof pk.Sign);
    std::memcpy(&pk.Contract, &k.Key, sizeof pk.Contract);
    std::memcpy(pk.UserNo, order.UserNo, sizeof pk.UserNo);
    // Asking is on, so a miss that returns -2 also queues a query and a later estimate may
    // succeed.
    leg.param = data.FindCalcParam(&pk, true);
    return leg.param == nullptr ? -2 : 0;
  }

  // The letter B selects the hedge fields in this switch, while in direct it means long. Any other
  // hedge letter falls back to the speculative fields, and any side but B counts as short.
  // MarginPerLot must make the same choices, because PerLotMargin adds the two together.
  static double MarginRate(const TCalcParam& p, char hedge, char direct) {
    const bool isLong = direct == 'B';
    switch (hedge) {
      case 'B': return isLong ? p.HedgeLongMarginRate : p.HedgeShortMarginRate;
      case 'S': return isLong ? p.ArbLongMarginRate : p.ArbShortMarginRate;
      case 'M': return isLong ? p.MakerLongMarginRate : p.MakerShortMarginRate;
      default: return isLong ? p.SpecLongMarginRate : p.SpecShortMarginRate;
    }
  }
  static double MarginPerLot(const TCalcParam& p, char hedge, char direct) {
    const bool isLong = direct == 'B';
    switch (hedge) {
      case 'B': return isLong ? p.HedgeLongMarginPerLot : p.HedgeShortMarginPerLot;
      case 'S': return isLong ? p.ArbLongMarginPerLot : p.ArbShortMarginPerLot;
      case 'M': return isLong ? p.MakerLongMarginPerLot : p.MakerShortMarginPerLot;
      default: return isLong ? p.SpecLongMarginPerLot : p.SpecShortMarginPerLot;
    }
  }
  // Any offset other than C or T, including N, takes the opening rate. FeePerLot has to branch the
  // same way.
  double FeeRate(const TCalcParam& p) const {
    return order.Offset == 'C' ? p.CloseFeeRate : order.Offset == 'T' ? p.CloseTodayFeeRate : p.OpenFeeRate;
  }
  double FeePerLot(const TCalcParam& p) const {
    return order.Offset == 'C' ? p.CloseFeePerLot : order.Offset == 'T' ? p.CloseTodayFeePerLot : p.OpenFeePerLot;
  }
  // The price: the order's, or the reference when it has none or is a market order.
  double Price(const Leg& leg) const {
    const bool market = order.OrderType == '1' || order.OrderType == '3';
    // The absolute value keeps a negative limit price as a real price; only one within 1e-9 of
    // zero counts as missing.
    return std::fabs(order.OrderPrice) < 1e-9 || market ? leg.reference : order.OrderPrice;
  }
  // With size 10, price 4000, rate 0.1 and 5 per lot this gives 10 * 4000 * 0.1 + 5 = 4005. The
  // leg's own side picks the rate, so the two legs of a spread can differ.
  double PerLotMargin(const Leg& leg, double price) const {
    return leg.size * price * MarginRate(*leg.param, order.Hedge, leg.direct) + MarginPerLot(*leg.param, order.Hedge, leg.direct);
  }
  double PerLotFee(const Leg& leg, double price) const {
    return leg.size * price * FeeRate(*leg.param) + FeePerLot(*leg.param);
  }

  Leg First() {
    Leg l;
    std::memcpy(l.key.Sign, order.Sign, sizeof l.key.Sign);
    l.key.Key = order.Contract;
    l.direct = order.Direct;
    return l;
  }
  // The second leg of a two-leg spread: its own contract, the other side.
  Leg Second() {
    // Starting from First keeps the sign and exchange, which both legs share; only the fields that
    // differ are overwritten below.
    Leg l = First();
    const TContractKey& c = order.Contract;
    if (c.CommodityType == 'c') {
      // The view looks into the order, not into the leg, so writing the leg's commodity does not
      // disturb it. "a&m" gives "m" here and "a" in FirstOfSpread; without an ampersand the whole
      // text stays.
      const std::string_view text = Text(c.CommodityNo);
      const auto amp = text.find('&');
      if (amp != std::string_view::npos) {
        Put(l.key.Key.CommodityNo, text.substr(amp + 1));
      }
    }
    std::memcpy(l.key.Key.ContractNo1, c.ContractNo2, sizeof c.ContractNo2);
    std::memcpy(l.key.Key.StrikePrice1, c.StrikePrice2, sizeof c.StrikePrice2);
    l.key.Key.CallOrPutFlag1 = c.CallOrPutFlag2;
    // The combination type would not match a single contract in the later lookups, so the leg
    // becomes a futures one. A call or put flag still makes Load go to its underlying.
    l.key.Key.CommodityType = 'F';
    l.direct = order.Direct == 'B' ? 'S' : 'B';
    return l;
  }
  Leg FirstOfSpread() {
    Leg l = First();
    const std::string_view text = Text(order.Contract.CommodityNo);
    const auto amp = text.find('&');
    if (amp != std::string_view::npos) Put(l.key.Key.CommodityNo, text.substr(0, amp));
    l.key.Key.CommodityType = 'F';
    return l;
  }

  // The futures offset rule for a per-lot margin m.
  double OffsetRule(double m, const Leg& leg) {
    // Charges only what the order adds beyond the opposite side, by margin amount on three
    // exchanges and by lots on ZCE; elsewhere the full amount stands.
    const std::string_view exchange = Text(order.Contract.ExchangeNo);
    const double e = m * order.OrderQty;
    if (exchange == "SHFE" || exchange == "CFFEX" || exchange == "INE") {
      const auto* margin = static_cast<const TAccountMargin*>(data.FindMargin(order.UserNo, &leg.key));
      if (margin == nullptr) return e;
      const double buy = margin->BuyMargin, sell = margin->SellMargin;
      // All or nothing: with buy margin 10000, sell margin 15000 and e = 8000, 15000 < 18000 and
      // the whole 8000 is charged. With sell margin 20000 the buy stays the smaller side and costs
      // 0.
      if (order.Direct == 'B') return sell < buy + e ? e : 0.0;
      if (order.Direct == 'S') return buy < sell + e ? e : 0.0;
      return 0.0;
    }
    if (exchange == "ZCE") {
      int longQty = 0, shortQty = 0, longToday = 0, shortToday = 0;
      data.GetPositionQty(order.UserNo, &leg.key, 'N', &longQty, &shortQty, &longToday, &shortToday);
      if (order.Direct != 'B' && order.Direct != 'S') return 0.0;
      const int side = order.Direct == 'B' ? longQty : shortQty;
      // Only lots that push this side above the present larger side count. Long 3, short 5, buying
      // 4 gives 3 + 4 - 5 = 2 lots; with short 8 the result is negative and becomes 0.
      const int lots = std::max(0, side + order.OrderQty - std::max(longQty, shortQty));
      return m * lots;
    }
    return e;
  }

  int Margin(double* out) {
    *out = 0;
    const char type = order.Contract.CommodityType;
    if (order.Direct != 'B' && order.Direct != 'S') return -6;
    if (type == 'c' || type == 'm') {
      Leg a = type == 'c' ? FirstOfSpread() : First(), b = Second();
      if (type == 'm') a.key.Key.CommodityType = 'F';
      if (int r = Load(a, true); r != 0) return r;
      if (int r = Load(b, true); r != 0) return r;
      // With offset N the rate parts of both legs are summed and the per-lot amounts left out.
      // Otherwise only the dearer leg counts: 4005 and 3500 per lot make 8010 for two lots. Both
      // use the references, never the order's price.
      if (order.Offset == 'N') {
        *out = (b.size * b.reference * MarginRate(*b.param, order.Hedge, b.direct) +
                a.size * a.reference * MarginRate(*a.param, order.Hedge, a.direct)) *
               order.OrderQty;
        return 0;
      }
      *out = std::max(PerLotMargin(a, a.reference), PerLotMargin(b, b.reference)) * order.OrderQty;
      return 0;
    }
    if (type == 'F') {
      Leg leg = First();
      if (int r = Load(leg, true); r != 0) return r;
      // Offset N skips the offset rule and pays the full margin for every lot.
      const double m = PerLotMargin(leg, Price(leg));
      *out = order.Offset == 'N' ? m * order.OrderQty : OffsetRule(m, leg);
      return 0;
    }
    if (type == 'O') {
      Leg option = First();
      if (order.Offset == 'N') {
        if (int r = Load(option, false); r != 0) return r;
        *out = PerLotMargin(option, Price(option)) * order.OrderQty;
        return 0;
      }
      // Missing parameters are tolerated because the option itself supplies only size and price
      // from here on; the rates come from the underlying.
      if (int r = Load(option, false); r != 0 && r != -2) return r;
      const double sq = option.size;
      double xq = order.OrderPrice;
      // Without a usable limit price the premium prefers the last price and then the reference,
      // unlike Price, which goes straight to the reference.
      if (std::fabs(xq) < 1e-9 || order.OrderType == '1' || order.OrderType == '3')
        xq = option.last != 0 ? option.last : option.reference;
      *out = sq * xq * order.OrderQty;
      // A buyer owes the premium alone. The seller's margin below is added on top of it.
      if (order.Direct == 'B') return 0;
      Leg underlying = First();
      if (int r = Load(underlying, true); r != 0) return r;
      const double r = underlying.reference;
      // The full short margin on the underlying, for all lots. The side is fixed to S for calls
      // and puts alike.
      const double u = (underlying.size * r * MarginRate(*underlying.param, order.Hedge, 'S') +
                        MarginPerLot(*underlying.param, order.Hedge, 'S')) *
                       order.OrderQty;
      const double k = std::atof(std::string(Text(order.Contract.StrikePrice1)).c_str());
      const bool call = order.Contract.CallOrPutFlag1 == 'C';
      const double otm = call ? k - r : r - k;
      // The out-of-the-money value, 0 when in the money. A call with strike 4200, reference 4000,
      // size 10 and one lot gives d = 2000.
      const double d = order.OrderQty * sq * std::max(otm, 0.0);
      // With u = 4000 and d = 2000, a CFFEX call adds max(4000 - 2000, 2000) = 2000, while
      // elsewhere it adds 4000 - 0.5 * 2000 = 3000. Both forms keep at least half of u for a call;
      // the CFFEX put takes its floor from the strike instead of the reference.
      if (Text(order.Contract.ExchangeNo) == "CFFEX") {
        *out += call ? std::max(u - d, u * 0.5)
                     : std::max(u - d, (k * underlying.size * MarginRate(*underlying.param, order.Hedge, 'S') +
                                        MarginPerLot(*underlying.param, order.Hedge, 'S')) *
                                           order.OrderQty * 0.5);
      } else {
        *out += u - 0.5 * std::min(d, u);
      }
      return 0;
    }
    if (type == 'd' || type == 'g') return OptionPair(out);
    return -1;
  }

  // Two-leg option combinations: the first leg the call, the second the put,
  // each valued at its underlying's reference; size and parameters are those
  // of the first leg's underlying for both.
  int OptionPair(double* out) {
    if (order.Offset == 'N') return -1;
    Leg call = First(), put = First();
    call.key.Key.CommodityType = put.key.Key.CommodityType = 'O';
    std::memcpy(put.key.Key.ContractNo1, order.Contract.ContractNo2, sizeof put.key.Key.ContractNo1);
    std::memcpy(put.key.Key.StrikePrice1, order.Contract.StrikePrice2, sizeof put.key.Key.StrikePrice1);
    put.key.Key.CallOrPutFlag1 = order.Contract.CallOrPutFlag2;
    // Each leg began as a copy of the whole combination, so its second half is cleared to leave a
    // single-option key for the lookups.
    for (Leg* leg : {&call, &put}) {
      std::memset(leg->key.Key.ContractNo2, 0, sizeof leg->key.Key.ContractNo2);
      std::memset(leg->key.Key.StrikePrice2, 0, sizeof leg->key.Key.StrikePrice2);
      leg->key.Key.CallOrPutFlag2 = 'N';
    }
    const double k1 = std::atof(std::string(Text(order.Contract.StrikePrice1)).c_str());
    const double k2 = std::atof(std::string(Text(order.Contract.StrikePrice2)).c_str());
    // The call must load completely: its parameters and size serve both legs.
    if (int r = Load(call, true); r != 0) return r;
    if (int r = Load(put, true); r != 0 && r != -2) return r;  // only its reference is used
    const double s = call.size, qty = order.OrderQty;
    *out = order.OrderPrice * s * qty;
    if (order.Direct == 'B') return 0;
    const double rate = MarginRate(*call.param, order.Hedge, order.Direct);
    const double perLot = MarginPerLot(*call.param, order.Hedge, order.Direct);
    const double u1 = (s * call.reference * rate + perLot) * qty, u2 = (s * put.reference * rate + perLot) * qty;
    // Only the costlier leg is added to the premium. With u1 = u2 = 4000, v1 = 2000 and v2 = 1000
    // the legs come to 3000 and 3500, so 3500 is added.
    const double v1 = std::max(k1 - call.reference, 0.0) * s * qty, v2 = std::max(put.reference - k2, 0.0) * s * qty;
    *out += std::max(u1 - 0.5 * std::min(u1, v1), u2 - 0.5 * std::min(u2, v2));
    return 0;
  }

  int Fee(double* out) {
    *out = 0;
    // Other types report success with a zero fee, so CalcOrderFrozen adds nothing for options and
    // combinations.
    if (order.Contract.CommodityType != 'F') return 0;
    Leg leg = First();
    if (int r = Load(leg, true); r != 0) return r;
    const double price = std::fabs(order.OrderPrice) < 1e-9 ? leg.reference : order.OrderPrice;
    *out = PerLotFee(leg, price);
    return 0;
  }
};

namespace {
// strchr also matches the terminating NUL of its string, so an empty type has to be ruled out
// first.
bool NotFrozenType(char t) { return t != '\0' && std::strchr("567BCDU", t) != nullptr; }
}  // namespace

int TradeData::CalcOrderMargin(const TOrderInsert* order, double* margin) {
  if (order == nullptr || margin == nullptr) return -1;
  // Held until the result is written, because the legs keep raw pointers to stored parameters and
  // commodities.
  Hold hold(*this);
  Estimate e{*this, *order};
  return e.Margin(margin);
}

int TradeData::CalcOrderFee(const TOrderInsert* order, double* fee) {
  if (order == nullptr || fee == nullptr) return -1;
  Hold hold(*this);
  Estimate e{*this, *order};
  return e.Fee(fee);
}

int TradeData::CalcOrderFrozen(const TOrderInsert* order, double* frozen) {
  if (order == nullptr || frozen == nullptr) return -1;
  *frozen = 0;
  if (order->Offset == 'C' || order->Offset == 'T' || NotFrozenType(order->OrderType)) return -1;
  Hold hold(*this);
  Estimate e{*this, *order};
  if (e.Margin(frozen) != 0) return 0;
  double fee = 0;
  // The code can be ignored: Fee zeroes its output before any step that may fail, so a failure
  // adds 0.
  e.Fee(&fee);
  *frozen += fee;
  return 0;
}

int TradeData::CalcFees(const void* request, double* openFee, double* closeFee) {
  // Each output that is present is zeroed before the arguments are judged, so it is defined even
  // when -1 is returned.
  if (openFee != nullptr) *openFee = 0;
  if (closeFee != nullptr) *closeFee = 0;
  if (request == nullptr || openFee == nullptr || closeFee == nullptr) return -1;
  const auto* order = static_cast<const TOrderInsert*>(request);
  const char type = order->Contract.CommodityType;
  if (type != 'F' && type != 'O') return 0;
  Hold hold(*this);
  Estimate e{*this, *order};
  Estimate::Leg leg = e.First();
  // Loaded without the switch to the underlying, so an option is priced with its own size and
  // parameters.
  if (e.Load(leg, false) != 0 || leg.param == nullptr) return 0;
  const double x = e.Price(leg);
  *openFee = leg.size * x * leg.param->OpenFeeRate + leg.param->OpenFeePerLot;
  *closeFee = order->Offset != 'N' ? leg.size * x * leg.param->CloseTodayFeeRate + leg.param->CloseTodayFeePerLot
                                   : *openFee;
  return 0;
}

int TradeData::CalcMaxOpenQty(const TOrderInsert* order, int* qty) {
  if (order == nullptr || qty == nullptr) return -1;
  *qty = 0;
  if (order->Offset != 'O' || NotFrozenType(order->OrderType)) return -1;
  Hold hold(*this);
  const TMoney* money = FindMoney(order->UserNo, "Base", order->Sign);
  if (money == nullptr) money = FindMoney(order->UserNo, "CNY", order->Sign);
  if (money == nullptr) return -5;
  double available = money->Available;
  Estimate e{*this, *order};
  const char type = order->Contract.CommodityType;
  double m = 0, f = 0;
  Estimate::Leg first = e.First();
  if (type == 'O' || type == 'd' || type == 'g') {
    // The estimate scales with OrderQty, so a copy with one lot gives the cost per lot to divide
    // by. With 10000 available and 3005 per lot the answer is 3.
    TOrderInsert one = *order;
    one.OrderQty = 1;
    double lot = 0;
    // A failing or non-positive one-lot estimate opens nothing (never a
    // division by it).
    if (CalcOrderFrozen(&one, &lot) != 0 || !(lot > 0)) return 0;
    *qty = std::max(0, Lots(available / lot));
    return 0;
  }
  if (type == 'F' || type == 'G' || type == 'Y') {
    if (int r = e.Load(first, true); r != 0) return r;
    double price = order->OrderPrice;
    if (order->OrderType == '1' || order->OrderType == '3') price = first.last != 0 ? first.last : first.reference;
    m = e.PerLotMargin(first, price);
    f = e.PerLotFee(first, price);
  } else if (type == 'c' || type == 'm') {
    Estimate::Leg a = type == 'c' ? e.FirstOfSpread() : first, b = e.Second();
    if (type == 'm') a.key.Key.CommodityType = 'F';
    if (int r = e.Load(a, true); r != 0) return r;
    if (int r = e.Load(b, true); r != 0) return r;
    // The margin follows the dearer leg as in Margin, but the fees of both legs are paid.
    m = std::max(e.PerLotMargin(a, a.reference), e.PerLotMargin(b, b.reference));
    f = e.PerLotFee(a, a.reference) + e.PerLotFee(b, b.reference);
    if (std::fabs(m) < 1e-12 || !(m + f > 0)) return 0;
    *qty = std::max(0, Lots(available / (m + f)));
    return 0;
  } else {
    return 0;
  }
  // A margin of practically zero yields no quantity instead of a huge quotient, and the negated
  // comparison also catches NaN.
  if (std::fabs(m) < 1e-12 || !(m + f > 0)) return 0;
  const std::string_view exchange = Text(order->Contract.ExchangeNo);
  int held = 0;
  if (exchange == "SHFE" || exchange == "CFFEX" || exchange == "INE") {
    if (const auto* margin = static_cast<const TAccountMargin*>(FindMargin(order->UserNo, &first.key))) {
      const double buy = margin->BuyMargin, sell = margin->SellMargin;
      // The larger opposite margin already covers part of this side, so the gap counts as extra
      // funds: sell 15000 against buy 10000 lets a buyer use 5000 more.
      if (order->Direct == 'B' && buy < sell) available += sell - buy;
      if (order->Direct == 'S' && sell < buy) available += buy - sell;
    }
  } else if (exchange == "ZCE") {
    int longQty = 0, shortQty = 0, a = 0, b = 0;
    GetPositionQty(order->UserNo, &first.key, 'N', &longQty, &shortQty, &a, &b);
    // Lots up to the larger opposite side need no new margin, only fees, which are deducted first.
    // Long 2, short 5, m = 4000, f = 6 and 10000 available: held = 3, 9982 remain, 2 more lots
    // fit, and the answer is 5.
    if (order->Direct == 'B' && shortQty > longQty) held = shortQty - longQty;
    if (order->Direct == 'S' && longQty > shortQty) held = longQty - shortQty;
    available -= held * f;
  }
  // The final comparison is made against INT_MAX - held, so the sum is never formed when it would
  // overflow.
  const int lots = std::max(0, Lots(available / (m + f)));
  *qty = lots > INT_MAX - held ? INT_MAX : held + lots;
  return 0;
}

}  // namespace korvane::hub

namespace korvane::hub {

// Rewrites the key inside the record in place. The record must hold a TLegKey at byte 21, which is
// why the bytes are copied out and back instead of being accessed through a cast. The key changes
// on both outcomes; false only says the feed named no underlying.
bool TradeData::ToUnderlying(void* record) {
  if (record == nullptr) return false;
  char* r = static_cast<char*>(record);
  TLegKey key;
  std::memcpy(&key, r + 21, sizeof key);
  IVornApi* feed = Services().marketFeed;
  if (feed != nullptr) {
    // The series is exchange, type, commodity and contract joined by bars. The strike is left out,
    // so options that differ only in strike share one answer.
    const std::string series =
        FormatText("%s|%c|%s|%s", std::string(Text(key.ExchangeNo)).c_str(), CommodityTypeToText(key.CommodityType),
                   std::string(Text(key.CommodityNo)).c_str(), std::string(Text(key.ContractNo1)).c_str());
    const TContract* found = nullptr;
    if (feed->GetOptionUnderlying(series.c_str(), "", &found, 1, false) >= 1 && found != nullptr) {
      TLegKey underlying{};
      ContractTextToLegKey(FieldText(found->ContractNo, sizeof found->ContractNo), underlying);
      std::memcpy(r + 21, &underlying, sizeof underlying);
      return true;
    }
  }
  // Unknown: the futures form of the option's own contract.
  key.CommodityType = 'F';
  // With strike and flag cleared the key no longer reads as an option, so a second pass through
  // Load would not convert it again.
  std::memset(key.StrikePrice1, 0, sizeof key.StrikePrice1);
  key.CallOrPutFlag1 = 'N';
  std::memcpy(r + 21, &key, sizeof key);
  return false;
}

}  // namespace korvane::hub
