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

std::uint32_t ServerOrderBook::InsertSpread(const void* record751) {
  if (record751 == nullptr) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  const std::uint32_t id = nextSpreadId_++;
  Spread& s = spreads_[id];
  s.record = korvane::TSpreadOrderRecord{};
  std::memcpy(&s.record, record751, korvane::kSpreadOrderInsertSize);
  s.record.Id = static_cast<std::int32_t>(id);
  SetSpreadState(s.record, kSpreadWorking, kSpreadWaiting);
  return id;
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
  return kServerOk;
}

std::int32_t ServerOrderBook::SuspendSpread(std::uint32_t id, bool suspend) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = spreads_.find(id);
  const char from = suspend ? kSpreadWaiting : kSpreadSuspended;
  if (found == spreads_.end() || found->second.cancelled || found->second.record.OrderState != from)
    return kServerRefused;
  SetSpreadState(found->second.record, kSpreadWorking, suspend ? kSpreadSuspended : kSpreadWaiting);
  return kServerOk;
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
  for (; it != spreads_.end() && n < max; ++it) out[n++] = &it->second.record;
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
