// The quote book's self-defined spreads: storing a definition, and the
// spread's quote recomputed from its legs' snapshots by its formula.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "RealtimeQuotes.h"

namespace marketfeed {

using namespace korvane;

namespace {

std::string KeyText(const char* key, std::size_t size) { return std::string(key, strnlen(key, size)); }

double PriceOf(const TQuoteSnapshot& s, int id) {
  double v;
  std::memcpy(&v, s.Fields[id].Value, 8);
  return v;
}
std::uint64_t QtyOf(const TQuoteSnapshot& s, int id) {
  std::uint64_t v;
  std::memcpy(&v, s.Fields[id].Value, 8);
  return v;
}
void SetField(TQuoteSnapshot& s, int id, const void* value) {
  s.Fields[id].Set = 1;
  std::memcpy(s.Fields[id].Value, value, 8);
}
bool IsSet(const TQuoteSnapshot& s, int id) { return s.Fields[id].Set == 1; }

bool IsBookType(char type) { return type == 'P' || type == 'Y' || type == 'F' || type == 'O'; }

// The ids a spread change reports, in this order.
constexpr int kReported[] = {kFieldLast, kFieldLastQty, kFieldTotalQty, kFieldBidPrice, kFieldBidQty, kFieldAskPrice,
                             kFieldAskQty, kFieldImpliedBidPrice, kFieldImpliedBidQty, kFieldImpliedAskPrice,
                             kFieldImpliedAskQty};

}  // namespace

void TQuoteBook::SetReferType(std::uint8_t referType) {
  referenceField_.store(referType == 1 ? kFieldPreClose : referType == 2 ? kFieldOpen : kFieldPreSettle,
                        std::memory_order_relaxed);
}

bool TQuoteBook::AddSelfSpread(const TSelfSpread* def) {
  if (def == nullptr) return false;
  const std::string formula = KeyText(def->Formula, sizeof def->Formula);
  if (formula.empty()) return false;
  if (def->LegCount < 1 || def->LegCount > 4) {
    if (log) log("self-defined spread refused: leg count " + std::to_string(def->LegCount));
    return false;
  }
  const int legCount = static_cast<int>(def->LegCount);
  char legCodes[4][101] = {};
  for (int j = 0; j < 4; ++j) {
    const std::string leg = KeyText(def->LegNo[j], sizeof def->LegNo[j]);
    std::memcpy(legCodes[j], leg.c_str(), leg.size());
  }
  char code[101] = {};
  SubstituteSpreadLegs(formula.c_str(), legCodes, code);
  if (store_.FindContract(code) != nullptr) return false;

  auto entry = std::make_shared<TSelfSpreadEntry>();
  TContractDetail& d = entry->detail;
  bool trade = false, cover = false;
  for (int j = 0; j < legCount; ++j) {
    const TContract* leg = store_.FindContract(legCodes[j]);
    if (leg == nullptr || leg->Commodity == nullptr) {
      // A leg not listed (yet): its commodity's contracts may still come.
      const std::string text = legCodes[j];
      std::size_t bars = 0, cut = std::string::npos;
      for (std::size_t i = 0; i < text.size() && cut == std::string::npos; ++i)
        if (text[i] == '|' && ++bars == 3) cut = i;
      if (bars < 2) return false;  // fewer than three fields
      return store_.GetContractCount(text.substr(0, cut).c_str()) == 0;
    }
    d.Legs[j] = leg;
    entry->legCodes[j] = legCodes[j];
    trade = trade || leg->Commodity->Core.CoverMode == 'T';
    cover = cover || leg->Commodity->Core.CoverMode == 'C';
  }
  const std::string name = KeyText(def->Name, 50);
  std::memcpy(d.Name, name.c_str(), name.size());
  std::memcpy(d.ContractNo, code, sizeof code);
  for (int j = 0; j < 4; ++j) {
    d.LegQty[j] = def->LegRatio[j];
    d.LegDirect[j] = def->LegDirect[j];
  }
  d.LegCount = def->LegCount;
  d.Precision = def->Precision;
  d.Tick = std::pow(10.0, -static_cast<double>(def->Precision));
  d.Kind = trade ? 'T' : cover ? 'C' : 'N';
  std::memcpy(d.Formula, formula.c_str(), formula.size());
  SpreadTokens tokens;
  TokenizeSpreadFormula(tokens, formula.c_str());
  ToPostfix(tokens, entry->postfix);
  spreads_.Store(entry);

  // The new spread's quote from what its legs show now.
  if (const auto stored = spreads_.Find(code)) {
    const TContract* first = d.Legs[0];
    RecomputeSpread(*stored, first->Commodity->Core.CommodityType);
  }
  if (log) {
    char line[400];
    std::snprintf(line, sizeof line, "增加自设套利%s %llu|%llu|%llu|%llu %c|%c|%c|%c", code,
                  static_cast<unsigned long long>(def->LegRatio[0]), static_cast<unsigned long long>(def->LegRatio[1]),
                  static_cast<unsigned long long>(def->LegRatio[2]), static_cast<unsigned long long>(def->LegRatio[3]),
                  def->LegDirect[0] ? def->LegDirect[0] : ' ', def->LegDirect[1] ? def->LegDirect[1] : ' ',
                  def->LegDirect[2] ? def->LegDirect[2] : ' ', def->LegDirect[3] ? def->LegDirect[3] : ' ');
    log(line);
  }
  return true;
}

bool TQuoteBook::DeleteSelfSpread(const char* code) {
  if (code == nullptr) return false;
  const std::string key = KeyText(code, 100);
  if (!spreads_.Remove(key)) return false;
  if (log) log("删除自设套利" + key);
  return true;
}

void TQuoteBook::UpdateSelfSpreads(const std::string& leg, char legCommodityType) {
  for (const auto& spread : spreads_.OfLeg(leg)) RecomputeSpread(*spread, legCommodityType);
}

void TQuoteBook::RecomputeSpread(TSelfSpreadEntry& spread, char legCommodityType) {
  const TContractDetail& d = spread.detail;  // fixed once stored
  const int legCount = static_cast<int>(std::min<std::uint64_t>(d.LegCount, 4));
  TQuoteSnapshot legs[4];
  for (int j = 0; j < legCount; ++j) {
    const TContractEntry* e = store_.FindEntry(spread.legCodes[j]);
    if (e == nullptr || !e->CopyQuote(&legs[j], nullptr, nullptr)) return;
    // A leg without a book of its own yet (bid equal to ask, implied bid
    // equal to implied ask) or quoted on another day holds the spread back.
    if (IsBookType(legCommodityType) && d.LegQty[j] != 0 &&
        PriceOf(legs[j], kFieldBidPrice) == PriceOf(legs[j], kFieldAskPrice) &&
        PriceOf(legs[j], kFieldImpliedBidPrice) == PriceOf(legs[j], kFieldImpliedAskPrice))
      return;
    if (QtyOf(legs[j], kFieldUpdateTime) / 1000000000ULL != QtyOf(legs[0], kFieldUpdateTime) / 1000000000ULL) return;
  }

  TQuoteSnapshot next{};
  if (d.Formula[0] != 0) {
    for (int f = 0; f <= kFieldAskQty; ++f) {
      if (f >= kFieldHigh && f <= kFieldLimitDown) continue;
      const TQuoteFieldKind kind = QuoteFieldKind(f);
      if (kind == kKindPrice) {
        double values[4] = {};
        bool valued = true;
        for (int j = 0; j < legCount && valued; ++j) {
          const char type = d.Legs[j]->Commodity->Core.CommodityType;
          const bool sell = d.LegDirect[j] == 'S';
          int source = f;
          if (f == kFieldBidPrice) source = IsBookType(type) ? (sell ? kFieldAskPrice : kFieldBidPrice) : kFieldLast;
          if (f == kFieldAskPrice) source = IsBookType(type) ? (sell ? kFieldBidPrice : kFieldAskPrice) : kFieldLast;
          const double v = IsSet(legs[j], source) ? PriceOf(legs[j], source) : 0.0;
          if (std::fabs(v) < 1e-10) valued = false;
          values[j] = v;
        }
        double result = 0;
        if (valued && EvalSpreadFormula(spread.postfix, &result, values)) SetField(next, f, &result);
      } else if (kind == kKindQuantity) {
        bool any = false, zero = false;
        std::uint64_t smallest = 0;
        for (int j = 0; j < legCount && !zero; ++j) {
          if (d.LegQty[j] == 0) continue;
          int source = f;
          if (d.LegDirect[j] == 'S' && f == kFieldBidQty) source = kFieldAskQty;
          if (d.LegDirect[j] == 'S' && f == kFieldAskQty) source = kFieldBidQty;
          const std::uint64_t q = (IsSet(legs[j], source) ? QtyOf(legs[j], source) : 0) / d.LegQty[j];
          if (q == 0) zero = true;
          smallest = any ? std::min(smallest, q) : q;
          any = true;
        }
        if (any && !zero) SetField(next, f, &smallest);
      }
    }
    for (int id : {int(kFieldBidQty), int(kFieldAskQty)})
      if (IsSet(next, id) && QtyOf(next, id) == 0) next.Fields[id].Set = 0;
    const int ref = ReferenceField();
    if (IsSet(next, ref) && IsSet(next, kFieldLast)) {
      const double change = PriceOf(next, kFieldLast) - PriceOf(next, ref);
      SetField(next, kFieldNetChange, &change);
    }
  }

  std::uint64_t stamp = 0;
  for (int j = 0; j < legCount; ++j) stamp = std::max(stamp, QtyOf(legs[j], kFieldUpdateTime));
  TContractDetail detail;
  TQuoteSnapshot copy;
  std::vector<std::uint8_t> change(9);
  {
    std::lock_guard<std::mutex> lock(spread.quoteMutex);
    const TQuoteSnapshot old = spread.snapshot;
    stamp = std::max(stamp, QtyOf(old, kFieldUpdateTime));
    SetField(next, kFieldUpdateTime, &stamp);
    for (int id : kReported) {
      if (std::memcmp(next.Fields[id].Value, old.Fields[id].Value, 8) == 0) continue;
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
  PushSpread(detail.ContractNo, &detail, reinterpret_cast<const TQuoteChange*>(change.data()));
}

}  // namespace marketfeed
