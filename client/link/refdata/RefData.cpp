// Loading and reading of the reference tables.
#include "RefData.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Paging.h"

namespace clientlink {
using namespace korvane;
namespace {

using Shared = std::shared_lock<std::shared_mutex>;
using Unique = std::unique_lock<std::shared_mutex>;

int TypeBit(char type) {
  switch (type) {
    case 'F': return 1;
    case 'O': return 2;
    case 'S': return 4;
    case 'Z': return 8;
    case 'A': return 16;
    case 'B': return 32;
    default: return 0;
  }
}

// Copies a text-to-text table as pairs.
int PagePairs(const std::map<std::string, std::string, std::less<>>& m, const char* fromKey, TCodePair* out,
              int max, bool next) {
  if (!out) return 0;
  return PageEntries(m, fromKey, max, next, [&](const auto& kv, int i) {
    PutText(out[i].Code, kv.first);
    PutText(out[i].Value, kv.second);
  });
}

std::string AddressKey(std::string_view a, std::string_view b) {
  std::string key(a);
  key.push_back('_');
  key.append(b);
  return key;
}

}  // namespace

std::string_view CommodityInfoCurrency(const TCommodityInfo& rec) {
  const char* p = reinterpret_cast<const char*>(&rec);
  return std::string_view(p, strnlen(p, 11));
}

std::string_view CommodityInfoExchange(const TCommodityInfo& rec) {
  const char* p = reinterpret_cast<const char*>(&rec) + 11;
  return std::string_view(p, strnlen(p, 11));
}

TRefData::TRefData() = default;

void TRefData::SetLanguage(std::uint16_t languageId) {
  SetLanguageIndex(languageId == 1028 ? 1 : languageId == 1033 ? 2 : 0);
}

// ---- Quote base data -------------------------------------------------------

void TRefData::AddCurrency(const TCurrency& rec) {
  Unique g(lock_);
  currencies_.try_emplace(std::string(Field(rec.CurrencyNo)), rec);
}

void TRefData::AddExchange(const TExchangeInfo& rec) {
  Unique g(lock_);
  auto [it, added] = exchanges_.try_emplace(std::string(Field(rec.ExchangeNo)));
  if (added) it->second.Info = rec;
}

void TRefData::AddCommodity(const TCommodityInfo& rec) {
  Unique g(lock_);
  const std::string key(Field(rec.Core.CommodityNo));
  if (commodities_.count(key)) return;
  TCommodityEntry e{};
  if (auto c = currencies_.find(CommodityInfoCurrency(rec)); c != currencies_.end()) e.Currency = &c->second;
  if (auto x = exchanges_.find(CommodityInfoExchange(rec)); x != exchanges_.end()) e.Exchange = &x->second;
  e.Core = rec.Core;
  const char kind = CoreUnderlyingKind(rec.Core);
  if (kind == 'S' || kind == 'I') {
    contractUnderlyings_.try_emplace(key, std::string(Field(rec.Related.ContractNo[0])));
  } else {
    for (int i = 0; i < 4; ++i) {
      const std::string_view related = Field(rec.Related.CommodityNo[i]);
      if (related.empty()) break;
      auto r = commodities_.find(related);
      e.Related[i] = r == commodities_.end() ? nullptr : &r->second;
    }
  }
  TCommodityEntry& stored = commodities_.emplace(key, e).first->second;
  if (stored.Exchange) stored.Exchange->Commodities.emplace(key, &stored);

  const std::size_t bar = key.find('|');
  if (bar != std::string::npos) {
    std::string maskKey(CommodityInfoExchange(rec));
    maskKey.push_back('^');
    if (bar + 3 <= key.size()) maskKey.append(key.substr(bar + 3));
    typeMasks_[maskKey] |= TypeBit(rec.Core.CommodityType);
  }
}

void TRefData::AddContract(const TContractInfo& rec) {
  Unique g(lock_);
  const std::string code(Field(rec.ContractNo));
  if (contracts_.count(code)) return;
  auto c = commodities_.find(Field(rec.CommodityNo));
  if (c == commodities_.end()) return;
  TContractEntry e{};
  e.Commodity = &c->second;
  PutText(e.ContractNo, code);
  const TContractEntry& stored = contracts_.emplace(code, e).first->second;
  ++c->second.ContractCount;
  if (c->second.Exchange && Field(c->second.Exchange->Info.ExchangeNo) == "SPD")
    spreadContracts_[c->first].emplace(code, &stored);
}

void TRefData::AddContractName(const TCodePair& rec) {
  Unique g(lock_);
  contractNames_.try_emplace(std::string(Field(rec.Code)), std::string(Field(rec.Value)));
}

TVirtualChange TRefData::UpdateVirtualContract(const TCodePair& rec) {
  Unique g(lock_);
  TVirtualChange change;
  const TContractEntry* target = FindContract(Field(rec.Value));
  auto [it, added] = virtualContracts_.try_emplace(std::string(Field(rec.Code)), target);
  if (added) return change;
  change.Old = it->second;
  change.New = target;
  if (it->second == target) return change;
  it->second = target;
  change.Changed = true;
  if (change.Old) change.OldCode = change.Old->ContractNo;
  if (target) change.NewCode = target->ContractNo;
  return change;
}

void TRefData::AddSpreadContractCode(const TCodePair& rec) {
  Unique g(lock_);
  spreadCodes_.try_emplace(std::string(Field(rec.Code)), std::string(Field(rec.Value)));
}

void TRefData::AddCommodityMap(const TCommodityMapPair& rec) {
  Unique g(lock_);
  commodityMap_.try_emplace(std::string(Field(rec.CommodityNo)), std::string(Field(rec.MappedNo)));
}

void TRefData::AddOptionContractCode(const TCodePair& rec) {
  Unique g(lock_);
  optionCodes_.try_emplace(std::string(Field(rec.Code)), std::string(Field(rec.Value)));
}

void TRefData::AddOptionStrike(const TStrikeTextRow& rec) {
  Unique g(lock_);
  optionStrikes_.try_emplace(std::string(Field(rec.ContractNo)), std::string(Field(rec.StrikeText)));
}

// ---- Access lists ----------------------------------------------------------

void TRefData::AddQuoteAddress(const TQuoteAddr& rec) {
  Unique g(lock_);
  quoteAddresses_.try_emplace(AddressKey(Field(rec.CompanyNo), Field(rec.ClientUser)), rec);
}

void TRefData::AddTradeAddress(const TSiteInfo& rec) {
  Unique g(lock_);
  tradeAddresses_.try_emplace(AddressKey(Field(rec.CompanyNo), Field(rec.SiteAddrNo)), rec);
}

void TRefData::AddPlate(const TPlateInfo& rec) {
  Unique g(lock_);
  auto [it, added] = plates_.try_emplace(std::string(Field(rec.Data)));
  if (!added) return;
  it->second.Info = rec;
  plateOrder_.push_back(&it->second);
}

void TRefData::AddPlateContract(const TPlateContract& rec) {
  Unique g(lock_);
  auto it = plates_.find(Field(rec.Data));
  if (it == plates_.end()) return;
  it->second.Contracts.push_back(std::make_unique<TPlateContract>(rec));
}

void TRefData::AddConfigSwitch(const TConfigSwitch& rec) {
  Unique g(lock_);
  configSwitches_.try_emplace(std::string(Field(rec.Key)), rec);
}

void TRefData::AddCompany(const TCompanyInfo& rec) {
  Unique g(lock_);
  companies_.try_emplace(std::string(Field(rec.Data)), rec);
}

void TRefData::AddCommodityF10(const TCommodityF10& rec) {
  Unique g(lock_);
  f10_.try_emplace(std::string(Field(rec.CommodityKey)), rec);
}

void TRefData::ClearQuoteRights() {
  Unique g(lock_);
  quoteRights_.clear();
}

void TRefData::AddQuoteRight(std::string_view code) {
  Unique g(lock_);
  quoteRights_.emplace(code);
}

// ---- Getters -----------------------------------------------------------------

int TRefData::GetQuoteAddressCount() const {
  Shared g(lock_);
  return int(quoteAddresses_.size());
}

int TRefData::GetQuoteAddresses(const char* key1, const char* key2, TQuoteAddr* out, int max, bool next) const {
  if (!out) return 0;
  Shared g(lock_);
  std::string key;
  if (key1 && key2 && *key2) key = AddressKey(ArgText(key1), ArgText(key2));
  return PageTable(quoteAddresses_, key.c_str(), max, next, [&](const TQuoteAddr& a, int i) { out[i] = a; });
}

int TRefData::GetTradeAddressCount() const {
  Shared g(lock_);
  return int(tradeAddresses_.size());
}

int TRefData::GetTradeAddresses(const char* key1, const char* key2, TSiteInfo* out, int max, bool next) const {
  if (!out) return 0;
  Shared g(lock_);
  std::string key;
  if (key1 && *key1) key = AddressKey(ArgText(key1), ArgText(key2));
  return PageTable(tradeAddresses_, key.c_str(), max, next, [&](const TSiteInfo& a, int i) { out[i] = a; });
}

int TRefData::GetPlateCount() const {
  Shared g(lock_);
  return int(plateOrder_.size());
}

int TRefData::GetPlates(int start, const TPlateEntry** out, int max) const {
  if (!out || start < 0) return 0;
  Shared g(lock_);
  int n = 0;
  for (std::size_t i = std::size_t(start); i < plateOrder_.size() && n < max; ++i) out[n++] = plateOrder_[i];
  return n;
}

int TRefData::GetPlateContractCount(const char* plate) const {
  Shared g(lock_);
  auto it = plates_.find(ArgText(plate));
  return it == plates_.end() ? 0 : int(it->second.Contracts.size());
}

int TRefData::GetPlateContracts(const char* plate, int start, const TPlateContract** out, int max) const {
  if (!out || start < 0) return 0;
  Shared g(lock_);
  auto it = plates_.find(ArgText(plate));
  if (it == plates_.end()) return 0;
  const auto& items = it->second.Contracts;
  int n = 0;
  for (std::size_t i = std::size_t(start); i < items.size() && n < max; ++i) out[n++] = items[i].get();
  return n;
}

int TRefData::GetExchangeCount() const {
  Shared g(lock_);
  return int(exchanges_.size());
}

int TRefData::GetExchanges(const char* fromKey, const TExchangeEntry** out, int max, bool next) const {
  if (!out) return 0;
  Shared g(lock_);
  return PageTable(exchanges_, fromKey, max, next, [&](const TExchangeEntry& e, int i) { out[i] = &e; });
}

int TRefData::GetCommodityCount(const char* exchange) const {
  Shared g(lock_);
  if (ArgText(exchange).empty()) return int(commodities_.size());
  auto x = exchanges_.find(ArgText(exchange));
  return x == exchanges_.end() ? 0 : int(x->second.Commodities.size());
}

int TRefData::GetCommodities(const char* exchange, const char* fromKey, const TCommodityEntry** out, int max,
                             bool next) const {
  if (!out) return 0;
  Shared g(lock_);
  if (ArgText(exchange).empty())
    return PageTable(commodities_, fromKey, max, next, [&](const TCommodityEntry& e, int i) { out[i] = &e; });
  auto x = exchanges_.find(ArgText(exchange));
  if (x == exchanges_.end()) return 0;
  return PageTable(x->second.Commodities, fromKey, max, next,
                   [&](const TCommodityEntry* e, int i) { out[i] = e; });
}

int TRefData::GetContractCount(const char* commodity) const {
  Shared g(lock_);
  if (ArgText(commodity).empty()) return int(contracts_.size());
  const TCommodityEntry* c = FindCommodity(ArgText(commodity));
  return c ? int(c->ContractCount) : 0;
}

int TRefData::GetContracts(const char* commodity, const char* fromKey, const TContractEntry** out, int max,
                           bool next) const {
  if (!out || max <= 0) return 0;
  Shared g(lock_);
  const std::string_view comm = ArgText(commodity);
  const TCommodityEntry* c = nullptr;
  if (!comm.empty()) {
    c = FindCommodity(comm);
    if (!c) return 0;
    if (c->Exchange && Field(c->Exchange->Info.ExchangeNo) == "SPD") {
      auto s = spreadContracts_.find(comm);
      if (s == spreadContracts_.end()) return 0;
      return PageTable(s->second, fromKey, max, next, [&](const TContractEntry* e, int i) { out[i] = e; });
    }
  }
  auto it = contracts_.begin();
  if (fromKey && *fromKey) {
    it = contracts_.find(ArgText(fromKey));
    if (it == contracts_.end()) return 0;
    if (next) ++it;
  } else {
    if (fromKey && !next) return 0;
    if (c) it = contracts_.lower_bound(std::string(comm) + '|');
  }
  const int limit = next ? max : 1;
  int n = 0;
  for (; it != contracts_.end() && n < limit; ++it) {
    const TContractEntry& e = it->second;
    if (c && e.Commodity != c) {
      if (e.Commodity->Core.CommodityType != c->Core.CommodityType) continue;
      break;
    }
    out[n++] = &e;
  }
  return n;
}

const TContractEntry* TRefData::GetVirtualContract(const char* code) const {
  Shared g(lock_);
  auto it = virtualContracts_.find(ArgText(code));
  return it == virtualContracts_.end() ? nullptr : it->second;
}

int TRefData::GetOptionExchangeCount() const {
  Shared g(lock_);
  return int(optionExchanges_.size());
}

int TRefData::GetOptionExchanges(const char* fromKey, const TExchangeEntry** out, int max, bool next) const {
  if (!out) return 0;
  Shared g(lock_);
  return PageTable(optionExchanges_, fromKey, max, next, [&](const TExchangeEntry* e, int i) { out[i] = e; });
}

int TRefData::GetOptionCommodityCount(const char* exchange) const {
  Shared g(lock_);
  if (ArgText(exchange).empty()) return int(optionCommodities_.size());
  auto x = optionExchanges_.find(ArgText(exchange));
  return x == optionExchanges_.end() ? 0 : int(x->second->OptionCommodities.size());
}

int TRefData::GetOptionCommodities(const char* exchange, const char* fromKey, const TCommodityEntry** out, int max,
                                   bool next) const {
  if (!out) return 0;
  Shared g(lock_);
  auto emit = [&](const TCommodityEntry* e, int i) { out[i] = e; };
  if (ArgText(exchange).empty()) return PageTable(optionCommodities_, fromKey, max, next, emit);
  auto x = optionExchanges_.find(ArgText(exchange));
  if (x == optionExchanges_.end()) return 0;
  return PageTable(x->second->OptionCommodities, fromKey, max, next, emit);
}

int TRefData::GetOptionSeriesCount(const char* commodity) const {
  Shared g(lock_);
  if (ArgText(commodity).empty()) return int(series_.size());
  const TCommodityEntry* c = FindCommodity(ArgText(commodity));
  return c ? int(c->SeriesCount) : 0;
}

int TRefData::GetOptionSeries(const char* commodity, const char* fromKey, const TSeriesEntry** out, int max,
                              bool next) const {
  if (!out || max <= 0) return 0;
  Shared g(lock_);
  const std::string_view comm = ArgText(commodity);
  const TCommodityEntry* c = nullptr;
  if (!comm.empty()) {
    auto oc = optionCommodities_.find(comm);
    if (oc == optionCommodities_.end()) return 0;
    c = oc->second;
  }
  auto it = series_.begin();
  if (fromKey && *fromKey) {
    it = series_.find(ArgText(fromKey));
    if (it == series_.end()) return 0;
    if (next) ++it;
  } else if (c) {
    it = series_.lower_bound(std::string(comm.substr(0, 50)) + '|');
  }
  const int limit = next ? max : 1;
  int n = 0;
  for (; it != series_.end() && n < limit; ++it) {
    if (c && it->second.Commodity != c) break;
    out[n++] = &it->second;
  }
  return n;
}

int TRefData::GetOptionUnderlying(const char* series, const char* fromKey, const TContractEntry** out, int max,
                                  bool next) const {
  if (!out || max <= 0) return 0;
  Shared g(lock_);
  auto s = series_.find(ArgText(series));
  if (s == series_.end()) return 0;
  const TSeriesEntry& se = s->second;
  const TCommodityEntry* option = se.Commodity;
  const char kind = CoreUnderlyingKind(option->Core);
  if (kind == 'S' || kind == 'I') {
    if (!option->Related[0]) return 0;
    out[0] = static_cast<const TContractEntry*>(option->Related[0]);
    return 1;
  }
  if (se.Underlying) {
    out[0] = se.Underlying;
    return 1;
  }
  const auto* under = static_cast<const TCommodityEntry*>(option->Related[0]);
  if (!under) return 0;
  const std::string_view underCode = Field(under->Core.CommodityNo);
  const std::string_view seriesCode = Field(se.SeriesNo);
  const std::string_view optionCode = Field(option->Core.CommodityNo);
  const std::string_view seriesMonth =
      seriesCode.size() > optionCode.size() + 1 ? seriesCode.substr(optionCode.size() + 1) : std::string_view();
  const bool zce = under->Exchange && Field(under->Exchange->Info.ExchangeNo).substr(0, 3) == "ZCE";
  const std::size_t width = zce ? 3 : 4;

  auto it = contracts_.begin();
  if (fromKey && *fromKey) {
    it = contracts_.find(ArgText(fromKey));
    if (it == contracts_.end()) return 0;
    if (next) ++it;
  } else {
    it = contracts_.lower_bound(std::string(underCode) + '|');
  }
  const int limit = next ? max : 1;
  int n = 0;
  for (; it != contracts_.end() && n < limit; ++it) {
    const TContractEntry& e = it->second;
    if (e.Commodity->Exchange && Field(e.Commodity->Exchange->Info.ExchangeNo) == "SPD") continue;
    if (e.Commodity != under) break;
    const std::string_view code = Field(e.ContractNo);
    const std::string_view month = code.size() > underCode.size() + 1 ? code.substr(underCode.size() + 1) : "";
    if (month.substr(0, width).compare(seriesMonth.substr(0, width)) >= 0) out[n++] = &e;
  }
  return n;
}

int TRefData::GetOptionStrikeCount(const char* series) const {
  Shared g(lock_);
  auto s = series_.find(ArgText(series));
  return s == series_.end() ? 0 : int(s->second.Ascending.size());
}

int TRefData::GetOptionContractsByIndex(const char* series, int index, const TStrikeEntry** out, int max,
                                        bool ascending) const {
  if (!out || index < 0) return 0;
  Shared g(lock_);
  auto s = series_.find(ArgText(series));
  if (s == series_.end()) return 0;
  const auto& list = s->second.Ascending;
  const int count = int(list.size());
  int n = 0;
  for (int j = 0; j < max && index + j < count; ++j)
    out[n++] = ascending ? list[std::size_t(index + j)] : list[std::size_t(count - 1 - index - j)];
  return n;
}

int TRefData::GetOptionStrikes(const char* series, const char* fromStrike, const TStrikeEntry** out, int max,
                               bool next) const {
  if (!out || max <= 0) return 0;
  Shared g(lock_);
  auto s = series_.find(ArgText(series));
  if (s == series_.end()) return 0;
  const auto& strikes = s->second.Strikes;
  auto it = strikes.begin();
  if (fromStrike && *fromStrike) {
    // Read as a whole number: digits after a decimal point are dropped.
    const double value = double(std::strtoll(fromStrike, nullptr, 10));
    it = strikes.find(value);
    if (it == strikes.end()) return 0;
    if (next) ++it;
  }
  const int limit = next ? max : 1;
  int n = 0;
  for (; it != strikes.end() && n < limit; ++it) out[n++] = &it->second;
  return n;
}

int TRefData::GetSpreadDefCount(char kind) const {
  Shared g(lock_);
  if (kind == 'E') return int(exchangeSpreadDefs_.size());
  if (kind == 'S') return int(localSpreadDefs_.size());
  return int(exchangeSpreadDefs_.size() + localSpreadDefs_.size());
}

int TRefData::GetSpreadDefs(const char* fromKey, TSpreadDefEntry* out, int max, bool next, char kind) const {
  if (!out || max <= 0) return 0;
  Shared g(lock_);
  auto fromExchange = [&](const TSpreadDefSlot& s, int i) { out[i] = s.Def; };
  if (kind == 'E') return PageTable(exchangeSpreadDefs_, fromKey, max, next, fromExchange);
  if (kind == 'S')
    return PageTable(localSpreadDefs_, fromKey, max, next, [&](const TSpreadDefEntry& d, int i) { out[i] = d; });
  // Both tables in one numbering: exchange definitions first.
  const int perTable = next ? max : 1;
  int n = 0;
  auto copyLocal = [&](auto it) {
    for (int taken = 0; it != localSpreadDefs_.end() && n < max && taken < perTable; ++it, ++taken)
      out[n++] = it->second;
  };
  if (fromKey && *fromKey) {
    auto e = exchangeSpreadDefs_.find(ArgText(fromKey));
    if (e != exchangeSpreadDefs_.end()) {
      if (next) ++e;
      for (int taken = 0; e != exchangeSpreadDefs_.end() && n < max && taken < perTable; ++e, ++taken)
        out[n++] = e->second.Def;
      copyLocal(localSpreadDefs_.begin());
      return n;
    }
    auto l = localSpreadDefs_.find(ArgText(fromKey));
    if (l == localSpreadDefs_.end()) return 0;
    if (next) ++l;
    copyLocal(l);
    return n;
  }
  for (auto e = exchangeSpreadDefs_.begin(); e != exchangeSpreadDefs_.end() && n < max && n < perTable; ++e)
    out[n++] = e->second.Def;
  copyLocal(localSpreadDefs_.begin());
  return n;
}

int TRefData::IsOutsideQuoteRights(const char* code, std::string_view quoteCompany) const {
  if (quoteCompany == "0000" || quoteCompany == "0101") return 0;
  Shared g(lock_);
  const std::string_view c = ArgText(code);
  if (quoteRights_.count(c)) return 0;
  for (std::string_view prefix : {"SPD", "SSE", "SZSE", "CFFEX"})
    if (c.substr(0, prefix.size()) == prefix) return 0;
  if (c.find('-') != std::string_view::npos || c.find('/') != std::string_view::npos) return 0;
  return 1;
}

int TRefData::GetCommodityF10(const char* key, TCommodityF10* out) const {
  if (!out) return 0;
  Shared g(lock_);
  auto it = f10_.find(ArgText(key, 20));
  if (it == f10_.end()) return 0;
  *out = it->second;
  return 1;
}

bool TRefData::IsContract(std::string_view code) const {
  Shared g(lock_);
  return FindContract(code) != nullptr;
}

int TRefData::GetSpreadContractCount() const {
  Shared g(lock_);
  return int(spreadCodes_.size());
}

int TRefData::GetSpreadContracts(const char* fromKey, TCodePair* out, int max, bool next) const {
  Shared g(lock_);
  return PagePairs(spreadCodes_, fromKey, out, max, next);
}

int TRefData::GetVirtualContractCount() const {
  Shared g(lock_);
  return int(virtualContracts_.size());
}

int TRefData::GetVirtualContracts(const char* fromKey, TCodePair* out, int max, bool next) const {
  if (!out) return 0;
  Shared g(lock_);
  return PageEntries(virtualContracts_, fromKey, max, next, [&](const auto& kv, int i) {
    PutText(out[i].Code, kv.first);
    PutText(out[i].Value, kv.second ? Field(kv.second->ContractNo) : std::string_view());
  });
}

const TContractEntry* TRefData::FindSpreadContract(const char* text) const {
  Shared g(lock_);
  const std::string_view t = ArgText(text);
  for (const auto& [code, value] : spreadCodes_)
    if (value == t) return FindContract(code);
  return nullptr;
}

int TRefData::GetCompanyCount() const {
  Shared g(lock_);
  return int(companies_.size());
}

int TRefData::GetCompanies(const char* fromKey, TCompanyInfo* out, int max, bool next) const {
  if (!out) return 0;
  Shared g(lock_);
  return PageTable(companies_, fromKey, max, next, [&](const TCompanyInfo& c, int i) { out[i] = c; });
}

int TRefData::GetContractNameCount() const {
  Shared g(lock_);
  return int(contractNames_.size());
}

int TRefData::GetContractNames(const char* fromKey, TCodePair* out, int max, bool next) const {
  Shared g(lock_);
  return PagePairs(contractNames_, fromKey, out, max, next);
}

int TRefData::GetConfigSwitchCount() const {
  Shared g(lock_);
  return int(configSwitches_.size());
}

int TRefData::GetConfigSwitches(const char* fromKey, TConfigSwitch* out, int max, bool next) const {
  if (!out) return 0;
  Shared g(lock_);
  return PageTable(configSwitches_, fromKey, max, next, [&](const TConfigSwitch& s, int i) { out[i] = s; });
}

int TRefData::GetCommodityTypeMask(const char* commodity) const {
  const std::string_view code = ArgText(commodity);
  const std::size_t bar = code.find('|');
  if (bar == std::string_view::npos) return 0;
  std::string key(code.substr(0, bar));
  key.push_back('^');
  if (bar + 3 <= code.size()) key.append(code.substr(bar + 3, 50));
  Shared g(lock_);
  auto it = typeMasks_.find(key);
  return it == typeMasks_.end() ? 0 : it->second;
}

int TRefData::IsSpreadListed(const char* code) const {
  Shared g(lock_);
  auto it = exchangeSpreadDefs_.find(ArgText(code));
  return it == exchangeSpreadDefs_.end() ? 0 : it->second.Listed;
}

int TRefData::HasContract(const char* code) const {
  Shared g(lock_);
  const std::string_view c = ArgText(code);
  if (FindContract(c)) return 1;
  return FindSpreadDef(c) ? 1 : 0;
}

bool TRefData::FindOptionSeriesTerms(std::string_view series, korvane::OptionSeriesTerms* out) const {
  Shared g(lock_);
  auto it = series_.find(series);
  if (it == series_.end()) return false;
  out->remainingDays = it->second.Days;
  const TCommodityEntry* commodity = it->second.Commodity;
  out->exerciseStyle = commodity ? commodity->Core.OptionStyle : 'N';
  return true;
}

std::string TRefData::TradingTimeCommodity(std::string_view code) const {
  Shared g(lock_);
  const TContractEntry* contract = FindContract(code);
  if (!contract) {
    auto local = localSpreadDefs_.find(code);
    if (local == localSpreadDefs_.end() || local->second.LegCount == 0) return {};
    contract = local->second.Legs[0];
  }
  if (!contract || !contract->Commodity) return {};
  const char* no = contract->Commodity->Core.CommodityNo;
  return std::string(no, strnlen(no, sizeof contract->Commodity->Core.CommodityNo));
}

bool TRefData::IsCommodity(std::string_view code) const {
  Shared g(lock_);
  return FindCommodity(code) != nullptr;
}

// ---- Unlocked helpers --------------------------------------------------------

const TContractEntry* TRefData::FindContract(std::string_view code) const {
  auto it = contracts_.find(code);
  return it == contracts_.end() ? nullptr : &it->second;
}

const TCommodityEntry* TRefData::FindCommodity(std::string_view code) const {
  auto it = commodities_.find(code);
  return it == commodities_.end() ? nullptr : &it->second;
}

const TSpreadDefEntry* TRefData::FindSpreadDef(std::string_view code) const {
  if (auto e = exchangeSpreadDefs_.find(code); e != exchangeSpreadDefs_.end()) return &e->second.Def;
  if (auto l = localSpreadDefs_.find(code); l != localSpreadDefs_.end()) return &l->second;
  return nullptr;
}

}  // namespace clientlink
