// ClientLink's trade, quote and client events on their way to the strategy
// units, and the subscription tables the units share: ClientLink is asked
// once per contract however many strategies use it.
//
// Every handler runs on one of ClientLink's reader threads, inside the lock
// of ClientLink's callback category, and holds the strategy-table lock while
// it calls units, so no unit ends while it is being called. A unit's sends
// wait at most 200 ms for room (CStrategyUnit::SendFrame).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DebugPrint.h"
#include "QuantEngine.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/PipeRecords.h"
#include "platform/Codepage.h"
#include "TimeText.h"
#include "unit/Fields.h"
#include "unit/Lifecycle.h"

namespace korvane::quantlink {
namespace {

using namespace fields;

static_assert(offsetof(TPositionData, PositionType) == 427 && offsetof(TLoginInfo, LoginState) == 115);

std::wstring Utf8Wide(const std::string& text) { return platform::ToWide(text, platform::kCodePageUtf8); }

// "会话号：%u，收到<what>数据应答" with "，为空" for an empty answer.
std::wstring AnswerLine(std::uint32_t request, const wchar_t* what, std::uint16_t count) {
  return L"会话号：" + std::to_wstring(request) + L"，收到" + what + L"数据应答" + (count == 0 ? L"，为空" : L"");
}

}  // namespace

// ---- Routing ----

std::vector<CStrategyUnit*> CQuantEngine::UnitsLocked() {
  std::vector<CStrategyUnit*> list;
  list.reserve(units_.size());
  for (auto& [id, unit] : units_) list.push_back(unit);
  return list;
}

CStrategyUnit* CQuantEngine::FindUnitByRequest(std::uint32_t request) {
  for (auto& [id, unit] : units_)
    if (unit->HoldsRequest(request)) return unit;
  return nullptr;
}

// ---- Insert answers that beat their unit's request entry ----
//
// ClientLink may answer an insert on its reader thread before InsertOrder
// has returned the request number to the unit, so before any unit holds
// it. Such an answer is kept for the unit's next record of that order.
// Every other order's answer (the trader's own orders, another plug-in's)
// also arrives with a number no unit holds, so an answer is kept only
// while some unit's insert is under way, and a kept answer is dropped once
// every insert that was under way when it arrived has entered its number
// and still no unit holds it: it can never be claimed. The table thus holds
// only answers of inserts racing their entry and answers a live unit will
// claim, whatever number of orders the trader places.

std::uint64_t CQuantEngine::BeginInsert() {
  std::lock_guard<std::mutex> lock(pendingLock_);
  insertsUnderWay_.insert(++lastInsertTicket_);
  return lastInsertTicket_;
}

void CQuantEngine::EndInsert(std::uint64_t ticket) {
  std::lock_guard<std::mutex> lock(pendingLock_);
  insertsUnderWay_.erase(ticket);
}

std::uint32_t CQuantEngine::TakePendingAnswer(std::uint32_t orderId, CStrategyUnit& unit) {
  std::lock_guard<std::mutex> lock(pendingLock_);
  auto found = pendingAnswers_.find(orderId);
  if (found == pendingAnswers_.end() || !unit.HoldsRequest(found->second.request)) return 0;
  const std::uint32_t request = found->second.request;
  pendingAnswers_.erase(found);
  return request;
}

void CQuantEngine::PrunePendingLocked() {
  const std::uint64_t oldestUnderWay = insertsUnderWay_.empty() ? UINT64_MAX : *insertsUnderWay_.begin();
  for (auto it = pendingAnswers_.begin(); it != pendingAnswers_.end();) {
    const bool mayYetBeEntered = it->second.lastTicket >= oldestUnderWay;
    const bool claimable = mayYetBeEntered || FindUnitByRequest(it->second.request) != nullptr;
    it = claimable ? std::next(it) : pendingAnswers_.erase(it);
  }
}

std::size_t CQuantEngine::PendingAnswerCount() {
  std::lock_guard<std::mutex> lock(pendingLock_);
  return pendingAnswers_.size();
}

// ---- IClientEventSpi ----

void CQuantEngine::OnStateChange(std::uint8_t step) {
  if (step != 5 && step != 10 && step != 11) return;
  lastQuoteStep_.store(step);
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  for (CStrategyUnit* unit : UnitsLocked()) unit->OnClientEvent(step);
}

// ---- ISwtTradeSpi ----

void CQuantEngine::OnLogin(const TLoginInfo* login) {
  if (login == nullptr || login->LoginState != 10) return;
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  for (CStrategyUnit* unit : UnitsLocked()) unit->RefreshLogins();
}

void CQuantEngine::OnUserInfo(const char*, const char*) {
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  for (CStrategyUnit* unit : UnitsLocked()) unit->RefreshLogins();
}

void CQuantEngine::OnOrder(const void* records, std::uint16_t count, std::uint32_t request, bool last) {
  quant::DebugPrint("CQuantEngine::OnOrder: uSid:%d, nCount:%d\n", static_cast<int>(request), static_cast<int>(count));
  const auto* orders = static_cast<const TOrderData*>(records);
  if (orders == nullptr) count = 0;
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  if (request != 0) {
    if (CStrategyUnit* unit = FindUnitByRequest(request)) {
      Log(AnswerLine(request, L"委托", count));
      unit->OnOrder(orders, count, request, last);
    }
    return;
  }
  // A push is a list of its own: each unit takes it as complete.
  for (CStrategyUnit* unit : UnitsLocked()) unit->OnOrder(orders, count, 0, true);
}

void CQuantEngine::OnOrderInsert(std::uint32_t orderId, std::uint32_t request, std::uint32_t error) {
  quant::DebugPrint("CQuantEngine::OnOrderInsert: OrderId: %d, uSid: %d\n", static_cast<int>(orderId),
                    static_cast<int>(request));
  Log(Utf8Wide(quant::FormatString("CQuantEngine::OnOrderInsert, orderId, %u, cltsid: %u, errcode: %d", orderId,
                                   request, static_cast<int>(error))));
  if (request == 0) return;
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  CStrategyUnit* unit = nullptr;
  {
    // Looked up under the pending lock: a unit cannot end its insert between
    // the look-up and the decision to keep the answer.
    std::lock_guard<std::mutex> pending(pendingLock_);
    unit = FindUnitByRequest(request);
    if (unit == nullptr) {
      PrunePendingLocked();
      // Under way: the answer may have beaten its unit's entry, and that
      // unit's next record of the order claims it. Otherwise the order is
      // none of a strategy's. A failed insert (order id 0) has no record to
      // claim it, and StrategyHost has no order to give its answer to.
      if (orderId != 0 && !insertsUnderWay_.empty()) pendingAnswers_.emplace(orderId, PendingAnswer{request, lastInsertTicket_});
      return;
    }
  }
  unit->OnOrderInsert(orderId, request, error);
}

void CQuantEngine::OnMatch(const void* records, std::uint16_t count, std::uint32_t request, bool last) {
  const auto* fills = static_cast<const TMatchData*>(records);
  if (fills == nullptr) count = 0;
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  if (request != 0) {
    if (CStrategyUnit* unit = FindUnitByRequest(request)) {
      Log(AnswerLine(request, L"成交", count));
      unit->OnMatch(fills, count, request, last);
    }
    return;
  }
  for (CStrategyUnit* unit : UnitsLocked()) unit->OnMatch(fills, count, 0, last);
}

void CQuantEngine::OnPosition(const void* records, std::uint16_t count, std::uint32_t request, bool last) {
  const auto* positions = static_cast<const TPositionData*>(records);
  if (positions == nullptr) count = 0;
  bool changed = false;
  {
    std::lock_guard<std::recursive_mutex> lock(tableLock_);
    if (request != 0) {
      if (CStrategyUnit* unit = FindUnitByRequest(request)) {
        Log(AnswerLine(request, L"持仓", count));
        changed = unit->OnPosition(positions, count, request, last);
      }
    } else {
      // Only the trade side's own positions ('T') are pushed on.
      if (count != 0 && positions[0].PositionType != 'T') return;
      for (CStrategyUnit* unit : UnitsLocked()) changed = unit->OnPosition(positions, count, 0, last) || changed;
    }
  }
  // The summaries: the subscription lock and then the position lock, one
  // after the other.
  bool summaryChanged = false;
  for (std::uint16_t i = 0; i < count; ++i) {
    const TPositionData& p = positions[i];
    if (!IsContractSubscribed(Field(p.ContractNo, sizeof p.ContractNo))) continue;
    if (!HasStrategyAccount(Field(p.UserNo, sizeof p.UserNo), Field(p.Sign, sizeof p.Sign))) continue;
    MergeAccountPosition(&p);
    summaryChanged = true;
  }
  if (!(request != 0 && !last) && summaryChanged) Raise(kQuantPositions, nullptr, nullptr);
  if (changed) Raise(kQuantInfo, nullptr, nullptr);
}

void CQuantEngine::OnExchangeState(const void* records, std::uint16_t count, std::uint32_t request, bool last) {
  const auto* states = static_cast<const std::uint8_t*>(records);
  if (states == nullptr) count = 0;
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  if (request != 0) {
    if (CStrategyUnit* unit = FindUnitByRequest(request)) {
      Log(AnswerLine(request, L"交易所状态", count));
      unit->OnExchangeState(states, count, request, last);
    }
    return;
  }
  for (CStrategyUnit* unit : UnitsLocked()) unit->OnExchangeState(states, count, 0, last);
}

void CQuantEngine::OnMoney(const void* records, std::uint16_t count, std::uint32_t request, bool last) {
  const auto* funds = static_cast<const TMoneyData*>(records);
  if (funds == nullptr) count = 0;
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  for (CStrategyUnit* unit : UnitsLocked()) unit->OnMoney(funds, count, request, last);
}

void CQuantEngine::OnCalcParam(const void* record, std::uint16_t count, std::uint32_t request, bool) {
  const auto* bytes = static_cast<const std::uint8_t*>(record);
  const bool present = bytes != nullptr && count != 0;
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  if (request != 0) {
    if (CStrategyUnit* unit = FindUnitByRequest(request)) unit->OnCalcParam(bytes, present, request);
    return;
  }
  for (CStrategyUnit* unit : UnitsLocked()) unit->OnCalcParam(bytes, present, 0);
}

// ---- ISwtQuoteSpi ----

void CQuantEngine::OnQuote(const void* record, std::uint32_t request) {
  if (record == nullptr) return;
  const auto* quote = static_cast<const std::uint8_t*>(record);
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  if (request != 0) {
    if (CStrategyUnit* unit = FindUnitByRequest(request)) unit->OnQuote(quote, request);
    return;
  }
  for (CStrategyUnit* unit : UnitsLocked()) unit->OnQuote(quote, 0);
}

void CQuantEngine::OnHisQuote(const char* key, const void* bars, std::uint16_t count, std::uint32_t request,
                              bool last) {
  if (key == nullptr) return;
  const auto* data = static_cast<const std::uint8_t*>(bars);
  if (data == nullptr) count = 0;
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  if (request != 0) {
    if (CStrategyUnit* unit = FindUnitByRequest(request)) unit->OnHisQuote(key, data, count, request, last);
    return;
  }
  for (CStrategyUnit* unit : UnitsLocked()) unit->OnHisQuote(key, data, count, 0, last);
}

// ---- Subscriptions ----

std::uint32_t CQuantEngine::AddQuoteInterest(const std::string& contract, std::uint32_t id) {
  if (contract.empty()) return 0;
  {
    std::lock_guard<std::mutex> lock(subLock_);
    quoteSubs_[contract].insert(id);
    if (link_ != nullptr) {
      TCodePair pair{};
      if (link_->GetVirtualContracts(contract.c_str(), &pair, 1, false) == 1 && pair.Value[0] != 0)
        relatedSubs_[Field(pair.Value, sizeof pair.Value)].insert(id);
      TSpreadDefEntry def{};
      if (link_->GetSpreadDefs(contract.c_str(), &def, 1, false, 'E') == 1) {
        const std::uint64_t legs = def.LegCount < 4 ? def.LegCount : 4;
        for (std::uint64_t i = 0; i < legs; ++i)
          if (def.Legs[i] != nullptr)
            relatedSubs_[Field(def.Legs[i]->ContractNo, sizeof def.Legs[i]->ContractNo)].insert(id);
      }
    }
  }
  if (link_ == nullptr) return 0;
  char code[101] = {};
  std::memcpy(code, contract.data(), contract.size() < 100 ? contract.size() : 100);
  std::uint32_t request = 0;
  link_->QrySnapshots(code, 1, static_cast<ISwtQuoteSpi*>(this), &request);
  return request;
}

void CQuantEngine::RemoveQuoteInterests(std::uint32_t id) {
  std::lock_guard<std::mutex> lock(subLock_);
  for (auto it = relatedSubs_.begin(); it != relatedSubs_.end();) {
    it->second.erase(id);
    it = it->second.empty() ? relatedSubs_.erase(it) : std::next(it);
  }
  for (auto it = quoteSubs_.begin(); it != quoteSubs_.end();) {
    if (it->second.erase(id) != 0 && it->second.empty()) {
      char code[101] = {};
      std::memcpy(code, it->first.data(), it->first.size() < 100 ? it->first.size() : 100);
      if (link_ != nullptr) link_->UnsubscribeQuote(code, 1, static_cast<ISwtQuoteSpi*>(this));
      it = quoteSubs_.erase(it);
    } else {
      it = it->second.empty() ? quoteSubs_.erase(it) : std::next(it);
    }
  }
}

std::uint32_t CQuantEngine::AddBarInterest(const std::uint8_t* request119, std::uint32_t id) {
  if (request119 == nullptr) return 0;
  const std::string contract = Field(reinterpret_cast<const char*>(request119), 101);
  const char kind = static_cast<char>(request119[101]);
  std::int32_t period;
  std::memcpy(&period, request119 + 102, sizeof period);
  std::lock_guard<std::mutex> lock(subLock_);
  barSubs_[contract][kind][static_cast<std::uint32_t>(period)].insert(id);
  if (link_ == nullptr) return 0;
  std::uint32_t request = 0;
  link_->QryHisQuote(request119, static_cast<ISwtQuoteSpi*>(this), &request);
  if (request != 0) barRequests_[request] = {kind, period};
  return request;
}

bool CQuantEngine::BarRequestSeries(std::uint32_t request, char* kind, std::int32_t* period) {
  std::lock_guard<std::mutex> lock(subLock_);
  auto found = barRequests_.find(request);
  if (found == barRequests_.end()) return false;
  *kind = found->second.first;
  *period = found->second.second;
  return true;
}

void CQuantEngine::RemoveBarInterest(const std::uint8_t* request119, std::uint32_t id) {
  if (request119 == nullptr) return;
  const std::string contract = Field(reinterpret_cast<const char*>(request119), 101);
  const char kind = static_cast<char>(request119[101]);
  std::int32_t period;
  std::memcpy(&period, request119 + 102, sizeof period);
  std::lock_guard<std::mutex> lock(subLock_);
  auto c = barSubs_.find(contract);
  if (c == barSubs_.end()) return;
  auto k = c->second.find(kind);
  if (k == c->second.end()) return;
  auto p = k->second.find(static_cast<std::uint32_t>(period));
  if (p == k->second.end()) return;
  p->second.erase(id);
  if (p->second.empty()) k->second.erase(p);
  if (k->second.empty()) c->second.erase(k);
  if (c->second.empty()) {
    barSubs_.erase(c);
    if (link_ != nullptr) link_->UnsubscribeHisQuote(contract.c_str(), static_cast<ISwtQuoteSpi*>(this));
  }
}

void CQuantEngine::AddQuoteSubscription(const std::string& contract, std::uint32_t id) {
  std::lock_guard<std::mutex> lock(subLock_);
  quoteSubs_[contract].insert(id);
}

void CQuantEngine::AddBarSubscription(const std::string& contract, char kind, std::uint32_t period,
                                      std::uint32_t id) {
  std::lock_guard<std::mutex> lock(subLock_);
  barSubs_[contract][kind][period].insert(id);
}

void CQuantEngine::RemoveStrategySubscriptions(std::uint32_t id) {
  RemoveQuoteInterests(id);
  std::lock_guard<std::mutex> lock(subLock_);
  for (auto c = barSubs_.begin(); c != barSubs_.end();) {
    bool held = false;
    for (auto k = c->second.begin(); k != c->second.end();) {
      for (auto p = k->second.begin(); p != k->second.end();) {
        held = p->second.erase(id) != 0 || held;
        p = p->second.empty() ? k->second.erase(p) : std::next(p);
      }
      k = k->second.empty() ? c->second.erase(k) : std::next(k);
    }
    if (c->second.empty()) {
      if (held && link_ != nullptr) link_->UnsubscribeHisQuote(c->first.c_str(), static_cast<ISwtQuoteSpi*>(this));
      c = barSubs_.erase(c);
    } else {
      ++c;
    }
  }
}

// ---- Slots of the units' requests ----

std::int32_t CQuantEngine::QueryReport(std::uint32_t id, char letter) {
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  CStrategyUnit* unit = FindUnit(id);
  return unit == nullptr ? 0 : unit->QueryReport(letter);
}

std::int32_t CQuantEngine::SwitchAccount(std::uint32_t id, const char* userNo, const char* sign) {
  std::lock_guard<std::recursive_mutex> lock(tableLock_);
  CStrategyUnit* unit = FindUnit(id);
  return unit == nullptr ? 0 : unit->SwitchAccount(userNo != nullptr ? userNo : "", sign != nullptr ? sign : "");
}

}  // namespace korvane::quantlink
