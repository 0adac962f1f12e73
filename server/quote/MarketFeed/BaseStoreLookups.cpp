// Lookups of the base-data store: counts, finds and pages of exchanges,
// commodities, contracts, currencies, option series, virtual contracts,
// strike texts and the exchanges' spreads.
#include "BaseData.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "FixedText.h"
#include "Paging.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;
using namespace korvane;

std::size_t TBaseStore::ExchangeCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return exchanges_.size();
}
std::size_t TBaseStore::CommodityCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return commodities_.size();
}
std::size_t TBaseStore::ContractCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return contracts_.size();
}
std::size_t TBaseStore::CurrencyCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return currencies_.size();
}

TContractEntry* TBaseStore::FindEntry(const std::string& code) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = contracts_.find(code);
  return it == contracts_.end() ? nullptr : it->second.get();
}

const TContract* TBaseStore::FindContract(const std::string& code) const {
  const TContractEntry* e = FindEntry(code);
  return e == nullptr ? nullptr : &e->contract;
}

const TCommodity* TBaseStore::FindCommodity(const std::string& code) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  const TCommodityEntry* e = CommodityLocked(code);
  return e == nullptr ? nullptr : &e->commodity;
}

bool TBaseStore::ContractName(const std::string& code, std::string* name) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = names_.find(code);
  if (it == names_.end()) return false;
  *name = it->second;
  return true;
}

int TBaseStore::GetExchanges(const char* fromKey, const TExchange** out, int max, bool next) const {
  if (out == nullptr) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return PageOf(exchanges_, fromKey, max, next, [&](int i, const auto& e) { out[i] = &e->exchange; });
}

int TBaseStore::GetCommodityCount(const char* exchangeNo) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  if (exchangeNo == nullptr || exchangeNo[0] == 0) return static_cast<int>(commodities_.size());
  auto it = exchanges_.find(exchangeNo);
  return it == exchanges_.end() ? 0 : static_cast<int>(it->second->commodities.size());
}

int TBaseStore::GetCommodities(const char* exchangeNo, const char* fromKey, const TCommodity** out, int max,
                               bool next) const {
  if (out == nullptr) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  if (exchangeNo == nullptr || exchangeNo[0] == 0)
    return PageOf(commodities_, fromKey, max, next, [&](int i, const auto& e) { out[i] = &e->commodity; });
  auto ex = exchanges_.find(exchangeNo);
  if (ex == exchanges_.end()) return 0;
  return PageOf(ex->second->commodities, fromKey, max, next, [&](int i, const auto& e) { out[i] = &e->commodity; });
}

int TBaseStore::GetContractCount(const char* commodityNo) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  if (commodityNo == nullptr || commodityNo[0] == 0) return static_cast<int>(contracts_.size());
  const TCommodityEntry* c = CommodityLocked(commodityNo);
  return c == nullptr ? 0 : c->commodity.ContractCount;
}

int TBaseStore::GetContracts(const char* commodityNo, const char* fromKey, const TContract** out, int max,
                             bool next) const {
  if (out == nullptr || max <= 0) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  const TCommodityEntry* commodity =
      commodityNo != nullptr && commodityNo[0] != 0 ? CommodityLocked(commodityNo) : nullptr;
  if (commodityNo != nullptr && commodityNo[0] != 0 && commodity == nullptr) return 0;
  if (commodity != nullptr) {
    // "SPD" spreads stand under their legs' codes: their own index.
    auto own = spdContracts_.find(commodity->commodity.Core.CommodityNo);
    if (own != spdContracts_.end()) {
      auto at = own->second.begin();
      if (fromKey != nullptr && fromKey[0] != 0) {
        at = own->second.find(FixedText(fromKey, 100));
        if (at == own->second.end()) return 0;
        if (next) ++at;
      }
      int n = 0;
      for (; at != own->second.end() && n < max; ++at) {
        out[n++] = &contracts_.find(*at)->second->contract;
        if (!next) break;
      }
      return n;
    }
  }
  auto it = contracts_.begin();
  if (fromKey != nullptr && fromKey[0] != 0) {
    it = contracts_.find(fromKey);
    if (it == contracts_.end()) return 0;
    if (next) ++it;
  } else if (commodity != nullptr) {
    it = contracts_.lower_bound(std::string(commodity->commodity.Core.CommodityNo) + "|");
  }
  int n = 0;
  for (; it != contracts_.end() && n < max; ++it) {
    const TCommodity* own = it->second->contract.Commodity;
    if (commodity != nullptr) {
      if (own->Core.CommodityType != commodity->commodity.Core.CommodityType) continue;
      if (own != &commodity->commodity) break;
    }
    out[n++] = &it->second->contract;
    if (!next) break;
  }
  return n;
}

int TBaseStore::GetCurrencies(const char* fromKey, TCurrency* out, int max, bool next) const {
  if (out == nullptr) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return PageOf(currencies_, fromKey, max, next, [&](int i, const auto& c) { out[i] = *c; });
}

int TBaseStore::GetOptionSeriesCount(const char* commodityNo) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  if (commodityNo == nullptr || commodityNo[0] == 0) return static_cast<int>(series_.size());
  const TCommodityEntry* c = CommodityLocked(commodityNo);
  return c == nullptr ? 0 : c->commodity.SeriesCount;
}

int TBaseStore::GetOptionSeries(const char* commodityNo, const char* fromKey, const TOptionSeries** out, int max,
                                bool next) const {
  if (out == nullptr || max <= 0) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  std::string prefix;
  if (commodityNo != nullptr && commodityNo[0] != 0) {
    if (!optionCommodities_.count(commodityNo)) return 0;
    prefix = std::string(commodityNo) + "|";
  }
  auto it = series_.begin();
  if (fromKey != nullptr && fromKey[0] != 0) {
    it = series_.find(fromKey);
    if (it == series_.end()) return 0;
    if (next) ++it;
  } else if (!prefix.empty()) {
    it = series_.lower_bound(prefix);
  }
  int n = 0;
  for (; it != series_.end() && n < max; ++it) {
    if (!prefix.empty() && it->first.compare(0, prefix.size(), prefix) != 0) break;
    out[n++] = &it->second->series;
    if (!next) break;
  }
  return n;
}

int TBaseStore::GetStrikeCount(const char* seriesNo) const {
  if (seriesNo == nullptr) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = series_.find(seriesNo);
  return it == series_.end() ? 0 : static_cast<int>(it->second->strikeList.size());
}

int TBaseStore::GetStrikes(const char* seriesNo, int first, const TStrike** out, int max) const {
  if (seriesNo == nullptr || out == nullptr || first < 0 || max <= 0) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = series_.find(seriesNo);
  if (it == series_.end()) return 0;
  const auto& list = it->second->strikeList;
  int n = 0;
  for (std::size_t i = static_cast<std::size_t>(first); i < list.size() && n < max; ++i) out[n++] = list[i];
  return n;
}

int TBaseStore::GetOptionUnderlying(const char* seriesNo, const TContract** out) const {
  if (seriesNo == nullptr || out == nullptr) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = series_.find(seriesNo);
  if (it == series_.end() || it->second->series.Underlying == nullptr) return 0;
  *out = it->second->series.Underlying;
  return 1;
}

bool TBaseStore::SeriesTerms(const char* seriesNo, int* days, char* style) const {
  if (seriesNo == nullptr) return false;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = series_.find(FixedText(seriesNo, 50));
  if (it == series_.end()) return false;
  *days = it->second->series.ExpiryDays;
  *style = it->second->series.Commodity->Core.OptionStyle;
  return true;
}

const TContract* TBaseStore::UnderlyingOf(const TContract* option) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = underlyingOf_.find(option);
  return it == underlyingOf_.end() ? nullptr : it->second;
}

const TContract* TBaseStore::SetVirtual(const std::string& virtualCode, const std::string& realCode, bool* changed) {
  *changed = false;
  std::unique_lock<std::shared_mutex> lock(mutex_);
  auto v = contracts_.find(virtualCode);
  auto r = contracts_.find(realCode);
  if (v == contracts_.end() || r == contracts_.end()) return nullptr;
  auto [it, fresh] = virtual_.emplace(virtualCode, &r->second->contract);
  if (fresh || it->second == &r->second->contract) return it->second;
  it->second = &r->second->contract;
  *changed = true;
  return it->second;
}

const TContract* TBaseStore::FindVirtual(const std::string& virtualCode) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = virtual_.find(virtualCode);
  return it == virtual_.end() ? nullptr : it->second;
}

int TBaseStore::VirtualCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return static_cast<int>(virtual_.size());
}

int TBaseStore::GetVirtuals(const char* fromKey, TVirtualContract* out, int max, bool next) const {
  if (out == nullptr || max <= 0) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = virtual_.begin();
  if (fromKey != nullptr && fromKey[0] != 0) {
    it = virtual_.find(FixedText(fromKey, 100));
    if (it == virtual_.end()) return 0;
    if (next) ++it;
  }
  int n = 0;
  for (; it != virtual_.end() && n < max; ++it) {
    out[n] = TVirtualContract{};
    CopyFixedText(out[n].VirtualNo, sizeof out[n].VirtualNo, it->first);
    CopyFixedText(out[n].RealNo, sizeof out[n].RealNo, it->second->ContractNo);
    ++n;
    if (!next) break;
  }
  return n;
}

void TBaseStore::AddStrikeText(const std::string& optionCode, const std::string& text) {
  if (optionCode.empty()) return;
  std::unique_lock<std::shared_mutex> lock(mutex_);
  strikeTexts_.emplace(optionCode.substr(0, 100), text.substr(0, 10));
}

int TBaseStore::StrikeTextCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return static_cast<int>(strikeTexts_.size());
}

int TBaseStore::GetStrikeTexts(const char* fromKey, void* out112, int max, bool next) const {
  if (out112 == nullptr || max <= 0) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = strikeTexts_.begin();
  if (fromKey != nullptr && fromKey[0] != 0) {
    it = strikeTexts_.find(FixedText(fromKey, 100));
    if (it == strikeTexts_.end()) return 0;
    if (next) ++it;
  }
  int n = 0;
  for (auto* out = static_cast<char*>(out112); it != strikeTexts_.end() && n < max; ++it) {
    char* row = out + 112 * n++;
    std::memset(row, 0, 112);
    std::memcpy(row, it->first.data(), it->first.size());
    std::memcpy(row + 101, it->second.data(), it->second.size());
    if (!next) break;
  }
  return n;
}

void TBaseStore::BuildExchangeSpreads() {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  for (const auto& [code, entry] : contracts_) {
    const TCommodity& c = *entry->contract.Commodity;
    if (c.Core.CommodityType != 'S' || c.Exchange == nullptr || std::strcmp(c.Exchange->ExchangeNo, "SPD") == 0 ||
        c.Related[0] == nullptr || c.Related[1] == nullptr || exchangeSpreads_.count(code))
      continue;
    const std::string key = c.Core.CommodityNo;
    const std::string months = code.substr(key.size() + 1);
    const std::size_t bar = months.find('|');
    if (bar == std::string::npos) continue;
    const auto* a = static_cast<const TCommodity*>(c.Related[0]);
    const auto* b = static_cast<const TCommodity*>(c.Related[1]);
    auto legA = contracts_.find(std::string(a->Core.CommodityNo) + "|" + months.substr(0, bar));
    auto legB = contracts_.find(std::string(b->Core.CommodityNo) + "|" + months.substr(bar + 1));
    if (legA == contracts_.end() || legB == contracts_.end()) continue;
    TContractDetail d{};
    CopyFixedText(d.Name, sizeof d.Name, FixedText(c.Core.Name, sizeof c.Core.Name));
    CopyFixedText(d.ContractNo, sizeof d.ContractNo, code);
    d.Legs[0] = &legA->second->contract;
    d.Legs[1] = &legB->second->contract;
    d.LegQty[0] = c.Core.LegQuantities[0];
    d.LegQty[1] = c.Core.LegQuantities[1];
    d.LegDirect[0] = 'B';
    d.LegDirect[1] = c.Core.LegOperators[1] == '+' ? 'B' : 'S';
    d.LegCount = 2;
    d.Tick = c.Core.TickSize;
    d.Precision = c.Core.Precision;
    d.Kind = c.Core.CoverMode;
    CopyFixedText(d.Formula, sizeof d.Formula, "A-B");
    exchangeSpreads_.emplace(code, std::make_pair(d, entry.get()));
    const char op = c.Core.LegOperators[1] != 0 ? c.Core.LegOperators[1] : '-';
    AddSpreadTextLocked(code, legA->first + op + legB->first);
  }
}

bool TBaseStore::AddSpreadText(const std::string& code, const std::string& legsText) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  return AddSpreadTextLocked(code, legsText);
}

bool TBaseStore::AddSpreadTextLocked(const std::string& code, const std::string& legsText) {
  // Both travel as char[101]: a longer text would be cut into another code's.
  if (code.empty() || legsText.empty() || code.size() > 100 || legsText.size() > 100) return false;
  return spreadTexts_.emplace(code, legsText).second;
}

int TBaseStore::SpreadTextCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return static_cast<int>(spreadTexts_.size());
}

int TBaseStore::GetSpreadTexts(const char* fromKey, void* out202, int max, bool next) const {
  if (out202 == nullptr || max <= 0) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = spreadTexts_.begin();
  if (fromKey != nullptr && fromKey[0] != 0) {
    it = spreadTexts_.find(FixedText(fromKey, 100));
    if (it == spreadTexts_.end()) return 0;
    if (next) ++it;
  }
  int n = 0;
  for (auto* out = static_cast<char*>(out202); it != spreadTexts_.end() && n < max; ++it) {
    char* row = out + 202 * n++;
    std::memset(row, 0, 202);
    std::memcpy(row, it->first.data(), it->first.size());
    std::memcpy(row + 101, it->second.data(), it->second.size());
    if (!next) break;
  }
  return n;
}

int TBaseStore::ExchangeSpreadCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return static_cast<int>(exchangeSpreads_.size());
}

bool TBaseStore::HasExchangeSpread(const std::string& code) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return exchangeSpreads_.count(code) != 0;
}

int TBaseStore::CopyExchangeSpreads(const char* fromKey, TContractDetail* out, int max, bool next) const {
  if (out == nullptr || max <= 0) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = exchangeSpreads_.begin();
  if (fromKey != nullptr && fromKey[0] != 0) {
    it = exchangeSpreads_.find(FixedText(fromKey, 100));
    if (it == exchangeSpreads_.end()) return 0;
    if (next) ++it;
  }
  int n = 0;
  for (; it != exchangeSpreads_.end() && n < max; ++it) {
    out[n] = it->second.first;
    // The listed contract's snapshot once it has one.
    out[n].Snapshot = it->second.second->quoted.load(std::memory_order_acquire) ? it->second.second->contract.Snapshot
                                                                                : nullptr;
    ++n;
    if (!next) break;
  }
  return n;
}

}  // namespace marketfeed
