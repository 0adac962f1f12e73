// The base-data store's files: exchanges, currencies, commodities (with the
// reversed companions of spreads) and the files read after the contracts.
#include "BaseData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "DelimitedText.h"
#include "FixedText.h"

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

char TypeLetter(const std::string& code) {
  const std::size_t bar = code.find('|');
  return bar == std::string::npos || bar + 1 >= code.size() ? 'N' : code[bar + 1];
}

}  // namespace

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

}  // namespace marketfeed
