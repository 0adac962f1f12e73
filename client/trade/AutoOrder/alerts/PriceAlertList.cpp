/*
 * Creates blank alert records, names contracts for display, and keeps a mutex-guarded vector of
 * alerts that is searched linearly by contract number. Merge copies an incoming record, terminates
 * its key, then either overwrites the matching item or names and appends a new one. Naming asks
 * ClientLink for spread definitions first and falls back to the id or the contract code. Find and
 * Snapshot hand out copies, so a caller holds nothing inside the vector once the lock is released.
 */
#include "PriceAlertList.h"

#include <cstring>

#include "ContractCodes.h"
#include "Texts.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"

namespace autoorder {

namespace {

// The bound of 101 characters ends the comparison even when a key fills its buffer without a
// terminating zero.
bool SameKey(const char* a, const char* b) { return std::strncmp(a, b, 101) == 0; }

bool FindsSpread(korvane::IClientLink* link, const char* id, char kind) {
  korvane::TSpreadDefEntry entry{};
  return link->GetSpreadDefs(id, &entry, 1, false, kind) > 0;
}

}  // namespace

korvane::TPriceAlert NewPriceAlert(const char* contractNo) {
  korvane::TPriceAlert a;
  // Zeroing comes first: strncpy below copies at most one byte less than the field, so the last
  // byte stays zero and the number is terminated however long the input is.
  std::memset(&a, 0, sizeof a);
  if (contractNo != nullptr) std::strncpy(a.ContractNo, contractNo, sizeof a.ContractNo - 1);
  // Fields of the packed record are written by value, never through pointers.
  a.UpperPrice1 = a.LowerPrice1 = a.UpperPrice2 = a.LowerPrice2 = korvane::kAlertUnsetPrice;
  a.RiseRatio = a.FallRatio = korvane::kAlertUnsetPrice;
  a.Field110Above = a.Field110Below = a.Field17Above = a.Field17Below = korvane::kAlertUnsetPrice;
  a.Field19Above = a.Field19Below = korvane::kAlertUnsetPrice;
  a.LastVolume = a.TotalVolume = a.OpenIntAbove = a.OpenIntBelow = korvane::kAlertUnsetInt;
  a.Field18Above = a.Field20Above = korvane::kAlertUnsetInt;
  a.Enabled = 1;
  return a;
}

// Exact comparison is enough here because an unset field holds the very constant NewPriceAlert
// stored, not a computed value. RemovePriceAlert uses the answer to choose between deleting the
// alert and sending it again.
bool NoConditionRemains(const korvane::TPriceAlert& a) {
  for (double d : {a.UpperPrice1, a.LowerPrice1, a.UpperPrice2, a.LowerPrice2, a.RiseRatio, a.FallRatio,
                   a.Field110Above, a.Field110Below, a.Field17Above, a.Field17Below, a.Field19Above,
                   a.Field19Below})
    if (d != korvane::kAlertUnsetPrice) return false;
  for (std::int32_t i : {a.LastVolume, a.TotalVolume, a.OpenIntAbove, a.OpenIntBelow, a.Field18Above,
                         a.Field20Above})
    if (i != korvane::kAlertUnsetInt) return false;
  return a.LimitUp == 0 && a.LimitDown == 0;
}

std::string CutUtf8(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // With two three-byte characters and a limit of 4, text[4] is a continuation byte, so end steps
  // back to 3 and one whole character is kept.
  std::size_t end = bytes;
  // Back to the lead byte of the character that would be split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string AlertItemName(korvane::IClientLink* link, const char* contractNo) {
  std::string name;
  if (link != nullptr && (FindsSpread(link, contractNo, 'E') || FindsSpread(link, contractNo, 'S'))) {
    // ClientLink's names are GBK: the item keeps the shown text as UTF-8.
    bool found = false;
    const std::wstring shown = ContractDisplayName(link, contractNo, &found);
    if (found) name = WStringToUtf8(shown);
  }
  // Reached with an empty name when there is no link, the contract is no spread, or the display
  // name was not found.
  if (name.empty()) {
    if (std::strchr(contractNo, '-') != nullptr || std::strchr(contractNo, '/') != nullptr)
      name = contractNo;
    else
      ContractIdToCode(contractNo, name);
  }
  return CutUtf8(name, 100);
}

void PriceAlertList::Merge(const korvane::TPriceAlert* records, int count, korvane::IClientLink* link) {
  std::lock_guard<std::mutex> guard(lock_);
  for (int i = 0; records != nullptr && i < count; ++i) {
    // Working on a copy lets the terminator be forced without writing into the caller's records.
    korvane::TPriceAlert record = records[i];
    record.ContractNo[sizeof record.ContractNo - 1] = 0;
    bool replaced = false;
    for (TPriceAlertItem& item : items_) {
      if (SameKey(item.Alert.ContractNo, record.ContractNo)) {
        item.Alert = record;
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    TPriceAlertItem item{};
    // Runs while lock_ is held. The mutex is not recursive, so nothing called from here may come
    // back into this list.
    const std::string name = AlertItemName(link, record.ContractNo);
    std::strncpy(item.Name, name.c_str(), sizeof item.Name - 1);
    item.Alert = record;
    items_.push_back(item);
  }
}

int PriceAlertList::Remove(const char* contractNo) {
  std::lock_guard<std::mutex> guard(lock_);
  const std::size_t before = items_.size();
  std::erase_if(items_, [&](const TPriceAlertItem& item) { return SameKey(item.Alert.ContractNo, contractNo); });
  return int(before - items_.size());
}

bool PriceAlertList::Find(const char* contractNo, korvane::TPriceAlert& out) const {
  std::lock_guard<std::mutex> guard(lock_);
  for (const TPriceAlertItem& item : items_) {
    if (SameKey(item.Alert.ContractNo, contractNo)) {
      out = item.Alert;
      return true;
    }
  }
  return false;
}

std::vector<TPriceAlertItem> PriceAlertList::Snapshot() const {
  std::lock_guard<std::mutex> guard(lock_);
  return items_;
}

std::size_t PriceAlertList::Size() const {
  std::lock_guard<std::mutex> guard(lock_);
  return items_.size();
}

void PriceAlertList::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  items_.clear();
}

}  // namespace autoorder
