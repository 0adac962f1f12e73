// The position tables: for every account, contract and hedge letter the
// account's real position beside the sum of what the strategies hold, the
// last report of each strategy per key, and the accounts the strategies
// use. All under the position lock.
#include <cstring>

#include "engine/QuantEngine.h"

namespace korvane::quantlink {
namespace {

std::string PosField(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

std::string SummaryKey(const PositionSummary& s) {
  return PosField(s.UserNo, sizeof s.UserNo) + "^" + PosField(s.Sign, sizeof s.Sign) + "^" +
         PosField(s.ContractNo, sizeof s.ContractNo) + "^" + std::string(1, s.Hedge);
}

std::uint32_t Less(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

void Recount(PositionSummary& s) {
  s.AccountQty = s.AccountLong + s.AccountShort;
  s.StrategyQty = s.StrategyLong + s.StrategyShort;
  s.Difference = static_cast<std::int32_t>(s.AccountQty) - static_cast<std::int32_t>(s.StrategyQty);
}

// Offsets of ClientLink's 457-byte position record.
constexpr std::size_t kPosUser = 51, kPosSign = 72, kPosContract = 93, kPosDirect = 194, kPosHedge = 195,
                      kPosQty = 292, kPosPrevQty = 296;

}  // namespace

std::uint32_t CQuantEngine::GetPositionSummaryCount() {
  std::lock_guard<std::mutex> lock(positionLock_);
  return static_cast<std::uint32_t>(summaries_.size());
}

std::uint32_t CQuantEngine::GetPositionSummaries(std::int32_t skip, PositionSummary* out, std::int32_t max) {
  if (out == nullptr || max <= 0) return 0;
  std::lock_guard<std::mutex> lock(positionLock_);
  std::uint32_t n = 0;
  std::int32_t passed = 0;
  for (const auto& [key, summary] : summaries_) {
    if (passed++ < skip) continue;
    if (n >= std::uint32_t(max)) break;
    out[n++] = summary;
  }
  return n;
}

void CQuantEngine::UpdateStrategyPosition(const StrategyInfo* info, const PositionSummary* given) {
  if (info == nullptr || given == nullptr) return;
  std::lock_guard<std::mutex> lock(positionLock_);
  const std::string key = SummaryKey(*given);
  auto& own = strategyPositions_[info->Status.StrategyId];
  auto oldIt = own.find(key);
  const PositionSummary* old = oldIt == own.end() ? nullptr : &oldIt->second;
  PositionSummary merged;
  auto found = summaries_.find(key);
  if (found != summaries_.end()) {
    PositionSummary& s = found->second;
    auto delta = [&](std::uint32_t now, std::uint32_t before) { return now - before; };
    s.StrategyLong += delta(given->StrategyLong, old ? old->StrategyLong : 0);
    s.StrategyShort += delta(given->StrategyShort, old ? old->StrategyShort : 0);
    s.StrategyLongToday += delta(given->StrategyLongToday, old ? old->StrategyLongToday : 0);
    s.StrategyShortToday += delta(given->StrategyShortToday, old ? old->StrategyShortToday : 0);
    s.StrategyQty = s.StrategyLong + s.StrategyShort;
    s.Difference = static_cast<std::int32_t>(s.AccountQty) - static_cast<std::int32_t>(s.StrategyQty);
    merged = s;
  } else {
    merged = *given;
    summaries_[key] = merged;
  }
  if (old != nullptr) {
    PositionSummary& mine = oldIt->second;
    mine.StrategyQty = given->StrategyQty;
    mine.StrategyLong = given->StrategyLong;
    mine.StrategyShort = given->StrategyShort;
    mine.StrategyLongToday = given->StrategyLongToday;
    mine.StrategyShortToday = given->StrategyShortToday;
  } else {
    own[key] = *given;
  }
  if (info->RunPhase == 'C') Raise(kQuantPositions, &info->Status, &merged);
}

void CQuantEngine::MergeAccountPosition(const void* record457) {
  if (record457 == nullptr) return;
  const auto* r = static_cast<const std::uint8_t*>(record457);
  PositionSummary key{};
  std::memcpy(key.UserNo, r + kPosUser, sizeof key.UserNo - 1);
  std::memcpy(key.Sign, r + kPosSign, sizeof key.Sign - 1);
  std::memcpy(key.ContractNo, r + kPosContract, sizeof key.ContractNo - 1);
  key.Hedge = static_cast<char>(r[kPosHedge]);
  const char direct = static_cast<char>(r[kPosDirect]);
  std::uint32_t qty, prev;
  std::memcpy(&qty, r + kPosQty, sizeof qty);
  std::memcpy(&prev, r + kPosPrevQty, sizeof prev);
  std::lock_guard<std::mutex> lock(positionLock_);
  auto [it, added] = summaries_.try_emplace(SummaryKey(key), key);
  PositionSummary& s = it->second;
  if (direct == 'B') {
    s.AccountLong = qty;
    s.AccountLongToday = Less(qty, prev);
  } else if (direct == 'S') {
    s.AccountShort = qty;
    s.AccountShortToday = Less(qty, prev);
  }
  Recount(s);
}

void CQuantEngine::DropStrategyPositions(std::uint32_t id) {
  bool none;
  {
    // Read before the position lock: no lock is taken inside it but the
    // subscription and callback locks.
    std::lock_guard<std::recursive_mutex> table(tableLock_);
    none = units_.empty();
  }
  {
    std::lock_guard<std::mutex> lock(positionLock_);
    auto own = strategyPositions_.find(id);
    if (own != strategyPositions_.end()) {
      for (const auto& [key, entry] : own->second) {
        auto found = summaries_.find(key);
        if (found == summaries_.end()) continue;
        PositionSummary& s = found->second;
        if (IsContractSubscribed(PosField(s.ContractNo, sizeof s.ContractNo))) {
          s.StrategyLong = Less(s.StrategyLong, entry.StrategyLong);
          s.StrategyShort = Less(s.StrategyShort, entry.StrategyShort);
          s.StrategyLongToday = Less(s.StrategyLongToday, entry.StrategyLongToday);
          s.StrategyShortToday = Less(s.StrategyShortToday, entry.StrategyShortToday);
          Recount(s);
        } else {
          summaries_.erase(found);
        }
      }
      strategyPositions_.erase(own);
    }
    if (none) {
      summaries_.clear();
      strategyPositions_.clear();
    }
  }
  Raise(kQuantPositions, nullptr, nullptr);
}

int CQuantEngine::AddStrategyAccount(const std::string& user, const std::string& sign, std::uint32_t id) {
  std::lock_guard<std::mutex> lock(positionLock_);
  strategyAccounts_[user + "^" + sign].insert(id);
  return 0;
}

void CQuantEngine::RemoveStrategyAccounts(std::uint32_t id) {
  std::lock_guard<std::mutex> lock(positionLock_);
  for (auto it = strategyAccounts_.begin(); it != strategyAccounts_.end();) {
    it->second.erase(id);
    it = it->second.empty() ? strategyAccounts_.erase(it) : std::next(it);
  }
}

bool CQuantEngine::HasStrategyAccount(const std::string& user, const std::string& sign) {
  std::lock_guard<std::mutex> lock(positionLock_);
  return strategyAccounts_.count(user + "^" + sign) != 0;
}

// ---- Subscription tables ----

bool CQuantEngine::IsContractSubscribed(const std::string& contract) {
  std::lock_guard<std::mutex> lock(subLock_);
  return quoteSubs_.count(contract) != 0 || relatedSubs_.count(contract) != 0 || barSubs_.count(contract) != 0;
}

}  // namespace korvane::quantlink
