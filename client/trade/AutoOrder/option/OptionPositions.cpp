// The option panel's positions of the current series: ClientLink's position
// totals merged on the reader thread, handed to other plug-ins through the
// plug-in's API, and sent to the quote board as a strategy.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "Globals.h"
#include "OptionSendOrderCtrl.h"
#include "Palette.h"
#include "Utilities.h"
#include "korvane/PipeRecords.h"

namespace autoorder {

namespace {

// OnPosition casts the raw records straight to this struct, so a shifted field would read wrong
// bytes without any error. The build stops instead.
static_assert(offsetof(korvane::TPositionData, UserNo) == 51 && offsetof(korvane::TPositionData, Sign) == 72 &&
              offsetof(korvane::TPositionData, ContractNo) == 93 && offsetof(korvane::TPositionData, Direct) == 194 &&
              offsetof(korvane::TPositionData, Hedge) == 195 &&
              offsetof(korvane::TPositionData, PositionQty) == 292 &&
              offsetof(korvane::TPositionData, PositionType) == 427);

constexpr unsigned kPosSyncQuestion = 283;
constexpr int kPosSyncMaxItems = 8;

// The quantity field a total fills: speculation or hedge, long or short;
// null for another hedge value.
std::int32_t* QtyField(korvane::TOptionLegPosition& entry, char hedge, char direct) {
  if (hedge == 'T') return direct == 'S' ? &entry.QtyB : &entry.QtyA;
  if (hedge == 'B') return direct == 'S' ? &entry.QtyD : &entry.QtyC;
  return nullptr;
}

}  // namespace

// Copies the series and the chosen account under the lock, so that OnPosition can filter on the
// reader thread without touching the controls. The account text is read before the lock is taken.
void OptionSendOrderCtrl::ScopePositions() {
  const std::string user = WStringToGbk(ui_.account->GetCurText());
  std::lock_guard<std::mutex> guard(positionsLock_);
  positionsSeries_ = series_;
  positionsUser_ = user;
}

// ScopePositions takes and releases positionsLock_ itself. The mutex is not recursive, so calling
// it after the guard below would deadlock.
void OptionSendOrderCtrl::ClearPositions() {
  ScopePositions();
  std::lock_guard<std::mutex> guard(positionsLock_);
  positions_.clear();
}

void OptionSendOrderCtrl::OnPosition(const void* records, std::uint16_t count, std::uint32_t sequence, bool) {
  if (records == nullptr) return;
  std::string series;
  bool taken = false;
  {
    std::lock_guard<std::mutex> guard(positionsLock_);
    // Sequence 0 passes without matching a query; any other number must belong to the latest
    // query, which drops late answers for an earlier series or account.
    if (sequence != 0 && sequence != positionQueryId_) return;
    const auto* rows = static_cast<const korvane::TPositionData*>(records);
    for (std::uint16_t i = 0; i < count; ++i) {
      const korvane::TPositionData& row = rows[i];
      // Only totals are merged; anything else ends the whole call untold.
      if (row.PositionType != 'T') return;
      const std::string contract = FixedText(row.ContractNo);
      if (contract.rfind(positionsSeries_, 0) != 0 || FixedText(row.UserNo) != positionsUser_) continue;
      auto found = positions_.find(contract);
      if (found != positions_.end()) {
        korvane::TOptionLegPosition& entry = found->second;
        // The row holds a total, so it replaces the quantity and is never added: 5 followed by 3
        // leaves 3.
        if (std::int32_t* qty = QtyField(entry, row.Hedge, row.Direct)) *qty = row.PositionQty;
        // An entry lives only while one of its four quantities is nonzero, so a closed position
        // disappears from GetLegCount and GetLegs.
        if (entry.QtyA == 0 && entry.QtyB == 0 && entry.QtyC == 0 && entry.QtyD == 0) positions_.erase(found);
      } else {
        korvane::TOptionLegPosition entry{};
        std::memcpy(entry.UserNo, row.UserNo, sizeof entry.UserNo);
        std::memcpy(entry.Sign, row.Sign, sizeof entry.Sign);
        std::snprintf(entry.ContractNo, sizeof entry.ContractNo, "%s", contract.c_str());
        // The two copies above take raw bytes up to the size of the target, so the last byte is
        // forced to zero to end the text.
        entry.UserNo[sizeof entry.UserNo - 1] = '\0';
        entry.Sign[sizeof entry.Sign - 1] = '\0';
        if (std::int32_t* qty = QtyField(entry, row.Hedge, row.Direct)) *qty = row.PositionQty;
        positions_.emplace(contract, entry);
      }
      taken = true;
    }
    series = positionsSeries_;
  }
  // Told after the lock is released, because a listener that answers by calling GetLegs on this
  // thread would otherwise block on the same mutex.
  if (taken) NotifyOptionSpi(series.c_str());
}

int OptionSendOrderCtrl::GetLegCount() {
  std::lock_guard<std::mutex> guard(positionsLock_);
  return int(positions_.size());
}

int OptionSendOrderCtrl::GetLegs(korvane::TOptionLegPosition* out, int capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  std::lock_guard<std::mutex> guard(positionsLock_);
  int n = 0;
  // The map is sorted by contract, so a small capacity yields the first contracts in that order.
  for (auto it = positions_.begin(); it != positions_.end() && n < capacity; ++it) out[n++] = it->second;
  return n;
}

std::map<std::string, korvane::TOptionLegPosition> OptionSendOrderCtrl::Positions() const {
  std::lock_guard<std::mutex> guard(positionsLock_);
  return positions_;
}

int OptionSendOrderCtrl::PositionQty(const std::string& contract, char direct) const {
  std::lock_guard<std::mutex> guard(positionsLock_);
  auto found = positions_.find(contract);
  if (found == positions_.end()) return 0;
  const korvane::TOptionLegPosition& p = found->second;
  // Adds speculation and hedge in 64 bits, then takes the size without sign and caps it at the int
  // maximum. QtyA 3 and QtyC 2 give 5 for 'B'.
  const long long qty = direct == 'B' ? (long long)p.QtyA + p.QtyC : (long long)p.QtyB + p.QtyD;
  return int(std::min<long long>(qty < 0 ? -qty : qty, 0x7fffffff));
}

void OptionSendOrderCtrl::SendPositionSync() {
  std::string items;
  int n = 0;
  bool stopped = false;
  {
    std::lock_guard<std::mutex> guard(positionsLock_);
    const int priceType = priceType_;
    // Returns false only when a ninth positive quantity turns up; zero or negative ones are passed
    // over and use no place. One contract can fill two places: QtyA 2, QtyC 1 and QtyB 4 give a
    // 'B' item of 3 and an 'S' item of 4.
    auto add = [&](const std::string& contract, char direct, long long qty) {
      if (qty <= 0) return true;
      if (n == kPosSyncMaxItems) return false;
      char item[160] = {};
      std::snprintf(item, sizeof item, "%c&%s&%c&%lld&%d&%s;", 'Y', contract.c_str(), direct, qty, priceType, "0");
      items += item;
      ++n;
      return true;
    };
    for (const auto& [contract, p] : positions_) {
      if (!add(contract, 'B', (long long)p.QtyA + p.QtyC) || !add(contract, 'S', (long long)p.QtyB + p.QtyD)) {
        stopped = true;
        break;
      }
    }
  }
  // Asked with the lock free, since the box waits for the trader. A nonzero answer sends nothing;
  // zero goes on with the first eight items.
  if (stopped && ShowMsgBox(GetOwnerForm(), kPosSyncQuestion, 2) != 0) return;
  // While this is set, SetLegs builds new rows and fills them from PositionQty. That function
  // locks positionsLock_, so the command must run outside the block above.
  syncInProgress_ = true;
  Command("OptionSync", "PosSync&" + std::to_string(n) + ";" + items);
  syncInProgress_ = false;
}

}  // namespace autoorder
