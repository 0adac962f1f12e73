// The order cloud's spread orders (strategy order records): a trigger on
// the spread's price, then the legs as orders of the account, all at once or
// one leg first and the others once it has filled.
#include <cstdio>
#include <cstring>

#include "CloudFields.h"
#include "Log.h"
#include "OrderCloud.h"
#include "SpreadFormula.h"

namespace simfront::cloud {

namespace {

// A sold spread turns each leg round: with the spread sold, a 'B' leg compares false with true and
// is sold, and a leg of the other side is bought. A byte other than 'B' counts as a sell.
bool BuysLeg(const uint8_t* record, int leg) {
  return (record[kExt1Direct] == 'B') == (record[kExt1LegSide + leg] == 'B');
}
int RatioOf(const uint8_t* record, int leg) { return I32At(record, kExt1LegRatio + 4 * leg); }
// Goes through memcpy, as the record is plain bytes and the offset need not be aligned for an int.
void AddI32(uint8_t* record, size_t at, int32_t by) {
  const int32_t v = I32At(record, at) + by;
  std::memcpy(record + at, &v, 4);
}
double Best(const PriceState& p, bool ask) {
  // Without depth the last price stands in for both sides, so a caller gets 0 when there is no
  // last either.
  if (p.levels == 0) return p.last;
  return ask ? p.ask[0] : p.bid[0];
}

// The spread at the prices its legs trade at (a bought spread buys its buy
// legs at the ask and sells the others at the bid): by its formula, else
// the legs' prices weighted by their ratios, the legs bought with a buy of
// the spread added. false when the formula cannot be evaluated at them.
bool SpreadPrice(const uint8_t* record, int legs, const PriceState* const* prices, double* out) {
  double at[4] = {};
  for (int k = 0; k < legs; ++k) at[k] = Best(*prices[k], BuysLeg(record, k));
  const std::string formula = TextAt(record, kExt1Formula, 51);
  if (!formula.empty()) return SpreadFormula::Evaluate(formula, at, legs, out);
  double spread = 0;
  // The sign follows the leg's own side and not the spread's direction, which has already chosen
  // ask or bid in at[]. With ratios 1:1, a 'B' leg at 3500/3501 and a sold one at 3399/3400, a
  // bought spread costs 3501 - 3399 = 102 and a sold one brings 3500 - 3400 = 100.
  for (int k = 0; k < legs; ++k) spread += (record[kExt1LegSide + k] == 'B' ? 1 : -1) * RatioOf(record, k) * at[k];
  *out = spread;
  return true;
}

// The time windows the trigger holds in (none set: always).
bool InsideWindows(const uint8_t* record, int hhmmss) {
  bool any = false;
  for (int k = 0; k < 4; ++k) {
    uint32_t begin, end;
    std::memcpy(&begin, record + kExt1WindowBegin + 4 * k, 4);
    std::memcpy(&end, record + kExt1WindowEnd + 4 * k, 4);
    // A slot with both times 0 is unset and must not count as a window, or an order without
    // windows would be held back.
    if (begin == 0 && end == 0) continue;
    any = true;
    const uint32_t now = static_cast<uint32_t>(hhmmss);
    // Both ends belong to the window. A begin after the end runs over midnight: 210000 to 23000
    // holds at 233000 by the first test and at 13000 by the second.
    if (begin <= end ? now >= begin && now <= end : now >= begin || now <= end) return true;
  }
  return !any;
}

}  // namespace

ExtItem* OrderCloud::FindSpread(uint32_t number) {
  for (ExtItem& e : store_.extItems)
    if (SpreadNumber(e) == number) return &e;
  return nullptr;
}

// Writes state, error, text and time together, so a call without an error also clears an earlier
// one. The text is cut to 200 bytes to leave the field's closing zero. LegFilled calls it with the
// state unchanged just to save and report new counts.
void OrderCloud::SpreadChanged(ExtItem& e, char state, int32_t error, const std::string& text) {
  e.record[kExt1State] = static_cast<uint8_t>(state);
  std::memcpy(e.record + kExt1Error, &error, 4);
  std::memset(e.record + kExt1Text, 0, 201);
  std::memcpy(e.record + kExt1Text, text.data(), std::min<size_t>(text.size(), 200));
  std::memset(e.record + kExt1Time, 0, 21);
  const std::string now = Now();
  std::memcpy(e.record + kExt1Time, now.data(), std::min<size_t>(now.size(), 20));
  Save();
  if (e.Service()) return ServiceSpreadChanged(e);
  Send(e.user, EncodeExt1(kExt1Report, e.recordId, e.record));
}

// Tests the trigger of each waiting order against this step's prices and starts a round for those
// that fire.
void OrderCloud::SpreadStep(const std::map<std::string, const PriceState*>& prices) {
  const int hhmmss = exchange_.Clock().Local().hhmmss;
  for (size_t n = 0; n < store_.extItems.size(); ++n) {
    ExtItem& e = store_.extItems[n];
    const int legs = SpreadLegs(e.record);
    // StartRound moves an order from '2' to '5', which keeps it from firing again while its legs
    // work. RoundEnded and a first leg that ran out of time put it back to '2'.
    if (e.State() != '2' || legs == 0) continue;
    // Every leg's prices: those of this step, the others' latest.
    PriceState snap[4];
    // Points into prices or into snap, so snap has to live as long as at and legPrices are used.
    const PriceState* at[4] = {};
    bool moved = false, priced = true;
    for (int k = 0; k < legs; ++k) {
      std::string exchange;
      const std::string instrument = InstrumentOfLeg(TextAt(e.record, kExt1Legs + 51 * k, 51), &exchange);
      auto p = prices.find(instrument);
      if (p != prices.end()) {
        at[k] = p->second;
        moved = true;
      } else if (exchange_.Snapshot(instrument, &snap[k])) {
        at[k] = &snap[k];
      }
      // One leg without a last price holds the whole order back, even when the spread has its own
      // quote, because the legs are priced from these states.
      priced = priced && at[k] != nullptr && at[k]->last != 0;
    }
    // Its own quote when simfront lists the spread: bought at its ask, sold at its bid.
    std::string own = InstrumentOfSpread(TextAt(e.record, kExt1Spread, 101));
    if (own.empty() && e.Service()) own = TextAt(e.record, kExt1Spread, 101);  // "SP a2305&a2309" as listed
    PriceState quote;
    const auto ownStep = prices.find(own);
    // The comma expression copies this step's quote and yields true; without one in this step the
    // result is whether Snapshot found a quote.
    const bool quoted = !own.empty() && (ownStep != prices.end() ? (quote = *ownStep->second, true)
                                                                  : exchange_.Snapshot(own, &quote));
    moved = moved || ownStep != prices.end();
    // At least one leg or the spread's own quote must be in this step; otherwise nothing new has
    // come to test.
    if (!moved || !priced || !InsideWindows(e.record, hhmmss)) continue;
    double spread = 0;
    if (quoted && quote.levels > 0) {
      spread = e.record[kExt1Direct] == 'B' ? quote.ask[0] : quote.bid[0];
    } else if (!SpreadPrice(e.record, legs, at, &spread)) {
      continue;
    }
    if (!Compare(static_cast<char>(e.record[kExt1Condition]), spread, TriggerOf(e, spread))) continue;
    // Stored before StartRound, so the price is in place when the state change is reported.
    if (e.Service()) std::memcpy(e.service.data() + svc::kPrice, &spread, 8);
    Log("order cloud: spread order " + std::to_string(SpreadNumber(e)) + " of " + e.user + " fires at " +
        std::to_string(spread));
    std::map<std::string, const PriceState*> legPrices;
    for (int k = 0; k < legs; ++k) {
      std::string exchange;
      legPrices[InstrumentOfLeg(TextAt(e.record, kExt1Legs + 51 * k, 51), &exchange)] = at[k];
    }
    if (!StartRound(e, legPrices)) SpreadChanged(e, 'B', kErrUnknownSession, kTextUnknownSession);
  }
}

bool OrderCloud::StartRound(ExtItem& e, const std::map<std::string, const PriceState*>& prices) {
  const uint32_t number = SpreadNumber(e);
  auto run = std::make_unique<SpreadRun>();
  const int quantity = I32At(e.record, kExt1Quantity), done = I32At(e.record, kExt1Done);
  // A split order works one spread a round, the others all that is left: with quantity 5 and 2
  // done, the round is 1 or 3.
  run->round = e.record[kExt1Split] != 0 ? 1 : quantity - done;
  const char type = static_cast<char>(e.record[kExt1Type]);
  // Both 'A' to 'D' and '1' to '4' name the leg that goes first, as index 0 to 3, but the digits
  // alone can carry a time limit. Another type gives -1, which places all legs at once.
  run->first = type >= 'A' && type <= 'D' ? type - 'A' : type >= '1' && type <= '4' ? type - '1' : -1;
  const int32_t after = I32At(e.record, kExt1CancelAfter);
  if (type >= '1' && type <= '4' && after > 0 && after < 100000)
    run->deadline = std::chrono::steady_clock::now() + std::chrono::seconds(after);
  // The map owns the run from here; r refers to the object behind the pointer.
  SpreadRun& r = *(runs_[number] = std::move(run));
  const int legs = SpreadLegs(e.record);
  for (int k = 0; k < legs; ++k) {
    if ((r.first >= 0 && k != r.first) || RatioOf(e.record, k) == 0) continue;
    std::string exchange;
    auto p = prices.find(InstrumentOfLeg(TextAt(e.record, kExt1Legs + 51 * k, 51), &exchange));
    // A leg's lots are spreads times ratio: a round of 3 at ratio 2 orders 6.
    if (p == prices.end() || !PlaceLeg(e, r, k, r.round * RatioOf(e.record, k), *p->second, false)) {
      // Legs placed before the failing one are already out, so they are called back. The run stays
      // in runs_, which lets fills that still arrive be counted by LegFilled.
      CancelLegs(e, r);
      return false;
    }
  }
  SpreadChanged(e, '5');
  return true;
}

bool OrderCloud::PlaceLeg(ExtItem& e, SpreadRun& run, int leg, int lots, const PriceState& p, bool opposite) {
  LegOrder o;
  o.leg = leg;
  o.lots = lots;
  // This number ties everything together: it is the key in legRefs_ and the OrderRef by which
  // CancelLeg names the order.
  o.number = store_.nextNumber++;
  o.instrument = InstrumentOfLeg(TextAt(e.record, kExt1Legs + 51 * leg, 51), &o.exchangeId);
  const bool buy = BuysLeg(e.record, leg);
  // The legs that follow a filled first leg ignore their own price setting and go at the opposite
  // best with nothing added.
  const char kind = opposite ? 'M' : static_cast<char>(e.record[kExt1LegPriceKind + leg]);
  const double add = opposite ? 0 : F64At(e.record, kExt1LegPriceAdd + 8 * leg);
  // 'Q' joins the own side (a buy at the bid), 'M' crosses to the other side (a buy at the ask),
  // and other kinds start from the last price.
  const double price = (kind == 'Q' ? Best(p, !buy) : kind == 'M' ? Best(p, buy) : p.last) + add;
  // The reference and the entry in run.orders are made before Place, since LegAnswered and
  // LegFilled find the leg through them.
  legRefs_[o.number] = SpreadNumber(e);
  AddI32(e.record, kExt1LegOrdered + 4 * leg, lots);
  run.orders.push_back(o);
  const std::string& user = e.LegUser(leg);
  const char offset = e.Service() ? ServiceLegOffset(e, leg, user, o.instrument, o.exchangeId, buy, lots)
                                  : static_cast<char>(e.record[kExt1LegOffset + leg]);
  return Place(user, o.instrument, o.exchangeId, buy, offset, static_cast<char>(e.record[kExt1LegHedge + leg]), lots,
               OnTick(o.instrument, price, p), kind == 'm', o.number);
}

void OrderCloud::PlaceOthers(ExtItem& e, SpreadRun& run) {
  // Set before the legs go out, so that neither a further fill nor SpreadDeadlines treats the
  // first leg as still awaited.
  run.othersPlaced = true;
  run.deadline = {};
  const int legs = SpreadLegs(e.record);
  for (int k = 0; k < legs; ++k) {
    if (k == run.first || RatioOf(e.record, k) == 0) continue;
    std::string exchange;
    const std::string instrument = InstrumentOfLeg(TextAt(e.record, kExt1Legs + 51 * k, 51), &exchange);
    PriceState p;
    // Uses run.round as it stands now, which LegAnswered may have lowered to what the first leg
    // filled.
    if (!exchange_.Snapshot(instrument, &p) || !PlaceLeg(e, run, k, run.round * RatioOf(e.record, k), p, true)) {
      Log("order cloud: spread order " + std::to_string(SpreadNumber(e)) + ": leg " + std::to_string(k + 1) +
          " could not be placed");
      SpreadChanged(e, 'B', kErrUnknownSession, kTextUnknownSession);
      return;
    }
  }
}

// Handles a leg's refusal, its first push and its cancellation; fills come through LegFilled.
void OrderCloud::LegAnswered(uint32_t legNumber, const Placed& placed) {
  auto spread = legRefs_.find(legNumber);
  auto run = runs_.find(spread->second);
  ExtItem* e = FindSpread(spread->second);
  if (run == runs_.end() || e == nullptr) return;
  SpreadRun& r = *run->second;
  LegOrder* leg = nullptr;
  for (LegOrder& o : r.orders)
    if (o.number == legNumber) leg = &o;
  if (leg == nullptr) return;
  if (placed.msg != sim::Msg::OnRtnOrder) {
    if (placed.error == 0 || leg->ended) return;
    // Marked ended first, so that CancelLegs sends no cancel for the refused leg itself.
    leg->ended = true;
    Log("order cloud: a leg of spread order " + std::to_string(spread->second) + " refused: " +
        std::to_string(placed.error));
    CancelLegs(*e, r);
    SpreadChanged(*e, 'B', placed.error, placed.text);
    return;
  }
  CThostFtdcOrderField o;
  std::memcpy(&o, placed.record.data(), sizeof o);
  // Later pushes of the same leg skip this, so its system number enters the children once.
  if (!leg->answered) {
    leg->answered = true;
    char system[32];
    // Nineteen digits padded with zeros, then a literal 'o': 42 becomes seventeen zeros, "42" and
    // "o".
    std::snprintf(system, sizeof system, "%019do", o.BrokerOrderSeq);
    r.children.push_back(system);
    if (!e->Service())
      Send(e->user, EncodeExt1Children(TextAt(e->record, kExt1Key, 21), TextAt(e->record, kExt1Sign, 21), r.children));
    else
      ServiceLegPlaced(*e, leg->leg, system);
  }
  if (o.OrderStatus != '5' || leg->ended) return;
  leg->ended = true;  // cancelled
  // Just a cancel sent by SpreadDeadlines for the first leg leads on; after CancelLegs the run has
  // nothing more to place.
  if (r.cancelled || !r.deadlineCancel || leg->leg != r.first) return;
  // The first leg ran out of time: what it filled is worked on, the rest waits again.
  r.deadlineCancel = false;
  // Whole spreads, rounded down: 5 lots at ratio 2 make a round of 2. The ratio cannot be 0 here,
  // as StartRound places no such leg.
  r.round = leg->filled / RatioOf(e->record, leg->leg);
  if (r.round > 0) {
    PlaceOthers(*e, r);
    return;
  }
  Log("order cloud: spread order " + std::to_string(spread->second) + ": its first leg did not fill in time");
  // Removes the entry spread points to, so spread must not be read after this loop; the run goes
  // after it because the loop reads its orders.
  for (const LegOrder& l : r.orders) legRefs_.erase(l.number);
  runs_.erase(run);
  SpreadChanged(*e, '2');
}

void OrderCloud::LegFilled(uint32_t legNumber, int volume, double price) {
  auto spread = legRefs_.find(legNumber);
  ExtItem* e = FindSpread(spread->second);
  auto run = runs_.find(spread->second);
  if (e == nullptr || run == runs_.end()) return;
  SpreadRun& r = *run->second;
  bool firstFilled = false;
  for (LegOrder& o : r.orders) {
    if (o.number != legNumber) continue;
    o.filled += volume;
    // A fully filled leg counts as ended, which keeps CancelLegs and SpreadDeadlines from
    // cancelling it.
    if (o.filled >= o.lots) o.ended = true;
    ServiceLegFilled(*e, o.leg, volume, price);
    AddI32(e->record, kExt1LegFilled + 4 * o.leg, volume);
    firstFilled = o.leg == r.first && o.ended;
  }
  // Fills that cross with a cancel are still counted and reported, but the state stays and no
  // further legs are placed.
  if (r.cancelled) return SpreadChanged(*e, e->State());
  if (firstFilled && !r.othersPlaced) {
    r.deadlineCancel = false;  // filled before its cancel came: worked on
    PlaceOthers(*e, r);
  }
  // While a first leg works alone this is false, so its fills cannot end the round before the
  // others are placed.
  bool all = r.first < 0 || r.othersPlaced;
  for (const LegOrder& o : r.orders) all = all && o.filled >= o.lots;
  if (all) return RoundEnded(*e, r);
  SpreadChanged(*e, e->State());
}

void OrderCloud::RoundEnded(ExtItem& e, SpreadRun& run) {
  AddI32(e.record, kExt1Done, run.round);
  for (const LegOrder& o : run.orders) legRefs_.erase(o.number);
  runs_.erase(SpreadNumber(e));  // run is gone from here on
  // A split order of 5 goes back to '2' after each of its first four rounds, waiting for the
  // trigger anew, and to '6' after the fifth.
  SpreadChanged(e, I32At(e.record, kExt1Done) >= I32At(e.record, kExt1Quantity) ? '6' : '2');
}

// Sends just the cancel; the run goes on in LegAnswered once the cancellation is reported, or in
// LegFilled if the leg fills first.
void OrderCloud::SpreadDeadlines() {
  const auto now = std::chrono::steady_clock::now();
  for (auto& [number, run] : runs_) {
    // A default time point means no time limit. deadlineCancel keeps later calls from sending the
    // cancel again.
    if (run->deadline == std::chrono::steady_clock::time_point{} || now < run->deadline || run->deadlineCancel ||
        run->othersPlaced || run->cancelled)
      continue;
    ExtItem* e = FindSpread(number);
    if (e == nullptr) continue;
    run->deadlineCancel = true;
    for (const LegOrder& o : run->orders)
      if (o.leg == run->first && !o.ended) CancelLeg(e->LegUser(o.leg), o);
  }
}

void OrderCloud::CancelLegs(ExtItem& e, SpreadRun& run) {
  // Set before the cancels go out, as LegAnswered and LegFilled tell by it that the run is being
  // given up.
  run.cancelled = true;
  for (const LegOrder& o : run.orders)
    if (!o.ended) CancelLeg(e.LegUser(o.leg), o);
}

// Also cancels the child orders of strategy orders, through CancelChild. Without a session for the
// user it does nothing.
void OrderCloud::CancelLeg(const std::string& user, const LegOrder& leg) {
  auto us = sessions_.find(user);
  if (us == sessions_.end() || !us->second.session) return;
  CThostFtdcInputOrderActionField a{};
  Put(a.BrokerID, us->second.session->brokerId);
  Put(a.InvestorID, user);
  Put(a.UserID, user);
  Put(a.InstrumentID, leg.instrument);
  Put(a.ExchangeID, leg.exchangeId);
  // OrderRef, FrontID and SessionID together identify the order, so the reference must be the
  // number it was placed under.
  Put(a.OrderRef, std::to_string(leg.number));
  a.FrontID = frontId_;
  a.SessionID = us->second.session->sessionId;
  a.ActionFlag = '0';
  sim::Frame f{};
  f.msg = sim::Msg::ReqOrderAction;
  f.requestId = static_cast<int>(leg.number);
  f.isLast = true;
  // Points at the local a, so the frame is good only until this method returns.
  f.record = reinterpret_cast<const uint8_t*>(&a);
  f.recordSize = sizeof a;
  exchange_.Handle(*us->second.session, f);
}

}  // namespace simfront::cloud
