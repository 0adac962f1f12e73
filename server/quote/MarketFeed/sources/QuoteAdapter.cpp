#include "QuoteAdapter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "ContractText.h"
#include "FixedText.h"
#include "Paging.h"
#include "QuoteIntake.h"
#include "VornSource.h"
#include "korvane/OptionMath.h"
#include "platform/Process.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;
using korvane::TCommodity;
using korvane::TContract;
using korvane::TCurrency;
using korvane::TExchange;

namespace {

// The leading part of a key up to (not including) the n-th '|'.
std::string PartBefore(const std::string& key, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = key.find('|', at == 0 && i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return key;
  }
  return key.substr(0, at);
}

char TypeLetterOf(const std::string& key) {
  const std::size_t bar = key.find('|');
  return bar == std::string::npos || bar + 1 >= key.size() ? 0 : key[bar + 1];
}


constexpr const char* kAliasRows[][2] = {
    {"SGE|Y|AG(T+D)", "SGE|Y|AG(TD)"},   {"SGE|Y|AU(T+D)", "SGE|Y|AU(TD)"},   {"SGE|Y|MAU(T+D)", "SGE|Y|MAU(TD)"},
    {"SGE|Y|AU(T+N1)", "SGE|Y|AU(TN1)"}, {"SGE|Y|AU(T+N2)", "SGE|Y|AU(TN2)"},
};

}  // namespace

TVornApiEx::TVornApiEx(char type, std::string serverFolder, SourceMaker maker)
    : type_(type), folder_(std::move(serverFolder)) {
  if (folder_.empty()) {
    const std::string own = platform::ModuleFolderOf(reinterpret_cast<const void*>(&MakeQuoteSource));
    folder_ = own.substr(0, own.rfind('/'));
    folder_ = folder_.substr(0, folder_.rfind('/'));
  }
  ::mkdir((folder_ + "/log").c_str(), 0755);
  ::mkdir((folder_ + "/log/VornApi").c_str(), 0755);
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  const char* name = type == 2 ? "VornApiCtp" : type == 4 ? "VornApiUFX" : "VornApiCom";
  logPath_ = folder_ + "/log/VornApi/" + name + " " + date + ".Quote.log";
  log_.SetPath(logPath_);
  if (type != 2 && type != 4) {
    for (const auto& row : kAliasRows) {
      aliasSystem_[row[0]] = row[1];
      aliasSource_[row[1]] = row[0];
    }
  }
  ReadFiles();
  source_ = maker ? maker(type, this, folder_) : MakeQuoteSource(type, this, folder_);
}

TVornApiEx::~TVornApiEx() {
  // The source's threads end before the tables they report into.
  source_.reset();
}

bool TVornApiEx::IsBaseDataComplete() const {
  std::shared_lock lock(dataMutex_);
  return complete_;
}

// ---- Events -----------------------------------------------------------------

void TVornApiEx::FireConnect(char link) {
  events_.ForEach([&](korvane::IVQuoteEventSpi* s) { s->OnConnect(link); });
}
void TVornApiEx::FireDisconnect(char link) {
  events_.ForEach([&](korvane::IVQuoteEventSpi* s) { s->OnDisconnect(link); });
}
void TVornApiEx::FireInitProgress(std::int32_t stage) {
  events_.ForEach([&](korvane::IVQuoteEventSpi* s) { s->OnInitProgress(stage); });
}
void TVornApiEx::FireInitComplete() {
  events_.ForEach([&](korvane::IVQuoteEventSpi* s) { s->OnInitComplete(); });
}

std::int32_t TVornApiEx::RegisterSpi(korvane::IVQuoteEventSpi* spi) { return events_.Add(spi) ? 1 : 0; }
std::int32_t TVornApiEx::UnregisterSpi(korvane::IVQuoteEventSpi* spi) { return events_.Remove(spi) ? 1 : 0; }

void TVornApiEx::OnConnect() {
  connected_ = true;
  Log("行情连接成功，开始认证");
  FireConnect('Q');
}

void TVornApiEx::OnDisconnect() {
  connected_ = false;
  Log("行情连接断开");
  FireDisconnect('Q');
}

void TVornApiEx::OnLogin() {
  ready_ = true;
  if (IsBaseDataComplete()) {
    std::vector<std::string> keys;
    {
      std::lock_guard<std::mutex> lock(subMutex_);
      for (auto it = subscribers_.begin(); it != subscribers_.end(); it = subscribers_.upper_bound(it->first))
        keys.push_back(it->first);
    }
    SendToSource(keys, true);
  }
  FireInitProgress(12);
}

void TVornApiEx::Log(const char* text) {
  if (text != nullptr) log_.Write(text);
}

// ---- Link -------------------------------------------------------------------

std::int32_t TVornApiEx::OpenAddr(const korvane::TQuoteAddr* addr) {
  if (addr == nullptr) return 0;
  if (!IsBaseDataComplete()) FireInitProgress(12);
  source_->Open(addr);
  return 0;
}

std::int32_t TVornApiEx::SetCompany(char sourceType, const char* companyNo, std::uint16_t languageId) {
  type_ = sourceType;
  std::lock_guard<std::mutex> lock(companyMutex_);
  std::memset(company_, 0, sizeof company_);
  if (companyNo != nullptr) std::strncpy(company_, companyNo, 20);
  (void)languageId;
  return 0;
}

std::int32_t TVornApiEx::SwitchSource(char sourceType, const char*, std::uint16_t) {
  type_ = sourceType;
  source_->Close(0);
  events_.Clear();
  return 0;
}

std::int32_t TVornApiEx::Stop() {
  events_.Clear();
  std::lock_guard<std::mutex> lock(subMutex_);
  subscribers_.clear();
  return 0;
}

std::int32_t TVornApiEx::Reconnect() {
  (void)ready_.load();
  return 0;
}

std::int32_t TVornApiEx::GetQuoteAddr(korvane::TQuoteAddr* out) {
  // Nothing fills the adapter's address: callers get zeros (never the
  // source's password).
  if (out != nullptr) std::memset(out, 0, 231);
  return 1;
}

std::int32_t TVornApiEx::GetCompanyNo(char* out21) {
  if (out21 == nullptr) return 0;
  std::lock_guard<std::mutex> lock(companyMutex_);
  std::memcpy(out21, company_, sizeof company_);
  return 1;
}

// ---- Base data from the trade side --------------------------------------------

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
    static const char* kTexts[3][3] = {{"指数", "指数", "INDEX"}, {"主连", "主連", "MAIN"}, {"近月", "近月", "NEARBY"}};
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

// ---- Snapshots ------------------------------------------------------------------

std::int32_t TVornApiEx::GetSnapshot(const char* key, korvane::TQuoteSnapshot* out) {
  ContractEntry* e = key == nullptr || out == nullptr ? nullptr : FindEntry(FixedText(key, 101));
  if (e == nullptr || !e->quoted.load(std::memory_order_acquire)) return 0;
  ReadConsistent(e->sequence, [&] { std::memcpy(out, &e->snapshot, sizeof *out); });
  return 1;
}

std::int32_t TVornApiEx::GetDepth(const char* key, korvane::TDepth* bid, korvane::TDepth* ask) {
  if (bid == nullptr || ask == nullptr) return 0;
  ContractEntry* e = key == nullptr ? nullptr : FindEntry(FixedText(key, 101));
  if (e == nullptr || !e->quoted.load(std::memory_order_acquire)) return 0;
  ReadConsistent(e->sequence, [&] {
    std::memcpy(bid, &e->bid, sizeof *bid);
    std::memcpy(ask, &e->ask, sizeof *ask);
  });
  return 1;
}

bool TVornApiEx::CopyQuote(const TContract* contract, korvane::TQuoteSnapshot* s, korvane::TDepth* bid,
                           korvane::TDepth* ask, double* tick) {
  if (contract == nullptr) return false;
  ContractEntry* e = FindEntry(FixedText(contract->ContractNo, 101));
  if (e == nullptr || !e->quoted.load(std::memory_order_acquire)) return false;
  ReadConsistent(e->sequence, [&] {
    std::memcpy(s, &e->snapshot, sizeof *s);
    std::memcpy(bid, &e->bid, sizeof *bid);
    std::memcpy(ask, &e->ask, sizeof *ask);
  });
  *tick = e->contract.Commodity->Core.TickSize;
  return true;
}

namespace {

double FieldDouble(const korvane::TQuoteField& f) {
  double v;
  std::memcpy(&v, f.Value, 8);
  return v;
}
std::uint64_t FieldQty(const korvane::TQuoteField& f) {
  std::uint64_t v;
  std::memcpy(&v, f.Value, 8);
  return v;
}

// The real best price and quantity of a side against its implied one.
struct Best {
  double price;
  std::uint64_t qty;
  std::uint8_t flag;  // 1 real, 2 implied or combined
};
Best Combine(bool bidSide, const korvane::TQuoteField& p, const korvane::TQuoteField& q, double ip,
             std::uint64_t iq, double tick) {
  const double half = tick / 2;
  if (q.Set && FieldQty(q) != 0 && p.Set) {
    const double price = FieldDouble(p);
    const bool better = bidSide ? price - ip > half : ip - price > half;
    if (better) return {price, FieldQty(q), 1};
    if (std::fabs(price - ip) < half) return {price, FieldQty(q) + iq, 2};
  }
  return {ip, iq, 2};
}

}  // namespace

bool TVornApiEx::GetDepthField(const TContract* contract, std::int32_t fieldId, korvane::TQuoteField* out) {
  if (out == nullptr || fieldId < 17 || fieldId > 20) return false;
  korvane::TQuoteSnapshot s;
  korvane::TDepth bid, ask;
  double tick = 1;
  if (!CopyQuote(contract, &s, &bid, &ask, &tick)) return false;
  const bool bidSide = fieldId <= 18;
  const korvane::TQuoteField& iq = s.Fields[bidSide ? korvane::kFieldImpliedBidQty : korvane::kFieldImpliedAskQty];
  if (!iq.Set || FieldQty(iq) == 0) return false;
  const korvane::TQuoteField& ip = s.Fields[bidSide ? korvane::kFieldImpliedBidPrice : korvane::kFieldImpliedAskPrice];
  const Best b = Combine(bidSide, s.Fields[bidSide ? 17 : 19], s.Fields[bidSide ? 18 : 20], FieldDouble(ip),
                         FieldQty(iq), tick);
  out->Set = b.flag;
  if (fieldId == 17 || fieldId == 19) std::memcpy(out->Value, &b.price, 8);
  else std::memcpy(out->Value, &b.qty, 8);
  return true;
}

bool TVornApiEx::GetImpliedDepth(const TContract* contract, korvane::TDepth* bidOut, korvane::TDepth* askOut,
                                 std::uint8_t* positions) {
  if (bidOut == nullptr || askOut == nullptr) return false;
  korvane::TQuoteSnapshot s;
  double tick = 1;
  if (!CopyQuote(contract, &s, bidOut, askOut, &tick)) return false;
  if (positions != nullptr) std::memset(positions, 0, 4);
  for (int side = 0; side < 2; ++side) {
    korvane::TDepth& d = side == 0 ? *bidOut : *askOut;
    const korvane::TQuoteField& iqField = s.Fields[side == 0 ? korvane::kFieldImpliedBidQty : korvane::kFieldImpliedAskQty];
    if (!iqField.Set || FieldQty(iqField) == 0) continue;
    const double ip = FieldDouble(s.Fields[side == 0 ? korvane::kFieldImpliedBidPrice : korvane::kFieldImpliedAskPrice]);
    const std::uint64_t iq = FieldQty(iqField);
    // Merge the implied entry level by level: the same price adds its
    // quantity; a better one goes in front of the level. The level taken
    // carries implied orders in its price and its quantity.
    int taken = -1;
    for (int level = 0; level < 10 && taken < 0; ++level) {
      korvane::TDepthLevel& l = d.Levels[level];
      const bool empty = l.Qty == 0;
      if (!empty && std::fabs(l.Price - ip) < tick / 2) {
        l.Qty += iq;
        taken = level;
      } else if (empty || (side == 0 ? ip > l.Price : ip < l.Price)) {
        for (int k = 9; k > level; --k) d.Levels[k] = d.Levels[k - 1];
        l = {ip, iq};
        taken = level;
      }
    }
    if (positions != nullptr && taken >= 0)
      positions[side * 2] = positions[side * 2 + 1] = static_cast<std::uint8_t>(taken + 1);
  }
  return true;
}

// ---- Key translation ------------------------------------------------------------

std::string TVornApiEx::OutgoingKey(const std::string& key) const {
  const char type = type_.load();
  std::shared_lock lock(dataMutex_);
  if (type == 2 || type == 4) {
    auto it = keyToCode_.find(key);
    return it == keyToCode_.end() ? key : it->second;
  }
  const std::string commodity = PartBefore(key, 3);
  auto it = aliasSource_.find(commodity);
  return it == aliasSource_.end() ? key : it->second + key.substr(commodity.size());
}

std::string TVornApiEx::IncomingKey(const std::string& sourceKey, bool byCode) const {
  const char type = type_.load();
  std::shared_lock lock(dataMutex_);
  if (type == 2 || type == 4) {
    if (!byCode) return sourceKey;
    auto it = codeToKey_.find(sourceKey);
    return it == codeToKey_.end() ? sourceKey : it->second;
  }
  const std::string commodity = PartBefore(sourceKey, 3);
  auto it = aliasSystem_.find(commodity);
  return it == aliasSystem_.end() ? sourceKey : it->second + sourceKey.substr(commodity.size());
}

// ---- Subscriptions --------------------------------------------------------------

void TVornApiEx::SendToSource(const std::vector<std::string>& keys, bool subscribe) {
  if (keys.empty()) return;
  std::vector<char[101]> out(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::memset(out[i], 0, 101);
    CopyFixedText(out[i], 101, OutgoingKey(keys[i]));
  }
  if (subscribe) source_->Subscribe(out.data(), static_cast<int>(out.size()));
  else source_->Unsubscribe(out.data(), static_cast<int>(out.size()));
}

bool TVornApiEx::HeldLocked(const std::string& key) const {
  if (subscribers_.count(key) != 0) return true;
  if (key.find_first_of("-/+") != std::string::npos) return false;
  std::vector<std::string> legs;
  for (auto it = spreadSubscribers_.begin(); it != spreadSubscribers_.end();
       it = spreadSubscribers_.upper_bound(it->first)) {
    if (spreads_.Legs(it->first, &legs) && std::find(legs.begin(), legs.end(), key) != legs.end()) return true;
  }
  return false;
}

std::vector<std::string> TVornApiEx::SourceKeysOf(const std::string& key, bool* spread) const {
  *spread = false;
  if (FindEntry(key) != nullptr) return {key};
  std::vector<std::string> legs;
  if (!spreads_.Legs(key, &legs)) return {};
  *spread = true;
  return legs;
}

std::int32_t TVornApiEx::SubscribeQuote(const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi* spi) {
  if (keys == nullptr || n <= 0 || spi == nullptr) return 0;
  std::vector<std::string> fresh, newSpreads;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::string k = FixedText(keys[i], 101);
    bool spread = false;
    const std::vector<std::string> sourceKeys = SourceKeysOf(k, &spread);
    if (sourceKeys.empty()) continue;  // neither a contract nor a spread
    std::lock_guard<std::mutex> lock(subMutex_);
    auto& table = spread ? spreadSubscribers_ : subscribers_;
    auto [b, e] = table.equal_range(k);
    if (std::any_of(b, e, [&](const auto& p) { return p.second == spi; })) continue;
    std::vector<bool> before;
    for (const std::string& c : sourceKeys) before.push_back(HeldLocked(c));
    table.emplace(k, spi);
    for (std::size_t j = 0; j < sourceKeys.size(); ++j)
      if (!before[j] && HeldLocked(sourceKeys[j]) &&
          std::find(fresh.begin(), fresh.end(), sourceKeys[j]) == fresh.end())
        fresh.push_back(sourceKeys[j]);
    if (spread) newSpreads.push_back(k);
  }
  SendToSource(fresh, true);
  // A spread whose legs are quoted answers its new subscriber at once.
  for (const std::string& k : newSpreads)
    if (auto entry = spreads_.Find(k)) RecomputeSpread(*entry);
  return 0;
}

std::int32_t TVornApiEx::UnsubscribeQuote(const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi* spi) {
  if (keys == nullptr || n <= 0 || spi == nullptr) return 0;
  std::vector<std::string> gone;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::string k = FixedText(keys[i], 101);
    bool spread = false;
    std::vector<std::string> sourceKeys = SourceKeysOf(k, &spread);
    if (sourceKeys.empty()) sourceKeys.push_back(k);  // a contract or spread gone since
    std::lock_guard<std::mutex> lock(subMutex_);
    std::vector<bool> before;
    for (const std::string& c : sourceKeys) before.push_back(HeldLocked(c));
    for (auto* table : {&subscribers_, &spreadSubscribers_}) {
      auto [b, e] = table->equal_range(k);
      for (auto it = b; it != e;) it = it->second == spi ? table->erase(it) : std::next(it);
    }
    for (std::size_t j = 0; j < sourceKeys.size(); ++j)
      if (before[j] && !HeldLocked(sourceKeys[j]) &&
          std::find(gone.begin(), gone.end(), sourceKeys[j]) == gone.end())
        gone.push_back(sourceKeys[j]);
  }
  SendToSource(gone, false);
  return 0;
}

std::int32_t TVornApiEx::UnsubscribeAll(korvane::IVQuoteDataSpi* spi) {
  if (spi == nullptr) return 0;
  std::vector<std::string> gone;
  {
    std::lock_guard<std::mutex> lock(subMutex_);
    std::set<std::string> touched;
    std::vector<std::string> legs;
    for (auto* table : {&subscribers_, &spreadSubscribers_}) {
      for (const auto& [key, s] : *table) {
        if (s != spi) continue;
        if (table == &subscribers_) touched.insert(key);
        else if (spreads_.Legs(key, &legs)) touched.insert(legs.begin(), legs.end());
      }
    }
    std::map<std::string, bool> before;
    for (const std::string& k : touched) before[k] = HeldLocked(k);
    for (auto* table : {&subscribers_, &spreadSubscribers_})
      for (auto it = table->begin(); it != table->end();) it = it->second == spi ? table->erase(it) : std::next(it);
    for (const std::string& k : touched)
      if (before[k] && !HeldLocked(k)) gone.push_back(k);
  }
  SendToSource(gone, false);
  return 0;
}

// ---- User-defined spreads -------------------------------------------------------

bool TVornApiEx::SpreadText(const std::string& key, char* out101, bool names) {
  const auto spread = spreads_.Find(key);
  if (spread == nullptr) return false;
  char legs[4][101] = {};
  for (std::uint64_t j = 0; j < spread->detail.LegCount && j < 4; ++j) {
    const std::string& leg = spread->legCodes[j];
    const bool found = names ? GetContractName(leg.c_str(), legs[j]) : GetContractCode(leg.c_str(), legs[j]);
    if (!found) CopyFixedText(legs[j], 101, leg);
  }
  char out[101] = {};
  if (!SubstituteSpreadLegs(spread->detail.Formula, legs, out)) return false;
  CopyFixedText(out101, 101, out);
  return true;
}

namespace {

bool IsBookType(char type) { return type == 'P' || type == 'Y' || type == 'F' || type == 'O'; }
bool IsSetField(const korvane::TQuoteSnapshot& s, int id) { return s.Fields[id].Set != 0; }
double PriceField(const korvane::TQuoteSnapshot& s, int id) {
  double v = 0;
  std::memcpy(&v, s.Fields[id].Value, 8);
  return v;
}
std::uint64_t QtyField(const korvane::TQuoteSnapshot& s, int id) {
  std::uint64_t v = 0;
  std::memcpy(&v, s.Fields[id].Value, 8);
  return v;
}
void PutField(korvane::TQuoteSnapshot& s, int id, const void* value) {
  s.Fields[id].Set = 1;
  std::memcpy(s.Fields[id].Value, value, 8);
}

}  // namespace

bool TVornApiEx::AddSelfSpread(const korvane::TSelfSpread* def) {
  if (def == nullptr) return false;
  const std::string formula = FixedText(def->Formula, sizeof def->Formula);
  if (formula.empty() || def->LegCount < 1 || def->LegCount > 4) return false;
  const int legCount = static_cast<int>(def->LegCount);
  char legCodes[4][101] = {};
  for (int j = 0; j < legCount; ++j) CopyFixedText(legCodes[j], 101, FixedText(def->LegNo[j], sizeof def->LegNo[j]));
  char code[101] = {};
  SubstituteSpreadLegs(formula.c_str(), legCodes, code);
  if (code[0] == 0 || FindEntry(code) != nullptr) return false;
  auto entry = std::make_shared<TSelfSpreadEntry>();
  korvane::TContractDetail& d = entry->detail;
  bool tradeKind = false, coverKind = false;
  for (int j = 0; j < legCount; ++j) {
    ContractEntry* leg = FindEntry(legCodes[j]);
    if (leg == nullptr || leg->contract.Commodity == nullptr) return false;  // every leg must be a fed contract
    d.Legs[j] = &leg->contract;
    entry->legCodes[j] = legCodes[j];
    const char type = leg->contract.Commodity->Core.CommodityType;
    tradeKind = tradeKind || type == 'T';
    coverKind = coverKind || type == 'C';
    d.LegQty[j] = def->LegRatio[j];
    d.LegDirect[j] = def->LegDirect[j];
  }
  CopyFixedText(d.Name, sizeof d.Name, FixedText(def->Name, sizeof def->Name));
  CopyFixedText(d.ContractNo, sizeof d.ContractNo, code);
  CopyFixedText(d.Formula, sizeof d.Formula, formula);
  d.LegCount = def->LegCount;
  d.Precision = def->Precision;
  d.Tick = std::pow(10.0, -static_cast<double>(def->Precision));
  d.Kind = tradeKind ? 'T' : coverKind ? 'C' : 'N';
  SpreadTokens tokens;
  if (!TokenizeSpreadFormula(tokens, formula.c_str())) return false;
  ToPostfix(tokens, entry->postfix);
  // "A-B" over two months of one futures commodity, or over two futures
  // commodities of one exchange in one month, is quoted by the exchange's
  // own spread contract when it is listed.
  if (legCount == 2 && formula == "A-B") {
    const std::string keyA = d.Legs[0]->Commodity->Core.CommodityNo, keyB = d.Legs[1]->Commodity->Core.CommodityNo;
    const std::string exchange = keyA.substr(0, keyA.find('|'));
    const std::string numberA = keyA.substr(keyA.rfind('|') + 1), numberB = keyB.substr(keyB.rfind('|') + 1);
    const std::string monthA = entry->legCodes[0].substr(std::min(keyA.size() + 1, entry->legCodes[0].size()));
    const std::string monthB = entry->legCodes[1].substr(std::min(keyB.size() + 1, entry->legCodes[1].size()));
    std::string candidate;
    if (keyA == keyB && d.Legs[0]->Commodity->Core.CommodityType == 'F')
      candidate = exchange + "|S|" + numberA + "|" + monthA + "&" + monthB;
    else if (keyA != keyB && d.Legs[0]->Commodity->Core.CommodityType == 'F' &&
             exchange == keyB.substr(0, keyB.find('|')) && monthA == monthB)
      candidate = exchange + "|M|" + numberA + "&" + numberB + "|" + monthA;
    if (!candidate.empty() && FindEntry(candidate) != nullptr) entry->exchangeCode = candidate;
  }
  spreads_.Store(entry);
  Log(("self-defined spread " + std::string(code)).c_str());
  RecomputeSpread(*spreads_.Find(code));
  return true;
}

bool TVornApiEx::DeleteSelfSpread(const char* key) {
  if (key == nullptr) return false;
  const std::string k = FixedText(key, 101);
  std::vector<std::string> legs;
  if (!spreads_.Legs(k, &legs)) return spreads_.Remove(k);
  std::vector<std::string> gone;
  {
    std::lock_guard<std::mutex> lock(subMutex_);
    std::vector<bool> before;
    for (const std::string& c : legs) before.push_back(HeldLocked(c));
    spreadSubscribers_.erase(k);
    for (std::size_t j = 0; j < legs.size(); ++j)
      if (before[j] && !HeldLocked(legs[j])) gone.push_back(legs[j]);
  }
  SendToSource(gone, false);
  return spreads_.Remove(k);
}

std::int32_t TVornApiEx::GetStockCount(char kind) {
  return kind == 'S' || kind == 'N' ? spreads_.Count() : 0;
}

std::int32_t TVornApiEx::GetContractDetails(const char* fromKey, void* out, std::int32_t max, bool next, char kind) {
  if (out == nullptr || max < 1 || (kind != 'S' && kind != 'N')) return 0;
  return spreads_.CopyDetails(fromKey, static_cast<korvane::TContractDetail*>(out), max, next);
}

void TVornApiEx::AddStoredSpreads() {
  korvane::ISettingsStore* settings = SettingsStore();
  if (settings == nullptr) return;
  const int count = settings->GetSpreadCount();
  if (count <= 0) return;
  std::vector<korvane::TSpreadConfig> configs(static_cast<std::size_t>(count));
  const int n = std::clamp(settings->GetSpreads(configs.data(), count), 0, count);
  for (int i = 0; i < n; ++i) {
    const korvane::TSelfSpread d = SpreadDefinitionOf(configs[static_cast<std::size_t>(i)]);
    // A refused spread stays in the store: its legs may be fed after the
    // next trade login.
    if (!AddSelfSpread(&d)) Log(("stored spread refused: " + FixedText(d.Formula, sizeof d.Formula)).c_str());
  }
}

void TVornApiEx::RecomputeSpreadsOf(const std::string& key) {
  std::vector<std::shared_ptr<TSelfSpreadEntry>> spreads = spreads_.OfLeg(key);
  if (auto aliased = spreads_.OfExchange(key)) spreads.push_back(aliased);
  for (const auto& spread : spreads) RecomputeSpread(*spread);
}

void TVornApiEx::RecomputeSpread(TSelfSpreadEntry& spread) {
  const korvane::TContractDetail& d = spread.detail;  // fixed once stored
  const int legCount = static_cast<int>(std::min<std::uint64_t>(d.LegCount, 4));
  korvane::TQuoteSnapshot legs[4];
  for (int j = 0; j < legCount; ++j) {
    korvane::TDepth bid, ask;
    double tick = 1;
    if (!CopyQuote(d.Legs[j], &legs[j], &bid, &ask, &tick)) return;  // a leg without a quote yet
    // The best levels with implied prices counted.
    korvane::TQuoteField best;
    for (int id = korvane::kFieldBidPrice; id <= korvane::kFieldAskQty; ++id)
      if (GetDepthField(d.Legs[j], id, &best)) legs[j].Fields[id] = best;
    if (d.LegQty[1] != 0 && PriceField(legs[j], korvane::kFieldBidPrice) == PriceField(legs[j], korvane::kFieldAskPrice))
      return;  // a leg without a book of its own yet
  }
  korvane::TQuoteSnapshot next{};
  for (int f = 0; f <= korvane::kFieldAskQty; ++f) {
    if (f >= korvane::kFieldHigh && f <= 8) continue;
    const korvane::TQuoteFieldKind kind = korvane::QuoteFieldKind(f);
    if (kind == korvane::kKindPrice) {
      double values[4] = {};
      bool valued = true;
      for (int j = 0; j < legCount && valued; ++j) {
        const char type = d.Legs[j]->Commodity->Core.CommodityType;
        const bool sell = d.LegDirect[j] == 'S';
        int source = f;
        if (f == korvane::kFieldBidPrice || f == korvane::kFieldAskPrice) {
          if (!IsBookType(type)) source = korvane::kFieldLast;
          else if (sell) source = f == korvane::kFieldBidPrice ? korvane::kFieldAskPrice : korvane::kFieldBidPrice;
        } else if (sell && (f == korvane::kFieldLimitUp || f == korvane::kFieldLimitDown)) {
          source = f == korvane::kFieldLimitUp ? korvane::kFieldLimitDown : korvane::kFieldLimitUp;
        }
        const double v = IsSetField(legs[j], source) ? PriceField(legs[j], source) : 0.0;
        if (std::fabs(v) < 1e-10) valued = false;
        values[j] = v;
      }
      double result = 0;
      if (valued && EvalSpreadFormula(spread.postfix, &result, values) && std::isfinite(result))
        PutField(next, f, &result);
    } else if (kind == korvane::kKindQuantity) {
      bool any = false;
      std::uint64_t smallest = 0;
      for (int j = 0; j < legCount; ++j) {
        const bool side = f == korvane::kFieldBidQty || f == korvane::kFieldAskQty;
        int source = f;
        if (d.LegDirect[j] == 'S' && side)
          source = f == korvane::kFieldBidQty ? korvane::kFieldAskQty : korvane::kFieldBidQty;
        std::uint64_t q = 0;
        if (d.LegQty[j] == 0) {
          if (!side) continue;
          q = 10000;
        } else {
          q = (IsSetField(legs[j], source) ? QtyField(legs[j], source) : 0) / d.LegQty[j];
        }
        smallest = any ? std::min(smallest, q) : q;
        any = true;
      }
      if (any && smallest != 0) PutField(next, f, &smallest);
    }
  }
  if (IsSetField(next, korvane::kFieldLast) && IsSetField(next, korvane::kFieldPreSettle)) {
    const double change = PriceField(next, korvane::kFieldLast) - PriceField(next, korvane::kFieldPreSettle);
    PutField(next, korvane::kFieldNetChange, &change);
  }
  // A listed spread standing for this one: the better of the two books,
  // its best quantities kept as the implied ones.
  if (!spread.exchangeCode.empty()) {
    korvane::TQuoteSnapshot listed;
    korvane::TDepth bid, ask;
    double tick = 1;
    ContractEntry* e = FindEntry(spread.exchangeCode);
    if (e != nullptr && CopyQuote(&e->contract, &listed, &bid, &ask, &tick)) {
      for (int side = 0; side < 2; ++side) {
        const int price = side == 0 ? korvane::kFieldBidPrice : korvane::kFieldAskPrice;
        const int qty = side == 0 ? korvane::kFieldBidQty : korvane::kFieldAskQty;
        const int implied = side == 0 ? korvane::kFieldImpliedBidQty : korvane::kFieldImpliedAskQty;
        if (!IsSetField(listed, price)) continue;
        const double p = PriceField(listed, price);
        const bool better = !IsSetField(next, price) ||
                            (side == 0 ? p > PriceField(next, price) : p < PriceField(next, price));
        if (better) next.Fields[price] = listed.Fields[price];
        if (IsSetField(listed, qty)) next.Fields[implied] = listed.Fields[qty];
      }
    }
  }
  std::uint64_t stamp = 0;
  for (int j = 0; j < legCount; ++j) stamp = std::max(stamp, QtyField(legs[j], korvane::kFieldUpdateTime));
  korvane::TContractDetail detail;
  korvane::TQuoteSnapshot copy;
  std::vector<std::uint8_t> change(9);
  {
    std::lock_guard<std::mutex> lock(spread.quoteMutex);
    const korvane::TQuoteSnapshot old = spread.snapshot;
    stamp = std::max(stamp, QtyField(old, korvane::kFieldUpdateTime));
    PutField(next, korvane::kFieldUpdateTime, &stamp);
    for (int id = 0; id <= 26; ++id) {
      if (next.Fields[id].Set == old.Fields[id].Set &&
          (next.Fields[id].Set == 0 || std::memcmp(next.Fields[id].Value, old.Fields[id].Value, 8) == 0))
        continue;
      change.push_back(static_cast<std::uint8_t>(id));
      change.insert(change.end(), next.Fields[id].Value, next.Fields[id].Value + 8);
    }
    spread.snapshot = next;
    spread.quoted = true;
    spread.detail.Snapshot = &spread.snapshot;
    detail = spread.detail;
    copy = spread.snapshot;
  }
  std::memcpy(change.data(), &stamp, 8);
  change[8] = static_cast<std::uint8_t>((change.size() - 9) / 9);
  detail.Snapshot = &copy;
  const std::string key = detail.ContractNo;
  std::vector<korvane::IVQuoteDataSpi*> targets;
  {
    std::lock_guard<std::mutex> lock(subMutex_);
    auto [b, e] = spreadSubscribers_.equal_range(key);
    for (auto it = b; it != e; ++it) targets.push_back(it->second);
  }
  for (korvane::IVQuoteDataSpi* s : targets) {
    try {
      s->OnSpreadQuote(&detail, reinterpret_cast<const korvane::TQuoteChange*>(change.data()));
    } catch (...) {
      Log("OnSpreadQuote: a subscriber threw");
    }
  }
}

// ---- Intake ---------------------------------------------------------------------

void TVornApiEx::Deliver(std::vector<Delivery>& deliveries) {
  for (Delivery& d : deliveries) {
    const std::string key = d.entry->contract.ContractNo;
    std::vector<korvane::IVQuoteDataSpi*> targets;
    {
      std::lock_guard<std::mutex> lock(subMutex_);
      auto [b, e] = subscribers_.equal_range(key);
      for (auto it = b; it != e; ++it) targets.push_back(it->second);
    }
    const auto* change = reinterpret_cast<const korvane::TQuoteChange*>(d.change.data());
    for (korvane::IVQuoteDataSpi* s : targets) {
      {
        // Skip a subscriber that left while earlier ones were called.
        std::lock_guard<std::mutex> lock(subMutex_);
        auto [b, e] = subscribers_.equal_range(key);
        if (std::none_of(b, e, [&](const auto& p) { return p.second == s; })) continue;
      }
      try {
        s->OnQuote(&d.entry->contract, change);
      } catch (...) {
        Log("OnQuote: a subscriber threw");
      }
    }
    RecomputeSpreadsOf(key);
  }
}

int TVornApiEx::OnQuote(const std::uint8_t* message, int length) {
  if (message == nullptr || length < kQuoteHeadSize) return 0;
  std::uint16_t count = 0;
  std::memcpy(&count, message + kQuoteCountAt, 2);
  std::vector<Delivery> deliveries;
  int at = kQuoteHeadSize;
  {
    std::lock_guard<std::mutex> lock(intakeMutex_);
    for (std::uint16_t i = 0; i < count; ++i) {
      const int used = TakeEntry(message + at, length - at, 9, kIntakeChange, nullptr, nullptr, &deliveries);
      if (used <= 0) break;
      at += used;
    }
  }
  Deliver(deliveries);
  return at;
}

void TVornApiEx::OnSnapshot(const std::uint8_t* message, int length, const korvane::TDepth* bid,
                            const korvane::TDepth* ask) {
  if (message == nullptr || length < kSnapshotHeadSize) return;
  std::uint16_t count = 0;
  std::memcpy(&count, message + kSnapshotCountAt, 2);
  std::vector<Delivery> deliveries;
  {
    std::lock_guard<std::mutex> lock(intakeMutex_);
    int at = kSnapshotHeadSize;
    for (std::uint16_t i = 0; i < count; ++i) {
      const int used = TakeEntry(message + at, length - at, 9, kIntakeSnapshot, bid, ask, &deliveries);
      if (used <= 0) break;
      at += used;
    }
  }
  Deliver(deliveries);
}

void TVornApiEx::OnCompactQuote(const std::uint8_t* entry, int length) {
  if (entry == nullptr || length <= 0) return;
  std::vector<Delivery> deliveries;
  {
    std::lock_guard<std::mutex> lock(intakeMutex_);
    TakeEntry(entry, length, 5, kIntakeCompact, nullptr, nullptr, &deliveries);
  }
  Deliver(deliveries);
}

// One entry: u8 key length, key, u64 stamp, u8 count, count items. Answers
// the bytes it spans, or 0 when the entry does not fit the bytes left.
int TVornApiEx::TakeEntry(const std::uint8_t* p, int length, int itemSize, int kind, const korvane::TDepth* bid,
                          const korvane::TDepth* ask, std::vector<Delivery>* out) {
  if (length < 1) return 0;
  const int keyLength = p[0];
  if (length < 1 + keyLength + 9) return 0;
  const int count = p[1 + keyLength + 8];
  const int total = 1 + keyLength + 9 + count * itemSize;
  if (total > length) return 0;
  const std::string sourceKey(reinterpret_cast<const char*>(p + 1), keyLength);
  const std::string key = IncomingKey(sourceKey, kind == kIntakeSnapshot);
  ContractEntry* e = FindEntry(key);
  if (e == nullptr) return total;  // not a contract of ours: skipped
  std::uint64_t stamp = 0;
  std::memcpy(&stamp, p + 1 + keyLength, 8);
  const std::uint8_t* items = p + 1 + keyLength + 9;

  Delivery d;
  d.entry = e;
  d.change.assign(kChangeBufferSize, 0);
  e->sequence.fetch_add(1, std::memory_order_acq_rel);  // odd: writing
  std::atomic_thread_fence(std::memory_order_release);
  if (!e->quoted.load(std::memory_order_relaxed)) {
    std::memset(&e->snapshot, 0, sizeof e->snapshot);
    std::memset(&e->bid, 0, sizeof e->bid);
    std::memset(&e->ask, 0, sizeof e->ask);
    e->snapshot.Fields[korvane::kFieldUpdateTime].Set = 1;
  }
  IntakeTarget target{&e->snapshot, &e->bid, &e->ask, &e->divisor};
  int changed = 0;
  switch (kind) {
    case kIntakeChange: changed = ApplyChangeItems(target, stamp, items, count, d.change.data()); break;
    case kIntakeSnapshot:
      changed = ApplySnapshotItems(target, stamp, items, count, bid, ask, d.change.data());
      break;
    default: changed = ApplyCompactItems(target, stamp, items, count, d.change.data()); break;
  }
  (void)changed;
  const std::string k = e->contract.ContractNo;
  const std::string exchange = k.substr(0, k.find('|'));
  DeriveFields(&e->snapshot, e->contract.Commodity->Core.ContractSize, exchange);
  if (!e->quoted.load(std::memory_order_relaxed)) {
    e->contract.Snapshot = &e->snapshot;
    e->contract.Bid = &e->bid;
    e->contract.Ask = &e->ask;
  }
  std::atomic_thread_fence(std::memory_order_release);
  e->sequence.fetch_add(1, std::memory_order_acq_rel);  // even: done
  e->quoted.store(true, std::memory_order_release);
  out->push_back(std::move(d));
  return total;
}

}  // namespace marketfeed
