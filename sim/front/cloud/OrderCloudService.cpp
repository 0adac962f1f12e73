// The order cloud's service link from SharedServices: server stops, which
// guard an account's position in a contract by ticks of loss, profit and
// trailing from the best, each taken only for a user whose cloud session is
// logged in.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "CloudFields.h"
#include "Log.h"
#include "OrderCloud.h"

namespace simfront::cloud {

// Serves the requests that arrive on a service link and keeps their results in store_. A server
// stop goes into store_.serverStops, and ServerStopStep later checks it against each map of prices
// it is given. A condition order goes into store_.items, where AttachStops later adds closing
// stops for the lots its parent has filled. Links with the service flag unset count here as user
// sessions: they decide whether a user may be served and lend their run to the order. Each decoded
// request is answered on the link it came from.
bool OrderCloud::HasCloudSession(const std::string& user) const {
  for (const auto& l : links_)
    if (!l->service && !l->closed.load() && l->user == user) return true;
  return false;
}

// Three ids have their own handlers and everything else is decoded as a server stop, so a new kind
// of request has to be tested ahead of the decode.
void OrderCloud::ServiceRequest(Link& link, const Frame& f) {
  if (f.id == kConditionOrder) return ConditionOrder(link, f);
  if (f.id == kServiceSpread) return ServiceSpread(link, f);
  if (f.id == kServiceSpreadAction) return ServiceSpreadAction(link, f);
  uint32_t request = 0;
  ServerStopEntry entry;
  if (!DecodeServerStop(f.record, &request, entry.record)) return;
  const std::string user = TextAt(entry.record, stop::kUserNo, 21);
  const std::string contract = TextAt(entry.record, stop::kContract, 101);
  if (!HasCloudSession(user)) {
    Log("order cloud: server stop for " + user + " on " + contract + " refused: no cloud session");
    link.Write(EncodeServiceAnswer(request, kErrNoCloudSession, kTextNoCloudSession));
    return;
  }
  std::string exchange;
  if (InstrumentOfLeg(contract, &exchange).empty()) {
    Log("order cloud: server stop for " + user + " refused: " + contract + " is no futures contract");
    link.Write(EncodeServiceAnswer(request, kErrContract, kTextContract));
    return;
  }
  // One stop is kept per user, sign and contract. Switching on again replaces the whole entry,
  // with the best prices it had gathered, so trailing begins anew. Switching off a key that is not
  // there erases nothing and is still answered with 0.
  const std::string key = user + "^" + TextAt(entry.record, stop::kSign, 21) + "^" + contract;
  const bool on = entry.record[stop::kEnabled] != 0;
  if (on)
    store_.serverStops[key] = entry;
  else
    store_.serverStops.erase(key);
  Save();
  Log("order cloud: server stop for " + user + " on " + contract + (on ? " on" : " off"));
  link.Write(EncodeServiceAnswer(request, 0, ""));
}

// An opening order with its stops: 'X' held as a condition order of the
// user's cloud session, 'N' placed at once; each fill makes or tops up one
// held stop per entry.
void OrderCloud::ConditionOrder(Link& link, const Frame& f) {
  uint32_t request = 0;
  Item i;
  if (!DecodeConditionOrder(f.record, &request, i.insert, i.stops)) return;
  i.user = TextAt(i.insert, req::kUserNo, 21);
  const std::string instrument = InstrumentOf(i.insert);
  const int32_t count = I32At(i.stops, kStopCount);
  int32_t code = 0;
  const char* text = "";
  if (!HasCloudSession(i.user)) {
    code = kErrNoCloudSession, text = kTextNoCloudSession;
  } else if (i.Kind() != 'X' && i.Kind() != 'N') {
    code = kErrKind, text = kTextKind;
  } else if (instrument.empty()) {
    code = kErrContract, text = kTextContract;
  } else if (count < 1 || count > 4) {
    code = kErrKind, text = kTextKind;
  }
  if (code != 0) {
    Log("order cloud: condition order of " + i.user + " with stops refused: " + std::to_string(code));
    link.Write(EncodeServiceAnswer(request, code, text));
    return;
  }
  for (const auto& l : links_)
    if (!l->service && l->user == i.user) i.run = l->run;
  i.orderId = store_.nextOrderId++;
  i.number = store_.nextNumber++;
  i.tradingDay = static_cast<uint32_t>(exchange_.TradingDay());
  i.fromDay = i.tradingDay;
  i.insertTime = Now();
  i.state = '2';
  store_.items.push_back(i);
  // held refers to the stored copy, not to the local i, so state changes made through it are the
  // ones saved. It is not touched again after Fire.
  Item& held = store_.items.back();
  Log("order cloud: condition order " + std::to_string(held.number) + " of " + held.user + " with " +
      std::to_string(count) + " stops taken");
  // The answer covers only the taking of the order. An 'N' order that then finds no price has
  // already been answered with 0, and its end in state 'B' is told through Changed.
  link.Write(EncodeServiceAnswer(request, 0, ""));
  if (held.Kind() == 'X') return Changed(held);
  PriceState p;
  if (!exchange_.Snapshot(instrument, &p)) {
    held.state = 'B';
    return Changed(held);
  }
  Fire(held, instrument, p, I32At(held.insert, req::kOrderQty));
  Save();
}

// Called with the lots newly filled, not the total. Fills of 3 and then 2 lots give each entry one
// stop of 3, raised to 5. If that stop is no longer held when the second fill comes, a fresh stop
// of 2 lots is made instead.
void OrderCloud::AttachStops(uint32_t parentNumber, int lots) {
  const Item* found = nullptr;
  for (const Item& i : store_.items)
    if (i.number == parentNumber) found = &i;
  if (found == nullptr || lots <= 0) return;
  const Item parent = *found;  // the items move as stops are added
  const std::string instrument = InstrumentOf(parent.insert);
  const std::string exchange = TextAt(parent.insert + req::kContract, 0, 11);
  const double tick = TickOf(instrument);
  PriceState now;
  const double last = exchange_.Snapshot(instrument, &now) ? now.last : 0;
  const int32_t count = std::min(I32At(parent.stops, kStopCount), 4);
  for (int e = 0; e < count; ++e) {
    const char kind = static_cast<char>(parent.stops[kStopKindAt + e]);
    if (!StopKind(kind)) {
      Log("order cloud: stop " + std::to_string(e + 1) + " of order " + std::to_string(parentNumber) + ": kind " +
          std::string(1, kind) + " not taken");
      continue;
    }
    Item* stop = nullptr;
    for (Item& i : store_.items)
      if (i.parent == parentNumber && i.entry == e && i.Held()) stop = &i;
    if (stop != nullptr) {
      const int32_t qty = I32At(stop->insert, req::kOrderQty) + lots;
      std::memcpy(stop->insert + req::kOrderQty, &qty, 4);
      Changed(*stop);
      continue;
    }
    Item s;
    s.user = parent.user;
    s.run = parent.run;
    s.orderId = store_.nextOrderId++;
    s.number = store_.nextNumber++;
    s.tradingDay = static_cast<uint32_t>(exchange_.TradingDay());
    s.fromDay = s.tradingDay;
    // The parent's whole request is the starting point, so contract and account carry over. The
    // lines below must then replace whatever belongs to the opening order alone: side, offset,
    // trigger, quantity and price.
    std::memcpy(s.insert, parent.insert, kInsertBytes);
    uint8_t* r = s.insert;
    r[req::kStrategyType] = static_cast<uint8_t>(kind);
    r[req::kDirect] = parent.insert[req::kDirect] == 'B' ? 'S' : 'B';
    // The lots an opening order filled are today's: closed apart where they close apart.
    r[req::kOffset] = exchange == "SHFE" || exchange == "INE" ? 'T' : 'C';
    r[req::kOrderWay] = 'g';
    r[req::kTriggerMode] = r[req::kTriggerCondition] = 'N';
    r[req::kSecondMode] = r[req::kSecondCondition] = 'N';
    // The parent may itself have waited on a time or price trigger. Without clearing these fields
    // the stop would carry that trigger too.
    std::memset(r + req::kTriggerTime, 0, 11);
    const double zero = 0;
    std::memcpy(r + req::kTriggerPrice, &zero, 8);
    std::memcpy(r + req::kOrderQty, &lots, 4);
    std::memcpy(r + req::kValue1, parent.stops + kStopPriceAt + 8 * e, 8);
    r[req::kPriceKind] = parent.stops[kStopPriceKindAt + e];
    r[req::kPriceMode] = parent.stops[kStopModeAt + e] != 0 ? parent.stops[kStopModeAt + e] : 'L';
    // For a stop the order price field holds a distance, not a price: 10 ticks on a tick of 0.5
    // are stored as 5.0.
    const double away = I32At(parent.stops, kStopTicksAt + 4 * e) * tick;
    std::memcpy(r + req::kOrderPrice, &away, 8);
    s.parent = parentNumber;
    s.entry = static_cast<uint8_t>(e);
    s.state = '2';
    // The best starts from the last price at the time of the fill, or from 0 when the exchange has
    // no snapshot.
    s.best = last;
    s.insertTime = Now();
    store_.items.push_back(s);
    Log("order cloud: stop " + std::string(1, kind) + " " + std::to_string(s.number) + " of " + s.user + " for " +
        std::to_string(lots) + " lots of order " + std::to_string(parentNumber));
    Changed(store_.items.back());
  }
}

void OrderCloud::ServerStopStep(const std::map<std::string, const PriceState*>& prices) {
  constexpr double kEps = 1e-6;
  bool changed = false;
  for (auto it = store_.serverStops.begin(); it != store_.serverStops.end();) {
    ServerStopEntry& s = it->second;
    const uint8_t* r = s.record;
    std::string exchange;
    const std::string instrument = InstrumentOfLeg(TextAt(r, stop::kContract, 101), &exchange);
    auto p = prices.find(instrument);
    const double tick = TickOf(instrument);
    // A stop without a current price or a known tick is left as it is and looked at again in the
    // next step. The tick test also keeps the divisions below from dividing by zero.
    if (p == prices.end() || tick <= 0) {
      ++it;
      continue;
    }
    const std::string user = TextAt(r, stop::kUserNo, 21);
    const double loss = F64At(r, stop::kLoss), profit = F64At(r, stop::kProfit);
    const int32_t trail = I32At(r, stop::kTrail);
    bool fired = false;
    for (int side = 0; side < 2; ++side) {
      const bool isLong = side == 0;
      const Exchange::Holding held = exchange_.HoldingOf(user, instrument, isLong ? '0' : '1');
      // A side with no lots forgets its best price, so a later position does not trail from an old
      // one. The change counts only if there was a best to forget, which spares a save in every
      // step for a flat account.
      if (held.lots <= 0) {
        changed = changed || s.best[side] != 0;
        s.best[side] = 0;
        continue;
      }
      const PriceState& q = *p->second;
      // Mode 1 watches the last, mode 0 the best a close would meet.
      const double ref = r[stop::kMode] == 1 || q.levels == 0 ? q.last : isLong ? q.bid[0] : q.ask[0];
      // Zero stands for no price, as on an empty side of the book. Taken as a real price it would
      // look like a huge loss to a long position.
      if (ref == 0) continue;
      if (s.best[side] == 0 || (isLong ? ref > s.best[side] : ref < s.best[side])) {
        s.best[side] = ref;
        changed = true;
      }
      // Both figures are in ticks. For a long opened at 100 with a tick of 0.5, a best of 104 and
      // a price of 102, gain is 4 and back is 4, so a trail of 4 fires although the position is
      // still in profit.
      const double gain = (isLong ? ref - held.averageOpen : held.averageOpen - ref) / tick;
      const double back = (isLong ? s.best[side] - ref : ref - s.best[side]) / tick;
      // A setting of zero or less switches its test off. kEps lets a distance that comes out as
      // 3.9999999 through rounding still count as 4 ticks.
      if (!((loss > 0 && -gain >= loss - kEps) || (profit > 0 && gain >= profit - kEps) ||
            (trail > 0 && back >= trail - kEps)))
        continue;
      // Closed at the opposite best: today's lots apart where they close apart.
      const double price = OnTick(instrument, q.levels > 0 ? (isLong ? q.bid[0] : q.ask[0]) : q.last, q);
      const bool apart = exchange == "SHFE" || exchange == "INE";
      const int today = apart ? held.todayLots : 0;
      Log("order cloud: server stop of " + user + " on " + instrument + " closes " + std::to_string(held.lots) +
          (isLong ? " long" : " short"));
      // Of 5 lots with 2 from today, SHFE and INE get one order 'T' for 2 and one 'C' for 3.
      // Elsewhere today is 0 and a single 'C' order closes all 5.
      if (today > 0) Place(user, instrument, exchange, !isLong, 'T', 'T', today, price, false, store_.nextNumber++);
      if (held.lots - today > 0)
        Place(user, instrument, exchange, !isLong, 'C', 'T', held.lots - today, price, false, store_.nextNumber++);
      // The entry is erased only after the loop over both sides, so a long and a short position in
      // the same contract can both be closed in one step.
      fired = true;
    }
    // A fire ends the stop: the trader switches it on again for a new position.
    it = fired ? store_.serverStops.erase(it) : std::next(it);
    changed = changed || fired;
  }
  if (changed) Save();
}

}  // namespace simfront::cloud
