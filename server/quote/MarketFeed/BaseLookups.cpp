// The option groups, series names, strike search, contract names and stock
// values of the base-data store.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "BaseData.h"
#include "DelimitedText.h"
#include "FixedText.h"
#include "Paging.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;
using korvane::TCommodity;
using korvane::TExchange;
using korvane::TStrike;

// The option commodities come from option linking (a set of their codes);
// the groups are read from it per call, which stays cheap for the few
// dozen option commodities of a market.
int TBaseStore::OptionExchangeCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  std::set<std::string> exchanges;
  for (const std::string& code : optionCommodities_) {
    auto c = commodities_.find(code);
    if (c != commodities_.end() && c->second->commodity.Exchange != nullptr)
      exchanges.insert(c->second->commodity.Exchange->ExchangeNo);
  }
  return static_cast<int>(exchanges.size());
}

int TBaseStore::GetOptionExchanges(const char* fromKey, const void** out, int max, bool next) const {
  if (out == nullptr) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  std::map<std::string, const TExchange*> exchanges;
  for (const std::string& code : optionCommodities_) {
    auto c = commodities_.find(code);
    if (c != commodities_.end() && c->second->commodity.Exchange != nullptr)
      exchanges.emplace(c->second->commodity.Exchange->ExchangeNo, c->second->commodity.Exchange);
  }
  return PageOf(exchanges, fromKey, max, next, [&](int i, const TExchange* e) { out[i] = e; });
}

namespace {

template <typename Commodities>
std::map<std::string, const TCommodity*> OptionCommoditiesOf(const std::set<std::string>& options,
                                                             const Commodities& commodities, const char* exchangeNo) {
  const std::string exchange = FixedText(exchangeNo, 11);
  std::map<std::string, const TCommodity*> out;
  for (const std::string& code : options) {
    auto c = commodities.find(code);
    if (c == commodities.end()) continue;
    const TCommodity& k = c->second->commodity;
    if (!exchange.empty() && (k.Exchange == nullptr || exchange != k.Exchange->ExchangeNo)) continue;
    out.emplace(code, &k);
  }
  return out;
}

}  // namespace

int TBaseStore::OptionCommodityCount(const char* exchangeNo) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return static_cast<int>(OptionCommoditiesOf(optionCommodities_, commodities_, exchangeNo).size());
}

int TBaseStore::GetOptionCommodities(const char* exchangeNo, const char* fromKey, const void** out, int max,
                                     bool next) const {
  if (out == nullptr) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  const auto some = OptionCommoditiesOf(optionCommodities_, commodities_, exchangeNo);
  return PageOf(some, fromKey, max, next, [&](int i, const TCommodity* c) { out[i] = c; });
}

bool TBaseStore::SeriesName(const char* seriesNo, std::string* name) const {
  if (seriesNo == nullptr || name == nullptr) return false;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = series_.find(FixedText(seriesNo, 51));
  if (it == series_.end() || it->second->series.Commodity == nullptr) return false;
  const TCommodity& c = *it->second->series.Commodity;
  const std::string code = it->first;
  const std::size_t keyLength = ::strnlen(c.Core.CommodityNo, sizeof c.Core.CommodityNo);
  std::string text = FixedText(c.Core.Name, sizeof c.Core.Name);
  if (code.size() > keyLength + 1 && code.compare(0, keyLength, c.Core.CommodityNo, keyLength) == 0)
    text += code.substr(keyLength + 1);
  if (text.size() > 50) text.resize(50);
  *name = text;
  return true;
}

int TBaseStore::FindStrike(const char* seriesNo, const char* strikeText, const TStrike** out, int max,
                           bool next) const {
  if (seriesNo == nullptr || out == nullptr || max <= 0) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto s = series_.find(FixedText(seriesNo, 51));
  if (s == series_.end()) return 0;
  const auto& strikes = s->second->strikes;
  auto it = strikes.begin();
  if (strikeText != nullptr && strikeText[0] != 0) {
    // The whole number before any decimal point, found as that exact value.
    it = strikes.find(static_cast<double>(std::strtoll(strikeText, nullptr, 10)));
    if (it == strikes.end()) return 0;
    if (next) ++it;
  }
  int n = 0;
  for (; it != strikes.end() && n < max; ++it) {
    out[n++] = it->second.get();
    if (!next) break;
  }
  return n;
}

int TBaseStore::ContractNameCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return static_cast<int>(names_.size());
}

int TBaseStore::GetContractNames(const char* fromKey, void* out202, int max, bool next) const {
  if (out202 == nullptr) return 0;
  auto* rows = static_cast<char*>(out202);
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return PageEntriesOf(names_, fromKey, max, next, [&](int i, const auto& entry) {
    CopyFixedText(rows + i * 202, 101, entry.first);
    CopyFixedText(rows + i * 202 + 101, 101, entry.second);
  });
}

void TBaseStore::LoadStockValues(const std::string& path) {
  std::map<std::string, double> values;
  auto line = [](void* context, const char* text, const int* offsets, int count, int) {
    if (count < 2 || text[offsets[0]] == 0) return;
    static_cast<std::map<std::string, double>*>(context)->emplace(text + offsets[0], std::atof(text + offsets[1]));
  };
  korvane::text::ReadCsvFile(path.c_str(), &values, line, 4, 0);
  std::unique_lock<std::shared_mutex> lock(mutex_);
  for (const auto& [code, value] : values) stockValues_.emplace(code, value);
}

bool TBaseStore::StockValue(const std::string& code, double* value) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = stockValues_.find(code);
  if (it == stockValues_.end()) return false;
  if (value != nullptr) *value = it->second;
  return true;
}

bool TBaseStore::SetExchangeSpreadQuantities(const std::string& code, const std::uint64_t quantities[4]) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  auto it = exchangeSpreads_.find(code);
  if (it == exchangeSpreads_.end()) return false;
  std::memcpy(it->second.first.LegQty, quantities, sizeof it->second.first.LegQty);
  return true;
}

int TBaseStore::GetOptionUnderlyings(const char* seriesNo, const char* fromKey, const korvane::TContract** out,
                                     int max, bool next) const {
  if (seriesNo == nullptr || out == nullptr || max <= 0) return 0;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto s = series_.find(FixedText(seriesNo, 51));
  if (s == series_.end() || s->second->series.Commodity == nullptr) return 0;
  const korvane::TOptionSeries& series = s->second->series;
  const TCommodity& option = *series.Commodity;
  if (option.Core.UnderlyingKind == 'S' || option.Core.UnderlyingKind == 'I') {
    const auto* contract = static_cast<const korvane::TContract*>(option.Related[0]);
    if (contract == nullptr) return 0;
    out[0] = contract;
    return 1;
  }
  if (series.Underlying != nullptr) {
    out[0] = series.Underlying;
    return 1;
  }
  const auto* under = static_cast<const TCommodity*>(option.Related[0]);
  if (under == nullptr) return 0;
  const std::string prefix = FixedText(under->Core.CommodityNo, 21) + "|";
  auto it = contracts_.lower_bound(prefix);
  if (fromKey != nullptr && fromKey[0] != 0) {
    it = contracts_.find(FixedText(fromKey, 101));
    if (it == contracts_.end()) return 0;
    if (next) ++it;
  }
  const std::size_t digits = under->Exchange != nullptr && std::strncmp(under->Exchange->ExchangeNo, "ZCE", 3) == 0 ? 3 : 4;
  const std::string seriesCode = s->first;
  const std::size_t optionKey = ::strnlen(option.Core.CommodityNo, 21) + 1;
  const std::string month = seriesCode.size() > optionKey ? seriesCode.substr(optionKey, digits) : std::string();
  int n = 0;
  for (; it != contracts_.end() && n < max; ++it) {
    const korvane::TContract& c = it->second->contract;
    if (c.Commodity != nullptr && c.Commodity->Exchange != nullptr &&
        std::strcmp(c.Commodity->Exchange->ExchangeNo, "SPD") == 0)
      continue;
    if (c.Commodity != under) break;
    if (month <= it->first.substr(prefix.size(), digits)) {
      out[n++] = &c;
      if (!next) break;
    }
  }
  return n;
}

}  // namespace marketfeed
