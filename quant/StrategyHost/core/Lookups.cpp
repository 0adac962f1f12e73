// The account and order look-ups of the scripting interface: each copies
// what it answers into the caller's record while it holds the data lock, so
// an account purge or a later push never changes or frees what a caller
// reads. The order-number functions walk the live orders by id, or the
// simulated account's fill journal and back-test orders.
#include <cstring>

#include "Strategy.h"
#include "TimeText.h"

namespace korvane::strategyhost {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using TradeLock = std::lock_guard<std::recursive_mutex>;


// Queued for the queue functions: none of the final or unsent states.
bool IsQueued(char state) {
  // The test works by exclusion: a character missing from this list counts as queued, so a new
  // final state must be added here or its orders stay in the queue answers.
  switch (state) {
    case '0':
    case '6':
    case '9':
    case 'A':
    case 'B':
    case 'F':
    case 'I':
      return false;
    default:
      return true;
  }
}

// The matching rule of the order-number functions: with a contract both
// texts, without one the account alone.
bool Matches(const std::string& account, const std::string& contract, const char* userNo, std::size_t userWidth,
             const char* cont, std::size_t contWidth) {
  // The account has to match even when the contract is empty. The widths come from the caller
  // because sizeof on these pointer parameters would give the size of a pointer, not of the field.
  if (FieldText(userNo, userWidth) != account) return false;
  return contract.empty() || FieldText(cont, contWidth) == contract;
}

}  // namespace

// The key joins four parts, so account "A1", contract "X", direct 'B' and hedge 'T' look up
// "A1^X^B^T". CalcCanCoverQty and CalcAccountPositionProfit build the same text, so the format has
// to change in all three together. On false the caller's record is left as it was.
bool CStrategy::FindAccountPosition(const std::string& account, const std::string& contract, char direct, char hedge,
                                    StrategyPositionRecord* out) {
  const std::string key = quant::FormatString("%s^%s^%c^%c", AccountOf(account).c_str(),
                                              GetUnderlyingContract(contract).c_str(), direct, hedge);
  Lock lock(dataLock_);
  auto it = accountPositions_.find(key);
  if (it == accountPositions_.end()) return false;
  *out = *it->second;
  return true;
}

bool CStrategy::FindOrderById(std::uint32_t orderId, LiveOrderRecord* out) {
  Lock lock(dataLock_);
  auto it = ordersById_.find(orderId);
  if (it == ordersById_.end()) return false;
  *out = *it->second;
  return true;
}

bool CStrategy::FindOrderByOrderNo(const std::string& text, LiveOrderRecord* out) {
  Lock lock(dataLock_);
  // The strategy's local number ("7-2") first, then the order number the
  // trading server gave.
  for (const auto* map : {&ordersByLocalNo_, &ordersByOrderNo_}) {
    auto it = map->find(text);
    // A null record counts as not found, and the search goes on to the next map. If both maps hold
    // the text, the local number wins.
    if (it != map->end() && it->second) {
      *out = *it->second;
      return true;
    }
  }
  return false;
}

std::string CStrategy::FindOrderNoById(std::uint32_t request) {
  // Request 0 never reaches the map; it gives the same empty text as an unknown request.
  if (request == 0) return {};
  Lock lock(dataLock_);
  auto it = localNoByRequest_.find(request);
  return it == localNoByRequest_.end() ? std::string() : it->second;
}

std::uint8_t CStrategy::GetServerConnectState(char server, const std::string& account) {
  // The state of server 'Q' is kept without an account, under "^Q"; the other servers use keys
  // such as "A1^T". A connection with no recorded state answers 2.
  const std::string a = server == 'Q' ? std::string() : AccountOf(account);
  Lock lock(dataLock_);
  auto it = connectStates_.find(quant::FormatString("%s^%c", a.c_str(), server));
  return it == connectStates_.end() ? 2 : it->second.EventType;
}

namespace {

// The ids of the live orders that match, ascending; `queued` keeps the
// queued ones only.
template <class Map>
std::vector<std::uint32_t> MatchingIds(const Map& orders, const std::string& account, const std::string& contract,
                                       bool queued) {
  // The caller must hold the data lock, since this walks the map and follows its record pointers.
  // The callers rely on the ascending order: front() is the first order, back() the last, and the
  // first id above a given one is the next.
  std::vector<std::uint32_t> ids;
  for (const auto& [id, r] : orders) {
    if (!Matches(account, contract, r->UserNo, sizeof r->UserNo, r->Cont, sizeof r->Cont)) continue;
    if (queued && !IsQueued(r->OrderState)) continue;
    ids.push_back(id);
  }
  return ids;
}

}  // namespace

// Declares a, c and the lock in the calling function, so the lock lasts until that function
// returns. An empty contract has to stay empty: GetUnderlyingContract would turn it into the
// default contract and narrow an answer meant for the whole account.
#define KV_LIVE_ARGS                                                          \
  const std::string a = AccountOf(account);                                   \
  const std::string c = contract.empty() ? contract : GetUnderlyingContract(contract); \
  Lock lock(dataLock_)

// Answers -1 when nothing matches, as do the other functions here that return a single order
// number.
std::int32_t CStrategy::FirstOrderNoLive(const std::string& contract, const std::string& account) {
  KV_LIVE_ARGS;
  auto ids = MatchingIds(ordersById_, a, c, false);
  return ids.empty() ? -1 : static_cast<std::int32_t>(ids.front());
}

std::int32_t CStrategy::NextOrderNoLive(std::uint32_t after, const std::string& contract, const std::string& account) {
  KV_LIVE_ARGS;
  // The given id need not exist any more. With matching ids 3, 7 and 9, after 5 comes 7, and after
  // 9 comes -1.
  for (std::uint32_t id : MatchingIds(ordersById_, a, c, false))
    if (id > after) return static_cast<std::int32_t>(id);
  return -1;
}

std::int32_t CStrategy::LastOrderNoLive(const std::string& contract, const std::string& account) {
  KV_LIVE_ARGS;
  auto ids = MatchingIds(ordersById_, a, c, false);
  return ids.empty() ? -1 : static_cast<std::int32_t>(ids.back());
}

std::int32_t CStrategy::FirstQueueOrderNoLive(const std::string& contract, const std::string& account) {
  KV_LIVE_ARGS;
  auto ids = MatchingIds(ordersById_, a, c, true);
  return ids.empty() ? -1 : static_cast<std::int32_t>(ids.front());
}

std::int32_t CStrategy::NextQueueOrderNoLive(std::uint32_t after, const std::string& contract,
                                             const std::string& account) {
  KV_LIVE_ARGS;
  // The states are read afresh on each call, so an order may leave the queue between two steps of
  // a walk; the walk still goes on from its id.
  for (std::uint32_t id : MatchingIds(ordersById_, a, c, true))
    if (id > after) return static_cast<std::int32_t>(id);
  return -1;
}

// The account comes first here, while the First, Next and Last functions take the contract first.
// Both are strings, so the compiler does not notice a swap.
std::size_t CStrategy::AllOrderNoLive(const std::string& account, const std::string& contract,
                                      std::vector<std::uint32_t>* out) {
  KV_LIVE_ARGS;
  auto ids = MatchingIds(ordersById_, a, c, false);
  // Appends without clearing and returns only what was added: two ids already in the vector and
  // three matches leave five in it and return 3.
  out->insert(out->end(), ids.begin(), ids.end());
  return ids.size();
}

std::size_t CStrategy::AllQueueOrderNoLive(const std::string& account, const std::string& contract,
                                           std::vector<std::uint32_t>* out) {
  KV_LIVE_ARGS;
  auto ids = MatchingIds(ordersById_, a, c, true);
  out->insert(out->end(), ids.begin(), ids.end());
  return ids.size();
}

bool CStrategy::GetLatestFillTimeLive(const std::string& contract, const std::string& account,
                                      StrategyFillRecord* out) {
  KV_LIVE_ARGS;
  // The latest fill is the last match in the key order of fillsByKey_; no time is compared.
  for (auto it = fillsByKey_.rbegin(); it != fillsByKey_.rend(); ++it) {
    const StrategyFillRecord& r = *it->second;
    if (Matches(a, c, r.UserNo, sizeof r.UserNo, r.Cont, sizeof r.Cont)) {
      *out = r;
      return true;
    }
  }
  return false;
}

namespace {

// Copies the whole journal under the trade lock, so the walks below can compare texts without
// holding it. Each call pays for a full copy.
std::vector<SignalFill> JournalCopy(SimAccount& sim) {
  TradeLock lock(sim.TradeLock);
  return sim.Journal;  // the match arrays stay the journal's; the copy does not read them
}

}  // namespace

// Resolves the names as KV_LIVE_ARGS does but takes no lock, because some users need the trade
// lock and AllOrderNoHis needs the data lock.
#define KV_HIS_ARGS                         \
  const std::string a = AccountOf(account); \
  const std::string c = contract.empty() ? contract : GetUnderlyingContract(contract)

std::int32_t CStrategy::FirstOrderNoHis(const std::string& contract, const std::string& account) {
  KV_HIS_ARGS;
  // The temporary copy lives until the loop ends, because the range-for binds it to a reference.
  for (const SignalFill& f : JournalCopy(sim_))
    if (Matches(a, c, f.Order.UserNo, sizeof f.Order.UserNo, f.Order.Cont, sizeof f.Order.Cont))
      return static_cast<std::int32_t>(f.Order.OrderId);
  return -1;
}

std::int32_t CStrategy::NextOrderNoHis(std::uint32_t n, const std::string& contract, const std::string& account) {
  KV_HIS_ARGS;
  const std::vector<SignalFill> journal = JournalCopy(sim_);
  // Order numbers count from 1 and the vector from 0, so index n is already the fill after number
  // n: n = 2 starts at the third fill. An n at or past the size gives -1.
  for (std::size_t i = n; i < journal.size(); ++i) {
    const SignalFill& f = journal[i];
    if (Matches(a, c, f.Order.UserNo, sizeof f.Order.UserNo, f.Order.Cont, sizeof f.Order.Cont))
      return static_cast<std::int32_t>(f.Order.OrderId);
  }
  return -1;
}

std::int32_t CStrategy::GetLastOrderNoHis(const std::string& contract, const std::string& account) {
  KV_HIS_ARGS;
  const std::vector<SignalFill> journal = JournalCopy(sim_);
  for (auto it = journal.rbegin(); it != journal.rend(); ++it)
    if (Matches(a, c, it->Order.UserNo, sizeof it->Order.UserNo, it->Order.Cont, sizeof it->Order.Cont))
      return static_cast<std::int32_t>(it->Order.OrderId);
  return -1;
}

std::size_t CStrategy::AllOrderNoHis(const std::string& contract, const std::string& account,
                                     std::vector<std::string>* out) {
  KV_HIS_ARGS;
  std::size_t n = 0;
  Lock lock(dataLock_);
  // Reads the stored back-test orders, not the journal, and so answers with local numbers as text.
  // Matches are appended to the vector, and the count covers only those.
  for (const auto& [localNo, f] : backtestOrders_) {
    if (!Matches(a, c, f.Order.UserNo, sizeof f.Order.UserNo, f.Order.Cont, sizeof f.Order.Cont)) continue;
    out->push_back(localNo);
    ++n;
  }
  return n;
}

void CStrategy::StoreBacktestOrder(const std::string& localNo, const SignalFill& fill) {
  Lock lock(dataLock_);
  // Storing under a number that is already there replaces the earlier copy.
  SignalFill& copy = backtestOrders_[localNo];
  copy = fill;
  // The match array belongs to the journal, which a reset clears while the
  // copies stay.
  copy.Matches = nullptr;
}

bool CStrategy::FindBacktestOrder(const std::string& localNo, SignalFill* out) {
  Lock lock(dataLock_);
  auto it = backtestOrders_.find(localNo);
  if (it == backtestOrders_.end()) return false;
  *out = it->second;
  return true;
}

bool CStrategy::FindJournalFill(std::uint32_t n, SignalFill* out) {
  TradeLock lock(sim_.TradeLock);
  // Numbers run from 1 to the journal's size. Zero must be refused before the subtraction below,
  // where n - 1 would wrap to the largest unsigned value.
  if (n == 0 || n > sim_.Journal.size()) return false;
  *out = sim_.Journal[n - 1];
  out->Matches = nullptr;  // the journal's, freed by a reset
  return true;
}

bool CStrategy::LastJournalFill(const std::string& contract, const std::string& account, SignalFill* out) {
  // The names are resolved before the trade lock is taken, so GetUnderlyingContract does not take
  // the data lock inside it.
  KV_HIS_ARGS;
  TradeLock lock(sim_.TradeLock);
  for (auto it = sim_.Journal.rbegin(); it != sim_.Journal.rend(); ++it) {
    if (!Matches(a, c, it->Order.UserNo, sizeof it->Order.UserNo, it->Order.Cont, sizeof it->Order.Cont)) continue;
    *out = *it;
    out->Matches = nullptr;
    return true;
  }
  return false;
}

std::vector<StrategyFillRecord> CStrategy::FillsOfOrder(const std::string& orderNo) {
  std::vector<StrategyFillRecord> fills;
  Lock lock(dataLock_);
  for (const auto& [matchNo, r] : fillsByKey_)
    if (KV_FIELD(*r, OrderNo) == orderNo) fills.push_back(*r);
  return fills;
}

std::size_t CStrategy::GetAllSimulatedPositionSymbols(std::set<std::string>* out) {
  TradeLock lock(sim_.TradeLock);
  for (const auto& [key, p] : sim_.Positions)
    if (p.LongQty != 0 || p.ShortQty != 0) out->insert(KV_FIELD(p, Cont));
  // Counts the whole set, including what the caller had put in before. A contract held under
  // several keys counts once.
  return out->size();
}

// What can still be closed is the position less the open part of closing orders already working.
// With 10 held and a closing order of 4 of which 1 has matched, 3 are taken and 7 remain.
std::uint32_t CStrategy::CalcCanCoverQty(const std::string& account, const std::string& contract, char direct,
                                         char hedge) {
  const std::string a = AccountOf(account);
  const std::string c = GetUnderlyingContract(contract);
  StrategyPositionRecord p;
  std::uint32_t held = 0;
  {
    Lock lock(dataLock_);
    auto it = accountPositions_.find(quant::FormatString("%s^%s^%c^%c", a.c_str(), c.c_str(), direct, hedge));
    if (it == accountPositions_.end()) return 0;
    p = *it->second;
    for (const auto& [no, r] : ordersByOrderNo_) {
      if (r->OrderState != '4' && r->OrderState != '5') continue;
      // A closing order runs against the side of the position it closes, so an order on the same
      // side takes nothing from it.
      if (r->Direct == direct || r->Hedge != hedge) continue;
      if (r->Offset != 'C' && r->Offset != 'T') continue;
      if (KV_FIELD(*r, UserNo) != a || KV_FIELD(*r, Cont) != c) continue;
      held += r->OrderQty - r->MatchQty;
    }
  }
  const auto qty = static_cast<std::uint32_t>(p.PositionQty);
  // The comparison keeps the unsigned subtraction from wrapping: 2 in the position and 3 taken
  // give 0.
  return qty > held ? qty - held : 0;
}

// Returns 0 for a missing position, price or contract size, so a caller cannot tell these cases
// from a position that stands even.
double CStrategy::CalcAccountPositionProfit(const std::string& account, const std::string& contract, char direct,
                                            char hedge) {
  const std::string a = AccountOf(account);
  const std::string c = GetUnderlyingContract(contract);
  StrategyPositionRecord p;
  {
    Lock lock(dataLock_);
    auto it = accountPositions_.find(quant::FormatString("%s^%s^%c^%c", a.c_str(), c.c_str(), direct, hedge));
    if (it == accountPositions_.end()) return 0;
    p = *it->second;
  }
  double last = 0;
  QuoteRecord q;
  if (GetQuoteSnapshot(c, &q)) {
    const TQuoteField& f = q.Head.Snapshot.Fields[kFieldLast];
    if (f.Set) std::memcpy(&last, f.Value, sizeof last);
  }
  double size = 0;
  {
    Lock lock(dataLock_);
    // The pointer leads into the contract table, so the size is read while the lock is held.
    // FindContract locks again, which the recursive mutex allows.
    if (const ContractRecord* r = FindContract(c)) size = r->ContractSize;
  }
  if (last == 0 || size == 0) return 0;
  const double qty = static_cast<double>(p.PositionQty);
  // With a position price of 100, a last price of 103, quantity 2 and size 10, a 'B' position
  // gives 60 and the other side -60.
  return p.Direct == 'B' ? (last - p.PositionPrice) * qty * size : (p.PositionPrice - last) * qty * size;
}

std::size_t CStrategy::GetAllPositionSymbols(std::set<std::string>* out) {
  Lock lock(dataLock_);
  for (const auto& [key, r] : accountPositions_)
    if (r->PositionQty != 0) out->insert(KV_FIELD(*r, Cont));
  return out->size();
}

bool CStrategy::GetCalcParam(const std::string& contract, const std::string& account, StrategyCalcParamRecord* out) {
  // This key has only account and contract, as in "A1^X", without the direction and hedge of the
  // position keys.
  const std::string key = AccountOf(account) + "^" + GetUnderlyingContract(contract);
  Lock lock(dataLock_);
  auto it = calcParams_.find(key);
  if (it == calcParams_.end()) return false;
  *out = it->second;
  return true;
}

}  // namespace korvane::strategyhost
