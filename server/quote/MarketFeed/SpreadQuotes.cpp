// The quote book's self-defined spreads: storing a definition, and the
// spread's quote recomputed from its legs' snapshots by its formula.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "FixedText.h"
#include "RealtimeQuotes.h"
#include "TimeTemplates.h"

namespace marketfeed {

using korvane::text::FixedText;
using namespace korvane;

namespace {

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
bool FieldIsSet(const TQuoteSnapshot& s, int id) { return s.Fields[id].Set == 1; }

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
  const std::string formula = FixedText(def->Formula, sizeof def->Formula);
  if (formula.empty()) return false;
  if (def->LegCount < 1 || def->LegCount > 4) {
    if (log) log("self-defined spread refused: leg count " + std::to_string(def->LegCount));
    return false;
  }
  const int legCount = static_cast<int>(def->LegCount);
  char legCodes[4][101] = {};
  for (int j = 0; j < 4; ++j) {
    const std::string leg = FixedText(def->LegNo[j], sizeof def->LegNo[j]);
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
  // "A-B" over two months of one futures commodity, or over two futures
  // commodities of one exchange in the same month, stands for the spread
  // the exchange lists when it lists it.
  if (legCount == 2 && formula == "A-B") {
    const TCommodity* a = d.Legs[0]->Commodity;
    const TCommodity* b = d.Legs[1]->Commodity;
    const std::string keyA = a->Core.CommodityNo, keyB = b->Core.CommodityNo;
    const std::string exchange = keyA.substr(0, keyA.find('|'));
    const std::string numberA = keyA.substr(keyA.rfind('|') + 1), numberB = keyB.substr(keyB.rfind('|') + 1);
    const std::string monthA = entry->legCodes[0].substr(std::min(keyA.size() + 1, entry->legCodes[0].size()));
    const std::string monthB = entry->legCodes[1].substr(std::min(keyB.size() + 1, entry->legCodes[1].size()));
    std::string candidate;
    if (a == b && a->Core.CommodityType == 'F') {
      candidate = exchange + "|S|" + numberA + "|" + monthA + "|" + monthB;
      const TContract* listed = store_.FindContract(candidate);
      if (listed == nullptr || listed->Commodity->Core.Reserved113 == '2') candidate.clear();
    } else if (a != b && a->Core.CommodityType == 'F' && exchange == keyB.substr(0, keyB.find('|')) &&
               monthA == monthB) {
      candidate = exchange + "|M|" + (numberA + "&" + numberB).substr(0, 10) + "|" + monthA;
      if (store_.FindContract(candidate) == nullptr) candidate.clear();
    }
    entry->exchangeCode = candidate;
  }

  const std::string name = FixedText(def->Name, 50);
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
  const std::string key = FixedText(code, 100);
  if (!spreads_.Remove(key)) return false;
  if (log) log("删除自设套利" + key);
  return true;
}

void TQuoteBook::MergeExchangeBook(const TSelfSpreadEntry& spread, TQuoteSnapshot& s) const {
  const TContractEntry* listed = store_.FindEntry(spread.exchangeCode);
  TQuoteSnapshot e;
  if (listed == nullptr || !listed->CopyQuote(&e, nullptr, nullptr)) return;
  const char mode = listed->contract.Commodity->Core.CoverMode;
  if (mode != 'C' && mode != 'T') return;
  const double half = spread.detail.Tick * 0.5;
  // The better of the two books' best prices.
  bool haveA = false, haveB = false;
  double a = 0, b = 0;
  for (const TQuoteSnapshot* q : {&s, &e}) {
    if (FieldIsSet(*q, kFieldBidPrice)) {
      a = haveA ? std::max(a, PriceOf(*q, kFieldBidPrice)) : PriceOf(*q, kFieldBidPrice);
      haveA = true;
    }
    if (FieldIsSet(*q, kFieldAskPrice)) {
      b = haveB ? std::min(b, PriceOf(*q, kFieldAskPrice)) : PriceOf(*q, kFieldAskPrice);
      haveB = true;
    }
  }
  constexpr int kExchBidPrice = 106, kExchBidQty = 107, kExchAskPrice = 108, kExchAskQty = 109;
  constexpr int kTotalBidQty = 25, kTotalAskQty = 26;
  s.Fields[kExchBidPrice] = e.Fields[kFieldBidPrice];
  s.Fields[kExchBidQty] = e.Fields[kFieldBidQty];
  s.Fields[kExchAskPrice] = e.Fields[kFieldAskPrice];
  s.Fields[kExchAskQty] = e.Fields[kFieldAskQty];
  if (haveA && haveB && (a > b || std::fabs(a - b) < 1e-7)) {
    // Crossed or locked: the exchange's book stands.
    for (int id = kFieldBidPrice; id <= kFieldAskQty; ++id) s.Fields[id] = e.Fields[id];
  } else {
    const bool bidSides = FieldIsSet(s, kExchBidQty) && QtyOf(s, kExchBidQty) != 0 && FieldIsSet(s, kFieldBidQty) &&
                          QtyOf(s, kFieldBidQty) != 0;
    if (bidSides) {
      const double better = PriceOf(s, kExchBidPrice) - PriceOf(s, kFieldBidPrice);
      if (better > half) {
        s.Fields[kFieldBidPrice] = s.Fields[kExchBidPrice];
        s.Fields[kFieldBidQty] = s.Fields[kExchBidQty];
      } else if (std::fabs(better) <= half) {
        const std::uint64_t q = QtyOf(s, kFieldBidQty) + QtyOf(s, kExchBidQty);
        SetField(s, kFieldBidQty, &q);
      }
    }
    const bool askSides = FieldIsSet(s, kExchAskQty) && QtyOf(s, kExchAskQty) != 0 && FieldIsSet(s, kFieldAskQty) &&
                          QtyOf(s, kFieldAskQty) != 0;
    if (askSides) {
      const double better = PriceOf(s, kFieldAskPrice) - PriceOf(s, kExchAskPrice);
      if (better > half) {
        s.Fields[kFieldAskPrice] = s.Fields[kExchAskPrice];
        s.Fields[kFieldAskQty] = s.Fields[kExchAskQty];
      } else if (std::fabs(better) <= half) {
        const std::uint64_t q = QtyOf(s, kFieldAskQty) + QtyOf(s, kExchAskQty);
        SetField(s, kFieldAskQty, &q);
      }
    }
  }
  s.Fields[kTotalBidQty] = e.Fields[kTotalBidQty];
  s.Fields[kTotalAskQty] = e.Fields[kTotalAskQty];
}

void TQuoteBook::UpdateSelfSpreads(const std::string& leg, char legCommodityType) {
  for (const auto& spread : spreads_.OfLeg(leg)) RecomputeSpread(*spread, legCommodityType);
  if (const auto aliased = spreads_.OfExchange(leg)) RecomputeSpread(*aliased, legCommodityType, true);
}

void TQuoteBook::RecomputeSpread(TSelfSpreadEntry& spread, char legCommodityType, bool viaAlias) {
  std::unique_lock<std::mutex> inOrder(spread.recomputeMutex);
  const TContractDetail& d = spread.detail;  // fixed once stored
  const int legCount = static_cast<int>(std::min<std::uint64_t>(d.LegCount, 4));
  TQuoteSnapshot legs[4];
  for (int j = 0; j < legCount; ++j) {
    const TContractEntry* e = store_.FindEntry(spread.legCodes[j]);
    if (e == nullptr || !e->CopyQuote(&legs[j], nullptr, nullptr)) return;
    if (viaAlias) {
      if (PriceOf(legs[j], kFieldBidPrice) == PriceOf(legs[j], kFieldAskPrice) && d.LegQty[1] != 0) return;
      continue;
    }
    // A leg without a book of its own yet (bid equal to ask, implied bid
    // equal to implied ask) or quoted on another day holds the spread back.
    if (IsBookType(legCommodityType) && d.LegQty[j] != 0 &&
        PriceOf(legs[j], kFieldBidPrice) == PriceOf(legs[j], kFieldAskPrice) &&
        PriceOf(legs[j], kFieldImpliedBidPrice) == PriceOf(legs[j], kFieldImpliedAskPrice))
      return;
    if (QtyOf(legs[j], kFieldUpdateTime) / 1000000000ULL != QtyOf(legs[0], kFieldUpdateTime) / 1000000000ULL) return;
  }
  if (afterLegsRead) afterLegsRead();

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
          const double v = FieldIsSet(legs[j], source) ? PriceOf(legs[j], source) : 0.0;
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
          const std::uint64_t q = (FieldIsSet(legs[j], source) ? QtyOf(legs[j], source) : 0) / d.LegQty[j];
          if (q == 0) zero = true;
          smallest = any ? std::min(smallest, q) : q;
          any = true;
        }
        if (any && !zero) SetField(next, f, &smallest);
      }
    }
    for (int id : {int(kFieldBidQty), int(kFieldAskQty)})
      if (FieldIsSet(next, id) && QtyOf(next, id) == 0) next.Fields[id].Set = 0;
    if (!spread.exchangeCode.empty()) MergeExchangeBook(spread, next);
    // Legs quoted in different trading periods give no book to trade.
    const std::string code = FixedText(d.ContractNo, sizeof d.ContractNo);
    if (spreadTimes_ != nullptr && spreadTimes_->Has(code)) {
      bool samePeriod = true;
      int first = -2;
      for (int j = 0; j < legCount && samePeriod; ++j) {
        if (d.LegQty[j] == 0) continue;
        const std::uint64_t time = QtyOf(legs[j], kFieldUpdateTime) % 1000000000ULL;
        const int minute = static_cast<int>(time / 10000000 % 100 * 60 + time / 100000 % 100);
        const int period = spreadTimes_->PeriodOf(code, minute);
        if (period < 0 || (first != -2 && period != first)) samePeriod = false;
        first = period;
      }
      if (!samePeriod)
        for (int id : {int(kFieldBidQty), int(kFieldAskQty), int(kFieldLastQty)}) next.Fields[id] = TQuoteField{};
    }
    const int ref = ReferenceField();
    if (FieldIsSet(next, ref) && FieldIsSet(next, kFieldLast)) {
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
  inOrder.unlock();
  std::memcpy(change.data(), &stamp, 8);
  change[8] = static_cast<std::uint8_t>((change.size() - 9) / 9);
  detail.Snapshot = &copy;
  PushSpread(detail.ContractNo, &detail, reinterpret_cast<const TQuoteChange*>(change.data()));
}

}  // namespace marketfeed
