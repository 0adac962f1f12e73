#include "SelfSpreads.h"

#include <cstring>
#include <set>

#include "FixedText.h"

namespace marketfeed {

using korvane::text::FixedText;
using namespace korvane;

TContractDetail TSelfSpreadEntry::Detail() const {
  std::lock_guard<std::mutex> lock(quoteMutex);
  return detail;
}

bool TSelfSpreadEntry::CopyQuote(TQuoteSnapshot* out) const {
  std::lock_guard<std::mutex> lock(quoteMutex);
  if (!quoted) return false;
  if (out != nullptr) *out = snapshot;
  return true;
}

void TSelfSpreads::Store(std::shared_ptr<TSelfSpreadEntry> entry) {
  const std::string code = entry->detail.ContractNo;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = table_.find(code);
  if (it != table_.end()) {
    const TSelfSpreadEntry& old = *it->second;
    entry->detail.Kind = old.detail.Kind;
    {
      std::lock_guard<std::mutex> quote(old.quoteMutex);
      entry->snapshot = old.snapshot;
      entry->quoted = old.quoted;
    }
    if (entry->quoted) entry->detail.Snapshot = &entry->snapshot;
    for (auto l = legIndex_.begin(); l != legIndex_.end();) l = l->second == code ? legIndex_.erase(l) : std::next(l);
    if (!old.exchangeCode.empty()) byExchange_.erase(old.exchangeCode);
    retired_.push_back(it->second);
    it->second = entry;
  } else {
    table_.emplace(code, entry);
  }
  std::set<std::string> legs;
  for (std::uint64_t j = 0; j < entry->detail.LegCount && j < 4; ++j) legs.insert(entry->legCodes[j]);
  for (const std::string& leg : legs) legIndex_.emplace(leg, code);
  if (!entry->exchangeCode.empty()) byExchange_[entry->exchangeCode] = code;
}

bool TSelfSpreads::Remove(const std::string& code) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = table_.find(code);
  if (it == table_.end()) return false;
  for (auto l = legIndex_.begin(); l != legIndex_.end();) l = l->second == code ? legIndex_.erase(l) : std::next(l);
  for (auto e = byExchange_.begin(); e != byExchange_.end();) e = e->second == code ? byExchange_.erase(e) : std::next(e);
  retired_.push_back(it->second);
  table_.erase(it);
  return true;
}

std::shared_ptr<TSelfSpreadEntry> TSelfSpreads::Find(const std::string& code) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = table_.find(code);
  return it == table_.end() ? nullptr : it->second;
}

bool TSelfSpreads::Legs(const std::string& code, std::vector<std::string>* legs) const {
  const auto entry = Find(code);
  if (entry == nullptr || entry->detail.LegCount < 2) return false;
  legs->clear();
  for (std::uint64_t j = 0; j < entry->detail.LegCount && j < 4; ++j) legs->push_back(entry->legCodes[j]);
  if (entry->detail.LegCount == 2 && !entry->exchangeCode.empty()) legs->push_back(entry->exchangeCode);
  return true;
}

std::shared_ptr<TSelfSpreadEntry> TSelfSpreads::OfExchange(const std::string& exchangeCode) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto alias = byExchange_.find(exchangeCode);
  if (alias == byExchange_.end()) return nullptr;
  auto it = table_.find(alias->second);
  return it == table_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TSelfSpreadEntry>> TSelfSpreads::OfLeg(const std::string& leg) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::set<std::string> codes;
  const auto [from, to] = legIndex_.equal_range(leg);
  for (auto it = from; it != to; ++it) codes.insert(it->second);
  std::vector<std::shared_ptr<TSelfSpreadEntry>> out;
  for (const std::string& code : codes) {
    auto it = table_.find(code);
    if (it != table_.end()) out.push_back(it->second);
  }
  return out;
}

std::vector<std::shared_ptr<TSelfSpreadEntry>> TSelfSpreads::All() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<TSelfSpreadEntry>> out;
  for (const auto& [code, entry] : table_) out.push_back(entry);
  return out;
}

int TSelfSpreads::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(table_.size());
}

int TSelfSpreads::CopyDetails(const char* fromKey, TContractDetail* out, int max, bool next) const {
  if (out == nullptr || max <= 0) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = table_.begin();
  const std::string key = FixedText(fromKey, 100);
  if (!key.empty()) {
    it = table_.find(key);
    if (it == table_.end()) return 0;
    if (next) ++it;
  }
  int n = 0;
  for (; it != table_.end() && n < max; ++it) {
    out[n++] = it->second->Detail();
    if (!next) break;
  }
  return n;
}

}  // namespace marketfeed
