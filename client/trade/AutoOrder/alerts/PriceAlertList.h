// The client's copy of the user's price alerts, as PriceWatch last told
// them: items in order of first arrival, at most one per contract, each
// with the name the window shows for it. Only the server's answers change
// the list; every access takes the list lock (the reader thread merges and
// removes, the UI thread reads copies).
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "korvane/PriceWatchApi.h"

namespace korvane {
class IClientLink;
}

namespace autoorder {

struct TPriceAlertItem {
  char Name[101];
  korvane::TPriceAlert Alert;
};

// A new record: texts empty, every condition unset, the flags 0,
// RepeatCount 0, Enabled 1.
korvane::TPriceAlert NewPriceAlert(const char* contractNo);
// No price, ratio or number condition set and neither limit flag.
bool NoConditionRemains(const korvane::TPriceAlert& alert);
// The name of a new item (UTF-8): a spread's display name, an id with '-'
// or '/' itself, otherwise the contract's code; at most 100 bytes, cut at a
// character boundary.
std::string AlertItemName(korvane::IClientLink* link, const char* contractNo);
// The UTF-8 text cut to at most `bytes` bytes at a character boundary.
std::string CutUtf8(const std::string& text, std::size_t bytes);

class PriceAlertList {
 public:
  // Replaces the record of a listed contract (its name and place stay) or
  // appends an item named by AlertItemName.
  void Merge(const korvane::TPriceAlert* records, int count, korvane::IClientLink* link);
  // Removes every item of the contract; the number removed.
  int Remove(const char* contractNo);
  // The contract's record copied; false (out untouched) when it has none.
  bool Find(const char* contractNo, korvane::TPriceAlert& out) const;
  std::vector<TPriceAlertItem> Snapshot() const;
  std::size_t Size() const;
  void Clear();

 private:
  mutable std::mutex lock_;
  std::vector<TPriceAlertItem> items_;
};

}  // namespace autoorder
