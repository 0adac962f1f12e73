// Position synchronisation: for every summary whose account is logged in and
// whose real position differs from what its strategies hold, the orders
// that bring the account in line (a close for an excess, an open for a gap
// unless only closes are wanted). Each is a real order: each is logged.
#include <cstring>
#include <map>
#include <vector>

#include "engine/QuantEngine.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/PipeRecords.h"
#include "unit/Fields.h"

namespace korvane::quantlink {
namespace {

using fields::Field;

// ClientLink's 357-byte order request and its 80-byte extension, by offset.
constexpr std::size_t kReqSize = 437;
constexpr std::size_t kOrdUser = 0, kOrdSign = 21, kOrdContract = 42, kOrdSource = 143, kOrdType = 144,
                      kOrdWay = 145, kOrdDirect = 167, kOrdOffset = 168, kOrdHedge = 169, kOrdQty = 178,
                      kOrdStrategy = 279, kExtKind = 357, kExtPriceWord = 361, kExtPriceKind = 429,
                      kExtPriceValue = 433;

bool AccountLoggedIn(IClientLink& link, const std::string& user, const std::string& sign) {
  if (user.empty() || sign.empty()) return false;
  const void* found = nullptr;
  if (link.GetUsers(user.c_str(), sign.c_str(), &found, 1, false) != 1 || found == nullptr) return false;
  const auto* record = static_cast<const TUserRecord*>(found);
  if (Field(record->User, sizeof record->User) != user || Field(record->Sign, sizeof record->Sign) != sign)
    return false;
  return record->Login != nullptr && record->Login->IsReady != 0;
}

std::vector<std::uint8_t> OrderRequest(const PositionSummary& s, char direct, char offset, std::uint32_t qty,
                                       const PositionSyncSettings& settings) {
  std::vector<std::uint8_t> r(kReqSize, 0);
  auto put = [&](std::size_t at, const char* text, std::size_t size) {
    std::memcpy(&r[at], text, strnlen(text, size));
  };
  put(kOrdUser, s.UserNo, sizeof s.UserNo);
  put(kOrdSign, s.Sign, sizeof s.Sign);
  put(kOrdContract, s.ContractNo, sizeof s.ContractNo);
  const std::int32_t priceKind = settings.PriceKind, priceValue = settings.PriceValue;
  r[kOrdSource] = 'S';
  r[kOrdType] = priceKind == 3 ? '1' : '2';
  r[kOrdWay] = '0';
  r[kOrdDirect] = static_cast<std::uint8_t>(direct);
  r[kOrdOffset] = static_cast<std::uint8_t>(offset);
  r[kOrdHedge] = static_cast<std::uint8_t>(s.Hedge);
  std::memcpy(&r[kOrdQty], &qty, 4);
  for (std::size_t at : {182, 195, 225, 226, 227, 280}) r[at] = 'N';
  r[kOrdStrategy] = 'D';
  const std::uint32_t kind = 128, word = priceKind == 3 ? 0 : 8;
  std::memcpy(&r[kExtKind], &kind, 4);
  std::memcpy(&r[kExtPriceWord], &word, 4);
  std::memcpy(&r[kExtPriceKind], &priceKind, 4);
  std::memcpy(&r[kExtPriceValue], &priceValue, 4);
  return r;
}

}  // namespace

int CQuantEngine::SyncPositions(const PositionSyncSettings* settings, bool enabled) {
  if (!enabled || settings == nullptr || link_ == nullptr) return 0;
  const PositionSyncSettings copy = *settings;
  std::map<std::string, PositionSummary> summaries;
  {
    std::lock_guard<std::mutex> lock(positionLock_);
    summaries = summaries_;
  }
  // ClientLink is called outside the position lock.
  for (const auto& [key, s] : summaries) {
    const std::string user = Field(s.UserNo, sizeof s.UserNo), sign = Field(s.Sign, sizeof s.Sign);
    const std::string contract = Field(s.ContractNo, sizeof s.ContractNo);
    if (!AccountLoggedIn(*link_, user, sign)) continue;
    const std::uint32_t accountLong = s.AccountLong, accountShort = s.AccountShort;
    const std::uint32_t strategyLong = s.StrategyLong, strategyShort = s.StrategyShort;
    if (accountLong == strategyLong && accountShort == strategyShort) continue;
    const TContractEntry* entry = nullptr;
    if (contract.empty() || link_->GetContracts("", contract.c_str(), &entry, 1, false) != 1 || entry == nullptr ||
        entry->Commodity == nullptr || Field(entry->ContractNo, sizeof entry->ContractNo) != contract)
      continue;
    const char cover = entry->Commodity->Core.CoverMode;
    if (cover != 'C' && cover != 'T') continue;
    auto send = [&](char direct, char offset, std::uint32_t qty) {
      const std::vector<std::uint8_t> request = OrderRequest(s, direct, offset, qty, copy);
      std::uint32_t requestId = 0;
      const int result = link_->InsertOrderEx(request.data(), &requestId);
      Log(fields::Wide("SyncPositions: " + user + " " + contract + " " + std::string(1, direct) +
                       std::string(1, offset) + " " + std::to_string(qty) + " (" + std::to_string(result) + ")"));
    };
    if (accountLong > strategyLong)
      send('S', 'C', accountLong - strategyLong);
    else if (accountLong < strategyLong && copy.CloseOnly == 0)
      send('B', 'O', strategyLong - accountLong);
    if (accountShort > strategyShort)
      send('B', 'C', accountShort - strategyShort);
    else if (accountShort < strategyShort && copy.CloseOnly == 0)
      send('S', 'O', strategyShort - accountShort);
  }
  return 0;
}

}  // namespace korvane::quantlink
