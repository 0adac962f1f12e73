#include "ServerOrderBook.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace standin {

using korvane::TOrderInsert;

std::u16string OrderProblem(const TOrderInsert& order) {
  if (order.Contract.CommodityNo[0] == '\0' && order.Contract.ContractNo1[0] == '\0') return u"合约不能为空";
  if (order.OrderQty <= 0) return u"委托数量必须大于0";
  if (order.Direct != 'B' && order.Direct != 'S') return u"买卖方向无效";
  return {};
}

std::int32_t ServerOrderBook::InsertStop(const korvane::TPosition& position) {
  if (position.PositionQty < 0) return kServerRefused;
  std::lock_guard<std::mutex> lock(mutex_);
  stops_.push_back(position);
  return kServerOk;
}

std::uint32_t ServerOrderBook::InsertSpread(const void* record751, korvane::TSpreadOrderRecord* made) {
  if (record751 == nullptr) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  const std::uint32_t id = nextSpreadId_++;
  Spread& s = spreads_[id];
  s.record = korvane::TSpreadOrderRecord{};
  std::memcpy(&s.record, record751, korvane::kSpreadOrderInsertSize);
  s.record.Id = static_cast<std::int32_t>(id);
  SetSpreadState(s.record, kSpreadWorking, kSpreadWaiting);
  s.record.SubStatus = kSpreadWaiting;
  Show(s);
  if (made != nullptr) *made = s.record;
  return id;
}

void ServerOrderBook::Show(Spread& s) {
  if (s.shown != nullptr && std::memcmp(s.shown, &s.record, sizeof s.record) == 0) return;
  shown_.push_back(s.record);  // a deque: the copies already handed out stay where they are
  s.shown = &shown_.back();
}

bool ServerOrderBook::AtCloud(std::uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = spreads_.find(id);
  return found != spreads_.end() && found->second.atCloud;
}

void ServerOrderBook::Handed(std::uint32_t id, bool handed) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = spreads_.find(id);
  if (found != spreads_.end()) found->second.handed = handed;
}

bool ServerOrderBook::FromCloud(const korvane::TSpreadOrderRecord& pushed) {
  if (pushed.Id <= 0) return false;
  const auto id = static_cast<std::uint32_t>(pushed.Id);
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = spreads_.find(id);
  if (found != spreads_.end() && !found->second.atCloud && !found->second.handed) {
    // Ours from before the list came: the cloud's order of that id is
    // another one. The node moves to the next id; its record stays put.
    auto node = spreads_.extract(found);
    node.key() = nextSpreadId_++;
    node.mapped().record.Id = static_cast<std::int32_t>(node.key());
    Show(node.mapped());
    spreads_.insert(std::move(node));
    found = spreads_.end();
  }
  Spread& s = spreads_[id];
  if (found == spreads_.end()) {
    s.record = pushed;
  } else {
    // The head (contract, sides, leg keys) stays as it was sent.
    constexpr std::size_t kTail = offsetof(korvane::TSpreadOrderRecord, Tail);
    constexpr std::size_t kOwn = offsetof(korvane::TSpreadOrderRecord, GroupId);
    auto* to = reinterpret_cast<std::uint8_t*>(&s.record);
    const auto* from = reinterpret_cast<const std::uint8_t*>(&pushed);
    std::memcpy(to + kTail, from + kTail, sizeof pushed.Tail);
    std::memcpy(to + kOwn, from + kOwn, sizeof pushed - kOwn);
  }
  s.atCloud = true;
  s.cancelled = s.record.ListState == kSpreadFinished;
  Show(s);
  if (id >= nextSpreadId_) nextSpreadId_ = id + 1;
  return true;
}

std::vector<korvane::TSpreadOrderRecord> ServerOrderBook::NotAtCloud() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<korvane::TSpreadOrderRecord> out;
  for (const auto& [id, s] : spreads_)
    if (!s.atCloud && !s.handed && !s.cancelled) out.push_back(s.record);
  return out;
}

std::int32_t ServerOrderBook::MoveSpread(std::uint32_t id, double price, std::uint32_t quantity) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = spreads_.find(id);
  if (found == spreads_.end() || found->second.cancelled) return kServerRefused;
  auto* tail = reinterpret_cast<std::uint8_t*>(&found->second.record);
  std::memcpy(tail + korvane::strategy_order::kAmount, &price, 8);
  if (quantity > 0) std::memcpy(tail + korvane::strategy_order::kFirstNumber, &quantity, 4);
  Show(found->second);
  return kServerOk;
}

void ServerOrderBook::SetSpreadState(korvane::TSpreadOrderRecord& r, char listState, char orderState) {
  r.ListState = listState;
  r.OrderState = orderState;
}

std::int32_t ServerOrderBook::CancelSpread(std::uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = spreads_.find(id);
  if (found == spreads_.end() || found->second.cancelled) return kServerRefused;
  // The order stays listed in its final state: the lists of finished
  // orders show it from now on.
  found->second.cancelled = true;
  SetSpreadState(found->second.record, kSpreadFinished, kSpreadCancelled);
  found->second.record.SubStatus = kSpreadCancelled;
  Show(found->second);
  return kServerOk;
}

std::int32_t ServerOrderBook::SuspendSpread(std::uint32_t id, bool suspend) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = spreads_.find(id);
  const char from = suspend ? kSpreadWaiting : kSpreadSuspended;
  if (found == spreads_.end() || found->second.cancelled || found->second.record.OrderState != from)
    return kServerRefused;
  SetSpreadState(found->second.record, kSpreadWorking, suspend ? kSpreadSuspended : kSpreadWaiting);
  found->second.record.SubStatus = found->second.record.OrderState;
  Show(found->second);
  return kServerOk;
}

bool ServerOrderBook::AddLegOrder(std::uint32_t id, int leg, const std::string& orderNumber) {
  if (leg < 0 || leg >= 4 || orderNumber.empty()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = spreads_.find(id);
  if (found == spreads_.end()) return false;
  auto& legs = found->second.legOrders;
  for (const auto& [which, number] : legs)
    if (number == orderNumber) return false;  // told again at a new login
  legs.emplace_back(leg, orderNumber);
  return true;
}

std::vector<ServerOrderBook::LegOrder> ServerOrderBook::LegOrders(std::uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<LegOrder> out;
  const auto found = spreads_.find(id);
  if (found == spreads_.end()) return out;
  const korvane::TSpreadOrderRecord& r = found->second.record;
  for (const auto& [leg, number] : found->second.legOrders)
    out.push_back({number, std::string(r.Legs[leg].Sign, strnlen(r.Legs[leg].Sign, sizeof r.Legs[leg].Sign))});
  return out;
}

std::int32_t ServerOrderBook::SpreadRows(const void* after, const void** out, std::int32_t max) {
  if (out == nullptr || max <= 0) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = spreads_.begin();
  if (after != nullptr) {
    std::int32_t id = 0;
    std::memcpy(&id, static_cast<const std::uint8_t*>(after) + offsetof(korvane::TSpreadOrderRecord, Id), 4);
    it = spreads_.upper_bound(static_cast<std::uint32_t>(id));
  }
  std::int32_t n = 0;
  for (; it != spreads_.end() && n < max; ++it) out[n++] = it->second.shown;
  return n;
}

std::int32_t ServerOrderBook::QuerySpread(std::uint32_t id, void* outRecord) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = spreads_.find(id);
  if (found == spreads_.end()) return kServerRefused;
  // A finished order is reported as well: the report of a cancelled order
  // is what the trader looks it up for.
  if (outRecord != nullptr) std::memcpy(outRecord, &found->second.record, sizeof found->second.record);
  return kServerOk;
}

}  // namespace standin
