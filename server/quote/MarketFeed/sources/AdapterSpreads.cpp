// The adapter's user-defined spreads: their texts, definitions, stored
// configurations and the prices computed from their legs.
#include "QuoteAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ContractText.h"
#include "FixedText.h"
#include "VornSource.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;
using korvane::TCommodity;
using korvane::TContract;
using korvane::TCurrency;
using korvane::TExchange;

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

}  // namespace marketfeed
