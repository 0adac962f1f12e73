/*
 * Keeps a summary of each working order and answers the ladder's questions by scanning the orders
 * of one account and contract. Update is the one way in: a working row is inserted or replaced,
 * any other row erases its order, so the queries need no check for finished orders. Remove and
 * RemoveLogin empty whole accounts by key prefix. The hedge and the ladder price stored here
 * decide which orders a price row counts and which ids a cancel gets.
 */
#include "GridOrderMap.h"

#include <cstring>

#include "Numbers.h"
#include "korvane/PipeRecords.h"

namespace tradeviews {

namespace {

// The bound covers a field filled to its last byte, which has no terminating zero.
std::string OrderMapField(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

bool OrderAtPrice(const OrderSummary& order, char hedge, double price) {
  return order.hedge == hedge && IsNearlyEqual(OrderLadderPrice(order), price, 0);
}

}  // namespace

OrderSummary SummarizeOrder(const korvane::TOrderData& order) {
  const korvane::TOrderInsertReq& in = order.Insert;
  OrderSummary s;
  s.id = std::uint32_t(order.OrderId);
  s.direction = in.Direct;
  s.offset = in.Offset;
  // A row without a hedge is stored as 'N'. The queries compare the hedge exactly, so a stored
  // zero would never match 'N'.
  s.hedge = in.Hedge != 0 ? in.Hedge : 'N';
  s.price = in.OrderPrice;
  s.quantity = in.OrderQty;
  s.filled = order.MatchQty;
  s.kind = in.StrategyType;
  s.state = order.OrderState;
  s.triggerKind = in.OrderType;
  // Kinds 'E', 'F' and 'H' carry their trigger in ReqValue1. They are special kinds, so
  // OrderLadderPrice places them at this value.
  s.triggerPrice = s.kind == 'E' || s.kind == 'F' || s.kind == 'H' ? in.ReqValue1 : in.TriggerPrice;
  s.remote = in.ReqCode1[0] != '\0' ? 1 : 0;
  return s;
}

// strchr also finds the terminating zero, so kind 0 has to be excluded first or it would count as
// special.
bool IsSpecialKind(char kind) { return kind != 0 && std::strchr("BDEFGHJLRSX", kind) != nullptr; }

double OrderLadderPrice(const OrderSummary& order) {
  const bool byTrigger = IsSpecialKind(order.kind) || order.triggerKind == '3' || order.triggerKind == '4';
  return byTrigger ? order.triggerPrice : order.price;
}

bool IsWorkingOrder(const korvane::TOrderData& order) {
  const char s = order.OrderState;
  return (s == '1' || s == '2' || s == '4' || s == '5') && order.IsDeleted != 'Y';
}

std::string TGridOrderMap::MakeOrderMapKey(const AccountId& account, const std::string& contract) {
  return "^" + account.first + "^" + account.second + "^" + contract;
}

void TGridOrderMap::Update(const AccountId& account, const AccountId& login, const korvane::TOrderData& order) {
  // Noted even for a row that is not working, so RemoveLogin reaches each account a row was seen
  // for.
  logins_[login].insert(account);
  const std::string key = MakeOrderMapKey(account, OrderMapField(order.Insert.ContractNo, sizeof order.Insert.ContractNo));
  const bool working = IsWorkingOrder(order);
  auto found = keys_.find(key);
  if (found == keys_.end()) {
    // A finished order of an unknown contract creates no empty key. Once made, a key stays until
    // Remove, even after its last order is erased.
    if (working) keys_[key][std::uint32_t(order.OrderId)] = SummarizeOrder(order);
    return;
  }
  auto& orders = found->second;
  if (working)
    orders[std::uint32_t(order.OrderId)] = SummarizeOrder(order);
  else
    orders.erase(std::uint32_t(order.OrderId));
}

void TGridOrderMap::Remove(const AccountId& account) {
  // The prefix ends in '^', so account "12" with login key "K" gives "^12^K^" and leaves
  // "^123^K^..." alone.
  const std::string prefix = MakeOrderMapKey(account, "");
  for (auto it = keys_.begin(); it != keys_.end();) {
    if (it->first.compare(0, prefix.size(), prefix) == 0)
      it = keys_.erase(it);
    else
      ++it;
  }
}

void TGridOrderMap::RemoveLogin(const AccountId& login) {
  auto found = logins_.find(login);
  if (found == logins_.end()) return;
  // Remove changes keys_ only, so the set walked here stays intact. The login keeps its accounts
  // for the next drop.
  for (const AccountId& account : found->second) Remove(account);
}

// The result points into the map: keep the owner's lock while reading it, as an Update or Remove
// may change or erase the order.
const OrderSummary* TGridOrderMap::Find(const AccountId& account, const std::string& contract,
                                        std::uint32_t id) const {
  auto key = keys_.find(MakeOrderMapKey(account, contract));
  if (key == keys_.end()) return nullptr;
  auto order = key->second.find(id);
  return order == key->second.end() ? nullptr : &order->second;
}

// Remote orders and kind 'G' are included here, though GetQtyAtPrice leaves them out of its sums.
std::vector<std::uint32_t> TGridOrderMap::GetOrders(const AccountId& account, const std::string& contract, char hedge,
                                                    double price) const {
  std::vector<std::uint32_t> ids;
  auto key = keys_.find(MakeOrderMapKey(account, contract));
  if (key == keys_.end()) return ids;
  for (const auto& [id, order] : key->second)
    if (OrderAtPrice(order, hedge, price)) ids.push_back(id);
  return ids;
}

std::vector<std::uint32_t> TGridOrderMap::OrdersOfSide(const AccountId& account, const std::string& contract,
                                                       char hedge, char direction) const {
  std::vector<std::uint32_t> ids;
  auto key = keys_.find(MakeOrderMapKey(account, contract));
  if (key == keys_.end()) return ids;
  for (const auto& [id, order] : key->second)
    if (order.hedge == hedge && (direction == 'A' || order.direction == direction)) ids.push_back(id);
  return ids;
}

LadderQty TGridOrderMap::GetOpenQty(const AccountId& account, const std::string& contract, char hedge) const {
  LadderQty q;
  auto key = keys_.find(MakeOrderMapKey(account, contract));
  if (key == keys_.end()) return q;
  for (const auto& [id, order] : key->second) {
    if (order.hedge != hedge) continue;
    // An order for 10 with 4 filled adds 6. Pending states are not split off here, so buyPending
    // and sellPending stay 0.
    const std::int32_t remaining = order.quantity - order.filled;
    const bool special = IsSpecialKind(order.kind);
    if (order.direction == 'B') (special ? q.buySpecial : q.buyPlain) += remaining;
    else if (order.direction == 'S') (special ? q.sellSpecial : q.sellPlain) += remaining;
  }
  return q;
}

LadderQty TGridOrderMap::GetQtyAtPrice(const AccountId& account, const std::string& contract, char hedge,
                                       double price) const {
  LadderQty q;
  auto key = keys_.find(MakeOrderMapKey(account, contract));
  if (key == keys_.end()) return q;
  for (const auto& [id, order] : key->second) {
    if (order.remote != 0 || order.kind == 'G' || !OrderAtPrice(order, hedge, price)) continue;
    const std::int32_t remaining = order.quantity - order.filled;
    const bool buy = order.direction == 'B';
    // The continue keeps a pending order out of the plain and special sums: a buy for 10 in state
    // '1' with 3 filled adds 7 to buyPending and nothing else.
    if (order.state == '0' || order.state == '1') {
      (buy ? q.buyPending : q.sellPending) += remaining;
      continue;
    }
    const bool special = IsSpecialKind(order.kind);
    if (buy) (special ? q.buySpecial : q.buyPlain) += remaining;
    else (special ? q.sellSpecial : q.sellPlain) += remaining;
  }
  return q;
}

}  // namespace tradeviews
