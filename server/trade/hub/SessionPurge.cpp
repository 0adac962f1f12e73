// What the store keeps of a session's accounts when it disconnects and when
// a login result arrives: orders and the extension records are parked for a
// reconnect of the same session and brought back, or everything of the
// accounts is discarded when another session replaces it; a login of
// another user type beside an active, once-ready one is refused.
#include "StoreHelpers.h"
#include "Trade.h"
#include "TradeData.h"

namespace korvane::hub {

bool TradeData::AccountFilter::Matches(std::string_view recordSign, std::string_view account) const {
  if (all) return true;
  if (!sign.empty() && recordSign != sign) return false;
  return !users.empty() && users.find("^" + std::string(account) + "^") != std::string::npos;
}

bool TradeData::AccountFilter::MatchesLogin(const TLogin& l) const {
  if (all) return true;
  if (!sign.empty() && Text(l.Sign) != sign) return false;
  return !loginUser.empty() && Text(l.UserNo) == loginUser;
}

// The filter of a login that carries several accounts ('c').
TradeData::AccountFilter TradeData::FilterOf(const TLogin& login) {
  AccountFilter f;
  f.all = false;
  f.users = "^";
  bool first = true;
  for (auto& [k, u] : users_) {
    if (Text(u->Sign) != Text(login.Sign) || Text(u->UserNo) != Text(login.UserNo)) continue;
    if (first) f.sign = std::string(Text(u->Sign));
    first = false;
    f.users += std::string(Text(u->BrokerUserNo)) + "^";
  }
  if (first) f.users.clear();
  f.loginUser = std::string(Text(login.UserNo));
  if (calc_) calc_->RemoveAccounts(f.sign, f.users);
  return f;
}

namespace {

// Moves the matching entries of a keyed table into another.
template <class Map, class Pred>
void MoveMatching(Map& from, Map& to, Pred match) {
  for (auto it = from.begin(); it != from.end();) {
    if (match(*it->second)) {
      to[it->first] = std::move(it->second);
      it = from.erase(it);
    } else {
      ++it;
    }
  }
}

template <class Map, class Pred>
void EraseMatching(Map& map, Pred match) {
  for (auto it = map.begin(); it != map.end();) it = match(*it->second) ? map.erase(it) : std::next(it);
}

}  // namespace

template <class Map, class Pred>
void TradeData::DiscardMatching(Map& map, Pred match) {
  for (auto it = map.begin(); it != map.end();) {
    if (match(*it->second)) {
      Retire(std::shared_ptr<void>(std::move(it->second)));
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}

// Logins leave the map; the account records that still point at one of them
// (TUserInfo's Login, which GetLogin falls back on) lose that link, so that
// no reader reaches a retired login through them.
template <class Pred>
void TradeData::DiscardLogins(Pred match) {
  std::set<const TLogin*> gone;
  for (auto& [k, l] : logins_)
    if (match(*l)) gone.insert(l.get());
  if (gone.empty()) return;
  for (auto& [k, u] : users_)
    if (gone.count(u->Login) != 0) u->Login = nullptr;
  for (auto& [k, l] : logins_)
    if (gone.count(l.get()) != 0) Retire(std::shared_ptr<void>(std::move(l)));
  for (auto it = logins_.begin(); it != logins_.end();) it = it->second ? std::next(it) : logins_.erase(it);
}

void TradeData::DiscardAccounts(const AccountFilter& f) {
  auto at = [](const void* r, int offset, int size) { return FieldText(static_cast<const char*>(r) + offset, size); };
  DiscardMatching(positions_, [&](const TPosition& p) { return f.Matches(Text(p.Sign), Text(p.UserNo)); });
  DiscardMatching(subPositions_, [&](const TPosition& p) { return f.Matches(Text(p.Sign), Text(p.UserNo)); });
  DiscardMatching(positionTotals_, [&](const TPosition& p) { return f.Matches(Text(p.Sign), Text(p.UserNo)); });
  DiscardMatching(prevPositions_, [&](const TPosition& p) { return f.Matches(Text(p.Sign), Text(p.UserNo)); });
  // Fills: the order fill lists and the arrival list drop theirs first.
  std::set<const TMatch*> gone;
  for (auto& [k, m] : matches_)
    if (f.Matches(Text(m->Sign), Text(m->UserNo))) gone.insert(m.get());
  for (auto& [id, list] : orderMatches_)
    list.erase(std::remove_if(list.begin(), list.end(), [&](const TMatch* m) { return gone.count(m) != 0; }), list.end());
  matchOrder_.erase(std::remove_if(matchOrder_.begin(), matchOrder_.end(), [&](const TMatch* m) { return gone.count(m) != 0; }),
                    matchOrder_.end());
  for (auto& [k, c] : closes_) {
    if (gone.count(c->OpenMatch) != 0) c->OpenMatch = nullptr;
    if (gone.count(c->Match) != 0) c->Match = nullptr;
  }
  DiscardMatching(matches_, [&](const TMatch& m) { return gone.count(&m) != 0; });
  DiscardMatching(matchSubTotals_, [&](const TMatch& m) { return f.Matches(Text(m.Sign), Text(m.UserNo)); });
  DiscardMatching(matchTotals_, [&](const TMatch& m) { return f.Matches(Text(m.Sign), Text(m.UserNo)); });
  DiscardMatching(closes_, [&](const TClose& c) { return f.Matches(Text(c.Key.Sign), Text(c.UserNo)); });
  DiscardMatching(moneys_, [&](const TMoney& m) { return f.Matches(Text(m.Sign), Text(m.UserNo)); });
  DiscardMatching(contractSummaries_, [&](const TPositionSummary& s) { return f.Matches(Text(s.Sign), Text(s.UserNo)); });
  DiscardMatching(commoditySummaries_, [&](const TPositionSummary& s) { return f.Matches(Text(s.Sign), Text(s.UserNo)); });
  DiscardMatching(combPositions_, [&](const TCombPosition& c) { return f.Matches(Text(c.Sign), at(&c, 141, 21)); });
  DiscardMatching(combTotals_, [&](const TCombPosition& c) { return f.Matches(Text(c.Sign), at(&c, 141, 21)); });
  DiscardMatching(margins_, [&](const TAccountMargin& m) { return f.Matches(Text(m.Sign), Text(m.UserNo)); });
  DiscardMatching(positionCounts_, [&](const TPositionCount& c) { return f.Matches(Text(c.Sign), Text(c.UserNo)); });
  for (auto it = optionValues_.begin(); it != optionValues_.end();)
    it = f.Matches(it->second.sign, it->first) ? optionValues_.erase(it) : std::next(it);
}

void TradeData::ParkOrders(const AccountFilter& f, bool restore) {
  auto& from = restore ? parkedOrders_ : orders_;
  auto& to = restore ? orders_ : parkedOrders_;
  for (auto it = from.begin(); it != from.end();) {
    TOrder& o = *it->second;
    if (!f.Matches(Text(o.Insert.Sign), Text(o.Insert.UserNo))) {
      ++it;
      continue;
    }
    const std::string key = Key(Text(o.OrderNo), Text(o.Insert.Sign));
    if (restore) {
      if (o.OrderNo[0] != '\0') orderIndex_[key] = &o;
      orderSet_.insert(&o);
    } else {
      if (auto at = orderIndex_.find(key); at != orderIndex_.end() && at->second == &o) orderIndex_.erase(at);
      orderSet_.erase(&o);  // invisible to the intake while parked
    }
    to[it->first] = std::move(it->second);
    it = from.erase(it);
  }
  auto moveExt1 = [&](auto& a, auto& b) {
    MoveMatching(a, b, [&](const TExt1Record& r) { return f.Matches(FieldText(r.Insert.Text0, 21), FieldText(r.Insert.Text21, 21)); });
  };
  auto moveExt2 = [&](auto& a, auto& b) {
    MoveMatching(a, b, [&](const TExt2Record& r) { return f.Matches(Text(r.Insert.Sign), Text(r.Insert.UserNo)); });
  };
  if (restore) {
    moveExt1(parkedExt1_, ext1_);
    moveExt2(parkedExt2_, ext2_);
  } else {
    moveExt1(ext1_, parkedExt1_);
    moveExt2(ext2_, parkedExt2_);
  }
  // The indexes follow the records.
  ext1Index_.clear();
  for (auto& [id, r] : ext1_)
    if (r->KeyText[0] != '\0') ext1Index_[Key(Text(r->KeyText), FieldText(r->Insert.Text0, 21))] = r.get();
  ext2Index_.clear();
  for (auto& [id, r] : ext2_)
    if (r->KeyText[0] != '\0') ext2Index_[Key(Text(r->KeyText), Text(r->Insert.Sign))] = r.get();
}

void TradeData::QueueReset() {
  TRawEvent reset{};
  reset.Code = 53;
  reset.IsLast = 'Y';
  reset.Record = reinterpret_cast<const void*>(std::uintptr_t{53});
  QueueEvent(reset);
}

void TradeData::PurgeSession(TLogin& login) {
  for (auto& [k, u] : users_) {
    if (Text(u->Sign) != Text(login.Sign) || Text(u->UserNo) != Text(login.UserNo)) continue;
    const std::string account = Key(Text(u->BrokerUserNo), Text(u->Sign));
    orderCounts_.erase(account);
    cancelCounts_.erase(account);
  }
  AccountFilter f;
  if (login.UserType == 'c') {
    f = FilterOf(login);
  } else {
    for (auto& [k, l] : logins_)
      if (Text(l->UserNo) != Text(login.UserNo) || Text(l->Sign) != Text(login.Sign)) return;  // shared store
  }
  ParkOrders(f, false);
  DiscardAccounts(f);
  std::memset(login.Rights, 0, sizeof login.Rights);
  QueueReset();
}

bool TradeData::ReconcileLogin(TLogin& n) {
  if (logins_.empty()) return true;
  const std::string key = Key(Text(n.UserNo), Text(n.Sign));
  bool self = false, same = false, sameUser = false, conflict = false;
  int otherActive = 0;
  std::string otherSign, otherUser;
  for (auto& [k, l] : logins_) {
    if (k == key) {
      self = true;
      same = Text(l->UserNo) == Text(n.UserNo) && l->UserType == n.UserType && Text(l->Sign) == Text(n.Sign) &&
             Text(l->TradeDate) == Text(n.TradeDate) && l->OpenCount == n.OpenCount;
    } else if (l->UserType == n.UserType || l->LoginState == 0) {
      if (Text(l->UserNo) == Text(n.UserNo)) {
        sameUser = true;
        otherSign = std::string(Text(l->Sign));
        otherUser = std::string(Text(l->UserNo));
      }
    } else {
      conflict = true;
    }
    if (k != key && (l->Status != 0 || l->LoginOk == 'Y')) ++otherActive;
  }
  if (conflict && otherActive > 0) {
    // Refused: closed with reason 10 by the hub's worker, never on this
    // adapter's callback thread (its Close would run inside its own callback).
    const std::string user(Text(n.UserNo)), sign(Text(n.Sign));
    Trade* trade = trade_;
    PostWork([trade, user, sign] {
      if (trade != nullptr) trade->CloseSession(user, sign, 10);
    });
    DiscardLogins([&](const TLogin& l) { return Text(l.Sign) == sign && Text(l.UserNo) == user; });
    return false;
  }
  const bool restore = !conflict && ((self && same) || (n.UserType == 'c' && !self && !sameUser));
  AccountFilter f;
  if (restore) {
    if (n.UserType == 'c') f = FilterOf(n);
    ParkOrders(f, true);
    DiscardAccounts(f);
    for (auto it = ext1Children_.begin(); it != ext1Children_.end();)
      it = ext1_.count(it->first) == 0 ? ext1Children_.erase(it) : std::next(it);
    const std::string_view api = Text(n.TradeApi);
    if (api.find("Ctp") != std::string_view::npos || api.find("King") != std::string_view::npos ||
        api.find("Hund") != std::string_view::npos || api.find("XOne") != std::string_view::npos) {
      for (auto& [k, o] : orderIndex_)
        if (f.Matches(Text(o->Insert.Sign), Text(o->Insert.UserNo))) o->MatchQty = 0;
    }
  } else {
    if (n.UserType == 'c' && !conflict) {
      if (sameUser)
        DiscardLogins([&](const TLogin& l) { return Text(l.Sign) == otherSign && Text(l.UserNo) == otherUser; });
    } else {
      DiscardLogins([&](const TLogin& l) { return !(Text(l.Sign) == Text(n.Sign) && Text(l.UserNo) == Text(n.UserNo)); });
    }
    if (n.UserType == 'c' && !conflict) f = FilterOf(n);
    DiscardMatching(users_, [&](const TUserInfo& u) { return f.Matches(Text(u.Sign), Text(u.BrokerUserNo)); });
    for (auto& [id, link] : orderLinks_)
      if (link->Order != nullptr && f.Matches(Text(link->Order->Insert.Sign), Text(link->Order->Insert.UserNo)))
        link->Order = nullptr;
    for (auto* table : {&parkedOrders_, &orders_}) {
      for (auto it = table->begin(); it != table->end();) {
        TOrder& o = *it->second;
        if (!f.Matches(Text(o.Insert.Sign), Text(o.Insert.UserNo))) {
          ++it;
          continue;
        }
        const std::string orderKey = Key(Text(o.OrderNo), Text(o.Insert.Sign));
        if (auto at = orderIndex_.find(orderKey); at != orderIndex_.end() && at->second == &o) orderIndex_.erase(at);
        orderSet_.erase(&o);
        for (auto& [linkId, link] : orderLinks_)
          if (link->Order == &o) link->Order = nullptr;
        for (auto* children : {&ext1Children_, &ext2Children_})
          for (auto& [parent, list] : *children) list.erase(it->first);
        orderMatches_.erase(it->first);
        Retire(std::shared_ptr<void>(std::move(it->second)));
        it = table->erase(it);
      }
    }
    auto ext1Match = [&](const TExt1Record& r) { return f.Matches(FieldText(r.Insert.Text0, 21), FieldText(r.Insert.Text21, 21)); };
    auto ext2Match = [&](const TExt2Record& r) { return f.Matches(Text(r.Insert.Sign), Text(r.Insert.UserNo)); };
    EraseMatching(ext1Index_, ext1Match);
    EraseMatching(ext1Unmatched_, ext1Match);
    DiscardMatching(parkedExt1_, ext1Match);
    DiscardMatching(ext1_, ext1Match);
    EraseMatching(ext2Index_, ext2Match);
    EraseMatching(ext2Unmatched_, ext2Match);
    DiscardMatching(parkedExt2_, ext2Match);
    DiscardMatching(ext2_, ext2Match);
    DiscardMatching(workingQty_, [&](const TWorkingQty& w) { return f.Matches(Text(w.Sign), Text(w.UserNo)); });
    // What was counted for orders that are gone is gone with their records.
    for (auto it = countedWorking_.begin(); it != countedWorking_.end();) {
      const auto id = static_cast<std::uint32_t>(it->first / 2);
      it = orders_.count(id) == 0 && parkedOrders_.count(id) == 0 ? countedWorking_.erase(it) : std::next(it);
    }
    DiscardAccounts(f);
    DiscardMatching(bankTransfers_, [&](const TBankTransfer& t) { return f.Matches(Text(t.Sign), Text(t.UserNo)); });
    DiscardMatching(calcParams_, [&](const TCalcParam& p) { return f.Matches(Text(p.Sign), Text(p.UserNo)); });
    calcParamIndex_.clear();
    for (auto& [k, p] : calcParams_) IndexCalcParam(p.get());
    DiscardMatching(errors_, [&](const TErrorInfo& e) {
      return f.all || ((f.sign.empty() || Text(e.Sign) == f.sign) && !f.loginUser.empty() && Text(e.UserNo) == f.loginUser);
    });
    for (auto it = notices_.begin(); it != notices_.end();) {
      const char* r = it->second->data();
      if (f.Matches(FieldText(r, 21), FieldText(r + 25, 21))) {
        Retire(std::shared_ptr<void>(std::move(it->second)));
        it = notices_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& [code, table] : records_) {
      for (auto& [k, r] : table) Retire(std::shared_ptr<void>(std::move(r)));
      table.clear();
    }
    removedOrders_.clear();
    for (auto& [k, b] : bills_) Retire(std::shared_ptr<void>(std::move(b)));
    bills_.clear();
    for (auto it = ext1Children_.begin(); it != ext1Children_.end();)
      it = ext1_.count(it->first) == 0 ? ext1Children_.erase(it) : std::next(it);
  }
  std::memset(n.Rights, 0, sizeof n.Rights);
  QueueReset();
  return true;
}

}  // namespace korvane::hub
