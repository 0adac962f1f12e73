// KstTrade's fills: the kit's trade into the hub's fill, folded into its
// order (leg averages for two-leg orders, both sides of a quote), and the
// adapter's own position book: an opening fill opens a position, a closing
// fill consumes the oldest positions of its group with their close profits.
#include <cstring>
#include <vector>

#include "GatewayKeys.h"
#include "GatewayText.h"
#include "KstTrade.h"
#include "korvane/VornApi.h"

namespace kingstar {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;
using korvane::TMatch;
using korvane::TOrder;
using korvane::TPosition;

namespace {

// Exchanges that close today's and earlier positions apart. Only for them do the group keys below
// carry a leading 'T' or 'C'.
bool shfe_like(std::string_view exchange) { return exchange == "SHFE" || exchange == "INE"; }

template <class Record>
std::string contract_text_of(const Record& r) {
  // Reads the record's first bytes as a SingleLeg, so Record must begin with the sign and the
  // first leg of a contract, as TMatch and TPosition do.
  const auto& leg = *reinterpret_cast<const gateway::SingleLeg*>(&r);
  // Type 'O' counts as an option even with an empty strike. Another type does so only with a
  // strike, and 'F' never does.
  const bool optionLike = leg.CommodityType != 'F' && (leg.StrikePrice[0] != 0 || leg.CommodityType == 'O');
  return gateway::expand_template(leg, optionLike ? "%c%%m1%%ot1%%p1%" : "%c%%m1%");
}

template <class Record>
std::string exchange_of(const Record& r) {
  return std::string(field_text(reinterpret_cast<const gateway::SingleLeg*>(&r)->ExchangeNo));
}

// One character is looked up in the list. A zero type byte is not found, because the view ends
// before the terminator.
bool two_legged(char type) { return std::string_view("cdeglmru").find(type) != std::string_view::npos; }


}  // namespace

// A closing fill can only meet the positions whose group string equals its own, so positionGroup
// and fillGroup must build their keys from the same parts in the same order. Change one and the
// other has to follow.
gateway::PositionBook::Rules KstTrade::PositionRules() {
  gateway::PositionBook::Rules rules;
  rules.positionGroup = [](const TPosition& p) {
    const std::string exchange = exchange_of(p);
    // A position keyed here gets 'C' on SHFE and INE, the prefix of a fill with offset 'C'. An
    // opening fill gets 'T' below, the prefix of a fill with offset 'T'.
    std::string key = shfe_like(exchange) ? "C" : "";
    // ZCE leaves the hedge out of the group, so one close reaches positions of every hedge there.
    // The entry keys bring the hedge back as a rank.
    if (exchange != "ZCE") key += p.Hedge;
    key += p.Direct;
    return key + contract_text_of(p);
  };
  rules.fillGroup = [](const TMatch& m) {
    const std::string exchange = exchange_of(m);
    const bool open = m.Offset == 'O';
    std::string key;
    if (shfe_like(exchange)) key += open ? 'T' : m.Offset;
    if (exchange != "ZCE") key += m.Hedge;
    // A close trades against the position's side, so its side is turned round. On SHFE a sell with
    // offset 'T' and hedge 'T' gives "TTB" plus the contract, and so does the buy that opened the
    // position.
    key += open ? m.Direct : (m.Direct == 'S' ? 'B' : 'S');
    return key + contract_text_of(m);
  };
  rules.positionEntry = [](const TPosition& p) {
    // The leading "0" here and "1" in fillEntry make position keys sort before fill keys as text.
    // The ZCE digit ranks plain entries first, combination ones next and hedge 'B' last, and the
    // fill number decides between equals.
    std::string key = "0";
    if (exchange_of(p) == "ZCE") key += p.Hedge == 'B' ? '2' : p.IsCombDerived == 'Y' ? '1' : '0';
    return key + std::string(field_text(p.MatchNo));
  };
  rules.fillEntry = [](const TMatch& m, bool spreadOrder) {
    std::string key = "1";
    if (exchange_of(m) == "ZCE") key += m.Hedge == 'B' ? '2' : spreadOrder ? '1' : '0';
    return key + std::string(field_text(m.MatchNo));
  };
  // Close numbers: the fill number's eight characters before its last three.
  rules.closeTail = [](const std::string& no) {
    // Without the length check, size() - 3 would wrap round to a huge number for a shorter text.
    return no.size() > 3 ? gateway::right8(no, no.size() - 3) : std::string();
  };
  return rules;
}

bool KstTrade::ConvertTrade(const KingstarAPI::CThostFtdcTradeField& r, TMatch& m, TOrder** orderOut) {
  // Returns false only for a fill the hub already has. A true result with orderOut untouched means
  // that there is no trade data or no order of that number.
  const std::string sign(field_text(login_.Sign));
  gateway::TwoLeg key{};
  KitCodeToKey(&exchanges_, sign, field_text(r.ExchangeID), field_text(r.InstrumentID), key);
  static_assert(sizeof m.Sign + sizeof m.Contract == sizeof(gateway::SingleLeg));
  // The fill starts with the same bytes as a SingleLeg, so one copy sets the sign and the first
  // leg. The assert above stops the build if the sizes part.
  std::memcpy(&m, &key, sizeof(gateway::SingleLeg));
  copy_field(m.UserNo, field_text(r.InvestorID));
  m.Direct = DirectToHub(r.Direction);
  m.Offset = OffsetToHub(r.OffsetFlag);
  m.Hedge = HedgeToHub(r.HedgeFlag);
  copy_field(m.OrderNo, field_text(r.OrderLocalID));
  const std::string exchange(field_text(key.ExchangeNo));
  // The fill number takes in the side, so Direct must be set before this line.
  copy_field(m.MatchNo, gateway::fill_no(field_text(r.TradeDate), field_text(r.TradeID), exchange, m.Direct));
  copy_field(m.SystemNo, field_text(r.TradeID));
  const std::string when = KitDateTime(field_text(r.TradeDate), field_text(r.TradeTime));
  copy_field(m.MatchDateTime, when);
  copy_field(m.MatchDateTime2, when);
  copy_field(m.ParticipantNo, field_text(r.ParticipantID));
  m.MatchPrice = r.Price;
  m.MatchQty = r.Volume;
  m.MatchWay = 'E';
  m.MatchFlag1 = m.MatchFlag3 = m.MatchFlag4 = 'N';
  copy_field(m.CurrencyNo, "CNY");
  copy_field(m.CurrencyNo2, "CNY");
  // The fee needs the contract, user, side, offset and quantity set above. It comes before the
  // known-fill return, so a fill delivered again carries its fee too.
  m.MatchFee = get_fee(m);
  korvane::ITradeData* data = trade_data();
  if (data == nullptr) return true;
  if (data->FindMatch(m.MatchNo, sign.c_str()) != nullptr) return false;  // known: its order moved already
  TOrder* order = data->FindOrderByNo(m.OrderNo, sign.c_str());
  if (order == nullptr) return true;
  {
    // The order belongs to the hub and is changed in place under this lock. The block ends before
    // OnOrder, so the callback runs without it.
    HubLock write(data);
    const char type = order->Insert.Contract.CommodityType;
    const std::string number(field_text(order->OrderNo));
    // Taken before the filled quantities change, since the branches below store this value
    // afterwards.
    const auto working = gateway::working_qty(*order, gateway::kKingstarWorkingStates);
    // Quantity-weighted average. With 2 lots at 100 already filled, 3 more at 110 give (3 * 110 +
    // 2 * 100) / 5 = 106 and a quantity of 5. A total of zero leaves the price alone and so avoids
    // the division.
    auto average = [&](double& price, std::int32_t& qty) {
      const double total = static_cast<double>(qty) + m.MatchQty;
      if (total > 0) price = (m.MatchQty * m.MatchPrice + qty * price) / total;
      qty += m.MatchQty;
    };
    if (two_legged(type)) {
      gateway::SpreadLegBook<std::string>::Leg legs[2];
      // Leg 0 is the leg traded on the order's own side, leg 1 the opposite one. Averages of 3500
      // and 3450 give the order a price of 50. Its quantity is that of leg 0 alone, so a pair
      // counts once.
      spreadFills_.Add(number, m.Direct == order->Insert.Direct ? 0 : 1, m.MatchQty, m.MatchPrice, legs);
      order->WorkingQty = working;
      order->MatchPrice = legs[0].price - legs[1].price;
      order->MatchQty = legs[0].qty;
    } else if (order->Insert.OrderType == '8' && m.Direct == 'S') {
      // The sell side of a quote has its own price and quantity. Its buy side shares the branch
      // below with ordinary orders.
      average(order->MatchPrice2, order->MatchQty2);
    } else if (order->Insert.OrderType == '8' || m.Direct == order->Insert.Direct) {
      order->WorkingQty = working;
      average(order->MatchPrice, order->MatchQty);
    }
    // OpenPositionFromFill reads this pointer to tell whether the fill came from a two-leg order.
    m.Order = order;
    // A two-leg order's commodity is not passed on. The pointer then stays null and later lookups
    // go by the fill's own contract.
    if (order->Insert.Contract.ContractNo2[0] == 0) m.Commodity = order->Commodity;
  }
  *orderOut = order;
  if (spi() != nullptr) spi()->OnOrder(this, order, 0, 'Y');
  return true;
}

double KstTrade::Multiplier(const TMatch& m) {
  // The fill's commodity is used first, then the hub's. Without a positive contract size from
  // either the result is 1, so close profits are never multiplied by zero.
  if (m.Commodity != nullptr && m.Commodity->Core.ContractSize > 0) return m.Commodity->Core.ContractSize;
  korvane::ITradeData* data = trade_data();
  const korvane::TCommodity* commodity = data != nullptr ? data->GetCommodity(&m) : nullptr;
  return commodity != nullptr && commodity->Core.ContractSize > 0 ? commodity->Core.ContractSize : 1.0;
}

void KstTrade::OpenPositionFromFill(double settlePrice, const TMatch& m) {
  // ProcessTradePush calls this and ClosePositionsFromFill for the same fill. The offset checks at
  // their tops let just one of them act.
  if (m.Offset != 'O') return;
  const bool spread = m.Order != nullptr && m.Order->Insert.Contract.ContractNo2[0] != 0;
  const std::string trade = gateway::trimmed(field_text(m.SystemNo));
  const std::string date(field_text(m.MatchDateTime).substr(0, 10));
  const char type = m.Contract.CommodityType == 'B' ? 'F' : m.Contract.CommodityType;
  const std::string contract = contract_text_of(m);
  const std::string user(field_text(m.UserNo));
  // A trade number shorter than nine characters is put behind the date and padded to eight, so
  // "1234" gets four leading spaces. A longer one stands without the date. The result is cut to 50
  // characters when the position is opened.
  std::string number =
      trade.size() < 9
          ? format_text("%c %8s%8s %s %s %c %c", type, date.c_str(), trade.c_str(), user.c_str(), contract.c_str(),
                        m.Direct, m.Hedge)
          : format_text("%c %16s %s %s %c %c", type, trade.c_str(), user.c_str(), contract.c_str(), m.Direct, m.Hedge);
  TPosition position{};
  // Prices a copy of the opened position, so the pointer to this fill lives only as long as the
  // margin call.
  auto margin = [&](const TPosition& opened) {
    TPosition priced = opened;
    priced.Commodity = m.Commodity;
    priced.OpenMatch = &m;
    return get_desposit(priced);
  };
  if (!book_.OpenFromFill(m, spread, number.substr(0, 50), settlePrice, margin, &position)) return;
  // Without an order nobody can say whether the fill was part of a spread. The flag becomes
  // neither 'Y' nor 'N', and no open price is kept below.
  if (m.Order == nullptr) position.IsCombDerived = 0;
  copy_field(position.OpenDate, field_text(m.MatchDateTime));
  position.Commodity = m.Commodity;
  if (spi() != nullptr) {
    spi()->OnPosition(this, &position, 0, 'Y');
    ReportPositionNotice(position);
  }
  if (position.IsCombDerived == 'Y') {
    std::lock_guard<std::mutex> guard(openPriceLock_);
    // Kept for the combination query, which looks a leg opened today up by "C_", its fill number
    // and its hedge. Both places must spell this key alike.
    openPrices_[format_text("C_%s^%c", std::string(field_text(m.MatchNo)).c_str(), m.Hedge)] = m.MatchPrice;
  }
}

void KstTrade::ClosePositionsFromFill(double settlePrice, TMatch& m) {
  if (m.Offset == 'O') return;
  // The book is changed even when no listener is set. Only the reports below are skipped then.
  std::vector<gateway::PositionBook::Change> changes = book_.CloseByFill(m, settlePrice, Multiplier(m));
  if (spi() == nullptr) return;
  for (gateway::PositionBook::Change& change : changes) {
    spi()->OnPosition(this, &change.position, 0, 'Y');
    ReportPositionNotice(change.position);
    spi()->OnCloseDetail(this, &change.close, 0, 'Y');
  }
}

// ---- combination positions ---------------------------------------------------

namespace {

// An unknown kit code becomes 'N' in both of these mappings.
char combo_direct(char kit) { return kit == '0' ? 'B' : kit == '1' ? 'S' : 'N'; }
char combo_hedge(char kit) { return kit == '1' ? 'T' : kit == '2' ? 'S' : kit == '3' ? 'B' : 'N'; }

}  // namespace

void KstTrade::OnRspQryInvestorPositionCombineDetail(KingstarAPI::CThostFtdcInvestorPositionCombineDetailField* r,
                                                     CThostFtdcRspInfoField* info, int requestId, bool last) {
  ReportError(info, 33);
  // The return below also passes over the handling of `last`, so an old answer starts no step and
  // reports nothing.
  if (requestId != comboRequestId_.load()) {
    // An older query's answer: the figures are summed again by the current one.
    std::lock_guard<std::mutex> guard(dataLock_);
    for (auto& [key, combo] : comboPositions_) {
      combo.CombPrice = 0;
      combo.CombQty = 0;
      combo.CombAmount = 0;
    }
    return;
  }
  if (r != nullptr) {
    const std::string sign(field_text(login_.Sign));
    const std::string user(field_text(login_.UserNo));
    // Both legs of a combination carry the same ComTradeID, so their records meet in one entry
    // under this key.
    const std::string key = format_text("^%s^%s^", user.c_str(), std::string(field_text(r->ComTradeID)).c_str());
    gateway::TwoLeg contract{};
    std::string problem;
    const bool split =
        ContractToLocal(&exchanges_, sign, field_text(r->ExchangeID), field_text(r->CombInstrumentID), contract, &problem);
    if (!split) LogIf(true, "%s", problem.c_str());
    // The leg's open price, kept when its opening fill or start-of-day detail came.
    const std::string exchange = ToHubExchange(field_text(r->ExchangeID));
    const char legDirect = combo_direct(r->Direction);
    const std::string openNo = gateway::fill_no(field_text(r->OpenDate), field_text(r->TradeID), exchange, legDirect);
    // A leg opened on an earlier day is looked up under "H_", which StoreHisPosition writes, and
    // one opened today under "C_".
    const bool carried = field_text(r->OpenDate) != field_text(r->TradingDay);
    const bool first = r->LegID == 1;
    const bool dceFlag = exchange == "DCE" && (r->HedgeFlag == '7' || r->HedgeFlag == '6');
    // For these two DCE flags the legs have opposite hedges: '7' means 'T' on the first and 'B' on
    // the second, '6' the reverse.
    const char dceHedge = r->HedgeFlag == '7' ? 'T' : 'B', dceHedge2 = r->HedgeFlag == '7' ? 'B' : 'T';
    const char legHedge = dceFlag ? (first ? dceHedge : dceHedge2) : combo_hedge(r->HedgeFlag);
    double openPrice = 0;
    bool priced = false;
    {
      // This lock is released before dataLock_ is taken, so the two are never held together here.
      std::lock_guard<std::mutex> guard(openPriceLock_);
      auto found = openPrices_.find(format_text("%s%s^%c", carried ? "H_" : "C_", openNo.c_str(), legHedge));
      priced = found != openPrices_.end();
      if (priced) openPrice = found->second;
    }
    std::lock_guard<std::mutex> guard(dataLock_);
    auto [it, fresh] = comboPositions_.try_emplace(key);
    korvane::TCombPosition& combo = it->second;
    // The fixed fields are written once, by whichever leg comes first. The sums below grow with
    // each record.
    if (fresh) {
      copy_field(combo.Sign, sign);
      static_assert(sizeof(gateway::TwoLeg) - sizeof(contract.Sign) == sizeof combo.Contract);
      std::memcpy(&combo.Contract, reinterpret_cast<const char*>(&contract) + sizeof contract.Sign,
                  sizeof combo.Contract);
      copy_field(combo.CombNo, key);
      copy_field(combo.UserNo, field_text(r->InvestorID));
    }
    // Only the first leg gives side and quantity. Two legs of 2 lots make a combination of 2, not
    // 4, while the margin below is added for both.
    if (first) {
      combo.Direct = legDirect;
      combo.CombQty += r->TotalAmt;
    }
    (first ? combo.Hedge : combo.Hedge2) = combo_hedge(r->HedgeFlag);
    combo.CombAmount += r->Margin;
    // Replaces the hedge just written, because combo_hedge knows neither '6' nor '7' and gives
    // 'N'.
    if (dceFlag) {
      combo.Hedge = dceHedge;
      combo.Hedge2 = dceHedge2;
    }
    // The first leg adds and the other subtracts: 3500 and 3450 with multiple 1 give 50. A leg
    // with no kept open price adds nothing.
    if (priced) combo.CombPrice += (first ? 1 : -1) * r->LegMultiple * openPrice;
  }
  if (!last) return;
  NextInitStep(16, info != nullptr ? info->ErrorID : 0);
  std::vector<korvane::TCombPosition> copies;
  {
    // The entries are copied under the lock and reported after it, so no callback runs while it is
    // held.
    std::lock_guard<std::mutex> guard(dataLock_);
    for (const auto& [key, combo] : comboPositions_) copies.push_back(combo);
  }
  if (spi() == nullptr) return;
  for (const korvane::TCombPosition& combo : copies) spi()->OnCombPosition(this, &combo, 0, 'N');
  // The null record with 'Y' closes the list and is sent even when there are no combinations.
  spi()->OnCombPosition(this, nullptr, 0, 'Y');
}

}  // namespace kingstar
