// The order cloud's service link from SharedServices: server stops, which
// guard an account's position in a contract by ticks of loss, profit and
// trailing from the best, each taken only for a user whose cloud session is
// logged in.
#include <cmath>
#include <cstring>

#include "CloudFields.h"
#include "Log.h"
#include "OrderCloud.h"

namespace simfront::cloud {

void OrderCloud::ServiceRequest(Link& link, const Frame& f) {
  uint32_t request = 0;
  ServerStop entry;
  if (!DecodeServerStop(f.record, &request, entry.record)) return;
  const std::string user = TextAt(entry.record, stop::kUserNo, 21);
  const std::string contract = TextAt(entry.record, stop::kContract, 101);
  bool session = false;
  for (const auto& l : links_) session = session || (!l->service && !l->closed.load() && l->user == user);
  if (!session) {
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
  const std::string key = user + "^" + TextAt(entry.record, stop::kSign, 21) + "^" + contract;
  const bool on = entry.record[stop::kEnabled] != 0;
  if (on)
    serverStops_[key] = entry;
  else
    serverStops_.erase(key);
  Log("order cloud: server stop for " + user + " on " + contract + (on ? " on" : " off"));
  link.Write(EncodeServiceAnswer(request, 0, ""));
}

void OrderCloud::ServerStopStep(const std::map<std::string, const PriceState*>& prices) {
  constexpr double kEps = 1e-6;
  for (auto it = serverStops_.begin(); it != serverStops_.end();) {
    ServerStop& s = it->second;
    const uint8_t* r = s.record;
    std::string exchange;
    const std::string instrument = InstrumentOfLeg(TextAt(r, stop::kContract, 101), &exchange);
    auto p = prices.find(instrument);
    const double tick = TickOf(instrument);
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
      if (held.lots <= 0) {
        s.best[side] = 0;
        continue;
      }
      const PriceState& q = *p->second;
      // Mode 1 watches the last, mode 0 the best a close would meet.
      const double ref = r[stop::kMode] == 1 || q.levels == 0 ? q.last : isLong ? q.bid[0] : q.ask[0];
      if (ref == 0) continue;
      if (s.best[side] == 0 || (isLong ? ref > s.best[side] : ref < s.best[side])) s.best[side] = ref;
      const double gain = (isLong ? ref - held.averageOpen : held.averageOpen - ref) / tick;
      const double back = (isLong ? s.best[side] - ref : ref - s.best[side]) / tick;
      if (!((loss > 0 && -gain >= loss - kEps) || (profit > 0 && gain >= profit - kEps) ||
            (trail > 0 && back >= trail - kEps)))
        continue;
      // Closed at the opposite best: today's lots apart where they close apart.
      const double price = OnTick(instrument, q.levels > 0 ? (isLong ? q.bid[0] : q.ask[0]) : q.last, q);
      const bool apart = exchange == "SHFE" || exchange == "INE";
      const int today = apart ? held.todayLots : 0;
      Log("order cloud: server stop of " + user + " on " + instrument + " closes " + std::to_string(held.lots) +
          (isLong ? " long" : " short"));
      if (today > 0) Place(user, instrument, exchange, !isLong, 'T', 'T', today, price, false, store_.nextNumber++);
      if (held.lots - today > 0)
        Place(user, instrument, exchange, !isLong, 'C', 'T', held.lots - today, price, false, store_.nextNumber++);
      fired = true;
    }
    // A fire ends the stop: the trader switches it on again for a new position.
    it = fired ? serverStops_.erase(it) : std::next(it);
  }
}

}  // namespace simfront::cloud
