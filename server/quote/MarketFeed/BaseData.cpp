#include "BaseData.h"
#include "FixedText.h"
#include "Paging.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <numeric>
#include <thread>
#include <ctime>

#include "DelimitedText.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;
using namespace korvane;

namespace {

std::string Field(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

template <typename Fn>
void ReadLines(const std::string& path, int minFields, Fn fn, bool quotedValues = false) {
  auto call = [](void* context, const char* line, const int* offsets, int count, int) {
    std::vector<std::string> f;
    for (int i = 0; i < count; ++i) f.emplace_back(line + offsets[i]);
    (*static_cast<Fn*>(context))(f);
  };
  if (quotedValues)
    korvane::text::ReadQuotedValueCsvFile(path.c_str(), &fn, call, minFields, 0);
  else
    korvane::text::ReadCsvFile(path.c_str(), &fn, call, minFields, 0);
}

// The commodity part of a contract code: up to the third '|'; empty when
// the code has fewer parts.
std::string CommodityOf(const std::string& code) {
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    at = code.find('|', i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return {};
  }
  return code.substr(0, at);
}

char TypeLetter(const std::string& code) {
  const std::size_t bar = code.find('|');
  return bar == std::string::npos || bar + 1 >= code.size() ? 'N' : code[bar + 1];
}

}  // namespace

std::uint8_t TickDecimals(double tick) {
  for (int p = 0; p <= 9; ++p) {
    const double v = std::fabs(tick) * std::pow(10.0, p);
    const double frac = v - std::floor(v);
    if (frac < 1e-10 || 1.0 - frac < 1e-10) return static_cast<std::uint8_t>(p);
  }
  return 9;
}

void CombineSpreadTick(const double* ticks, const std::uint8_t* precisions, const char* operators, int legs,
                       double* tick, std::uint8_t* precision) {
  *tick = legs > 0 ? ticks[0] : 0;
  *precision = legs > 0 ? precisions[0] : 0;
  for (int i = 1; i < legs; ++i) {
    if (operators[i] == '/') {
      *precision = 4;
      *tick = 0.0001;
      return;  // no later leg changes it
    }
    *precision = std::max(*precision, precisions[i]);
    const double a = std::pow(10.0, *precision);
    // Whole-number parts, rounded to absorb the binary error of a * tick.
    const auto x = static_cast<long long>(std::floor(a * *tick + 1e-7));
    const auto y = static_cast<long long>(std::floor(a * ticks[i] + 1e-7));
    *tick = static_cast<double>(std::gcd(x, y)) / a;
  }
}

// ---- Quote state -------------------------------------------------------------

void TContractEntry::EnsureQuoted() {
  if (quoted.load(std::memory_order_relaxed)) return;
  work = TQuoteSnapshot{};
  work.Fields[kFieldUpdateTime].Set = 1;
  Publish();
  auto* base = reinterpret_cast<const std::uint8_t*>(published);
  std::atomic_ref<const TQuoteSnapshot*>(contract.Snapshot)
      .store(reinterpret_cast<const TQuoteSnapshot*>(base), std::memory_order_release);
  std::atomic_ref<const TDepth*>(contract.Bid)
      .store(reinterpret_cast<const TDepth*>(base + sizeof(TQuoteSnapshot)), std::memory_order_release);
  std::atomic_ref<const TDepth*>(contract.Ask)
      .store(reinterpret_cast<const TDepth*>(base + sizeof(TQuoteSnapshot) + sizeof(TDepth)),
             std::memory_order_release);
  quoted.store(true, std::memory_order_release);
}

void TContractEntry::Publish() {
  std::uint64_t words[kWords];
  std::memcpy(words, &work, sizeof work);
  std::memcpy(reinterpret_cast<std::uint8_t*>(words) + sizeof work, &workBid, sizeof workBid);
  std::memcpy(reinterpret_cast<std::uint8_t*>(words) + sizeof work + sizeof workBid, &workAsk, sizeof workAsk);
  const std::uint32_t s = sequence.load(std::memory_order_relaxed);
  sequence.store(s + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  for (std::size_t i = 0; i < kWords; ++i) std::atomic_ref<std::uint64_t>(published[i]).store(words[i], std::memory_order_relaxed);
  sequence.store(s + 2, std::memory_order_release);
}

bool TContractEntry::CopyQuote(TQuoteSnapshot* snapshot, TDepth* bid, TDepth* ask) const {
  if (!quoted.load(std::memory_order_acquire)) return false;
  std::uint64_t words[kWords];
  for (;;) {
    const std::uint32_t before = sequence.load(std::memory_order_acquire);
    if (before & 1u) {
      std::this_thread::yield();
      continue;
    }
    for (std::size_t i = 0; i < kWords; ++i)
      words[i] = std::atomic_ref<std::uint64_t>(const_cast<std::uint64_t&>(published[i])).load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence.load(std::memory_order_relaxed) == before) break;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(words);
  if (snapshot != nullptr) std::memcpy(snapshot, bytes, sizeof *snapshot);
  if (bid != nullptr) std::memcpy(bid, bytes + sizeof(TQuoteSnapshot), sizeof *bid);
  if (ask != nullptr) std::memcpy(ask, bytes + sizeof(TQuoteSnapshot) + sizeof(TDepth), sizeof *ask);
  return true;
}

// ---- Files -------------------------------------------------------------------

void TBaseStore::LoadFiles(const std::string& serverFolder, int languageIndex) {
  const std::string base = serverFolder + "/config/BaseData/";
  std::unique_lock<std::shared_mutex> lock(mutex_);
  ReadExchanges(base + "TalloAccessApi.ExchangeShort.pub", languageIndex);
  ReadExchanges(base + "TalloAccessApi.Exchange.pub", languageIndex);
  ReadCurrencies(base + "TalloAccessApi.TCurrency.pub");
  std::vector<std::vector<std::string>> spreads;
  ReadLines(
      base + "TalloAccessApi.Commodity.pub", 29,
      [&](const std::vector<std::string>& f) {
        if (!StoreCommodity(f, languageIndex, false) && f[1] == "SPD") spreads.push_back(f);
      },
      true);
  // Spread commodities whose legs came later in the file.
  for (const auto& f : spreads) StoreCommodity(f, languageIndex, true);
}

void TBaseStore::ReadExchanges(const std::string& path, int languageIndex) {
  ReadLines(path, 4, [&](const std::vector<std::string>& f) {
    const std::string code = f[0].substr(0, 10);
    if (code.empty() || exchanges_.count(code)) return;
    auto e = std::make_unique<ExchangeEntry>();
    CopyFixedText(e->exchange.ExchangeNo, sizeof e->exchange.ExchangeNo, code);
    CopyFixedText(e->exchange.Name, sizeof e->exchange.Name, Field(f, 1 + languageIndex).substr(0, 50));
    exchanges_.emplace(code, std::move(e));
  });
}

void TBaseStore::ReadCurrencies(const std::string& path) {
  ReadLines(path, 3, [&](const std::vector<std::string>& f) {
    const std::string code = f[0].substr(0, 10);
    if (code.empty() || currencies_.count(code)) return;
    auto c = std::make_unique<TCurrency>();
    *c = TCurrency{};
    CopyFixedText(c->CurrencyNo, sizeof c->CurrencyNo, code);
    c->ExchangeRate = std::atof(f[1].c_str());
    c->InterestRate = std::atof(f[2].c_str());
    currencies_.emplace(code, std::move(c));
  });
}

TBaseStore::ExchangeEntry* TBaseStore::ExchangeFor(const std::string& code) {
  const std::string ex = code.substr(0, std::min<std::size_t>(code.find('|'), 10));
  auto it = exchanges_.find(ex);
  if (it != exchanges_.end()) return it->second.get();
  auto e = std::make_unique<ExchangeEntry>();
  CopyFixedText(e->exchange.ExchangeNo, sizeof e->exchange.ExchangeNo, ex);
  return exchanges_.emplace(ex, std::move(e)).first->second.get();
}

bool TBaseStore::StoreCommodity(const std::vector<std::string>& f, int languageIndex, bool deferredPass) {
  // The server's commodity may stand under another code here, its prices
  // scaled by the mapping's ratio.
  double ratio = 1.0;
  std::string code = maps_ != nullptr ? maps_->MapCode(f[0].substr(0, 20), &ratio) : f[0].substr(0, 20);
  if (code.size() > 20) code.resize(20);
  if (code.find('|') == std::string::npos) return true;  // skipped, not deferred
  if (commodities_.count(code)) return true;            // the first line wins
  auto entry = std::make_unique<TCommodityEntry>();
  TCommodity& c = entry->commodity;
  TCommodityCore& k = c.Core;
  const bool spread = code.compare(0, 4, "SPD|") == 0;
  const char underlyingKind = Field(f, 8).empty() ? 'N' : f[8][0];
  const TCommodityEntry* legs[4] = {};
  double underRatio = 1.0;
  for (int i = 0; i < 4; ++i) {
    entry->related[i] = Field(f, 14 + i).substr(0, 20);
    if (maps_ != nullptr && !entry->related[i].empty()) {
      double r = 1.0;
      entry->related[i] = maps_->MapCode(entry->related[i], &r).substr(0, 20);
      if (i == 0) underRatio = r;
    }
    if (entry->related[i].empty()) continue;
    if (underlyingKind == 'S' || underlyingKind == 'I') break;
    auto it = commodities_.find(entry->related[i]);
    if (it == commodities_.end()) {
      if (spread) return false;  // a leg is missing: maybe later in the file
      continue;
    }
    legs[i] = it->second.get();
  }
  if (underlyingKind == 'S' || underlyingKind == 'I') entry->underlyingCode = entry->related[0];
  (void)deferredPass;
  ExchangeEntry* exchange = ExchangeFor(code);
  c.Exchange = &exchange->exchange;
  if (f.size() > 29) {
    auto cur = currencies_.find(f[29].substr(0, 10));
    if (cur != currencies_.end()) c.Currency = cur->second.get();
    CopyFixedText(k.CurrencyNo, sizeof k.CurrencyNo, f[29].substr(0, 9));
  }
  for (int i = 0; i < 4; ++i) c.Related[i] = legs[i] != nullptr ? &legs[i]->commodity : nullptr;
  CopyFixedText(k.CommodityNo, sizeof k.CommodityNo, code);
  k.CommodityType = TypeLetter(code);
  std::string name = Field(f, 2 + languageIndex);
  if (name.empty()) name = code.substr(code.rfind('|') + 1);
  CopyFixedText(k.Name, sizeof k.Name, name.substr(0, 50));
  const int denominator = std::atoi(Field(f, 6).c_str());
  k.Denominator = static_cast<std::uint16_t>(denominator == 0 ? 1 : denominator);
  const double numerator = std::atof(Field(f, 5).c_str());
  k.PriceTickNumerator = numerator * ratio == 0 ? 1.0 : numerator * ratio;
  k.TickSize = k.PriceTickNumerator / k.Denominator;
  k.Precision = TickDecimals(k.TickSize);
  double strike = std::atof(Field(f, 7).c_str());
  if (underlyingKind == 'F' && legs[0] != nullptr) strike *= underRatio;
  if (strike < 0) strike = 1.0;
  korvane::TStrikeScale scale{};
  if (maps_ != nullptr && maps_->StrikeScale(code, &scale) && scale.Multiplier != 0) strike /= scale.Multiplier;
  k.StrikeMultiplier = static_cast<float>(strike);
  k.ContractSize = std::atof(Field(f, 12).c_str());
  if (ratio != 0) k.ContractSize /= ratio;
  k.CoverMode = Field(f, 10).empty() ? 0 : f[10][0];
  k.Reserved113 = Field(f, 11).empty() ? 0 : static_cast<std::uint8_t>(f[11][0]);
  k.OptionStyle = Field(f, 9).empty() ? 'N' : f[9][0];
  k.UnderlyingKind = underlyingKind;
  for (int i = 1; i < 4; ++i) k.LegOperators[i] = Field(f, 17 + i).empty() ? 0 : f[17 + i][0];
  for (int i = 0; i < 4; ++i) {
    k.LegRatios[i] = std::atof(Field(f, 21 + i).c_str());
    k.LegQuantities[i] = static_cast<std::uint32_t>(std::atoi(Field(f, 25 + i).c_str()));
  }
  if (spread) {
    double ticks[4];
    std::uint8_t precisions[4];
    int n = 0;
    k.CoverMode = 'N';
    for (int i = 0; i < 4 && legs[i] != nullptr; ++i, ++n) {
      ticks[i] = legs[i]->commodity.Core.TickSize;
      precisions[i] = legs[i]->commodity.Core.Precision;
      if (k.LegRatios[i] <= 1e-7) k.LegRatios[i] = 1.0;
      if (k.LegQuantities[i] == 0) k.LegQuantities[i] = 1;
      const char mode = legs[i]->commodity.Core.CoverMode;
      if (mode == 'T') k.CoverMode = 'T';
      if (mode == 'C' && k.CoverMode != 'T') k.CoverMode = 'C';
    }
    double tick = 0;  // the core is packed: no pointers into it
    std::uint8_t precision = 0;
    CombineSpreadTick(ticks, precisions, k.LegOperators, n, &tick, &precision);
    k.TickSize = tick;
    k.Precision = precision;
  }
  CopyFixedText(c.TradeCommodityText, sizeof c.TradeCommodityText, f[0].substr(0, 20));
  entry->fileCode = f[0].substr(0, 20);
  TCommodityEntry* stored = entry.get();
  commodities_.emplace(code, std::move(entry));
  byFileCode_.emplace(stored->fileCode, stored);
  exchange->commodities.emplace(code, stored);
  exchange->exchange.CommodityCount = static_cast<std::int32_t>(exchange->commodities.size());
  // Calendar spreads ('S') and spreads of two commodities ('M').
  if (reverseSpreads_ && (k.CommodityType == 'S' || k.CommodityType == 'M') && !spread && legs[0] != nullptr &&
      legs[1] != nullptr && legs[2] == nullptr)
    AddReverseCommodity(*stored, languageIndex);
  return true;
}

void TBaseStore::AddReverseCommodity(const TCommodityEntry& spread, int languageIndex) {
  const TCommodityCore& k = spread.commodity.Core;
  const auto* a = static_cast<const TCommodity*>(spread.commodity.Related[0]);
  const auto* b = static_cast<const TCommodity*>(spread.commodity.Related[1]);
  const std::string keyA = a->Core.CommodityNo, keyB = b->Core.CommodityNo;
  const char op = k.LegOperators[1] != 0 ? k.LegOperators[1] : '-';
  std::string key = std::string("SPD|") + k.CommodityType + "|" + keyB.substr(keyB.rfind('|') + 1) + op +
                    keyA.substr(keyA.rfind('|') + 1);
  if (key.size() > 20) key.resize(20);
  if (commodities_.count(key)) return;
  auto entry = std::make_unique<TCommodityEntry>(spread);
  TCommodity& c = entry->commodity;
  TCommodityCore& r = c.Core;
  std::swap(c.Related[0], c.Related[1]);
  std::swap(entry->related[0], entry->related[1]);
  std::swap(r.LegRatios[0], r.LegRatios[1]);
  std::swap(r.LegQuantities[0], r.LegQuantities[1]);
  std::memset(r.CommodityNo, 0, sizeof r.CommodityNo);
  CopyFixedText(r.CommodityNo, sizeof r.CommodityNo, key);
  c.ContractCount = 0;
  c.SeriesCount = 0;
  // The names are the system's narrow text, like the suffix literals here.
  static const char* const kSuffix[3][3] = {{"价和", "價和", "Sum"}, {"价比", "價比", "Rate"}, {"价差", "價差", "Diff"}};
  const int kind = op == '+' ? 0 : op == '/' ? 1 : 2;
  std::string name = FixedText(b->Core.Name, sizeof b->Core.Name) +
                     FixedText(a->Core.Name, sizeof a->Core.Name) +
                     kSuffix[kind][std::clamp(languageIndex, 0, 2)];
  if (name.size() > 50) name.resize(50);
  std::memset(r.Name, 0, sizeof r.Name);
  CopyFixedText(r.Name, sizeof r.Name, name);
  ExchangeEntry* exchange = ExchangeFor(key);
  c.Exchange = &exchange->exchange;
  TCommodityEntry* stored = entry.get();
  commodities_.emplace(key, std::move(entry));
  exchange->commodities.emplace(key, stored);
  exchange->exchange.CommodityCount = static_cast<std::int32_t>(exchange->commodities.size());
  companionCommodity_[k.CommodityNo] = key;
}

std::string TBaseStore::CompanionOf(const std::string& code) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = companionOf_.find(code);
  return it == companionOf_.end() ? std::string() : it->second;
}

std::string TBaseStore::ExchangeSpreadOf(const std::string& companion) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = exchangeOf_.find(companion);
  return it == exchangeOf_.end() ? std::string() : it->second;
}

void TBaseStore::LoadLateFiles(const std::string& serverFolder, int languageIndex, std::uint32_t today) {
  const std::string base = serverFolder + "/config/BaseData/";
  std::unique_lock<std::shared_mutex> lock(mutex_);
  ReadLines(base + "VornApi.ContractName.pub", 4, [&](const std::vector<std::string>& f) {
    const std::string& name = f[1 + languageIndex];
    if (f[0].empty() || name.empty()) return;
    names_.emplace(f[0].substr(0, 100), name.substr(0, 100));
  });
  ReadLines(base + "TalloAccessApi.TOptionExpireDate.pub", 3, [&](const std::vector<std::string>& f) {
    auto it = series_.find(f[0].substr(0, 50));
    if (it == series_.end()) return;
    std::string digits;
    for (char ch : f[1])
      if (ch != '-') digits += ch;
    TOptionSeries& s = it->second->series;
    s.ExpiryDate = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 10));
    auto days = [](std::uint32_t d) {
      std::tm t{};
      t.tm_year = static_cast<int>(d / 10000) - 1900;
      t.tm_mon = static_cast<int>(d / 100 % 100) - 1;
      t.tm_mday = static_cast<int>(d % 100);
      t.tm_isdst = -1;
      return std::mktime(&t);
    };
    const double diff = std::difftime(days(s.ExpiryDate), days(today)) / 86400.0;
    s.ExpiryDays = static_cast<std::uint16_t>(diff > 0 ? static_cast<long>(diff + 0.5) : 0);
    auto under = contracts_.find(f[2].substr(0, 50));
    if (under != contracts_.end()) s.Underlying = &under->second->contract;
  });
  lock.unlock();
  LoadStockValues(base + "VornApi.StockContract.pub");
}

// ---- Contracts ---------------------------------------------------------------

TContractEntry* TBaseStore::InsertContract(const std::string& code) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  return InsertLocked(code);
}

TContractEntry* TBaseStore::InsertLocked(const std::string& code) {
  if (code.empty() || code.size() > 100) return nullptr;
  auto found = contracts_.find(code);
  if (found != contracts_.end()) return found->second.get();
  const std::string commodity = CommodityOf(code);
  if (commodity.empty() || commodity.size() + 1 >= code.size()) return nullptr;
  auto c = commodities_.find(commodity);
  if (c == commodities_.end()) return nullptr;
  auto entry = std::make_unique<TContractEntry>();
  entry->contract.Commodity = &c->second->commodity;
  CopyFixedText(entry->contract.ContractNo, sizeof entry->contract.ContractNo, code);
  ++c->second->commodity.ContractCount;
  TContractEntry* stored = contracts_.emplace(code, std::move(entry)).first->second.get();
  // A calendar spread EXCH|S|COMM|M1|M2 with a companion: SPD|S|..|M2|M1;
  // a spread of two commodities in one month EXCH|M|A&B|M: SPD|M|..|M.
  auto companion = companionCommodity_.find(commodity);
  if (companion != companionCommodity_.end()) {
    const std::string months = code.substr(commodity.size() + 1);
    const std::size_t bar = months.find('|');
    if (bar == std::string::npos || bar + 1 < months.size()) {
      const std::string reversed =
          bar == std::string::npos
              ? companion->second + "|" + months
              : companion->second + "|" + months.substr(bar + 1) + "|" + months.substr(0, bar);
      if (InsertLocked(reversed) != nullptr) {
        companionOf_[code] = reversed;
        exchangeOf_[reversed] = code;
      }
    }
  }
  return stored;
}

const TCommodityEntry* TBaseStore::CommodityLocked(const std::string& code) const {
  auto it = commodities_.find(code);
  return it == commodities_.end() ? nullptr : it->second.get();
}

void TBaseStore::BuildOptions() {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  for (auto& [code, entry] : commodities_) {
    TCommodity& c = entry->commodity;
    if (c.Core.CommodityType != 'O') continue;
    const char kind = c.Core.UnderlyingKind;
    std::vector<const TContract*> candidates;
    if (kind == 'S' || kind == 'I') {
      auto u = contracts_.find(entry->underlyingCode);
      if (u != contracts_.end()) {
        c.Related[0] = &u->second->contract;
        candidates.push_back(&u->second->contract);
      }
    } else {
      if (c.Related[0] == nullptr) {
        // The futures commodity of the same name: type letter 'F'.
        std::string f = entry->fileCode;
        const std::size_t bar = f.find('|');
        if (bar != std::string::npos && bar + 1 < f.size()) f[bar + 1] = 'F';
        auto it = byFileCode_.find(f);
        if (it != byFileCode_.end()) c.Related[0] = &it->second->commodity;
      }
      if (c.Related[0] == nullptr) continue;
      const std::string prefix = std::string(static_cast<const TCommodity*>(c.Related[0])->Core.CommodityNo) + "|";
      for (auto it = contracts_.lower_bound(prefix); it != contracts_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        candidates.push_back(&it->second->contract);
    }
    optionCommodities_.insert(code);
    if (candidates.empty()) continue;
    // Contracts of the option commodity, grouped into series by the text
    // before their option letter.
    const std::string prefix = code + "|";
    struct Pair {
      const TContract* call = nullptr;
      const TContract* put = nullptr;
    };
    std::map<std::string, std::map<std::string, Pair>> found;
    for (auto it = contracts_.lower_bound(prefix); it != contracts_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
      const std::string& k = it->first;
      std::size_t at = k.find('C', prefix.size());
      if (at == std::string::npos) at = k.find('P', prefix.size());
      if (at == std::string::npos) continue;
      Pair& p = found[k.substr(0, at)][k.substr(at + 1, 10)];
      (k[at] == 'C' ? p.call : p.put) = &it->second->contract;
    }
    for (auto& [seriesNo, strikes] : found) {
      if (seriesNo.size() > 50) continue;
      const TContract* underlying = nullptr;
      if (kind == 'S' || kind == 'I') {
        if (candidates.size() == 1) underlying = candidates[0];
      } else {
        const std::string part = seriesNo.substr(prefix.size());
        const std::size_t under = std::strlen(static_cast<const TCommodity*>(c.Related[0])->Core.CommodityNo) + 1;
        for (const TContract* u : candidates) {
          const std::string upart = std::string(u->ContractNo).substr(under);
          if (part.substr(0, upart.size()) <= upart) {
            underlying = u;
            break;
          }
        }
      }
      if (underlying == nullptr) continue;
      auto& s = series_[seriesNo];
      if (!s) {
        s = std::make_unique<TSeriesEntry>();
        s->series.Commodity = &c;
        s->series.Underlying = underlying;
        CopyFixedText(s->series.SeriesNo, sizeof s->series.SeriesNo, seriesNo);
        s->series.ExpiryDate = 20501208;
        ++c.SeriesCount;
      }
      for (auto& [text, p] : strikes) {
        if (p.call == nullptr || p.put == nullptr) continue;  // both or none
        const double value = std::atof(text.c_str());
        if (s->strikes.count(value)) continue;
        auto strike = std::make_unique<TStrike>();
        *strike = TStrike{};
        CopyFixedText(strike->StrikePrice, sizeof strike->StrikePrice, text);
        strike->Call = p.call;
        strike->Put = p.put;
        underlyingOf_[p.call] = underlying;
        underlyingOf_[p.put] = underlying;
        s->strikes.emplace(value, std::move(strike));
      }
    }
  }
  for (auto& [no, s] : series_) {
    s->strikeList.clear();
    for (auto& [v, strike] : s->strikes) s->strikeList.push_back(strike.get());
  }
}

// ---- Lookups -----------------------------------------------------------------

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

// ---- "SPD" spreads and alternative codes -----------------------------------------

namespace {

// The decimals a leg coefficient is written with: the first of 4, 3, 2, 1
// whose digit is not 0, else none.
int CoefficientDecimals(double r) {
  for (int d = 4; d >= 1; --d)
    if (static_cast<long long>(std::floor(r * std::pow(10.0, d))) % 10 != 0) return d;
  return 0;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::vector<std::string> SplitBars(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t bar = text.find('|', from);
    out.push_back(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  if (out.size() > 1 && out.back().empty()) out.pop_back();
  return out;
}

}  // namespace

std::string TBaseStore::AddSpdCode(const std::string& serverCode) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  const std::string key = CommodityOf(serverCode);
  const TCommodityEntry* spd = key.empty() ? nullptr : CommodityLocked(key);
  if (spd == nullptr) return {};
  const TCommodity& c = spd->commodity;
  const TCommodityCore& k = c.Core;
  const std::vector<std::string> fields = SplitBars(serverCode);
  SpdPending p;
  TContractDetail& d = p.detail;
  std::string local;
  const char op1 = k.LegOperators[1] != 0 ? k.LegOperators[1] : '-';
  auto legKey = [&](int j) {
    const auto* leg = static_cast<const TCommodity*>(c.Related[j]);
    return leg == nullptr ? std::string() : FixedText(leg->Core.CommodityNo, 20);
  };
  if (k.CommodityType == 's') {
    // A calendar spread of one commodity: SPD|s|COMM|M1|M2.
    const std::string leg = legKey(0);
    if (leg.empty() || fields.size() < 5 || fields[3].empty() || fields[4].empty()) return {};
    p.legCodes[0] = leg + "|" + fields[3];
    p.legCodes[1] = leg + "|" + fields[4];
    local = (p.legCodes[0] + op1 + p.legCodes[1]).substr(0, 100);
    d.LegQty[0] = k.LegQuantities[0];
    d.LegQty[1] = k.LegQuantities[1];
    d.LegDirect[0] = 'B';
    d.LegDirect[1] = op1 == '+' ? 'B' : 'S';
    d.LegCount = 2;
    // The spread's own operator: a '+' or '/' spread is not A-B.
    CopyFixedText(d.Formula, sizeof d.Formula, std::string("A") + op1 + "B");
  } else {
    // Legs of up to four commodities, one contract field each.
    if (legKey(0).empty() || legKey(1).empty() || fields.size() < 5) return {};
    // A rate leg: that leg's price times the rate commodity's price.
    int rateAt = -1;
    std::string rateKey;
    if (maps_ != nullptr && !maps_->RateLeg(key, &rateAt, &rateKey)) rateAt = -1;
    std::string ratios, formula;
    bool plain = true;
    int legs = 0;
    for (int j = 0; j < 4; ++j) {
      // One contract field a leg commodity: a leg without its month would
      // leave a formula that prices some other spread.
      const std::string leg = legKey(j);
      if (leg.empty()) break;
      if (3 + j >= static_cast<int>(fields.size()) || fields[3 + j].empty()) return {};
      const double r = k.LegRatios[j] > 1e-7 ? k.LegRatios[j] : 1.0;
      const int dec = CoefficientDecimals(r);
      const bool rate = j == rateAt;
      plain = plain && std::fabs(r - 1.0) < 1e-9 && !rate;
      ratios += Printf(j == 0 ? "[%.*f" : ":%.*f", dec, r) + (rate ? "*R" : "");
      p.legCodes[j] = leg + "|" + fields[3 + j];
      const char op = j == 0 ? 0 : (k.LegOperators[j] != 0 ? k.LegOperators[j] : '-');
      local += j == 0 ? p.legCodes[j] : std::string(1, op) + p.legCodes[j];
      if (j == 0) {
        formula = "A";
        d.LegDirect[0] = 'B';
      } else {
        formula += std::string(1, op) + static_cast<char>('A' + j);
        d.LegDirect[j] = op == '+' ? 'B' : 'S';
      }
      if (std::fabs(r - 1.0) >= 1e-9) formula += Printf(op == '/' ? "/%.2f" : "*%.2f", r);
      if (rate) formula += j > 0 && op == '/' ? "/R" : "*R";
      d.LegQty[j] = k.LegQuantities[j] == 0 ? 1 : k.LegQuantities[j];
      ++legs;
    }
    // A rate leg alone makes no spread.
    if (legs < 2) return {};
    if (!plain) local += ratios + "]";
    local = local.substr(0, 100);
    d.LegCount = static_cast<std::uint64_t>(legs);
    if (formula.find('R') != std::string::npos) {
      // The rate takes the first free leg (C or D), bought, with no lots of
      // its own; with all four legs taken it counts as 1.
      const int at = legs < 4 ? legs : -1;
      std::replace(formula.begin(), formula.end(), 'R', at < 0 ? '1' : static_cast<char>('A' + at));
      if (at >= 0) {
        p.legCodes[at] = rateKey + "|";
        d.LegQty[at] = 0;
        d.LegDirect[at] = 'B';
        d.LegCount = static_cast<std::uint64_t>(legs + 1);
        p.rateLeg = at;
      }
    }
    CopyFixedText(d.Formula, sizeof d.Formula, formula);
  }
  for (int j = 0; j < 4; ++j)
    if (d.LegQty[j] == 0 && !p.legCodes[j].empty() && j != p.rateLeg) d.LegQty[j] = 1;
  CopyFixedText(d.ContractNo, sizeof d.ContractNo, local);
  CopyFixedText(d.Name, sizeof d.Name, FixedText(k.Name, sizeof k.Name));
  d.Tick = k.TickSize;
  d.Precision = k.Precision;
  d.Kind = k.CoverMode;
  p.serverCode = serverCode.substr(0, 100);
  p.commodity = key;
  spdPending_.emplace(local, std::move(p));
  return local;
}

std::vector<std::pair<std::string, std::string>> TBaseStore::ResolveSpdSpreads() {
  std::vector<std::pair<std::string, std::string>> resolved;
  std::unique_lock<std::shared_mutex> lock(mutex_);
  for (auto& [local, p] : spdPending_) {
    TContractDetail d = p.detail;
    int last = -1;
    bool missing = false;
    for (int j = 0; j < 4; ++j) {
      if (p.legCodes[j].empty()) continue;
      auto leg = contracts_.find(p.legCodes[j]);
      const TContract* found = leg == contracts_.end() ? nullptr : &leg->second->contract;
      // The rate leg names its commodity; a rate commodity listing one
      // contract is quoted by that one.
      if (found == nullptr && j == p.rateLeg) found = SoleContractLocked(p.legCodes[j].substr(0, p.legCodes[j].size() - 1));
      if (found == nullptr) {
        missing = true;
        break;
      }
      d.Legs[j] = found;
      last = j;
    }
    if (missing || last < 1) continue;
    d.LegCount = static_cast<std::uint64_t>(last + 1);
    auto commodity = commodities_.find(p.commodity);
    if (commodity == commodities_.end()) continue;
    // The spread the exchange lists over the same two legs.
    if (last == 1 && std::strcmp(d.Formula, "A-B") == 0) {
      const TCommodity* a = d.Legs[0]->Commodity;
      const TCommodity* b = d.Legs[1]->Commodity;
      const std::string keyA = a->Core.CommodityNo, keyB = b->Core.CommodityNo;
      const std::string exchange = keyA.substr(0, keyA.find('|'));
      const std::string numberA = keyA.substr(keyA.rfind('|') + 1), numberB = keyB.substr(keyB.rfind('|') + 1);
      const std::string monthA = p.legCodes[0].substr(keyA.size() + 1), monthB = p.legCodes[1].substr(keyB.size() + 1);
      std::string listed;
      if (a == b && a->Core.CommodityType == 'F')
        listed = exchange + "|S|" + numberA + "|" + monthA + "|" + monthB;
      else if (a != b && a->Core.CommodityType == 'F' && exchange == keyB.substr(0, keyB.find('|')) &&
               monthA == monthB)
        listed = exchange + "|M|" + (numberA + "&" + numberB).substr(0, 10) + "|" + monthA;
      auto found = listed.empty() ? contracts_.end() : contracts_.find(listed);
      if (found != contracts_.end() &&
          !(listed[listed.find('|') + 1] == 'S' && found->second->contract.Commodity->Core.Reserved113 == '2')) {
        spdPair_[local] = listed;
        spdPair_[listed] = local;
      }
    }
    TContractEntry* entry = InsertUnder(*commodity->second, local);
    if (entry == nullptr) continue;
    // The tick and class from the legs (a calendar spread keeps its commodity's).
    if (commodity->second->commodity.Core.CommodityType != 's') {
      bool trade = d.Kind == 'T', cover = d.Kind == 'C';
      for (int j = 0; j <= last; ++j) {
        const TCommodityCore& leg = d.Legs[j]->Commodity->Core;
        d.Precision = std::max(d.Precision, leg.Precision);
        const double scale = std::pow(10.0, d.Precision);
        const auto legTick = static_cast<long long>(std::floor(leg.TickSize * scale + 1e-9));
        const auto tick = static_cast<long long>(std::floor(d.Tick * scale + 1e-9));
        if (legTick <= 0) continue;
        const long long rest = tick % legTick;
        d.Tick = static_cast<double>(rest == 0 ? legTick : std::gcd(legTick, rest)) / scale;
        trade = trade || leg.CoverMode == 'T';
        cover = cover || leg.CoverMode == 'C';
      }
      d.Kind = trade ? 'T' : cover ? 'C' : 'N';
    }
    exchangeSpreads_[local] = std::make_pair(d, entry);
    resolved.emplace_back(local, p.serverCode);
  }
  spdPending_.clear();
  return resolved;
}

std::vector<std::pair<std::string, std::string>> TBaseStore::CompanionCommodities() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [spread, companion] : companionCommodity_) out.emplace_back(companion, spread);
  return out;
}

bool TBaseStore::IsServerSpdCode(const std::string& code) const {
  if (code.compare(0, 4, "SPD|") != 0) return false;
  const std::string key = CommodityOf(code);
  std::shared_lock<std::shared_mutex> lock(mutex_);
  if (key.empty() || CommodityLocked(key) == nullptr) return false;
  for (const auto& [spread, companion] : companionCommodity_)
    if (companion == key) return false;
  return true;
}

const TContract* TBaseStore::SoleContractLocked(const std::string& commodityKey) const {
  const std::string prefix = commodityKey + "|";
  const TContract* found = nullptr;
  for (auto it = contracts_.lower_bound(prefix); it != contracts_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
       ++it) {
    if (it->second->contract.Commodity == nullptr ||
        std::strncmp(it->second->contract.Commodity->Core.CommodityNo, commodityKey.c_str(), 21) != 0)
      continue;  // another commodity's code sharing the prefix (a spread named by its legs)
    if (found != nullptr) return nullptr;
    found = &it->second->contract;
  }
  return found;
}

TContractEntry* TBaseStore::InsertUnder(TCommodityEntry& commodity, const std::string& code) {
  if (code.empty() || code.size() > 100) return nullptr;
  auto found = contracts_.find(code);
  if (found != contracts_.end())
    return found->second->contract.Commodity == &commodity.commodity ? found->second.get() : nullptr;
  auto entry = std::make_unique<TContractEntry>();
  entry->contract.Commodity = &commodity.commodity;
  CopyFixedText(entry->contract.ContractNo, sizeof entry->contract.ContractNo, code);
  ++commodity.commodity.ContractCount;
  spdContracts_[commodity.commodity.Core.CommodityNo].insert(code);
  return contracts_.emplace(code, std::move(entry)).first->second.get();
}

bool TBaseStore::SpreadDefinition(const std::string& code, TContractDetail* out) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = exchangeSpreads_.find(code);
  if (it == exchangeSpreads_.end()) return false;
  if (out != nullptr) *out = it->second.first;
  return true;
}

std::string TBaseStore::SpdPairOf(const std::string& code) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = spdPair_.find(code);
  return it == spdPair_.end() ? std::string() : it->second;
}

std::string TBaseStore::AlternativeCode(const std::string& code) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  // Only a main contract falls back on the month it stands for now: a
  // month without history of its own must not show the main contract's
  // joined history.
  auto it = virtual_.find(code);
  return it == virtual_.end() ? std::string() : std::string(it->second->ContractNo);
}

}  // namespace marketfeed
