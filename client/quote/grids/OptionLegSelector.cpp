/*
 * Holds four check boxes per strike row, applies a strategy's rules to them and turns the ticked
 * ones into order legs. Rebuild makes the cells. SelectDefaults then ticks a strategy's legs and
 * records their rows in kindRow_, which EnableFor reads to decide what may be ticked, so the
 * selection has to come first. Parsed synced legs can tick cells too, and later supply quantity
 * and price when CollectLegs fills the record. AddUnderlyingLeg appends after that, because
 * CollectLegs overwrites the count, and OptionOrderText prints the finished record.
 */
#include "OptionLegSelector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "D2dPainter.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/QuoteHubApi.h"

namespace quoteboard {
namespace {

bool FieldHeld(const korvane::TQuoteField& f) { return f.Set != 0; }
double FieldDouble(const korvane::TQuoteField& f) {
  // The bytes are copied instead of casting the pointer, so the alignment and declared type of
  // Value do not matter.
  double v;
  std::memcpy(&v, f.Value, sizeof(v));
  return v;
}

// The price a synced leg names: 0 its own, 1 `last`, 2 `buyPrice` for a
// buy and `sellPrice` for a sell, 3 the other way round; a slot that is not
// held falls back to `fallback`, then 0.
double PickPrice(const SyncedLeg& leg, bool buy, const korvane::TQuoteField& last,
                 const korvane::TQuoteField& buyPrice, const korvane::TQuoteField& sellPrice,
                 const korvane::TQuoteField& fallback) {
  if (leg.priceType == 0) return leg.price;
  const korvane::TQuoteField* chosen = nullptr;
  if (leg.priceType == 1) chosen = &last;
  if (leg.priceType == 2) chosen = buy ? &buyPrice : &sellPrice;
  if (leg.priceType == 3) chosen = buy ? &sellPrice : &buyPrice;
  // A price type outside 0 to 3 ends here with 0 and does not try the fallback.
  if (!chosen) return 0;
  if (FieldHeld(*chosen)) return FieldDouble(*chosen);
  return FieldHeld(fallback) ? FieldDouble(fallback) : 0;
}

bool IsBuyKind(int kind) { return kind == kBuyCall || kind == kBuyPut; }

// The length is bounded by the array, so a number that fills ContractNo without a terminator is
// still read correctly. A null entry gives an empty string.
std::string LegCode(const korvane::TContractEntry* c) {
  return c ? std::string(c->ContractNo, strnlen(c->ContractNo, sizeof(c->ContractNo))) : std::string();
}

}  // namespace

// Ids do not follow the position in the table, so look entries up by id and not by index. Relation
// compares A's strike with B's: id 2 has relation 1, a bought call below a sold call. One-leg
// entries leave B at 0, which is no valid kind.
const std::vector<StrategyDef>& StrategyCatalogue() {
  // id, A, B, relation, type, name text.
  static const std::vector<StrategyDef> catalogue = {
      {16, 0, 0, 0, 2, 267},       {0, kBuyCall, 0, 0, 0, 268},  {4, kBuyPut, 0, 0, 0, 269},
      {5, kSellCall, 0, 0, 0, 270}, {1, kSellPut, 0, 0, 0, 271}, {10, kBuyCall, kBuyPut, 2, 1, 272},
      {8, kSellCall, kSellPut, 2, 1, 273}, {11, kBuyCall, kBuyPut, 3, 1, 274}, {9, kSellCall, kSellPut, 3, 1, 275},
      {2, kBuyCall, kSellCall, 1, 1, 276}, {3, kBuyPut, kSellPut, 1, 1, 277}, {7, kBuyPut, kSellPut, 3, 1, 279},
      {6, kBuyCall, kSellCall, 3, 1, 278}, {12, kBuyCall, kSellCall, 1, 1, 278}, {13, kBuyPut, kSellPut, 3, 1, 278},
      {14, kBuyCall, kSellCall, 3, 1, 278}, {15, kBuyPut, kSellPut, 1, 1, 278},
  };
  return catalogue;
}

int StrategyIconIndex(int id) {
  static const int icons[12] = {0, 3, 8, 10, 1, 2, 11, 9, 5, 7, 4, 6};
  return id >= 0 && id < 12 ? icons[id] : -1;
}

void LegCheckCell::Draw(D2dPainter& painter, std::uint32_t enabledColour, std::uint32_t disabledColour,
                        std::uint32_t tickColour) const {
  D2D_RECT_F box = rect;
  // A cell too small to shrink is drawn at its full rectangle.
  if (!InflateRectF(&box, -3, -5)) box = rect;
  // A disabled cell gets its frame alone, even when it is selected.
  if (!enabled) {
    painter.DrawRect(box, disabledColour);
    return;
  }
  painter.DrawRect(box, enabledColour);
  if (!selected) return;
  D2D_RECT_F inner = box;
  if (InflateRectF(&inner, -2, -2)) painter.FillRect(inner, tickColour);
  painter.DrawCheckMark(box, enabledColour);
}

// ---- Synced legs ----------------------------------------------------------------

std::vector<SyncedLeg> ParseSyncedLegs(const char* text) {
  std::vector<SyncedLeg> legs;
  if (!text) return legs;
  const char* at = std::strstr(text, "Sync&");
  if (!at) return legs;
  // Skips the five characters of "Sync&"; atoi then stops at the first ';'. A count of zero or
  // less yields no legs.
  at += 5;
  const int n = std::atoi(at);
  for (int i = 0; i < n; ++i) {
    const char* item = std::strchr(at, ';');
    if (!item) break;
    ++item;
    const char* amp[5] = {};
    const char* p = item;
    bool whole = true;
    for (int k = 0; k < 5; ++k) {
      const char* next = std::strchr(p, '&');
      const char* end = std::strchr(p, ';');
      // An '&' found beyond the next ';' belongs to a later item, so this item is short. Without
      // the check, fields of two legs would be mixed.
      if (!next || (end && end < next)) {
        whole = false;
        break;
      }
      amp[k] = next;
      p = next + 1;
    }
    // Legs read before the incomplete item are kept.
    if (!whole) break;
    SyncedLeg leg;
    leg.confirmed = item[0] == 'Y';
    // The text between the first two '&' is the contract, cut to 100 characters to leave room for
    // the terminator. In ";Y&C100&B&2&1&3.5" it is "C100", followed by buy, quantity 2, price type
    // 1 and price 3.5.
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(amp[1] - amp[0] - 1), 100);
    std::memcpy(leg.contract, amp[0] + 1, length);
    leg.contract[length] = 0;
    leg.isBuy = amp[1][1] == 'B';
    leg.quantity = std::atoi(amp[2] + 1);
    leg.priceType = std::atoi(amp[3] + 1);
    leg.price = std::atof(amp[4] + 1);
    legs.push_back(leg);
    // Continues from the price, so the next search finds the ';' that opens the following item.
    at = amp[4] + 1;
  }
  return legs;
}

// ---- The selector ---------------------------------------------------------------

void OptionLegSelector::Rebuild(const std::vector<LegStrike>& strikes) {
  for (auto& cells : cells_) cells.clear();
  rowCount_ = static_cast<int>(strikes.size());
  for (const LegStrike& s : strikes) {
    for (int kind = kBuyCall; kind <= kSellPut; ++kind) {
      LegCheckCell cell;
      cell.isSell = kind == kSellCall || kind == kSellPut;
      cell.strikeValue = s.strikeValue;
      // Kinds 3 and 4 share the strike's call, 5 and 6 its put. Either may be null.
      cell.option = kind <= kSellCall ? s.call : s.put;
      cells_[Slot(kind)].push_back(cell);
    }
  }
}

void OptionLegSelector::ClearSelection() {
  for (auto& cells : cells_)
    for (LegCheckCell& c : cells) c.selected = false;
  for (int& r : kindRow_) r = 0;
}

void OptionLegSelector::ClearEnabled() {
  for (auto& cells : cells_)
    for (LegCheckCell& c : cells) c.enabled = false;
}

void OptionLegSelector::EnableAll() {
  for (auto& cells : cells_)
    for (LegCheckCell& c : cells) c.enabled = true;
}

// Ticked cells keep the enabled state they had; they are not switched on.
void OptionLegSelector::DisableUnselected() {
  for (auto& cells : cells_)
    for (LegCheckCell& c : cells)
      if (!c.selected) c.enabled = false;
}

// Counts ticks on cells without an option as well, which CollectLegs skips, so true does not
// guarantee a collected leg.
bool OptionLegSelector::HasSelection() const {
  for (const auto& cells : cells_)
    for (const LegCheckCell& c : cells)
      if (c.selected) return true;
  return false;
}

LegCheckCell& OptionLegSelector::GetCell(int row, int kind) {
  const int slot = Slot(kind);
  if (slot < 0 || row < 0 || row >= static_cast<int>(cells_[slot].size())) {
    // The spare cell is reset on every miss, so whatever a caller wrote to it is dropped. All
    // misses share this one object, and the const overload resets it too.
    empty_ = LegCheckCell{};
    return empty_;
  }
  return cells_[slot][static_cast<std::size_t>(row)];
}

const LegCheckCell& OptionLegSelector::GetCell(int row, int kind) const {
  return const_cast<OptionLegSelector*>(this)->GetCell(row, kind);
}

int OptionLegSelector::GetKindRow(int kind) const {
  const int slot = Slot(kind);
  return slot < 0 ? 0 : kindRow_[slot];
}

// Keeps one remembered cell per kind. A row outside the vectors leaves the earlier choice
// untouched.
void OptionLegSelector::SelectLeg(int kind, int row) {
  const int slot = Slot(kind);
  if (slot < 0) return;
  for (const auto& cells : cells_)
    if (row < 0 || row >= static_cast<int>(cells.size())) return;
  // The old cell is cleared before the new one is set, so choosing the same row again leaves it
  // ticked.
  GetCell(kindRow_[slot], kind).selected = false;
  cells_[slot][static_cast<std::size_t>(row)].selected = true;
  kindRow_[slot] = row;
}

// kindRow_ is not updated, so several cells of a kind can be ticked this way and EnableFor does
// not take them into account.
void OptionLegSelector::ToggleLeg(int kind, int row) {
  const int slot = Slot(kind);
  if (slot < 0 || row < 0 || row >= static_cast<int>(cells_[slot].size())) return;
  LegCheckCell& c = cells_[slot][static_cast<std::size_t>(row)];
  c.selected = !c.selected;
}

void OptionLegSelector::SwapDirections(bool moveEnabled) {
  for (int& r : kindRow_) r = 0;
  for (int row = 0; row < rowCount_; ++row) {
    for (int buy : {kBuyCall, kBuyPut}) {
      LegCheckCell& a = GetCell(row, buy);
      // The sell kind is the buy kind plus 1: 3 pairs with 4, and 5 with 6.
      LegCheckCell& b = GetCell(row, buy + 1);
      // With both or neither ticked, a swap would change nothing.
      if (a.selected == b.selected) continue;
      LegCheckCell& from = a.selected ? a : b;
      LegCheckCell& to = a.selected ? b : a;
      from.selected = false;
      to.selected = true;
      if (moveEnabled) {
        from.enabled = false;
        to.enabled = true;
      }
    }
  }
}

void OptionLegSelector::SelectFromSyncedLegs(const std::vector<SyncedLeg>& legs) {
  for (int row = 0; row < rowCount_; ++row) {
    for (int kind = kBuyCall; kind <= kSellPut; ++kind) {
      LegCheckCell& cell = GetCell(row, kind);
      // A missing option has an empty number, which would otherwise match a leg whose contract is
      // empty.
      if (!cell.option) continue;
      const std::string number = LegCode(cell.option);
      // Adds ticks without clearing earlier ones, and takes unconfirmed legs as well.
      for (const SyncedLeg& leg : legs)
        if (leg.isBuy == IsBuyKind(kind) && number == leg.contract) cell.selected = true;
    }
  }
}

void OptionLegSelector::EnableFor(const StrategyDef& def, bool ascending) {
  if (def.type == 2) {
    EnableAll();
    return;
  }
  ClearEnabled();
  const int a = GetKindRow(def.legA), b = GetKindRow(def.legB);
  // Descending strikes: "A below B" is A on a later row.
  int relation = def.relation;
  // Row numbers stand in for strikes below, so descending rows turn relation 1 into 3 and back.
  if (!ascending && relation != 2) relation = relation == 1 ? 3 : relation == 3 ? 1 : relation;
  for (int i = 0; i < rowCount_; ++i) {
    if (def.type == 0) {
      GetCell(i, def.legA).enabled = true;
      continue;
    }
    if (relation == 2) {
      GetCell(i, def.legA).enabled = true;
      GetCell(i, def.legB).enabled = true;
    } else if (relation == 1) {
      // Each leg is limited by the other's remembered row. With A on row 4 and B on row 5, A may
      // use rows 0 to 4 and B rows 5 onwards, so the two cannot meet or cross.
      if (i < b) GetCell(i, def.legA).enabled = true;
      if (i > a) GetCell(i, def.legB).enabled = true;
    } else if (relation == 3) {
      if (i > b) GetCell(i, def.legA).enabled = true;
      if (i < a) GetCell(i, def.legB).enabled = true;
    }
  }
}

// With r = 4 on ascending rows, relation 1 puts A on row 4 and B on 5, relation 3 the reverse, and
// relation 2 both on 5. If r is the last row, SelectLeg ignores r + 1 and that leg stays
// unselected.
void OptionLegSelector::SelectDefaults(const StrategyDef& def, int r, bool ascending) {
  if (def.type == 0) {
    SelectLeg(def.legA, r + 1);
    return;
  }
  if (def.type != 1) return;
  int relation = def.relation;
  if (!ascending && relation != 2) relation = relation == 1 ? 3 : 1;
  if (relation == 1) {
    SelectLeg(def.legA, r);
    SelectLeg(def.legB, r + 1);
  } else if (relation == 3) {
    SelectLeg(def.legA, r + 1);
    SelectLeg(def.legB, r);
  } else if (relation == 2) {
    SelectLeg(def.legA, r + 1);
    SelectLeg(def.legB, r + 1);
  }
}

int OptionLegSelector::CollectLegs(korvane::StrategyRecord* record, const std::vector<SyncedLeg>& synced,
                                   bool includeUnconfirmed, const RowLookup& rowOf) const {
  if (!record) return 0;
  int count = 0;
  for (int row = 0; row < rowCount_ && count < korvane::kStrategyLegMax; ++row) {
    for (int kind = kBuyCall; kind <= kSellPut && count < korvane::kStrategyLegMax; ++kind) {
      const LegCheckCell& cell = GetCell(row, kind);
      if (!cell.selected || !cell.option) continue;
      const std::string number = LegCode(cell.option);
      const SyncedLeg* partner = nullptr;
      for (const SyncedLeg& leg : synced)
        if (leg.isBuy == IsBuyKind(kind) && number == leg.contract) {
          partner = &leg;
          break;
        }
      // A ticked cell with no synced partner still goes in, with quantity and price 0.
      if (partner && !partner->confirmed && !includeUnconfirmed) continue;
      korvane::StrategyLeg& out = record->Legs[count];
      // Zeroing first also terminates Code, since the copy below leaves its last byte alone.
      std::memset(&out, 0, sizeof(out));
      out.Kind = kind;
      out.Strike = cell.strikeValue;
      std::strncpy(out.Code, number.c_str(), sizeof(out.Code) - 1);
      if (partner) {
        out.Quantity = partner->quantity;
        const korvane::TOptionRow* optionRow = rowOf ? rowOf(cell.strikeValue) : nullptr;
        // Without an option row no field is held, so price types 1 to 3 give 0 while type 0 keeps
        // the leg's own price.
        korvane::TOptionRow zero{};
        const korvane::TOptionRow& r = optionRow ? *optionRow : zero;
        // Calls use fields 0 to 3 and puts 4 to 7. A sold put with price type 2 reads field 7,
        // then field 5 if that is not held.
        const int base = kind <= kSellCall ? 0 : 4;
        out.Price = PickPrice(*partner, IsBuyKind(kind), r.Fields[base], r.Fields[base + 2], r.Fields[base + 3],
                              r.Fields[base + 1]);
      }
      ++count;
    }
  }
  record->Count = count;
  return count;
}

bool AddUnderlyingLeg(korvane::StrategyRecord* record, const std::vector<SyncedLeg>& synced, const char* underlying,
                      const korvane::TOptionPageInfo& summary) {
  if (!record || !underlying || !*underlying || record->Count < 0 || record->Count >= korvane::kStrategyLegMax)
    return false;
  for (const SyncedLeg& leg : synced) {
    // Compares at most 100 characters, the longest contract ParseSyncedLegs stores. The first
    // match is used, confirmed or not.
    if (std::strncmp(leg.contract, underlying, 100) != 0) continue;
    korvane::StrategyLeg& out = record->Legs[record->Count];
    std::memset(&out, 0, sizeof(out));
    // Strike and Code stay zero; the kind alone marks this as the underlying.
    out.Kind = leg.isBuy ? korvane::kLegLongUnderlying : korvane::kLegShortUnderlying;
    out.Quantity = leg.quantity;
    out.Price = PickPrice(leg, leg.isBuy, summary.Fields[0], summary.Fields[11], summary.Fields[10], summary.Fields[9]);
    ++record->Count;
    return true;
  }
  return false;
}

std::string OptionOrderText(int strategyId, const korvane::StrategyRecord& record) {
  std::string text = "TYPE&" + std::to_string(strategyId) + ";";
  const int n = std::min(record.Count, korvane::kStrategyLegMax);
  for (int i = 0; i < n; ++i) {
    const korvane::StrategyLeg& leg = record.Legs[i];
    // Underlying legs are left out of the text. A bought C100 and a sold C105 under id 2 give
    // "TYPE&2;C100&B;C105&S;".
    if (leg.Kind < kBuyCall || leg.Kind > kSellPut) continue;
    text += std::string(leg.Code, strnlen(leg.Code, sizeof(leg.Code)));
    text += IsBuyKind(leg.Kind) ? "&B;" : "&S;";
  }
  return text;
}

}  // namespace quoteboard
