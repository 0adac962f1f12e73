/*
 * Copies a contract's commodity by value; CopyContractCommodity looks the contract up, then leaves
 * the copying to CopyCommodity.
 */
#include "CommodityCopy.h"

#include <cstring>

#include "korvane/ClientLinkApi.h"

namespace autoorder {

TCommodityCopy CopyCommodity(const korvane::TCommodityEntry* entry) {
  TCommodityCopy copy;
  if (entry == nullptr) return copy;
  copy.Core = entry->Core;
  // One byte less than the array is copied into zeroed memory, so a 10-character number still ends
  // in a zero.
  if (entry->Exchange != nullptr)
    std::strncpy(copy.ExchangeNo, entry->Exchange->Info.ExchangeNo, sizeof copy.ExchangeNo - 1);
  return copy;
}

bool CopyContractCommodity(korvane::IClientLink* link, const char* contract, TCommodityCopy& out) {
  out = TCommodityCopy();
  if (link == nullptr || contract == nullptr || contract[0] == '\0') return false;
  const korvane::TContractEntry* entry = nullptr;
  if (link->GetContracts("", contract, &entry, 1, false) <= 0 || entry == nullptr) return false;
  out = CopyCommodity(entry->Commodity);
  return true;
}

}  // namespace autoorder
