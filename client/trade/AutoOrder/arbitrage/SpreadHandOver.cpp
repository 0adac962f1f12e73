/*
 * Converts spreads arriving from quote clicks, order rows and local positions into plain values
 * the tab can show. Both loaders first fetch the spread's definition by code and give up without
 * it, then overwrite its leg directions with those of the row. The small mapping functions
 * translate record characters and numbers into list entries or text numbers and keep no state.
 */
#include "SpreadHandOver.h"

#include <cstring>

#include "CommodityCopy.h"
#include "ContractCodes.h"

namespace autoorder {

namespace {

std::string HandOverField(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

char HandOverOther(char direct) { return direct == 'B' ? 'S' : 'B'; }

// Capped at the four legs the per-leg arrays are walked for, before the count is narrowed to int.
int HandOverLegs(const korvane::TSpreadDefEntry& spread) {
  return spread.LegCount > 4 ? 4 : int(spread.LegCount);
}

// A definition counts only when its code equals the one asked for, so a lookup that answers with
// another spread is treated as not found.
bool HandOverSpreadDef(korvane::IClientLink* link, const std::string& code, korvane::TSpreadDefEntry& out) {
  std::memset(&out, 0, sizeof out);
  return link != nullptr && !code.empty() && link->GetSpreadDefs(code.c_str(), &out, 1, false, 'N') > 0 &&
         HandOverField(out.Code, sizeof out.Code) == code;
}

}  // namespace

// 'N' on a new spread is taken as 'S' before the swap, so with sameDirect set it comes out as 'B'.
std::optional<char> QuoteClickSide(bool sameSpread, char direction, bool sameDirect) {
  if (direction == 'N') {
    if (sameSpread) return std::nullopt;
    direction = 'S';
  }
  if (sameDirect) direction = direction == 'B' ? 'S' : 'B';
  return direction;
}

void InvertLegs(korvane::TSpreadDefEntry& spread) {
  for (int i = 0; i < HandOverLegs(spread); ++i) spread.LegDirect[i] = HandOverOther(spread.LegDirect[i]);
}

int ConditionEntry(char condition) {
  if (condition == 'G' || condition == 'g') return 0;
  if (condition == 'L' || condition == 'l') return 1;
  return -1;
}

// Examples: 'O','C' gives 271, 'O','O' gives 18, 'C','O' gives 272 and 'T','T' gives 19. A first
// offset 'N' gives 0 whatever the second is.
int SynchronizedOffsetText(char first, char second) {
  if (first == 'O') return second == 'C' || second == 'T' ? 271 : 18;
  if (first == 'C' || first == 'T') return second == 'O' ? 272 : 19;
  if (first == 'N') return 0;
  return -1;
}

std::optional<TSynchronizedSpread> SynchronizeFromRow(korvane::IClientLink* link, const korvane::TSpreadOrderData& row) {
  const korvane::TSpreadOrder& o = row.Order;
  TSynchronizedSpread out;
  if (!HandOverSpreadDef(link, HandOverField(o.SpreadNo, sizeof o.SpreadNo), out.Spread)) return std::nullopt;
  korvane::TSpreadConfig& c = out.Config;
  c.ShortValue = o.SpreadMode;
  const int legs = HandOverLegs(out.Spread);
  for (int i = 0; i < 4; ++i) {
    c.LegNumber[i] = o.LegPriceOffset[i];
    c.LegFlag[i] = o.LegOption[i];
    c.LegNumber2[i] = std::int32_t(o.LegOptionValue[i]);
    c.LegValue[i] = o.LegRatio[i];
  }
  for (int i = 0; i < legs; ++i) c.LegCode[i] = std::int8_t(o.LegPriceType[i] & 0xFF);
  // Leg A's defined direction has to be read before the loop below replaces it with the row's.
  // Defined 'B' and sent 'B' gives side 'S'; defined 'B' and sent 'S' gives 'B'.
  const char defined = out.Spread.LegDirect[0], sent = o.LegDirect[0];
  const bool sameFirst = (defined == 'B' && sent == 'B') || (defined == 'S' && sent == 'S');
  out.Side = sameFirst ? 'S' : 'B';
  for (int i = 0; i < legs; ++i) out.Spread.LegDirect[i] = o.LegDirect[i] == 'B' ? 'B' : 'S';
  out.Price = o.TriggerPrice;
  for (int i = 0; i < legs; ++i) out.LegUserNo[i] = HandOverField(o.LegUserNo[i], sizeof o.LegUserNo[i]);
  out.Qty = o.OrderQty;
  out.SecondTrigger = o.SecondTrigger != 0;
  out.SecondQty = o.SecondQty;
  out.Condition = ConditionEntry(o.TriggerCondition);
  out.SecondCondition = ConditionEntry(o.SecondCondition);
  out.SecondPrice = o.SecondPrice;
  out.OffsetText = SynchronizedOffsetText(o.LegOffset[0], o.LegOffset[1]);
  return out;
}

std::optional<TLocalHoldSpread> LoadLocalHold(korvane::IClientLink* link, const korvane::TSpreadRowData& row) {
  TLocalHoldSpread out;
  if (!HandOverSpreadDef(link, HandOverField(row.SpreadNo, sizeof row.SpreadNo), out.Spread)) return std::nullopt;
  korvane::TSpreadConfig config{};
  // The second source is asked only when the local one has no entry; if neither has one, Config
  // stays empty.
  if (link->GetLocalSpreadConfigs(out.Spread.Code, &config, 1, false) > 0 ||
      link->GetSpreadConfigs(out.Spread.Code, &config, 1, false) > 0)
    out.Config = config;
  // Each leg is turned round: a position long in A and short in B is shown as sell A, buy B. Side
  // is still the position's own.
  for (int i = 0; i < HandOverLegs(out.Spread); ++i) out.Spread.LegDirect[i] = row.LegDirect[i] == 'B' ? 'S' : 'B';
  out.Side = char(row.Direct);
  out.Price = row.Price;
  out.Account = HandOverField(row.UserNo, sizeof row.UserNo);
  out.Qty = row.Qty;
  out.OffsetText = HasOffset(out.Spread.TradeMode) ? 19 : 18;
  return out;
}

// This undoes PriceTypeCode: list entry 2 is sent as type 0, and type 0 comes back here as entry
// 2.
int PriceBasisEntry(int priceType) {
  static const int entries[] = {2, 0, 1, 3};
  return priceType >= 0 && priceType <= 3 ? entries[priceType] : 0;
}

char ConfigHedgeLabel(std::uint8_t legHedge, bool takesOffset) {
  if (!takesOffset) return 'N';
  return legHedge == 'B' ? 'B' : 'T';
}

}  // namespace autoorder
