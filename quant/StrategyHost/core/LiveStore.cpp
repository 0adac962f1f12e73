// The live account store: QuantLink's orders, fills, positions, funds,
// exchange states, calculation parameters and connection states, stored by
// key under the data lock; the events the strategy asked for; the purge and
// the switch of an account; the optimisation worker's combinations.
#include <cmath>
#include <cstring>
#include <limits>

#include "DebugPrint.h"
#include "Strategy.h"
#include "TimeText.h"

namespace korvane::strategyhost {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;


// Stores a copy of the record under the key: a new entry gets a record of
// its own, a known one is overwritten in place.
template <class T>
std::shared_ptr<T> Upsert(std::map<std::string, std::shared_ptr<T>>& map, const std::string& key, const T& record) {
  // operator[] puts an empty pointer under a new key, which the next line fills. Because a known
  // record is overwritten in place, whoever holds its pointer, a waiting event included, sees the
  // newer values.
  std::shared_ptr<T>& slot = map[key];
  if (!slot) slot = std::make_shared<T>();
  *slot = record;
  return slot;
}

// Each record of a frame of records of type T, when they are whole.
template <class T, class F>
void EachRecord(const FrameHead& head, const std::uint8_t* body, F&& f) {
  // Only the width of a record is tested here; that all of them lie inside the body has been
  // checked by OnMessage. With FieldCount 0 the callback is not run.
  if (head.FieldCount > 0 && head.FieldSize < sizeof(T)) {
    quant::DebugPrint("StrategyHost: message %u with records of %u bytes, dropped", head.ProtocolId, head.FieldSize);
    return;
  }
  for (std::uint16_t i = 0; i < head.FieldCount; ++i) {
    T r;
    std::memcpy(&r, body + static_cast<std::size_t>(i) * head.FieldSize, sizeof r);
    f(r);
  }
}

}  // namespace

std::string CStrategy::FirstUserNo() {
  Lock lock(dataLock_);
  return KV_FIELD(config_, UserNo[0]);
}

std::string CStrategy::FirstSign() {
  Lock lock(dataLock_);
  return KV_FIELD(config_, Sign[0]);
}

// An empty account stands for the first configured one, here and in the methods that call this.
std::string CStrategy::AccountOf(const std::string& account) { return account.empty() ? FirstUserNo() : account; }

// Up to three maps point at one record: by order id, by order number once there is one, and by
// local number when the session belongs to a request of this strategy. A later update through the
// id therefore shows in all of them.
std::shared_ptr<LiveOrderRecord> CStrategy::StoreOrder(const LiveOrderRecord& record) {
  Lock lock(dataLock_);
  const std::uint32_t id = record.OrderId, session = record.SessionId;  // packed fields
  std::shared_ptr<LiveOrderRecord>& slot = ordersById_[id];
  if (!slot) slot = std::make_shared<LiveOrderRecord>();
  *slot = record;
  const std::string orderNo = KV_FIELD(record, OrderNo);
  if (!orderNo.empty()) ordersByOrderNo_[orderNo] = slot;
  // The request was linked by SetLocalOrderNo before it was sent, so the first push of a new order
  // can already find its number here.
  if (session != 0) {
    auto it = localNoByRequest_.find(session);
    if (it != localNoByRequest_.end()) ordersByLocalNo_[it->second] = slot;
  }
  return slot;
}

std::shared_ptr<StrategyFillRecord> CStrategy::StoreFill(const StrategyFillRecord& record) {
  Lock lock(dataLock_);
  // Keyed by match number, so a fill that comes both in an answer and in a push is stored once.
  return Upsert(fillsByKey_, KV_FIELD(record, MatchNo), record);
}

std::shared_ptr<StrategyPositionRecord> CStrategy::StorePosition(const StrategyPositionRecord& record) {
  Lock lock(dataLock_);
  // Direction and hedge belong to the key, so the long and short side of one contract are separate
  // entries, as in "A1^SHFE|F|CU|2405^B^N".
  const std::string key = quant::FormatString("%s^%s^%c^%c", KV_FIELD(record, UserNo).c_str(),
                                              KV_FIELD(record, Cont).c_str(), record.Direct, record.Hedge);
  return Upsert(accountPositions_, key, record);
}

std::shared_ptr<ExchangeStateRecord> CStrategy::StoreExchangeState(const ExchangeStateRecord& record) {
  Lock lock(dataLock_);
  std::string key = KV_FIELD(record, CommodityNo);
  // A state without a commodity is kept under its exchange.
  if (key.empty()) key = KV_FIELD(record, ExchangeNo);
  return Upsert(exchangeStates_, key, record);
}

void CStrategy::StoreFunds(const StrategyMoneyRecord& record) {
  Lock lock(dataLock_);
  // Account and currency are joined without a separator, for example "A1CNY"; FindAccountMoney
  // builds the same key and must change with it.
  fundsByAccount_[KV_FIELD(record, UserNo) + KV_FIELD(record, CurrencyNo)] = record;
}

void CStrategy::StoreCalcParam(const StrategyCalcParamRecord& record) {
  Lock lock(dataLock_);
  calcParams_[KV_FIELD(record, UserNo) + "^" + KV_FIELD(record, ContractNo)] = record;
}

void CStrategy::SetLocalOrderNo(std::uint32_t request, const std::string& localNo) {
  Lock lock(dataLock_);
  localNoByRequest_[request] = localNo;
}

void CStrategy::OnServerState(const ServerStateRecord& record) {
  {
    Lock lock(dataLock_);
    const std::string account = KV_FIELD(record, UserNo);
    // The purge must come before the new state is stored, because it also erases the connection
    // states of the account. It takes dataLock_ again, which the recursive mutex allows.
    if (record.ServerType == 'T' && record.EventType == 2) PurgeAccount(account);
    // AccountsConnected looks for this form of key, for example "A1^T".
    connectStates_[quant::FormatString("%s^%c", account.c_str(), record.ServerType)] = record;
  }
  if ((TriggerWay() & kTriggerConnection) && RunPhase() == 'C')
    strategyQueue_->Push(kEventConnection, &record, sizeof record);
}

// The queue carries only an address, while heldRecords_ keeps the record alive until
// TakeHeldRecord copies it, even if a purge removes it from the store. The hold is made before the
// push, because the other side may take the event at once and would find nothing.
void CStrategy::PostHeldEvent(std::uint32_t kind, std::shared_ptr<const void> record, const void* address) {
  {
    Lock lock(dataLock_);
    heldRecords_.emplace(address, std::move(record));
  }
  // A queue closed at the stop takes nothing: nobody would release the hold.
  if (!strategyQueue_->Push(kind, &address, sizeof address)) {
    Lock lock(dataLock_);
    auto it = heldRecords_.find(address);
    if (it != heldRecords_.end()) heldRecords_.erase(it);
  }
}

void CStrategy::PostOrderEvent(const std::shared_ptr<LiveOrderRecord>& record) {
  if (!(TriggerWay() & kTriggerTrade) || !record) return;
  PostHeldEvent(kEventOrder, record, record.get());
}

// Copies the record and gives up one hold. The content is that of the moment of taking, which may
// be newer than the event since records are overwritten in place; the lock keeps such an update
// from running during the copy. size must not exceed the held record. When the address is not
// held, out stays untouched.
bool CStrategy::TakeHeldRecord(const void* address, void* out, std::size_t size) {
  Lock lock(dataLock_);
  auto it = heldRecords_.find(address);
  if (it == heldRecords_.end()) return false;
  std::memcpy(out, it->second.get(), size);
  heldRecords_.erase(it);
  return true;
}

std::size_t CStrategy::HeldRecords() {
  Lock lock(dataLock_);
  return heldRecords_.size();
}

// Takes no lock itself: call it with dataLock_ held, as PurgeAccount does.
void CStrategy::RemoveAccountOrders(const std::string& account) {
  const std::string a = AccountOf(account);
  for (auto it = ordersById_.begin(); it != ordersById_.end();) {
    if (KV_FIELD(*it->second, UserNo) == a) {
      // erase returns the next entry, so the iterator is advanced only in the other branch.
      it = ordersById_.erase(it);
    } else {
      ++it;
    }
  }
}

// Removes orders, fills, positions, funds and connection states of one account, the first
// configured one when the text is empty. Exchange states, calculation parameters and the links
// from requests to local numbers stay, so an order stored again later gets its local number back.
void CStrategy::PurgeAccount(const std::string& account) {
  Lock lock(dataLock_);
  const std::string a = AccountOf(account);
  // accountOf hides whether a map holds pointers or plain records.
  auto eraseIf = [&](auto& map, auto&& accountOf) {
    for (auto it = map.begin(); it != map.end();) {
      if (accountOf(it->second) == a) {
        it = map.erase(it);
      } else {
        ++it;
      }
    }
  };
  eraseIf(ordersByOrderNo_, [](const auto& r) { return KV_FIELD(*r, UserNo); });
  // The local order numbers point at the same records: they go with them.
  eraseIf(ordersByLocalNo_, [](const auto& r) { return KV_FIELD(*r, UserNo); });
  RemoveAccountOrders(a);
  eraseIf(fillsByKey_, [](const auto& r) { return KV_FIELD(*r, UserNo); });
  eraseIf(accountPositions_, [](const auto& r) { return KV_FIELD(*r, UserNo); });
  eraseIf(fundsByAccount_, [](const auto& r) { return KV_FIELD(r, UserNo); });
  eraseIf(connectStates_, [](const auto& r) { return KV_FIELD(r, UserNo); });
}

// True when each configured account has a stored 'T' state; empty slots are skipped, so a
// configuration without accounts also gives true. A backtest worker does not wait for accounts at
// all.
bool CStrategy::AccountsConnected() {
  Lock lock(dataLock_);
  if (config_.BacktestWorker == 'Y') return true;
  for (const auto& user : config_.UserNo) {
    const std::string account = FieldText(user, sizeof user);
    if (!account.empty() && !connectStates_.count(account + "^T")) return false;
  }
  return true;
}

bool CStrategy::FindAccountMoney(const std::string& account, StrategyMoneyRecord* out) {
  Lock lock(dataLock_);
  const std::string a = AccountOf(account);
  // The "CNY" entry is preferred and "Base" is the fallback. out is written only when one of them
  // is found.
  for (const char* currency : {"CNY", "Base"}) {
    auto it = fundsByAccount_.find(a + currency);
    if (it != fundsByAccount_.end()) {
      *out = it->second;
      return true;
    }
  }
  return false;
}

// Walks the grid of parameter values, with the last parameter changing fastest, and keeps a window
// of the rows that meet the constraints. With First 2 and Count 3, the passing rows numbered 2, 3
// and 4 from zero are kept. The result replaces the former one.
void CStrategy::BuildParamCombinations(const OptimizeRangeBody& body) {
  const OptimizeTask& task = body.Task;
  const std::uint32_t paramCount = task.ParamCount, constraintCount = task.ConstraintCount;  // packed fields
  const std::uint32_t first = body.First, count = body.Count;
  // Cut to thirty, the size of a row and of the index range the constraints may name.
  const std::uint32_t params = std::min<std::uint32_t>(paramCount, 30);
  const std::uint32_t constraints = std::min<std::uint32_t>(constraintCount, 30);
  constexpr double kMarker = std::numeric_limits<double>::max();
  std::vector<std::array<double, 30>> rows;
  std::uint32_t passed = 0;
  std::array<double, 30> v{};
  // A row must meet all constraints, and without any it passes. An unknown relation letter rejects
  // the row.
  auto holds = [&]() {
    for (std::uint32_t i = 0; i < constraints; ++i) {
      const ParamConstraint& c = task.Constraints[i];
      // A constraint naming a parameter past the thirty fails.
      if (c.First >= 30 || c.Second >= 30) return false;
      const double l = v[c.First], r = v[c.Second];
      bool ok;
      switch (c.Relation) {
        case 'G': ok = l >= r; break;
        case 'L': ok = l <= r; break;
        case 'N': ok = l == r; break;
        case 'g': ok = l > r; break;
        case 'l': ok = l < r; break;
        default: ok = false; break;
      }
      if (!ok) return false;
    }
    return true;
  };
  // The lambda receives itself as self because it cannot name itself; d is the parameter being
  // set.
  auto walk = [&](auto&& self, std::uint32_t d) -> void {
    // A negative or NaN step is read as 0: the start value only.
    const double step = task.Step[d] > 0 ? task.Step[d] : 0;
    const bool marker = task.Params[d].ValueType == 2 || task.Params[d].ValueType == 3;
    // Start 1, End 2 and Step 0.5 give 1, 1.5 and 2. The test of the row count ends the loops at
    // each depth once the window is full.
    for (double x = task.Start[d]; x <= task.End[d] && rows.size() < count; x += step) {
      // For value types 2 and 3 the marker takes the place of the number, and the constraints
      // compare the marker too.
      v[d] = marker ? kMarker : x;
      if (d + 1 == params) {
        if (holds()) {
          // Passing rows before the window are counted but not kept, so the numbering does not
          // depend on the window asked for.
          if (passed >= first) rows.push_back(v);
          ++passed;
        }
      } else {
        self(self, d + 1);
      }
      // A step of 0 would never move x, so the loop ends after the start value.
      if (step == 0) break;
    }
  };
  if (params > 0) walk(walk, 0);
  // Locked only to put the finished rows in place, so the walk does not hold up the store. With no
  // parameters the set becomes empty.
  Lock lock(dataLock_);
  combinations_ = std::move(rows);
}

std::vector<std::array<double, 30>> CStrategy::ParamCombinations() {
  Lock lock(dataLock_);
  // Returns a copy, which stays valid when a new range replaces the set.
  return combinations_;
}

// ---- QuantLink's frames ----

void CStrategy::OnOptimizeRangeFrame(const FrameHead&, const std::uint8_t* body, std::uint32_t bodyLength) {
  if (bodyLength < sizeof(OptimizeRangeBody)) {
    quant::DebugPrint("StrategyHost: OptimizeRange of %u bytes, dropped", bodyLength);
    return;
  }
  auto range = std::make_unique<OptimizeRangeBody>();
  std::memcpy(range.get(), body, sizeof *range);
  BuildParamCombinations(*range);
}

void CStrategy::OnServerStateFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t) {
  EachRecord<ServerStateRecord>(head, body, [&](ServerStateRecord& r) {
    // Terminated before OnServerState builds keys from it.
    r.UserNo[sizeof r.UserNo - 1] = 0;
    OnServerState(r);
  });
}

void CStrategy::OnSwitchUserFrame(const FrameHead&, const std::uint8_t* body, std::uint32_t bodyLength) {
  if (bodyLength < sizeof(SwitchUserRecord)) return;
  SwitchUserRecord r;
  std::memcpy(&r, body, sizeof r);
  const std::string user = FieldText(r.UserNo, 20), sign = FieldText(r.Sign, 20);
  std::string old;
  {
    Lock lock(dataLock_);
    if (!BatchMode()) QueueLogLine(quant::FormatString("switch user: %s", user.c_str()));
    PurgeAccount(user);
    // The former name is read before the slot is overwritten, because RenameAccountInStore needs
    // both. Only the first account and sign are replaced; other slots stay.
    old = KV_FIELD(config_, UserNo[0]);
    std::memset(config_.UserNo[0], 0, sizeof config_.UserNo[0]);
    std::memset(config_.Sign[0], 0, sizeof config_.Sign[0]);
    quant::CopyText(config_.UserNo[0], sizeof config_.UserNo[0], user);
    quant::CopyText(config_.Sign[0], sizeof config_.Sign[0], sign);
  }
  // Called after the lock block has ended, with the two names held in local strings.
  RenameAccountInStore(old, user);
  PublishTradePositions();
}

void CStrategy::OnFundsFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t) {
  EachRecord<StrategyMoneyRecord>(head, body, [&](const StrategyMoneyRecord& r) { StoreFunds(r); });
}

void CStrategy::OnOrderFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t) {
  // Answers load the store without raising events; only pushes can wake the strategy. The handlers
  // for fills, positions and exchange states keep the same rule.
  const bool push = head.ProtocolId == StrategyMsg::OrderPush;
  EachRecord<LiveOrderRecord>(head, body, [&](const LiveOrderRecord& r) {
    std::shared_ptr<LiveOrderRecord> stored = StoreOrder(r);
    // A push with neither a session nor an order number is stored but raises no event.
    if (push && (r.SessionId != 0 || r.OrderNo[0] != 0)) PostOrderEvent(stored);
  });
  // The notice comes once, with the frame whose Chain is 0, and also when that frame holds no
  // records.
  if (!push && head.Chain == 0)
    Notice(L"委托初始化完成！", L"委託初始化完成！", L"Order initialization completed!");
}

void CStrategy::OnFillFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t) {
  const bool push = head.ProtocolId == StrategyMsg::FillPush;
  EachRecord<StrategyFillRecord>(head, body, [&](const StrategyFillRecord& r) {
    std::shared_ptr<StrategyFillRecord> stored = StoreFill(r);
    // The record is stored even without the trigger bit, so a look-up finds it; the bit decides
    // only about the event.
    if (push && (TriggerWay() & kTriggerFill)) PostHeldEvent(kEventFill, stored, stored.get());
  });
  if (!push && head.Chain == 0)
    Notice(L"成交初始化完成！", L"成交初始化完成！", L"Filled initialization completed!");
}

void CStrategy::OnPositionFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t) {
  const bool push = head.ProtocolId == StrategyMsg::PositionPush;
  EachRecord<StrategyPositionRecord>(head, body, [&](const StrategyPositionRecord& r) {
    std::shared_ptr<StrategyPositionRecord> stored = StorePosition(r);
    if (push && (TriggerWay() & kTriggerPosition)) PostHeldEvent(kEventPosition, stored, stored.get());
  });
  if (!push && head.Chain == 0)
    Notice(L"持仓初始化完成！", L"持倉初始化完成！", L"Position initialization completed!");
}

void CStrategy::OnExchangeStateFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t) {
  const bool push = head.ProtocolId == StrategyMsg::ExchangeStatePush;
  EachRecord<ExchangeStateRecord>(head, body, [&](const ExchangeStateRecord& r) {
    std::shared_ptr<ExchangeStateRecord> stored = StoreExchangeState(r);
    if (push && (TriggerWay() & kTriggerExchangeState)) PostHeldEvent(kEventExchangeState, stored, stored.get());
  });
  if (!push && head.Chain == 0)
    Notice(L"市场状态初始化完成！", L"市場狀態初始化完成！", L"Market state initialization completed!");
}

void CStrategy::OnCalcParamFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t) {
  EachRecord<StrategyCalcParamRecord>(head, body, [&](const StrategyCalcParamRecord& r) { StoreCalcParam(r); });
}

}  // namespace korvane::strategyhost
