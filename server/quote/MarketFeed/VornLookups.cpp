// TVornApi's lookups beyond the base tables: codes in the server's and in
// display form, the option groups and strike search, the contract names,
// the code maps, the user's text list, the stock values, the best level and
// book with the implied level merged in, and the trading-minute test.
#include <cstring>
#include <mutex>
#include <string>

#include "ContractText.h"
#include "FixedText.h"
#include "ImpliedBook.h"
#include "SpreadFormula.h"
#include "VornSource.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;
using namespace korvane;

namespace {

constexpr const char* kSpreadExchange = "SPD";

bool IsSpreadExchange(const TContract* contract) {
  return contract->Commodity != nullptr && contract->Commodity->Exchange != nullptr &&
         std::strcmp(contract->Commodity->Exchange->ExchangeNo, kSpreadExchange) == 0;
}

double TickOf(const TContract* contract) {
  return contract->Commodity == nullptr ? 0.0 : contract->Commodity->Core.TickSize;
}

}  // namespace

// ---- Codes -----------------------------------------------------------------

bool TVornApi::GetSpreadCode(const char* key, char* out101) {
  if (key == nullptr || out101 == nullptr) return false;
  std::string server;
  const bool rewritten = codeMaps_.ServerCodeOf(FixedText(key, 100), 100, &server);
  CopyFixedText(out101, 101, server);
  return rewritten;
}

namespace {

// A spread's formula with each leg letter replaced by the leg's text; false
// when the code is no spread, a leg has no text or the formula is empty.
template <typename LegText>
bool SpreadText(const TContractDetail& detail, LegText legText, char* out101) {
  if (detail.Formula[0] == 0 || detail.LegCount < 1 || detail.LegCount > 4) return false;
  char legs[4][101] = {};
  std::string text;
  for (std::uint64_t j = 0; j < detail.LegCount; ++j) {
    if (detail.Legs[j] == nullptr || !legText(FixedText(detail.Legs[j]->ContractNo, 100), &text)) return false;
    CopyFixedText(legs[j], 101, text);
  }
  char out[101] = {};
  if (!SubstituteSpreadLegs(detail.Formula, legs, out)) return false;
  CopyFixedText(out101, 101, out);
  return true;
}

// The suffix of an index commodity's contract by its first letter and the
// language (Simplified Chinese, Traditional Chinese, English). English
// words stand apart from the commodity's name ("copper MAIN", as the
// client's own names read), the Chinese ones join it.
const char* IndexSuffix(char first, int language) {
  static const char* const kSuffixes[3][3] = {
      {"指数", "指数", " INDEX"}, {"主连", "主連", " MAIN"}, {"近月", "近月", " NEARBY"}};
  const int row = first == 'I' ? 0 : first == 'M' ? 1 : first == 'N' ? 2 : -1;
  return row < 0 ? nullptr : kSuffixes[row][language >= 0 && language < 3 ? language : 0];
}

}  // namespace

bool TVornApi::SpreadDetail(const std::string& code, TContractDetail* detail) {
  if (store_.SpreadDefinition(code, detail)) return true;
  auto spread = quotes_->Spreads().Find(code);
  if (spread == nullptr) return false;
  *detail = spread->Detail();
  return true;
}

bool TVornApi::GetContractCode(const char* key, char* out101) {
  if (key == nullptr || out101 == nullptr) return false;
  const std::string code = FixedText(key, 100);
  std::string display;
  // An "SPD" spread stands under its legs' codes: shown by its legs, as a
  // self-defined spread is.
  const TContract* contract = store_.FindContract(code);
  const bool spd = contract != nullptr && contract->Commodity != nullptr && contract->Commodity->Exchange != nullptr &&
                   std::strcmp(contract->Commodity->Exchange->ExchangeNo, kSpreadExchange) == 0;
  if (contract != nullptr && !spd) {
    if (!DisplayCode(code, &display)) return false;
    CopyFixedText(out101, 101, display);
    return true;
  }
  TContractDetail detail{};
  return SpreadDetail(code, &detail) &&
         SpreadText(detail, [](const std::string& leg, std::string* text) { return DisplayCode(leg, text); }, out101);
}

bool TVornApi::ContractNameOf(const std::string& code, std::string* name) {
  if (store_.ContractName(code, name)) {
    if (name->size() > 50) name->resize(50);
    return true;
  }
  const TContract* contract = store_.FindContract(code);
  const std::size_t b1 = code.find('|');
  const std::size_t b2 = b1 == std::string::npos ? b1 : code.find('|', b1 + 1);
  const std::size_t b3 = b2 == std::string::npos ? b2 : code.find('|', b2 + 1);
  if (contract == nullptr || contract->Commodity == nullptr || b3 == std::string::npos) return false;
  const TCommodityCore& k = contract->Commodity->Core;
  *name = FixedText(k.Name, 50);
  const std::string part = code.substr(b3 + 1);
  const char* suffix = k.CommodityType == 'Z' && !part.empty() ? IndexSuffix(part[0], LanguageIndex()) : nullptr;
  if (suffix != nullptr) {
    if (name->size() + std::strlen(suffix) <= 50) *name += suffix;
  } else if (!part.empty() && name->size() < 95) {
    *name += part;
    if (name->size() > 100) name->resize(100);
  }
  return true;
}

bool TVornApi::GetContractName(const char* key, char* out101) {
  if (key == nullptr || out101 == nullptr) return false;
  const std::string code = FixedText(key, 100);
  std::string name;
  if (ContractNameOf(code, &name)) {
    CopyFixedText(out101, 101, name);
    return true;
  }
  TContractDetail detail{};
  return SpreadDetail(code, &detail) &&
         SpreadText(detail, [this](const std::string& leg, std::string* text) { return ContractNameOf(leg, text); },
                    out101);
}

bool TVornApi::ResolveContract(const char* key, char* out101) {
  if (key == nullptr || out101 == nullptr) return false;
  double factor = 1.0;
  CopyFixedText(out101, 101, codeMaps_.ToLocalCode(FixedText(key, 100), &factor).substr(0, 100));
  return true;
}

// ---- Option groups and strikes ----------------------------------------------

std::int32_t TVornApi::GetExchangeGroupCount() { return store_.OptionExchangeCount(); }

std::int32_t TVornApi::GetExchangeGroups(const char* fromKey, const void** out, std::int32_t max, bool next) {
  return store_.GetOptionExchanges(fromKey, out, max, next);
}

std::int32_t TVornApi::GetGroupCommodityCount(const char* groupNo) { return store_.OptionCommodityCount(groupNo); }

std::int32_t TVornApi::GetGroupCommodities(const char* groupNo, const char* fromKey, const void** out,
                                           std::int32_t max, bool next) {
  return store_.GetOptionCommodities(groupNo, fromKey, out, max, next);
}

std::int32_t TVornApi::GetOptionSeriesName(const char* seriesNo, char* out101) {
  std::string name;
  if (out101 != nullptr && store_.SeriesName(seriesNo, &name)) CopyFixedText(out101, 51, name);
  return 0;
}

std::int32_t TVornApi::FindStrike(const char* seriesNo, const char* strike, const TStrike** out, std::int32_t max,
                                  bool next) {
  return store_.FindStrike(seriesNo, strike, out, max, next);
}

// ---- Best level and merged book ---------------------------------------------

bool TVornApi::GetDepthField(const TContract* contract, std::int32_t fieldId, TQuoteField* out) {
  if (contract == nullptr || out == nullptr || IsSpreadExchange(contract)) return false;
  const TContractEntry* entry = store_.FindEntry(FixedText(contract->ContractNo, 100));
  TQuoteSnapshot s;
  if (entry == nullptr || !entry->CopyQuote(&s, nullptr, nullptr)) return false;
  return ImpliedDepthField(s, TickOf(contract), fieldId, out);
}

bool TVornApi::GetImpliedDepth(const TContract* contract, TDepth* bid, TDepth* ask, std::uint8_t* positions) {
  if (contract == nullptr || bid == nullptr || ask == nullptr) return false;
  const std::string code = FixedText(contract->ContractNo, 100);
  const TContractEntry* entry = store_.FindEntry(code);
  TQuoteSnapshot s;
  TDepth baseBid{}, baseAsk{};
  if (entry == nullptr || !entry->CopyQuote(&s, &baseBid, &baseAsk)) return false;
  const bool spd = IsSpreadExchange(contract);
  // Extra level: the implied best of each side; for an "SPD" spread its own
  // best, over the book of the exchange spread it is paired with.
  int bidPrice = kFieldImpliedBidPrice, bidQty = kFieldImpliedBidQty;
  int askPrice = kFieldImpliedAskPrice, askQty = kFieldImpliedAskQty;
  if (spd) {
    const auto* leg = static_cast<const TCommodity*>(contract->Commodity->Related[0]);
    if (leg == nullptr || std::strncmp(leg->Core.CommodityNo, "ZCE", 3) != 0) return false;
    bidPrice = kFieldBidPrice, bidQty = kFieldBidQty, askPrice = kFieldAskPrice, askQty = kFieldAskQty;
  }
  std::memset(bid, 0, sizeof *bid);
  std::memset(ask, 0, sizeof *ask);
  auto qty = [&s](int id) {
    std::uint64_t v = 0;
    if (s.Fields[id].Set) std::memcpy(&v, s.Fields[id].Value, 8);
    return v;
  };
  auto price = [&s](int id) {
    double v = 0;
    std::memcpy(&v, s.Fields[id].Value, 8);
    return v;
  };
  if (qty(bidQty) == 0 && qty(askQty) == 0) return false;
  if (spd) {
    const TContractEntry* paired = store_.FindEntry(store_.SpdPairOf(code));
    if (paired == nullptr || !paired->CopyQuote(nullptr, &baseBid, &baseAsk)) return false;
  }
  std::uint8_t where[4] = {};
  const double half = TickOf(contract) * 0.5;
  MergeDepthSide(true, baseBid, price(bidPrice), qty(bidQty), half, spd, bid, where);
  MergeDepthSide(false, baseAsk, price(askPrice), qty(askQty), half, spd, ask, where + 2);
  if (positions != nullptr) std::memcpy(positions, where, sizeof where);
  return true;
}

// ---- Spreads and trading minutes ------------------------------------------

std::int32_t TVornApi::SetContractExtra(const char* key, const void* record) {
  if (key == nullptr || record == nullptr) return 0;
  std::uint64_t quantities[4];
  std::memcpy(quantities, static_cast<const std::uint8_t*>(record) + offsetof(TSelfSpread, LegRatio), sizeof quantities);
  return store_.SetExchangeSpreadQuantities(FixedText(key, 100), quantities) ? 1 : 0;
}

std::int32_t TVornApi::IsTradingMinute(const char* key, std::uint64_t dateTime) {
  if (key == nullptr) return 0;
  const std::uint64_t time = dateTime % 1000000000ULL;  // HHMMSSmmm
  const int minute = static_cast<int>(time / 10000000ULL) * 60 + static_cast<int>(time / 100000ULL % 100);
  return spreadTimes_.PeriodOf(FixedText(key, 100), minute) >= 0 ? 1 : 0;
}

// ---- Names, code maps, texts and file values --------------------------------

std::int32_t TVornApi::GetContractNameCount() { return store_.ContractNameCount(); }

std::int32_t TVornApi::GetContractNames(const char* fromKey, void* out202, std::int32_t max, bool next) {
  return store_.GetContractNames(fromKey, out202, max, next);
}

std::int32_t TVornApi::GetCommodityMapCount() { return codeMaps_.CommodityMapCount(); }

std::int32_t TVornApi::GetCommodityMaps(const char* fromKey, void* out42, std::int32_t max, bool next) {
  return codeMaps_.GetCommodityMaps(fromKey, out42, max, next);
}

std::int32_t TVornApi::GetOptionContractCount() { return codeMaps_.OptionCodeCount(); }

std::int32_t TVornApi::GetOptionContracts(const char* fromKey, void* out202, std::int32_t max, bool next) {
  return codeMaps_.GetOptionCodes(fromKey, out202, max, next);
}

std::int32_t TVornApi::GetCommodityMap(const char* key, std::uint64_t* out) {
  double ratio = 1.0;
  if (key == nullptr || out == nullptr || !codeMaps_.RatioOfLocal(FixedText(key, 100), &ratio)) return 0;
  std::memcpy(out, &ratio, sizeof ratio);
  return 1;
}

std::int32_t TVornApi::GetKeyedValue(const char* key, std::uint64_t* out) {
  double value = 0;
  if (key == nullptr || out == nullptr || !store_.StockValue(FixedText(key, 100), &value)) return 0;
  std::memcpy(out, &value, sizeof value);
  return 1;
}

std::int32_t TVornApi::GetTextListCount() {
  std::lock_guard<std::mutex> lock(textMutex_);
  return static_cast<std::int32_t>(serverTexts_.size());
}

// Index 0 starts at the first text whatever next says; another index starts
// there, or one further with next.
std::int32_t TVornApi::GetTextList(std::uint32_t first, char (*out)[21], std::int32_t max, bool next) {
  if (out == nullptr || max <= 0) return 0;
  std::lock_guard<std::mutex> lock(textMutex_);
  if (first >= serverTexts_.size()) return 0;
  std::size_t at = first;
  if (first != 0 && next) ++at;
  std::int32_t n = 0;
  for (; at < serverTexts_.size() && n < max; ++at) {
    CopyFixedText(out[n++], 21, serverTexts_[at]);
    if (!next) break;
  }
  return n;
}

std::int32_t TVornApi::GetLinkText(const char* name, char* out21) {
  if (name == nullptr || out21 == nullptr) return -1;
  std::lock_guard<std::mutex> lock(userMutex_);
  const Link& quote = links_[kQuote];
  if (FixedText(name, 20) != FixedText(quote.current.User, 20)) return -1;
  CopyFixedText(out21, 21, FixedText(loggedUser_, 20));
  return 0;
}

}  // namespace marketfeed
