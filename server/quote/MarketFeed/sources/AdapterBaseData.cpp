// The adapter's base data: what the trade side feeds (commodities and
// contracts), the option series built over it, and the getters that page it.
#include "QuoteAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "ContractText.h"
#include "FixedText.h"
#include "Paging.h"
#include "VornSource.h"
#include "korvane/OptionMath.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;
using korvane::TCommodity;
using korvane::TContract;
using korvane::TCurrency;
using korvane::TExchange;

namespace {

char TypeLetterOf(const std::string& key) {
  const std::size_t bar = key.find('|');
  return bar == std::string::npos || bar + 1 >= key.size() ? 0 : key[bar + 1];
}

}  // namespace

TVornApiEx::CommodityEntry* TVornApiEx::MakeCommodityLocked(const std::string& key, const std::uint8_t* record,
                                                           bool* made) {
  *made = false;
  auto found = commodities_.find(key);
  if (found != commodities_.end()) return found->second.get();
  const std::string exchangeNo = key.substr(0, key.find('|'));
  auto& ex = exchanges_[exchangeNo];
  if (!ex) {
    ex = std::make_unique<ExchangeEntry>();
    auto name = exchangeNames_.find(exchangeNo);
    CopyFixedText(ex->exchange.ExchangeNo, sizeof ex->exchange.ExchangeNo, exchangeNo);
    CopyFixedText(ex->exchange.Name, 25, name == exchangeNames_.end() ? exchangeNo : name->second);
  }
  auto entry = std::make_unique<CommodityEntry>();
  korvane::TCommodityCore& core = entry->commodity.Core;
  CopyFixedText(core.CommodityNo, sizeof core.CommodityNo, key);
  core.CommodityType = TypeLetterOf(key);
  auto name = commodityNames_.find(key);
  if (name != commodityNames_.end()) {
    CopyFixedText(core.Name, 25, name->second);
  } else {
    const std::size_t bar = key.find('|', key.find('|') + 1);
    CopyFixedText(core.Name, 21, bar == std::string::npos ? key : key.substr(bar + 1));
  }
  auto cur = commodityCurrency_.find(key);
  if (cur == commodityCurrency_.end()) cur = commodityCurrency_.find(exchangeNo);
  entry->commodity.Currency = cur == commodityCurrency_.end() ? nullptr : cur->second;
  double contractSize = 0, tick = 0;
  float factor = 0;
  std::uint16_t denominator = 0;
  std::memcpy(&contractSize, record + 43, 8);
  std::memcpy(&tick, record + 55, 8);
  std::memcpy(&denominator, record + 63, 2);
  std::memcpy(&factor, record + 65, 4);
  core.ContractSize = contractSize;
  core.CoverMode = static_cast<char>(record[54]);
  core.PriceTickNumerator = tick == 0 || !std::isfinite(tick) ? 1 : tick;
  core.Denominator = denominator == 0 ? 1 : denominator;
  core.TickSize = core.PriceTickNumerator / core.Denominator;
  int precision = 0;
  for (double t = core.TickSize; precision < 8 && std::fabs(t - std::round(t)) > 1e-9; t *= 10) ++precision;
  core.Precision = static_cast<std::uint8_t>(precision);
  core.StrikeMultiplier = factor < 0 || !std::isfinite(factor) ? 1.0f : factor;
  CopyFixedText(entry->commodity.TradeCommodityText, sizeof entry->commodity.TradeCommodityText, key);
  entry->exchange = &ex->exchange;
  entry->commodity.Exchange = &ex->exchange;
  ++ex->exchange.CommodityCount;
  *made = true;
  return (commodities_[key] = std::move(entry)).get();
}

std::int32_t TVornApiEx::AddCommodity(const void* commodity) {
  if (commodity == nullptr) return 0;
  const std::string text = FixedText(static_cast<const char*>(commodity), 21);
  std::unique_lock lock(dataMutex_);
  if (complete_) return 0;
  const std::size_t bar = text.find('|');
  if (bar == std::string::npos || bar == 0) return 0;
  static const std::string kAccepted = "ABDFGMOPSY";
  const char letter = TypeLetterOf(text);
  if (letter == 0 || kAccepted.find(letter) == std::string::npos) return 1;
  bool made = false;
  MakeCommodityLocked(text, static_cast<const std::uint8_t*>(commodity), &made);
  return 1;
}

std::int32_t TVornApiEx::SaveContract(const void* contract, bool last) {
  {
    std::unique_lock lock(dataMutex_);
    if (complete_) return 0;
    if (contract != nullptr) {
      const auto* r = static_cast<const std::uint8_t*>(contract);
      const std::string key = FixedText(r, 101);
      const std::string commodityKey = FixedText(r + 101, 21);
      const std::string code = FixedText(r + 133, 101);
      CommodityEntry* commodity = nullptr;
      auto it = commodities_.find(commodityKey);
      if (it != commodities_.end()) {
        commodity = it->second.get();
      } else {
        const char letter = TypeLetterOf(commodityKey);
        if (letter == 'B' || letter == 'M' || letter == 'O' || letter == 'S') {
          std::string futures = commodityKey;
          futures[futures.find('|') + 1] = 'F';
          auto f = commodities_.find(futures);
          if (f != commodities_.end()) {
            auto copy = std::make_unique<CommodityEntry>(*f->second);
            CopyFixedText(copy->commodity.Core.CommodityNo, sizeof copy->commodity.Core.CommodityNo, commodityKey);
            copy->commodity.Core.CommodityType = letter;
            copy->contractCount = 0;
            if (auto* ex = exchanges_[commodityKey.substr(0, commodityKey.find('|'))].get())
              ++ex->exchange.CommodityCount;
            commodity = (commodities_[commodityKey] = std::move(copy)).get();
          }
        }
      }
      if (commodity != nullptr && !key.empty() && contracts_.count(key) == 0) {
        auto entry = std::make_unique<ContractEntry>();
        entry->contract.Commodity = &commodity->commodity;
        CopyFixedText(entry->contract.ContractNo, sizeof entry->contract.ContractNo, key);
        ++commodity->contractCount;
        contracts_[key] = std::move(entry);
        const char type = type_.load();
        if ((type == 2 || type == 4) && !code.empty()) {
          codeToKey_[code] = key;
          keyToCode_[key] = code;
        }
      }
    }
    if (!last) return 1;
    complete_ = true;
    BuildOptionsLocked();
  }
  // Completion: the stored spreads, then every subscriber is told, after
  // the writer lock is released.
  AddStoredSpreads();
  FireInitComplete();
  Log("OnInitComplete !!!");
  if (!connected_.load()) FireDisconnect('Q');
  return 1;
}

// ---- Option series -------------------------------------------------------------

void TVornApiEx::BuildOptionsLocked() {
  for (auto& [key, entry] : commodities_) {
    korvane::TCommodity& c = entry->commodity;
    const char letter = c.Core.CommodityType;
    if (letter != 'O' && letter != 'S' && letter != 'Z') continue;
    std::string futuresKey = key;
    futuresKey[futuresKey.find('|') + 1] = 'F';
    auto futures = commodities_.find(futuresKey);
    if (futures == commodities_.end() || futures->second.get() == entry.get()) continue;
    c.Related[0] = &futures->second->commodity;
    if (letter != 'O') continue;
    struct Pair {
      const TContract* call = nullptr;
      const TContract* put = nullptr;
    };
    std::map<std::string, std::map<std::string, Pair>> found;  // series -> strike text -> pair
    const std::string prefix = key + "|";
    for (auto it = contracts_.lower_bound(prefix); it != contracts_.end() && it->first.rfind(prefix, 0) == 0; ++it) {
      const std::string& k = it->first;
      std::size_t at = k.find('C', prefix.size());
      if (at == std::string::npos) at = k.find('P', prefix.size());
      if (at == std::string::npos || at == prefix.size() || at + 1 >= k.size() || at > 50) continue;
      Pair& p = found[k.substr(0, at)][k.substr(at + 1, 10)];
      (k[at] == 'C' ? p.call : p.put) = &it->second->contract;
    }
    for (auto& [seriesNo, strikes] : found) {
      // The futures contract of the series' month.
      auto u = contracts_.find(futuresKey + "|" + seriesNo.substr(prefix.size()));
      if (u == contracts_.end() || series_.count(seriesNo) != 0) continue;
      auto s = std::make_unique<SeriesEntry>();
      s->series.Commodity = &c;
      s->series.Underlying = &u->second->contract;
      CopyFixedText(s->series.SeriesNo, sizeof s->series.SeriesNo, seriesNo);
      std::vector<std::pair<double, std::unique_ptr<korvane::TStrike>>> list;
      for (auto& [text, p] : strikes) {
        if (p.call == nullptr || p.put == nullptr) continue;  // both or none
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || !std::isfinite(value)) continue;
        auto strike = std::make_unique<korvane::TStrike>();
        *strike = korvane::TStrike{};
        CopyFixedText(strike->StrikePrice, sizeof strike->StrikePrice, text);
        strike->Call = p.call;
        strike->Put = p.put;
        list.emplace_back(value, std::move(strike));
      }
      std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (auto& [value, strike] : list) s->strikes.push_back(std::move(strike));
      ++c.SeriesCount;
      AddCombinationsLocked(key, seriesNo.substr(prefix.size()), *s);
      series_[seriesNo] = std::move(s);
    }
  }
}

void TVornApiEx::AddCombinationsLocked(const std::string& optionKey, const std::string& month,
                                       const SeriesEntry& series) {
  // The combination commodities (type letters D and G) come from the trade
  // side; without one, its combinations are not listed. Each strike of the
  // series gives one combination of its call and its put.
  for (const char letter : {'D', 'G'}) {
    std::string comboKey = optionKey;
    comboKey[comboKey.find('|') + 1] = letter;
    auto combo = commodities_.find(comboKey);
    if (combo == commodities_.end()) continue;
    for (const auto& strike : series.strikes) {
      char key[101] = {};
      const int n = std::snprintf(key, sizeof key, "%s|%s%c%s|%s%c%s", comboKey.c_str(), month.c_str(), 'C',
                                  strike->StrikePrice, month.c_str(), 'P', strike->StrikePrice);
      if (n <= 0 || n >= static_cast<int>(sizeof key) || contracts_.count(key) != 0) continue;
      auto entry = std::make_unique<ContractEntry>();
      entry->contract.Commodity = &combo->second->commodity;
      CopyFixedText(entry->contract.ContractNo, sizeof entry->contract.ContractNo, key);
      ++combo->second->contractCount;
      contracts_[key] = std::move(entry);
    }
  }
}

namespace {

// The option commodities by key, of one exchange or (empty) of all.
template <typename Commodities>
std::map<std::string, const korvane::TCommodity*> OptionCommodities(const Commodities& commodities,
                                                                    const std::string& exchange) {
  std::map<std::string, const korvane::TCommodity*> out;
  for (const auto& [key, entry] : commodities) {
    if (entry->commodity.Core.CommodityType != 'O') continue;
    if (!exchange.empty() && key.compare(0, key.find('|'), exchange) != 0) continue;
    out[key] = &entry->commodity;
  }
  return out;
}

}  // namespace

std::int32_t TVornApiEx::GetExchangeGroupCount() {
  std::shared_lock lock(dataMutex_);
  std::set<std::string> groups;
  for (const auto& [key, c] : OptionCommodities(commodities_, "")) groups.insert(key.substr(0, key.find('|')));
  return static_cast<std::int32_t>(groups.size());
}

std::int32_t TVornApiEx::GetExchangeGroups(const char* fromKey, const void** out, std::int32_t max, bool next) {
  if (out == nullptr) return 0;
  std::shared_lock lock(dataMutex_);
  std::map<std::string, const korvane::TExchange*> groups;
  for (const auto& [key, c] : OptionCommodities(commodities_, "")) {
    auto ex = exchanges_.find(key.substr(0, key.find('|')));
    if (ex != exchanges_.end()) groups[ex->first] = &ex->second->exchange;
  }
  return PageOf(groups, fromKey, max, next, [&](int i, const korvane::TExchange* e) { out[i] = e; });
}

std::int32_t TVornApiEx::GetGroupCommodityCount(const char* groupNo) {
  std::shared_lock lock(dataMutex_);
  return static_cast<std::int32_t>(OptionCommodities(commodities_, FixedText(groupNo, 21)).size());
}

std::int32_t TVornApiEx::GetGroupCommodities(const char* groupNo, const char* fromKey, const void** out,
                                             std::int32_t max, bool next) {
  if (out == nullptr) return 0;
  std::shared_lock lock(dataMutex_);
  const auto some = OptionCommodities(commodities_, FixedText(groupNo, 21));
  return PageOf(some, fromKey, max, next, [&](int i, const korvane::TCommodity* c) { out[i] = c; });
}

const TVornApiEx::SeriesEntry* TVornApiEx::FindSeriesLocked(const char* seriesNo) const {
  if (seriesNo == nullptr) return nullptr;
  auto it = series_.find(FixedText(seriesNo, 51));
  return it == series_.end() ? nullptr : it->second.get();
}

std::int32_t TVornApiEx::GetOptionSeriesCount(const char* commodityNo) {
  std::shared_lock lock(dataMutex_);
  if (commodityNo == nullptr || commodityNo[0] == 0) return static_cast<std::int32_t>(series_.size());
  auto it = commodities_.find(FixedText(commodityNo, 21));
  return it == commodities_.end() ? 0 : it->second->commodity.SeriesCount;
}

std::int32_t TVornApiEx::GetOptionSeries(const char* commodityNo, const char* fromKey,
                                         const korvane::TOptionSeries** out, std::int32_t max, bool next) {
  if (out == nullptr) return 0;
  std::shared_lock lock(dataMutex_);
  if (commodityNo == nullptr || commodityNo[0] == 0)
    return PageOf(series_, fromKey, max, next, [&](int i, const auto& e) { out[i] = &e->series; });
  std::map<std::string, const korvane::TOptionSeries*> some;
  const std::string prefix = FixedText(commodityNo, 21) + "|";
  for (auto it = series_.lower_bound(prefix); it != series_.end() && it->first.rfind(prefix, 0) == 0; ++it)
    some[it->first] = &it->second->series;
  return PageOf(some, fromKey, max, next, [&](int i, const korvane::TOptionSeries* s) { out[i] = s; });
}

std::int32_t TVornApiEx::GetOptionUnderlying(const char* seriesNo, const char*, const TContract** out,
                                             std::int32_t max, bool) {
  if (out == nullptr || max < 1) return 0;
  std::shared_lock lock(dataMutex_);
  const SeriesEntry* s = FindSeriesLocked(seriesNo);
  if (s == nullptr || s->series.Underlying == nullptr) return 0;
  out[0] = s->series.Underlying;
  return 1;
}

std::int32_t TVornApiEx::GetStrikeCount(const char* seriesNo) {
  std::shared_lock lock(dataMutex_);
  const SeriesEntry* s = FindSeriesLocked(seriesNo);
  return s == nullptr ? 0 : static_cast<std::int32_t>(s->strikes.size());
}

std::int32_t TVornApiEx::GetStrikes(const char* seriesNo, std::int32_t first, const korvane::TStrike** out,
                                    std::int32_t max) {
  if (out == nullptr || first < 0 || max < 1) return 0;
  std::shared_lock lock(dataMutex_);
  const SeriesEntry* s = FindSeriesLocked(seriesNo);
  if (s == nullptr) return 0;
  std::int32_t n = 0;
  for (std::size_t i = static_cast<std::size_t>(first); i < s->strikes.size() && n < max; ++i)
    out[n++] = s->strikes[i].get();
  return n;
}

std::int32_t TVornApiEx::CalcOptionPrice(const char* seriesNo, const char* strike, double underlyingPrice,
                                         double volatility, std::int32_t extraDays, double interestRate,
                                         korvane::OptionPriceResult* out) {
  korvane::OptionSeriesTerms terms{};
  {
    std::shared_lock lock(dataMutex_);
    const SeriesEntry* s = FindSeriesLocked(seriesNo);
    if (out == nullptr || strike == nullptr || s == nullptr) return 0;
    terms.remainingDays = s->series.ExpiryDays;
    terms.exerciseStyle = s->series.Commodity->Core.OptionStyle;
  }
  return korvane::CalcSeriesOptionPrice(terms, strike, underlyingPrice, volatility, extraDays, interestRate, out);
}

std::int32_t TVornApiEx::CalcImpliedVolatility(const char* seriesNo, const char* strike, double underlyingPrice,
                                               double optionPrice, std::int32_t extraDays, double interestRate,
                                               bool call, double* out) {
  korvane::OptionSeriesTerms terms{};
  {
    std::shared_lock lock(dataMutex_);
    const SeriesEntry* s = FindSeriesLocked(seriesNo);
    if (out == nullptr || strike == nullptr || s == nullptr) return 0;
    terms.remainingDays = s->series.ExpiryDays;
    terms.exerciseStyle = s->series.Commodity->Core.OptionStyle;
  }
  return korvane::CalcSeriesImpliedVolatility(terms, strike, underlyingPrice, optionPrice, extraDays, interestRate,
                                              call, out);
}

// ---- Getters ------------------------------------------------------------------

std::int32_t TVornApiEx::GetExchangeCount() {
  std::shared_lock lock(dataMutex_);
  return static_cast<std::int32_t>(exchanges_.size());
}

std::int32_t TVornApiEx::GetExchanges(const char* fromKey, const TExchange** out, std::int32_t max, bool next) {
  if (out == nullptr) return 0;
  std::shared_lock lock(dataMutex_);
  return PageOf(exchanges_, fromKey, max, next, [&](int i, const auto& e) { out[i] = &e->exchange; });
}

std::int32_t TVornApiEx::GetCommodityCount(const char* exchangeNo) {
  std::shared_lock lock(dataMutex_);
  if (exchangeNo == nullptr || exchangeNo[0] == 0) return static_cast<std::int32_t>(commodities_.size());
  auto it = exchanges_.find(exchangeNo);
  return it == exchanges_.end() ? 0 : it->second->exchange.CommodityCount;
}

std::int32_t TVornApiEx::GetCommodities(const char* exchangeNo, const char* fromKey, const TCommodity** out,
                                        std::int32_t max, bool next) {
  if (out == nullptr) return 0;
  std::shared_lock lock(dataMutex_);
  if (exchangeNo == nullptr || exchangeNo[0] == 0)
    return PageOf(commodities_, fromKey, max, next, [&](int i, const auto& e) { out[i] = &e->commodity; });
  std::map<std::string, const TCommodity*> some;
  const std::string prefix = std::string(exchangeNo) + "|";
  for (auto it = commodities_.lower_bound(prefix); it != commodities_.end() && it->first.rfind(prefix, 0) == 0; ++it)
    some[it->first] = &it->second->commodity;
  return PageOf(some, fromKey, max, next, [&](int i, const TCommodity* c) { out[i] = c; });
}

std::int32_t TVornApiEx::GetContractCount(const char* commodityNo) {
  std::shared_lock lock(dataMutex_);
  if (commodityNo == nullptr || commodityNo[0] == 0) return static_cast<std::int32_t>(contracts_.size());
  auto it = commodities_.find(commodityNo);
  return it == commodities_.end() ? 0 : it->second->contractCount;
}

std::int32_t TVornApiEx::GetContracts(const char* commodityNo, const char* fromKey, const TContract** out,
                                      std::int32_t max, bool next) {
  if (out == nullptr) return 0;
  std::shared_lock lock(dataMutex_);
  if (commodityNo == nullptr || commodityNo[0] == 0)
    return PageOf(contracts_, fromKey, max, next, [&](int i, const auto& e) { out[i] = &e->contract; });
  std::map<std::string, const TContract*> some;
  const std::string prefix = std::string(commodityNo) + "|";
  for (auto it = contracts_.lower_bound(prefix); it != contracts_.end() && it->first.rfind(prefix, 0) == 0; ++it)
    some[it->first] = &it->second->contract;
  return PageOf(some, fromKey, max, next, [&](int i, const TContract* c) { out[i] = c; });
}

const TContract* TVornApiEx::FindVirtualContract(const char* key) {
  ContractEntry* e = key == nullptr ? nullptr : FindEntry(FixedText(key, 101));
  return e == nullptr ? nullptr : &e->contract;
}

bool TVornApiEx::GetSpreadCode(const char* key, char* out101) {
  if (key == nullptr || out101 == nullptr) return false;
  CopyFixedText(out101, 101, FixedText(key, 101));
  return true;
}

bool TVornApiEx::GetContractCode(const char* key, char* out101) {
  if (key == nullptr || out101 == nullptr) return false;
  const std::string k = FixedText(key, 101);
  if (FindEntry(k) == nullptr) return SpreadText(k, out101, false);
  std::string code;
  if (!DisplayCode(k, &code)) return false;
  CopyFixedText(out101, 101, code);
  return true;
}

bool TVornApiEx::GetContractName(const char* key, char* out101) {
  if (key == nullptr || out101 == nullptr) return false;
  const std::string k = FixedText(key, 101);
  std::shared_lock lock(dataMutex_);
  auto named = contractNames_.find(k);
  if (named != contractNames_.end()) {
    CopyFixedText(out101, 101, named->second);
    return true;
  }
  auto it = contracts_.find(k);
  if (it == contracts_.end()) {
    lock.unlock();
    return SpreadText(k, out101, true);
  }
  std::string name = FixedText(it->second->contract.Commodity->Core.Name, 50);
  const std::size_t b3 = k.find('|', k.find('|', k.find('|') + 1) + 1);
  const std::string contract = b3 == std::string::npos ? std::string() : k.substr(b3 + 1);
  if (TypeLetterOf(k) == 'Z') {
    // English words stand apart from the name, the Chinese ones join it.
    static const char* kTexts[3][3] = {{"指数", "指数", " INDEX"}, {"主连", "主連", " MAIN"}, {"近月", "近月", " NEARBY"}};
    const int lang = LanguageIndex();
    const int row = contract.empty() ? -1 : contract[0] == 'I' ? 0 : contract[0] == 'M' ? 1 : contract[0] == 'N' ? 2 : -1;
    if (row >= 0) name += kTexts[row][lang];
  } else if (name.size() < 95) {
    name += contract;
  }
  CopyFixedText(out101, 101, name);
  return true;
}

std::int32_t TVornApiEx::GetCurrencyCount() {
  std::shared_lock lock(dataMutex_);
  return static_cast<std::int32_t>(currencies_.size());
}

std::int32_t TVornApiEx::GetCurrencies(const char* fromKey, TCurrency* out, std::int32_t max, bool next) {
  if (out == nullptr) return 0;
  std::shared_lock lock(dataMutex_);
  return PageOf(currencies_, fromKey, max, next, [&](int i, const TCurrency* c) { out[i] = *c; });
}

std::int32_t TVornApiEx::GetContractNameCount() {
  std::shared_lock lock(dataMutex_);
  return static_cast<std::int32_t>(contractNames_.size());
}

std::int32_t TVornApiEx::GetContractNames(const char* fromKey, void* out202, std::int32_t max, bool next) {
  if (out202 == nullptr) return 0;
  auto* out = static_cast<char(*)[202]>(out202);
  std::shared_lock lock(dataMutex_);
  std::map<std::string, std::pair<std::string, std::string>> rows;
  for (const auto& [k, v] : contractNames_) rows[k] = {k, v};
  return PageOf(rows, fromKey, max, next, [&](int i, const auto& kv) {
    std::memset(out[i], 0, 202);
    CopyFixedText(out[i], 101, kv.first);
    CopyFixedText(out[i] + 101, 101, kv.second);
  });
}

TVornApiEx::ContractEntry* TVornApiEx::FindEntry(const std::string& key) const {
  std::shared_lock lock(dataMutex_);
  auto it = contracts_.find(key);
  return it == contracts_.end() ? nullptr : it->second.get();
}

}  // namespace marketfeed
